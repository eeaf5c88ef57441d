#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <stdio.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "platform/testsupport/tempdir.h"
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

// A new release put in place of the one the window shows, the old one kept
// beside it: renamed away and the new one renamed in, then the two
// exchanged back in one step. Each search through the window after the
// change answers as a viewer opened on the release now in the folder does
// (the hit count and the first hit), never from the folder it opened first.
TEST_F(SampleSearch, AnExchangedReleaseAnswersFromTheReleaseInPlace)
{
    const std::filesystem::path shown = cat.dir.path();
    const std::filesystem::path old = shown.string() + ".old";
    orv::testing::TempDir next(shown.parent_path());
    sample::makeSampleCatalogue(next.path(), {.items = 30, .seed = 11});

    // The answers of a window to "all every noun1" ... "all every noun10".
    const auto answers = [](CViewerDlg& w) {
        CSearchPane& pane = *w.leftPane()->m_search;
        CItemGridPane& tiles = *w.rightPane()->m_itemGrid;
        std::vector<std::string> out;
        for (int n = 1; n <= 10; ++n) {
            pane.queryBox()->setPlainText(QStringLiteral("all every noun%1").arg(n));
            pane.searchButton()->click();
            out.push_back(tiles.countText()->text().trimmed().toStdString() + " | " +
                          tiles.tile(0)->caption().toStdString());
        }
        return out;
    };
    // What a viewer opened afresh on `root` answers.
    const auto fresh = [&](const std::string& root) {
        CViewerApp otherApp(root);
        otherApp.StartUp();
        CViewerDlg other(otherApp);
        other.OnInitDialog();
        other.leftPane()->m_viewMode->m_searchChoice->click();
        return answers(other);
    };
    const std::vector<std::string> first = fresh(cat.root());
    const std::vector<std::string> second = fresh(next.path().string() + "/");
    ASSERT_NE(first, second) << "the two releases answer alike; the test would see nothing";

    open();
    viewMode().m_searchChoice->click();
    EXPECT_EQ(answers(*window), first);

    const auto stale = [](const std::vector<std::string>& got, const std::vector<std::string>& want) {
        int n = 0;
        for (std::size_t i = 0; i < got.size(); ++i)
            n += got[i] != want[i] ? 1 : 0;
        return n;
    };
    std::filesystem::rename(shown, old);
    std::filesystem::rename(next.path(), shown);
    const std::vector<std::string> afterRename = answers(*window);
    EXPECT_EQ(stale(afterRename, second), 0) << ::testing::PrintToString(afterRename);
    shot("search-after-exchange");

    ASSERT_EQ(::renameat2(AT_FDCWD, old.c_str(), AT_FDCWD, shown.c_str(), RENAME_EXCHANGE), 0);
    const std::vector<std::string> afterExchange = answers(*window);
    EXPECT_EQ(stale(afterExchange, first), 0) << ::testing::PrintToString(afterExchange);
    expectReadable(*window, "search after an exchanged release");
    EXPECT_EQ(prompter.unscriptedCount(), 0) << prompter.transcript();
    window.reset();
    app.reset();
    std::filesystem::remove_all(old);
}

}  // namespace
}  // namespace orv::viewer
