#pragma once
// Helpers for the production-document tests: formulas and settings written
// straight into the data folder, the labels a production calculation leaves
// in the main window, and a recorder that stands in for the print preview.
#include "app/mainwindow.h"
#include "testsupport.h"
#include "data/session.h"
#include "data/tables.h"
#include "platform/core/convert.h"
#include "platform/core/datasource.h"
#include "platform/core/paths.h"
#include "platform/core/recordstore.h"
#include "platform/gui/units.h"
#include "platform/gui/sheetprinter.h"
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <sqlite3.h>
#include <QStandardPaths>
#include <QTest>

namespace kvtest {

struct Material {
    QString name;
    QString share;
    QString code;
};

inline std::shared_ptr<kv::RecordTable> openTable(const QString &name)
{
    return kv::RecordTable::open(kv::paths::resolveDatabase(name));
}

// The disk is full for the table `name`: it may not grow by a page (SQLite's
// max_page_count on the connection every window shares). With `filled`, its
// pages are first filled up with blank records, so that any record that
// grows at all needs a page it cannot have.
inline void fillDisk(const QString &name, bool filled = true)
{
    auto t = openTable(name);
    sqlite3 *db = t->connection();
    sqlite3_stmt *s = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &s, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_step(s), SQLITE_ROW);
    const QByteArray limit = "PRAGMA max_page_count = " + QByteArray::number(sqlite3_column_int(s, 0));
    sqlite3_finalize(s);
    QCOMPARE(sqlite3_exec(db, limit.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    // Blank records, in ever smaller batches, until not one more fits.
    for (int batch = 256; filled && batch > 0;)
        if (!t->appendFilledRecords(QVector<QStringList>(batch)))
            batch /= 2;
}

// A formula file "lib\<code>" with one row per material.
inline void writeFormula(const QString &code, const QVector<Material> &materials)
{
    const QString path = kv::paths::resolveDatabase(kv::tables::formulaFile(code));
    if (!QFile::exists(path))
        kv::RecordTable::create(path, kv::tables::formulaFields());
    auto t = kv::RecordTable::open(path);
    t->removeRecords(1, t->recordCount());
    for (const Material &m : materials) {
        t->appendRecords(1);
        const int r = t->recordCount();
        t->setCell(r, 1, m.name);
        t->setCell(r, 2, QStringLiteral("1"));
        t->setCell(r, 3, m.share);
        t->setCell(r, 5, m.code);
    }
}

// n materials "原料1".. with equal shares.
inline QVector<Material> materials(int n)
{
    QVector<Material> list;
    for (int i = 1; i <= n; ++i)
        list.append({QStringLiteral("原料%1").arg(i), QString::number(100.0 / n, 'g', 6), QStringLiteral("M-%1").arg(i)});
    return list;
}

inline void setCounter(const QString &prefix, const QString &counter)
{
    auto t = openTable(kv::tables::settingsRecord());
    t->setCell(1, 1, prefix);
    t->setCell(1, 3, counter);
}

inline QString storedCounter()
{
    return openTable(kv::tables::settingsRecord())->cell(1, 3);
}

inline void login(int decimalPlaces = 2)
{
    kv::session().login = {QStringLiteral("kg"), decimalPlaces, QStringLiteral("张三")};
}

// What a production calculation of `code` for `quantity` leaves: its result
// (shown in the main window's labels), and the formula's texts in its
// catalogue record (appended when the catalogue has none).
inline void calculated(kv::MainWindow &w, const QString &code, const QString &quantity = QStringLiteral("100"))
{
    kv::MainUnits &u = w.units();
    kv::CalculationResult &result = kv::session().calculation;
    result.done = true;
    result.formulaCode = code;
    result.quantityText = quantity;
    result.quantity = float(kv::textToNumber(quantity));
    u.标签13->setText(code);
    u.标签18->setText(quantity + kv::session().login.weightUnit);
    kv::DataSource &catalog = *u.数据源2;
    int record = 1;
    while (record <= catalog.rows() && catalog.cell(record, 2) != code)
        ++record;
    if (record > catalog.rows()) {
        catalog.appendRows(1);
        record = catalog.rows();
        catalog.setCell(record, 1, QStringLiteral("我的配方"));
        catalog.setCell(record, 2, code);
    }
    catalog.setCell(record, 3, QStringLiteral("粘度 800～1500 mPa·s"));
    catalog.setCell(record, 4, QStringLiteral("低速搅拌后高速分散"));
    catalog.setCell(record, 6, QStringLiteral("内墙乳胶漆"));
    // What the calculation takes with it: the texts and the formula's rows.
    result.number = kv::nextCalculationNumber();
    result.formulaName = catalog.cell(record, 6);
    result.specificationText = catalog.cell(record, 3);
    result.processText = catalog.cell(record, 4);
    result.rows.clear();
    if (auto rows = openTable(kv::tables::formulaFile(code)))
        for (int r = 1; r <= rows->recordCount(); ++r) {
            QStringList row;
            for (int c = 1; c <= kv::tables::formulafield::count; ++c)
                row.append(rows->cell(r, c));
            result.rows.append(row);
        }
}

// Records each preview instead of opening it.
class PreviewRecorder {
public:
    PreviewRecorder()
    {
        kv::setPreviewResponder([this](const kv::DataSource &sheet) {
            ++count;
            lastRows = sheet.rows();
            // Read back from a printer set up as the preview sets up its own.
            QPrinter printer;
            kv::setupPrinter(sheet, &printer);
            jobName = printer.docName();
        });
    }
    ~PreviewRecorder() { kv::setPreviewResponder({}); }
    int count = 0;
    int lastRows = 0;
    QString jobName; // of the last preview
};

// The title of a PDF (its print job's name), or a null string when pdfinfo
// is not installed.
inline QString pdfTitle(const QString &pdf)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (tool.isEmpty())
        return {};
    QProcess p;
    p.start(tool, {pdf});
    p.waitForFinished(30000);
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Title:")))
            return line.mid(6).trimmed();
    return QStringLiteral("");
}

// The text of a PDF, or a null string when pdftotext is not installed.
inline QString pdfText(const QString &pdf)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return {};
    QProcess p;
    p.start(tool, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace kvtest
