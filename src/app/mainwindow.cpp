#include "app/mainwindow.h"
#include "admin/rightshandlers.h"
#include "app/otherwindows.h"
#include "data/session.h"
#include "data/tables.h"
#include "formulas/formularows.h"
#include "formulas/reporthandlers.h"
#include "formulas/workbenchhandlers.h"
#include "platform/datasource.h"
#include "platform/messagebox.h"
#include "platform/screen.h"
#include "platform/units.h"
#include "production/mainhandlers.h"
#include "upkeep/exitbackuphandlers.h"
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

template <class T> T *unit(T *widget, const char *name, QWidget *parent, int l, int t, int w, int h)
{
    place(widget, QString::fromUtf8(name), parent, l, t, w, h);
    return widget;
}

QLabel *label(const char *name, const char *text, QWidget *parent, int l, int t, int w = 0, int h = 16)
{
    auto *lab = new QLabel(QString::fromUtf8(text));
    if (w == 0)
        w = lab->sizeHint().width() + 2;
    return unit(lab, name, parent, l, t, w, h);
}

// A result figure: shrinks to fit rather than losing digits.
QLabel *figure(const char *name, QWidget *parent, int l, int t, int w)
{
    return unit(new NumberLabel(QStringLiteral("0")), name, parent, l, t, w, 16);
}

QPushButton *button(const char *name, const char *face, QWidget *parent, int l, int t, int w, int h)
{
    return unit(new QPushButton(QString::fromUtf8(face)), name, parent, l, t, w, h);
}

QCheckBox *checkBox(const char *name, QWidget *parent, int l, int t)
{
    return unit(new QCheckBox, name, parent, l, t, 16, 16);
}

DataSource *dbSource(const char *name, const QString &file, QObject *parent)
{
    return namedSource(new DatabaseProvider(file), name, parent);
}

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
    setWindowTitle(QStringLiteral("Korvanel"));
    buildLayout();
    connect(this, &Window::shown, this, [this] { fitToScreen(this); });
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
    wireFrame();
}

void MainWindow::buildDataSources()
{
    u.数据源1 = dbSource("数据源1", tables::categoryTable(), this);
    u.数据源2 = dbSource("数据源2", tables::formulaCatalog(), this);
    u.数据源3 = dbSource("数据源3", QString(), this);
    u.数据源3->setReadOnly(true);
    // Compact rows, so the material grid shows seven materials at a time.
    u.数据源3->format().defaultRowHeight = 50;
    u.数据源3->format().defaultFontSize = 32;
    u.数据源3->format().defaultColumnWidth = 230;
    for (int column : {formulas::UnitPrice, formulas::Share, formulas::Amount})
        u.数据源3->setColumnAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    u.数据源4 = new DataSource(new GenericProvider, this);
    u.数据源4->setObjectName(QStringLiteral("数据源4"));
    u.数据源5 = dbSource("数据源5", tables::settingsRecord(), this);
    u.数据源6 = dbSource("数据源6", tables::stockTable(), this);
    u.数据源7 = dbSource("数据源7", tables::customerTable(), this);
    u.数据源8 = dbSource("数据源8", tables::maskedFormulaCopy(), this);
    u.数据源8->setReadOnly(true);
}

// The frame's buttons, the main panel with the formula choice, its texts and
// material grid, and the menu bar.
void MainWindow::buildFormulaPanel()
{
    u.图形按钮1 = unit(new PictureButton(QStringLiteral("minimise_box"), QStringLiteral("最小化")), "图形按钮1", this, 751, 4, 21, 21);
    u.图形按钮2 = unit(new PictureButton(QStringLiteral("close_box"), QStringLiteral("退出")), "图形按钮2", this, 774, 4, 21, 21);

    u.画板1 = unit(new Canvas, "画板1", this, 4, 44, 792, 522);
    u.画板2 = unit(new Canvas, "画板2", this, 4, 549, 792, 17);
    QWidget *p = u.画板1;

    u.标签1 = label("标签1", "类别", p, 15, 13);
    u.类别组合框 = unit(new ComboBox, "类别组合框", p, 50, 11, 89, 20);
    u.类别组合框->setMaxBytes(20);
    bind::combo(u.类别组合框, u.数据源1, QStringLiteral("配方类别"), true);
    u.类别组合框->setEditText(QStringLiteral("我的配方"));
    u.标签2 = label("标签2", "配方代号", p, 172, 13);
    u.配方组合框 = unit(new ComboBox, "配方组合框", p, 226, 11, 219, 20);
    u.配方组合框->setMaxBytes(30);
    u.按钮4 = button("按钮4", "添加配方", p, 488, 11, 60, 20);
    u.按钮15 = button("按钮15", "删除配方", p, 547, 11, 60, 20);
    u.按钮19 = button("按钮19", "另存配方", p, 607, 11, 60, 20);

    u.画板4 = unit(new Canvas, "画板4", p, 11, 39, 658, 174);
    u.画板3 = unit(new Canvas, "画板3", u.画板4, -2, 0, 658, 174);
    QWidget *info = u.画板3;
    u.标签31 = label("标签31", "配方名称", info, 14, 10);
    u.编辑框8 = unit(new EditBox, "编辑框8", info, 80, 11, 568, 20);
    u.编辑框8->setMaxBytes(80);
    bind::edit(u.编辑框8, u.数据源2, QStringLiteral("配方名"));
    u.标签16 = label("标签16", "[技术指标参考]", info, 9, 34);
    u.编辑框4 = unit(new TextBox, "编辑框4", info, 8, 54, 336, 84);
    bind::text(u.编辑框4, u.数据源2, QStringLiteral("技术指标"));
    u.标签17 = label("标签17", "[制备工艺参考]", info, 351, 34);
    u.编辑框3 = unit(new TextBox, "编辑框3", info, 352, 55, 296, 84);
    bind::text(u.编辑框3, u.数据源2, QStringLiteral("制备工艺"));
    u.标签30 = label("标签30", "附加说明", info, 15, 147);
    u.编辑框2 = unit(new EditBox, "编辑框2", info, 76, 146, 568, 18);
    bind::edit(u.编辑框2, u.数据源2, QStringLiteral("配方说明"));

    u.表格1 = unit(new Grid, "表格1", p, 14, 42, 652, 168);
    u.表格1->setSource(u.数据源3);
    // Tab moves on to the next unit; the arrow keys move the cursor.
    u.表格1->setTabKeyNavigation(false);

    u.按钮13 = button("按钮13", "原料", p, 119, 231, 60, 20);
    u.按钮7 = button("按钮7", "信息", p, 178, 231, 60, 20);

    u.画板5 = unit(new Canvas(nullptr, QStringLiteral(":/art/menu_bar.svg")), "画板5", p, 679, 0, 112, 508);
    u.图形按钮3 = unit(new PictureButton(QStringLiteral("menu_query"), QStringLiteral("查询")), "图形按钮3", u.画板5, 17, 10, 79, 45);
    u.图形按钮4 = unit(new PictureButton(QStringLiteral("menu_statistics"), QStringLiteral("统计")), "图形按钮4", u.画板5, 17, 74, 79, 45);
    u.图形按钮5 = unit(new PictureButton(QStringLiteral("menu_settings"), QStringLiteral("设置")), "图形按钮5", u.画板5, 17, 138, 79, 45);
    u.图形按钮6 = unit(new PictureButton(QStringLiteral("menu_backup"), QStringLiteral("备份")), "图形按钮6", u.画板5, 17, 208, 79, 45);
    u.图形按钮7 = unit(new PictureButton(QStringLiteral("menu_help"), QStringLiteral("帮助")), "图形按钮7", u.画板5, 17, 277, 79, 45);
}

void MainWindow::buildFormulaDesign()
{
    QWidget *p = u.画板1;
    // 配方设计
    u.分组框1 = unit(new QGroupBox(QStringLiteral("配方设计")), "分组框1", p, 13, 216, 658, 67);
    QWidget *g1 = u.分组框1;
    // The group's frame reaches over the two buttons of the panel swap; they
    // stay on top so the mouse reaches them.
    u.按钮13->raise();
    u.按钮7->raise();
    u.选择框1 = checkBox("选择框1", g1, 11, 20);
    u.选择框1->setChecked(true);
    u.选择框1->setAccessibleName(QStringLiteral("锁定配方库"));
    u.标签32 = label("标签32", "锁定配方库", g1, 28, 20);
    u.按钮16 = button("按钮16", "排序向上", g1, 238, 14, 80, 20);
    u.按钮17 = button("按钮17", "排序向下", g1, 317, 14, 80, 20);
    u.按钮3 = button("按钮3", "增加原料", g1, 410, 14, 80, 20);
    u.按钮18 = button("按钮18", "插入原料", g1, 489, 14, 80, 20);
    u.按钮5 = button("按钮5", "删除原料", g1, 567, 14, 80, 20);
    u.标签22 = label("标签22", "库存数量：", g1, 33, 43);
    u.编辑框6 = unit(new EditBox, "编辑框6", g1, 105, 41, 118, 20);
    u.编辑框6->setAlignment(Qt::AlignCenter);
    u.标签27 = label("标签27", "直接调用库存原料：", g1, 296, 43);
    u.组合框1 = unit(new ComboBox, "组合框1", g1, 409, 41, 222, 20);
    bind::combo(u.组合框1, u.数据源6, QStringLiteral("原料名称"));
    u.组合框1->setEditText(QStringLiteral("在此输入库存原料编号"));
    // Too small for its two characters: the face shows a list glyph and the
    // label is its accessible name and tooltip.
    u.按钮8 = button("按钮8", "", g1, 629, 41, 18, 18);
    u.按钮8->setIcon(listGlyph());
    u.按钮8->setAccessibleName(QStringLiteral("全部"));
    u.按钮8->setToolTip(QStringLiteral("全部"));
}

void MainWindow::buildCalculation()
{
    QWidget *p = u.画板1;
    // 配方计算
    u.分组框2 = unit(new QGroupBox(QStringLiteral("配方计算")), "分组框2", p, 13, 286, 658, 52);
    QWidget *g2 = u.分组框2;
    u.标签12 = label("标签12", "生产量", g2, 9, 21);
    u.编辑框10 = unit(new EditBox, "编辑框10", g2, 63, 21, 74, 16);
    u.编辑框10->setNumericOnly(true);
    u.编辑框10->setText(QStringLiteral("100"));
    u.标签9 = label("标签9", "经验损耗（%）", g2, 180, 21);
    u.编辑框7 = unit(new EditBox, "编辑框7", g2, 263, 21, 29, 16);
    u.编辑框7->setNumericOnly(true);
    u.编辑框7->setText(QStringLiteral("0"));
    u.按钮10 = button("按钮10", "生产计算", g2, 407, 18, 80, 20);
    u.按钮6 = button("按钮6", "换算比重", g2, 486, 18, 80, 20);
    u.按钮2 = button("按钮2", "智能配平", g2, 565, 18, 72, 20);
    u.表格2 = unit(new Grid, "表格2", g2, 489, -16, 80, 24);
    u.表格2->setSource(u.数据源4);
    u.表格2->hide();
}

// The calculation's result labels, the customer and supply date, and the
// production-order and picking-list buttons.
void MainWindow::buildProduction()
{
    QWidget *p = u.画板1;
    // 生产处理
    u.分组框3 = unit(new QGroupBox(QStringLiteral("生产处理")), "分组框3", p, 13, 341, 424, 152);
    QWidget *g3 = u.分组框3;
    u.标签11 = label("标签11", "配方名称：", g3, 12, 21);
    u.标签13 = label("标签13", "无", g3, 86, 21, 80);
    u.标签10 = label("标签10", "生产总量:", g3, 12, 44);
    u.标签18 = figure("标签18", g3, 74, 44, 96);
    u.标签15 = label("标签15", "原料投料:", g3, 12, 70);
    u.标签21 = figure("标签21", g3, 74, 70, 96);
    u.标签14 = label("标签14", "原料种类：", g3, 11, 95);
    u.标签19 = figure("标签19", g3, 74, 95, 96);
    u.标签8 = label("标签8", "生产成本:", g3, 10, 121);
    u.标签20 = figure("标签20", g3, 74, 121, 96);
    u.标签28 = label("标签28", "客户名称：", g3, 175, 43);
    u.组合框2 = unit(new ComboBox, "组合框2", g3, 174, 63, 136, 20);
    bind::combo(u.组合框2, u.数据源7, QStringLiteral("客户名称"));
    u.标签29 = label("标签29", "供货日期：", g3, 175, 90);
    u.日期框1 = unit(new DateBox, "日期框1", g3, 174, 112, 136, 20);
    u.按钮14 = button("按钮14", "生产单", g3, 345, 22, 64, 48);
    u.按钮12 = button("按钮12", "领料单", g3, 344, 86, 64, 48);
    u.按钮9 = button("按钮9", "打 印", g3, 472, 23, 48, 20);
    u.按钮11 = button("按钮11", "查 看", g3, 520, 23, 48, 20);
    // Both lie beyond the group's right edge, as laid out; they do nothing.
}

void MainWindow::buildReportPrinting()
{
    QWidget *p = u.画板1;
    // 配方打印、成本核算
    u.分组框4 = unit(new QGroupBox(QStringLiteral("配方打印、成本核算")), "分组框4", p, 453, 341, 216, 152);
    QWidget *g4 = u.分组框4;
    u.选择框4 = checkBox("选择框4", g4, 12, 21);
    u.选择框4->setChecked(true);
    u.标签3 = label("标签3", "原料", g4, 30, 21);
    u.选择框6 = checkBox("选择框6", g4, 11, 56);
    u.标签4 = label("标签4", "工艺", g4, 30, 56);
    u.选择框5 = checkBox("选择框5", g4, 11, 92);
    u.标签5 = label("标签5", "指标", g4, 30, 92);
    u.选择框7 = checkBox("选择框7", g4, 11, 126);
    u.标签6 = label("标签6", "价格", g4, 30, 126);
    u.选择框4->setAccessibleName(QStringLiteral("原料"));
    u.选择框6->setAccessibleName(QStringLiteral("工艺"));
    u.选择框5->setAccessibleName(QStringLiteral("指标"));
    u.选择框7->setAccessibleName(QStringLiteral("价格"));
    u.标签7 = label("标签7", "表名", g4, 73, 24);
    u.编辑框1 = unit(new EditBox, "编辑框1", g4, 104, 22, 96, 20);
    u.编辑框1->setText(QStringLiteral("原料配方表"));
    u.标签26 = label("标签26", "操作:", g4, 72, 61);
    u.编辑框5 = unit(new EditBox, "编辑框5", g4, 103, 59, 73, 20);
    u.编辑框5->setText(QStringLiteral("操作员"));
    u.按钮1 = button("按钮1", "打印报表", g4, 97, 117, 80, 20);
}

void MainWindow::buildStockPanel()
{
    // The stock panel lies over the main panel, hidden until "全部".
    u.画板6 = unit(new Canvas(nullptr, QStringLiteral(":/art/panel_stock.svg")), "画板6", this, 510, 296, 156, 272);
    u.标签23 = label("标签23", "库存原料名称表", u.画板6, 8, 5);
    u.列表框1 = unit(new ListBox, "列表框1", u.画板6, 5, 24, 141, 239);
    bind::list(u.列表框1, u.数据源6, QStringLiteral("原料名称"));
    u.图形按钮9 = unit(new PictureButton(QStringLiteral("close_box"), QStringLiteral("关闭")), "图形按钮9", u.画板6, 126, 2, 21, 21);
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
    connect(u.画板1, &Canvas::redraw, this, [this](const QRect &) { showOperator(); });

    // Enter in a unit moves the focus on, as in a form.
    for (QWidget *w : findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractButton *>(w))
            w->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && !qobject_cast<QAbstractButton *>(w)) {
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
    if (!admin::settingsRightGranted())
        return;
    openWindow<SettingsWindow>();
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
    if (u.编辑框5->text() != name)
        u.编辑框5->setText(name);
}

} // namespace kv
