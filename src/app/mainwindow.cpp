/*
 * Builds the main window's units into MainUnits, panel by panel, then hands those units to the
 * formula workbench, production, report and exit-backup handlers, which add their own behaviour.
 * buildLayout fixes the order: data sources come first because the bound boxes and grids take
 * them, and the frame wiring comes last because it installs the Enter filter on the child widgets
 * that exist by then. The frame itself handles the menu buttons, minimising, the operator display
 * and Enter moving the focus on. Before another window opens, what was typed into the information
 * panel is stored into the catalogue source.
 */
#include "app/mainwindow.h"
#include "admin/gui/rightshandlers.h"
#include "app/otherwindows.h"
#include "data/session.h"
#include "data/tables.h"
#include "formulas/formularows.h"
#include "formulas/gui/reporthandlers.h"
#include "formulas/gui/workbenchhandlers.h"
#include "platform/core/datasource.h"
#include "platform/gui/messagebox.h"
#include "platform/gui/screen.h"
#include "platform/gui/units.h"
#include "production/gui/mainhandlers.h"
#include "upkeep/gui/exitbackuphandlers.h"
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace kv {

namespace {

Window::Style mainStyle()
{
    Window::Style style;
    style.title = QStringLiteral("Korvanel 化工配方与生产管理");
    style.closeBox = false; // the exit button stands in for it
    return style;
}

// Every database-backed source is a DatabaseProvider on `file`, named `name` and given `parent`
// through namedSource.
DataSource *dbSource(const char *name, const QString &file, QObject *parent)
{
    return namedSource(new DatabaseProvider(file), name, parent);
}

// Three horizontal lines, 2 pixels thick, at y 2, 6 and 10 across a transparent 12 by 12 pixmap: a
// list symbol for the 18-pixel button 按钮8.
QIcon listGlyph()
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(QColor(0x1f, 0x4e, 0x8c), 2));
    for (int y : {2, 6, 10})
        painter.drawLine(1, y, 11, y);
    return QIcon(pixmap);
}

} // namespace

MainWindow::MainWindow(QWidget *owner)
    : Window(QStringLiteral("MainWindow"), QSize(800, 570), mainStyle(), owner)
{
    // The system window title is the short name, while the style carries the long title.
    setWindowTitle(QStringLiteral("Korvanel"));
    buildLayout();
    // Fitting runs on every show, not once at construction.
    connect(this, &Window::shown, this, [this] { fitToScreen(this); });
    // The handlers are attached only after buildLayout has filled in the units they take.
    attachFormulaWorkbench(this, u);
    attachProductionHandlers(this, u);
    attachFormulaReports(this, u);
    attachExitBackup(this, u);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildLayout()
{
    // Non-visual units first: the bound boxes need their sources.
    buildDataSources();
    buildFormulaPanel();
    buildFormulaDesign();
    buildCalculation();
    buildProduction();
    buildReportPrinting();
    buildStockPanel();
    // Last, so the Enter filter reaches every unit built above.
    wireFrame();
}

void MainWindow::buildDataSources()
{
    u.数据源1 = dbSource("数据源1", tables::categoryTable(), this);
    u.数据源2 = dbSource("数据源2", tables::formulaCatalog(), this);
    // 数据源3 is given no file here and is read-only; it backs the material grid 表格1.
    u.数据源3 = dbSource("数据源3", QString(), this);
    u.数据源3->setReadOnly(true);
    // Compact rows, so the material grid shows seven materials at a time.
    u.数据源3->format().defaultRowHeight = 50;
    u.数据源3->format().defaultFontSize = 32;
    u.数据源3->format().defaultColumnWidth = 230;
    for (int column : {formulas::UnitPrice, formulas::Share, formulas::Amount})
        u.数据源3->setColumnAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    // The only source not built by dbSource: a GenericProvider with no file, which backs the
    // hidden grid 表格2.
    u.数据源4 = new DataSource(new GenericProvider, this);
    u.数据源4->setObjectName(QStringLiteral("数据源4"));
    u.数据源5 = dbSource("数据源5", tables::settingsRecord(), this);
    u.数据源6 = dbSource("数据源6", tables::stockTable(), this);
    u.数据源7 = dbSource("数据源7", tables::customerTable(), this);
    u.数据源8 = dbSource("数据源8", tables::maskedFormulaCopy(), this);
    // 数据源8 is the one source left out of the redisplay after the settings window.
    u.数据源8->setReadOnly(true);
}

// The frame's buttons, the main panel with the formula choice, its texts and
// material grid, and the menu bar.
void MainWindow::buildFormulaPanel()
{
    // The minimise and exit buttons sit on the window itself at its top right, not on the main
    // panel 画板1.
    u.图形按钮1 = place(new PictureButton(QStringLiteral("minimise_box"), QStringLiteral("最小化")), "图形按钮1", this, 751, 4, 21, 21);
    u.图形按钮2 = place(new PictureButton(QStringLiteral("close_box"), QStringLiteral("退出")), "图形按钮2", this, 774, 4, 21, 21);

    // 画板1 runs from y 44 to 566 (44 + 522), and 画板2 from 549 to 566, so the strip covers the
    // bottom 17 pixels of the main panel.
    u.画板1 = place(new Canvas, "画板1", this, 4, 44, 792, 522);
    u.画板2 = place(new Canvas, "画板2", this, 4, 549, 792, 17);
    QWidget *p = u.画板1;

    u.标签1 = place(new QLabel(QStringLiteral("类别")), "标签1", p, 15, 13, textWidth(2), 16);
    u.类别组合框 = place(new ComboBox, "类别组合框", p, 50, 11, 89, 20);
    u.类别组合框->setMaxBytes(20);
    bind::combo(u.类别组合框, u.数据源1, QStringLiteral("配方类别"), true);
    // The category box opens with 我的配方 as its edit text.
    u.类别组合框->setEditText(QStringLiteral("我的配方"));
    u.标签2 = place(new QLabel(QStringLiteral("配方代号")), "标签2", p, 172, 13, textWidth(2), 16);
    u.配方组合框 = place(new ComboBox, "配方组合框", p, 226, 11, 219, 20);
    u.配方组合框->setMaxBytes(30);
    u.按钮4 = place(new QPushButton(QStringLiteral("添加配方")), "按钮4", p, 488, 11, 60, 20);
    u.按钮15 = place(new QPushButton(QStringLiteral("删除配方")), "按钮15", p, 547, 11, 60, 20);
    u.按钮19 = place(new QPushButton(QStringLiteral("另存配方")), "按钮19", p, 607, 11, 60, 20);

    // The information panel 画板4 and the material grid 表格1 take almost the same rectangle of 画板1
    // (11,39 against 14,42); the buttons 原料 and 信息 below them swap which one shows.
    u.画板4 = place(new Canvas, "画板4", p, 11, 39, 658, 174);
    // 画板3 lies inside 画板4, 2 pixels to the left, and holds the information texts.
    u.画板3 = place(new Canvas, "画板3", u.画板4, -2, 0, 658, 174);
    QWidget *info = u.画板3;
    u.标签31 = place(new QLabel(QStringLiteral("配方名称")), "标签31", info, 14, 10, textWidth(2), 16);
    u.编辑框8 = place(new EditBox, "编辑框8", info, 80, 11, 568, 20);
    u.编辑框8->setMaxBytes(80);
    bind::edit(u.编辑框8, u.数据源2, QStringLiteral("配方名"));
    u.标签16 = place(new QLabel(QStringLiteral("[技术指标参考]")), "标签16", info, 9, 34, textWidth(2), 16);
    u.编辑框4 = place(new TextBox, "编辑框4", info, 8, 54, 336, 84);
    bind::text(u.编辑框4, u.数据源2, QStringLiteral("技术指标"));
    u.标签17 = place(new QLabel(QStringLiteral("[制备工艺参考]")), "标签17", info, 351, 34, textWidth(2), 16);
    u.编辑框3 = place(new TextBox, "编辑框3", info, 352, 55, 296, 84);
    bind::text(u.编辑框3, u.数据源2, QStringLiteral("制备工艺"));
    u.标签30 = place(new QLabel(QStringLiteral("附加说明")), "标签30", info, 15, 147, textWidth(2), 16);
    u.编辑框2 = place(new EditBox, "编辑框2", info, 76, 146, 568, 18);
    bind::edit(u.编辑框2, u.数据源2, QStringLiteral("配方说明"));

    // Made after 画板4, the grid stacks above it, since a later sibling is drawn over earlier ones.
    u.表格1 = place(new Grid, "表格1", p, 14, 42, 652, 168);
    u.表格1->setSource(u.数据源3);
    // Tab moves on to the next unit; the arrow keys move the cursor.
    u.表格1->setTabKeyNavigation(false);

    u.按钮13 = place(new QPushButton(QStringLiteral("原料")), "按钮13", p, 119, 231, 60, 20);
    u.按钮7 = place(new QPushButton(QStringLiteral("信息")), "按钮7", p, 178, 231, 60, 20);

    // The menu bar stands at the right of 画板1 (x 679 and 112 wide, reaching 791 of 792); its five
    // buttons step down by 64 to 70 pixels (y 10, 74, 138, 208, 277).
    u.画板5 = place(new Canvas(nullptr, QStringLiteral(":/art/menu_bar.svg")), "画板5", p, 679, 0, 112, 508);
    u.图形按钮3 = place(new PictureButton(QStringLiteral("menu_query"), QStringLiteral("查询")), "图形按钮3", u.画板5, 17, 10, 79, 45);
    u.图形按钮4 = place(new PictureButton(QStringLiteral("menu_statistics"), QStringLiteral("统计")), "图形按钮4", u.画板5, 17, 74, 79, 45);
    u.图形按钮5 = place(new PictureButton(QStringLiteral("menu_settings"), QStringLiteral("设置")), "图形按钮5", u.画板5, 17, 138, 79, 45);
    u.图形按钮6 = place(new PictureButton(QStringLiteral("menu_backup"), QStringLiteral("备份")), "图形按钮6", u.画板5, 17, 208, 79, 45);
    u.图形按钮7 = place(new PictureButton(QStringLiteral("menu_help"), QStringLiteral("帮助")), "图形按钮7", u.画板5, 17, 277, 79, 45);
}

void MainWindow::buildFormulaDesign()
{
    QWidget *p = u.画板1;
    // 配方设计
    u.分组框1 = place(new QGroupBox(QStringLiteral("配方设计")), "分组框1", p, 13, 216, 658, 67);
    QWidget *g1 = u.分组框1;
    // The group's frame reaches over the two buttons of the panel swap; they
    // stay on top so the mouse reaches them.
    u.按钮13->raise();
    u.按钮7->raise();
    u.选择框1 = place(new QCheckBox, "选择框1", g1, 11, 20, 16, 16);
    // The formula library starts locked.
    u.选择框1->setChecked(true);
    u.选择框1->setAccessibleName(QStringLiteral("锁定配方库"));
    u.标签32 = place(new QLabel(QStringLiteral("锁定配方库")), "标签32", g1, 28, 20, textWidth(2), 16);
    u.按钮16 = place(new QPushButton(QStringLiteral("排序向上")), "按钮16", g1, 238, 14, 80, 20);
    u.按钮17 = place(new QPushButton(QStringLiteral("排序向下")), "按钮17", g1, 317, 14, 80, 20);
    u.按钮3 = place(new QPushButton(QStringLiteral("增加原料")), "按钮3", g1, 410, 14, 80, 20);
    u.按钮18 = place(new QPushButton(QStringLiteral("插入原料")), "按钮18", g1, 489, 14, 80, 20);
    u.按钮5 = place(new QPushButton(QStringLiteral("删除原料")), "按钮5", g1, 567, 14, 80, 20);
    u.标签22 = place(new QLabel(QStringLiteral("库存数量：")), "标签22", g1, 33, 43, textWidth(2), 16);
    u.编辑框6 = place(new EditBox, "编辑框6", g1, 105, 41, 118, 20);
    u.编辑框6->setAlignment(Qt::AlignCenter);
    u.标签27 = place(new QLabel(QStringLiteral("直接调用库存原料：")), "标签27", g1, 296, 43, textWidth(2), 16);
    u.组合框1 = place(new ComboBox, "组合框1", g1, 409, 41, 222, 20);
    // The combo box takes the stock names from 数据源6's 原料名称 column, the same column the stock
    // panel's list shows.
    bind::combo(u.组合框1, u.数据源6, QStringLiteral("原料名称"));
    u.组合框1->setEditText(QStringLiteral("在此输入库存原料编号"));
    // Too small for its two characters: the face shows a list glyph and the
    // label is its accessible name and tooltip.
    u.按钮8 = place(new QPushButton(QString()), "按钮8", g1, 629, 41, 18, 18);
    u.按钮8->setIcon(listGlyph());
    u.按钮8->setAccessibleName(QStringLiteral("全部"));
    u.按钮8->setToolTip(QStringLiteral("全部"));
}

void MainWindow::buildCalculation()
{
    QWidget *p = u.画板1;
    // 配方计算
    u.分组框2 = place(new QGroupBox(QStringLiteral("配方计算")), "分组框2", p, 13, 286, 658, 52);
    QWidget *g2 = u.分组框2;
    u.标签12 = place(new QLabel(QStringLiteral("生产量")), "标签12", g2, 9, 21, textWidth(2), 16);
    u.编辑框10 = place(new EditBox, "编辑框10", g2, 63, 21, 74, 16);
    u.编辑框10->setNumericOnly(true);
    u.编辑框10->setText(QStringLiteral("100"));
    u.标签9 = place(new QLabel(QStringLiteral("经验损耗（%）")), "标签9", g2, 180, 21, textWidth(2), 16);
    u.编辑框7 = place(new EditBox, "编辑框7", g2, 263, 21, 29, 16);
    u.编辑框7->setNumericOnly(true);
    u.编辑框7->setText(QStringLiteral("0"));
    u.按钮10 = place(new QPushButton(QStringLiteral("生产计算")), "按钮10", g2, 407, 18, 80, 20);
    u.按钮6 = place(new QPushButton(QStringLiteral("换算比重")), "按钮6", g2, 486, 18, 80, 20);
    u.按钮2 = place(new QPushButton(QStringLiteral("智能配平")), "按钮2", g2, 565, 18, 72, 20);
    // Hidden from the start and placed partly above the group's top (y -16), the grid carries 数据源4
    // without appearing.
    u.表格2 = place(new Grid, "表格2", g2, 489, -16, 80, 24);
    u.表格2->setSource(u.数据源4);
    u.表格2->hide();
}

// The calculation's result labels, the customer and supply date, and the
// production-order and picking-list buttons.
void MainWindow::buildProduction()
{
    QWidget *p = u.画板1;
    // 生产处理
    u.分组框3 = place(new QGroupBox(QStringLiteral("生产处理")), "分组框3", p, 13, 341, 424, 152);
    QWidget *g3 = u.分组框3;
    u.标签11 = place(new QLabel(QStringLiteral("配方名称：")), "标签11", g3, 12, 21, textWidth(2), 16);
    u.标签13 = place(new QLabel(QStringLiteral("无")), "标签13", g3, 86, 21, 80, 16);
    u.标签10 = place(new QLabel(QStringLiteral("生产总量:")), "标签10", g3, 12, 44, textWidth(2), 16);
    u.标签18 = place(new NumberLabel(QStringLiteral("0")), "标签18", g3, 74, 44, 96, 16);
    u.标签15 = place(new QLabel(QStringLiteral("原料投料:")), "标签15", g3, 12, 70, textWidth(2), 16);
    u.标签21 = place(new NumberLabel(QStringLiteral("0")), "标签21", g3, 74, 70, 96, 16);
    u.标签14 = place(new QLabel(QStringLiteral("原料种类：")), "标签14", g3, 11, 95, textWidth(2), 16);
    u.标签19 = place(new NumberLabel(QStringLiteral("0")), "标签19", g3, 74, 95, 96, 16);
    u.标签8 = place(new QLabel(QStringLiteral("生产成本:")), "标签8", g3, 10, 121, textWidth(2), 16);
    u.标签20 = place(new NumberLabel(QStringLiteral("0")), "标签20", g3, 74, 121, 96, 16);
    u.标签28 = place(new QLabel(QStringLiteral("客户名称：")), "标签28", g3, 175, 43, textWidth(2), 16);
    u.组合框2 = place(new ComboBox, "组合框2", g3, 174, 63, 136, 20);
    bind::combo(u.组合框2, u.数据源7, QStringLiteral("客户名称"));
    u.标签29 = place(new QLabel(QStringLiteral("供货日期：")), "标签29", g3, 175, 90, textWidth(2), 16);
    u.日期框1 = place(new DateBox, "日期框1", g3, 174, 112, 136, 20);
    // The two order buttons are 48 pixels tall, each spanning about two rows of result labels.
    u.按钮14 = place(new QPushButton(QStringLiteral("生产单")), "按钮14", g3, 345, 22, 64, 48);
    u.按钮12 = place(new QPushButton(QStringLiteral("领料单")), "按钮12", g3, 344, 86, 64, 48);
    u.按钮9 = place(new QPushButton(QStringLiteral("打 印")), "按钮9", g3, 472, 23, 48, 20);
    u.按钮11 = place(new QPushButton(QStringLiteral("查 看")), "按钮11", g3, 520, 23, 48, 20);
    // Both lie beyond the group's right edge, as laid out; they do nothing.
}

void MainWindow::buildReportPrinting()
{
    QWidget *p = u.画板1;
    // 配方打印、成本核算
    u.分组框4 = place(new QGroupBox(QStringLiteral("配方打印、成本核算")), "分组框4", p, 453, 341, 216, 152);
    QWidget *g4 = u.分组框4;
    u.选择框4 = place(new QCheckBox, "选择框4", g4, 12, 21, 16, 16);
    u.选择框4->setChecked(true);
    u.标签3 = place(new QLabel(QStringLiteral("原料")), "标签3", g4, 30, 21, textWidth(2), 16);
    u.选择框6 = place(new QCheckBox, "选择框6", g4, 11, 56, 16, 16);
    u.标签4 = place(new QLabel(QStringLiteral("工艺")), "标签4", g4, 30, 56, textWidth(2), 16);
    u.选择框5 = place(new QCheckBox, "选择框5", g4, 11, 92, 16, 16);
    u.标签5 = place(new QLabel(QStringLiteral("指标")), "标签5", g4, 30, 92, textWidth(2), 16);
    u.选择框7 = place(new QCheckBox, "选择框7", g4, 11, 126, 16, 16);
    u.标签6 = place(new QLabel(QStringLiteral("价格")), "标签6", g4, 30, 126, textWidth(2), 16);
    // The check boxes have no text of their own and their captions are separate labels, so the
    // accessible names repeat those captions.
    u.选择框4->setAccessibleName(QStringLiteral("原料"));
    u.选择框6->setAccessibleName(QStringLiteral("工艺"));
    u.选择框5->setAccessibleName(QStringLiteral("指标"));
    u.选择框7->setAccessibleName(QStringLiteral("价格"));
    u.标签7 = place(new QLabel(QStringLiteral("表名")), "标签7", g4, 73, 24, textWidth(2), 16);
    u.编辑框1 = place(new EditBox, "编辑框1", g4, 104, 22, 96, 20);
    u.编辑框1->setText(QStringLiteral("原料配方表"));
    u.标签26 = place(new QLabel(QStringLiteral("操作:")), "标签26", g4, 72, 61, textWidth(2), 16);
    u.编辑框5 = place(new EditBox, "编辑框5", g4, 103, 59, 73, 20);
    // The initial text stays only until showOperator writes the logged-in operator's name at the
    // next repaint of 画板1.
    u.编辑框5->setText(QStringLiteral("操作员"));
    u.按钮1 = place(new QPushButton(QStringLiteral("打印报表")), "按钮1", g4, 97, 117, 80, 20);
}

void MainWindow::buildStockPanel()
{
    // The stock panel lies over the main panel, hidden until "全部".
    u.画板6 = place(new Canvas(nullptr, QStringLiteral(":/art/panel_stock.svg")), "画板6", this, 510, 296, 156, 272);
    u.标签23 = place(new QLabel(QStringLiteral("库存原料名称表")), "标签23", u.画板6, 8, 5, textWidth(2), 16);
    u.列表框1 = place(new ListBox, "列表框1", u.画板6, 5, 24, 141, 239);
    // The list shows the same stock names as 组合框1, both bound to 数据源6's 原料名称.
    bind::list(u.列表框1, u.数据源6, QStringLiteral("原料名称"));
    u.图形按钮9 = place(new PictureButton(QStringLiteral("close_box"), QStringLiteral("关闭")), "图形按钮9", u.画板6, 126, 2, 21, 21);
    u.画板6->hide();
}

// The frame's own operations: minimise, the menu, the operator display, and
// Enter moving the focus on.
void MainWindow::wireFrame()
{
    connect(u.图形按钮1, &QAbstractButton::clicked, this, &MainWindow::minimiseMainWindow);
    connect(u.图形按钮3, &QAbstractButton::clicked, this, &MainWindow::openQueryWindow);
    connect(u.图形按钮4, &QAbstractButton::clicked, this, &MainWindow::openStatisticsWindow);
    connect(u.图形按钮5, &QAbstractButton::clicked, this, &MainWindow::openSettingsWindow);
    connect(u.图形按钮6, &QAbstractButton::clicked, this, &MainWindow::openBackupWindow);
    connect(u.图形按钮7, &QAbstractButton::clicked, this, &MainWindow::openHelpWindow);
    // Each repaint of 画板1 refreshes the operator box from the settings record; the repainted
    // rectangle is ignored.
    connect(u.画板1, &Canvas::redraw, this, [this](const QRect &) { showOperator(); });

    // Enter in a unit moves the focus on, as in a form.
    for (QWidget *w : findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractButton *>(w))
            w->installEventFilter(this);
}

// Only an unmodified Return or Enter on a watched non-button is taken: the focus moves on and the
// event is consumed. Buttons, Shift+Enter and all other events go on to Window's own filtering.
bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && !qobject_cast<QAbstractButton *>(w)) {
                // Moves along the window's tab chain, from the unit that had the focus to the next
                // one.
                focusNextChild();
                return true;
            }
        }
    }
    return Window::eventFilter(watched, event);
}

void MainWindow::minimiseMainWindow()
{
    showMinimized();
}

// What was typed into the information panel is stored before another window
// opens: that window may read the catalogue, and the settings' redisplay
// would show the stored texts over it.
void MainWindow::storeTypedText()
{
    bind::storeTyped(u.数据源2);
}

void MainWindow::openQueryWindow()
{
    storeTypedText();
    openWindow<QueryWindow>();
}

void MainWindow::openStatisticsWindow()
{
    storeTypedText();
    openWindow<StatisticsWindow>();
}

void MainWindow::openSettingsWindow()
{
    storeTypedText();
    // The typed text is stored before the rights check, so it is kept even when the settings right
    // is refused.
    if (!admin::settingsRightGranted())
        return;
    openWindow<SettingsWindow>();
    // Every source except 数据源8 is redisplayed after the settings window, so the main window shows
    // what the settings may have changed.
    for (DataSource *s : {u.数据源1, u.数据源2, u.数据源3, u.数据源4, u.数据源5, u.数据源6, u.数据源7})
        s->redisplay();
}

void MainWindow::openBackupWindow()
{
    storeTypedText();
    openWindow<BackupWindow>();
}

void MainWindow::openHelpWindow()
{
    storeTypedText();
    openWindow<HelpWindow>();
}

void MainWindow::showOperator()
{
    const QString name = u.数据源5->cell(1, tables::settingsfield::operatorName);
    // The text is set only when it differs, so the repaint that calls this does not rewrite an
    // unchanged box.
    if (u.编辑框5->text() != name)
        u.编辑框5->setText(name);
}

} // namespace kv
