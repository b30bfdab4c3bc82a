/*
 * Shows a flat list of texts with levels as a tree and keeps the items in list order, so a node's
 * index is its place in the list. setNodes builds the tree with signals blocked. itemSelected is
 * raised on a click or on Enter, Return or Space over the current node.
 */
#include "platform/gui/treeview.h"
#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalBlocker>

namespace kv {

TreeView::TreeView(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIndentation(16);
    // Raised on release over the node pressed: the handler may open a modal
    // window, which must not start inside the press.
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        if (item)
            Q_EMIT itemSelected();
    });
}

void TreeView::setNodes(const QList<Node> &nodes)
{
    const QSignalBlocker quiet(this);
    clear();
    m_items.clear();
    // Holds the last node of each level so far, so the parent of a new node is found in one step.
    QList<QTreeWidgetItem *> lastOfLevel; // lastOfLevel[i]: last node of level i + 1
    for (const Node &n : nodes) {
        // A level is clamped to one deeper than the last: levels 1, 3 make the second node level 2
        // under the first, and a level of 0 becomes 1.
        const int level = qMax(1, qMin(n.level, int(lastOfLevel.size()) + 1));
        QTreeWidgetItem *item = level == 1 ? new QTreeWidgetItem(this)
                                           : new QTreeWidgetItem(lastOfLevel[level - 2]);
        item->setText(0, n.text);
        // Dropping the deeper entries stops a later node from attaching under a branch that an
        // earlier shallower node has closed.
        lastOfLevel.resize(level);
        lastOfLevel[level - 1] = item;
        m_items.append(item);
    }
    expandAll();
    setCurrentItem(nullptr);
}

int TreeView::currentIndex() const
{
    // indexOf of a null current item gives -1.
    return int(m_items.indexOf(currentItem()));
}

void TreeView::setCurrentIndex(int index)
{
    const QSignalBlocker quiet(this);
    setCurrentItem(node(index));
}

QTreeWidgetItem *TreeView::node(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

void TreeView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Without a current node, these keys go to the base tree handling.
        if (currentItem()) {
            event->accept();
            Q_EMIT itemSelected();
            return;
        }
        break;
    default:
        break;
    }
    QTreeWidget::keyPressEvent(event);
}

} // namespace kv
