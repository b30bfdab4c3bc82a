// Grid templates, the sheet painter and the shipped report templates.
#include "data/ordercells.h"
#include "data/pickingcells.h"
#include "data/tables.h"
#include "data/templates.h"
#include "platform/core/datasource.h"
#include "platform/core/gridtemplate.h"
#include "platform/core/paths.h"
#include "platform/gui/sheetprinter.h"
#include <QFile>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace kv;

namespace {

// Builds a sheet for a test from a GenericProvider resized to rows by columns and wrapped in a
// DataSource with the given parent. Each test passes a QObject on its own stack, so the sheet goes
// away when that test function returns.
DataSource *sheet(int rows, int columns, QObject *parent)
{
    auto *provider = new GenericProvider;
    provider->resize(rows, columns);
    return new DataSource(provider, parent);
}

// Builds a template that fills every part the grid file stores: text with quotes, a line break and
// Chinese characters, per-cell formats, default sizes and colour, spans, row heights, column
// widths and a distinct value for each print setting. templateRoundTrip shows that setting cells
// (1,1), (3,4) and (2,2) makes the template 3 rows by 4 columns.
GridTemplate sampleTemplate()
{
    GridTemplate t;
    t.setCell(1, 1, QStringLiteral("标题"));
    // Quotes and an embedded newline make the writer escape the text and the reader restore it
    // exactly.
    t.setCell(3, 4, QStringLiteral("x \"quoted\"\nsecond line"));
    t.setCell(2, 2, QStringLiteral("2345.68公斤"));
    t.columnNames = {QStringLiteral("原料名称"), QStringLiteral("单价")};
    SheetFormat &f = t.format;
    f.defaultRowHeight = 55;
    f.defaultColumnWidth = 300;
    f.defaultFontSize = 40;
    f.defaultBackground = QColor(238, 245, 253);
    CellFormat &a = f.cellRef(1, 1);
    a.background = QColor(10, 20, 30);
    a.fontSize = 80;
    a.bold = true;
    a.alignment = Qt::AlignCenter;
    a.borders = BorderAll;
    f.cellRef(3, 4).borders = BorderBottom | BorderLeft;
    // A colour with alpha 128 checks that transparency survives the round trip as well as the
    // colour.
    f.cellRef(3, 4).background = QColor(1, 2, 3, 128);
    f.spans = {CellSpan{1, 1, 1, 4}, CellSpan{2, 3, 2, 2}};
    f.rowHeights = {{1, 120}, {3, 300}};
    f.columnWidths = {{2, 400}, {4, 150}};
    PrintSettings &p = t.print;
    p.paper = 3;
    p.orientation = 1;
    p.leftMargin = 11;
    p.topMargin = 12;
    p.rightMargin = 13;
    p.bottomMargin = 14;
    p.pageNumberPosition = 2;
    p.copies = 3;
    p.firstPageNumber = 5;
    p.printToFile = 1;
    p.fileName = QStringLiteral("out\\报表.prn");
    p.repeatLastRow = 1;
    p.addGridLines = 1;
    p.oddEvenPages = 2;
    p.rangeKind = 1;
    p.rangeFirst = 2;
    p.rangeLast = 7;
    p.rowsPerPage = 40;
    p.zoom = -2;
    return t;
}

// Counts pages without keeping a file because the writer targets /dev/null. setupDevice prepares
// the writer before pageCount, so the count is taken against the same prepared device that
// printing would use.
int pdfPages(const DataSource &source)
{
    QPdfWriter writer(QStringLiteral("/dev/null"));
    const SheetPainter painter(source);
    painter.setupDevice(&writer);
    return painter.pageCount(&writer);
}

// The PDF's text without white space: pdftotext drops or adds blanks at will.
QString flatPdfText(const QString &pdfPath)
{
    // The "-" argument sends pdftotext's output to standard output. If the run takes longer than
    // 60 seconds the result is empty, so the later contains and count checks fail instead of
    // hanging.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdfPath, QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return {};
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

} // namespace

// Qt Test runs these private slots in declaration order. initTestCase runs first, and m_dir is
// shared by every test.
class TestSheet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Makes the temporary folder the program folder and writes the shipped templates into its lib
    // subfolder. Relative names such as "lib\\..." used by later tests load from there.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("lib")));
        paths::setProgramFolder(m_dir.path());
        QString error;
        QVERIFY2(templates::writeShippedTemplates(m_dir.filePath(QStringLiteral("lib")), &error), qPrintable(error));
    }

    // Writes the sample template, reads it back and compares every stored part, including the
    // defaults, which are checked against their literal values.
    void templateRoundTrip()
    {
        const GridTemplate written = sampleTemplate();
        QCOMPARE(written.rows, 3);
        QCOMPARE(written.columns, 4);
        const QString path = m_dir.filePath(QStringLiteral("round.grd"));
        QString error;
        QVERIFY2(writeGridTemplate(path, written, &error), qPrintable(error));
        GridTemplate read;
        QVERIFY2(readGridTemplate(path, &read, &error), qPrintable(error));
        QCOMPARE(read.rows, written.rows);
        QCOMPARE(read.columns, written.columns);
        // Every position from (1,1) to (3,4) is compared, so the cells that were never set must
        // also read back empty.
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 4; ++c)
                QCOMPARE(read.cell(r, c), written.cell(r, c));
        QCOMPARE(read.columnNames, written.columnNames);
        QCOMPARE(read.format.cells, written.format.cells);
        QCOMPARE(read.format.spans, written.format.spans);
        QCOMPARE(read.format.rowHeights, written.format.rowHeights);
        QCOMPARE(read.format.columnWidths, written.format.columnWidths);
        QCOMPARE(read.format.defaultRowHeight, 55);
        QCOMPARE(read.format.defaultColumnWidth, 300);
        QCOMPARE(read.format.defaultFontSize, 40);
        QCOMPARE(read.format.defaultBackground, QColor(238, 245, 253));
        QVERIFY(read.print == written.print);
    }

    // Each row is file content that readGridTemplate must reject: an empty file, text that is not
    // JSON, cut-off JSON, another type tag, a higher version, negative or oversized dimensions,
    // and a cells row longer than the declared columns.
    void unreadableTemplates_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("not json") << QByteArray("rows=3");
        QTest::newRow("truncated") << QByteArray(R"({"type":"korvanel-grid","version":1,"rows":)");
        QTest::newRow("other format") << QByteArray(R"({"type":"x","version":1,"rows":1,"columns":1})");
        QTest::newRow("newer version") << QByteArray(R"({"type":"korvanel-grid","version":2,"rows":1,"columns":1})");
        QTest::newRow("negative rows") << QByteArray(R"({"type":"korvanel-grid","version":1,"rows":-1,"columns":1})");
        QTest::newRow("huge") << QByteArray(R"({"type":"korvanel-grid","version":1,"rows":99999999,"columns":99999})");
        // Declares one column but gives a row of two values.
        QTest::newRow("too many cells")
            << QByteArray(R"({"type":"korvanel-grid","version":1,"rows":1,"columns":1,"cells":[["a","b"]]})");
    }

    // Checks that a failed read changes nothing. The target template keeps its earlier cell, a
    // non-empty error is returned, and loadTemplate on a sheet leaves its size, text, cell format
    // and print settings as they were.
    void unreadableTemplates()
    {
        QFETCH(QByteArray, content);
        const QString path = m_dir.filePath(QStringLiteral("bad.grd"));
        QFile file(path);
        // Truncate keeps a shorter row's content from leaving bytes of an earlier, longer row in
        // bad.grd.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        GridTemplate t;
        // The cell is set before the failed read so that any change the read makes to t shows up
        // in the check below.
        t.setCell(1, 1, QStringLiteral("kept"));
        QString error;
        QVERIFY(!readGridTemplate(path, &t, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(t.cell(1, 1), QStringLiteral("kept"));

        // Loading it into a sheet changes nothing there either.
        QObject owner;
        DataSource *source = sheet(2, 2, &owner);
        source->setCell(2, 2, QStringLiteral("old"));
        source->format().cellRef(2, 2).bold = true;
        source->printSettings().rowsPerPage = 9;
        QVERIFY(!source->loadTemplate(path));
        QCOMPARE(source->rows(), 2);
        QCOMPARE(source->cell(2, 2), QStringLiteral("old"));
        QVERIFY(source->format().cell(2, 2).bold);
        QCOMPARE(source->printSettings().rowsPerPage, 9);
    }

    // A template name that does not exist makes loadTemplate return false and leaves the sheet's 4
    // by 3 size and its text untouched.
    void loadTemplateMissingKeepsRows()
    {
        QObject owner;
        DataSource *source = sheet(4, 3, &owner);
        source->setCell(4, 3, QStringLiteral("old"));
        QVERIFY(!source->loadTemplate(QStringLiteral("lib\\没有这个模板.grd")));
        QCOMPARE(source->rows(), 4);
        QCOMPARE(source->columns(), 3);
        QCOMPARE(source->cell(4, 3), QStringLiteral("old"));
    }

    // Loading replaces the whole sheet. The size goes from 10 by 6 to the template's 3 by 4, and
    // text typed earlier at (3,1) becomes empty instead of being kept. Column names, cell formats,
    // spans and print settings come from the file. captureSheet then turns the sheet back into a
    // template that matches the one written.
    void loadTemplateInstallsSheet()
    {
        const GridTemplate t = sampleTemplate();
        QVERIFY(writeGridTemplate(m_dir.filePath(QStringLiteral("lib/样本.grd")), t));
        QObject owner;
        DataSource *source = sheet(10, 6, &owner);
        source->setCell(3, 1, QStringLiteral("typed by the user"));
        source->setCell(9, 6, QStringLiteral("beyond the template"));
        // The spy requires exactly one modelReset for the whole load.
        QSignalSpy resets(source, &QAbstractItemModel::modelReset);

        // The windows write the folder as "Lib" or "lib" and the separator as "\".
        QVERIFY(source->loadTemplate(QStringLiteral("Lib\\样本.grd")));
        QCOMPARE(resets.size(), 1);
        QCOMPARE(source->rows(), 3);
        QCOMPARE(source->columns(), 4);
        QCOMPARE(source->cell(1, 1), QStringLiteral("标题"));
        QCOMPARE(source->cell(3, 1), QString());
        QCOMPARE(source->cell(3, 4), t.cell(3, 4));
        QCOMPARE(source->provider()->columnName(1), QStringLiteral("原料名称"));
        QCOMPARE(source->format().spans, t.format.spans);
        QCOMPARE(source->format().cells, t.format.cells);
        QVERIFY(source->printSettings() == t.print);

        const GridTemplate captured = captureSheet(*source);
        QCOMPARE(captured.rows, 3);
        QCOMPARE(captured.columns, 4);
        QCOMPARE(captured.cells, t.cells);
        QCOMPARE(captured.columnNames, t.columnNames);
        QCOMPARE(captured.format.rowHeights, t.format.rowHeights);
        QVERIFY(captured.print == t.print);
    }

    // spanAt returns the span covering a cell, or null. CellSpan{2, 2, 2, 3} covers rows 2 to 3
    // and columns 2 to 4: (3,4) lies inside, while (4,2), (2,5) and (1,3) lie just outside.
    void spanAt()
    {
        SheetFormat f;
        f.spans = {CellSpan{2, 2, 2, 3}};
        QVERIFY(f.spanAt(2, 2));
        QVERIFY(f.spanAt(3, 4));
        QVERIFY(!f.spanAt(4, 2));
        QVERIFY(!f.spanAt(2, 5));
        QVERIFY(!f.spanAt(1, 3));
    }

    // shiftRows(row, count) moves the formats, heights and spans at or below row by count, and a
    // negative count removes rows. Inserting 2 rows at row 3 moves bold (3,2) to (5,2) and (5,1)
    // to (7,1), moves heights 3 and 5 to rows 5 and 7, and moves the span at row 6 to row 8, while
    // row 1 stays.
    void shiftRows()
    {
        SheetFormat f;
        f.cellRef(1, 1).bold = true;
        f.cellRef(3, 2).bold = true;
        f.cellRef(5, 1).bold = true;
        f.rowHeights = {{1, 100}, {3, 300}, {5, 500}};
        f.spans = {CellSpan{1, 1, 1, 3}, CellSpan{3, 1, 3, 1}, CellSpan{6, 1, 1, 2}};

        SheetFormat inserted = f;
        inserted.shiftRows(3, 2);
        QVERIFY(inserted.cell(1, 1).bold);
        QVERIFY(!inserted.cell(3, 2).bold);
        QVERIFY(inserted.cell(5, 2).bold);
        QVERIFY(inserted.cell(7, 1).bold);
        QCOMPARE(inserted.rowHeights, (QMap<int, int>{{1, 100}, {5, 300}, {7, 500}}));
        QCOMPARE(inserted.spans, (QVector<CellSpan>{{1, 1, 1, 3}, {5, 1, 3, 1}, {8, 1, 1, 2}}));

        // Inserting inside a merged area widens it.
        SheetFormat widened = f;
        // Row 4 lies inside the span that starts at row 3 with 3 rows, so the span keeps its start
        // and grows to 4 rows.
        widened.shiftRows(4, 1);
        QCOMPARE(widened.spans[1], (CellSpan{3, 1, 4, 1}));

        // Removing rows 3 and 4 drops their formats and shrinks the area over them.
        SheetFormat removed = f;
        // Removing rows 3 and 4 makes old row 5 into row 3 (bold at (3,1), height 500) and old row
        // 6 into row 4. The span that started at row 3 no longer appears in the list.
        removed.shiftRows(3, -2);
        QVERIFY(removed.cell(1, 1).bold);
        QVERIFY(!removed.cell(3, 2).bold);
        QVERIFY(removed.cell(3, 1).bold);
        QCOMPARE(removed.rowHeights, (QMap<int, int>{{1, 100}, {3, 500}}));
        QCOMPARE(removed.spans, (QVector<CellSpan>{{1, 1, 1, 3}, {4, 1, 1, 2}}));
    }

    // Each row gives the sheet size, the print settings and the expected page count. pageCount
    // always sets rangeFirst to 2. The first row has 25 rows at 10 per page, which gives 10, 10
    // and 5 rows: three pages.
    void pageCount_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rowsPerPage");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("oddEven");
        QTest::addColumn<int>("rangeKind");
        QTest::addColumn<int>("rangeLast");
        QTest::addColumn<int>("pages");
        // Rows of 6 mm, columns of 25 mm, A4 within 23 mm margins: 251 mm by
        // 164 mm of paint area, so 41 rows and 6 columns fit upright, 27 rows
        // and 10 columns lying.
        QTest::newRow("rows per page") << 25 << 4 << 10 << 0 << 0 << 0 << 0 << 0 << 3;
        // 41 rows fit upright, so 60 rows print as 41 and 19 on two pages.
        QTest::newRow("portrait by height") << 60 << 4 << 0 << 0 << 0 << 0 << 0 << 0 << 2;
        // 27 rows fit lying down, so 60 rows print as 27, 27 and 6 on three pages.
        QTest::newRow("landscape by height") << 60 << 4 << 0 << 1 << 0 << 0 << 0 << 0 << 3;
        // A rowsPerPage above what the paper holds is capped at 41, so the result matches the
        // upright case.
        QTest::newRow("rows per page beyond the paper") << 60 << 4 << 60 << 0 << 0 << 0 << 0 << 0 << 2;
        // Zoom 50 halves the rows to 3 mm, so all 60 rows take 180 mm and fit on one page.
        QTest::newRow("half size") << 60 << 4 << 0 << 0 << 50 << 0 << 0 << 0 << 1;
        // 14 columns at 6 per page need three pages side by side, each holding all 30 rows.
        QTest::newRow("wide sheet continues to the right") << 30 << 14 << 0 << 0 << 0 << 0 << 0 << 0 << 3;
        // Zoom -1 scales the 350 mm of columns to the paint width, so everything fits on one page.
        QTest::newRow("wide sheet fitted to the width") << 30 << 14 << 0 << 0 << -1 << 0 << 0 << 0 << 1;
        // Lying down, 10 columns fit and the sheet has 14, so zoom -2 shrinks it to one page.
        QTest::newRow("shrink only when wider") << 30 << 14 << 0 << 1 << -2 << 0 << 0 << 0 << 1;
        // 25 rows at 5 per page make five pages. Odd pages keeps pages 1, 3 and 5, and the next
        // row keeps pages 2 and 4.
        QTest::newRow("odd pages") << 25 << 4 << 5 << 0 << 0 << 1 << 0 << 0 << 3;
        QTest::newRow("even pages") << 25 << 4 << 5 << 0 << 0 << 2 << 0 << 0 << 2;
        // rangeKind 1 selects pages, so pages 2 to 3 of five are printed.
        QTest::newRow("page range 2 to 3") << 25 << 4 << 5 << 0 << 0 << 0 << 1 << 3 << 2;
        // rangeKind 2 selects rows. Rows 2 to 12 are 11 rows, printed 5, 5 and 1.
        QTest::newRow("row range 2 to 12") << 25 << 4 << 5 << 0 << 0 << 0 << 2 << 12 << 3;
        // A sheet with no rows still produces one page.
        QTest::newRow("empty sheet") << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 1;
    }

    // Writes each row's number into column 1 and checks both the painter's count and the count
    // printToPdf returns against the expected pages.
    void pageCount()
    {
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(int, rowsPerPage);
        QFETCH(int, orientation);
        QFETCH(int, zoom);
        QFETCH(int, oddEven);
        QFETCH(int, rangeKind);
        QFETCH(int, rangeLast);
        QFETCH(int, pages);
        QObject owner;
        DataSource *source = sheet(rows, columns, &owner);
        for (int r = 1; r <= rows; ++r)
            source->setCell(r, 1, QString::number(r));
        PrintSettings &p = source->printSettings();
        p.rowsPerPage = rowsPerPage;
        p.orientation = orientation;
        p.zoom = zoom;
        p.oddEvenPages = oddEven;
        p.rangeKind = rangeKind;
        p.rangeFirst = 2;
        p.rangeLast = rangeLast;
        QCOMPARE(pdfPages(*source), pages);
        QCOMPARE(printToPdf(*source, m_dir.filePath(QStringLiteral("count.pdf"))), pages);
    }

    void rowsNeverSplit()
    {
        // Rows of 100 mm: two fit on a page of 251 mm, the third goes over.
        QObject owner;
        DataSource *source = sheet(5, 2, &owner);
        // 1000 here stands for the 100 mm in the comment above, so sizes are in tenths of a
        // millimetre. Five rows at two per page print as 2, 2 and 1.
        source->format().defaultRowHeight = 1000;
        QCOMPARE(pdfPages(*source), 3);
        // A row taller than the paper takes a page of its own.
        source->format().rowHeights.insert(2, 4000);
        // Row 2 becomes 400 mm. The pages are row 1 alone, then row 2 alone, then rows 3 and 4,
        // then row 5.
        QCOMPARE(pdfPages(*source), 4);
    }

    // 12 rows at 5 per page print as 5, 5 and 2. The repeated copies of row 12 fill the last
    // page's free slots, so the page count stays at 3.
    void repeatLastRowFillsTheLastPage()
    {
        QObject owner;
        DataSource *source = sheet(12, 2, &owner);
        source->setCell(12, 1, QStringLiteral("末行"));
        source->printSettings().rowsPerPage = 5;
        source->printSettings().repeatLastRow = 1;
        QCOMPARE(pdfPages(*source), 3);
        const QString pdf = m_dir.filePath(QStringLiteral("repeat.pdf"));
        QCOMPARE(printToPdf(*source, pdf), 3);
        // Without pdftotext the text check is skipped, after the page counts have already been
        // checked.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        // Rows 11 and 12 on the last page, then three copies of row 12.
        QCOMPARE(flatPdfText(pdf).count(QStringLiteral("末行")), 4);
    }

    // printToPdf returns 0 when the file cannot be created. ignoreMessage with a match-all pattern
    // accepts any warning text, and Qt Test also fails the test if no warning is logged.
    void pdfIntoMissingFolderFails()
    {
        QObject owner;
        DataSource *source = sheet(2, 2, &owner);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".*")));
        QCOMPARE(printToPdf(*source, m_dir.filePath(QStringLiteral("no/such/folder/x.pdf"))), 0);
    }

    // Every name from tables::reportTemplateNames needs an entry here giving its minimum rows,
    // minimum columns and page count, and a name without an entry fails. Every entry here expects
    // one page.
    void shippedTemplatesRender_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("minRows");
        QTest::addColumn<int>("minColumns");
        QTest::addColumn<int>("pages"); // 0: any number
        const QHash<QString, QList<int>> shapes{
            {QStringLiteral("lib\\生产单模板.grd"), {32, 8, 1}},   {QStringLiteral("lib\\领料单模板.grd"), {25, 8, 1}},
            {QStringLiteral("lib\\制备工艺报表.grd"), {4, 3, 1}},  {QStringLiteral("lib\\技术指标报表.grd"), {4, 3, 1}},
            {QStringLiteral("lib\\原料配方成本模板.grd"), {9, 9, 1}}, {QStringLiteral("lib\\原料配方模板.grd"), {9, 8, 1}},
            {QStringLiteral("lib\\统计表模板.grd"), {7, 5, 1}},    {QStringLiteral("lib\\库存表.grd"), {1, 10, 1}},
        };
        for (const QString &name : tables::reportTemplateNames()) {
            QVERIFY2(shapes.contains(name), qPrintable(name));
            const QList<int> s = shapes.value(name);
            QTest::newRow(qPrintable(name)) << name << s[0] << s[1] << s[2];
        }
    }

    // Loads each shipped template into an empty sheet, checks it is at least the listed size,
    // prints it to a PDF and requires the file to be larger than 1000 bytes.
    void shippedTemplatesRender()
    {
        QFETCH(QString, name);
        QFETCH(int, minRows);
        QFETCH(int, minColumns);
        QFETCH(int, pages);
        QObject owner;
        DataSource *source = sheet(0, 0, &owner);
        QVERIFY(source->loadTemplate(name));
        QVERIFY(source->rows() >= minRows);
        QVERIFY(source->columns() >= minColumns);
        // The PDF is named after the part of the template name after the last backslash, without
        // the .grd suffix.
        const QString pdf = m_dir.filePath(QFileInfo(name.section(QLatin1Char('\\'), -1)).completeBaseName() + QStringLiteral(".pdf"));
        const int printed = printToPdf(*source, pdf);
        QVERIFY(printed >= 1);
        if (pages)
            QCOMPARE(printed, pages);
        QVERIFY(QFileInfo(pdf).size() > 1000);
    }

    // Checks that the cell map in ordercells matches the shipped production order template. The
    // sheet must have the same size, and each written cell must be unmerged or the top-left cell
    // of its span.
    void productionOrderCells()
    {
        QObject owner;
        DataSource *source = sheet(0, 0, &owner);
        QVERIFY(source->loadTemplate(QStringLiteral("lib\\生产单模板.grd")));
        namespace cells = ordercells;
        QCOMPARE(source->rows(), cells::rows);
        QCOMPARE(source->columns(), cells::columns);
        // Every cell the order writes is the first cell of its merged area, so it shows.
        const SheetCell written[] = {cells::serial, cells::orderNumber, cells::customer, cells::contact,
                                     cells::formulaCode, cells::supplyDate, cells::formulaName, cells::quantity,
                                     cells::perBarrel, cells::total, cells::specification, cells::process,
                                     cells::operatorName, cells::checkedBy, cells::orderDate};
        for (const SheetCell &cell : written) {
            const CellSpan *span = source->format().spanAt(cell.row, cell.column);
            QVERIFY2(!span || (span->row == cell.row && span->column == cell.column),
                     qPrintable(QStringLiteral("(%1,%2)").arg(cell.row).arg(cell.column)));
        }
        // The line rows must end exactly where the footer row begins, with no gap or overlap.
        QCOMPARE(cells::lines.lineRows, 17);
        QCOMPARE(cells::lines.firstLineRow + cells::lines.lineRows, cells::lines.footerRow);
        for (int k = 1; k <= cells::lines.lineRows; ++k) {
            // lineCell counts lines from 1. The line cells must ship empty.
            QVERIFY(cellText(*source, lineCell(cells::lines, k, cells::nameColumn)).isEmpty());
            QVERIFY(cellText(*source, lineCell(cells::lines, k, cells::amountColumn)).isEmpty());
            // Line k sits on row firstLineRow - 1 + k, and its amount cell must not be merged.
            QVERIFY(!source->format().spanAt(cells::lines.firstLineRow - 1 + k, cells::amountColumn));
        }
        // The query reprint writes the formula name into a cell a merged label hides.
        const CellSpan *hidden = source->format().spanAt(cells::reprintFormulaName.row, cells::reprintFormulaName.column);
        // The span covering this cell starts in an earlier column, so the cell lies inside a
        // merged area rather than at its start.
        QVERIFY(hidden && hidden->column < cells::reprintFormulaName.column);
    }

    // Runs the same cell checks on the picking list. It also checks its print settings: upright,
    // zoom -1, and rowsPerPage equal to the sheet's row count.
    void pickingListCells()
    {
        QObject owner;
        DataSource *source = sheet(0, 0, &owner);
        QVERIFY(source->loadTemplate(QStringLiteral("lib\\领料单模板.grd")));
        namespace cells = pickingcells;
        QCOMPARE(source->rows(), cells::rows);
        QCOMPARE(source->columns(), cells::columns);
        const SheetCell written[] = {cells::customer, cells::formulaCode, cells::supplyDate, cells::formulaName,
                                     cells::process, cells::specification, cells::quantity, cells::pickingDate};
        for (const SheetCell &cell : written) {
            const CellSpan *span = source->format().spanAt(cell.row, cell.column);
            QVERIFY(!span || (span->row == cell.row && span->column == cell.column));
        }
        QCOMPARE(cells::lines.firstLineRow + cells::lines.lineRows, cells::lines.footerRow);
        for (int k = 1; k <= cells::lines.lineRows; ++k)
            for (int c : {cells::nameColumn, cells::codeColumn, cells::amountColumn})
                QVERIFY(!source->format().spanAt(cells::lines.firstLineRow - 1 + k, c));
        const PrintSettings &p = source->printSettings();
        QCOMPARE(p.orientation, 0);
        QCOMPARE(p.rowsPerPage, source->rows());
        QCOMPARE(p.zoom, -1);
    }

    // Fills the production order the way an order is written and requires it to print on one page.
    // When pdftotext exists, it also checks that written values, template labels and a phrase from
    // the middle of the long process text all appear in the PDF.
    void filledProductionOrderPrints()
    {
        QObject owner;
        DataSource *source = sheet(0, 0, &owner);
        QVERIFY(source->loadTemplate(QStringLiteral("lib\\生产单模板.grd")));
        auto put = [source](SheetCell cell, const QString &text) { source->setCell(cell.row, cell.column, text); };
        put(ordercells::serial, QStringLiteral("流水号：SCD-20260305000001"));
        put(ordercells::customer, QStringLiteral("东方化工厂"));
        put(ordercells::formulaCode, QStringLiteral("HG-107"));
        put(ordercells::supplyDate, QStringLiteral("2026年3月5日"));
        put(ordercells::formulaName, QStringLiteral("水性丙烯酸底漆"));
        put(ordercells::quantity, QStringLiteral("2345.68公斤"));
        put(ordercells::perBarrel, QStringLiteral("25"));
        const QStringList materials{QStringLiteral("钛白粉"), QStringLiteral("丙烯酸乳液"), QStringLiteral("去离子水")};
        for (int k = 1; k <= materials.size(); ++k) {
            put(lineCell(ordercells::lines, k, ordercells::nameColumn), materials[k - 1]);
            // Line k gets 100 * k + 0.25, so the third line holds 300.25, which the text check
            // below looks for.
            put(lineCell(ordercells::lines, k, ordercells::amountColumn), QString::number(100 * k + 0.25));
        }
        put(ordercells::total, QStringLiteral("2345.68公斤"));
        put(ordercells::specification, QStringLiteral("固含量 50%±1%，粘度 80-100 KU，细度不大于 30 微米。"));
        put(ordercells::process, QStringLiteral("先加水和分散剂，低速搅拌后加入钛白粉，高速分散二十分钟，再加乳液调漆。"));
        put(ordercells::operatorName, QStringLiteral("张三"));
        put(ordercells::orderDate, QStringLiteral("2026 年 3 月 5 日 "));

        const QString pdf = m_dir.filePath(QStringLiteral("filled-order.pdf"));
        QCOMPARE(printToPdf(*source, pdf), 1);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        const QString flat = flatPdfText(pdf);
        for (const QString &expected : {QStringLiteral("SCD-20260305000001"), QStringLiteral("东方化工厂"),
                                         QStringLiteral("HG-107"), QStringLiteral("水性丙烯酸底漆"),
                                         QStringLiteral("钛白粉"), QStringLiteral("300.25"), QStringLiteral("张三"),
                                         QStringLiteral("生产单"), QStringLiteral("技术指标"),
                                         QStringLiteral("高速分散二十分钟")})
            QVERIFY2(flat.contains(expected), qPrintable(expected + QStringLiteral(" missing in: ") + flat));
    }

    // With pageNumberPosition 1 the page numbers are printed. firstPageNumber 7 makes the three
    // pages read 7, 8 and 9, so 10 must not appear.
    void pageNumbers()
    {
        QObject owner;
        DataSource *source = sheet(12, 2, &owner);
        source->printSettings().rowsPerPage = 5;
        source->printSettings().pageNumberPosition = 1;
        source->printSettings().firstPageNumber = 7;
        const QString pdf = m_dir.filePath(QStringLiteral("numbers.pdf"));
        QCOMPARE(printToPdf(*source, pdf), 3);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        const QString text = flatPdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("第7页")));
        QVERIFY(text.contains(QStringLiteral("第9页")));
        QVERIFY(!text.contains(QStringLiteral("第10页")));
    }

    // printPreview opens a modal dialog and returns only after it closes. A 20 ms timer, started
    // before the call, runs inside the dialog's event loop, reads the preview widget's page count
    // and closes the dialog. shownPages stays -1 if no preview widget is found.
    void previewShowsThePages()
    {
        QObject owner;
        DataSource *source = sheet(25, 3, &owner);
        source->printSettings().rowsPerPage = 10;
        int shownPages = -1;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            if (auto *view = dialog->findChild<QPrintPreviewWidget *>())
                shownPages = view->pageCount();
            dialog->close();
        });
        poll.start();
        printPreview(*source);
        QCOMPARE(shownPages, 3);
    }

private:
    // Lives as long as the test object, so files written by earlier tests stay available to later
    // ones, and QTemporaryDir removes the folder at the end.
    QTemporaryDir m_dir;
};

// QTEST_MAIN creates the application object and runs the slots in order. The preview test needs a
// widget application for its dialog.
QTEST_MAIN(TestSheet)
#include "tst_sheet.moc"
