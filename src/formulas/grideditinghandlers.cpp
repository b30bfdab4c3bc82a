// Editing the material grid: rounding as typed and on focus, row operations,
// stock materials and the stock level of the row under the cursor.
#include "data/session.h"
#include "formulas/calculations.h"
#include "formulas/formularows.h"
#include "formulas/workbenchhandlers.h"
#include "platform/datasource.h"
#include "platform/messagebox.h"
#include "platform/units.h"
#include "platform/window.h"
#include "ui/mainunits.h"
#include <QPushButton>

namespace kv {

namespace {
const QString lockedMessage() { return QStringLiteral("配方库被锁定！"); }
} // namespace

// Routes the grid's edit, focus and cursor signals and the row buttons to the handlers below; the
// stock combo box and the stock list box both end in takeStockMaterial, each with its own refusal
// text.
void FormulaWorkbench::wireGridEditing()
{
    Grid *grid = u.表格1;
    connect(grid, &Grid::cellEdited, this, &FormulaWorkbench::onFormulaCellEdited);
    // A typed text the file refused is gone from the cell: the user is told.
    connect(u.数据源3, &DataSource::userEditRefused, this, [this](int, int) {
        // With no table behind the source, the message falls back to the words for
        // WriteFault::Other.
        const RecordTable *file = u.数据源3->table();
        msg::info(QStringLiteral("修改没有保存：%1！")
                      .arg(formulas::writeFaultWords(file ? file->lastWriteFault() : RecordTable::WriteFault::Other)),
                  QStringLiteral("错误"));
    });
    connect(grid, &Grid::gotFocus, this, &FormulaWorkbench::onFormulaGridFocus);
    // Both a cursor move and a left click refresh the stock label, so it follows whichever row is
    // under the cursor.
    connect(grid, &Grid::cursorMoved, this, [this](int, int) { showStockLevel(); });
    connect(grid, &Grid::leftButtonDown, this, [this](int, int) { showStockLevel(); });
    connect(u.按钮3, &QAbstractButton::clicked, this, &FormulaWorkbench::addMaterialRow);
    connect(u.按钮5, &QAbstractButton::clicked, this, &FormulaWorkbench::deleteMaterialRow);
    connect(u.按钮18, &QAbstractButton::clicked, this, &FormulaWorkbench::insertMaterialRow);
    connect(u.按钮16, &QAbstractButton::clicked, this, &FormulaWorkbench::moveMaterialUp);
    connect(u.按钮17, &QAbstractButton::clicked, this, &FormulaWorkbench::moveMaterialDown);
    // Focusing the stock combo redisplays the stock source, so its choices match the records as
    // they stand now.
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
    // The cursor goes one column past the last edit, but no further than the last column and never
    // below 1: with 6 columns, an edit in column 3 lands in column 4, and an edit in column 6
    // stays in 6.
    const int column = qMin(m_lastEditColumn + 1, qMax(1, u.数据源3->columns()));
    u.表格1->setCursor(m_lastEditRow, column);
}

void FormulaWorkbench::onFormulaCellEdited(int row, int column)
{
    // The position is taken from the grid's cursor, not from the signal's arguments; it is what
    // moveCursorPastLastEdit later goes back to.
    m_lastEditRow = u.表格1->cursorRow();
    m_lastEditColumn = u.表格1->cursorColumn();
    // Only the columns from UnitPrice to Amount, both included, are rounded, to the login's
    // decimal places.
    if (column >= formulas::UnitPrice && column <= formulas::Amount)
        formulas::roundCell(*u.数据源3, row, column, session().login.decimalPlaces);
    moveCursorPastLastEdit();
}

void FormulaWorkbench::onFormulaGridFocus()
{
    ++m_gridFocusRuns;
    // Each time the grid takes the focus, the supply date is handed to the session and every cell
    // is rounded again.
    session().handoff.supplyDate = u.日期框1->dateTime();
    formulas::roundAllCells(*u.数据源3, session().login.decimalPlaces);
    // A last-edit row of 0 means no edit has been recorded, so the cursor is left where it is.
    if (m_lastEditRow != 0)
        moveCursorPastLastEdit();
}

void FormulaWorkbench::addMaterialRow()
{
    // Every row operation stops here while the library is locked.
    if (refusedByLock(lockedMessage()))
        return;
    u.表格1->appendShownRow();
}

void FormulaWorkbench::deleteMaterialRow()
{
    if (refusedByLock(lockedMessage()))
        return;
    // Deletes exactly one row, the one under the cursor.
    u.数据源3->deleteRows(u.表格1->cursorRow(), 1);
}

void FormulaWorkbench::insertMaterialRow()
{
    if (refusedByLock(lockedMessage()))
        return;
    const int row = u.表格1->cursorRow();
    const int column = u.表格1->cursorColumn();
    formulas::insertBlankRow(*u.数据源3, row);
    // Appending resets the grid's view; the cursor stays where it was, on
    // the blank row, which is brought into view.
    if (row > 0)
        u.表格1->showCell(row, column);
}

void FormulaWorkbench::moveMaterialUp()
{
    if (refusedByLock(QStringLiteral("配方库被锁定")))
        return;
    const int row = u.表格1->cursorRow();
    const int column = u.表格1->cursorColumn();
    // Row 1 has nothing above it, and a cursor past the last row has nothing to move; with the
    // cursor on row 3, rows 2 and 3 swap and the cursor follows to row 2.
    if (row <= 1 || row > u.数据源3->rows())
        return;
    formulas::swapRows(*u.数据源3, row - 1, row);
    u.表格1->setCursor(row - 1, column);
}

void FormulaWorkbench::moveMaterialDown()
{
    if (refusedByLock(lockedMessage()))
        return;
    const int row = u.表格1->cursorRow();
    const int column = u.表格1->cursorColumn();
    // Without a cursor row there is nothing to move (swapping "row 0" would
    // blank row 1).
    if (row < 1 || row >= u.数据源3->rows())
        return;
    // With the cursor on row 2 of 5, rows 2 and 3 swap and the cursor follows to row 3; the last
    // row has no row below and is refused above.
    formulas::swapRows(*u.数据源3, row, row + 1);
    u.表格1->setCursor(row + 1, column);
}

void FormulaWorkbench::takeStockMaterial(int index, const QString &lockedText)
{
    if (refusedByLock(lockedText))
        return;
    const int row = u.表格1->cursorRow();
    // The chosen index counts from 0 and the stock records from 1, so index 0 is record 1.
    const int record = index + 1;
    const DataSource &stock = *u.数据源6;
    // The stock label is set from column 3 of the chosen record, with the weight unit, before that
    // record is written into the cursor row.
    u.编辑框6->setText(QStringLiteral("库存：") + stock.cell(record, 3) + session().login.weightUnit);
    formulas::takeStockIntoRow(stock, record, *u.数据源3, row);
}

void FormulaWorkbench::showStockLevel()
{
    const QString name = u.数据源3->cell(u.表格1->cursorRow(), formulas::MaterialName);
    // A record number of 0 means no stock record has this row's material name.
    if (const int record = formulas::findStockRecord(*u.数据源6, name))
        u.编辑框6->setText(u.数据源6->cell(record, 3) + session().login.weightUnit);
    else
        u.编辑框6->setText(QStringLiteral("库存无记录！"));
}

void FormulaWorkbench::refreshStockChoices()
{
    u.数据源6->redisplay();
}

void FormulaWorkbench::showStockPanel()
{
    u.画板6->show();
    // Raising keeps the panel above the widgets it overlaps.
    u.画板6->raise();
}

void FormulaWorkbench::hideStockPanel()
{
    u.画板6->hide();
}

} // namespace kv
