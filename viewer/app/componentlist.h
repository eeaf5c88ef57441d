#pragma once

// The components of the opened item and, per component, the choices that
// can fill it (materials shown as a picture or a plain colour). Read from
// the component list page (searches/CompList/) and the choice list pages
// (searches/MatLists/).
//
// Invariants:
//  (1) The list owns its entries, an entry its choices; nothing outlives
//      the list, which the application replaces whenever an item of kind 1
//      or 2 opens.
//  (2) A component's choice count is -1 from reading the component until its
//      choices are read, then the number of choices read.
//  (3) A choice's file name holds at most 52 characters and its caption at
//      most 27 (of the page's single-byte text); longer ones are cut.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/imaging/bitmapinfo.h"

namespace orv::viewer {

struct CItemRecord;

struct CChoiceEntry {
    static constexpr std::size_t MaxFileName = 52;
    static constexpr std::size_t MaxCaption = 27;

    std::string fileName;                   // field 1
    bool isImage = false;                   // field 2 "I" in either case
    std::string caption;                    // field 3
    COLORREF colour = 0;                    // colour choices: field 4
    std::int32_t number = 0;                // field 6
    std::optional<std::string> imagePath;   // image choices only
};

struct CComponentEntry {
    CComponentEntry* next = nullptr;        // owned by the list
    CComponentEntry* previous = nullptr;
    std::int32_t flag = 0;
    std::int32_t number = 0;                // field 2
    std::string name;                       // field 1
    std::string choicePage;                 // field 3 + ".htm"
    int choiceCount = 0;
    std::vector<std::unique_ptr<CChoiceEntry>> choices;
};

class CComponentList {
public:
    explicit CComponentList(const CItemRecord* item = nullptr) : item_(item) {}
    ~CComponentList() { FreeAll(); }
    CComponentList(const CComponentList&) = delete;
    CComponentList& operator=(const CComponentList&) = delete;

    // Links the entry after the tail.
    void Append(std::unique_ptr<CComponentEntry> entry);
    void FreeAll();

    CComponentEntry* Head() const { return head_; }
    CComponentEntry* Tail() const { return tail_; }
    const CItemRecord* Item() const { return item_; }
    // The entry at a position in list order; none outside the list.
    CComponentEntry* At(int index) const;
    int Count() const;

private:
    CComponentEntry* head_ = nullptr;
    CComponentEntry* tail_ = nullptr;
    const CItemRecord* item_;
};

// The component list page of an item (root + "searches/CompList/" +
// `page`): one entry per record, choice count -1. An empty list when the
// page does not open or holds nothing.
std::unique_ptr<CComponentList> ReadComponentList(const std::string& root, std::string_view page,
                                                 const CItemRecord* item);

// The choices of a component from root + "searches/MatLists/" + its choice
// page; sets the choice count to the number of records read.
void ReadChoiceList(const std::string& root, CComponentEntry& component);

}  // namespace orv::viewer
