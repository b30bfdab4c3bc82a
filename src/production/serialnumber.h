#pragma once
// Production-order numbers: the prefix and the counter of the settings record
// as stored, with the build date between them.
#include <QDate>
#include <QString>

namespace kv::production {

// Prefix, the date as YYYYMMDD, then the counter; nothing is trimmed or padded.
QString serialNumber(const QString &prefix, const QDate &date, const QString &counter);

// The counter stored after a saved order: the number of the counter plus one,
// padded with zeros to six characters (longer results stay as they are, so
// 999999 is followed by 1000000). A counter without a number counts as 0.
QString nextCounter(const QString &counter);

} // namespace kv::production
