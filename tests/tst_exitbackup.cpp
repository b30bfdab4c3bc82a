// The exit backup: consistent snapshots of the record databases, no journal
// carried into "backup" (a stale one is removed), damaged tables never copied.
// Killing it at every step is tested beside the other copies of the data
// folder (tst_datacopies).
#include "copysupport.h"
#include "data/tables.h"
#include "testsupport.h"
#include "upkeep/gui/backuphandlers.h"
#include "upkeep/datacopies.h"
#include "upkeep/exitbackup.h"
#include "app/startup.h"
#include "production/orderstore.h"
#include <QApplication>
#include <QtTest>

using namespace kv;
using kvtest::appendOrderLines;
using kvtest::orderTable;

namespace {

// A child killed in the middle of a write of the order table: it leaves the
// table with a hot journal.
int eraseKilled()
{
    auto table = RecordTable::open(orderTable());
    table->begin();
    table->eraseAll();
    ::raise(SIGKILL);
    return 4;
}

QByteArray hashOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1) : "missing";
}

// An index that lacks a record's entry.
void damageSerialIndex(const QString &path)
{
    QVERIFY(kvtest::execOn(path, "CREATE INDEX IF NOT EXISTS kv_lines_serial ON kv_records(f2);"));
    kvtest::leaveRecordOutOfIndex(path, "kv_lines_serial", "INSERT INTO kv_records(f2) VALUES('SCD-UNINDEXED')");
}

} // namespace

class TestExitBackup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hotJournalBackupRestoredByHandKeepsEveryOrder();
    void backupCopiesOnlyDataFilesAndKeepsOlderCopies();
    void missingBackupFolderIsReportedNotSucceeded();
    void unchangedFilesAreReusedChangedOnesCopied();
    void damagedTableRefusedAndNeverBackedUp_data();
    void damagedTableRefusedAndNeverBackedUp();
    void provenTableIsNotProvenAgain_data();
    void provenTableIsNotProvenAgain();
};

void TestExitBackup::hotJournalBackupRestoredByHandKeepsEveryOrder()
{
    kvtest::DataFolder folder;
    QVERIFY(folder.ok());
    const QString lib = folder.lib();
    const QString backup = folder.path() + QStringLiteral("/backup");
    appendOrderLines(30);

    // A kill in the middle of a write leaves a hot journal in lib, and an
    // earlier version's exit backup copied it into backup as it lay.
    QCOMPARE(kvtest::runForked(eraseKilled), -1);
    QVERIFY(!kvtest::journalsIn(lib).isEmpty());
    for (const QString &name : QDir(lib).entryList(QDir::Files))
        QVERIFY(QFile::copy(QDir(lib).filePath(name), QDir(backup).filePath(name)));
    QVERIFY(!kvtest::journalsIn(backup).isEmpty());

    // The program ran again (the open rolled the journal back), more orders
    // were saved, and another kill left a new hot journal.
    appendOrderLines(20);
    QCOMPARE(RecordTable::open(orderTable())->recordCount(), 50);
    QCOMPARE(kvtest::runForked(eraseKilled), -1);
    QVERIFY(!kvtest::journalsIn(lib).isEmpty());

    const foldercopy::Result result = exitBackup();
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY(result.failed.isEmpty());
    QCOMPARE(kvtest::journalsIn(backup), QStringList());
    QCOMPARE(kvtest::recordsAsTheyLie(QDir(backup).filePath(QStringLiteral("生产单库.edb"))), 50);

    // Restore by hand as the README says: close the program, copy backup
    // into lib.
    db::closeAll();
    for (const QString &name : QDir(backup).entryList(QDir::Files)) {
        QFile::remove(QDir(lib).filePath(name));
        QVERIFY(QFile::copy(QDir(backup).filePath(name), QDir(lib).filePath(name)));
    }
    auto table = RecordTable::open(orderTable());
    QVERIFY(table);
    QCOMPARE(table->recordCount(), 50);
    QCOMPARE(table->cell(50, 2), QStringLiteral("SCD-20240305000050"));
    QCOMPARE(table->cell(50, 17), QStringLiteral("固含量≥50%"));
    table.reset();
    QVERIFY(kvtest::integrityOk(orderTable()));
}

void TestExitBackup::backupCopiesOnlyDataFilesAndKeepsOlderCopies()
{
    kvtest::DataFolder folder;
    QVERIFY(folder.ok());
    const QString lib = folder.lib();
    const QString backup = folder.path() + QStringLiteral("/backup");
    auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(lib + QStringLiteral("/说明.txt"), "not data");
    QVERIFY(QDir(lib).mkdir(QStringLiteral("旧资料")));
    write(backup + QStringLiteral("/PF-OLD.edb"), "a deleted formula's old copy");
    write(backup + QStringLiteral("/设置.edb-journal"), "stale journal");
    write(backup + QStringLiteral("/设置.edb.part"), "partial copy");
    QVERIFY(QDir(backup).mkdir(QStringLiteral("手工")));

    const foldercopy::Result result = datacopies::backupDataFolder();
    QVERIFY2(result.ok, qPrintable(result.error));
    QStringList expected;
    for (const QString &name : QDir(lib).entryList(QDir::Files))
        if (foldernames::isCopiedName(name))
            expected << name;
    expected << QStringLiteral("PF-OLD.edb");
    expected.sort();
    QStringList got = QDir(backup).entryList(QDir::Files);
    got.sort();
    QCOMPARE(got, expected);
    QVERIFY(QFileInfo(backup + QStringLiteral("/手工")).isDir()); // the user's own folder stays
    const auto libDigest = kvtest::folderDigest(lib);
    const auto backupDigest = kvtest::folderDigest(backup);
    for (const QString &name : expected)
        if (name != QLatin1String("PF-OLD.edb"))
            QCOMPARE(backupDigest.value(name), libDigest.value(name));
    QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("*.kv*")}, QDir::AllEntries), QStringList());
}

void TestExitBackup::missingBackupFolderIsReportedNotSucceeded()
{
    kvtest::DataFolder folder;
    QVERIFY(folder.ok());
    QVERIFY(QDir(folder.path() + QStringLiteral("/backup")).removeRecursively());
    kvtest::MessageRecorder messages;
    QVERIFY(!reportBackup(exitBackup()));
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY(messages.lastText() != QStringLiteral("数据库已安全备份！"));
    QVERIFY(messages.lastText().contains(QStringLiteral("backup")));
    QVERIFY(!QFileInfo::exists(folder.path() + QStringLiteral("/backup"))); // nothing creates it
}

void TestExitBackup::unchangedFilesAreReusedChangedOnesCopied()
{
    kvtest::DataFolder folder;
    QVERIFY(folder.ok());
    const foldercopy::Result first = exitBackup();
    QVERIFY(first.ok);
    QCOMPARE(first.reused, 0);
    appendOrderLines(1);
    const foldercopy::Result second = exitBackup();
    QVERIFY(second.ok);
    // Only the order table's two files changed; every other record file is
    // proven unchanged; templates are always copied.
    int templates = 0, records = 0;
    for (const QString &name : QDir(folder.lib()).entryList(QDir::Files)) {
        templates += name.endsWith(QLatin1String(".grd"));
        records += name.endsWith(QLatin1String(".edb")) || name.endsWith(QLatin1String(".edt"));
    }
    QCOMPARE(second.copied, templates + 2);
    QCOMPARE(second.reused, records - 2);
    QCOMPARE(kvtest::folderDigest(folder.path() + QStringLiteral("/backup")).value(QStringLiteral("生产单库.edb")),
             kvtest::folderDigest(folder.lib()).value(QStringLiteral("生产单库.edb")));
}

void TestExitBackup::damagedTableRefusedAndNeverBackedUp_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("indexOnly"); // only the serial-number index is damaged
    QTest::newRow("order lines") << tables::productionLineTable() << false;
    QTest::newRow("order lines' serial index") << tables::productionLineTable() << true;
    QTest::newRow("settings") << tables::settingsRecord() << false;
    QTest::newRow("stock") << tables::stockTable() << false;
    QTest::newRow("catalogue") << tables::formulaCatalog() << false;
}

// A table that fails the check takes no write, says which file is damaged,
// and its good backup is never replaced.
void TestExitBackup::damagedTableRefusedAndNeverBackedUp()
{
    QFETCH(QString, table);
    QFETCH(bool, indexOnly);
    kvtest::DataFolder folder;
    QVERIFY(folder.ok());
    appendOrderLines(6);
    QVERIFY(exitBackup().ok);
    const QString edb = paths::resolveDatabase(table);
    const QString name = QFileInfo(edb).fileName();
    const QString backedUp = folder.path() + QStringLiteral("/backup/") + name;
    const QByteArray good = hashOf(backedUp);
    if (indexOnly)
        damageSerialIndex(edb);
    else
        kvtest::addOrphanPage(edb);
    const QByteArray damaged = hashOf(edb);

    kvtest::MessageRecorder messages;
    reportDamagedTables();
    {
        auto t = RecordTable::open(edb);
        auto settings = RecordTable::open(paths::resolveDatabase(tables::settingsRecord()));
        QVERIFY(t && settings);
        const int count = t->recordCount();
        if (table == tables::productionLineTable()) {
            const QVector<production::FieldTexts> lines{{{2, QStringLiteral("SCD-UNINDEXED")}}};
            QVERIFY(!production::saveOrder(t.get(), settings.get(), lines, QStringLiteral("000099")));
        }
        t->appendRecords(1);
        QVERIFY(!t->setCell(1, 1, QStringLiteral("写入")));
        QCOMPARE(t->recordCount(), count);
    }
    db::closeAll();
    QCOMPARE(hashOf(edb), damaged);
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY2(messages.lastText().contains(QDir::toNativeSeparators(edb)), qPrintable(messages.lastText()));
    QVERIFY(messages.lastText().contains(QStringLiteral("backup")));

    QVERIFY(!reportBackup(exitBackup()));
    QVERIFY(messages.lastText() != QStringLiteral("数据库已安全备份！"));
    QVERIFY2(messages.lastText().contains(name), qPrintable(messages.lastText()));
    QCOMPARE(hashOf(backedUp), good);
}

void TestExitBackup::provenTableIsNotProvenAgain_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("checks"); // of the order table, wherever it lies
    const QString write = QStringLiteral("write"), foreign = QStringLiteral("another program writes"),
                  backup = QStringLiteral("backup"), restore = QStringLiteral("restore");
    QTest::newRow("reopened") << QStringList{write, write, write} << 1;
    QTest::newRow("another program wrote between") << QStringList{write, foreign, write} << 2;
    QTest::newRow("backed up") << QStringList{write, backup} << 1;
    QTest::newRow("backed up after one more order") << QStringList{write, backup, write, backup} << 1;
    QTest::newRow("restored from its backup") << QStringList{write, backup, write, restore} << 1;
    QTest::newRow("backed up after another program wrote") << QStringList{write, foreign, backup} << 2;
}

// A table proven sound at its first write vouches for its files while only
// the program writes them: opening it again, backing it up and restoring
// that backup prove nothing twice. A write by anyone else is proven anew.
void TestExitBackup::provenTableIsNotProvenAgain()
{
    QFETCH(QStringList, steps);
    QFETCH(int, checks);
    kvtest::DataFolder folder;
    QVERIFY(folder.ok());
    int checked = 0;
    setCheckHook([&](const QString &path) {
        checked += QFileInfo(path).fileName() == QStringLiteral("生产单库.edb");
    });
    for (const QString &step : std::as_const(steps)) {
        if (step == QLatin1String("write"))
            appendOrderLines(2);
        else if (step == QLatin1String("another program writes"))
            QVERIFY(kvtest::execOn(orderTable(), "UPDATE kv_records SET f9 = '炭黑' WHERE rowid = 1"));
        else if (step == QLatin1String("backup"))
            QVERIFY(exitBackup().ok);
        else
            QVERIFY(datacopies::restoreDataFolder(datacopies::backupFolder()).ok);
    }
    setCheckHook({});
    QCOMPARE(checked, checks);
    QCOMPARE(kvtest::recordsAsTheyLie(orderTable()) > 0, true);
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TestExitBackup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exitbackup.moc"
