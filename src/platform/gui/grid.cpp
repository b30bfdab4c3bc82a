/*
 * Shows a DataSource in a table view and converts between Qt's 0-based indexes and the 1-based row
 * and column numbers used everywhere else, where 0 means no cell. setSource connects the source's
 * edit and reset signals to this grid. applyFormat turns the sheet format's sizes, given in tenths
 * of a millimetre, into pixels. It runs when a source is attached and after every reset, and each
 * reset is followed by putting the cursor back where it was. Signals report focus from outside the
 * grid, edits made here, cursor moves and left-button presses to the handlers.
 */
#include "platform/core/datasource.h"
#include "platform/gui/units.h"
#include <QKeyEvent>
#include <QGuiApplication>
#include <QClipboard>
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalBlocker>

namespace kv {

namespace {

// One inch is 254 tenths of a millimetre, so 50 tenths at 96 dpi gives 50 / 254 * 96 = 18.9, which
// rounds to 19 pixels; the result is never below 1.
int tenthsToPixels(int tenthsOfMm, int dpi)
{
    return qMax(1, qRound(tenthsOfMm / 254.0 * dpi));
}

} // namespace

Grid::Grid(QWidget *parent) : QTableView(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // The grid's own editor handing the focus back is not a new focus.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // Focus passing from the open editor back to the grid has an old widget inside the grid,
        // so it raises no gotFocus.
        if (now == this && !(old && isAncestorOf(old)))
            Q_EMIT gotFocus();
    });
}

void Grid::setSource(DataSource *source)
{
    // Attaching the same source again would connect every handler below a second time.
    if (m_source == source)
        return;
    // Drops every connection from the old source to this grid, including the reset handlers, so
    // the old source no longer reaches this view.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    setModel(source);
    if (!source)
        return;

    // Clearing the pointer here makes the methods that check m_source do nothing once the source
    // is gone.
    connect(source, &QObject::destroyed, this, [this] { m_source = nullptr; });
    connect(source, &DataSource::userEdited, this, [this](int row, int column) {
        // Only the edit made in this grid's editor, not in another grid of
        // the same source.
        if (state() == QAbstractItemView::EditingState)
            Q_EMIT cellEdited(row, column);
    });
    // A reset (redisplay, reopen, rows added or removed) would lose the
    // cursor; handlers read it right after, so it is kept where it was.
    auto keptCursor = std::make_shared<QPoint>();
    // Both handlers share one QPoint through the shared pointer: x holds the 1-based column and y
    // the 1-based row.
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this, keptCursor] {
        *keptCursor = QPoint(cursorColumn(), cursorRow());
    });
    connect(source, &QAbstractItemModel::modelReset, this, [this, keptCursor] {
        applyFormat();
        const int rows = m_source->rows(), columns = m_source->columns();
        if (rows == 0 || columns == 0)
            return;
        // The kept cursor is clamped to the new size. With the cursor on row 10 and 4 rows after
        // the reset, it goes to row 4; a kept 0, meaning no cursor, becomes 1.
        const int r = qBound(1, keptCursor->y(), rows), c = qBound(1, keptCursor->x(), columns);
        // The blocker silences this grid's signals, so putting the cursor back raises no
        // cursorMoved.
        const QSignalBlocker quiet(this);
        setCurrentIndex(m_source->index(r - 1, c - 1));
    });
    applyFormat();
    if (source->rows() > 0 && source->columns() > 0) {
        const QSignalBlocker quiet(this);
        // A new source starts with the cursor on its first cell, again without raising
        // cursorMoved.
        setCurrentIndex(source->index(0, 0));
    }
}

// Returns false only when the source refuses the editor's value while it is being committed; the
// editor then stays open. It returns true when nothing is being edited or the value was taken.
bool Grid::commitOpenEditor()
{
    if (state() != QAbstractItemView::EditingState || !m_source)
        return true;
    QWidget *editor = indexWidget(currentIndex());
    if (!editor)
        return true;
    bool refused = false;
    const QMetaObject::Connection watch =
        connect(m_source, &DataSource::userEditRefused, this, [&refused](int, int) { refused = true; });
    commitData(editor);
    disconnect(watch);
    if (refused)
        return false;
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

int Grid::cursorRow() const
{
    const QModelIndex i = currentIndex();
    // 1-based row of the current cell, or 0 when there is none.
    return i.isValid() ? i.row() + 1 : 0;
}

int Grid::cursorColumn() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() + 1 : 0;
}

void Grid::setCursor(int row, int column)
{
    // Out-of-range numbers are ignored. A valid move is not silenced, so cursorMoved is raised.
    if (!m_source || row < 1 || row > m_source->rows() || column < 1 || column > m_source->columns())
        return;
    setCurrentIndex(m_source->index(row - 1, column - 1));
}

void Grid::appendShownRow()
{
    if (!m_source)
        return;
    m_source->appendRows(1);
    showCell(m_source->rows());
}

void Grid::showCell(int row, int column)
{
    if (!m_source || row < 1 || row > m_source->rows() || column < 1 || column > m_source->columns())
        return;
    const QModelIndex cell = m_source->index(row - 1, column - 1);
    // ClearAndSelect replaces the whole selection with this cell; in row-selection mode the Rows
    // flag widens it to the full row.
    QItemSelectionModel::SelectionFlags select = QItemSelectionModel::ClearAndSelect;
    if (selectionBehavior() == QAbstractItemView::SelectRows)
        select |= QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(cell, select);
    scrollTo(cell);
}

int Grid::selectionFirstRow() const
{
    int first = 0;
    if (selectionModel())
        for (const QModelIndex &i : selectionModel()->selectedIndexes())
            if (first == 0 || i.row() + 1 < first)
                first = i.row() + 1;
    // Smallest 1-based selected row: with cells selected on rows 5 and 3 this gives 3. With
    // nothing selected it falls back to the cursor row.
    return first ? first : cursorRow();
}

int Grid::selectionFirstColumn() const
{
    int first = 0;
    if (selectionModel())
        for (const QModelIndex &i : selectionModel()->selectedIndexes())
            if (first == 0 || i.column() + 1 < first)
                first = i.column() + 1;
    return first ? first : cursorColumn();
}

void Grid::setDefaultBackground(const QColor &colour)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, colour);
    setPalette(pal);
}

void Grid::scaleSheet(double factor, bool fitWithin)
{
    QHeaderView *columns = horizontalHeader();
    for (int c = 0; c < columns->count(); ++c)
        setColumnWidth(c, fitWithin ? int(columnWidth(c) * factor) : qRound(columnWidth(c) * factor));
    // A sheet may hold hundreds of thousands of rows, and resizing one row
    // costs a pass over all of them: the rows at the default height change
    // with the default in one pass, only rows of their own height one by one.
    QHeaderView *rows = verticalHeader();
    // Rows of their own height are recorded before the default changes, because afterwards every
    // default-height row already reads the new value. Hidden rows are skipped.
    const int oldDefault = rows->defaultSectionSize();
    QList<std::pair<int, int>> ownHeights;
    for (int r = 0; r < rows->count(); ++r)
        if (const int h = rowHeight(r); h != oldDefault && !isRowHidden(r))
            ownHeights.append({r, h});
    setDefaultRowHeight(qMax(1, qRound(oldDefault * factor)));
    for (const auto &[r, h] : ownHeights)
        setRowHeight(r, qMax(1, qRound(h * factor)));
    QFont scaled = font();
    // Only a font sized in pixels is scaled; a font sized in points is set back unchanged.
    if (scaled.pixelSize() > 0)
        scaled.setPixelSize(qMax(1, qRound(scaled.pixelSize() * factor)));
    setFont(scaled);
}

void Grid::setDefaultRowHeight(int pixels)
{
    QHeaderView *rows = verticalHeader();
    // Lowers the header's minimum section size when the new default is below it, never raising it.
    rows->setMinimumSectionSize(qMin(rows->minimumSectionSize(), qMax(1, pixels)));
    if (rows->defaultSectionSize() == pixels)
        return;
    {
        // The header tells the view of every row it resized, one signal
        // each; the view only needs to lay out and paint again.
        const QSignalBlocker quiet(rows);
        rows->setDefaultSectionSize(pixels);
    }
    updateGeometries();
    viewport()->update();
}

void Grid::applyFormat()
{
    if (!m_source)
        return;
    const SheetFormat &f = m_source->format();
    const int dpiX = logicalDpiX(), dpiY = logicalDpiY();
    // White is used when the format gives no valid background.
    setDefaultBackground(f.defaultBackground.isValid() ? f.defaultBackground : QColor(Qt::white));
    if (f.defaultFontSize > 0) {
        QFont font = this->font();
        font.setPixelSize(tenthsToPixels(f.defaultFontSize, dpiY));
        setFont(font);
    }
    horizontalHeader()->setDefaultSectionSize(tenthsToPixels(f.defaultColumnWidth, dpiX));
    // Allows rows as low as one pixel before the format's heights are applied.
    verticalHeader()->setMinimumSectionSize(1);
    setDefaultRowHeight(tenthsToPixels(f.defaultRowHeight, dpiY));
    const int rows = m_source->rows(), columns = m_source->columns();
    for (int c = 1; c <= columns; ++c)
        setColumnWidth(c - 1, tenthsToPixels(f.columnWidth(c), dpiX));
    // Only the rows listed in the format get their own height; keys outside 1..rows are skipped.
    for (auto it = f.rowHeights.cbegin(); it != f.rowHeights.cend(); ++it)
        if (it.key() >= 1 && it.key() <= rows)
            setRowHeight(it.key() - 1, tenthsToPixels(it.value(), dpiY));
    clearSpans();
    for (const CellSpan &s : f.spans)
        if (s.row >= 1 && s.column >= 1 && s.row <= rows && s.column <= columns && (s.rows > 1 || s.columns > 1))
            setSpan(s.row - 1, s.column - 1, qMin(s.rows, rows - s.row + 1), qMin(s.columns, columns - s.column + 1));
}

void Grid::keyPressEvent(QKeyEvent *event)
{
    // While a cell is being edited, Paste goes to the editor. Otherwise the clipboard text is
    // pasted as a block starting at the cursor.
    if (event->matches(QKeySequence::Paste) && m_source && state() != QAbstractItemView::EditingState) {
        // One change event for the whole block, at its first cell.
        const int row = cursorRow(), column = cursorColumn();
        if (m_source->pasteBlock(row, column, QGuiApplication::clipboard()->text()))
            Q_EMIT cellEdited(row, column);
        // The key is accepted even when pasteBlock returns false, so the base view does nothing
        // further with it.
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void Grid::focusInEvent(QFocusEvent *event)
{
    // gotFocus is raised from the application's focus change, which knows
    // where the focus came from.
    QTableView::focusInEvent(event);
}

void Grid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const QModelIndex i = indexAt(event->position().toPoint());
        QPointer<Grid> self(this);
        // Reports the pressed cell as 1-based numbers, or 0, 0 outside the cells. The handler may
        // destroy the grid, which the guarded pointer detects before the base handling runs.
        Q_EMIT leftButtonDown(i.isValid() ? i.row() + 1 : 0, i.isValid() ? i.column() + 1 : 0);
        if (!self)
            return;
    }
    QTableView::mousePressEvent(event);
}

QItemSelectionModel::SelectionFlags Grid::selectionCommand(const QModelIndex &index, const QEvent *event) const
{
    const int columns = model() ? model()->columnCount() : 0;
    // A cell whose span covers all columns, when there is more than one column, clears the
    // selection instead of being selected.
    if (index.isValid() && columns > 1 && columnSpan(index.row(), index.column()) >= columns)
        return QItemSelectionModel::Clear;
    return QTableView::selectionCommand(index, event);
}

void Grid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // A current index that becomes invalid raises nothing.
    if (current.isValid())
        Q_EMIT cursorMoved(current.row() + 1, current.column() + 1);
}

} // namespace kv
