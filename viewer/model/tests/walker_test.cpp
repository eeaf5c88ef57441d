/*
 * Checks CCategoryWalker against an independent recursive walk over a generated tree. SetUp builds
 * the tree and hands its top list to the walker; the fixture owns the tree through top, while
 * byName and the walker only borrow from it. expectedFrom gives the item names in the order the
 * rule demands, and the tests compare them with what Next, Prev and ItemAt return.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "viewer/model/walker.h"

using namespace orv::viewer;

namespace {

// A catalogue of seven levels: every category has two children down to the
// seventh level; category k holds k % 3 items (none for every third), and one
// category's item page has not been read. The expected walk is built by the
// rule itself: own items first, then each child's subtree.
class Walker : public ::testing::Test {
protected:
    void SetUp() override
    {
        top = build(1, "c");
        walker.SetTopLevel(top.get());
    }

    std::unique_ptr<CCategoryArray> build(int level, const std::string& prefix)
    {
        auto list = std::make_unique<CCategoryArray>();
        list->SetSize(2);
        for (int c = 0; c < 2; ++c) {
            auto node = std::make_unique<CCategory>();
            const std::string name = prefix + std::to_string(c);
            // The count follows from the length of the name, so it is the same across a level:
            // apart from c0101, levels 1 to 7 hold 2, 0, 1, 2, 0, 1 and 2 items. For example c01
            // has 3 characters and so 3 % 3 = 0 items.
            const int n = static_cast<int>(name.size()) % 3;
            if (name == "c0101") {
                node->itemCount = -1;  // not read: walked past
            } else {
                node->itemCount = n;
                node->items.SetSize(n);
                for (int i = 0; i < n; ++i) {
                    auto item = std::make_unique<CItemRecord>();
                    item->DbName = name + "/" + std::to_string(i);
                    node->items.SetAt(i, std::move(item));
                }
            }
            CCategory* raw = list->SetAt(c, std::move(node));
            byName[name] = raw;
            // c0101 gets children too, so the tests also show that an unread page hides only the
            // node's own items.
            if (level < 7)
                raw->SetChildren(build(level + 1, name));
        }
        return list;
    }

    static void expect(const CCategory* node, std::vector<std::string>& out)
    {
        if (node->itemCount > 0)
            for (int i = 0; i < node->itemCount; ++i)
                out.push_back(node->items.GetAt(i)->DbName);
        if (node->Children())
            for (int c = 0; c < node->Children()->GetSize(); ++c)
                expect(node->Children()->GetAt(c), out);
    }

    std::vector<std::string> expectedFrom(const CCategory* start) const
    {
        std::vector<std::string> out;
        if (start) {
            expect(start, out);
        } else {
            for (int c = 0; c < top->GetSize(); ++c)
                expect(top->GetAt(c), out);
        }
        return out;
    }

    std::unique_ptr<CCategoryArray> top;
    std::map<std::string, CCategory*> byName;
    CCategoryWalker walker;
};

std::string nameOf(const CItemRecord* item)
{
    return item ? item->DbName : std::string("<none>");
}

TEST_F(Walker, NextVisitsEveryItemInPageOrder)
{
    // The starts are the whole catalogue (an empty name gives no node), a top category, one
    // without items of its own and a leaf of the seventh level.
    for (const char* start : {"", "c1", "c01", "c1111111"}) {
        SCOPED_TRACE(start);
        CCategory* node = *start ? byName.at(start) : nullptr;
        const std::vector<std::string> expected = expectedFrom(node);
        walker.Reset(node);
        std::vector<std::string> walked;
        while (CItemRecord* item = walker.Next())
            walked.push_back(item->DbName);
        EXPECT_EQ(walked, expected);
        EXPECT_EQ(walker.Next(), nullptr) << "stays at the end";
    }
    // The walk has 362 items: 4 on level 1, 8 on level 3, 30 on level 4, 64 on level 6 and 256 on
    // level 7.
    EXPECT_GT(expectedFrom(nullptr).size(), 150u) << "the catalogue has seven levels of items";
}

TEST_F(Walker, SeekToAndPrevAgreeWithNext)
{
    const std::vector<std::string> expected = expectedFrom(nullptr);
    const int n = static_cast<int>(expected.size());
    walker.Reset(nullptr);
    // Forward, backward, far and near targets, the ends.
    const int targets[] = {0, 5, 4, 3, n - 1, n / 2, n / 2 + 1, 1, n - 2, 0, n - 1, 7};
    for (int target : targets) {
        SCOPED_TRACE(target);
        EXPECT_EQ(nameOf(walker.ItemAt(target)), expected[static_cast<std::size_t>(target)]);
    }
    EXPECT_EQ(walker.ItemAt(n), nullptr);
    EXPECT_EQ(nameOf(walker.ItemAt(n - 3)), expected[static_cast<std::size_t>(n - 3)]) << "after the end";

    // Prev all the way back from the end.
    walker.Reset(nullptr);
    // This stops at the last item, position n - 1; the Next after it steps over the end and makes
    // the position n.
    walker.SeekTo(n);
    EXPECT_EQ(walker.Next(), nullptr);
    for (int k = n - 1; k >= 0; --k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(nameOf(walker.Prev()), expected[static_cast<std::size_t>(k)]);
        ASSERT_EQ(walker.Position(), k);
    }
    EXPECT_EQ(walker.Prev(), nullptr);
    EXPECT_EQ(nameOf(walker.Next()), expected[0]) << "the walk starts again";
}

}  // namespace
