/*
 * Supplies the structure of each record table that the data-folder builder ships, as ordered field
 * lists whose positions must match the field numbers in tables.h. The unnamed helpers build each
 * FieldDef: only text fields carry a width, and memo, logical, date and single fields carry 0. It
 * also routes a formula code to its file through foldernames, and lists the report templates in
 * the order writeShippedTemplates writes them.
 */
#include "data/tables.h"
#include "data/foldernames.h"

namespace kv::tables {

namespace {
FieldDef text(const char *name, int width) { return {QString::fromUtf8(name), FieldType::Text, width}; }
FieldDef memo(const char *name) { return {QString::fromUtf8(name), FieldType::Memo, 0}; }
FieldDef logical(const char *name) { return {QString::fromUtf8(name), FieldType::Logical, 0}; }
FieldDef date(const char *name) { return {QString::fromUtf8(name), FieldType::DateTime, 0}; }
FieldDef single(const char *name) { return {QString::fromUtf8(name), FieldType::Single, 0}; }
} // namespace

// The password field is 128 wide, so it can hold the hash string.
QVector<FieldDef> userFields()
{
    // The password field holds libsodium's Argon2id string (about 100 bytes).
    return {text("用户名", 20), text("密码", 128), logical("权限")};
}

QVector<FieldDef> settingsFields()
{
    // Field 6 has no settingsfield constant, but it must stay in place so that 库存路径 and 小数位数
    // remain fields 7 and 8.
    return {text("流水号前缀", 20), date("使用日期"), text("流水号", 20), text("重量单位", 10),
            text("操作员", 20), text("备用", 20), text("库存路径", 250), text("小数位数", 4)};
}

QVector<FieldDef> categoryFields() { return {text("配方类别", 20)}; }

QVector<FieldDef> catalogFields()
{
    return {text("类别", 20), text("配方代号", 30), memo("技术指标"), memo("制备工艺"),
            memo("配方说明"), text("配方名", 80)};
}

// Fields 9 and 10 are 类型 then 备注, which is the reverse of their order in stockFields.
QVector<FieldDef> formulaFields()
{
    // Prices, shares and amounts are text fields, so the masked copy shows
    // its asterisks until the grid's rounding pass turns them into "0".
    return {text("原料名称", 40), text("单价", 20),  text("比例", 20),   text("用量", 20),
            text("原料编号", 30), text("规格", 30),  text("产地", 30),   text("供应商", 40),
            text("类型", 30),     text("备注", 60)};
}

// stockListTemplate takes its column names from this list by position, so reordering the list
// rebinds the stock list's columns.
QVector<FieldDef> stockFields()
{
    return {text("原料名称", 40), text("规格型号", 30), text("库存数量", 20), text("原料编号", 30),
            text("单价", 20),     text("规格", 30),     text("产地", 30),     text("供应商", 40),
            text("备注", 60),     text("类型", 30)};
}

QVector<FieldDef> customerFields() { return {text("客户名称", 60)}; }

QVector<FieldDef> productionLineFields()
{
    // The 25 entries match linefield::count. The 备用 fields hold their positions, so the named
    // fields after them keep their numbers.
    return {date("日期"),        text("流水号", 40),  text("客户", 60),      text("产品代号", 30),
            single("生产量"),     text("单位", 10),    text("用量", 20),      text("备用8", 10),
            text("原料名称", 40), text("备用10", 10),  text("订单号", 60),    text("客户名称", 60),
            text("包装", 40),     text("备用14", 10),  text("备用15", 10),    text("联系人", 60),
            memo("技术指标"),     memo("制备工艺"),    date("供货日期"),      text("备用20", 10),
            text("操作员", 20),   text("审核", 40),    text("备用23", 10),    text("备用24", 10),
            text("配方名", 80)};
}

// Every field is text, the date and 生产量 included.
QVector<FieldDef> queryResultFields()
{
    return {text("日期", 20), text("流水号", 40), text("产品代号", 30), text("生产量", 20),
            text("客户", 60), text("包装", 40)};
}

QString formulaFile(const QString &code) { return foldernames::formulaFileName(code); }

QStringList reportTemplateNames()
{
    // Each name's part after the last backslash must have a builder in writeShippedTemplates, or
    // the writing stops at that name.
    return {processReportTemplate(), specificationReportTemplate(), costFormulaTemplate(), formulaTemplate(),
            orderTemplate(),         pickingTemplate(),               statisticsTemplate(),  stockReportTemplate()};
}

} // namespace kv::tables
