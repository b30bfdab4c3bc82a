#include "production/orderstore.h"
#include "platform/recordstore.h"
#include "production/serialnumber.h"

namespace kv::production {

namespace {

int failAfter = -1;
bool stopBetween = false;

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

void simulateSaveFaultForTests(int records, bool stopBetweenCommits)
{
    failAfter = records;
    stopBetween = stopBetweenCommits;
}

bool saveOrder(RecordTable *lines, RecordTable *settings, const QVector<FieldTexts> &records,
               const QString &newCounter, QString *error)
{
    if (!settings || settings->recordCount() < 1)
        return fail(error, QStringLiteral("settings record missing"));
    if (!lines && !records.isEmpty())
        return fail(error, QStringLiteral("production line table missing"));

    // Declared first, so it is rolled back last.
    Transaction settingsTx(settings);
    Transaction linesTx(lines);

    const int before = lines ? lines->recordCount() : 0;
    for (int i = 0; i < records.size(); ++i) {
        if (i == failAfter)
            return fail(error, QStringLiteral("write failed after %1 lines").arg(i));
        lines->appendRecords(1);
        const int record = lines->recordCount();
        if (record != before + i + 1)
            return fail(error, QStringLiteral("line %1 not appended").arg(i + 1));
        for (const auto &[field, text] : records[i])
            if (!lines->setCell(record, field, text))
                return fail(error, QStringLiteral("line %1 field %2 not written").arg(i + 1).arg(field));
    }
    if (!settings->setCell(1, 3, newCounter))
        return fail(error, QStringLiteral("counter not written"));

    if (!linesTx.commit())
        return fail(error, QStringLiteral("lines not committed"));
    if (stopBetween)
        return fail(error, QStringLiteral("stopped between the commits"));
    if (!settingsTx.commit()) {
        if (lines && !records.isEmpty())
            lines->removeRecords(before + 1, int(records.size()));
        return fail(error, QStringLiteral("counter not committed"));
    }
    return true;
}

QString counterForNextOrder(RecordTable *lines, RecordTable *settings, const QDate &date)
{
    if (!settings)
        return {};
    const QString counter = settings->cell(1, 3);
    if (!lines || lines->recordCount() == 0)
        return counter;
    const QString serial = serialNumber(settings->cell(1, 1), date, counter);
    if (lines->cell(lines->recordCount(), 2) != serial)
        return counter;
    const QString next = nextCounter(counter);
    settings->setCell(1, 3, next);
    return next;
}

} // namespace kv::production
