// The reference of the start-up benchmark: a bare Qt Widgets program showing
// one window the size of the login window. Its first paint writes "shown" on
// standard output and closes it, as the program does under
// KORVANEL_EXIT_WHEN_SHOWN.
//
//   kvbench-bare-qt [--chinese]
//
// With --chinese the window shows one line of Chinese text in the face the
// program uses: the least any window with Chinese words must pay (the font
// database filled from the system's fonts, the face loaded, its glyphs drawn).
#include "app/startupprobe.h"
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(360, 240);
    window.setWindowTitle(QStringLiteral("bare"));
    if (app.arguments().contains(QStringLiteral("--chinese"))) {
        if (const std::optional<QFont> font = kv::chooseProgramFont())
            QApplication::setFont(*font);
        auto *label = new QLabel(QStringLiteral("用户名  密码  请选择用户并输入密码"), &window);
        label->move(40, 110);
    }
    window.installEventFilter(new kv::ShownProbe(&window));
    window.show();
    return app.exec();
}
