/*
 * Reads record databases without writing to them. readStructureReadOnly and readRecordsReadOnly
 * check the header with isRecordFile first, then open a read-only URI connection of their own;
 * readRecordsReadOnly attaches the memo companion when a read field needs it and turns each stored
 * value into text through fieldcodec. Copies go through openAsIs, which opens them immutable.
 * Every function opens and drops its own connection and shares no state with the others.
 */
#include "platform/core/recordreader.h"
#include "platform/core/recordtable_p.h"
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace kv {

bool readStructureReadOnly(const QString &edbPath, QVector<FieldDef> *fields)
{
    using namespace recordfile;
    const QFileInfo info(edbPath);
    // The header check runs before SQLite opens anything, so a file that is not a record database
    // never reaches SQLite.
    if (!info.isFile() || !isRecordFile(info.absoluteFilePath(), nullptr))
        return false;
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(readOnlyUri(info.absoluteFilePath()).constData(), &raw,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    // Wrapped before rc is checked: SQLite may hand back a connection even when the open fails,
    // and errorText reads its message from it.
    sqlite::Connection db(raw);
    if (rc != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(db.get(), BusyTimeoutMs);
    return readStructure(db.get(), fields, nullptr);
}

bool readRecordsReadOnly(const QString &edbPath, int fieldLimit, RecordSnapshot *out, QString *error,
                         int recordLimit, bool *tooMany)
{
    // Cleared first, so every false return other than the record limit leaves it false.
    if (tooMany)
        *tooMany = false;
    using namespace recordfile;
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo info(edbPath);
    if (!info.isFile())
        return fail(QStringLiteral("file not found: ") + edbPath);
    const QString path = info.absoluteFilePath();
    if (!isRecordFile(path, error))
        return false;

    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(readOnlyUri(path).constData(), &raw,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite::Connection db(raw);
    if (rc != SQLITE_OK)
        return fail(sqlite::errorText(db.get()));
    sqlite3_busy_timeout(db.get(), BusyTimeoutMs);

    RecordSnapshot snapshot;
    if (!readStructure(db.get(), &snapshot.fields, error))
        return false;
    // A limit of 0 or less reads every field; a larger limit is cut to the structure: 5 fields
    // with limit 8 read 5.
    const int n = fieldLimit > 0 ? qMin(fieldLimit, int(snapshot.fields.size())) : int(snapshot.fields.size());

    bool memo = false;
    for (int f = 0; f < n; ++f)
        memo = memo || snapshot.fields[f].type == FieldType::Memo;
    sqlite::Statement memoText;
    // When the companion is missing, not a record file, or fails to attach, memoText stays null
    // and memo fields read as empty text.
    if (memo) {
        const QString companion = companionPath(path);
        if (QFileInfo(companion).isFile() && isRecordFile(companion, nullptr)) {
            sqlite::Statement attach = sqlite::prepare(db.get(), "ATTACH DATABASE ?1 AS memo");
            const QByteArray uri = readOnlyUri(companion);
            if (attach && sqlite3_bind_text(attach.get(), 1, uri.constData(), int(uri.size()), SQLITE_TRANSIENT) == SQLITE_OK
                && sqlite::run(attach.get()))
                memoText = sqlite::prepare(db.get(), "SELECT text FROM memo.kv_memo WHERE rec = ?1 AND field = ?2");
        }
    }

    // Field f is column f of the statement; column 0 is the rowid, the key of memo texts.
    QByteArray sql = "SELECT rowid";
    for (int f = 1; f <= n; ++f)
        sql += ", f" + QByteArray::number(f);
    sql += " FROM kv_records ORDER BY rowid";
    sqlite::Statement select = sqlite::prepare(db.get(), sql);
    if (!select)
        return fail(sqlite::errorText(db.get()));
    int step;
    while ((step = sqlite3_step(select.get())) == SQLITE_ROW) {
        // Checked before appending: with a limit of 100, a file of exactly 100 records passes and
        // the 101st row fails.
        if (recordLimit > 0 && snapshot.rows.size() >= recordLimit) {
            if (tooMany)
                *tooMany = true;
            return fail(QStringLiteral("more than %1 records").arg(recordLimit));
        }
        QStringList row;
        row.reserve(n);
        for (int f = 1; f <= n; ++f) {
            const FieldType type = snapshot.fields[f - 1].type;
            if (type == FieldType::Memo) {
                QString text;
                if (memoText) {
                    sqlite3_bind_int64(memoText.get(), 1, sqlite3_column_int64(select.get(), 0));
                    sqlite3_bind_int(memoText.get(), 2, f);
                    if (sqlite3_step(memoText.get()) == SQLITE_ROW)
                        text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(memoText.get(), 0)),
                                                 sqlite3_column_bytes(memoText.get(), 0));
                    // Reset after each lookup, so the one memo statement serves every memo field
                    // of every row.
                    sqlite3_reset(memoText.get());
                }
                row.append(text);
                continue;
            }
            fieldcodec::Raw value;
            switch (sqlite3_column_type(select.get(), f)) {
            case SQLITE_INTEGER:
                value.kind = fieldcodec::Raw::Integer;
                value.integer = sqlite3_column_int64(select.get(), f);
                break;
            case SQLITE_FLOAT:
                value.kind = fieldcodec::Raw::Real;
                value.real = sqlite3_column_double(select.get(), f);
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB:
                value.kind = fieldcodec::Raw::Text;
                value.text = reinterpret_cast<const char *>(sqlite3_column_text(select.get(), f));
                value.length = sqlite3_column_bytes(select.get(), f);
                break;
            // A NULL leaves `value` at its default kind, which decode turns into the field type's
            // text.
            default:
                break;
            }
            row.append(fieldcodec::decode(type, value));
        }
        snapshot.rows.append(row);
    }
    if (step != SQLITE_DONE)
        return fail(sqlite::errorText(db.get()));
    *out = std::move(snapshot);
    return true;
}

namespace {

sqlite::Connection openAsIs(const QString &path)
{
    // immutable=1 makes SQLite treat the file as unchanging, so it neither locks the file nor
    // reads a journal beside it; the cleaned path is percent-encoded with "/" kept.
    const QByteArray uri = "file:" + QUrl::toPercentEncoding(QDir::cleanPath(path), "/") + "?immutable=1";
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(uri.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    sqlite::Connection c(raw);
    // On a failed open the caller gets a null connection.
    if (rc != SQLITE_OK)
        c.reset();
    return c;
}

} // namespace

bool copyRecordFileReadable(const QString &path)
{
    if (!recordfile::isRecordFile(path, nullptr))
        return false;
    sqlite::Connection c = openAsIs(path);
    return c && recordfile::readsAsRecordFile(c.get(), path);
}

bool readCopyField(const QString &edbPath, int field, QStringList *texts)
{
    if (field < 1)
        return false;
    sqlite::Connection c = openAsIs(edbPath);
    sqlite::Statement s =
        c ? sqlite::prepare(c.get(), "SELECT f" + QByteArray::number(field) + " FROM kv_records") : sqlite::Statement();
    if (!s)
        return false;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(s.get(), 0));
        // A NULL value reads as empty text. Texts are added after what *texts already holds, and
        // those already added stay if a later step fails.
        texts->append(QString::fromUtf8(text ? text : ""));
    }
    return rc == SQLITE_DONE;
}

} // namespace kv
