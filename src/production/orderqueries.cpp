#include "production/orderqueries.h"
#include "platform/convert.h"
#include "platform/fieldcodec.h"
#include "platform/recordstore.h"
#include "platform/sqliteutil.h"
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QVariant>
#include <algorithm>
#include <iterator>
#include <cstdio>
#include <string>
#include <vector>

namespace kv::production {

namespace {

using fieldcodec::Raw;

// A date-time the way the record file stores it ("YYYY-MM-DD hh:mm:ss", a
// real day from the year 1000 on). Such texts sort like the time line, so a
// range is an index range. Any other stored form ("odd") is read by the
// store's own conversion instead; the partial index finds those lines.
#define KV_REGULAR_DAY \
    "(typeof(f1) = 'text' AND length(f1) = 19 AND f1 >= '1000' AND datetime(f1, '+0 days') IS f1)"

#define KV_SERIAL_INDEX "CREATE INDEX IF NOT EXISTS kv_lines_serial ON kv_records(f2);"

// One statement per index, so that a build can say how far it is.
const char *const indexSql[] = {"CREATE INDEX IF NOT EXISTS kv_lines_day ON kv_records(f1);",
                                KV_SERIAL_INDEX,
                                "CREATE INDEX IF NOT EXISTS kv_lines_product ON kv_records(f4);",
                                "CREATE INDEX IF NOT EXISTS kv_lines_material ON kv_records(f9);",
                                "CREATE INDEX IF NOT EXISTS kv_lines_odd_day ON kv_records(f1) WHERE NOT " KV_REGULAR_DAY
                                ";"};
constexpr int indexCount = int(std::size(indexSql));

const char *const presentIndexesSql =
    "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'kv_records'"
    " AND name IN ('kv_lines_day', 'kv_lines_serial', 'kv_lines_product', 'kv_lines_material', 'kv_lines_odd_day')";

bool indexesPresent(sqlite3 *db)
{
    sqlite::Statement s = sqlite::prepare(db, presentIndexesSql);
    return s && sqlite3_step(s.get()) == SQLITE_ROW && sqlite3_column_int(s.get(), 0) == indexCount;
}

// A stored value copied out of a statement, kept past its next step.
struct Held {
    Raw::Kind kind = Raw::Null;
    qint64 integer = 0;
    double real = 0;
    std::string text;

    void take(sqlite3_stmt *s, int column)
    {
        switch (sqlite3_column_type(s, column)) {
        case SQLITE_INTEGER:
            kind = Raw::Integer;
            integer = sqlite3_column_int64(s, column);
            break;
        case SQLITE_FLOAT:
            kind = Raw::Real;
            real = sqlite3_column_double(s, column);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            kind = Raw::Text;
            text.assign(reinterpret_cast<const char *>(sqlite3_column_text(s, column)),
                        size_t(sqlite3_column_bytes(s, column)));
            break;
        default:
            kind = Raw::Null;
            break;
        }
    }
    Raw raw() const
    {
        Raw r;
        r.kind = kind;
        r.integer = integer;
        r.real = real;
        r.text = text.data();
        r.length = int(text.size());
        return r;
    }
    // The bytes of a text field's value (a blank field reads as the empty text).
    std::string_view bytes() const { return kind == Raw::Text ? std::string_view(text) : std::string_view(); }
};

struct Line {
    qint64 rowid = 0;
    bool odd = false; // the day is not in the stored canonical form
    Held day, serial;
    std::vector<Held> extra;
};

QByteArray storedDay(const QDate &day)
{
    char buffer[32];
    const int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d 00:00:00", day.year(), day.month(), day.day());
    return QByteArray(buffer, n);
}

// The line's date-time as the walk reads it: the field's text converted to a
// date; a text that is no date gives the empty date, before every range.
QDateTime lineDateTime(FieldType type, const Raw &raw)
{
    const auto parsed = parseDateText(fieldcodec::decode(type, raw));
    return parsed ? *parsed : QDateTime(QDate(100, 1, 1), QTime(0, 0));
}

bool inRange(const QDateTime &when, const DayRange &range)
{
    return QDateTime(range.first, QTime(0, 0)) <= when && when <= QDateTime(range.last, QTime(0, 0));
}

QString textOf(FieldType type, const Held &value) { return fieldcodec::decode(type, value.raw()); }

double numberOf(FieldType type, const Held &value)
{
    if (type == FieldType::Text && value.kind == Raw::Text)
        return textToNumber(QUtf8StringView(value.text.data(), qsizetype(value.text.size())));
    return textToNumber(textOf(type, value));
}

void add(float &total, double number) { total = float(double(total) + number); }

class LineTable {
public:
    explicit LineTable(RecordTable *t) : m_t(t), m_db(t ? t->connection() : nullptr) {}

    // The SQL path needs the shipped structure: a date-time day, texts for
    // the compared fields, and no long-text field among those read.
    bool usable() const
    {
        if (!m_db || m_t->fieldCount() < linefield::count)
            return false;
        const QVector<FieldDef> &f = m_t->fields();
        for (int n : {linefield::serial, linefield::productCode, linefield::materialName})
            if (f[n - 1].type != FieldType::Text)
                return false;
        for (int n : {linefield::quantity, linefield::amount, linefield::customer, linefield::packaging})
            if (f[n - 1].type == FieldType::Memo)
                return false;
        return f[linefield::date - 1].type == FieldType::DateTime;
    }

    FieldType type(int field) const { return m_t->fields()[field - 1].type; }

    sqlite::Statement prepare(const QByteArray &sql) const { return sqlite::prepare(m_db, sql); }

    // Calls visit(line, last) for every line in the range, in record order;
    // line.extra holds `fields` in that order. With a filter field, only
    // (at least) the lines whose field equals `filterValue` are visited.
    template <class Visit>
    bool visit(const DayRange &range, const std::vector<int> &fields, Visit visit, int filterField = 0,
               const QByteArray &filterValue = {}, bool needLast = true) const
    {
        if (!range.first.isValid() || !range.last.isValid() || range.first > range.last)
            return true;
        ensureLineIndexes(m_t);
        const QByteArray lo = storedDay(range.first), hi = storedDay(range.last);

        // Lines with an odd day: in or out by the walk's own conversion.
        std::vector<qint64> odd, oddIn;
        {
            sqlite::Statement s = prepare("SELECT rowid, f1 FROM kv_records WHERE NOT " KV_REGULAR_DAY);
            if (!s)
                return false;
            Held day;
            while (sqlite3_step(s.get()) == SQLITE_ROW) {
                const qint64 rowid = sqlite3_column_int64(s.get(), 0);
                odd.push_back(rowid);
                day.take(s.get(), 1);
                if (inRange(lineDateTime(type(linefield::date), day.raw()), range))
                    oddIn.push_back(rowid);
            }
            std::sort(odd.begin(), odd.end());
            std::sort(oddIn.begin(), oddIn.end());
        }
        auto contains = [](const std::vector<qint64> &v, qint64 id) { return std::binary_search(v.begin(), v.end(), id); };

        qint64 first = 0, last = 0, count = 0;
        if (!filterField && coversEveryDay(lo, hi, &first, &last)) {
            count = last - first + 1; // read the whole table in order
        } else if (!filterField) {
            sqlite::Statement s = prepare("SELECT min(rowid), max(rowid), count(*) FROM kv_records WHERE f1 BETWEEN ?1 AND ?2");
            if (!s)
                return false;
            sqlite3_bind_text(s.get(), 1, lo.constData(), int(lo.size()), SQLITE_STATIC);
            sqlite3_bind_text(s.get(), 2, hi.constData(), int(hi.size()), SQLITE_STATIC);
            if (sqlite3_step(s.get()) != SQLITE_ROW)
                return false;
            count = sqlite3_column_int64(s.get(), 2);
            if (count > 0) {
                first = sqlite3_column_int64(s.get(), 0);
                last = sqlite3_column_int64(s.get(), 1);
            }
        }
        if (!oddIn.empty()) {
            first = count > 0 ? std::min(first, oddIn.front()) : oddIn.front();
            last = count > 0 ? std::max(last, oddIn.back()) : oddIn.back();
            count += qint64(oddIn.size());
        }
        if (!filterField && count == 0)
            return true;

        QByteArray columns = "rowid, f1, f2";
        for (int f : fields)
            columns += ", f" + QByteArray::number(f);
        auto lineIn = [&](const Line &line) {
            if (line.odd)
                return contains(oddIn, line.rowid);
            const std::string_view day = line.day.bytes();
            return line.day.kind == Raw::Text && day >= std::string_view(lo.constData(), size_t(lo.size()))
                   && day <= std::string_view(hi.constData(), size_t(hi.size()));
        };
        auto take = [&](Line &line, sqlite3_stmt *s) {
            line.rowid = sqlite3_column_int64(s, 0);
            line.odd = contains(odd, line.rowid);
            line.day.take(s, 1);
        };
        auto takeRest = [&](Line &line, sqlite3_stmt *s) {
            line.serial.take(s, 2);
            line.extra.resize(fields.size());
            for (size_t i = 0; i < fields.size(); ++i)
                line.extra[i].take(s, int(i) + 3);
        };

        // Lines of a range mostly lie together (orders are saved day by
        // day): read the records from the first to one past the last in
        // order. Scattered ones, and the few lines of one product or
        // material, are read one by one with their next record.
        if (!filterField && last - first + 1 <= 2 * count + 1024) {
            sqlite::Statement s = prepare("SELECT " + columns + " FROM kv_records WHERE rowid >= ?1 ORDER BY rowid");
            if (!s)
                return false;
            sqlite3_bind_int64(s.get(), 1, first);
            Line held, next;
            bool pending = false; // `held` is in range and waits for its next record
            int rc;
            while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
                take(next, s.get());
                const bool beyond = next.rowid > last;
                if (pending) {
                    next.serial.take(s.get(), 2);
                    visit(held, held.serial.bytes() != next.serial.bytes());
                    pending = false;
                }
                if (beyond)
                    break;
                if (lineIn(next)) {
                    takeRest(next, s.get());
                    std::swap(held, next);
                    pending = true;
                }
            }
            if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                return false;
            if (pending)
                visit(held, !held.serial.bytes().empty());
            return true;
        }

        // The candidates with their fields in one pass (an item's index
        // gives its lines in rowid order; "+f1" keeps the day's index, which
        // would walk the whole range, out of it); odd days one by one.
        std::vector<Line> found;
        {
            QByteArray sql = "SELECT " + columns + " FROM kv_records WHERE "
                             + (filterField ? "+f1" : "f1") + " BETWEEN ?1 AND ?2";
            if (filterField)
                sql += " AND f" + QByteArray::number(filterField) + " = ?3";
            sqlite::Statement s = prepare(sql + " ORDER BY rowid");
            if (!s)
                return false;
            sqlite3_bind_text(s.get(), 1, lo.constData(), int(lo.size()), SQLITE_STATIC);
            sqlite3_bind_text(s.get(), 2, hi.constData(), int(hi.size()), SQLITE_STATIC);
            if (filterField)
                sqlite3_bind_text(s.get(), 3, filterValue.constData(), int(filterValue.size()), SQLITE_STATIC);
            Line line;
            while (sqlite3_step(s.get()) == SQLITE_ROW) {
                take(line, s.get());
                if (line.odd)
                    continue;
                takeRest(line, s.get());
                found.push_back(line);
            }
        }
        if (!oddIn.empty()) {
            sqlite::Statement row = prepare("SELECT " + columns + " FROM kv_records WHERE rowid = ?1");
            if (!row)
                return false;
            Line line;
            for (qint64 id : oddIn) {
                sqlite3_bind_int64(row.get(), 1, id);
                if (sqlite3_step(row.get()) == SQLITE_ROW) {
                    take(line, row.get());
                    takeRest(line, row.get());
                    found.push_back(line);
                }
                sqlite3_reset(row.get());
            }
            std::sort(found.begin(), found.end(), [](const Line &a, const Line &b) { return a.rowid < b.rowid; });
        }
        sqlite::Statement after = prepare("SELECT f2 FROM kv_records WHERE rowid > ?1 ORDER BY rowid LIMIT 1");
        if (!after)
            return false;
        Held nextSerial;
        for (size_t i = 0; i < found.size(); ++i) {
            const Line &line = found[i];
            if (!needLast) {
                visit(line, false);
                continue;
            }
            // The next record is the next candidate when their rowids follow
            // one another; otherwise it is looked up.
            if (i + 1 < found.size() && found[i + 1].rowid == line.rowid + 1) {
                visit(line, line.serial.bytes() != found[i + 1].serial.bytes());
                continue;
            }
            sqlite3_bind_int64(after.get(), 1, line.rowid);
            if (sqlite3_step(after.get()) == SQLITE_ROW)
                nextSerial.take(after.get(), 0);
            else
                nextSerial.kind = Raw::Null;
            sqlite3_reset(after.get());
            visit(line, line.serial.bytes() != nextSerial.bytes());
        }
        return true;
    }

    // True when every stored day lies between lo and hi (an "all years"
    // query): the first and last rowid are then the table's own, found
    // without reading the days in between.
    bool coversEveryDay(const QByteArray &lo, const QByteArray &hi, qint64 *first, qint64 *last) const
    {
        auto one = [this](const char *sql, Held *value) {
            sqlite::Statement s = prepare(sql);
            if (!s || sqlite3_step(s.get()) != SQLITE_ROW)
                return false;
            value->take(s.get(), 0);
            return value->kind != Raw::Null;
        };
        Held minDay, maxDay, minId, maxId;
        if (!one("SELECT min(f1) FROM kv_records", &minDay) || !one("SELECT max(f1) FROM kv_records", &maxDay)
            || !one("SELECT min(rowid) FROM kv_records", &minId) || !one("SELECT max(rowid) FROM kv_records", &maxId))
            return false;
        if (minDay.kind != Raw::Text || maxDay.kind != Raw::Text
            || minDay.bytes() < std::string_view(lo.constData(), size_t(lo.size()))
            || maxDay.bytes() > std::string_view(hi.constData(), size_t(hi.size())))
            return false;
        *first = minId.integer;
        *last = maxId.integer;
        return true;
    }

    std::vector<qint64> orderRowids(const QString &serial) const
    {
        std::vector<qint64> ids;
        ensureLineIndexes(m_t);
        sqlite::Statement s = prepare("SELECT rowid FROM kv_records WHERE f2 = ?1 ORDER BY rowid");
        if (!s)
            return ids;
        const QByteArray key = serial.toUtf8();
        sqlite3_bind_text(s.get(), 1, key.constData(), int(key.size()), SQLITE_STATIC);
        while (sqlite3_step(s.get()) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int64(s.get(), 0));
        return ids;
    }

private:
    RecordTable *m_t;
    sqlite3 *m_db;
};

// ---------------------------------------------------------------- record walk
// For tables of another structure: the rules read literally, cell by cell.

struct WalkLine {
    int record;
    bool last;
};

template <class Visit>
void walk(RecordTable *t, const DayRange &range, Visit visit)
{
    if (!t)
        return;
    const int n = t->recordCount();
    for (int r = 1; r <= n; ++r) {
        const auto parsed = parseDateText(t->cell(r, linefield::date));
        const QDateTime when = parsed ? *parsed : QDateTime(QDate(100, 1, 1), QTime(0, 0));
        if (!range.first.isValid() || !range.last.isValid() || !inRange(when, range))
            continue;
        visit(WalkLine{r, t->cell(r, linefield::serial) != t->cell(r + 1, linefield::serial)});
    }
}

QString dayOf(FieldType type, const Line &line)
{
    if (!line.odd) {
        // "YYYY-MM-DD ..." read without leading zeros.
        const std::string &s = line.day.text;
        auto number = [&](size_t at, size_t length) { return std::stoi(s.substr(at, length)); };
        return QStringLiteral("%1年%2月%3日").arg(number(0, 4)).arg(number(5, 2)).arg(number(8, 2));
    }
    return dateText(lineDateTime(type, line.day.raw()).date());
}

} // namespace

namespace {
// Tables whose indexes are known to be there, with the connection that saw
// them. Forgotten when the table's records change wholesale (a reload after
// a restore may bring a file without them) or the table goes away.
QHash<const RecordTable *, sqlite3 *> &indexedTables()
{
    static QHash<const RecordTable *, sqlite3 *> tables;
    return tables;
}

void rememberIndexed(RecordTable *lines, sqlite3 *db)
{
    // Told once per table; the entry comes and goes with its changes.
    if (!lines->property("kvLineIndexWatch").toBool()) {
        lines->setProperty("kvLineIndexWatch", true);
        QObject::connect(lines, &RecordTable::recordsChanged, lines, [lines] { indexedTables().remove(lines); });
        QObject::connect(lines, &QObject::destroyed, lines, [lines] { indexedTables().remove(lines); });
    }
    indexedTables().insert(lines, db);
}
} // namespace

bool hasLineIndexes(RecordTable *lines)
{
    sqlite3 *db = lines ? lines->connection() : nullptr;
    if (!db)
        return false;
    if (indexedTables().value(lines) == db)
        return true;
    indexedTables().remove(lines);
    if (!indexesPresent(db))
        return false;
    rememberIndexed(lines, db);
    return true;
}

bool hasLineIndexes(const QString &path)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    const sqlite::Connection db(raw);
    if (rc != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(db.get(), 1000);
    return indexesPresent(db.get());
}

bool ensureLineIndexes(RecordTable *lines, const IndexProgress &progress)
{
    if (hasLineIndexes(lines))
        return true;
    sqlite3 *db = lines ? lines->connection() : nullptr;
    // Never inside a transaction of the store's: it would commit with it.
    if (!db || !sqlite3_get_autocommit(db) || !sqlite::exec(db, "BEGIN IMMEDIATE"))
        return false;
    struct Tick {
        const IndexProgress *progress;
        int done;
    } tick{&progress, 0};
    if (progress)
        sqlite3_progress_handler(
            db, 20000,
            [](void *p) {
                const auto *t = static_cast<Tick *>(p);
                (*t->progress)(t->done, indexCount);
                return 0;
            },
            &tick);
    bool ok = true;
    for (; ok && tick.done < indexCount; ++tick.done) {
        if (progress)
            progress(tick.done, indexCount);
        ok = sqlite::exec(db, indexSql[tick.done]);
    }
    if (progress)
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
    if (ok && sqlite::exec(db, "COMMIT")) {
        if (progress)
            progress(indexCount, indexCount);
        rememberIndexed(lines, db);
        return true;
    }
    sqlite::exec(db, "ROLLBACK");
    return false;
}

bool ensureSerialIndex(RecordTable *lines)
{
    sqlite3 *db = lines ? lines->connection() : nullptr;
    // Never inside a transaction of the store's: it would commit with it.
    return db && sqlite3_get_autocommit(db) && sqlite::exec(db, KV_SERIAL_INDEX);
}

QVector<QueryResult> findOrders(RecordTable *lines, const DayRange &range)
{
    QVector<QueryResult> found;
    const LineTable t(lines);
    if (t.usable()) {
        const FieldType dayType = t.type(linefield::date);
        const FieldType types[] = {t.type(linefield::productCode), t.type(linefield::quantity),
                                   t.type(linefield::customer), t.type(linefield::packaging)};
        // Only an order's last line gives a result: its other fields are
        // read for it alone.
        sqlite::Statement rest = t.prepare("SELECT f4, f5, f12, f13 FROM kv_records WHERE rowid = ?1");
        Held value[4];
        bool ok = bool(rest) && t.visit(range, {}, [&](const Line &line, bool last) {
            if (!last)
                return;
            sqlite3_bind_int64(rest.get(), 1, line.rowid);
            if (sqlite3_step(rest.get()) == SQLITE_ROW)
                for (int i = 0; i < 4; ++i)
                    value[i].take(rest.get(), i);
            sqlite3_reset(rest.get());
            found.append({dayOf(dayType, line), textOf(FieldType::Text, line.serial), textOf(types[0], value[0]),
                          textOf(types[1], value[1]), textOf(types[2], value[2]), textOf(types[3], value[3])});
        });
        if (ok)
            return found;
        found.clear();
    }
    walk(lines, range, [&](const WalkLine &w) {
        if (!w.last)
            return;
        const int r = w.record;
        const auto day = parseDateText(lines->cell(r, linefield::date));
        found.append({day ? dateText(day->date()) : QString(), lines->cell(r, linefield::serial),
                      lines->cell(r, linefield::productCode), lines->cell(r, linefield::quantity),
                      lines->cell(r, linefield::customer), lines->cell(r, linefield::packaging)});
    });
    return found;
}

Totals totals(RecordTable *lines, TotalsKind kind, const QString &item, const DayRange &range)
{
    Totals sum;
    const LineTable t(lines);
    const int itemField = kind == TotalsKind::OneMaterial ? linefield::materialName : linefield::productCode;
    if (t.usable()) {
        const QByteArray key = item.toUtf8();
        const std::string_view wanted(key.constData(), size_t(key.size()));
        const FieldType quantityType = t.type(linefield::quantity), amountType = t.type(linefield::amount);
        const bool ok = t.visit(range, {itemField, linefield::quantity, linefield::amount},
                                [&](const Line &line, bool last) {
                                    const Held &itemValue = line.extra[0], &quantity = line.extra[1],
                                               &amount = line.extra[2];
                                    switch (kind) {
                                    case TotalsKind::AllProducts:
                                        // A quantity never written counts as none.
                                        if (last && quantity.kind != Raw::Null
                                            && !textOf(quantityType, quantity).isEmpty()) {
                                            ++sum.orders;
                                            add(sum.production, numberOf(quantityType, quantity));
                                        }
                                        ++sum.lines;
                                        add(sum.material, numberOf(amountType, amount));
                                        break;
                                    case TotalsKind::OneProduct:
                                        if (itemValue.bytes() != wanted)
                                            return;
                                        if (last) {
                                            ++sum.orders;
                                            add(sum.production, numberOf(quantityType, quantity));
                                        }
                                        ++sum.lines;
                                        add(sum.material, numberOf(amountType, amount));
                                        break;
                                    case TotalsKind::OneMaterial:
                                        if (itemValue.bytes() == wanted)
                                            add(sum.material, numberOf(amountType, amount));
                                        break;
                                    }
                                },
                                kind == TotalsKind::AllProducts ? 0 : itemField, key,
                                kind != TotalsKind::OneMaterial);
        if (ok)
            return sum;
        sum = {};
    }
    walk(lines, range, [&](const WalkLine &w) {
        const int r = w.record;
        const QString quantity = lines->cell(r, linefield::quantity);
        const bool matches = lines->cell(r, itemField) == item;
        switch (kind) {
        case TotalsKind::AllProducts:
            if (w.last && !quantity.isEmpty()) {
                ++sum.orders;
                add(sum.production, textToNumber(quantity));
            }
            ++sum.lines;
            add(sum.material, textToNumber(lines->cell(r, linefield::amount)));
            break;
        case TotalsKind::OneProduct:
            if (!matches)
                return;
            if (w.last) {
                ++sum.orders;
                add(sum.production, textToNumber(quantity));
            }
            ++sum.lines;
            add(sum.material, textToNumber(lines->cell(r, linefield::amount)));
            break;
        case TotalsKind::OneMaterial:
            if (matches)
                add(sum.material, textToNumber(lines->cell(r, linefield::amount)));
            break;
        }
    });
    return sum;
}

QVector<int> orderLineRecords(RecordTable *lines, const QString &serial)
{
    QVector<int> records;
    if (!lines || serial.isEmpty())
        return records;
    const LineTable t(lines);
    if (t.usable()) {
        for (qint64 id : t.orderRowids(serial))
            if (const int r = lines->recordOfRowid(id))
                records.append(r);
        return records;
    }
    const int n = lines->recordCount();
    for (int r = 1; r <= n; ++r)
        if (lines->cell(r, linefield::serial) == serial)
            records.append(r);
    return records;
}

QVector<QStringList> orderLines(RecordTable *lines, const QString &serial, const QVector<int> &fields)
{
    QVector<QStringList> out;
    if (!lines || serial.isEmpty())
        return out;
    const LineTable t(lines);
    if (!t.usable()) {
        for (int r : orderLineRecords(lines, serial)) {
            QStringList texts;
            for (int f : fields)
                texts.append(lines->cell(r, f));
            out.append(texts);
        }
        return out;
    }
    // Stored fields come straight from the rows, found through the serial
    // number's index; long texts through the store.
    ensureLineIndexes(lines);
    QByteArray columns = "rowid";
    for (int f : fields)
        columns += ", f" + QByteArray::number(qBound(1, f, lines->fieldCount()));
    sqlite::Statement rows = t.prepare("SELECT " + columns + " FROM kv_records WHERE f2 = ?1 ORDER BY rowid");
    if (!rows)
        return out;
    const QByteArray key = serial.toUtf8();
    sqlite3_bind_text(rows.get(), 1, key.constData(), int(key.size()), SQLITE_STATIC);
    Held value;
    while (sqlite3_step(rows.get()) == SQLITE_ROW) {
        const qint64 id = sqlite3_column_int64(rows.get(), 0);
        QStringList texts;
        int record = 0;
        for (int i = 0; i < fields.size(); ++i) {
            const int f = fields[i];
            if (f < 1 || f > lines->fieldCount()) {
                texts.append(QString());
            } else if (t.type(f) == FieldType::Memo) {
                if (!record)
                    record = lines->recordOfRowid(id);
                texts.append(lines->cell(record, f));
            } else {
                value.take(rows.get(), i + 1);
                texts.append(textOf(t.type(f), value));
            }
        }
        out.append(texts);
    }
    return out;
}

} // namespace kv::production
