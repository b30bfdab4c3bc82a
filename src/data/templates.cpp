#include "data/templates.h"
#include "data/tables.h"
#include "data/templateform.h"
#include <QDir>
#include <QHash>
#include <functional>

namespace kv::templates {

// Writes every shipped report template into the lib folder. A hash maps each file name to the
// builder of its sheet. The names come from tables::reportTemplateNames and are stripped of their
// "lib\" prefix. Writing stops at the first name without a builder or the first failed write, and
// any files written before that stay in the folder.
bool writeShippedTemplates(const QString &libFolder, QString *error)
{
    const QHash<QString, std::function<GridTemplate()>> builders{
        {QStringLiteral("制备工艺报表.grd"), textReportTemplate},
        {QStringLiteral("技术指标报表.grd"), textReportTemplate},
        {QStringLiteral("原料配方成本模板.grd"), [] { return materialReportTemplate(true); }},
        {QStringLiteral("原料配方模板.grd"), [] { return materialReportTemplate(false); }},
        {QStringLiteral("生产单模板.grd"), productionOrderTemplate},
        {QStringLiteral("领料单模板.grd"), pickingListTemplate},
        {QStringLiteral("统计表模板.grd"), statisticsTemplate},
        {QStringLiteral("库存表.grd"), stockListTemplate},
    };
    const QDir dir(libFolder);
    for (const QString &name : tables::reportTemplateNames()) {
        // For example, "lib\库存表.grd" gives "库存表.grd", the key used in builders.
        const QString file = name.section(QLatin1Char('\\'), -1);
        // A missing key yields an empty std::function, which tests false.
        const auto build = builders.value(file);
        if (!build) {
            if (error)
                *error = QStringLiteral("没有名为 %1 的表格模板。").arg(file);
            return false;
        }
        if (!writeGridTemplate(dir.filePath(file), build(), error))
            return false;
    }
    return true;
}

} // namespace kv::templates
