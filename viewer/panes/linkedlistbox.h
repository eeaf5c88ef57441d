#pragma once

// CLinkedListBox: the list of the components pane. A list that can make a
// partner list follow its vertical scrolling, so that two lists side by side
// stay aligned row by row: whenever this list scrolls vertically, the
// partner's top row becomes this list's top row. Without a partner (as the
// panes make it) it is a plain list.

#include <QListWidget>

namespace orv::viewer {

class CLinkedListBox : public QListWidget {
public:
    explicit CLinkedListBox(QWidget* parent = nullptr);

    // Not owned; none by default.
    void SetPartner(QListWidget* partner) { partner_ = partner; }
    QListWidget* Partner() const { return partner_; }

    // The row shown at the top of a list; -1 for an empty list.
    static int TopIndex(const QListWidget& list);
    static void SetTopIndex(QListWidget& list, int row);

protected:
    void scrollContentsBy(int dx, int dy) override;

private:
    QListWidget* partner_ = nullptr;
};

}  // namespace orv::viewer
