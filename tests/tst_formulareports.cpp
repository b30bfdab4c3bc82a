// The four formula reports of the main window: the option boxes' rules, the
// choice of report, and each report printed to PDF after a real calculation.
#include "data/reportcells.h"
#include "formulas/formulareports.h"
#include "formulas/formularows.h"
#include "platform/core/sheetpainter.h"
#include "platform/gui/sheetprinter.h"
#include "productionsupport.h"
#include "testsupport.h"
#include "workbenchfixture.h"
#include <QLabel>
#include <QPushButton>

using namespace kv;
using namespace kvtest;

namespace {

namespace cells = materialreportcells;

// Stands in for the print preview: prints each previewed sheet to PDF.
class PdfPreview {
public:
    // The constructor installs the preview responder and the destructor removes it, so previews
    // are caught only while the object is alive. It must therefore be created before 按钮1 is
    // clicked.
    explicit PdfPreview(const QString &pdf)
    {
        // The lambda captures this, which is why the destructor clears the responder before the
        // object is gone.
        setPreviewResponder([this, pdf](const DataSource &sheet) {
            ++count;
            rows = sheet.rows();
            rowsPerPage = sheet.printSettings().rowsPerPage;
            // The sheet is printed to the given PDF, and the page count printToPdf returns is
            // kept.
            pages = printToPdf(sheet, pdf);
            for (int c = 1; c <= sheet.columns(); ++c)
                firstLine.append(sheet.cell(cells::lines.firstLineRow, c));
            code = cellText(sheet, cells::formulaCode);
            loss = cellText(sheet, cells::loss);
            quantity = cellText(sheet, cells::quantity);
            totalCost = cellText(sheet, cells::totalCost);
        });
    }
    ~PdfPreview() { setPreviewResponder({}); }
    int count = 0, rows = 0, rowsPerPage = 0, pages = 0;
    QStringList firstLine;
    QString code, loss, quantity, totalCost;
};

// The expected report texts are Chinese, so each literal is read with fromUtf8.
QStringList utf8List(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *t : texts)
        list.append(QString::fromUtf8(t));
    return list;
}

// All whitespace is removed so that texts still match however pdftotext spaces or breaks them. For
// example, "200 kg" still matches "200kg".
QString squeezed(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// Options as the boxes show them: 原料, 工艺, 指标, 价格.
QString shownOptions(MainUnits &u)
{
    // For example, with 原料 and 价格 checked the result is "1001".
    QString s;
    for (QCheckBox *box : {u.选择框4, u.选择框6, u.选择框5, u.选择框7})
        s += box->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

} // namespace

class TestFormulaReports : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { startWorkbenchSession(); }

    // Clicks on the option boxes in order (原料 m, 工艺 p, 指标 s, 价格 c),
    // the boxes afterwards (原料 工艺 指标 价格) and the report chosen.
    void optionRules_data()
    {
        QTest::addColumn<QString>("clicks");
        QTest::addColumn<QString>("boxes");
        QTest::addColumn<int>("report");
        // The enum values are stored as ints because the data column is an int column.
        const int specification = int(formulas::ReportKind::Specification), process = int(formulas::ReportKind::Process),
                  cost = int(formulas::ReportKind::Cost), material = int(formulas::ReportKind::Material);
        // The window opens with only 原料 checked. "c" adds 价格 and keeps 原料, giving the cost report.
        // "cm" then unchecks 原料 and the cost report remains. "ccm" leaves nothing checked, and
        // chooseReport falls back to the material report.
        QTest::newRow("as opened") << "" << "1000" << material;
        QTest::newRow("price brings materials") << "c" << "1001" << cost;
        QTest::newRow("price then materials off") << "cm" << "0001" << cost;
        QTest::newRow("price on and off, materials off") << "ccm" << "0000" << material;
        QTest::newRow("specification stands alone") << "cs" << "0010" << specification;
        QTest::newRow("process stands alone") << "sp" << "0100" << process;
        QTest::newRow("materials clear the texts") << "pm" << "1000" << material;
        QTest::newRow("materials keep price") << "cmm" << "1001" << cost;
        QTest::newRow("price clears the texts") << "sc" << "1001" << cost;
        QTest::newRow("unchecking changes nothing else") << "ss" << "0000" << material;
        QTest::newRow("materials off alone") << "m" << "0000" << material;
    }
    void optionRules()
    {
        QFETCH(QString, clicks);
        QFETCH(QString, boxes);
        QFETCH(int, report);
        DataFolder folder;
        Main m;
        MainUnits &u = m.u();
        for (QChar c : clicks) {
            QCheckBox *box = c == QLatin1Char('m') ? u.选择框4 : c == QLatin1Char('p') ? u.选择框6
                           : c == QLatin1Char('s') ? u.选择框5 : u.选择框7;
            QVERIFY(clickUnit(box));
        }
        QCOMPARE(shownOptions(u), boxes);
        // chooseReport is fed from the final state of the boxes, so each row checks both the box
        // rules and the report choice.
        const formulas::ReportOptions options{u.选择框4->isChecked(), u.选择框6->isChecked(), u.选择框5->isChecked(),
                                              u.选择框7->isChecked()};
        QCOMPARE(int(formulas::chooseReport(options)), report);
    }

    // Clicking 按钮1 before 按钮10 has run a calculation gives an error box, and no preview happens.
    void refusedWithoutCalculation()
    {
        DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), threeMaterials);
        Main m;
        m.choose(QStringLiteral("PF-1"));
        PdfPreview preview(QDir(folder.path()).filePath(QStringLiteral("r.pdf")));
        MessageRecorder boxes;
        QVERIFY(clickUnit(m.u().按钮1));
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("还未进行计算！")});
        QCOMPARE(boxes.lastTitle(), QStringLiteral("错误"));
        QCOMPARE(preview.count, 0);
    }

    // One PDF per report after a real calculation: its page count and texts.
    void reportPdf_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("absent");
        // The material report shows no prices and no 元. The cost report shows 元 and the masked
        // code but neither the real prices nor the material code, because the grid was never
        // unlocked. The text reports show only their own text.
        QTest::newRow("material") << QString()
                                  << utf8List({"原料配方表", "PF-1", "2.50%", "200kg", "丙烯酸乳液", "钛白粉",
                                                 "去离子水", "金红石型", "审核"})
                                  << utf8List({"12.5", "18.6", "元"});
        QTest::newRow("cost") << QStringLiteral("价格")
                              << utf8List({"原料配方表", "PF-1", "2.50%", "200kg", "元", "丙烯酸乳液", "********"})
                              << utf8List({"12.5", "18.6", "YL-001"});
        QTest::newRow("specification") << QStringLiteral("指标")
                                       << utf8List({"原料配方表技术指标", "内墙乳胶漆指标"})
                                       << utf8List({"内墙乳胶漆工艺", "丙烯酸乳液"});
        QTest::newRow("process") << QStringLiteral("工艺")
                                 << utf8List({"原料配方表制备工艺", "内墙乳胶漆工艺"})
                                 << utf8List({"内墙乳胶漆指标", "丙烯酸乳液"});
    }
    void reportPdf()
    {
        QFETCH(QString, option);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, absent);
        DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), threeMaterials, QStringLiteral("内墙乳胶漆"));
        Main m;
        MainUnits &u = m.u();
        m.choose(QStringLiteral("PF-1"));
        u.编辑框10->setText(QStringLiteral("200"));
        u.编辑框7->setText(QStringLiteral("2.50"));
        QVERIFY(clickUnit(u.按钮10));
        QCOMPARE(u.标签13->text(), QStringLiteral("PF-1"));
        // Boxes are matched by accessibleName. An empty option clicks none, which leaves the
        // material report chosen.
        for (QCheckBox *box : {u.选择框6, u.选择框5, u.选择框7})
            if (box->accessibleName() == option)
                QVERIFY(clickUnit(box));

        const QString pdf = QDir(folder.path()).filePath(QStringLiteral("report.pdf"));
        PdfPreview preview(pdf);
        MessageRecorder boxes;
        QVERIFY(clickUnit(u.按钮1));
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(preview.count, 1);
        QCOMPARE(preview.pages, 1);
        // The whole sheet is one print range: rowsPerPage equals the sheet's row count.
        QCOMPARE(preview.rowsPerPage, preview.rows);
        QCOMPARE(u.数据源4->printSettings().orientation, 1);
        QCOMPARE(u.数据源4->printSettings().zoom, -1);
        QCOMPARE(u.数据源4->printSettings().leftMargin, 80);
        const QString title = pdfTitle(pdf);
        // The title is checked only when the PDF has one. The text checks below need pdftotext and
        // are skipped when it is missing.
        if (!title.isNull())
            QCOMPARE(title, QStringLiteral("原料配方表 PF-1")); // the report's name and the code
        const QString text = pdfText(pdf);
        if (text.isNull())
            QSKIP("pdftotext is not installed");
        for (const QString &t : texts)
            QVERIFY2(squeezed(text).contains(squeezed(t)), qPrintable(t + QStringLiteral(" in\n") + text));
        for (const QString &t : absent)
            QVERIFY2(!squeezed(text).contains(squeezed(t)), qPrintable(t + QStringLiteral(" in\n") + text));
    }

    // The amounts printed are the calculation's; the loss keeps its typed
    // form; the code, quantity and loss are the calculated ones even after
    // the code list emptied the code box and the boxes were typed over.
    void materialCellsAfterCalculation()
    {
        DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), threeMaterials);
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-2"), threeMaterials);
        Main m;
        MainUnits &u = m.u();
        m.choose(QStringLiteral("PF-1"));
        u.编辑框7->setText(QStringLiteral("2.50"));
        QVERIFY(clickUnit(u.按钮10));
        // The amount is read straight after the calculation, before the boxes are typed over.
        const QString amount = u.数据源3->cell(1, 4);
        u.编辑框7->setText(QStringLiteral("5"));
        u.编辑框10->setText(QStringLiteral("200"));
        // Opening the code list empties the code box. The report must still carry PF-1 and the
        // 2.50 loss from the calculation, not the 5 and 200 typed afterwards.
        u.配方组合框->showPopup(); // the list opens: the code box empties
        u.配方组合框->hidePopup();
        m.settle();
        QVERIFY(u.配方组合框->currentText().isEmpty());
        QVERIFY(clickUnit(u.选择框7));
        PdfPreview preview(QDir(folder.path()).filePath(QStringLiteral("r.pdf")));
        QVERIFY(clickUnit(u.按钮1));
        QCOMPARE(preview.code, QStringLiteral("PF-1"));
        QCOMPARE(preview.loss, QStringLiteral("2.50%"));
        QCOMPARE(preview.quantity, QStringLiteral("100kg"));
        // The calculation rounded the masked copy: its price mask reads 0.
        QCOMPARE(preview.firstLine.mid(0, 5), (QStringList{QStringLiteral("丙烯酸乳液"), QStringLiteral("0"),
                                                           QStringLiteral("40"), amount, QStringLiteral("********")}));
    }

    // A calculation, then the lock changed (l: lock box clicked), the
    // formula file opened with 原料 (o) or a material renamed in the grid
    // (r). Every figure is the calculation's (200 kg, 5 % loss); the price
    // and material code are real while the grid shows the formula's own
    // file with the calculated materials, masked otherwise; the total is
    // the calculation's own, which counted the masked prices as 0.
    void reportListsTheCalculatedRows_data()
    {
        QTest::addColumn<bool>("calculatedLocked");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("materialCode");
        QTest::addColumn<QString>("totalCost");
        const QString mask = formulas::codeMask();
        QTest::newRow("locked, unlocked") << true << "l" << "12.5" << "YL-001" << "0  元";
        QTest::newRow("locked, unlocked, 原料") << true << "lo" << "12.5" << "YL-001" << "0  元";
        QTest::newRow("locked, still locked") << true << "" << "0" << mask << "0  元";
        QTest::newRow("locked, unlocked, renamed") << true << "lr" << mask << mask << "0  元";
        QTest::newRow("unlocked, locked") << false << "l" << "0" << mask << "2027.97  元";
        QTest::newRow("unlocked, still unlocked") << false << "o" << "12.5" << "YL-001" << "2027.97  元";
    }
    void reportListsTheCalculatedRows()
    {
        QFETCH(bool, calculatedLocked);
        QFETCH(QString, steps);
        QFETCH(QString, price);
        QFETCH(QString, materialCode);
        QFETCH(QString, totalCost);
        DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), threeMaterials);
        Main m;
        MainUnits &u = m.u();
        m.choose(QStringLiteral("PF-1"));
        if (!calculatedLocked)
            m.unlock();
        u.编辑框10->setText(QStringLiteral("200"));
        u.编辑框7->setText(QStringLiteral("5"));
        QVERIFY(clickUnit(u.按钮10));
        // The amount is 200 kg × 1.05 for the 5% loss × 40% share = 84.
        QCOMPARE(u.数据源3->cell(1, 4), QStringLiteral("84"));
        for (QChar step : steps) {
            if (step == QLatin1Char('l'))
                m.click(u.选择框1);
            else if (step == QLatin1Char('o'))
                m.click(u.按钮13);
            else
                m.typeIntoCell(1, 1, QStringLiteral("Acrylic"));
        }
        // The lock box ends up checked exactly when the calculated lock state was not toggled by
        // an "l" step.
        QCOMPARE(u.选择框1->isChecked(), calculatedLocked == !steps.contains(QLatin1Char('l')));
        if (calculatedLocked && !u.选择框1->isChecked()) {
            // The grid shows the formula file with the amounts of an older batch.
            QCOMPARE(m.gridFile(), QStringLiteral("lib\\PF-1"));
            QCOMPARE(u.数据源3->cell(1, 4), QStringLiteral("4"));
        }
        QVERIFY(clickUnit(u.选择框7));
        PdfPreview preview(QDir(folder.path()).filePath(QStringLiteral("r.pdf")));
        QVERIFY(clickUnit(u.按钮1));
        QCOMPARE(preview.count, 1);
        QCOMPARE(preview.code, QStringLiteral("PF-1"));
        QCOMPARE(preview.quantity, QStringLiteral("200kg"));
        QCOMPARE(preview.loss, QStringLiteral("5%"));
        QCOMPARE(preview.totalCost, totalCost);
        QCOMPARE(preview.firstLine.mid(0, 6), (QStringList{QStringLiteral("丙烯酸乳液"), price, QStringLiteral("40"),
                                                           QStringLiteral("84"), materialCode, QStringLiteral("固含50%")}));
    }

    // More materials than the template's lines: the sheet grows before its
    // footer and every row prints; a page the list continues on starts with
    // the column headings, and the signatures stand with the last rows.
    void longFormulaKeepsEveryRow_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("40 materials") << 40;
        QTest::newRow("the lines just fill the first page") << 28;
        QTest::newRow("80 materials") << 80;
    }
    void longFormulaKeepsEveryRow()
    {
        QFETCH(int, count);
        DataFolder folder;
        const QString code = QStringLiteral("PF-%1").arg(count);
        writeFormula(code, materials(count));
        addCatalogRecord(QStringLiteral("我的配方"), code);
        Main m;
        MainUnits &u = m.u();
        m.choose(code);
        QVERIFY(clickUnit(u.按钮10));
        QVERIFY(u.标签19->text().startsWith(QString::number(count)));
        QVERIFY(clickUnit(u.选择框7));
        const QString pdf = QDir(folder.path()).filePath(QStringLiteral("long.pdf"));
        PdfPreview preview(pdf);
        QVERIFY(clickUnit(u.按钮1));
        // The sheet has the template's rows plus one per material beyond lineRows. qMax keeps the
        // template size when the materials fit.
        QCOMPARE(preview.rows, cells::rows + qMax(0, count - cells::lines.lineRows));
        QCOMPARE(preview.rowsPerPage, preview.rows);
        const DataSource &sheet = *u.数据源4;
        for (int k = 1; k <= count; ++k)
            QCOMPARE(cellText(sheet, lineCell(cells::lines, k, 1)), QStringLiteral("原料%1").arg(k));
        // The last row of the sheet starts with 制表：, so the footer comes after every material.
        QCOMPARE(sheet.cell(preview.rows, 1), QStringLiteral("制表："));
        QVERIFY(preview.pages > 1);
        const QString text = pdfText(pdf);
        if (text.isNull())
            QSKIP("pdftotext is not installed");
        // pdftotext separates pages with form feeds. Empty trailing pieces are dropped so the
        // count matches the printed pages.
        QStringList pages = text.split(QLatin1Char('\f'));
        while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        QCOMPARE(pages.size(), preview.pages);
        auto material = [](const QString &page, int k) {
            // The name must be followed by a space or a newline, so that 原料1 does not match inside
            // 原料10.
            return page.contains(QStringLiteral("原料%1 ").arg(k)) || page.contains(QStringLiteral("原料%1\n").arg(k));
        };
        for (int k = 1; k <= count; ++k)
            QVERIFY2(material(text, k), qPrintable(QString::number(k)));
        for (const QString &page : std::as_const(pages))
            QVERIFY2(page.contains(QStringLiteral("原料名称")), qPrintable(page));
        // 审核 appears exactly once, on the last page together with the last material.
        QCOMPARE(text.count(QStringLiteral("审核")), 1);
        QVERIFY2(pages.last().contains(QStringLiteral("审核")) && material(pages.last(), count),
                 qPrintable(pages.last()));
    }

    // A text of 60 lines, one of them longer than the box is wide: every line
    // prints once, over as many pages as it takes.
    void longTextPrintsEveryLine_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("field");
        QTest::newRow("specification") << QStringLiteral("指标") << 3;
        QTest::newRow("process") << QStringLiteral("工艺") << 4;
    }
    void longTextPrintsEveryLine()
    {
        QFETCH(QString, option);
        QFETCH(int, field);
        DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), threeMaterials);
        QStringList lines;
        for (int i = 1; i <= 60; ++i)
            lines << QStringLiteral("第%1行：粘度 800～1500 mPa·s").arg(i, 2, 10, QLatin1Char('0'));
        lines[29] += QStringLiteral("，低速搅拌后高速分散").repeated(20) + QStringLiteral("至此");
        {
            // The braces end the catalog's DataSource before Main is built.
            DataSource catalog(new DatabaseProvider(tables::formulaCatalog()));
            catalog.setCell(1, field, lines.join(QLatin1Char('\n')));
        }
        Main m;
        MainUnits &u = m.u();
        m.choose(QStringLiteral("PF-1"));
        QVERIFY(clickUnit(u.按钮10));
        for (QCheckBox *box : {u.选择框6, u.选择框5})
            if (box->accessibleName() == option)
                QVERIFY(clickUnit(box));
        const QString pdf = QDir(folder.path()).filePath(QStringLiteral("text.pdf"));
        PdfPreview preview(pdf);
        QVERIFY(clickUnit(u.按钮1));
        QVERIFY(preview.pages > 1);
        const QString text = pdfText(pdf);
        if (text.isNull())
            QSKIP("pdftotext is not installed");
        QCOMPARE(text.split(QLatin1Char('\f'), Qt::SkipEmptyParts).size(), preview.pages);
        const QString all = squeezed(text);
        for (const QString &line : std::as_const(lines))
            QVERIFY2(all.count(squeezed(line)) == 1, qPrintable(line));
    }

    void missingTemplate()
    {
        DataFolder folder;
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), threeMaterials);
        // Only the template is removed. The calculation still runs, and the report is refused with
        // an error box.
        QVERIFY(QFile::remove(QDir(folder.lib()).filePath(QStringLiteral("原料配方模板.grd"))));
        Main m;
        m.choose(QStringLiteral("PF-1"));
        QVERIFY(clickUnit(m.u().按钮10));
        PdfPreview preview(QDir(folder.path()).filePath(QStringLiteral("r.pdf")));
        MessageRecorder boxes;
        QVERIFY(clickUnit(m.u().按钮1));
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("找不到表格模板!")});
        QCOMPARE(boxes.lastTitle(), QStringLiteral("错误"));
        QCOMPARE(preview.count, 0);
    }

    // No catalogue record with the code: the template's own text stays.
    void textReportWithoutRecord()
    {
        DataFolder folder;
        DataSource sheet(new GenericProvider);
        QVERIFY(sheet.loadTemplate(formulas::reportTemplate(formulas::ReportKind::Process)));
        const QString before = cellText(sheet, textreportcells::text);
        DataSource catalog(new DatabaseProvider(tables::formulaCatalog()));
        // With no catalogue record for the code, filling returns 0, and the template's title and
        // text stay as they were.
        QCOMPARE(formulas::fillProcessReport(sheet, QString(), catalog, QStringLiteral("none")), 0);
        QCOMPARE(cellText(sheet, textreportcells::title), QStringLiteral("制备工艺"));
        QCOMPARE(cellText(sheet, textreportcells::text), before);
    }
};

QTEST_MAIN(TestFormulaReports)
#include "tst_formulareports.moc"
