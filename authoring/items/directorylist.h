#pragma once

class QLineEdit;

#include <string>

#include <QListWidget>

namespace orv::items {

// A directory list over the real file system (through platform/paths): its
// Path is a Windows-form folder; the entries are ".." (the parent) and the
// folder's sub-directories. Opening an entry (double click, Enter) moves
// the list there. Every change of Path emits changed(), from code as from
// the author; the owner decides whether the new Path is allowed.
class DirectoryList : public QListWidget {
    Q_OBJECT
public:
    explicit DirectoryList(QWidget* parent = nullptr);

    const std::string& Path() const { return path_; }
    // Points the list at a folder and lists it; emits changed() when the
    // path differs from the present one.
    void setPath(const std::string& path);

signals:
    void changed();

private:
    void open(QListWidgetItem* item);
    std::string path_;
};

// A directory panel's list kept inside `root`: a Path outside it moves the
// list back to the root (which raises changed() again). True when the
// present Path may stand.
bool keepListInside(DirectoryList& list, const std::string& root);

// "Add Directory": the name typed in `box` made a folder below the list's
// Path (created when missing) and the list moved there; the box emptied.
// An empty box does nothing; a name that is not one safe folder name is
// refused with its message and the focus goes back to the box.
void addDirectoryFromBox(DirectoryList& list, QLineEdit& box);

}  // namespace orv::items
