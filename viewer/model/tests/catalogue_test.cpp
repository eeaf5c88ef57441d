/*
 * Checks how the viewer's model reads a published catalogue: contacts, category pages, item
 * records and lists, documents, downloads and notes, and how file names are resolved below the
 * root. A test writes pages into a temporary folder through CatalogueDir, calls one loader, and
 * compares the fields it filled in. Message boxes go to a scripted prompter, so a test can check
 * both the text of an expected box and that no other box came up. Pages are often written in one
 * letter case and asked for in another, which makes finding names regardless of case part of what
 * is tested.
 */
#include <gtest/gtest.h>

#include "platform/ui/scripted_prompter.h"
#include "shared/recordset/recordset.h"
#include "viewer/model/catalogue.h"
#include "viewer/model/cataloguefiles.h"
#include "viewer/model/tests/cataloguefixture.h"

namespace rs = orv::recordset;
namespace ui = orv::ui;
using namespace orv::viewer;
using orv::viewer::testing::CatalogueDir;
using orv::viewer::testing::categoryRecord;
using orv::viewer::testing::ItemLine;

namespace {

// gtest builds a new fixture for each test, so the folder, the catalogue and the recorded boxes
// start empty every time. usePrompter is declared after the prompter it refers to, so it is
// destroyed first.
class Model : public ::testing::Test {
protected:
    // The root ends in '/', which is why the tests append relative paths to it directly.
    void SetUp() override { catalogue.root = cat.root(); }

    CatalogueDir cat;
    CCatalogue catalogue;
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter usePrompter{prompter};
};

TEST_F(Model, ContactsTakeTitleAddressAndMarkedEmail)
{
    struct Row {
        const char* what;
        std::vector<std::string> fields;
        std::optional<std::string> address;
        std::optional<std::string> email;
        bool defaultRecipient;
    };
    // The optionals separate "no address" from an empty one. In the third row the two spaces after
    // "Mail" are dropped from the e-mail but kept in the address; in the last, "Phone 1" is lost
    // because the empty field before it has already ended the address.
    const Row rows[] = {
        {"@ marker names the e-mail in the field after it",
         {"Sales", "Ann", "1 High St", "@Email", "Email ann@x.com"},
         "1 High St\r\nEmail ann@x.com", "ann@x.com", false},
        {"field 3 empty: no address, no e-mail, whatever follows",
         {"Sales", "Ann", "", "@Email", "Email ann@x.com"}, std::nullopt, std::nullopt, false},
        {"* marker also makes the default recipient",
         {"Sales", "Bob", "2 Low Rd", "Leeds", "*Mail", "Mail  bob@y.org"},
         "2 Low Rd\r\nLeeds\r\nMail  bob@y.org", "bob@y.org", true},
        {"an empty field ends the address",
         {"", "Cy", "3 Mid Way", "", "Phone 1"}, "3 Mid Way", std::nullopt, false},
    };
    std::vector<std::string> records;
    for (const Row& r : rows) {
        // Every field is quoted, even an empty one, so that it keeps its place in the record.
        std::vector<std::string> quoted;
        for (const std::string& f : r.fields)
            quoted.push_back(rs::quotedText(f));
        records.push_back(rs::joinFields(quoted));
    }
    cat.page("Contacts.htm", records, "Lamps & Co");

    std::string title;
    LoadContacts(catalogue, title);
    EXPECT_EQ(title, "Lamps & Co");
    // Fatal on a mismatch, since the loop below indexes the contacts by row.
    ASSERT_EQ(catalogue.contactCount, 4);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].what);
        const CContact& c = catalogue.contacts[i];
        EXPECT_EQ(c.relationship, rows[i].fields[0]);
        EXPECT_EQ(c.name, rows[i].fields[1]);
        EXPECT_EQ(c.address, rows[i].address);
        EXPECT_EQ(c.email, rows[i].email);
        EXPECT_EQ(c.defaultRecipient, rows[i].defaultRecipient);
    }
}

TEST_F(Model, ContactsTitleCases)
{
    // Starts with a leftover value to show that the loader clears the title even when there is no
    // page to read.
    std::string title = "stale";
    LoadContacts(catalogue, title);
    EXPECT_EQ(title, "") << "no Contacts.htm";
    EXPECT_EQ(catalogue.contactCount, 0);

    // Written by hand to put markup on the line where the title is expected.
    cat.file("contacts.htm", "<HTML>\r\n<HEAD>\r\n<TITLE>\r\n<b>Lamps</b>\r\n</TITLE>\r\n</HEAD>\r\n<BODY>\r\nCOUNT = 0\r\n</BODY>\r\n");
    LoadContacts(catalogue, title);
    EXPECT_EQ(title, "") << "a title line starting with '<'";

    cat.page("contacts.htm", {}, "Lampen M\xc3\xbcller");
    LoadContacts(catalogue, title);
    EXPECT_EQ(title, "Lampen M\xc3\xbcller") << "read in any case, converted from Windows-1252";
    EXPECT_EQ(prompter.messages().size(), 0u);
}

// Follows a category from its page record to its children. Stems gain ".htm" ("r1" becomes
// "r1.htm"), and the lower-case names still find R1.htm and TopRanges.htm. The counts tell a page
// still to be read from no page at all: with a stem, documentCount is -1 and downloadCount 1;
// without one, both are 0.
TEST_F(Model, CategoryPages)
{
    std::vector<std::string> top = {categoryRecord("Lamps", "r1", 10, "p1", "d1", "l1"),
                                    categoryRecord("Shelves", "", 20, "p2")};
    // categoryRecord writes seven fields, so the text added here becomes the eighth.
    top[0] += "," + std::string("\xc2\xa3");  // field 8 of the first record: the currency symbol
    cat.page("Searches/Ranges/TopRanges.htm", top);
    cat.page("Searches/Ranges/R1.htm", {categoryRecord("Desk", "", 11, "p3")});

    CategoryListResult read = LoadCategoryList(catalogue, nullptr);
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.list->GetSize(), 2);
    EXPECT_EQ(catalogue.currencySymbol, "\xc2\xa3");
    // A reference into read.list, which therefore has to stay alive until the child page has been
    // loaded below.
    const CCategory& lamps = *read.list->GetAt(0);
    EXPECT_EQ(lamps.name, "Lamps");
    EXPECT_EQ(lamps.childPage, "r1.htm");
    EXPECT_EQ(lamps.RangeID, 10);
    EXPECT_EQ(lamps.ParentID, 0);
    EXPECT_EQ(lamps.itemPage, "p1.htm");
    EXPECT_TRUE(lamps.hasSubCategories);
    EXPECT_EQ(lamps.documentCount, -1);
    EXPECT_EQ(lamps.downloadCount, 1) << "not read yet";
    const CCategory& shelves = *read.list->GetAt(1);
    EXPECT_FALSE(shelves.hasSubCategories) << "field 5 is 1";
    EXPECT_EQ(shelves.childPage, "");
    EXPECT_EQ(shelves.documentCount, 0);
    EXPECT_EQ(shelves.downloadCount, 0);
    EXPECT_EQ(read.list->GetAt(2), nullptr);

    // The parent passed in gives the new nodes their ParentID: 10 is the RangeID of Lamps, whereas
    // the top page, loaded with a null parent, gives 0.
    CategoryListResult desk = LoadCategoryList(catalogue, &lamps);
    ASSERT_TRUE(desk.ok);
    EXPECT_EQ(desk.list->GetAt(0)->ParentID, 10);
    // ok together with a null list means there was nothing to read; a failed read clears ok
    // instead.
    CategoryListResult none = LoadCategoryList(catalogue, &shelves);
    EXPECT_TRUE(none.ok) << "no child page: nothing to read";
    EXPECT_EQ(none.list, nullptr);
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();
}

// The top category page holds the catalogue's currency symbol: a page of
// an older publish (Windows-1252, no declaration) reads as one of today's.
TEST_F(Model, CategoryPagesOfAnOlderPublish)
{
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "older publish" : "today's publish");
        std::vector<std::string> top = {categoryRecord("Caf\xC3\xA9 lamps", "", 10, "p1"),
                                        categoryRecord("Shelves", "", 20, "p2")};
        // The records are built in UTF-8 for both passes; olderPage converts them, so the two
        // bytes C2 A3 become the single byte A3 in the file.
        top[0] += ",\xC2\xA3";
        if (older)
            cat.olderPage("Searches/Ranges/TopRanges.htm", top);
        else
            cat.page("Searches/Ranges/TopRanges.htm", top);
        // Without this the symbol read in the first pass would satisfy the check in the second.
        catalogue.currencySymbol.clear();
        CategoryListResult read = LoadCategoryList(catalogue, nullptr);
        ASSERT_TRUE(read.ok);
        ASSERT_EQ(read.list->GetSize(), 2);
        EXPECT_EQ(catalogue.currencySymbol, "\xC2\xA3");
        EXPECT_EQ(read.list->GetAt(0)->name, "Caf\xC3\xA9 lamps");
        EXPECT_EQ(read.list->GetAt(1)->RangeID, 20);
    }
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();
}

// An answer is scripted before each load that should raise a box, so the unscriptedCount of 0 at
// the end shows that no further box appeared.
TEST_F(Model, CategoryPageFaults)
{
    prompter.answerMessage(ui::Answer::OK);
    // No page has been written yet, so the top page is missing.
    EXPECT_FALSE(LoadCategoryList(catalogue, nullptr).ok);
    ASSERT_EQ(prompter.messages().size(), 1u);
    // The page that is missing is named.
    EXPECT_EQ(prompter.lastMessage().text,
              "Couldn't open catalogue database\r\n" + catalogue.root + "searches/ranges/topranges.htm");
    EXPECT_EQ(prompter.lastMessage().title, "o|v Viewer");
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::None);

    // A fixed sequence that looks random but is the same on every run: 13, 252, 235 and so on. The
    // factor is odd, so any 256 bytes in a row contain each byte value once, zero, CR and LF
    // included.
    std::string noise;
    for (int i = 0; i < 3000; ++i)
        noise += static_cast<char>((i * 7919 + 13) % 256);
    cat.file("searches/ranges/topranges.htm", noise);
    prompter.answerMessage(ui::Answer::OK);
    const CategoryListResult read = LoadCategoryList(catalogue, nullptr);
    EXPECT_FALSE(read.ok);
    // The pointer itself is null; the caller does not get a list without entries.
    EXPECT_EQ(read.list, nullptr) << "random bytes give an empty list";
    EXPECT_EQ(prompter.lastMessage().text, "Damaged catalogue file\r\n" + catalogue.root +
                                               "searches/ranges/topranges.htm: not a list page (no <BODY> line)");

    CCategory escape;
    escape.childPage = "../../etc/passwd";
    prompter.answerMessage(ui::Answer::OK);
    EXPECT_FALSE(LoadCategoryList(catalogue, &escape).ok) << "a stem that leaves the root opens nothing";
    // Unlike the box for the missing top page, this one does not repeat the path.
    EXPECT_EQ(prompter.lastMessage().text, "Couldn't open catalogue database");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// Parses one record of each sort. The last field of these records depends on the kind: with kind
// 100, "M" gives an image sample and "C" a colour, while in the ordinary item "c2" names its
// component page.
TEST_F(Model, ItemRecords)
{
    ItemLine image;
    image.kind = 100;
    image.dbName = "00_s1";
    image.directory = "maps/oak";
    image.large = "jpg";
    image.special = "M";
    image.fit = "1";
    ItemLine colour;
    colour.kind = 100;
    colour.directory = "FF8000";
    colour.special = "C";
    ItemLine movie;
    movie.kind = 3000;
    ItemLine plain;
    plain.shortDescription = "Lamp, brass, \"tall\"";
    plain.longDescription = "Brass, 40 cm, with shade";
    plain.price = "19.99";
    plain.units = "each";
    plain.downloads = "l4";
    plain.special = "c2";
    plain.productId = 77;

    CCategory category;
    CItemRecord item;
    ParseItemRecord(catalogue.root, &category, item, image.record());
    // With a large picture in the record the sample is taken from the "small" folder; once that
    // field is cleared below, the path points into the directory itself.
    EXPECT_EQ(item.sampleImagePath, catalogue.root + "maps/oak/small/00_s1.jpg");
    EXPECT_EQ(item.fitMode, FitGrid);
    // -1 stands for no colour, since 0 would be black.
    EXPECT_EQ(item.sampleColour, -1);
    EXPECT_EQ(category.directory, "") << "samples do not teach the category's directory";

    image.large.clear();
    image.fit = "2";
    // Starts from a blank item so that nothing left from the previous record can satisfy the next
    // checks.
    item = {};
    ParseItemRecord(catalogue.root, &category, item, image.record());
    EXPECT_EQ(item.sampleImagePath, catalogue.root + "maps/oak/00_s1.jpg");
    EXPECT_EQ(item.fitMode, FitRow);

    item = {};
    ParseItemRecord(catalogue.root, &category, item, colour.record());
    // The directory field holds the colour as RRGGBB, and the result has red in the lowest byte:
    // FF8000 gives 255 + 128 * 256 + 0 * 65536 = 33023.
    EXPECT_EQ(item.sampleColour, 33023);

    item = {};
    // A sample can be parsed without a category, and a movie record with no movie name gets a
    // fixed text in its place.
    ParseItemRecord(catalogue.root, nullptr, item, movie.record());
    EXPECT_EQ(item.movieFile, "Missing Movie Name");

    item = {};
    ParseItemRecord(catalogue.root, &category, item, plain.record());
    // The commas survive because the field is quoted; the inner double quotes come back as single
    // ones.
    EXPECT_EQ(item.ShortDescription, "Lamp, brass, 'tall'");
    EXPECT_EQ(item.longDescription, "Brass, 40 cm, with shade");
    EXPECT_TRUE(item.hasLongDescription);
    EXPECT_FALSE(item.hasDates);
    EXPECT_EQ(item.ProductID, 77);
    EXPECT_TRUE(item.hasPrice);
    EXPECT_EQ(item.price, "19.99");
    EXPECT_EQ(item.units, "each");
    EXPECT_EQ(item.downloadPage, "l4.htm");
    // As with categories, 1 here only says that a download page exists and has not been read.
    EXPECT_EQ(item.downloadCount, 1);
    EXPECT_EQ(item.componentPage, "c2.htm");
    EXPECT_EQ(item.category, &category);
    // An ordinary item does set the category's directory, as a full path closed with '/'.
    EXPECT_EQ(category.directory, catalogue.root + "lamps/desk/");
}

// Covers the three outcomes of loading a list: a page that is read, a page that is missing, and a
// category that names no page. Only the missing page raises a box, and its count stays at -1,
// whereas no page at all settles at 0.
TEST_F(Model, ItemListPages)
{
    ItemLine a, b;
    b.dbName = "00_2";
    b.productId = 2;
    cat.items("Searches/Products/P1.htm", {a, b});
    CCategory category;
    category.itemPage = "p1.htm";
    LoadItemList(catalogue, category);
    ASSERT_EQ(category.itemCount, 2);
    EXPECT_EQ(category.items.GetAt(1)->DbName, "00_2");
    // Each item points back to the category object it was loaded into, so that object must not
    // move or go away before its items.
    EXPECT_EQ(category.items.GetAt(1)->category, &category);

    CCategory missing;
    missing.itemPage = "p9.htm";
    prompter.answerMessage(ui::Answer::OK);
    LoadItemList(catalogue, missing);
    EXPECT_EQ(missing.itemCount, -1) << "tried again next time";
    EXPECT_EQ(prompter.lastMessage().text, "Couldn't Open \r\n" + catalogue.root + "searches/products/p9.htm");

    CCategory none;
    LoadItemList(catalogue, none);
    EXPECT_EQ(none.itemCount, 0);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// One page lists documents and sounds together, and the loader sorts them by extension in either
// letter case, so "b.WAV" goes to the sounds.
TEST_F(Model, DocumentsSoundsAndDownloads)
{
    cat.page("Searches/Proddocs/D1.htm", {"a.htm", "b.WAV", "c.jpg"});
    cat.page("Searches/Proddocs/D2.htm", {"x.wav"});
    cat.page("Searches/Proddocs/L1.htm", {rs::joinFields({rs::quotedText("price.pdf"), rs::quotedText("price list")})});
    cat.page("Searches/DocsManu.htm", {"guide.htm"});

    CItemRecord item;
    item.documentPage = "d1";
    LoadItemDocuments(catalogue.root, item);
    EXPECT_EQ(item.documents, (std::vector<std::string>{"a.htm", "c.jpg"}));
    EXPECT_EQ(item.sounds, (std::vector<std::string>{"b.WAV"}));

    // The same item is loaded again to show that the new lists replace the old ones: the two
    // documents from D1 are gone.
    item.documentPage = "d2";
    LoadItemDocuments(catalogue.root, item);
    EXPECT_EQ(item.documentCount, 0);
    EXPECT_EQ(item.soundCount, 1);

    // A page name that leaves the root counts as a page without documents, and no box is shown.
    item.documentPage = "../../etc/passwd";
    LoadItemDocuments(catalogue.root, item);
    EXPECT_EQ(item.documentCount, 0);

    // A download record has two fields, the file name and the text shown for it.
    item.downloadPage = "l1.htm";
    LoadItemDownloads(catalogue.root, item);
    ASSERT_EQ(item.downloadCount, 1);
    EXPECT_EQ(item.downloadNames[0], "price.pdf");
    EXPECT_EQ(item.downloadTexts[0], "price list");

    LoadCatalogueDocuments(catalogue);
    EXPECT_EQ(catalogue.documents, std::vector<std::string>{"guide.htm"});
    EXPECT_EQ(prompter.messages().size(), 0u);
}

// A note is a byte range of the memo file, with the end not included. The file here has 28 bytes:
// the first note takes 0 to 18, its CR LF two more, and "Second" runs from 20 to 26.
TEST_F(Model, ItemNotes)
{
    // Two notes as the memo writer packs them: each text and CR LF.
    const std::string first = "Line one\r\nline two";
    cat.file("Searches/MemoFiles/M1", first + "\r\n" + "Second\r\n");
    struct Row {
        const char* what;
        std::string file;
        std::int32_t start, end;
        bool flag;
        std::string text;
    };
    const Row rows[] = {
        {"spanning CR LF: exactly its bytes", "m1", 0, static_cast<std::int32_t>(first.size()), true, first},
        {"the second note", "m1", static_cast<std::int32_t>(first.size()) + 2, static_cast<std::int32_t>(first.size()) + 8,
         true, "Second"},
        {"end equals start", "m1", 4, 4, false, ""},
        {"start past the end", "m1", 500, 510, false, ""},
        {"no memo file", "", 0, 5, false, ""},
        {"a file that leaves the root", "../../etc/passwd", 0, 5, false, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CItemRecord item;
        item.memoFile = r.file;
        // Set as the item record would leave it, so the rows expecting false show that the loader
        // itself clears the flag when no text can be read.
        item.hasMemo = !r.file.empty();
        item.memoStart = r.start;
        item.memoEnd = r.end;
        LoadItemMemo(catalogue.root, item);
        EXPECT_EQ(item.hasMemo, r.flag);
        EXPECT_EQ(item.memoText, r.text);
    }
}

// The arrays own their entries and have a fixed number of slots: unset slots and indexes outside
// the range read as null, and SetAt past the end does not grow the array.
TEST_F(Model, OwningArraysKeepTheirSlots)
{
    CItemArray items;
    items.SetSize(2);
    EXPECT_EQ(items.GetAt(0), nullptr);
    auto entry = std::make_unique<CItemRecord>();
    entry->DbName = "a";
    EXPECT_NE(items.SetAt(1, std::move(entry)), nullptr);
    EXPECT_EQ(items.SetAt(2, std::make_unique<CItemRecord>()), nullptr) << "outside: freed at once";
    EXPECT_EQ(items.GetAt(1)->DbName, "a");
    EXPECT_EQ(items.GetAt(-1), nullptr);

    // Shared children stay alive when the node that shares them goes.
    CCategory owner;
    auto children = std::make_unique<CCategoryArray>();
    children->SetSize(1);
    children->SetAt(0, std::make_unique<CCategory>());
    // Ownership of the array passes to the node here; ShareChildren below only lends it to a
    // second node.
    owner.SetChildren(std::move(children));
    {
        CCategory sharer;
        sharer.ShareChildren(owner.Children());
        EXPECT_TRUE(sharer.ChildrenShared());
    }
    // The sharing node has been destroyed at the closing brace, so a destructor that freed
    // borrowed children would show up here.
    ASSERT_NE(owner.Children(), nullptr);
    EXPECT_NE(owner.Children()->GetAt(0), nullptr);
    EXPECT_FALSE(owner.ChildrenShared());
}

// The result carries the spelling found on disk, not the one asked for, and backslashes count as
// separators. Names outside the root, or that climb out of it with "..", give no value.
TEST(CatalogueFiles, NamesResolveBelowTheRootOnly)
{
    CatalogueDir cat;
    cat.file("FlatFileDb/RangeDirMap.tbl", "x");
    EXPECT_EQ(CatalogueFile(cat.root(), cat.root() + "flatfiledb/rangedirmap.tbl"),
              (cat.dir.path() / "FlatFileDb/RangeDirMap.tbl").string());
    EXPECT_EQ(CatalogueFile(cat.root(), cat.root() + "/flatfiledb\\RANGEDIRMAP.TBL"),
              (cat.dir.path() / "FlatFileDb/RangeDirMap.tbl").string()) << "root + \"/\": a doubled separator";
    EXPECT_EQ(CatalogueFile(cat.root(), "/etc/passwd"), std::nullopt) << "not below the root";
    EXPECT_EQ(CatalogueFile(cat.root(), cat.root() + "../x"), std::nullopt);
    EXPECT_FALSE(CatalogueFileOpens(cat.root(), cat.root() + "flatfiledb")) << "a folder is no file";
}

}  // namespace
