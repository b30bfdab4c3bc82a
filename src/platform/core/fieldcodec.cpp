/*
 * Converts between the text the windows show and the value a record field stores in SQLite, chosen
 * by the field's type. encode turns text into a Stored integer, real or UTF-8 text: it clamps
 * integers to the type's range, rounds singles to float precision and writes dates as "YYYY-MM-DD
 * hh:mm:ss". decode accepts any stored kind for any type and gives back display text. bind hands a
 * Stored value to a prepared statement, and the name table and columnType give each type's name
 * and SQLite column type.
 */
#include "platform/core/fieldcodec.h"
#include "platform/core/convert.h"
#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace kv::fieldcodec {

namespace {

// Stands for "no date": encode writes it for text that is no date, and decoding turns it back into
// an empty text.
const QDate emptyDate(100, 1, 1);

// Clamps to the type's range, so a Byte given 300 stores 255 and one given -5 stores 0; Long is
// left as it is.
qint64 integerRange(FieldType type, qint64 v)
{
    switch (type) {
    case FieldType::Byte: return std::clamp<qint64>(v, 0, 255);
    case FieldType::Short: return std::clamp<qint64>(v, -32768, 32767);
    case FieldType::Integer:
        return std::clamp<qint64>(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    default: return v;
    }
}

// Reads "Y-M-D H:M:S" as written by encode(); anything else goes through the
// general date parser, so values stored by other tools still read.
bool parseStoredDate(const char *s, int n, QDate *date, QTime *time)
{
    int v[6] = {0, 0, 0, 0, 0, 0};
    int part = 0, i = 0;
    bool digits = false;
    for (; i < n && part < 6; ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            v[part] = v[part] * 10 + (c - '0');
            digits = true;
            // Rejecting long digit runs keeps the int from overflowing while it accumulates.
            if (v[part] > 99999)
                return false;
        } else if (digits && ((part < 2 && c == '-') || (part == 2 && (c == ' ' || c == 'T'))
                              || (part > 2 && part < 5 && c == ':'))) {
            ++part;
            digits = false;
        } else {
            return false;
        }
    }
    // At least year, month and day are needed, and the text may not end on a separator.
    // "2024-03-05" reads as midnight, and "2024-03-05 08:30" has 0 seconds.
    if (i != n || part < 2 || !digits)
        return false;
    *date = QDate(v[0], v[1], v[2]);
    *time = QTime(v[3], v[4], v[5]);
    return date->isValid() && time->isValid();
}

// Appends a non-negative number's decimal digits.
char16_t *putNumber(char16_t *out, int v)
{
    char16_t digits[12];
    int n = 0;
    // do-while, so 0 still writes one digit; the digits are collected in reverse and then copied
    // out in order.
    do {
        digits[n++] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v > 0);
    while (n > 0)
        *out++ = digits[--n];
    return out;
}

// The text dateTimeText() gives for a valid date and time, built directly:
// "2024年3月5日", then "8时", "8时30分" or "8时30分15秒" as far as the time
// is not zero.
QString chineseDateTime(const QDate &date, const QTime &time)
{
    char16_t buffer[64];
    char16_t *p = putNumber(buffer, date.year());
    *p++ = u'年';
    p = putNumber(p, date.month());
    *p++ = u'月';
    p = putNumber(p, date.day());
    *p++ = u'日';
    const int h = time.hour(), m = time.minute(), sec = time.second();
    if (h != 0 || m != 0 || sec != 0) {
        p = putNumber(p, h);
        *p++ = u'时';
        if (m != 0 || sec != 0) {
            p = putNumber(p, m);
            *p++ = u'分';
            if (sec != 0) {
                p = putNumber(p, sec);
                *p++ = u'秒';
            }
        }
    }
    return QString(reinterpret_cast<const QChar *>(buffer), qsizetype(p - buffer));
}

QString dateFromText(const char *s, int n)
{
    QDate date;
    QTime time;
    // The fast path reads only the form encode writes; any other text goes through parseDateText.
    if (!parseStoredDate(s, n, &date, &time)) {
        const auto parsed = parseDateText(QString::fromUtf8(s, n));
        if (!parsed)
            return {};
        date = parsed->date();
        time = parsed->time();
        if (date == emptyDate)
            return {};
        return dateTimeText(QDateTime(date, time, Qt::UTC));
    }
    if (date == emptyDate)
        return {};
    // putNumber writes digits of non-negative numbers only, so only positive years take the direct
    // path.
    return date.year() > 0 ? chineseDateTime(date, time) : dateTimeText(QDateTime(date, time, Qt::UTC));
}

QString dateFromJulian(double day)
{
    // Julian days begin at noon, hence the half day: 2460374.75 gives whole 2460375.
    const qint64 whole = qint64(std::floor(day + 0.5));
    const QDate date = QDate::fromJulianDay(whole);
    if (!date.isValid() || date == emptyDate)
        return {};
    // The fraction left becomes seconds: 0.25 of a day in the example gives 21600, so 6:00. The
    // modulo keeps a value rounded up to 86400 inside the day.
    const int seconds = int(std::lround((day + 0.5 - double(whole)) * 86400.0)) % 86400;
    return dateTimeText(QDateTime(date, QTime(0, 0).addSecs(seconds), Qt::UTC));
}

double asReal(const Raw &raw)
{
    switch (raw.kind) {
    case Raw::Integer: return double(raw.integer);
    case Raw::Real: return raw.real;
    case Raw::Text: return textToNumber(QString::fromUtf8(raw.text, raw.length));
    case Raw::Null: break;
    }
    // Null, like an unknown kind, reads as 0.
    return 0;
}

} // namespace

Stored encode(const FieldDef &field, const QString &text)
{
    Stored out;
    switch (field.type) {
    case FieldType::Byte:
    case FieldType::Short:
    case FieldType::Integer:
    case FieldType::Long:
        out.kind = Raw::Integer;
        out.integer = integerRange(field.type, leadingInteger(text));
        break;
    case FieldType::Single:
        out.kind = Raw::Real;
        // Passing through float stores the value a single field can hold, so it reads back
        // unchanged.
        out.real = double(float(textToNumber(text)));
        break;
    case FieldType::Double:
        out.kind = Raw::Real;
        out.real = textToNumber(text);
        break;
    case FieldType::Logical:
        out.kind = Raw::Integer;
        // True is stored as -1; decode treats any non-zero value as true.
        out.integer = textToLogical(text) ? -1 : 0;
        break;
    case FieldType::DateTime: {
        QDate date = emptyDate;
        QTime time(0, 0);
        if (const auto parsed = parseDateText(text); parsed && parsed->date().isValid()) {
            date = parsed->date();
            // A date typed without a time is stored at midnight.
            time = parsed->time().isValid() ? parsed->time() : QTime(0, 0);
        }
        out.kind = Raw::Text;
        char buffer[48];
        // Zero-padded fields in exactly the order parseStoredDate reads back.
        const int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", date.year(),
                                    date.month(), date.day(), time.hour(), time.minute(), time.second());
        out.text = QByteArray(buffer, n);
        break;
    }
    case FieldType::Text:
        out.kind = Raw::Text;
        // Width counts bytes in the two-byte encoding of convert.h; memo fields below are never
        // cut.
        out.text = (field.width > 0 ? cutToBytes(text, field.width) : text).toUtf8();
        break;
    case FieldType::Memo:
        out.kind = Raw::Text;
        out.text = text.toUtf8();
        break;
    }
    return out;
}

QString decode(FieldType type, const Raw &raw)
{
    switch (type) {
    case FieldType::Byte:
    case FieldType::Short:
    case FieldType::Integer:
    case FieldType::Long:
        switch (raw.kind) {
        case Raw::Integer: return QString::number(raw.integer);
        // A real in an integer field is cut toward zero by the cast.
        case Raw::Real: return QString::number(qint64(raw.real));
        case Raw::Text: return QString::number(leadingInteger(QString::fromUtf8(raw.text, raw.length)));
        // A missing integer shows as "0", not as an empty text.
        case Raw::Null: return QStringLiteral("0");
        }
        break;
    case FieldType::Single:
        return singleFieldText(float(asReal(raw)));
    case FieldType::Double:
        return numberText(asReal(raw));
    case FieldType::Logical:
        switch (raw.kind) {
        case Raw::Integer: return logicalText(raw.integer != 0);
        case Raw::Real: return logicalText(raw.real != 0);
        case Raw::Text: return logicalText(textToLogical(QString::fromUtf8(raw.text, raw.length)));
        case Raw::Null: return logicalText(false);
        }
        break;
    case FieldType::DateTime:
        switch (raw.kind) {
        case Raw::Text: return dateFromText(raw.text, raw.length);
        case Raw::Real: return dateFromJulian(raw.real);
        case Raw::Integer: return dateFromJulian(double(raw.integer));
        case Raw::Null: return {};
        }
        break;
    case FieldType::Text:
    case FieldType::Memo:
        switch (raw.kind) {
        case Raw::Text: return QString::fromUtf8(raw.text, raw.length);
        case Raw::Integer: return QString::number(raw.integer);
        case Raw::Real: return numberText(raw.real);
        case Raw::Null: return {};
        }
        break;
    }
    return {};
}

bool bind(sqlite3_stmt *stmt, int index, const Stored &value)
{
    switch (value.kind) {
    case Raw::Integer: return sqlite3_bind_int64(stmt, index, value.integer) == SQLITE_OK;
    case Raw::Real: return sqlite3_bind_double(stmt, index, value.real) == SQLITE_OK;
    case Raw::Text:
        return sqlite3_bind_text(stmt, index, value.text.constData(), int(value.text.size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    case Raw::Null: return sqlite3_bind_null(stmt, index) == SQLITE_OK;
    }
    return false;
}

namespace {
struct TypeName {
    FieldType type;
    const char *name;
};
// One table serves both directions; names match exactly and case-sensitively.
constexpr TypeName typeNames[] = {
    {FieldType::Byte, "byte"},         {FieldType::Short, "short"},   {FieldType::Integer, "integer"},
    {FieldType::Long, "long"},         {FieldType::Single, "single"}, {FieldType::Double, "double"},
    {FieldType::Logical, "logical"},   {FieldType::DateTime, "datetime"},
    {FieldType::Text, "text"},         {FieldType::Memo, "memo"},
};
} // namespace

QString typeName(FieldType type)
{
    for (const TypeName &t : typeNames)
        if (t.type == type)
            return QString::fromLatin1(t.name);
    return {};
}

bool typeFromName(const QString &name, FieldType *type)
{
    for (const TypeName &t : typeNames)
        if (name == QLatin1String(t.name)) {
            *type = t.type;
            return true;
        }
    return false;
}

const char *columnType(FieldType type)
{
    switch (type) {
    case FieldType::Byte:
    case FieldType::Short:
    case FieldType::Integer:
    case FieldType::Long:
    case FieldType::Logical:
        // Logical values are stored as integers (-1 or 0).
        return "INTEGER";
    case FieldType::Single:
    case FieldType::Double:
        return "REAL";
    case FieldType::DateTime:
    case FieldType::Text:
    case FieldType::Memo:
        return "TEXT";
    }
    return "";
}

} // namespace kv::fieldcodec
