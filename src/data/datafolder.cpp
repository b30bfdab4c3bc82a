/*
 * Creates a new program folder's data. build() first checks that no "lib" exists in any letter
 * case and that the administrator password has 1 to 8 characters, then makes the lib, backup and
 * help folders. fillDataFolder() then creates each table through makeTable() and writes its first
 * rows through appendRows(). A failure anywhere during filling deletes lib again, so the next
 * build can start over. addSampleData() reopens four of the new tables and fills them with fixed
 * rows, and it creates twenty formula tables whose materials and shares come from a fixed-seed
 * generator.
 */
#include "data/datafolder.h"
#include "data/foldernames.h"
#include "data/tables.h"
#include "data/templates.h"
#include "platform/core/art.h"
#include "platform/core/convert.h"
#include "platform/core/password.h"
#include "platform/core/recordstore.h"
#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace kv::datafolder {

namespace {

// Stores `text` in `error` only when the caller passed one, and always returns false, so a failing
// step can end with `return fail(...)`.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// `table` as the windows name it (tables.h).
QString tablePath(const QString &lib, const QString &table)
{
    return lib + QLatin1Char('/') + foldernames::tableFileName(table);
}

// Creates the table file with `fields` and then opens it. A null result means either step failed,
// with RecordTable's message left in `error`.
std::shared_ptr<RecordTable> makeTable(const QString &lib, const QString &table, const QVector<FieldDef> &fields, QString *error)
{
    const QString path = tablePath(lib, table);
    if (!RecordTable::create(path, fields, error))
        return nullptr;
    return RecordTable::open(path, error);
}

// A table's rows are written in one transaction: one commit, not one per cell.
bool appendRows(RecordTable &t, const QVector<QStringList> &rows, QString *error)
{
    if (t.appendFilledRecords(rows))
        return true;
    // appendFilledRecords() reports only a bool, so the message is built here from the table's
    // path.
    return fail(error, QStringLiteral("无法写入：") + t.path());
}

} // namespace

namespace {

// Writes the tables, templates and help page into a new, empty "lib".
bool fillDataFolder(const QDir &root, const QString &lib, const Options &options, QString *error)
{

    // The users table starts with one administrator row, which stores password::hash() of the
    // given password rather than the password itself.
    auto users = makeTable(lib, tables::userTable(), tables::userFields(), error);
    if (!users)
        return false;
    if (!appendRows(*users, {{QStringLiteral("管理员"), password::hash(options.adminPassword), QStringLiteral("真")}}, error))
        return false;

    // The settings table holds one row from the start, stamped with today's date through
    // dateText() in its second field.
    auto settings = makeTable(lib, tables::settingsRecord(), tables::settingsFields(), error);
    if (!settings)
        return false;
    if (!appendRows(*settings, {{QStringLiteral("SCD-"), dateText(QDate::currentDate()), QStringLiteral("000001"),
                                 QStringLiteral("kg"), QString(), QString(), QString(), QStringLiteral("2")}}, error))
        return false;

    auto categories = makeTable(lib, tables::categoryTable(), tables::categoryFields(), error);
    if (!categories)
        return false;
    if (!appendRows(*categories, {{QStringLiteral("我的配方")}}, error))
        return false;

    // These tables start with no rows. If any one of them cannot be made, the build stops and
    // build() removes lib.
    const struct { QString table; QVector<FieldDef> fields; } empties[] = {
        {tables::formulaCatalog(), tables::catalogFields()},
        {tables::formulaTemplateDatabase(), tables::formulaFields()},
        {tables::maskedFormulaCopy(), tables::formulaFields()},
        {tables::stockTable(), tables::stockFields()},
        {tables::customerTable(), tables::customerFields()},
        {tables::productionLineTable(), tables::productionLineFields()},
        {tables::queryResultTable(), tables::queryResultFields()},
    };
    for (const auto &e : empties)
        if (!makeTable(lib, e.table, e.fields, error))
            return false;

    if (!templates::writeShippedTemplates(lib, error))
        return false;

    // QFile::copy does not overwrite an existing file, so any earlier help page is removed first.
    QFile::remove(root.filePath(QStringLiteral("help/系统说明.htm")));
    art::ensureResources(); // the help page is a resource of the core library
    if (!QFile::copy(QStringLiteral(":/help/系统说明.htm"), root.filePath(QStringLiteral("help/系统说明.htm"))))
        return fail(error, QStringLiteral("无法写入帮助页。"));
    // A file copied out of a Qt resource comes out read-only, so owner write is granted to let a
    // later build replace or remove it.
    QFile::setPermissions(root.filePath(QStringLiteral("help/系统说明.htm")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

    // Sample data is added last, into the tables already made above. If it fails, build() removes
    // lib as well.
    if (options.sampleData)
        return addSampleData(lib, error);
    return true;
}

} // namespace

bool build(const QString &programFolder, const Options &options, QString *error)
{
    QDir root(programFolder);
    // The program finds "lib" in any case, so a "Lib" copied from elsewhere
    // is the data folder too: a second, empty one would hide it.
    for (const QString &entry : root.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (entry.compare(foldernames::dataFolderName(), Qt::CaseInsensitive) == 0)
            return fail(error, QStringLiteral("数据文件夹已存在：") + root.filePath(entry));
    // An empty password would leave the administrator open to anyone, for
    // instance when the prompt reads the end of a closed input.
    if (options.adminPassword.isEmpty())
        return fail(error, QStringLiteral("管理员密码不能为空。"));
    // size() counts UTF-16 units, so eight common Chinese characters pass and a ninth is refused.
    if (options.adminPassword.size() > 8)
        return fail(error, QStringLiteral("管理员密码最多 8 个字符。"));
    // mkpath also succeeds when backup or help already exist; only an existing lib is refused, by
    // the check above.
    if (!root.mkpath(foldernames::dataFolderName()) || !root.mkpath(foldernames::backupFolderName())
        || !root.mkpath(QStringLiteral("help")))
        return fail(error, QStringLiteral("无法创建文件夹：") + programFolder);
    const QString lib = root.filePath(foldernames::dataFolderName());
    // A half-built folder would be refused as existing by the next run and
    // could not log anyone in: it is removed again.
    if (!fillDataFolder(root, lib, options, error)) {
        // The tables made so far are closed before their files are deleted. Only lib is removed;
        // backup and help stay in place.
        db::closeAll();
        QDir(lib).removeRecursively();
        return false;
    }
    return true;
}

bool addSampleData(const QString &lib, QString *error)
{
    auto open = [&](const QString &table) { return RecordTable::open(tablePath(lib, table), error); };
    auto categories = open(tables::categoryTable());
    auto catalog = open(tables::formulaCatalog());
    auto stock = open(tables::stockTable());
    auto customers = open(tables::customerTable());
    // All four tables are opened before this check, so a missing table stops the function before
    // anything is written.
    if (!categories || !catalog || !stock || !customers)
        return false;

    QVector<QStringList> rows;
    for (const char *c : {"涂料", "胶粘剂", "清洗剂", "助剂"})
        rows.append({QString::fromUtf8(c)});
    if (!appendRows(*categories, rows, error))
        return false;

    struct Material { const char *name; const char *code; double price; const char *grade; const char *origin; const char *supplier; const char *kind; };
    static const Material materials[] = {
        {"丙烯酸乳液", "YL-001", 12.5, "固含50%", "江苏", "苏南化工", "乳液"},
        {"苯丙乳液", "YL-002", 9.8, "固含48%", "浙江", "华东树脂", "乳液"},
        {"钛白粉", "TB-101", 18.6, "金红石型", "四川", "攀西钛业", "颜料"},
        {"重质碳酸钙", "TC-201", 0.85, "800目", "广西", "桂林矿粉", "填料"},
        {"滑石粉", "HS-202", 1.2, "1250目", "辽宁", "海城矿业", "填料"},
        {"高岭土", "GL-203", 1.6, "煅烧", "江西", "赣北瓷土", "填料"},
        {"分散剂", "FS-301", 22.0, "聚羧酸钠盐", "上海", "申联助剂", "助剂"},
        {"润湿剂", "RS-302", 28.5, "非离子", "上海", "申联助剂", "助剂"},
        {"消泡剂", "XP-303", 35.0, "矿物油型", "广东", "南方助剂", "助剂"},
        {"增稠剂", "ZC-304", 42.0, "缔合型", "广东", "南方助剂", "助剂"},
        {"成膜助剂", "CM-305", 16.8, "醇酯十二", "山东", "齐鲁化学", "助剂"},
        {"防腐剂", "FF-306", 38.0, "异噻唑啉酮", "江苏", "苏南化工", "助剂"},
        {"丙二醇", "BE-401", 9.2, "工业级", "山东", "齐鲁化学", "溶剂"},
        {"去离子水", "SW-001", 0.02, "电导率<10", "本厂", "本厂", "溶剂"},
        {"氨水", "AS-402", 2.4, "25%", "河北", "冀中化工", "中和剂"},
        {"环氧树脂", "HY-501", 21.5, "E-51", "江苏", "苏南化工", "树脂"},
        {"聚酰胺固化剂", "GH-502", 26.0, "650型", "江苏", "苏南化工", "固化剂"},
        {"二甲苯", "EJ-403", 7.6, "工业级", "辽宁", "辽化", "溶剂"},
        {"气相二氧化硅", "QX-204", 45.0, "A200", "浙江", "华东硅材", "触变剂"},
        {"表面活性剂AES", "BM-601", 11.0, "70%", "浙江", "华东日化", "表活"},
        {"十二烷基苯磺酸", "BM-602", 9.5, "96%", "江苏", "苏南化工", "表活"},
        {"柠檬酸钠", "NM-603", 6.8, "食品级", "山东", "齐鲁化学", "螯合剂"},
        {"氢氧化钠", "QY-604", 3.6, "片碱", "新疆", "西部氯碱", "碱"},
        {"香精", "XJ-605", 85.0, "柠檬型", "广东", "南方香料", "香料"},
    };
    const int materialCount = int(std::size(materials));
    rows.clear();
    for (const Material &m : materials) {
        // The quantity comes from the code's hash: 200 plus 50 times a value from 0 to 39, which
        // puts it between 200 and 2150.
        const double quantity = 200 + 50 * (qHash(QString::fromUtf8(m.code)) % 40);
        rows.append({QString::fromUtf8(m.name), QString::fromUtf8(m.grade), numberText(quantity),
                     QString::fromUtf8(m.code), numberText(m.price), QString::fromUtf8(m.grade),
                     QString::fromUtf8(m.origin), QString::fromUtf8(m.supplier), QString(),
                     QString::fromUtf8(m.kind)});
    }
    if (!appendRows(*stock, rows, error))
        return false;

    rows.clear();
    for (const char *c : {"华东建材有限公司", "金鹏装饰工程公司", "绿源家居用品厂", "宏达机械制造有限公司", "本厂门市部"})
        rows.append({QString::fromUtf8(c)});
    if (!appendRows(*customers, rows, error))
        return false;

    // Formulas with 5 to 15 materials whose shares sum to exactly 100.
    const char *categoryNames[] = {"我的配方", "涂料", "胶粘剂", "清洗剂", "助剂"};
    const char *productNames[] = {"内墙乳胶漆", "外墙弹性涂料", "防水涂料", "木器底漆", "环氧地坪漆",
                                  "白乳胶", "瓷砖胶", "环氧结构胶", "玻璃清洗剂", "重油污清洗剂",
                                  "金属脱脂剂", "地板清洁剂", "分散剂母液", "消泡剂乳液", "增稠剂溶液",
                                  "真石漆", "腻子粉", "界面剂", "防霉剂", "丙烯酸底漆"};
    // A fixed seed makes QRandomGenerator give the same sequence on every run, so each build picks
    // the same material counts, materials and shares.
    QRandomGenerator random(20261214);
    const auto formulaFields = tables::formulaFields();
    QVector<QStringList> catalogRows;
    for (int f = 0; f < 20; ++f) {
        // Codes run from PF-001 to PF-020: f = 0 gives 1, which is padded with zeros to three
        // digits.
        const QString code = QStringLiteral("PF-%1").arg(f + 1, 3, 10, QLatin1Char('0'));
        const QString category = QString::fromUtf8(categoryNames[f % 5]);
        const QString name = QString::fromUtf8(productNames[f]);
        catalogRows.append({category, code,
                            QStringLiteral("外观：均匀无结块\n粘度：%1～%2 mPa·s\npH：7.5～9.0").arg(800 + 50 * f).arg(1500 + 50 * f),
                            QStringLiteral("1. 投入去离子水，低速搅拌\n2. 依次加入助剂，分散 10 分钟\n3. 加入粉料，高速分散 %1 分钟\n4. 调漆、过滤、包装").arg(20 + f),
                            QStringLiteral("示例配方，可按需要修改"), name});
        // Each formula gets its own table, named from its code through formulaFileName() and made
        // with the shared formula fields.
        auto formula = makeTable(lib, foldernames::formulaFileName(code), formulaFields, error);
        if (!formula)
            return false;
        rows.clear();
        // bounded(11) yields 0 to 10, so each formula has 5 to 15 materials.
        const int count = 5 + int(random.bounded(11));
        QVector<int> picks;
        // Draws until `count` distinct material indices are found. At most 15 are needed out of 24
        // materials, so the loop ends.
        while (picks.size() < count) {
            const int m = int(random.bounded(materialCount));
            if (!picks.contains(m))
                picks.append(m);
        }
        int remaining = 10000; // hundredths of a percent
        for (int i = 0; i < count; ++i) {
            const Material &m = materials[picks[i]];
            // Each share except the last is drawn below twice the even split of what remains, and
            // is at least 50. For example, with count 5, step 0 draws below 4000, say 3000, which
            // leaves 7000; step 1 then draws below 3500. The last row takes whatever remains.
            int share = i == count - 1 ? remaining : qMax(50, int(random.bounded(2 * remaining / (count - i))));
            // This cap keeps 50 for every row still to come, so no later share falls below 0.5%
            // and the shares sum to exactly 10000.
            share = qMin(share, remaining - 50 * (count - 1 - i));
            remaining -= share;
            // Dividing by 100 turns hundredths into percent, so 3000 becomes 30. The same text
            // fills both the share column and the amount column.
            const QString shareText = numberText(share / 100.0);
            rows.append({QString::fromUtf8(m.name), numberText(m.price), shareText, shareText,
                         QString::fromUtf8(m.code), QString::fromUtf8(m.grade), QString::fromUtf8(m.origin),
                         QString::fromUtf8(m.supplier), QString::fromUtf8(m.kind), QString()});
        }
        if (!appendRows(*formula, rows, error))
            return false;
    }
    // The catalog rows are written in one append, after all twenty formula tables exist.
    return appendRows(*catalog, catalogRows, error);
}

} // namespace kv::datafolder
