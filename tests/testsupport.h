#pragma once
// Helpers shared by the tests: a data folder built by the program's own
// builder in a temporary directory, and a recorder that answers message boxes.
#include "platform/messagebox.h"
#include <QList>
#include <QString>
#include <QTemporaryDir>

namespace kvtest {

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
