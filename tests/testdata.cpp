// The widget-free half of the test helpers (data folders), so that tests of
// the core library link without widgets.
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

} // namespace kvtest
