#pragma once
// Why a table refused a write, in the words every message uses: the table is
// named for a hold, a damage or a plain write error; a full disk and a data
// folder that takes no writes are the folder's, whatever the table.
#include "platform/core/recordstore.h"
#include <QString>

namespace kv {

// `subject` names the table as the message does ("库存库", "生产单库", "文件").
QString writeFaultWords(RecordTable::WriteFault fault, const QString &subject);
// The same for the fault `table` last met (a plain write error without one).
QString writeFaultWords(const RecordTable *table, const QString &subject);

// The stock table that cannot be read, as every window showing stock says
// it (empty when it opened or is missing).
QString unreadableStockMessage(RecordTable::OpenFailure failure);

} // namespace kv
