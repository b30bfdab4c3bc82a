#pragma once
// Data binding. A DataSource is a table of text cells over exactly one
// provider: a DatabaseProvider (one record-database file) or a
// GenericProvider (rows in memory, filled by code or from a grid template).
// Rows and columns count from 1 in the cell API; reading outside gives "" and
// writing outside does nothing. The read-only mode stops only the user's
// edits in grids; code always writes.
#include "platform/core/recordstore.h"
#include "platform/core/sheet.h"
#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

namespace kv {

class RecordTable;

class Provider : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual int rowCount() const = 0;
    virtual bool hasRows() const { return rowCount() > 0; }
    virtual int columnCount() const = 0;
    virtual QString cell(int row, int column) const = 0;
    virtual bool setCell(int row, int column, const QString &text) = 0;
    virtual void appendRows(int count) = 0;
    virtual void removeRows(int from, int count) = 0;
    virtual bool insertRows(int at, int count) { Q_UNUSED(at) Q_UNUSED(count) return false; }
    virtual QString columnName(int column) const = 0;
    int columnIndex(const QString &name) const; // 1-based, 0 when absent
Q_SIGNALS:
    void cellChanged(int row, int column);
    void rowsReset(); // rows appended or removed
    void reopened();  // another file (or none) was opened: show it from record 1
};

// One record-database file named as the windows name it ("lib\设置"), or an
// absolute path for the external stock database. Setting a name reopens; an
// empty name or a file that cannot be opened leaves it without rows.
class DatabaseProvider : public Provider {
    Q_OBJECT
public:
    explicit DatabaseProvider(const QString &fileName = {}, QObject *parent = nullptr);
    ~DatabaseProvider() override;
    void setFileName(const QString &name);
    QString fileName() const { return m_name; }
    bool isOpen() const { return bool(m_table); }
    // Why the last name set could not be opened (None when it was, or when
    // no name is set).
    RecordTable::OpenFailure openFailure() const { return m_failure; }
    // Why the rows cannot be shown now: the open failure, or, once open,
    // the fault of the table's last read (Locked, else Damaged); None while
    // it reads. Counts the records first, so a table never read says too.
    RecordTable::OpenFailure failure() const;
    RecordTable *table() const { return m_table.get(); }

    int rowCount() const override;
    bool hasRows() const override; // without counting them
    int columnCount() const override;
    QString cell(int row, int column) const override;
    bool setCell(int row, int column, const QString &text) override;
    void appendRows(int count) override;
    void removeRows(int from, int count) override;
    QString columnName(int column) const override;

private:
    QString m_name;
    std::shared_ptr<RecordTable> m_table;
    RecordTable::OpenFailure m_failure = RecordTable::OpenFailure::None;
};

// Rows held in memory; nothing is stored back.
class GenericProvider : public Provider {
    Q_OBJECT
public:
    using Provider::Provider;
    void resize(int rows, int columns);
    void clear() { resize(0, 0); }
    void setColumnNames(const QStringList &names) { m_names = names; }

    int rowCount() const override { return int(m_rows.size()); }
    int columnCount() const override { return m_columns; }
    QString cell(int row, int column) const override;
    bool setCell(int row, int column, const QString &text) override;
    void appendRows(int count) override;
    void removeRows(int from, int count) override;
    bool insertRows(int at, int count) override;
    QString columnName(int column) const override;

private:
    QVector<QStringList> m_rows;
    int m_columns = 0;
    QStringList m_names;
};

class DataSource : public QAbstractTableModel {
    Q_OBJECT
public:
    // Takes ownership of the provider.
    explicit DataSource(Provider *provider, QObject *parent = nullptr);
    Provider *provider() const { return m_provider; }
    DatabaseProvider *databaseProvider() const;
    // The open record table behind the source; null over a generic provider
    // or without a file. Handlers wrap multi-record writes in its transaction.
    RecordTable *table() const;
    GenericProvider *genericProvider() const;

    int rows() const { return m_provider->rowCount(); }
    int columns() const { return m_provider->columnCount(); }
    QString cell(int row, int column) const { return m_provider->cell(row, column); }
    QString cell(int row, const QString &columnName) const;
    void setCell(int row, int column, const QString &text);
    int columnIndex(const QString &name) const { return m_provider->columnIndex(name); }

    // The user's paste: tab- and line-separated texts written from (row,
    // column) on, leaving out what falls outside the table; refused while
    // read-only. True when a cell changed.
    bool pasteBlock(int row, int column, const QString &block);

    // A check of what the user types or pastes, before it is stored: it
    // returns why the text cannot be kept as typed, or nothing when it can.
    // A refused text changes no cell and raises userEditRefused, during which
    // editRefusal() says why.
    using EditCheck = std::function<QString(int row, int column, const QString &text)>;
    void setEditCheck(EditCheck check) { m_editCheck = std::move(check); }
    // Why the check refused the edit being reported; empty when the file
    // refused it (RecordTable::lastWriteFault then says why).
    QString editRefusal() const { return m_editRefusal; }

    void appendRows(int count = 1);
    bool insertRows(int at, int count = 1); // generic providers only
    void deleteRows(int from, int count = 1);

    // Current record: 0 when there are no rows.
    int currentRecord() const;
    void first() { goTo(1); }
    void last() { goTo(rows()); }
    void next() { goTo(currentRecord() + 1); }
    void goTo(int record); // clamps to the nearest existing row

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on);

    // Repaint the grids and make bound boxes re-read; reopens nothing.
    void redisplay();

    SheetFormat &format() { return m_format; }
    const SheetFormat &format() const { return m_format; }
    // How the cells of a column that have no alignment of their own are
    // shown (number columns read right-aligned); 0: left, as by default.
    void setColumnAlignment(int column, int alignment) { m_columnAlignments.insert(column, alignment); }
    PrintSettings &printSettings() { return m_print; }
    const PrintSettings &printSettings() const { return m_print; }
    // Loads a grid template (a generic provider's rows, cells, formats and
    // print settings). Returns false and leaves the rows as they were when
    // the file is missing or unreadable.
    bool loadTemplate(const QString &name);

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

Q_SIGNALS:
    void currentRecordAboutToChange(int oldRecord); // bound edits write back here
    void currentRecordChanged(int record);
    void redisplayed();
    void userEdited(int row, int column); // a cell the user changed in a grid
    // The file refused a cell the user changed (or pasted); the cell keeps
    // its old text, and the handler says why (RecordTable::lastWriteFault).
    void userEditRefused(int row, int column);
    void readOnlyChanged(bool on);

private:
    void onProviderReset();
    void onProviderReopened();
    Provider *m_provider;
    int m_current = 0;
    bool m_readOnly = false;
    SheetFormat m_format;
    QHash<int, int> m_columnAlignments;
    PrintSettings m_print;
    EditCheck m_editCheck;
    QString m_editRefusal;
    // The check's verdict on a user's text; empty: it may be stored.
    QString checkEdit(int row, int column, const QString &text) const;
    void reportRefused(int row, int column, const QString &why);
};

// Units keep their layout names as objectName, so handlers and tests find
// them by the names the layout gives.
DataSource *namedSource(Provider *provider, const char *name, QObject *parent);
DatabaseProvider *namedDatabase(const char *name, const QString &fileName, QObject *parent = nullptr);

} // namespace kv
