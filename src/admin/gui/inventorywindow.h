#pragma once
// The stock table kept in place in a grid, its synchronisation from another
// installation's stock database and the stock-list print. Owned by the
// settings window, loaded once and then hidden and shown again.
#include "admin/stocksync.h"
#include "platform/gui/window.h"
#include <functional>

class QPushButton;

namespace kv {

class Canvas;
class DatabaseProvider;
class DataSource;
class GenericProvider;
class Grid;

class InventoryWindow : public Window {
    Q_OBJECT
public:
    explicit InventoryWindow(QWidget *owner = nullptr);

    void addStockItem();
    void deleteStockItem();
    void insertStockRow();
    void syncStock();
    void printStockList();
    // Says when the stock table cannot be read, instead of showing it empty.
    void checkStockReadable();
    void hideInventoryWindow();

    DataSource *stock() const { return m_数据源1; }
    DataSource *stockListSheet() const { return m_数据源4; }
    // Told the number of items the synchronisation wrote, before it
    // commits; returning false abandons it (tests force a fault with it).
    void setSyncRowSeam(std::function<bool(int)> seam) { m_syncRowSeam = std::move(seam); }
    // The bound of the read and a stand-in for a share that hangs (tests).
    void setSyncWaits(admin::SyncWaits waits) { m_syncWaits = std::move(waits); }

private:
    Grid *m_表格1;
    Canvas *m_画板1;
    Grid *m_表格2;
    QPushButton *m_按钮3, *m_按钮5, *m_按钮4, *m_按钮1, *m_按钮2;
    DatabaseProvider *m_数据库提供者2;
    GenericProvider *m_通用提供者1;
    DataSource *m_数据源1, *m_数据源2, *m_数据源3, *m_数据源4;
    std::function<bool(int)> m_syncRowSeam;
    admin::SyncWaits m_syncWaits;
};

} // namespace kv
