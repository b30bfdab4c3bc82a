#pragma once
// Runs a child process for a whole-process measurement: the time from just
// before it is started to the first line it writes and to its exit, its
// output. (A child's own peak memory is best read by the child itself from
// VmHWM: the rusage of a spawned child keeps the parent's high-water mark.) Medians over repeated runs.
#include <QByteArray>
#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace kvbench {

struct ChildRun {
    bool ok = false;     // exited with code 0
    bool exited = false; // exited (with any code) rather than killed
    int exitCode = -1;
    double firstLineSeconds = 0; // to the end of the first line written
    double exitSeconds = 0;
    double cpuSeconds = 0; // user and system time of the child
    QByteArray output;
};

// The argument vector posix_spawn takes, pointing into `args` (which must
// outlive it), ended by a null pointer.
inline std::vector<char *> argvOf(std::vector<QByteArray> &args)
{
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// With `quiet`, what the child writes on standard error is dropped.
inline ChildRun runChild(const QStringList &arguments, bool quiet = false)
{
    ChildRun run;
    std::vector<QByteArray> args;
    for (const QString &a : arguments)
        args.push_back(a.toLocal8Bit());
    std::vector<char *> argv = argvOf(args);

    int out[2];
    if (pipe(out) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        return run;
    }
    bool sawLine = false;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        run.output.append(buffer, n);
        if (!sawLine && run.output.contains('\n')) {
            sawLine = true;
            run.firstLineSeconds = double(timer.nsecsElapsed()) / 1e9;
        }
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                     + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.exitSeconds = double(timer.nsecsElapsed()) / 1e9;
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    run.ok = run.exited && run.exitCode == 0;
    if (!run.exited)
        std::fprintf(stderr, "%s failed (status %d): %s\n", argv[0], status, run.output.constData());
    return run;
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace kvbench
