/*
 * Builds serial numbers by joining prefix, date and counter, and advances the counter text.
 * nextCounter parses the counter, adds one and left-pads the result with zeros to six characters.
 */
#include "production/serialnumber.h"
#include "platform/core/convert.h"

namespace kv::production {

QString serialNumber(const QString &prefix, const QDate &date, const QString &counter)
{
    return prefix + date.toString(QStringLiteral("yyyyMMdd")) + counter;
}

QString nextCounter(const QString &counter)
{
    QString next = numberText(textToNumber(counter) + 1);
    if (next.size() < 6)
        next.prepend(QString(6 - next.size(), QLatin1Char('0')));
    return next;
}

} // namespace kv::production
