/*
 * Empties a tree widget branch by recursion, deleting children before their parent.
 */
#include "authoring/organiser/treebranch.h"

#include <QTreeWidget>

namespace orv::organiser {

void RemoveTreeBranch(QTreeWidget& tree, QTreeWidgetItem* node, bool RemoveNode)
{
    if (node == nullptr)
        return;
    // Counts down because each call deletes child i, which would shift later indexes.
    for (int i = node->childCount() - 1; i >= 0; --i)
        RemoveTreeBranch(tree, node->child(i), true);
    if (!RemoveNode)
        return;
    if (node->parent() == nullptr) {
        const int index = tree.indexOfTopLevelItem(node);
        if (index >= 0)
            tree.takeTopLevelItem(index);
    }
    delete node;
}

}  // namespace orv::organiser
