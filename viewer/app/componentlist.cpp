/*
 * Reads the component and choice pages of a catalogue into memory and keeps the components in a
 * doubly linked list. ReadComponentList fills the names and numbers and notes each component's
 * choice page; ReadChoiceList later loads that page into the entry. Text is converted from
 * Windows-1252 to UTF-8 on the way in.
 */
#include "viewer/app/componentlist.h"

#include "platform/text/codepage.h"
#include "shared/recordset/reader.h"
#include "viewer/model/cataloguefiles.h"
#include "viewer/model/listpages.h"

namespace orv::viewer {

namespace rs = orv::recordset;

namespace {

std::vector<std::string> recordsOf(const std::string& root, const std::string& relative, std::string_view noun)
{
    // A page that cannot be had yields no records, so callers see the same result as for an empty
    // page.
    std::optional<rs::ListPage> page = ReadCheckedPage(root, relative, noun);
    if (!page)
        return {};
    return std::move(page->records);
}

// The page's single-byte text cut to `limit` characters, as UTF-8.
std::string cutText(std::string_view bytes, std::size_t limit)
{
    // Cutting before the conversion counts one byte as one character and cannot split a UTF-8
    // sequence.
    return text::fromCp1252(bytes.substr(0, limit));
}

}  // namespace

void CComponentList::Append(std::unique_ptr<CComponentEntry> entry)
{
    // The list owns the entry from here on; FreeAll deletes it.
    CComponentEntry* e = entry.release();
    e->next = nullptr;
    e->previous = tail_;
    if (tail_)
        tail_->next = e;
    else
        head_ = e;
    tail_ = e;
}

void CComponentList::FreeAll()
{
    while (head_) {
        // The successor is read before the delete, as the node is gone afterwards.
        CComponentEntry* next = head_->next;
        delete head_;
        head_ = next;
    }
    tail_ = nullptr;
}

CComponentEntry* CComponentList::At(int index) const
{
    if (index < 0)
        return nullptr;
    CComponentEntry* e = head_;
    // An index past the end runs off the list and gives null: with two entries, At(2) steps twice
    // and stops at null.
    while (e && index-- > 0)
        e = e->next;
    return e;
}

int CComponentList::Count() const
{
    int n = 0;
    for (const CComponentEntry* e = head_; e; e = e->next)
        ++n;
    return n;
}

std::unique_ptr<CComponentList> ReadComponentList(const std::string& root, std::string_view page,
                                                 const CItemRecord* item)
{
    auto list = std::make_unique<CComponentList>(item);
    if (page.empty())
        return list;
    for (const std::string& record : recordsOf(root, "searches/CompList/" + std::string(page), "components")) {
        rs::FieldCursor at{record};
        auto entry = std::make_unique<CComponentEntry>();
        entry->name = text::fromCp1252(rs::ReadTextField(at));
        entry->number = rs::ReadLongField(at);
        entry->choicePage = text::fromCp1252(rs::ReadTextField(at)) + ".htm";
        // -1 marks choices not yet read; ReadChoiceList replaces it with the real count, which may
        // be 0.
        entry->choiceCount = -1;
        list->Append(std::move(entry));
    }
    return list;
}

void ReadChoiceList(const std::string& root, CComponentEntry& component)
{
    component.choices.clear();
    for (const std::string& record : recordsOf(root, "searches/MatLists/" + component.choicePage, "choices")) {
        rs::FieldCursor at{record};
        auto choice = std::make_unique<CChoiceEntry>();
        // The shortened name stays in page bytes because the image path below is built from it
        // before conversion.
        const std::string fileName = rs::ReadTextField(at).substr(0, CChoiceEntry::MaxFileName);
        choice->fileName = text::fromCp1252(fileName);
        const std::string kind = rs::ReadTextField(at);
        choice->isImage = kind == "I" || kind == "i";
        choice->caption = cutText(rs::ReadTextField(at), CChoiceEntry::MaxCaption);
        const std::string place = rs::ReadTextField(at);
        if (choice->isImage) {
            const std::string extension = rs::ReadTextField(at);
            choice->imagePath = root + text::fromCp1252(place + "/" + fileName + "." + extension);
        } else {
            choice->colour = rs::ParseColour(place);
            // The unused field is still read, so that the cursor stands on the number next.
            rs::ReadTextField(at);
        }
        choice->number = rs::ReadLongField(at);
        component.choices.push_back(std::move(choice));
    }
    component.choiceCount = static_cast<int>(component.choices.size());
}

}  // namespace orv::viewer
