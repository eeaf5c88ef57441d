#pragma once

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

}  // namespace orv::items
