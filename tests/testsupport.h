#pragma once
// Helpers shared by the tests: a data folder built by the program's own
// builder in a temporary directory, and a recorder that answers message boxes.
#include "platform/gui/messagebox.h"
#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>
#include <functional>

class QWidget;

namespace kvtest {

// What lies on top at the given point of a unit (its centre when none is
// given): empty when the unit or one of its children is there, otherwise a
// description of the widget that covers it.
QString coveredBy(QWidget *unit, QPoint at = QPoint(-1, -1));

// Clicks a unit as a person does: only when it is what lies on top at that
// spot. Returns false, with a warning naming the cover, when it is covered,
// hidden or disabled, and clicks nothing then. Use as QVERIFY(clickUnit(x)).
bool clickUnit(QWidget *unit, QPoint at = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton);

// Presses Tab (Shift+Tab with `backwards`) until the unit that has the focus
// now has it again, at most `maxPresses` times, and names each unit the focus
// moves to: the nearest widget up from the focus widget that carries a
// layout name. A unit that keeps the focus over several presses (a date box
// walking its fields) is named once; one that takes the focus while hidden
// or covered is named with a "!" before it.
QStringList tabCycle(bool backwards = false, int maxPresses = 200);

// Deletes every loaded window. Owned windows go with their owner, so the
// windows are taken as guarded pointers first and none is deleted twice.
void deleteLoadedWindows();

// The user goes to another window of the program and comes back to `w`.
void leaveAndComeBack(QWidget *w);

// A program folder with a fresh data folder; it becomes the program folder
// and the current directory for the test's lifetime.
class DataFolder {
public:
    explicit DataFolder(bool sampleData = false, const QString &adminPassword = QStringLiteral("admin"));
    ~DataFolder();
    QString path() const { return m_dir.path(); }
    QString lib() const { return m_dir.path() + QStringLiteral("/lib"); }
    bool ok() const { return m_ok; }
private:
    QTemporaryDir m_dir;
    QString m_previous;
    bool m_ok = false;
};

// Runs `child` in a child process forked from this test process and returns
// its exit code, or -1 when it was killed (by itself at a chosen step, or
// after `killAfterMicroseconds` when that is not negative). The child starts
// with everything this process has loaded, so a test can kill thousands of
// them in the time the loader takes to start a hundred programs. Close the
// tables the child writes before (a forked child must not share SQLite's
// open files); the child leaves by _exit, running no destructors.
int runForked(const std::function<int()> &child, int killAfterMicroseconds = -1);

// A record file that cannot be read for a while: held by another program
// (a connection of its own in BEGIN EXCLUSIVE), or with its first page of
// records damaged (what a torn write leaves: the file opens and its last
// records are reached, but a full read fails). end() lifts the fault, the
// destructor too.
class ReadFault {
public:
    enum Kind { Held, Damaged };
    ReadFault(const QString &edbPath, Kind kind);
    ~ReadFault();
    ReadFault(const ReadFault &) = delete;
    ReadFault &operator=(const ReadFault &) = delete;
    bool ok() const { return m_ok; }
    void end();
private:
    QString m_path;
    Kind m_kind;
    void *m_other = nullptr; // sqlite3 *
    qint64 m_offset = -1;
    QByteArray m_saved;
    bool m_ok = false;
};

// Answers every message box instead of showing it, and keeps what was shown.
class MessageRecorder {
public:
    explicit MessageRecorder(bool answer = true);
    ~MessageRecorder();
    QList<kv::msg::Shown> shown;
    bool answer;
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
    QString lastTitle() const { return shown.isEmpty() ? QString() : shown.last().title; }
    QStringList texts() const;
};

} // namespace kvtest
