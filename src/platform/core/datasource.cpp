/*
 * Holds the table model that windows and grids bind to, over one provider it owns. GenericProvider
 * keeps rows in memory as lists padded to one column count. DataSource maps Qt's 0-based indexes
 * to the providers' 1-based cells and turns provider signals into model resets and dataChanged. It
 * also keeps a current record clamped to the rows. User edits from grids and pastes pass the
 * read-only flag and the edit check before any write, and a refusal is reported through
 * userEditRefused, whose reason editRefusal() gives only while that signal runs.
 */
#include "platform/core/datasource.h"
#include "platform/core/recordstore.h"

namespace kv {

// A linear scan with an exact, case-sensitive comparison; with duplicate names the lowest column
// wins.
int Provider::columnIndex(const QString &name) const
{
    for (int c = 1; c <= columnCount(); ++c)
        if (columnName(c) == name)
            return c;
    return 0;
}

// ---------------------------------------------------------------- generic

void GenericProvider::resize(int rows, int columns)
{
    // Negative sizes become 0. Every row is then padded or cut to exactly m_columns cells, which
    // cell() and setCell() rely on when they index without further checks.
    m_columns = qMax(0, columns);
    m_rows.resize(qMax(0, rows));
    for (QStringList &row : m_rows) {
        while (row.size() < m_columns)
            row.append(QString());
        while (row.size() > m_columns)
            row.removeLast();
    }
    Q_EMIT rowsReset();
}

QString GenericProvider::cell(int row, int column) const
{
    if (row < 1 || row > m_rows.size() || column < 1 || column > m_columns)
        return {};
    // Bounds are checked above, so the 1-based row and column only need shifting down by one.
    return m_rows[row - 1][column - 1];
}

bool GenericProvider::setCell(int row, int column, const QString &text)
{
    if (row < 1 || row > m_rows.size() || column < 1 || column > m_columns)
        return false;
    m_rows[row - 1][column - 1] = text;
    // DataSource turns this into dataChanged for the one cell.
    Q_EMIT cellChanged(row, column);
    return true;
}

void GenericProvider::appendRows(int count)
{
    if (count <= 0)
        return;
    // New rows get m_columns empty cells, so they keep the same width as the resized rows.
    QStringList blank;
    for (int c = 0; c < m_columns; ++c)
        blank.append(QString());
    for (int i = 0; i < count; ++i)
        m_rows.append(blank);
    Q_EMIT rowsReset();
}

void GenericProvider::removeRows(int from, int count)
{
    if (from < 1 || from > m_rows.size() || count <= 0)
        return;
    // Clipped to the rows that exist: with 5 rows, from 4 and count 10, only rows 4 and 5 go.
    count = qMin(count, int(m_rows.size()) - from + 1);
    m_rows.remove(from - 1, count);
    Q_EMIT rowsReset();
}

bool GenericProvider::insertRows(int at, int count)
{
    // at may be one past the last row, which appends the blank rows at the end.
    if (at < 1 || at > m_rows.size() + 1 || count <= 0)
        return false;
    QStringList blank;
    for (int c = 0; c < m_columns; ++c)
        blank.append(QString());
    m_rows.insert(at - 1, count, blank);
    Q_EMIT rowsReset();
    return true;
}

QString GenericProvider::columnName(int column) const
{
    // There may be fewer names than columns; the rest are empty, and headerData then shows the
    // number.
    if (column >= 1 && column <= m_names.size())
        return m_names[column - 1];
    return {};
}

// ---------------------------------------------------------------- data source

DataSource::DataSource(Provider *provider, QObject *parent)
    : QAbstractTableModel(parent), m_provider(provider)
{
    Q_ASSERT(provider);
    // Parented to the source, so the provider is deleted along with it.
    provider->setParent(this);
    connect(provider, &Provider::rowsReset, this, &DataSource::onProviderReset);
    connect(provider, &Provider::reopened, this, &DataSource::onProviderReopened);
    connect(provider, &Provider::cellChanged, this, [this](int r, int c) {
        // Provider cells count from 1 and model indexes from 0.
        const QModelIndex i = index(r - 1, c - 1);
        Q_EMIT dataChanged(i, i);
    });
    // hasRows() lets a database provider answer without counting its records.
    m_current = m_provider->hasRows() ? 1 : 0;
}

DatabaseProvider *DataSource::databaseProvider() const
{
    return qobject_cast<DatabaseProvider *>(m_provider);
}

RecordTable *DataSource::table() const
{
    const DatabaseProvider *provider = databaseProvider();
    return provider ? provider->table() : nullptr;
}

GenericProvider *DataSource::genericProvider() const
{
    return qobject_cast<GenericProvider *>(m_provider);
}

QString DataSource::cell(int row, const QString &columnName) const
{
    const int c = columnIndex(columnName);
    // An unknown column name reads as an empty text.
    return c ? cell(row, c) : QString();
}

void DataSource::setCell(int row, int column, const QString &text)
{
    // Code writes pass neither the read-only flag nor the edit check, and raise no userEdited.
    m_provider->setCell(row, column, text);
}

bool DataSource::pasteBlock(int row, int column, const QString &block)
{
    if (m_readOnly || row < 1 || row > rows() || column < 1 || column > columns())
        return false;
    QString text = block;
    // With CRLF normalised and one trailing newline dropped, "a\tb\r\n" is the single line "a","b"
    // and blanks no row below.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    bool changed = false;
    int refusedRow = 0, refusedColumn = 0;
    QString refusal;
    {
        Transaction transaction(table());
        const QStringList lines = text.split(QLatin1Char('\n'));
        // The paste stops at the first refused cell and at the last row; cells past the last
        // column are dropped.
        for (int i = 0; !refusedRow && i < lines.size() && row + i <= rows(); ++i) {
            const QStringList cells = lines[i].split(QLatin1Char('\t'));
            for (int j = 0; j < cells.size() && column + j <= columns(); ++j) {
                // Cells that already hold the pasted text are neither checked nor written.
                if (cell(row + i, column + j) == cells[j])
                    continue;
                refusal = checkEdit(row + i, column + j, cells[j]);
                // refusal stays empty when the provider, not the check, refused the cell.
                if (!refusal.isEmpty() || !m_provider->setCell(row + i, column + j, cells[j])) {
                    refusedRow = row + i;
                    refusedColumn = column + j;
                    break;
                }
                changed = true;
            }
        }
        if (!refusedRow) {
            if (transaction.commit())
                return changed;
            // A failed commit is reported against the paste's top-left cell, with no reason text.
            refusedRow = row;
            refusedColumn = column;
        }
    }
    // Said once the paste is rolled back, so a box never waits inside it.
    reportRefused(refusedRow, refusedColumn, refusal);
    // False after any refusal, even when earlier cells had been written inside the transaction.
    return false;
}

QString DataSource::checkEdit(int row, int column, const QString &text) const
{
    return m_editCheck ? m_editCheck(row, column, text) : QString();
}

void DataSource::reportRefused(int row, int column, const QString &why)
{
    m_editRefusal = why;
    Q_EMIT userEditRefused(row, column);
    // The reason is readable only while userEditRefused is being handled.
    m_editRefusal.clear();
}

void DataSource::appendRows(int count)
{
    m_provider->appendRows(count);
}

bool DataSource::insertRows(int at, int count)
{
    if (!m_provider->insertRows(at, count))
        return false;
    // Only generic providers insert rows, so the per-cell formats move down with them.
    if (genericProvider())
        m_format.shiftRows(at, count);
    return true;
}

void DataSource::deleteRows(int from, int count)
{
    if (from < 1 || from > rows() || count <= 0)
        return;
    // Clipped as in GenericProvider::removeRows, so the format shift matches the rows that
    // actually went.
    count = qMin(count, rows() - from + 1);
    m_provider->removeRows(from, count);
    if (genericProvider())
        m_format.shiftRows(from, -count);
}

int DataSource::currentRecord() const
{
    // Clamped on read, so the value stays within 1..rows even if rows vanished before any reset
    // arrived.
    return rows() == 0 ? 0 : qBound(1, m_current, rows());
}

void DataSource::goTo(int record)
{
    // Out-of-range targets clamp: with 3 rows, goTo(7) gives 3 and goTo(0) gives 1.
    const int target = rows() == 0 ? 0 : qBound(1, record, rows());
    // Raised even when the record does not move, so bound edits always write back before the
    // change is announced.
    Q_EMIT currentRecordAboutToChange(currentRecord());
    m_current = target;
    Q_EMIT currentRecordChanged(target);
}

void DataSource::setReadOnly(bool on)
{
    if (m_readOnly == on)
        return;
    // The signal is raised only on a real change.
    m_readOnly = on;
    Q_EMIT readOnlyChanged(on);
}

void DataSource::redisplay()
{
    // An empty reset is enough to make every view read all its cells again.
    beginResetModel();
    endResetModel();
    Q_EMIT redisplayed();
}

void DataSource::onProviderReset()
{
    // Rows added or removed leave the current record where it was unless it
    // fell off the end. Only a real move is announced: bound combo and list
    // boxes must keep what they show when another window appends a row.
    const int before = m_current;
    beginResetModel();
    m_current = rows() > 0 ? qBound(1, m_current, rows()) : 0;
    endResetModel();
    if (m_current != before)
        Q_EMIT currentRecordChanged(m_current);
}

void DataSource::onProviderReopened()
{
    // The old file is gone: bound boxes do not write back into it.
    beginResetModel();
    // Unlike a row reset, a reopen always starts from record 1 and always announces it.
    m_current = m_provider->hasRows() ? 1 : 0;
    endResetModel();
    Q_EMIT currentRecordChanged(m_current);
}

int DataSource::rowCount(const QModelIndex &parent) const
{
    // A flat table: no index has child rows or columns.
    return parent.isValid() ? 0 : rows();
}

int DataSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columns();
}

QVariant DataSource::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int r = index.row() + 1, c = index.column() + 1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cell(r, c);
    case Qt::BackgroundRole: {
        // Only a valid colour is returned, so cells without one keep the view's default.
        const QColor bg = m_format.cell(r, c).background;
        return bg.isValid() ? QVariant(bg) : QVariant();
    }
    case Qt::TextAlignmentRole: {
        int a = m_format.cell(r, c).alignment;
        // A cell's own alignment wins; value() gives 0 for a column without one, leaving the
        // default.
        if (!a)
            a = m_columnAlignments.value(c);
        return a ? QVariant(a) : QVariant();
    }
    default:
        return {};
    }
}

bool DataSource::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the user's EditRole writes go through here, and none while read-only.
    if (!index.isValid() || role != Qt::EditRole || m_readOnly)
        return false;
    const int r = index.row() + 1, c = index.column() + 1;
    const QString text = value.toString();
    // An edit that leaves the text as it was changes no cell.
    if (text == cell(r, c))
        return true;
    // The check runs before the provider sees the text, so a refused text never reaches the file.
    if (const QString why = checkEdit(r, c, text); !why.isEmpty()) {
        reportRefused(r, c, why);
        return false;
    }
    if (!m_provider->setCell(r, c, text)) {
        // An empty reason tells the handler that the file, not the check, refused the text.
        reportRefused(r, c, QString());
        return false;
    }
    // Raised only after the text was stored.
    Q_EMIT userEdited(r, c);
    return true;
}

Qt::ItemFlags DataSource::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && !m_readOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant DataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    const QString name = m_provider->columnName(section + 1);
    // A column without a name is headed by its 1-based number.
    return name.isEmpty() ? QVariant(section + 1) : QVariant(name);
}

DataSource *namedSource(Provider *provider, const char *name, QObject *parent)
{
    auto *source = new DataSource(provider, parent);
    source->setObjectName(QString::fromUtf8(name));
    return source;
}

DatabaseProvider *namedDatabase(const char *name, const QString &fileName, QObject *parent)
{
    auto *provider = new DatabaseProvider(fileName, parent);
    provider->setObjectName(QString::fromUtf8(name));
    return provider;
}

} // namespace kv
