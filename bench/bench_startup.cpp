// Start-up: from starting the real program (korvanel) to its login window
// being shown, beside a bare Qt Widgets program (kvbench-bare-qt) showing one
// window of the same size, both measured the same way in the same run.
//
//   bench_startup [--runs N]
//
// Both run as child processes under KORVANEL_EXIT_WHEN_SHOWN: at the first
// paint of the window each writes "shown" and closes it; the time is taken
// from just before the process is started to that line. The program runs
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
#include "platform/recordstore.h"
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

namespace {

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
    std::vector<double> cpuMs; // user and system time of the whole run, to its exit
};

bool measure(const QStringList &command, Measured *m)
{
    const kvbench::ChildRun run = kvbench::runChild(command, true);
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
    }
    const double program = kvbench::median(contenders[0].measured.ms);
    const double bare = kvbench::median(contenders[1].measured.ms);
    const double chinese = kvbench::median(contenders[2].measured.ms);
    const double big = kvbench::median(contenders[3].measured.ms);
    std::printf("ratio korvanel / bare Qt window: %.2f (5,000 formulas: %.2f)   bare window with Chinese text / bare Qt"
                " window: %.2f   korvanel / bare window with Chinese text: %.2f (5,000 formulas: %.2f)\n",
                program / bare, big / bare, chinese / bare, program / chinese, big / chinese);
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
        std::vector<QByteArray> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
        std::vector<char *> argv;
        for (QByteArray &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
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

    ~OwnXServer()
    {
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
    std::vector<Contender> onX = contenders();
    const QByteArray label = "xcb on X server " + display + (callerDisplay.isEmpty() ? " (Xvfb of our own)" : "");
    return runSet(label.constData(), onX, runs) ? 0 : 1;
}
