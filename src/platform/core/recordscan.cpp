// The record store's passes over a table's rows (RecordTable::scanDays and
// the looks by one field's text); the indexes that serve them are kept in
// recordindexes.cpp. Kept whole although long: the pass over the rows and
// the record-by-record walk are two ways of one pass and share its helpers.
#include "platform/core/convert.h"
#include "platform/core/fieldcodec.h"
#include "platform/core/recordstore.h"
#include "platform/core/recordtable_p.h"
#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

namespace {

// A date-time stored the regular way ("YYYY-MM-DD hh:mm:ss", a real day from
// the year 1000 on). Such texts sort like the time line, so a range is an
// index range. Any other stored form ("irregular") is read by the store's
// own conversion instead; a partial index finds those records.
QByteArray regularDay(int field)
{
    const QByteArray f = "f" + QByteArray::number(field);
    return "(typeof(" + f + ") = 'text' AND length(" + f + ") = 19 AND " + f + " >= '1000' AND datetime(" + f
           + ", '+0 days') IS " + f + ")";
}

} // namespace

QByteArray recordfile::irregularDays(int field) { return "NOT " + regularDay(field); }

namespace {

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

struct Row {
    qint64 rowid = 0;
    bool irregular = false; // the day is not stored the regular way
    Held day, run;
    std::vector<Held> values; // the scan's fields, then its match field
};

QByteArray storedDay(const QDate &day)
{
    char buffer[32];
    const int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d 00:00:00", day.year(), day.month(), day.day());
    return QByteArray(buffer, n);
}

// A date-time as cell() reads it: a text that is no date gives the empty
// date, before every range.
QDateTime dateTimeOf(const QString &text)
{
    const auto parsed = parseDateText(text);
    return parsed ? *parsed : QDateTime(QDate(100, 1, 1), QTime(0, 0));
}

bool inRange(const QDateTime &when, const DayScan &scan)
{
    return QDateTime(scan.first, QTime(0, 0)) <= when && when <= QDateTime(scan.last, QTime(0, 0));
}

// Counts the records read; every few thousand, the scan's tick.
class Ticker {
public:
    explicit Ticker(const DayScan &scan) : m_tick(scan.tick) {}
    void operator()()
    {
        if (m_tick && (++m_read & 4095) == 0)
            m_tick();
    }

private:
    const std::function<void()> &m_tick;
    unsigned m_read = 0;
};

bool rangeValid(const DayScan &scan)
{
    return scan.first.isValid() && scan.last.isValid() && scan.first <= scan.last;
}

QString textOf(FieldType type, const Held &value) { return fieldcodec::decode(type, value.raw()); }

double numberOf(FieldType type, const Held &value)
{
    if (type == FieldType::Text && value.kind == Raw::Text)
        return textToNumber(QUtf8StringView(value.text.data(), qsizetype(value.text.size())));
    return textToNumber(textOf(type, value));
}

// ------------------------------------------------------------- over the rows

class RowRecord final : public ScannedRecord {
public:
    const Row *row = nullptr;
    const std::vector<Held> *ends = nullptr;
    const std::vector<FieldType> *types = nullptr; // of the values, then the end values
    FieldType dayType = FieldType::DateTime;
    bool last = false;

    QDate day() const override
    {
        if (!row->irregular) {
            // "YYYY-MM-DD ..."
            const std::string &s = row->day.text;
            auto number = [&](size_t at, size_t length) { return std::stoi(s.substr(at, length)); };
            return QDate(number(0, 4), number(5, 2), number(8, 2));
        }
        return dateTimeOf(textOf(dayType, row->day)).date();
    }
    bool endsRun() const override { return last; }
    QString text(int value) const override { return textOf(type(value), held(value)); }
    double number(int value) const override { return numberOf(type(value), held(value)); }
    bool blank(int value) const override
    {
        const Held &h = held(value);
        return h.kind == Raw::Null || textOf(type(value), h).isEmpty();
    }

private:
    FieldType type(int value) const { return (*types)[size_t(value)]; }
    const Held &held(int value) const
    {
        const size_t own = types->size() - ends->size();
        return size_t(value) < own ? row->values[size_t(value)] : (*ends)[size_t(value) - own];
    }
};

class RowScan {
public:
    RowScan(RecordTable *t, const DayScan &scan) : m_t(t), m_db(t->connection()), m_scan(scan) {}

    // The rows can serve the scan: every field there, the day a date-time,
    // the compared fields texts, no long text among the values.
    bool usable() const
    {
        if (!m_db)
            return false;
        const QVector<FieldDef> &f = m_t->fields();
        auto there = [&](int n) { return n >= 1 && n <= f.size(); };
        if (!there(m_scan.dayField) || f[m_scan.dayField - 1].type != FieldType::DateTime)
            return false;
        for (int n : {m_scan.runField, m_scan.matchField})
            if (n && (!there(n) || f[n - 1].type != FieldType::Text))
                return false;
        for (const QVector<int> *list : {&m_scan.fields, &m_scan.endFields})
            for (int n : *list)
                if (!there(n) || f[n - 1].type == FieldType::Memo)
                    return false;
        return true;
    }

    // False when a read failed; the records passed so far then stand for
    // nothing.
    bool run(const std::function<void(const ScannedRecord &)> &visit)
    {
        if (!rangeValid(m_scan))
            return true;
        m_t->ensureIndexes(m_scan.indexes);
        const QVector<FieldDef> &f = m_t->fields();
        for (int n : m_scan.fields)
            m_types.push_back(f[n - 1].type);
        for (int n : m_scan.endFields)
            m_types.push_back(f[n - 1].type);
        m_record.types = &m_types;
        m_record.ends = &m_ends;
        m_record.dayType = f[m_scan.dayField - 1].type;
        m_matchKey = m_scan.matchText.toUtf8();
        if (!m_scan.endFields.isEmpty()) {
            QByteArray columns;
            for (int n : m_scan.endFields)
                columns += (columns.isEmpty() ? "f" : ", f") + QByteArray::number(n);
            m_endRow = prepare("SELECT " + columns + " FROM kv_records WHERE rowid = ?1");
            if (!m_endRow)
                return false;
            m_ends.resize(size_t(m_scan.endFields.size()));
        }
        m_visit = &visit;
        return pass();
    }

private:
    sqlite::Statement prepare(const QByteArray &sql) const { return sqlite::prepare(m_db, sql); }
    QByteArray day() const { return "f" + QByteArray::number(m_scan.dayField); }

    // Hands a row over, unless its match field holds another text.
    bool deliver(const Row &row, bool last)
    {
        if (m_scan.matchField && row.values.back().bytes() != std::string_view(m_matchKey.constData(), size_t(m_matchKey.size())))
            return true;
        last = last && m_scan.runField != 0;
        if (last && m_endRow) {
            sqlite3_bind_int64(m_endRow.get(), 1, row.rowid);
            if (sqlite3_step(m_endRow.get()) == SQLITE_ROW)
                for (size_t i = 0; i < m_ends.size(); ++i)
                    m_ends[i].take(m_endRow.get(), int(i));
            sqlite3_reset(m_endRow.get());
        }
        m_record.row = &row;
        m_record.last = last;
        (*m_visit)(m_record);
        return true;
    }

    bool pass()
    {
        const bool filtered = m_scan.matchField != 0;
        const bool needLast = m_scan.runField != 0;
        const QByteArray lo = storedDay(m_scan.first), hi = storedDay(m_scan.last);
        const QByteArray dayColumn = day();

        // Records with an irregular day: in or out by the store's own
        // conversion.
        std::vector<qint64> odd, oddIn;
        {
            sqlite::Statement s =
                prepare("SELECT rowid, " + dayColumn + " FROM kv_records WHERE NOT " + regularDay(m_scan.dayField));
            if (!s)
                return false;
            Held dayValue;
            int rc;
            while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
                const qint64 rowid = sqlite3_column_int64(s.get(), 0);
                odd.push_back(rowid);
                dayValue.take(s.get(), 1);
                if (inRange(dateTimeOf(textOf(m_record.dayType, dayValue)), m_scan))
                    oddIn.push_back(rowid);
            }
            if (rc != SQLITE_DONE)
                return false;
            std::sort(odd.begin(), odd.end());
            std::sort(oddIn.begin(), oddIn.end());
        }
        auto contains = [](const std::vector<qint64> &v, qint64 id) { return std::binary_search(v.begin(), v.end(), id); };

        qint64 first = 0, last = 0, count = 0;
        if (!filtered && coversEveryDay(lo, hi, &first, &last)) {
            count = last - first + 1; // read the whole table in order
        } else if (!filtered) {
            sqlite::Statement s = prepare("SELECT min(rowid), max(rowid), count(*) FROM kv_records WHERE " + dayColumn
                                          + " BETWEEN ?1 AND ?2");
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
        if (!filtered && count == 0)
            return true;

        QByteArray columns = "rowid, " + dayColumn + ", "
                             + (m_scan.runField ? "f" + QByteArray::number(m_scan.runField) : QByteArray("NULL"));
        for (int f : m_scan.fields)
            columns += ", f" + QByteArray::number(f);
        if (filtered)
            columns += ", f" + QByteArray::number(m_scan.matchField);
        const size_t valueCount = size_t(m_scan.fields.size()) + (filtered ? 1 : 0);
        auto rowIn = [&](const Row &row) {
            if (row.irregular)
                return contains(oddIn, row.rowid);
            const std::string_view dayText = row.day.bytes();
            return row.day.kind == Raw::Text && dayText >= std::string_view(lo.constData(), size_t(lo.size()))
                   && dayText <= std::string_view(hi.constData(), size_t(hi.size()));
        };
        auto take = [&](Row &row, sqlite3_stmt *s) {
            row.rowid = sqlite3_column_int64(s, 0);
            row.irregular = contains(odd, row.rowid);
            row.day.take(s, 1);
        };
        auto takeRest = [&](Row &row, sqlite3_stmt *s) {
            row.run.take(s, 2);
            row.values.resize(valueCount);
            for (size_t i = 0; i < valueCount; ++i)
                row.values[i].take(s, int(i) + 3);
        };

        // Records of a range mostly lie together (orders are saved day by
        // day): read them from the first to one past the last in order.
        // Scattered ones, and the few records holding a match, are read one
        // by one with their next record.
        if (!filtered && last - first + 1 <= 2 * count + 1024) {
            sqlite::Statement s = prepare("SELECT " + columns + " FROM kv_records WHERE rowid >= ?1 ORDER BY rowid");
            if (!s)
                return false;
            sqlite3_bind_int64(s.get(), 1, first);
            Row held, next;
            bool pending = false; // `held` is in range and waits for its next record
            Ticker tick(m_scan);
            int rc;
            while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
                tick();
                take(next, s.get());
                const bool beyond = next.rowid > last;
                if (pending) {
                    next.run.take(s.get(), 2);
                    deliver(held, held.run.bytes() != next.run.bytes());
                    pending = false;
                }
                if (beyond)
                    break;
                if (rowIn(next)) {
                    takeRest(next, s.get());
                    std::swap(held, next);
                    pending = true;
                }
            }
            if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                return false;
            if (pending)
                deliver(held, !held.run.bytes().empty());
            return true;
        }

        // The candidates with their fields in one pass (a match field's index
        // gives its records in rowid order; "+f" keeps the day's index, which
        // would walk the whole range, out of it); irregular days one by one.
        std::vector<Row> found;
        {
            QByteArray sql = "SELECT " + columns + " FROM kv_records WHERE " + (filtered ? "+" : "") + dayColumn
                             + " BETWEEN ?1 AND ?2";
            if (filtered)
                sql += " AND f" + QByteArray::number(m_scan.matchField) + " = ?3";
            sqlite::Statement s = prepare(sql + " ORDER BY rowid");
            if (!s)
                return false;
            sqlite3_bind_text(s.get(), 1, lo.constData(), int(lo.size()), SQLITE_STATIC);
            sqlite3_bind_text(s.get(), 2, hi.constData(), int(hi.size()), SQLITE_STATIC);
            if (filtered)
                sqlite3_bind_text(s.get(), 3, m_matchKey.constData(), int(m_matchKey.size()), SQLITE_STATIC);
            Row row;
            Ticker tick(m_scan);
            int rc;
            while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
                tick();
                take(row, s.get());
                if (row.irregular)
                    continue;
                takeRest(row, s.get());
                found.push_back(row);
            }
            if (rc != SQLITE_DONE)
                return false;
        }
        if (!oddIn.empty()) {
            sqlite::Statement one = prepare("SELECT " + columns + " FROM kv_records WHERE rowid = ?1");
            if (!one)
                return false;
            Row row;
            for (qint64 id : oddIn) {
                sqlite3_bind_int64(one.get(), 1, id);
                if (sqlite3_step(one.get()) == SQLITE_ROW) {
                    take(row, one.get());
                    takeRest(row, one.get());
                    found.push_back(row);
                }
                sqlite3_reset(one.get());
            }
            std::sort(found.begin(), found.end(), [](const Row &a, const Row &b) { return a.rowid < b.rowid; });
        }
        sqlite::Statement after = prepare("SELECT " + (m_scan.runField ? "f" + QByteArray::number(m_scan.runField) : QByteArray("NULL"))
                                          + " FROM kv_records WHERE rowid > ?1 ORDER BY rowid LIMIT 1");
        if (!after)
            return false;
        Held nextRun;
        Ticker tick(m_scan);
        for (size_t i = 0; i < found.size(); ++i) {
            tick();
            const Row &row = found[i];
            if (!needLast) {
                deliver(row, false);
                continue;
            }
            // The next record is the next candidate when their rowids follow
            // one another; otherwise it is looked up.
            if (i + 1 < found.size() && found[i + 1].rowid == row.rowid + 1) {
                deliver(row, row.run.bytes() != found[i + 1].run.bytes());
                continue;
            }
            sqlite3_bind_int64(after.get(), 1, row.rowid);
            if (sqlite3_step(after.get()) == SQLITE_ROW)
                nextRun.take(after.get(), 0);
            else
                nextRun.kind = Raw::Null;
            sqlite3_reset(after.get());
            deliver(row, row.run.bytes() != nextRun.bytes());
        }
        return true;
    }

    // True when every stored day lies between lo and hi (an "all years"
    // pass): the first and last rowid are then the table's own, found
    // without reading the days in between.
    bool coversEveryDay(const QByteArray &lo, const QByteArray &hi, qint64 *first, qint64 *last) const
    {
        auto one = [this](const QByteArray &sql, Held *value) {
            sqlite::Statement s = prepare(sql);
            if (!s || sqlite3_step(s.get()) != SQLITE_ROW)
                return false;
            value->take(s.get(), 0);
            return value->kind != Raw::Null;
        };
        Held minDay, maxDay, minId, maxId;
        if (!one("SELECT min(" + day() + ") FROM kv_records", &minDay)
            || !one("SELECT max(" + day() + ") FROM kv_records", &maxDay)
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

    RecordTable *m_t;
    sqlite3 *m_db;
    const DayScan &m_scan;
    std::vector<FieldType> m_types;
    std::vector<Held> m_ends;
    sqlite::Statement m_endRow;
    QByteArray m_matchKey;
    RowRecord m_record;
    const std::function<void(const ScannedRecord &)> *m_visit = nullptr;
};

// ------------------------------------------------------ record by record

class CellRecord final : public ScannedRecord {
public:
    const RecordTable *t = nullptr;
    const DayScan *scan = nullptr;
    int record = 0;
    QDateTime when;
    bool last = false;

    std::function<bool(int record, int field)> neverWritten;

    QDate day() const override { return when.date(); }
    bool endsRun() const override { return last; }
    QString text(int value) const override { return t->cell(record, field(value)); }
    double number(int value) const override { return textToNumber(text(value)); }
    bool blank(int value) const override { return neverWritten(record, field(value)) || text(value).isEmpty(); }

private:
    int field(int value) const
    {
        const int own = int(scan->fields.size());
        return value < own ? scan->fields[value] : scan->endFields[value - own];
    }
};

void walk(const RecordTable *t, const DayScan &scan, const std::function<bool(int, int)> &neverWritten,
          const std::function<void(const ScannedRecord &)> &visit)
{
    if (!rangeValid(scan))
        return;
    CellRecord record;
    record.t = t;
    record.scan = &scan;
    record.neverWritten = neverWritten;
    const int n = t->recordCount();
    Ticker tick(scan);
    for (int r = 1; r <= n; ++r) {
        tick();
        const QDateTime when = dateTimeOf(t->cell(r, scan.dayField));
        if (!inRange(when, scan))
            continue;
        if (scan.matchField && t->cell(r, scan.matchField) != scan.matchText)
            continue;
        record.record = r;
        record.when = when;
        record.last = scan.runField && t->cell(r, scan.runField) != t->cell(r + 1, scan.runField);
        visit(record);
    }
}

// The rows of the records whose field holds `text`, in record order, through
// the field's index when there is one; null when the rows cannot serve.
sqlite::Statement rowsHolding(RecordTable *t, int field, const QString &text, const QByteArray &columns,
                              FieldIndexes indexes, QByteArray *key)
{
    if (!t->connection() || field < 1 || field > t->fieldCount() || t->fields()[field - 1].type != FieldType::Text)
        return {};
    t->ensureIndexes(indexes);
    sqlite::Statement s = sqlite::prepare(t->connection(), "SELECT " + columns + " FROM kv_records WHERE f"
                                                               + QByteArray::number(field) + " = ?1 ORDER BY rowid");
    if (!s)
        return {};
    *key = text.toUtf8();
    sqlite3_bind_text(s.get(), 1, key->constData(), int(key->size()), SQLITE_STATIC);
    return s;
}

} // namespace

void RecordTable::scanDays(const DayScan &scan, const std::function<void(const ScannedRecord &)> &visit,
                           const std::function<void()> &startOver)
{
    // A read that fails anywhere in the pass is the pass's fault, even when
    // later reads succeed.
    const int faultsBefore = d->readFaultsNoted;
    RecordTable::WriteFault fault = WriteFault::None;
    const auto keepFault = [&] {
        if (d->readFaultsNoted != faultsBefore)
            fault = d->lastReadFaultNoted;
    };
    RowScan rows(this, scan);
    if (rows.usable()) {
        if (rows.run(visit)) {
            d->readFault = WriteFault::None;
            return;
        }
        if (const int code = d->db ? sqlite3_errcode(d->db.get()) & 0xff : SQLITE_OK;
            code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_CORRUPT || code == SQLITE_NOTADB) {
            d->noteReadFault();
            keepFault();
        }
        if (startOver)
            startOver();
    }
    // A field never written (NULL) reads like its type's zero, yet is blank.
    auto neverWritten = [this](int record, int field) {
        if (record < 1 || record > recordCount() || field < 1 || field > fieldCount())
            return true;
        if (d->fields[field - 1].type == FieldType::Memo)
            return false; // its text alone tells
        const Impl::Cached *c = d->cached(record - 1, field);
        return !c || c->kind == Raw::Null;
    };
    walk(this, scan, neverWritten, visit);
    keepFault();
    d->readFault = fault;
}

QVector<int> RecordTable::recordsHolding(int field, const QString &text, FieldIndexes indexes)
{
    QVector<int> records;
    QByteArray key;
    if (sqlite::Statement s = rowsHolding(this, field, text, "rowid", indexes, &key)) {
        const Impl::ReadAttempt attempt(*d);
        int rc;
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW)
            if (const int r = recordOfRowid(sqlite3_column_int64(s.get(), 0)))
                records.append(r);
        // Part of an answer is no answer: none, with the fault said.
        if (rc != SQLITE_DONE) {
            d->noteReadFault();
            return {};
        }
        if (d->rowsKnown)
            d->readFault = WriteFault::None;
        return records;
    }
    const int n = recordCount();
    for (int r = 1; r <= n; ++r)
        if (cell(r, field) == text)
            records.append(r);
    return records;
}

QVector<QStringList> RecordTable::textsOfRecordsHolding(int field, const QString &text, const QVector<int> &fields,
                                                        FieldIndexes indexes)
{
    QVector<QStringList> out;
    // Stored fields come straight from the rows; long texts through cell().
    QByteArray columns = "rowid";
    for (int f : fields)
        columns += ", f" + QByteArray::number(qBound(1, f, qMax(1, fieldCount())));
    QByteArray key;
    sqlite::Statement rows = rowsHolding(this, field, text, columns, indexes, &key);
    if (!rows) {
        for (int r : recordsHolding(field, text)) {
            QStringList texts;
            for (int f : fields)
                texts.append(cell(r, f));
            out.append(texts);
        }
        return out;
    }
    Held value;
    const Impl::ReadAttempt attempt(*d);
    int rc;
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
        const qint64 id = sqlite3_column_int64(rows.get(), 0);
        QStringList texts;
        int record = 0;
        for (int i = 0; i < fields.size(); ++i) {
            const int f = fields[i];
            if (f < 1 || f > fieldCount()) {
                texts.append(QString());
            } else if (d->fields[f - 1].type == FieldType::Memo) {
                if (!record)
                    record = recordOfRowid(id);
                texts.append(cell(record, f));
            } else {
                value.take(rows.get(), i + 1);
                texts.append(textOf(d->fields[f - 1].type, value));
            }
        }
        out.append(texts);
    }
    if (rc != SQLITE_DONE) {
        d->noteReadFault();
        return {};
    }
    return out;
}

} // namespace kv
