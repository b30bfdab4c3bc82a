// The formula catalogue of the main window: choosing a category and a code,
// the masked copy, the formula-library lock and the catalogue actions.
#include "data/session.h"
#include "data/tables.h"
#include "formulas/gui/addformulawindow.h"
#include "formulas/formularows.h"
#include "formulas/newformula.h"
#include "formulas/gui/saveformulaasdialog.h"
#include "formulas/gui/workbenchhandlers.h"
#include "platform/core/datasource.h"
#include "platform/gui/messagebox.h"
#include "platform/gui/units.h"
#include "platform/gui/window.h"
#include "ui/mainunits.h"
#include "upkeep/datacopies.h"
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace kv {

namespace {
const QString lockedMessage() { return QStringLiteral("配方库被锁定！"); }
} // namespace

void FormulaWorkbench::wireCatalogue()
{
    connect(m_window, &Window::created, this, &FormulaWorkbench::setDefaultCategory);
    connect(&role.categoryBox, &ComboBox::itemChosen, this, [this](int) { chooseCategory(); });
    connect(&role.codeBox, &ComboBox::gotFocus, this, &FormulaWorkbench::ensureCategory);
    connect(&role.codeBox, &ComboBox::aboutToDropDown, this, &FormulaWorkbench::fillFormulaList);
    connect(&role.codeBox, &ComboBox::itemChosen, this, [this](int) { selectFormula(); });
    connect(u.按钮13, &QAbstractButton::clicked, this, &FormulaWorkbench::openFormulaFile);
    connect(u.按钮7, &QAbstractButton::clicked, this, &FormulaWorkbench::showFormulaInfo);
    connect(u.按钮15, &QAbstractButton::clicked, this, &FormulaWorkbench::deleteFormula);
    connect(u.按钮19, &QAbstractButton::clicked, this, &FormulaWorkbench::openSaveFormulaAs);
    connect(u.按钮4, &QAbstractButton::clicked, this, &FormulaWorkbench::openAddFormula);
    connect(&role.lockBox, &QAbstractButton::clicked, this, &FormulaWorkbench::toggleFormulaLock);
    // The information panel edits the catalogue, so it is read-only while
    // the library is locked, like every other change to formulas.
    role.catalogue.setReadOnly(formulaLocked());
    // A restore brings back a masked copy made from whatever formula was
    // chosen then: the view starts over as before a choice.
    connect(&datacopies::notices(), &datacopies::Notices::dataFolderRestored, this,
            [this] { resetFormulaView(ResetForm::List); });
}

void FormulaWorkbench::setDefaultCategory()
{
    role.categoryBox.setEditText(role.categories.cell(1, tables::categoryfield::name));
}

void FormulaWorkbench::ensureCategory()
{
    if (category().isEmpty())
        role.categoryBox.setEditText(role.categories.cell(1, tables::categoryfield::name));
}

void FormulaWorkbench::chooseCategory()
{
    resetFormulaView(ResetForm::List);
}

void FormulaWorkbench::fillFormulaList()
{
    ComboBox &codes = role.codeBox;
    codes.clear();
    codes.clearEditText();
    const QString wanted = category();
    if (wanted.isEmpty()) {
        msg::info(QStringLiteral("请选择配方类别！"));
        return;
    }
    // The cursor makes one move to where a record-by-record walk leaves it
    // (typed panel text is written back first, as on any move), and the
    // codes are read straight from the records: the info panel's boxes are
    // refreshed once, not once per record. The newest record ends up at the
    // top of the list.
    DataSource &catalogue = role.catalogue;
    const int count = catalogue.rows();
    catalogue.goTo(count);
    QStringList listed;
    for (int record = 1; record <= count; ++record)
        if (catalogue.cell(record, tables::catalogfield::category) == wanted)
            listed.append(catalogue.cell(record, tables::catalogfield::code));
    std::reverse(listed.begin(), listed.end());
    codes.addItems(listed);
    // Inserting into an empty combo selects the first item; the code box
    // stays empty until the user picks one.
    codes.setCurrentIndex(-1);
    codes.clearEditText();
}

void FormulaWorkbench::selectFormula()
{
    // The reset redisplays the panel: what was typed there is stored first.
    bind::storeTyped(&role.catalogue);
    resetFormulaView(ResetForm::Selection);
    ComboBox &codes = role.codeBox;
    const int index = codes.currentIndex();
    codes.setEditText(index >= 0 ? codes.itemText(index) : QString());
    const QString chosen = code();

    if (const int record = formulas::findCatalogRecord(role.catalogue, chosen))
        role.catalogue.goTo(record);
    if (chosen.isEmpty()) {
        resetFormulaView(ResetForm::List);
        return;
    }

    // A code that names no formula file (unsafe, or a program table) shows
    // nothing and leaves the masked copy as it is.
    const QString file = formulas::formulaGridFile(chosen);
    if (file.isEmpty())
        return;
    // A file that cannot be opened shows no rows (never the last formula's),
    // and says why.
    bool opened = showFormulaFile(file);
    formulas::FormulaRows rows = opened ? formulas::readFormulaRows(role.formulaRows) : formulas::FormulaRows();
    // Rows that could not all be read are none: the copy never shows a part.
    if (opened && formulaFileFault()) {
        opened = false;
        rows.clear();
    }
    setGridFile(QString());
    if (formulas::rebuildMaskedCopy(rows, role.maskedCopy, formulas::priceMaskOnChoice()))
        setGridFile(tables::maskedFormulaCopy());
    else if (opened)
        maskedCopyFailed();
    role.formulaRows.redisplay();

    role.showMaterialsButton.setFocus(Qt::OtherFocusReason);
}

void FormulaWorkbench::openFormulaFile()
{
    if (refusedByLock(lockedMessage()))
        return;
    role.materialGrid.show();
    const QString chosen = code();
    if (chosen.isEmpty())
        return;
    showFormulaFile(formulas::formulaGridFile(chosen));
}

void FormulaWorkbench::showFormulaInfo()
{
    if (refusedByLock(lockedMessage()))
        return;
    const QString chosen = code();
    if (chosen.isEmpty())
        return;
    role.materialGrid.hide();
    DataSource &catalogue = role.catalogue;
    const int count = catalogue.rows();
    catalogue.first();
    for (int i = 1; i <= count; ++i) {
        if (catalogue.cell(catalogue.currentRecord(), tables::catalogfield::code) == chosen)
            return;
        catalogue.next();
    }
}

void FormulaWorkbench::deleteFormula()
{
    if (refusedByLock(lockedMessage()))
        return;
    if (!msg::question(QStringLiteral("删除配方是不可恢复！还要继续吗？"), QStringLiteral("警告")))
        return;
    const QString chosen = code();
    // The grid lets go of the file before it is deleted.
    setGridFile(QString());
    const bool listed = formulas::findCatalogRecord(role.catalogue, chosen) != 0;
    if (!formulas::deleteFormula(role.catalogue, chosen)) {
        msg::info(QStringLiteral("配方删除失败！"), QStringLiteral("错误"));
        return;
    }
    if (listed)
        role.codeBox.clearEditText();
}

void FormulaWorkbench::openSaveFormulaAs()
{
    if (refusedByLock(lockedMessage()))
        return;
    const QString chosen = code();
    if (chosen.isEmpty()) {
        msg::info(QStringLiteral("配方未选择！"));
        return;
    }
    bind::storeTyped(&role.catalogue); // the copy takes the catalogue texts
    session().sourceFormulaCode = chosen;
    auto *dialog = new SaveFormulaAsDialog;
    dialog->loadModal();
}

void FormulaWorkbench::openAddFormula()
{
    if (refusedByLock(lockedMessage()))
        return;
    bind::storeTyped(&role.catalogue);
    openWindow<AddFormulaWindow>();
}

void FormulaWorkbench::toggleFormulaLock()
{
    if (!hasRights(session().rightsLevel)) {
        msg::info(QStringLiteral("没有解除锁定的权限！"));
        role.lockBox.setChecked(true);
        return;
    }
    if (!role.lockBox.isChecked()) {
        role.catalogue.setReadOnly(false);
        role.formulaRows.setReadOnly(false);
        showFormulaFile(formulas::formulaGridFile(code()));
        return;
    }
    // What was typed into the panel while unlocked is kept.
    bind::storeTyped(&role.catalogue);
    role.catalogue.setReadOnly(true);
    role.formulaRows.setReadOnly(true);
    // Read the rows first: the grid may already show the copy, which is
    // then both the source and the target of the rebuild.
    const formulas::FormulaRows rows = formulas::readFormulaRows(role.formulaRows);
    setGridFile(QString());
    if (formulas::rebuildMaskedCopy(rows, role.maskedCopy, formulas::priceMaskOnLock()))
        setGridFile(tables::maskedFormulaCopy());
    else if (m_formulaFault.isEmpty())
        maskedCopyFailed();
}

void FormulaWorkbench::resetFormulaView(ResetForm form)
{
    setGridFile(QString());
    m_formulaFault.clear();
    if (form == ResetForm::Selection) {
        role.catalogue.redisplay();
    } else {
        role.codeBox.clear();
        role.codeBox.clearEditText();
    }
    resetCalculation();
    role.quantityBox.setText(QStringLiteral("100"));
    role.lossBox.setText(QStringLiteral("0"));
    showCalculation();
}

} // namespace kv
