#pragma once
// A sample data folder in a temporary directory, made the program folder and
// the current directory, for the benchmarks.
#include "data/datafolder.h"
#include "platform/core/paths.h"
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

namespace kvbench {

inline bool useSampleFolder(const QTemporaryDir &dir)
{
    kv::datafolder::Options options;
    options.adminPassword = QStringLiteral("bench");
    options.sampleData = true;
    QString error;
    if (!kv::datafolder::build(dir.path(), options, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    kv::paths::setProgramFolder(dir.path());
    QDir::setCurrent(dir.path());
    return true;
}

} // namespace kvbench
