#include "platform/core/paths.h"
#include "platform/core/recordstore.h"
#include <vector>

// The stand-alone database commands work on the most recently opened
// database; closing it makes the one opened before it current again.

namespace kv::db {

namespace {
std::vector<std::shared_ptr<RecordTable>> &opened()
{
    static std::vector<std::shared_ptr<RecordTable>> tables;
    return tables;
}
} // namespace

bool open(const QString &name)
{
    std::shared_ptr<RecordTable> t = RecordTable::open(paths::resolveDatabase(name));
    if (!t)
        return false;
    auto &tables = opened();
    std::erase(tables, t);
    tables.push_back(std::move(t));
    return true;
}

void close()
{
    if (!opened().empty())
        opened().pop_back();
}

void closeAll() { opened().clear(); }

bool createLikeOpen(const QString &name)
{
    RecordTable *t = current();
    return t && t->createLike(paths::resolveDatabase(name));
}

void eraseAll()
{
    if (RecordTable *t = current())
        t->eraseAll();
}

RecordTable *current() { return opened().empty() ? nullptr : opened().back().get(); }

} // namespace kv::db
