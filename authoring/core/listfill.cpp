/*
 * Fills list boxes and combo boxes with text and record ids, and finds entries again by id.
 */
#include "authoring/core/listfill.h"

#include <QComboBox>
#include <QListWidget>

namespace orv::core {

void addEntries(QListWidget& list, const ListEntries& entries)
{
    for (const ListEntry& e : entries) {
        // The list box owns the item once it is added and deletes it.
        auto* item = new QListWidgetItem(QString::fromStdString(e.text));
        item->setData(Qt::UserRole, e.itemData);
        list.addItem(item);
    }
}

void addEntries(QComboBox& list, const ListEntries& entries)
{
    for (const ListEntry& e : entries)
        list.addItem(QString::fromStdString(e.text), e.itemData);
}

std::int32_t itemData(const QListWidget& list, int index)
{
    const QListWidgetItem* item = list.item(index);
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

std::int32_t itemData(const QComboBox& list, int index)
{
    // Without this test an index outside the list would give 0, which could pass for a real id.
    if (index < 0 || index >= list.count())
        return -1;
    return list.itemData(index).toInt();
}

int findItemData(const QListWidget& list, std::int32_t data)
{
    // Searches upwards, so the lowest index wins among duplicates.
    for (int i = 0; i < list.count(); ++i)
        if (itemData(list, i) == data)
            return i;
    return -1;
}

int findItemData(const QComboBox& list, std::int32_t data)
{
    for (int i = 0; i < list.count(); ++i)
        if (itemData(list, i) == data)
            return i;
    return -1;
}

}  // namespace orv::core
