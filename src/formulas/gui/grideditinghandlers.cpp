// Editing the material grid: rounding as typed and on focus, row operations,
// stock materials and the stock level of the row under the cursor.
#include "data/session.h"
#include "data/tables.h"
#include "data/writefaults.h"
#include "formulas/calculations.h"
#include "formulas/formularows.h"
#include "formulas/gui/workbenchhandlers.h"
#include "platform/core/datasource.h"
#include "platform/gui/messagebox.h"
#include "platform/gui/units.h"
#include "platform/gui/window.h"
#include "ui/mainunits.h"
#include <QPushButton>

namespace kv {

namespace {
const QString lockedMessage() { return QStringLiteral("配方库被锁定！"); }
} // namespace

void FormulaWorkbench::wireGridEditing()
{
    Grid *grid = &role.materialGrid;
    connect(grid, &Grid::cellEdited, this, &FormulaWorkbench::onFormulaCellEdited);
    // A figure that could not be kept as typed is refused where it is typed.
    role.formulaRows.setEditCheck([this](int, int column, const QString &text) -> QString {
        // An empty string accepts the text. Only the columns from UnitPrice to Amount are checked;
        // every other column is accepted as typed.
        if (column < formulas::UnitPrice || column > formulas::Amount)
            return {};
        const RecordTable *file = role.formulaRows.table();
        // Grid columns count from 1 and fields from 0, so column 4 reads fields()[3]. The width is
        // 0 when there is no table or the column lies past the last field.
        const int width = file && column <= file->fields().size() ? file->fields()[column - 1].width : 0;
        // figureRefusal gives a non-empty reason when the text cannot be kept at this field width
        // with the login's decimal places.
        return formulas::figureRefusal(text, width, session().login.decimalPlaces);
    });
    // A typed text the file refused is gone from the cell: the user is told.
    connect(&role.formulaRows, &DataSource::userEditRefused, this, [this](int, int) {
        // A reason left by the edit check above is shown instead of the file's write fault.
        if (const QString why = role.formulaRows.editRefusal(); !why.isEmpty()) {
            msg::info(why, QStringLiteral("错误"));
            return;
        }
        const RecordTable *file = role.formulaRows.table();
        // Without such a reason, the message names the table's write fault, using the word "文件".
        msg::info(QStringLiteral("修改没有保存：%1！").arg(writeFaultWords(file, QStringLiteral("文件"))),
                  QStringLiteral("错误"));
    });
    connect(grid, &Grid::gotFocus, this, &FormulaWorkbench::onFormulaGridFocus);
    // Both a cursor move and a left click refresh the stock label, so it follows the material
    // under the cursor.
    connect(grid, &Grid::cursorMoved, this, [this](int, int) { showStockLevel(); });
    connect(grid, &Grid::leftButtonDown, this, [this](int, int) { showStockLevel(); });
    connect(u.按钮3, &QAbstractButton::clicked, this, &FormulaWorkbench::addMaterialRow);
    connect(u.按钮5, &QAbstractButton::clicked, this, &FormulaWorkbench::deleteMaterialRow);
    connect(u.按钮18, &QAbstractButton::clicked, this, &FormulaWorkbench::insertMaterialRow);
    connect(u.按钮16, &QAbstractButton::clicked, this, &FormulaWorkbench::moveMaterialUp);
    connect(u.按钮17, &QAbstractButton::clicked, this, &FormulaWorkbench::moveMaterialDown);
    connect(u.组合框1, &ComboBox::gotFocus, this, &FormulaWorkbench::refreshStockChoices);
    connect(u.组合框1, &ComboBox::itemChosen, this, [this](int index) {
        takeStockMaterial(index, QStringLiteral("没有更改配方的权限！"));
    });
    connect(u.按钮8, &QAbstractButton::clicked, this, &FormulaWorkbench::showStockPanel);
    connect(u.图形按钮9, &QAbstractButton::clicked, this, &FormulaWorkbench::hideStockPanel);
    connect(u.列表框1, &ListBox::itemChosen, this, [this](int index) {
        takeStockMaterial(index, lockedMessage());
    });
}

void FormulaWorkbench::moveCursorPastLastEdit()
{
    // One column past the last edit, capped at the last column and never below 1: with 6 columns,
    // an edit in column 6 stays in column 6, and one in column 2 moves to column 3.
    const int column = qMin(m_lastEditColumn + 1, qMax(1, role.formulaRows.columns()));
    role.materialGrid.setCursor(m_lastEditRow, column);
}

void FormulaWorkbench::onFormulaCellEdited(int row, int column)
{
    // The grid's cursor, not the signal's row and column, is recorded; rounding then uses the
    // signal's cell.
    m_lastEditRow = role.materialGrid.cursorRow();
    m_lastEditColumn = role.materialGrid.cursorColumn();
    if (column >= formulas::UnitPrice && column <= formulas::Amount)
        formulas::roundCell(role.formulaRows, row, column, session().login.decimalPlaces);
    moveCursorPastLastEdit();
}

void FormulaWorkbench::onFormulaGridFocus()
{
    // Each focus entry is counted, hands the supply date to the session and rounds every cell
    // again to the login's decimal places.
    ++m_gridFocusRuns;
    session().handoff.supplyDate = role.supplyDateBox.dateTime();
    formulas::roundAllCells(role.formulaRows, session().login.decimalPlaces);
    // While the last-edit row is 0, no edit has been recorded and the cursor is left alone.
    if (m_lastEditRow != 0)
        moveCursorPastLastEdit();
}

void FormulaWorkbench::addMaterialRow()
{
    if (refusedByLock(lockedMessage()))
        return;
    role.materialGrid.appendShownRow();
}

void FormulaWorkbench::deleteMaterialRow()
{
    if (refusedByLock(lockedMessage()))
        return;
    // Exactly one row is removed, the one under the cursor.
    role.formulaRows.deleteRows(role.materialGrid.cursorRow(), 1);
}

void FormulaWorkbench::insertMaterialRow()
{
    if (refusedByLock(lockedMessage()))
        return;
    Grid &grid = role.materialGrid;
    const int row = grid.cursorRow();
    const int column = grid.cursorColumn();
    formulas::insertBlankRow(role.formulaRows, row);
    // Appending resets the grid's view; the cursor stays where it was, on
    // the blank row, which is brought into view.
    if (row > 0)
        grid.showCell(row, column);
}

// Up and down share moveMaterial, each with its own lock text.
void FormulaWorkbench::moveMaterialUp()
{
    moveMaterial(-1, QStringLiteral("配方库被锁定"));
}

void FormulaWorkbench::moveMaterialDown()
{
    moveMaterial(1, lockedMessage());
}

void FormulaWorkbench::moveMaterial(int by, const QString &lockedText)
{
    if (refusedByLock(lockedText))
        return;
    Grid &grid = role.materialGrid;
    const int row = grid.cursorRow();
    const int column = grid.cursorColumn();
    const int to = row + by;
    // Both rows must be materials: without a cursor row there is nothing to
    // move (swapping "row 0" would blank row 1).
    const int rows = role.formulaRows.rows();
    // Both the cursor row and its target must lie between 1 and the row count: with 5 rows, moving
    // row 5 down targets row 6 and is refused, and moving row 1 up targets row 0 and is refused.
    if (row < 1 || to < 1 || row > rows || to > rows)
        return;
    // swapRows always gets the lower row first: moving row 3 up swaps rows 2 and 3 and puts the
    // cursor on row 2.
    formulas::swapRows(role.formulaRows, qMin(row, to), qMax(row, to));
    grid.setCursor(to, column);
}

void FormulaWorkbench::takeStockMaterial(int index, const QString &lockedText)
{
    if (refusedByLock(lockedText))
        return;
    const int row = role.materialGrid.cursorRow();
    // The chosen index counts from 0 and the stock records from 1, so index 0 is record 1.
    const int record = index + 1;
    // The label shows the chosen record's quantity before that record is written into the cursor
    // row.
    role.stockLevel.setText(QStringLiteral("库存：") + role.stock.cell(record, tables::stockfield::quantity)
                            + session().login.weightUnit);
    formulas::takeStockIntoRow(role.stock, record, role.formulaRows, row);
}

void FormulaWorkbench::showStockLevel()
{
    const QString name = role.formulaRows.cell(role.materialGrid.cursorRow(), formulas::MaterialName);
    // A record number of 0 means no stock record has this material's name, and the label says so.
    if (const int record = formulas::findStockRecord(role.stock, name))
        role.stockLevel.setText(role.stock.cell(record, tables::stockfield::quantity) + session().login.weightUnit);
    else
        role.stockLevel.setText(QStringLiteral("库存无记录！"));
}

void FormulaWorkbench::refreshStockChoices()
{
    // Focusing the stock combo redisplays the stock source, so its choices match the current
    // records.
    role.stock.redisplay();
}

void FormulaWorkbench::showStockPanel()
{
    // A stock table that cannot be read is said, not shown as no stock; a
    // table another program held before is tried again.
    DatabaseProvider *stock = role.stock.databaseProvider();
    // A provider that is not open is given its own file name again, which makes it try to open the
    // table once more.
    const bool reopened = !stock->isOpen();
    if (reopened)
        stock->setFileName(stock->fileName());
    // An empty text means the table could be read. Otherwise the unread flag is set, and the panel
    // stays hidden.
    if (const QString why = unreadableStockMessage(stock->failure()); !why.isEmpty()) {
        m_stockUnread = true;
        msg::info(why, QStringLiteral("错误"));
        return;
    }
    // The source is redisplayed only after a reopen or an earlier failed read; otherwise the panel
    // shows what the source already holds.
    if (reopened || m_stockUnread)
        role.stock.redisplay();
    m_stockUnread = false;
    role.stockPanel.show();
    role.stockPanel.raise();
}

void FormulaWorkbench::hideStockPanel()
{
    // Hiding the panel leaves the stock source and the stock label as they are.
    role.stockPanel.hide();
}

} // namespace kv
