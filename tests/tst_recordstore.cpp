/*
 * Tests for the record store. Each case builds fresh record files under a temporary lib folder
 * through makeTable, opens them with RecordTable::open and reads and writes cells through the
 * 1-based cell and setCell calls. Many checks are repeated after the test's pointer is dropped and
 * the file is opened again by path. rawRecordCount reads the file through a separate read-only
 * sqlite3 connection, so it sees only what reached disk, which is how the transaction cases tell
 * committed writes from pending ones. initTestCase makes the temporary folder the program folder,
 * and every later use of a "lib\\..." name through paths::resolveDatabase or the db commands
 * depends on that.
 */
#include "data/tables.h"
#include "platform/core/datasource.h"
#include "platform/core/paths.h"
#include "platform/core/recordstore.h"
#include "testsupport.h"
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

using namespace kv;
using namespace Qt::StringLiterals;

// These declarations let FieldType and WriteFault be used as column types in QTest::addColumn and
// QFETCH in the data functions below.
Q_DECLARE_METATYPE(kv::FieldType)
Q_DECLARE_METATYPE(kv::RecordTable::WriteFault)

class TestRecordStore : public QObject {
    Q_OBJECT

private:
    // The temporary folder is removed together with the test object, so every file the cases
    // create goes with it.
    QTemporaryDir m_dir;
    // Counts makeTable calls so each one gets its own file name (t1.edb, t2.edb, ...). No two
    // cases share a file, and dataFolderHoldsOnlyRecordFiles relies on t1 and t2 existing by the
    // time it runs.
    int m_serial = 0;

    // Path of a file inside the lib subfolder of the temporary folder; initTestCase creates that
    // subfolder.
    QString lib(const QString &file) const { return m_dir.filePath(QStringLiteral("lib/") + file); }
    // A fresh database in lib with the given structure.
    QString makeTable(const QVector<FieldDef> &fields, int records = 0)
    {
        // The counter is pre-incremented, so the first table made is t1.edb.
        const QString path = lib(QStringLiteral("t%1.edb").arg(++m_serial));
        QString error;
        // A failed create only prints a warning here; the calling case then fails at its own
        // checks when it tries to open or read the file.
        if (!RecordTable::create(path, fields, &error))
            qWarning() << error;
        // Blank records are appended through a table opened just for this statement, so the caller
        // starts with a file that already holds that many records.
        if (records > 0)
            RecordTable::open(path)->appendRecords(records);
        return path;
    }
    // Reads one field of every record, from 1 up to recordCount, in record order; the count is
    // fetched again on each pass.
    static QStringList column(RecordTable *t, int field)
    {
        QStringList out;
        for (int r = 1; r <= t->recordCount(); ++r)
            out << t->cell(r, field);
        return out;
    }
    // Sorted names of all files in the folder, hidden ones included. Cases compare the list before
    // and after an operation to catch temporary, journal or companion files left behind.
    static QStringList dataFolderNames(const QString &folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Counts the rows of kv_records through a connection of its own, so the result shows what is
    // committed in the file, not what the open table holds in memory. Returns -1 if no row comes
    // back, for example when the table is missing.
    static int rawRecordCount(const QString &path)
    {
        sqlite3 *db = nullptr;
        // Opened read-only, so counting can neither create the file nor write to it.
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM kv_records", -1, &s, nullptr);
        const int n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
        sqlite3_finalize(s);
        sqlite3_close(db);
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // makeTable puts every file into lib, so that folder has to exist before the first case
        // runs.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("lib")));
        // From here on, names such as "lib\\查询库" resolve under the temporary folder rather than
        // the real program folder.
        paths::setProgramFolder(m_dir.path());
    }

    // Creating a table makes both the record file and its companion. A second create over the same
    // path is refused, structureOf reads the field list without opening a table, and two opens of
    // one path return the same object.
    void createAndShare()
    {
        const QString path = makeTable(tables::catalogFields());
        QVERIFY(QFile::exists(path));
        QVERIFY(QFile::exists(paths::companionOf(path)));
        // Create refuses a path whose file already exists rather than overwriting it.
        QVERIFY(!RecordTable::create(path, tables::catalogFields()));

        bool ok = false;
        QCOMPARE(RecordTable::structureOf(path, &ok).size(), tables::catalogFields().size());
        // ok reports whether structureOf could read the structure; the size alone cannot tell an
        // unreadable file from a table with no fields.
        QVERIFY(ok);

        auto a = RecordTable::open(path);
        auto b = RecordTable::open(path);
        QVERIFY(a);
        // Both opens return one shared RecordTable object rather than two tables over the same
        // file.
        QCOMPARE(a.get(), b.get());
        QCOMPARE(a->fieldCount(), 6);
        QCOMPARE(a->recordCount(), 0);
        // fieldIndex counts from 1 and returns 0 for a name that is not a field, so "配方名" is the
        // sixth and last of the six catalog fields.
        QCOMPARE(a->fieldIndex(QStringLiteral("配方名")), 6);
        QCOMPARE(a->fieldIndex(QStringLiteral("nothing")), 0);
        // fields() is a vector indexed from 0, so [2] is the field numbered 3 by cell and
        // fieldIndex.
        QCOMPARE(a->fields()[2].type, FieldType::Memo);
        QCOMPARE(a->fields()[0].width, 20);
    }

    // The forms in each row differ in the case of the folder name ("Lib" or "lib"), in the
    // separator (backslash or slash) and in whether the .edb suffix is given. All of them must
    // reach the one file on disk.
    void nameFormsReachOneFile_data()
    {
        QTest::addColumn<QString>("onDisk");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("user table") << "lib/用户设置.edb" << "Lib\\用户设置.edb" << "lib\\用户设置";
        QTest::newRow("category table") << "lib/配方类别.edb" << "Lib\\配方类别.edb" << "lib\\配方类别";
        QTest::newRow("catalog") << "lib/配方类别库.edb" << "lib\\配方类别库.edb" << "Lib\\配方类别库.edb";
        QTest::newRow("settings") << "lib/设置.edb" << "lib\\设置" << "lib/设置.edb";
        QTest::newRow("formula file") << "lib/F001.edb" << "lib\\F001" << "Lib\\F001.edb";
    }

    void nameFormsReachOneFile()
    {
        QFETCH(QString, onDisk);
        QFETCH(QString, first);
        QFETCH(QString, second);
        const QString path = m_dir.filePath(onDisk);
        QVERIFY(RecordTable::create(path, tables::categoryFields()));
        // canonicalFilePath is empty for a path that does not exist, so the comparisons below only
        // hold because create succeeded first.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        QCOMPARE(QFileInfo(paths::resolveDatabase(first)).canonicalFilePath(), canonical);
        QCOMPARE(QFileInfo(paths::resolveDatabase(second)).canonicalFilePath(), canonical);

        auto a = RecordTable::open(paths::resolveDatabase(first));
        auto b = RecordTable::open(paths::resolveDatabase(second));
        QVERIFY(a && b);
        // Since both names give the same object, a cell written through a is read back through b.
        QCOMPARE(a.get(), b.get());
        a->appendRecords(1);
        a->setCell(1, 1, QStringLiteral("溶剂型"));
        QCOMPARE(b->cell(1, 1), QStringLiteral("溶剂型"));
    }

    // Each row gives a field type, a text width, the text written and the text expected when it is
    // read back.
    void fieldTexts_data()
    {
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("read");

        // For a logical field, "True", "1", "真", "ZHEN" and "t" read as 真, regardless of letter
        // case. Everything else reads as 假, including "yes", empty text, and " 1", where the
        // leading space is enough to make it false.
        const auto L = FieldType::Logical;
        QTest::newRow("logical True") << L << 0 << "True" << "真";
        QTest::newRow("logical 1") << L << 0 << "1" << "真";
        QTest::newRow("logical 真") << L << 0 << "真" << "真";
        QTest::newRow("logical zhen") << L << 0 << "ZHEN" << "真";
        QTest::newRow("logical t") << L << 0 << "t" << "真";
        QTest::newRow("logical empty") << L << 0 << "" << "假";
        QTest::newRow("logical 假") << L << 0 << "假" << "假";
        QTest::newRow("logical 0") << L << 0 << "0" << "假";
        QTest::newRow("logical yes") << L << 0 << "yes" << "假";
        QTest::newRow("logical padded") << L << 0 << " 1" << "假";

        // A date is shown in Chinese form and trailing parts that are zero are dropped. For
        // example, "2024-3-5 8:30" becomes 2024年3月5日8时30分 with no seconds. Text that is not a date
        // reads as empty.
        const auto D = FieldType::DateTime;
        QTest::newRow("date") << D << 0 << "2024年3月5日" << "2024年3月5日";
        QTest::newRow("date 8:30") << D << 0 << "2024年3月5日8时30分" << "2024年3月5日8时30分";
        QTest::newRow("date seconds") << D << 0 << "2024年12月31日23时59分7秒" << "2024年12月31日23时59分7秒";
        QTest::newRow("date hour") << D << 0 << "2024年3月5日8时" << "2024年3月5日8时";
        QTest::newRow("date dashes") << D << 0 << "2024-3-5 8:30" << "2024年3月5日8时30分";
        QTest::newRow("date slashes") << D << 0 << "2024/03/05" << "2024年3月5日";
        QTest::newRow("date none") << D << 0 << "明天" << "";
        QTest::newRow("date empty") << D << 0 << "" << "";

        // A single is shown with six significant digits, so 33.33333333 reads as 33.3333. Leading
        // spaces and a trailing unit are skipped, text with no number reads as 0, and a million is
        // shown with a three-digit exponent as 1e+006.
        const auto S = FieldType::Single;
        QTest::newRow("single") << S << 0 << "1.5" << "1.5";
        QTest::newRow("single 0.1") << S << 0 << "0.1" << "0.1";
        QTest::newRow("single six digits") << S << 0 << "33.33333333" << "33.3333";
        QTest::newRow("single unit") << S << 0 << "  12kg" << "12";
        QTest::newRow("single million") << S << 0 << "1000000" << "1e+006";
        QTest::newRow("single text") << S << 0 << "abc" << "0";

        // A double keeps twelve significant digits: 3.14159265358979 becomes 3.14159265359, which
        // is one digit before the point and eleven after it.
        const auto R = FieldType::Double;
        QTest::newRow("double") << R << 0 << "0.1" << "0.1";
        QTest::newRow("double 13 digits") << R << 0 << "3.14159265358979" << "3.14159265359";
        QTest::newRow("double exponent") << R << 0 << "1e20" << "1e+020";

        // Integer types drop the fraction and clamp to their own range. For example, 99999999999
        // becomes 2147483647 for an integer, 300 becomes 255 and -1 becomes 0 for a byte, and
        // 40000 becomes 32767 for a short. A long keeps 99999999999 as written.
        QTest::newRow("integer fraction") << FieldType::Integer << 0 << "12.7" << "12";
        QTest::newRow("integer sign") << FieldType::Integer << 0 << " -5x" << "-5";
        QTest::newRow("integer none") << FieldType::Integer << 0 << "x" << "0";
        QTest::newRow("integer range") << FieldType::Integer << 0 << "99999999999" << "2147483647";
        QTest::newRow("byte high") << FieldType::Byte << 0 << "300" << "255";
        QTest::newRow("byte low") << FieldType::Byte << 0 << "-1" << "0";
        QTest::newRow("short") << FieldType::Short << 0 << "40000" << "32767";
        QTest::newRow("long") << FieldType::Long << 0 << "99999999999" << "99999999999";

        // A text is cut to the field's width, and a Chinese character counts as two units of
        // width.
        const auto T = FieldType::Text;
        QTest::newRow("text fits") << T << 10 << "abc" << "abc";
        QTest::newRow("text cut") << T << 4 << "abcdef" << "abcd";
        // With width 5, 配方 takes 4 units and 类 would make 6, so the cut falls before it rather
        // than through half a character. In the next row, a plus 配方 fills exactly 1 + 2 + 2 = 5
        // units.
        QTest::newRow("text no half character") << T << 5 << "配方类别" << "配方";
        QTest::newRow("text mixed exact") << T << 5 << "a配方类" << "a配方";
        QTest::newRow("text kept as is") << T << 20 << " 空格 " << " 空格 ";

        // A memo of 3000 five-character lines (15000 characters, line breaks included) has to come
        // back whole.
        const QString longText = QString(QStringLiteral("工艺说明\n")).repeated(3000);
        QTest::newRow("memo long") << FieldType::Memo << 0 << longText << longText;
        QTest::newRow("memo empty") << FieldType::Memo << 0 << "" << "";
    }

    // Writes one text into a two-record table, then reads it back from the same object and again
    // after opening the path anew. Writing the text that was read into the second field checks
    // that a converted text survives another write unchanged.
    void fieldTexts()
    {
        QFETCH(FieldType, type);
        QFETCH(int, width);
        QFETCH(QString, written);
        QFETCH(QString, read);
        // The second field of the same type gives the read-back text somewhere to be written again
        // without touching the first cell.
        const QString path = makeTable({{QStringLiteral("a"), type, width}, {QStringLiteral("b"), type, width}}, 2);
        {
            auto t = RecordTable::open(path);
            QVERIFY(t->setCell(2, 1, written));
            QCOMPARE(t->cell(2, 1), read);
        }
        // and from the file itself
        auto t = RecordTable::open(path);
        QCOMPARE(t->cell(2, 1), read);
        // the text read back is stored unchanged when written again
        QVERIFY(t->setCell(1, 2, read));
        QCOMPARE(t->cell(1, 2), read);
    }

    // A record that was appended but never written reads 0 in numeric fields and 假 in a logical
    // field. It reads empty text in date, text and memo fields.
    void blankRecordsRead()
    {
        const QString path = makeTable({{QStringLiteral("i"), FieldType::Integer, 0},
                                        {QStringLiteral("s"), FieldType::Single, 0},
                                        {QStringLiteral("l"), FieldType::Logical, 0},
                                        {QStringLiteral("d"), FieldType::DateTime, 0},
                                        {QStringLiteral("t"), FieldType::Text, 10},
                                        {QStringLiteral("m"), FieldType::Memo, 0}},
                                       1);
        auto t = RecordTable::open(path);
        const QStringList expected{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("假"), {}, {}, {}};
        for (int f = 1; f <= 6; ++f)
            QCOMPARE(t->cell(1, f), expected[f - 1]);
    }

    // Removing a record moves the later ones up by one and sends exactly one recordsChanged. Each
    // record's memo moves with it. A removal whose count runs past the end is cut off at the last
    // record. All of this still holds after reopening the file.
    void deletingRowTwoOfFive()
    {
        auto t = RecordTable::open(makeTable(tables::catalogFields(), 5));
        for (int r = 1; r <= 5; ++r) {
            t->setCell(r, 2, QStringLiteral("F%1").arg(r));
            t->setCell(r, 3, QStringLiteral("指标%1").arg(r));
        }
        // The spy counts recordsChanged emissions; a single removal call must produce exactly one.
        QSignalSpy reset(t.get(), &RecordTable::recordsChanged);
        t->removeRecords(2, 1);
        QCOMPARE(reset.count(), 1);
        const QStringList codes{QStringLiteral("F1"), QStringLiteral("F3"), QStringLiteral("F4"), QStringLiteral("F5")};
        QCOMPARE(column(t.get(), 2), codes);
        // Field 3 is a memo, and it moves with its record: record 2, once F3, now holds 指标3.
        QCOMPARE(t->cell(2, 3), QStringLiteral("指标3"));
        // appending after a deletion keeps record order
        t->appendRecords(1);
        // After removing one of five records and appending one, there are five records again, so
        // record 5 is the new one.
        t->setCell(5, 2, QStringLiteral("F6"));
        // Removes records 3 to 5 (F4, F5, F6), leaving F1 and F3.
        t->removeRecords(3, 100); // clipped to the last record
        QCOMPARE(column(t.get(), 2), (QStringList{QStringLiteral("F1"), QStringLiteral("F3")}));
        // a record appended now must not find the memo texts of removed ones
        t->appendRecords(1);
        // Record 3 now has a number that earlier belonged to records with memo texts; the new
        // record must read an empty memo all the same.
        QCOMPARE(t->cell(3, 3), QString());
        t->removeRecords(3, 1);

        const QString path = t->path();
        // Drops this holder of the table before opening the path again.
        t.reset();
        t = RecordTable::open(path);
        QCOMPARE(column(t.get(), 2), (QStringList{QStringLiteral("F1"), QStringLiteral("F3")}));
        QCOMPARE(t->cell(2, 3), QStringLiteral("指标3"));
    }

    // A table opened again finds its records in order whether their rowids
    // run on from one, start later, or have gaps.
    void reopenedAfterRemovals_data()
    {
        // Each row removes count records starting at from and lists the field-1 codes left after
        // that; a count of 0 removes nothing.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("codes");
        const QStringList all{u"R1"_s, u"R2"_s, u"R3"_s, u"R4"_s, u"R5"_s, u"R6"_s};
        QTest::newRow("none removed") << 1 << 0 << all;
        QTest::newRow("head") << 1 << 2 << all.mid(2);
        QTest::newRow("middle") << 3 << 2 << QStringList{u"R1"_s, u"R2"_s, u"R5"_s, u"R6"_s};
        QTest::newRow("tail") << 5 << 2 << all.mid(0, 4);
        QTest::newRow("all") << 1 << 6 << QStringList{};
    }
    // Six coded records go through one removal and a reopen, then get one appended record and
    // another reopen. The order must hold every time, whether the remaining rowids start at 1,
    // start later or have a gap.
    void reopenedAfterRemovals()
    {
        QFETCH(int, from);
        QFETCH(int, count);
        QFETCH(QStringList, codes);
        const QString path = makeTable(tables::categoryFields(), 6);
        auto t = RecordTable::open(path);
        for (int r = 1; r <= 6; ++r)
            t->setCell(r, 1, QStringLiteral("R%1").arg(r));
        t->removeRecords(from, count);
        t.reset();
        t = RecordTable::open(path);
        QCOMPARE(t->recordCount(), int(codes.size()));
        QCOMPARE(column(t.get(), 1), codes);
        // The appended record gets number codes.size() + 1, which is what recordCount returns at
        // this point.
        t->appendRecords(1); // a new record goes after the last one
        t->setCell(t->recordCount(), 1, u"新"_s);
        t.reset();
        t = RecordTable::open(path);
        QCOMPARE(column(t.get(), 1), codes + QStringList{u"新"_s});
    }

    // hasRecords answers whether a table holds any record at all, including after every record has
    // been removed.
    void anyRecordsToldBeforeCounting()
    {
        const QString full = makeTable(tables::categoryFields(), 3);
        const QString empty = makeTable(tables::categoryFields());
        QVERIFY(RecordTable::open(full)->hasRecords());
        QVERIFY(!RecordTable::open(empty)->hasRecords());
        auto t = RecordTable::open(full);
        t->removeRecords(1, 3);
        QVERIFY(!t->hasRecords());
        DataSource over(new DatabaseProvider(empty));
        // Over a table with no records, a DataSource has record 0 as its current record rather
        // than 1.
        QCOMPARE(over.currentRecord(), 0);
    }

    // A read that fails is a fault, never an empty table: a file held by
    // another program, or one whose records cannot all be read, reads as
    // empty only with its fault said, and once the fault ends the same table
    // (and the file opened again by name) reads every record.
    void readFaultIsNoEmptyTable_data()
    {
        // kind carries a kvtest::ReadFault kind as an int, and fault is the value readFault must
        // report while the fault lasts.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("countedFirst"); // the records counted before the fault came
        QTest::addColumn<RecordTable::WriteFault>("fault");
        QTest::newRow("held") << int(kvtest::ReadFault::Held) << false << RecordTable::WriteFault::Locked;
        QTest::newRow("held after counting") << int(kvtest::ReadFault::Held) << true << RecordTable::WriteFault::Locked;
        QTest::newRow("damaged page") << int(kvtest::ReadFault::Damaged) << false << RecordTable::WriteFault::Damaged;
    }
    void readFaultIsNoEmptyTable()
    {
        QFETCH(int, kind);
        QFETCH(bool, countedFirst);
        QFETCH(RecordTable::WriteFault, fault);
        // Six hundred records with a 100-character note each give the file a good number of
        // records to be read.
        const int n = 600;
        const QString path = makeTable({{u"code"_s, FieldType::Text, 10}, {u"note"_s, FieldType::Text, 200}});
        QVector<QStringList> rows;
        for (int r = 1; r <= n; ++r)
            rows.append({u"R%1"_s.arg(r), QString(100, QLatin1Char('x'))});
        QVERIFY(RecordTable::open(path)->appendFilledRecords(rows));
        std::shared_ptr<RecordTable> t;
        // The table is opened before the fault starts when the file is to be held, or when the
        // records must be counted first. Otherwise it is opened only while the fault stands.
        if (kind == kvtest::ReadFault::Held || countedFirst) {
            t = RecordTable::open(path);
            if (countedFirst)
                QCOMPARE(t->recordCount(), n);
        }
        // The fault lasts from construction until end() is called; ok() tells whether it took hold
        // on the file.
        kvtest::ReadFault held(path, kvtest::ReadFault::Kind(kind));
        QVERIFY(held.ok());
        if (!t)
            t = RecordTable::open(path);
        QVERIFY(t);
        // A count taken before the fault is kept. Otherwise the count is 0, and only readFault
        // tells this apart from a table that is really empty.
        QCOMPARE(t->recordCount(), countedFirst ? n : 0);
        QCOMPARE(t->cell(1, 1), QString());
        QCOMPARE(t->readFault(), fault);
        // recordsHolding(field, text) lists the numbers of the records whose field holds that
        // text. During the fault it returns nothing and the fault stays set.
        QVERIFY(t->recordsHolding(1, u"R2"_s).isEmpty());
        QCOMPARE(t->readFault(), fault);
        // Asked again while the fault stands: still the fault, not an answer.
        QCOMPARE(t->cell(2, 1), QString());
        QCOMPARE(t->readFault(), fault);
        // A DataSource over the same path, made while the fault stands.
        DataSource shown(new DatabaseProvider(path));
        // Opened again by name while held: the records are not known now.
        QCOMPARE(shown.rows(), 0);
        QCOMPARE(shown.table()->readFault(), fault);
        QCOMPARE(shown.cell(1, 1), QString());

        // Once the fault is lifted, the same table object, the DataSource and a fresh open all
        // read all 600 records. readFault goes back to None and recordsHolding finds R2 at record
        // 2.
        held.end();
        QCOMPARE(t->recordCount(), n);
        QCOMPARE(t->cell(1, 1), u"R1"_s);
        QCOMPARE(t->cell(n, 1), u"R%1"_s.arg(n));
        QCOMPARE(t->readFault(), RecordTable::WriteFault::None);
        QCOMPARE(t->recordsHolding(1, u"R2"_s), QVector<int>{2});
        QCOMPARE(RecordTable::open(path)->recordCount(), n);
        QCOMPARE(shown.rows(), n);
        t.reset();
        QCOMPARE(RecordTable::open(path)->cell(2, 1), u"R2"_s);
    }

    // A table opens without reading its records; a write that comes before
    // any read still sees the records already there, once each.
    void writesBeforeTheFirstRead_data()
    {
        // write names the action the test performs before any read, and codes lists field 1 of
        // every record expected afterwards.
        QTest::addColumn<QString>("write");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("append") << u"append"_s << QStringList{u"R1"_s, u"R2"_s, u"R3"_s, QString()};
        QTest::newRow("append filled") << u"filled"_s << QStringList{u"R1"_s, u"R2"_s, u"R3"_s, u"新"_s};
        QTest::newRow("joint append") << u"joint"_s << QStringList{u"R1"_s, u"R2"_s, u"R3"_s, u"新"_s};
        QTest::newRow("joint append, then a cell")
            << u"joint cell"_s << QStringList{u"改"_s, u"R2"_s, u"R3"_s, u"新"_s};
        QTest::newRow("joint append and a cell, abandoned")
            << u"joint abandoned"_s << QStringList{u"R1"_s, u"R2"_s, u"R3"_s};
        QTest::newRow("remove") << u"remove"_s << QStringList{u"R1"_s, u"R3"_s};
        QTest::newRow("write a cell") << u"cell"_s << QStringList{u"R1"_s, u"R2"_s, u"新"_s};
        QTest::newRow("erase") << u"erase"_s << QStringList{};
    }
    // Three records are written through one opening, then the path is opened again and written to
    // before any cell or count is read. Each action must count the three existing records exactly
    // once, and the result must still hold after reopening.
    void writesBeforeTheFirstRead()
    {
        QFETCH(QString, write);
        QFETCH(QStringList, codes);
        const QString path = makeTable(tables::categoryFields());
        QVERIFY(RecordTable::open(path)->appendFilledRecords({{u"R1"_s}, {u"R2"_s}, {u"R3"_s}}));
        auto t = RecordTable::open(path);
        if (write == u"append"_s) {
            t->appendRecords(1);
        } else if (write == u"filled"_s) {
            QVERIFY(t->appendFilledRecords({{u"新"_s}}));
        } else if (write == u"joint"_s) {
            // A JointWrite spans the listed tables. appendRecord takes (field, text) pairs for the
            // new record, and nothing is kept until commit.
            JointWrite joint({t.get()});
            QVERIFY(joint.appendRecord(t.get(), {{1, u"新"_s}}));
            QVERIFY(joint.commit());
        } else if (write.startsWith(u"joint "_s)) {
            JointWrite joint({t.get()});
            QVERIFY(joint.appendRecord(t.get(), {{1, u"新"_s}}));
            // A cell of an existing record written through the joint write takes effect only with
            // that joint write's commit.
            QVERIFY(joint.setCell(t.get(), 1, 1, u"改"_s));
            if (write == u"joint cell"_s)
                QVERIFY(joint.commit());
            else // the record being appended is not yet one to write into
                QVERIFY(!joint.setCell(t.get(), 4, 1, u"无"_s));
        } else if (write == u"remove"_s) {
            t->removeRecords(2, 1);
        } else if (write == u"cell"_s) {
            QVERIFY(t->setCell(3, 1, u"新"_s));
        } else {
            // eraseAll removes every record, so an empty code list is expected.
            t->eraseAll();
        }
        QCOMPARE(column(t.get(), 1), codes);
        t.reset();
        // Checks the same codes after the test's pointer is dropped and the path is opened again.
        QCOMPARE(column(RecordTable::open(path).get(), 1), codes);
    }

    // Rows are read in blocks; reads in any order and writes into a block
    // already read must see the file as it is.
    void readsAcrossBlocks()
    {
        // Seven hundred records, each with a code, an amount of ten times its number, and a date
        // field that is never written.
        const int n = 700;
        const QString path = makeTable({{QStringLiteral("code"), FieldType::Text, 10},
                                        {QStringLiteral("amount"), FieldType::Integer, 0},
                                        {QStringLiteral("day"), FieldType::DateTime, 0}},
                                       n);
        auto t = RecordTable::open(path);
        {
            Transaction tx(t.get());
            for (int r = 1; r <= n; ++r) {
                t->setCell(r, 1, QStringLiteral("R%1").arg(r));
                t->setCell(r, 2, QString::number(r * 10));
            }
            // All 1400 writes go in as one transaction.
            QVERIFY(tx.commit());
        }
        // Reads every record from the last to the first. The unwritten date field reads empty all
        // the way.
        for (int r = n; r >= 1; --r) {
            QCOMPARE(t->cell(r, 1), QStringLiteral("R%1").arg(r));
            QCOMPARE(t->cell(r, 3), QString());
        }
        // Reads in an order that jumps far back and forth and also touches neighbouring records.
        for (int r : {650, 10, 300, 257, 256, 1, 700, 513})
            QCOMPARE(t->cell(r, 2), QString::number(r * 10));

        QCOMPARE(t->cell(300, 1), QStringLiteral("R300")); // block of 300 now read
        QVERIFY(t->setCell(300, 1, QStringLiteral("新")));
        QVERIFY(t->setCell(301, 3, QStringLiteral("2024年3月5日")));
        // The written values show at once in a block that was already read, not the values read
        // before the write.
        QCOMPARE(t->cell(300, 1), QStringLiteral("新"));
        QCOMPARE(t->cell(301, 3), QStringLiteral("2024年3月5日"));

        t->removeRecords(100, 300); // 100..399 go
        QCOMPARE(t->recordCount(), n - 300);
        QCOMPARE(t->cell(99, 1), QStringLiteral("R99"));
        // After removing 300 records starting at 100, record 100 is the old record 400.
        QCOMPARE(t->cell(100, 1), QStringLiteral("R400"));
        // The last record is now number 400 and still holds 7000, the amount of old record 700.
        QCOMPARE(t->cell(n - 300, 2), QString::number(n * 10));
        t.reset();
        t = RecordTable::open(path);
        // After reopening, record 100 holds 4000, the amount of old record 400.
        QCOMPARE(t->cell(100, 2), QStringLiteral("4000"));
    }

    void outsideCells_data()
    {
        // The table is 3 records by 3 fields; each row names a cell just outside it.
        QTest::addColumn<int>("record");
        QTest::addColumn<int>("field");
        QTest::newRow("row 0") << 0 << 1;
        QTest::newRow("negative row") << -1 << 1;
        QTest::newRow("beyond last row") << 4 << 1;
        QTest::newRow("column 0") << 1 << 0;
        QTest::newRow("beyond last column") << 1 << 4;
    }

    // A cell outside the table reads as empty text. Writing it returns false, sends no cellChanged
    // and changes neither the record count nor any of the nine cells inside.
    void outsideCells()
    {
        QFETCH(int, record);
        QFETCH(int, field);
        // Takes only the first three query-result fields, so field 4 is outside the table.
        auto t = RecordTable::open(makeTable(tables::queryResultFields().mid(0, 3), 3));
        for (int r = 1; r <= 3; ++r)
            for (int f = 1; f <= 3; ++f)
                t->setCell(r, f, QStringLiteral("%1,%2").arg(r).arg(f));
        QSignalSpy changed(t.get(), &RecordTable::cellChanged);
        QCOMPARE(t->cell(record, field), QString());
        QVERIFY(!t->setCell(record, field, QStringLiteral("x")));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(t->recordCount(), 3);
        for (int r = 1; r <= 3; ++r)
            for (int f = 1; f <= 3; ++f)
                QCOMPARE(t->cell(r, f), QStringLiteral("%1,%2").arg(r).arg(f));
    }

    // A Transaction that ends without commit undoes every write made under it: the cell change,
    // two appends, one removal and a memo text. This applies to the table in memory and to the
    // file.
    void transactionRollback()
    {
        auto t = RecordTable::open(makeTable(tables::catalogFields(), 2));
        t->setCell(1, 2, QStringLiteral("a"));
        t->setCell(2, 2, QStringLiteral("b"));
        t->setCell(2, 4, QStringLiteral("工艺"));
        {
            Transaction tx(t.get());
            t->setCell(1, 2, QStringLiteral("x"));
            t->appendRecords(2);
            t->removeRecords(2, 1);
            t->setCell(1, 4, QStringLiteral("新工艺"));
            // Inside the transaction, the writes already show: 2 + 2 - 1 = 3 records.
            QCOMPARE(t->recordCount(), 3);
            QCOMPARE(t->cell(1, 2), QStringLiteral("x"));
        }
        QCOMPARE(column(t.get(), 2), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(t->cell(2, 4), QStringLiteral("工艺"));
        // The memo written into record 1 inside the rolled-back transaction is gone, while record
        // 2's memo, written earlier, is kept.
        QCOMPARE(t->cell(1, 4), QString());
        // The file itself still holds the two records it had before.
        QCOMPARE(rawRecordCount(t->path()), 2);
    }

    // An inner transaction ending without commit undoes only its own writes. A committed inner one
    // keeps its writes pending until the outer one commits. The end result is record 1 set to A,
    // record 2 blank because B was undone, and one appended record from the second inner
    // transaction.
    void nestedTransactions()
    {
        auto t = RecordTable::open(makeTable(tables::categoryFields(), 2));
        {
            Transaction outer(t.get());
            t->setCell(1, 1, QStringLiteral("A"));
            {
                Transaction inner(t.get());
                t->setCell(2, 1, QStringLiteral("B"));
                t->appendRecords(1);
            } // rolled back: only the inner writes go
            {
                Transaction inner(t.get());
                t->appendRecords(1);
                QVERIFY(inner.commit());
            }
            QCOMPARE(rawRecordCount(t->path()), 2); // nothing on disk before the outermost commit
            QVERIFY(outer.commit());
        }
        QCOMPARE(column(t.get(), 1), (QStringList{QStringLiteral("A"), QString(), QString()}));
        QCOMPARE(rawRecordCount(t->path()), 3);
        // commit called directly on the table fails when no transaction is open.
        QVERIFY(!t->commit()); // nothing open
    }

    // Files the store did not make: a text file, an empty file, and an SQLite file with a
    // kv_fields table the store does not accept.
    void foreignFilesUntouched_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("sqlite");
        QTest::newRow("text file") << QByteArray("这不是数据库\r\n1,2,3\r\n") << false;
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("other sqlite file") << QByteArray() << true;
    }

    void foreignFilesUntouched()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, sqlite);
        // A folder of its own, so the file listing below holds only this file and whatever the
        // calls might add.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("其他.edb"));
        if (sqlite) {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
            // With the WAL journal mode, a connection that opens this file can create -wal and
            // -shm files beside it; the listing taken afterwards would show any that remain.
            QCOMPARE(sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE kv_fields(a); INSERT INTO kv_fields VALUES(1);",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(db);
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        const QStringList namesBefore = dataFolderNames(folder.path());

        QString error;
        QVERIFY(!RecordTable::open(path, &error));
        QVERIFY(!error.isEmpty());
        // ok starts as true, so the check below shows that structureOf cleared it.
        bool ok = true;
        QVERIFY(RecordTable::structureOf(path, &ok).isEmpty());
        QVERIFY(!ok);
        // Create, open, structureOf and emptyRecordDatabase all refuse the file. Its bytes and the
        // folder listing must be exactly as before.
        QVERIFY(!RecordTable::create(path, tables::categoryFields()));
        QVERIFY(!emptyRecordDatabase(path));

        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QCOMPARE(dataFolderNames(folder.path()), namesBefore);
    }

    // Opening a path with no file returns nothing and does not create the file.
    void missingFileOpensNothing()
    {
        QVERIFY(!RecordTable::open(lib(QStringLiteral("不存在.edb"))));
        QVERIFY(!QFile::exists(lib(QStringLiteral("不存在.edb"))));
    }

    // Memo texts live in the companion file beside the record file. With the companion deleted,
    // the memo reads empty. Writing an empty memo does not make a new companion, and writing a
    // non-empty one does, and that text is read after reopening.
    void memoWithoutCompanion()
    {
        const QString path = makeTable(tables::catalogFields(), 2);
        const QString edt = paths::companionOf(path);
        {
            auto t = RecordTable::open(path);
            t->setCell(1, 3, QStringLiteral("旧指标"));
        }
        QVERIFY(QFile::remove(edt));
        auto t = RecordTable::open(path);
        QCOMPARE(t->cell(1, 3), QString());
        QVERIFY(t->setCell(1, 3, QString()));
        QVERIFY(!QFile::exists(edt)); // nothing to keep yet
        QVERIFY(t->setCell(2, 3, QStringLiteral("新指标")));
        QVERIFY(QFile::exists(edt));
        QCOMPARE(t->cell(2, 3), QStringLiteral("新指标"));
        t.reset();
        QCOMPARE(RecordTable::open(path)->cell(2, 3), QStringLiteral("新指标"));
    }

    // A companion holding content the store did not write blocks memo writes and is left byte for
    // byte as it was. Writes to other fields still succeed.
    void foreignCompanionNotWritten()
    {
        const QString path = makeTable(tables::catalogFields(), 1);
        const QString edt = paths::companionOf(path);
        QVERIFY(QFile::remove(edt));
        {
            QFile f(edt);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not ours");
        }
        auto t = RecordTable::open(path);
        QVERIFY(t);
        QVERIFY(t->setCell(1, 2, QStringLiteral("F1")));
        QVERIFY(!t->setCell(1, 3, QStringLiteral("指标")));
        QCOMPARE(t->cell(1, 3), QString());
        QFile f(edt);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("not ours"));
    }

    // The store's copy of another file's records: every user of the open
    // table sees them at once, and nothing is left beside either file.
    void copiedRecordsReachTheOpenTable()
    {
        // The target has one record and the source has three records, each with a code in field 2
        // and a memo text in field 4.
        const QString target = makeTable(tables::catalogFields(), 1);
        const QString source = makeTable(tables::catalogFields(), 3);
        {
            auto s = RecordTable::open(source);
            for (int r = 1; r <= 3; ++r) {
                s->setCell(r, 2, QStringLiteral("S%1").arg(r));
                s->setCell(r, 4, QStringLiteral("工艺%1").arg(r));
            }
        }
        auto t = RecordTable::open(target);
        t->setCell(1, 2, QStringLiteral("old"));
        const QStringList namesBefore = dataFolderNames(QFileInfo(target).absolutePath());
        QSignalSpy reset(t.get(), &RecordTable::recordsChanged);

        // Replacing the target's records with the source's returns Done and sends one
        // recordsChanged. Code and memo texts come through. Later writes go to the target only,
        // the source keeps its own texts, and no file is added to the folder.
        QCOMPARE(t->replaceRecordsFrom(source, tables::catalogFields().size(), 100), RecordTable::CopyOutcome::Done);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(column(t.get(), 2), (QStringList{QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3")}));
        QCOMPARE(t->cell(2, 4), QStringLiteral("工艺2"));
        t->setCell(3, 2, QStringLiteral("written after copy"));
        t.reset();
        QCOMPARE(RecordTable::open(target)->cell(3, 2), QStringLiteral("written after copy"));
        QCOMPARE(RecordTable::open(source)->cell(3, 2), QStringLiteral("S3"));
        QCOMPARE(dataFolderNames(QFileInfo(target).absolutePath()), namesBefore);
    }

    // A name whose file was deleted and made again opens the file there now,
    // while whoever still holds the old table keeps reading the old file.
    void replacedFileOpensAnew_data()
    {
        // released says whether releaseTablesOf is called before the file is replaced. byRename
        // says whether the new file is another table renamed into place rather than one created at
        // the path.
        QTest::addColumn<bool>("released");
        QTest::addColumn<bool>("byRename");
        QTest::newRow("made again, old table held") << false << false;
        QTest::newRow("renamed in, old table held") << false << true;
        QTest::newRow("made again, old table released") << true << false;
    }
    // The file behind a held table is deleted and a new file with three records takes its place.
    // Opening the path gives a new object over the new file, and writes go there. The held table
    // keeps its four records unless it was released, in which case it reads none and has sent one
    // recordsChanged.
    void replacedFileOpensAnew()
    {
        QFETCH(bool, released);
        QFETCH(bool, byRename);
        const QString path = makeTable(tables::categoryFields(), 4);
        auto held = RecordTable::open(path);
        QSignalSpy reset(held.get(), &RecordTable::recordsChanged);
        if (released)
            QVERIFY(releaseTablesOf(path));
        QVERIFY(QFile::remove(path) && QFile::remove(paths::companionOf(path)));
        if (byRename) {
            const QString other = makeTable(tables::categoryFields(), 3);
            QVERIFY(QFile::rename(other, path) && QFile::rename(paths::companionOf(other), paths::companionOf(path)));
        } else {
            QVERIFY(RecordTable::create(path, tables::categoryFields()));
            RecordTable::open(path)->appendRecords(3);
        }
        auto now = RecordTable::open(path);
        QVERIFY(now && now != held);
        QCOMPARE(now->recordCount(), 3);
        now->setCell(1, 1, QStringLiteral("新"));
        // The file at the path holds three records, so the write went to the new file and not to
        // the old four-record one.
        QCOMPARE(rawRecordCount(path), 3);
        // The new object is now the one shared for this path.
        QCOMPARE(RecordTable::open(path), now);
        QCOMPARE(held->recordCount(), released ? 0 : 4);
        QCOMPARE(reset.count(), released ? 1 : 0);
    }

    // releaseTablesOf is refused while a transaction is open on the table. The table stays the one
    // opened for that path and keeps its records.
    void releaseRefusedDuringTransaction()
    {
        const QString path = makeTable(tables::categoryFields(), 2);
        auto t = RecordTable::open(path);
        Transaction tx(t.get());
        QVERIFY(!releaseTablesOf(path));
        QVERIFY(tx.commit());
        QCOMPARE(t->recordCount(), 2);
        QCOMPARE(RecordTable::open(path), t);
    }

    // replaceRecordsFrom returns WriteFailed while a transaction is open. The pending write is
    // untouched and commits afterwards.
    void copyRefusedDuringTransaction()
    {
        const QString target = makeTable(tables::categoryFields(), 1);
        const QString source = makeTable(tables::categoryFields(), 3);
        auto t = RecordTable::open(target);
        Transaction tx(t.get());
        t->setCell(1, 1, QStringLiteral("pending"));
        QCOMPARE(t->replaceRecordsFrom(source, 1, 100), RecordTable::CopyOutcome::WriteFailed);
        QVERIFY(tx.commit());
        QCOMPARE(t->recordCount(), 1);
        QCOMPARE(t->cell(1, 1), QStringLiteral("pending"));
    }

    // Emptying puts new files of the same structure in place: every user
    // sees no records at once, plain SQLite reads the files, nothing is left
    // beside them, and new records start blank (no memo text comes back).
    void emptiedDatabase_data()
    {
        // records is how many records the file holds, heldOpen whether a table is open on it when
        // it is emptied, and journalBeside whether an empty file named like a journal lies beside
        // it.
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("heldOpen");
        QTest::addColumn<bool>("journalBeside");
        QTest::newRow("open, across blocks") << 700 << true << false;
        QTest::newRow("not open") << 700 << false << false;
        QTest::newRow("open, holding nothing") << 0 << true << false;
        QTest::newRow("a journal beside it") << 3 << false << true;
    }
    // Each record gets a code in field 2 and a text in field 17, committed in one transaction,
    // before the file is emptied.
    void emptiedDatabase()
    {
        QFETCH(int, records);
        QFETCH(bool, heldOpen);
        QFETCH(bool, journalBeside);
        const QString path = makeTable(tables::productionLineFields(), records);
        {
            auto t = RecordTable::open(path);
            Transaction tx(t.get());
            for (int r = 1; r <= records; ++r) {
                t->setCell(r, 2, QStringLiteral("S%1").arg(r));
                t->setCell(r, 17, QStringLiteral("指标%1").arg(r));
            }
            QVERIFY(tx.commit());
        }
        if (journalBeside) {
            QFile journal(path + QStringLiteral("-journal"));
            QVERIFY(journal.open(QIODevice::WriteOnly));
        }
        // When the table is held open, its recordsChanged signal is spied on.
        const std::shared_ptr<RecordTable> held = heldOpen ? RecordTable::open(path) : nullptr;
        std::unique_ptr<QSignalSpy> changed;
        if (held)
            changed = std::make_unique<QSignalSpy>(held.get(), &RecordTable::recordsChanged);
        QVERIFY(emptyRecordDatabase(path));
        if (held) {
            QCOMPARE(held->recordCount(), 0);
            // recordsChanged is sent only if there were records to drop, so a file with no records
            // sends none.
            QCOMPARE(changed->count(), records > 0 ? 1 : 0);
            QCOMPARE(held->cell(1, 2), QString());
        }
        QCOMPARE(rawRecordCount(path), 0);
        // No .kvcopy file and nothing named like a journal may remain, and that includes the empty
        // journal file made above.
        for (const QString &name : dataFolderNames(QFileInfo(path).path()))
            QVERIFY2(!name.endsWith(QLatin1String(".kvcopy")) && !name.contains(QLatin1String("-journal")),
                     qPrintable(name));
        // Opening the path returns the held object when there is one.
        auto t = RecordTable::open(path);
        if (held)
            QCOMPARE(t, held);
        // The emptied file keeps all 25 fields of the production-line structure, names and types
        // alike.
        QCOMPARE(t->fieldCount(), 25);
        for (int f = 0; f < 25; ++f) {
            QCOMPARE(t->fields()[f].name, tables::productionLineFields()[f].name);
            QCOMPARE(t->fields()[f].type, tables::productionLineFields()[f].type);
        }
        t->appendRecords(2);
        // New records in the emptied file read blank, even in field 17, where records with the
        // same numbers held text before.
        QCOMPARE(t->cell(1, 17), QString());
        QCOMPARE(t->cell(2, 2), QString());
        QVERIFY(t->setCell(2, 17, u"新指标"_s));
        QCOMPARE(t->cell(2, 17), u"新指标"_s);
        QCOMPARE(rawRecordCount(path), 2);
    }

    // emptyRecordDatabase is refused while a transaction is open, and the pending write commits
    // afterwards. The table and the file both keep their two records.
    void emptyRefusedDuringTransaction()
    {
        const QString path = makeTable(tables::categoryFields(), 2);
        auto t = RecordTable::open(path);
        Transaction tx(t.get());
        t->setCell(1, 1, QStringLiteral("pending"));
        QVERIFY(!emptyRecordDatabase(path));
        QVERIFY(tx.commit());
        QCOMPARE(t->recordCount(), 2);
        QCOMPARE(rawRecordCount(path), 2);
    }

    // A record added to the file by another connection shows up when the path is opened again. The
    // same object comes back, its count is refreshed to 2, and the added text is read.
    void otherConnectionsSeenOnOpen()
    {
        const QString path = makeTable(tables::categoryFields(), 1);
        auto t = RecordTable::open(path);
        QCOMPARE(t->recordCount(), 1);
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        QCOMPARE(sqlite3_exec(db, "INSERT INTO kv_records(f1) VALUES('外部')", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        auto again = RecordTable::open(path);
        QCOMPARE(again.get(), t.get());
        QCOMPARE(t->recordCount(), 2);
        QCOMPARE(t->cell(2, 1), QStringLiteral("外部"));
    }

    // createLike makes a new file and companion with the same 25 field names and types and no
    // records, and refuses a path that already exists. After eraseAll and an append, the memo
    // field of the new record reads empty.
    void createLikeAndEraseAll()
    {
        auto t = RecordTable::open(makeTable(tables::productionLineFields(), 3));
        const QString copy = lib(QStringLiteral("同结构.edb"));
        QVERIFY(t->createLike(copy));
        QVERIFY(QFile::exists(paths::companionOf(copy)));
        QVERIFY(!t->createLike(copy));
        auto c = RecordTable::open(copy);
        QCOMPARE(c->recordCount(), 0);
        QCOMPARE(c->fieldCount(), 25);
        for (int f = 0; f < 25; ++f) {
            QCOMPARE(c->fields()[f].name, t->fields()[f].name);
            QCOMPARE(c->fields()[f].type, t->fields()[f].type);
        }
        t->setCell(2, 17, QStringLiteral("指标"));
        t->eraseAll();
        QCOMPARE(t->recordCount(), 0);
        t->appendRecords(1);
        QCOMPARE(t->cell(1, 17), QString());
    }

    void platformDatabaseCommands()
    {
        QVERIFY(RecordTable::create(lib(QStringLiteral("查询库.edb")), tables::queryResultFields()));
        QVERIFY(RecordTable::create(lib(QStringLiteral("化工小配方库.edb")), tables::formulaFields()));
        // Opening a name with no file fails and leaves no current table.
        QVERIFY(!db::open(QStringLiteral("lib\\没有这个库")));
        QCOMPARE(db::current(), nullptr);

        QVERIFY(db::open(QStringLiteral("lib\\查询库")));
        auto query = RecordTable::open(paths::resolveDatabase(QStringLiteral("lib\\查询库")));
        // db::open makes the table opened for that name the current one.
        QCOMPARE(db::current(), query.get());
        query->appendRecords(4);
        QVERIFY(db::open(QStringLiteral("lib\\化工小配方库")));
        QVERIFY(db::createLikeOpen(QStringLiteral("lib\\P-100")));
        // The structure of P-100 is read straight from its file: it has 10 fields.
        QCOMPARE(RecordTable::structureOf(lib(QStringLiteral("P-100.edb"))).size(), 10);
        db::close();
        // After close, the query table is current again, and eraseAll then empties it.
        QCOMPARE(db::current(), query.get());
        db::eraseAll();
        QCOMPARE(query->recordCount(), 0);
        db::closeAll();
        QCOMPARE(db::current(), nullptr);
        // With nothing current after closeAll, createLikeOpen fails.
        QVERIFY(!db::createLikeOpen(QStringLiteral("lib\\P-101")));
    }

    void dataFolderHoldsOnlyRecordFiles()
    {
        const QString folder = m_dir.filePath(QStringLiteral("lib"));
        // t1.edb and t2.edb exist only if earlier cases made them through makeTable; an open that
        // finds no file returns nothing, and that table is skipped.
        const auto tables = {RecordTable::open(lib(QStringLiteral("t1.edb"))),
                             RecordTable::open(lib(QStringLiteral("t2.edb")))};
        for (const auto &t : tables)
            if (t) {
                Transaction tx(t.get());
                t->appendRecords(1);
                tx.commit();
            }
        // After committed writes, the data folder holds only names ending in .edb or .edt, with no
        // journal or temporary files left.
        for (const QString &name : dataFolderNames(folder))
            QVERIFY2(name.endsWith(QLatin1String(".edb")) || name.endsWith(QLatin1String(".edt")), qPrintable(name));
    }
};

QTEST_GUILESS_MAIN(TestRecordStore)
#include "tst_recordstore.moc"
