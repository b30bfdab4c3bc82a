#pragma once
// Adds new formulas: a code, a category, a name and the three texts. Modeless,
// at most one open; "继续添加" keeps it open for the next formula, "确定" adds
// and closes, "返回" and Esc close. The files and the catalogue record are
// made by formulas/newformula.h; this window checks the catalogue and shows
// the messages.
#include "platform/gui/window.h"

class QLabel;
class QPushButton;

namespace kv {

class ComboBox;
class DataSource;
class EditBox;
class TextBox;

struct AddFormulaUnits {
    QLabel *标签2, *标签6, *标签1, *标签3, *标签4, *标签5;
    ComboBox *类别组合;
    EditBox *编辑框1, *编辑框5, *编辑框4;
    TextBox *编辑框2, *编辑框3;
    QPushButton *按钮1, *按钮2, *按钮3;
    DataSource *数据源1, *数据源2, *数据源3;
};

class AddFormulaWindow : public Window {
    Q_OBJECT
public:
    explicit AddFormulaWindow(QWidget *owner = nullptr);
    AddFormulaUnits &units() { return u; }

    enum class AddForm { Continue, Close };
    void addFormula(AddForm form);
    void checkCategoryOnCodeFocus();
    void closeAddFormulaWindow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    // Refuses the code with its message; true when it may be added.
    bool codeAccepted(const QString &code);
    AddFormulaUnits u{};
    // Set once the category warning was shown for the code box's current
    // focus; cleared when the user moves the focus to another unit.
    bool m_categoryWarned = false;
};

} // namespace kv
