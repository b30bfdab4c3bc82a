// The widget-free half of the test helpers (data folders), so that tests of
// the core library link without widgets.
#include "testsupport.h"
#include "data/datafolder.h"
#include "platform/core/paths.h"
#include "platform/core/recordstore.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace kvtest {

namespace {

// One data folder per kind is built by the program's own builder once per
// test process; each case gets a plain copy of it. The builder's commits and
// the password hash are then paid once, not once per case.
struct Prototype {
    QTemporaryDir dir;
    bool ok = false;
    QString error;
};

const Prototype &prototype(bool sampleData, const QString &adminPassword)
{
    static QHash<QString, std::shared_ptr<Prototype>> built;
    const QString key = (sampleData ? QStringLiteral("1:") : QStringLiteral("0:")) + adminPassword;
    auto &slot = built[key];
    if (!slot) {
        slot = std::make_shared<Prototype>();
        kv::datafolder::Options options;
        options.adminPassword = adminPassword;
        options.sampleData = sampleData;
        slot->ok = slot->dir.isValid() && kv::datafolder::build(slot->dir.path(), options, &slot->error);
    }
    return *slot;
}

bool copyTree(const QString &from, const QString &to)
{
    QDir target(to);
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = QDir(from).relativeFilePath(source);
        if (it.fileInfo().isDir()) {
            if (!target.mkpath(relative))
                return false;
        } else if (!QFile::copy(source, target.filePath(relative))) {
            return false;
        }
    }
    return true;
}

} // namespace

int runForked(const std::function<int()> &child, int killAfterMicroseconds)
{
    std::fflush(nullptr); // nothing buffered is written twice
    const pid_t pid = ::fork();
    if (pid < 0)
        return -2;
    if (pid == 0)
        ::_exit(child());
    if (killAfterMicroseconds >= 0) {
        QThread::usleep(quint64(killAfterMicroseconds));
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

DataFolder::DataFolder(bool sampleData, const QString &adminPassword)
{
    m_previous = QDir::currentPath();
    const Prototype &source = prototype(sampleData, adminPassword);
    m_ok = source.ok && m_dir.isValid() && copyTree(source.dir.path(), m_dir.path());
    if (!m_ok)
        qWarning("data folder: %s", qPrintable(source.error.isEmpty() ? QStringLiteral("copy failed") : source.error));
    kv::paths::setProgramFolder(m_dir.path());
    QDir::setCurrent(m_dir.path());
}

DataFolder::~DataFolder()
{
    kv::db::closeAll();
    QDir::setCurrent(m_previous);
}

} // namespace kvtest
