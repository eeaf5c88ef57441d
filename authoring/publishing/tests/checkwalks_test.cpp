// The category walk of the Publish tab's checks over a window of cascading
// boxes kept in memory: each pick refills the box below with the picked
// category's children, as the main window's boxes do.

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authoring/publishing/checkwalks.h"

namespace orv::publishing {
namespace {

using Names = std::vector<std::string>;

// A category tree given as parent -> children ("" is the top); the boxes
// of `Levels` levels show it.
class BoxWindow final : public CheckWalkWindow {
public:
    BoxWindow(std::map<std::string, Names> tree, int levels) : tree_(std::move(tree)), boxes_(levels)
    {
        boxes_[0].entries = tree_[""];
    }

    int walkLevel() const override { return level_; }
    void setWalkLevel(int level) override { level_ = level; }
    int rangeCount(int level) const override { return static_cast<int>(box(level).entries.size()); }
    int rangeListIndex(int level) const override { return box(level).index; }
    void setRangeListIndex(int level, int index) override
    {
        if (box(level).index == index)
            return;
        boxes_[static_cast<std::size_t>(level)].index = index;
        cmbRange_Click(level);
    }
    void cmbRange_Click(int level) override
    {
        const Box& b = box(level);
        current = b.entries[static_cast<std::size_t>(b.index)];
        for (std::size_t below = static_cast<std::size_t>(level) + 1; below < boxes_.size(); ++below)
            boxes_[below] = {};
        if (static_cast<std::size_t>(level) + 1 < boxes_.size())
            boxes_[static_cast<std::size_t>(level) + 1].entries = tree_[current];
    }
    std::string GetCurrentRangeName() const override { return current; }
    bool CancelChecks() const override { return cancel; }
    void showStatus(std::string_view text) override { status = std::string(text); }
    void clearCount() override { count.clear(); }
    void yield() override { ++yields; }

    std::string current;
    std::string status = "untouched";
    std::string count = "untouched";
    bool cancel = false;
    int yields = 0;
    // The deepest level the walk asked about.
    mutable int deepestAsked = 0;

private:
    struct Box {
        Names entries;
        int index = -1;
    };
    const Box& box(int level) const
    {
        deepestAsked = std::max(deepestAsked, level);
        return boxes_.at(static_cast<std::size_t>(level));
    }

    std::map<std::string, Names> tree_;
    std::vector<Box> boxes_;
    int level_ = -1;
};

// The item editor's checks: the categories they were run on, and the
// categories that fail.
class ScriptedChecks final : public ItemChecks {
public:
    explicit ScriptedChecks(BoxWindow& w) : w_(w) {}
    bool UtilCheckKeywords() override { return run(); }
    bool UtilCheckKeywordCounts() override { return run(); }
    bool UtilCheckImages(int ChkVal) override
    {
        EXPECT_EQ(ChkVal, 1);
        return !run();
    }

    Names checked;
    std::set<std::string> failing;
    std::string cancelAt;

private:
    bool run()
    {
        checked.push_back(w_.current);
        if (w_.current == cancelAt)
            w_.cancel = true;
        return failing.count(w_.current) != 0;
    }
    BoxWindow& w_;
};

const std::map<std::string, Names> SmallTree{{"", {"A", "B"}}, {"A", {"A1", "A2"}}, {"A1", {"A1x"}}};

TEST(CheckWalks, EachLoopVisitsTheTreeDepthFirstAndEnds)
{
    using Loop = bool (*)(CheckWalkWindow&, ItemChecks&);
    struct Row {
        const char* what;
        Loop loop;
        const char* lastStatus;
    };
    const Row rows[] = {
        {"keywords", WalkKeywordChecks, "Checking Keywords for Range B"},
        {"keyword counts", WalkKeywordCountChecks, "Checking Keywords for Range B"},
        {"images", WalkImageChecks, "Checks Complete"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        BoxWindow w(SmallTree, 7);
        ScriptedChecks checks(w);
        EXPECT_FALSE(r.loop(w, checks));
        EXPECT_EQ(checks.checked, (Names{"A", "A1", "A1x", "A2", "B"}));
        EXPECT_EQ(w.yields, 5);
        EXPECT_EQ(w.status, r.lastStatus);
        EXPECT_EQ(w.count, "");
        EXPECT_FALSE(NextCheckRange(w)) << "a finished walk stays finished";
    }
}

// A problem at A1: the loop returns true with the boxes on A1, and the
// next call starts with A1x. The image loop shows "Checks Complete" while
// the editor shows the problem.
TEST(CheckWalks, AProblemStopsTheWalkThereAndTheNextCallGoesOn)
{
    using Loop = bool (*)(CheckWalkWindow&, ItemChecks&);
    struct Row {
        const char* what;
        Loop loop;
        const char* statusAtProblem;
    };
    const Row rows[] = {
        {"keywords", WalkKeywordChecks, "Checking Keywords for Range A1"},
        {"images", WalkImageChecks, "Checks Complete"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        BoxWindow w(SmallTree, 7);
        ScriptedChecks checks(w);
        checks.failing = {"A1"};
        EXPECT_TRUE(r.loop(w, checks));
        EXPECT_EQ(w.current, "A1");
        EXPECT_EQ(w.walkLevel(), 1);
        EXPECT_EQ(w.status, r.statusAtProblem);
        EXPECT_FALSE(r.loop(w, checks));
        EXPECT_EQ(checks.checked, (Names{"A", "A1", "A1x", "A2", "B"}));
    }
}

TEST(CheckWalks, NoCategories)
{
    BoxWindow keywords({}, 7);
    ScriptedChecks checks(keywords);
    EXPECT_FALSE(WalkKeywordChecks(keywords, checks));
    EXPECT_FALSE(WalkKeywordCountChecks(keywords, checks));
    EXPECT_EQ(keywords.status, "untouched");
    EXPECT_EQ(keywords.count, "untouched");
    EXPECT_EQ(keywords.yields, 0);

    BoxWindow images({}, 7);
    EXPECT_FALSE(WalkImageChecks(images, checks));
    EXPECT_EQ(images.status, "Checks Complete");
    EXPECT_TRUE(checks.checked.empty());
}

// The cancel is seen after the yield that follows the next move: the boxes
// stand on a category that was not checked, and the image loop does not
// claim to be complete.
TEST(CheckWalks, ACancelStopsBeforeTheNextCategoryIsChecked)
{
    using Loop = bool (*)(CheckWalkWindow&, ItemChecks&);
    for (Loop loop : {Loop{WalkKeywordChecks}, Loop{WalkImageChecks}}) {
        BoxWindow w(SmallTree, 7);
        ScriptedChecks checks(w);
        checks.cancelAt = "A";
        EXPECT_FALSE(loop(w, checks));
        EXPECT_EQ(checks.checked, (Names{"A"}));
        EXPECT_EQ(w.current, "A1");
        EXPECT_EQ(w.status, "Checking " + std::string(loop == WalkImageChecks ? "Images" : "Keywords") +
                                " for Range A");
    }
}

// The seventh level has no box below it, whatever the tree holds there.
TEST(CheckWalks, TheSeventhLevelIsNeverDescendedFrom)
{
    std::map<std::string, Names> chain{{"", {"L0", "Z"}}};
    for (int level = 0; level < 7; ++level)
        chain["L" + std::to_string(level)] = {"L" + std::to_string(level + 1)};
    // Eight boxes, so the window could show level 7 if asked.
    BoxWindow w(chain, 8);
    ScriptedChecks checks(w);
    EXPECT_FALSE(WalkKeywordCountChecks(w, checks));
    EXPECT_EQ(checks.checked, (Names{"L0", "L1", "L2", "L3", "L4", "L5", "L6", "Z"}));
    EXPECT_EQ(w.deepestAsked, 6);
}

// Selecting the first top category runs its click also when it was
// selected before the walk began.
TEST(CheckWalks, TheFirstStepSelectsTheFirstTopCategoryEvenWhenSelected)
{
    BoxWindow w(SmallTree, 7);
    w.setRangeListIndex(0, 0);
    w.current = "stale";
    ASSERT_TRUE(NextCheckRange(w));
    EXPECT_EQ(w.current, "A");
    EXPECT_EQ(w.walkLevel(), 0);
}

}  // namespace
}  // namespace orv::publishing
