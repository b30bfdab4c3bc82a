// Whole-table writes of the record store: replacing every record at once.
#include "platform/core/recordreader.h"
#include "platform/core/recordtable_p.h"
#include <QFileInfo>

namespace kv {

namespace {

// What kv_recode(value, field) needs: the source's type of each field and
// the local field it is written into.
struct Recoding {
    // The source's type for each copied field, indexed by field number minus one.
    QVector<FieldType> from;
    // The local field each value is written into, indexed like `from`.
    QVector<FieldDef> to;
};

// A stored value of one field type rewritten as another would store its
// text, by the record store's own codec.
void recode(sqlite3_context *context, int, sqlite3_value **argv)
{
    // The Recoding registered as user data with kv_recode, so it must outlive every statement that
    // calls the function.
    const auto *r = static_cast<const Recoding *>(sqlite3_user_data(context));
    const int field = sqlite3_value_int(argv[1]);
    fieldcodec::Raw raw;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
        raw.kind = fieldcodec::Raw::Integer;
        raw.integer = sqlite3_value_int64(argv[0]);
        break;
    case SQLITE_FLOAT:
        raw.kind = fieldcodec::Raw::Real;
        raw.real = sqlite3_value_double(argv[0]);
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        raw.kind = fieldcodec::Raw::Text;
        raw.text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
        raw.length = sqlite3_value_bytes(argv[0]);
        break;
    default:
        break;
    }
    // Field numbers in the SQL start at 1, as in "kv_recode(f3, 3)", so field 3 reads entry 2 of
    // both vectors. The value is decoded as the source type stores it, then encoded as the local
    // field stores it.
    const fieldcodec::Stored v = fieldcodec::encode(r->to[field - 1], fieldcodec::decode(r->from[field - 1], raw));
    switch (v.kind) {
    case fieldcodec::Raw::Integer:
        sqlite3_result_int64(context, v.integer);
        break;
    case fieldcodec::Raw::Real:
        sqlite3_result_double(context, v.real);
        break;
    case fieldcodec::Raw::Text:
        sqlite3_result_text(context, v.text.constData(), int(v.text.size()), SQLITE_TRANSIENT);
        break;
    default:
        sqlite3_result_null(context);
        break;
    }
}

// Two fields with the same type, and for Text the same width, store a value the same way. The
// column can then be copied as it is, without kv_recode.
bool storedAlike(const FieldDef &a, const FieldDef &b)
{
    return a.type == b.type && (a.type != FieldType::Text || a.width == b.width);
}

} // namespace

bool RecordTable::isRecordDatabase(const QString &path)
{
    return recordfile::isRecordFile(path, nullptr);
}

bool RecordTable::replaceRecords(const QVector<QStringList> &rows, const std::function<bool(int)> &afterRow)
{
    // Every later failure goes through rollback(), so the deletes below never stay without the new
    // rows.
    if (!d->db || !begin())
        return false;
    auto fail = [this] {
        rollback(); // reloads the record numbers and tells the users
        return false;
    };
    if (!sqlite::exec(d->db.get(), "DELETE FROM kv_records")
        || (d->memoAttached && !sqlite::exec(d->db.get(), "DELETE FROM memo.kv_memo")))
        return fail();

    // For three fields the statement reads "INSERT INTO kv_records(f1, f2, f3) VALUES(?1, ?2,
    // ?3)".
    const int n = fieldCount();
    QByteArray sql = "INSERT INTO kv_records(";
    for (int f = 1; f <= n; ++f)
        sql += (f > 1 ? ", f" : "f") + QByteArray::number(f);
    sql += ") VALUES(";
    for (int f = 1; f <= n; ++f)
        sql += (f > 1 ? ", ?" : "?") + QByteArray::number(f);
    sql += ')';
    sqlite::Statement insert = sqlite::prepare(d->db.get(), sql);
    if (!insert)
        return fail();

    RowMap ids;
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList &row = rows[i];
        for (int f = 1; f <= n; ++f) {
            const FieldDef &def = d->fields[f - 1];
            // A memo field's column stays null. Its text is stored through setMemo() once the
            // record's rowid is known.
            if (def.type == FieldType::Memo) {
                sqlite3_bind_null(insert.get(), f);
                continue;
            }
            // A row shorter than the field list fills the missing fields with an empty text.
            if (!fieldcodec::bind(insert.get(), f, fieldcodec::encode(def, f <= row.size() ? row[f - 1] : QString())))
                return fail();
        }
        if (!sqlite::run(insert.get()))
            return fail();
        // The rowids are gathered in insert order and become the new row map only after a
        // successful commit.
        const qint64 id = sqlite3_last_insert_rowid(d->db.get());
        ids.append(id);
        for (int f = 1; f <= n && f <= row.size(); ++f)
            if (d->fields[f - 1].type == FieldType::Memo && !row[f - 1].isEmpty() && !d->setMemo(id, f, row[f - 1]))
                return fail();
        // afterRow gets the count of rows written so far, starting at 1. Returning false rolls the
        // whole replacement back.
        if (afterRow && !afterRow(i + 1))
            return fail();
    }
    insert.reset();
    if (!commit())
        return false; // commit() has rolled back and reloaded
    d->rowMap = std::move(ids);
    d->rowsKnown = true;
    d->dropBlock();
    Q_EMIT recordsChanged();
    return true;
}

RecordTable::CopyOutcome RecordTable::replaceRecordsFrom(const QString &edbPath, int fieldLimit, int recordLimit,
                                                        const std::function<bool(const QVector<FieldDef> &)> &accept,
                                                        const std::function<bool(int)> &beforeCommit)
{
    using namespace recordfile;
    // SQLite attaches only outside a transaction.
    if (!d->db || d->depth > 0)
        return CopyOutcome::WriteFailed;
    const QFileInfo info(edbPath);
    if (!info.isFile() || !isRecordFile(info.absoluteFilePath(), nullptr))
        return CopyOutcome::SourceUnreadable;
    sqlite3 *db = d->db.get();

    // The file is named by a bound URI, never by SQL text, and opened
    // read-only; a connection that took it otherwise lets it go at once.
    {
        sqlite::Statement attach = sqlite::prepare(db, "ATTACH DATABASE ?1 AS kv_source");
        const QByteArray uri = readOnlyUri(info.absoluteFilePath());
        if (!attach || sqlite3_bind_text(attach.get(), 1, uri.constData(), int(uri.size()), SQLITE_TRANSIENT) != SQLITE_OK
            || !sqlite::run(attach.get()))
            return CopyOutcome::SourceUnreadable;
    }
    // Detaches the source on every return path. now() lets the memo branch detach early and makes
    // the later destructor do nothing.
    struct Detach {
        sqlite3 *db;
        void now()
        {
            if (db)
                sqlite::exec(db, "DETACH DATABASE kv_source");
            db = nullptr;
        }
        ~Detach() { now(); }
    } detach{db};
    // sqlite3_db_readonly answers 1 only for an attached, read-only schema. A writable attachment
    // (0) or a missing one (-1) is refused.
    if (sqlite3_db_readonly(db, "kv_source") != 1)
        return CopyOutcome::SourceUnreadable;

    QVector<FieldDef> source;
    if (!readStructure(db, &source, nullptr, "kv_source"))
        return CopyOutcome::SourceUnreadable;
    if (accept && !accept(source))
        return CopyOutcome::SourceRefused;
    // Counted no further than the limit: a huge file is refused unread.
    {
        // With recordLimit 1000, at most 1001 rows are counted, and 1001 > 1000 gives
        // TooManyRecords.
        sqlite::Statement count =
            sqlite::prepare(db, "SELECT count(*) FROM (SELECT 1 FROM kv_source.kv_records LIMIT ?1)");
        if (!count || sqlite3_bind_int64(count.get(), 1, qint64(recordLimit) + 1) != SQLITE_OK
            || sqlite3_step(count.get()) != SQLITE_ROW)
            return CopyOutcome::SourceUnreadable;
        if (sqlite3_column_int64(count.get(), 0) > recordLimit)
            return CopyOutcome::TooManyRecords;
    }

    // With fieldLimit 10, 8 source fields and 12 local ones, fields 1 to 8 are copied. Local
    // fields 9 to 12 are left out of the insert and take the table's column defaults.
    const int n = qMin(qMin(fieldLimit, int(source.size())), fieldCount());
    bool memo = false;
    for (int f = 0; f < n; ++f)
        memo = memo || source[f].type == FieldType::Memo || d->fields[f].type == FieldType::Memo;
    if (memo) {
        // Memo texts live in the companions: read through the reader, which
        // attaches the source's companion read-only too.
        detach.now();
        RecordSnapshot snapshot;
        if (!readRecordsReadOnly(info.absoluteFilePath(), n, &snapshot))
            return CopyOutcome::SourceUnreadable;
        // replaceRecords() calls this with 1, 2, … up to the row count. Only at the last row is
        // beforeCommit asked, with the total. With no rows it is never asked.
        const auto last = [&](int row) { return row < snapshot.rows.size() || !beforeCommit || beforeCommit(row); };
        return replaceRecords(snapshot.rows, last) ? CopyOutcome::Done : CopyOutcome::WriteFailed;
    }

    Recoding recoding;
    QByteArray into = "INSERT INTO main.kv_records(", select = ") SELECT ";
    for (int f = 1; f <= n; ++f) {
        const QByteArray column = 'f' + QByteArray::number(f);
        into += (f > 1 ? ", " : "") + column;
        const bool alike = storedAlike(source[f - 1], d->fields[f - 1]);
        select += (f > 1 ? ", " : "") + (alike ? column : "kv_recode(" + column + ", " + QByteArray::number(f) + ')');
        recoding.from.append(source[f - 1].type);
        recoding.to.append(d->fields[f - 1]);
    }
    // With two fields where only f2 differs, this reads "INSERT INTO main.kv_records(f1, f2)
    // SELECT f1, kv_recode(f2, 2) FROM kv_source.kv_records ORDER BY rowid". The source's record
    // order is kept.
    const QByteArray sql = into + select + " FROM kv_source.kv_records ORDER BY rowid";
    sqlite3_create_function_v2(db, "kv_recode", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &recoding, recode, nullptr,
                               nullptr, nullptr);
    // Declared after `recoding`, so it is destroyed first. The function is removed before its user
    // data goes.
    struct Unregister {
        sqlite3 *db;
        ~Unregister() { sqlite3_create_function_v2(db, "kv_recode", 2, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr); }
    } unregister{db};

    if (!begin())
        return CopyOutcome::WriteFailed;
    const bool written = sqlite::exec(db, "DELETE FROM main.kv_records")
                         && (!d->memoAttached || sqlite::exec(db, "DELETE FROM memo.kv_memo"))
                         && sqlite::exec(db, sql.constData());
    // sqlite3_changes64 counts the rows of the last statement, the INSERT, so beforeCommit gets
    // the number of records copied.
    if (!written || (beforeCommit && !beforeCommit(int(sqlite3_changes64(db))))) {
        rollback(); // reloads the record numbers and tells the users
        // A source that cannot be read through is the source's fault, not
        // the local file's.
        if (!written && !sqlite::exec(db, (select.mid(2) + " FROM kv_source.kv_records").constData()))
            return CopyOutcome::SourceUnreadable;
        return CopyOutcome::WriteFailed;
    }
    if (!commit())
        return CopyOutcome::WriteFailed; // commit() has rolled back and reloaded
    // The rows were inserted by SQL alone, so the rowids are read back from the table.
    d->loadRowids();
    Q_EMIT recordsChanged();
    return CopyOutcome::Done;
}

} // namespace kv
