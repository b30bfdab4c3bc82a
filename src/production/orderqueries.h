#pragma once
// Date-range queries and totals over the saved production lines
// (ProductionLineTable), for the query and statistics windows.
//
// The rules are those of a walk through the records in record order: a line
// lies in a range when first day <= its date-time <= last day (both at
// midnight; a text that is no date never lies in one); a line is the last of
// its order when its serial number differs, as exact text, from the next
// record's (past the last record: the empty text). Sums are single precision,
// added in record order.
//
// They run as the record store's scans over the record file, with indexes on
// the date, the serial number, the product code and the material name (made
// on first use), so the cost grows with the lines in the range (or of the
// item), not with the table; every result equals the walk's, and a table
// whose structure the file's rows cannot serve is walked record by record.
#include "data/queryresulttable.h"
#include "data/tables.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace kv {
class RecordTable;
}

namespace kv::production {

namespace linefield = tables::linefield;

// Both days included; a first day after the last finds nothing.
struct DayRange {
    QDate first;
    QDate last;
};

enum class TotalsKind { AllProducts, OneProduct, OneMaterial };

struct Totals {
    int orders = 0;
    int lines = 0;
    float production = 0; // the quantities of the orders' last lines
    float material = 0;   // the amounts of the lines
    bool operator==(const Totals &) const = default;
};

// Every order whose last line lies in the range, in record order, as the
// QueryResultTable records taken from that line (its day re-written as
// "%d年%d月%d日", serial, product code, quantity, customer, packaging).
// `tick`: called every few thousand lines read (DayScan::tick).
QVector<QueryResult> findOrders(RecordTable *lines, const DayRange &range, const std::function<void()> &tick = {});

// What a query or a statistic says when the order table cannot be read
// (another program holds it, or it is damaged); empty for any other fault.
QString unreadableOrdersMessage(RecordTable::WriteFault fault);
QString unreadableOrdersMessage(RecordTable::OpenFailure failure);

// All products: orders are last lines in range with a quantity (a field never
// written has none); lines and amounts every line in range. One product: the
// same over the lines whose product code equals `item`, every last line
// counting as an order. One material: only the amounts of the lines whose
// material name equals `item`.
Totals totals(RecordTable *lines, TotalsKind kind, const QString &item, const DayRange &range,
              const std::function<void()> &tick = {});

// Record numbers of every line carrying the serial number, in record order;
// none for the empty serial number.
QVector<int> orderLineRecords(RecordTable *lines, const QString &serial);

// The texts of `fields` (as the record store reads them) for every line of an
// order, in record order; none for the empty serial number.
QVector<QStringList> orderLines(RecordTable *lines, const QString &serial, const QVector<int> &fields);

// Whether the table has every index the queries use: a look at its schema.
bool hasLineIndexes(RecordTable *lines);
// The same for the file at `path`, without opening it as a table (which
// lists every record); false also when the file cannot be read. `empty`, if
// given, tells whether the table holds no lines.
bool hasLineIndexes(const QString &path, bool *empty = nullptr);

// Told how far a build of the indexes is: `done` of `total` made. Called
// before each index and every few thousand steps while one is made, so a
// window can keep its progress shown.
using IndexProgress = std::function<void(int done, int total)>;

// Makes the indexes the queries use (done on first use anyway: seconds on
// years of orders, see lineindexdialog.h); false when the file cannot take
// them, which only makes the queries slower.
bool ensureLineIndexes(RecordTable *lines, const IndexProgress &progress = {});

// Makes only the serial number's index (about a second once on a million
// lines): the order window and every save look serial numbers up, and
// without it each look reads the whole table. False when the file cannot
// take it, which only makes the looks slower. Never inside a transaction.
bool ensureSerialIndex(RecordTable *lines);

} // namespace kv::production
