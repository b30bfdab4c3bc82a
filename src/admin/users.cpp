/*
 * Keeps the users grid's rules: userEditRefusal gives the reason a text may not go into a cell,
 * and UserProvider checks it before each write, stores typed passwords hashed and reads any stored
 * password back as the mask.
 */
#include "admin/users.h"
#include "data/tables.h"
#include "platform/core/password.h"

namespace kv::admin {

QString userEditRefusal(int row, int column, const QString &text)
{
    // Record 1's name and rights are refused whatever the text, but its password column still goes
    // through the checks below.
    if (row == 1 && (column == tables::userfield::name || column == tables::userfield::rights))
        return QStringLiteral("管理员的用户名和权限不能修改！");
    if (column == tables::userfield::name && row != 1 && text == tables::administratorName())
        return QStringLiteral("用户名“管理员”只属于管理员！");
    if (column == tables::userfield::passwordHash) {
        if (text.isEmpty())
            return QStringLiteral("密码不能为空！");
        if (text.size() > passwordLimit)
            return QStringLiteral("密码最多8个字符！");
    }
    return {};
}

UserProvider::UserProvider(const QString &fileName, QObject *parent) : DatabaseProvider(fileName, parent) {}

QString UserProvider::cell(int row, int column) const
{
    const QString stored = DatabaseProvider::cell(row, column);
    // An empty stored password reads as empty, not masked, so a row without a password stays
    // visible as such.
    if (column != tables::userfield::passwordHash || stored.isEmpty())
        return stored;
    return passwordMask();
}

bool UserProvider::setCell(int row, int column, const QString &text)
{
    if (row < 1 || row > rowCount() || !userEditRefusal(row, column, text).isEmpty())
        return false;
    if (column == tables::userfield::passwordHash)
        return DatabaseProvider::setCell(row, column, password::hash(text));
    return DatabaseProvider::setCell(row, column, text);
}

} // namespace kv::admin
