// Developer tool: renders the windows to PNG files for a visual check.
//   QT_QPA_PLATFORM=offscreen korvanel-shots OUTDIR
#include "admin/gui/masterdatawindow.h"
#include "admin/gui/inventorywindow.h"
#include "admin/gui/settingswindow.h"
#include "admin/gui/stockpathdialog.h"
#include "platform/gui/sheetprinter.h"
#include "platform/gui/treeview.h"
#include "app/helpwindow.h"
#include "app/loginwindow.h"
#include "app/mainwindow.h"
#include "data/session.h"
#include "data/datafolder.h"
#include "formulas/gui/workbenchhandlers.h"
#include "production/gui/pickinglistwindow.h"
#include "production/gui/productionorderwindow.h"
#include "production/gui/querywindow.h"
#include "production/gui/statisticswindow.h"
#include "platform/core/datasource.h"
#include "platform/gui/sheetprinter.h"
#include "platform/core/paths.h"
#include "platform/core/translations.h"
#include "platform/gui/units.h"
#include "upkeep/gui/backupwindow.h"
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QTemporaryDir>

// Builds a sample data folder, sets up an administrator session, then walks through the windows in
// order, saving a PNG of each and writing a few printed sheets to PDF in the output folder.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    kv::translations::installQtChinese();
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    // The output folder is the first argument, or the current directory when none is given; mkpath
    // also creates missing parent folders, and its result is not checked.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    // The data folder lives in a temporary directory that QTemporaryDir removes when main returns,
    // so each run starts from freshly built sample data.
    QTemporaryDir dir;
    kv::datafolder::Options options;
    options.adminPassword = QStringLiteral("shots");
    options.sampleData = true;
    // A failed build ends the run with exit code 1 before any window is made.
    if (!kv::datafolder::build(dir.path(), options))
        return 1;
    kv::paths::setProgramFolder(dir.path());
    QDir::setCurrent(dir.path());
    // The session is filled in before the first window is built, so every window sees
    // administrator rights, kilograms and two decimal places.
    kv::session().rightsLevel = kv::RightsLevel::Administrator;
    kv::session().login.weightUnit = QStringLiteral("kg");
    kv::session().login.decimalPlaces = 2;

    // Showing the widget and then processing events lets it lay out and paint before grab() copies
    // it; the file becomes OUTDIR/name.png, and a failed save is not reported.
    auto save = [&](QWidget *w, const char *name) {
        w->show();
        QApplication::processEvents();
        w->grab().save(out + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
    };
    kv::LoginWindow login;
    save(&login, "login");
    kv::MainWindow main;
    save(&main, "main");
    // A formula chosen, unlocked, with a production calculation.
    auto *bench = main.findChild<kv::FormulaWorkbench *>();
    auto *codes = main.units().配方组合框;
    bench->fillFormulaList();
    // findText returns -1 when PF-006 is missing, which leaves the combo box with no current item.
    codes->setCurrentIndex(codes->findText(QStringLiteral("PF-006")));
    bench->selectFormula();
    main.units().选择框1->setChecked(false);
    bench->toggleFormulaLock();
    main.units().按钮10->click();
    save(&main, "main_formula");
    main.units().按钮14->click();
    // loadedWindow may return null, so each shot of a window opened by a button is guarded.
    if (auto *order = kv::loadedWindow<kv::ProductionOrderWindow>())
        save(order, "production_order");
    // Saved, so the query and the statistics have an order to show.
    if (auto *order = kv::loadedWindow<kv::ProductionOrderWindow>()) {
        // A responder that ignores the sheet is installed only around the confirmation, then
        // cleared with {}.
        kv::setPreviewResponder([](const kv::DataSource &) {});
        order->fillProductionOrder(); // its activation may still be on its way
        order->confirmProductionOrder();
        kv::setPreviewResponder({});
    }
    main.units().按钮12->click();
    if (auto *picking = kv::loadedWindow<kv::PickingListWindow>())
        save(picking, "picking_list");
    kv::BackupWindow backup;
    backup.giveFocus();
    save(&backup, "backup_statistics");
    backup.showSnapshotSavePanel();
    QApplication::processEvents();
    save(&backup, "backup_snapshot_save");
    backup.showSnapshotRestorePanel();
    save(&backup, "backup_snapshot_restore");
    // Shown first: every activation empties the results and reloads the sheet.
    auto *query = kv::openWindow<kv::QueryWindow>();
    QApplication::processEvents();
    query->startQuery();
    // The grid is looked up by its object name, and the cursor is placed at (1, 2) only when it is
    // found.
    if (auto *grid = query->findChild<kv::Grid *>(QStringLiteral("表格1")))
        grid->setCursor(1, 2);
    save(query, "query");
    kv::printToPdf(*query->reprint(), out + QStringLiteral("/query_reprint.pdf"));
    auto *statistics = kv::openWindow<kv::StatisticsWindow>();
    QApplication::processEvents();
    statistics->runStatistics();
    save(statistics, "statistics");
    // While this responder is set, the sheet handed over by printStatistics is written to
    // statistics.pdf.
    kv::setPreviewResponder([&](const kv::DataSource &sheet) {
        kv::printToPdf(sheet, out + QStringLiteral("/statistics.pdf"));
    });
    statistics->printStatistics();
    kv::setPreviewResponder({});
    kv::HelpWindow help;
    save(&help, "help");

    kv::SettingsWindow settings;
    save(&settings, "settings");
    auto *tree = settings.findChild<kv::TreeView *>(QStringLiteral("树型框1"));
    // Pages 1 to 3 are chosen through the tree, applied with selectSettingsPage and saved as
    // settings_page1 to settings_page3; the temporary QByteArray lives until the save call ends.
    for (int page = 1; page <= 3; ++page) {
        tree->setCurrentIndex(page);
        settings.selectSettingsPage();
        save(&settings, QStringLiteral("settings_page%1").arg(page).toLatin1().constData());
    }
    kv::StockPathDialog stockPath;
    save(&stockPath, "stock_path_dialog");
    kv::CustomerWindow customers;
    save(&customers, "customers");
    kv::CategoryWindow categories;
    save(&categories, "categories");
    kv::InventoryWindow inventory;
    save(&inventory, "inventory");
    // The stock list as it prints, for pdftoppm.
    kv::setPreviewResponder([&](const kv::DataSource &sheet) {
        kv::printToPdf(sheet, out + QStringLiteral("/stock_list.pdf"));
    });
    inventory.printStockList();
    kv::setPreviewResponder({});
    return 0;
}
