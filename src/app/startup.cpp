#include "app/startup.h"
#include "app/loginwindow.h"
#include "app/mainwindow.h"
#include "app/startupprobe.h"
#include "data/foldernames.h"
#include "data/session.h"
#include "data/tables.h"
#include "formulas/newformula.h"
#include "platform/core/art.h"
#include "platform/gui/messagebox.h"
#include "platform/gui/workdialog.h"
#include "platform/gui/workdialog.h"
#include "platform/core/paths.h"
#include "platform/core/recordstore.h"
#include "platform/core/translations.h"
#include "production/gui/lineindexdialog.h"
#include "upkeep/datacopies.h"
#include "upkeep/foldercopy.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <QStorageInfo>
#include <QTimer>
#include <functional>
#include <optional>
#include <utility>

namespace kv {

QString dataFolderProblem(std::shared_ptr<RecordTable> *kept)
{
    const QString lib = paths::resolve(foldernames::dataFolderName());
    const QString hint = QStringLiteral("请用 korvanel-mkdata 在程序文件夹中创建数据文件夹（见 README）。");
    if (!QFileInfo(lib).isDir())
        return QStringLiteral("找不到数据文件夹：") + QDir::toNativeSeparators(lib) + QStringLiteral("\n") + hint;
    const QString users = paths::resolveDatabase(tables::userTable());
    RecordTable::OpenFailure failure = RecordTable::OpenFailure::None;
    if (std::shared_ptr<RecordTable> table = RecordTable::open(users, nullptr, &failure)) {
        if (kept)
            *kept = std::move(table);
        return {};
    }
    const QString where = QDir::toNativeSeparators(users);
    // Only a missing table calls for a new data folder; a locked or damaged
    // one is said as such, since building a new folder would lose its data.
    switch (failure) {
    case RecordTable::OpenFailure::Locked:
        return QStringLiteral("用户表正被另一个程序锁定：") + where
               + QStringLiteral("\n请关闭使用数据文件夹的其他程序后再启动。");
    case RecordTable::OpenFailure::Damaged:
        return QStringLiteral("用户表已损坏，无法读取：") + where
               + QStringLiteral("\n请从备份中恢复这个文件。");
    default:
        return QStringLiteral("无法打开用户表：") + where + QStringLiteral("\n") + hint;
    }
}

namespace {

// The data folder as the file system has it (a linked one where it lies):
// where copies swap it and where its lock lies.
QString resolvedDataFolder() { return paths::followLinks(paths::resolve(foldernames::dataFolderName())); }

bool anyDataFolderPresent()
{
    const QString lib = resolvedDataFolder();
    for (const QString &path : {lib, foldernames::swapOldOf(lib), foldernames::swapReadyOf(lib)})
        if (QFileInfo::exists(path))
            return true;
    return false;
}

} // namespace

QString dataFolderLockPath()
{
    // Beside the data folder, not in it: a restore swaps the whole folder.
    // On its resolved path, so a program folder whose lib links to another's
    // shares that one's lock.
    return foldernames::lockOf(resolvedDataFolder());
}

QString lockDataFolder(QLockFile &lock, const FreeSpace &freeBytes)
{
    // A lock left by a program that ended without unlocking is taken over
    // (QLockFile sees that its process is gone); age alone never frees it.
    lock.setStaleLockTime(0);
    if (lock.tryLock(0))
        return {};
    const QString lib = QDir::toNativeSeparators(paths::resolve(foldernames::dataFolderName()));
    if (lock.error() == QLockFile::LockFailedError)
        return QStringLiteral("Korvanel 已在这个数据文件夹上运行：") + lib
               + QStringLiteral("\n同一个数据文件夹只能由一个 Korvanel 使用，请切换到已打开的窗口。");
    // A lock file that cannot be written on a full disk is no matter of rights.
    const QString lockFolder = QFileInfo(dataFolderLockPath()).absolutePath();
    const qint64 free = freeBytes ? freeBytes(lockFolder) : QStorageInfo(lockFolder).bytesAvailable();
    if (free >= 0 && free < fullDiskBytes)
        return QStringLiteral("无法锁定数据文件夹：") + lib
               + QStringLiteral("\n磁盘已满，请腾出磁盘空间后再启动。");
    return QStringLiteral("无法锁定数据文件夹：") + lib + QStringLiteral("\n请检查程序文件夹的写入权限。");
}

QString prepareDataFolder(QLockFile &lock, const FreeSpace &freeBytes)
{
    // Taken before anything looks at the folder, whatever state a killed
    // copy left it in. Only where there is no data folder at all may a lock
    // that cannot be written give way to the message about the missing one.
    const QString locked = lockDataFolder(lock, freeBytes);
    if (!locked.isEmpty() && (lock.error() == QLockFile::LockFailedError || anyDataFolderPresent()))
        return locked;
    // Before any table opens: a copy of the data folder that a kill
    // interrupted is finished or undone.
    foldercopy::recoverDataFolderSwaps();
    // Hot journals rolled back, then super-journals left by an interrupted
    // joint commit (an order save) and needed by no journal removed.
    recoverDataFolder(paths::resolve(foldernames::dataFolderName()));
    return {};
}

QString recoverFormulaSteps()
{
    const QString where = QDir::toNativeSeparators(paths::resolveDatabase(tables::formulaCatalog()));
    const QString left = QStringLiteral("\n上次没有完成的配方添加或删除没有整理，它的文件原样保留");
    switch (formulas::recoverStagedFormulas()) {
    case RecordTable::OpenFailure::Locked:
        return QStringLiteral("配方类别库正被其他程序使用：") + where + left
               + QStringLiteral("，下次启动时再整理。");
    case RecordTable::OpenFailure::Damaged:
        return QStringLiteral("配方类别库已损坏，无法读取：") + where + left
               + QStringLiteral("。\n请从备份中恢复这个文件。");
    case RecordTable::OpenFailure::None:
    case RecordTable::OpenFailure::Missing:
        break;
    }
    return {};
}

QString recoverSnapshot(int boundMs)
{
    // The drive is waited for once; past a quarter second under a dialog.
    std::optional<WorkDialog> waiting;
    QElapsedTimer since;
    since.start();
    datacopies::DriveWait wait;
    wait.boundMs = boundMs;
    wait.alive = [&] {
        if (!waiting && since.elapsed() >= 250)
            waiting.emplace(QStringLiteral("正在等待保存历史记录的磁盘……"), nullptr);
        if (waiting)
            waiting->tick();
    };
    const QString folder = datacopies::unfinishedSnapshotFolder();
    if (datacopies::recoverUnfinishedSnapshot(wait) != datacopies::SnapshotRecovery::DriveSilent)
        return {};
    return QStringLiteral("保存历史记录的磁盘没有响应：") + QDir::toNativeSeparators(folder)
           + QStringLiteral("\n上次没有完成的历史记录保存留待下次启动时整理。");
}

namespace {

// Runs `work` once, after the watched window's first paint is on the screen:
// what the first window does not need waits until the user sees it.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget *window, std::function<void()> work) : QObject(window), m_work(std::move(work))
    {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_work) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, std::exchange(m_work, {}));
        }
        return false;
    }

private:
    std::function<void()> m_work;
};

} // namespace

void reportDamagedTables()
{
    setDamageReporter([](const QString &edbPath) {
        static QSet<QString> told;
        // The masked copy is the program's own scratch table: found damaged,
        // it is made anew without a word.
        if (told.contains(edbPath)
            || QFileInfo(edbPath) == QFileInfo(paths::resolveDatabase(tables::maskedFormulaCopy())))
            return;
        told.insert(edbPath);
        msg::info(QStringLiteral("数据表已损坏，没有写入：") + QDir::toNativeSeparators(edbPath)
                      + QStringLiteral("\n备份文件夹 backup 中保存着它上次完好的副本，可用“恢复数据库”恢复。"),
                  QStringLiteral("错误"));
    });
}

int startProgram()
{
    auto *login = new LoginWindow;
    // The program's icon is drawn from its SVG for the window list only once
    // the login window shows.
    new AfterFirstPaint(login, [] { QApplication::setWindowIcon(art::icon(QStringLiteral("program_icon"))); });
    if (qEnvironmentVariableIsSet("KORVANEL_EXIT_WHEN_SHOWN"))
        login->installEventFilter(new ShownProbe(login));
    login->loadModal();
    if (!session().loggedIn)
        return 1;
    // Once per file, not inside the first query's click.
    production::prepareLineIndexes(paths::resolveDatabase(tables::productionLineTable()));
    auto *main = new MainWindow;
    main->loadModal();
    return 0;
}

int runProgram(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvanel"));
    QApplication::setQuitOnLastWindowClosed(false);
    translations::installQtChinese();
    // Lets a desktop match the windows to the menu entry korvanel.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("korvanel"));
    if (const std::optional<QFont> font = chooseProgramFont())
        QApplication::setFont(*font);
    // Every data path (lib, backup, help) is relative to the program folder.
    const QString folder = QCoreApplication::applicationDirPath();
    QDir::setCurrent(folder);
    paths::setProgramFolder(folder);
    // One program per data folder, held until the program ends.
    QLockFile lock(dataFolderLockPath());
    if (const QString problem = prepareDataFolder(lock); !problem.isEmpty()) {
        msg::info(problem, QStringLiteral("错误"));
        return 1;
    }
    // Formula steps and a history snapshot that a kill interrupted.
    if (const QString unfinished = recoverFormulaSteps(); !unfinished.isEmpty())
        msg::info(unfinished, QStringLiteral("错误"));
    if (const QString snapshot = recoverSnapshot(); !snapshot.isEmpty())
        msg::info(snapshot, QStringLiteral("错误"));

    reportDamagedTables();
    showLongChecks();
    // The check's user table stays open for the login window.
    std::shared_ptr<RecordTable> users;
    const QString problem = dataFolderProblem(&users);
    if (!problem.isEmpty()) {
        msg::info(problem, QStringLiteral("错误"));
        return 1;
    }
    const int code = startProgram();
    users.reset();
    db::closeAll();
    return code;
}

} // namespace kv
