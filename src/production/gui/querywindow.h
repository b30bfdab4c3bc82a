#pragma once
// The production-order query: lists the orders whose last line lies in a
// range of days (one row each, in QueryResultTable), reprints a chosen order
// on the production-order sheet, prints the reprint, and lets the
// administrator delete an order. The results hold only while the window stays
// active: every activation empties them, except the return from the window's
// own dialogs, boxes and previews. Loaded once, then hidden and shown.
#include "platform/gui/window.h"

class QLabel;
class QPushButton;

namespace kv {

class Canvas;
class ComboBox;
class DatabaseProvider;
class DataSource;
class DateBox;
class GenericProvider;
class Grid;

class QueryWindow : public Window {
    Q_OBJECT
public:
    explicit QueryWindow(QWidget *owner = nullptr);

    void checkToDate();
    void checkFromDate();
    void startQuery();
    void queryProductionOrders();
    void clearQueryResults();
    void fillOrderFromQuery();
    void showChosenOrder();
    void loadOrderTemplate();
    void printQueryOrder();
    void deleteOrder();
    void hideQueryWindow();

    DataSource *results() const { return m_数据源2; }
    DataSource *reprint() const { return m_数据源3; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    bool loadTemplate();
    void applyReprintFormat();
    // The result row the user clicked or moved to (0: none).
    int chosenRow() const;
    // The serial number of the order the reprint shows while its row is the
    // chosen one; empty otherwise.
    QString chosenShownSerial() const;
    // After new or emptied results: no row chosen, the reprint blank.
    void forgetChosenOrder();

    QLabel *m_标签1, *m_标签2, *m_标签3;
    ComboBox *m_组合框1;
    DateBox *m_日期框1, *m_日期框2;
    QPushButton *m_按钮1, *m_按钮2, *m_按钮3;
    Canvas *m_画板1, *m_画板2;
    Grid *m_表格1, *m_表格2;
    DatabaseProvider *m_数据库提供者1, *m_数据库提供者2;
    GenericProvider *m_通用提供者1;
    DataSource *m_数据源1, *m_数据源2, *m_数据源3;

    QString m_shownSerial;          // the order the reprint shows ("" when blank)
    bool m_toLimited = false;       // the to-date's latest day is in force
    bool m_missingReported = false; // the missing template, once until it loads
};

} // namespace kv
