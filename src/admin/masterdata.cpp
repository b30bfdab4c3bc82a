/*
 * Row operations shared by the master-data grids: a pending-blank-customer test, last-row removal,
 * and blank-row insertion inside one transaction.
 */
#include "admin/masterdata.h"
#include "data/tables.h"
#include "platform/core/datasource.h"
#include "platform/core/recordstore.h"

namespace kv::admin {

bool customerRowPending(const DataSource &customers)
{
    // With 3 rows, this is true when row 3's name is blank and row 2's is not; with one row, row 0
    // reads empty, so it is false.
    const int n = customers.rows();
    // Rows outside the table read as the empty text.
    return customers.cell(n, tables::customerfield::name).isEmpty() && !customers.cell(n - 1, tables::customerfield::name).isEmpty();
}

void removeLastRow(DataSource &source)
{
    if (source.rows() > 0)
        source.deleteRows(source.rows(), 1);
}

bool insertBlankRow(DataSource &source, int at)
{
    const int before = source.rows();
    if (at < 1 || at > before)
        return true;
    Transaction transaction(source.table());
    source.appendRows(1);
    const int rows = source.rows(), columns = source.columns();
    if (rows != before + 1)
        return false;
    auto write = [&](int row, int column, const QString &text) {
        return source.cell(row, column) == text || source.provider()->setCell(row, column, text);
    };
    // Rows are copied from the bottom up so each one is read before it is overwritten: with 4 rows
    // and at 2, row 5 is appended, rows 5, 4 and 3 take rows 4, 3 and 2, then row 2 is blanked.
    for (int r = rows; r > at; --r)
        for (int c = 1; c <= columns; ++c)
            if (!write(r, c, source.cell(r - 1, c)))
                return false; // rolled back
    for (int c = 1; c <= columns; ++c)
        if (!write(at, c, QString()))
            return false;
    return transaction.commit();
}

} // namespace kv::admin
