#pragma once
// How a record field's text is stored in SQLite and read back. Used by the
// record store only; windows see texts through RecordTable.
//
// Storage: integers and logicals as INTEGER (logical true is -1), single and
// double as REAL, date-times as TEXT "YYYY-MM-DD HH:MM:SS" (the empty date is
// 0100-01-01), fixed and long texts as TEXT. A NULL (a blank appended record)
// reads like the type's zero: "0", "假", the empty date or the empty text.
#include "platform/core/recordstore.h"
#include <QByteArray>
#include <QString>
#include <sqlite3.h>

namespace kv::fieldcodec {

// A stored value as SQLite hands it over; text points into memory owned by
// the caller.
struct Raw {
    enum Kind : quint8 { Null, Integer, Real, Text };
    Kind kind = Null;
    qint64 integer = 0;
    double real = 0;
    const char *text = nullptr;
    int length = 0;
};

// What a text becomes when written into a field of the given type.
struct Stored {
    Raw::Kind kind = Raw::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray text; // UTF-8
};

Stored encode(const FieldDef &field, const QString &text);
QString decode(FieldType type, const Raw &raw);
bool bind(sqlite3_stmt *stmt, int index, const Stored &value);

// The type names kept in the structure table, and the SQL column types.
QString typeName(FieldType type);
bool typeFromName(const QString &name, FieldType *type);
const char *columnType(FieldType type);

} // namespace kv::fieldcodec
