#include "production/orderstore.h"
#include "platform/recordstore.h"

namespace kv::production {

namespace {

int interruptAfter = -1;

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

void interruptSavesAfterForTests(int records)
{
    interruptAfter = records;
}

bool saveOrder(RecordTable *lines, RecordTable *settings, const QVector<FieldTexts> &records,
               const QString &newCounter, QString *error)
{
    if (!settings || settings->recordCount() < 1)
        return fail(error, QStringLiteral("settings record missing"));
    if (!lines && !records.isEmpty())
        return fail(error, QStringLiteral("production line table missing"));

    const QString oldCounter = settings->cell(1, 3);
    Transaction settingsTx(settings);
    Transaction linesTx(lines);

    const int before = lines ? lines->recordCount() : 0;
    for (int i = 0; i < records.size(); ++i) {
        if (i == interruptAfter)
            return fail(error, QStringLiteral("interrupted"));
        lines->appendRecords(1);
        const int record = lines->recordCount();
        if (record != before + i + 1)
            return fail(error, QStringLiteral("append failed"));
        for (const auto &[field, text] : records[i])
            if (!lines->setCell(record, field, text))
                return fail(error, QStringLiteral("line %1 field %2 not written").arg(i + 1).arg(field));
    }
    if (!settings->setCell(1, 3, newCounter))
        return fail(error, QStringLiteral("counter not written"));

    if (!settingsTx.commit())
        return fail(error, QStringLiteral("counter not committed"));
    if (!linesTx.commit()) {
        settings->setCell(1, 3, oldCounter);
        return fail(error, QStringLiteral("lines not committed"));
    }
    return true;
}

} // namespace kv::production
