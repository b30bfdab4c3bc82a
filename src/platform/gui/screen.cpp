#include "platform/gui/screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kv::screen {

namespace {
QSize &sizeForTests()
{
    static QSize size;
    return size;
}
} // namespace

QSize size()
{
    if (sizeForTests().isValid())
        return sizeForTests();
    const QScreen *primary = QGuiApplication::primaryScreen();
    return primary ? primary->size() : QSize();
}

void setSizeForTests(const QSize &size)
{
    sizeForTests() = size;
}

void centre(QWidget *window)
{
    if (!window)
        return;
    const QSize screenSize = size();
    if (!screenSize.isValid())
        return;
    // The windows have no system frame, so the widget's own size is the
    // window's size. C++ division drops the remainder as required.
    const QPoint target((screenSize.width() - window->width()) / 2,
                        (screenSize.height() - window->height()) / 2);
    if (window->pos() != target)
        window->move(target);
}

} // namespace kv::screen

namespace kv {

void fitToScreen(QWidget *window)
{
    if (!window)
        return;
    const int height = screen::size().height();
    if (height == 600) {
        screen::centre(window);
        window->move(0, 0);
    }
    // Read again rather than reuse `height`: the screen may have changed meanwhile.
    if (screen::size().height() > 600)
        screen::centre(window);
}

} // namespace kv
