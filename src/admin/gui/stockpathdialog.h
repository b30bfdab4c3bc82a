#pragma once
// Sets the external stock folder (SettingsRecord field 7) from a computer
// name, a drive and a path. Opened modally, fresh, from the settings window.
#include "platform/gui/window.h"

class QLabel;
class QPushButton;

namespace kv {

class ComboBox;
class DataSource;
class EditBox;

class StockPathDialog : public Window {
    Q_OBJECT
public:
    explicit StockPathDialog(QWidget *owner = nullptr);
    void saveStockPath();
    void closeStockPathDialog();

private:
    QLabel *m_标签1, *m_标签2, *m_标签3;
    EditBox *m_编辑框1, *m_编辑框2;
    ComboBox *m_组合框1;
    QPushButton *m_按钮1, *m_按钮2;
    DataSource *m_数据源2;
};

} // namespace kv
