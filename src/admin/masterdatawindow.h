#pragma once
// The customers and the formula categories, each kept in place in a grid.
// Both are opened modally from the settings window's page tree. One window
// class serves both; they differ in their table, captions, geometry and
// their add and remove rules.
#include "platform/window.h"
#include <QRect>
#include <QSize>

class QPushButton;

namespace kv {

class Canvas;
class DataSource;
class Grid;

class MasterDataWindow : public Window {
    Q_OBJECT
public:
    struct Layout {
        QString objectName, title, table, addCaption, removeCaption;
        QSize size;
        int closeBoxLeft = 0;
        QRect canvas, grid, addButton, removeButton;
    };
    DataSource *rows() const { return m_数据源1; }
    void addRow();
    void removeRow();

protected:
    MasterDataWindow(const Layout &layout, QWidget *owner);
    // A row is added unless this refuses (it says why itself).
    virtual bool mayAddRow() { return true; }
    // Removes the row this window's rule takes.
    virtual void removeChosenRow() = 0;
    Grid &grid() const { return *m_表格1; }
    DataSource &source() const { return *m_数据源1; }

private:
    Canvas *m_画板1;
    Grid *m_表格1;
    QPushButton *m_按钮1, *m_按钮2;
    DataSource *m_数据源1;
};

// Removing takes the last category, whatever the cursor.
class CategoryWindow : public MasterDataWindow {
    Q_OBJECT
public:
    explicit CategoryWindow(QWidget *owner = nullptr);
    DataSource *categories() const { return rows(); }

private:
    void removeChosenRow() override;
};

// A second blank customer is refused; removing takes the row at the cursor.
class CustomerWindow : public MasterDataWindow {
    Q_OBJECT
public:
    explicit CustomerWindow(QWidget *owner = nullptr);

private:
    bool mayAddRow() override;
    void removeChosenRow() override;
};

} // namespace kv
