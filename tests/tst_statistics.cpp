// The statistics window: its units, the totals' texts (single-precision sums,
// six significant digits, the weight unit), the three kinds and their cells,
// the message for an item with all products, the reload on activation, and
// the sheet printed on one landscape page.
#include "data/session.h"
#include "data/statisticscells.h"
#include "data/tables.h"
#include "platform/core/datasource.h"
#include "platform/core/recordstore.h"
#include "platform/gui/sheetprinter.h"
#include "platform/gui/units.h"
#include "production/statisticssheet.h"
#include "production/gui/statisticswindow.h"
#include "productionsupport.h"
#include "testsupport.h"
#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QTimer>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <sqlite3.h>

using namespace kv;

namespace {

QString day(const QDate &d) { return QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day()); }

// Lines (serial, product, quantity, amount, material) saved on `date`.
struct Line {
    QString serial, product, quantity, amount, material;
};
// Each Line becomes one nine-field record: the date text, the serial, an empty field, the product,
// the quantity, the fixed unit kg, the amount, another empty field and the material. All records
// are appended in one call. A failing QVERIFY here returns only from save, so the calling test
// goes on, but the failure is still recorded.
void save(const QVector<Line> &list, const QDate &date = QDate::currentDate())
{
    // The table is reopened on each call, so several save calls with different dates all add to
    // the same production-line table.
    auto t = kvtest::openTable(tables::productionLineTable());
    QVector<QStringList> rows;
    for (const Line &l : list)
        rows.append({day(date), l.serial, QString(), l.product, l.quantity, QStringLiteral("kg"), l.amount, QString(),
                     l.material});
    QVERIFY(t->appendFilledRecords(rows));
}

// Each test builds its own Fixture. The session is reset and a user logged in before any window
// opens. The members are destroyed in reverse order after the destructor body, so the window goes
// first, then the recorder, then the folder.
struct Fixture {
    kvtest::DataFolder folder;
    kvtest::MessageRecorder boxes;
    // A QPointer becomes null if the window is deleted elsewhere, and deleting a null pointer in
    // the destructor does nothing.
    QPointer<StatisticsWindow> w;

    Fixture()
    {
        resetSession();
        kvtest::login();
    }
    // Only this window: deleting it deletes its popups, which are
    // top-level widgets too.
    ~Fixture() { delete w; }
    // Returns whether the window became active. Several tests depend on activation, because
    // activation reloads the sheet.
    bool open()
    {
        w = openWindow<StatisticsWindow>();
        return QTest::qWaitForWindowActive(w);
    }
    // Looks a child up by its object name. It returns null if no child has that name and type, so
    // a renamed unit makes the calling test crash rather than compare.
    template <class T> T *unit(const char *name) const { return w->findChild<T *>(QString::fromUtf8(name)); }
    // Selects the kind by index, types the item (empty by default) and clicks the totals button.
    // The result is whether the click went through, not whether totals were made.
    bool run(int kind, const QString &item = {})
    {
        unit<ComboBox>("组合框1")->setCurrentIndex(kind);
        unit<EditBox>("编辑框1")->setText(item);
        return kvtest::clickUnit(unit<QPushButton>("按钮1"));
    }
    // Reads the window's sheet by row and column, the same grid the tests inspect after each run.
    QString cell(int row, int column) const { return w->sheet()->cell(row, column); }
};

} // namespace

class TestStatistics : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A freshly opened window shows today in both date cells of the header and the first kind's
    // name in the header cell (2,4).
    void unitsAndHeader()
    {
        Fixture f;
        QVERIFY(f.open());
        QCOMPARE(f.w->size(), QSize(800, 570));
        auto *kind = f.unit<ComboBox>("组合框1");
        QCOMPARE(kind->currentText(), QStringLiteral("全部产品总量"));
        QCOMPARE(kind->count(), 3);
        QCOMPARE(kind->itemText(1), QStringLiteral("单独产品总量（产品编号）"));
        QCOMPARE(kind->itemText(2), QStringLiteral("单独原料总量（原料编号）"));
        QCOMPARE(f.unit<QPushButton>("按钮1")->text(), QStringLiteral("开始汇总"));
        QCOMPARE(f.unit<QPushButton>("按钮2")->text(), QStringLiteral("结果打印"));
        QCOMPARE(f.unit<QLabel>("标签4")->text(), QStringLiteral("具体统计项目名称"));
        QCOMPARE(f.unit<Grid>("表格1")->geometry(), QRect(32, 128, 736, 408));
        QVERIFY(f.w->sheet()->isReadOnly());
        const QString today = day(QDate::currentDate());
        QCOMPARE(f.cell(2, 2), today);
        QCOMPARE(f.cell(3, 2), today);
        QCOMPARE(f.cell(3, 5), today);
        QCOMPARE(f.cell(2, 4), QStringLiteral("全部产品总量"));
    }

    // The figures of an order table that cannot be read would be zeros:
    // the fault is said and the sheet keeps the figures it shows; once the
    // fault ends the totals come again.
    void unreadableOrderTableSaid_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("held") << int(kvtest::ReadFault::Held) << QStringLiteral("生产单库正被其他程序使用，请稍后再查询！");
        QTest::newRow("damaged page") << int(kvtest::ReadFault::Damaged) << QStringLiteral("生产单库已损坏，不能查询！");
    }
    // 400 lines of amount 1 are spread over 100 serials, S-0 to S-99, because i/4 repeats each
    // serial four times. The material total in (6,5) is therefore 400kg.
    void unreadableOrderTableSaid()
    {
        QFETCH(int, fault);
        QFETCH(QString, message);
        Fixture f;
        QVector<Line> list;
        for (int i = 0; i < 400; ++i)
            list.append({QStringLiteral("S-%1").arg(i / 4), QStringLiteral("A01"), QStringLiteral("100"),
                         QStringLiteral("1"), QStringLiteral("钛白粉")});
        save(list);
        QVERIFY(f.open());
        QVERIFY(f.run(0));
        QCOMPARE(f.cell(6, 5), QStringLiteral("400kg"));
        {
            // The fault lasts only for this block. Inside it, a run shows exactly one message and
            // leaves 400kg on the sheet. After the block the next run totals again and adds no
            // second message.
            kvtest::ReadFault unreadable(kvtest::openTable(tables::productionLineTable())->path(),
                                         kvtest::ReadFault::Kind(fault));
            QVERIFY(unreadable.ok());
            QVERIFY(f.run(0));
            QCOMPARE(f.boxes.texts(), QStringList{message});
            QCOMPARE(f.cell(6, 5), QStringLiteral("400kg"));
        }
        QVERIFY(f.run(0));
        QCOMPARE(f.cell(6, 5), QStringLiteral("400kg"));
        QCOMPARE(f.boxes.texts().size(), 1);
    }

    // Single-precision running sums in record order, six significant digits.
    void totalTexts_data()
    {
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("total");
        // The row expects 1kg. Ten single-precision additions of 0.1 land just above 1, which
        // rounds to 1 at six significant digits.
        QTest::newRow("0.1 ten times") << QStringList(10, QStringLiteral("0.1")) << QStringLiteral("1kg");
        // One million needs scientific notation at six significant digits. The expected text has a
        // three-digit exponent.
        QTest::newRow("one million") << QStringList{QStringLiteral("1000000")} << QStringLiteral("1e+006kg");
        // 16777216 is 2^24. Adding 1 in single precision rounds back to 16777216, so the sum
        // prints as 1.67772e+007kg rather than ending in 7.
        QTest::newRow("16777216 + 1") << QStringList{QStringLiteral("16777216"), QStringLiteral("1")}
                                      << QStringLiteral("1.67772e+007kg");
        QTest::newRow("nothing") << QStringList() << QStringLiteral("0kg");
        // The full-width digits are read as 12.5. "abc" adds nothing to the amount but is still
        // counted as a line, so (6,2) reads 2 次.
        QTest::newRow("full-width and no number") << QStringList{QStringLiteral("１２.５"), QStringLiteral("abc")}
                                                  << QStringLiteral("12.5kg");
    }
    void totalTexts()
    {
        QFETCH(QStringList, amounts);
        QFETCH(QString, total);
        Fixture f;
        QVector<Line> list;
        for (const QString &a : amounts)
            list.append({QStringLiteral("S-1"), QStringLiteral("A01"), QStringLiteral("100"), a, QStringLiteral("钛白粉")});
        save(list);
        QVERIFY(f.open());
        QVERIFY(f.run(0));
        QCOMPARE(f.cell(6, 5), total);
        // Row 6, column 2 counts lines. Row 5 counts serials, and all these lines share S-1, so it
        // reads 1 次 and the quantity 100kg once. With no lines both become zero.
        QCOMPARE(f.cell(6, 2), QStringLiteral("%1  次").arg(amounts.size()));
        QCOMPARE(f.cell(5, 2), amounts.isEmpty() ? QStringLiteral("0  次") : QStringLiteral("1  次"));
        QCOMPARE(f.cell(5, 5), amounts.isEmpty() ? QStringLiteral("0kg") : QStringLiteral("100kg"));
        QVERIFY(f.boxes.shown.isEmpty());
    }

    // A table saved without the program's indexes gets them in the first
    // totals, under a dialog that says so, whichever kind is asked for.
    void firstTotalsOnAnOlderTableBuildTheIndexesUnderADialog_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("all products") << 0;
        QTest::newRow("one product") << 1;
        QTest::newRow("one material") << 2;
    }
    // The same index-building dialog must appear for each of the three kinds.
    void firstTotalsOnAnOlderTableBuildTheIndexesUnderADialog()
    {
        QFETCH(int, kind);
        Fixture f;
        save({{QStringLiteral("S-1"), QStringLiteral("A01"), QStringLiteral("100"), QStringLiteral("2"),
               QStringLiteral("钛白粉")}});
        QVERIFY(f.open());
        QStringList shown;
        // The zero timer fires the next time events are processed. During the totals that is while
        // the index dialog is up, so it records the label of each visible progress dialog.
        QTimer::singleShot(0, qApp, [&shown] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<QProgressDialog *>(top); dialog && dialog->isVisible())
                    shown << dialog->labelText();
        });
        // Indexed by kind: no item for all products, a product code for kind 1 and a material for
        // kind 2.
        const QString item[] = {QString(), QStringLiteral("A01"), QStringLiteral("钛白粉")};
        QVERIFY(f.run(kind, item[kind]));
        QCOMPARE(shown, QStringList{QStringLiteral("正在为生产单记录建立索引，只需这一次，请稍候……")});
        // Kind 2 puts the material's amount in (5,2). The other kinds put the material total in
        // (6,5).
        QCOMPARE(kind == 2 ? f.cell(5, 2) : f.cell(6, 5), QStringLiteral("2kg")); // the material's amount
    }

    // The window's own dialogs are not the user leaving it: the figures of
    // the first totals on a table without indexes stay when the activation
    // comes back from the index dialog, from the message box about a typed
    // item or from the preview; the user coming back from another window
    // gets the sheet afresh. (The offscreen platform activates nothing when
    // a dialog closes: the activation is sent as the window system sends it.)
    void ownDialogsKeepTheFigures_data()
    {
        QTest::addColumn<QString>("between");
        QTest::addColumn<QString>("countAfter");
        QTest::newRow("index dialog") << QStringLiteral("index") << QStringLiteral("2  次");
        QTest::newRow("message box") << QStringLiteral("message") << QStringLiteral("2  次");
        QTest::newRow("preview") << QStringLiteral("preview") << QStringLiteral("2  次");
        QTest::newRow("another window") << QStringLiteral("window") << QString();
    }
    void ownDialogsKeepTheFigures()
    {
        QFETCH(QString, between);
        QFETCH(QString, countAfter);
        Fixture f;
        save({{QStringLiteral("S-1"), QStringLiteral("A01"), QStringLiteral("100"), QStringLiteral("5"),
               QStringLiteral("钛白粉")},
              {QStringLiteral("S-2"), QStringLiteral("B02"), QStringLiteral("20"), QStringLiteral("5"),
               QStringLiteral("钛白粉")}});
        QVERIFY(f.open());
        // Only the message case types an item with kind 0. The totals still run over all products:
        // 2 serials and 100+20 = 120kg.
        QVERIFY(f.run(0, between == QStringLiteral("message") ? QStringLiteral("A01") : QString()));
        QCOMPARE(f.cell(5, 2), QStringLiteral("2  次"));
        // The recorder catches the preview that the print button opens, so no real preview
        // appears.
        kvtest::PreviewRecorder previews;
        if (between == QStringLiteral("preview")) {
            QVERIFY(kvtest::clickUnit(f.unit<QPushButton>("按钮2")));
            QCOMPARE(previews.count, 1);
        }
        if (between == QStringLiteral("window")) {
            // Leaving for another window and coming back reloads the sheet template. Rows 5 and 6
            // are then empty.
            kvtest::leaveAndComeBack(f.w);
        } else {
            // Sending the activation directly stands in for the activation that follows the
            // window's own dialog.
            QEvent activation(QEvent::WindowActivate);
            QApplication::sendEvent(f.w, &activation);
        }
        QCOMPARE(f.cell(5, 2), countAfter);
        QCOMPARE(f.cell(5, 5), countAfter.isEmpty() ? QString() : QStringLiteral("120kg"));
    }

    void kindsAndTheirCells_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("cells"); // (2,4), then rows 5 to 7: columns 1, 2, 4, 5
        QTest::newRow("all products")
            << 0 << QString()
            << QStringList{QStringLiteral(" 全部产品生产量"), QStringLiteral("生产总次数"), QStringLiteral("3  次"),
                           QStringLiteral("生产总重量"), QStringLiteral("350kg"), QStringLiteral("生产总工序数"),
                           QStringLiteral("6  次"), QStringLiteral("生产总原料重量"), QStringLiteral("21kg"),
                           QStringLiteral("x1"), QStringLiteral("x2"), QStringLiteral("x4"), QStringLiteral("x5")};
        QTest::newRow("one product")
            << 1 << QStringLiteral("A01")
            << QStringList{QStringLiteral("A01 产品生产总量"), QStringLiteral("生产次数"), QStringLiteral("2  次"),
                           QStringLiteral("生产总重量"), QStringLiteral("300kg"), QStringLiteral("生产工序数"),
                           QStringLiteral("4  次"), QStringLiteral("生产总原料重量"), QStringLiteral("10kg"),
                           QString(), QString(), QString(), QString()};
        // Product codes are compared exactly. "a01" matches no line, so every figure is zero while
        // the header shows the item as typed.
        QTest::newRow("one product, matched exactly")
            << 1 << QStringLiteral("a01")
            << QStringList{QStringLiteral("a01 产品生产总量"), QStringLiteral("生产次数"), QStringLiteral("0  次"),
                           QStringLiteral("生产总重量"), QStringLiteral("0kg"), QStringLiteral("生产工序数"),
                           QStringLiteral("0  次"), QStringLiteral("生产总原料重量"), QStringLiteral("0kg"),
                           QString(), QString(), QString(), QString()};
        // 钛白粉 is used in lines of 1, 4 and 3, giving 8kg. This kind writes only (5,1) and (5,2)
        // and clears the rest.
        QTest::newRow("one material")
            << 2 << QStringLiteral("钛白粉")
            << QStringList{QStringLiteral("钛白粉 原料消耗总量"), QStringLiteral("原料总重量"), QStringLiteral("8kg"),
                           QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                           QString(), QString()};
    }
    // Six lines over three serials. The all-products kind gives 3 serials, 100+50+200 = 350kg, 6
    // lines and 1+2+4+7+3+4 = 21kg of materials. A01 alone gives 2 serials, 300kg, 4 lines and
    // 10kg.
    void kindsAndTheirCells()
    {
        QFETCH(int, kind);
        QFETCH(QString, item);
        QFETCH(QStringList, cells);
        Fixture f;
        save({{QStringLiteral("S-1"), QStringLiteral("A01"), QStringLiteral("100"), QStringLiteral("1"),
               QStringLiteral("钛白粉")},
              {QStringLiteral("S-1"), QStringLiteral("A01"), QStringLiteral("100"), QStringLiteral("2"),
               QStringLiteral("碳酸钙")},
              {QStringLiteral("S-2"), QStringLiteral("B02"), QStringLiteral("50"), QStringLiteral("4"),
               QStringLiteral("钛白粉")},
              {QStringLiteral("S-2"), QStringLiteral("B02"), QStringLiteral("50"), QStringLiteral("7"),
               QStringLiteral("M-01")},
              {QStringLiteral("S-3"), QStringLiteral("A01"), QStringLiteral("200"), QStringLiteral("3"),
               QStringLiteral("钛白粉")},
              {QStringLiteral("S-3"), QStringLiteral("A01"), QStringLiteral("200"), QStringLiteral("4"),
               QStringLiteral("M-01")}});
        // The default range is today to today, so this line's 999 and 99 never reach any total.
        save({{QStringLiteral("S-0"), QStringLiteral("A01"), QStringLiteral("999"), QStringLiteral("99"),
               QStringLiteral("钛白粉")}},
             QDate::currentDate().addDays(-1)); // before the range
        QVERIFY(f.open());
        // Row 7 carries marks that the all-products kind leaves alone.
        f.w->sheet()->setCell(7, 1, QStringLiteral("x1"));
        f.w->sheet()->setCell(7, 2, QStringLiteral("x2"));
        f.w->sheet()->setCell(7, 4, QStringLiteral("x4"));
        f.w->sheet()->setCell(7, 5, QStringLiteral("x5"));
        // Kind 0 must leave the marks in row 7. The other kinds must clear them, as the expected
        // empty strings show.
        QVERIFY(f.run(kind, item));
        QStringList got{f.cell(2, 4)};
        for (int r = 5; r <= 7; ++r)
            for (int c : {1, 2, 4, 5})
                got << f.cell(r, c);
        QCOMPARE(got, cells);
        QVERIFY(f.boxes.shown.isEmpty());
    }

    // An item typed with the all-products kind brings an information message. The totals are still
    // made, giving 2 次 and 120kg.
    void itemWithAllProducts()
    {
        Fixture f;
        save({{QStringLiteral("S-1"), QStringLiteral("A01"), QStringLiteral("100"), QStringLiteral("5"),
               QStringLiteral("钛白粉")},
              {QStringLiteral("S-2"), QStringLiteral("B02"), QStringLiteral("20"), QStringLiteral("5"),
               QStringLiteral("钛白粉")}});
        QVERIFY(f.open());
        QVERIFY(f.run(0, QStringLiteral("A01")));
        QCOMPARE(f.boxes.texts(), QStringList{QStringLiteral("输入框内有输入的字串,在全部汇总时候,不需要这些字串值!")});
        QCOMPARE(f.boxes.lastTitle(), QStringLiteral("信息："));
        QCOMPARE(f.cell(5, 2), QStringLiteral("2  次"));
        QCOMPARE(f.cell(5, 5), QStringLiteral("120kg"));
    }

    // An empty item, or a typed kind that is none of the three: only the
    // header changes.
    void nothingToTotal_data()
    {
        QTest::addColumn<QString>("kindText");
        QTest::newRow("one product, no item") << QStringLiteral("单独产品总量（产品编号）");
        QTest::newRow("one material, no item") << QStringLiteral("单独原料总量（原料编号）");
        QTest::newRow("a typed kind") << QStringLiteral("月度汇总");
    }
    // A first run fills the figures. A kind with no item, or a kind text that matches none of the
    // three, then only rewrites the header cell (2,4) and shows no message.
    void nothingToTotal()
    {
        QFETCH(QString, kindText);
        Fixture f;
        save({{QStringLiteral("S-1"), QStringLiteral("A01"), QStringLiteral("100"), QStringLiteral("5"),
               QStringLiteral("钛白粉")}});
        QVERIFY(f.open());
        QVERIFY(f.run(0));
        QCOMPARE(f.cell(5, 2), QStringLiteral("1  次"));
        // The kind is set as text, not as an index, so a kind outside the three list entries can
        // be tried.
        f.unit<ComboBox>("组合框1")->setCurrentText(kindText);
        QVERIFY(kvtest::clickUnit(f.unit<QPushButton>("按钮1")));
        QCOMPARE(f.cell(2, 4), kindText);
        QCOMPARE(f.cell(5, 2), QStringLiteral("1  次"));
        QCOMPARE(f.cell(6, 5), QStringLiteral("5kg"));
        QVERIFY(f.boxes.shown.isEmpty());
    }

    // The four days hold amounts 1, 2, 4 and 8, so each sum names its days. The range from d to
    // the next day gives 2+4 = 6. The next day alone gives 4. A reversed range gives 0 but still
    // writes its from and to dates in the header. These days cross a leap day into the next month.
    void rangeOfDays()
    {
        Fixture f;
        const QDate d(2024, 2, 28);
        save({{QStringLiteral("S-1"), QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("1"), QString()}}, d.addDays(-1));
        save({{QStringLiteral("S-2"), QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("2"), QString()}}, d);
        save({{QStringLiteral("S-3"), QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("4"), QString()}}, d.addDays(1));
        save({{QStringLiteral("S-4"), QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("8"), QString()}}, d.addDays(2));
        QVERIFY(f.open());
        auto total = [&](const QDate &from, const QDate &to) {
            f.unit<DateBox>("日期框1")->setDate(from);
            f.unit<DateBox>("日期框2")->setDate(to);
            // An empty string stands for a failed click, so the comparison fails instead of
            // reading a stale cell.
            return f.run(0) ? f.cell(6, 5) : QString();
        };
        QCOMPARE(total(d, d.addDays(1)), QStringLiteral("6kg"));
        QCOMPARE(total(d.addDays(1), d.addDays(1)), QStringLiteral("4kg"));
        QCOMPARE(total(d.addDays(2), d), QStringLiteral("0kg"));
        QCOMPARE(f.cell(3, 2), day(d.addDays(2)));
        QCOMPARE(f.cell(3, 5), day(d));
    }

    // One landscape page, the whole table; the grid turns white; the next
    // return of the user brings the sheet back without figures.
    void printedOnOneLandscapePage()
    {
        Fixture f;
        save({{QStringLiteral("S-1"), QStringLiteral("A01"), QStringLiteral("100"), QStringLiteral("5"),
               QStringLiteral("钛白粉")}});
        QVERIFY(f.open());
        QVERIFY(f.run(0));
        const QString pdf = f.folder.path() + QStringLiteral("/statistics.pdf");
        int pages = 0;
        PrintSettings print;
        // The responder replaces the preview. It keeps the sheet's print settings and prints the
        // sheet to a PDF, counting the pages.
        setPreviewResponder([&](const DataSource &sheet) {
            print = sheet.printSettings();
            pages = printToPdf(sheet, pdf);
        });
        const bool clicked = kvtest::clickUnit(f.unit<QPushButton>("按钮2"));
        // The responder is cleared before QVERIFY so that a failure cannot leave it set for later
        // tests.
        setPreviewResponder({});
        QVERIFY(clicked);
        QCOMPARE(pages, 1);
        QCOMPARE(print.orientation, 1);
        QCOMPARE(print.leftMargin, 80);
        QCOMPARE(print.bottomMargin, 80);
        // Rows per page equals the sheet's row count, which is what keeps the whole table on one
        // page.
        QCOMPARE(print.rowsPerPage, f.w->sheet()->rows());
        QCOMPARE(print.zoom, -1);
        const QString title = kvtest::pdfTitle(pdf);
        // The title is checked only when the PDF's title can be read.
        if (!title.isNull())
            QCOMPARE(title, QStringLiteral("统计表"));
        QCOMPARE(f.unit<Grid>("表格1")->palette().color(QPalette::Base), QColor(Qt::white));
        const QString text = kvtest::pdfText(pdf);
        if (!text.isNull()) {
            QVERIFY2(text.contains(QStringLiteral("生产总次数")), qPrintable(text));
            // Either spacing is accepted, since text taken back out of a PDF may merge the two
            // spaces.
            QVERIFY(text.contains(QStringLiteral("1 次")) || text.contains(QStringLiteral("1  次")));
            QVERIFY(text.contains(QStringLiteral("100kg")));
        }
        // Reloading the template clears the figures and resets the header date cells to today.
        f.w->loadStatisticsTemplate(); // as when the user comes back
        QCOMPARE(f.cell(5, 2), QString());
        QCOMPARE(f.cell(2, 2), day(QDate::currentDate()));
    }

    void closeBoxHides()
    {
        Fixture f;
        QVERIFY(f.open());
        // The close box hides the window instead of deleting it, and the same instance is still
        // the loaded one.
        QVERIFY(kvtest::clickUnit(f.unit<PictureButton>("图形按钮1")));
        QVERIFY(!f.w->isVisible());
        QCOMPARE(loadedWindow<StatisticsWindow>(), f.w.data());
    }
};

// QTEST_MAIN creates the QApplication and runs each private slot in turn. Each _data slot supplies
// the rows its test is run with.
QTEST_MAIN(TestStatistics)
#include "tst_statistics.moc"
