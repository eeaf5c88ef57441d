#pragma once

// One category "Tables" (directory "tables", prices in £) holding the items
// a test gives, its first item selected as the user selects it.

#include <vector>

#include "shared/recordset/recordset.h"
#include "viewer/app/tests/browsefixture.h"

namespace orv::viewer::testing {

class SelectedItem : public Browse {
protected:
    // "Oak Table", catalogue number 1234, neither dates nor price nor note.
    static ItemLine table()
    {
        ItemLine l;
        l.dbName = "00_T1";
        l.kind = 3;
        l.shortDescription = "Oak Table";
        l.longDescription = "A solid oak table";
        l.directory = "tables";
        l.partNo = "1234";
        return l;
    }

    CItemRecord& select(const std::vector<ItemLine>& items)
    {
        namespace rs = orv::recordset;
        cat.page("Searches/Ranges/TopRanges.htm",
                 {rs::joinFields({rs::quotedText("Tables"), "", "10", "p10", "1", "", "", rs::quotedText("£")})});
        cat.items("Searches/Products/P10.htm", items);
        start();
        app->OnSelectLevel(0, 0);
        app->SelectTile(0);
        CItemRecord* item = app->Navigation().selectedItem;
        EXPECT_NE(item, nullptr);
        return *item;
    }
};

}  // namespace orv::viewer::testing
