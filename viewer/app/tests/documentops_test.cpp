/*
 * Checks which file the document viewer is opened on, the title it then gets, and how a full path
 * is mapped to a file below the catalogue's root. The tests drive the application by the calls a
 * user's clicks would lead to: choose a category, select a tile, open the item, pick a component
 * and a choice. What was opened is read from the recording panes, and the message boxes from the
 * scripted prompter. The title follows the state the last opening left in the application, so it
 * is checked right after each opening.
 */
#include <gtest/gtest.h>

#include "shared/recordset/recordset.h"
#include "viewer/app/tests/browsefixture.h"

using namespace orv::viewer;
using namespace orv::viewer::testing;
namespace rs = orv::recordset;

namespace {

// "Lamps & Co" with one category Lamps of two items (the first with an
// extra-large picture) and a table whose Frame component offers pictures
// in several folders and a colour.
class DocumentOpenings : public Browse {
protected:
    // The pages are written before start(), which brings up the viewer's navigation over them.
    void SetUp() override
    {
        cat.page("Searches/Ranges/TopRanges.htm",
                 {categoryRecord("Lamps", "", 10, "p10"), categoryRecord("Furniture", "", 40, "p40")});
        cat.items("Searches/Products/P10.htm", itemLines("Lamp", 2, "lamps"));
        std::vector<ItemLine> table = itemLines("Table", 1, "furniture");
        // These two fields tie the table to component page C1, whose Frame in turn names choice
        // page M1.
        table[0].kind = 1;
        table[0].special = "c1";
        cat.items("Searches/Products/P40.htm", table);
        cat.page("Searches/CompList/C1.htm", {"\"Frame\",1,m1"});
        cat.page("Searches/MatLists/M1.htm",
                 {"oak,I,\"Oak wood\",maps/small,jpg,1", "ash,I,\"Ash\",maps\\SMALL,jpg,2",
                  "elm,I,\"Elm\",maps/smaller,jpg,3", "red,C,\"Bright red\",FF0000,,4", "yew,I,\"Yew\",small/maps,jpg,5"});
        cat.page("Contacts.htm", {rs::joinFields({rs::quotedText("Sales"), rs::quotedText("Ann")})}, "Lamps & Co");
        // Lamp 2 gets no such file, which the first test relies on.
        jpeg("lamps/extralge/00_Lamp1.jpg");
        start();
    }
    // The names the viewer was last opened on, with the count it was given.
    std::pair<std::string, std::vector<std::string>> lastOpening() const
    {
        // The log holds the count as text and `documentViewer` the names. The last entry of each
        // is taken, so the two belong together only while a test clears both or neither.
        const std::vector<std::string> calls = panes.logOf("showDocumentViewer ");
        if (calls.empty())
            return {};
        return {calls.back().substr(std::string("showDocumentViewer ").size()), panes.documentViewer.back()};
    }
};

TEST_F(DocumentOpenings, ExtraLargeImageAndCredits)
{
    app->OnSelectLevel(0, 0);
    app->SelectTile(1);
    app->ShowExtraLargeImage();
    EXPECT_TRUE(panes.documentViewer.empty()) << "Lamp 2 has no extra-large picture";

    app->SelectTile(0);
    app->ShowExtraLargeImage();
    // The viewer is handed the name with the backslash still in it; CatalogueDocument below turns
    // it into the path with '/' separators.
    const std::string picture = cat.root() + "lamps/extralge\\00_Lamp1.jpg";
    EXPECT_EQ(lastOpening(), std::make_pair(std::string("-1"), std::vector<std::string>{picture}));
    EXPECT_EQ(app->DocumentPathBlock(), picture);
    EXPECT_EQ(app->GetDocumentTitle(), "Lamp 1");
    EXPECT_EQ(app->CatalogueDocument(picture), cat.root() + "lamps/extralge/00_Lamp1.jpg");

    app->ShowCredits();
    // SetUp writes no credits page, yet the name is passed on and no box appears.
    const std::string credits = cat.root() + "documents\\credits\\credits.htm";
    EXPECT_EQ(lastOpening(), std::make_pair(std::string("-1"), std::vector<std::string>{credits}));
    EXPECT_EQ(app->GetDocumentTitle(), "Lamps & Co");
    EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(DocumentOpenings, ChoicePictureBesideTheSmallOne)
{
    // Furniture is the second top category. Its table must be open and a component and a choice
    // selected before a picture can be shown, so both early calls open nothing.
    app->OnSelectLevel(0, 1);
    app->SelectTile(0);
    app->OpenItem();
    app->ShowTileFullImage();
    EXPECT_TRUE(panes.documentViewer.empty()) << "no component chosen";
    app->SelectComponent(0);
    app->ShowTileFullImage();
    EXPECT_TRUE(panes.documentViewer.empty()) << "no choice chosen";

    struct Row {
        const char* what;
        int tile;
        std::string opens;  // after the root; empty: nothing opens
        std::string caption;
    };
    // `tile` is the line's place in M1, counted from 0. A last folder named "small" is taken off:
    // "maps/small" with oak gives "maps/oak.jpg", and "maps\SMALL" with ash keeps its own
    // separator, "maps\ash.jpg". The folder "small/maps" stays whole because its last part is
    // "maps".
    const Row rows[] = {
        {"small folder dropped", 0, "maps/oak.jpg", "Oak wood"},
        {"any letter case, either separator", 1, "maps\\ash.jpg", "Ash"},
        {"a folder that only starts with small", 2, "maps/smaller/elm.jpg", "Elm"},
        {"small higher up stays", 4, "small/maps/yew.jpg", "Yew"},
        {"a colour has no picture", 3, "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Without this the colour row would still see the picture opened by the row before it.
        panes.documentViewer.clear();
        panes.log.clear();
        app->SelectChoice(r.tile);
        app->ShowTileFullImage();
        if (r.opens.empty()) {
            EXPECT_TRUE(panes.documentViewer.empty());
            continue;
        }
        EXPECT_EQ(lastOpening(), std::make_pair(std::string("-1"), std::vector<std::string>{cat.root() + r.opens}));
        EXPECT_EQ(app->GetDocumentTitle(), r.caption);
    }
    EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(DocumentOpenings, CaptionOfEachDocumentKind)
{
    app->OnSelectLevel(0, 0);
    // Set by hand, so that kind 3 can be seen to return this very text.
    app->Navigation().categoryPathText = "Lamps\\";
    struct Row {
        int kind;
        std::string caption;
    };
    const Row rows[] = {{0, "Unknown"}, {2, "Lamps & Co"}, {3, "Lamps\\"}, {4, ""}, {5, "Unknown"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        app->Navigation().documentKind = r.kind;
        EXPECT_EQ(app->GetDocumentTitle(), r.caption);
    }
}

TEST_F(DocumentOpenings, FullPathsStayBelowTheRoot)
{
    EXPECT_EQ(app->CatalogueDocument(cat.root() + "documents\\a.htm"), cat.root() + "documents/a.htm")
        << "a document that does not exist still goes to the browser";
    EXPECT_EQ(app->CatalogueDocument(cat.root() + "..\\outside.htm"), std::nullopt);
    EXPECT_EQ(app->CatalogueDocument("/etc/passwd"), std::nullopt);
    // One box for each refused path, naming it as it was passed in, backslashes included. The
    // missing a.htm adds none.
    EXPECT_EQ(messages(), (std::vector<std::string>{"Couldn't Open \r\n" + cat.root() + "..\\outside.htm",
                                                    "Couldn't Open \r\n/etc/passwd"}));
}

}  // namespace
