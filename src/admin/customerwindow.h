#pragma once
// The customers and the formula categories, each kept in place in a grid.
// Both are opened modally from the settings window's page tree.
#include "platform/window.h"

class QPushButton;

namespace kv {

class Canvas;
class DataSource;
class Grid;

class CustomerWindow : public Window {
    Q_OBJECT
public:
    explicit CustomerWindow(QWidget *owner = nullptr);
    void addCustomer();
    void deleteCustomer();
    void closeCustomerWindow();
    DataSource *customers() const { return m_数据源1; }

private:
    Canvas *m_画板1;
    Grid *m_表格1;
    QPushButton *m_按钮1, *m_按钮2;
    DataSource *m_数据源1;
};

} // namespace kv
