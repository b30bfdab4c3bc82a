// Data-file names as the windows write them, resolved against a program
// folder; unsafe codes refused; drive and network names mapped.
#include "data/foldernames.h"
#include "platform/core/paths.h"

#include <QtTest>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kv;

namespace {
// Each stem is created as an .edb and .edt pair in both test program folders.
// namesReachOneFile_data expects every one of them to resolve.
const char *const shippedTables[] = {"用户设置", "设置", "配方类别", "配方类别库", "化工小配方库",
                                     "temp0000", "库存库", "客户库", "生产单库", "查询库", "A001"};

// QVERIFY inside this void helper returns only from the helper: a failure is recorded, but the
// caller goes on.
void touch(const QString &path)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
}

// A program folder whose data folder is spelled `dataFolder` on disk.
void fillProgramFolder(const QString &root, const QString &dataFolder)
{
    // The temporary root already exists, so mkpath only adds the data folder in the given
    // spelling.
    QVERIFY(QDir(root).mkpath(dataFolder));
    for (const char *table : shippedTables) {
        touch(root + u'/' + dataFolder + u'/' + QString::fromUtf8(table) + QStringLiteral(".edb"));
        touch(root + u'/' + dataFolder + u'/' + QString::fromUtf8(table) + QStringLiteral(".edt"));
    }
}
} // namespace

// The two program folders differ only in how the data folder is spelled on disk. init points the
// program folder back at m_lower before every test function and data row, because
// namesReachOneFile switches it.
class TestPaths : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void namesReachOneFile_data();
    void namesReachOneFile();
    void otherCaseOnDisk();
    void exactSpellingPreferred();
    void missingPartsKept();
    void companion();
    void safeStems_data();
    void safeStems();
    void formulaFilePath_data();
    void formulaFilePath();
    void insideDataFolder_data();
    void insideDataFolder();
    void absoluteNames_data();
    void absoluteNames();
    void nativeAbsolute_data();
    void nativeAbsolute();
    void gvfsMount();
    void resolveWindowsAbsolute();
    void fileNamesInListsFilesOnly();

private:
    QTemporaryDir m_lower;  // data folder "lib"
    // With "Lib" on disk, names that spell the folder "lib" or "LIB" must still find the one
    // folder.
    QTemporaryDir m_upper;  // data folder "Lib"
    QTemporaryDir m_runtime; // stands in for XDG_RUNTIME_DIR
};

void TestPaths::initTestCase()
{
    QVERIFY(m_lower.isValid() && m_upper.isValid() && m_runtime.isValid());
    fillProgramFolder(m_lower.path(), QStringLiteral("lib"));
    fillProgramFolder(m_upper.path(), QStringLiteral("Lib"));
    // The variable is set for the whole process before any test runs, so gvfsMount finds its mount
    // under m_runtime.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

void TestPaths::init()
{
    paths::setProgramFolder(m_lower.path());
}

void TestPaths::cleanupTestCase()
{
    // The program folder is cleared so the setting does not keep pointing at the temporary
    // folders, which are removed with the test object.
    paths::setProgramFolder(QString());
}

// Eighteen name forms are each run against both disk spellings, giving 36 rows. The forms cover
// both separators, a missing or upper-case extension, any case of the folder, a "." segment, and
// "a001" reaching A001.edb. The expected file always takes the disk spelling.
void TestPaths::namesReachOneFile_data()
{
    QTest::addColumn<bool>("upperOnDisk");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    const struct { const char *name; const char *file; } forms[] = {
        {"Lib\\用户设置.edb", "用户设置.edb"},
        {"lib\\用户设置", "用户设置.edb"},
        {"lib\\设置", "设置.edb"},
        {"Lib\\配方类别.edb", "配方类别.edb"},
        {"lib\\配方类别", "配方类别.edb"},
        {"lib\\配方类别库.edb", "配方类别库.edb"},
        {"Lib\\配方类别库.edb", "配方类别库.edb"},
        {"lib\\A001", "A001.edb"},
        {"lib\\化工小配方库", "化工小配方库.edb"},
        {"lib\\temp0000", "temp0000.edb"},
        {"lib\\库存库", "库存库.edb"},
        {"lib\\客户库", "客户库.edb"},
        {"lib\\生产单库", "生产单库.edb"},
        {"lib\\查询库", "查询库.edb"},
        {"lib/设置", "设置.edb"},
        {"LIB\\设置.EDB", "设置.edb"},
        {"lib\\a001", "A001.edb"},
        {"lib\\.\\设置", "设置.edb"},
    };
    for (bool upper : {false, true}) {
        for (const auto &f : forms) {
            // The suffix keeps each row tag distinct between the two passes over the same forms.
            const QString row = QString::fromUtf8(f.name) + (upper ? QStringLiteral(" (Lib)") : QStringLiteral(" (lib)"));
            QTest::newRow(qPrintable(row)) << upper << QString::fromUtf8(f.name) << QString::fromUtf8(f.file);
        }
    }
}

void TestPaths::namesReachOneFile()
{
    QFETCH(bool, upperOnDisk);
    QFETCH(QString, name);
    QFETCH(QString, file);
    const QString root = upperOnDisk ? m_upper.path() : m_lower.path();
    paths::setProgramFolder(root);
    // The expected folder is the one on disk, not the one in the name. For example, "LIB\设置.EDB"
    // with m_upper gives root + "/Lib/设置.edb".
    const QString expected = root + (upperOnDisk ? QStringLiteral("/Lib/") : QStringLiteral("/lib/")) + file;
    const QString resolved = paths::resolveDatabase(name);
    QCOMPARE(resolved, expected);
    QVERIFY(QFileInfo::exists(resolved));
    // chopped(4) drops ".edb", so the companion is the same stem with ".edt", e.g.
    // ".../lib/设置.edt".
    QCOMPARE(paths::companionOf(resolved), expected.chopped(4) + QStringLiteral(".edt"));
}

void TestPaths::otherCaseOnDisk()
{
    // The file exists only in its mixed-case spelling. resolveDatabase and resolve both return
    // that spelling, whatever case the name gives. The file stays in m_lower for the later tests.
    touch(m_lower.path() + QStringLiteral("/lib/Mixed.EDB"));
    const QString expected = m_lower.path() + QStringLiteral("/lib/Mixed.EDB");
    QCOMPARE(paths::resolveDatabase(QStringLiteral("lib\\mixed")), expected);
    QCOMPARE(paths::resolveDatabase(QStringLiteral("Lib\\MIXED.edb")), expected);
    QCOMPARE(paths::resolve(QStringLiteral("lib\\mixed.edb")), expected);
}

void TestPaths::exactSpellingPreferred()
{
    const QString lib = m_lower.path() + QStringLiteral("/lib/");
    touch(lib + QStringLiteral("dup.edb"));
    touch(lib + QStringLiteral("DUP.edb"));
    // On a file system that ignores case, the second touch opens the same file and only one entry
    // exists, so the test cannot run there.
    if (QDir(lib).entryList({QStringLiteral("*.edb")}).filter(QStringLiteral("dup"), Qt::CaseInsensitive).size() < 2)
        QSKIP("the file system ignores case");
    QCOMPARE(paths::resolveDatabase(QStringLiteral("lib\\DUP")), lib + QStringLiteral("DUP.edb"));
    QCOMPARE(paths::resolveDatabase(QStringLiteral("lib\\dup")), lib + QStringLiteral("dup.edb"));
    // With no exact match, "DUP" wins over "dup" because 'D' comes before 'd' in code-point order.
    QCOMPARE(paths::resolveDatabase(QStringLiteral("lib\\Dup")), lib + QStringLiteral("DUP.edb")); // first in name order
}

void TestPaths::missingPartsKept()
{
    const QString root = m_lower.path();
    // The existing folder takes its disk spelling; what does not exist stays as given.
    QCOMPARE(paths::resolve(QStringLiteral("Lib\\新配方.edb")), root + QStringLiteral("/lib/新配方.edb"));
    QCOMPARE(paths::resolve(QStringLiteral("LIB\\New\\Thing.edb")), root + QStringLiteral("/lib/New/Thing.edb"));
    // The ".5" in "PU-2.5" is not taken for an extension, so ".edb" is still appended.
    QCOMPARE(paths::resolveDatabase(QStringLiteral("lib\\PU-2.5")), root + QStringLiteral("/lib/PU-2.5.edb"));
    QCOMPARE(paths::resolve(QStringLiteral("backup\\设置.edb")), root + QStringLiteral("/backup/设置.edb"));
    // An empty name resolves to an empty string, not to the program folder.
    QCOMPARE(paths::resolve(QString()), QString());
}

void TestPaths::companion()
{
    const QString lib = m_lower.path() + QStringLiteral("/lib/");
    touch(lib + QStringLiteral("Pair.EDB"));
    touch(lib + QStringLiteral("Pair.EDT"));
    // The companion's extension follows the case of the given one, so .EDB maps to .EDT.
    QCOMPARE(paths::companionOf(lib + QStringLiteral("Pair.EDB")), lib + QStringLiteral("Pair.EDT"));
    // A file that does not exist still gets its .edt name.
    QCOMPARE(paths::companionOf(lib + QStringLiteral("absent.edb")), lib + QStringLiteral("absent.edt"));
}

// A safe stem is non-empty and has no slash, backslash, colon or NUL. It has ".." nowhere, not
// even inside as in "A..1". A single point inside, as in "PU-2.5", is allowed.
void TestPaths::safeStems_data()
{
    QTest::addColumn<QString>("stem");
    QTest::addColumn<bool>("safe");
    QTest::newRow("code") << QStringLiteral("A001") << true;
    QTest::newRow("chinese") << QStringLiteral("配方-1") << true;
    QTest::newRow("with point") << QStringLiteral("PU-2.5") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("dot") << QStringLiteral(".") << false;
    QTest::newRow("dot dot") << QStringLiteral("..") << false;
    QTest::newRow("dot dot inside") << QStringLiteral("A..1") << false;
    QTest::newRow("slash") << QStringLiteral("a/b") << false;
    QTest::newRow("backslash") << QStringLiteral("a\\b") << false;
    QTest::newRow("climb slash") << QStringLiteral("../设置") << false;
    QTest::newRow("climb backslash") << QStringLiteral("..\\设置") << false;
    QTest::newRow("drive") << QStringLiteral("C:x") << false;
    QTest::newRow("colon") << QStringLiteral(":") << false;
    QTest::newRow("nul") << (QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")) << false;
}

void TestPaths::safeStems()
{
    QFETCH(QString, stem);
    QFETCH(bool, safe);
    QCOMPARE(paths::isSafeFileStem(stem), safe);
}

void TestPaths::formulaFilePath_data()
{
    QTest::addColumn<QString>("code");
    // Rows give the expected path after the program folder, which init has set to m_lower.
    QTest::addColumn<QString>("expected"); // below the program folder; empty: refused
    QTest::newRow("existing") << QStringLiteral("A001") << QStringLiteral("/lib/A001.edb");
    QTest::newRow("other case") << QStringLiteral("a001") << QStringLiteral("/lib/A001.edb");
    QTest::newRow("new") << QStringLiteral("B002") << QStringLiteral("/lib/B002.edb");
    QTest::newRow("point") << QStringLiteral("PU-2.5") << QStringLiteral("/lib/PU-2.5.edb");
    QTest::newRow("climb") << QStringLiteral("../设置") << QString();
    QTest::newRow("climb backslash") << QStringLiteral("..\\设置") << QString();
    QTest::newRow("dot dot") << QStringLiteral("..") << QString();
    QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << QString();
    QTest::newRow("drive") << QStringLiteral("C:\\x") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestPaths::formulaFilePath()
{
    QFETCH(QString, code);
    QFETCH(QString, expected);
    // An existing code is found in its disk case (a001 gives A001.edb). A new code gets
    // lib/<code>.edb. An unsafe or empty code gives an empty string instead of a path.
    const QString path = foldernames::formulaFilePath(code);
    QCOMPARE(path, expected.isEmpty() ? QString() : m_lower.path() + expected);
}

// A leading "!" marks a path used as it stands; any other row is appended to m_lower. ".."
// segments are followed before deciding, so "/backup/../lib" is inside. The folder itself, a
// folder whose name merely starts with "lib", and a "lib" elsewhere on the system are all outside.
void TestPaths::insideDataFolder_data()
{
    QTest::addColumn<QString>("relative"); // appended to the program folder unless absolute
    QTest::addColumn<bool>("inside");
    QTest::newRow("table") << QStringLiteral("/lib/设置.edb") << true;
    QTest::newRow("folder other case") << QStringLiteral("/Lib/设置.edb") << true;
    QTest::newRow("below a subfolder") << QStringLiteral("/lib/sub/x.edb") << true;
    QTest::newRow("climbs out") << QStringLiteral("/lib/../设置.edb") << false;
    QTest::newRow("climbs out twice") << QStringLiteral("/lib/sub/../../x.edb") << false;
    QTest::newRow("climbs back in") << QStringLiteral("/backup/../lib/x.edb") << true;
    QTest::newRow("the folder itself") << QStringLiteral("/lib") << false;
    QTest::newRow("similar name") << QStringLiteral("/library/x.edb") << false;
    QTest::newRow("program folder") << QStringLiteral("/x.edb") << false;
    QTest::newRow("elsewhere") << QStringLiteral("!/etc/passwd") << false;
    QTest::newRow("lib elsewhere") << QStringLiteral("!/lib/x.edb") << false;
}

void TestPaths::insideDataFolder()
{
    QFETCH(QString, relative);
    QFETCH(bool, inside);
    const QString path = relative.startsWith(u'!') ? relative.mid(1) : m_lower.path() + relative;
    QCOMPARE(paths::insideDataFolder(path), inside);
}

// Windows forms (a drive letter in either case with either separator, or a network name) and Unix
// forms count as absolute on every platform.
void TestPaths::absoluteNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("absolute");
    QTest::newRow("drive") << QStringLiteral("C:\\x") << true;
    QTest::newRow("lower drive, slash") << QStringLiteral("d:/x") << true;
    QTest::newRow("network") << QStringLiteral("\\\\computer\\share") << true;
    QTest::newRow("unix") << QStringLiteral("/usr/x") << true;
    QTest::newRow("relative") << QStringLiteral("lib\\设置") << false;
    QTest::newRow("relative slash") << QStringLiteral("lib/设置") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestPaths::absoluteNames()
{
    QFETCH(QString, name);
    QFETCH(bool, absolute);
    QCOMPARE(paths::isAbsoluteName(name), absolute);
}

// Outside Windows, C: maps to "/", other drive letters to /mnt/<letter in lower case>, and
// \\host\share to /mnt/host/share. Backslashes become slashes, e.g. "E:\数据\lib" gives
// "/mnt/e/数据/lib". On Windows the names stay unchanged.
void TestPaths::nativeAbsolute_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
#ifdef Q_OS_WIN
    QTest::newRow("drive unchanged") << QStringLiteral("D:\\x") << QStringLiteral("D:\\x");
    QTest::newRow("network unchanged") << QStringLiteral("\\\\pc\\share\\lib") << QStringLiteral("\\\\pc\\share\\lib");
#else
    QTest::newRow("C drive") << QStringLiteral("C:\\x\\y") << QStringLiteral("/x/y");
    QTest::newRow("c drive, slashes") << QStringLiteral("c:/x") << QStringLiteral("/x");
    QTest::newRow("C root") << QStringLiteral("C:\\") << QStringLiteral("/");
    QTest::newRow("D drive") << QStringLiteral("D:\\x") << QStringLiteral("/mnt/d/x");
    QTest::newRow("E drive, chinese") << QStringLiteral("E:\\数据\\lib") << QStringLiteral("/mnt/e/数据/lib");
    QTest::newRow("network") << QStringLiteral("\\\\computer\\share\\path") << QStringLiteral("/mnt/computer/share/path");
    QTest::newRow("network, deeper") << QStringLiteral("\\\\pc\\d\\库存\\lib") << QStringLiteral("/mnt/pc/d/库存/lib");
    QTest::newRow("network share only") << QStringLiteral("//computer/share") << QStringLiteral("/mnt/computer/share");
    QTest::newRow("unix unchanged") << QStringLiteral("/usr/x") << QStringLiteral("/usr/x");
#endif
}

void TestPaths::nativeAbsolute()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(paths::nativeAbsolute(name), expected);
}

// A network name whose server and share match a gvfs SMB mount under XDG_RUNTIME_DIR maps into
// that mount instead of /mnt, with the match ignoring case.
void TestPaths::gvfsMount()
{
#ifdef Q_OS_WIN
    QSKIP("network names stay as they are on Windows");
#else
    // The mount folder is named as gvfs names an SMB share, with server and share spelled out.
    const QString mount = m_runtime.path() + QStringLiteral("/gvfs/smb-share:server=computer,share=share");
    // A lib folder holding a table lets resolveDatabase carry its case-insensitive lookup on
    // inside the mount.
    QVERIFY(QDir().mkpath(mount + QStringLiteral("/lib")));
    touch(mount + QStringLiteral("/lib/库存库.edb"));
    QCOMPARE(paths::nativeAbsolute(QStringLiteral("\\\\computer\\share\\path")), mount + QStringLiteral("/path"));
    QCOMPARE(paths::nativeAbsolute(QStringLiteral("\\\\COMPUTER\\Share")), mount);
    // Other shares still map to /mnt.
    QCOMPARE(paths::nativeAbsolute(QStringLiteral("\\\\other\\share\\x")), QStringLiteral("/mnt/other/share/x"));
    // The stock folder as stored, then the table in it, in another case.
    QCOMPARE(paths::resolveDatabase(QStringLiteral("\\\\Computer\\share\\LIB\\库存库")),
             mount + QStringLiteral("/lib/库存库.edb"));
#endif
}

void TestPaths::resolveWindowsAbsolute()
{
#ifdef Q_OS_WIN
    QSKIP("drive names are native on Windows");
#else
    const QString root = m_lower.path();
    // The program folder written as a C: name, with the data folder in upper case.
    const QString windowsName = QStringLiteral("C:") + QString(root).replace(u'/', u'\\') + QStringLiteral("\\LIB\\设置.EDB");
    QCOMPARE(paths::resolve(windowsName), root + QStringLiteral("/lib/设置.edb"));
    QCOMPARE(paths::resolveDatabase(root + QStringLiteral("/LIB/设置")), root + QStringLiteral("/lib/设置.edb"));
#endif
}

// Only files are listed: regular ones, hidden ones and links to files. Folders, links to folders
// and dangling links stay out.
void TestPaths::fileNamesInListsFilesOnly()
{
    QTemporaryDir dir;
    const QString root = dir.path();
    touch(root + QStringLiteral("/配方A.edb"));
    touch(root + QStringLiteral("/配方A.edb-journal"));
    touch(root + QStringLiteral("/.hidden"));
    QVERIFY(QDir(root).mkdir(QStringLiteral("sub")));
    QVERIFY(QDir(root).mkdir(QStringLiteral("folder-journal")));
    QVERIFY(QFile::link(root + QStringLiteral("/配方A.edb"), root + QStringLiteral("/link.edb")));
    QVERIFY(QFile::link(root + QStringLiteral("/sub"), root + QStringLiteral("/linked-folder")));
    QVERIFY(QFile::link(root + QStringLiteral("/gone"), root + QStringLiteral("/dangling")));

    QStringList all = paths::fileNamesIn(root);
    // The list is sorted before comparing, so the check does not depend on listing order.
    all.sort();
    QCOMPARE(all, (QStringList{QStringLiteral(".hidden"), QStringLiteral("link.edb"), QStringLiteral("配方A.edb"),
                               QStringLiteral("配方A.edb-journal")}));
    // A filter sees the stored bytes; folders stay out even when it accepts them.
    const QStringList journals = paths::fileNamesIn(root, [](std::string_view name) { return name.ends_with("-journal"); });
    QCOMPARE(journals, QStringList{QStringLiteral("配方A.edb-journal")});
    // A folder that does not exist gives an empty list.
    QVERIFY(paths::fileNamesIn(root + QStringLiteral("/missing")).isEmpty());
}

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
