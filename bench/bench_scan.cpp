// Full scan of a 1,000,000-line production-line table, fields 1, 2, 4, 5, 7
// and 9 of every record (a date, four texts and a single), each measured as a
// whole process from its start to its exit, opening the file included:
//
//   data source    the program's own read path: a DataSource over the file,
//                  every cell read as the text a window shows; once over the
//                  table as generated (never written by the program: no
//                  index), once over a copy carrying the serial-number index
//                  that the program's first order save adds, as a table in
//                  use has it (it opens by counting that index);
//   equal-work SQL one SELECT of the six fields in record order (the file
//                  opened read-only), each cell converted by the program's
//                  own field converter, a value
//                  equal to the one in the row before reusing that text, as
//                  the data source does;
//   without reuse  the same SELECT converting every cell;
//   storage limit  one aggregate over the same six fields in a process that
//                  loads nothing but SQLite (kvbench-aggregate).
//
//   bench_scan [records] [--runs N]
//
// The table is generated once into build/bench-cache and kept between runs.
// Before timing, the data source and the SQL query are checked to give the
// same texts. Prints medians, the two ratios, and the memory an open table
// holds per record beyond SQLite's own allocations.
#include "benchdata.h"
#include "benchprocess.h"
#include "data/tables.h"
#include "platform/core/datasource.h"
#include "platform/core/fieldcodec.h"
#include "platform/core/paths.h"
#include "platform/core/recordstore.h"
#include "production/orderqueries.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <malloc.h>
#include <sqlite3.h>

using namespace kv;

namespace {

const int scannedFields[] = {1, 2, 4, 5, 7, 9};

const char *const scanQuery = "SELECT f1, f2, f4, f5, f7, f9 FROM kv_records ORDER BY rowid";

// Heap in use by this process, and what of it SQLite holds.
qint64 heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
}

// This process's own peak resident memory in kilobytes.
long peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

struct Totals {
    qint64 characters = 0;
    size_t hash = 0;
    void add(const QString &text, bool check)
    {
        characters += text.size();
        if (check)
            hash = qHashMulti(hash, text);
    }
    void print(int rows) const
    {
        std::printf("%d rows %lld characters hash %zx\n", rows, characters, hash);
        std::printf("peak %ld\n", peakKilobytes());
    }
};

int childDataSource(const QString &folder, bool check)
{
    paths::setProgramFolder(folder);
    const qint64 heapBefore = heapInUse();
    const qint64 sqliteBefore = sqlite3_memory_used();
    DataSource source(new DatabaseProvider(tables::productionLineTable()));
    const qint64 heldAfterOpen = (heapInUse() - heapBefore) - (sqlite3_memory_used() - sqliteBefore);
    Totals totals;
    const int rows = source.rows();
    for (int r = 1; r <= rows; ++r)
        for (int f : scannedFields)
            totals.add(source.cell(r, f), check);
    const qint64 heldAfterScan = (heapInUse() - heapBefore) - (sqlite3_memory_used() - sqliteBefore);
    totals.print(rows);
    std::printf("held %lld %lld\n", heldAfterOpen, heldAfterScan);
    std::fflush(stdout);
    return rows > 0 ? 0 : 1;
}

// The scan in one SELECT with the program's converter. With `reuse`, a cell
// holding the same stored value as the cell above it takes that cell's text.
int childSql(const QString &path, bool reuse, bool check)
{
    bool known = false;
    const QVector<FieldDef> fields = RecordTable::structureOf(path, &known);
    if (!known)
        return 1;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 1;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, scanQuery, -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }
    constexpr int columns = std::size(scannedFields);
    struct Last {
        bool valid = false;
        fieldcodec::Raw raw;
        QByteArray text;
        QString value;
    } last[columns];
    Totals totals;
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c) {
            fieldcodec::Raw raw;
            sqlite3_value *v = sqlite3_column_value(stmt, c);
            switch (sqlite3_value_type(v)) {
            case SQLITE_INTEGER:
                raw.kind = fieldcodec::Raw::Integer;
                raw.integer = sqlite3_value_int64(v);
                break;
            case SQLITE_FLOAT:
                raw.kind = fieldcodec::Raw::Real;
                raw.real = sqlite3_value_double(v);
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB:
                raw.kind = fieldcodec::Raw::Text;
                raw.text = reinterpret_cast<const char *>(sqlite3_value_text(v));
                raw.length = sqlite3_value_bytes(v);
                break;
            default:
                break;
            }
            Last &l = last[c];
            const bool same = reuse && l.valid && l.raw.kind == raw.kind
                              && (raw.kind == fieldcodec::Raw::Null
                                  || (raw.kind == fieldcodec::Raw::Integer && l.raw.integer == raw.integer)
                                  || (raw.kind == fieldcodec::Raw::Real
                                      && std::memcmp(&l.raw.real, &raw.real, sizeof raw.real) == 0)
                                  || (raw.kind == fieldcodec::Raw::Text && l.text.size() == raw.length
                                      && std::memcmp(l.text.constData(), raw.text, size_t(raw.length)) == 0));
            if (!same) {
                l.value = fieldcodec::decode(fields[scannedFields[c] - 1].type, raw);
                if (reuse) {
                    l.valid = true;
                    l.raw = raw;
                    l.text = raw.kind == fieldcodec::Raw::Text ? QByteArray(raw.text, raw.length) : QByteArray();
                }
            }
            totals.add(l.value, check);
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    totals.print(rows);
    return rows > 0 ? 0 : 1;
}

// A copy of the generated table in a program folder of its own, with the
// serial-number index an order save adds (the generated file stays as the
// other benchmarks expect it). Its folder; empty on failure.
QString indexedCopy(const QString &source, int records)
{
    const QString folder = kvbench::cacheFolder() + QStringLiteral("/scan-indexed-%1").arg(records);
    const QString lib = folder + QStringLiteral("/lib");
    const QString path = lib + QLatin1Char('/') + QFileInfo(source).fileName();
    const QString stamp = folder + QStringLiteral("/complete");
    if (QFile::exists(stamp))
        return folder;
    QDir().mkpath(lib);
    QFile::remove(path);
    QFile::remove(paths::companionOf(path));
    if (!QFile::copy(source, path) || !QFile::copy(paths::companionOf(source), paths::companionOf(path)))
        return {};
    {
        std::shared_ptr<RecordTable> table = RecordTable::open(path);
        if (!table || !production::ensureSerialIndex(table.get()))
            return {};
    }
    QFile done(stamp);
    return done.open(QIODevice::WriteOnly) ? folder : QString();
}

long peakOf(const QByteArray &output)
{
    for (const QByteArray &line : output.split('\n'))
        if (line.startsWith("peak "))
            return line.mid(5).toLong();
    return 0;
}

QString firstLine(const QByteArray &output)
{
    return QString::fromUtf8(output.left(output.indexOf('\n')));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Child processes: "--data-source <folder> [--check]", "--sql <file> [--check]",
    // "--sql-every <file> [--check]" (no reuse).
    if (args.size() >= 3 && args[1] == QLatin1String("--data-source"))
        return childDataSource(args[2], args.contains(QLatin1String("--check")));
    if (args.size() >= 3 && args[1] == QLatin1String("--sql"))
        return childSql(args[2], true, args.contains(QLatin1String("--check")));
    if (args.size() >= 3 && args[1] == QLatin1String("--sql-every"))
        return childSql(args[2], false, args.contains(QLatin1String("--check")));

    int records = 1000000;
    int runs = 5;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = qMax(1, args[++i].toInt());
        else if (args[i].toInt() > 0)
            records = args[i].toInt();
    }
    const QString folder = kvbench::productionLineFolder(records);
    if (folder.isEmpty())
        return 1;
    const QString path = paths::resolveDatabase(tables::productionLineTable());
    const QString indexed = indexedCopy(path, records);
    if (indexed.isEmpty()) {
        std::fprintf(stderr, "cannot make the indexed copy\n");
        return 1;
    }
    const QString self = QCoreApplication::applicationFilePath();
    const QString aggregate = QCoreApplication::applicationDirPath() + QStringLiteral("/kvbench-aggregate");
    std::printf("scan: %d records, fields 1 2 4 5 7 9, %.0f MB + %.0f MB (%s)\n", records,
                QFileInfo(path).size() / 1e6, QFileInfo(paths::companionOf(path)).size() / 1e6, qPrintable(path));

    // Same texts both ways, checked once outside the timed runs.
    const kvbench::ChildRun checkSource = kvbench::runChild({self, QStringLiteral("--data-source"), folder,
                                                             QStringLiteral("--check")});
    const kvbench::ChildRun checkSql = kvbench::runChild({self, QStringLiteral("--sql"), path,
                                                          QStringLiteral("--check")});
    if (!checkSource.ok || !checkSql.ok)
        return 1;
    if (firstLine(checkSource.output) != firstLine(checkSql.output)) {
        std::printf("NOT EQUAL WORK: data source gives \"%s\", SQL gives \"%s\"\n",
                    qPrintable(firstLine(checkSource.output)), qPrintable(firstLine(checkSql.output)));
        return 1;
    }
    std::printf("same texts both ways: %s\n", qPrintable(firstLine(checkSource.output)));

    std::vector<double> sourceSeconds, sqlSeconds, limitSeconds, sourceCpu, sqlCpu, limitCpu, everySeconds,
        everyCpu, indexedSeconds, indexedCpu;
    long sourcePeak = 0, sqlPeak = 0;
    qint64 heldOpen = 0, heldScan = 0;
    for (int round = 0; round < runs; ++round) {
        const kvbench::ChildRun limit = kvbench::runChild({aggregate, path});
        const kvbench::ChildRun sql = kvbench::runChild({self, QStringLiteral("--sql"), path});
        const kvbench::ChildRun source = kvbench::runChild({self, QStringLiteral("--data-source"), folder});
        const kvbench::ChildRun every = kvbench::runChild({self, QStringLiteral("--sql-every"), path});
        const kvbench::ChildRun used = kvbench::runChild({self, QStringLiteral("--data-source"), indexed});
        if (!limit.ok || !sql.ok || !source.ok || !every.ok || !used.ok)
            return 1;
        indexedSeconds.push_back(used.exitSeconds);
        indexedCpu.push_back(used.cpuSeconds);
        everySeconds.push_back(every.exitSeconds);
        everyCpu.push_back(every.cpuSeconds);
        limitSeconds.push_back(limit.exitSeconds);
        sqlSeconds.push_back(sql.exitSeconds);
        sourceSeconds.push_back(source.exitSeconds);
        limitCpu.push_back(limit.cpuSeconds);
        sqlCpu.push_back(sql.cpuSeconds);
        sourceCpu.push_back(source.cpuSeconds);
        sqlPeak = qMax(sqlPeak, peakOf(sql.output));
        sourcePeak = qMax(sourcePeak, peakOf(source.output));
        const QList<QByteArray> held = source.output.split('\n').value(2).split(' ');
        heldOpen = held.value(1).toLongLong();
        heldScan = held.value(2).toLongLong();
    }
    const double s = kvbench::median(sourceSeconds), q = kvbench::median(sqlSeconds),
                 l = kvbench::median(limitSeconds);
    const double sc = kvbench::median(sourceCpu), qc = kvbench::median(sqlCpu), lc = kvbench::median(limitCpu);
    const double e = kvbench::median(everySeconds), ec = kvbench::median(everyCpu);
    const double x = kvbench::median(indexedSeconds), xc = kvbench::median(indexedCpu);
    std::printf("medians of %d runs, whole process (wall clock; CPU time beside it, steadier on a busy machine):\n",
                runs);
    std::printf("  data source     %7.3f s  %5.2f us/row  cpu %7.3f s  peak %4ld MB\n", s, s * 1e6 / records, sc,
                sourcePeak / 1024);
    std::printf("  data source, serial index %7.3f s  %5.2f us/row  cpu %7.3f s  (a table in use)\n", x,
                x * 1e6 / records, xc);
    std::printf("  equal-work SQL  %7.3f s  %5.2f us/row  cpu %7.3f s  peak %4ld MB\n", q, q * 1e6 / records, qc,
                sqlPeak / 1024);
    std::printf("  without reuse   %7.3f s  %5.2f us/row  cpu %7.3f s  (every cell converted)\n", e,
                e * 1e6 / records, ec);
    std::printf("  storage limit   %7.3f s  %5.2f us/row  cpu %7.3f s  (one sqlite3 aggregate)\n", l,
                l * 1e6 / records, lc);
    std::printf("ratio data source / equal-work SQL: %.2f  (cpu %.2f); with the serial index %.2f  (cpu %.2f)\n",
                s / q, sc / qc, x / q, xc / qc);
    std::printf("ratio data source / SQL without reuse: %.2f  (cpu %.2f)\n", s / e, sc / ec);
    std::printf("ratio data source / storage limit:  %.2f  (cpu %.2f); with the serial index %.2f  (cpu %.2f)\n",
                s / l, sc / lc, x / l, xc / lc);
    std::printf("held by the open table beyond SQLite: %.2f bytes/row after opening, %.2f after the scan\n",
                double(heldOpen) / records, double(heldScan) / records);
    return 0;
}
