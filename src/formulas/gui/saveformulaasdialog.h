#pragma once
// Copies the formula chosen in the main window (the session's
// sourceFormulaCode) under a new code and category: the copy's catalogue
// record carries the source's texts, and the source's two files are copied
// whole before the record is appended. Opened modally; stays open for
// further copies until "返回" or Esc.
#include "platform/gui/window.h"

class QLabel;
class QPushButton;

namespace kv {

class ComboBox;
class DataSource;
class EditBox;

struct SaveFormulaAsUnits {
    QLabel *标签1, *标签2;
    ComboBox *组合框1;
    EditBox *编辑框2;
    QPushButton *按钮1, *按钮2;
    DataSource *数据源1, *数据源2;
};

class SaveFormulaAsDialog : public Window {
    Q_OBJECT
public:
    explicit SaveFormulaAsDialog(QWidget *owner = nullptr);
    SaveFormulaAsUnits &units() { return u; }

    void saveFormulaAs();
    void closeSaveFormulaAsDialog();

private:
    void buildLayout();
    SaveFormulaAsUnits u{};
};

} // namespace kv
