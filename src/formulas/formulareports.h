#pragma once
// The four formula reports of the main window: which one the option boxes
// choose, the option rules, the print settings and the filling of each
// template. Widget-free; the handlers read the main window's units into a
// ReportHeader and call these.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

namespace kv {
class DataSource;
}

namespace kv::formulas {

enum class ReportKind { Specification, Process, Cost, Material };

// The four option boxes: 原料, 工艺, 指标, 价格.
struct ReportOptions {
    bool material = true;
    bool process = false;
    bool specification = false;
    bool price = false;
    bool operator==(const ReportOptions &) const = default;
};
enum class ReportOption { Material, Process, Specification, Price };

// The first that holds: 指标, 工艺, 价格, else the material report.
ReportKind chooseReport(const ReportOptions &options);
// The boxes after the user's click on `clicked`; `now` holds the clicked box
// already toggled. Unchecking changes nothing else.
ReportOptions afterClick(ReportOptions now, ReportOption clicked);

// The template file of a report. The technical-standards report loads the file
// named "制备工艺报表.grd" and the process report "技术指标报表.grd", as the
// shipped folder has them.
QString reportTemplate(ReportKind kind);

// On a freshly loaded template: rows per page the whole sheet, landscape,
// fit to the paper width, 8 mm margins; the rest as the template has it.
void applyReportPrintSettings(DataSource &report);

// What the cost and material reports take from the main window.
struct ReportHeader {
    QString title;     // the report name box
    QString code;      // the calculated formula's code
    QString lossText;  // the calculation's loss as typed
    QString quantity;  // the calculated quantity with its unit
    QString totalCost; // the total cost caption
    QDate today;
};

// Text reports: the title is the report name followed by "技术指标" or
// "制备工艺"; the text is field 3 or 4 of the first catalogue record with the
// code, which becomes the catalogue's current record. Without such a record
// the template's own text stays. Returns that record (0 when none).
int fillSpecificationReport(DataSource &sheet, const QString &reportName, DataSource &catalog, const QString &code);
int fillProcessReport(DataSource &sheet, const QString &reportName, DataSource &catalog, const QString &code);

// The material rows the cost and material reports list: the calculation's
// rows and figures, with the columns the masked copy hides (price, material
// code, the last column) as `shown` holds them, the rows the material grid
// holds now (the formula's own file or its masked copy), when those are the
// calculated materials (as many rows, the same names in order); masked
// otherwise. A grid opened on the real file after a calculation made while
// locked thus prints the prices and codes beside the calculated amounts.
QVector<QStringList> reportRows(const QVector<QStringList> &calculated, const QVector<QStringList> &shown);

// Material lists: the header cells, then every material row of the
// calculation (masks included), columns 1 to 10 each. A formula longer than
// the template's lines grows the sheet before its footer; rows per page
// follow the new length.
void fillCostReport(DataSource &sheet, const ReportHeader &header, const QVector<QStringList> &materials);
void fillMaterialReport(DataSource &sheet, const ReportHeader &header, const QVector<QStringList> &materials);

} // namespace kv::formulas
