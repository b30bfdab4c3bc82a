#pragma once
// Text, number and date conversions shared by every window. Every stored value
// travels as text; these routines fix the exact text forms that the data
// folder, the printed sheets and the labels rely on.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QUtf8StringView>
#include <optional>

namespace kv {

// Folds full-width digits, point and signs, skips leading blanks, and takes the
// longest leading decimal number (sign, digits, point, exponent). No number: 0.
double textToNumber(const QString &text);
// The same for UTF-8 text as the record file stores it.
double textToNumber(QUtf8StringView text);

// The leading integer of a text (blanks skipped, optional sign, digits); 0 when
// there is none. Used for integer fields and truncating settings.
qint64 leadingInteger(const QString &text);

// Halves away from zero; a negative count rounds to tens, hundreds, ...
double roundToPlaces(double value, int places);

// "%.13g" with an exponent of at least three digits.
QString numberText(double value);
// Six significant digits, halves away from zero, "%.6g", exponent >= 3 digits.
QString singleText(float value);
// "%.6g" without the rounding step: how a single-precision field reads.
QString singleFieldText(float value);

// "%d年%d月%d日".
QString dateText(const QDate &date);
// The date text followed by "%d时%d分%d秒" / "%d时%d分" / "%d时" as the time needs.
QString dateTimeText(const QDateTime &when);
// Year, " 年 ", month, " 月 ", day, " 日 ".
QString spacedDateText(const QDate &date);
// Accepts "2024年3月5日[8时30分[15秒]]" and "2024-3-5[ 8:30[:15]]" (also "/").
// Returns nothing for a text that is no date.
std::optional<QDateTime> parseDateText(const QString &text);

// The logical field's texts: "真" / "假", and the words that mean true.
bool textToLogical(const QString &text);
QString logicalText(bool value);

// Byte length in the data folder's two-byte encoding: every character outside
// ASCII counts two bytes.
int byteLength(const QString &text);
// Cuts a text to at most `width` bytes without splitting a character.
QString cutToBytes(const QString &text, int width);

} // namespace kv
