/*
 * Keeps a list of one folder's sub-directories and the two helpers that the dialogs share. Opening
 * an entry, adding a folder and pulling the list back to its root go through setPath, which stores
 * the path, refills the entries and then signals. An owner's slot can answer that signal with
 * keepListInside.
 */
#include "authoring/items/directorylist.h"

#include <QLineEdit>

#include "authoring/attachments/attachments.h"
#include "authoring/base/textchecks.h"
#include "platform/paths/paths.h"
#include "platform/ui/prompter.h"

namespace orv::items {

DirectoryList::DirectoryList(QWidget* parent) : QListWidget(parent)
{
    connect(this, &QListWidget::itemActivated, this, &DirectoryList::open);
}

void DirectoryList::setPath(const std::string& path)
{
    std::string p = path;
    while (p.size() > 3 && (p.back() == '\\' || p.back() == '/'))
        p.pop_back();
    const bool moved = p != path_;
    path_ = p;
    clear();
    addItem(QStringLiteral(".."));
    for (const std::string& name : paths::listDirectory(path_, "*", paths::Directories))
        addItem(QString::fromStdString(name));
    // Comes last because a slot may call setPath again from inside this emit.
    if (moved)
        emit changed();
}

void DirectoryList::open(QListWidgetItem* item)
{
    if (!item)
        return;
    // Copied first, since setPath clears the list and so deletes item.
    const std::string name = item->text().toStdString();
    if (name == "..")
        setPath(paths::parentPath(path_));
    else
        setPath(paths::join(path_, name));
}

bool keepListInside(DirectoryList& list, const std::string& root)
{
    const std::string& path = list.Path();
    if (path != root && !attachments::relativeInside(root, path)) {
        // The nested changed() has run by the time this returns; false tells the outer slot to
        // record nothing.
        list.setPath(root);
        return false;
    }
    return true;
}

void addDirectoryFromBox(DirectoryList& list, QLineEdit& box)
{
    const std::string name = box.text().toStdString();
    if (name.empty())
        return;
    if (!core::IsValidFileName(name, true)) {
        box.setFocus();
        return;
    }
    if (!paths::isSafeComponent(name)) {
        ui::msgBox("A new directory needs a single name, not a path", ui::mb::OKOnly | ui::mb::Critical,
                   "Check for Valid File and Directory Name");
        box.setFocus();
        return;
    }
    const std::string dir = paths::join(list.Path(), name);
    paths::createDirectories(dir);
    list.setPath(dir);
    box.clear();
}

}  // namespace orv::items
