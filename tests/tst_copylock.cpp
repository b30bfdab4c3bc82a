// Copies of live tables while writers work on them: a table is copied
// wholly as it was before a write or wholly after it, a writer (in another
// process or in this program) cannot commit while the copy holds its lock,
// and the copy never drops a lock that one of the program's own connections
// holds.
#include "copysupport.h"
#include "data/tables.h"
#include "platform/core/recordreader.h"
#include "testsupport.h"
#include "upkeep/datacopies.h"
#include <QtTest>
#include <cstdio>

using namespace kv;
using kvtest::orderTable;

namespace {

QString backedUp(const QString &path) { return datacopies::backupFolder() + QLatin1Char('/') + QFileInfo(path).fileName(); }

constexpr int SqliteBusy = 5;

bool exec(sqlite3 *db, const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// One joint write (a record and its memo text, both files in one
// transaction) through a connection of its own that does not wait for locks:
// SQLITE_OK when it committed, SQLITE_BUSY when a lock stopped it.
int tryCommit(const QString &edb)
{
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(edb).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const QByteArray attach = "ATTACH DATABASE '" + QFile::encodeName(paths::companionOf(edb)) + "' AS memo;";
    if (rc == SQLITE_OK && exec(db, attach.constData())
        && exec(db, "BEGIN IMMEDIATE; INSERT INTO kv_records DEFAULT VALUES;"
                    "INSERT INTO memo.kv_memo(rec, field, text) VALUES(last_insert_rowid(), 17, 'x');")) {
        rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            exec(db, "ROLLBACK");
    } else if (rc == SQLITE_OK) {
        rc = sqlite3_errcode(db);
    }
    sqlite3_close(db);
    return rc;
}

// The table of the joint writes: every record has a memo text, so its two
// files agree when the count of records equals the count of memo texts.
QVector<FieldDef> jointFields()
{
    return {{QStringLiteral("名称"), FieldType::Text, 20}, {QStringLiteral("说明"), FieldType::Memo, 0}};
}

QString jointTable() { return paths::resolveDatabase(QStringLiteral("lib/联写测试.edb")); }

bool appendJoint(RecordTable *table)
{
    Transaction tx(table);
    const int r = table->recordCount() + 1;
    table->appendRecords(1);
    table->setCell(r, 1, QStringLiteral("第%1行").arg(r));
    table->setCell(r, 2, QStringLiteral("说明%1").arg(r));
    return tx.commit();
}

// A connection of this program reading a table: it holds SHARED until it
// commits. Null when it could not start.
sqlite3 *startReading(const QString &edb)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(edb).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && exec(db, "BEGIN; SELECT count(*) FROM kv_records;"))
        return db;
    sqlite3_close(db);
    return nullptr;
}

// The child: a writer in a process of its own.
int childMain(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString action = QString::fromLocal8Bit(argv[2]);
    const QString edb = QString::fromLocal8Bit(argv[3]);
    if (action == QLatin1String("commit"))
        return tryCommit(edb);
    if (action == QLatin1String("joint")) {
        auto table = RecordTable::open(edb);
        for (int i = 0; table && i < 300; ++i) {
            if (!appendJoint(table.get()))
                return 3;
            QThread::usleep(500); // room for copies between the writes
        }
        return table ? 0 : 4;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(edb).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 4;
    sqlite3_busy_timeout(db, 5000);
    auto held = [] {
        std::fputs("held\n", stdout);
        std::fflush(stdout);
    };
    if (action == QLatin1String("erase-killed")) {
        // Small cache: the deletion spills into the file before the kill,
        // which leaves a hot journal beside a half-written file.
        if (!exec(db, "PRAGMA cache_size=2; BEGIN; DELETE FROM kv_records;"))
            return 5;
        ::raise(SIGKILL);
    }
    const bool journal = action == QLatin1String("reserved-journal");
    if (journal || action == QLatin1String("reserved")) {
        // RESERVED, with or without the journal a first change creates;
        // commits when the parent closes the input.
        if (!exec(db, journal ? "BEGIN IMMEDIATE; INSERT INTO kv_records DEFAULT VALUES;" : "BEGIN IMMEDIATE;"))
            return 5;
        held();
        char line[16];
        while (std::fgets(line, sizeof line, stdin)) {
        }
        const bool ok = (journal || exec(db, "INSERT INTO kv_records DEFAULT VALUES;")) && exec(db, "COMMIT");
        sqlite3_close(db);
        return ok ? 0 : 6;
    }
    if (action == QLatin1String("exclusive")) {
        // In the middle of a commit: EXCLUSIVE held for a moment.
        if (!exec(db, "BEGIN EXCLUSIVE; INSERT INTO kv_records DEFAULT VALUES;"))
            return 5;
        held();
        QThread::msleep(300);
        const bool ok = exec(db, "COMMIT");
        sqlite3_close(db);
        return ok ? 0 : 6;
    }
    return 7;
}

QStringList childArguments(const QString &action, const QString &edb)
{
    return {QStringLiteral("--child"), action, edb, QStringLiteral("-")};
}

// Runs a child to its end; its exit code, -1 when killed.
int runToEnd(const QString &action, const QString &edb)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), childArguments(action, edb));
    if (!p.waitForFinished(60000))
        return -2;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Starts a child writer and waits until it holds its lock.
bool startHolding(QProcess *p, const QString &action, const QString &edb)
{
    p->start(QCoreApplication::applicationFilePath(), childArguments(action, edb));
    while (p->waitForReadyRead(30000))
        if (p->readAll().contains("held"))
            return true;
    return false;
}

} // namespace

class TestCopyLock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void tableIsCopiedBeforeOrAfterAWrite_data();
    void tableIsCopiedBeforeOrAfterAWrite();
    void writerCannotCommitWhileTheCopyHoldsTheLock_data();
    void writerCannotCommitWhileTheCopyHoldsTheLock();
    void copyKeepsTheLocksOfTheProgramsConnections_data();
    void copyKeepsTheLocksOfTheProgramsConnections();
    void jointWritesAreCopiedWhole();
    void fileChecksKeepTheLocksOfTheProgramsConnections_data();
    void fileChecksKeepTheLocksOfTheProgramsConnections();

private:
    std::unique_ptr<kvtest::DataFolder> m_folder;
    int m_lines = 0;
};

void TestCopyLock::init()
{
    m_folder = std::make_unique<kvtest::DataFolder>();
    QVERIFY(m_folder->ok());
    auto table = RecordTable::open(orderTable());
    QVERIFY(table);
    Transaction tx(table.get());
    table->appendRecords(300);
    for (int r = 1; r <= 300; ++r)
        table->setCell(r, 2, QStringLiteral("SCD-%1").arg(r, 6, 10, QLatin1Char('0')));
    QVERIFY(tx.commit());
    m_lines = table->recordCount();
    table.reset();
    db::closeAll();
}

void TestCopyLock::cleanup()
{
    foldercopy::setStepHook({});
    db::closeAll();
    m_folder.reset();
}

void TestCopyLock::tableIsCopiedBeforeOrAfterAWrite_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<int>("added");   // records the copy holds beyond the table before the write
    QTest::addColumn<bool>("waited"); // read through a connection of its own
    QTest::newRow("writer holds RESERVED, journal beside") << QStringLiteral("reserved-journal") << 0 << true;
    QTest::newRow("writer holds RESERVED, no journal yet") << QStringLiteral("reserved") << 0 << false;
    QTest::newRow("writer committing under EXCLUSIVE") << QStringLiteral("exclusive") << 1 << true;
    QTest::newRow("hot journal of a killed writer") << QStringLiteral("erase-killed") << 0 << true;
}

void TestCopyLock::tableIsCopiedBeforeOrAfterAWrite()
{
    QFETCH(QString, writer);
    QFETCH(int, added);
    QFETCH(bool, waited);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (writer == QLatin1String("erase-killed")) {
        QCOMPARE(runToEnd(writer, orderTable()), -1);
        QVERIFY(!kvtest::journalsIn(m_folder->lib()).isEmpty());
    } else {
        QVERIFY(startHolding(&child, writer, orderTable()));
    }
    const foldercopy::Result result = datacopies::backupDataFolder();
    if (writer != QLatin1String("erase-killed")) {
        child.closeWriteChannel(); // the writer commits now
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
    }
    QVERIFY2(result.ok && result.failed.isEmpty(), qPrintable(result.error + result.failed.join(QLatin1Char(' '))));
    QCOMPARE(result.waited > 0, waited);
    QCOMPARE(kvtest::journalsIn(datacopies::backupFolder()), QStringList());
    QCOMPARE(kvtest::recordsAsTheyLie(backedUp(orderTable())), m_lines + added);
    QVERIFY(kvtest::integrityOk(backedUp(orderTable())));
}

void TestCopyLock::writerCannotCommitWhileTheCopyHoldsTheLock_data()
{
    QTest::addColumn<bool>("otherProcess");
    QTest::addColumn<QString>("during"); // the file whose copy is under way
    QTest::newRow("another process, at the table's file") << true << QStringLiteral(".edb");
    QTest::newRow("another process, at the companion") << true << QStringLiteral(".edt");
    QTest::newRow("this program, at the table's file") << false << QStringLiteral(".edb");
    QTest::newRow("this program, at the companion") << false << QStringLiteral(".edt");
}

void TestCopyLock::writerCannotCommitWhileTheCopyHoldsTheLock()
{
    QFETCH(bool, otherProcess);
    QFETCH(QString, during);
    const QString table = orderTable();
    const QString memo = paths::companionOf(table);
    const auto before = kvtest::folderDigest(m_folder->lib());
    QList<int> answers; // the joint writer's answers while the copy is under way
    foldercopy::setStepHook([&](const QString &step) {
        if (step == QStringLiteral("copy ") + QFileInfo(table).completeBaseName() + during)
            answers << (otherProcess ? runToEnd(QStringLiteral("commit"), table) : tryCommit(table));
        return true;
    });
    const foldercopy::Result result = datacopies::backupDataFolder();
    foldercopy::setStepHook({});
    QVERIFY(result.ok);
    QCOMPARE(result.waited, 0);
    QCOMPARE(answers, QList<int>{SqliteBusy});
    const auto copied = kvtest::folderDigest(datacopies::backupFolder());
    for (const QString &path : {table, memo})
        QCOMPARE(copied.value(QFileInfo(path).fileName()), before.value(QFileInfo(path).fileName()));
    QCOMPARE(kvtest::recordsAsTheyLie(backedUp(table)), m_lines);
    // Once the copy is done the locks are gone.
    QCOMPARE(otherProcess ? runToEnd(QStringLiteral("commit"), table) : tryCommit(table), SQLITE_OK);
}

void TestCopyLock::copyKeepsTheLocksOfTheProgramsConnections_data()
{
    QTest::addColumn<QString>("copy");
    QTest::newRow("first backup") << QStringLiteral("backup");
    QTest::newRow("backup of unchanged files") << QStringLiteral("backup again");
    QTest::newRow("restore keeping unchanged files") << QStringLiteral("restore");
}

void TestCopyLock::copyKeepsTheLocksOfTheProgramsConnections()
{
    QFETCH(QString, copy);
    if (copy != QLatin1String("backup"))
        QVERIFY(datacopies::backupDataFolder().ok);
    // One of the program's connections is reading the table: it holds SHARED.
    sqlite3 *reader = startReading(orderTable());
    QVERIFY(reader);
    const foldercopy::Result result = copy == QLatin1String("restore")
                                          ? datacopies::restoreDataFolder(datacopies::backupFolder())
                                          : datacopies::backupDataFolder();
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.waited, 0);
    QCOMPARE(result.reused > 0, copy != QLatin1String("backup"));
    // The copy opened and closed the file; the reader's lock still stops a
    // writer elsewhere until the reader ends.
    QCOMPARE(runToEnd(QStringLiteral("commit"), orderTable()), SqliteBusy);
    QVERIFY(exec(reader, "COMMIT"));
    sqlite3_close(reader);
    QCOMPARE(runToEnd(QStringLiteral("commit"), orderTable()), SQLITE_OK);
}

void TestCopyLock::jointWritesAreCopiedWhole()
{
    QVERIFY(RecordTable::create(jointTable(), jointFields()));
    {
        auto table = RecordTable::open(jointTable());
        QVERIFY(table);
        QVERIFY(appendJoint(table.get()));
    }
    db::closeAll();
    const QString edt = paths::companionOf(jointTable());
    QVERIFY(QFileInfo::exists(edt));
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(QCoreApplication::applicationFilePath(), childArguments(QStringLiteral("joint"), jointTable()));
    QVERIFY(writer.waitForStarted());
    int copies = 0, midway = 0;
    while (writer.state() != QProcess::NotRunning || copies == 0) {
        const foldercopy::Result result = datacopies::backupDataFolder();
        QVERIFY2(result.ok && result.failed.isEmpty(), qPrintable(result.error + result.failed.join(QLatin1Char(' '))));
        const int records = kvtest::recordsAsTheyLie(backedUp(jointTable()), "kv_records");
        QVERIFY(records >= 1);
        QCOMPARE(kvtest::recordsAsTheyLie(backedUp(edt), "kv_memo"), records);
        ++copies;
        midway += records > 1 && records < 301;
        writer.waitForFinished(1);
    }
    QCOMPARE(writer.exitCode(), 0);
    qInfo("%d copies, %d of them taken while the writer worked", copies, midway);
}

// The checks that read a table file's header or its records while the file
// is open elsewhere in the program (opening a table, the stock folder's look,
// the read-only reader) keep the locks of the program's connections: one of
// them reading the table still stops a writer elsewhere afterwards.
void TestCopyLock::fileChecksKeepTheLocksOfTheProgramsConnections_data()
{
    QTest::addColumn<QString>("check");
    QTest::newRow("record database check") << QStringLiteral("check");
    QTest::newRow("read-only reader") << QStringLiteral("read");
    QTest::newRow("table opened") << QStringLiteral("open");
}

void TestCopyLock::fileChecksKeepTheLocksOfTheProgramsConnections()
{
    QFETCH(QString, check);
    sqlite3 *reader = startReading(orderTable());
    QVERIFY(reader);
    if (check == QLatin1String("check")) {
        QVERIFY(RecordTable::isRecordDatabase(orderTable()));
    } else if (check == QLatin1String("read")) {
        RecordSnapshot snapshot;
        QVERIFY(readRecordsReadOnly(orderTable(), 2, &snapshot));
        QCOMPARE(snapshot.rows.size(), m_lines);
    } else {
        auto table = RecordTable::open(orderTable());
        QVERIFY(table);
        QCOMPARE(table->recordCount(), m_lines);
        table.reset();
        db::closeAll();
    }
    QCOMPARE(runToEnd(QStringLiteral("commit"), orderTable()), SqliteBusy);
    QVERIFY(exec(reader, "COMMIT"));
    sqlite3_close(reader);
    QCOMPARE(runToEnd(QStringLiteral("commit"), orderTable()), SQLITE_OK);
}

int main(int argc, char *argv[])
{
    if (argc >= 5 && qstrcmp(argv[1], "--child") == 0)
        return childMain(argc, argv);
    QCoreApplication app(argc, argv);
    TestCopyLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_copylock.moc"
