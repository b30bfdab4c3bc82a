// Start-up: from starting the real program (korvanel) to its login window
// being shown, beside a bare Qt Widgets program (kvbench-bare-qt) showing one
// window of the same size, both measured the same way in the same run.
//
//   bench_startup [--runs N]
//
// Both run as child processes under KORVANEL_EXIT_WHEN_SHOWN: at the first
// paint of the window each writes "shown" and closes it; the time is taken
// from just before the process is started to that line (the program's own
// signal). On an X server the time to the first pixels painted is measured
// from outside as well: a watcher on its own connection finds the new
// 360x240 window and reads a row of its pixels until they change from what
// the window showed when it became viewable. Each round runs every
// contender once, so the ratios are also taken per round (paired) and
// their median printed. The program runs
// from build/bench-cache/startup (a link to build/korvanel beside a freshly
// built sample data folder), since it takes its data folder from its own
// folder; a second folder holds 5,000 formulas besides, as a works' folder
// does after some years. Measured on Qt's offscreen platform and on an X server (the
// caller's DISPLAY, or an Xvfb started for the run); a QT_QPA_PLATFORM set by
// the caller is the only platform measured. Beside the bare window, a bare
// window with one line of Chinese text shows what any window with Chinese
// words pays for its fonts.
#include "benchdata.h"
#include "benchprocess.h"
#include "data/datafolder.h"
#include "platform/core/recordstore.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <thread>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

// The first pixels a new top-level window of the given size shows on an X
// display, seen from a connection of our own.
class FirstPixels {
public:
    ~FirstPixels()
    {
        if (m_conn)
            xcb_disconnect(m_conn);
    }
    bool open(const QByteArray &display)
    {
        m_conn = xcb_connect(display.constData(), nullptr);
        if (xcb_connection_has_error(m_conn))
            return false;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_conn, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_conn);
        return true;
    }
    void start(Clock::time_point origin, int width, int height)
    {
        m_stop = false;
        m_seconds = -1;
        m_thread = std::thread([this, origin, width, height] { watch(origin, width, height); });
    }
    // Seconds from the origin to the first pixels painted; -1 when unseen.
    double finish()
    {
        m_stop = true;
        m_thread.join();
        return m_seconds;
    }

private:
    void watch(Clock::time_point origin, int width, int height)
    {
        xcb_window_t window = 0;
        std::vector<uint8_t> first;
        double firstSeen = -1;
        const auto since = [origin] { return std::chrono::duration<double>(Clock::now() - origin).count(); };
        while (!m_stop) {
            while (xcb_generic_event_t *e = xcb_poll_for_event(m_conn)) {
                if ((e->response_type & 0x7f) == XCB_CREATE_NOTIFY) {
                    auto *c = reinterpret_cast<xcb_create_notify_event_t *>(e);
                    if (c->parent == m_root && c->width == width && c->height == height && !window)
                        window = c->window;
                }
                std::free(e);
            }
            if (!window) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                continue;
            }
            // A row across the middle; not viewable yet gives an error.
            xcb_generic_error_t *error = nullptr;
            xcb_get_image_reply_t *image = xcb_get_image_reply(
                m_conn, xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, int16_t(height / 2),
                                      uint16_t(width), 1, ~0u),
                &error);
            std::free(error);
            if (image) {
                const uint8_t *data = xcb_get_image_data(image);
                std::vector<uint8_t> row(data, data + xcb_get_image_data_length(image));
                std::free(image);
                if (firstSeen < 0) {
                    firstSeen = since();
                    first = std::move(row);
                } else if (row != first) {
                    m_seconds = since();
                    return;
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        // Painted before the watcher first saw it viewable: that is the
        // latest the pixels can have come.
        m_seconds = firstSeen;
    }

    xcb_connection_t *m_conn = nullptr;
    xcb_window_t m_root = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    double m_seconds = -1;
};

// A program folder with the program and a sample data folder; the program's
// path inside it, empty on failure.
QString prepareProgramFolder(const QString &program, const QString &name, int formulaCopies)
{
    const QString folder = kvbench::cacheFolder() + QLatin1Char('/') + name;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    kv::datafolder::Options options;
    options.adminPassword = QStringLiteral("bench");
    options.sampleData = true;
    QString error;
    if (!kv::datafolder::build(folder, options, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return {};
    }
    kv::db::closeAll();
    // A works' years of formulas: copies of a sample formula's two files.
    const QString lib = folder + QStringLiteral("/lib/");
    for (int i = 1; i <= formulaCopies; ++i) {
        const QString stem = lib + QStringLiteral("BX-%1").arg(i, 5, 10, QLatin1Char('0'));
        if (!QFile::copy(lib + QStringLiteral("PF-001.edb"), stem + QStringLiteral(".edb"))
            || !QFile::copy(lib + QStringLiteral("PF-001.edt"), stem + QStringLiteral(".edt"))) {
            std::fprintf(stderr, "cannot copy the sample formula into %s\n", qPrintable(lib));
            return {};
        }
    }
    const QString copy = folder + QStringLiteral("/korvanel");
    // A hard link, so the program sees this folder as its own; a copy where
    // links are not possible.
    if (::link(QFile::encodeName(program).constData(), QFile::encodeName(copy).constData()) != 0
        && !QFile::copy(program, copy)) {
        std::fprintf(stderr, "cannot place %s in %s\n", qPrintable(program), qPrintable(folder));
        return {};
    }
    return copy;
}

struct Measured {
    std::vector<double> ms;
    std::vector<double> pixelMs; // to the first pixels painted, on an X server
    std::vector<double> cpuMs;   // user and system time of the whole run, to its exit
};

FirstPixels *g_pixels = nullptr;

bool measure(const QStringList &command, Measured *m)
{
    if (g_pixels)
        g_pixels->start(Clock::now(), 360, 240);
    const kvbench::ChildRun run = kvbench::runChild(command, true);
    if (g_pixels) {
        const double seconds = g_pixels->finish();
        if (seconds < 0) {
            std::fprintf(stderr, "no window pixels seen for %s\n", qPrintable(command.join(QLatin1Char(' '))));
            return false;
        }
        m->pixelMs.push_back(seconds * 1e3);
    }
    if (!run.exited || !run.output.startsWith("shown\n")) {
        std::fprintf(stderr, "%s did not report its window shown\n", qPrintable(command.join(QLatin1Char(' '))));
        return false;
    }
    m->ms.push_back(run.firstLineSeconds * 1e3);
    m->cpuMs.push_back(run.cpuSeconds * 1e3);
    return true;
}

struct Contender {
    const char *label;
    QStringList command;
    Measured measured;
};

// Runs the contenders in turn, `runs` times, after one untimed run each that
// warms the file cache, and prints medians and ratios against the bare window.
bool runSet(const char *platform, std::vector<Contender> &contenders, int runs)
{
    Measured warm;
    for (Contender &c : contenders)
        if (!measure(c.command, &warm))
            return false;
    for (int i = 0; i < runs; ++i)
        for (Contender &c : contenders)
            if (!measure(c.command, &c.measured))
                return false;
    std::printf("start-up to the window shown, medians of %d runs, platform %s:\n", runs, platform);
    for (const Contender &c : contenders) {
        const std::vector<double> &ms = c.measured.ms;
        std::printf("  %-44s %7.2f ms  (min %.2f, max %.2f)  CPU to exit %.2f ms\n", c.label, kvbench::median(ms),
                    *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()),
                    kvbench::median(c.measured.cpuMs));
        if (!c.measured.pixelMs.empty())
            std::printf("  %-44s %7.2f ms  to the first pixels painted\n", "", kvbench::median(c.measured.pixelMs));
    }
    // Ratios of the medians, and the median of the ratios of each round.
    const auto ratios = [&](const char *what, std::vector<double> Measured::*figure) {
        const auto paired = [&](int a, int b) {
            std::vector<double> r;
            for (int i = 0; i < runs; ++i)
                r.push_back((contenders[a].measured.*figure)[i] / (contenders[b].measured.*figure)[i]);
            return kvbench::median(r);
        };
        const auto m = [&](int i) { return kvbench::median(contenders[i].measured.*figure); };
        std::printf("%s:\n  korvanel / bare Qt window %.2f (paired %.2f)   bare Chinese / bare %.2f (paired %.2f)\n"
                    "  korvanel / bare Chinese window %.2f (paired %.2f)   5,000 formulas / bare Chinese %.2f"
                    " (paired %.2f)\n",
                    what, m(0) / m(1), paired(0, 1), m(2) / m(1), paired(2, 1), m(0) / m(2), paired(0, 2),
                    m(3) / m(2), paired(3, 2));
    };
    ratios("ratios to the program's own signal", &Measured::ms);
    if (!contenders[0].measured.pixelMs.empty())
        ratios("ratios to the first pixels painted", &Measured::pixelMs);
    return true;
}

// An X server of our own for the run, when none is given: Xvfb on the first
// free display. Its display name, empty when Xvfb cannot be started.
struct OwnXServer {
    pid_t pid = 0;
    QByteArray display;

    bool start()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        const QByteArray fd = QByteArray::number(fds[1]);
        // A black root, so a window not yet painted shows a uniform row.
        std::vector<QByteArray> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-br", "-nolisten",
                                        "tcp"};
        std::vector<char *> argv = kvbench::argvOf(args);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            pid = 0;
            close(fds[0]);
            return false;
        }
        // Xvfb writes the display number once it accepts connections.
        char buffer[32];
        ssize_t n = 0;
        QByteArray number;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0) {
            number.append(buffer, n);
            if (number.contains('\n'))
                break;
        }
        close(fds[0]);
        number = number.trimmed();
        if (number.isEmpty())
            return false;
        display = ":" + number;
        return true;
    }

    // A window manager on it, as on a desktop: windows are placed, framed
    // and activated by it. False when openbox is not installed.
    pid_t wm = 0;
    bool startWindowManager()
    {
        std::vector<QByteArray> args = {"openbox", "--sm-disable"};
        std::vector<char *> argv = kvbench::argvOf(args);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawnp(&wm, "openbox", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            wm = 0;
            return false;
        }
        usleep(500000); // until it manages the screen
        return true;
    }

    ~OwnXServer()
    {
        if (wm > 0) {
            kill(wm, SIGTERM);
            waitpid(wm, nullptr, 0);
        }
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int runs = 20;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == QLatin1String("--runs"))
            runs = qMax(1, args[i + 1].toInt());

    const QString benchFolder = QCoreApplication::applicationDirPath();
    const QString bare = benchFolder + QStringLiteral("/kvbench-bare-qt");
    const QString built = QDir::cleanPath(benchFolder + QStringLiteral("/../korvanel"));
    const QString program = prepareProgramFolder(built, QStringLiteral("startup"), 0);
    const QString programBig = prepareProgramFolder(built, QStringLiteral("startup-5000"), 5000);
    if (program.isEmpty() || programBig.isEmpty())
        return 1;
    setenv("KORVANEL_EXIT_WHEN_SHOWN", "1", 1);
    auto contenders = [&] {
        return std::vector<Contender>{
            {"korvanel login window", {program}, {}},
            {"bare Qt Widgets window", {bare}, {}},
            {"bare Qt window with one line of Chinese text", {bare, QStringLiteral("--chinese")}, {}},
            {"korvanel, data folder with 5,000 formulas", {programBig}, {}},
        };
    };

    // A platform named by the caller is the only one measured.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::vector<Contender> set = contenders();
        return runSet(qgetenv("QT_QPA_PLATFORM").constData(), set, runs) ? 0 : 1;
    }

    // Without a screen: Qt's offscreen platform, then an X server (the
    // caller's, or an Xvfb of our own), where a desktop user's program runs.
    const QByteArray callerDisplay = qgetenv("DISPLAY");
    unsetenv("DISPLAY");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<Contender> offscreen = contenders();
    if (!runSet("offscreen", offscreen, runs))
        return 1;
    unsetenv("QT_QPA_PLATFORM");

    OwnXServer own;
    QByteArray display = callerDisplay;
    if (display.isEmpty()) {
        if (!own.start()) {
            std::printf("(no X server: install xvfb to measure on one)\n");
            return 0;
        }
        display = own.display;
    }
    setenv("DISPLAY", display.constData(), 1);
    const bool managed = callerDisplay.isEmpty() && own.startWindowManager();
    FirstPixels pixels;
    if (pixels.open(display))
        g_pixels = &pixels;
    std::vector<Contender> onX = contenders();
    const QByteArray label = "xcb on X server " + display
                             + (callerDisplay.isEmpty() ? (managed ? " (Xvfb of our own, openbox)" : " (Xvfb of our own)")
                                                        : "");
    const bool ok = runSet(label.constData(), onX, runs);
    g_pixels = nullptr;
    return ok ? 0 : 1;
}
