#pragma once
#include "platform/gui/window.h"

namespace kv {

class HtmlView;

// Shows the help page "help\系统说明.htm" beside the program.
class HelpWindow : public Window {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *owner = nullptr);
    void showHelpPage();
    HtmlView *browser() const { return m_browser; }

private:
    HtmlView *m_browser;
};

// "file:///" + program folder + "\help\系统说明.htm".
QString helpPageAddress();

} // namespace kv
