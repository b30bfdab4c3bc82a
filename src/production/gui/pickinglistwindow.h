#pragma once
// The picking-list window: fills the picking list from the calculation
// hand-off, the formula and the main window's material grid whenever it is
// shown or activated; prints it on one portrait page and subtracts its
// amounts from the theoretical stock. Loaded once, then hidden and shown.
#include "platform/gui/window.h"
#include "production/pickingsheet.h"
#include <QPointer>

class QPushButton;

namespace kv {

class Canvas;
class DatabaseProvider;
class DataSource;
class GenericProvider;
class Grid;

class PickingListWindow : public Window {
    Q_OBJECT
public:
    // `mainMaterials`: the main window's material source, whose column 5 gives
    // the code column as the main window shows it.
    explicit PickingListWindow(DataSource *mainMaterials = nullptr, QWidget *owner = nullptr);

    void fillPickingList();
    void printPickingList();
    void deductStock();
    void hidePickingList();

    DataSource *pickingSheet() const { return m_数据源1; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    Canvas *m_画板1;
    Grid *m_表格1;
    QPushButton *m_按钮1, *m_按钮3;
    GenericProvider *m_通用提供者1;
    DatabaseProvider *m_数据库提供者1, *m_数据库提供者2, *m_数据库提供者3;
    DataSource *m_数据源1, *m_数据源2, *m_数据源4;
    QPointer<DataSource> m_mainMaterials;
    bool m_printed = false;         // the grid turns white with the first print
    bool m_missingReported = false; // the missing template, once per showing
    // The formula file held or damaged: its lines are unknown, said once
    // while the fault lasts; nothing is listed or deducted from it.
    bool m_unreadableReported = false;
    bool formulaUnreadable();
};

} // namespace kv
