/*
 * Implements the line queries as the record store's day scans. lineScan sets up a DayScan over the
 * date field, with the serial number marking runs, so a record that ends a run is an order's last
 * line. findOrders keeps the end fields of each last line, while totals feeds every matching line
 * to TotalsAccumulator. Both also give scanDays a callback that empties what has been gathered.
 * The one index list is what hasLineIndexes checks and what ensureLineIndexes builds.
 */
#include "production/orderqueries.h"
#include "platform/core/convert.h"
#include "platform/core/recordstore.h"

namespace kv::production {

namespace {

// The indexes the queries use, in the order a build makes them.
constexpr FieldIndex lineIndexes[] = {
    {"kv_lines_day", linefield::date},
    {"kv_lines_serial", linefield::serial},
    {"kv_lines_product", linefield::productCode},
    {"kv_lines_material", linefield::materialName},
    {"kv_lines_odd_day", linefield::date, true},
};
// The serial number's index alone, for ensureSerialIndex; it is the same entry as in the full
// list, so either build makes the same index.
constexpr FieldIndex serialIndex[] = {lineIndexes[1]};

DayScan lineScan(const DayRange &range)
{
    DayScan scan;
    scan.dayField = linefield::date;
    scan.first = range.first;
    scan.last = range.last;
    scan.runField = linefield::serial;
    scan.indexes = lineIndexes;
    return scan;
}

// Adds in double, then rounds back to float, so the sum carries single-precision rounding after
// every line, added in record order.
void add(float &total, double number) { total = float(double(total) + number); }

// The totals' rules, for a line read either way: its quantity is value 0,
// its amount value 1.
class TotalsAccumulator {
public:
    explicit TotalsAccumulator(TotalsKind kind) : m_kind(kind) {}

    void add(const ScannedRecord &line)
    {
        if (m_kind != TotalsKind::OneMaterial) {
            // Every last line of one product is an order; of all products,
            // one whose quantity was never written is none.
            if (line.endsRun() && (m_kind == TotalsKind::OneProduct || !line.blank(0))) {
                ++m_sum.orders;
                production::add(m_sum.production, line.number(0));
            }
            ++m_sum.lines;
        }
        // Every line the scan hands in adds its amount, whatever the kind.
        production::add(m_sum.material, line.number(1));
    }
    // Called through the scan's reset callback, so the figures restart from zero.
    void clear() { m_sum = {}; }
    const Totals &sum() const { return m_sum; }

private:
    TotalsKind m_kind;
    Totals m_sum;
};

} // namespace

QString unreadableOrdersMessage(RecordTable::WriteFault fault)
{
    switch (fault) {
    case RecordTable::WriteFault::Locked:
        return QStringLiteral("生产单库正被其他程序使用，请稍后再查询！");
    case RecordTable::WriteFault::Damaged:
        return QStringLiteral("生产单库已损坏，不能查询！");
    default:
        return {};
    }
}

QString unreadableOrdersMessage(RecordTable::OpenFailure failure)
{
    // Only the Locked and Damaged open failures get a message; any other failure maps to None,
    // whose text is empty and which callers treat as nothing to report.
    return unreadableOrdersMessage(failure == RecordTable::OpenFailure::Locked    ? RecordTable::WriteFault::Locked
                                   : failure == RecordTable::OpenFailure::Damaged ? RecordTable::WriteFault::Damaged
                                                                                  : RecordTable::WriteFault::None);
}

bool hasLineIndexes(RecordTable *lines) { return lines && lines->hasIndexes(lineIndexes); }

bool hasLineIndexes(const QString &path, bool *empty) { return RecordTable::fileHasIndexes(path, lineIndexes, empty); }

bool ensureLineIndexes(RecordTable *lines, const IndexProgress &progress)
{
    return lines && lines->ensureIndexes(lineIndexes, progress);
}

bool ensureSerialIndex(RecordTable *lines) { return lines && lines->ensureIndexes(serialIndex); }

QVector<QueryResult> findOrders(RecordTable *lines, const DayRange &range, const std::function<void()> &tick)
{
    QVector<QueryResult> found;
    if (!lines)
        return found;
    // Only an order's last line gives a result: its other fields are read
    // for it alone.
    DayScan scan = lineScan(range);
    scan.tick = tick;
    scan.endFields = {linefield::serial, linefield::productCode, linefield::quantity, linefield::customer,
                      linefield::packaging};
    lines->scanDays(
        scan,
        [&](const ScannedRecord &line) {
            // Only an order's last line adds a result. Its end fields arrive in endFields order,
            // so text(0) is the serial and text(4) the packaging.
            if (line.endsRun())
                found.append({dateText(line.day()), line.text(0), line.text(1), line.text(2), line.text(3),
                              line.text(4)});
        },
        [&] { found.clear(); });
    return found;
}

Totals totals(RecordTable *lines, TotalsKind kind, const QString &item, const DayRange &range,
              const std::function<void()> &tick)
{
    TotalsAccumulator sum(kind);
    if (!lines)
        return sum.sum();
    DayScan scan = lineScan(range);
    scan.tick = tick;
    // Value 0 is the quantity and value 1 the amount, which is the order TotalsAccumulator reads
    // them in.
    scan.fields = {linefield::quantity, linefield::amount};
    if (kind != TotalsKind::AllProducts) {
        scan.matchField = kind == TotalsKind::OneMaterial ? linefield::materialName : linefield::productCode;
        scan.matchText = item;
    }
    if (kind == TotalsKind::OneMaterial)
        scan.runField = 0; // a material's lines count no orders
    lines->scanDays(scan, [&](const ScannedRecord &line) { sum.add(line); }, [&] { sum.clear(); });
    return sum.sum();
}

QVector<int> orderLineRecords(RecordTable *lines, const QString &serial)
{
    // An empty serial number returns nothing without touching the table.
    if (!lines || serial.isEmpty())
        return {};
    return lines->recordsHolding(linefield::serial, serial, lineIndexes);
}

QVector<QStringList> orderLines(RecordTable *lines, const QString &serial, const QVector<int> &fields)
{
    if (!lines || serial.isEmpty())
        return {};
    return lines->textsOfRecordsHolding(linefield::serial, serial, fields, lineIndexes);
}

} // namespace kv::production
