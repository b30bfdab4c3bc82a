// The copies of the data folder without windows: restores that keep or
// bring back whole formulas, a failure at any file that changes nothing, and
// kills at every step and at random moments of a backup and of a restore,
// after which the next start opens one complete data folder.
#include "copysupport.h"
#include "data/foldernames.h"
#include "data/tables.h"
#include "formulas/newformula.h"
#include "platform/core/datasource.h"
#include "testsupport.h"
#include "upkeep/datacopies.h"
#include "upkeep/exitbackup.h"
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>
#include <atomic>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace kv;
using kvtest::appendOrderLines;
using kvtest::orderTable;

namespace {

// Full path of a formula's record database for its code. Its companion memo file is derived from
// this path with paths::companionOf wherever both files are needed.
QString formulaPath(const QString &code) { return paths::resolveDatabase(tables::formulaFile(code)); }

// One fixed day folder under the program folder's history. The snapshot child writes there, and
// the formula kill test rebuilds its parent before each round.
QString historyFolder() { return paths::programFolder() + QStringLiteral("/history/20260305"); }

// A formula "PF-1" of two rows with its catalogue record.
void addFormulaPF1()
{
    // Appends a catalogue row whose first two columns hold the category and the code. This way the
    // catalogue lists the formula that the next lines create.
    DataSource catalog(new DatabaseProvider(tables::formulaCatalog()));
    catalog.appendRows(1);
    catalog.setCell(catalog.rows(), 1, QStringLiteral("涂料"));
    catalog.setCell(catalog.rows(), 2, QStringLiteral("PF-1"));
    // Creates the formula's table, then adds two records through a table that is opened only for
    // that statement.
    QVERIFY(RecordTable::create(formulaPath(QStringLiteral("PF-1")), tables::formulaFields()));
    RecordTable::open(formulaPath(QStringLiteral("PF-1")))->appendRecords(2);
}

// The formula steps of a child, killed at their step `killAt` (counted from
// 0 over the formula steps and the copy engine's steps together).
int formulaChild(const QString &action, int killAt)
{
    // One counter shared by both hooks, so `killAt` indexes the formula engine's steps and the
    // copy engine's steps as one sequence.
    static int counter = 0;
    auto kill = [killAt] {
        // The counter advances only when `killAt` is not negative, because `&&` short-circuits.
        // With -1 nothing is counted and nothing is killed.
        if (killAt >= 0 && counter++ == killAt)
            ::raise(SIGKILL);
    };
    formulas::setStepHook([kill](const QString &) { kill(); });
    // The copy hook must answer true to let its step go on. The comma operator runs the kill check
    // first and then yields true.
    foldercopy::setStepHook([kill](const QString &) { return kill(), true; });
    DataSource catalog(new DatabaseProvider(tables::formulaCatalog()));
    // Category and code of the new row for "add" and "copy". "delete" and "snapshot" ignore them.
    const QStringList fields{QStringLiteral("涂料"), QStringLiteral("PF-2")};
    bool ok = false;
    // An action that matches none of the branches leaves `ok` false and ends in exit code 3.
    if (action == QLatin1String("add"))
        ok = formulas::addNewFormula(catalog, fields);
    else if (action == QLatin1String("copy"))
        ok = formulas::addFormulaCopy(catalog, QStringLiteral("PF-1"), fields);
    else if (action == QLatin1String("delete"))
        ok = formulas::deleteFormula(catalog, QStringLiteral("PF-1"));
    else if (action == QLatin1String("snapshot"))
        ok = datacopies::saveSnapshot(historyFolder()).ok;
    // 0 on success, 3 on failure. A kill gives no exit code at all, so the parent can tell the
    // cases apart.
    return ok ? 0 : 3;
}

// The data folder and the history folders as the next start leaves them:
// every file with its content, every folder by name.
QMap<QString, QByteArray> startedState(const QString &programFolder)
{
    // Runs the recoveries of a start, but without settling folder swaps. It closes every
    // connection before any file is read, so the hashes see the files as recovery left them.
    recoverDataFolder(datacopies::dataFolder());
    formulas::recoverStagedFormulas();
    datacopies::recoverUnfinishedSnapshot();
    db::closeAll();
    QMap<QString, QByteArray> state;
    // Hidden and system entries are walked too, so a leftover temporary file or folder anywhere
    // below changes the state.
    QDirIterator it(programFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QString backup = datacopies::backupFolder();
    while (it.hasNext()) {
        const QString path = it.next();
        // Entries under the backup folder, and any path that contains "/help", are left out of the
        // compared state.
        if (path.startsWith(backup) || path.contains(QLatin1String("/help")))
            continue;
        QFile f(path);
        // Keyed by path relative to the program folder. A folder, or a file that cannot be opened,
        // maps to "folder"; any other file maps to the SHA-1 of its bytes.
        state.insert(QDir(programFolder).relativeFilePath(path),
                     it.fileInfo().isDir() || !f.open(QIODevice::ReadOnly)
                         ? QByteArray("folder")
                         : QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1));
    }
    return state;
}

// A child's work on the program folder `folder`: a copy of the data folder
// or a formula step, killed at its step `killAt` (never when negative).
int child(const QString &action, const QString &folder, int killAt)
{
    // The child points the program at the given folder and makes it the working directory, so
    // relative data paths resolve inside it.
    paths::setProgramFolder(folder);
    QDir::setCurrent(paths::programFolder());
    // Every action except the three copies of the data folder goes to the formula steps.
    if (action != QLatin1String("backup") && action != QLatin1String("exit backup")
        && action != QLatin1String("restore"))
        return formulaChild(action, killAt);
    // The program's tables are open while it copies.
    auto open = RecordTable::open(orderTable());
    kvtest::killAtStep(killAt);
    // Each copy returns 0 when its result is ok and 3 when not; a kill returns nothing.
    if (action == QLatin1String("backup"))
        return datacopies::backupDataFolder().ok ? 0 : 3;
    if (action == QLatin1String("exit backup"))
        return exitBackup().ok ? 0 : 3;
    if (action == QLatin1String("restore"))
        return datacopies::restoreDataFolder(datacopies::backupFolder()).ok ? 0 : 3;
    return 4;
}

// The first record database of `folder` that does not open; empty when all do.
QString unopened(const QString &folder)
{
    // Only `*.edb` files are opened. Each table's companion is reached through its own open, not
    // listed here.
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.edb")}, QDir::Files))
        if (!RecordTable::open(QDir(folder).filePath(name)))
            return QStringLiteral("cannot open ") + name;
    // Closes the connections that the successful opens left behind, so later checks see the files
    // unlocked.
    db::closeAll();
    return {};
}

// What the program does with the data folder at start, before any window.
void startUp()
{
    // Unlike startedState, this settles unfinished folder swaps as well, and does so first. Then
    // it runs the data folder, staged formula and snapshot recoveries, and closes all connections.
    foldercopy::recoverDataFolderSwaps();
    recoverDataFolder(datacopies::dataFolder());
    formulas::recoverStagedFormulas();
    datacopies::recoverUnfinishedSnapshot();
    db::closeAll();
}

// Every entry under `folder` by its path: a file's content, "folder", or
// where a link points (never followed).
QMap<QString, QByteArray> treeOf(const QString &folder)
{
    // Like startedState, but it keeps each file's raw bytes instead of a hash, so a comparison can
    // show exactly what changed.
    QMap<QString, QByteArray> tree;
    // FollowSymlinks is not passed, so the walk lists a link but never descends through it into
    // the folder it points at.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QByteArray what = QByteArrayLiteral("folder");
        // The link test comes before isDir. QFileInfo::isDir follows links, so a link to a folder
        // would otherwise be recorded as a plain "folder".
        if (info.isSymLink()) {
            what = "link to " + QFile::encodeName(info.symLinkTarget());
        } else if (!info.isDir()) {
            QFile f(path);
            what = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArrayLiteral("unreadable");
        }
        tree.insert(QDir(folder).relativeFilePath(path), what);
    }
    return tree;
}

// Creates any missing parent folders first. A failed QVERIFY here records the failure and returns
// from this helper only, so the calling test carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

// Qt Test runs the private slots as test functions in declaration order. Each `_data` slot
// supplies the rows for the slot of the same name.
class TestDataCopies : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unfinishedSnapshotWaitsForItsDrive_data();
    void unfinishedSnapshotWaitsForItsDrive();
    void snapshotNames_data();
    void snapshotNames();
    void restoreSetsAsideNewFormulasAndBringsDeletedOnesBack();
    void restoreReportsSuccessBeforeTheOldFolderGoes();
    void restoreRefusesIncompleteOrDamagedSources_data();
    void restoreRefusesIncompleteOrDamagedSources();
    void restoreFailureAtAnyFileChangesNothing_data();
    void restoreFailureAtAnyFileChangesNothing();
    void openTablesShowTheRestoredRecords();
    void restoreSkipsWhatIsNotAFile_data();
    void restoreSkipsWhatIsNotAFile();
    void manyTablesCopyOnSeveralThreads();
    void killedBackupAndRestoreLeaveOneCompleteDataFolder_data();
    void killedBackupAndRestoreLeaveOneCompleteDataFolder();
    void restoreRightAfterDeleteAndBackupChangesNothing();
    void killedFormulaStepsLeaveTheFolderBeforeOrAfter_data();
    void killedFormulaStepsLeaveTheFolderBeforeOrAfter();
    void userFilesThatLookLikeOursAreKept_data();
    void userFilesThatLookLikeOursAreKept();
    void recoveryFollowsNoLinkAndTrustsNoForeignPath_data();
    void recoveryFollowsNoLinkAndTrustsNoForeignPath();
    void aStepNeverEmptiesAnotherStepsFolder();
    void restoreIntoALinkedDataFolder();
};

void TestDataCopies::snapshotNames_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("path");
    // Each expected path is the directory, then exactly one slash, then the day as eight digits:
    // the year, then the zero-padded month and day. A trailing slash or a root directory must not
    // yield a doubled slash.
    QTest::newRow("5 March") << QDate(2008, 3, 5) << QStringLiteral("/d/hist") << QStringLiteral("/d/hist/20080305");
    QTest::newRow("15 January") << QDate(2008, 1, 15) << QStringLiteral("/d/hist/") << QStringLiteral("/d/hist/20080115");
    QTest::newRow("5 November") << QDate(2008, 11, 5) << QStringLiteral("/d/hist") << QStringLiteral("/d/hist/20081105");
    QTest::newRow("volume root") << QDate(2024, 12, 31) << QStringLiteral("/") << QStringLiteral("/20241231");
}

void TestDataCopies::snapshotNames()
{
    QFETCH(QDate, day);
    QFETCH(QString, directory);
    QFETCH(QString, path);
    QCOMPARE(datacopies::snapshotPath(directory, day), path);
}

void TestDataCopies::restoreSetsAsideNewFormulasAndBringsDeletedOnesBack()
{
    kvtest::DataFolder folder(true);
    QVERIFY(folder.ok());
    QVERIFY(datacopies::backupDataFolder().ok);
    // Digest of the backup as it was copied. The restore must bring lib back to exactly this.
    const auto backedUp = kvtest::copiedDigest(datacopies::backupFolder());

    // Since the backup a formula was added and one was deleted.
    QVERIFY(RecordTable::create(formulaPath(QStringLiteral("PF-NEW")), tables::formulaFields()));
    // The deleted formula's file name is checked to exist before removal, so the restore really
    // has something to bring back.
    const QString deleted = QFileInfo(formulaPath(QStringLiteral("PF-001"))).fileName();
    QVERIFY(QFile::exists(folder.lib() + QLatin1Char('/') + deleted));
    QVERIFY(QFile::remove(formulaPath(QStringLiteral("PF-001"))));
    QVERIFY(QFile::remove(paths::companionOf(formulaPath(QStringLiteral("PF-001")))));
    // Digest of the new formula's table before the restore, to prove later that it was set aside
    // unchanged.
    const auto newFormula = kvtest::folderDigest(folder.lib()).value(QStringLiteral("PF-NEW.edb"));

    QVERIFY(datacopies::checkRestoreSource(datacopies::backupFolder()).usable());
    const datacopies::RestoreResult result = datacopies::restoreDataFolder(datacopies::backupFolder());
    QVERIFY2(result.ok, qPrintable(result.error));
    const auto restored = kvtest::copiedDigest(folder.lib());
    QCOMPARE(restored, backedUp); // the deleted formula's two files came back
    // The new one, which the restored catalogue does not list, is set aside whole.
    QCOMPARE(result.setAside, (QStringList{QStringLiteral("PF-NEW.edb"), QStringLiteral("PF-NEW.edt")}));
    // The set-aside folder lies directly in the program folder, under the name foldernames gives
    // it.
    QCOMPARE(QFileInfo(result.setAsideFolder).absolutePath(),
             folder.path() + QLatin1Char('/') + foldernames::setAsideFolderName());
    QCOMPARE(kvtest::folderDigest(result.setAsideFolder).value(QStringLiteral("PF-NEW.edb")), newFormula);
    QVERIFY(RecordTable::open(formulaPath(QStringLiteral("PF-001"))));
    // Pending removals are finished first. Only then must no entry matching `*.kv*` be left beside
    // the data folder.
    foldercopy::finishRemovals();
    QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("*.kv*")}, QDir::AllEntries), QStringList());
}

void TestDataCopies::restoreReportsSuccessBeforeTheOldFolderGoes()
{
    kvtest::DataFolder folder(true);
    QVERIFY(folder.ok());
    QVERIFY(datacopies::backupDataFolder().ok);
    appendOrderLines(3);
    const auto backedUp = kvtest::copiedDigest(datacopies::backupFolder());
    // The hook reads these flags while the test thread writes `returned`. The removal may run
    // apart from the caller, so atomics keep the reads defined.
    std::atomic<bool> returned{false}, removedAfterReturn{false};
    foldercopy::setStepHook([&](const QString &step) {
        if (step == QLatin1String("remove old")) {
            // Waits a while for the restore to report; a restore that
            // removes the old folder first never does.
            QDeadlineTimer patience(5000);
            // Polls every 5 ms for up to 5 s. A restore that blocks on this step before it returns
            // simply runs out the wait.
            while (!returned && !patience.hasExpired())
                QThread::msleep(5);
            // True only if the restore had already reported when the old folder's removal began.
            removedAfterReturn = returned.load();
        }
        return true;
    });
    const foldercopy::Result result = datacopies::restoreDataFolder(datacopies::backupFolder());
    // Set right after the restore returns, which releases a hook that may still be waiting.
    returned = true;
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(kvtest::copiedDigest(folder.lib()), backedUp);
    // The backup was taken before the three order lines were added, so the restored order table
    // holds none.
    QCOMPARE(RecordTable::open(orderTable())->recordCount(), 0);
    foldercopy::setStepHook({}); // waits for the removal
    QVERIFY(removedAfterReturn);
    QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("*.kv*")}, QDir::AllEntries), QStringList());
}

void TestDataCopies::restoreRefusesIncompleteOrDamagedSources_data()
{
    QTest::addColumn<QString>("file");
    // An empty `content` only removes the file; otherwise the file is rewritten with these bytes.
    QTest::addColumn<QByteArray>("content"); // empty: the file is removed
    QTest::addColumn<bool>("orderTable");
    QTest::newRow("no order table") << QStringLiteral("生产单库.edb") << QByteArray() << false;
    QTest::newRow("no user table") << QStringLiteral("用户设置.edb") << QByteArray() << true;
    QTest::newRow("damaged formula") << QStringLiteral("PF-002.edb") << QByteArray("not a database") << true;
    // 5000 bytes of 'x' in place of a companion file: large, but not a database.
    QTest::newRow("damaged companion") << QStringLiteral("设置.edt") << QByteArray(5000, 'x') << true;
}

void TestDataCopies::restoreRefusesIncompleteOrDamagedSources()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(bool, orderTable);
    kvtest::DataFolder folder(true);
    QVERIFY(folder.ok());
    QVERIFY(datacopies::backupDataFolder().ok);
    const QString path = datacopies::backupFolder() + QLatin1Char('/') + file;
    // The backed-up file is always removed; when the row gives content, a damaged file of that
    // content takes its place.
    QVERIFY(QFile::remove(path));
    if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const datacopies::SourceCheck check = datacopies::checkRestoreSource(datacopies::backupFolder());
    QVERIFY(!check.usable());
    QCOMPARE(check.hasOrderTable, orderTable);
    // The file must be reported either as missing or as damaged; which list it lands in is not
    // checked.
    QVERIFY((check.missing + check.damaged).contains(file));
    // The live data folder passes as a data folder, and a path that does not exist reports
    // `exists` as false.
    QVERIFY(datacopies::checkRestoreSource(folder.lib()).isDataFolder);
    QVERIFY(!datacopies::checkRestoreSource(folder.path() + QStringLiteral("/nowhere")).exists);
}

void TestDataCopies::restoreFailureAtAnyFileChangesNothing_data()
{
    // The index, counted from 0, of the "copy" step that fails. With -1 every copy passes and the
    // flush fails instead.
    QTest::addColumn<int>("failAt");
    QTest::newRow("first file") << 0;
    QTest::newRow("tenth file") << 9;
    QTest::newRow("the flush") << -1;
}

void TestDataCopies::restoreFailureAtAnyFileChangesNothing()
{
    QFETCH(int, failAt);
    kvtest::DataFolder folder(true);
    QVERIFY(folder.ok());
    QVERIFY(datacopies::backupDataFolder().ok);
    appendOrderLines(5);
    // The order table stays open through the failed restore, so the test can show it still works
    // afterwards.
    auto open = RecordTable::open(orderTable());
    const auto before = kvtest::folderDigest(folder.lib());
    int copies = 0;
    foldercopy::setStepHook([&](const QString &step) {
        if (step.startsWith(QLatin1String("copy ")))
            return copies++ != failAt;
        // Other steps pass, except the flush when `failAt` is negative.
        return !(failAt < 0 && step == QLatin1String("flush"));
    });
    const foldercopy::Result result = datacopies::restoreDataFolder(datacopies::backupFolder());
    foldercopy::setStepHook({});
    QVERIFY(!result.ok);
    QVERIFY(!result.error.isEmpty());
    // After a failed restore, lib must be byte for byte as it was, whichever step failed.
    QCOMPARE(kvtest::folderDigest(folder.lib()), before);
    QCOMPARE(open->recordCount(), 5); // the open table still works
    // No `*.kv*` leftovers may remain beside the data folder after the failure.
    QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("*.kv*")}, QDir::AllEntries), QStringList());
}

void TestDataCopies::restoreSkipsWhatIsNotAFile_data()
{
    QTest::addColumn<bool>("history"); // else the backup folder
    QTest::newRow("backup") << false;
    QTest::newRow("history folder") << true;
}

// A FIFO under a copied name is neither opened (that would wait for a writer
// for ever) nor copied, and the restore names it.
void TestDataCopies::restoreSkipsWhatIsNotAFile()
{
    QFETCH(bool, history);
    kvtest::DataFolder folder;
    QVERIFY(folder.ok());
    QString source = datacopies::backupFolder();
    if (history) {
        // The history source is a snapshot saved inside the program folder, not a backup.
        source = folder.path() + QStringLiteral("/20240305");
        QVERIFY(datacopies::saveSnapshot(source).ok);
    } else {
        QVERIFY(datacopies::backupDataFolder().ok);
    }
    const QString fifo = source + QStringLiteral("/PF-FIFO.edb");
    // A FIFO with permission bits 0644, placed under a name the copy would take for a formula
    // table.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    // Whoever opens the FIFO to read is found out (and let go).
    std::atomic<bool> done{false}, opened{false};
    // Under POSIX, opening a FIFO for writing with O_NONBLOCK succeeds only while a reader holds
    // it open. A successful open therefore means the check or the restore opened it.
    std::thread watch([&] {
        while (!done) {
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                opened = true;
                ::close(fd);
            }
            // Polls every 20 ms until the restore is done.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    // The source check runs while the watcher looks, so it must not open the FIFO either.
    const datacopies::SourceCheck check = datacopies::checkRestoreSource(source);
    const foldercopy::Result result = datacopies::restoreDataFolder(source);
    // The watcher is stopped and joined before anything is asserted, so a failed check cannot
    // leave the thread running.
    done = true;
    watch.join();
    QVERIFY(!opened);
    QVERIFY(check.usable());
    QVERIFY2(result.ok, qPrintable(result.error));
    // The restore names the FIFO as skipped, and the FIFO does not appear in lib.
    QCOMPARE(result.skipped, QStringList{QStringLiteral("PF-FIFO.edb")});
    QVERIFY(!QFileInfo::exists(folder.lib() + QStringLiteral("/PF-FIFO.edb")));
}

void TestDataCopies::openTablesShowTheRestoredRecords()
{
    kvtest::DataFolder folder(true);
    QVERIFY(folder.ok());
    // This table stays open across the restore. The test checks that the open handle sees the
    // restored file, not the one it opened.
    auto stock = RecordTable::open(paths::resolveDatabase(tables::stockTable()));
    const int rows = stock->recordCount();
    const QString first = stock->cell(1, 1);
    QVERIFY(datacopies::backupDataFolder().ok);
    // Three records and a changed first cell after the backup; the restore must undo both.
    stock->appendRecords(3);
    QVERIFY(stock->setCell(1, 1, QStringLiteral("改过的原料")));
    int resets = 0;
    // Counts recordsChanged emissions; the restore must emit at least one for the open table.
    connect(stock.get(), &RecordTable::recordsChanged, this, [&] { ++resets; });
    QVERIFY(datacopies::restoreDataFolder(datacopies::backupFolder()).ok);
    QVERIFY(resets > 0);
    QCOMPARE(stock->recordCount(), rows);
    QCOMPARE(stock->cell(1, 1), first);
    // A write through the same handle must land in the restored file. Reopening after the handle
    // is released shows the new value.
    QVERIFY(stock->setCell(1, 1, QStringLiteral("恢复后可写"))); // written into the restored file
    stock.reset();
    QCOMPARE(RecordTable::open(paths::resolveDatabase(tables::stockTable()))->cell(1, 1), QStringLiteral("恢复后可写"));
}

void TestDataCopies::manyTablesCopyOnSeveralThreads()
{
    kvtest::DataFolder folder(true);
    QVERIFY(folder.ok());
    const QString model = formulaPath(QStringLiteral("PF-001"));
    QVector<QStringList> records;
    // 150 copies of PF-001 give 300 files (tables and companions), each also listed in the
    // catalogue.
    for (int i = 0; i < 150; ++i) {
        const QString path = formulaPath(QStringLiteral("PF-T%1").arg(i));
        QVERIFY(QFile::copy(model, path));
        QVERIFY(QFile::copy(paths::companionOf(model), paths::companionOf(path)));
        records.append({QStringLiteral("涂料"), QStringLiteral("PF-T%1").arg(i)});
    }
    // Each catalogue record holds the category and the code, matching the copied files.
    QVERIFY(RecordTable::open(paths::resolveDatabase(tables::formulaCatalog()))->appendFilledRecords(records));
    appendOrderLines(3);
    const foldercopy::Result first = datacopies::backupDataFolder();
    QVERIFY2(first.ok && first.failed.isEmpty(), qPrintable(first.error));
    // The first backup must copy every file exactly.
    QCOMPARE(kvtest::copiedDigest(datacopies::backupFolder()), kvtest::copiedDigest(folder.lib()));
    appendOrderLines(2);
    const foldercopy::Result second = datacopies::backupDataFolder();
    QVERIFY(second.ok);
    // Between the two backups only order lines changed, so the 300 formula files are reused rather
    // than copied again.
    QVERIFY(second.reused > 300);
    const auto backedUp = kvtest::copiedDigest(datacopies::backupFolder());
    QCOMPARE(backedUp, kvtest::copiedDigest(folder.lib()));
    appendOrderLines(4);
    const foldercopy::Result restored = datacopies::restoreDataFolder(datacopies::backupFolder());
    QVERIFY(restored.ok);
    // Since the second backup only the order table changed in lib, so the restore keeps more than
    // 300 files in place.
    QVERIFY(restored.reused > 300); // unchanged data-folder files are kept, not copied
    QCOMPARE(kvtest::copiedDigest(folder.lib()), backedUp);
    // The backup holds 3 + 2 = 5 order lines. The 4 lines added later are dropped by the restore.
    QCOMPARE(RecordTable::open(orderTable())->recordCount(), 5);
}

void TestDataCopies::killedBackupAndRestoreLeaveOneCompleteDataFolder_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("backup") << QStringLiteral("backup");
    QTest::newRow("exit backup") << QStringLiteral("exit backup");
    QTest::newRow("restore") << QStringLiteral("restore");
}

// Each copy of the data folder is killed once at every step of its copy job
// and then at random moments; after the next start's recovery the folder it
// writes is wholly the old or wholly the new copy, with no journal left.
void TestDataCopies::killedBackupAndRestoreLeaveOneCompleteDataFolder()
{
    QFETCH(QString, action);
    const bool restore = action == QLatin1String("restore");
    kvtest::DataFolder folder(true);
    QVERIFY(folder.ok());
    // A file only lib has: a restore must carry it into the restored folder
    // (its record is in both catalogues).
    QVERIFY(RecordTable::open(paths::resolveDatabase(tables::formulaCatalog()))
                ->appendFilledRecords({{QStringLiteral("涂料"), QStringLiteral("PF-LIBONLY")}}));
    QVERIFY(datacopies::backupDataFolder().ok);
    // Its table is created only after the backup, so only lib has the file.
    QVERIFY(RecordTable::create(formulaPath(QStringLiteral("PF-LIBONLY")), tables::formulaFields()));
    // The folder the copy writes into: lib for a restore, the backup folder for the two backups.
    const QString copied = restore ? folder.lib() : datacopies::backupFolder();
    int oldSeen = 0, newSeen = 0;
    // Each round leaves the folder it copies into byte for byte as before or
    // as after the copy, and a backup leaves lib as it was; the states that
    // are compared are opened at the end, so a round need not open tables.
    auto round = [&](int step, int killAfter) {
        // New order lines in each round make the before and after states differ.
        appendOrderLines(2);
        db::closeAll();
        const auto lib = kvtest::copiedDigest(folder.lib());
        const auto backup = kvtest::copiedDigest(datacopies::backupFolder());
        // The expected result is the destination's digest overlaid with the source's. Files only
        // the destination has, like PF-LIBONLY in lib for a restore, stay in it.
        auto after = restore ? lib : backup;
        for (auto it = (restore ? backup : lib).cbegin(); it != (restore ? backup : lib).cend(); ++it)
            after.insert(it.key(), it.value());
        const auto before = restore ? lib : backup;
        QElapsedTimer timer;
        timer.start();
        const int status = kvtest::runForked([&] { return child(action, folder.path(), step); }, killAfter);
        // Nanoseconds divided by 1000 give microseconds, the unit `killAfter` uses.
        const qint64 took = timer.nsecsElapsed() / 1000;
        // Unfinished swaps are settled first, as a start would, before the folders are compared.
        foldercopy::recoverDataFolderSwaps();
        if (!QFileInfo(folder.lib()).isDir())
            return qWarning("step %d, kill after %d us: no lib", step, killAfter), -2;
        const auto now = kvtest::copiedDigest(copied);
        if (now != before && now != after)
            return qWarning("step %d, kill after %d us: a mixed folder", step, killAfter), -2;
        // A backup must leave lib untouched whatever moment it was killed at.
        if (!restore && kvtest::copiedDigest(folder.lib()) != lib)
            return qWarning("step %d, kill after %d us: the backup changed lib", step, killAfter), -2;
        if (!kvtest::journalsIn(copied).isEmpty() || !kvtest::journalsIn(folder.lib()).isEmpty())
            return qWarning("step %d: journals left", step), -2;
        (now == before ? oldSeen : newSeen) += 1;
        return status == 0 ? int(took) : -1;
    };
    int fullRun = -1;
    // Kills at steps 0, 1, 2 and so on, until a step beyond the last lets the child finish. That
    // round's time becomes `fullRun`. The loop stops after 500 steps.
    for (int step = 0; fullRun < 0 && step < 500; ++step) {
        fullRun = round(step, -1);
        QVERIFY(fullRun != -2);
    }
    QVERIFY(fullRun > 0);
    // At least 11 step kills must have left the destination as it was before.
    QVERIFY(oldSeen > 10);
    // A fixed seed gives the same kill moments on every run.
    QRandomGenerator rng(13);
    for (int i = 0; i < 20; ++i)
        QVERIFY(round(-1, int(rng.bounded(quint32(fullRun)))) != -2);
    // At least one round must have ended with the new copy.
    QVERIFY(newSeen > 0);
    QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("*.kv*")}, QDir::AllEntries), QStringList());
    // Every table in lib and in the backup must still open after all the kills.
    QCOMPARE(unopened(folder.lib()), QString());
    QCOMPARE(unopened(datacopies::backupFolder()), QString());
}

void TestDataCopies::restoreRightAfterDeleteAndBackupChangesNothing()
{
    kvtest::DataFolder folder;
    QVERIFY(folder.ok());
    addFormulaPF1();
    // This first backup includes PF-1's files.
    QVERIFY(datacopies::backupDataFolder().ok); // the backup keeps PF-1's files from here on
    {
        DataSource catalog(new DatabaseProvider(tables::formulaCatalog()));
        QVERIFY(formulas::deleteFormula(catalog, QStringLiteral("PF-1")));
    }
    // After PF-1 is deleted, the second backup still holds its file, as the next check shows.
    QVERIFY(datacopies::backupDataFolder().ok);
    QVERIFY(QFile::exists(datacopies::backupFolder() + QStringLiteral("/PF-1.edb")));
    db::closeAll();
    // The digest is taken with all connections closed, so it reflects the files on disk.
    const auto before = kvtest::folderDigest(folder.lib());
    const foldercopy::Result result = datacopies::restoreDataFolder(datacopies::backupFolder());
    QVERIFY2(result.ok, qPrintable(result.error));
    db::closeAll();
    // The restore changes nothing in lib: PF-1's files do not come back.
    QCOMPARE(kvtest::folderDigest(folder.lib()), before);
    // PF-1's code must still be usable for a new formula after the restore.
    QCOMPARE(formulas::checkNewCodeFiles(QStringLiteral("PF-1")), formulas::NewCode::Usable);
}

void TestDataCopies::killedFormulaStepsLeaveTheFolderBeforeOrAfter_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("add") << QStringLiteral("add");
    QTest::newRow("copy") << QStringLiteral("copy");
    QTest::newRow("delete") << QStringLiteral("delete");
    QTest::newRow("snapshot") << QStringLiteral("snapshot");
}

// Killed at each of its steps, then started: the folder is as before the
// step or as after it, with nothing left over.
void TestDataCopies::killedFormulaStepsLeaveTheFolderBeforeOrAfter()
{
    QFETCH(QString, action);
    kvtest::DataFolder folder;
    QVERIFY(folder.ok());
    addFormulaPF1();
    // The history day folder's parent must exist before the snapshot child writes into it.
    QVERIFY(QDir().mkpath(QFileInfo(historyFolder()).absolutePath()));
    db::closeAll();
    // A copy of lib's top-level files, used to rebuild lib before every kill round.
    const QString pristine = folder.path() + QStringLiteral("/pristine");
    QVERIFY(QDir().mkpath(pristine));
    for (const QString &name : QDir(folder.lib()).entryList(QDir::Files))
        QVERIFY(QFile::copy(folder.lib() + QLatin1Char('/') + name, pristine + QLatin1Char('/') + name));
    // Rebuilds lib and the history parent from the pristine copy. Each round then starts from the
    // same state, whatever the previous kill left behind.
    auto reset = [&] {
        QDir(folder.lib()).removeRecursively();
        QDir(QFileInfo(historyFolder()).absolutePath()).removeRecursively();
        QDir().mkpath(folder.lib());
        QDir().mkpath(QFileInfo(historyFolder()).absolutePath());
        for (const QString &name : QDir(pristine).entryList(QDir::Files))
            QFile::copy(pristine + QLatin1Char('/') + name, folder.lib() + QLatin1Char('/') + name);
    };
    // Recovers as a start would, then drops the pristine copy's entries, which no step touches.
    auto state = [&] {
        auto s = startedState(folder.path());
        for (auto it = s.begin(); it != s.end();)
            it = it.key().startsWith(QLatin1String("pristine")) ? s.erase(it) : std::next(it);
        return s;
    };
    const auto before = state();
    // An unkilled run defines the "after" state. It must differ from the state before, or the test
    // would prove nothing.
    QCOMPARE(kvtest::runForked([&] { return child(action, folder.path(), -1); }), 0);
    const auto after = state();
    QVERIFY(after != before);
    int befores = 0, afters = 0, step = 0;
    // Kills at steps 0, 1, 2 and so on. Once the step index passes the last step, the child
    // finishes with status 0 and the loop ends.
    for (;; ++step) {
        reset();
        const int status = kvtest::runForked([&] { return child(action, folder.path(), step); });
        const auto now = state();
        if (now != before && now != after) {
            // Before failing, the test names each entry that matches neither state.
            for (auto it = now.cbegin(); it != now.cend(); ++it)
                if (before.value(it.key()) != it.value() && after.value(it.key()) != it.value())
                    qWarning() << "unexpected" << it.key();
            QFAIL(qPrintable(QStringLiteral("killed at step %1: the folder is neither as before nor as after").arg(step)));
        }
        (now == before ? befores : afters) += 1;
        if (status == 0)
            break;
        // A round that did not finish must have been killed (-1), not failed with exit code 3.
        QCOMPARE(status, -1);
    }
    // More than two steps must have been killed, and both the old and the new state must have been
    // seen.
    QVERIFY(step > 2);
    QVERIFY(befores > 0 && afters > 0);
}


// A user's files whose names resemble the program's temporary ones, in the
// data folder or in the backup folder, through each copy and the start.
void TestDataCopies::userFilesThatLookLikeOursAreKept_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("action");
    // Two places times four actions give eight rows.
    for (const char *where : {"lib", "backup"})
        for (const char *action : {"start", "backup", "exit backup", "restore"})
            QTest::addRow("%s, %s", where, action) << QString::fromLatin1(where) << QString::fromLatin1(action);
}

void TestDataCopies::userFilesThatLookLikeOursAreKept()
{
    QFETCH(QString, where);
    QFETCH(QString, action);
    kvtest::DataFolder folder(true);
    QVERIFY(folder.ok());
    QVERIFY(datacopies::backupDataFolder().ok);
    const QString dir = folder.path() + QLatin1Char('/') + where;
    // Names that share the program's markers, in other cases, in nested folders, or placed
    // elsewhere in the name.
    const QStringList names{QStringLiteral("报价.kvcopy"),      QStringLiteral("报价.KVCOPY"),
                            QStringLiteral("客户-mj名单.txt"),  QStringLiteral("plan.part"),
                            QStringLiteral("kvcopy-报价单.tmp"), QStringLiteral("笔记-journal"),
                            QStringLiteral("照片-MJ/一月.jpg"),  QStringLiteral("草稿.kvold/a.txt")};
    // Each file's content is its own name, so a swap between two files would show.
    for (const QString &name : names)
        writeFile(dir + QLatin1Char('/') + name, name.toUtf8());
    const auto before = treeOf(dir);

    if (action == QLatin1String("start")) {
        startUp();
    } else if (action == QLatin1String("backup")) {
        const foldercopy::Result result = datacopies::backupDataFolder();
        QVERIFY2(result.ok, qPrintable(result.error));
    } else if (action == QLatin1String("exit backup")) {
        const foldercopy::Result result = exitBackup();
        QVERIFY2(result.ok, qPrintable(result.error));
    } else {
        const foldercopy::Result result = datacopies::restoreDataFolder(datacopies::backupFolder());
        QVERIFY2(result.ok, qPrintable(result.error));
        // Pending removals are finished before the folder is read again.
        foldercopy::finishRemovals();
    }
    const auto after = treeOf(dir);
    // Every entry must be byte-identical afterwards, except the names that
    // foldernames::isCopiedName counts as copied, which the copy may replace.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!foldernames::isCopiedName(it.key()))
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
}

// Links where the program keeps its staging folders, and a note that names
// a folder the program never wrote: the start touches nothing they lead to.
void TestDataCopies::recoveryFollowsNoLinkAndTrustsNoForeignPath_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("a step folder is a link") << QStringLiteral("step link");
    QTest::newRow("the staging folder is a link") << QStringLiteral("staging link");
    QTest::newRow("the snapshot note names another folder") << QStringLiteral("foreign note");
    QTest::newRow("the snapshot note is a link") << QStringLiteral("note link");
    QTest::newRow("an old data folder is a link") << QStringLiteral("old link");
}

void TestDataCopies::recoveryFollowsNoLinkAndTrustsNoForeignPath()
{
    QFETCH(QString, setup);
    kvtest::DataFolder folder(true);
    QVERIFY(folder.ok());
    db::closeAll();
    // The user's own folder outside the data folder, in the shapes the
    // program's own folders take.
    const QString outside = folder.path() + QStringLiteral("/docs");
    for (const QString &name : {QStringLiteral("PF-001.edb"), QStringLiteral("PF-001.edt"), QStringLiteral("笔记.txt"),
                                QStringLiteral("add-0/PF-002.edb"), QStringLiteral("del-1/PF-003.edt")})
        writeFile(outside + QLatin1Char('/') + name, name.toUtf8());
    // Sibling folders whose suffixes match the program's new and old folder names.
    writeFile(outside + QStringLiteral(".kvnew/草稿.txt"), "draft");
    writeFile(outside + QStringLiteral(".kvold/旧.txt"), "old");
    // The staging folder and the snapshot note, both inside lib.
    const QString staging = folder.lib() + QStringLiteral("/kvstage");
    const QString note = folder.lib() + QStringLiteral("/kvsnapshot");
    if (setup == QLatin1String("step link")) {
        QVERIFY(QDir().mkpath(staging));
        // A step folder inside a real staging folder is a link to docs.
        QVERIFY(QFile::link(outside, staging + QStringLiteral("/add-0")));
    } else if (setup == QLatin1String("staging link")) {
        QVERIFY(QFile::link(outside, staging));
    } else if (setup == QLatin1String("foreign note")) {
        writeFile(note, outside.toUtf8());
    } else if (setup == QLatin1String("old link")) {
        // A link named like lib's old folder points at docs.
        QVERIFY(QFile::link(outside, folder.lib() + QStringLiteral(".kvold")));
    } else {
        // The note is a link to a file that holds the path of docs.
        writeFile(folder.path() + QStringLiteral("/elsewhere-note"), outside.toUtf8());
        QVERIFY(QFile::link(folder.path() + QStringLiteral("/elsewhere-note"), note));
    }
    // The whole program folder, with every link recorded as its target and never walked.
    const auto outsideBefore = treeOf(folder.path());
    startUp();
    const auto after = treeOf(folder.path());
    // Entries outside lib must be unchanged; lib itself may be changed by the recovery.
    for (auto it = outsideBefore.cbegin(); it != outsideBefore.cend(); ++it)
        if (!it.key().startsWith(QLatin1String("lib/")))
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
    // docs.kvold keeps its file, and nothing was moved from it into docs.
    QVERIFY(after.contains(QStringLiteral("docs.kvold/旧.txt")));
    QVERIFY(!after.contains(QStringLiteral("docs/旧.txt")));
}

// A step left behind (a start that skipped recovery) keeps its files when
// the next step of the same kind and count runs.
void TestDataCopies::aStepNeverEmptiesAnotherStepsFolder()
{
    kvtest::DataFolder folder;
    QVERIFY(folder.ok());
    // A file in the first add step's folder, left there by a start that did not recover.
    const QString leftover = folder.lib() + QStringLiteral("/kvstage/add-0/PF-9.edb");
    writeFile(leftover, "a committed formula's file");
    DataSource catalog(new DatabaseProvider(tables::formulaCatalog()));
    // Adding a formula runs an add step of the same kind; it must still succeed.
    QVERIFY(formulas::addNewFormula(catalog, {QStringLiteral("涂料"), QStringLiteral("PF-2")}));
    QVERIFY(RecordTable::open(formulaPath(QStringLiteral("PF-2"))));
    QFile f(leftover);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The leftover file keeps its content after the add.
    QCOMPARE(f.readAll(), QByteArray("a committed formula's file"));
    QVERIFY(formulas::deleteFormula(catalog, QStringLiteral("PF-2")));
    // Deleting the new formula also leaves the leftover file in place.
    QVERIFY(QFile::exists(leftover));
}

// A program folder whose data folder is a link to a folder elsewhere: a
// restore replaces the folder the link points to and leaves the link as it
// is, so every program folder linked to it still shares it (and its lock).
void TestDataCopies::restoreIntoALinkedDataFolder()
{
    kvtest::DataFolder folder(true);
    QVERIFY(folder.ok());
    db::closeAll();
    // The data folder is moved outside and replaced by a link to its new place.
    const QString shared = folder.path() + QStringLiteral("/shared/data");
    QVERIFY(QDir().mkpath(QFileInfo(shared).absolutePath()));
    QVERIFY(QDir().rename(folder.lib(), shared));
    QVERIFY(QFile::link(shared, folder.lib()));
    // A user file that exists only in the shared folder.
    writeFile(shared + QStringLiteral("/照片/一月.jpg"), "photo");
    QVERIFY(datacopies::backupDataFolder().ok);
    // Two rounds, so the second restore works on the folder the first restore produced.
    for (int round = 1; round <= 2; ++round) {
        appendOrderLines(3);
        const foldercopy::Result result = datacopies::restoreDataFolder(datacopies::backupFolder());
        QVERIFY2(result.ok, qPrintable(result.error));
        foldercopy::finishRemovals();
        // Each round adds three order lines after the backup, and each restore drops them again.
        QCOMPARE(RecordTable::open(orderTable())->recordCount(), 0);
        // The link is kept and still points at the same target, and that target is a real folder.
        QVERIFY(QFileInfo(folder.lib()).isSymLink());
        QCOMPARE(QFileInfo(folder.lib()).symLinkTarget(), shared);
        QVERIFY(QFileInfo(shared).isDir() && !QFileInfo(shared).isSymLink());
        QVERIFY(QFile::exists(shared + QStringLiteral("/照片/一月.jpg")));
        QVERIFY(QFile::exists(shared + QLatin1Char('/') + QFileInfo(orderTable()).fileName()));
        QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("*.kv*")}, QDir::AllEntries), QStringList());
        // Nothing is left beside the shared folder: its parent holds only "data".
        QCOMPARE(QDir(QFileInfo(shared).absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("data")});
    }
    db::closeAll();
}

int main(int argc, char *argv[])
{
    // A QCoreApplication exists before qExec runs the slots.
    QCoreApplication app(argc, argv);
    TestDataCopies test;
    return QTest::qExec(&test, argc, argv);
}

// A snapshot a kill interrupted, whose history drive is absent or does not
// answer at the next start: the note is kept and nothing waits more than
// once; when the drive is back, the next start finishes the snapshot.
void TestDataCopies::unfinishedSnapshotWaitsForItsDrive_data()
{
    QTest::addColumn<bool>("hanging");
    QTest::newRow("drive absent") << false;
    QTest::newRow("drive not answering") << true;
}

void TestDataCopies::unfinishedSnapshotWaitsForItsDrive()
{
    QFETCH(bool, hanging);
    kvtest::DataFolder folder;
    QTemporaryDir drives;
    // A day folder on a drive that does not exist yet.
    const QString day = drives.path() + QStringLiteral("/drive/history/20260305");
    const QString note = datacopies::dataFolder() + QLatin1Char('/') + foldernames::snapshotNoteName();
    {
        QFile f(note);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The note holds the day folder's path; the next line reads it back.
        f.write(day.toUtf8());
    }
    QCOMPARE(datacopies::unfinishedSnapshotFolder(), day);
    // The hanging look blocks until `released` is set, and that happens only after
    // recoverUnfinishedSnapshot returns. The look must therefore run apart from the caller, and
    // shared pointers keep these values alive for it.
    auto released = std::make_shared<std::atomic<bool>>(false);
    auto looks = std::make_shared<std::atomic<int>>(0);
    int signs = 0;
    datacopies::DriveWait wait;
    // Waits for the drive for at most 300 ms.
    wait.boundMs = 300;
    // Counts the signs of life given while waiting.
    wait.alive = [&signs] { ++signs; };
    // Looks at the folder, counts the look, and then blocks until released, reporting no folder.
    if (hanging)
        wait.isFolder = [released, looks](const QString &) {
            ++*looks;
            while (!*released)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return false;
        };
    const datacopies::SnapshotRecovery first = datacopies::recoverUnfinishedSnapshot(wait);
    *released = true;
    // A look that does not answer gives DriveSilent; an absent drive gives DriveAbsent.
    QCOMPARE(first, hanging ? datacopies::SnapshotRecovery::DriveSilent : datacopies::SnapshotRecovery::DriveAbsent);
    // The note is kept in both cases, so a later start can finish the snapshot.
    QVERIFY(QFile::exists(note));
    if (hanging) {
        // Exactly one look: the recovery gave up after its bound instead of trying again.
        QCOMPARE(looks->load(), 1);
        QVERIFY(signs > 0);
    }

    // The drive is back, with what the killed snapshot left on it.
    const QString staging = foldernames::swapStagingOf(day);
    QVERIFY(QDir().mkpath(staging));
    // A half-written file in the staging folder beside the day folder, as a killed snapshot leaves
    // it.
    QVERIFY(QFile::copy(note, staging + QStringLiteral("/half.edb")));
    // With the drive back, the default wait finishes the snapshot.
    QCOMPARE(datacopies::recoverUnfinishedSnapshot(), datacopies::SnapshotRecovery::Done);
    // Finishing removes both the staging folder and the note.
    QVERIFY(!QFileInfo::exists(staging));
    QVERIFY(!QFile::exists(note));
}

#include "tst_datacopies.moc"
