#include "data/queryresulttable.h"
#include "data/tables.h"
#include "platform/core/paths.h"
#include "platform/core/recordstore.h"
#include <QSignalBlocker>

namespace kv {

QString QueryResultTable::name() { return tables::queryResultTable(); }

int QueryResultTable::count() const { return m_table ? m_table->recordCount() : 0; }

QueryResult QueryResultTable::at(int record) const
{
    if (!m_table)
        return {};
    return {m_table->cell(record, Date),     m_table->cell(record, Serial),   m_table->cell(record, ProductCode),
            m_table->cell(record, Quantity), m_table->cell(record, Customer), m_table->cell(record, Packaging)};
}

QString QueryResultTable::serialAt(int record) const { return m_table ? m_table->cell(record, Serial) : QString(); }

bool QueryResultTable::replace(const QVector<QueryResult> &results)
{
    if (!m_table)
        return false;
    QVector<QStringList> rows;
    rows.reserve(results.size());
    for (const QueryResult &r : results)
        rows.append({r.date, r.serial, r.productCode, r.quantity, r.customer, r.packaging});
    Transaction tx(m_table);
    {
        // The erase and the append each announce themselves; the grid is
        // redrawn once the whole result stands.
        const QSignalBlocker quiet(m_table);
        m_table->eraseAll();
        if (!m_table->appendFilledRecords(rows))
            return false;
    }
    if (!tx.commit())
        return false;
    Q_EMIT m_table->recordsChanged();
    return true;
}

void QueryResultTable::eraseByName()
{
    // New empty files in place of the old: a DELETE would read and free
    // every page of what an earlier query found.
    emptyRecordDatabase(paths::resolveDatabase(name()));
}

} // namespace kv
