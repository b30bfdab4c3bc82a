// Bound boxes. Each binding lives in a small object owned by the box, so the
// connections end with the box; binding a box again replaces its binding.
#include "platform/core/datasource.h"
#include "platform/gui/units.h"
#include <QSet>
#include <QSignalBlocker>
#include <memory>

namespace kv::bind {

namespace {

const QString kBindingName = QStringLiteral("kvBinding");

QObject *freshBinding(QWidget *box)
{
    delete box->findChild<QObject *>(kBindingName, Qt::FindDirectChildrenOnly);
    auto *binding = new QObject(box);
    binding->setObjectName(kBindingName);
    return binding;
}

QString boxText(QLineEdit *box) { return box->text(); }
QString boxText(QPlainTextEdit *box) { return box->toPlainText(); }
bool typedInto(QLineEdit *box) { return box->isModified(); }
bool typedInto(QPlainTextEdit *box) { return box->document()->isModified(); }
void clearTyped(QLineEdit *box) { box->setModified(false); }
void clearTyped(QPlainTextEdit *box) { box->document()->setModified(false); }

void showText(QLineEdit *box, const QString &text)
{
    box->setText(text);
    clearTyped(box);
}

void showText(QPlainTextEdit *box, const QString &text)
{
    box->setPlainText(text);
    clearTyped(box);
}

// Only text the user typed goes back: a box that merely shows the record
// must not overwrite what code wrote into it meanwhile.
template <class Box> void bindText(Box *box, DataSource *source, const QString &column)
{
    QObject *binding = freshBinding(box);
    auto shownRows = std::make_shared<int>(source->rows());
    auto show = [box, source, column, shownRows] {
        const int record = source->currentRecord();
        showText(box, record > 0 ? source->cell(record, column) : QString());
        box->setReadOnly(source->isReadOnly());
        *shownRows = source->rows();
    };
    QObject::connect(source, &DataSource::currentRecordAboutToChange, binding, [box, source, column](int old) {
        const int c = source->columnIndex(column);
        if (old < 1 || c == 0 || source->isReadOnly() || !typedInto(box))
            return;
        source->setCell(old, c, boxText(box));
        clearTyped(box);
    });
    QObject::connect(source, &DataSource::currentRecordChanged, binding, show);
    QObject::connect(source, &DataSource::redisplayed, binding, show);
    // Rows appended (here or through another window on the same file) leave
    // the current record in place, so typed text waits for the next move.
    // Rows removed may shift another record under the current number: the
    // box then shows that record rather than write into it.
    QObject::connect(source, &QAbstractItemModel::modelReset, binding, [box, source, show, shownRows] {
        if (typedInto(box) && source->rows() >= *shownRows) {
            *shownRows = source->rows();
            return;
        }
        show();
    });
    QObject::connect(source, &DataSource::readOnlyChanged, binding, [box](bool on) { box->setReadOnly(on); });
    QObject::connect(source, &QAbstractItemModel::dataChanged, binding,
                     [box, source, column, show](const QModelIndex &from, const QModelIndex &to) {
                         const int record = source->currentRecord(), c = source->columnIndex(column);
                         if (typedInto(box) || record < 1 || c < 1)
                             return;
                         if (record - 1 >= from.row() && record - 1 <= to.row() && c - 1 >= from.column()
                             && c - 1 <= to.column())
                             show();
                     });
    show();
}

// Runs `rebuild` when a cell of the bound column changes, here or through
// another window on the same file: a list shows the records as they are now,
// never a line for a record it cannot name.
template <class Rebuild>
void rebuildOnColumnChange(QObject *binding, DataSource *source, const QString &column, Rebuild rebuild)
{
    QObject::connect(source, &QAbstractItemModel::dataChanged, binding,
                     [source, column, rebuild](const QModelIndex &from, const QModelIndex &to) {
                         const int c = source->columnIndex(column);
                         if (c >= 1 && c - 1 >= from.column() && c - 1 <= to.column())
                             rebuild();
                     });
}

QStringList columnValues(const DataSource *source, const QString &column, bool unique)
{
    QStringList values;
    const int c = source->columnIndex(column);
    if (c == 0)
        return values;
    QSet<QString> seen;
    for (int r = 1; r <= source->rows(); ++r) {
        const QString v = source->cell(r, c);
        if (unique) {
            if (seen.contains(v))
                continue;
            seen.insert(v);
        }
        values.append(v);
    }
    return values;
}

} // namespace

void edit(QLineEdit *box, DataSource *source, const QString &column)
{
    bindText(box, source, column);
}

void text(QPlainTextEdit *box, DataSource *source, const QString &column)
{
    bindText(box, source, column);
}

void storeTyped(DataSource *source)
{
    if (const int record = source->currentRecord(); record > 0)
        Q_EMIT source->currentRecordAboutToChange(record);
}

void combo(QComboBox *box, DataSource *source, const QString &column, bool unique)
{
    QObject *binding = freshBinding(box);
    // A rebuild keeps what the box shows: the chosen item if it is still
    // there, otherwise the text as the user left it.
    auto rebuild = [box, source, column, unique] {
        const QString shown = box->currentText();
        const int chosen = box->currentIndex();
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItems(columnValues(source, column, unique));
        if (chosen >= 0 && chosen < box->count() && box->itemText(chosen) == shown) {
            box->setCurrentIndex(chosen);
            return;
        }
        box->setCurrentIndex(-1);
        if (box->isEditable())
            box->setEditText(shown);
    };
    auto select = [box, source, column, unique](int record) {
        int index = -1;
        if (record >= 1)
            index = unique ? box->findText(source->cell(record, column), Qt::MatchExactly | Qt::MatchCaseSensitive)
                           : record - 1;
        if (index >= box->count())
            index = -1;
        if (index < 0)
            return;
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(index);
    };
    QObject::connect(source, &QAbstractItemModel::modelReset, binding, rebuild);
    rebuildOnColumnChange(binding, source, column, rebuild);
    QObject::connect(source, &DataSource::currentRecordChanged, binding, select);
    // The first fill selects nothing and leaves the layout's text.
    const QString layoutText = box->currentText();
    rebuild();
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(-1);
    if (box->isEditable())
        box->setEditText(layoutText);
}

void list(QListWidget *box, DataSource *source, const QString &column)
{
    QObject *binding = freshBinding(box);
    auto rebuild = [box, source, column] {
        const int chosen = box->currentRow();
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItems(columnValues(source, column, false));
        if (chosen >= 0 && chosen < box->count())
            box->setCurrentRow(chosen);
    };
    auto select = [box](int record) {
        if (record < 1 || record > box->count())
            return;
        const QSignalBlocker quiet(box);
        box->setCurrentRow(record - 1);
    };
    QObject::connect(source, &QAbstractItemModel::modelReset, binding, rebuild);
    rebuildOnColumnChange(binding, source, column, rebuild);
    QObject::connect(source, &DataSource::currentRecordChanged, binding, select);
    rebuild(); // nothing is current yet, so nothing is selected
}

} // namespace kv::bind
