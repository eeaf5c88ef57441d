#pragma once

#include <cstdint>

#include "authoring/core/listentries.h"

class QComboBox;
class QListWidget;

namespace orv::core {

// List entries into list boxes and combo boxes: the text, and the item data
// under Qt::UserRole, in the order given (a sorted list box sorts them).
void addEntries(QListWidget& list, const ListEntries& entries);
void addEntries(QComboBox& list, const ListEntries& entries);

// The item data of an entry; -1 for an index outside the list.
std::int32_t itemData(const QListWidget& list, int index);
std::int32_t itemData(const QComboBox& list, int index);

// The first index, counting from 0, whose item data is `data`; -1 for none.
int findItemData(const QListWidget& list, std::int32_t data);
int findItemData(const QComboBox& list, std::int32_t data);

}  // namespace orv::core
