#pragma once

// The viewer's catalogue model: what it has read of a published catalogue,
// growing as the user browses. Nothing is read before it is needed and
// nothing read is dropped until the catalogue or the program closes. Every
// list page is read with shared/recordset's reader; every file is reached
// through cataloguefiles.h (root + relative, names resolved below the root).
//
// Invariants:
//  (1) Containers own what they hold: putting an entry into a slot frees the
//      one there, an entry for a slot outside the array is freed at once, and
//      reading outside 0 .. size-1 gives none.
//  (2) A category's children belong to it unless marked shared; shared
//      children are never freed with the node.
//  (3) An item points to its category without owning it.
//  (4) Lazily read lists carry a "not read" marker until read: -1, except the
//      download counts, which are 1 until read (0 when there is no page).
//  (5) Texts are kept as UTF-8, converted from the Windows-1252 that the
//      page reader hands over (a UTF-8 page's texts included, reader.h);
//      memo positions count bytes of the memo file.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv::viewer {

// ---- Owning slot arrays ---------------------------------------------------

template <class T>
class OwningArray {
public:
    // Frees every entry and makes `size` empty slots (none for a negative size).
    void SetSize(int size)
    {
        slots_.clear();
        if (size > 0)
            slots_.resize(static_cast<std::size_t>(size));
    }
    int GetSize() const { return static_cast<int>(slots_.size()); }
    // Puts an entry into a slot, freeing the one there; an entry for a slot
    // outside the array is freed at once. Returns the entry now in the slot.
    T* SetAt(int index, std::unique_ptr<T> entry)
    {
        if (index < 0 || index >= GetSize())
            return nullptr;
        slots_[static_cast<std::size_t>(index)] = std::move(entry);
        return slots_[static_cast<std::size_t>(index)].get();
    }
    // None outside the array or for an empty slot.
    T* GetAt(int index) const
    {
        return index < 0 || index >= GetSize() ? nullptr : slots_[static_cast<std::size_t>(index)].get();
    }

private:
    std::vector<std::unique_ptr<T>> slots_;
};

// ---- Catalogue --------------------------------------------------------------

struct CContact {
    std::string relationship;             // field 1
    std::string name;                     // field 2
    std::optional<std::string> address;   // the address fields, joined by CR LF
    std::optional<std::string> email;     // from the field after a marker field
    bool defaultRecipient = false;        // a marker field beginning with "*"
};

struct CCatalogue {
    std::int32_t CatalogueId = 0;
    std::string name;
    std::string root;                     // native directory ending in '/'
    std::string filePrefix = "00_";

    int documentCount = -1;               // searches/docsmanu.htm
    std::vector<std::string> documents;
    int contactCount = -1;                // Contacts.htm
    std::vector<CContact> contacts;
    int downloadCount = -1;               // searches/downmanu.htm, fields 1 and 2
    std::vector<std::string> downloadNames;
    std::vector<std::string> downloadTexts;
    std::string currencySymbol;           // put before every price shown
};

using CCatalogueList = OwningArray<CCatalogue>;

// ---- Categories and items ----------------------------------------------------

struct CCategory;
using CCategoryArray = OwningArray<CCategory>;

struct CItemRecord;
using CItemArray = OwningArray<CItemRecord>;

struct CCategory {
    CCategory();
    ~CCategory();
    CCategory(const CCategory&) = delete;
    CCategory& operator=(const CCategory&) = delete;

    std::string name;                     // field 1
    std::string childPage;                // field 2 + ".htm" under searches/ranges/; empty: none
    std::int32_t RangeID = 0;             // field 3
    std::int32_t ParentID = 0;            // 0 at the top level
    std::string itemPage;                 // field 4 + ".htm" under searches/products/
    bool hasItems = false;                // field 4 not empty
    bool hasSubCategories = false;        // field 5 is 0
    std::string documentPage;             // field 6 + ".htm" under searches/rangedocs/
    int documentCount = -1;               // 0 when field 6 is empty
    std::vector<std::string> documents;
    std::string downloadPage;             // field 7 + ".htm" under searches/rangedocs/
    int downloadCount = 1;                // 0 when field 7 is empty
    std::vector<std::string> downloadNames;
    std::vector<std::string> downloadTexts;
    std::string directory;                // root + relative directory + "/"; empty until learnt

    int itemCount = -1;                   // -1 while the item page is not read
    std::string pageDamage;               // the item page's damage as told when read; empty: whole
    std::string childDamage;              // the same of the page of its sub-categories
    CItemArray items;

    // The children read from the child page; none until read.
    CCategoryArray* Children() const { return children_; }
    // Takes the children, freeing (unless shared) those held before.
    void SetChildren(std::unique_ptr<CCategoryArray> children);
    // Refers to another node's children, marked shared: never freed here.
    void ShareChildren(CCategoryArray* children);
    bool ChildrenShared() const { return sharedChildren_; }

private:
    void dropChildren();
    CCategoryArray* children_ = nullptr;
    bool sharedChildren_ = false;
};

// How a sample image fills its picture (the image pane's fit modes).
enum FitMode : int { FitOneCopy = 1, FitRow = 2, FitGrid = 4 };

struct CItemRecord {
    std::string DbName;                   // 1
    int Kind = 0;                         // 2
    std::string ShortDescription;         // 3
    std::string longDescription;          // 4
    bool hasLongDescription = false;
    std::string dates;                    // 5
    bool hasDates = false;
    std::string directory;                // 6: directory, or a sample's colour or image directory
    std::string smallExtension;           // 7
    std::string largeExtension;           // 8
    std::string extraLargeExtension;      // 9
    std::string PartNo;                   // 10
    std::string price;                    // 11
    bool hasPrice = false;
    std::string units;                    // 12, only with a price
    std::string documentPage;             // 13: stem under searches/proddocs/
    std::int32_t ProductID = 0;           // 14
    std::string memoFile;                 // 15: under searches/memofiles/
    bool hasMemo = false;
    std::int32_t memoStart = 0;           // 16
    std::int32_t memoEnd = 0;             // 17
    std::string downloadPage;             // 18 + ".htm" under searches/proddocs/
    int downloadCount = 1;                // 0 when field 18 is empty
    std::vector<std::string> downloadNames;
    std::vector<std::string> downloadTexts;
    std::string movieFile;                // 19, kind 3000
    std::string componentPage;            // 19 + ".htm" under searches/CompList/, other kinds
    int fitMode = FitOneCopy;             // 20, image samples

    std::int64_t sampleColour = -1;       // a colour sample's colour value, else -1
    std::string sampleImagePath;          // an image sample's picture
    int documentCount = -1;
    std::vector<std::string> documents;
    int soundCount = -1;
    std::vector<std::string> sounds;
    std::string memoText;                 // empty until read
    int extraLargeState = -1;             // -1 not looked for, 0 none, 1 present
    std::string extraLargeName;
    CCategory* category = nullptr;        // not owned
};

// ---- Reading ------------------------------------------------------------------

// Contacts.htm of the catalogue: fills its contacts and `title` with the
// page's title line; a page that does not open or has no "<BODY>" gives no
// contacts (count 0) and an empty title.
void LoadContacts(CCatalogue& catalogue, std::string& title);

// A category list page: the top level ("searches/ranges/topranges.htm") when
// `parent` is none, else the parent's child page.
struct CategoryListResult {
    bool ok = false;
    // The categories read; none when nothing was read (a parent without a
    // child page reads nothing and succeeds).
    std::unique_ptr<CCategoryArray> list;
    // The page's damage as its box told it; empty for a whole page.
    std::string damage;
};
// A page that does not open shows string 111 and fails; one without
// "<BODY>" or with a count below 1 fails quietly. The first record of the
// top-level page sets the catalogue's currency symbol from its field 8.
CategoryListResult LoadCategoryList(CCatalogue& catalogue, const CCategory* parent);

// A category's item page. Without one the item count becomes 0; a page that
// does not open shows "Couldn't Open \r\n" + path and leaves the count at -1;
// one without "<BODY>" leaves it at -1. A damaged page's box text is kept
// in pageDamage, to be told again at each later showing of the category.
void LoadItemList(const CCatalogue& catalogue, CCategory& category);

// One item page record (fields 1-20) into `item`. `category` (optional) is
// the item's category; its directory is learnt from its first item that is
// not a sample.
void ParseItemRecord(std::string_view root, CCategory* category, CItemRecord& item, std::string_view line);

// The item's note: end - start bytes of its memo file from the start
// position, a lone newline read as CR LF. Clears the note flag when there is
// no note to read.
void LoadItemMemo(std::string_view root, CItemRecord& item);

void LoadCatalogueDocuments(CCatalogue& catalogue);
void LoadCategoryDocuments(std::string_view root, CCategory& category);
// Splits the item's document page into documents and sounds (extension "wav").
void LoadItemDocuments(std::string_view root, CItemRecord& item);
// Downloads of the catalogue, a category or an item (fields 1 and 2 of a
// download page); count 0 when the page does not open.
void LoadCatalogueDownloads(CCatalogue& catalogue);
void LoadCategoryDownloads(std::string_view root, CCategory& category);
void LoadItemDownloads(std::string_view root, CItemRecord& item);

// The lines of a document list page (root + relative), each cut at its first
// control character; empty when the page does not open, has no "<BODY>" or
// a count of 0 or less.
std::vector<std::string> ReadListLines(std::string_view root, std::string_view relative);
// Fields 1 and 2 of each record of a download list page.
struct ListPairs {
    std::vector<std::string> first;
    std::vector<std::string> second;
};
ListPairs ReadListPairs(std::string_view root, std::string_view relative);

}  // namespace orv::viewer
