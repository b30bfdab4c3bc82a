#pragma once
// The users grid's rules, apart from the grid: what may be written into which
// cell of UserTable, and the provider that keeps stored passwords out of
// sight. Record 1 is the administrator: its name and rights never change, and
// no other record may take its name. A password is 1 to 8 characters (the
// login box's limit, counted as it counts) and is stored only hashed.
#include "data/tables.h"
#include "platform/core/datasource.h"

namespace kv::admin {

constexpr int passwordLimit = 8;

// What the password column shows for a stored password, whatever its form.
inline const QString passwordMask() { return QStringLiteral("********"); }

// Why `text` may not go into (row, column) of the users grid; empty when it may.
QString userEditRefusal(int row, int column, const QString &text);

// UserTable as the users grid sees it: the password column reads as the mask
// (empty for a row without password) and takes typed passwords, which it
// stores hashed; writes that userEditRefusal() refuses change nothing.
class UserProvider : public DatabaseProvider {
    Q_OBJECT
public:
    explicit UserProvider(const QString &fileName, QObject *parent = nullptr);
    QString cell(int row, int column) const override;
    bool setCell(int row, int column, const QString &text) override;
};

} // namespace kv::admin
