#include "platform/core/convert.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace kv {

namespace {

// Full-width digits, point and signs as typed with a Chinese input method.
QChar foldWidth(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0xFF10 && u <= 0xFF19)
        return QChar(char16_t(u'0' + (u - 0xFF10)));
    switch (u) {
    case 0xFF0E: return QLatin1Char('.');
    case 0xFF0B: return QLatin1Char('+');
    case 0xFF0D: return QLatin1Char('-');
    default: return c;
    }
}

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r' || u == u'\v' || u == u'\f';
}

bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// printf writes at least two exponent digits; the stored texts carry three.
std::string widenExponent(std::string s)
{
    const auto e = s.find_first_of("eE");
    if (e == std::string::npos)
        return s;
    std::size_t digits = e + 1;
    if (digits < s.size() && (s[digits] == '+' || s[digits] == '-'))
        ++digits;
    const std::size_t count = s.size() - digits;
    if (count < 3)
        s.insert(digits, 3 - count, '0');
    return s;
}

// "%.<precision>g" in the C locale whatever the process locale is.
QString formatG(double value, int precision)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
    return QString::fromLatin1(widenExponent(std::string(buf, res.ptr)));
}

// Whether a literal that does not fit a double is too large (rather than too
// small): the decimal exponent of its leading digit is positive.
bool literalTooLarge(const std::string &lit)
{
    std::size_t i = 0;
    if (i < lit.size() && lit[i] == '-')
        ++i;
    bool seenPoint = false, seenNonZero = false;
    long long intDigits = 0, leadingFractionZeros = 0;
    for (; i < lit.size() && lit[i] != 'e' && lit[i] != 'E'; ++i) {
        const char c = lit[i];
        if (c == '.') { seenPoint = true; continue; }
        if (!seenPoint) {
            if (seenNonZero || c != '0') { seenNonZero = true; ++intDigits; }
        } else if (!seenNonZero) {
            if (c == '0') ++leadingFractionZeros;
            else seenNonZero = true;
        }
    }
    const long long lead = intDigits > 0 ? intDigits - 1 : -(leadingFractionZeros + 1);
    long long exp = 0;
    if (i < lit.size()) {
        // the exponent digits may themselves be many; saturate
        ++i;
        bool neg = false;
        if (i < lit.size() && (lit[i] == '+' || lit[i] == '-')) { neg = lit[i] == '-'; ++i; }
        for (; i < lit.size(); ++i) {
            if (exp < 1000000) exp = exp * 10 + (lit[i] - '0');
        }
        if (neg) exp = -exp;
    }
    return lead + exp > 0;
}

} // namespace

namespace {

// The number of a literal gathered by textToNumber: optional '-', digits with
// at most one point, an optional exponent.
double literalToNumber(const std::string &lit)
{
    // from_chars ignores the process locale (which may use a decimal comma);
    // it takes no leading '+', so none was kept.
    double value = 0.0;
    const auto res = std::from_chars(lit.data(), lit.data() + lit.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
        const bool negative = lit.front() == '-';
        if (literalTooLarge(lit))
            return negative ? -HUGE_VAL : HUGE_VAL;
        return negative ? -0.0 : 0.0;
    }
    if (res.ec != std::errc())
        return 0.0;
    return value;
}

// The leading number of folded text; at(i) gives character i as char16_t.
template <class At>
double leadingNumber(qsizetype n, At at)
{
    auto blank = [](char16_t u) { return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r' || u == u'\v' || u == u'\f'; };
    auto digit = [](char16_t u) { return u >= u'0' && u <= u'9'; };
    qsizetype i = 0;
    while (i < n && blank(at(i)))
        ++i;

    std::string lit;
    if (i < n && (at(i) == u'+' || at(i) == u'-')) {
        if (at(i) == u'-')
            lit.push_back('-');
        ++i;
    }
    int mantissaDigits = 0;
    while (i < n && digit(at(i))) { lit.push_back(char(at(i))); ++i; ++mantissaDigits; }
    if (i < n && at(i) == u'.') {
        lit.push_back('.');
        ++i;
        while (i < n && digit(at(i))) { lit.push_back(char(at(i))); ++i; ++mantissaDigits; }
    }
    if (mantissaDigits == 0)
        return 0.0;
    // The exponent counts only when digits follow it: "5e" is 5.
    if (i < n && (at(i) == u'e' || at(i) == u'E')) {
        qsizetype j = i + 1;
        std::string exp = "e";
        if (j < n && (at(j) == u'+' || at(j) == u'-')) { exp.push_back(char(at(j))); ++j; }
        if (j < n && digit(at(j))) {
            while (j < n && digit(at(j))) { exp.push_back(char(at(j))); ++j; }
            lit += exp;
        }
    }
    return literalToNumber(lit);
}

} // namespace

double textToNumber(const QString &text)
{
    return leadingNumber(text.size(), [&text](qsizetype i) { return foldWidth(text[i]).unicode(); });
}

double textToNumber(QUtf8StringView text)
{
    // Full-width forms are never ASCII: plain bytes need no folding.
    for (const char c : text)
        if (uchar(c) >= 0x80)
            return textToNumber(text.toString());
    const char *p = text.data();
    return leadingNumber(text.size(), [p](qsizetype i) { return char16_t(uchar(p[i])); });
}

qint64 leadingInteger(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Accumulate negatively so that the most negative value fits; saturate.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    qint64 acc = 0;
    bool saturated = false;
    for (; i < n && isDigit(text[i]); ++i) {
        const int d = text[i].unicode() - u'0';
        if (saturated)
            continue;
        if (acc < (lowest + d) / 10) {
            saturated = true;
            acc = lowest;
        } else {
            acc = acc * 10 - d;
        }
    }
    if (negative)
        return acc;
    if (acc == lowest)
        return std::numeric_limits<qint64>::max();
    return -acc;
}

double roundToPlaces(double value, int places)
{
    if (value == 0.0 || !std::isfinite(value))
        return value;
    // Scaling by a whole power of ten (multiply or divide) keeps 2.675 * 100
    // as close to 267.5 as a double allows; the 1e-12 nudge then carries the
    // decimal halves that binary cannot hold exactly over the line.
    const double power = std::pow(10.0, std::abs(places));
    const double magnitude = std::fabs(value);
    const double scaled = places >= 0 ? magnitude * power : magnitude / power;
    if (!std::isfinite(scaled))
        return value;
    const double nudged = scaled + 1e-12;
    double whole = std::floor(nudged);
    if (nudged - whole >= 0.5)
        whole += 1.0;
    const double back = places >= 0 ? whole / power : whole * power;
    return value < 0 ? -back : back;
}

QString numberText(double value)
{
    return formatG(value, 13);
}

QString singleText(float value)
{
    const double magnitude = std::fabs(double(value));
    if (magnitude == 0.0)
        return QStringLiteral("0");
    if (!std::isfinite(magnitude))
        return formatG(double(value), 6);

    // Decimal exponent of the leading digit; log10 can be one off at the
    // edges of a decade, so check it against the powers themselves.
    int exponent = int(std::floor(std::log10(magnitude)));
    if (magnitude >= std::pow(10.0, exponent + 1))
        ++exponent;
    else if (magnitude < std::pow(10.0, exponent))
        --exponent;

    const int shift = 5 - exponent; // brings six significant digits before the point
    const double power = std::pow(10.0, std::abs(shift));
    const double scaled = shift >= 0 ? magnitude * power : magnitude / power;
    double whole = std::floor(scaled);
    if (scaled - whole >= 0.5)
        whole += 1.0;
    const double rounded = shift >= 0 ? whole / power : whole * power;
    return formatG(value < 0 ? -rounded : rounded, 6);
}

QString singleFieldText(float value)
{
    return formatG(double(value), 6);
}

QString dateText(const QDate &date)
{
    if (!date.isValid())
        return {};
    return QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

QString dateTimeText(const QDateTime &when)
{
    if (!when.isValid() || !when.date().isValid())
        return {};
    QString text = dateText(when.date());
    const QTime t = when.time();
    if (t.second() != 0)
        text += QStringLiteral("%1时%2分%3秒").arg(t.hour()).arg(t.minute()).arg(t.second());
    else if (t.minute() != 0)
        text += QStringLiteral("%1时%2分").arg(t.hour()).arg(t.minute());
    else if (t.hour() != 0)
        text += QStringLiteral("%1时").arg(t.hour());
    return text;
}

QString spacedDateText(const QDate &date)
{
    if (!date.isValid())
        return {};
    return QStringLiteral("%1 年 %2 月 %3 日 ").arg(date.year()).arg(date.month()).arg(date.day());
}

std::optional<QDateTime> parseDateText(const QString &text)
{
    static const QRegularExpression chinese(QStringLiteral(
        "^\\s*(\\d{1,4})年(\\d{1,2})月(\\d{1,2})日"
        "(?:\\s*(\\d{1,2})时(?:(\\d{1,2})分(?:(\\d{1,2})秒)?)?)?\\s*$"));
    static const QRegularExpression separated(QStringLiteral(
        "^\\s*(\\d{1,4})([-/])(\\d{1,2})\\2(\\d{1,2})"
        "(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?\\s*$"));

    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    auto number = [](const QRegularExpressionMatch &m, int group) {
        return m.hasCaptured(group) ? m.captured(group).toInt() : 0;
    };
    if (const auto m = chinese.match(text); m.hasMatch()) {
        y = number(m, 1); mo = number(m, 2); d = number(m, 3);
        h = number(m, 4); mi = number(m, 5); s = number(m, 6);
    } else if (const auto m2 = separated.match(text); m2.hasMatch()) {
        y = number(m2, 1); mo = number(m2, 3); d = number(m2, 4);
        h = number(m2, 5); mi = number(m2, 6); s = number(m2, 7);
    } else {
        return std::nullopt;
    }

    const QDate date(y, mo, d);
    const QTime time(h, mi, s);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

bool textToLogical(const QString &text)
{
    static const QString trueWords[] = {
        QStringLiteral("1"),     QStringLiteral("真"),    QStringLiteral("true"),
        QStringLiteral("t"),     QStringLiteral("zheng"), QStringLiteral("zhen"),
        QStringLiteral("zeng"),  QStringLiteral("zen"),   QStringLiteral("z"),
    };
    for (const QString &word : trueWords) {
        if (text.compare(word, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString logicalText(bool value)
{
    return value ? QStringLiteral("真") : QStringLiteral("假");
}

namespace {
// Bytes of the character starting at i and how many QChars it spans: a
// surrogate pair is one character.
std::pair<int, int> characterAt(const QString &text, qsizetype i)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return {2, 2};
    return {c.unicode() < 0x80 ? 1 : 2, 1};
}
} // namespace

int byteLength(const QString &text)
{
    int bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        const auto [b, span] = characterAt(text, i);
        bytes += b;
        i += span;
    }
    return bytes;
}

QString cutToBytes(const QString &text, int width)
{
    int bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const auto [b, span] = characterAt(text, i);
        if (bytes + b > width)
            break;
        bytes += b;
        i += span;
    }
    return text.left(i);
}

} // namespace kv
