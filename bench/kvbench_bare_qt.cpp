// The reference of the start-up benchmark: a bare Qt Widgets program showing
// one window the size of the login window. Its first paint writes "shown" on
// standard output and closes it, as the program does under
// KORVANEL_EXIT_WHEN_SHOWN.
#include <QApplication>
#include <QEvent>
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
    window.installEventFilter(new ShownProbe(&window));
    window.show();
    return app.exec();
}
