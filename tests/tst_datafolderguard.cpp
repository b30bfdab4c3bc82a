// The data folder kept safe at start: one program per folder (a lock beside
// it), a locked or damaged user table reported as such (never with advice to
// build a new folder), and a damaged record file never written on open.
#include "app/startup.h"
#include "data/foldernames.h"
#include "data/tables.h"
#include "formulas/newformula.h"
#include "platform/core/datasource.h"
#include "platform/core/paths.h"
#include "platform/core/recordstore.h"
#include "testsupport.h"
#include "upkeep/datacopies.h"
#include <QApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QLockFile>
#include <QProcess>
#include <QTest>
#include <cstdio>
#include <unistd.h>
#include <sqlite3.h>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

QByteArray hashOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "missing";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

bool execOn(const QString &path, const char *sql, bool keepWal = false)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (keepWal)
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// A second program: starts on `folder` as far as the lock and the recovery
// and prints what it would show.
int lockChild(const QString &folder)
{
    paths::setProgramFolder(folder);
    QLockFile lock(dataFolderLockPath());
    const QString message = prepareDataFolder(lock);
    std::fputs(message.toUtf8().constData(), stdout);
    return message.isEmpty() ? 0 : 2;
}

// Every file under `folder` but the catalogue's, with its content.
QMap<QString, QByteArray> filesBelow(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.contains(QStringLiteral("配方类别库")))
            files.insert(QDir(folder).relativeFilePath(path), hashOf(path));
    }
    return files;
}

} // namespace

class TestDataFolderGuard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondProgramRefused()
    {
        kvtest::DataFolder folder;
        QLockFile lock(dataFolderLockPath());
        QCOMPARE(lockDataFolder(lock), QString());
        QVERIFY(!dataFolderLockPath().startsWith(folder.lib() + QLatin1Char('/')));

        QProcess second;
        second.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--lock-child"), folder.path()});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 2);
        const QString shown = QString::fromUtf8(second.readAllStandardOutput());
        QVERIFY2(shown.startsWith(QStringLiteral("Korvanel 已在这个数据文件夹上运行：")), qPrintable(shown));

        // A second lock in this process is refused the same way.
        QLockFile again(dataFolderLockPath());
        QVERIFY(lockDataFolder(again).startsWith(QStringLiteral("Korvanel 已在这个数据文件夹上运行")));

        // Once the first program ends, the next one starts.
        lock.unlock();
        second.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--lock-child"), folder.path()});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 0);
    }

    // A lock file that cannot be written is said by its cause: a full disk
    // as a full disk, anything else as the folder's rights.
    void unwritableLockSaidByItsCause_data()
    {
        QTest::addColumn<qint64>("free");
        QTest::addColumn<QString>("cause");
        QTest::newRow("disk full") << qint64(0) << u"磁盘已满，请腾出磁盘空间后再启动。"_s;
        QTest::newRow("a few bytes left") << qint64(900) << u"磁盘已满，请腾出磁盘空间后再启动。"_s;
        QTest::newRow("room enough") << qint64(10) * 1024 * 1024 * 1024 << u"请检查程序文件夹的写入权限。"_s;
    }
    void unwritableLockSaidByItsCause()
    {
        QFETCH(qint64, free);
        QFETCH(QString, cause);
        kvtest::DataFolder folder;
        // A lock file that cannot be made (its folder is not there), as one
        // on a full disk cannot.
        QString asked;
        QLockFile lock(folder.path() + QStringLiteral("/gone/lib.lock"));
        const QString said = prepareDataFolder(lock, [&](const QString &where) {
            asked = where;
            return free;
        });
        QVERIFY2(said.startsWith(QStringLiteral("无法锁定数据文件夹：")), qPrintable(said));
        QVERIFY2(said.endsWith(cause), qPrintable(said));
        QCOMPARE(asked, QFileInfo(dataFolderLockPath()).absolutePath());
    }

    // Whatever state the folder is in and by whichever path it is reached, a
    // second program is refused once the first has started.
    void secondProgramRefusedOnEveryPath_data()
    {
        QTest::addColumn<bool>("interruptedRestore"); // no lib, only lib.kvold and lib.kvready
        QTest::addColumn<bool>("firstThroughLink");
        QTest::addColumn<bool>("secondThroughLink");
        QTest::addColumn<bool>("restoredThroughLink"); // the first restores twice before the second starts
        QTest::newRow("restore interrupted between its renames") << true << false << false << false;
        QTest::newRow("second program folder links to lib") << false << false << true << false;
        QTest::newRow("first program folder links to lib") << false << true << false << false;
        QTest::newRow("first restored through its linked lib") << false << true << false << true;
    }
    void secondProgramRefusedOnEveryPath()
    {
        QFETCH(bool, interruptedRestore);
        QFETCH(bool, firstThroughLink);
        QFETCH(bool, secondThroughLink);
        QFETCH(bool, restoredThroughLink);
        kvtest::DataFolder folder;
        QTemporaryDir linked;
        QVERIFY(QFile::link(folder.lib(), linked.filePath(QStringLiteral("lib"))));
        if (interruptedRestore) {
            QVERIFY(QDir().rename(folder.lib(), folder.lib() + QStringLiteral(".kvold")));
            QVERIFY(QDir().mkdir(folder.lib() + QStringLiteral(".kvready")));
            for (const QString &name : QDir(folder.lib() + QStringLiteral(".kvold")).entryList(QDir::Files))
                QVERIFY(QFile::copy(folder.lib() + QStringLiteral(".kvold/") + name,
                                    folder.lib() + QStringLiteral(".kvready/") + name));
        }
        const QString first = firstThroughLink ? linked.path() : folder.path();
        const QString second = secondThroughLink ? linked.path() : folder.path();
        paths::setProgramFolder(first);
        QLockFile lock(dataFolderLockPath());
        QCOMPARE(prepareDataFolder(lock), QString());
        QVERIFY(QFileInfo(folder.lib()).isDir());
        if (restoredThroughLink) {
            const QString lockPath = dataFolderLockPath();
            QVERIFY(QDir().mkdir(linked.filePath(QStringLiteral("backup"))));
            QVERIFY(datacopies::backupDataFolder().ok);
            for (int round = 0; round < 2; ++round) {
                const foldercopy::Result result = datacopies::restoreDataFolder(datacopies::backupFolder());
                QVERIFY2(result.ok, qPrintable(result.error));
                foldercopy::finishRemovals();
            }
            db::closeAll();
            QVERIFY(QFileInfo(linked.filePath(QStringLiteral("lib"))).isSymLink());
            QCOMPARE(dataFolderLockPath(), lockPath);
        }

        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--lock-child"), second});
        QVERIFY(child.waitForFinished(30000));
        const QString shown = QString::fromUtf8(child.readAllStandardOutput());
        QVERIFY2(shown.startsWith(QStringLiteral("Korvanel 已在这个数据文件夹上运行：")), qPrintable(shown));
        QCOMPARE(child.exitCode(), 2);
        paths::setProgramFolder(folder.path());
    }

    // A program killed while holding the lock does not keep the folder.
    void lockOfEndedProgramTakenOver()
    {
        kvtest::DataFolder folder;
        QProcess gone;
        gone.start(QStringLiteral("/bin/true"));
        QVERIFY(gone.waitForFinished());
        const qint64 deadPid = gone.processId() ? gone.processId() : 999999;
        QFile stale(dataFolderLockPath());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write(QByteArray::number(deadPid) + "\nkorvanel\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        stale.close();
        QLockFile lock(dataFolderLockPath());
        QCOMPARE(lockDataFolder(lock), QString());
    }

    void userTableProblemsSaidAsSuch_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("locked") << "locked" << "用户表正被另一个程序锁定：";
        QTest::newRow("damaged") << "damaged" << "用户表已损坏，无法读取：";
        QTest::newRow("not a record file") << "foreign" << "用户表已损坏，无法读取：";
        QTest::newRow("missing") << "missing" << "无法打开用户表：";
    }
    void userTableProblemsSaidAsSuch()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        kvtest::DataFolder folder;
        const QString users = paths::resolveDatabase(tables::userTable());
        sqlite3 *holder = nullptr;
        if (fault == QLatin1String("locked")) {
            sqlite3_open(QFile::encodeName(users).constData(), &holder);
            QCOMPARE(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        } else if (fault == QLatin1String("damaged")) {
            QVERIFY(execOn(users, "DROP TABLE kv_fields"));
        } else if (fault == QLatin1String("foreign")) {
            QFile f(users);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.write("not a database at all");
        } else {
            QVERIFY(QFile::remove(users));
        }
        const QString problem = dataFolderProblem();
        if (holder)
            sqlite3_close(holder);
        QVERIFY2(problem.startsWith(message), qPrintable(problem));
        // Only a missing table is a reason to build a new data folder.
        QCOMPARE(problem.contains(QStringLiteral("korvanel-mkdata")), fault == QLatin1String("missing"));
    }

    // The formula steps a kill interrupted are judged from the whole
    // catalogue: while it cannot be read whole (held by another program, or
    // a damaged page the open does not meet), the staged files stay where
    // they are and the start says why; the next start finishes the step.
    void formulaStepsWaitForAReadableCatalogue_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("held") << int(kvtest::ReadFault::Held) << "配方类别库正被其他程序使用：";
        QTest::newRow("damaged page") << int(kvtest::ReadFault::Damaged) << "配方类别库已损坏，无法读取：";
    }
    void formulaStepsWaitForAReadableCatalogue()
    {
        QFETCH(int, fault);
        QFETCH(QString, message);
        kvtest::DataFolder folder;
        const QString catalogue = paths::resolveDatabase(tables::formulaCatalog());
        {
            QVector<QStringList> rows;
            for (int r = 1; r <= 300; ++r)
                rows.append({QStringLiteral("涂料"), QStringLiteral("OLD-%1").arg(r), {}, {}, {},
                             QString(60, QChar(u'名'))});
            QVERIFY(RecordTable::open(catalogue)->appendFilledRecords(rows));
        }
        db::closeAll();
        // An add killed after its record was committed, before its files
        // were put in place.
        const int code = kvtest::runForked([] {
            formulas::setStepHook([](const QString &step) {
                if (step.startsWith(QLatin1String("place")))
                    ::_exit(7);
            });
            DataSource catalog(new DatabaseProvider(tables::formulaCatalog()));
            formulas::addNewFormula(catalog, {QStringLiteral("涂料"), QStringLiteral("PF-9")});
            return 0;
        });
        QCOMPARE(code, 7);
        QVERIFY(!formulas::formulaFilesPresent(QStringLiteral("PF-9")));
        const QMap<QString, QByteArray> staged = filesBelow(folder.lib());

        kvtest::ReadFault unreadable(catalogue, kvtest::ReadFault::Kind(fault));
        QVERIFY(unreadable.ok());
        const QString said = recoverFormulaSteps();
        QVERIFY2(said.startsWith(message), qPrintable(said));
        QVERIFY(said.contains(QStringLiteral("上次没有完成的配方添加或删除没有整理")));
        QCOMPARE(filesBelow(folder.lib()), staged);

        unreadable.end();
        db::closeAll();
        QCOMPARE(recoverFormulaSteps(), QString());
        QVERIFY(formulas::formulaFilesPresent(QStringLiteral("PF-9")));
        QCOMPARE(RecordTable::open(foldernames::formulaFilePath(QStringLiteral("PF-9")))->recordCount(), 1);
    }

    // A file of ours whose write-ahead log makes it unreadable as a record
    // database is refused, and neither it nor its log is touched.
    void damagedFileNeverWritten()
    {
        kvtest::DataFolder folder;
        const QString customers = paths::resolveDatabase(tables::customerTable());
        QVERIFY(execOn(customers, "PRAGMA journal_mode=WAL; DROP TABLE kv_fields;", true));
        const QString wal = customers + QStringLiteral("-wal");
        QVERIFY(QFile::exists(wal));
        const QByteArray file = hashOf(customers), log = hashOf(wal);

        RecordTable::OpenFailure failure = RecordTable::OpenFailure::None;
        QVERIFY(!RecordTable::open(customers, nullptr, &failure));
        QCOMPARE(failure, RecordTable::OpenFailure::Damaged);
        QCOMPARE(hashOf(customers), file);
        QCOMPARE(hashOf(wal), log);
    }
};

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--lock-child") == 0) {
        QCoreApplication app(argc, argv);
        return lockChild(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    TestDataFolderGuard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_datafolderguard.moc"
