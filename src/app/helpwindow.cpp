/*
 * Builds the help window, whose browser box loads the help page each time the window is shown, and
 * builds that page's file address from the program folder.
 */
#include "app/helpwindow.h"
#include "platform/core/paths.h"
#include "platform/gui/units.h"
#include <QDir>

namespace kv {

namespace {
Window::Style helpStyle()
{
    Window::Style style = titledStyle(QStringLiteral("帮助"), true);
    style.inTaskbar = false;
    return style;
}
} // namespace

QString helpPageAddress()
{
    QString folder = QDir::toNativeSeparators(paths::programFolder());
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return QStringLiteral("file:///") + folder + QStringLiteral("\\help\\系统说明.htm");
}

HelpWindow::HelpWindow(QWidget *owner)
    : Window(QStringLiteral("HelpWindow"), QSize(580, 382), helpStyle(), owner)
{
    m_browser = place(new HtmlView, "超文本浏览框1", this, 10, 37, 560, 336);
    place(closeBox(), "图形按钮1", this, 552, 4, 21, 21);
    connect(this, &Window::shown, this, &HelpWindow::showHelpPage);
}

void HelpWindow::showHelpPage()
{
    m_browser->setAddress(helpPageAddress());
}

} // namespace kv
