#include "data/session.h"

namespace kv {

Session &session()
{
    static Session s;
    return s;
}

void resetSession()
{
    session() = Session{};
}

} // namespace kv
