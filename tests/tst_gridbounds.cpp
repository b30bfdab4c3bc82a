// Grid templates bounded to what a sheet can hold: a small file that asks
// for a huge sheet, spans, sizes or page numbers beyond their ranges fails
// to load (the windows then say "找不到表格模板!") and uses little memory.
#include "data/tables.h"
#include "platform/core/datasource.h"
#include "platform/core/gridtemplate.h"
#include "platform/core/paths.h"
#include "production/gui/productionorderwindow.h"
#include "testsupport.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <sys/resource.h>

using namespace kv;

namespace {

// Reads ru_maxrss, the process's peak resident size, which Linux reports in kilobytes. It is a
// high-water mark that never falls, so a difference between two readings counts only growth beyond
// the earlier peak.
long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A valid 3-row by 2-column template with one row of two cells. Each test changes a single member
// of it, so a refusal comes from that member alone.
QJsonObject smallTemplate()
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("korvanel-grid")},
                       {QStringLiteral("version"), 1},
                       {QStringLiteral("rows"), 3},
                       {QStringLiteral("columns"), 2},
                       {QStringLiteral("cells"), QJsonArray{QJsonArray{QStringLiteral("a"), QStringLiteral("b")}}}};
}

// Truncates and writes compact JSON. If the open fails, QVERIFY records the failure and returns
// from this helper only; the calling test goes on.
void writeJson(const QString &path, const QJsonObject &root)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

} // namespace

class TestGridBounds : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows give the limits: 65536 rows load but 65537 do not, and 256 columns load but 257 do
    // not. 65536×256 is refused even though each side is in range, while 65536×16 and 4096×256
    // both come to 1,048,576 cells and load. So the cell count is capped somewhere between
    // 1,048,576 and 16,777,216.
    void beyondTheSheet_data()
    {
        QTest::addColumn<QString>("member"); // "format.x" or "print.x" or top level
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("loads");
        // 2147483647 is the largest 32-bit int, given as a JSON double. Any member set to it, or
        // any sum that includes it, lies beyond every sheet limit.
        const auto big = QJsonValue(2147483647.0);
        QTest::newRow("a million rows by 4096 columns") << "rows,columns" << QJsonValue(QJsonArray{1000000, 4096}) << false;
        QTest::newRow("200000 by 200") << "rows,columns" << QJsonValue(QJsonArray{200000, 200}) << false;
        QTest::newRow("rows beyond") << "rows,columns" << QJsonValue(QJsonArray{65537, 1}) << false;
        QTest::newRow("columns beyond") << "rows,columns" << QJsonValue(QJsonArray{1, 257}) << false;
        QTest::newRow("cells beyond") << "rows,columns" << QJsonValue(QJsonArray{65536, 256}) << false;
        QTest::newRow("largest rows") << "rows,columns" << QJsonValue(QJsonArray{65536, 16}) << true;
        QTest::newRow("largest columns") << "rows,columns" << QJsonValue(QJsonArray{4096, 256}) << true;
        QTest::newRow("span wraps") << "format.spans" << QJsonValue(QJsonArray{QJsonArray{2, 1, big, 1}}) << false;
        QTest::newRow("span beyond columns") << "format.spans" << QJsonValue(QJsonArray{QJsonArray{1, 200, 1, 100}}) << false;
        QTest::newRow("span inside") << "format.spans" << QJsonValue(QJsonArray{QJsonArray{1, 1, 2, 2}}) << true;
        QTest::newRow("row height huge") << "format.rowHeights" << QJsonValue(QJsonArray{QJsonArray{1, big}}) << false;
        QTest::newRow("row number huge") << "format.rowHeights" << QJsonValue(QJsonArray{QJsonArray{big, 10}}) << false;
        QTest::newRow("column width huge") << "format.columnWidths" << QJsonValue(QJsonArray{QJsonArray{1, big}}) << false;
        QTest::newRow("default row height huge") << "format.defaultRowHeight" << big << false;
        QTest::newRow("font huge") << "format.defaultFontSize" << big << false;
        QTest::newRow("cell format far away") << "format.cells" << QJsonValue(QJsonArray{QJsonObject{{QStringLiteral("row"), big}, {QStringLiteral("column"), 1}}}) << false;
        QTest::newRow("first page number huge") << "print.firstPageNumber" << big << false;
        // The smallest 32-bit int is refused just as the largest is, while an ordinary page number
        // of 5 loads.
        QTest::newRow("first page number negative huge") << "print.firstPageNumber" << QJsonValue(-2147483648.0) << false;
        QTest::newRow("page number ordinary") << "print.firstPageNumber" << QJsonValue(5) << true;
        QTest::newRow("zoom huge") << "print.zoom" << big << false;
        QTest::newRow("copies huge") << "print.copies" << QJsonValue(1000000) << false;
    }
    // "rows,columns" sets both sizes from a two-element array. A dotted member sets one key inside
    // that group object. The file stays under 1 KiB, so a refusal must come from what the template
    // asks for, not from the file's size.
    void beyondTheSheet()
    {
        QFETCH(QString, member);
        QFETCH(QJsonValue, value);
        QFETCH(bool, loads);
        QTemporaryDir dir;
        QJsonObject root = smallTemplate();
        if (member == QLatin1String("rows,columns")) {
            root.insert(QStringLiteral("rows"), value.toArray()[0]);
            root.insert(QStringLiteral("columns"), value.toArray()[1]);
        } else if (member.contains(QLatin1Char('.'))) {
            const QString group = member.section(QLatin1Char('.'), 0, 0);
            QJsonObject sub = root.value(group).toObject();
            sub.insert(member.section(QLatin1Char('.'), 1), value);
            root.insert(group, sub);
        }
        const QString path = dir.filePath(QStringLiteral("t.grd"));
        writeJson(path, root);
        QVERIFY(QFileInfo(path).size() < 1024);
        const long before = peakKilobytes();
        GridTemplate t;
        QString error;
        QCOMPARE(readGridTemplate(path, &t, &error), loads);
        // The error text must be set exactly when loading fails, and left empty when it succeeds.
        QCOMPARE(error.isEmpty(), loads);
        // A refused template never allocated its sheet.
        if (!loads)
            QVERIFY2(peakKilobytes() - before < 16 * 1024, qPrintable(QString::number(peakKilobytes() - before)));
    }

    // 9 << 20 is 9,437,184 'x' characters, so the file is over 9 MiB. The read must refuse it even
    // though every grid member is within range.
    void oversizedFileRefused()
    {
        QTemporaryDir dir;
        QJsonObject root = smallTemplate();
        root.insert(QStringLiteral("padding"), QString(9 << 20, QLatin1Char('x')));
        const QString path = dir.filePath(QStringLiteral("t.grd"));
        writeJson(path, root);
        GridTemplate t;
        QVERIFY(!readGridTemplate(path, &t));
    }

    // The order window's template as a hostile file: the window says the
    // template is missing, as for any template that fails to load.
    void orderWindowSaysTemplateMissing()
    {
        kvtest::DataFolder folder;
        QJsonObject root = smallTemplate();
        root.insert(QStringLiteral("rows"), 1000000);
        root.insert(QStringLiteral("columns"), 4096);
        // The order window reads its template from this data-folder path. Replacing it with an
        // oversized sheet drives the window's own load path.
        writeJson(paths::resolve(QStringLiteral("lib\\生产单模板.grd")), root);
        kvtest::MessageRecorder boxes;
        const long before = peakKilobytes();
        ProductionOrderWindow order;
        order.fillProductionOrder();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("找不到表格模板!")});
        // 64 MiB of peak growth at most. The order sheet also stays at 0 rows, so nothing from the
        // refused template was built.
        QVERIFY(peakKilobytes() - before < 64 * 1024);
        QCOMPARE(order.orderSheet()->rows(), 0);
    }
};

QTEST_MAIN(TestGridBounds)
#include "tst_gridbounds.moc"
