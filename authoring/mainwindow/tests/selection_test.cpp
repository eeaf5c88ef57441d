// The members through which other windows make the main window show a
// category, on the real window.

#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>

#include "authoring/categories/currentrange.h"
#include "authoring/core/appstate.h"
#include "authoring/mainwindow/catalogueaccess.h"
#include "authoring/mainwindow/otherwindows.h"
#include "authoring/mainwindow/tabstrip.h"
#include "authoring/mainwindow/tests/windowfixture.h"

namespace orv::mainwindow::testing {
namespace {

// Kitchens > Lamps > Desk > Shades > Glass, with Bathrooms and Kitchens >
// Sinks beside them.
class SelectionTest : public WindowTest {
protected:
    void SetUp() override
    {
        // The base SetUp comes first because add() writes through the db handle that it opens.
        WindowTest::SetUp();
        // Parents are added before their children, since add() takes the parent's code, path and
        // id from the finished Added. Glass is not kept because no test needs its id.
        bathrooms = add("Bathrooms");
        kitchens = add("Kitchens");
        lamps = add("Lamps", &kitchens);
        sinks = add("Sinks", &kitchens);
        desk = add("Desk", &lamps);
        shades = add("Shades", &desk);
        add("Glass", &shades);
    }
    // Reads the level boxes from the top and stops at the first one that is hidden or has nothing
    // selected. A visible box that only offers children therefore ends the path and adds no name.
    std::vector<std::string> selectedPath()
    {
        std::vector<std::string> names;
        for (int level = 0; level < categories::LevelCount; ++level) {
            QComboBox* box = window().cmbRange[level];
            if (box->isHidden() || box->currentIndex() < 0)
                break;
            names.push_back(box->currentText().toStdString());
        }
        return names;
    }
    std::int32_t current() { return categories::CurrentRange().CurrentRangeID; }

    Added bathrooms, kitchens, lamps, sinks, desk, shades;
};

TEST_F(SelectionTest, AnItemsCategoryIsSelectedLevelByLevel)
{
    const std::int32_t item = addItem(shades.id);
    Frm_Select_a_Range& w = shown();
    // Starting in another branch means the expected path can only come from the call below, not
    // from what was selected before.
    pick(0, "Bathrooms");

    w.SetRangesForProduct(item);
    EXPECT_EQ(selectedPath(), (Names{"Kitchens", "Lamps", "Desk", "Shades"}));
    EXPECT_EQ(current(), shades.id);
    EXPECT_EQ(categories::CurrentRange().TopRangeID, kitchens.id);
    // The fifth box offers the child of Shades but has no entry selected, which is why
    // selectedPath() above ends after four names.
    EXPECT_EQ(texts(4), Names{"Glass"});
    EXPECT_FALSE(w.cmbRange[4]->isHidden());
    EXPECT_EQ(w.GetTopRangeName(), "Kitchens");
    EXPECT_EQ(w.GetCurrentRangeName(), "Shades");
    EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript();
}

TEST_F(SelectionTest, LostRecordsAreReported)
{
    // The item row is stored although no category 999 was added, so its lookup gets past the item
    // and fails at the category.
    const std::int32_t orphan = addItem(999);
    Frm_Select_a_Range& w = shown();
    pick(0, "Bathrooms");

    // The two calls fail at different steps: 77 has no item record, while the orphan has one but
    // its category is missing. The messages are compared in this order.
    w.SetRangesForProduct(77);
    w.SetRangesForProduct(orphan);
    EXPECT_EQ(prompter.messageTexts(),
              (Names{"Lost Item Record for ProductId 77", "Lost Category record for RangeID 999"}));
    for (const ui::MessageRequest& m : prompter.messages()) {
        EXPECT_EQ(m.buttons, ui::Buttons::OK);
        EXPECT_EQ(m.icon, ui::Icon::None);
        EXPECT_EQ(m.title, "");
    }
    // A failed lookup must leave both the boxes and the current category as they were.
    EXPECT_EQ(selectedPath(), Names{"Bathrooms"});
    EXPECT_EQ(current(), bathrooms.id);
}

TEST_F(SelectionTest, TheOrganisersCategoryIsSelectedAgainWithItsNewChildren)
{
    Frm_Select_a_Range& w = shown();
    pick(0, "Kitchens");
    pick(1, "Lamps");
    // The organiser has moved a category under Lamps.
    {
        // Structure and ParentID both record the place in the tree, so they are changed together.
        // The block ends the recordset's life before the window reads the table again.
        auto rs = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {sinks.id});
        rs.edit();
        rs.setField("Structure", lamps.code + ".05");
        rs.setField("ParentID", lamps.id);
        rs.update();
    }
    // The organiser is showing, the main window hidden.
    w.hide();
    w.SetUpRangeFromMove(lamps.id);
    EXPECT_EQ(w.SelLevel, -1);
    EXPECT_EQ(selectedPath(), (Names{"Kitchens", "Lamps"}));
    // Lamps was already selected, so the box below it has to be filled again for Sinks to appear
    // beside Desk.
    EXPECT_EQ(texts(2), (Names{"Desk", "Sinks"}));
    EXPECT_EQ(current(), lamps.id);
}

TEST_F(SelectionTest, TopCategoriesOneAfterTheOther)
{
    Frm_Select_a_Range& w = shown();
    // The index counts from 0 in the order of the top box: Bathrooms is 0 and Kitchens is 1. Index
    // 2 is past the end, so the next call returns false and Kitchens stays current.
    EXPECT_TRUE(w.SelTopRange(1));
    EXPECT_EQ(w.GetTopRangeName(), "Kitchens");
    EXPECT_EQ(current(), kitchens.id);
    EXPECT_FALSE(w.SelTopRange(2));
    EXPECT_EQ(current(), kitchens.id);

    w.SetDefaultRangeForMatKeywords();
    EXPECT_EQ(current(), kitchens.id);
    EXPECT_EQ(frmComponentsAndMaterials::CallingForm(), &w);
}

TEST_F(SelectionTest, KeywordWalkShowsTheCategoryWithItsButtons)
{
    Frm_Select_a_Range& w = shown();
    w.SetRangesForRangeKeywords(desk.id);
    EXPECT_EQ(selectedPath(), (Names{"Kitchens", "Lamps", "Desk"}));
    EXPECT_EQ(w.TabStrip1->selectedTab(), 1);
    EXPECT_FALSE(w.grp_Keywords_for_Range->isHidden());
    EXPECT_FALSE(w.cmdRKWDnextUse->isHidden());
    EXPECT_FALSE(w.cmdCancelWordChecks->isHidden());
    EXPECT_TRUE(w.cmdHelpCatItemKwd->isHidden());
    EXPECT_FALSE(w.cmbCompany->isEnabled());

    // The list is filled by hand, with the component id in UserRole. Id 8 sits in the second row,
    // so the call below has to find the row by id and select row 1; a row number taken from the id
    // would miss.
    w.lstRangeComps->clear();
    for (auto [name, id] : {std::pair{"Shade", 3}, std::pair{"Stand", 8}}) {
        auto* item = new QListWidgetItem(QString::fromUtf8(name), w.lstRangeComps);
        item->setData(Qt::UserRole, id);
    }
    w.SetRangesForRangeCompKeywords(sinks.id, 8);
    EXPECT_EQ(selectedPath(), (Names{"Kitchens", "Sinks"}));
    EXPECT_EQ(w.TabStrip1->selectedTab(), 3);
    EXPECT_FALSE(w.grpCompKeywords->isHidden());
    EXPECT_FALSE(w.cmdRCSnextUse->isHidden());
    EXPECT_FALSE(w.cmdProdWordConcel->isHidden());
    EXPECT_EQ(w.lstRangeComps->currentRow(), 1);

    // The material walk with no category keeps the selection.
    w.SetRangesForMaterialsKwds(0);
    EXPECT_EQ(current(), sinks.id);
    EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript();
}

TEST_F(SelectionTest, ItemEditorFromTheOrganiserSharesTheDatabaseAgain)
{
    const std::int32_t item = addItem(desk.id);
    Frm_Select_a_Range& w = shown();
    // An ASSERT, because the check that the database is shared again means nothing unless it was
    // first held exclusively.
    ASSERT_TRUE(ReopenDatabaseExclusive());
    w.SetUpRangeFromMove(desk.id);
    w.SwitchToProductAddEdit(item);
    EXPECT_FALSE(catDb().exclusive());
    // SetUp put SelItem() back to 0, so a match shows that the item was handed over during this
    // test.
    EXPECT_EQ(frmProductAddEdit::SelItem(), item);
    EXPECT_EQ(selectedPath(), (Names{"Kitchens", "Lamps", "Desk"}));
}

}  // namespace
}  // namespace orv::mainwindow::testing
