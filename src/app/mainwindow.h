#pragma once
// The main window: layout and frame operations (menu, minimise, operator
// display). The formula workbench, production and upkeep handlers live in
// their own areas and are attached to the units published here.
#include "platform/gui/window.h"
#include "ui/mainunits.h"

namespace kv {

class MainWindow : public Window {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *owner = nullptr);
    ~MainWindow() override;
    MainUnits &units() { return u; }

    void minimiseMainWindow();
    void openQueryWindow();
    void openStatisticsWindow();
    void openSettingsWindow();
    void openBackupWindow();
    void openHelpWindow();
    void showOperator();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The units by panel, then the frame's own wiring.
    void buildLayout();
    void buildDataSources();
    void buildFormulaPanel();
    void buildFormulaDesign();
    void buildCalculation();
    void buildProduction();
    void buildReportPrinting();
    void buildStockPanel();
    void wireFrame();
    void storeTypedText();
    MainUnits u{};
};

} // namespace kv
