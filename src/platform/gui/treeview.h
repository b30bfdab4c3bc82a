#pragma once
// The tree view unit: nodes with a text and a level (1 the root) in list
// order, the index of the current node counted over the whole list from 0,
// and an item-selected event raised when the user picks a node with the
// mouse or with Enter or Space (also a node that is already current, so a
// window it opens can be opened again). Arrow keys only move the cursor.
#include <QPair>
#include <QTreeWidget>

namespace kv {

class TreeView : public QTreeWidget {
    Q_OBJECT
public:
    struct Node {
        QString text;
        int level = 1;
    };
    explicit TreeView(QWidget *parent = nullptr);
    // Replaces the nodes; a node's parent is the last node before it of the
    // level above. Every node starts expanded, none current.
    void setNodes(const QList<Node> &nodes);
    // Index of the current node in list order, -1 when none.
    int currentIndex() const;
    // Makes a node current without raising itemSelected().
    void setCurrentIndex(int index);
    // The node at an index in list order.
    QTreeWidgetItem *node(int index) const;
    int nodeCount() const { return int(m_items.size()); }
Q_SIGNALS:
    void itemSelected();
protected:
    void keyPressEvent(QKeyEvent *event) override;
private:
    QList<QTreeWidgetItem *> m_items; // list order
};

} // namespace kv
