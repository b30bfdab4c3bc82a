#pragma once
// Screen size and window placement.
#include <QSize>
class QWidget;

namespace kv::screen {
// The primary screen's size, or the size set for tests.
QSize size();
void setSizeForTests(const QSize &size); // an invalid size restores the real one
// Moves a window, without resizing, to the centre of the screen.
void centre(QWidget *window);
} // namespace kv::screen

namespace kv {
// Places one of the large windows by the screen height: exactly 600 pixels
// high puts it at the top-left corner, taller centres it, lower leaves it.
void fitToScreen(QWidget *window);
} // namespace kv
