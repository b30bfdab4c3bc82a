#include "app/login.h"
#include "data/tables.h"
#include "platform/core/convert.h"
#include "platform/core/datasource.h"
#include "platform/core/password.h"

namespace kv {

int findLoginRecord(const DataSource &users, const QString &name, const QString &password)
{
    // A user row whose name or password was never typed (a row just added in
    // the settings) opens nothing.
    if (name.isEmpty())
        return 0;
    const int count = users.rows();
    for (int r = 1; r <= count; ++r) {
        if (users.cell(r, tables::userfield::name) != name)
            continue;
        const QString stored = users.cell(r, tables::userfield::passwordHash);
        if (!stored.isEmpty() && password::verify(stored, password))
            return r;
    }
    return 0;
}

void upgradeClearPassword(DataSource &users, int record, const QString &typed)
{
    if (record < 1 || password::isHashed(users.cell(record, tables::userfield::passwordHash)))
        return;
    users.setCell(record, tables::userfield::passwordHash, password::hash(typed));
}

RightsLevel rightsFor(const QString &name, const QString &rightsFlag)
{
    if (name == administratorName())
        return RightsLevel::Administrator;
    return rightsFlag == QStringLiteral("真") ? RightsLevel::WithRights : RightsLevel::None;
}

void applyLogin(DataSource &settings, const QString &name, const QString &rightsFlag, const QDate &today)
{
    settings.setCell(1, tables::settingsfield::operatorName, name);
    Session &s = session();
    s.rightsLevel = rightsFor(name, rightsFlag);
    s.login.weightUnit = settings.cell(1, tables::settingsfield::weightUnit);
    // Truncated toward zero: "3.9" gives 3 digits, a non-number 0.
    // The value is clamped so a corrupt setting cannot overflow the rounding.
    s.login.decimalPlaces = int(qBound(-15.0, textToNumber(settings.cell(1, tables::settingsfield::decimalPlaces)), 15.0));
    s.login.operatorName = name;
    const QString todayText = dateText(today);
    if (todayText != settings.cell(1, tables::settingsfield::date))
        settings.setCell(1, tables::settingsfield::date, todayText);
    s.loggedIn = true;
}

} // namespace kv
