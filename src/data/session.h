#pragma once
// Values shared by every window for one program run: the login values, set
// once at login, the last production calculation, and the hand-off from it to
// the production documents.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

namespace kv {

// What the logged-in user may do. The values are those the tests and the
// login have always used: 1 the administrator ("管理员"), 2 a user with
// rights, 0 a user without.
enum class RightsLevel { None = 0, Administrator = 1, WithRights = 2 };

// Only the administrator manages users, settings and deletes orders.
inline bool isAdministrator(RightsLevel level) { return level == RightsLevel::Administrator; }
// The administrator and users with rights change master data and unlock formulas.
inline bool hasRights(RightsLevel level) { return level != RightsLevel::None; }

struct LoginSettings {
    QString weightUnit;     // appended to every weight shown or printed
    int decimalPlaces = 0;  // digits of every rounding
    QString operatorName;   // the user who logged in
};

// The rows of a formula as a calculation saw them: columns 1 to 10 of each row.
using CalculatedRows = QVector<QStringList>;

// The result of the production calculation, written once by the calculation
// and cleared when the formula view resets. The main window's result labels
// only display it; the production documents and the reports take it from
// here, texts and rows included, so a later edit, unlock or delete cannot
// mix into a sheet that shows this calculation.
struct CalculationResult {
    bool done = false;        // false: no calculation stands
    int number = 0;           // each calculation of the run has a new one
    QString formulaCode;      // the formula calculated
    QString formulaName;      // its catalogue texts when it was calculated
    QString specificationText;
    QString processText;
    CalculatedRows rows;      // its rows, with the amounts just written
    float quantity = 0;       // the production quantity
    QString quantityText;     // the quantity as typed
    QString lossText;         // the loss percentage as typed
    int materialCount = 0;    // named rows
    float cost = 0;
    float weight = 0;
};

// What the production documents are filled from. The formula part (code,
// texts, quantity, order date) is written by one hand-off step when a
// document opens; the customer and supply date are the production choices.
struct CalculationHandoff {
    QString formulaCode;
    QString formulaName;
    QString specificationText;
    QString processText;
    float productionQuantity = 0;
    QString orderDateText;  // year " 年 " month " 月 " day " 日 "
    QString customerName;
    QDateTime supplyDate;
    int calculationNumber = 0; // the calculation the formula part comes from
    CalculatedRows rows;       // its rows, which the order lists
};

struct Session {
    RightsLevel rightsLevel = RightsLevel::None;
    LoginSettings login;
    CalculationResult calculation;
    CalculationHandoff handoff;
    QString sourceFormulaCode; // the code handed to the save-as dialog
    bool loggedIn = false;
};

Session &session();
// Back to the state before login (tests start each case from here).
void resetSession();
// Drops the calculation and empties the hand-off (the supply date becomes
// today at midnight), as choosing another formula or category does.
void resetCalculation();
// A number no earlier calculation of this run carries.
int nextCalculationNumber();

} // namespace kv
