/*
 * Tests DataSource models built over DatabaseProvider. Two sources on one table see each other's
 * edits through model signals, and columns map to table fields. File names either open or leave an
 * empty closed source, and reopening moves a source to another file. Deleting rows shifts the
 * later ones up, and read-only blocks only model edits. initTestCase builds the three tables once
 * in a temporary program folder, and init empties them before each test.
 */
#include "data/tables.h"
#include "platform/core/datasource.h"
#include "platform/core/paths.h"
#include "platform/core/recordstore.h"
#include <QAbstractItemModelTester>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv;

// Data sources over database providers: names, sharing one file, reopening.
class TestDataSource : public QObject {
    Q_OBJECT

private:
    // The temporary program folder; it must stay alive for the whole run because every table file
    // lives in its lib folder.
    QTemporaryDir m_dir;

    // Giving each test's local owner as parent means the sources are deleted when the test
    // returns.
    static DataSource *sourceOver(const QString &name, QObject *parent)
    {
        return new DataSource(new DatabaseProvider(name), parent);
    }
    // cell() counts rows and columns from 1, so the loop runs from 1 to rows() inclusive.
    static QStringList column(const DataSource &s, int c)
    {
        QStringList out;
        for (int r = 1; r <= s.rows(); ++r)
            out << s.cell(r, c);
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("lib")));
        paths::setProgramFolder(m_dir.path());
        // The tests later reach these files through paths::resolveDatabase on the table names, so
        // they rely on those names resolving to these three paths.
        QVERIFY(RecordTable::create(m_dir.filePath(QStringLiteral("lib/配方类别.edb")), tables::categoryFields()));
        QVERIFY(RecordTable::create(m_dir.filePath(QStringLiteral("lib/客户库.edb")), tables::customerFields()));
        QVERIFY(RecordTable::create(m_dir.filePath(QStringLiteral("lib/配方类别库.edb")), tables::catalogFields()));
    }

    // The tables persist between tests, so without this erase, rows left by one test would change
    // another test's counts.
    void init()
    {
        // every test starts from empty tables
        for (const QString &name : {tables::categoryTable(), tables::customerTable(), tables::formulaCatalog()})
            RecordTable::open(paths::resolveDatabase(name))->eraseAll();
    }

    void twoProvidersShareOneFile()
    {
        QObject owner;
        DataSource *main = sourceOver(tables::categoryTable(), &owner);          // "Lib\配方类别.edb"
        DataSource *window = sourceOver(QStringLiteral("lib\\配方类别"), &owner); // the category window's form
        QVERIFY(main->databaseProvider()->isOpen());
        // The two names differ in separators, prefix case and extension, yet both providers must
        // report the same table.
        QCOMPARE(main->databaseProvider()->table(), window->databaseProvider()->table());

        QSignalSpy reset(window, &QAbstractItemModel::modelReset);
        main->appendRows(2);
        QCOMPARE(window->rows(), 2);
        // An append made through one source reaches the other as exactly one model reset.
        QCOMPARE(reset.count(), 1);

        QSignalSpy changed(window, &QAbstractItemModel::dataChanged);
        main->setCell(2, 1, QStringLiteral("水性漆"));
        QCOMPARE(window->cell(2, 1), QStringLiteral("水性漆"));
        QCOMPARE(changed.count(), 1);
        // cell(2, 1) counts from 1, while the model index counts from 0, so the change is reported
        // at index(1, 0).
        QCOMPARE(changed.first().at(0).toModelIndex(), window->index(1, 0));

        window->deleteRows(1);
        QCOMPARE(main->rows(), 1);
        QCOMPARE(main->cell(1, 1), QStringLiteral("水性漆"));
    }

    void columnsAreFields()
    {
        QObject owner;
        DataSource *s = sourceOver(tables::formulaCatalog(), &owner);
        // The catalogue has six fields. columnName(7) is past the end and gives an empty string,
        // and headerData section 5 is field 6 counted from 0.
        QCOMPARE(s->columns(), 6);
        QCOMPARE(s->provider()->columnName(6), QStringLiteral("配方名"));
        QCOMPARE(s->provider()->columnName(7), QString());
        QCOMPARE(s->columnIndex(QStringLiteral("技术指标")), 3);
        s->appendRows(1);
        s->setCell(1, 3, QStringLiteral("固含量 ≥ 50%"));
        QCOMPARE(s->cell(1, QStringLiteral("技术指标")), QStringLiteral("固含量 ≥ 50%"));
        QCOMPARE(s->headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("配方名"));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("open");
        // A name that cannot be opened leaves the source closed with 0 rows and 0 columns. The
        // customer table has one field, so an open source shows 1 column and keeps its 3 rows.
        QTest::newRow("empty name") << QString() << false;
        QTest::newRow("missing file") << QStringLiteral("lib\\不存在") << false;
        QTest::newRow("missing folder") << QStringLiteral("\\\\server\\share\\lib\\库存库.edb") << false;
        QTest::newRow("relative") << QStringLiteral("lib\\客户库") << true;
        QTest::newRow("other case") << QStringLiteral("LIB\\客户库.EDB") << true;
    }

    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, open);
        QObject owner;
        DataSource *s = sourceOver(tables::customerTable(), &owner);
        s->appendRows(3);
        QSignalSpy reset(s, &QAbstractItemModel::modelReset);
        s->databaseProvider()->setFileName(name);
        // setFileName resets the model once whether or not the open succeeds.
        QCOMPARE(reset.count(), 1);
        QCOMPARE(s->databaseProvider()->fileName(), name);
        QCOMPARE(s->databaseProvider()->isOpen(), open);
        QCOMPARE(s->rows(), open ? 3 : 0);
        QCOMPARE(s->columns(), open ? 1 : 0);
        // A closed source ignores reads, writes and appends, and reports 0 as its current record.
        if (!open) {
            QCOMPARE(s->cell(1, 1), QString());
            s->setCell(1, 1, QStringLiteral("x")); // does nothing
            s->appendRows(1);
            QCOMPARE(s->rows(), 0);
            QCOMPARE(s->currentRecord(), 0);
        }
    }

    void reopeningSwitchesFiles()
    {
        QObject owner;
        DataSource *customers = sourceOver(tables::customerTable(), &owner);
        customers->appendRows(1);
        customers->setCell(1, 1, QStringLiteral("华东化工"));
        DataSource *s = sourceOver(tables::categoryTable(), &owner);
        s->appendRows(2);
        s->goTo(2);
        s->databaseProvider()->setFileName(tables::customerTable());
        QCOMPARE(column(*s, 1), QStringList{QStringLiteral("华东化工")});
        // goTo(2) was called on the old file; after the reopen the current record starts again at
        // 1.
        QCOMPARE(s->currentRecord(), 1); // a reopened file shows from record 1
        // the previous file no longer reaches this source
        QSignalSpy reset(s, &QAbstractItemModel::modelReset);
        // This writes to the category file directly; no reset reaches s because s now reads the
        // customer table.
        RecordTable::open(paths::resolveDatabase(tables::categoryTable()))->appendRecords(1);
        QCOMPARE(reset.count(), 0);
    }

    void deletingShiftsRows()
    {
        QObject owner;
        DataSource *s = sourceOver(tables::customerTable(), &owner);
        s->appendRows(5);
        for (int r = 1; r <= 5; ++r)
            s->setCell(r, 1, QStringLiteral("客户%1").arg(r));
        s->deleteRows(2);
        QCOMPARE(column(*s, 1), (QStringList{QStringLiteral("客户1"), QStringLiteral("客户3"),
                                             QStringLiteral("客户4"), QStringLiteral("客户5")}));
        // Only rows 1 to 4 exist, so row 0 and row 9 are both ignored.
        s->deleteRows(0); // outside: nothing
        s->deleteRows(9);
        QCOMPARE(s->rows(), 4);
    }

    void readOnlyStopsOnlyUserEdits()
    {
        QObject owner;
        DataSource *s = sourceOver(tables::customerTable(), &owner);
        s->appendRows(1);
        s->setReadOnly(true);
        // setData is the model's edit path and fails while read-only; setCell below still writes.
        QVERIFY(!s->setData(s->index(0, 0), QStringLiteral("用户"), Qt::EditRole));
        s->setCell(1, 1, QStringLiteral("代码"));
        QCOMPARE(s->cell(1, 1), QStringLiteral("代码"));
        s->setReadOnly(false);
        QVERIFY(s->setData(s->index(0, 0), QStringLiteral("用户"), Qt::EditRole));
        QCOMPARE(s->cell(1, 1), QStringLiteral("用户"));
    }

    void modelIsConsistent()
    {
        QObject owner;
        DataSource *s = sourceOver(tables::formulaCatalog(), &owner);
        QAbstractItemModelTester tester(s, QAbstractItemModelTester::FailureReportingMode::QtTest);
        DataSource *other = sourceOver(tables::formulaCatalog(), &owner);
        other->appendRows(3);
        s->setCell(2, 2, QStringLiteral("F002"));
        // index(0, 5) is record 1, field 6.
        QVERIFY(s->setData(s->index(0, 5), QStringLiteral("醇酸漆"), Qt::EditRole));
        other->deleteRows(1);
        // After switching to another table, then to an empty name, then back, the data is
        // unchanged. Three rows were appended and one deleted, leaving 2 rows. The old row 2 is
        // now row 1 and still holds F002.
        s->databaseProvider()->setFileName(tables::customerTable());
        s->databaseProvider()->setFileName(QString());
        s->databaseProvider()->setFileName(tables::formulaCatalog());
        QCOMPARE(s->rows(), 2);
        QCOMPARE(s->cell(1, 2), QStringLiteral("F002"));
    }
};

QTEST_MAIN(TestDataSource)
#include "tst_datasource.moc"
