#include "admin/stockpath.h"
#include "data/foldernames.h"
#include "data/tables.h"
#include "platform/core/paths.h"
#include "platform/core/recordreader.h"
#include "platform/core/recordstore.h"
#include "platform/core/aside.h"
#include <QFileInfo>

namespace kv::admin {

QString stockFolderFromParts(const QString &computer, const QString &drive, const QString &path)
{
    if (!computer.isEmpty())
        return QStringLiteral("\\\\") + computer + QLatin1Char('\\') + drive + QLatin1Char('\\') + path
               + QLatin1Char('\\') + foldernames::dataFolderName();
    return drive + QStringLiteral(":\\") + path + QLatin1Char('\\') + foldernames::dataFolderName();
}

QString stockDatabaseName(const QString &stockFolder)
{
    return stockFolder + QLatin1Char('\\') + foldernames::tableFileName(tables::stockTable());
}

QString stockDatabasePath(const QString &stockFolder)
{
    if (stockFolder.isEmpty())
        return {};
    return paths::resolve(stockDatabaseName(stockFolder));
}

StockFolderState checkStockFolder(const QString &stockFolder, int timeoutMs, const FileProbe &probe)
{
    using State = StockFolderState;
    if (stockFolder.isEmpty())
        return State::NotFound;
    // The name is resolved aside too: matching its case lists folders on
    // the share, which may hang as well.
    const FileProbe look = probe ? probe : [](const QString &path) {
        return QFileInfo(path).isFile() && RecordTable::isRecordDatabase(path);
    };
    const QString own = QFileInfo(paths::resolveDatabase(tables::stockTable())).canonicalFilePath();
    // A stand-in probe answers for the file alone; a real file is judged by
    // its fields as the synchronisation judges it.
    const bool judgeFields = !probe;
    // A look that hangs is left to finish on its own.
    const std::optional<State> state = askAside<State>([stockFolder, look, own, judgeFields] {
        const QString path = stockDatabasePath(stockFolder);
        if (path.isEmpty() || !look(path))
            return State::NotFound;
        // Through links and case: the same file is the same folder.
        if (!own.isEmpty() && QFileInfo(path).canonicalFilePath() == own)
            return State::OwnDataFolder;
        if (!judgeFields)
            return State::Found;
        QVector<FieldDef> fields;
        if (!readStructureReadOnly(path, &fields))
            return State::Unreadable;
        return isStockStructure(fields) ? State::Found : State::NotStockTable;
    }, qMax(0, timeoutMs));
    return state.value_or(State::NotFound);
}

bool stockDatabaseFound(const QString &stockFolder, int timeoutMs, const FileProbe &probe)
{
    return checkStockFolder(stockFolder, timeoutMs, probe) == StockFolderState::Found;
}

QString ownDataFolderText()
{
    return QStringLiteral("库存路径是本机自己的数据目录，不能从本机同步库存！");
}

QString notStockTableText()
{
    return QStringLiteral("库存路径中的库存库不是库存表，不能同步库存！");
}

QString unreadableStockText()
{
    return QStringLiteral("库存路径中的库存库无法读取，不能同步库存！");
}

bool isStockStructure(const QVector<FieldDef> &fields)
{
    static const QVector<FieldDef> stock = tables::stockFields();
    return fields.size() >= stock.size() && fields.first().name == stock.first().name;
}

} // namespace kv::admin
