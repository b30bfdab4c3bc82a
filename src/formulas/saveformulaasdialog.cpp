/*
 * Builds the save-as window: framed, sized 294 by 167, closed by Esc, with no close box and its
 * background cleared.
 */
#include "formulas/saveformulaasdialog.h"

namespace kv {

namespace {
Window::Style saveAsStyle()
{
    Window::Style style;
    style.framed = true;
    style.escCloses = true;
    style.closeBox = false;
    style.background.clear();
    return style;
}
} // namespace

SaveFormulaAsDialog::SaveFormulaAsDialog(QWidget *owner)
    : Window(QStringLiteral("SaveFormulaAsDialog"), QSize(294, 167), saveAsStyle(), owner)
{
    setWindowTitle(QStringLiteral("另存配方"));
}

} // namespace kv
