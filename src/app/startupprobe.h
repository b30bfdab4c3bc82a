#pragma once
// Two pieces of start-up that the start-up benchmark's bare reference program
// shares with the program, header-only so that it links nothing of ours: the
// face the windows use, and the probe that reports the first window painted.
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <optional>

namespace kv {

// The first of the faces known to carry Chinese that the system has, at the
// size the windows are laid out for; none when there is none of them.
inline std::optional<QFont> chooseProgramFont()
{
    for (const char *family : {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans SC"}) {
        if (QFontDatabase::hasFamily(QString::fromLatin1(family))) {
            QFont font(QString::fromLatin1(family));
            font.setPixelSize(12);
            return font;
        }
    }
    return std::nullopt;
}

// With KORVANEL_EXIT_WHEN_SHOWN set, the watched window's first paint writes
// "shown" on standard output and closes the window.
class ShownProbe : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            auto *window = static_cast<QWidget *>(watched);
            // Runs once the paint is on the screen.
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

} // namespace kv
