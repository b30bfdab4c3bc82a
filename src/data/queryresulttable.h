#pragma once
// QueryResultTable, "lib\查询库": the production orders found by the last
// date-range query, one record per order in ProductionLineTable order. It is
// emptied before every query and whenever the query window gets the focus;
// its records are written only here.
#include <QString>
#include <QVector>

namespace kv {

class RecordTable;

// One record: the texts of fields 1 to 6.
struct QueryResult {
    QString date;        // the order's day, "%d年%d月%d日"
    QString serial;      // the SerialNumber
    QString productCode; // the formula code
    QString quantity;    // the production quantity as stored
    QString customer;
    QString packaging;   // e.g. "25   公斤/桶"
    bool operator==(const QueryResult &) const = default;
};

class QueryResultTable {
public:
    enum Field { Date = 1, Serial, ProductCode, Quantity, Customer, Packaging };

    static QString name(); // "lib\查询库"

    // Over an open table (a window's provider); null gives an empty table.
    explicit QueryResultTable(RecordTable *table) : m_table(table) {}

    int count() const;
    QueryResult at(int record) const; // 1-based; outside: all texts empty
    QString serialAt(int record) const;

    // Empties the table and writes the results, as one transaction with one
    // change signal. False (the table unchanged) when the write fails.
    bool replace(const QVector<QueryResult> &results);

    // Empties the file by its name, in the same short time however many
    // records it holds; every table open on it reads it empty at once.
    static void eraseByName();

private:
    RecordTable *m_table;
};

} // namespace kv
