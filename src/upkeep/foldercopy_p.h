#pragma once
// Internals of the folder copy shared by the copy engine (foldercopy.cpp), the
// folder swap with its recovery (folderswap.cpp) and the removal of old
// folders (folderremoval.cpp).
#include "upkeep/foldercopy.h"
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

namespace kv::foldercopy {

StepHook &stepHook();
// Asks the test seam whether the step may run.
bool step(const QString &what);
QByteArray native(const QString &path);
bool exists(const QString &path);
bool isDirectory(const QString &path);
bool isOwnDirectory(const QString &path);
bool renamePath(const QString &from, const QString &to);
void syncDirectory(const QString &dir);
QString parentOf(const QString &path);

// folderremoval.cpp
bool removeTreeAt(int parentFd, const char *name, const std::function<bool()> &halfway = {});
bool removeTree(const QString &path);
bool removeOld(const QString &old);
// Removes the old folder on a thread of its own (see finishRemovals()).
void startRemoval(const QString &old);

// folderswap.cpp
void keepOldExtras(const QString &target, const QString &old);

// File names matched without regard to case, as the program matches them.
class NameSet {
public:
    NameSet() = default;
    explicit NameSet(const QStringList &names)
    {
        m_names.reserve(names.size());
        for (const QString &n : names)
            m_names.insert(n.toLower(), n);
    }
    // The name as it is spelled in the set; empty when absent.
    QString find(const QString &name) const { return m_names.value(name.toLower()); }
    bool contains(const QString &name) const { return m_names.contains(name.toLower()); }
private:
    QHash<QString, QString> m_names;
};

} // namespace kv::foldercopy
