#include "production/orderstore.h"
#include "platform/core/recordstore.h"
#include "production/orderqueries.h"
#include "production/serialnumber.h"

namespace kv::production {

namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString serialOf(const FieldTexts &record)
{
    for (const auto &[field, text] : record)
        if (field == tables::linefield::serial)
            return text;
    return {};
}

} // namespace

bool saveOrder(RecordTable *lines, RecordTable *settings, const QVector<FieldTexts> &records,
               const QString &newCounter, QString *error, const SaveFault &fault)
{
    if (!settings || settings->recordCount() < 1)
        return fail(error, QStringLiteral("settings record missing"));
    if (!lines)
        return fail(error, QStringLiteral("production line table missing"));
    auto step = [&](SaveStep s, int index) { return !fault || fault(s, index); };

    if (!step(SaveStep::Begin, 0))
        return fail(error, QStringLiteral("could not begin"));
    // Serial numbers are looked up here and when the order window opens;
    // the index is made with the first save (a table of years of orders
    // from before it takes about a second, once).
    ensureSerialIndex(lines);
    JointWrite write({lines, settings});
    if (!write.ok())
        return fail(error, write.error());

    // The last guard against a number given twice.
    const QString serial = records.isEmpty() ? QString() : serialOf(records.first());
    if (!serial.isEmpty() && write.containsValue(lines, tables::linefield::serial, serial))
        return fail(error, QStringLiteral("serial number %1 already recorded").arg(serial));

    for (int i = 0; i < records.size(); ++i) {
        if (!step(SaveStep::Line, i) || !write.appendRecord(lines, records[i]))
            return fail(error, QStringLiteral("line %1 not written: %2").arg(i + 1).arg(write.error()));
    }
    if (!step(SaveStep::Counter, 0) || !write.setCell(settings, 1, tables::settingsfield::counter, newCounter))
        return fail(error, QStringLiteral("counter not written: ") + write.error());
    if (!step(SaveStep::Commit, 0) || !write.commit())
        return fail(error, QStringLiteral("not committed: ") + write.error());
    return true;
}

QString counterForNextOrder(RecordTable *lines, RecordTable *settings, const QDate &date)
{
    if (!settings)
        return {};
    const QString stored = settings->cell(1, tables::settingsfield::counter);
    if (!lines)
        return stored;
    const QString prefix = settings->cell(1, tables::settingsfield::serialPrefix);
    QString counter = stored;
    // Every step passes a recorded number, so the lines bound the walk.
    for (int guard = lines->recordCount(); guard >= 0; --guard) {
        if (!lines->containsValue(tables::linefield::serial, serialNumber(prefix, date, counter)))
            break;
        counter = nextCounter(counter);
    }
    if (counter != stored)
        settings->setCell(1, tables::settingsfield::counter, counter);
    return counter;
}

bool deleteOrder(RecordTable *lines, const QString &serial)
{
    if (!lines || serial.isEmpty())
        return true;
    const QVector<int> records = orderLineRecords(lines, serial);
    // Lines that could not be looked up are not taken for none.
    if (records.isEmpty())
        return lines->readFault() == RecordTable::WriteFault::None;
    Transaction tx(lines);
    // Runs of adjacent lines, last run first, so the record numbers still to
    // delete do not move.
    for (qsizetype end = records.size(); end > 0;) {
        qsizetype start = end - 1;
        while (start > 0 && records[start - 1] == records[start] - 1)
            --start;
        lines->removeRecords(records[start], int(end - start));
        end = start;
    }
    return orderLineRecords(lines, serial).isEmpty() && tx.commit();
}

} // namespace kv::production
