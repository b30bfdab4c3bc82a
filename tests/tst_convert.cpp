// Text forms of numbers, dates and logical values as stored and printed.
#include "platform/core/convert.h"

#include <QtTest>
#include <cmath>

using namespace kv;

// Slots come in pairs: each _data slot fills a table and its partner runs once per row.
// textToNumberOutOfRange and dateTexts stand alone because their checks do not fit a single
// expected value.
class TestConvert : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textToNumber_data();
    void textToNumber();
    void textToNumberOutOfRange();
    void leadingInteger_data();
    void leadingInteger();
    void roundToPlaces_data();
    void roundToPlaces();
    void numberText_data();
    void numberText();
    void singleText_data();
    void singleText();
    void singleFieldText_data();
    void singleFieldText();
    void dateTexts();
    void dateTimeText_data();
    void dateTimeText();
    void parseDateText_data();
    void parseDateText();
    void parseDateTextRefuses_data();
    void parseDateTextRefuses();
    void logical_data();
    void logical();
    void byteLength_data();
    void byteLength();
    void cutToBytes_data();
    void cutToBytes();
};

// The longest numeric prefix is read after leading blanks and tabs, and any trailing text is
// ignored. Full-width digits, signs and points count as ordinary ones. An "e" with no digits after
// it, even following a sign, is dropped and the mantissa kept. A comma or a second point ends the
// number. A blank between the sign and the digits, or any text before them, gives 0.
void TestConvert::textToNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("empty") << QString() << 0.0;
    QTest::newRow("no number") << QStringLiteral("abc") << 0.0;
    QTest::newRow("plain") << QStringLiteral("12.5") << 12.5;
    QTest::newRow("blanks, sign, unit") << QStringLiteral(" \t-3.25kg") << -3.25;
    QTest::newRow("plus") << QStringLiteral("+7") << 7.0;
    QTest::newRow("full-width") << QStringLiteral("１２．５") << 12.5;
    QTest::newRow("full-width minus") << QStringLiteral("－３") << -3.0;
    QTest::newRow("full-width plus") << QStringLiteral("＋1") << 1.0;
    QTest::newRow("exponent") << QStringLiteral("1e3") << 1000.0;
    QTest::newRow("exponent sign") << QStringLiteral("1.5E-2") << 0.015;
    QTest::newRow("three-digit exponent") << QStringLiteral("1e+006") << 1e6;
    QTest::newRow("bare e") << QStringLiteral("2e") << 2.0;
    QTest::newRow("e and sign only") << QStringLiteral("2e+x") << 2.0;
    QTest::newRow("leading point") << QStringLiteral(".5") << 0.5;
    QTest::newRow("trailing point") << QStringLiteral("5.") << 5.0;
    QTest::newRow("sign only") << QStringLiteral("-") << 0.0;
    QTest::newRow("point only") << QStringLiteral(".") << 0.0;
    QTest::newRow("comma ends") << QStringLiteral("1,5") << 1.0;
    QTest::newRow("second point ends") << QStringLiteral("1.2.3") << 1.2;
    QTest::newRow("blank after sign") << QStringLiteral("- 3") << 0.0;
    QTest::newRow("text before") << QStringLiteral("kg 3") << 0.0;
}

void TestConvert::textToNumber()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(kv::textToNumber(text), expected);
}

// Overflow gives infinity, and on the negative side only the sign is checked. Exponents far below
// the smallest double give 0 rather than an error.
void TestConvert::textToNumberOutOfRange()
{
    QVERIFY(std::isinf(kv::textToNumber(QStringLiteral("1e400"))));
    QVERIFY(kv::textToNumber(QStringLiteral("-1e400")) < 0);
    QCOMPARE(kv::textToNumber(QStringLiteral("1e-400")), 0.0);
    QCOMPARE(kv::textToNumber(QStringLiteral("0.00001e-320")), 0.0);
}

// Leading blanks are skipped and one sign is read. Digits stop at the first non-digit, so "3.9"
// gives 3. Values past the range of qint64 clamp to its maximum or minimum instead of wrapping.
void TestConvert::leadingInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("digits then text") << QStringLiteral("42abc") << qint64(42);
    QTest::newRow("blanks and minus") << QStringLiteral("  -17") << qint64(-17);
    QTest::newRow("plus") << QStringLiteral("+5") << qint64(5);
    QTest::newRow("fraction dropped") << QStringLiteral("3.9") << qint64(3);
    QTest::newRow("no number") << QStringLiteral("abc") << qint64(0);
    QTest::newRow("empty") << QString() << qint64(0);
    QTest::newRow("zero padded") << QStringLiteral("000123") << qint64(123);
    QTest::newRow("too large") << QStringLiteral("99999999999999999999") << std::numeric_limits<qint64>::max();
    QTest::newRow("too small") << QStringLiteral("-99999999999999999999") << std::numeric_limits<qint64>::min();
}

void TestConvert::leadingInteger()
{
    QFETCH(QString, text);
    QFETCH(qint64, expected);
    QCOMPARE(kv::leadingInteger(text), expected);
}

// Halves round away from zero even when the binary double lies just below the half. 2.675 and
// 1.005 are stored slightly under their decimal values, yet they still go up. Negative places
// round to tens or hundreds: 1250 at −2 gives 1300, and −15 at −1 gives −20.
void TestConvert::roundToPlaces_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("expected"); // compared as text: exact, not fuzzy
    QTest::newRow("2.675") << 2.675 << 2 << QStringLiteral("2.68");
    QTest::newRow("1.005") << 1.005 << 2 << QStringLiteral("1.01");
    QTest::newRow("12.345") << 12.345 << 2 << QStringLiteral("12.35");
    QTest::newRow("-1.005") << -1.005 << 2 << QStringLiteral("-1.01");
    QTest::newRow("-2.5 none") << -2.5 << 0 << QStringLiteral("-3");
    QTest::newRow("2.5 none") << 2.5 << 0 << QStringLiteral("3");
    QTest::newRow("below half") << 2.4999 << 0 << QStringLiteral("2");
    QTest::newRow("zero") << 0.0 << 2 << QStringLiteral("0");
    QTest::newRow("more places") << 3.14159 << 4 << QStringLiteral("3.1416");
    QTest::newRow("already round") << 1.1 << 2 << QStringLiteral("1.1");
    QTest::newRow("hundreds") << 1250.0 << -2 << QStringLiteral("1300");
    QTest::newRow("hundreds down") << 1234.5 << -2 << QStringLiteral("1200");
    QTest::newRow("tens negative") << -15.0 << -1 << QStringLiteral("-20");
}

void TestConvert::roundToPlaces()
{
    QFETCH(double, value);
    QFETCH(int, places);
    QFETCH(QString, expected);
    QCOMPARE(kv::numberText(kv::roundToPlaces(value, places)), expected);
}

// Up to 13 significant digits are printed plainly, which is why 0.1 + 0.2 shows as 0.3 and 1/3 as
// thirteen threes. A 14-digit integer switches to exponent form. Exponents always have at least
// three digits, as in "e+013" and "e-007".
void TestConvert::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
    QTest::newRow("fraction") << 1.5 << QStringLiteral("1.5");
    QTest::newRow("integer") << 100.0 << QStringLiteral("100");
    QTest::newRow("negative") << -2.5 << QStringLiteral("-2.5");
    QTest::newRow("thirteen digits") << 1.0 / 3.0 << QStringLiteral("0.3333333333333");
    QTest::newRow("widest plain") << 1234567890123.0 << QStringLiteral("1234567890123");
    QTest::newRow("exponent needed") << 12345678901234.0 << QStringLiteral("1.234567890123e+013");
    QTest::newRow("large") << 1e20 << QStringLiteral("1e+020");
    QTest::newRow("small") << 1.5e-7 << QStringLiteral("1.5e-007");
    QTest::newRow("three digits already") << 1e100 << QStringLiteral("1e+100");
    QTest::newRow("sum of tenths") << 0.1 + 0.2 << QStringLiteral("0.3");
}

void TestConvert::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(kv::numberText(value), expected);
}

// Floats print with six significant digits and a three-digit exponent. Exact halves round away
// from zero: 123456.5 gives 123457. 999999.5 carries into a seventh digit and therefore switches
// to 1e+006. 33.3f + 66.7f, summed in single precision, prints as 100.
void TestConvert::singleText_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0.1") << 0.1f << QStringLiteral("0.1");
    QTest::newRow("100/3") << 100.0f / 3.0f << QStringLiteral("33.3333");
    QTest::newRow("one million") << 1e6f << QStringLiteral("1e+006");
    QTest::newRow("zero") << 0.0f << QStringLiteral("0");
    QTest::newRow("negative") << -2.5f << QStringLiteral("-2.5");
    QTest::newRow("exact half rounds up") << 123456.5f << QStringLiteral("123457");
    QTest::newRow("exact half, exponent") << 1234565.0f << QStringLiteral("1.23457e+006");
    QTest::newRow("negative half") << -123456.5f << QStringLiteral("-123457");
    QTest::newRow("carries into next decade") << 999999.5f << QStringLiteral("1e+006");
    QTest::newRow("small") << 1.5e-5f << QStringLiteral("1.5e-005");
    QTest::newRow("sum in single") << 33.3f + 66.7f << QStringLiteral("100");
}

void TestConvert::singleText()
{
    QFETCH(float, value);
    QFETCH(QString, expected);
    QCOMPARE(kv::singleText(value), expected);
}

void TestConvert::singleFieldText_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0.1") << 0.1f << QStringLiteral("0.1");
    QTest::newRow("one million") << 1e6f << QStringLiteral("1e+006");
    // No rounding step: the exact half goes to the even digit as printf does.
    QTest::newRow("exact half") << 123456.5f << QStringLiteral("123456");
    // 16777216 has eight digits, so six significant digits force exponent form, 1.67772e+007.
    QTest::newRow("2^24") << 16777216.0f << QStringLiteral("1.67772e+007");
}

void TestConvert::singleFieldText()
{
    QFETCH(float, value);
    QFETCH(QString, expected);
    QCOMPARE(kv::singleFieldText(value), expected);
}

// Each number is followed by its unit character, with no zero padding of month or day. An invalid
// date gives empty text. The spaced form puts a blank after every number and every unit, including
// a final trailing blank.
void TestConvert::dateTexts()
{
    QCOMPARE(kv::dateText(QDate(2024, 3, 5)), QStringLiteral("2024年3月5日"));
    QCOMPARE(kv::dateText(QDate(2024, 12, 31)), QStringLiteral("2024年12月31日"));
    QCOMPARE(kv::dateText(QDate()), QString());
    QCOMPARE(kv::spacedDateText(QDate(2024, 3, 5)), QStringLiteral("2024 年 3 月 5 日 "));
}

// Time parts are dropped from the end while they are zero, so midnight prints the date alone and
// 8:00 adds only the hour. Once a later part is nonzero, every earlier part is printed even if it
// is zero, as in 0时0分15秒.
void TestConvert::dateTimeText_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("expected");
    QTest::newRow("midnight") << QTime(0, 0) << QStringLiteral("2024年3月5日");
    QTest::newRow("hour") << QTime(8, 0) << QStringLiteral("2024年3月5日8时");
    QTest::newRow("half past eight") << QTime(8, 30) << QStringLiteral("2024年3月5日8时30分");
    QTest::newRow("seconds") << QTime(8, 30, 15) << QStringLiteral("2024年3月5日8时30分15秒");
    QTest::newRow("minutes after midnight") << QTime(0, 30) << QStringLiteral("2024年3月5日0时30分");
    QTest::newRow("seconds only") << QTime(0, 0, 15) << QStringLiteral("2024年3月5日0时0分15秒");
}

void TestConvert::dateTimeText()
{
    QFETCH(QTime, time);
    QFETCH(QString, expected);
    const QDateTime when(QDate(2024, 3, 5), time);
    QCOMPARE(kv::dateTimeText(when), expected);
    // Every form written reads back to the same moment and text.
    const auto parsed = kv::parseDateText(expected);
    QVERIFY(parsed.has_value());
    QCOMPARE(*parsed, when);
    QCOMPARE(kv::dateTimeText(*parsed), expected);
}

// Dates are accepted in the unit form, where leading zeros are allowed, and in dash or slash form.
// Either form may carry a time: units in the first, and hours:minutes with optional seconds after
// a blank in the second. Parts left out are taken as zero.
void TestConvert::parseDateText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    const QDate d(2024, 3, 5);
    QTest::newRow("date") << QStringLiteral("2024年3月5日") << QDateTime(d, QTime(0, 0));
    QTest::newRow("leading zeros") << QStringLiteral("2024年03月05日") << QDateTime(d, QTime(0, 0));
    QTest::newRow("hour") << QStringLiteral("2024年3月5日8时") << QDateTime(d, QTime(8, 0));
    QTest::newRow("minutes") << QStringLiteral("2024年3月5日8时30分") << QDateTime(d, QTime(8, 30));
    QTest::newRow("seconds") << QStringLiteral("2024年3月5日8时30分15秒") << QDateTime(d, QTime(8, 30, 15));
    QTest::newRow("dashes") << QStringLiteral("2024-3-5") << QDateTime(d, QTime(0, 0));
    QTest::newRow("slashes") << QStringLiteral("2024/3/5") << QDateTime(d, QTime(0, 0));
    QTest::newRow("dashes, time") << QStringLiteral("2024-03-05 08:30") << QDateTime(d, QTime(8, 30));
    QTest::newRow("slashes, seconds") << QStringLiteral("2024/3/5 8:30:15") << QDateTime(d, QTime(8, 30, 15));
    QTest::newRow("leap day") << QStringLiteral("2024年2月29日") << QDateTime(QDate(2024, 2, 29), QTime(0, 0));
}

void TestConvert::parseDateText()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const auto parsed = kv::parseDateText(text);
    QVERIFY(parsed.has_value());
    QCOMPARE(*parsed, expected);
}

// Each text must refuse as a whole. Impossible dates or times, a missing day, mixed separators, a
// minute without an hour, and text left over after a valid date all give no value.
void TestConvert::parseDateTextRefuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("words") << QStringLiteral("abc");
    QTest::newRow("number") << QStringLiteral("12.5");
    QTest::newRow("no such day") << QStringLiteral("2023年2月29日");
    QTest::newRow("month 13") << QStringLiteral("2024-13-1");
    QTest::newRow("hour 25") << QStringLiteral("2024年3月5日25时");
    QTest::newRow("missing day") << QStringLiteral("2024-3");
    QTest::newRow("mixed separators") << QStringLiteral("2024-3/5");
    QTest::newRow("minutes without hour") << QStringLiteral("2024年3月5日30分");
    QTest::newRow("trailing text") << QStringLiteral("2024年3月5日 later");
}

void TestConvert::parseDateTextRefuses()
{
    QFETCH(QString, text);
    QVERIFY(!kv::parseDateText(text).has_value());
}

// Words in the first list read as true. Matching is exact, so blanks around a true word, its
// prefix "tr" and longer forms all read false. Rows with false words get a prefixed name, so that
// the empty word still has a readable, distinct row name.
void TestConvert::logical_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    const char *trueWords[] = {"1", "真", "true", "True", "TRUE", "t", "T", "zheng", "ZHEN",
                               "zeng", "Zen", "z", "Z"};
    for (const char *w : trueWords)
        QTest::newRow(w) << QString::fromUtf8(w) << true;
    const char *falseWords[] = {"", "假", "0", "-1", "yes", " true", "true ", "tr", "真的", "zh"};
    for (const char *w : falseWords)
        QTest::newRow(qPrintable(QStringLiteral("false '%1'").arg(QString::fromUtf8(w))))
            << QString::fromUtf8(w) << false;
}

void TestConvert::logical()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(kv::textToLogical(text), expected);
    // Reading the text and printing the result must always give 真 for true and 假 for false,
    // whatever spelling was read.
    QCOMPARE(kv::logicalText(kv::textToLogical(text)), expected ? QStringLiteral("真") : QStringLiteral("假"));
}

// ASCII characters count one byte each and every other character counts two. A surrogate pair
// counts as one character, so the emoji counts 2, not 4.
void TestConvert::byteLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("ascii") << QStringLiteral("abc") << 3;
    QTest::newRow("chinese") << QStringLiteral("配方") << 4;
    QTest::newRow("mixed") << QStringLiteral("a配b") << 4;
    QTest::newRow("full-width digit") << QStringLiteral("１") << 2;
    QTest::newRow("surrogate pair is one character") << QStringLiteral("😀") << 2;
}

void TestConvert::byteLength()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(kv::byteLength(text), expected);
}

// The text is cut to at most width bytes by the same count, and a two-byte character or surrogate
// pair is never split. Example: "配方abc" at width 3 keeps "配" (2 bytes), because adding 方 would
// make 4.
void TestConvert::cutToBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fits") << QStringLiteral("abc") << 10 << QStringLiteral("abc");
    QTest::newRow("exact") << QStringLiteral("配方") << 4 << QStringLiteral("配方");
    QTest::newRow("ascii cut") << QStringLiteral("abcdef") << 4 << QStringLiteral("abcd");
    QTest::newRow("no half character") << QStringLiteral("配方abc") << 3 << QStringLiteral("配");
    QTest::newRow("half at end") << QStringLiteral("a配") << 2 << QStringLiteral("a");
    QTest::newRow("zero width") << QStringLiteral("abc") << 0 << QString();
    QTest::newRow("pair kept whole") << QStringLiteral("a😀b") << 2 << QStringLiteral("a");
    QTest::newRow("pair fits") << QStringLiteral("a😀b") << 3 << QStringLiteral("a😀");
}

void TestConvert::cutToBytes()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, expected);
    const QString cut = kv::cutToBytes(text, width);
    QCOMPARE(cut, expected);
    // Whatever the cut, the result must fit the width by the same byte count.
    QVERIFY(kv::byteLength(cut) <= width);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, since these conversions need no GUI.
QTEST_GUILESS_MAIN(TestConvert)
#include "tst_convert.moc"
