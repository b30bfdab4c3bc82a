#include "formulas/gui/workbenchhandlers.h"
#include "data/writefaults.h"
#include "formulas/calculations.h"
#include "platform/gui/window.h"
#include "platform/core/datasource.h"
#include "platform/gui/messagebox.h"
#include "platform/gui/units.h"
#include "ui/mainunits.h"
#include <QCheckBox>

namespace kv {

void attachFormulaWorkbench(Window *window, MainUnits &units)
{
    new FormulaWorkbench(window, units);
}

FormulaWorkbench::FormulaWorkbench(Window *window, MainUnits &units)
    : QObject(window), m_window(window), u(units), role(units)
{
    setObjectName(QStringLiteral("formulaWorkbench"));
    wireCatalogue();
    wireGridEditing();
    wireCalculations();
}

bool FormulaWorkbench::formulaLocked() const
{
    return role.lockBox.isChecked();
}

QString FormulaWorkbench::code() const
{
    return role.codeBox.currentText();
}

QString FormulaWorkbench::category() const
{
    return role.categoryBox.currentText();
}

bool FormulaWorkbench::refusedByLock(const QString &message) const
{
    if (!formulaLocked())
        return false;
    msg::info(message);
    return true;
}

void FormulaWorkbench::setGridFile(const QString &name)
{
    role.formulaRows.databaseProvider()->setFileName(name);
}

bool FormulaWorkbench::showFormulaFile(const QString &name)
{
    setGridFile(name);
    return !formulaFileFault();
}

bool FormulaWorkbench::formulaFileFault()
{
    m_formulaFault = formulas::formulaOpenMessage(role.formulaRows.databaseProvider()->failure());
    if (m_formulaFault.isEmpty())
        return false;
    msg::info(m_formulaFault, QStringLiteral("错误"));
    return true;
}

void FormulaWorkbench::maskedCopyFailed()
{
    const RecordTable *copy = role.maskedCopy.table();
    const DatabaseProvider *file = role.maskedCopy.databaseProvider();
    const RecordTable::OpenFailure unopened = file && !copy ? file->failure() : RecordTable::OpenFailure::None;
    const RecordTable::WriteFault fault = copy                                                ? copy->lastWriteFault()
                                          : unopened == RecordTable::OpenFailure::Locked  ? RecordTable::WriteFault::Locked
                                          : unopened == RecordTable::OpenFailure::Damaged ? RecordTable::WriteFault::Damaged
                                                                                          : RecordTable::WriteFault::Other;
    m_formulaFault = QStringLiteral("配方不能显示：%1！").arg(writeFaultWords(fault, QStringLiteral("文件")));
    setGridFile(QString());
    msg::info(m_formulaFault, QStringLiteral("错误"));
}

bool FormulaWorkbench::refusedByFault() const
{
    if (m_formulaFault.isEmpty())
        return false;
    msg::info(m_formulaFault, QStringLiteral("错误"));
    return true;
}

// The calculations rely on the grid's got-focus handler running nested, the
// moment they give the grid the focus, so that the cells are rounded before
// they are summed. Qt delivers that focus-in synchronously only when the
// window is active; when it is not (another window in front, or offscreen
// tests), setFocus() merely records the focus widget and no focus-in comes.
// The handler is then called here, so the rounding never depends on which
// window is in front.
void FormulaWorkbench::focusGrid()
{
    Grid &grid = role.materialGrid;
    if (grid.hasFocus())
        return;
    const int before = m_gridFocusRuns;
    grid.setFocus(Qt::OtherFocusReason);
    if (m_gridFocusRuns == before)
        onFormulaGridFocus();
}

} // namespace kv
