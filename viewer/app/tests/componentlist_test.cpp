/*
 * Checks the component list first as a doubly linked chain built by hand, then as read from
 * catalogue pages. The second test writes a component page and one choice page, reads the
 * components, and fills in the choices of an entry with a separate call that follows the page name
 * the entry carries.
 */
#include <gtest/gtest.h>

#include "viewer/app/componentlist.h"
#include "viewer/model/tests/cataloguefixture.h"

using namespace orv::viewer;
using orv::viewer::testing::CatalogueDir;

namespace {

TEST(ComponentList, AppendLinksBothWays)
{
    CComponentList list;
    EXPECT_EQ(list.Head(), nullptr);
    for (const char* name : {"frame", "shade", "base"}) {
        auto e = std::make_unique<CComponentEntry>();
        e->name = name;
        list.Append(std::move(e));
    }
    CComponentEntry* head = list.Head();
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(head->name, "frame");
    EXPECT_EQ(head->previous, nullptr);
    EXPECT_EQ(head->next->name, "shade");
    EXPECT_EQ(head->next->previous, head);
    EXPECT_EQ(head->next->next, list.Tail());
    EXPECT_EQ(list.Tail()->name, "base");
    EXPECT_EQ(list.Tail()->previous, head->next);
    EXPECT_EQ(list.Tail()->next, nullptr);
    EXPECT_EQ(list.At(2), list.Tail());
    // One past the end and below zero both answer null, so a caller can test the pointer instead
    // of the index.
    EXPECT_EQ(list.At(3), nullptr);
    EXPECT_EQ(list.At(-1), nullptr);
    list.FreeAll();
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Tail(), nullptr);
}

TEST(ComponentList, ReadingThePages)
{
    CatalogueDir cat;
    cat.page("Searches/CompList/C1.htm", {"\"Frame\",12,m1", "\"Shade\",13,m2"});
    // Eight letters longer than the 52 that a file name keeps.
    const std::string longName(60, 'n');
    cat.page("Searches/MatLists/M1.htm",
             {longName + ",i,\"A caption of more than twenty-seven letters\",mats\\oak,jpg,7",
              "red,C,\"Bright red\",FF0000,ignored,8"});

    const auto list = ReadComponentList(cat.root(), "c1.htm", nullptr);
    ASSERT_EQ(list->Count(), 2);
    CComponentEntry& frame = *list->Head();
    EXPECT_EQ(frame.number, 12);
    // The page's field is "m1"; the extension is added in reading.
    EXPECT_EQ(frame.choicePage, "m1.htm");
    EXPECT_EQ(frame.choiceCount, -1) << "choices not read";
    EXPECT_EQ(list->Tail()->name, "Shade");

    ReadChoiceList(cat.root(), frame);
    ASSERT_EQ(frame.choiceCount, 2);
    const CChoiceEntry& image = *frame.choices[0];
    EXPECT_EQ(image.fileName, std::string(52, 'n'));
    EXPECT_TRUE(image.isImage);
    // The first 27 characters of the caption.
    EXPECT_EQ(image.caption, "A caption of more than twen");
    EXPECT_EQ(image.imagePath, cat.root() + "mats\\oak/" + std::string(52, 'n') + ".jpg");
    EXPECT_EQ(image.number, 7);
    const CChoiceEntry& colour = *frame.choices[1];
    EXPECT_FALSE(colour.isImage);
    // The page writes red first, as FF0000; the stored value holds red in its lowest byte.
    EXPECT_EQ(colour.colour, 0x0000FFu);
    EXPECT_EQ(colour.imagePath, std::nullopt);
    EXPECT_EQ(colour.number, 8) << "field 5 skipped";

    CComponentEntry& shade = *list->Tail();
    // Shade names m2, which this test does not write. The resulting 0 differs from the -1 of
    // choices not yet read.
    ReadChoiceList(cat.root(), shade);
    EXPECT_EQ(shade.choiceCount, 0) << "a page that does not open";
    EXPECT_EQ(ReadComponentList(cat.root(), "", nullptr)->Count(), 0);
}

}  // namespace
