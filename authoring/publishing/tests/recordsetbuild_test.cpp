/*
 * Runs the whole recordset build against a small catalogue made in the fixture's database, then
 * reads back the list pages, the stored parameters and the status text. Each test adds its rows
 * first, calls the build and checks the outcome before it opens a page. The later tests take a
 * snapshot of the output folder and compare it after a build that failed, was killed or was
 * disturbed, because new pages may replace the old ones only as a whole. The build reports
 * category names through its status box, and two status boxes here use that to stop or interfere
 * at a known point of the walk.
 */
#include "authoring/publishing/recordsetbuild.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <utility>

#include <unistd.h>

#include <gtest/gtest.h>

#include "authoring/core/appstate.h"
#include "authoring/publishing/tests/publishingfixture.h"
#include "authoring/schema/params.h"
#include "platform/testsupport/childprocess.h"
#include "shared/publishrecord/publishrecord.h"

namespace orv::publishing {
namespace {

class RecordsetBuild : public testing::PublishingTest {
protected:
    // A category with its own folder "#\<name>" (lower case).
    std::int32_t cat(const std::string& name, const std::string& code, std::int32_t parent = 0)
    {
        // The name goes in with its case unchanged; the item records show the folder in lower
        // case, so "Desk" is read back as "desk".
        return placedCategory(name, code, "#\\" + name, parent);
    }
    // An item with the fields given besides RangeID, PartNo and the rest of
    // the fixture's defaults.
    std::int32_t itemWith(std::int32_t rangeId, const std::string& partNo,
                          std::initializer_list<std::pair<const char*, dao::Value>> fields)
    {
        // The row has to exist before the edit, because the stem below is made from the id that
        // the insert gives.
        const std::int32_t id = item(rangeId, partNo);
        auto rs = db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?", {dao::Value(id)});
        rs.edit();
        // Set ahead of the loop, so a DbName among the given fields replaces it, as the
        // "..\..\stray" item does. The stem is the first field of an item's record, and with the
        // id in it each item gets its own key in byFirstField.
        rs.setField("DbName", "00_" + std::to_string(id));
        for (const auto& [name, value] : fields)
            rs.setField(name, value);
        rs.update();
        return id;
    }
    // Set 0 is the whole catalogue and writes to Searches; another number goes to a folder of its
    // own, so set 3 writes to Searches3.
    void build(std::int32_t pubSetId = 0) { BuildPublishingRecordset(builder, db, status, pubSetId); }

    // Every record of a page, by the first field (the name or stem).
    std::map<std::string, Fields> byFirstField(const std::string& relative)
    {
        // Two records with the same first field would leave one entry, the later one. The tests
        // therefore check the map's size along with the page's count before they look into it.
        std::map<std::string, Fields> out;
        for (Fields& f : records(relative))
            out[f.at(0)] = f;
        return out;
    }
    // Every file below the catalogue's Searches folder with its bytes.
    std::map<std::string, std::string> tree(const std::string& relative = "Searches")
    {
        // Keys are relative to the root with forward slashes, such as "Ranges/TopRanges.htm".
        // Folders get no entry, so an empty map means no files, not that the folder is bare. The
        // iterator throws if the root itself is missing.
        std::map<std::string, std::string> out;
        const std::filesystem::path root = paths::toNative("C:\\Cat\\" + relative);
        for (const auto& e : std::filesystem::recursive_directory_iterator(root))
            if (e.is_regular_file())
                out[std::filesystem::relative(e.path(), root).string()] =
                    paths::readFile("C:\\Cat\\" + relative + "\\" + std::filesystem::relative(e.path(), root).string());
        return out;
    }
    // Empty when the parameter has no row, which the tests tell apart from a stored 0.
    std::optional<std::int32_t> storedState() { return schema::Params(db).intValue("SeekmillState"); }
};

// Checks the numbering of the lists and the layout of a category record: name, sub-category list,
// id, item list, a flag, document list, download list and, on the first record of the top page,
// the currency symbol. A list the category doesn't have leaves its field empty.
TEST_F(RecordsetBuild, CategoryRecordsNameEveryListOfTheCategory)
{
    // Kitchens (id 12) with six sub-categories of one item each, so its own
    // item list is the seventh; one document and one download of its own.
    for (int i = 0; i < 11; ++i)
        category("filler", "ZZ." + std::to_string(10 + i));
    // The eleven fillers only use up the ids 1 to 11. Their rows go before the build, so the next
    // category gets id 12 and the fillers get no records.
    deleteRows("SELECT * FROM tblSubRange");
    const std::int32_t kitchens = cat("Kitchens", "0K");
    // The literal 12 stands in the expected line and in the queries below, so the test can't go on
    // with another id.
    ASSERT_EQ(kitchens, 12);
    // The children's item lists are numbered before their parent's: the six units take p1 to p6,
    // Kitchens p7, and Wall Units, next in code order, p8.
    for (int i = 1; i <= 6; ++i) {
        const std::int32_t child = cat("Unit" + std::to_string(i), "0K.0" + std::to_string(i), kitchens);
        itemWith(child, "U" + std::to_string(i), {});
    }
    itemWith(kitchens, "K1", {});
    const std::int32_t wall = cat("Wall Units", "0W");
    itemWith(wall, "W1", {});
    addRow("tblDocument", {{"DocID", 1}, {"FileName", "guide.pdf"}});
    addRow("tblRangeDocs", {{"RangeID", kitchens}, {"DocID", 1}});
    addRow("tblDownloadFiles", {{"FileNo", 1}, {"FileName", "plan.dwg"}, {"Description", "Plan"}});
    addRow("tblRangeDownloads", {{"RangeID", kitchens}, {"FileNo", 1}});
    schema::Params(db).setText("CurrencySymbol", "$");

    build();
    expectSucceeded();
    EXPECT_EQ(status.text, "Finished Building Internet Database");
    const std::vector<std::string> top = lines("Searches\\Ranges\\TopRanges.htm");
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0], "\"Kitchens\",r1,12,p7,0,d1,l1,$");
    // Seven fields: no sub-category list, no documents, no downloads and no currency symbol. The
    // fifth is 1 here and 0 for Kitchens, which has sub-categories.
    EXPECT_EQ(top[1], "\"Wall Units\",," + std::to_string(wall) + ",p8,1,,");
    for (const Fields& child : records("Searches\\Ranges\\R1.htm"))
        EXPECT_EQ(child.size(), 7u);
    EXPECT_EQ(recordset::ReadListPage(bytes("Searches\\Ranges\\R1.htm")).count, 6);
    // The counts are refreshed and the keyword search table names every list.
    EXPECT_EQ(field("SELECT * FROM tblSubRange WHERE RangeID = 12", {}, "SubRangeCount"), "6");
    // Only the category's own item counts; the six items of its children are not added in.
    EXPECT_EQ(field("SELECT * FROM tblSubRange WHERE RangeID = 12", {}, "ProductCount"), "1");
    EXPECT_EQ(field("SELECT * FROM tblRangeTableForKwdSearch WHERE RangeID = 12", {}, "ProdFile"), "p7");
    // One row for each category: Kitchens, its six units and Wall Units.
    EXPECT_EQ(rows("SELECT * FROM tblRangeTableForKwdSearch"), 8);
    // Records which set the keyword search table was filled for, 0 being the whole catalogue.
    EXPECT_EQ(schema::Params(db).intValue(RangeTableSetParameter), 0);

    // Without the currency row no record has an eighth field; a currency
    // symbol with a comma is quoted.
    schema::Params(db).remove("CurrencySymbol");
    // A repeated build starts its numbering afresh, so the item list is p7 again and not a number
    // after p8.
    build();
    EXPECT_EQ(lines("Searches\\Ranges\\TopRanges.htm")[0], "\"Kitchens\",r1,12,p7,0,d1,l1");
    schema::Params(db).setText("CurrencySymbol", "R,");
    build();
    // Read through the parser, which takes the quotes off; a symbol written without them would be
    // split at its comma and leave an empty last field.
    EXPECT_EQ(records("Searches\\Ranges\\TopRanges.htm")[0].back(), "R,");
}

TEST_F(RecordsetBuild, ItemRecordFields)
{
    const std::int32_t lamps = cat("Lamps", "0L");
    const std::int32_t desk = cat("Desk", "0L.01", lamps);
    addRow("tblUnitsForPriceing", {{"UnitsID", 4}, {"UnitsDescription", "each"}});
    // The price sits on the parent category only. An item in Desk without its own price has to
    // find it one level up, as A2 does with "1,500".
    addRow("tblRangePrice", {{"RangeID", lamps}, {"UnitsID", 4}, {"Price", 1500.0}});
    const std::int32_t priced = itemWith(desk, "A1", {});
    addRow("tblPoductPrice", {{"ProductID", priced}, {"UnitsID", 4}, {"Price", 12.5}});
    const std::int32_t inherits = itemWith(desk, "A2", {});
    // The comma forces quotes round the part number, and the double quotes in the description come
    // out as single ones, since double quotes delimit a field.
    const std::int32_t quoted = itemWith(desk, "A,12", {{"ShortDescription", "Oak \"Windsor\" chair"}});
    // A zero dimension is left out of the size text: 1200, 30 and 0 give "1,200 * 30".
    const std::int32_t sized = itemWith(desk, "A3", {{"X", 1200.0}, {"Y", 30.0}, {"Z", 0.0}});
    addRow("tblProductCopyright", {{"ProductID", sized}, {"CopyRight", "Acme"}});
    // The longest description the columns hold (255 + 100 characters).
    const std::string longText = std::string(248, 'w') + " \"end\"";
    const std::int32_t wordy = itemWith(desk, "A4", {});
    addRow("tblLongDescription", {{"ProductID", wordy}, {"LongDescription", longText}});
    addRow("tblProductCopyright", {{"ProductID", wordy}, {"CopyRight", std::string(100, 'c')}});
    const std::int32_t drawing = itemWith(desk, "A5", {{"Kind", 1000}});
    // A stem that would lead out of the image folder finds no image there.
    itemWith(desk, "A7", {{"DbName", "..\\..\\stray"}});
    // From C:\Cat\Desk\Large the stem "..\..\stray" leads exactly to this file. A lookup that
    // followed it would report "gif" instead of the "bmp" expected below.
    paths::writeFileAtomically("C:\\Cat\\stray.gif", "g");
    const std::int32_t movie = itemWith(desk, "A6", {{"Kind", 3000}, {"X", 10.0}, {"Y", 20.0}});
    addRow("tblMovieFile", {{"ProductID", movie}, {"FileName", "Tour.AVI"}});
    // Images of the first item: large and extra-large, no small.
    paths::createDirectories("C:\\Cat\\Desk\\Large");
    // The first item has a gif as its large image and a jpg as its extra-large one, so each type
    // in its record can be traced to one folder.
    paths::createDirectories("C:\\Cat\\Desk\\extralge");
    paths::writeFileAtomically("C:\\Cat\\Desk\\Large\\00_" + std::to_string(priced) + ".gif", "g");
    paths::writeFileAtomically("C:\\Cat\\Desk\\extralge\\00_" + std::to_string(priced) + ".jpg", "j");

    build();
    expectSucceeded();
    const std::string page = "Searches\\Products\\P1.htm";
    EXPECT_EQ(recordset::ReadListPage(bytes(page)).count, 8);  // the drawing is counted, not written
    const auto items = byFirstField(page);
    ASSERT_EQ(items.size(), 7u);
    const Fields& stray = items.at("..\\..\\stray");
    // Fields 6, 7 and 8 are the types of the large, small and extra-large image. With no file
    // found the first two fall back to "bmp" and the third stays empty.
    EXPECT_EQ((Fields{stray[6], stray[7], stray[8]}), (Fields{"bmp", "bmp", ""}));
    // A movie names its file, has no large image type and no size text.
    const Fields& film = items.at("00_" + std::to_string(movie));
    // The movie has X and Y set, yet its text is the bare part number: no size is added. The file
    // name comes out in lower case.
    EXPECT_EQ((Fields{film[3], film[6], film[7], film[18]}), (Fields{"A6", "", "bmp", "tour.avi"}));
    EXPECT_EQ(items.count("00_" + std::to_string(drawing)), 0u);

    const Fields& a1 = items.at("00_" + std::to_string(priced));
    ASSERT_EQ(a1.size(), 19u);
    // The item's own price wins over the category's 1500 and is written with two decimals, 12.5 as
    // "12.50".
    EXPECT_EQ((Fields{a1[5], a1[6], a1[7], a1[8], a1[10], a1[11]}),
              (Fields{"desk", "gif", "bmp", "jpg", "12.50", "each"}));
    // Parsing removes the quotes, so whether price and unit are quoted can only be seen in the raw
    // line.
    for (const std::string& line : lines(page)) {
        if (line.starts_with("00_" + std::to_string(priced) + ",")) {
            EXPECT_NE(line.find(",\"12.50\",\"each\","), std::string::npos) << line;
        }
    }
    const Fields& a2 = items.at("00_" + std::to_string(inherits));
    EXPECT_EQ((Fields{a2[6], a2[7], a2[8], a2[10], a2[11]}), (Fields{"bmp", "bmp", "", "1,500", "each"}));
    EXPECT_EQ(a2[13], std::to_string(inherits));

    const Fields& chair = items.at("00_" + std::to_string(quoted));
    EXPECT_EQ(chair[2], "Oak 'Windsor' chair");
    EXPECT_EQ(chair[9], "A,12");
    // The id stands after the quoted part number; finding it at its usual index shows that the
    // comma in "A,12" shifted no later field.
    EXPECT_EQ(chair[13], std::to_string(quoted));
    bool sawQuotedPart = false;
    for (const std::string& line : lines(page))
        sawQuotedPart = sawQuotedPart || line.find(",\"A,12\",") != std::string::npos;
    EXPECT_TRUE(sawQuotedPart);

    EXPECT_EQ(items.at("00_" + std::to_string(sized))[3], "A3  Copyright: Acme Item Size = 1,200 * 30");
    const Fields& long1 = items.at("00_" + std::to_string(wordy));
    EXPECT_EQ(long1[3], std::string(248, 'w') + " 'end'  Copyright: " + std::string(100, 'c'));
    EXPECT_EQ(long1[13], std::to_string(wordy));
}

// Drawings count as items but get no record. The category must still name a list, and that page
// exists with a count of 1 and no lines, so a reader of the count and a reader of the records see
// different numbers.
TEST_F(RecordsetBuild, ACategoryOfDrawingsOnlyStillGetsItsList)
{
    const std::int32_t drawings = cat("Drawings", "0D");
    itemWith(drawings, "D1", {{"Kind", 1000}});
    build();
    expectSucceeded();
    EXPECT_EQ(lines("Searches\\Ranges\\TopRanges.htm")[0], "\"Drawings\",," + std::to_string(drawings) + ",p1,1,,");
    const auto page = recordset::ReadListPage(bytes("Searches\\Products\\P1.htm"));
    EXPECT_EQ(page.count, 1);
    EXPECT_TRUE(page.records.empty());
}

// Items of kind 100 are materials. Their record has 20 fields and starts with the material's name
// in lower case instead of the item's stem, so the lookups below use "red" or "oak".
TEST_F(RecordsetBuild, MaterialRecords)
{
    const std::int32_t mats = cat("Materials", "0M");
    const std::int32_t mapsLocation = locationRow("#\\Maps\\Wood");
    // Makes the rows that tie an item to its material: the option's ChoiceID holds the material's
    // id, and that is the only way from the item to the name, colour and map.
    auto material = [&](std::int32_t id, const std::string& name, std::int32_t partNo) {
        addRow("tblMaterial", {{"MaterialID", id}, {"MaterialName", name}});
        const std::int32_t product = itemWith(mats, "M" + std::to_string(partNo), {{"Kind", 100}});
        addRow("tblOptions", {{"ProductID", product}, {"ComponentID", 0}, {"ChoiceID", id}});
        addRow("tblMatKind", {{"ProductID", product}, {"mattype", 1}, {"MatOptions", 3}});
        return product;
    };
    const std::int32_t red = material(1, "Red", 1);
    // Each part becomes two hex digits, so 255, 8 and 0 give "FF0800". "Plain" has no colour row
    // and is expected as "000000".
    addRow("tblColour", {{"MaterialID", 1}, {"AmbDifSpec", 1}, {"Red", 255}, {"Green", 8}, {"Blue", 0}});
    material(2, "Plain", 2);
    const std::int32_t oak = material(3, "Oak", 3);
    // A map puts its folder where the colour would stand: "#\Maps\Wood" becomes "maps\wood". File
    // type 3 is read back as "jpg" and, for the next material, type 2 as "gif".
    addRow("tblMaterialPart", {{"MaterialID", 3},
                               {"MapType", 1},
                               {"FileType", 3},
                               {"ImgX", 1024},
                               {"ImgY", 512},
                               {"LocationID", mapsLocation}});
    const std::int32_t ash = material(4, "Ash", 4);
    // The test creates no location 999, so the record falls back to the category's own folder,
    // "materials".
    addRow("tblMaterialPart",
           {{"MaterialID", 4}, {"MapType", 1}, {"FileType", 2}, {"ImgX", 64}, {"ImgY", 64}, {"LocationID", 999}});
    paths::createDirectories("C:\\Cat\\Materials\\small");
    // Only this material has a small image, found by the material's name. For the others the small
    // type is empty, where an ordinary item would show "bmp".
    paths::writeFileAtomically("C:\\Cat\\Materials\\small\\ash.bmp", "b");
    itemWith(mats, "M5", {{"Kind", 100}});  // no option row: counted, no record

    build();
    expectSucceeded();
    const std::string page = "Searches\\Products\\P1.htm";
    // All five items are counted; the one without an option row is missing from the four records
    // checked next.
    EXPECT_EQ(recordset::ReadListPage(bytes(page)).count, 5);
    const auto records = byFirstField(page);
    ASSERT_EQ(records.size(), 4u);
    const Fields& r = records.at("red");
    ASSERT_EQ(r.size(), 20u);
    // Field 18 is "C" for a material with a colour and "M" for one with a map, and the last field
    // repeats the MatOptions value of 3.
    EXPECT_EQ((Fields{r[1], r[5], r[6], r[7], r[13], r[18], r[19]}),
              (Fields{"100", "FF0800", "", "", std::to_string(red), "C", "3"}));
    EXPECT_EQ(records.at("plain")[5], "000000");
    const Fields& o = records.at("oak");
    EXPECT_EQ((Fields{o[5], o[6], o[7], o[13], o[18]}), (Fields{"maps\\wood", "jpg", "", std::to_string(oak), "M"}));
    EXPECT_EQ(o[3], "M3 Sample Size = 1,024 * 512");
    const Fields& a = records.at("ash");
    EXPECT_EQ((Fields{a[5], a[6], a[7], a[13]}), (Fields{"materials", "gif", "bmp", std::to_string(ash)}));
}

// The state lives twice, as a stored parameter and as a global, and a complete build has to leave
// both right: 3 goes to 2, 1 stays, and a missing row is created with 1.
TEST_F(RecordsetBuild, SeekmillStateAfterACompleteBuild)
{
    cat("Lamps", "0L");
    struct Row {
        const char* what;
        std::optional<std::int32_t> stored;
        std::optional<std::int32_t> want;
    };
    const Row rows[] = {
        {"stale search database", 3, 2},
        {"built already: nothing written", 1, 1},
        {"nothing built, no row: created", std::nullopt, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The cases share one database, so the row left by the case before has to go first.
        schema::Params(db).remove("SeekmillState");
        if (r.stored)
            schema::Params(db).setInt("SeekmillState", *r.stored);
        // The global is given the same value as the row, with 0 standing for a missing one, so
        // that the build starts from a state that agrees with itself.
        core::globals().CurSeekmillState = static_cast<std::int16_t>(r.stored.value_or(0));
        if (r.stored == 1)
            schema::Params(db).remove("SeekmillState");  // proves that nothing is written
        build();
        expectSucceeded();
        // For the stored 1 the row was removed just before the build, and it must still be
        // missing: any write would have brought it back.
        EXPECT_EQ(storedState(), r.stored == 1 ? std::nullopt : r.want);
        EXPECT_EQ(core::globals().CurSeekmillState, *r.want);
    }
}

// A set with nothing in it is a valid build: it writes a top page with a count of 0 and no item
// pages. A set number without a row in tblPublishingSets is an error instead.
TEST_F(RecordsetBuild, ASetThatExcludesEverything)
{
    const std::int32_t lamps = cat("Lamps", "0L");
    const std::int32_t desk = cat("Desk", "0L.01", lamps);
    itemWith(desk, "D1", {});
    addRow("tblPublishingSets", {{"PubSetId", 3}, {"SetName", "Trade"}, {"SeekmillState", 0}});
    addRow("tblRangeXPubset", {{"RangeID", lamps}, {"PubSetId", 3}});
    // Exclusion is stored per category, so the child needs its own row; the one for Lamps alone
    // would not name Desk.
    addRow("tblRangeXPubset", {{"RangeID", desk}, {"PubSetId", 3}});

    build(3);
    expectSucceeded();
    EXPECT_EQ(status.text, "Finished Building Internet Database");
    const auto top = recordset::ReadListPage(bytes("Searches3\\Ranges\\TopRanges.htm"));
    EXPECT_EQ(top.count, 0);
    EXPECT_TRUE(top.records.empty());
    EXPECT_EQ(paths::listDirectory("C:\\Cat\\Searches3\\Products").size(), 0u);
    // A set keeps its state in its own row, here going from 0 to 1, and not in the catalogue's
    // parameter.
    EXPECT_EQ(field("SELECT * FROM tblPublishingSets WHERE PubSetId = 3", {}, "SeekmillState"), "1");
    EXPECT_EQ(schema::Params(db).intValue(RangeTableSetParameter), 3);
    // The whole catalogue's tree is not touched.
    EXPECT_TRUE(tree().empty());

    // A set without its row stops before anything is written.
    build(9);
    // The failure has to come before the output folder is made, so not even an empty Searches9 may
    // be left.
    expectFailed();
    EXPECT_FALSE(exists("Searches9"));
}

// No categories at all is no failure: the top page is still written, with a count of 0.
TEST_F(RecordsetBuild, AnEmptyCatalogueEndsNormally)
{
    build();
    expectSucceeded();
    EXPECT_EQ(recordset::ReadListPage(bytes("Searches\\Ranges\\TopRanges.htm")).count, 0);
}

// The fault is placed in the last of three categories, so the walk has already passed Apples and
// Beds when the build fails. Pages, state and the author's file must all be as before.
TEST_F(RecordsetBuild, AFailureLeavesThePreviousTreeAndState)
{
    cat("Apples", "0A");
    cat("Beds", "0B");
    const std::int32_t chairs = cat("Chairs", "0C");
    itemWith(chairs, "C1", {});
    paths::writeFileAtomically("C:\\Cat\\Searches\\notes.txt", "author's notes");
    build();
    expectSucceeded();
    const auto previous = tree();
    ASSERT_TRUE(previous.count("Ranges/TopRanges.htm"));
    // Both copies of the state get a known value, so a change made by the failed build would show.
    schema::Params(db).setInt("SeekmillState", 1);
    core::globals().CurSeekmillState = 1;

    // The third category loses its folder row: its web path fails.
    deleteRows("SELECT * FROM tblRangeLocation WHERE Path = ?", {dao::Value("#\\Chairs")});
    // Clears what the good build left in the status, so the next check sees only the failing
    // build's own report.
    status = {};
    build();
    expectFailed();
    EXPECT_EQ(tree(), previous);
    EXPECT_EQ(storedState(), 1);
    EXPECT_FALSE(exists("Searches.building"));
    // The pages survive a failure but this marker does not: a finished build stores its set here,
    // and after a failed one the keyword search table is not put down to any set.
    EXPECT_EQ(schema::Params(db).intValue(RangeTableSetParameter), std::nullopt);

    // A good build again (the category gone with its item) keeps the
    // author's file beside the pages.
    deleteRows("SELECT * FROM tblProduct WHERE RangeID = ?", {dao::Value(chairs)});
    deleteRows("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(chairs)});
    status = {};
    build();
    expectSucceeded();
    EXPECT_EQ(bytes("Searches\\notes.txt"), "author's notes");
    // The page of the removed category goes while notes.txt stays, so the build has to tell its
    // own old pages from files others put there.
    EXPECT_FALSE(exists("Searches\\Products\\P1.htm"));
}

// The build's progress line, reporting to the test when it reaches a name
// and then waiting there until the process is killed.
class StopAt final : public StatusBox {
public:
    // The child is held by reference and must outlive the status box.
    StopAt(testing::Child& child, std::string name) : child_(child), name_(std::move(name)) {}
    void setText(std::string_view utf8) override
    {
        if (utf8 == name_) {
            // The report goes out before the wait; the test blocks on it and so kills the process
            // at this very point of the walk.
            child_.report(1);
            child_.receive();  // never answered
        }
    }
    void setBackColour(std::int32_t) override {}

private:
    testing::Child& child_;
    std::string name_;
};

// A killed process runs no clean-up code, so the old pages can only survive if the build writes
// elsewhere until it has finished.
TEST_F(RecordsetBuild, AKilledBuildLeavesThePreviousTree)
{
    cat("Apples", "0A");
    cat("Beds", "0B");
    const std::int32_t chairs = cat("Chairs", "0C");
    itemWith(chairs, "C1", {});
    build();
    expectSucceeded();
    const auto previous = tree();
    const std::optional<std::int32_t> state = storedState();
    itemWith(chairs, "C2", {});
    // The test gives up its connection first. The child process opens its own, and this one is
    // opened again only after the kill.
    db.close();

    testing::Child child([&](testing::Child& self) {
        dao::Database own = dao::Database::open("C:\\Cat\\cat.mdb", false, false, dao::defaultConnect());
        core::appState().CurrentCatalogue.CatDb = own;
        InternetFileBuilder b;
        // Chairs is the third category, so the first two are behind the build when it stops.
        StopAt status(self, "Chairs");
        BuildPublishingRecordset(b, own, status, 0);
        // Reached only if the build never reported "Chairs"; the test would then receive 2 where
        // it expects 1 and fail instead of waiting for ever.
        self.report(2);
    });
    ASSERT_EQ(child.receive(), 1);
    child.kill();
    EXPECT_EQ(tree(), previous);

    // The next build clears what the killed one left.
    db = dao::Database::open("C:\\Cat\\cat.mdb", false, false, dao::defaultConnect());
    core::appState().CurrentCatalogue.CatDb = db;
    EXPECT_EQ(storedState(), state);
    build();
    expectSucceeded();
    EXPECT_FALSE(exists("Searches.building"));
    // Both items are there, C2 having been added before the killed build: the new build reads the
    // database afresh and takes nothing from the leftovers.
    EXPECT_EQ(recordset::ReadListPage(bytes("Searches\\Products\\P1.htm")).count, 2);
}

// The build's progress line, doing something to the build's folder when it
// reaches a name (another program at work while the build writes).
class ActAt final : public StatusBox {
public:
    ActAt(std::string name, std::function<void()> act) : name_(std::move(name)), act_(std::move(act)) {}
    void setText(std::string_view utf8) override
    {
        text = std::string(utf8);
        // The action is taken out of act_ before it runs, so it happens once at most, even if the
        // same name is reported again.
        if (utf8 == name_ && act_)
            std::exchange(act_, {})();
    }
    void setBackColour(std::int32_t bgr) override { backColour = bgr; }

    std::string text;
    // Empty until the build sets a colour; a failed build sets FailureColour.
    std::optional<std::int32_t> backColour;

private:
    std::string name_;
    std::function<void()> act_;
};

// A link planted below the build's folder while the build writes is
// refused, never followed: at a folder's name (the folder moved aside, a
// link to a folder outside in its place), at the name of a page not yet
// written, at a page already written. The build fails naming the page or
// folder, the previous pages stay, and nothing reaches where the link
// leads. A page another program rewrote meanwhile (a plain file) is
// recorded with the bytes it holds.
TEST_F(RecordsetBuild, ALinkPlantedWhileTheBuildWritesIsRefused)
{
    itemWith(cat("Apples", "0A"), "A1", {});
    itemWith(cat("Beds", "0B"), "B1", {});
    build();
    expectSucceeded();
    const auto previous = tree();
    const std::string building = paths::toNative("C:\\Cat\\Searches.building");
    const std::string outside = paths::toNative("C:\\Outside");
    std::filesystem::create_directories(outside);
    paths::writeFileAtomically("C:\\Outside\\victim.htm", "outside");
    // A failed assertion leaves only this lambda, not the test, so the case would go on and fail
    // at its own checks.
    const auto link = [](const std::string& to, const std::string& at) {
        ASSERT_EQ(::symlink(to.c_str(), at.c_str()), 0) << at;
    };
    // The walk reaches "Beds" after the Apples items' page (P1) is written
    // and before the Beds items' page (P2).
    const struct {
        const char* what;
        std::function<void()> plant;
        const char* named;  // in the failure's text
    } cases[] = {
        {"a link at a folder's name",
         [&] {
             // P1 moves aside with its folder. The next page, P2, would go through the link into
             // the outside folder if the build followed it.
             std::filesystem::rename(building + "/Products", building + "/Products.aside");
             link(outside, building + "/Products");
         },
         "Products"},
        {"a link at a page still to be written", [&] { link(outside + "/victim.htm", building + "/Products/P2.htm"); },
         "P2.htm"},
        {"a link at a page written", [&] {
             // The page has to be removed first, because a link can't be made at a name that
             // exists. Its writing is over by then, so the build must look at finished pages again
             // to notice.
             std::filesystem::remove(building + "/Products/P1.htm");
             link(outside + "/victim.htm", building + "/Products/P1.htm");
         },
         "P1.htm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own builder and status, so one case's failure can't be mistaken for
        // the next one's.
        InternetFileBuilder b;
        ActAt status("Beds", c.plant);
        BuildPublishingRecordset(b, db, status, 0);
        EXPECT_TRUE(b.BuildFailed);
        EXPECT_EQ(status.backColour, FailureColour);
        EXPECT_NE(status.text.find(c.named), std::string::npos) << status.text;
        EXPECT_EQ(tree(), previous);
        EXPECT_FALSE(exists("Searches.building"));
        std::vector<std::string> there;
        for (const auto& e : std::filesystem::directory_iterator(outside))
            there.push_back(e.path().filename().string());
        // The listing would show a new file that came through the folder link, and the content
        // check that follows would show the existing file overwritten.
        EXPECT_EQ(there, std::vector<std::string>{"victim.htm"});
        EXPECT_EQ(paths::readFile("C:\\Outside\\victim.htm"), "outside");
    }

    // Rewritten in place with other bytes of the same size, by another
    // program: listed with the bytes it holds, as every other file is.
    InternetFileBuilder b;
    std::string rewritten;
    ActAt status("Beds", [&] {
        rewritten = paths::readFile("C:\\Cat\\Searches.building\\Products\\P1.htm");
        // The size stays the same and only the bytes differ, so a record made from the size or
        // from the bytes first written would not match the file.
        std::replace(rewritten.begin(), rewritten.end(), 'A', 'Z');
        ASSERT_NE(rewritten, previous.at("Products/P1.htm"));
        paths::writeFileAtomically("C:\\Cat\\Searches.building\\Products\\P1.htm", rewritten);
    });
    paths::writeFileAtomically("C:\\Cat\\Searches\\notes.txt", "author's notes");
    BuildPublishingRecordset(b, db, status, 0);
    ASSERT_FALSE(b.BuildFailed) << status.text;
    namespace pr = publishrecord;
    const pr::FolderRecord record = pr::ReadFolderRecord(paths::toNative("C:\\Cat\\Searches"));
    ASSERT_EQ(record.state, pr::FolderRecord::State::Whole);
    const auto files = tree();
    EXPECT_EQ(files.at("Products/P1.htm"), rewritten);
    EXPECT_EQ(files.at("notes.txt"), "author's notes");
    // The record doesn't list itself, hence one less. With each other file looked up below, the
    // equal count also rules out entries for files that aren't there.
    EXPECT_EQ(record.record.fileCount(), files.size() - 1);
    for (const auto& [relative, content] : files) {
        if (relative == pr::RecordName)
            continue;
        const std::optional<pr::Entry> entry = record.record.find(relative);
        ASSERT_TRUE(entry) << relative;
        EXPECT_EQ(entry->size, content.size()) << relative;
        EXPECT_EQ(entry->digest, pr::DigestOf(content)) << relative;
    }
}

}  // namespace
}  // namespace orv::publishing
