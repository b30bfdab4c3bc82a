// The production-order query window: its units, the date checks, the query
// through the window, the reprint of a chosen order, the delete guard and the
// delete of every line of an order, the emptying on focus, and the printed
// reprint.
#include "data/session.h"
#include "data/queryresulttable.h"
#include "data/tables.h"
#include "platform/core/datasource.h"
#include "platform/core/paths.h"
#include "platform/core/recordstore.h"
#include "platform/gui/sheetprinter.h"
#include "platform/gui/units.h"
#include "production/gui/lineindexdialog.h"
#include "production/orderqueries.h"
#include "production/gui/querywindow.h"
#include "productionsupport.h"
#include "testsupport.h"
#include <QApplication>
#include <QHeaderView>
#include <QProgressDialog>
#include <QTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <sqlite3.h>
#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

QString day(const QDate &d) { return QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day()); }

std::shared_ptr<RecordTable> lines() { return kvtest::openTable(tables::productionLineTable()); }

// One order of `count` lines saved on `date`.
void saveOrder(const QString &serial, const QDate &date, int count, const QString &packaging = QStringLiteral("25"),
               const QString &unit = QStringLiteral("kg"))
{
    auto t = lines();
    QVector<QStringList> rows;
    for (int i = 1; i <= count; ++i) {
        QStringList f(25);
        f[0] = day(date);
        f[1] = serial;
        f[2] = QStringLiteral("华东化工");
        f[3] = QStringLiteral("PF-") + serial.right(2);
        f[4] = QStringLiteral("200");
        f[5] = unit;
        f[6] = QString::number(10 * i);
        f[8] = QStringLiteral("原料%1").arg(i);
        f[10] = QStringLiteral("DD-7");
        f[11] = QStringLiteral("华东化工");
        f[12] = packaging.isNull() ? QString() : packaging + QStringLiteral("   公斤/桶");
        f[15] = QStringLiteral("王经理");
        f[16] = QStringLiteral("细度≤20μm");
        f[17] = QStringLiteral("高速分散");
        f[18] = day(date.addDays(3));
        f[20] = QStringLiteral("张三");
        f[21] = QStringLiteral("李工");
        f[24] = QStringLiteral("外墙涂料");
        rows.append(f);
    }
    QVERIFY(t->appendFilledRecords(rows));
}

QStringList serials()
{
    auto t = lines();
    QStringList out;
    for (int r = 1; r <= t->recordCount(); ++r)
        out << t->cell(r, 2);
    return out;
}

struct Fixture {
    kvtest::DataFolder folder;
    kvtest::MessageRecorder boxes;
    QPointer<QueryWindow> w;

    explicit Fixture(int rights = 1)
    {
        resetSession();
        session().rightsLevel = RightsLevel(rights);
        kvtest::login();
    }
    // Only this window: deleting it deletes its popups, which are
    // top-level widgets too.
    ~Fixture() { delete w; }

    bool open()
    {
        w = openWindow<QueryWindow>();
        return QTest::qWaitForWindowActive(w);
    }
    template <class T> T *unit(const char *name) const { return w->findChild<T *>(QString::fromUtf8(name)); }
    void setRange(const QDate &from, const QDate &to)
    {
        unit<DateBox>("日期框1")->setDate(from);
        unit<DateBox>("日期框2")->setDate(to);
    }
    bool query() { return kvtest::clickUnit(unit<QPushButton>("按钮1")); }
    // Clicks a result row as the user does.
    bool choose(int row)
    {
        Grid *grid = unit<Grid>("表格1");
        const QRect cell = grid->visualRect(grid->model()->index(row - 1, 1));
        return kvtest::clickUnit(grid->viewport(), cell.center());
    }
};

} // namespace

class TestQueryWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unitsAsLaidOut()
    {
        Fixture f;
        QVERIFY(f.open());
        QCOMPARE(f.w->size(), QSize(800, 570));
        QCOMPARE(f.unit<ComboBox>("组合框1")->currentText(), QStringLiteral("生产单记录"));
        QCOMPARE(f.unit<ComboBox>("组合框1")->count(), 1);
        QCOMPARE(f.unit<QPushButton>("按钮1")->text(), QStringLiteral("开始查询"));
        QCOMPARE(f.unit<QPushButton>("按钮3")->text(), QStringLiteral("删除表单"));
        QCOMPARE(f.unit<QPushButton>("按钮2")->text(), QStringLiteral("打印查询"));
        QCOMPARE(f.unit<QLabel>("标签3")->text(), QStringLiteral("查询内容"));
        QCOMPARE(f.unit<DateBox>("日期框2")->minimumDate(), QDate(1999, 12, 30));
        QCOMPARE(f.unit<DateBox>("日期框1")->date(), QDate::currentDate());
        QCOMPARE(f.unit<Grid>("表格1")->geometry(), QRect(-1, 1, 768, 168));
        QCOMPARE(f.unit<Grid>("表格2")->geometry(), QRect(-1, 0, 768, 272));
        QVERIFY(f.w->results()->isReadOnly());
        QVERIFY(f.w->reprint()->isReadOnly());
    }

    // The checks warn and limit the calendars; the dates stay as the user
    // set them, so a from-date after the to-date finds nothing.
    void dateChecks_data()
    {
        QTest::addColumn<int>("fromDays"); // from today
        QTest::addColumn<int>("toDays");
        QTest::addColumn<bool>("checkTo");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("found"); // of orders saved 3 and 2 days ago and today
        const QStringList wrong{QStringLiteral("日期选择错误！")};
        QTest::newRow("to today") << -3 << 0 << true << QStringList() << 3;
        QTest::newRow("to tomorrow") << -3 << 1 << true << wrong << 3;
        QTest::newRow("to before from") << 0 << -2 << true << QStringList() << 0;
        QTest::newRow("from after to") << 0 << -2 << false << wrong << 0;
        QTest::newRow("from on to") << -2 << -2 << false << QStringList() << 1;
    }
    void dateChecks()
    {
        QFETCH(int, fromDays);
        QFETCH(int, toDays);
        QFETCH(bool, checkTo);
        QFETCH(QStringList, messages);
        QFETCH(int, found);
        Fixture f;
        const QDate today = QDate::currentDate();
        for (int days : {-3, -2, 0})
            saveOrder(QStringLiteral("S%1").arg(days), today.addDays(days), 2);
        QVERIFY(f.open());
        f.setRange(today.addDays(fromDays), today.addDays(toDays));
        if (checkTo)
            f.w->checkToDate();
        else
            f.w->checkFromDate();
        QCOMPARE(f.boxes.texts(), messages);
        DateBox *from = f.unit<DateBox>("日期框1"), *to = f.unit<DateBox>("日期框2");
        QCOMPARE(from->date(), today.addDays(fromDays));
        QCOMPARE(to->date(), today.addDays(toDays));
        if (toDays > 0)
            QCOMPARE(to->latestDay(), today);
        if (checkTo || !messages.isEmpty())
            QCOMPARE(from->latestDay(), today.addDays(toDays));
        QVERIFY(f.query());
        QCOMPARE(f.w->results()->rows(), found);
    }

    // The rule through the window: the last line decides, both ends count,
    // the last record ends its order, an order in two runs is two results.
    void queryFindsOrdersByTheirLastLine()
    {
        Fixture f;
        const QDate d(2024, 3, 10);
        saveOrder(QStringLiteral("S-01"), d.addDays(-1), 2);  // the day before the range
        saveOrder(QStringLiteral("S-02"), d, 3);             // the first day
        saveOrder(QStringLiteral("S-03"), d.addDays(2), 1);  // the last day
        saveOrder(QStringLiteral("S-04"), d.addDays(3), 2);  // the day after
        saveOrder(QStringLiteral("S-02"), d.addDays(1), 1);  // S-02 again, apart
        // Across midnight: the first line in range, the last one after it.
        saveOrder(QStringLiteral("S-05"), d.addDays(2), 1);
        saveOrder(QStringLiteral("S-05"), d.addDays(3), 1);
        saveOrder(QStringLiteral("S-06"), d, 2);             // the table's last record
        QVERIFY(f.open());
        f.setRange(d, d.addDays(2));
        QVERIFY(f.query());
        QueryResultTable results(f.w->results()->table());
        QStringList found;
        for (int r = 1; r <= results.count(); ++r)
            found << results.serialAt(r);
        QCOMPARE(found, (QStringList{QStringLiteral("S-02"), QStringLiteral("S-03"), QStringLiteral("S-02"),
                                     QStringLiteral("S-06")}));
        QCOMPARE(results.at(1), (QueryResult{day(d), QStringLiteral("S-02"), QStringLiteral("PF-02"),
                                             QStringLiteral("200"), QStringLiteral("华东化工"),
                                             QStringLiteral("25   公斤/桶")}));
        QCOMPARE(f.w->results()->rows(), 4);

        // Another kind text does nothing, without a message.
        QueryResultTable::eraseByName();
        f.unit<ComboBox>("组合框1")->setCurrentText(QStringLiteral("别的"));
        QVERIFY(f.query());
        QCOMPARE(results.count(), 0);
        QVERIFY(f.boxes.shown.isEmpty());
    }

    // An order table another program holds is said, once, and the results
    // shown stay; the next query after it lets go finds everything.
    void heldTableSaid()
    {
        Fixture f;
        const QDate d = QDate::currentDate();
        saveOrder(QStringLiteral("S-01"), d, 2);
        QVERIFY(f.open());
        f.setRange(d, d);
        QVERIFY(f.query());
        QueryResultTable results(f.w->results()->table());
        QCOMPARE(results.count(), 1);
        saveOrder(QStringLiteral("S-02"), d, 1);

        sqlite3 *other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(lines()->path()).constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        QVERIFY(f.query());
        QCOMPARE(f.boxes.texts(), QStringList{QStringLiteral("生产单库正被其他程序使用，请稍后再查询！")});
        QCOMPARE(results.count(), 1);
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);

        QVERIFY(f.query());
        QCOMPARE(results.count(), 2);
        QCOMPARE(f.boxes.texts().size(), 1);
    }

    // An order table that cannot be read when a result row is clicked or
    // its order deleted is said: the reprint shows no empty order, the
    // results stay, nothing is claimed deleted, and once the fault ends the
    // same order reprints and deletes.
    void unreadableOrderTableSaid_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<QString>("message");
        QTest::newRow("held, row clicked") << int(kvtest::ReadFault::Held) << false
                                           << u"生产单库正被其他程序使用，请稍后再查询！"_s;
        QTest::newRow("damaged, row clicked") << int(kvtest::ReadFault::Damaged) << false
                                              << u"生产单库已损坏，不能查询！"_s;
        QTest::newRow("held, deleted") << int(kvtest::ReadFault::Held) << true
                                       << u"表单没有删除：生产单库正被其他程序使用，记录未改变！"_s;
        QTest::newRow("damaged, deleted") << int(kvtest::ReadFault::Damaged) << true
                                          << u"表单没有删除：生产单库已损坏，记录未改变！"_s;
    }
    void unreadableOrderTableSaid()
    {
        QFETCH(int, fault);
        QFETCH(bool, deleting);
        QFETCH(QString, message);
        Fixture f;
        const QDate d = QDate::currentDate();
        // Enough lines for several pages: the first order lies where the
        // damage is, the table's last records where it is not.
        saveOrder(u"S-01"_s, d, 3);
        for (int i = 2; i <= 60; ++i)
            saveOrder(u"S-%1"_s.arg(i, 2, 10, QLatin1Char('0')), d, 3);
        const QStringList before = serials();
        QVERIFY(f.open());
        QVERIFY(f.query());
        const int results = f.w->results()->rows();
        QCOMPARE(results, 60);
        if (deleting) {
            QVERIFY(f.choose(1));
            QCOMPARE(f.w->reprint()->cell(2, 2), u"流水号：S-01"_s);
        }
        {
            kvtest::ReadFault unreadable(lines()->path(), kvtest::ReadFault::Kind(fault));
            QVERIFY(unreadable.ok());
            if (deleting)
                QVERIFY(kvtest::clickUnit(f.unit<QPushButton>("按钮3")));
            else
                QVERIFY(f.choose(1));
            QCOMPARE(f.boxes.texts(), QStringList{message});
            QCOMPARE(f.w->results()->rows(), results);
            if (!deleting)
                QCOMPARE(f.w->reprint()->cell(2, 2), QString());
        }
        QCOMPARE(serials(), before);
        if (!deleting)
            QVERIFY(f.choose(2) && f.choose(1));
        QCOMPARE(f.w->reprint()->cell(2, 2), u"流水号：S-01"_s);
        QVERIFY(kvtest::clickUnit(f.unit<QPushButton>("按钮3")));
        QCOMPARE(f.boxes.texts().size(), 1);
        QCOMPARE(serials(), before.mid(3));
    }

    // A table saved without the program's indexes gets them once, under a
    // dialog that says so: at start-up, or in the first query where such a
    // file turns up later.
    void indexesOfAnOlderTableAreBuiltUnderADialog_data()
    {
        QTest::addColumn<bool>("atStartUp");
        QTest::newRow("start-up") << true;
        QTest::newRow("first query") << false;
    }

    void indexesOfAnOlderTableAreBuiltUnderADialog()
    {
        QFETCH(bool, atStartUp);
        Fixture f;
        const QDate d(2024, 3, 10);
        saveOrder(QStringLiteral("S-01"), d, 3);
        const QString path = paths::resolveDatabase(tables::productionLineTable());
        QVERIFY(!production::hasLineIndexes(path));
        QStringList shown;
        auto look = [&shown] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<QProgressDialog *>(top); dialog && dialog->isVisible())
                    shown << dialog->labelText();
        };
        const QStringList told{QStringLiteral("正在为生产单记录建立索引，只需这一次，请稍候……")};
        if (atStartUp) {
            QTimer::singleShot(0, qApp, look);
            production::prepareLineIndexes(path);
            QCOMPARE(shown, told);
            QVERIFY(production::hasLineIndexes(path));
            shown.clear();
        }
        QVERIFY(f.open());
        f.setRange(d, d);
        QTimer::singleShot(0, qApp, look);
        QVERIFY(f.query());
        QCOMPARE(shown, atStartUp ? QStringList() : told);
        QVERIFY(production::hasLineIndexes(path));
        QCOMPARE(f.w->results()->rows(), 1);
        shown.clear();
        QTimer::singleShot(0, qApp, look);
        QVERIFY(f.query());
        QCoreApplication::processEvents();
        QCOMPARE(shown, QStringList());
    }

    void reprintCells_data()
    {
        QTest::addColumn<QString>("packaging");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("packagingCell");
        QTest::addColumn<QString>("quantityCell");
        QTest::newRow("25 per barrel, kg") << QStringLiteral("25") << QStringLiteral("kg") << QStringLiteral("25")
                                           << QStringLiteral("200kg");
        QTest::newRow("no packaging") << QString() << QStringLiteral("kg") << QStringLiteral("0")
                                      << QStringLiteral("200kg");
        QTest::newRow("full-width, tonnes") << QStringLiteral("１２.５") << QStringLiteral("吨")
                                            << QStringLiteral("12.5") << QStringLiteral("200吨");
        QTest::newRow("no unit stored: the login's") << QStringLiteral("25") << QString() << QStringLiteral("25")
                                                     << QStringLiteral("200kg");
    }
    void reprintCells()
    {
        QFETCH(QString, packaging);
        QFETCH(QString, unit);
        QFETCH(QString, packagingCell);
        QFETCH(QString, quantityCell);
        Fixture f;
        const QDate d = QDate::currentDate();
        saveOrder(QStringLiteral("SCD-2024031000001"), d, 3, packaging, unit);
        QVERIFY(f.open());
        QVERIFY(f.query());
        QVERIFY(f.choose(1));
        const DataSource &sheet = *f.w->reprint();
        QCOMPARE(sheet.cell(2, 2), QStringLiteral("流水号：SCD-2024031000001"));
        QCOMPARE(sheet.cell(5, 8), packagingCell);
        QCOMPARE(sheet.cell(5, 6), quantityCell);
        QCOMPARE(sheet.cell(2, 7), QStringLiteral("DD-7"));
        QCOMPARE(sheet.cell(3, 3), QStringLiteral("华东化工"));
        QCOMPARE(sheet.cell(3, 6), QStringLiteral("外墙涂料"));
        QCOMPARE(sheet.cell(3, 7), QStringLiteral("王经理"));
        QCOMPARE(sheet.cell(4, 3), QStringLiteral("PF-01"));
        QCOMPARE(sheet.cell(4, 7), day(d.addDays(3)));
        QCOMPARE(sheet.cell(5, 3), QStringLiteral("外墙涂料"));
        QCOMPARE(sheet.cell(27, 4), QStringLiteral("细度≤20μm"));
        QCOMPARE(sheet.cell(28, 4), QStringLiteral("高速分散"));
        QCOMPARE(sheet.cell(31, 3), QStringLiteral("张三"));
        QCOMPARE(sheet.cell(31, 5), QStringLiteral("李工"));
        QCOMPARE(sheet.cell(32, 3), day(d));
        for (int n = 1; n <= 3; ++n) {
            QCOMPARE(sheet.cell(6 + n, 2), QStringLiteral("原料%1").arg(n));
            QCOMPARE(sheet.cell(6 + n, 4), QString::number(10 * n));
        }
        QCOMPARE(sheet.cell(10, 2), QString());
        QVERIFY(f.boxes.shown.isEmpty());
    }

    // More than 17 lines grow the sheet before the footer.
    void longOrderKeepsItsFooter()
    {
        Fixture f;
        saveOrder(QStringLiteral("LONG"), QDate::currentDate(), 20);
        QVERIFY(f.open());
        DataSource blank(new GenericProvider);
        QVERIFY(blank.loadTemplate(QStringLiteral("lib\\生产单模板.grd")));
        QVERIFY(f.query());
        QVERIFY(f.choose(1));
        const DataSource &sheet = *f.w->reprint();
        QCOMPARE(sheet.rows(), blank.rows() + 3);
        QCOMPARE(sheet.cell(26, 2), QStringLiteral("原料20"));
        QCOMPARE(sheet.cell(27, 4), blank.cell(24, 4)); // the total row, moved down, keeps its content
        QCOMPARE(sheet.cell(30, 4), QStringLiteral("细度≤20μm"));
        QCOMPARE(sheet.cell(34, 3), QStringLiteral("张三"));
    }

    void deleteGuards_data()
    {
        QTest::addColumn<int>("rights");
        QTest::addColumn<bool>("query");
        QTest::addColumn<int>("chosen"); // the row clicked after the query, 0: none
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("user with rights level 2") << 2 << true << 1
                                                  << QStringList{QStringLiteral("只有管理员才有删除权限！")};
        QTest::newRow("user without rights") << 0 << true << 1
                                             << QStringList{QStringLiteral("只有管理员才有删除权限！")};
        QTest::newRow("administrator, no results") << 1 << false << 0 << QStringList();
        QTest::newRow("administrator, no row chosen after the query") << 1 << true << 0 << QStringList();
    }
    void deleteGuards()
    {
        QFETCH(int, rights);
        QFETCH(bool, query);
        QFETCH(int, chosen);
        QFETCH(QStringList, messages);
        Fixture f(rights);
        saveOrder(QStringLiteral("S-01"), QDate::currentDate(), 4);
        saveOrder(QString(), QDate::currentDate(), 2); // lines without a serial number
        saveOrder(QStringLiteral("S-02"), QDate::currentDate(), 1);
        const QStringList before = serials();
        QVERIFY(f.open());
        if (query)
            QVERIFY(f.query());
        if (chosen)
            QVERIFY(f.choose(chosen));
        else
            QCOMPARE(f.w->reprint()->rows(), 0); // nothing shown, nothing to delete
        QVERIFY(kvtest::clickUnit(f.unit<QPushButton>("按钮3")));
        QCOMPARE(f.boxes.texts(), messages);
        QCOMPARE(serials(), before);
    }

    // The reprint shows the row the user clicked or moved to; printing and
    // deleting take that order.
    void reprintFollowsTheChosenRow_data()
    {
        QTest::addColumn<QStringList>("steps"); // a row number clicked, or a key
        QTest::addColumn<int>("row");
        QTest::newRow("row 2 clicked") << QStringList{u"2"_s} << 2;
        QTest::newRow("row 2, then row 1 clicked") << QStringList{u"2"_s, u"1"_s} << 1;
        QTest::newRow("row 1 clicked, down") << QStringList{u"1"_s, u"down"_s} << 2;
        QTest::newRow("row 1 clicked, down twice") << QStringList{u"1"_s, u"down"_s, u"down"_s} << 3;
        QTest::newRow("row 3 clicked, up") << QStringList{u"3"_s, u"up"_s} << 2;
    }
    void reprintFollowsTheChosenRow()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, row);
        Fixture f;
        const QStringList orders{u"S-01"_s, u"S-02"_s, u"S-03"_s};
        for (const QString &serial : orders)
            saveOrder(serial, QDate::currentDate(), 2);
        QVERIFY(f.open());
        QVERIFY(f.query());
        Grid *grid = f.unit<Grid>("表格1");
        for (const QString &step : steps) {
            if (step == u"down"_s || step == u"up"_s)
                QTest::keyClick(grid, step == u"down"_s ? Qt::Key_Down : Qt::Key_Up);
            else
                QVERIFY(f.choose(step.toInt()));
        }
        const QString serial = orders[row - 1];
        QCOMPARE(f.w->reprint()->cell(2, 2), u"流水号："_s + serial);
        QString printed;
        setPreviewResponder([&](const DataSource &sheet) { printed = sheet.cell(2, 2); });
        const bool clicked = kvtest::clickUnit(f.unit<QPushButton>("按钮2"));
        setPreviewResponder({});
        QVERIFY(clicked);
        QCOMPARE(printed, u"流水号："_s + serial);
        QVERIFY(kvtest::clickUnit(f.unit<QPushButton>("按钮3")));
        QStringList left;
        for (const QString &s : orders)
            if (s != serial)
                left << s << s;
        QCOMPARE(serials(), left);
        QVERIFY(f.boxes.shown.isEmpty());
    }

    // Every line of the order goes, wherever it lies; then the results are
    // emptied.
    void deleteRemovesEveryLineOfTheOrder()
    {
        Fixture f;
        const QDate d = QDate::currentDate();
        saveOrder(QStringLiteral("S-01"), d, 2);
        saveOrder(QStringLiteral("S-02"), d, 3);
        saveOrder(QStringLiteral("S-01"), d, 1);
        saveOrder(QStringLiteral("S-03"), d, 1);
        QVERIFY(f.open());
        QVERIFY(f.query());
        QCOMPARE(QueryResultTable(f.w->results()->table()).serialAt(1), QStringLiteral("S-01"));
        QVERIFY(f.choose(1));
        QVERIFY(kvtest::clickUnit(f.unit<QPushButton>("按钮3")));
        QVERIFY(f.boxes.shown.isEmpty());
        QCOMPARE(serials(), (QStringList{QStringLiteral("S-02"), QStringLiteral("S-02"), QStringLiteral("S-02"),
                                         QStringLiteral("S-03")}));
        QCOMPARE(f.w->results()->rows(), 0);
    }

    // The results last while the window stays active: any focus to the
    // window empties them, and a row chosen then reprints nothing.
    void focusEmptiesTheResults()
    {
        Fixture f;
        saveOrder(QStringLiteral("S-01"), QDate::currentDate(), 2);
        QVERIFY(f.open());
        QVERIFY(f.query());
        QCOMPARE(f.w->results()->rows(), 1);
        f.w->giveFocus();
        QCOMPARE(f.w->results()->rows(), 0);
        f.w->fillOrderFromQuery();
        DataSource blank(new GenericProvider);
        QVERIFY(blank.loadTemplate(QStringLiteral("lib\\生产单模板.grd")));
        for (int r = 1; r <= blank.rows(); ++r)
            for (int c = 1; c <= blank.columns(); ++c)
                QCOMPARE(f.w->reprint()->cell(r, c), blank.cell(r, c));
    }

    // The window's own dialogs are not the user leaving it: the first query
    // on a table without indexes lists its orders although the index dialog
    // took the activation, and the return from a preview keeps them too; the
    // user coming back from another window still empties them. (The
    // offscreen platform activates nothing when a dialog closes: the
    // activation is sent as the window system sends it.)
    void ownDialogsKeepTheResults_data()
    {
        QTest::addColumn<QString>("between");
        QTest::addColumn<int>("rowsAfter");
        QTest::newRow("index dialog") << u"index"_s << 2;
        QTest::newRow("preview") << u"preview"_s << 2;
        QTest::newRow("another window") << u"window"_s << 0;
    }
    void ownDialogsKeepTheResults()
    {
        QFETCH(QString, between);
        QFETCH(int, rowsAfter);
        Fixture f;
        saveOrder(QStringLiteral("S-01"), QDate::currentDate(), 2);
        saveOrder(QStringLiteral("S-02"), QDate::currentDate(), 3);
        QVERIFY(!production::hasLineIndexes(paths::resolveDatabase(tables::productionLineTable())));
        QVERIFY(f.open());
        bool dialogShown = false;
        QTimer::singleShot(0, qApp, [&dialogShown] {
            for (QWidget *top : QApplication::topLevelWidgets())
                dialogShown |= qobject_cast<QProgressDialog *>(top) && top->isVisible();
        });
        QVERIFY(f.query());
        QVERIFY(dialogShown);
        QCOMPARE(f.w->results()->rows(), 2);
        kvtest::PreviewRecorder previews;
        if (between == u"preview"_s) {
            QVERIFY(f.choose(2));
            QVERIFY(kvtest::clickUnit(f.unit<QPushButton>("按钮2")));
            QCOMPARE(previews.count, 1);
        }
        if (between == u"window"_s) {
            kvtest::leaveAndComeBack(f.w);
        } else {
            QEvent activation(QEvent::WindowActivate);
            QApplication::sendEvent(f.w, &activation);
        }
        QCOMPARE(f.w->results()->rows(), rowsAfter);
        QVERIFY(f.boxes.shown.isEmpty());
    }

    // 打印查询 prints the order the reprint shows while its row is chosen;
    // with none chosen it does nothing, as 删除表单 deletes nothing.
    void printWithNothingChosen()
    {
        Fixture f;
        saveOrder(QStringLiteral("S-01"), QDate::currentDate(), 2);
        saveOrder(QStringLiteral("S-02"), QDate::currentDate(), 2);
        QVERIFY(f.open());
        QVERIFY(f.query());
        kvtest::PreviewRecorder previews;
        QVERIFY(kvtest::clickUnit(f.unit<QPushButton>("按钮2")));
        QCOMPARE(previews.count, 0);
        QCOMPARE(f.w->results()->rows(), 2);
        QVERIFY(f.choose(1));
        QVERIFY(kvtest::clickUnit(f.unit<QPushButton>("按钮2")));
        QCOMPARE(previews.count, 1);
        QVERIFY(f.boxes.shown.isEmpty());
    }

    // What an earlier run left is gone once the window shows; a result of
    // more rows than are read at once is shown whole, its last order at the
    // end of the grid, and the next focus empties the file again.
    void manyResultsShownAndEmptied()
    {
        Fixture f;
        {
            auto held = kvtest::openTable(QueryResultTable::name());
            const QueryResult old{u"2020年6月1日"_s, u"旧-1"_s, u"PF-1"_s, u"1"_s, u"旧客户"_s, u"1"_s};
            QVERIFY(QueryResultTable(held.get()).replace(QVector<QueryResult>(600, old)));
        }
        const int orders = 300;
        {
            auto t = lines();
            Transaction tx(t.get());
            for (int i = 1; i <= orders; ++i)
                saveOrder(QStringLiteral("S-%1").arg(i, 3, 10, QLatin1Char('0')), QDate::currentDate(), 1);
            QVERIFY(tx.commit());
        }
        QVERIFY(f.open());
        QCOMPARE(f.w->results()->rows(), 0);
        QCOMPARE(kvtest::openTable(QueryResultTable::name())->recordCount(), 0);

        QVERIFY(f.query());
        Grid *grid = f.unit<Grid>("表格1");
        QCOMPARE(f.w->results()->rows(), orders);
        QCOMPARE(grid->model()->rowCount(), orders);
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        const QModelIndex last = grid->model()->index(orders - 1, 1);
        QVERIFY(grid->viewport()->rect().contains(grid->visualRect(last)));
        QCOMPARE(last.data().toString(), u"S-300"_s);
        QCOMPARE(grid->model()->index(0, 1).data().toString(), u"S-001"_s);

        f.w->giveFocus();
        QCOMPARE(f.w->results()->rows(), 0);
        QCOMPARE(kvtest::openTable(QueryResultTable::name())->recordCount(), 0);
    }

    void missingTemplateReportedOnce()
    {
        Fixture f;
        saveOrder(QStringLiteral("S-01"), QDate::currentDate(), 2);
        QVERIFY(QFile::remove(f.folder.lib() + QStringLiteral("/生产单模板.grd")));
        QVERIFY(f.open());
        QVERIFY(f.query());
        QVERIFY(f.choose(1));
        f.w->loadOrderTemplate(); // the focus coming back after the message
        QCOMPARE(f.boxes.texts(), QStringList{QStringLiteral("找不到表格模板!")});
        QCOMPARE(f.boxes.lastTitle(), QStringLiteral("错误"));
    }

    void closeBoxHidesAndKeepsTheWindow()
    {
        Fixture f;
        QVERIFY(f.open());
        QVERIFY(kvtest::clickUnit(f.unit<PictureButton>("图形按钮1")));
        QVERIFY(!f.w->isVisible());
        QCOMPARE(loadedWindow<QueryWindow>(), f.w.data());
    }

    void printedReprint()
    {
        Fixture f;
        saveOrder(QStringLiteral("SCD-PRINT-7"), QDate::currentDate(), 3);
        QVERIFY(f.open());
        QVERIFY(f.query());
        QVERIFY(f.choose(1));
        const QString pdf = f.folder.path() + QStringLiteral("/reprint.pdf");
        int pages = 0;
        setPreviewResponder([&](const DataSource &sheet) { pages = printToPdf(sheet, pdf); });
        const bool clicked = kvtest::clickUnit(f.unit<QPushButton>("按钮2"));
        setPreviewResponder({});
        QVERIFY(clicked);
        QCOMPARE(pages, 1);
        const QString text = kvtest::pdfText(pdf);
        if (text.isNull())
            QSKIP("pdftotext is not installed");
        QVERIFY2(text.contains(QStringLiteral("SCD-PRINT-7")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("原料3")));
        QVERIFY(text.contains(QStringLiteral("外墙涂料")));
        QCOMPARE(kvtest::pdfTitle(pdf), QStringLiteral("生产单 SCD-PRINT-7"));
    }
};

QTEST_MAIN(TestQueryWindow)
#include "tst_querywindow.moc"
