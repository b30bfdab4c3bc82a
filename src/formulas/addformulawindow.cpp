/*
 * Sets up the add-formula window: titled "添加配方", 580 by 382, with its close box turned off.
 */
#include "formulas/addformulawindow.h"

namespace kv {

namespace {
Window::Style addFormulaStyle()
{
    Window::Style style = titledStyle(QStringLiteral("添加配方"), true);
    style.closeBox = false; // "返回" closes it
    return style;
}
} // namespace

AddFormulaWindow::AddFormulaWindow(QWidget *owner)
    : Window(QStringLiteral("AddFormulaWindow"), QSize(580, 382), addFormulaStyle(), owner)
{
}

} // namespace kv
