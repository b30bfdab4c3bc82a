#pragma once
// The login check, kept apart from the login window so it can be tested on
// the tables alone.
#include "data/session.h"
#include "data/tables.h"

namespace kv {

class DataSource;

using tables::administratorName;

// The first record (from 1, in record order) whose name equals `name` and
// whose password verifies against `password`; 0 when none does. Texts are
// compared exactly: case-sensitive, untrimmed. An empty name and an empty
// stored password match nothing.
int findLoginRecord(const DataSource &users, const QString &name, const QString &password);

// Replaces a clear-text password from older data by its hash, once the user
// has logged in with it.
void upgradeClearPassword(DataSource &users, int record, const QString &typed);

// The rights of a user by name and rights-flag text.
RightsLevel rightsFor(const QString &name, const QString &rightsFlag);

// Records a successful login: operator and (when it changed) today's date in
// the settings record, the rights and the login settings in the session.
void applyLogin(DataSource &settings, const QString &name, const QString &rightsFlag, const QDate &today);

} // namespace kv
