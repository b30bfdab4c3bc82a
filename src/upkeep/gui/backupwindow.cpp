/*
 * Shows disk figures for the data folder and drives every copy the window offers: backup into and
 * restore from the backup folder, and saving and restoring dated history snapshots. The three
 * panels share one rectangle, and a button raises whichever should be seen. Each copy runs in
 * datacopies under the wait cursor. Both restores first check their source with
 * checkRestoreSource, then go through restoreFrom, which copies, makes every open data source
 * re-read, and reports. A complete snapshot save closes all tables and ends the program through
 * m_endProgram, which tests can replace.
 */
#include "upkeep/gui/backupwindow.h"
#include "platform/core/datasource.h"
#include "platform/gui/folderboxes.h"
#include "platform/gui/messagebox.h"
#include "platform/core/recordstore.h"
#include "platform/gui/screen.h"
#include "platform/gui/units.h"
#include "upkeep/gui/backuphandlers.h"
#include "upkeep/datacopies.h"
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace kv {

namespace {

const QColor panelColour() { return QColor(235, 243, 252); }

// Opaque, so the panels underneath do not show through.
Canvas *panel()
{
    auto *canvas = new Canvas;
    // Without auto-fill the palette's Window colour is never painted, so setting the palette alone
    // would leave the canvas transparent.
    canvas->setAutoFillBackground(true);
    QPalette p = canvas->palette();
    p.setColor(QPalette::Window, panelColour());
    canvas->setPalette(p);
    return canvas;
}

// The notes of a panel all end at this right edge.
constexpr int noteRight = 519;

// Word-wrapped and top-aligned, so a long text flows down inside the fixed height its place() call
// gives it.
QLabel *note(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// Read-only: the path is derived from the directory tree and the date, and the user changes it
// only through the tree.
EditBox *pathBox()
{
    auto *box = new EditBox;
    box->setReadOnly(true);
    box->setStyleSheet(QStringLiteral("background-color: rgb(236, 236, 236);"));
    return box;
}

QString shownPath(const QString &path) { return QDir::toNativeSeparators(path); }

// Redraws and directory signals refill the boxes often, so a box whose text is already the same is
// left untouched.
void setIfChanged(EditBox *box, const QString &text)
{
    if (box->text() != text)
        box->setText(text);
}

// Missing names come first, then damaged ones, one per line. The result is empty when both lists
// are empty.
QString restoreRefusal(const datacopies::SourceCheck &check)
{
    return (check.missing + check.damaged).join(QLatin1Char('\n'));
}

} // namespace

// The panels are built in the order restore, save, statistics at the same geometry, so each later
// sibling lies above the earlier ones until raise() changes the order.
BackupWindow::BackupWindow(QWidget *owner)
    : Window(QStringLiteral("BackupWindow"), QSize(580, 382), titledStyle(QStringLiteral("数据备份与恢复"), true, true),
             owner),
      m_today([] { return QDate::currentDate(); }),
      m_endProgram([] { QCoreApplication::exit(0); })
{
    // Snapshot restore panel
    m_画板3 = place(panel(), "画板3", this, 24, 48, 536, 272);
    m_驱动器框2 = place(new DriveBox, "驱动器框2", m_画板3, 0, 0, 200, 20);
    m_目录框2 = place(new DirectoryBox, "目录框2", m_画板3, 0, 20, 200, 252);
    m_标签12 = place(note(QStringLiteral("    系统将恢复一个历史数据库在以下路径中，路径可是软盘、移动硬盘或者其他目录。")),
                   "标签12", m_画板3, 215, 15, noteRight - 215, 45);
    m_标签11 = place(note(QStringLiteral("    这个功能可以安全地将每天的数据库用磁盘或其他目录形成一个重要的历史记录，一旦当电脑出现故障或其他意外时间，"
                    "软件都可以将数据恢复到最靠近的记录中去。但要注意的是，历史记录的数据库一般是在特殊如电脑硬件出现故障数据库丢失"
                    "才能使用，而且数据库的恢复后，距离恢复日之间的缺失记录如果要进行补充录入的话，需要将系统时间设置到故障之日补充"
                    "录入，直到按时间延续到正确的时日。")),
                   "标签11", m_画板3, 216, 64, noteRight - 216, 120);
    m_编辑框2 = place(pathBox(), "编辑框2", m_画板3, 215, 187, 304, 22);
    m_按钮6 = place(new QPushButton(QStringLiteral("开始恢复")), "按钮6", m_画板3, 437, 220, 80, 20);

    // Snapshot save panel
    m_画板2 = place(panel(), "画板2", this, 24, 48, 536, 272);
    m_驱动器框1 = place(new DriveBox, "驱动器框1", m_画板2, 0, 0, 200, 20);
    m_目录框1 = place(new DirectoryBox, "目录框1", m_画板2, 0, 20, 200, 252);
    m_标签9 = place(note(QStringLiteral("    系统将保存或恢复一个历史数据库在以下路径中，路径可是软盘、移动硬盘或者其他目录。")),
                  "标签9", m_画板2, 215, 15, noteRight - 215, 45);
    m_标签13 = place(note(QStringLiteral("    可以在左上角的驱动器窗口选择保存历史记录的磁盘。如果需要保存到移动盘上，最好预先插入并让电脑识别。"
                    "系统将自动在这个驱动器件的相应目录上创建历史文件夹。")),
                   "标签13", m_画板2, 215, 64, noteRight - 215, 56);
    m_标签10 = place(note(QStringLiteral("    这个功能可以安全地将每天的数据库用磁盘或其他目录形成一个重要的历史记录，一旦当电脑出现故障或其他意外时间，"
                    "软件都可以将数据恢复到最靠近的记录中去。")),
                   "标签10", m_画板2, 216, 122, noteRight - 216, 64);
    m_编辑框1 = place(pathBox(), "编辑框1", m_画板2, 215, 189, 304, 22);
    m_按钮4 = place(new QPushButton(QStringLiteral("开始保存")), "按钮4", m_画板2, 437, 217, 80, 20);

    // Statistics panel, on top when the window loads
    m_画板1 = place(panel(), "画板1", this, 24, 48, 536, 272);
    // Fills m_标签[1]..[8] and leaves slot 0 null. The rows start 25 pixels apart (label 8 sits at y
    // = 15 + 25*7 = 190), and only the first is 440 wide rather than 500. The placeholder text is
    // replaced by showDiskStatistics.
    for (int i = 1; i <= 8; ++i) {
        auto *label = new QLabel(QStringLiteral("软件空间尚剩余空间："));
        place(label, QStringLiteral("标签%1").arg(i), m_画板1, 20, 15 + 25 * (i - 1), i == 1 ? 440 : 500, 24);
        m_标签[i] = label;
    }

    m_按钮7 = place(new QPushButton(QStringLiteral("查看磁盘空间")), "按钮7", this, 24, 341, 96, 20);
    m_按钮3 = place(new QPushButton(QStringLiteral("保存历史记录")), "按钮3", this, 163, 342, 96, 20);
    m_按钮5 = place(new QPushButton(QStringLiteral("恢复历史记录")), "按钮5", this, 258, 342, 88, 20);
    m_按钮1 = place(new QPushButton(QStringLiteral("备份数据库")), "按钮1", this, 400, 342, 80, 20);
    m_按钮2 = place(new QPushButton(QStringLiteral("恢复数据库")), "按钮2", this, 479, 342, 80, 20);
    place(closeBox(), "图形按钮1", this, 553, 5, 21, 21);
    m_画板1->raise();

    // Both trees start on the current folder.
    const QString current = QDir::currentPath();
    for (DriveBox *drive : {m_驱动器框1, m_驱动器框2})
        drive->setDriveOf(current);
    for (DirectoryBox *dir : {m_目录框1, m_目录框2})
        dir->setDirectory(current);

    // Every activation recomputes the figures, including the giveFocus() calls after a backup or
    // restore.
    connect(this, &Window::gotFocus, this, &BackupWindow::showDiskStatistics);
    connect(m_按钮1, &QPushButton::clicked, this, &BackupWindow::backupDatabase);
    connect(m_按钮2, &QPushButton::clicked, this, &BackupWindow::restoreDatabase);
    connect(m_按钮7, &QPushButton::clicked, this, &BackupWindow::showStatisticsPanel);
    connect(m_按钮3, &QPushButton::clicked, this, &BackupWindow::showSnapshotSavePanel);
    connect(m_按钮5, &QPushButton::clicked, this, &BackupWindow::showSnapshotRestorePanel);
    // The close box itself hides the window and activates the opener.
    connect(closeBox(), &QAbstractButton::clicked, this, &BackupWindow::showStatisticsPanel);
    // A redraw of the panel or a new directory in the tree both recompute the snapshot path shown
    // in 编辑框1.
    connect(m_画板2, &Canvas::redraw, this, &BackupWindow::fillSnapshotSavePath);
    connect(m_目录框1, &DirectoryBox::directoryChanged, this, &BackupWindow::fillSnapshotSavePath);
    connect(m_驱动器框1, &DriveBox::driveChanged, this, &BackupWindow::chooseSnapshotSaveDrive);
    connect(m_按钮4, &QPushButton::clicked, this, &BackupWindow::saveHistorySnapshot);
    connect(m_画板3, &Canvas::redraw, this, &BackupWindow::fillSnapshotRestorePath);
    connect(m_目录框2, &DirectoryBox::directoryChanged, this, &BackupWindow::fillSnapshotRestorePath);
    // A left click in the restore tree also refreshes the box, in addition to a directory change.
    connect(m_目录框2, &DirectoryBox::leftButtonDown, this, &BackupWindow::fillSnapshotRestorePath);
    connect(m_驱动器框2, &DriveBox::driveChanged, this, &BackupWindow::chooseSnapshotRestoreDrive);
    connect(m_按钮6, &QPushButton::clicked, this, &BackupWindow::restoreHistorySnapshot);
    screen::centre(this);
}

// Besides filling the labels, stores the program folder that installFolder() returns until the
// next refresh.
void BackupWindow::showDiskStatistics()
{
    const datacopies::DiskFigures f = datacopies::diskFigures();
    m_installFolder = f.programFolder;
    m_标签[1]->setText(QStringLiteral("软件安装路径 = ") + shownPath(f.programFolder));
    m_标签[2]->setText(QStringLiteral("软件库文件路径 = ") + shownPath(datacopies::dataFolder()));
    m_标签[3]->setText(QStringLiteral("数据库文件总数量 = %1 个").arg(f.databaseCount));
    m_标签[4]->setText(QStringLiteral("数据库索引文件总数量 = %1 个").arg(f.companionCount));
    m_标签[5]->setText(QStringLiteral("数据报表文件总数量 = %1 个").arg(f.templateCount));
    m_标签[6]->setText(QStringLiteral("磁盘总空间 = %1 字节").arg(f.totalBytes));
    m_标签[7]->setText(QStringLiteral("磁盘剩余空间 = %1字节").arg(f.freeBytes));
    m_标签[8]->setText(QStringLiteral("备份所需磁盘空间 = %1字节").arg(f.neededBytes));
}

void BackupWindow::backupDatabase()
{
    // If a grid refused a typed text, nothing is copied, so a backup never misses what the user
    // sees on screen.
    if (!writePendingEdits())
        return;
    const foldercopy::Result result = runWithWaitCursor([] { return datacopies::backupDataFolder(); });
    giveFocus(); // the free space after the copy
    reportBackup(result);
}

void BackupWindow::redisplayWindows()
{
    // After a restore the files under every window have changed, so each DataSource child of each
    // top-level widget re-reads them.
    for (QWidget *top : QApplication::topLevelWidgets())
        for (DataSource *source : top->findChildren<DataSource *>())
            source->redisplay();
}

void BackupWindow::restoreDatabase()
{
    // Order: confirm, then check that the backup folder exists, then that it is complete and
    // undamaged. Only then is restoreFrom reached.
    if (!msg::question(QStringLiteral("资料恢复将使数据库恢复到上次备分时的数据，还要继续吗？"), QStringLiteral("提示")))
        return;
    const QString backup = datacopies::backupFolder();
    const datacopies::SourceCheck check = datacopies::checkRestoreSource(backup);
    if (!check.exists) {
        msg::info(QStringLiteral("找不到备份文件夹 backup，数据库没有恢复！"));
        return;
    }
    if (!check.usable()) {
        msg::info(QStringLiteral("备份文件夹中的数据库不完整或已损坏，数据库没有恢复：\n") + restoreRefusal(check));
        return;
    }
    restoreFrom(backup, QStringLiteral("数据库已安全恢复！"));
}

void BackupWindow::restoreFrom(const QString &from, const QString &success)
{
    datacopies::RestoreResult result;
    // runWithWaitCursor only hands back a foldercopy::Result, so the fuller RestoreResult is
    // captured by reference and converted for the return.
    runWithWaitCursor([&] {
        result = datacopies::restoreDataFolder(from);
        return foldercopy::Result(result);
    });
    // Runs before the failure check, so the windows re-read even when the restore reports an
    // error.
    redisplayWindows();
    giveFocus();
    if (!result.ok) {
        msg::info(QStringLiteral("数据库恢复失败，数据库保持原样：\n") + result.error);
        return;
    }
    QString setAside;
    // The paragraph on formula files that were moved aside appears only when some were moved. It
    // follows the note on skipped non-regular files.
    if (!result.setAside.isEmpty())
        setAside = QStringLiteral("\n\n以下配方文件不属于恢复后的配方库，已移到 ") + shownPath(result.setAsideFolder)
                   + QStringLiteral("：\n") + result.setAside.join(QLatin1Char('\n'));
    msg::info(success + skippedNote(result) + setAside);
}

void BackupWindow::showStatisticsPanel() { m_画板1->raise(); }
void BackupWindow::showSnapshotSavePanel() { m_画板2->raise(); }
void BackupWindow::showSnapshotRestorePanel() { m_画板3->raise(); }

// Raising the statistics panel first means the window reopens on the figures rather than the last
// panel shown.
void BackupWindow::hideBackupWindow()
{
    m_画板1->raise();
    hideAndReturn();
}

QString BackupWindow::snapshotFolder() const
{
    // The folder comes from the save tree's directory and m_today(), so a test that sets a fixed
    // date gets a predictable folder.
    return datacopies::snapshotPath(m_目录框1->directory(), m_today());
}

void BackupWindow::fillSnapshotSavePath()
{
    // A separator is appended before conversion, so the save box shows the path as a folder to be
    // created, ending in a separator.
    setIfChanged(m_编辑框1, shownPath(snapshotFolder() + QLatin1Char('/')));
}

void BackupWindow::chooseSnapshotSaveDrive()
{
    m_目录框1->setDirectory(m_驱动器框1->drive());
}

void BackupWindow::saveHistorySnapshot()
{
    const QString folder = snapshotFolder();
    setIfChanged(m_编辑框1, shownPath(folder + QLatin1Char('/')));
    const QFileInfo existing(folder);
    // A plain file with the snapshot's name would block the folder from being created, so the save
    // stops there. An existing folder only needs a confirmation.
    if (existing.exists() && !existing.isDir()) {
        msg::info(QStringLiteral("无法创建历史记录目录，已有同名的文件：\n") + shownPath(folder));
        return;
    }
    if (existing.isDir() && !msg::question(QStringLiteral("此目录已经存在！是否继续保存？")))
        return;
    // repaint() paints at once rather than queueing, so the tree is redrawn before the blocking
    // copy begins.
    m_目录框1->viewport()->repaint();
    if (!writePendingEdits())
        return;
    const foldercopy::Result result = runWithWaitCursor([&] { return datacopies::saveSnapshot(folder); });
    // Checked in order: a whole failure, then damaged tables, then files that failed to copy. Any
    // of them returns before the program ends.
    if (!result.ok) {
        msg::info(QStringLiteral("历史记录保存失败，没有保存任何文件：\n") + result.error);
        return;
    }
    if (!result.damaged.isEmpty()) {
        msg::info(QStringLiteral("历史记录没有完整保存，以下数据表已损坏，没有保存：\n") + result.damaged.join(QLatin1Char('\n')));
        return;
    }
    if (!result.failed.isEmpty()) {
        msg::info(QStringLiteral("历史记录没有完整保存，以下文件未能复制：\n") + result.failed.join(QLatin1Char('\n')));
        return;
    }
    msg::info(QStringLiteral("历史记录已安全备份！软件将正常退出！"));
    // The program ends without the exit backup; nothing is left open.
    db::closeAll();
    closeOpenTables();
    // By default this quits the application with exit code 0. Tests swap it through setEndProgram.
    m_endProgram();
}

void BackupWindow::fillSnapshotRestorePath()
{
    // Unlike the save box, this box shows the chosen directory itself, with no separator appended.
    setIfChanged(m_编辑框2, shownPath(m_目录框2->directory()));
}

void BackupWindow::chooseSnapshotRestoreDrive()
{
    m_目录框2->setDirectory(m_驱动器框2->drive());
}

void BackupWindow::restoreHistorySnapshot()
{
    if (!msg::question(QStringLiteral("历史记录恢复将使数据库恢复到从前的记录，当前的数据库将彻底被刷新，还要继续吗？"),
                       QStringLiteral("提示")))
        return;
    const QString folder = m_目录框2->directory();
    setIfChanged(m_编辑框2, shownPath(folder));
    const datacopies::SourceCheck check = datacopies::checkRestoreSource(folder);
    // A folder without the order table is not treated as a snapshot at all. The current data
    // folder is refused next, before completeness is checked.
    if (!check.exists || !check.hasOrderTable) {
        msg::info(QStringLiteral("该目录不是历史记录数据库目录！"));
        return;
    }
    if (check.isDataFolder) {
        msg::info(QStringLiteral("该目录就是当前的数据库目录，数据库没有改变！"));
        return;
    }
    if (!check.usable()) {
        msg::info(QStringLiteral("该目录中的历史记录不完整或已损坏，数据库没有恢复：\n") + restoreRefusal(check));
        return;
    }
    restoreFrom(folder, QStringLiteral("数据库已安全恢复！由于数据库恢复到历史记录，请退出软件，并将系统时间调整到该历史记录的时间后再进入软件！"));
}

} // namespace kv
