/*
 * Reads a catalogue's published pages into the viewer's model: contacts, categories, items, memos,
 * documents and downloads. Loading goes in steps: a category list yields the page names that
 * LoadItemList and the category's document and download loaders need, and parsed items carry the
 * names and offsets for their own memo, documents and downloads. Records are read field by field
 * through a cursor, so the order of the reads is the record layout. Text is converted from code
 * page 1252 on its way into the model. Two values are picked up in passing: the currency symbol
 * from the first top category, and a category's directory from its items.
 */
#include "viewer/model/catalogue.h"

#include <algorithm>
#include <new>

#include "platform/paths/paths.h"
#include "platform/text/codepage.h"
#include "platform/text/collate.h"
#include "shared/recordset/reader.h"
#include "viewer/model/cataloguefiles.h"
#include "viewer/model/listpages.h"
#include "viewer/model/strings.h"

namespace orv::viewer {

namespace rs = orv::recordset;

namespace {

std::string display(std::string_view bytes)
{
    return text::fromCp1252(bytes);
}

// Moves the cursor past the field it returns, so a field that is not needed must still be read to
// reach the next one.
std::string nextText(rs::FieldCursor& at)
{
    return display(rs::ReadTextField(at));
}

bool isControl(char c)
{
    // Without the cast, a platform with signed char would see accented letters (0x80 and up) as
    // negative and count them as control characters.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

// Adds no separator, so the root has to end with its own.
std::string withRoot(std::string_view root, std::string_view relative)
{
    return std::string(root) + std::string(relative);
}

// The records of a list page under the root, its damage told
// (listpages.h); nothing when the page does not open.
std::optional<rs::ListPage> readPage(std::string_view root, std::string_view relative, std::string_view noun,
                                     const RecordCheck& sound = {}, std::string* told = nullptr)
{
    return ReadCheckedPage(root, relative, noun, sound, told);
}


}  // namespace

// ---- CCategory ------------------------------------------------------------------

CCategory::CCategory() = default;

CCategory::~CCategory()
{
    dropChildren();
}

// Frees the array if this category owns it and merely forgets it if it is shared. Both members are
// reset, so a later call, the destructor's included, finds nothing to free.
void CCategory::dropChildren()
{
    if (!sharedChildren_)
        delete children_;
    children_ = nullptr;
    sharedChildren_ = false;
}

void CCategory::SetChildren(std::unique_ptr<CCategoryArray> children)
{
    dropChildren();
    children_ = children.release();
}

// The array stays the property of whoever lent it and must not be freed while this category still
// points to it. Null leaves the category without children and not marked as sharing.
void CCategory::ShareChildren(CCategoryArray* children)
{
    dropChildren();
    children_ = children;
    sharedChildren_ = children != nullptr;
}

// ---- Contacts --------------------------------------------------------------------

namespace {

// Reads the relationship, the name and then address lines up to an empty field or the record's
// end. A field starting with '@' or '*' is a marker, not an address line: its length says how many
// characters to cut from the front of the next field to get the e-mail address. After the
// six-character marker "@@@@@@", the field "Email: NAME" gives "NAME", while the whole field also
// joins the postal address.
CContact parseContact(std::string_view record)
{
    CContact contact;
    rs::FieldCursor at{record};
    contact.relationship = nextText(at);
    contact.name = nextText(at);
    const std::string first = rs::ReadTextField(at);
    // With no first address line the rest of the record is ignored, so address, e-mail and default
    // recipient keep their initial values.
    if (first.empty())
        return contact;
    std::string address = display(first);
    std::size_t markerLength = 0;
    while (!at.atEnd()) {
        const std::string field = rs::ReadTextField(at);
        if (field.empty())
            break;
        if (field.front() == '@' || field.front() == '*') {
            markerLength = field.size();
            if (field.front() == '*')
                contact.defaultRecipient = true;
            continue;
        }
        // A field that opens with a control character is kept out of the address but can still
        // supply the e-mail below.
        if (!isControl(field.front()))
            address += "\r\n" + display(field);
        if (markerLength > 0) {
            // substr throws when the start lies past the end; the min turns a field shorter than
            // its marker into an empty e-mail instead.
            std::string_view mail = std::string_view(field).substr(std::min(markerLength, field.size()));
            while (!mail.empty() && mail.front() == ' ')
                mail.remove_prefix(1);
            contact.email = display(mail);
            // The marker applies to a single field; the next one is plain address text again.
            markerLength = 0;
        }
    }
    contact.address = std::move(address);
    return contact;
}

}  // namespace

void LoadContacts(CCatalogue& catalogue, std::string& title)
{
    // Emptied before the page is read, so a page that does not open or has no body leaves no
    // contacts of an earlier load behind.
    title.clear();
    catalogue.contacts.clear();
    catalogue.contactCount = 0;
    const std::optional<rs::ListPage> page = readPage(catalogue.root, "Contacts.htm", "contacts");
    if (!page || !page->hasBody)
        return;
    title = display(page->title);
    for (const std::string& record : page->records)
        catalogue.contacts.push_back(parseContact(record));
    catalogue.contactCount = static_cast<int>(catalogue.contacts.size());
}

// ---- Categories -------------------------------------------------------------------

CategoryListResult LoadCategoryList(CCatalogue& catalogue, const CCategory* parent)
{
    CategoryListResult result;
    std::string relative = "searches/ranges/";
    if (parent) {
        // A category without a child page is a leaf, not a failure: ok is set and no list is made.
        if (parent->childPage.empty()) {
            result.ok = true;
            return result;
        }
        relative += parent->childPage;
    } else {
        relative += "topranges.htm";
    }
    const std::optional<rs::ListPage> page =
        readPage(catalogue.root, relative, "categories", SoundCategoryRecord, &result.damage);
    if (!page) {
        // The page that is not there is named (a name that would leave the
        // root is not shown).
        const bool named = !parent || paths::isSafeComponent(parent->childPage);
        ViewerMessage(std::string(LoadViewerString(sid::CouldntOpenCatalogue)) +
                      (named ? "\r\n" + LocalFilePath(catalogue.root, withRoot(catalogue.root, relative)) : ""));
        return result;
    }
    // A page that opens but holds no categories returns without setting ok, unlike the leaf above.
    if (!page->hasBody || page->count < 1 || page->records.empty())
        return result;

    auto list = std::make_unique<CCategoryArray>();
    list->SetSize(static_cast<int>(page->records.size()));
    for (std::size_t i = 0; i < page->records.size(); ++i) {
        auto node = std::make_unique<CCategory>();
        rs::FieldCursor at{page->records[i]};
        node->name = nextText(at);
        // Page names are stored in the record without their extension: "lamps" becomes
        // "lamps.htm". An empty field leaves childPage empty, which makes a later call for this
        // node take the leaf path above.
        const std::string child = nextText(at);
        if (!child.empty())
            node->childPage = child + ".htm";
        node->RangeID = rs::ReadLongField(at);
        node->ParentID = parent ? parent->RangeID : 0;
        const std::string items = nextText(at);
        node->hasItems = !items.empty();
        if (node->hasItems)
            node->itemPage = items + ".htm";
        // The field is inverted: 0 means that there are subcategories, any other number that there
        // are none.
        node->hasSubCategories = rs::ReadIntField(at) == 0;
        const std::string documents = nextText(at);
        // A count of 0 is certain when no page is named. Otherwise the count is left alone until
        // LoadCategoryDocuments has read the page; downloads below work the same way.
        if (documents.empty())
            node->documentCount = 0;
        else
            node->documentPage = documents + ".htm";
        const std::string downloads = nextText(at);
        if (downloads.empty())
            node->downloadCount = 0;
        else
            node->downloadPage = downloads + ".htm";
        // The currency symbol is an extra field at the end of the first top-level record. If it is
        // absent, the catalogue keeps the symbol it had.
        if (!parent && i == 0 && !at.atEnd())
            catalogue.currencySymbol = nextText(at);
        list->SetAt(static_cast<int>(i), std::move(node));
    }
    result.ok = true;
    result.list = std::move(list);
    return result;
}

// ---- Items ----------------------------------------------------------------------------

void LoadItemList(const CCatalogue& catalogue, CCategory& category)
{
    if (category.itemPage.empty()) {
        category.itemCount = 0;
        category.items.SetSize(0);
        return;
    }
    const std::string path = catalogue.root + "searches/products/" + category.itemPage;
    std::string native;
    const std::optional<std::string> bytes = ReadCatalogueFile(catalogue.root, path, &native);
    // On a file that cannot be read, the items and the count stay as they were; the user gets the
    // message.
    if (!bytes) {
        ViewerMessage("Couldn't Open \r\n" + path);
        return;
    }
    const rs::ListPage page =
        CheckListPage(catalogue.root, path, *bytes, "items", SoundItemRecord, &category.pageDamage, native);
    if (!page.hasBody) {
        // A page that is no list page is told once: it reads as no items.
        if (page.fault != rs::PageFault::None) {
            category.itemCount = 0;
            category.items.SetSize(0);
        }
        return;
    }
    category.items.SetSize(static_cast<int>(page.records.size()));
    for (std::size_t i = 0; i < page.records.size(); ++i) {
        auto item = std::make_unique<CItemRecord>();
        ParseItemRecord(catalogue.root, &category, *item, page.records[i]);
        category.items.SetAt(static_cast<int>(i), std::move(item));
    }
    // Set after the slots are filled, so the count does not announce items that are still missing.
    category.itemCount = static_cast<int>(page.records.size());
}

// Fills an item from one record. The category may be null; otherwise the item keeps a pointer to
// it, and the category must stay in place as long as the item uses it.
void ParseItemRecord(std::string_view root, CCategory* category, CItemRecord& item, std::string_view line)
{
    rs::FieldCursor at{line};
    item.DbName = nextText(at);
    item.Kind = rs::ReadIntField(at);
    item.ShortDescription = nextText(at);
    item.longDescription = nextText(at);
    item.hasLongDescription = !item.longDescription.empty();
    item.dates = nextText(at);
    item.hasDates = !item.dates.empty();
    item.directory = nextText(at);
    item.category = category;
    // The first item that is not of kind 100 sets the directory for the whole category, for
    // example root + "lamps/desk/". Kind 100 is passed over because its directory field may hold a
    // colour instead of a folder.
    if (category && category->directory.empty() && item.Kind != 100)
        category->directory = withRoot(root, item.directory) + "/";
    item.smallExtension = nextText(at);
    item.largeExtension = nextText(at);
    item.extraLargeExtension = nextText(at);
    item.PartNo = nextText(at);
    item.price = nextText(at);
    item.hasPrice = !item.price.empty();
    // Read even when there is no price, to bring the cursor to the document page; the units are
    // kept only beside a price.
    const std::string units = nextText(at);
    if (item.hasPrice)
        item.units = units;
    item.documentPage = nextText(at);
    item.ProductID = rs::ReadLongField(at);
    item.memoFile = nextText(at);
    item.hasMemo = !item.memoFile.empty();
    item.memoStart = rs::ReadLongField(at);
    item.memoEnd = rs::ReadLongField(at);
    const std::string downloads = nextText(at);
    if (downloads.empty()) {
        item.downloadCount = 0;
    } else {
        item.downloadPage = downloads + ".htm";
        // Says no more than that a download page exists; LoadItemDownloads puts the real number in
        // its place.
        item.downloadCount = 1;
    }
    // The meaning of this field depends on the kind: for 100 an "M" in either case selects a
    // sample image, for 3000 it is the movie file, and for other kinds it names a component page.
    const std::string special = nextText(at);
    // Set before the branches, so -1 stands for "no sample colour" unless the colour branch below
    // replaces it.
    item.sampleColour = -1;
    if (item.Kind == 100) {
        if (text::equalNoCase(special, "M")) {
            // With directory "lamps/desk", name "00_7" and a large extension present, this gives
            // root + "lamps/desk/small/00_7.jpg"; without a large extension the "small/" part is
            // left out. The file extension is .jpg whatever the extension fields say.
            item.sampleImagePath = withRoot(root, item.directory) + "/" + (item.largeExtension.empty() ? "" : "small/") +
                                   item.DbName + ".jpg";
            // One more field follows the "M", and it is read in this branch alone. Values other
            // than 1 and 2 mean a single copy.
            switch (rs::ReadIntField(at)) {
            case 1: item.fitMode = FitGrid; break;
            case 2: item.fitMode = FitRow; break;
            default: item.fitMode = FitOneCopy; break;
            }
        } else {
            item.sampleColour = rs::ParseColour(item.directory);
        }
    } else if (item.Kind == 3000) {
        item.movieFile = special.empty() ? std::string("Missing Movie Name") : special;
    } else if (!special.empty()) {
        item.componentPage = special + ".htm";
    }
}

// Cuts the item's text out of a memo file by the offsets stored in its record. Where it gives up,
// it clears hasMemo, so the item no longer claims a memo.
void LoadItemMemo(std::string_view root, CItemRecord& item)
{
    const auto clear = [&] { item.hasMemo = false; };
    if (item.memoFile.empty() || item.memoEnd - item.memoStart <= 0 || item.memoStart < 0)
        return clear();
    std::string native;
    const std::optional<std::string> bytes =
        ReadCatalogueFile(root, withRoot(root, "searches/memofiles/" + item.memoFile), &native);
    CheckedFolder lists;
    // The tests run in this order because the size can be looked at only once the bytes are there.
    // A start exactly at the file's end passes and gives an empty memo. The folder data in lists
    // is handed on to the next check.
    if (!bytes || static_cast<std::size_t>(item.memoStart) > bytes->size() ||
        RefusedAsMixedPublish(root, native, &lists))
        return clear();
    if (const std::string what = PublishedFileFault(root, native, *bytes, &lists); !what.empty()) {
        ReportDamagedFile(what);
        return clear();
    }
    std::string note;
    // The length is counted with two-byte line ends. With offsets 10 and 15 the budget is 5: from
    // "ab", a bare LF and "cd", the letters take 2, the line end 2 and "c" the last 1, so "d" is
    // left out. The budget can end at -1 when a line end meets a budget of 1, hence the test for
    // greater than zero.
    std::int64_t budget = std::int64_t{item.memoEnd} - item.memoStart;
    std::size_t pos = static_cast<std::size_t>(item.memoStart);
    while (budget > 0 && pos < bytes->size()) {
        const char c = (*bytes)[pos];
        // A CR without an LF after it is not a line end and is copied as an ordinary character.
        if (c == '\n' || (c == '\r' && pos + 1 < bytes->size() && (*bytes)[pos + 1] == '\n')) {
            // A line end reads as one newline that is stored as CR LF and
            // counts as two.
            note += "\r\n";
            pos += c == '\r' ? 2 : 1;
            budget -= 2;
            continue;
        }
        note += c;
        ++pos;
        --budget;
    }
    // Converted after the cut, because the offsets count bytes of the file and the conversion can
    // change the length.
    item.memoText = display(note);
}

// ---- Documents and downloads ------------------------------------------------------------------

std::vector<std::string> ReadListLines(std::string_view root, std::string_view relative)
{
    std::vector<std::string> lines;
    const std::optional<rs::ListPage> page = readPage(root, relative, "documents");
    if (!page)
        return lines;
    for (const std::string& record : page->records) {
        std::string_view line = record;
        // Keeps the part before the first control character: "a.pdf", a tab and more text gives
        // "a.pdf". A record that starts with one still adds an empty line, so lines and records
        // stay matched in number.
        for (std::size_t i = 0; i < line.size(); ++i)
            if (isControl(line[i])) {
                line = line.substr(0, i);
                break;
            }
        lines.push_back(display(line));
    }
    return lines;
}

ListPairs ReadListPairs(std::string_view root, std::string_view relative)
{
    ListPairs pairs;
    const std::optional<rs::ListPage> page = readPage(root, relative, "downloads");
    if (!page)
        return pairs;
    try {
        for (const std::string& record : page->records) {
            rs::FieldCursor at{record};
            pairs.first.push_back(nextText(at));
            pairs.second.push_back(nextText(at));
        }
    } catch (const std::bad_alloc&) {
        // Memory may run out between the two push_backs, leaving a name without its text. Dropping
        // both lists keeps them the same length, so an index into one fits the other.
        pairs = {};
        ViewerMessage("Out of memory");
    }
    return pairs;
}

void LoadCatalogueDocuments(CCatalogue& catalogue)
{
    catalogue.documents = ReadListLines(catalogue.root, "searches/docsmanu.htm");
    catalogue.documentCount = static_cast<int>(catalogue.documents.size());
}

void LoadCategoryDocuments(std::string_view root, CCategory& category)
{
    // Cleared first, so a category without a document page ends with an empty list and a count of
    // 0.
    category.documents.clear();
    if (!category.documentPage.empty())
        category.documents = ReadListLines(root, "searches/rangedocs/" + category.documentPage);
    category.documentCount = static_cast<int>(category.documents.size());
}

void LoadItemDocuments(std::string_view root, CItemRecord& item)
{
    item.documents.clear();
    item.sounds.clear();
    if (!item.documentPage.empty()) {
        // Unlike the other page names, an item's documentPage is stored without its extension,
        // which is added here.
        for (std::string& name :
             ReadListLines(root, "searches/proddocs/" + item.documentPage + ".htm")) {
            // The text after the last dot decides: "hum.WAV" goes to the sounds, other names to
            // the documents. A name without a dot is compared whole, so "wav" itself counts as a
            // sound. The extension is a view into name and must be compared before the name is
            // moved away.
            const std::size_t dot = name.rfind('.');
            const std::string_view extension =
                dot == std::string::npos ? std::string_view(name) : std::string_view(name).substr(dot + 1);
            (text::equalNoCase(extension, "wav") ? item.sounds : item.documents).push_back(std::move(name));
        }
    }
    item.documentCount = static_cast<int>(item.documents.size());
    item.soundCount = static_cast<int>(item.sounds.size());
}

namespace {

// Serves catalogue, category and item alike, as they share these member names. The count is taken
// before the names are moved out of the pair.
template <class Owner>
void takePairs(Owner& owner, ListPairs pairs)
{
    owner.downloadCount = static_cast<int>(pairs.first.size());
    owner.downloadNames = std::move(pairs.first);
    owner.downloadTexts = std::move(pairs.second);
}

}  // namespace

void LoadCatalogueDownloads(CCatalogue& catalogue)
{
    takePairs(catalogue, ReadListPairs(catalogue.root, "searches/downmanu.htm"));
}

void LoadCategoryDownloads(std::string_view root, CCategory& category)
{
    // Without a page the empty pairs still go through takePairs, which wipes the lists of an
    // earlier load.
    if (category.downloadPage.empty())
        takePairs(category, {});
    else
        takePairs(category, ReadListPairs(root, "searches/rangedocs/" + category.downloadPage));
}

void LoadItemDownloads(std::string_view root, CItemRecord& item)
{
    // Replaces the provisional count of 1 from ParseItemRecord with the number of entries read,
    // which is 0 if the page does not open.
    if (item.downloadPage.empty())
        takePairs(item, {});
    else
        takePairs(item, ReadListPairs(root, "searches/proddocs/" + item.downloadPage));
}

}  // namespace orv::viewer
