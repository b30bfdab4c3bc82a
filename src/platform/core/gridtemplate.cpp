/*
 * Reads and writes grid templates as JSON and moves them into and out of a data source.
 * writeGridTemplate builds one root object from the cell texts, trimming trailing empty texts from
 * each row, and gets the formats from sheetObject and the print settings from printObject before
 * writing through QSaveFile. readGridTemplate checks the type tag, the version and the sheet
 * limits, pads every row to the column count, and fails the whole template when readSheet or
 * readPrint meets a number beyond what a sheet can hold. captureSheet copies a live data source
 * into a template. DataSource::loadTemplate fills the generic provider from a file with its
 * signals blocked, then emits a single reset.
 */
#include "platform/core/gridtemplate.h"
#include "platform/core/datasource.h"
#include "platform/core/paths.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSignalBlocker>
#include <algorithm>

// File layout (JSON, UTF-8):
//   { "type": "korvanel-grid", "version": 1, "rows": R, "columns": C,
//     "columnNames": [...], "cells": [[row 1 texts], ...],
//     "format": { "defaultRowHeight", "defaultColumnWidth", "defaultFontSize",
//                "background", "rowHeights": [[row, h]], "columnWidths": [[col, w]],
//                "spans": [[row, col, rows, cols]],
//                "cells": [{ "row", "column", "background", "fontSize", "bold",
//                            "alignment", "borders" }] },
//     "print": { the 19 print settings by name } }
// Rows of "cells" may be shorter than C (trailing empty texts are left out).

namespace kv {

namespace {

// The "type" value every file must carry; readGridTemplate rejects a file with any other value,
// even if the rest of it is well formed.
const auto kTypeTag = QStringLiteral("korvanel-grid");
// The version written; reading accepts 1 up to this value, so a missing version (read as 0) or a
// later one fails.
constexpr int kVersion = 1;
// What a sheet can hold. A file beyond these is damaged (or hostile) and
// counts as a template that failed to load: every cell is allocated, and the
// painter adds positions, spans and page numbers in int.
constexpr qint64 kMaxFileBytes = 8 << 20;
constexpr int kMaxRows = 65536;
constexpr int kMaxColumns = 256;
// readGridTemplate multiplies rows by columns in qint64, so the largest sheet, 65536 x 256
// (16777216 cells), cannot overflow; it still exceeds this cap of 1048576 and fails, while 4096
// rows x 256 columns is exactly the cap and loads.
constexpr qint64 kMaxCells = 1 << 20;        // rows x columns
constexpr int kMaxLength = 10000;            // a row height or column width, 1 m in tenths of a mm
constexpr int kMaxFontSize = 2000;
// Also the coarse bound that readPrint applies to every print number before the per-setting
// ranges.
constexpr int kMaxPageNumber = 1000000;
constexpr int kMaxMargin = 10000;
constexpr int kMaxCopies = 999;

// Opaque colours are written as "#rrggbb" and others as "#aarrggbb"; QColor::fromString reads both
// forms back.
QString colorText(const QColor &c)
{
    return c.alpha() == 255 ? c.name(QColor::HexRgb) : c.name(QColor::HexArgb);
}

// Each entry becomes a two-element array [key, value], in ascending key order because QMap
// iterates sorted.
QJsonArray pairs(const QMap<int, int> &map)
{
    QJsonArray a;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        a.append(QJsonArray{it.key(), it.value()});
    return a;
}

// Both ends are inclusive.
bool inRange(qint64 value, qint64 low, qint64 high) { return value >= low && value <= high; }

// Row or column sizes: a number beyond the sheet or a size beyond kMaxLength
// fails the template; malformed pairs are skipped as before.
bool readPairs(const QJsonValue &v, int maxKey, QMap<int, int> *map)
{
    const QJsonArray pairsArray = v.toArray();
    // More pairs than there are positions cannot all be distinct, so the list is rejected before
    // any pair is read.
    if (pairsArray.size() > maxKey)
        return false;
    for (const QJsonValue &p : pairsArray) {
        const QJsonArray a = p.toArray();
        // toInt gives 0 for a non-number, so a pair such as ["a", 5] has key 0 and is skipped
        // rather than failing.
        if (a.size() != 2 || a[0].toInt() < 1 || a[1].toInt() < 0)
            continue;
        // Compared as doubles: [70000, 10] read for rows passes the skip test but 70000 > 65536
        // fails the template.
        if (a[0].toDouble() > maxKey || a[1].toDouble() > kMaxLength)
            return false;
        // A repeated key keeps the value of its last pair.
        map->insert(a[0].toInt(), a[1].toInt());
    }
    return true;
}

// The whole-number print settings by their names in the file, in the
// record's order; the file name is the one text among them.
struct PrintField {
    const char *name;
    // A member pointer lets printObject and readPrint walk the same table, so a setting added here
    // is both written and read.
    int PrintSettings::*member;
};
constexpr PrintField printFields[] = {
    {"paper", &PrintSettings::paper},
    {"orientation", &PrintSettings::orientation},
    {"leftMargin", &PrintSettings::leftMargin},
    {"topMargin", &PrintSettings::topMargin},
    {"rightMargin", &PrintSettings::rightMargin},
    {"bottomMargin", &PrintSettings::bottomMargin},
    {"pageNumberPosition", &PrintSettings::pageNumberPosition},
    {"copies", &PrintSettings::copies},
    {"firstPageNumber", &PrintSettings::firstPageNumber},
    {"printToFile", &PrintSettings::printToFile},
    {"repeatLastRow", &PrintSettings::repeatLastRow},
    {"addGridLines", &PrintSettings::addGridLines},
    {"oddEvenPages", &PrintSettings::oddEvenPages},
    {"rangeKind", &PrintSettings::rangeKind},
    {"rangeFirst", &PrintSettings::rangeFirst},
    {"rangeLast", &PrintSettings::rangeLast},
    {"rowsPerPage", &PrintSettings::rowsPerPage},
    {"zoom", &PrintSettings::zoom},
};

// Writes each whole-number setting under its table name, then fileName as text.
QJsonObject printObject(const PrintSettings &p)
{
    QJsonObject o;
    for (const PrintField &f : printFields)
        o.insert(QLatin1String(f.name), p.*f.member);
    o.insert(QLatin1String("fileName"), p.fileName);
    return o;
}

// Settings absent from the file keep a fresh record's values; a number
// beyond its range fails the template.
bool readPrint(const QJsonObject &o, PrintSettings *out)
{
    // Starts from a default-constructed record, so keys missing from the file keep its values.
    PrintSettings p;
    for (const PrintField &f : printFields) {
        const QJsonValue v = o.value(QLatin1String(f.name));
        // A missing or non-number value leaves the setting at its default instead of failing.
        if (!v.isDouble())
            continue;
        // The coarse ±1000000 bound is tested on the raw number before toInt converts it.
        if (!inRange(qint64(v.toDouble()), -kMaxPageNumber, kMaxPageNumber))
            return false;
        // toInt takes only whole numbers, so a fractional value such as 2.5 is stored as 0.
        p.*f.member = v.toInt();
    }
    // Per-setting ranges: copies 0 to 999, margins ±10000, range bounds and rows per page ±65536,
    // zoom -2 to 1000. Other settings are held only by the coarse bound.
    const bool ok = inRange(p.firstPageNumber, -kMaxPageNumber, kMaxPageNumber) && inRange(p.copies, 0, kMaxCopies)
                    && inRange(p.leftMargin, -kMaxMargin, kMaxMargin) && inRange(p.topMargin, -kMaxMargin, kMaxMargin)
                    && inRange(p.rightMargin, -kMaxMargin, kMaxMargin)
                    && inRange(p.bottomMargin, -kMaxMargin, kMaxMargin) && inRange(p.rangeFirst, -kMaxRows, kMaxRows)
                    && inRange(p.rangeLast, -kMaxRows, kMaxRows) && inRange(p.rowsPerPage, -kMaxRows, kMaxRows)
                    && inRange(p.zoom, -2, 1000);
    p.fileName = o.value(QLatin1String("fileName")).toString();
    *out = p;
    return ok;
}

QJsonObject sheetObject(const SheetFormat &f)
{
    QJsonArray spans;
    for (const CellSpan &s : f.spans)
        spans.append(QJsonArray{s.row, s.column, s.rows, s.columns});

    // Sorted by position so that a saved file does not change between saves.
    QList<quint64> keys = f.cells.keys();
    // Keys carry the row in the high 32 bits and the column in the low 32 bits (as the line below
    // unpacks them), so sorting orders cells by row, then column.
    std::sort(keys.begin(), keys.end());
    QJsonArray cells;
    for (quint64 key : keys) {
        const CellFormat &c = f.cells.value(key);
        // Cells equal to the default format are left out; reading creates entries only for listed
        // cells.
        if (c == CellFormat())
            continue;
        QJsonObject o{{QStringLiteral("row"), int(key >> 32)}, {QStringLiteral("column"), int(quint32(key))}};
        // Only attributes that differ from the default are written; readSheet reads an absent one
        // as 0, false or an invalid colour.
        if (c.background.isValid())
            o.insert(QStringLiteral("background"), colorText(c.background));
        if (c.fontSize)
            o.insert(QStringLiteral("fontSize"), c.fontSize);
        if (c.bold)
            o.insert(QStringLiteral("bold"), true);
        if (c.alignment)
            o.insert(QStringLiteral("alignment"), c.alignment);
        if (c.borders)
            o.insert(QStringLiteral("borders"), c.borders);
        cells.append(o);
    }

    return QJsonObject{
        {QStringLiteral("defaultRowHeight"), f.defaultRowHeight},
        {QStringLiteral("defaultColumnWidth"), f.defaultColumnWidth},
        {QStringLiteral("defaultFontSize"), f.defaultFontSize},
        {QStringLiteral("background"), f.defaultBackground.isValid() ? colorText(f.defaultBackground) : QString()},
        {QStringLiteral("rowHeights"), pairs(f.rowHeights)},
        {QStringLiteral("columnWidths"), pairs(f.columnWidths)},
        {QStringLiteral("spans"), spans},
        {QStringLiteral("cells"), cells},
    };
}

bool readSheet(const QJsonObject &o, SheetFormat *out)
{
    SheetFormat f;
    // A missing or non-number key yields the fallback, the fresh format's value. A value above the
    // limit returns -1, marking failure. Anything else is truncated and raised to at least 1, so 0
    // reads as 1 and 12.7 as 12.
    const auto length = [&](const char *name, int fallback, int high) {
        const double v = o.value(QLatin1String(name)).toDouble(fallback);
        return v > high ? -1 : qMax(1, int(v));
    };
    f.defaultRowHeight = length("defaultRowHeight", f.defaultRowHeight, kMaxLength);
    f.defaultColumnWidth = length("defaultColumnWidth", f.defaultColumnWidth, kMaxLength);
    f.defaultFontSize = length("defaultFontSize", f.defaultFontSize, kMaxFontSize);
    if (f.defaultRowHeight < 0 || f.defaultColumnWidth < 0 || f.defaultFontSize < 0)
        return false;
    // Only a key that is present replaces the default background.
    if (o.contains(QLatin1String("background")))
        f.defaultBackground = QColor::fromString(o.value(QLatin1String("background")).toString());
    if (!readPairs(o.value(QLatin1String("rowHeights")), kMaxRows, &f.rowHeights)
        || !readPairs(o.value(QLatin1String("columnWidths")), kMaxColumns, &f.columnWidths))
        return false;
    const QJsonArray spans = o.value(QLatin1String("spans")).toArray();
    if (spans.size() > kMaxCells)
        return false;
    for (const QJsonValue &v : spans) {
        const QJsonArray a = v.toArray();
        // A span that does not have exactly four numbers is skipped.
        if (a.size() != 4)
            continue;
        // Read wide, so that a span beyond the sheet cannot wrap around.
        const double row = a[0].toDouble(), column = a[1].toDouble(), rows = a[2].toDouble(),
                     columns = a[3].toDouble();
        // A span with any value below 1 is skipped rather than failing the template.
        if (row < 1 || column < 1 || rows < 1 || columns < 1)
            continue;
        // Tests the last covered row and column: row 65530 spanning 10 rows ends at 65539, beyond
        // 65536, and fails the template.
        if (row + rows - 1 > kMaxRows || column + columns - 1 > kMaxColumns)
            return false;
        f.spans.append(CellSpan{int(row), int(column), int(rows), int(columns)});
    }
    const QJsonArray cells = o.value(QLatin1String("cells")).toArray();
    if (cells.size() > kMaxCells)
        return false;
    for (const QJsonValue &v : cells) {
        const QJsonObject c = v.toObject();
        const double wideRow = c.value(QLatin1String("row")).toDouble();
        const double wideColumn = c.value(QLatin1String("column")).toDouble();
        // Checked as doubles before conversion. A position beyond the sheet fails the template;
        // one below 1, including a missing key read as 0, is skipped below.
        if (wideRow > kMaxRows || wideColumn > kMaxColumns)
            return false;
        const int row = int(wideRow);
        const int column = int(wideColumn);
        if (row < 1 || column < 1)
            continue;
        CellFormat &cf = f.cellRef(row, column);
        if (c.contains(QLatin1String("background")))
            cf.background = QColor::fromString(c.value(QLatin1String("background")).toString());
        // A negative font size is stored as 0.
        cf.fontSize = qMax(0, c.value(QLatin1String("fontSize")).toInt());
        cf.bold = c.value(QLatin1String("bold")).toBool();
        cf.alignment = c.value(QLatin1String("alignment")).toInt();
        // Bits outside BorderAll are dropped.
        cf.borders = c.value(QLatin1String("borders")).toInt() & BorderAll;
        // Any failure discards the whole local format, so *out is never left half-filled.
        if (cf.fontSize > kMaxFontSize)
            return false;
    }
    *out = f;
    return true;
}

// Stores the message only when the caller asked for one and always returns false, so callers can
// write return fail(...).
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

// Positions are 1-based. A position outside the sheet, or beyond a short row, gives an empty text
// rather than an index error.
QString GridTemplate::cell(int row, int column) const
{
    if (row < 1 || row > cells.size() || column < 1)
        return {};
    const QStringList &r = cells[row - 1];
    return column <= r.size() ? r[column - 1] : QString();
}

void GridTemplate::setCell(int row, int column, const QString &text)
{
    if (row < 1 || column < 1)
        return;
    // Kept rectangular: every row holds `columns` texts.
    rows = qMax(rows, row);
    // A 3 x 2 sheet given setCell(5, 4) becomes 5 x 4: two rows are added and all five rows are
    // padded to four texts.
    columns = qMax(columns, column);
    if (cells.size() < rows)
        cells.resize(rows);
    for (QStringList &r : cells)
        while (r.size() < columns)
            r.append(QString());
    cells[row - 1][column - 1] = text;
}

bool readGridTemplate(const QString &absPath, GridTemplate *out, QString *error)
{
    QFile file(absPath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("无法打开表格模板 %1：%2").arg(absPath, file.errorString()));
    // Checked before readAll, so a file over 8 MiB is never read into memory.
    if (file.size() > kMaxFileBytes)
        return fail(error, QStringLiteral("%1：表格模板过大").arg(absPath));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    // Also rejects valid JSON whose top level is an array rather than an object.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return fail(error, QStringLiteral("%1 不是表格模板：%2").arg(absPath, parseError.errorString()));
    const QJsonObject root = doc.object();
    if (root.value(QLatin1String("type")).toString() != kTypeTag)
        return fail(error, QStringLiteral("%1 不是表格模板").arg(absPath));
    const int version = root.value(QLatin1String("version")).toInt();
    if (version < 1 || version > kVersion)
        return fail(error, QStringLiteral("%1：不支持的表格模板版本 %2").arg(absPath).arg(version));

    GridTemplate t;
    // A missing or fractional count reads as -1 and fails the check below.
    t.rows = root.value(QLatin1String("rows")).toInt(-1);
    t.columns = root.value(QLatin1String("columns")).toInt(-1);
    if (t.rows < 0 || t.rows > kMaxRows || t.columns < 0 || t.columns > kMaxColumns
        || qint64(t.rows) * t.columns > kMaxCells)
        return fail(error, QStringLiteral("%1：行数或列数无效").arg(absPath));

    const QJsonArray cellRows = root.value(QLatin1String("cells")).toArray();
    // More text rows than rows fails; fewer are padded below with empty rows.
    if (cellRows.size() > t.rows)
        return fail(error, QStringLiteral("%1：单元格的行多于表格的行数").arg(absPath));
    t.cells.resize(t.rows);
    for (int r = 0; r < t.rows; ++r) {
        QStringList &row = t.cells[r];
        if (r < cellRows.size()) {
            const QJsonArray texts = cellRows[r].toArray();
            if (texts.size() > t.columns)
                return fail(error, QStringLiteral("%1：第 %2 行的单元格多于列数").arg(absPath).arg(r + 1));
            for (const QJsonValue &v : texts)
                row.append(v.toString());
        }
        // Pads every row to exactly `columns` texts, the rectangular shape that setCell keeps.
        while (row.size() < t.columns)
            row.append(QString());
    }
    // Column names are neither limited nor padded; a non-string entry becomes an empty name.
    for (const QJsonValue &v : root.value(QLatin1String("columnNames")).toArray())
        t.columnNames.append(v.toString());
    // A missing "format" or "print" object reads as empty, so every setting keeps its default.
    if (!readSheet(root.value(QLatin1String("format")).toObject(), &t.format))
        return fail(error, QStringLiteral("%1：格式超出表格的范围").arg(absPath));
    if (!readPrint(root.value(QLatin1String("print")).toObject(), &t.print))
        return fail(error, QStringLiteral("%1：打印设置超出范围").arg(absPath));
    *out = t;
    return true;
}

bool writeGridTemplate(const QString &absPath, const GridTemplate &sheet, QString *error)
{
    // Negative counts are written as 0.
    const int rows = qMax(0, sheet.rows);
    const int columns = qMax(0, sheet.columns);
    QJsonArray cellRows;
    for (int r = 1; r <= rows; ++r) {
        // Trailing empty texts are trimmed: with 5 columns, ["a", "", "b", "", ""] is written as
        // ["a", "", "b"], and readGridTemplate pads it back.
        int used = columns;
        while (used > 0 && sheet.cell(r, used).isEmpty())
            --used;
        QJsonArray texts;
        for (int c = 1; c <= used; ++c)
            texts.append(sheet.cell(r, c));
        cellRows.append(texts);
    }
    const QJsonObject root{
        {QStringLiteral("type"), kTypeTag},
        {QStringLiteral("version"), kVersion},
        {QStringLiteral("rows"), rows},
        {QStringLiteral("columns"), columns},
        {QStringLiteral("columnNames"), QJsonArray::fromStringList(sheet.columnNames)},
        {QStringLiteral("cells"), cellRows},
        {QStringLiteral("format"), sheetObject(sheet.format)},
        {QStringLiteral("print"), printObject(sheet.print)},
    };

    // QSaveFile: a failed write never leaves a half-written template behind.
    QSaveFile file(absPath);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("无法写入表格模板 %1：%2").arg(absPath, file.errorString()));
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    // A failed write also makes commit fail, and the temporary file is discarded instead of
    // replacing the template.
    if (!file.commit())
        return fail(error, QStringLiteral("无法写入表格模板 %1：%2").arg(absPath, file.errorString()));
    return true;
}

GridTemplate captureSheet(const DataSource &source)
{
    GridTemplate t;
    t.rows = source.rows();
    t.columns = source.columns();
    t.cells.resize(t.rows);
    for (int r = 1; r <= t.rows; ++r)
        for (int c = 1; c <= t.columns; ++c)
            t.cells[r - 1].append(source.cell(r, c));
    for (int c = 1; c <= t.columns; ++c)
        t.columnNames.append(source.provider()->columnName(c));
    // Trailing empty column names are dropped, so the file lists names only up to the last named
    // column.
    while (!t.columnNames.isEmpty() && t.columnNames.constLast().isEmpty())
        t.columnNames.removeLast();
    t.format = source.format();
    t.print = source.printSettings();
    return t;
}

bool DataSource::loadTemplate(const QString &name)
{
    GenericProvider *generic = genericProvider();
    // Only a source with a generic provider takes a template.
    if (!generic)
        return false;
    GridTemplate t;
    // A failed read leaves the source untouched, because nothing has been changed yet.
    if (!readGridTemplate(paths::resolve(name), &t))
        return false;

    // Filled quietly, then announced once: grids reset a single time and see
    // the new formats together with the new texts.
    {
        const QSignalBlocker block(generic);
        generic->clear();
        generic->resize(t.rows, t.columns);
        generic->setColumnNames(t.columnNames);
        for (int r = 1; r <= t.rows; ++r)
            for (int c = 1; c <= t.columns; ++c) {
                const QString text = t.cell(r, c);
                // Empty texts are skipped, since the provider was just cleared.
                if (!text.isEmpty())
                    generic->setCell(r, c, text);
            }
    }
    // Formats and print settings are set before the reset signal, so its handlers see them.
    m_format = t.format;
    m_print = t.print;
    Q_EMIT generic->rowsReset();
    return true;
}

} // namespace kv
