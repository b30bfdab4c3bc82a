#include "testsupport.h"
#include "data/datafolder.h"
#include "platform/paths.h"
#include "platform/recordstore.h"
#include <QDir>

namespace kvtest {

DataFolder::DataFolder(bool sampleData, const QString &adminPassword)
{
    m_previous = QDir::currentPath();
    kv::datafolder::Options options;
    options.adminPassword = adminPassword;
    options.sampleData = sampleData;
    QString error;
    m_ok = m_dir.isValid() && kv::datafolder::build(m_dir.path(), options, &error);
    if (!m_ok)
        qWarning("data folder: %s", qPrintable(error));
    kv::paths::setProgramFolder(m_dir.path());
    QDir::setCurrent(m_dir.path());
}

DataFolder::~DataFolder()
{
    kv::db::closeAll();
    QDir::setCurrent(m_previous);
}

MessageRecorder::MessageRecorder(bool answer) : answer(answer)
{
    kv::msg::setResponder([this](const kv::msg::Shown &box) {
        shown.append(box);
        return this->answer;
    });
}

MessageRecorder::~MessageRecorder()
{
    kv::msg::setResponder({});
}

QStringList MessageRecorder::texts() const
{
    QStringList list;
    for (const auto &box : shown)
        list.append(box.text);
    return list;
}

} // namespace kvtest
