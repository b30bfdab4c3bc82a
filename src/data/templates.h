#pragma once
#include <QString>

namespace kv::templates {
// Writes the eight shipped report templates into the data folder.
bool writeShippedTemplates(const QString &libFolder, QString *error = nullptr);
} // namespace kv::templates
