// A formula code that names one of the program's own record databases reaches
// no file: the name check itself, and every route in the windows that turns a
// code into a file, with the whole program folder hashed before and after.
#include "data/foldernames.h"
#include "production/gui/mainhandlers.h"
#include "production/gui/pickinglistwindow.h"
#include "production/gui/productionorderwindow.h"
#include "productionsupport.h"
#include "testsupport.h"
#include "workbenchfixture.h"
#include <QCryptographicHash>
#include <QDirIterator>
#include <QLabel>
#include <QMap>

using namespace kv;
using namespace kvtest;

namespace {

// Every program table by the stem of its name, as the windows name them.
QStringList programTableStems()
{
    QStringList stems;
    for (const QString &name :
         {tables::userTable(), tables::settingsRecord(), tables::categoryTable(), tables::formulaCatalog(),
          tables::formulaTemplateDatabase(), tables::maskedFormulaCopy(), tables::stockTable(),
          tables::customerTable(), tables::productionLineTable(), tables::queryResultTable()}) {
        QString stem = name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
        if (stem.endsWith(QLatin1String(".edb")))
            stem.chop(4);
        stems.append(stem);
    }
    return stems;
}

// Each stem as typed, plus spellings that reach the same file.
QStringList hostileCodes()
{
    QStringList codes = programTableStems();
    codes << QStringLiteral("TEMP0000") << QStringLiteral("Temp0000.EDB") << QStringLiteral("用户设置.edb")
          << QStringLiteral("设置.Edb") << QStringLiteral("生产单库 ");
    return codes;
}

// Path and content hash of every file below `folder`.
QMap<QString, QByteArray> hashFolder(const QString &folder)
{
    QMap<QString, QByteArray> hashes;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QByteArray hash = "unreadable";
        if (file.open(QIODevice::ReadOnly))
            hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
        hashes.insert(path.mid(folder.size()), hash);
    }
    return hashes;
}

// Replaces the files of `to` by those of `from` (flat folders).
bool copyFolder(const QString &from, const QString &to)
{
    QDir target(to);
    for (const QString &name : target.entryList(QDir::Files | QDir::Hidden))
        if (!target.remove(name))
            return false;
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files | QDir::Hidden))
        if (!QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name))
            return false;
    return true;
}

} // namespace

class TestSystemTables : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One data folder built once; each route starts from a copy of it.
    void initTestCase()
    {
        m_folder = std::make_unique<kvtest::DataFolder>();
        QVERIFY(m_folder->ok());
        addFormula(QStringLiteral("我的配方"), QStringLiteral("PF-1"), threeMaterials);
        QVERIFY(copyFolder(m_folder->lib(), m_pristine.path()));
    }
    void cleanupTestCase() { m_folder.reset(); }
    void init()
    {
        startWorkbenchSession();
        QVERIFY(copyFolder(m_pristine.path(), m_folder->lib()));
    }
    void cleanup() { deleteLoadedWindows(); }

    void names_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("program");
        for (const QString &code : hostileCodes())
            QTest::addRow("%s", qPrintable(code)) << code << true;
        QTest::newRow("formula") << QStringLiteral("PF-1") << false;
        QTest::newRow("longer") << QStringLiteral("用户设置1") << false;
        QTest::newRow("prefix") << QStringLiteral("设") << false;
        QTest::newRow("inside") << QStringLiteral("A设置") << false;
        QTest::newRow("point") << QStringLiteral("temp0000.1") << false;
        QTest::newRow("companion") << QStringLiteral("设置.edt") << false;
    }
    void names()
    {
        QFETCH(QString, code);
        QFETCH(bool, program);
        QCOMPARE(foldernames::isProgramTableName(code), program);
        QCOMPARE(foldernames::formulaFileName(code).isEmpty(), program);
        QCOMPARE(foldernames::formulaFilePath(code).isEmpty(), program);
        QCOMPARE(tables::formulaFile(code).isEmpty(), program);
        if (!program)
            QCOMPARE(foldernames::formulaFileName(code), QStringLiteral("lib\\") + code);
    }

    // The builder's files are all covered: no record database of a fresh
    // data folder can be named by a code.
    void everyBuiltDatabaseRefused()
    {
        const QStringList files = QDir(m_folder->lib()).entryList({QStringLiteral("*.edb")}, QDir::Files);
        QVERIFY(!files.isEmpty());
        for (const QString &file : files)
            if (file != QLatin1String("PF-1.edb"))
                QVERIFY2(foldernames::isProgramTableName(file), qPrintable(file));
    }

    void routes_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("code");
        for (const char *route : {"choose", "原料", "unlock", "delete", "order", "picking"})
            for (const QString &code : hostileCodes())
                QTest::addRow("%s %s", route, qPrintable(code)) << QString::fromUtf8(route) << code;
    }
    void routes()
    {
        QFETCH(QString, route);
        QFETCH(QString, code);
        const QString folder = m_folder->path();
        // A catalogue record carrying the code: the list offers it to choose.
        // (Deleting would remove such a record, so the other routes go without.)
        if (route == QLatin1String("choose"))
            addCatalogRecord(QStringLiteral("我的配方"), code);
        login();
        Main m;
        QVERIFY(m.active);
        MessageRecorder boxes;
        // The calculation writes its formula's catalogue record first.
        const bool document = route == QLatin1String("order") || route == QLatin1String("picking");
        if (document)
            calculated(*m.window, code);
        const QMap<QString, QByteArray> before = hashFolder(folder);

        if (route == QLatin1String("choose")) {
            m.choose(code);
        } else if (route == QStringLiteral("原料")) {
            m.u().配方组合框->setEditText(code);
            QVERIFY(clickUnit(m.u().选择框1));
            QVERIFY(!m.u().选择框1->isChecked());
            // "信息" hides the grid, then "原料" brings it back with the file.
            QVERIFY(clickUnit(m.u().按钮7));
            QVERIFY(clickUnit(m.u().按钮13));
            QVERIFY(m.u().表格1->isVisible());
        } else if (route == QLatin1String("unlock")) {
            m.u().配方组合框->setEditText(code);
            QVERIFY(clickUnit(m.u().选择框1));
            QVERIFY(!m.u().选择框1->isChecked());
        } else if (route == QLatin1String("delete")) {
            m.u().配方组合框->setEditText(code);
            QVERIFY(clickUnit(m.u().选择框1));
            QVERIFY(clickUnit(m.u().按钮15));
            QCOMPARE(boxes.texts(), QStringList{QStringLiteral("删除配方是不可恢复！还要继续吗？")});
        } else {
            QVERIFY(document);
            QVERIFY(clickUnit(route == QLatin1String("order") ? m.u().按钮14 : m.u().按钮12));
            QCoreApplication::processEvents();
            // The window's formula source opened nothing.
            Window *window = route == QLatin1String("order") ? static_cast<Window *>(loadedWindow<ProductionOrderWindow>())
                                                             : loadedWindow<PickingListWindow>();
            QVERIFY(window);
            const auto *formula = window->findChild<DataSource *>(
                route == QLatin1String("order") ? QStringLiteral("数据源2") : QStringLiteral("数据源4"));
            QVERIFY(formula);
            QCOMPARE(formula->rows(), 0);
        }
        // Nothing of the program table reached the grid.
        QCOMPARE(m.u().数据源3->rows(), 0);
        m.window.reset();
        deleteLoadedWindows();

        QCOMPARE(hashFolder(folder), before);
    }

private:
    std::unique_ptr<kvtest::DataFolder> m_folder;
    QTemporaryDir m_pristine;
};

QTEST_MAIN(TestSystemTables)
#include "tst_systemtables.moc"
