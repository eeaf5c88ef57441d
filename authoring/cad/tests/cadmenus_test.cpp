/*
 * Tests the menu files written for the CAD program from the catalogue's categories and items. A
 * test fills the database, runs BuildCadMenus or MakeMenus with a choice of releases and file
 * names, then compares the lines of the files under C:\Cat\AcadMnus. Pull-down entries name image
 * menus by category code, and those names must match the sections in the image menu files.
 * Progress texts are collected along the way, and refusals are read from the prompter.
 */
#include "authoring/cad/cadmenus.h"

#include "authoring/keywords/tests/catalogue.h"
#include "platform/text/lines.h"

namespace orv::cad {
namespace {

using Lines = std::vector<std::string>;

class CadMenus : public orv::testing::CatalogueDbTest {
protected:
    CadMenus()
    {
        // Drive and directory together make C:\Cat, the root of the output folder in dir.
        core::CatalogueState& cat = core::appState().CurrentCatalogue;
        cat.CatDrive = "C";
        cat.CatDir = "Cat";
    }
    Lines lines(const std::string& name) { return text::decodeTextFile(paths::readFile(dir + name)); }
    void build(const CadMenuChoice& choice)
    {
        BuildCadMenus(choice, [this](const std::string& t) { progress.push_back(t); });
    }
    std::int32_t itemIn(std::int32_t range, const std::string& partNo, const std::string& dbName,
                        const std::string& desc)
    {
        const std::int32_t id = item(range, partNo);
        // The item is created from category and part number first; the name and description that
        // the menus print are then written into its row.
        auto rs = db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?", {id});
        rs.edit();
        rs.setField("DbName", dbName);
        rs.setField("ShortDescription", desc);
        rs.update();
        return id;
    }

    const std::string dir = "C:\\Cat\\AcadMnus\\";
    Lines progress;
};

// Thirteen chapters; the first holds a submenu whose last entry closes two
// submenus at once.
TEST_F(CadMenus, PullDownAndImageMenus)
{
    std::int32_t first = 0;
    // One chapter more than the twelve of a pull-down group, so that a second group is needed.
    for (int i = 1; i <= 13; ++i) {
        const std::string code = (i < 10 ? "0" : "") + std::to_string(i);
        // The brackets in the first name would clash with the menu syntax; the label is expected
        // as "Seats old".
        const std::int32_t id = category(i == 1 ? "Seats [old]" : "Chapter " + code, code);
        if (i == 1)
            first = id;
    }
    const std::int32_t chairs = category("Chairs", "01.01", first);
    const std::int32_t oak = category("Oak", "01.01.01", chairs);
    itemIn(first, "P07A", "00_7A", "Stool");
    itemIn(oak, "P12X", "00_12X", "Oak, Chair");

    build({true, true, "qzlR12", "qzlR13"});
    const Lines pop = lines("qzlR1300.mns");
    ASSERT_GE(pop.size(), 7u);
    EXPECT_EQ(Lines(pop.begin(), pop.begin() + 3), (Lines{"***POP8", "[QRV]", "[->Chapters 1 to 12]"}));
    EXPECT_EQ(pop[3], "[->Seats old]");
    // A chapter with both items and subcategories opens a submenu and gets an entry of its own
    // inside it.
    EXPECT_EQ(pop[4], "[Seats old]$i=QRVCHAP01 $i=*");
    EXPECT_EQ(pop[5], "[->Chairs]");
    // Oak is last in Chairs and Chairs last in the first chapter, so one entry carries two closing
    // marks. The dots of code 01.01.01 become "s" in the image menu name.
    EXPECT_EQ(pop[6], "[<-<-Oak]$I=QRVCHAP01s01s01 $I=*");
    EXPECT_NE(std::find(pop.begin(), pop.end(), "[->Chapters 13 to 24]"), pop.end());
    EXPECT_EQ(pop.back(), "[<-Chapter 13]$I=QRVCHAP13 $I=*");
    EXPECT_FALSE(paths::exists(dir + "qzlR1300.mn1"));

    const Lines r12 = lines("qzlR12sl.mns");
    const Lines r13 = lines("qzlR13sl.mns");
    // Chairs has no items and so gets no section. The folder chap07 agrees with part number P07A,
    // not with chapter code 01, and the comma in "Oak, Chair" is dropped because it separates the
    // fields.
    EXPECT_EQ(r12, (Lines{"**QRVCHAP01", "[Seats old]",
                          "[chap07(00_7A,Stool)]^C^C_.insert qzl/chap07/acadr12/00_7A \\;;", "", "",
                          "**QRVCHAP01s01s01", "[Oak]",
                          "[chap12(00_12X,Oak Chair)]^C^C_.insert qzl/chap12/acadr12/00_12X \\;;", "", ""}));
    // Equal lengths are required before the loop uses one index for both files.
    ASSERT_EQ(r13.size(), r12.size());
    for (std::size_t i = 0; i < r12.size(); ++i) {
        std::string same = r12[i];
        // The two releases may differ only in the folder name; 9 is the length of "/acadr12/".
        if (const auto at = same.find("/acadr12/"); at != std::string::npos)
            same.replace(at, 9, "/acadr13/");
        EXPECT_EQ(r13[i], same);
    }
    EXPECT_EQ(progress.back(), "Done");
}

TEST_F(CadMenus, OnlyR12WithAnEmptyR13Name)
{
    category("Lamps", "01");
    build({true, false, "qzlR12", ""});
    // The pull-down file takes its name from the R13 name even when only R12 is chosen, so an
    // empty one leaves just "00.mns".
    EXPECT_EQ(lines("00.mns"), (Lines{"***POP8", "[QRV]", "[->Chapters 1 to 12]", "[<-Lamps]$I=QRVCHAP01 $I=*"}));
    EXPECT_TRUE(paths::exists(dir + "qzlR12sl.mns"));
    // This would be the R13 image menu file under an empty name; R13 was not chosen, so it must
    // not appear.
    EXPECT_FALSE(paths::exists(dir + "sl.mns"));
}

TEST_F(CadMenus, RefusedOrEmpty)
{
    struct Row {
        const char* what;
        CadMenuChoice choice;
        Lines messages;
    };
    // A missing name counts only for a chosen release, and each one gives its own message, hence
    // two when both are unnamed.
    const Row rows[] = {
        {"no release", {false, false, "a", "b"}, {"Select Package('s) to make menu for"}},
        {"R12 unnamed", {true, false, "", "b"}, {"Set Up Menus Names First"}},
        {"both unnamed", {true, true, "", ""}, {"Set Up Menus Names First", "Set Up Menus Names First"}},
        {"no categories", {true, true, "a", "b"}, {"No Records Found"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        prompter.clear();
        progress.clear();
        MakeMenus(r.choice, [this](const std::string& t) { progress.push_back(t); });
        EXPECT_EQ(prompter.messageTexts(), r.messages);
        EXPECT_TRUE(paths::listDirectory(dir).empty());
    }
    // progress is cleared for each row, so this sees only the last one: an empty catalogue still
    // reports "Done".
    EXPECT_EQ(progress, Lines{"Done"});
}

TEST(CadMenuNames, LabelsAndImageMenuNames)
{
    struct Row { const char* text; const char* label; };
    // A run of characters that a label cannot hold shrinks to one space: "x&&y" gives "x y", and
    // ", Oak" keeps a leading space.
    const Row rows[] = {
        {"Oak, Chair", "Oak Chair"}, {", Oak", " Oak"}, {"a - b", "a - b"},
        {"x&&y", "x y"}, {"$_9", "$_9"}, {"", ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(MakeMenuLabel(r.text), r.label) << r.text;
    EXPECT_EQ(GetImageMenuName("0A.1B"), "QRVCHAP0As1B");
    EXPECT_FALSE(IsMenuNameChar(""));
}

}  // namespace
}  // namespace orv::cad
