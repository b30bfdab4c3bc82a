// The date-range query and the totals over the saved production lines: the
// SQL path against a plain walk through the records written here, row for
// row and bit for bit, on a generated table with the awkward cases (orders
// across midnight, adjacent orders sharing a serial number, a last record
// without one, full-width digits, texts that are no date, odd stored days, a
// year boundary, scattered lines); plus the lines of one order and the
// results table.
#include "data/queryresulttable.h"
#include "data/tables.h"
#include "platform/core/convert.h"
#include "platform/core/paths.h"
#include "platform/core/recordstore.h"
#include "production/orderqueries.h"
#include "testsupport.h"
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>
#include <cstring>
#include <sqlite3.h>

using namespace kv;
using namespace kv::production;

namespace {

// Opens the production-line table at the path resolved for its name; each test makes its
// kvtest::DataFolder before calling it.
std::shared_ptr<RecordTable> lineTable()
{
    return RecordTable::open(paths::resolveDatabase(tables::productionLineTable()));
}

// One line: day text, serial, product, quantity (null: never written),
// amount, material.
struct LineCase {
    QString day, serial, product;
    // A pointer rather than a QString so that null can mean "never written", which is not the same
    // as an empty text; append then leaves field 5 alone.
    const char *quantity;
    QString amount, material;
};

// Fills one new record at fixed field numbers: 1 day, 2 serial, 4 product, 5 quantity, 6 unit, 7
// amount, 9 material, 12 and 13 customer and packing. The walk below reads the same numbers, so
// both must change together.
void append(RecordTable *t, const LineCase &s)
{
    t->appendRecords(1);
    // Records are numbered from 1, so right after the append the count is the new record's number.
    const int r = t->recordCount();
    t->setCell(r, 1, s.day);
    t->setCell(r, 2, s.serial);
    t->setCell(r, 4, s.product);
    if (s.quantity)
        t->setCell(r, 5, QString::fromUtf8(s.quantity));
    t->setCell(r, 6, QStringLiteral("kg"));
    t->setCell(r, 7, s.amount);
    t->setCell(r, 9, s.material);
    // Field 12 is derived from the product, so the query's customer column differs from order to
    // order.
    t->setCell(r, 12, QStringLiteral("客户") + s.product);
    t->setCell(r, 13, QStringLiteral("25   公斤/桶"));
}

// No zero padding: day(2024, 1, 2) gives "2024年1月2日".
QString day(int y, int m, int d) { return QStringLiteral("%1年%2月%3日").arg(y).arg(m).arg(d); }

// A few hundred lines from late 2023 into 2024 with every awkward case.
void buildTable(RecordTable *t)
{
    // All appends go in one transaction, committed at the end.
    Transaction tx(t);
    // A fixed seed makes the line counts, and so every record's position, the same on each run.
    // The rowid edits in storeOddDays and the checks in tableHoldsTheCases rely on that.
    QRandomGenerator rng(7);
    // "M-01" and "m-01" differ only in case, and the products differ in case or a trailing space.
    // Totals for one item must match exactly, since the walk compares with ==.
    const QString materials[] = {QStringLiteral("钛白粉"), QStringLiteral("碳酸钙"), QStringLiteral("M-01"),
                                 QStringLiteral("m-01")};
    const QString products[] = {QStringLiteral("A01"), QStringLiteral("a01"), QStringLiteral("A01 "),
                                QStringLiteral("B7")};
    // The day moves on by one after every fourth order (see the end of the loop), so several
    // orders share a day.
    QDate date(2023, 12, 20);
    for (int order = 1; order <= 60; ++order) {
        const QString serial = QStringLiteral("SCD-%1").arg(order, 4, 10, QLatin1Char('0'));
        const QString product = products[order % 4];
        // bounded(6u) yields 0 to 5, so each order has 1 to 6 lines.
        const int lines = 1 + int(rng.bounded(6u));
        // Covers plain, fractional, full-width, never-written, non-numeric and long-precision
        // quantities, cycled by order plus line index.
        const char *quantities[] = {"100", "0.1", "１２.５", nullptr, "abc", "2345.6789"};
        for (int i = 0; i < lines; ++i) {
            // Every fifth order is saved across midnight.
            const QDate d = (order % 5 == 0 && i == lines - 1) ? date.addDays(1) : date;
            const char *quantity = quantities[(order + i) % 6];
            const QString amount = (i % 3 == 0) ? QStringLiteral("１２.５") : QString::number(0.1 * (order + i), 'g', 7);
            append(t, {day(d.year(), d.month(), d.day()), serial, product, quantity, amount, materials[(order + i) % 4]});
        }
        // Adjacent orders sharing a serial number.
        if (order % 11 == 0)
            append(t, {day(date.year(), date.month(), date.day()), serial, product, "7", QStringLiteral("3"),
                       materials[0]});
        // Texts that are no date.
        if (order % 13 == 0)
            append(t, {QStringLiteral("不是日期"), serial + QStringLiteral("X"), product, "5", QStringLiteral("1"),
                       materials[1]});
        // Moves the day forward after orders 4, 8, 12 and so on.
        if (order % 4 == 0)
            date = date.addDays(1);
    }
    // A run of an earlier order again, far from its first lines.
    append(t, {day(2023, 12, 21), QStringLiteral("SCD-0003"), products[3], "9", QStringLiteral("4"), materials[0]});
    // The last record without a serial number.
    append(t, {day(2024, 1, 2), QString(), products[0], "11", QStringLiteral("5"), materials[0]});
    QVERIFY(tx.commit());
}

// Days stored in forms the store never writes (by another tool): read
// through the store's conversion like every other day.
void storeOddDays(RecordTable *t)
{
    // Writes straight into kv_records, where column f1 holds field 1. This bypasses the store's
    // own writing of days: a slash form, the store's own text, an impossible day, a number, a day
    // with a time, and NULL.
    sqlite3 *db = t->connection();
    QVERIFY(db);
    QCOMPARE(sqlite3_exec(db,
                          "UPDATE kv_records SET f1 = '2024/1/1' WHERE rowid = 5;"
                          "UPDATE kv_records SET f1 = '2023年12月31日' WHERE rowid = 9;"
                          "UPDATE kv_records SET f1 = '2024-02-30 00:00:00' WHERE rowid = 12;"
                          "UPDATE kv_records SET f1 = 45292.0 WHERE rowid = 14;"
                          "UPDATE kv_records SET f1 = '2023-12-25 08:30:00' WHERE rowid = 20;"
                          "UPDATE kv_records SET f1 = NULL WHERE rowid = 22;",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    // Reloading makes the table read the edited rows back. tableHoldsTheCases shows the outcome:
    // rowid 12 reads empty and rowid 20 reads with hours and minutes.
    QVERIFY(t->reload());
}

// Lines of 2019 at both ends of a long table: far apart, few in the range.
void addScatteredLines(RecordTable *t)
{
    Transaction tx(t);
    QVector<QStringList> rows;
    // Fields 1 to 9 in order: day, serial, empty, product "P", quantity "10", empty, amount "2.5",
    // empty, material.
    auto line = [](const QString &d, const QString &serial) {
        return QStringList{d, serial, QString(), QStringLiteral("P"), QStringLiteral("10"), QString(),
                           QStringLiteral("2.5"), QString(), QStringLiteral("钛白粉")};
    };
    // OLD-1 is rowid 1 of a fresh table, the fill lines follow, and OLD-2 comes last. So
    // storeOddDays, run afterwards, edits fill lines such as rowid 5 (FILL-0) instead of built
    // records.
    rows.append(line(day(2019, 5, 1), QStringLiteral("OLD-1")));
    for (int i = 0; i < 1500; ++i)
        rows.append(line(day(2022, 6, 1), QStringLiteral("FILL-%1").arg(i / 10)));
    // Two lines of one order: only the second is its last line, because buildTable's first record,
    // SCD-0001, follows it.
    rows.append(line(day(2019, 5, 2), QStringLiteral("OLD-2")));
    rows.append(line(day(2019, 5, 2), QStringLiteral("OLD-2")));
    QVERIFY(t->appendFilledRecords(rows));
    QVERIFY(tx.commit());
}

// ------------------------------------------------------------ the plain walk

QDateTime lineDay(RecordTable *t, int r)
{
    const auto parsed = parseDateText(t->cell(r, 1));
    // Unreadable days become midnight of year 100, so they fall only in ranges reaching back that
    // far, such as "from the empty date".
    return parsed ? *parsed : QDateTime(QDate(100, 1, 1), QTime(0, 0));
}

bool walkInRange(RecordTable *t, int r, const DayRange &range)
{
    const QDateTime d = lineDay(t, r);
    // Both ends are taken as midnight, so a line saved at 08:30 on the range's last day falls
    // outside. With first after last, nothing matches.
    return QDateTime(range.first, QTime(0, 0)) <= d && d <= QDateTime(range.last, QTime(0, 0));
}

// The walk reports an order at its last line, the one whose serial differs from the next record's.
// This depends on the order's lines lying next to each other.
bool walkLast(RecordTable *t, int r) { return t->cell(r, 2) != t->cell(r + 1, 2); }

// A field 5 never written counts as empty.
bool quantityWritten(RecordTable *t, int r)
{
    // Record r is mapped to the (r−1)th row in rowid order, and SQLite itself is asked whether f5
    // is NULL. The field must be non-NULL and also read back non-empty.
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(t->connection(), "SELECT f5 IS NOT NULL FROM kv_records ORDER BY rowid LIMIT 1 OFFSET ?1",
                       -1, &s, nullptr);
    sqlite3_bind_int(s, 1, r - 1);
    const bool written = sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    return written && !t->cell(r, 5).isEmpty();
}

// This gives one result per order whose last line lies in range, in record order. The day is
// re-rendered by dateText, so odd stored forms come out in one form.
QVector<QueryResult> walkOrders(RecordTable *t, const DayRange &range)
{
    QVector<QueryResult> out;
    for (int r = 1; r <= t->recordCount(); ++r)
        if (walkInRange(t, r, range) && walkLast(t, r))
            out.append({dateText(lineDay(t, r).date()), t->cell(r, 2), t->cell(r, 4), t->cell(r, 5), t->cell(r, 12),
                        t->cell(r, 13)});
    return out;
}

// Each step adds in double and rounds back to float, so the total's bits depend on the order of
// the lines. The SQL path must round the same way to pass sameBits.
void addSingle(float &total, const QString &text) { total = float(double(total) + textToNumber(text)); }

// Whether a line is last is judged against the next record, whatever that record's day or product.
Totals walkTotals(RecordTable *t, TotalsKind kind, const QString &item, const DayRange &range)
{
    Totals sum;
    for (int r = 1; r <= t->recordCount(); ++r) {
        if (!walkInRange(t, r, range))
            continue;
        const bool last = walkLast(t, r);
        // All products: every line in range adds to lines and material (field 7). An order and its
        // quantity count only at its last line, and only when the quantity was written.
        if (kind == TotalsKind::AllProducts) {
            if (last && quantityWritten(t, r)) {
                ++sum.orders;
                addSingle(sum.production, t->cell(r, 5));
            }
            ++sum.lines;
            addSingle(sum.material, t->cell(r, 7));
        } else if (kind == TotalsKind::OneProduct && t->cell(r, 4) == item) {
            if (last) {
                ++sum.orders;
                addSingle(sum.production, t->cell(r, 5));
            }
            ++sum.lines;
            addSingle(sum.material, t->cell(r, 7));
        } else if (kind == TotalsKind::OneMaterial && t->cell(r, 9) == item) {
            addSingle(sum.material, t->cell(r, 7));
        }
    }
    return sum;
}

// Compares raw bits, which is stricter than ==: 0.0 and -0.0 differ.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

class TestOrderQueries : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void agreesWithTheWalk_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<bool>("oddDays");
        // "days all stored alike" rows skip storeOddDays. "reversed" expects nothing, "from the
        // empty date" takes in the unreadable days, and "all but the last day" drops the records
        // of 2024-01-02.
        QTest::newRow("everything") << QDate(1900, 1, 1) << QDate(2030, 1, 1) << true;
        QTest::newRow("everything, days all stored alike") << QDate(1900, 1, 1) << QDate(2030, 1, 1) << false;
        QTest::newRow("all but the last day, days all stored alike") << QDate(1900, 1, 1) << QDate(2024, 1, 1) << false;
        QTest::newRow("one day, the first") << QDate(2023, 12, 20) << QDate(2023, 12, 20) << true;
        QTest::newRow("one day, odd stored forms") << QDate(2024, 1, 1) << QDate(2024, 1, 1) << true;
        QTest::newRow("across the year boundary") << QDate(2023, 12, 30) << QDate(2024, 1, 2) << true;
        QTest::newRow("reversed") << QDate(2024, 1, 5) << QDate(2023, 12, 25) << true;
        QTest::newRow("from the empty date") << QDate(100, 1, 1) << QDate(2023, 12, 24) << true;
        QTest::newRow("nothing in it") << QDate(2010, 1, 1) << QDate(2010, 12, 31) << true;
        QTest::newRow("scattered lines of 2019") << QDate(2019, 1, 1) << QDate(2019, 12, 31) << true;
        QTest::newRow("the last days") << QDate(2024, 1, 2) << QDate(2024, 3, 1) << true;
    }
    void agreesWithTheWalk()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(bool, oddDays);
        // Each data row builds its own table from scratch.
        kvtest::DataFolder folder;
        auto t = lineTable();
        QVERIFY(t);
        // The scattered lines go first, so the built records follow 1502 scattered records.
        addScatteredLines(t.get());
        buildTable(t.get());
        if (oddDays)
            storeOddDays(t.get());
        const DayRange range{first, last};

        // The walk is the reference; findOrders must give the same rows in the same order.
        const QVector<QueryResult> expected = walkOrders(t.get(), range);
        const QVector<QueryResult> found = findOrders(t.get(), range);
        QCOMPARE(found.size(), expected.size());
        for (qsizetype i = 0; i < found.size(); ++i)
            QVERIFY2(found[i] == expected[i], qPrintable(QStringLiteral("row %1: %2 %3 / %4 %5")
                                                             .arg(i + 1)
                                                             .arg(found[i].date, found[i].serial, expected[i].date,
                                                                  expected[i].serial)));

        // The empty item serves all products only. "nothing" matches no line and must give zero
        // totals.
        QStringList items{QString()};
        for (const char *item : {"A01", "a01", "A01 ", "B7", "P", "钛白粉", "M-01", "m-01", "nothing"})
            items << QString::fromUtf8(item);
        for (TotalsKind kind : {TotalsKind::AllProducts, TotalsKind::OneProduct, TotalsKind::OneMaterial}) {
            for (const QString &item : items) {
                // Pairs all products only with the empty item, and the other kinds only with a
                // named item.
                if ((kind == TotalsKind::AllProducts) != item.isEmpty())
                    continue;
                const Totals want = walkTotals(t.get(), kind, item, range);
                const Totals got = totals(t.get(), kind, item, range);
                const QByteArray what = QStringLiteral("kind %1 item '%2'").arg(int(kind)).arg(item).toUtf8();
                QVERIFY2(got.orders == want.orders && got.lines == want.lines, what.constData());
                // Bitwise equality of the float sums catches any difference in summing order or
                // rounding.
                QVERIFY2(sameBits(got.production, want.production) && sameBits(got.material, want.material),
                         what.constData());
            }
        }
    }

    // The record store reads the lines two ways: over the file's rows (the
    // shipped structure) and record by record (a table whose day is a text).
    // The same lines give the same orders and the same totals, bit for bit.
    void bothReadingsAgree_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::newRow("everything") << QDate(1900, 1, 1) << QDate(2030, 1, 1);
        QTest::newRow("across the year boundary") << QDate(2023, 12, 30) << QDate(2024, 1, 2);
        QTest::newRow("one day, odd stored forms") << QDate(2024, 1, 1) << QDate(2024, 1, 1);
        QTest::newRow("scattered lines of 2019") << QDate(2019, 1, 1) << QDate(2019, 12, 31);
        QTest::newRow("reversed") << QDate(2024, 1, 5) << QDate(2023, 12, 25);
    }
    void bothReadingsAgree()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        kvtest::DataFolder folder;
        auto rows = lineTable();
        QVERIFY(rows);
        addScatteredLines(rows.get());
        buildTable(rows.get());
        storeOddDays(rows.get());

        QVector<FieldDef> fields = tables::productionLineFields();
        // linefield numbers count from 1, hence the −1. A text day of width 40 makes the store
        // read this copy record by record.
        fields[linefield::date - 1].type = FieldType::Text;
        fields[linefield::date - 1].width = 40;
        // The copy sits in the same folder as the line table, under its own name.
        const QString otherPath = QFileInfo(rows->path()).dir().filePath(QStringLiteral("其他结构.edb"));
        QVERIFY(RecordTable::create(otherPath, fields));
        auto walked = RecordTable::open(otherPath);
        QVERIFY(walked);
        // Every cell is copied as text, record by record and field by field.
        QVector<QStringList> texts;
        for (int r = 1; r <= rows->recordCount(); ++r) {
            QStringList line;
            for (int f = 1; f <= rows->fieldCount(); ++f)
                line.append(rows->cell(r, f));
            texts.append(line);
        }
        QVERIFY(walked->appendFilledRecords(texts));
        // Quantities never written stay so (a text copy would write "0").
        QByteArray unwritten;
        for (int r = 1; r <= rows->recordCount(); ++r)
            if (!quantityWritten(rows.get(), r))
                unwritten += (unwritten.isEmpty() ? "" : ", ") + QByteArray::number(r);
        // buildTable writes null quantities, so the list is never empty.
        QVERIFY(!unwritten.isEmpty());
        const QByteArray unwrite = "UPDATE kv_records SET f5 = NULL WHERE rowid IN (" + unwritten + ")";
        QCOMPARE(sqlite3_exec(walked->connection(), unwrite.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        QVERIFY(walked->reload());

        const DayRange range{first, last};
        QCOMPARE(findOrders(walked.get(), range), findOrders(rows.get(), range));
        for (TotalsKind kind : {TotalsKind::AllProducts, TotalsKind::OneProduct, TotalsKind::OneMaterial}) {
            // A few items per kind, including a trailing-space product and a lower-case material.
            const QStringList items = kind == TotalsKind::AllProducts ? QStringList{QString()}
                                      : kind == TotalsKind::OneProduct
                                          ? QStringList{QStringLiteral("A01"), QStringLiteral("A01 "), QStringLiteral("P")}
                                          : QStringList{QStringLiteral("钛白粉"), QStringLiteral("m-01")};
            for (const QString &item : items) {
                const Totals fromRows = totals(rows.get(), kind, item, range);
                const Totals fromRecords = totals(walked.get(), kind, item, range);
                const QByteArray what = QStringLiteral("kind %1 item '%2'").arg(int(kind)).arg(item).toUtf8();
                QVERIFY2(fromRows.orders == fromRecords.orders && fromRows.lines == fromRecords.lines, what.constData());
                QVERIFY2(sameBits(fromRows.production, fromRecords.production)
                             && sameBits(fromRows.material, fromRecords.material),
                         what.constData());
            }
        }
        // Each went its own way: only the rows' reading makes the indexes.
        QCOMPARE(hasLineIndexes(rows.get()), first <= last);
        QVERIFY(!hasLineIndexes(walked.get()));
    }

    // A long pass keeps a waiting window's dialog painted: it ticks as it
    // reads, over the rows as record by record, and finds the same.
    void longPassTicks_data()
    {
        QTest::addColumn<bool>("walked");
        QTest::newRow("over the rows") << false;
        QTest::newRow("record by record") << true;
    }
    void longPassTicks()
    {
        QFETCH(bool, walked);
        kvtest::DataFolder folder;
        QVector<FieldDef> fields = tables::productionLineFields();
        if (walked) {
            fields[linefield::date - 1].type = FieldType::Text;
            fields[linefield::date - 1].width = 40;
        }
        // The long table sits beside the line table under its own name.
        const QString path = QFileInfo(paths::resolveDatabase(tables::productionLineTable()))
                                 .dir()
                                 .filePath(QStringLiteral("长表.edb"));
        QVERIFY(RecordTable::create(path, fields));
        auto t = RecordTable::open(path);
        QVERIFY(t);
        QVector<QStringList> texts;
        for (int i = 0; i < 10000; ++i) {
            // Starts with one empty text per field, so only the fields set below are filled.
            QStringList line(fields.size());
            // Months 1 to 10 and days 1 to 25, all inside 2024. For example, i = 9999 gives month
            // 10, day 1 + 249 % 25 = 25.
            line[linefield::date - 1] = day(2024, 1 + i / 1000, 1 + i / 40 % 25);
            // Ten lines per serial gives 1000 orders, which the check below expects.
            line[linefield::serial - 1] = QStringLiteral("S%1").arg(i / 10);
            line[linefield::productCode - 1] = QStringLiteral("A01");
            line[linefield::quantity - 1] = QStringLiteral("5");
            line[linefield::amount - 1] = QStringLiteral("1.5");
            texts.append(line);
        }
        QVERIFY(t->appendFilledRecords(texts));
        const DayRange range{QDate(2024, 1, 1), QDate(2024, 12, 31)};
        int ticks = 0;
        const auto tick = [&] { ++ticks; };
        const QVector<QueryResult> found = findOrders(t.get(), range, tick);
        QCOMPARE(found.size(), 1000);
        // Passing a tick callback must not change the result.
        QCOMPARE(found, findOrders(t.get(), range));
        QVERIFY(ticks > 0);
        ticks = 0;
        // {} is the empty item for all products.
        const Totals sum = totals(t.get(), TotalsKind::AllProducts, {}, range, tick);
        QCOMPARE(sum.lines, 10000);
        QCOMPARE(sum, totals(t.get(), TotalsKind::AllProducts, {}, range));
        QVERIFY(ticks > 0);
    }

    // Sanity of the table itself: the cases the comparison is meant to cover
    // are there.
    void tableHoldsTheCases()
    {
        kvtest::DataFolder folder;
        auto t = lineTable();
        buildTable(t.get());
        storeOddDays(t.get());
        const int n = t->recordCount();
        // buildTable always writes at least 60 orders plus the extra lines. More than 150 records
        // means the random line counts did not collapse.
        QVERIFY(n > 150);
        QCOMPARE(t->cell(n, 2), QString());
        QCOMPARE(t->cell(5, 1), day(2024, 1, 1));
        // February 30 is no day, so it reads back empty.
        QCOMPARE(t->cell(12, 1), QString()); // no such day
        QCOMPARE(t->cell(20, 1), QStringLiteral("2023年12月25日8时30分"));
        const Totals all = totals(t.get(), TotalsKind::AllProducts, {}, {QDate(1900, 1, 1), QDate(2030, 1, 1)});
        // More lines than orders shows orders with several lines are present.
        QVERIFY(all.orders > 30);
        QVERIFY(all.lines > all.orders);
    }

    void orderLinesWhereverTheyLie()
    {
        kvtest::DataFolder folder;
        auto t = lineTable();
        buildTable(t.get());
        const QVector<int> records = orderLineRecords(t.get(), QStringLiteral("SCD-0003"));
        QVERIFY(records.size() >= 2);
        // The earlier order's later run ends at the second-to-last record, so a lookup must not
        // stop at the first run.
        QCOMPARE(records.last(), t->recordCount() - 1); // the run far from the first
        for (int i = 1; i < records.size(); ++i)
            QVERIFY(records[i] > records[i - 1]);
        int expected = 0;
        for (int r = 1; r <= t->recordCount(); ++r)
            expected += t->cell(r, 2) == QStringLiteral("SCD-0003");
        QCOMPARE(records.size(), expected);

        // Field 17 is read like any cell. Field 99 lies beyond the table's fields and comes back
        // empty, as the comparison expects.
        const QVector<QStringList> lines =
            orderLines(t.get(), QStringLiteral("SCD-0003"), {linefield::serial, linefield::quantity, 17, 99});
        QCOMPARE(lines.size(), records.size());
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(lines[i], (QStringList{t->cell(records[i], 2), t->cell(records[i], 5), t->cell(records[i], 17),
                                            QString()}));
        // An empty serial finds nothing, even though the last record has no serial.
        QVERIFY(orderLineRecords(t.get(), QString()).isEmpty());
        QVERIFY(orderLines(t.get(), QString(), {2}).isEmpty());
        // Serials match case-sensitively.
        QVERIFY(orderLineRecords(t.get(), QStringLiteral("scd-0003")).isEmpty());
    }

    void resultsTableReplacedAsOne()
    {
        kvtest::DataFolder folder;
        auto t = RecordTable::open(paths::resolveDatabase(QueryResultTable::name()));
        QVERIFY(t);
        QueryResultTable results(t.get());
        int changes = 0;
        // Counts recordsChanged signals to show that a replace is one change, not one per row.
        connect(t.get(), &RecordTable::recordsChanged, this, [&] { ++changes; });
        const QVector<QueryResult> rows{
            {day(2024, 1, 2), QStringLiteral("S1"), QStringLiteral("A"), QStringLiteral("100"), QStringLiteral("甲"),
             QStringLiteral("25   公斤/桶")},
            {day(2024, 1, 3), QStringLiteral("S2"), QStringLiteral("B"), QStringLiteral("0.5"), QString(), QString()}};
        QVERIFY(results.replace(rows));
        QCOMPARE(changes, 1);
        QCOMPARE(results.count(), 2);
        // Results are numbered from 1. serialAt past the end gives an empty text.
        QCOMPARE(results.at(1), rows[0]);
        QCOMPARE(results.at(2), rows[1]);
        QCOMPARE(results.serialAt(3), QString());
        // A second replace drops the earlier rows rather than adding to them.
        QVERIFY(results.replace({rows[1]}));
        QCOMPARE(results.count(), 1);
        // Erasing by name empties the table the existing object reads from.
        QueryResultTable::eraseByName();
        QCOMPARE(results.count(), 0);
    }
};

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(TestOrderQueries)
#include "tst_orderqueries.moc"
