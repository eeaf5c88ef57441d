#pragma once

class QTreeWidget;
class QTreeWidgetItem;

namespace orv::organiser {

// Removes every node below `node`, each child emptied depth first and then
// removed, from the last child back to the first; with RemoveNode also the
// node itself. The organiser's category tree and the upload window's remote
// directory tree both use it. The removed nodes are deleted: a caller that
// holds one of them forgets it.
void RemoveTreeBranch(QTreeWidget& tree, QTreeWidgetItem* node, bool RemoveNode);

}  // namespace orv::organiser
