#include "platform/core/paths.h"
#include "platform/core/recordnames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kv::paths {

namespace {

QString &storedProgramFolder()
{
    static QString folder;
    return folder;
}

QString join(const QString &dir, const QString &name)
{
    return dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool hasDrive(const QString &name)
{
    return name.size() >= 2 && isAsciiLetter(name[0]) && name[1] == QLatin1Char(':');
}

QString slashes(QString name)
{
    return name.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

#ifndef Q_OS_WIN
// The entry of `dir` called `name`: the exact spelling when it exists, else
// the first entry (in name order) that equals it ignoring case; empty if none.
QString matchEntry(const QString &dir, const QString &name)
{
    if (QFileInfo::exists(join(dir, name)))
        return name;
    const QDir d(dir);
    if (!d.exists())
        return {};
    const QStringList entries = d.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return {};
}

// The folder that GVFS mounts network shares under.
QString gvfsFolder()
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = QStringLiteral("/run/user/%1").arg(getuid());
    return join(runtime, QStringLiteral("gvfs"));
}

// Gives every existing component of a clean absolute path its spelling on
// disk. Once a component is missing, the rest is kept as given.
QString matchCase(const QString &cleanAbsolute)
{
    if (!cleanAbsolute.startsWith(QLatin1Char('/')))
        return cleanAbsolute;
    QString path = QStringLiteral("/");
    bool onDisk = true;
    const QStringList parts = cleanAbsolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (onDisk) {
            const QString found = matchEntry(path, part);
            if (!found.isEmpty()) {
                path = join(path, found);
                continue;
            }
            onDisk = false;
        }
        path = join(path, part);
    }
    return path;
}
#else
QString matchCase(const QString &cleanAbsolute)
{
    return cleanAbsolute; // the file system ignores case already
}
#endif

QString absoluteClean(const QString &name)
{
    QString n = slashes(name);
    if (!QDir::isAbsolutePath(n))
        n = join(programFolder(), n);
    return QDir::cleanPath(n);
}

} // namespace

void setProgramFolder(const QString &folder)
{
    storedProgramFolder() = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}

QString programFolder()
{
    if (!storedProgramFolder().isEmpty())
        return storedProgramFolder();
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

bool isAbsoluteName(const QString &name)
{
    return hasDrive(name) || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'));
}

QString nativeAbsolute(const QString &name)
{
#ifdef Q_OS_WIN
    return name;
#else
    const QString n = slashes(name);
    if (n.startsWith(QLatin1String("//"))) {
        const QStringList parts = n.mid(2).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (parts.size() < 2)
            return QDir::cleanPath(QStringLiteral("/mnt/") + parts.join(QLatin1Char('/')));
        const QString &computer = parts[0];
        const QString &share = parts[1];
        const QString rest = parts.mid(2).join(QLatin1Char('/'));
        // GVFS writes server and share in lower case; match either way.
        const QString gvfs = gvfsFolder();
        const QString mount = matchEntry(
            gvfs, QStringLiteral("smb-share:server=%1,share=%2").arg(computer, share));
        QString base = mount.isEmpty() ? QStringLiteral("/mnt/%1/%2").arg(computer, share) : join(gvfs, mount);
        return rest.isEmpty() ? base : join(base, rest);
    }
    if (hasDrive(n)) {
        QString rest = n.mid(2);
        if (!rest.startsWith(QLatin1Char('/')))
            rest.prepend(QLatin1Char('/'));
        const QChar drive = n[0].toLower();
        if (drive == QLatin1Char('c'))
            return QDir::cleanPath(rest);
        return QDir::cleanPath(QStringLiteral("/mnt/") + drive + rest);
    }
    return n;
#endif
}

QString resolve(const QString &name)
{
    if (name.isEmpty())
        return {};
    const QString full = isAbsoluteName(name) ? slashes(nativeAbsolute(name)) : join(programFolder(), slashes(name));
    return matchCase(QDir::cleanPath(full));
}

QString resolveDatabase(const QString &name)
{
    if (name.isEmpty())
        return {};
    // Only ".edb" counts as the extension: formula codes such as "PU-2.5"
    // carry a point, and their files are still "PU-2.5.edb".
    if (recordnames::isDatabaseFileName(name))
        return resolve(name);
    return resolve(name + recordnames::databaseExtension());
}

QString companionOf(const QString &edbPath)
{
    QString base = edbPath;
    if (recordnames::isDatabaseFileName(QFileInfo(base).fileName()))
        base.chop(recordnames::databaseExtension().size());
    const QString companion = base + recordnames::companionExtension();
#ifndef Q_OS_WIN
    const QFileInfo info(companion);
    const QString found = matchEntry(info.path(), info.fileName());
    if (!found.isEmpty())
        return join(info.path(), found);
#endif
    return companion;
}

bool isSafeFileStem(const QString &stem)
{
    // Any "..", not only the whole stem: a code never needs one, and refusing
    // it outright keeps every joined name from climbing whatever the joining.
    if (stem.isEmpty() || stem == QLatin1String(".") || stem.contains(QLatin1String("..")))
        return false;
    for (QChar c : stem) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.isNull())
            return false;
    }
    return true;
}

bool insideDataFolder(const QString &absPath)
{
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    if (absPath.isEmpty())
        return false;
    const QString path = absoluteClean(absPath);
    const QString program = QDir::cleanPath(programFolder());
    const QString prefix = program.endsWith(QLatin1Char('/')) ? program : program + QLatin1Char('/');
    if (!path.startsWith(prefix, cs))
        return false;
    // "lib" in any case is the data folder (names reach it as "lib" and "Lib").
    const QStringList below = path.mid(prefix.size()).split(QLatin1Char('/'));
    return below.size() >= 2 && below[0].compare(QLatin1String("lib"), Qt::CaseInsensitive) == 0
        && !below[1].isEmpty();
}

QString followLinks(const QString &path)
{
    QString at = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo link(at);
        if (!link.isSymLink())
            break;
        at = QDir::cleanPath(link.symLinkTarget());
    }
    const QFileInfo fi(at);
    const QString parent = QFileInfo(fi.absolutePath()).canonicalFilePath();
    return (parent.isEmpty() ? fi.absolutePath() : parent) + QLatin1Char('/') + fi.fileName();
}

QStringList fileNamesIn(const QString &folder, bool (*keep)(std::string_view name))
{
    QStringList names;
    const QByteArray path = QFile::encodeName(folder);
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return names;
    const int fd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        if (keep && !keep(entry->d_name))
            continue;
        bool file = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            // Some file systems do not say; a link counts as what it points to.
            struct stat info;
            file = ::fstatat(fd, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
        }
        if (file)
            names.append(QFile::decodeName(entry->d_name));
    }
    ::closedir(dir);
    return names;
}

} // namespace kv::paths
