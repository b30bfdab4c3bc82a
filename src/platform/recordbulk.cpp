// Whole-table writes of the record store: replacing every record at once.
#include "platform/recordtable_p.h"

namespace kv {

// Only the file's SQLite header and application id are checked; no connection is opened.
bool RecordTable::isRecordDatabase(const QString &path)
{
    return recordfile::isRecordFile(path, nullptr);
}

// Clears both tables and inserts every row in one transaction, writing each memo text under the
// row's new rowid. afterRow gets the count of rows written so far (1 after the first row), and a
// false from it, or any failure, rolls everything back.
bool RecordTable::replaceRecords(const QVector<QStringList> &rows, const std::function<bool(int)> &afterRow)
{
    if (!d->db || !begin())
        return false;
    auto fail = [this] {
        rollback(); // reloads the record numbers and tells the users
        return false;
    };
    if (!sqlite::exec(d->db.get(), "DELETE FROM kv_records")
        || (d->memoAttached && !sqlite::exec(d->db.get(), "DELETE FROM memo.kv_memo")))
        return fail();

    const int n = fieldCount();
    QByteArray sql = "INSERT INTO kv_records(";
    // For three fields this builds INSERT INTO kv_records(f1, f2, f3) VALUES(?1, ?2, ?3).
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
            if (def.type == FieldType::Memo) {
                sqlite3_bind_null(insert.get(), f);
                continue;
            }
            // Rows shorter than the structure fill their missing fields from an empty text.
            if (!fieldcodec::bind(insert.get(), f, fieldcodec::encode(def, f <= row.size() ? row[f - 1] : QString())))
                return fail();
        }
        if (!sqlite::run(insert.get()))
            return fail();
        const qint64 id = sqlite3_last_insert_rowid(d->db.get());
        ids.append(id);
        for (int f = 1; f <= n && f <= row.size(); ++f)
            if (d->fields[f - 1].type == FieldType::Memo && !row[f - 1].isEmpty() && !d->setMemo(id, f, row[f - 1]))
                return fail();
        if (afterRow && !afterRow(i + 1))
            return fail();
    }
    insert.reset();
    if (!commit())
        return false; // commit() has rolled back and reloaded
    // The record map is replaced only after the commit succeeds, so a failure leaves the list that
    // the rollback reloaded.
    d->rowids = std::move(ids);
    d->dropBlock();
    Q_EMIT recordsChanged();
    return true;
}

} // namespace kv
