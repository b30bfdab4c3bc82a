/*
 * A dialog that copies the session's source formula under a new code and a chosen category. The
 * category combo is bound to the category table and the OK button to saveFormulaAs; both data
 * sources are read-only, and the catalogue is changed only through addFormulaCopy. saveFormulaAs
 * rejects, in order, a code already listed, an empty catalogue, a code that fails the file checks
 * and an empty category. It then builds the copy's record from the source's record and reports
 * success or failure; the dialog stays open either way.
 */
#include "formulas/gui/saveformulaasdialog.h"
#include "data/foldernames.h"
#include "data/session.h"
#include "data/tables.h"
#include "formulas/formularows.h"
#include "formulas/newformula.h"
#include "platform/core/datasource.h"
#include "platform/gui/messagebox.h"
#include "platform/gui/units.h"
#include <QFileInfo>

namespace kv {

namespace {

// The width of the catalogue's code field.
constexpr int codeBytes = 30;

} // namespace

SaveFormulaAsDialog::SaveFormulaAsDialog(QWidget *owner)
    : Window(QStringLiteral("SaveFormulaAsDialog"), QSize(294, 167), Style::framedDialog(), owner)
{
    setWindowTitle(QStringLiteral("另存配方"));
    buildLayout();
    setDefaultButton(u.按钮1);
    connect(u.按钮1, &QPushButton::clicked, this, &SaveFormulaAsDialog::saveFormulaAs);
    connect(u.按钮2, &QPushButton::clicked, this, &SaveFormulaAsDialog::closeSaveFormulaAsDialog);
}

void SaveFormulaAsDialog::buildLayout()
{
    u.数据源1 = namedSource(namedDatabase("数据库提供者1", tables::categoryTable()), "数据源1", this);
    u.数据源1->setReadOnly(true);
    u.数据源2 = namedSource(namedDatabase("数据库提供者2", tables::formulaCatalog()), "数据源2", this);
    u.数据源2->setReadOnly(true);

    u.标签1 = place(new QLabel(QStringLiteral("类别名称 ：")), "标签1", this, 25, 21, 86, 28);
    u.组合框1 = place(new ComboBox, "组合框1", this, 115, 25, 149, 20);
    bind::combo(u.组合框1, u.数据源1, QStringLiteral("配方类别"));
    u.标签2 = place(new QLabel(QStringLiteral("新配方代号 ：")), "标签2", this, 23, 64, 88, 16);
    u.编辑框2 = place(new EditBox, "编辑框2", this, 113, 60, 148, 20);
    // The code box is held to the width of the catalogue's code field.
    u.编辑框2->setMaxBytes(codeBytes);
    u.按钮1 = place(new QPushButton(QStringLiteral("确定")), "按钮1", this, 130, 92, 60, 20);
    u.按钮2 = place(new QPushButton(QStringLiteral("返回")), "按钮2", this, 202, 93, 60, 20);
}

void SaveFormulaAsDialog::saveFormulaAs()
{
    using formulas::NewCode;
    const QString source = session().sourceFormulaCode;
    const EditBox &codeBox = *u.编辑框2;
    const ComboBox &categoryBox = *u.组合框1;
    const QString code = codeBox.text();
    const QString category = categoryBox.currentText();

    DataSource &catalog = *u.数据源2;
    const int count = catalog.rows();
    int sourceRecord = 0;
    // Catalogue rows are 1-based. An exact match of the new code is rejected here, before any file
    // is checked; checkNewCodeFiles also catches other spellings, because formulaFilesPresent
    // matches file names in any case.
    for (int r = 1; r <= count; ++r) {
        if (catalog.cell(r, tables::catalogfield::code) == source)
            sourceRecord = r; // the last record of the source code counts
        if (catalog.cell(r, tables::catalogfield::code) == code) {
            msg::info(QStringLiteral("配方代号不可重复！"));
            return;
        }
    }
    // An empty catalogue ends the save silently, with no message.
    if (count == 0)
        return;
    switch (formulas::checkNewCodeFiles(code)) {
    case NewCode::Empty:
        msg::question(QStringLiteral("还没有输入配方名！"), QStringLiteral("错误！"));
        return;
    case NewCode::Unsafe:
        msg::info(QStringLiteral("配方代号不能用作文件名！"), QStringLiteral("错误！"));
        return;
    case NewCode::Duplicate:
        msg::info(QStringLiteral("配方代号不可重复！") + formulas::filesWithoutRecordNote(catalog, code));
        return;
    case NewCode::Usable:
        break;
    }
    if (category.isEmpty()) {
        msg::info(QStringLiteral("配方类别未选择！"));
        return;
    }

    // The copy's record in field order: its own category and code, then the
    // source's texts.
    namespace field = tables::catalogfield;
    QStringList fields{category, code};
    // The four text fields follow category and code to fill fields 1 to 6 in order. If no record
    // lists the source code, sourceRecord stays 0 and each of these fields is left empty.
    for (int f : {field::specification, field::process, field::notes, field::name})
        fields.append(sourceRecord ? catalog.cell(sourceRecord, f) : QString());
    if (!formulas::addFormulaCopy(catalog, source, fields)) {
        // A source whose record file is gone is named.
        const QString sourceFile = foldernames::formulaFilePath(source);
        // The note appears only when the source code resolves to a path and that file is absent;
        // an empty path adds no note.
        const bool missing = !sourceFile.isEmpty() && !QFileInfo::exists(sourceFile);
        msg::info(QStringLiteral("配方复制失败！")
                      + (missing ? QStringLiteral("\n找不到配方文件：") + foldernames::dataFolderName()
                                       + QLatin1Char('\\') + QFileInfo(sourceFile).fileName()
                                 : QString()),
                  QStringLiteral("错误"));
        return;
    }
    msg::info(QStringLiteral("配方复制成功！"));
}

void SaveFormulaAsDialog::closeSaveFormulaAsDialog()
{
    close();
}

} // namespace kv
