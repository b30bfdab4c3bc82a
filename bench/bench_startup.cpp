// Start-up: from starting the real program (korvanel) to its login window
// being shown, beside a bare Qt Widgets program (kvbench-bare-qt) showing one
// window of the same size, both measured the same way in the same run.
//
//   bench_startup [--runs N]
//
// Both run as child processes under KORVANEL_EXIT_WHEN_SHOWN: at the first
// paint of the window each writes "shown" and closes it; the time is taken
// from just before the process is started to that line. The program runs
// from build/bench-cache/startup (a link to build/korvanel beside a freshly
// built sample data folder), since it takes its data folder from its own
// folder. Runs offscreen unless a display or a platform is set.
#include "benchdata.h"
#include "benchprocess.h"
#include "data/datafolder.h"
#include "platform/recordstore.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// A program folder with the program and a sample data folder; the program's
// path inside it, empty on failure.
QString prepareProgramFolder(const QString &program)
{
    const QString folder = kvbench::cacheFolder() + QStringLiteral("/startup");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    kv::datafolder::Options options;
    options.adminPassword = QStringLiteral("bench");
    options.sampleData = true;
    QString error;
    if (!kv::datafolder::build(folder, options, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return {};
    }
    kv::db::closeAll();
    const QString copy = folder + QStringLiteral("/korvanel");
    // A hard link, so the program sees this folder as its own; a copy where
    // links are not possible.
    if (::link(QFile::encodeName(program).constData(), QFile::encodeName(copy).constData()) != 0
        && !QFile::copy(program, copy)) {
        std::fprintf(stderr, "cannot place %s in %s\n", qPrintable(program), qPrintable(folder));
        return {};
    }
    return copy;
}

struct Measured {
    std::vector<double> ms;
    std::vector<double> cpuMs; // user and system time of the whole run, to its exit
};

bool measure(const QString &program, Measured *m)
{
    const kvbench::ChildRun run = kvbench::runChild({program}, true);
    if (!run.exited || !run.output.startsWith("shown\n")) {
        std::fprintf(stderr, "%s did not report its window shown\n", qPrintable(program));
        return false;
    }
    m->ms.push_back(run.firstLineSeconds * 1e3);
    m->cpuMs.push_back(run.cpuSeconds * 1e3);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int runs = 20;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == QLatin1String("--runs"))
            runs = qMax(1, args[i + 1].toInt());

    const QString benchFolder = QCoreApplication::applicationDirPath();
    const QString bare = benchFolder + QStringLiteral("/kvbench-bare-qt");
    const QString program = prepareProgramFolder(QDir::cleanPath(benchFolder + QStringLiteral("/../korvanel")));
    if (program.isEmpty())
        return 1;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("KORVANEL_EXIT_WHEN_SHOWN", "1", 1);

    // One untimed run each warms the file cache.
    Measured warm, withProgram, withBare;
    if (!measure(bare, &warm) || !measure(program, &warm))
        return 1;
    for (int i = 0; i < runs; ++i)
        if (!measure(bare, &withBare) || !measure(program, &withProgram))
            return 1;
    const double p = kvbench::median(withProgram.ms), b = kvbench::median(withBare.ms);
    std::printf("start-up to the window shown, medians of %d runs, platform %s:\n", runs,
                qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ? "default"
                                                                : qgetenv("QT_QPA_PLATFORM").constData());
    std::printf("  korvanel login window  %7.2f ms  (min %.2f, max %.2f)\n", p,
                *std::min_element(withProgram.ms.begin(), withProgram.ms.end()),
                *std::max_element(withProgram.ms.begin(), withProgram.ms.end()));
    std::printf("  bare Qt Widgets window %7.2f ms  (min %.2f, max %.2f)\n", b,
                *std::min_element(withBare.ms.begin(), withBare.ms.end()),
                *std::max_element(withBare.ms.begin(), withBare.ms.end()));
    std::printf("ratio korvanel / bare Qt: %.2f\n", p / b);
    const double pc = kvbench::median(withProgram.cpuMs), bc = kvbench::median(withBare.cpuMs);
    std::printf("CPU time of the whole run (to exit; steadier on a busy machine): korvanel %.2f ms, bare %.2f ms, "
                "ratio %.2f\n",
                pc, bc, pc / bc);
    return 0;
}
