// The names of the data folder: each kind the program makes is recognised
// by its exact name, and a user's file that only resembles one is not.
#include "data/foldernames.h"
#include "data/tables.h"
#include "platform/core/recordnames.h"

#include <QtTest>

using namespace kv;

// Qt Test pairs each *_data slot with the slot of the same name without the suffix and runs that
// slot once per row of the table, reading the row through QFETCH.
class TestFolderNames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kindOfName_data();
    void kindOfName();
    void stepFolders_data();
    void stepFolders();
    void tableFiles();
    void snapshotFolders_data();
    void snapshotFolders();
};

namespace {

// The one kind each test calls a name; "" when no test claims it.
QString kindOf(const QString &name)
{
    // Every predicate that accepts the name is collected. A name claimed by two tests would give
    // something like "record+template" and fail the comparison, so each row also checks that the
    // predicates do not overlap.
    QStringList kinds;
    // The order of this array fixes the order of the kinds in a joined result. All of the
    // predicates are evaluated for every name.
    const std::pair<const char *, bool> tests[] = {
        {"record", recordnames::isRecordFileName(name)},
        {"journal", recordnames::isJournalName(name)},
        {"wal", recordnames::isWalName(name)},
        {"shm", recordnames::isShmName(name)},
        {"super-journal", recordnames::isSuperJournalName(name)},
        {"store copy", recordnames::isStoreCopyName(name)},
        {"old temporary", foldernames::isOldCopyTemporaryName(name)},
        {"old partial", foldernames::isOldPartialCopyName(name)},
        {"note part", foldernames::isSnapshotNotePartName(name)},
        {"template", foldernames::isTemplateFileName(name)},
    };
    for (const auto &[kind, matches] : tests)
        if (matches)
            kinds.append(QString::fromLatin1(kind));
    // If no predicate matches, the result is the empty string, which is the kind given for a
    // user's file.
    return kinds.join(QLatin1Char('+'));
}

} // namespace

// The row name is used as the data tag. The transient column is the expected result of
// isTransientName: only the program's own temporary and side files are expected to be transient.
void TestFolderNames::kindOfName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("transient");
    // The name is read with fromUtf8 because most test names are Chinese; the kinds are plain
    // ASCII.
    const auto row = [](const char *name, const char *kind, bool transient) {
        QTest::newRow(name) << QString::fromUtf8(name) << QString::fromLatin1(kind) << transient;
    };
    row("生产单库.edb", "record", false);
    row("PF-1.EDT", "record", false);
    row("统计表模板.grd", "template", false);
    // A bare extension with no stem is not a record file.
    row(".edb", "", false);
    row("生产单库.edb-journal", "journal", true);
    row("配方类别库.edt-journal", "journal", true);
    row("设置.edb.kvcopy-journal", "journal", true);
    row("生产单库.edb-wal", "wal", true);
    row("生产单库.edb-shm", "shm", true);
    // A super-journal suffix is "-mj" followed by nine characters. Rows 80 and 81 show that the
    // lower-case form and a form one character shorter are both rejected, so the case and the
    // length must match exactly.
    row("生产单库.edb-mj1A2B3C94F", "super-journal", true);
    row("设置.edb.kvcopy", "store copy", true);
    row("PF-1.EDT.kvcopy", "store copy", true);
    row("kvcopy-a1B2c3.tmp", "old temporary", true);
    row("设置.edb.part", "old partial", true);
    row("kvsnapshot.part", "note part", true);
    // A user's files that only look like ours.
    row("报价.kvcopy", "", false);
    row("报价.KVCOPY", "", false);
    row("设置.edb.KVCOPY", "", false);
    row("客户-mj名单.txt", "", false);
    row("照片-MJ", "", false);
    // A "-mj" suffix is rejected when the name before it is not a record file name.
    row("报价.xls-mj1A2B3C94F", "", false);
    row("生产单库.edb-mj1a2b3c94f", "", false);
    row("生产单库.edb-mj1A2B3C94", "", false);
    row("plan.part", "", false);
    row("notes-journal", "", false);
    // The journal suffix is matched case-sensitively, in the same way as the record extension.
    row("生产单库.EDB-JOURNAL", "", false);
    row("photo.jpg-wal", "", false);
    row("db-shm", "", false);
    // Old temporary names need the lower-case "kvcopy-" prefix and exactly six ASCII letters or
    // digits. Chinese characters, seven characters or an upper-case prefix are all rejected.
    row("kvcopy-报价单.tmp", "", false);
    row("kvcopy-a1B2c3d.tmp", "", false);
    row("KVCOPY-a1B2c3.tmp", "", false);
    // The snapshot note name without its ".part" suffix is not recognised.
    row("kvsnapshot", "", false);
}

void TestFolderNames::kindOfName()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, transient);
    QCOMPARE(kindOf(name), kind);
    QCOMPARE(foldernames::isTransientName(name), transient);
    // A name is expected to be copied only when it is a record or a template. Transient files and
    // users' files never are.
    QCOMPARE(foldernames::isCopiedName(name), kind == QLatin1String("record") || kind == QLatin1String("template"));
}

// Step folders are named kind-count-unique. Row 111 shows that the unique part can be left out.
void TestFolderNames::stepFolders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ours");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("before");
    QTest::newRow("add") << QStringLiteral("add-0-Xq3k9P") << true << QStringLiteral("add") << 0;
    QTest::newRow("delete") << QStringLiteral("del-12-a0B9zz") << true << QStringLiteral("del") << 12;
    QTest::newRow("earlier version") << QStringLiteral("add-1") << true << QStringLiteral("add") << 1;
    // The name is built from stepFolderTemplate with its XXXXXX placeholder replaced by six
    // characters, so the parser must accept whatever the template produces.
    QTest::newRow("made from the template")
        << QString(foldernames::stepFolderTemplate(QStringLiteral("del"), 3)).replace(QLatin1String("XXXXXX"),
                                                                                      QLatin1String("k2J8aa"))
        << true << QStringLiteral("del") << 3;
    QTest::newRow("other kind") << QStringLiteral("copy-0-Xq3k9P") << false << QString() << 0;
    QTest::newRow("no number") << QStringLiteral("add-x") << false << QString() << 0;
    // A unique part of three characters is rejected, and row 119 rejects non-ASCII characters in
    // that part.
    QTest::newRow("short unique part") << QStringLiteral("add-0-Xq3") << false << QString() << 0;
    QTest::newRow("user's folder") << QStringLiteral("add-0-我的文件") << false << QString() << 0;
    QTest::newRow("upper case") << QStringLiteral("ADD-0") << false << QString() << 0;
    QTest::newRow("bare") << QStringLiteral("add") << false << QString() << 0;
}

void TestFolderNames::stepFolders()
{
    QFETCH(QString, name);
    QFETCH(bool, ours);
    QFETCH(QString, kind);
    QFETCH(int, before);
    foldernames::StepFolder step;
    QCOMPARE(foldernames::readStepFolderName(name, &step), ours);
    // The parsed fields are compared only for names the parser accepts.
    if (ours) {
        QCOMPARE(step.kind, kind);
        QCOMPARE(step.recordsBefore, before);
    }
}

void TestFolderNames::tableFiles()
{
    QStringList files = foldernames::programTableFileNames();
    QCOMPARE(files.size(), 10);
    // removeDuplicates returns how many entries it removed, so 0 proves all ten names are
    // distinct.
    QCOMPARE(files.removeDuplicates(), 0);
    for (const QString &file : files) {
        QVERIFY2(recordnames::isDatabaseFileName(file), qPrintable(file));
        // Each entry must be a bare file name with no backslash-separated folder part.
        QVERIFY2(!file.contains(QLatin1Char('\\')), qPrintable(file));
        QVERIFY2(foldernames::isProgramTableName(file), qPrintable(file));
    }
    QCOMPARE(foldernames::tableFileName(tables::settingsRecord()), QStringLiteral("设置.edb"));
    QCOMPARE(foldernames::tableFileName(tables::userTable()), QStringLiteral("用户设置.edb"));
    // The core tables must be a subset of the program's table files.
    for (const QString &core : foldernames::coreTableFileNames())
        QVERIFY2(files.contains(core), qPrintable(core));
}

void TestFolderNames::snapshotFolders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ours");
    QTest::newRow("day") << foldernames::snapshotFolderName(QDate(2008, 3, 5)) << true;
    // 31 February is not a real date, so the date is checked against the calendar and not only as
    // eight digits.
    QTest::newRow("no such day") << QStringLiteral("20080231") << false;
    QTest::newRow("word") << QStringLiteral("docs") << false;
    QTest::newRow("longer") << QStringLiteral("200803051") << false;
}

void TestFolderNames::snapshotFolders()
{
    QFETCH(QString, name);
    QFETCH(bool, ours);
    QCOMPARE(foldernames::isSnapshotFolderName(name), ours);
}

// Only name functions run here, so the test needs no GUI application.
QTEST_GUILESS_MAIN(TestFolderNames)
#include "tst_foldernames.moc"
