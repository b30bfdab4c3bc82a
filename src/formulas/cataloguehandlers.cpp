// The formula catalogue of the main window: choosing a category and a code,
// the masked copy, the formula-library lock and the catalogue actions.
#include "data/session.h"
#include "data/tables.h"
#include "formulas/addformulawindow.h"
#include "formulas/formularows.h"
#include "formulas/newformula.h"
#include "formulas/saveformulaasdialog.h"
#include "formulas/workbenchhandlers.h"
#include "platform/datasource.h"
#include "platform/messagebox.h"
#include "platform/units.h"
#include "platform/window.h"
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
    connect(u.类别组合框, &ComboBox::itemChosen, this, [this](int) { chooseCategory(); });
    connect(u.配方组合框, &ComboBox::gotFocus, this, &FormulaWorkbench::ensureCategory);
    connect(u.配方组合框, &ComboBox::aboutToDropDown, this, &FormulaWorkbench::fillFormulaList);
    connect(u.配方组合框, &ComboBox::itemChosen, this, [this](int) { selectFormula(); });
    connect(u.按钮13, &QAbstractButton::clicked, this, &FormulaWorkbench::openFormulaFile);
    connect(u.按钮7, &QAbstractButton::clicked, this, &FormulaWorkbench::showFormulaInfo);
    connect(u.按钮15, &QAbstractButton::clicked, this, &FormulaWorkbench::deleteFormula);
    connect(u.按钮19, &QAbstractButton::clicked, this, &FormulaWorkbench::openSaveFormulaAs);
    connect(u.按钮4, &QAbstractButton::clicked, this, &FormulaWorkbench::openAddFormula);
    connect(u.选择框1, &QAbstractButton::clicked, this, &FormulaWorkbench::toggleFormulaLock);
    // The information panel edits the catalogue, so it is read-only while
    // the library is locked, like every other change to formulas.
    u.数据源2->setReadOnly(formulaLocked());
    // A restore brings back a masked copy made from whatever formula was
    // chosen then: the view starts over as before a choice.
    connect(&datacopies::notices(), &datacopies::Notices::dataFolderRestored, this,
            [this] { resetFormulaView(ResetForm::List); });
}

void FormulaWorkbench::setDefaultCategory()
{
    u.类别组合框->setEditText(u.数据源1->cell(1, 1));
}

void FormulaWorkbench::ensureCategory()
{
    if (category().isEmpty())
        u.类别组合框->setEditText(u.数据源1->cell(1, 1));
}

void FormulaWorkbench::chooseCategory()
{
    resetFormulaView(ResetForm::List);
}

void FormulaWorkbench::fillFormulaList()
{
    ComboBox *codes = u.配方组合框;
    codes->clear();
    codes->clearEditText();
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
    DataSource *catalog = u.数据源2;
    const int count = catalog->rows();
    catalog->goTo(count);
    QStringList listed;
    for (int record = 1; record <= count; ++record)
        if (catalog->cell(record, 1) == wanted)
            listed.append(catalog->cell(record, 2));
    std::reverse(listed.begin(), listed.end());
    codes->addItems(listed);
    // Inserting into an empty combo selects the first item; the code box
    // stays empty until the user picks one.
    codes->setCurrentIndex(-1);
    codes->clearEditText();
}

void FormulaWorkbench::selectFormula()
{
    // The reset redisplays the panel: what was typed there is stored first.
    bind::storeTyped(u.数据源2);
    resetFormulaView(ResetForm::Selection);
    ComboBox *codes = u.配方组合框;
    const int index = codes->currentIndex();
    codes->setEditText(index >= 0 ? codes->itemText(index) : QString());
    const QString chosen = code();

    if (const int record = formulas::findCatalogRecord(*u.数据源2, chosen))
        u.数据源2->goTo(record);
    if (chosen.isEmpty()) {
        resetFormulaView(ResetForm::List);
        return;
    }

    // A code that names no formula file (unsafe, or a program table) shows
    // nothing and leaves the masked copy as it is.
    const QString file = formulas::formulaGridFile(chosen);
    if (file.isEmpty())
        return;
    setGridFile(file);
    formulas::rebuildMaskedCopy(formulas::readFormulaRows(*u.数据源3), *u.数据源8,
                                formulas::priceMaskOnChoice());
    setGridFile(tables::maskedFormulaCopy());
    u.数据源3->redisplay();

    u.按钮13->setFocus(Qt::OtherFocusReason);
}

void FormulaWorkbench::openFormulaFile()
{
    if (refusedByLock(lockedMessage()))
        return;
    u.表格1->show();
    const QString chosen = code();
    if (chosen.isEmpty())
        return;
    setGridFile(formulas::formulaGridFile(chosen));
}

void FormulaWorkbench::showFormulaInfo()
{
    if (refusedByLock(lockedMessage()))
        return;
    const QString chosen = code();
    if (chosen.isEmpty())
        return;
    u.表格1->hide();
    DataSource *catalog = u.数据源2;
    const int count = catalog->rows();
    catalog->first();
    for (int i = 1; i <= count; ++i) {
        if (catalog->cell(catalog->currentRecord(), 2) == chosen)
            return;
        catalog->next();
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
    const bool listed = formulas::findCatalogRecord(*u.数据源2, chosen) != 0;
    if (!formulas::deleteFormula(*u.数据源2, chosen)) {
        msg::info(QStringLiteral("配方删除失败！"), QStringLiteral("错误"));
        return;
    }
    if (listed)
        u.配方组合框->clearEditText();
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
    bind::storeTyped(u.数据源2); // the copy takes the catalogue texts
    session().sourceFormulaCode = chosen;
    auto *dialog = new SaveFormulaAsDialog;
    dialog->loadModal();
}

void FormulaWorkbench::openAddFormula()
{
    if (refusedByLock(lockedMessage()))
        return;
    bind::storeTyped(u.数据源2);
    openWindow<AddFormulaWindow>();
}

void FormulaWorkbench::toggleFormulaLock()
{
    if (session().rightsLevel == 0) {
        msg::info(QStringLiteral("没有解除锁定的权限！"));
        u.选择框1->setChecked(true);
        return;
    }
    if (!u.选择框1->isChecked()) {
        u.数据源2->setReadOnly(false);
        u.数据源3->setReadOnly(false);
        setGridFile(formulas::formulaGridFile(code()));
        return;
    }
    // What was typed into the panel while unlocked is kept.
    bind::storeTyped(u.数据源2);
    u.数据源2->setReadOnly(true);
    u.数据源3->setReadOnly(true);
    // Read the rows first: the grid may already show the copy, which is
    // then both the source and the target of the rebuild.
    const formulas::FormulaRows rows = formulas::readFormulaRows(*u.数据源3);
    setGridFile(QString());
    formulas::rebuildMaskedCopy(rows, *u.数据源8, formulas::priceMaskOnLock());
    setGridFile(tables::maskedFormulaCopy());
}

void FormulaWorkbench::resetFormulaView(ResetForm form)
{
    setGridFile(QString());
    if (form == ResetForm::Selection) {
        u.数据源2->redisplay();
    } else {
        u.配方组合框->clear();
        u.配方组合框->clearEditText();
    }
    resetCalculation();
    u.编辑框10->setText(QStringLiteral("100"));
    u.编辑框7->setText(QStringLiteral("0"));
    showCalculation();
}

} // namespace kv
