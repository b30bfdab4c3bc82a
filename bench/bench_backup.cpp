// Copies of the data folder against `cp -r` followed by one `sync` of the
// same files, in the same run:
//
//   bench_backup [rounds]
//
// The data folder holds 5,000 formulas (each a record file with its
// companion) and the 1,000,000-line order table (the generator shared with
// bench_scan), about 10,000 files; it is built once and kept under
// build/bench-cache. Each round times, with the disk flushed before each,
// every copy until it reports (in this process):
//   reference      cp -r lib <new folder> && sync
//   backup, empty  exit backup / "备份数据库" into an empty backup folder
//   backup, again  the same with nothing changed since (unchanged files are
//                  proven by size, modification time and change counter)
//   exit backup after one order line
//                  one line saved (its table's first write, untimed), then
//                  the exit backup
//   snapshot after one order line
//                  a history snapshot into a new dated folder
//   restore        "恢复数据库" from backup (staging, swap, reopen); it
//                  follows a backup, so it links nearly every file
//   restore, full  the same from a `cp -r` of the backup (new modification
//                  times: no file can be reused), timed to its report of
//                  success and, apart, to the old folder's removal after it
// and then the same as whole processes, as a user waits for them: a program
// started on the folder that saves one order line and backs up on exit
// (line and backup timed apart as well), one that saves a line and a
// snapshot, and one that checks a `cp -r` of the backup as the restore
// window does, restores from it and ends (which waits for the old folder's
// removal). Medians, with their ratios to
// the reference of the same files.
#include "benchdata.h"
#include "data/datafolder.h"
#include "data/tables.h"
#include "platform/core/paths.h"
#include "platform/core/recordstore.h"
#include "upkeep/datacopies.h"
#include "upkeep/exitbackup.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <algorithm>
#include <cstdio>
#include <map>
#include <unistd.h>
#include <vector>

using namespace kv;

namespace {

constexpr int Formulas = 5000;

bool fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    return false;
}

// The program folder with 5,000 formulas and the million order lines.
QString benchFolder()
{
    const QString orders = kvbench::productionLineFolder(1000000);
    if (orders.isEmpty())
        return {};
    const QString folder = kvbench::cacheFolder() + QStringLiteral("/backup-folder-%1").arg(Formulas);
    const QString stamp = folder + QStringLiteral("/complete");
    if (QFile::exists(stamp))
        return folder;
    QDir(folder).removeRecursively();
    datafolder::Options options;
    options.adminPassword = QStringLiteral("bench");
    QString error;
    if (!datafolder::build(folder, options, &error))
        return fail(qPrintable(error)), QString();
    paths::setProgramFolder(folder);
    std::fprintf(stderr, "building %d formulas in %s (kept for later runs)...\n", Formulas, qPrintable(folder));
    // One formula file with a dozen materials, copied under 5,000 codes.
    const QString model = paths::resolveDatabase(tables::formulaFile(QStringLiteral("PF-MODEL")));
    if (!RecordTable::create(model, tables::formulaFields()))
        return fail("cannot create a formula"), QString();
    {
        auto table = RecordTable::open(model);
        Transaction tx(table.get());
        table->appendRecords(12);
        for (int r = 1; r <= 12; ++r) {
            table->setCell(r, 1, QStringLiteral("原料%1").arg(r));
            table->setCell(r, 2, QString::number(3.5 * r));
            table->setCell(r, 3, QString::number(100.0 / 12, 'f', 4));
            table->setCell(r, 5, QStringLiteral("YL-%1").arg(100 + r));
            table->setCell(r, 10, QStringLiteral("备注说明文字%1").arg(r));
        }
        tx.commit();
    }
    auto catalog = RecordTable::open(paths::resolveDatabase(tables::formulaCatalog()));
    {
        Transaction tx(catalog.get());
        catalog->appendRecords(Formulas);
        for (int i = 0; i < Formulas; ++i) {
            const QString code = QStringLiteral("PF-%1").arg(10000 + i);
            const QString path = paths::resolveDatabase(tables::formulaFile(code));
            if (!QFile::copy(model, path) || !QFile::copy(paths::companionOf(model), paths::companionOf(path)))
                return fail("cannot copy a formula"), QString();
            catalog->setCell(i + 1, 1, QStringLiteral("涂料"));
            catalog->setCell(i + 1, 2, code);
            catalog->setCell(i + 1, 3, QStringLiteral("固含量≥50%"));
            catalog->setCell(i + 1, 6, QStringLiteral("配方%1").arg(i));
        }
        tx.commit();
    }
    catalog.reset();
    QFile::remove(model);
    QFile::remove(paths::companionOf(model));
    const QString table = paths::resolveDatabase(tables::productionLineTable());
    for (const QString &path : {table, paths::companionOf(table)}) {
        QFile::remove(path);
        if (!QFile::copy(orders + QStringLiteral("/lib/") + QFileInfo(path).fileName(), path))
            return fail("cannot copy the order table"), QString();
    }
    db::closeAll();
    QSaveFile done(stamp);
    if (!done.open(QIODevice::WriteOnly) || done.write("done\n") < 0 || !done.commit())
        return {};
    return folder;
}

void syncDisk() { ::sync(); }

// One order line saved as the production window saves it: the table's
// first write in this process.
void saveOneLine()
{
    auto lines = RecordTable::open(paths::resolveDatabase(tables::productionLineTable()));
    lines->appendRecords(1);
    lines->setCell(lines->recordCount(), 2, QStringLiteral("SCD-BENCH"));
}

// Back to the folder as built: the order lines saved go again.
void dropSavedLines()
{
    auto lines = RecordTable::open(paths::resolveDatabase(tables::productionLineTable()));
    if (lines && lines->recordCount() > 1000000)
        lines->removeRecords(1000001, lines->recordCount() - 1000000);
    lines.reset();
    db::closeAll();
}

// The child process: one user's session on the folder, as the program runs
// it; prints how long the order line (or the restore's source check) took,
// in seconds.
int child(const QString &folder, const QString &what, const QString &arg)
{
    paths::setProgramFolder(folder);
    QDir::setCurrent(folder);
    foldercopy::Result r;
    // The order line, or the restore window's look at its source.
    QElapsedTimer first;
    first.start();
    if (what != QLatin1String("restore"))
        saveOneLine();
    else if (!datacopies::checkRestoreSource(arg).usable())
        return 1;
    const double firstSeconds = double(first.nsecsElapsed()) / 1e9;
    if (what == QLatin1String("exit-backup"))
        r = exitBackup();
    else if (what == QLatin1String("snapshot"))
        r = datacopies::saveSnapshot(arg);
    else
        r = datacopies::restoreDataFolder(arg);
    db::closeAll();
    foldercopy::finishRemovals();
    std::printf("%.6f\n", firstSeconds);
    return r.ok && r.failed.isEmpty() && r.damaged.isEmpty() ? 0 : 1;
}

// Runs the child and returns its whole time; `lineSeconds` the part it
// reported for the order line.
double wholeProcess(const QString &folder, const QString &what, const QString &arg, double *lineSeconds = nullptr)
{
    syncDisk();
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), folder, what, arg});
    p.waitForFinished(-1);
    const double s = double(timer.nsecsElapsed()) / 1e9;
    if (p.exitCode() != 0)
        std::fprintf(stderr, "child %s failed\n", qPrintable(what));
    if (lineSeconds)
        *lineSeconds = p.readAllStandardOutput().trimmed().toDouble();
    return s;
}

double shell(const QString &command)
{
    syncDisk();
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    p.waitForFinished(-1);
    const double s = double(timer.nsecsElapsed()) / 1e9;
    if (p.exitCode() != 0)
        std::fprintf(stderr, "failed: %s\n", qPrintable(command));
    return s;
}

QString quoted(const QString &path) { return QLatin1Char('\'') + path + QLatin1Char('\''); }

double timed(const std::function<foldercopy::Result()> &copy, foldercopy::Result *out = nullptr)
{
    syncDisk();
    QElapsedTimer timer;
    timer.start();
    const foldercopy::Result r = copy();
    const double s = double(timer.nsecsElapsed()) / 1e9;
    if (!r.ok || !r.failed.isEmpty())
        std::fprintf(stderr, "copy failed: %s %s\n", qPrintable(r.error), qPrintable(r.failed.join(QLatin1Char(' '))));
    if (out)
        *out = r;
    return s;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && std::string(argv[1]) == "--child")
        return child(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 3;
    const QString folder = benchFolder();
    if (folder.isEmpty())
        return 1;
    paths::setProgramFolder(folder);
    QDir::setCurrent(folder);
    const QString lib = datacopies::dataFolder();
    const QString backup = datacopies::backupFolder();
    const QString scratch = folder + QStringLiteral("/scratch");
    int files = 0;
    qint64 bytes = 0;
    for (const QFileInfo &fi : QDir(lib).entryInfoList(QDir::Files)) {
        ++files;
        bytes += fi.size();
    }
    std::printf("data folder: %d files, %.0f MB (%d formulas, 1,000,000 order lines)\n", files, bytes / 1e6,
                Formulas);

    std::map<std::string, std::vector<double>> t;
    const char *order[] = {"reference: cp -r + sync", "backup into an empty folder", "backup, nothing changed",
                           "exit backup after one order line", "snapshot after one order line",
                           "restore from backup", "reference: cp -r backup + sync", "restore, no file reusable",
                           "  ... until the old folder is gone", "process: line + exit backup",
                           "  ... of which the line", "process: line + snapshot", "  ... of which the line",
                           "process: restore, no file reusable", "  ... of which the source check"};
    foldercopy::Result last;
    for (int round = 0; round < rounds; ++round) {
        QDir(scratch).removeRecursively();
        QDir().mkpath(scratch);
        t[order[0]].push_back(shell(QStringLiteral("cp -r %1 %2 && sync").arg(quoted(lib), quoted(scratch + QStringLiteral("/cp")))));

        QDir(backup).removeRecursively();
        QDir().mkpath(backup);
        t[order[1]].push_back(timed([] { return datacopies::backupDataFolder(); }));
        t[order[2]].push_back(timed([] { return datacopies::backupDataFolder(); }, &last));
        const int reusedUnchanged = last.reused;
        saveOneLine();
        t[order[3]].push_back(timed([] { return exitBackup(); }, &last));
        if (round == 0)
            std::printf("unchanged backup reused %d files; after one order line it copied %d and reused %d\n",
                        reusedUnchanged, last.copied, last.reused);
        saveOneLine();
        const QString snapshot = scratch + QStringLiteral("/20240305");
        t[order[4]].push_back(timed([&] { return datacopies::saveSnapshot(snapshot); }));
        t[order[6]].push_back(shell(QStringLiteral("cp -r %1 %2 && sync").arg(quoted(backup), quoted(scratch + QStringLiteral("/cp-backup")))));
        t[order[5]].push_back(timed([] { return datacopies::restoreDataFolder(datacopies::backupFolder()); }));
        foldercopy::finishRemovals();
        {
            const QString copy = scratch + QStringLiteral("/cp-backup");
            syncDisk();
            QElapsedTimer whole;
            whole.start();
            t[order[7]].push_back(timed([&] { return datacopies::restoreDataFolder(copy); }, &last));
            foldercopy::finishRemovals();
            t[order[8]].push_back(double(whole.nsecsElapsed()) / 1e9);
            if (round == 0)
                std::printf("restore from a cp -r copy copied %d files and reused %d\n", last.copied, last.reused);
        }
        dropSavedLines();

        // Whole processes, each on the folder as built, knowing nothing of
        // what this process proved.
        double line = 0;
        t[order[9]].push_back(wholeProcess(folder, QStringLiteral("exit-backup"), QString(), &line));
        t[order[10]].push_back(line);
        QDir(scratch + QStringLiteral("/20240306")).removeRecursively();
        t[order[11]].push_back(wholeProcess(folder, QStringLiteral("snapshot"), scratch + QStringLiteral("/20240306"), &line));
        t[order[12]].push_back(line);
        dropSavedLines();
        QDir(scratch + QStringLiteral("/cp-backup2")).removeRecursively();
        shell(QStringLiteral("cp -r %1 %2").arg(quoted(backup), quoted(scratch + QStringLiteral("/cp-backup2"))));
        t[order[13]].push_back(wholeProcess(folder, QStringLiteral("restore"), scratch + QStringLiteral("/cp-backup2"), &line));
        t[order[14]].push_back(line);
        dropSavedLines();
    }
    QDir(scratch).removeRecursively();

    const double ref = median(t[order[0]]);
    const double refBackup = median(t[order[6]]);
    std::printf("%-34s %8s %8s\n", "medians of rounds", "seconds", "ratio");
    for (const char *name : order) {
        const double s = median(t[name]);
        const std::string n = name;
        const double base =
            n == order[5] || n == order[7] || n == order[8] || n == order[13] || n == order[14] ? refBackup : ref;
        std::printf("%-34s %8.3f %8.2f\n", name, s, s / base);
    }
    std::printf("(ratios to the reference of the same files; restores against cp -r of backup)\n");
    return 0;
}
