// The calculation buttons of the main window. The arithmetic lives in
// calculations.cpp; here are the messages, the grid's focus step that
// rounds the cells first, and the result: written once into the session's
// CalculationResult, which the result labels display and the production
// documents take on.
#include "data/session.h"
#include "formulas/calculations.h"
#include "formulas/formularows.h"
#include "formulas/gui/workbenchhandlers.h"
#include "platform/core/convert.h"
#include "platform/core/datasource.h"
#include "platform/gui/messagebox.h"
#include "platform/gui/units.h"
#include "platform/gui/window.h"
#include "ui/mainunits.h"
#include <QLabel>
#include <QPushButton>
#include <cmath>

namespace kv {

void FormulaWorkbench::wireCalculations()
{
    connect(u.按钮6, &QAbstractButton::clicked, this, &FormulaWorkbench::convertPartsToShares);
    connect(u.按钮2, &QAbstractButton::clicked, this, &FormulaWorkbench::balanceShares);
    connect(u.按钮10, &QAbstractButton::clicked, this, &FormulaWorkbench::calculateProduction);
}

void FormulaWorkbench::convertPartsToShares()
{
    if (refusedByFault())
        return;
    focusGrid();
    switch (formulas::convertPartsToShares(role.formulaRows)) {
    case formulas::ConvertResult::ZeroParts:
        msg::info(formulas::zeroPartsMessage());
        break;
    case formulas::ConvertResult::OutOfRange:
        msg::info(formulas::outOfRangeMessage());
        break;
    default:
        break;
    }
}

void FormulaWorkbench::balanceShares()
{
    if (refusedByFault())
        return;
    if (!formulas::balanceShares(role.formulaRows, session().login.decimalPlaces))
        msg::info(formulas::outOfRangeMessage());
}

void FormulaWorkbench::calculateProduction()
{
    if (refusedByFault())
        return;
    const float shareSum = formulas::columnSum(role.formulaRows, formulas::Share, false);
    if (!std::isfinite(shareSum)) {
        msg::info(formulas::outOfRangeMessage());
        return;
    }
    if (!formulas::shareSumAccepted(shareSum)) {
        msg::info(formulas::shareSumMessage());
        return;
    }
    const QString chosen = code();
    if (chosen.isEmpty()) {
        msg::info(formulas::noFormulaMessage(), QStringLiteral("错误"));
        return;
    }
    focusGrid();
    CalculationResult result;
    result.done = true;
    result.formulaCode = chosen;
    result.quantityText = role.quantityBox.text();
    result.quantity = float(textToNumber(result.quantityText));
    result.lossText = role.lossBox.text();
    const float loss = float(textToNumber(result.lossText));
    const formulas::ProductionTotals totals = formulas::calculateAmounts(role.formulaRows, result.quantity, loss);
    // The standing calculation, its labels and the file stay as they were.
    if (!totals.inRange) {
        msg::info(formulas::outOfRangeMessage());
        return;
    }
    result.materialCount = totals.count;
    result.cost = totals.cost;
    result.weight = totals.weight;
    result.number = nextCalculationNumber();
    result.rows = formulas::readFormulaRows(role.formulaRows);
    // The calculated formula's texts as its catalogue record holds them now,
    // with what was typed into the information panel stored first: the panel
    // shows whatever record the code list's walk left current. Without a
    // record the texts are empty.
    bind::storeTyped(&role.catalogue);
    const int record = formulas::findCatalogRecord(role.catalogue, chosen);
    result.formulaName = role.catalogue.cell(record, tables::catalogfield::name);
    result.specificationText = role.catalogue.cell(record, tables::catalogfield::specification);
    result.processText = role.catalogue.cell(record, tables::catalogfield::process);
    session().calculation = result;
    showCalculation();
}

void FormulaWorkbench::showCalculation()
{
    const CalculationResult &result = session().calculation;
    if (!result.done) {
        role.resultCode.setText(QStringLiteral("无"));
        for (QLabel *figure : {&role.resultQuantity, &role.resultCount, &role.resultCost, &role.resultWeight})
            figure->setText(QStringLiteral("0"));
        return;
    }
    const LoginSettings &login = session().login;
    role.resultCode.setText(result.formulaCode);
    role.resultQuantity.setText(formulas::quantityCaption(result, login));
    role.resultCount.setText(QString::number(result.materialCount) + QStringLiteral("  条"));
    role.resultCost.setText(formulas::costCaption(result, login));
    role.resultWeight.setText(numberText(roundToPlaces(result.weight, login.decimalPlaces)) + login.weightUnit);
}

} // namespace kv
