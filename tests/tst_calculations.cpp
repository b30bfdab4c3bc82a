// The formula rows without a window: the three calculations in single
// precision, the rounding of cells, the row operations and the masked copy.
#include "formulas/calculations.h"
#include "formulas/formularows.h"
#include "platform/core/datasource.h"

#include <QtTest>
#include <cmath>

using namespace Qt::StringLiterals;

using namespace kv;
using namespace kv::formulas;

namespace {

// A formula of in-memory rows; each row lists columns from 1 on.
std::unique_ptr<DataSource> rowsOf(const QList<QStringList> &rows)
{
    // The provider gets one grid row per list entry and always ten columns, however many cells a
    // row lists. List index r becomes row r + 1 and cell index c becomes column c + 1, so a list
    // cell at position 0 lands in column 1. Cells a row does not list stay unset.
    auto *provider = new GenericProvider;
    provider->resize(int(rows.size()), 10);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            provider->setCell(r + 1, c + 1, rows[r][c]);
    return std::make_unique<DataSource>(provider);
}

// Reads rows 1 through rows() inclusive, so the list holds exactly one text per row, in row order.
// Each test can then compare a whole column in a single QCOMPARE.
QStringList column(const DataSource &rows, int c)
{
    QStringList texts;
    for (int r = 1; r <= rows.rows(); ++r)
        texts.append(rows.cell(r, c));
    return texts;
}

// Rows given as "name:value" for one column; "" names an unnamed row.
QList<QStringList> rowsWith(int c, const QStringList &cells)
{
    // Every row gets ten cells. Column 1 gets the text before the first colon and column c gets
    // everything after it, so ":3" gives an empty name and "3". A cell with no colon gives an
    // empty value. Passing c = 1 would overwrite the name.
    QList<QStringList> rows;
    for (const QString &cell : cells) {
        QStringList row(10);
        row[0] = cell.section(QLatin1Char(':'), 0, 0);
        row[c - 1] = cell.section(QLatin1Char(':'), 1);
        rows.append(row);
    }
    return rows;
}

} // namespace

class TestCalculations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Shares are each part's fraction of the sum of all parts, times 100. Example: 1 and 2 give
    // 1/3 and 2/3, printed as 33.3333 and 66.6667, six significant digits. In the last row, 1.23 /
    // 2.23 × 100 = 55.1569…, printed as 55.157.
    void convert_data()
    {
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QStringList>("shares");
        QTest::newRow("30/20/50") << QStringList{u"a:30"_s, u"b:20"_s, u"c:50"_s} << QStringList{u"30"_s, u"20"_s, u"50"_s};
        QTest::newRow("1/2") << QStringList{u"a:1"_s, u"b:2"_s} << QStringList{u"33.3333"_s, u"66.6667"_s};
        // Unnamed rows count in the sum and get a share too.
        QTest::newRow("unnamed rows count") << QStringList{u"a:1"_s, u":3"_s, u":"_s} << QStringList{u"25"_s, u"75"_s, u"0"_s};
        QTest::newRow("rounded parts") << QStringList{u"a:1.23"_s, u"b:1"_s} << QStringList{u"55.157"_s, u"44.843"_s};
    }
    void convert()
    {
        QFETCH(QStringList, parts);
        QFETCH(QStringList, shares);
        // The parts go into the Amount column and the results are read from the Share column.
        auto rows = rowsOf(rowsWith(Amount, parts));
        QCOMPARE(convertPartsToShares(*rows), ConvertResult::Converted);
        QCOMPARE(column(*rows, Share), shares);
    }

    // Parts of 0 and an empty part sum to zero. The call then reports ZeroParts and writes
    // nothing: the 40 preset in row 1 survives and row 2 stays empty. A source with no rows
    // reports NoRows instead.
    void convertWithoutParts()
    {
        auto rows = rowsOf(rowsWith(Amount, {u"a:0"_s, u"b:"_s}));
        rows->setCell(1, Share, QStringLiteral("40"));
        QCOMPARE(convertPartsToShares(*rows), ConvertResult::ZeroParts);
        QCOMPARE(column(*rows, Share), (QStringList{u"40"_s, u""_s}));
        auto none = rowsOf({});
        QCOMPARE(convertPartsToShares(*none), ConvertResult::NoRows);
    }

    // Only rows with a name are rescaled, so that their shares total 100; rows with an empty name
    // keep their value. The last argument is the number of decimal places kept.
    void balance_data()
    {
        QTest::addColumn<int>("places");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        // 30 / 60 × 100 gives 50 for each named row, while the unnamed 40 is left as it stands.
        QTest::newRow("30/30 beside unnamed 40") << 2 << QStringList{u"a:30"_s, u"b:30"_s, u":40"_s} << QStringList{u"50"_s, u"50"_s, u"40"_s};
        // 1/3 × 100 is 33.333…, which two places cut to 33.33, so the three named rows total 99.99
        // rather than exactly 100.
        QTest::newRow("three shares of 1") << 2 << QStringList{u"a:1"_s, u"b:1"_s, u"c:1"_s} << QStringList{u"33.33"_s, u"33.33"_s, u"33.33"_s};
        QTest::newRow("no named rows") << 2 << QStringList{u":30"_s, u":30"_s} << QStringList{u"30"_s, u"30"_s};
        // The named shares total zero, and every row is expected back unchanged, including the
        // unnamed 7.
        QTest::newRow("named shares sum to zero") << 2 << QStringList{u"a:5"_s, u"b:-5"_s, u":7"_s} << QStringList{u"5"_s, u"-5"_s, u"7"_s};
        // A name made only of a blank still counts as named: 1 and 3 become 25 and 75, with no
        // decimals.
        QTest::newRow("a name of blanks counts") << 0 << QStringList{u" :1"_s, u"b:3"_s} << QStringList{u"25"_s, u"75"_s};
    }
    void balance()
    {
        QFETCH(int, places);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        auto rows = rowsOf(rowsWith(Share, before));
        balanceShares(*rows, places);
        QCOMPARE(column(*rows, Share), after);
    }

    // Sums from 99.9f to 100.1f, both ends included, are accepted. std::nextafter gives the float
    // one step outside each end, and both of those are refused, so the window has no margin beyond
    // the two float endpoints.
    void shareSumWindow_data()
    {
        QTest::addColumn<float>("sum");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("exactly 99.9") << 99.9f << true;
        QTest::newRow("exactly 100.1") << 100.1f << true;
        QTest::newRow("100") << 100.0f << true;
        QTest::newRow("99.8999939") << std::nextafter(99.9f, 0.0f) << false;
        QTest::newRow("100.100006") << std::nextafter(100.1f, 200.0f) << false;
        QTest::newRow("no rows") << 0.0f << false;
    }
    void shareSumWindow()
    {
        QFETCH(float, sum);
        QFETCH(bool, accepted);
        QCOMPARE(shareSumAccepted(sum), accepted);
    }

    // The sum of the texts lands on the same single-precision values.
    void shareSumOfTexts_data()
    {
        QTest::addColumn<QStringList>("shares");
        QTest::addColumn<float>("sum");
        QTest::newRow("99.9") << QStringList{u"a:99.9"_s} << 99.9f;
        // The text "99.8999939" reads back as the float one step below 99.9f, so a column holding
        // it falls just outside the window tested above.
        QTest::newRow("99.8999939") << QStringList{u"a:99.8999939"_s} << std::nextafter(99.9f, 0.0f);
        QTest::newRow("100.100006") << QStringList{u"a:100.100006"_s} << std::nextafter(100.1f, 200.0f);
        // With false as the last argument the unnamed row's 40 is still summed, giving 100.
        QTest::newRow("unnamed rows count") << QStringList{u"a:60"_s, u":40"_s} << 100.0f;
    }
    void shareSumOfTexts()
    {
        QFETCH(QStringList, shares);
        QFETCH(float, sum);
        auto rows = rowsOf(rowsWith(Share, shares));
        QCOMPARE(columnSum(*rows, Share, false), sum);
    }

    // Each row holds a name, a cost factor in column 2, a share in column 3 and an optional prior
    // amount in column 4. Cost is the sum of column 2 × amount over named rows. Example: 3 × 102 =
    // 306. With quantity 100, a 100% share and loss 2, the amount is 102. Weight is the sum of the
    // amounts and count is the number of named rows.
    void amounts_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<float>("quantity");
        QTest::addColumn<float>("loss");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<float>("cost");
        QTest::addColumn<float>("weight");
        QTest::addColumn<int>("count");
        QTest::newRow("100 with loss 2") << QList<QStringList>{{u"a"_s, u"3"_s, u"100"_s}} << 100.0f << 2.0f
                                         << QStringList{u"102"_s} << 306.0f << 102.0f << 1;
        // 1·33 + 2·33 + 0·33 gives a cost of 99, and the weight is also 99, because shares of 33
        // each leave 1 of the quantity unassigned.
        QTest::newRow("33/33/33") << QList<QStringList>{{u"a"_s, u"1"_s, u"33"_s}, {u"b"_s, u"2"_s, u"33"_s}, {u"c"_s, u"0"_s, u"33"_s}}
                                  << 100.0f << 0.0f << QStringList{u"33"_s, u"33"_s, u"33"_s} << 99.0f << 99.0f << 3;
        // The named row's old 7 becomes 50% of 10, that is 5. The unnamed row keeps its own 9 and
        // is left out of the cost, weight and count.
        QTest::newRow("unnamed row kept") << QList<QStringList>{{u"a"_s, u"2"_s, u"50"_s, u"7"_s}, {u""_s, u"5"_s, u"50"_s, u"9"_s}}
                                          << 10.0f << 0.0f << QStringList{u"5"_s, u"9"_s} << 10.0f << 5.0f << 1;
        // With zero quantity the named row's amount is overwritten with 0, and the row still
        // counts once.
        QTest::newRow("no quantity") << QList<QStringList>{{u"a"_s, u"2"_s, u"100"_s, u"7"_s}} << 0.0f << 0.0f
                                     << QStringList{u"0"_s} << 0.0f << 0.0f << 1;
    }
    void amounts()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(float, quantity);
        QFETCH(float, loss);
        QFETCH(QStringList, amounts);
        QFETCH(float, cost);
        QFETCH(float, weight);
        QFETCH(int, count);
        auto source = rowsOf(rows);
        const ProductionTotals totals = calculateAmounts(*source, quantity, loss);
        QCOMPARE(column(*source, Amount), amounts);
        QCOMPARE(totals.cost, cost);
        QCOMPARE(totals.weight, weight);
        QCOMPARE(totals.count, count);
    }

    // Halves round away from zero (12.345 becomes 12.35). Trailing zeros are dropped. Empty text
    // and a mask of asterisks both become 0. Full-width digits are read as ordinary digits.
    void roundCell_data()
    {
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("12.345") << 2 << "12.345" << "12.35";
        QTest::newRow("2.50") << 2 << "2.50" << "2.5";
        QTest::newRow("empty") << 2 << "" << "0";
        QTest::newRow("mask") << 2 << "********" << "0";
        QTest::newRow("no places") << 0 << "33.4" << "33";
        QTest::newRow("full-width") << 2 << QStringLiteral("１２.５") << "12.5";
    }
    void roundCell()
    {
        QFETCH(int, places);
        QFETCH(QString, before);
        QFETCH(QString, after);
        // The text lands in column 2, so this test passes only while UnitPrice names that column.
        auto rows = rowsOf({{u"a"_s, before}});
        formulas::roundCell(*rows, 1, UnitPrice, places);
        QCOMPARE(rows->cell(1, UnitPrice), after);
    }

    // The second row is empty, so its columns 2–4 become "0" while its column 5 stays empty. This
    // shows that the rounding writes only columns 2 to 4, and that column 1 is left alone.
    void roundAllCellsTouchesColumnsTwoToFour()
    {
        auto rows = rowsOf({{u"a"_s, u"1.234"_s, u"2.345"_s, u"3.456"_s, u"4.567"_s}, {}});
        roundAllCells(*rows, 2);
        QCOMPARE(rows->cell(1, 1), QStringLiteral("a"));
        QCOMPARE(column(*rows, 2), (QStringList{u"1.23"_s, u"0"_s}));
        QCOMPARE(column(*rows, 3), (QStringList{u"2.35"_s, u"0"_s}));
        QCOMPARE(column(*rows, 4), (QStringList{u"3.46"_s, u"0"_s}));
        QCOMPARE(column(*rows, 5), (QStringList{u"4.567"_s, u""_s}));
    }

    void insertBlankRow_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("at");
        QTest::addColumn<QStringList>("names");
        // Inserting at 3 puts the blank row at position 3 and pushes old rows 3 to 5 down by one.
        QTest::newRow("row 3 of five") << 5 << 3 << QStringList{u"1"_s, u"2"_s, u""_s, u"3"_s, u"4"_s, u"5"_s};
        QTest::newRow("row 1") << 2 << 1 << QStringList{u""_s, u"1"_s, u"2"_s};
        QTest::newRow("last row") << 2 << 2 << QStringList{u"1"_s, u""_s, u"2"_s};
        // On an empty grid, position 0 still yields one blank row.
        QTest::newRow("empty grid") << 0 << 0 << QStringList{u""_s};
    }
    void insertBlankRow()
    {
        QFETCH(int, rows);
        QFETCH(int, at);
        QFETCH(QStringList, names);
        QList<QStringList> content;
        // Each row carries its number as the name, "p" plus the number in column 2 and "x" plus
        // the number in column 10. The loop below can then tell whether whole rows moved, not just
        // the names.
        for (int r = 1; r <= rows; ++r)
            content.append(QStringList{QString::number(r), QStringLiteral("p%1").arg(r), {}, {}, {}, {}, {}, {}, {}, QStringLiteral("x%1").arg(r)});
        auto source = rowsOf(content);
        formulas::insertBlankRow(*source, at);
        QCOMPARE(column(*source, 1), names);
        for (int r = 1; r <= source->rows(); ++r) {
            const QString name = source->cell(r, 1);
            // Every column moves with the row.
            QCOMPARE(source->cell(r, 2), name.isEmpty() ? QString() : QStringLiteral("p") + name);
            QCOMPARE(source->cell(r, 10), name.isEmpty() ? QString() : QStringLiteral("x") + name);
        }
    }

    void swapRowsSwapsEveryColumn()
    {
        // Row 2 lists only two cells. After the swap, row 1 must therefore show an empty column 10
        // and row 2 the old "9", which proves that cells beyond the shorter row are exchanged too.
        auto rows = rowsOf({{u"a"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s}, {u"b"_s, u"x"_s}});
        swapRows(*rows, 1, 2);
        QCOMPARE(rows->cell(1, 1), QStringLiteral("b"));
        QCOMPARE(rows->cell(1, 10), QString());
        QCOMPARE(rows->cell(2, 10), QStringLiteral("9"));
        QCOMPARE(rows->cell(2, 2), QStringLiteral("1"));
    }

    void maskedCopy_data()
    {
        // The same checks run once with each of the two masks for column 2.
        QTest::addColumn<QString>("priceMask");
        QTest::newRow("choice") << priceMaskOnChoice();
        QTest::newRow("lock") << priceMaskOnLock();
    }
    void maskedCopy()
    {
        QFETCH(QString, priceMask);
        auto source = rowsOf({{u"a"_s, u"3"_s, u"40"_s, u"2"_s, u"A-1"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s, u"10"_s}, {u"b"_s, u"4"_s, u"60"_s}});
        // The copy starts with three stale rows and must end with exactly as many rows as the
        // source, two. Columns 3, 4 and 6–9 are copied as they are. Column 2 gets the mask.
        // Columns 5 and 10 get fixed asterisk runs even where the source cell was empty, as in row
        // 2.
        auto copy = rowsOf({{u"old"_s}, {u"old"_s}, {u"old"_s}});
        rebuildMaskedCopy(readFormulaRows(*source), *copy, priceMask);
        QCOMPARE(copy->rows(), 2);
        QCOMPARE(copy->cell(1, 1), QStringLiteral("a"));
        QCOMPARE(copy->cell(1, 2), priceMask);
        QCOMPARE(copy->cell(1, 3), QStringLiteral("40"));
        QCOMPARE(copy->cell(1, 4), QStringLiteral("2"));
        QCOMPARE(copy->cell(1, 5), QStringLiteral("********"));
        for (int c = 6; c <= 9; ++c)
            QCOMPARE(copy->cell(1, c), QString::number(c));
        QCOMPARE(copy->cell(1, 10), QStringLiteral("*********"));
        QCOMPARE(copy->cell(2, 5), QStringLiteral("********"));
        QCOMPARE(copy->cell(2, 10), QStringLiteral("*********"));
    }

    // Locking while the grid shows the copy: source and target are one.
    void maskedCopyFromItself()
    {
        auto copy = rowsOf({{u"a"_s, u"********"_s, u"40"_s, u""_s, u"********"_s, u""_s, u""_s, u""_s, u""_s, u"*********"_s}});
        // readFormulaRows takes the rows before rebuildMaskedCopy rewrites that same DataSource.
        // Afterwards the single row remains, and its masked column 2 is expected to read "0".
        rebuildMaskedCopy(readFormulaRows(*copy), *copy, priceMaskOnLock());
        QCOMPARE(copy->rows(), 1);
        QCOMPARE(copy->cell(1, 1), QStringLiteral("a"));
        QCOMPARE(copy->cell(1, 2), QStringLiteral("0"));
        QCOMPARE(copy->cell(1, 3), QStringLiteral("40"));
    }

    // The lookup matches column 2 exactly and returns the 1-based row of the first match. "A" sits
    // in rows 1 and 3, so the answer is 1. Different case or a trailing blank finds nothing and
    // returns 0.
    void findFirstRecord()
    {
        auto catalog = rowsOf({{u"c1"_s, u"A"_s, u""_s, u""_s, u""_s, u"first"_s}, {u"c1"_s, u"B"_s}, {u"c2"_s, u"A"_s, u""_s, u""_s, u""_s, u"second"_s}});
        QCOMPARE(findCatalogRecord(*catalog, QStringLiteral("A")), 1);
        QCOMPARE(findCatalogRecord(*catalog, QStringLiteral("B")), 2);
        QCOMPARE(findCatalogRecord(*catalog, QStringLiteral("a")), 0);
        QCOMPARE(findCatalogRecord(*catalog, QStringLiteral("A ")), 0);
    }

    // A code becomes "lib\\" followed by the code, so an empty code yields just "lib\\". Codes
    // containing "..", a backslash, a slash or a colon yield an empty name instead.
    void gridFileNames_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << "PF-001" << "lib\\PF-001";
        QTest::newRow("empty") << "" << "lib\\";
        QTest::newRow("parent") << ".." << "";
        QTest::newRow("separator") << "..\\设置" << "";
        QTest::newRow("slash") << "a/b" << "";
        QTest::newRow("drive") << "C:x" << "";
    }
    void gridFileNames()
    {
        QFETCH(QString, code);
        QFETCH(QString, file);
        QCOMPARE(formulaGridFile(code), file);
    }
};

// QTEST_MAIN builds the application object and runs each private slot in turn, feeding it every
// row of its _data slot.
QTEST_MAIN(TestCalculations)
#include "tst_calculations.moc"
