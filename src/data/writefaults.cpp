/*
 * Words write faults and unreadable stock tables for messages. A fault the table itself met names
 * the subject. A read-only or full folder does not name it.
 */
#include "data/writefaults.h"

namespace kv {

QString writeFaultWords(RecordTable::WriteFault fault, const QString &subject)
{
    // None and Other fall through to the generic "写入出错" after the subject.
    switch (fault) {
    case RecordTable::WriteFault::ReadOnly:
        return QStringLiteral("数据目录不可写入");
    case RecordTable::WriteFault::DiskFull:
        return QStringLiteral("磁盘已满");
    case RecordTable::WriteFault::Locked:
        return subject + QStringLiteral("正被其他程序使用");
    case RecordTable::WriteFault::Damaged:
        return subject + QStringLiteral("已损坏");
    case RecordTable::WriteFault::None:
    case RecordTable::WriteFault::Other:
        break;
    }
    return subject + QStringLiteral("写入出错");
}

QString writeFaultWords(const RecordTable *table, const QString &subject)
{
    // A null table counts as Other, so the message is the generic write error.
    return writeFaultWords(table ? table->lastWriteFault() : RecordTable::WriteFault::Other, subject);
}

QString unreadableStockMessage(RecordTable::OpenFailure failure)
{
    // None and Missing give the empty text, so a caller gets no message.
    switch (failure) {
    case RecordTable::OpenFailure::Locked:
        return QStringLiteral("库存库正被其他程序使用，库存不能显示，请稍后再打开！");
    case RecordTable::OpenFailure::Damaged:
        return QStringLiteral("库存库已损坏，库存不能显示！");
    case RecordTable::OpenFailure::None:
    case RecordTable::OpenFailure::Missing:
        break;
    }
    return {};
}

} // namespace kv
