#pragma once
// The wait cursor while the program works for longer than a moment (a query
// over years of orders, a copy of the data folder, a stock synchronisation),
// put back when the work is done, however it ends. Nothing happens without a
// GUI application (the tools and tests that run the same code without one).
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace kv {

class WaitCursor {
public:
    WaitCursor() : m_set(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (m_set)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor()
    {
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool m_set;
};

} // namespace kv
