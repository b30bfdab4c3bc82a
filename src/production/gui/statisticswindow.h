#pragma once
// Statistics: totals of the saved production lines over a range of days for
// all products, one product or one material, written into the statistics
// sheet and printed on one landscape page. Every activation reloads the sheet
// and its header, so figures stay only while the window stays active. The
// window only reads the lines. Loaded once, then hidden and shown.
#include "platform/gui/window.h"
#include "production/orderqueries.h"

class QLabel;
class QPushButton;

namespace kv {

class ComboBox;
class DatabaseProvider;
class DataSource;
class DateBox;
class EditBox;
class GenericProvider;
class Grid;

class StatisticsWindow : public Window {
    Q_OBJECT
public:
    explicit StatisticsWindow(QWidget *owner = nullptr);

    void loadStatisticsTemplate();
    void fillStatisticsHeader();
    void runStatistics();
    void totalsAllProducts();
    void totalsOneProduct();
    void totalsOneMaterial();
    void showTotals(production::TotalsKind kind, const QString &item);
    void printStatistics();
    void hideStatisticsWindow();

    DataSource *sheet() const { return m_数据源1; }

private:
    bool m_printed = false;          // the grid turns white with the first print

    QLabel *m_标签1, *m_标签2, *m_标签3, *m_标签4;
    DateBox *m_日期框1, *m_日期框2;
    ComboBox *m_组合框1;
    EditBox *m_编辑框1;
    QPushButton *m_按钮1, *m_按钮2;
    Grid *m_表格1;
    GenericProvider *m_通用提供者1, *m_通用提供者2, *m_通用提供者3;
    DatabaseProvider *m_数据库提供者1;
    DataSource *m_数据源1, *m_数据源2, *m_数据源3, *m_数据源4;
};

} // namespace kv
