#include "app/login.h"
#include "platform/convert.h"
#include "platform/datasource.h"
#include "platform/password.h"

namespace kv {

namespace {
constexpr int userNameField = 1, userPasswordField = 2, userRightsField = 3;
constexpr int settingsDateField = 2, settingsUnitField = 4, settingsOperatorField = 5, settingsPlacesField = 8;
} // namespace

int findLoginRecord(const DataSource &users, const QString &name, const QString &password)
{
    const int count = users.rows();
    for (int r = 1; r <= count; ++r) {
        if (users.cell(r, userNameField) != name)
            continue;
        if (password::verify(users.cell(r, userPasswordField), password))
            return r;
    }
    return 0;
}

RightsLevel rightsFor(const QString &name, const QString &rightsFlag)
{
    if (name == administratorName())
        return 1;
    return rightsFlag == QStringLiteral("真") ? 2 : 0;
}

void applyLogin(DataSource &settings, const QString &name, const QString &rightsFlag, const QDate &today)
{
    settings.setCell(1, settingsOperatorField, name);
    Session &s = session();
    s.rightsLevel = rightsFor(name, rightsFlag);
    s.login.weightUnit = settings.cell(1, settingsUnitField);
    // Truncated toward zero: "3.9" gives 3 digits, a non-number 0.
    // The value is clamped so a corrupt setting cannot overflow the rounding.
    s.login.decimalPlaces = int(qBound(-15.0, textToNumber(settings.cell(1, settingsPlacesField)), 15.0));
    s.login.operatorName = name;
    const QString todayText = dateText(today);
    if (todayText != settings.cell(1, settingsDateField))
        settings.setCell(1, settingsDateField, todayText);
    s.loggedIn = true;
}

} // namespace kv
