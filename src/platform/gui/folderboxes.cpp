/*
 * DriveBox fills a combo with mounted, ready volumes, each item carrying its root path as data,
 * and re-lists them whenever the popup opens. Only a user's choice emits driveChanged.
 * DirectoryBox shows a folder-only QFileSystemModel tree. setDirectory records a target and sets
 * m_revealPending, and because the model reads folders in the background, directoryLoaded and
 * layoutChanged retry reveal() until a click or wheel turn ends it. m_settingByCode is raised
 * around moves made by code, so currentChanged emits directoryChanged only for the user's picks.
 */
#include "platform/gui/folderboxes.h"
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QStorageInfo>
#include <QTimer>

namespace kv {

// ---------------------------------------------------------------- drive box

namespace {

QString rootOf(const QString &path)
{
    // Falls back to the system root when Qt finds no volume for the path.
    const QStorageInfo volume(path);
    return volume.isValid() ? volume.rootPath() : QDir::rootPath();
}

} // namespace

DriveBox::DriveBox(QWidget *parent) : QComboBox(parent)
{
    refreshVolumes();
    // activated comes only from the user, never from setCurrentIndex.
    connect(this, &QComboBox::activated, this, [this](int) { Q_EMIT driveChanged(drive()); });
}

QString DriveBox::drive() const
{
    // With no item chosen the data is empty, and the system root is returned.
    const QString root = currentData().toString();
    return root.isEmpty() ? QDir::rootPath() : root;
}

void DriveBox::refreshVolumes()
{
    // The chosen root is read before clear() so the choice survives the rebuild; the blocker keeps
    // the rebuild from emitting index changes.
    const QString chosen = currentData().toString();
    const QSignalBlocker quiet(this);
    clear();
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        const QString root = volume.rootPath();
        // Kernel and container plumbing is no place for a history folder.
        if (root.startsWith(QLatin1String("/proc")) || root.startsWith(QLatin1String("/sys"))
            || root.startsWith(QLatin1String("/dev")) || root.startsWith(QLatin1String("/run"))
            || root.startsWith(QLatin1String("/snap")))
            continue;
        const QString name = volume.name();
        // For example, root "/media/stick" named "USB" shows as "/media/stick  [USB]"; an empty
        // name, or one equal to the root, shows the root alone.
        addItem(name.isEmpty() || name == root ? QDir::toNativeSeparators(root)
                                                : QDir::toNativeSeparators(root) + QStringLiteral("  [") + name
                                                      + QLatin1Char(']'),
                root);
    }
    // The system root is always offered, placed first, even when the volume list did not yield it.
    if (findData(QDir::rootPath()) < 0)
        insertItem(0, QDir::toNativeSeparators(QDir::rootPath()), QDir::rootPath());
    const int at = findData(chosen);
    // If the chosen volume has gone, the first item is chosen.
    setCurrentIndex(at >= 0 ? at : 0);
}

void DriveBox::setDriveOf(const QString &path)
{
    const QSignalBlocker quiet(this);
    // The list is refreshed only on a miss, such as a volume mounted since the last listing.
    int at = findData(rootOf(path));
    if (at < 0) {
        refreshVolumes();
        at = findData(rootOf(path));
    }
    if (at >= 0)
        setCurrentIndex(at);
}

void DriveBox::showPopup()
{
    refreshVolumes();
    QComboBox::showPopup();
}

// ---------------------------------------------------------------- directory box

DirectoryBox::DirectoryBox(QWidget *parent) : QTreeView(parent), m_model(new QFileSystemModel(this))
{
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setReadOnly(true);
    m_model->setRootPath(QDir::rootPath());
    setModel(m_model);
    // Only the name column stays visible.
    for (int c = 1; c < m_model->columnCount(); ++c)
        hideColumn(c);
    header()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The model reads folders in the background: once the folders on the
    // way to the directory are read, it is opened and shown.
    connect(m_model, &QFileSystemModel::directoryLoaded, this, [this](const QString &loaded) {
        // Reacts when the loaded folder is the target, an ancestor of it, or the root. Adding the
        // slash keeps "/home/a" from matching "/home/ab".
        if (m_revealPending
            && (m_directory == loaded || m_directory.startsWith(loaded + QLatin1Char('/')) || loaded == QDir::rootPath()))
            reveal();
    });
    // Sorting and late rows move the folder: keep it in sight until the user
    // takes over.
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] {
        // The scroll is deferred to the event loop so that the view has laid out the moved rows.
        if (m_revealPending)
            QTimer::singleShot(0, this, [this] { scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter); });
    });
}

void DirectoryBox::reveal()
{
    const QModelIndex index = m_model->index(m_directory);
    // An invalid index means the model has not read this far yet; directoryLoaded will call back.
    if (!index.isValid())
        return;
    // The rollback lowers the counter again on every return.
    QScopedValueRollback<int> byCode(m_settingByCode, m_settingByCode + 1);
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        expand(up);
    if (currentIndex() != index)
        setCurrentIndex(index);
    // Deferred so that the scroll uses the geometry after the expansions above.
    QTimer::singleShot(0, this, [this] { scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter); });
}

void DirectoryBox::setDirectory(const QString &path)
{
    QScopedValueRollback<int> byCode(m_settingByCode, m_settingByCode + 1);
    // For example, "/home//u/./docs/" becomes "/home/u/docs".
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    const QString root = rootOf(clean);
    if (m_model->rootPath() != root)
        m_model->setRootPath(root);
    // The tree starts at the volume's root, so the path is shown in place.
    setRootIndex(m_model->index(root).parent());
    m_directory = clean;
    m_revealPending = true;
    reveal();
}

void DirectoryBox::mousePressEvent(QMouseEvent *event)
{
    // Any click, like a wheel turn, stops the automatic reveal.
    m_revealPending = false;
    QTreeView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT leftButtonDown();
}

void DirectoryBox::wheelEvent(QWheelEvent *event)
{
    m_revealPending = false;
    QTreeView::wheelEvent(event);
}

void DirectoryBox::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    // Moves made by code and an invalid current index emit nothing.
    if (m_settingByCode || !current.isValid())
        return;
    m_directory = m_model->filePath(current);
    Q_EMIT directoryChanged(m_directory);
}

} // namespace kv
