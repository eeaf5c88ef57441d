/*
 * Keeps two lists aligned by passing the top row on after a scroll.
 */
#include "viewer/panes/linkedlistbox.h"

#include <QScrollBar>

namespace orv::viewer {

CLinkedListBox::CLinkedListBox(QWidget* parent) : QListWidget(parent)
{
    // Scrolling by whole rows puts a row's upper edge at the top, so a row number is enough to
    // position the partner.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
}

int CLinkedListBox::TopIndex(const QListWidget& list)
{
    if (list.count() == 0)
        return -1;
    const QModelIndex top = list.indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

void CLinkedListBox::SetTopIndex(QListWidget& list, int row)
{
    if (QListWidgetItem* item = list.item(row))
        list.scrollToItem(item, QAbstractItemView::PositionAtTop);
}

void CLinkedListBox::scrollContentsBy(int dx, int dy)
{
    QListWidget::scrollContentsBy(dx, dy);
    // A sideways scroll leaves the top row unchanged.
    if (partner_ && dy != 0)
        SetTopIndex(*partner_, TopIndex(*this));
}

}  // namespace orv::viewer
