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
#include <QtEndian>
#include <sqlite3.h>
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

namespace {

// The first leaf page of the records' tree, found by walking down its left
// edge from the root the schema names; -1 when the file cannot be read.
qint64 firstRecordLeaf(const QString &edbPath, int *pageSize)
{
    sqlite3 *db = nullptr;
    qint64 root = -1;
    if (sqlite3_open_v2(QFile::encodeName(edbPath).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE name = 'kv_records'", -1, &s, nullptr);
        if (s && sqlite3_step(s) == SQLITE_ROW)
            root = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    QFile file(edbPath);
    if (root < 1 || !file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray header = file.read(100);
    *pageSize = qFromBigEndian<quint16>(header.constData() + 16);
    if (*pageSize == 1)
        *pageSize = 65536;
    for (qint64 page = root;;) {
        file.seek((page - 1) * *pageSize);
        const QByteArray bytes = file.read(*pageSize);
        const int at = page == 1 ? 100 : 0;
        if (bytes.size() != *pageSize)
            return -1;
        if (quint8(bytes[at]) == 0x0d)
            return page; // a leaf of a table tree
        if (quint8(bytes[at]) != 0x05)
            return -1;
        const quint16 cell = qFromBigEndian<quint16>(bytes.constData() + at + 12);
        page = qFromBigEndian<quint32>(bytes.constData() + cell);
    }
}

// Moves a file's change counter on, as any writer does: readers then drop
// the pages they hold of it.
void nextChange(QFile &file)
{
    if (!file.seek(24))
        return;
    const QByteArray counter = file.read(4);
    if (counter.size() != 4)
        return;
    const quint32 next = qToBigEndian(qFromBigEndian<quint32>(counter.constData()) + 1);
    file.seek(24);
    file.write(reinterpret_cast<const char *>(&next), 4);
}

} // namespace

ReadFault::ReadFault(const QString &edbPath, Kind kind) : m_path(edbPath), m_kind(kind)
{
    if (kind == Held) {
        sqlite3 *other = nullptr;
        m_ok = sqlite3_open(QFile::encodeName(edbPath).constData(), &other) == SQLITE_OK
               && sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
        m_other = other;
        return;
    }
    int pageSize = 0;
    const qint64 leaf = firstRecordLeaf(edbPath, &pageSize);
    QFile file(edbPath);
    if (leaf < 2 || !file.open(QIODevice::ReadWrite))
        return;
    m_offset = (leaf - 1) * pageSize;
    file.seek(m_offset);
    m_saved = file.read(pageSize);
    file.seek(m_offset);
    m_ok = file.write(QByteArray(pageSize, '\xff')) == pageSize;
    nextChange(file);
}

ReadFault::~ReadFault() { end(); }

void ReadFault::end()
{
    if (m_other) {
        auto *other = static_cast<sqlite3 *>(m_other);
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        m_other = nullptr;
    }
    if (m_offset >= 0) {
        QFile file(m_path);
        if (file.open(QIODevice::ReadWrite) && file.seek(m_offset) && file.write(m_saved) == m_saved.size())
            nextChange(file);
        m_offset = -1;
    }
}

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
