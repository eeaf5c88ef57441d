#include "authoring/items/directorylist.h"

#include "platform/paths/paths.h"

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
    if (moved)
        emit changed();
}

void DirectoryList::open(QListWidgetItem* item)
{
    if (!item)
        return;
    const std::string name = item->text().toStdString();
    if (name == "..")
        setPath(paths::parentPath(path_));
    else
        setPath(paths::join(path_, name));
}

}  // namespace orv::items
