#pragma once
// Values shared by every window for one program run: the login values, set
// once at login, and the hand-off from a calculation to the production
// documents.
#include <QDateTime>
#include <QString>

namespace kv {

// 1 administrator ("管理员"), 2 a user with rights, 0 a user without.
using RightsLevel = int;

struct LoginSettings {
    QString weightUnit;     // appended to every weight shown or printed
    int decimalPlaces = 0;  // digits of every rounding
    QString operatorName;   // the user who logged in
};

struct CalculationHandoff {
    QString formulaCode;
    QString formulaName;
    QString specificationText;
    QString processText;
    float productionQuantity = 0;
    QString orderDateText;  // year " 年 " month " 月 " day " 日 "
    QString customerName;
    QDateTime supplyDate;
};

struct Session {
    RightsLevel rightsLevel = 0;
    LoginSettings login;
    CalculationHandoff handoff;
    QString sourceFormulaCode; // the code handed to the save-as dialog
    bool loggedIn = false;
};

Session &session();
// Back to the state before login (tests start each case from here).
void resetSession();

} // namespace kv
