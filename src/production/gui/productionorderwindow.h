#pragma once
// The production-order window: builds the order from the template, the
// calculation hand-off and the settings record when it is shown, and again on
// an activation that finds another hand-off or another day; the user
// completes header cells by hand, prints, or confirms (saves the lines and the
// next serial number, previews, returns to the main window). Returning from a
// preview or a message box keeps what was typed. Loaded once, then only
// hidden and shown again.
#include "platform/gui/window.h"
#include "production/ordersheet.h"
#include "production/orderstore.h"
#include <optional>

class QLabel;
class QPushButton;

namespace kv {

class Canvas;
class DatabaseProvider;
class DataSource;
class EditBox;
class GenericProvider;
class Grid;

class ProductionOrderWindow : public Window {
    Q_OBJECT
public:
    explicit ProductionOrderWindow(QWidget *owner = nullptr);

    void fillProductionOrder();
    void printProductionOrder();
    void confirmProductionOrder();
    void hideProductionOrder();
    void showSerialNumber();

    // The number built by the last successful rebuild ("" before the first).
    QString serialNumber() const { return m_serial; }
    DataSource *orderSheet() const { return m_数据源1; }
    const SheetLayout &orderLayout() const { return m_layout; }
    // A fault seam handed to every save of this window (tests); none by default.
    void setSaveFault(production::SaveFault fault) { m_saveFault = std::move(fault); }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    bool saveProductionLines();
    void printSheet();
    // Whether an activation must build the order afresh.
    bool orderOutdated() const;
    // The counter and serial number the settings give for an order of `day`.
    void readSerialNumber(const QDate &day);
    // Puts the number the settings give now on a standing sheet.
    void renumberOrder();

    QLabel *m_标签1;
    EditBox *m_编辑框1;
    QPushButton *m_按钮1, *m_按钮3;
    Canvas *m_画板1;
    Grid *m_表格1, *m_表格2;
    GenericProvider *m_通用提供者1;
    DatabaseProvider *m_数据库提供者1, *m_数据库提供者2, *m_数据库提供者3, *m_数据库提供者4;
    DataSource *m_数据源1, *m_数据源2, *m_数据源3, *m_数据源4, *m_数据源5;

    bool m_templateLoaded = false;
    bool m_printed = false; // the grid turns white with the first print
    QString m_serial;
    QString m_counter; // as read at the last rebuild
    SheetLayout m_layout;
    production::SaveFault m_saveFault;
    // What the order on the sheet was built from; unset while hidden.
    std::optional<CalculationHandoff> m_builtFrom;
    QDate m_builtOn;
};

} // namespace kv
