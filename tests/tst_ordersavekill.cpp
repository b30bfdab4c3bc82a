// An order save killed at each of its steps: a child process (this test
// program started again with "--save-child") saves one order and kills itself
// with SIGKILL at step N, counting the save's own steps and every write, sync,
// truncate and delete SQLite makes for it. After each kill the data folder
// must hold whole orders only, the counter in step with them, no serial
// number twice, both files passing SQLite's integrity check, and no stray
// super-journal once the program has started on it again.
#include "data/tables.h"
#include "platform/core/paths.h"
#include "platform/core/recordstore.h"
#include "production/orderstore.h"
#include "production/serialnumber.h"
#include "testsupport.h"
#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <csignal>
#include <cstring>
#include <sqlite3.h>

using namespace kv;

namespace {

const QDate orderDate(2026, 3, 5);
constexpr int linesPerOrder = 3;

// ---------------------------------------------------------------- the child

int stepsLeft = -1; // counting down while the save runs; -1: not counting
sqlite3_vfs *realVfs = nullptr;

void step()
{
    if (stepsLeft < 0)
        return;
    if (stepsLeft-- == 0)
        std::raise(SIGKILL);
}

struct CountingFile {
    sqlite3_file base;
    sqlite3_file *real; // allocated behind this struct
};

sqlite3_file *realOf(sqlite3_file *f) { return reinterpret_cast<CountingFile *>(f)->real; }

int fileClose(sqlite3_file *f) { return realOf(f)->pMethods->xClose(realOf(f)); }
int fileRead(sqlite3_file *f, void *b, int n, sqlite3_int64 o) { return realOf(f)->pMethods->xRead(realOf(f), b, n, o); }
int fileWrite(sqlite3_file *f, const void *b, int n, sqlite3_int64 o)
{
    step();
    return realOf(f)->pMethods->xWrite(realOf(f), b, n, o);
}
int fileTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    step();
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int fileSync(sqlite3_file *f, int flags)
{
    step();
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int fileSize(sqlite3_file *f, sqlite3_int64 *s) { return realOf(f)->pMethods->xFileSize(realOf(f), s); }
int fileLock(sqlite3_file *f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); }
int fileUnlock(sqlite3_file *f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); }
int fileCheck(sqlite3_file *f, int *r) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), r); }
int fileControl(sqlite3_file *f, int op, void *a) { return realOf(f)->pMethods->xFileControl(realOf(f), op, a); }
int fileSector(sqlite3_file *f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int fileDevice(sqlite3_file *f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }

const sqlite3_io_methods countingMethods = {
    1, fileClose, fileRead, fileWrite, fileTruncate, fileSync, fileSize, fileLock, fileUnlock, fileCheck,
    fileControl, fileSector, fileDevice, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

int vfsOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    auto *c = reinterpret_cast<CountingFile *>(f);
    c->real = reinterpret_cast<sqlite3_file *>(c + 1);
    const int rc = realVfs->xOpen(realVfs, name, c->real, flags, outFlags);
    c->base.pMethods = c->real->pMethods ? &countingMethods : nullptr;
    return rc;
}
int vfsDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    step();
    return realVfs->xDelete(realVfs, name, syncDir);
}
int vfsAccess(sqlite3_vfs *, const char *n, int f, int *r) { return realVfs->xAccess(realVfs, n, f, r); }
int vfsFullPathname(sqlite3_vfs *, const char *n, int size, char *out)
{
    return realVfs->xFullPathname(realVfs, n, size, out);
}
int vfsRandomness(sqlite3_vfs *, int n, char *out) { return realVfs->xRandomness(realVfs, n, out); }
int vfsSleep(sqlite3_vfs *, int us) { return realVfs->xSleep(realVfs, us); }
int vfsCurrentTime(sqlite3_vfs *, double *t) { return realVfs->xCurrentTime(realVfs, t); }
int vfsLastError(sqlite3_vfs *, int n, char *b) { return realVfs->xGetLastError(realVfs, n, b); }

sqlite3_vfs countingVfs;

void installCountingVfs()
{
    realVfs = sqlite3_vfs_find(nullptr);
    std::memset(&countingVfs, 0, sizeof countingVfs);
    countingVfs.iVersion = 1;
    countingVfs.szOsFile = int(sizeof(CountingFile)) + realVfs->szOsFile;
    countingVfs.mxPathname = realVfs->mxPathname;
    countingVfs.zName = "counting";
    countingVfs.xOpen = vfsOpen;
    countingVfs.xDelete = vfsDelete;
    countingVfs.xAccess = vfsAccess;
    countingVfs.xFullPathname = vfsFullPathname;
    countingVfs.xRandomness = vfsRandomness;
    countingVfs.xSleep = vfsSleep;
    countingVfs.xCurrentTime = vfsCurrentTime;
    countingVfs.xGetLastError = vfsLastError;
    sqlite3_vfs_register(&countingVfs, 1);
}

// Saves the next order of the program folder, killed at step `killAt`
// (never when negative). 0: saved; 3: the save failed.
int saveNextOrder(int killAt)
{
    auto lines = RecordTable::open(paths::resolveDatabase(tables::productionLineTable()));
    auto settings = RecordTable::open(paths::resolveDatabase(tables::settingsRecord()));
    if (!lines || !settings)
        return 4;
    const QString counter = production::counterForNextOrder(lines.get(), settings.get(), orderDate);
    const QString serial = production::serialNumber(settings->cell(1, 1), orderDate, counter);
    QVector<production::FieldTexts> records;
    for (int i = 1; i <= linesPerOrder; ++i)
        records.append({{2, serial}, {9, QStringLiteral("原料%1").arg(i)}, {17, QStringLiteral("指标 %1").arg(serial)}});
    stepsLeft = killAt;
    const bool saved = production::saveOrder(lines.get(), settings.get(), records, production::nextCounter(counter),
                                             nullptr, [](production::SaveStep, int) {
                                                 step();
                                                 return true;
                                             });
    stepsLeft = -1;
    return saved ? 0 : 3;
}

int saveChild(const QString &folder, int killAt)
{
    installCountingVfs();
    paths::setProgramFolder(folder);
    return saveNextOrder(killAt);
}

// The record files of one folder copied over another's, each written in
// place as cp writes it; nothing else of the target is touched.
void copyRecordFiles(const QString &from, const QString &to)
{
    for (const QString &name : QDir(from).entryList({QStringLiteral("*.edb"), QStringLiteral("*.edt")}, QDir::Files)) {
        QFile in(QDir(from).filePath(name)), out(QDir(to).filePath(name));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(out.write(in.readAll()), in.size());
    }
}

// ---------------------------------------------------------------- the checks

bool integrityOk(const QString &path)
{
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *s = nullptr;
    bool ok = sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK
              && sqlite3_step(s) == SQLITE_ROW
              && qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)), "ok") == 0;
    sqlite3_finalize(s);
    sqlite3_close(raw);
    return ok;
}

} // namespace

class TestOrderSaveKill : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedAtEachStep()
    {
        kvtest::DataFolder folder;
        QVERIFY(folder.ok());
        int saved = 0, killedWhole = 0, killedNothing = 0, superJournalsSeen = 0;
        bool finished = false;
        for (int killAt = 0; killAt < 400 && !finished; ++killAt) {
            const int status = kvtest::runForked([&] { return saveChild(folder.path(), killAt); });
            const bool killed = status == -1;
            QVERIFY2(killed || status == 0, qPrintable(QStringLiteral("step %1: exit %2").arg(killAt).arg(status)));
            finished = !killed;

            // What the program finds when it starts again on the folder.
            const QStringList superJournals = QDir(folder.lib()).entryList({QStringLiteral("*-mj*")}, QDir::Files);
            superJournalsSeen += int(superJournals.size());
            recoverDataFolder(folder.lib());
            
            QCOMPARE(QDir(folder.lib()).entryList({QStringLiteral("*-mj*")}, QDir::Files), QStringList());
            auto lines = RecordTable::open(paths::resolveDatabase(tables::productionLineTable()));
            auto settings = RecordTable::open(paths::resolveDatabase(tables::settingsRecord()));
            QVERIFY(lines && settings);
            const int count = lines->recordCount();
            QCOMPARE(count % linesPerOrder, 0);
            const int orders = count / linesPerOrder;
            QVERIFY(orders == saved || orders == saved + 1);
            (orders == saved ? killedNothing : killedWhole) += killed ? 1 : 0;
            saved = orders;
            // The counter is in step with the saved orders.
            QCOMPARE(settings->cell(1, 3), QStringLiteral("%1").arg(saved + 1, 6, 10, QLatin1Char('0')));
            QSet<QString> serials;
            for (int o = 0; o < orders; ++o) {
                const QString serial = lines->cell(o * linesPerOrder + 1, 2);
                QVERIFY2(!serials.contains(serial), qPrintable(serial));
                serials.insert(serial);
                for (int l = 1; l <= linesPerOrder; ++l) {
                    QCOMPARE(lines->cell(o * linesPerOrder + l, 2), serial);
                    QCOMPARE(lines->cell(o * linesPerOrder + l, 17), QStringLiteral("指标 ") + serial);
                }
            }
            lines.reset();
            settings.reset();
            for (const QString &table : {tables::productionLineTable(), tables::settingsRecord()}) {
                const QString edb = paths::resolveDatabase(table);
                QVERIFY2(integrityOk(edb), qPrintable(edb));
                QVERIFY2(integrityOk(paths::companionOf(edb)), qPrintable(edb));
            }
        }
        QVERIFY(finished);
        // Kills landed on both sides of the commit.
        QVERIFY(killedNothing > 0);
        QVERIFY(killedWhole > 0);
        // The commit went through a super-journal, and kills left some behind.
        QVERIFY(superJournalsSeen > 0);
        qInfo("%d kills left nothing, %d left the whole order, %d super-journals left", killedNothing, killedWhole,
              superJournalsSeen);
    }

    // A kill at each step of an order save, then the files of an older
    // backup copied into lib by hand (the crash's journals left where they
    // lie), then a start: every file passes the integrity check and holds
    // what the backup held.
    void handRestoreAfterKillAtEachStep()
    {
        kvtest::DataFolder folder;
        QVERIFY(folder.ok());
        const QString backup = folder.path() + QStringLiteral("/backup");
        const QString before = folder.path() + QStringLiteral("/before");
        QVERIFY(QDir().mkpath(before));
        copyRecordFiles(folder.lib(), backup);
        // Orders since the backup: the killed save starts from a later generation.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(saveNextOrder(-1), 0);
        copyRecordFiles(folder.lib(), before);
        int journalsLeft = 0;
        bool finished = false;
        for (int killAt = 0; killAt < 400 && !finished; ++killAt) {
            for (const QString &name : QDir(folder.lib()).entryList({QStringLiteral("*-journal")}, QDir::Files))
                QVERIFY(QFile::remove(QDir(folder.lib()).filePath(name)));
            copyRecordFiles(before, folder.lib());
            const int status = kvtest::runForked([&] { return saveChild(folder.path(), killAt); });
            QVERIFY(status == 0 || status == -1);
            finished = status == 0;
            journalsLeft += int(QDir(folder.lib()).entryList({QStringLiteral("*-journal")}, QDir::Files).size());

            copyRecordFiles(backup, folder.lib());
            recoverDataFolder(folder.lib());
            const QString at = QStringLiteral("kill at step %1").arg(killAt);
            for (const QString &table : {tables::productionLineTable(), tables::settingsRecord()}) {
                const QString edb = paths::resolveDatabase(table);
                QVERIFY2(integrityOk(edb), qPrintable(at + QStringLiteral(": ") + edb));
                QVERIFY2(integrityOk(paths::companionOf(edb)), qPrintable(at + QStringLiteral(": ") + edb));
            }
            auto lines = RecordTable::open(paths::resolveDatabase(tables::productionLineTable()));
            auto settings = RecordTable::open(paths::resolveDatabase(tables::settingsRecord()));
            QVERIFY(lines && settings);
            QVERIFY2(lines->recordCount() == 0, qPrintable(at));
            QVERIFY2(settings->cell(1, 3) == QStringLiteral("000001"), qPrintable(at));
        }
        QVERIFY(finished);
        QVERIFY(journalsLeft > 0); // kills left journals behind
    }

    // Only super-journals that a synced journal names are kept.
    void superJournalsKeptWhileNamed()
    {
        QTemporaryDir dir;
        auto write = [&](const QString &name, const QByteArray &bytes) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        const QByteArray synced("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
        write(QStringLiteral("a.edb-mj0123456789"), "x"); // named by a synced journal: kept
        write(QStringLiteral("b.edb-mjABCDEF012"), "x");  // named by an unsynced one: removed
        write(QStringLiteral("c.edb-mj00000000F"), "x");  // named by none: removed
        write(QStringLiteral("d.edb-mjnothex!!"), "x");   // not a super-journal name: kept
        write(QStringLiteral("gone.edb-journal"), synced + QByteArray(600, 0) + "/x/a.edb-mj0123456789");
        write(QStringLiteral("cold.edb-journal"), QByteArray(608, 0) + "/x/b.edb-mjABCDEF012");
        QCOMPARE(recoverDataFolder(dir.path()), 2);
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*-mj*")}, QDir::Files),
                 (QStringList{QStringLiteral("a.edb-mj0123456789"), QStringLiteral("d.edb-mjnothex!!")}));
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TestOrderSaveKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ordersavekill.moc"
