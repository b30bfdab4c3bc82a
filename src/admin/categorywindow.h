#pragma once
// The formula categories, kept in place in a grid; opened modally from the
// settings window's page tree. Removing takes the last category.
#include "platform/window.h"

class QPushButton;

namespace kv {

class Canvas;
class DataSource;
class Grid;

class CategoryWindow : public Window {
    Q_OBJECT
public:
    explicit CategoryWindow(QWidget *owner = nullptr);
    void addCategory();
    void removeLastCategory();
    void closeCategoryWindow();
    DataSource *categories() const { return m_数据源1; }

private:
    Canvas *m_画板1;
    Grid *m_表格1;
    QPushButton *m_按钮1, *m_按钮2;
    DataSource *m_数据源1;
};

} // namespace kv
