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
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {
class ShownProbe : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            auto *window = static_cast<QWidget *>(watched);
            QTimer::singleShot(0, window, [window] {
                std::fputs("shown\n", stdout);
                std::fflush(stdout);
                window->close();
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(360, 240);
    window.setWindowTitle(QStringLiteral("bare"));
    if (app.arguments().contains(QStringLiteral("--chinese"))) {
        for (const char *family : {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans SC"}) {
            if (QFontDatabase::hasFamily(QString::fromLatin1(family))) {
                QFont font(QString::fromLatin1(family));
                font.setPixelSize(12);
                QApplication::setFont(font);
                break;
            }
        }
        auto *label = new QLabel(QStringLiteral("用户名  密码  请选择用户并输入密码"), &window);
        label->move(40, 110);
    }
    window.installEventFilter(new ShownProbe(&window));
    window.show();
    return app.exec();
}
