#pragma once
// The customers and the formula categories, each kept in place in a grid.
// Both are opened modally from the settings window's page tree. One window
// class serves both; they differ in their table, captions, geometry and
// their add and remove rules. The stock window keeps its table the same way
// and takes the same add and remove steps (admin::addRow, admin::removeRow).
#include "platform/gui/window.h"
#include <QRect>
#include <QSize>

class QPushButton;

namespace kv {

class Canvas;
class DataSource;
class Grid;

namespace admin {

// How a table kept in place in a grid takes a new row and gives one up.
struct RowRules {
    // Refuses a new row, having said why; without one every new row is taken.
    bool (*refuseNewRow)(const DataSource &rows) = nullptr;
    // Removing takes the row chosen in the grid, or the last row.
    enum class Remove { ChosenRow, LastRow } remove = Remove::ChosenRow;
};

// The add and remove buttons of such a table. Each asks for the settings
// right first (refused, it says why), then follows the table's rules; a new
// row is appended blank and shown.
void addRow(Grid &grid, const RowRules &rules);
void removeRow(Grid &grid, const RowRules &rules);
// A text the table refused to keep is gone from its cell: the user is told why.
void sayRefusedEdits(DataSource &rows, QObject *context);

} // namespace admin

class MasterDataWindow : public Window {
    Q_OBJECT
public:
    struct Layout {
        QString objectName, title, table, addCaption, removeCaption;
        QSize size;
        int closeBoxLeft = 0;
        QRect canvas, grid, addButton, removeButton;
        admin::RowRules rules;
    };
    DataSource *rows() const { return m_数据源1; }
    void addRow();
    void removeRow();

protected:
    MasterDataWindow(const Layout &layout, QWidget *owner);

private:
    admin::RowRules m_rules;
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
};

// A second blank customer is refused; removing takes the row at the cursor.
class CustomerWindow : public MasterDataWindow {
    Q_OBJECT
public:
    explicit CustomerWindow(QWidget *owner = nullptr);
};

} // namespace kv
