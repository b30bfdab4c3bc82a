/*
 * Finds Qt's Chinese base translation, first in the program folder's "translations" and then in
 * Qt's own translations folder, and installs it once per process. The translator is kept in a
 * function-static guarded pointer.
 */
#include "platform/core/translations.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace kv::translations {

namespace {
const QString kFile = QStringLiteral("qtbase_zh_CN.qm");
} // namespace

QString qtChineseFile()
{
    const QStringList folders = {
        QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
    };
    for (const QString &folder : folders) {
        const QFileInfo file(folder + QLatin1Char('/') + kFile);
        if (file.isFile())
            return file.absoluteFilePath();
    }
    return {};
}

bool installQtChinese()
{
    // The locale is set before the lookup, so it becomes Chinese even when no file is found.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const QString file = qtChineseFile();
    if (file.isEmpty())
        return false;
    // Kept for the program's lifetime: the application refers to it.
    static QPointer<QTranslator> translator;
    // Later calls return true without loading the file again.
    if (translator)
        return true;
    // Parented to the application, so it is deleted with it; the QPointer then goes null.
    auto *loaded = new QTranslator(QCoreApplication::instance());
    if (!loaded->load(file) || !QCoreApplication::installTranslator(loaded)) {
        delete loaded;
        return false;
    }
    translator = loaded;
    return true;
}

} // namespace kv::translations
