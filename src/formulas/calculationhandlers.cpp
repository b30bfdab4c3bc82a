// The calculation buttons of the main window. The arithmetic lives in
// calculations.cpp; here are the messages, the grid's focus step that
// rounds the cells first, and the result labels the production documents
// read.
#include "data/session.h"
#include "formulas/calculations.h"
#include "formulas/formularows.h"
#include "formulas/workbenchhandlers.h"
#include "platform/convert.h"
#include "platform/datasource.h"
#include "platform/messagebox.h"
#include "platform/units.h"
#include "platform/window.h"
#include "ui/mainunits.h"
#include <QLabel>
#include <QPushButton>

namespace kv {

// Each connection is made with this as its context, so the connections end with the workbench.
void FormulaWorkbench::wireCalculations()
{
    connect(u.按钮6, &QAbstractButton::clicked, this, &FormulaWorkbench::convertPartsToShares);
    connect(u.按钮2, &QAbstractButton::clicked, this, &FormulaWorkbench::balanceShares);
    connect(u.按钮10, &QAbstractButton::clicked, this, &FormulaWorkbench::calculateProduction);
}

void FormulaWorkbench::convertPartsToShares()
{
    // The grid's focus step rounds the edited cells first, so the conversion reads the rounded
    // values.
    focusGrid();
    // Only ZeroParts produces a message here.
    if (formulas::convertPartsToShares(*u.数据源3) == formulas::ConvertResult::ZeroParts)
        msg::info(formulas::zeroPartsMessage());
}

void FormulaWorkbench::balanceShares()
{
    // The shares are rounded to the login's decimal places.
    formulas::balanceShares(*u.数据源3, session().login.decimalPlaces);
}

void FormulaWorkbench::calculateProduction()
{
    // The shares of all rows, named or not, must sum to about 100. For example, 100.0 passes,
    // while 100.2 or 99.8 stops the run before anything is written.
    if (!formulas::shareSumAccepted(formulas::columnSum(*u.数据源3, formulas::Share, false))) {
        msg::info(formulas::shareSumMessage());
        return;
    }
    const QString chosen = code();
    if (chosen.isEmpty()) {
        msg::info(formulas::noFormulaMessage(), QStringLiteral("错误"));
        return;
    }
    focusGrid();
    u.标签13->setText(chosen);
    // An empty chosen code stops the run before the grid is touched.
    const float quantity = float(textToNumber(u.编辑框10->text()));
    const float loss = float(textToNumber(u.编辑框7->text()));
    const formulas::ProductionTotals totals = formulas::calculateAmounts(*u.数据源3, quantity, loss);

    const LoginSettings &login = session().login;
    // The quantity label repeats the typed text rather than the parsed number. The cost and weight
    // are rounded to the login's decimal places.
    u.标签18->setText(u.编辑框10->text() + login.weightUnit);
    u.标签19->setText(QString::number(totals.count) + QStringLiteral("  条"));
    u.标签20->setText(numberText(roundToPlaces(totals.cost, login.decimalPlaces)) + QStringLiteral("  元"));
    u.标签21->setText(numberText(roundToPlaces(totals.weight, login.decimalPlaces)) + login.weightUnit);
}

} // namespace kv
