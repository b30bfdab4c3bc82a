#pragma once
// The backup window: disk figures of the data folder, backup into and
// restore from "backup", dated history snapshots and their restore. Three
// panels lie on top of one another; the buttons below bring one to the top.
// Hidden by its close box (it keeps its panels and paths), unloaded by Esc.
// Every copy runs through the copy engine (datacopies.h); this window only
// asks, reports and redisplays.
#include "platform/gui/window.h"
#include <QDate>
#include <functional>

class QLabel;
class QPushButton;

namespace kv {

class Canvas;
class DirectoryBox;
class DriveBox;
class EditBox;

class BackupWindow : public Window {
    Q_OBJECT
public:
    explicit BackupWindow(QWidget *owner = nullptr);

    void showDiskStatistics();
    void backupDatabase();
    void restoreDatabase();
    void showStatisticsPanel();
    void showSnapshotSavePanel();
    void showSnapshotRestorePanel();
    void hideBackupWindow();
    void fillSnapshotSavePath();
    void chooseSnapshotSaveDrive();
    void saveHistorySnapshot();
    void fillSnapshotRestorePath();
    void chooseSnapshotRestoreDrive();
    void restoreHistorySnapshot();

    // The program folder as the figures last showed it.
    QString installFolder() const { return m_installFolder; }

    // Seams for tests: today's date, and how the program ends after a
    // snapshot (by default the application quits with exit code 0).
    void setToday(const std::function<QDate()> &today) { m_today = today; }
    void setEndProgram(const std::function<void()> &end) { m_endProgram = end; }

private:
    QString snapshotFolder() const;
    void redisplayWindows();
    // Restores lib from `from` (checked already) and says how it went,
    // `success` first when it went well.
    void restoreFrom(const QString &from, const QString &success);

    Canvas *m_画板1, *m_画板2, *m_画板3;
    QLabel *m_标签[9] = {};
    DriveBox *m_驱动器框1, *m_驱动器框2;
    DirectoryBox *m_目录框1, *m_目录框2;
    EditBox *m_编辑框1, *m_编辑框2;
    QPushButton *m_按钮1, *m_按钮2, *m_按钮3, *m_按钮4, *m_按钮5, *m_按钮6, *m_按钮7;
    QLabel *m_标签9, *m_标签10, *m_标签11, *m_标签12, *m_标签13;

    QString m_installFolder;
    std::function<QDate()> m_today;
    std::function<void()> m_endProgram;
};

} // namespace kv
