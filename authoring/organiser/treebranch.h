#pragma once

class QTreeWidget;
class QTreeWidgetItem;

namespace orv::organiser {

// Removes every node below `node`, each child emptied depth first and then
// removed, from the last child back to the first; with RemoveNode also the
// node itself. The organiser's category tree and the upload window's remote
// directory tree both use it. Pointers to removed nodes are left dangling:
// callers forget the nodes they held below `node`.
void RemoveTreeBranch(QTreeWidget& tree, QTreeWidgetItem* node, bool RemoveNode);

}  // namespace orv::organiser
