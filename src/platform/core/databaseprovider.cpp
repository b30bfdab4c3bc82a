/*
 * Adapts one record-database file to the Provider interface. setFileName opens the file through
 * RecordTable::open and forwards the table's change signals as the provider's own. Every accessor
 * answers with empty values while no table is open.
 */
#include "platform/core/datasource.h"
#include "platform/core/paths.h"
#include "platform/core/recordstore.h"

namespace kv {

DatabaseProvider::DatabaseProvider(const QString &fileName, QObject *parent) : Provider(parent)
{
    setFileName(fileName);
}

DatabaseProvider::~DatabaseProvider() = default;

void DatabaseProvider::setFileName(const QString &name)
{
    // The old table's signals are cut before it is released, so a table still held through another
    // shared pointer no longer reaches this provider.
    if (m_table)
        disconnect(m_table.get(), nullptr, this, nullptr);
    m_table.reset();
    m_name = name;
    // Cleared first, so an empty name reports None rather than an earlier file's failure.
    m_failure = RecordTable::OpenFailure::None;
    // A file that cannot be opened leaves the provider without rows; the
    // windows go on with empty values, and a handler that must say why asks
    // openFailure().
    if (!name.isEmpty())
        m_table = RecordTable::open(paths::resolveDatabase(name), nullptr, &m_failure);
    if (m_table) {
        connect(m_table.get(), &RecordTable::cellChanged, this, &Provider::cellChanged);
        connect(m_table.get(), &RecordTable::recordsChanged, this, &Provider::rowsReset);
    }
    // Sent on every call, even after a failed open, so the sources go back to record 1 or to none.
    Q_EMIT reopened();
}

RecordTable::OpenFailure DatabaseProvider::failure() const
{
    if (!m_table)
        return m_failure;
    // Called only to make the table read, so readFault() describes a read that has happened.
    m_table->recordCount();
    switch (m_table->readFault()) {
    case RecordTable::WriteFault::None:
        return RecordTable::OpenFailure::None;
    case RecordTable::WriteFault::Locked:
        return RecordTable::OpenFailure::Locked;
    default:
        return RecordTable::OpenFailure::Damaged;
    }
}

int DatabaseProvider::rowCount() const { return m_table ? m_table->recordCount() : 0; }

bool DatabaseProvider::hasRows() const { return m_table && m_table->hasRecords(); }

int DatabaseProvider::columnCount() const { return m_table ? m_table->fieldCount() : 0; }

QString DatabaseProvider::cell(int row, int column) const
{
    return m_table ? m_table->cell(row, column) : QString();
}

bool DatabaseProvider::setCell(int row, int column, const QString &text)
{
    return m_table && m_table->setCell(row, column, text);
}

void DatabaseProvider::appendRows(int count)
{
    if (m_table)
        m_table->appendRecords(count);
}

void DatabaseProvider::removeRows(int from, int count)
{
    if (m_table)
        m_table->removeRecords(from, count);
}

QString DatabaseProvider::columnName(int column) const
{
    if (!m_table || column < 1 || column > m_table->fieldCount())
        return {};
    // Columns count from 1 and fields() from 0; a column outside 1..fieldCount has an empty name.
    return m_table->fields()[column - 1].name;
}

} // namespace kv
