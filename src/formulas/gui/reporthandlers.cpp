/*
 * Connects the main window's report button and four report option boxes to handlers, and builds a
 * print preview of one report of the session's finished calculation. A click on an option box
 * reads all four boxes into a ReportOptions, lets formulas::afterClick decide the new set from it
 * and the clicked option, and writes that set back. Printing reads the same boxes, lets
 * chooseReport pick one of four report kinds, loads that kind's template into the report sheet,
 * fills it and previews it. Printing needs a finished calculation; without one it shows a message
 * and loads nothing.
 */
#include "formulas/gui/reporthandlers.h"
#include "data/session.h"
#include "data/tables.h"
#include "formulas/calculations.h"
#include "formulas/formulareports.h"
#include "formulas/formularows.h"
#include "platform/core/datasource.h"
#include "platform/gui/messagebox.h"
#include "platform/gui/sheetprinter.h"
#include "platform/gui/units.h"
#include "platform/gui/window.h"
#include "ui/mainunits.h"
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace kv {

namespace {

using formulas::ReportKind;
using formulas::ReportOption;
using formulas::ReportOptions;

// The values are listed in ReportOptions' member order (material, process, specification, price),
// the same fields showOptions writes back.
ReportOptions optionsShown(const MainRoles &role)
{
    return {role.materialOption.isChecked(), role.processOption.isChecked(), role.specificationOption.isChecked(),
            role.priceOption.isChecked()};
}

// Sets the boxes without raising their clicked handlers: a box a handler
// changes runs no other handler.
void showOptions(const MainRoles &role, const ReportOptions &options)
{
    role.materialOption.setChecked(options.material);
    role.processOption.setChecked(options.process);
    role.specificationOption.setChecked(options.specification);
    role.priceOption.setChecked(options.price);
}

void optionClicked(MainUnits &u, ReportOption clicked)
{
    const MainRoles role(u);
    // Qt emits clicked after it has flipped the box, so the state afterClick receives already
    // holds the user's new choice for the clicked option.
    showOptions(role, formulas::afterClick(optionsShown(role), clicked));
}

} // namespace

void attachFormulaReports(Window *window, MainUnits &units)
{
    // The lambdas keep a pointer to the units, so the units must outlive the window; passing the
    // window as context removes each connection when the window is destroyed.
    MainUnits *u = &units;
    // clicked, not toggled: only the user's click runs a handler.
    QObject::connect(u->按钮1, &QAbstractButton::clicked, window, [window, u] { printFormulaReport(window, *u); });
    QObject::connect(u->选择框4, &QAbstractButton::clicked, window, [u] { chooseMaterialOption(*u); });
    QObject::connect(u->选择框5, &QAbstractButton::clicked, window, [u] { chooseSpecificationOption(*u); });
    QObject::connect(u->选择框6, &QAbstractButton::clicked, window, [u] { chooseProcessOption(*u); });
    QObject::connect(u->选择框7, &QAbstractButton::clicked, window, [u] { choosePriceOption(*u); });
}

void printFormulaReport(Window *window, MainUnits &u)
{
    const CalculationResult &calculation = session().calculation;
    // Without a finished calculation there is nothing to report, so no template is loaded.
    if (!calculation.done) {
        msg::info(QStringLiteral("还未进行计算！"), QStringLiteral("错误"));
        return;
    }
    const MainRoles role(u);
    // The kind comes from the option boxes at the moment of printing, not from how the calculation
    // was made.
    const ReportKind kind = formulas::chooseReport(optionsShown(role));
    DataSource &report = role.reportSheet;
    if (!report.loadTemplate(formulas::reportTemplate(kind))) {
        msg::info(QStringLiteral("找不到表格模板!"), QStringLiteral("错误"));
        return;
    }
    formulas::applyReportPrintSettings(report);

    // The code, quantity, loss and rows of the calculation, not the boxes
    // and the grid: opening the code list empties the code box, the other
    // two may be typed over, and the grid may show another file (unlocked,
    // masked) while the calculation still stands. Only the masked columns
    // follow the grid, so that unlocking shows the real prices and codes.
    const QString &code = calculation.formulaCode;
    const QString reportName = role.reportNameBox.text();
    switch (kind) {
    case ReportKind::Specification:
        formulas::fillSpecificationReport(report, reportName, role.catalogue, code);
        break;
    case ReportKind::Process:
        formulas::fillProcessReport(report, reportName, role.catalogue, code);
        break;
    case ReportKind::Cost:
    case ReportKind::Material: {
        const LoginSettings &login = session().login;
        const formulas::ReportHeader header{reportName, code, calculation.lossText,
                                            formulas::quantityCaption(calculation, login),
                                            formulas::costCaption(calculation, login), QDate::currentDate()};
        // An empty file name, including a grid with no provider, never counts as the calculated
        // formula.
        const DatabaseProvider *grid = role.formulaRows.databaseProvider();
        const QString shownFile = grid ? grid->fileName() : QString();
        const bool calculatedFormula = !shownFile.isEmpty()
                                       && (shownFile == formulas::formulaGridFile(code)
                                           || shownFile == tables::maskedFormulaCopy());
        // Grid rows are read only while the grid shows this code's own file or the masked copy; if
        // it shows another formula's file, an empty FormulaRows goes in, so the grid adds nothing
        // to the report.
        const CalculatedRows rows = formulas::reportRows(
            calculation.rows, calculatedFormula ? formulas::readFormulaRows(role.formulaRows) : formulas::FormulaRows());
        if (kind == ReportKind::Cost)
            formulas::fillCostReport(report, header, rows);
        else
            formulas::fillMaterialReport(report, header, rows);
        break;
    }
    }
    role.reportGrid.applyFormat();
    // Name "  A " and code "F1" give the job name "A F1"; an empty name gives " F1", which is
    // trimmed to "F1".
    report.printSettings().jobName = QStringList{reportName.trimmed(), code}.join(QLatin1Char(' ')).trimmed();
    printPreview(report, window);
}

void chooseMaterialOption(MainUnits &u)
{
    optionClicked(u, ReportOption::Material);
}

void chooseSpecificationOption(MainUnits &u)
{
    optionClicked(u, ReportOption::Specification);
}

void chooseProcessOption(MainUnits &u)
{
    optionClicked(u, ReportOption::Process);
}

void choosePriceOption(MainUnits &u)
{
    optionClicked(u, ReportOption::Price);
}

} // namespace kv
