/*
 * Finds merged areas and moves row formatting for a sheet. spanAt returns the first span in the
 * list that covers a cell. shiftRows sends cell formats, row heights and spans through one row
 * mapping. It rebuilds each container rather than editing it in place. Column widths are not
 * changed.
 */
#include "platform/core/sheet.h"

namespace kv {

const CellSpan *SheetFormat::spanAt(int row, int column) const
{
    for (const CellSpan &s : spans) {
        // Differences, not sums: no span can make them overflow.
        if (row >= s.row && row - s.row < s.rows && column >= s.column && column - s.column < s.columns)
            return &s;
    }
    return nullptr;
}

void SheetFormat::shiftRows(int row, int count)
{
    if (count == 0)
        return;
    // Rows [row, removedEnd) disappear when count < 0.
    const int removedEnd = count < 0 ? row - count : row;
    // Maps an old row to its new one. Rows are numbered from 1, so 0 can mean dropped. With row=3
    // and count=-2, rows 3 and 4 map to 0 and row 6 maps to 4.
    auto target = [&](int r) -> int {
        if (r < row)
            return r;
        if (count > 0)
            return r + count;
        return r < removedEnd ? 0 : r + count; // 0: dropped
    };

    QHash<quint64, CellFormat> movedCells;
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        const int r = int(it.key() >> 32);
        const int c = int(quint32(it.key()));
        const int t = target(r);
        if (t > 0)
            movedCells.insert(cellKey(t, c), it.value());
    }
    // Built apart from `cells`, so a moved key can't overwrite an entry not yet read.
    cells = movedCells;

    QMap<int, int> movedHeights;
    for (auto it = rowHeights.cbegin(); it != rowHeights.cend(); ++it) {
        const int t = target(it.key());
        if (t > 0)
            movedHeights.insert(t, it.value());
    }
    rowHeights = movedHeights;

    QVector<CellSpan> movedSpans;
    for (CellSpan s : spans) {
        const int last = s.row + s.rows - 1;
        if (count > 0) {
            if (s.row >= row)
                s.row += count;
            else if (last >= row)
                s.rows += count; // rows inserted inside a merged area widen it
        } else {
            // Keep the rows of the span that survive, then move them up.
            const int keptAbove = qMax(0, qMin(last, row - 1) - s.row + 1);
            // For a span over rows 2..6 with rows 3..4 removed: 1 row is kept above and 2 below,
            // which gives 3 rows.
            const int keptBelow = qMax(0, last - qMax(s.row, removedEnd) + 1);
            if (keptAbove + keptBelow == 0)
                continue;
            s.row = s.row < row ? s.row : qMax(row, s.row + count);
            s.rows = keptAbove + keptBelow;
        }
        // A span shrunk to a single cell no longer merges anything.
        if (s.rows > 1 || s.columns > 1)
            movedSpans.append(s);
    }
    spans = movedSpans;
}

} // namespace kv
