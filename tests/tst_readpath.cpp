// The record store's read path: only the fields asked for are read, texts are
// converted when read and a run of equal values is converted once, and record
// numbers map onto rowids with gaps left by removals. Each case checks the
// texts against what was stored, forwards, backwards and after reopening.
#include "platform/core/convert.h"
#include "platform/core/recordstore.h"
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

using namespace kv;

class TestReadPath : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_serial = 0;

    static QVector<FieldDef> fields()
    {
        return {{QStringLiteral("编号"), FieldType::Text, 20}, {QStringLiteral("日期"), FieldType::DateTime, 0},
                {QStringLiteral("整数"), FieldType::Long, 0},  {QStringLiteral("数量"), FieldType::Double, 0},
                {QStringLiteral("单精"), FieldType::Single, 0}, {QStringLiteral("名称"), FieldType::Text, 40},
                {QStringLiteral("备注"), FieldType::Memo, 0}};
    }
    QString makeTable()
    {
        const QString path = m_dir.filePath(QStringLiteral("t%1.edb").arg(++m_serial));
        QString error;
        if (!RecordTable::create(path, fields(), &error))
            qWarning() << error;
        return path;
    }
    // Runs SQL on the file through a connection of its own, as another
    // program would.
    static bool rawExec(const QString &path, const QByteArray &sql)
    {
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        const bool ok = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return ok;
    }
    static QStringList column(RecordTable *t, int field, bool backwards = false)
    {
        QStringList out;
        for (int i = 1; i <= t->recordCount(); ++i)
            out << t->cell(backwards ? t->recordCount() + 1 - i : i, field);
        if (backwards)
            std::reverse(out.begin(), out.end());
        return out;
    }
    // Numbers 1..n in field 1, written in one transaction.
    static void fillNumbers(RecordTable *t, int n)
    {
        Transaction tx(t);
        const int first = t->recordCount() + 1;
        t->appendRecords(n);
        for (int i = 0; i < n; ++i)
            t->setCell(first + i, 1, QString::number(first + i));
        tx.commit();
    }
    static QStringList numbers(int from, int to)
    {
        QStringList out;
        for (int i = from; i <= to; ++i)
            out << QString::number(i);
        return out;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Stored dates as other programs may leave them, shown as the date text
    // of the whole program; a run of equal dates and its neighbours each read
    // right.
    void storedDatesRead_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("midnight") << QByteArray("2024-03-05 00:00:00") << QStringLiteral("2024年3月5日");
        QTest::newRow("hour") << QByteArray("2024-03-05 08:00:00") << QStringLiteral("2024年3月5日8时");
        QTest::newRow("minute") << QByteArray("2024-12-31 08:30:00") << QStringLiteral("2024年12月31日8时30分");
        QTest::newRow("second") << QByteArray("2024-03-05 08:30:15") << QStringLiteral("2024年3月5日8时30分15秒");
        QTest::newRow("second only") << QByteArray("2024-03-05 00:00:15") << QStringLiteral("2024年3月5日0时0分15秒");
        QTest::newRow("minute only") << QByteArray("1999-01-01 00:05:00") << QStringLiteral("1999年1月1日0时5分");
        QTest::newRow("empty date") << QByteArray("0100-01-01 00:00:00") << QString();
        QTest::newRow("short form") << QByteArray("2024-3-5") << QStringLiteral("2024年3月5日");
        QTest::newRow("chinese text") << QByteArray("2024年3月5日") << QStringLiteral("2024年3月5日");
        QTest::newRow("not a date") << QByteArray("下周") << QString();
    }
    void storedDatesRead()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, shown);
        const QString path = makeTable();
        const QByteArray value = "'" + stored + "'";
        QVERIFY(rawExec(path, "INSERT INTO kv_records(f2) VALUES('2023-01-01 00:00:00'), (" + value + "), (" + value
                                  + "), (" + value + "), ('2023-01-02 00:00:00'), (" + value + ")"));
        auto t = RecordTable::open(path);
        const QStringList expected{QStringLiteral("2023年1月1日"), shown, shown, shown, QStringLiteral("2023年1月2日"),
                                   shown};
        QCOMPARE(column(t.get(), 2), expected);
        QCOMPARE(column(t.get(), 2, true), expected);
        // The same text the program's own date conversion gives.
        if (const auto parsed = parseDateText(QString::fromUtf8(stored)); parsed && !shown.isEmpty())
            QCOMPARE(shown, dateTimeText(*parsed));
    }

    // Runs of equal values, values changing by type, NULLs of blank records
    // and values of another type than the field's: each cell reads what it
    // holds whatever was read before it.
    void runsOfValuesRead()
    {
        const QString path = makeTable();
        QVERIFY(rawExec(path, "INSERT INTO kv_records(f3, f4, f5, f6) VALUES"
                              "(1, 0.5, 2.5, 'a'), (1, 0.5, 2.5, 'a'), (NULL, NULL, NULL, NULL), (0, 0.0, 0, ''),"
                              "(0, 0.25, 0, 'a'), ('7', '0.5', 1.25, 12), (1, 0.5, 2.5, 'A'), (1, 0.5, 2.5, 'a')"));
        auto t = RecordTable::open(path);
        const QStringList integers{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"),
                                   QStringLiteral("0"), QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("1")};
        const QStringList texts{QStringLiteral("a"), QStringLiteral("a"), QString(),          QString(),
                                QStringLiteral("a"), QStringLiteral("12"), QStringLiteral("A"), QStringLiteral("a")};
        QStringList doubles, singles;
        for (double d : {0.5, 0.5, 0.0, 0.0, 0.25, 0.5, 0.5, 0.5})
            doubles << numberText(d);
        for (float f : {2.5f, 2.5f, 0.0f, 0.0f, 0.0f, 1.25f, 2.5f, 2.5f})
            singles << singleFieldText(f);
        for (bool backwards : {false, true}) {
            QCOMPARE(column(t.get(), 3, backwards), integers);
            QCOMPARE(column(t.get(), 4, backwards), doubles);
            QCOMPARE(column(t.get(), 5, backwards), singles);
            QCOMPARE(column(t.get(), 6, backwards), texts);
        }
        // Row by row over all fields, as a grid paints.
        for (int r = 1; r <= t->recordCount(); ++r) {
            QCOMPARE(t->cell(r, 6), texts[r - 1]);
            QCOMPARE(t->cell(r, 3), integers[r - 1]);
            QCOMPARE(t->cell(r, 5), singles[r - 1]);
        }
        // A write shows at once, in the rows already read and after them.
        QVERIFY(t->setCell(2, 6, QStringLiteral("乙")));
        QVERIFY(t->setCell(7, 3, QStringLiteral("9")));
        QCOMPARE(t->cell(1, 6), QStringLiteral("a"));
        QCOMPARE(t->cell(2, 6), QStringLiteral("乙"));
        QCOMPARE(t->cell(7, 3), QStringLiteral("9"));
        QCOMPARE(t->cell(8, 3), QStringLiteral("1"));
    }

    // Records spanning many blocks, read a field at a time, then a field not
    // read before in the middle, then going back.
    void fieldsAskedForLate()
    {
        const QString path = makeTable();
        auto t = RecordTable::open(path);
        fillNumbers(t.get(), 2000);
        {
            Transaction tx(t.get());
            for (int r = 1; r <= 2000; ++r)
                t->setCell(r, 6, QStringLiteral("名称%1").arg(r / 7));
            tx.commit();
        }
        QVERIFY(t->reload());
        QCOMPARE(column(t.get(), 1), numbers(1, 2000));
        QCOMPARE(t->cell(1000, 6), QStringLiteral("名称%1").arg(1000 / 7));
        QCOMPARE(t->cell(999, 1), QStringLiteral("999"));
        QCOMPARE(t->cell(1, 6), QStringLiteral("名称0"));
        QCOMPARE(t->cell(2000, 1), QStringLiteral("2000"));
        QCOMPARE(t->cell(2001, 1), QString());
        QCOMPARE(t->cell(0, 1), QString());
    }

    // Removals leave gaps in the rowids: record numbers still run 1..n over
    // the records left, in their order, also after appending more, after
    // reopening the file and in the memo texts.
    void removalsKeepRecordOrder_data()
    {
        QTest::addColumn<QVector<QPoint>>("removals"); // (from, count) in turn
        QTest::newRow("middle") << QVector<QPoint>{{400, 10}};
        QTest::newRow("first and last") << QVector<QPoint>{{1, 1}, {999, 1}};
        QTest::newRow("many gaps") << QVector<QPoint>{{10, 5}, {10, 5}, {300, 1}, {2, 1}, {500, 200}, {1, 3}};
        QTest::newRow("runs joined again") << QVector<QPoint>{{100, 50}, {99, 2}, {98, 1}};
        QTest::newRow("past the end") << QVector<QPoint>{{990, 100}};
        QTest::newRow("everything") << QVector<QPoint>{{1, 1000}};
    }
    void removalsKeepRecordOrder()
    {
        QFETCH(QVector<QPoint>, removals);
        const QString path = makeTable();
        auto t = RecordTable::open(path);
        fillNumbers(t.get(), 1000);
        QVERIFY(t->setCell(500, 7, QStringLiteral("备注五百")));
        QStringList expected = numbers(1, 1000);
        for (const QPoint &r : removals) {
            t->removeRecords(r.x(), r.y());
            expected.erase(expected.begin() + (r.x() - 1),
                           expected.begin() + qMin<qsizetype>(expected.size(), r.x() - 1 + r.y()));
        }
        QCOMPARE(t->recordCount(), expected.size());
        QCOMPARE(column(t.get(), 1), expected);
        QCOMPARE(column(t.get(), 1, true), expected);
        const int at = int(expected.indexOf(QStringLiteral("500"))) + 1;
        if (at > 0)
            QCOMPARE(t->cell(at, 7), QStringLiteral("备注五百"));

        fillNumbers(t.get(), 3);
        expected << numbers(int(expected.size()) + 1, int(expected.size()) + 3);
        QCOMPARE(column(t.get(), 1), expected);

        QVERIFY(t->reload());
        QCOMPARE(t->recordCount(), expected.size());
        QCOMPARE(column(t.get(), 1), expected);
        if (at > 0)
            QCOMPARE(t->cell(at, 7), QStringLiteral("备注五百"));
        // Writes land on the record shown under that number.
        if (!expected.isEmpty()) {
            QVERIFY(t->setCell(int(expected.size()), 6, QStringLiteral("末")));
            QVERIFY(t->reload());
            QCOMPARE(t->cell(int(expected.size()), 6), QStringLiteral("末"));
            QCOMPARE(t->cell(int(expected.size()), 1), expected.last());
        }
    }

    // Records another program inserted between ours are read in rowid order.
    void rowidsFromAnotherProgram()
    {
        const QString path = makeTable();
        QVERIFY(rawExec(path, "INSERT INTO kv_records(rowid, f1) VALUES(10, 'b'), (3, 'a'), (11, 'c'), (40, 'd')"));
        auto t = RecordTable::open(path);
        QCOMPARE(column(t.get(), 1), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                                  QStringLiteral("d")}));
        const QList<QPair<qint64, int>> records{{3, 1}, {10, 2}, {11, 3}, {40, 4}, {2, 0}, {5, 0}, {12, 0}, {41, 0}};
        for (const auto &[rowid, record] : records)
            QCOMPARE(t->recordOfRowid(rowid), record);
        t->removeRecords(2, 2);
        QCOMPARE(column(t.get(), 1), (QStringList{QStringLiteral("a"), QStringLiteral("d")}));
        QCOMPARE(t->recordOfRowid(10), 0);
        QCOMPARE(t->recordOfRowid(40), 2);
    }
};

QTEST_GUILESS_MAIN(TestReadPath)
#include "tst_readpath.moc"
