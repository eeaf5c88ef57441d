#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "viewer/panes/tests/viewerwindow.h"
#include "viewer/sample/benchmarks/samplecatalogue.h"

namespace orv::viewer {
namespace {

using namespace testing;
using orv::testing::expectReadable;

// A search through the window on the generated sample catalogue, whose
// search database the real build wrote: its nouns are "noun1" ... "noun10".
class SampleSearch : public ViewerWindow {
protected:
    void SetUp() override { sample::makeSampleCatalogue(cat.dir.path(), {.items = 40, .seed = 7}); }

    CSearchPane& search() const { return *window->leftPane()->m_search; }
    CGotoRangePane& strip() const { return *viewMode().m_gotoRange; }
    void run(const QString& query) const
    {
        search().queryBox()->setPlainText(query);
        search().searchButton()->click();
    }
};

TEST_F(SampleSearch, FromAWordToAHitAndItsCategory)
{
    open();
    ASSERT_TRUE(viewMode().m_searchChoice->isEnabled());
    viewMode().m_searchChoice->click();

    // The first noun that items carry: alone it asks for a refinement.
    QString noun;
    for (int n = 1; n <= 10 && noun.isEmpty(); ++n) {
        run(QStringLiteral("all every noun%1").arg(n));
        if (!grid().countText()->text().trimmed().isEmpty())
            noun = QStringLiteral("noun%1").arg(n);
    }
    ASSERT_FALSE(noun.isEmpty()) << "no noun of the sample finds items";
    const int hits = grid().countText()->text().toInt();
    EXPECT_GT(hits, 0);
    EXPECT_EQ(occupiedTiles(), std::min(hits, 16));
    expectReadable(*window, "sample hits");

    run(noun);
    EXPECT_TRUE(search().resultLabel()->isVisibleTo(&search()));
    ASSERT_GT(search().areaWords()->count(), 1);
    EXPECT_EQ(search().areaWords()->item(0)->text(), "all");
    EXPECT_EQ(occupiedTiles(), 0);
    expectReadable(*window, "sample refine list");
    shot("sample-refine");

    run("all every " + noun);
    clickTile(0);
    const QString caption = grid().tile(0)->caption();
    EXPECT_TRUE(strip().m_partNoText->text().startsWith('P')) << strip().m_partNoText->text().toStdString();
    EXPECT_TRUE(strip().m_priceText->text().startsWith(QStringLiteral("\u00A3")))
        << "every sample item has a price";
    EXPECT_TRUE(strip().m_gotoButton->isEnabled());
    expectReadable(*window, "sample hit selected");
    shot("sample-hit");

    strip().m_gotoButton->click();
    EXPECT_TRUE(viewMode().m_categoriesChoice->isChecked());
    int highlighted = -1;
    for (int t = 0; t < CItemGridPane::Tiles; ++t)
        if (grid().tile(t)->highlighted())
            highlighted = t;
    ASSERT_GE(highlighted, 0) << "the hit is shown in its category";
    EXPECT_EQ(grid().tile(highlighted)->caption(), caption);
    EXPECT_FALSE(strip().m_gotoButton->isEnabled());
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();
}

}  // namespace
}  // namespace orv::viewer
