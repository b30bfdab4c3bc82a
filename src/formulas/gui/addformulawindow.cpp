/*
 * A window that adds a formula to the catalogue from a category, a code, a name and three texts.
 * The constructor builds the fields and three data sources, then wires the three buttons, with
 * Enter acting as the "确定" button. Adding first checks the code against the new-file check and the
 * catalogue, and only then builds the record. "继续添加" clears the texts and puts the focus back on
 * the code box, where an event filter warns once about an empty category. "确定" closes the window
 * after a successful add.
 */
#include "formulas/gui/addformulawindow.h"
#include "data/tables.h"
#include "formulas/formularows.h"
#include "formulas/newformula.h"
#include "platform/core/datasource.h"
#include "platform/gui/messagebox.h"
#include "platform/gui/units.h"
#include <QFocusEvent>

namespace kv {

namespace {

Window::Style addFormulaStyle()
{
    // The window has a title but no close box, so "返回" or Esc is the way out.
    Window::Style style = titledStyle(QStringLiteral("添加配方"), true);
    style.closeBox = false; // "返回" closes it
    return style;
}

// A field's caption, right-aligned against its box.
QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

const QString errorTitle() { return QStringLiteral("错误！"); }

} // namespace

AddFormulaWindow::AddFormulaWindow(QWidget *owner)
    : Window(QStringLiteral("AddFormulaWindow"), QSize(580, 382), addFormulaStyle(), owner)
{
    // The layout must be built first: setDefaultButton and the connections below use the button
    // pointers it fills in.
    buildLayout();
    // Enter adds and closes, as "确定" does; the two texts take Enter as a line break.
    setDefaultButton(u.按钮2);
    connect(u.按钮1, &QPushButton::clicked, this, [this] { addFormula(AddForm::Continue); });
    connect(u.按钮2, &QPushButton::clicked, this, [this] { addFormula(AddForm::Close); });
    connect(u.按钮3, &QPushButton::clicked, this, &AddFormulaWindow::closeAddFormulaWindow);
    // The code box's focus changes are watched here, so the category
    // warning can tell the user's moves from the box closing over it.
    u.编辑框1->installEventFilter(this);
}

void AddFormulaWindow::buildLayout()
{
    // Source 1 holds the categories that fill the category combo; source 3 is the catalogue that
    // codeAccepted searches and addFormula writes to.
    u.数据源1 = namedSource(namedDatabase("数据库提供者1", tables::categoryTable()), "数据源1", this);
    // Re-pointed at each new formula file; the layout names the catalogue.
    u.数据源2 = namedSource(namedDatabase("数据库提供者2", tables::formulaCatalog()), "数据源2", this);
    u.数据源3 = namedSource(namedDatabase("数据库提供者3", tables::formulaCatalog()), "数据源3", this);

    u.标签2 = place(caption(QStringLiteral("类别选择")), "标签2", this, 14, 43, 52, 20);
    u.类别组合 = place(new ComboBox, "类别组合", this, 72, 43, 112, 20);
    bind::combo(u.类别组合, u.数据源1, QStringLiteral("配方类别"));
    // The category starts as the first category record's name, so the warning about an empty
    // category only appears once the user has cleared it.
    u.类别组合->setEditText(u.数据源1->cell(1, tables::categoryfield::name));
    u.标签6 = place(caption(QStringLiteral("配方代号")), "标签6", this, 300, 43, 52, 20);
    u.编辑框1 = place(new EditBox, "编辑框1", this, 358, 43, 194, 20);
    // Codes are limited to 10 bytes and names to 80.
    u.编辑框1->setMaxBytes(10);
    u.标签1 = place(caption(QStringLiteral("配方名称")), "标签1", this, 14, 77, 52, 20);
    u.编辑框5 = place(new EditBox, "编辑框5", this, 72, 77, 480, 20);
    u.编辑框5->setMaxBytes(80);
    u.标签3 = place(caption(QStringLiteral("制备工艺")), "标签3", this, 14, 106, 52, 20);
    u.编辑框2 = place(new TextBox, "编辑框2", this, 73, 106, 479, 85);
    u.标签4 = place(caption(QStringLiteral("技术指标")), "标签4", this, 14, 199, 52, 20);
    u.编辑框3 = place(new TextBox, "编辑框3", this, 72, 199, 480, 80);
    u.标签5 = place(caption(QStringLiteral("附加说明")), "标签5", this, 14, 290, 52, 20);
    u.编辑框4 = place(new EditBox, "编辑框4", this, 72, 288, 480, 24);
    u.按钮1 = place(new QPushButton(QStringLiteral("继续添加")), "按钮1", this, 73, 326, 240, 20);
    u.按钮2 = place(new QPushButton(QStringLiteral("确定")), "按钮2", this, 433, 326, 60, 20);
    u.按钮3 = place(new QPushButton(QStringLiteral("返回")), "按钮3", this, 493, 326, 60, 20);
}

bool AddFormulaWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only the code box is watched. Every event is still passed on to Window::eventFilter, so
    // nothing is swallowed here.
    const EditBox *codeBox = u.编辑框1;
    if (watched == codeBox) {
        if (event->type() == QEvent::FocusIn) {
            checkCategoryOnCodeFocus();
        } else if (event->type() == QEvent::FocusOut) {
            // Losing the focus to a message box or another window is no move
            // of the user's within this window.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // A message box takes the focus with ActiveWindowFocusReason, so the flag survives it.
            // When the box closes and the focus returns, FocusIn finds the flag set and does not
            // warn again.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                m_categoryWarned = false;
        }
    }
    return Window::eventFilter(watched, event);
}

void AddFormulaWindow::checkCategoryOnCodeFocus()
{
    const ComboBox &categoryBox = *u.类别组合;
    // Nothing happens when a category is chosen, or when the warning was already shown during this
    // stay in the code box.
    if (!categoryBox.currentText().isEmpty() || m_categoryWarned)
        return;
    // The flag is set before the message box opens, because closing the box gives the focus back
    // and raises FocusIn again.
    m_categoryWarned = true;
    msg::info(QStringLiteral("类别不能为空！"));
}

bool AddFormulaWindow::codeAccepted(const QString &code)
{
    using formulas::NewCode;
    // The order of the checks decides the message: an empty code, then an unsafe file name, then a
    // code the catalogue already has, and only after that files with this code but no catalogue
    // record.
    const NewCode files = formulas::checkNewCodeFiles(code);
    if (files == NewCode::Empty) {
        msg::question(QStringLiteral("还没有输入配方名！"), errorTitle());
        return false;
    }
    if (files == NewCode::Unsafe) {
        msg::info(QStringLiteral("配方代号不能用作文件名！"), errorTitle());
        return false;
    }
    // The catalogue is read afresh on every add, earlier adds of this visit
    // included.
    const DataSource &catalogue = *u.数据源3;
    // A nonzero record number means the catalogue already lists this code.
    if (formulas::findCatalogRecord(catalogue, code)) {
        msg::info(QStringLiteral("配方代号有重复！不能添加"));
        return false;
    }
    if (files == NewCode::Duplicate) {
        // When the files exist without a record, a note from filesWithoutRecordNote is added to
        // the text.
        msg::info(QStringLiteral("配方代号有重复！不能添加") + formulas::filesWithoutRecordNote(catalogue, code));
        return false;
    }
    return true;
}

void AddFormulaWindow::addFormula(AddForm form)
{
    EditBox &codeBox = *u.编辑框1, &nameBox = *u.编辑框5, &notesBox = *u.编辑框4;
    TextBox &processBox = *u.编辑框2, &specificationBox = *u.编辑框3;
    const ComboBox &categoryBox = *u.类别组合;
    DataSource &catalogue = *u.数据源3;
    const QString code = codeBox.text();
    if (!codeAccepted(code))
        return;
    // The new record in field order.
    const QStringList fields{categoryBox.currentText(), code, specificationBox.toPlainText(),
                             processBox.toPlainText(), notesBox.text(), nameBox.text()};
    // If the formula cannot be created, the form keeps everything that was typed so the user can
    // try again.
    if (!formulas::addNewFormula(catalogue, fields)) {
        msg::info(QStringLiteral("配方文件建立失败！"), QStringLiteral("错误"));
        return;
    }

    // The window closes only after a successful add.
    if (form == AddForm::Close) {
        close();
        return;
    }
    // The category stays; the code, notes, name and both texts are cleared for the next formula.
    for (EditBox *box : {&codeBox, &notesBox, &nameBox})
        box->clear();
    processBox.clear();
    specificationBox.clear();
    // Returning the focus to the code box raises FocusIn, so an empty category is reported again
    // if the flag was cleared when the focus left for the button.
    codeBox.setFocus(Qt::OtherFocusReason);
}

void AddFormulaWindow::closeAddFormulaWindow()
{
    close();
}

} // namespace kv
