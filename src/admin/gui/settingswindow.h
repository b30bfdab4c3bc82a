#pragma once
// The settings window: a page tree on the left with three pages of its own
// (users, initial settings, network settings) and three master-data windows
// it opens (customers, stock, categories). Users and initial settings belong
// to the administrator; users with rights set the stock folder.
#include "platform/gui/window.h"
#include <QPointer>

class QLabel;
class QPushButton;

namespace kv {

class Canvas;
class ComboBox;
class DataSource;
class EditBox;
class Grid;
class InventoryWindow;
class TextBox;
class TreeView;

class SettingsWindow : public Window {
    Q_OBJECT
public:
    explicit SettingsWindow(QWidget *owner = nullptr);

    void selectSettingsPage();
    void guardAdministratorRow();
    void addUser();
    void deleteUser();
    void loadInitialSettings();
    void saveSettings();
    void showStockPath();
    void testStockDatabase();
    void confirmStockPath();
    void browseStockPath();
    void closeSettingsWindow();

    InventoryWindow *inventoryWindow() const;

private:
    TreeView *m_树型框1;
    TextBox *m_编辑框1;
    // users
    Canvas *m_画板1;
    Grid *m_表格1;
    QPushButton *m_按钮2, *m_按钮3;
    DataSource *m_数据源1;
    // initial settings
    Canvas *m_画板2;
    QLabel *m_标签1, *m_标签2, *m_标签3, *m_标签4, *m_标签5;
    ComboBox *m_组合框1, *m_组合框2;
    EditBox *m_编辑框2, *m_编辑框3, *m_编辑框5;
    QPushButton *m_按钮1;
    DataSource *m_数据源2;
    // network settings
    Canvas *m_画板3;
    QLabel *m_标签8, *m_标签6;
    EditBox *m_编辑框4;
    QPushButton *m_按钮6, *m_按钮5, *m_按钮4;

    QPointer<InventoryWindow> m_inventory;
};

} // namespace kv
