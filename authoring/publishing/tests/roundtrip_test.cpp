// Every page the writers make reads back through the viewer's reader to the
// values stored, letters outside ASCII included: UTF-8 on disk in the pages
// (declared in their heads), one byte each in the link table and the memo
// files.

#include <gtest/gtest.h>

#include "authoring/publishing/attachmentlists.h"
#include "authoring/publishing/componentlists.h"
#include "authoring/publishing/contacts.h"
#include "authoring/publishing/memofiles.h"
#include "authoring/publishing/rangetables.h"
#include "authoring/publishing/tests/publishingfixture.h"
#include "authoring/schema/params.h"

namespace orv::publishing {
namespace {

using RoundTrip = testing::PublishingTest;

// Fills the tables, runs the writers and then compares each file with the rows expected from it.
// Some values are not meant to come back exactly as typed: names and paths are folded to lower
// case and double quotes become single ones, so the expected rows below differ from the stored
// text on purpose.
TEST_F(RoundTrip, PagesReadBackToTheStoredValues)
{
    const std::int32_t lamps = placedCategory("Lampes", "0A", "#\\Lampes");
    const std::int32_t lamp = item(lamps, "L1");
    // The double quotes are part of the test: the component list must give this back as Abat-jour
    // 'été', with single quotes.
    addRow("tblComponentRange", {{"RangeID", 0}, {"ComponentID", 1}, {"Description", "Abat-jour \"été\""}});
    // Both choices belong to the same item, component and range, so the component list has one
    // row, which names the material list m1, and that list holds materials 12 and 13.
    addRow("tblOptions", {{"ProductID", lamp}, {"ComponentID", 1}, {"ChoiceID", 12}, {"RangeID", 0}});
    addRow("tblOptions", {{"ProductID", lamp}, {"ComponentID", 1}, {"ChoiceID", 13}, {"RangeID", 0}});
    addRow("tblMaterial", {{"MaterialID", 12}, {"MaterialName", "Chêne"}, {"ShortDescription", "Chêne £5"}});
    // Red 10, green 0 and blue 255 read back as the hex text 0A00FF. Material 13 gets a map file
    // instead of a colour, and its row reads I, maps and gif where this one reads M and the
    // colour.
    addRow("tblColour", {{"MaterialID", 12}, {"AmbDifSpec", 1}, {"Red", 10}, {"Green", 0}, {"Blue", 255}});
    addRow("tblMaterial", {{"MaterialID", 13}, {"MaterialName", "Noyer"}, {"ShortDescription", "Noyer, ciré"}});
    addRow("tblMaterialPart", {{"MaterialID", 13}, {"MapType", 1}, {"FileName", "Noyer"}, {"FileType", 2},
                               {"LocationID", 0}});
    // Reads back as café/menü.pdf: lower case, with a forward slash.
    addRow("tblDocument", {{"DocID", 1}, {"FileName", "Café\\Menü.pdf"}});
    addRow("tblDocumentRef", {{"ProductID", lamp}, {"DocID", 1}});
    addRow("tblDownloadFiles", {{"FileNo", 1}, {"FileName", "Prix\\Été.pdf"}, {"Description", "Liste £ Été"}});
    addRow("tblRangeDownloads", {{"RangeID", lamps}, {"FileNo", 1}});
    addRow("tblManufacturer", {{"Name", "Zoë Brontë"}, {"Town", "Königsberg"}, {"Phone", "£ 0113"}});
    schema::Params(db).setText("CatalogueTitle", "Catalogue £ Été");
    addRow("tblMemo", {{"MemoID", 1}, {"MemoText", "Crème brûlée £3"}});
    addRow("tblXmemo", {{"ProductID", lamp}, {"MemoId", 1}});

    EXPECT_EQ(GetComponentListFile(builder, lamp), "c1");
    dao::Recordset documents = OpenAttachmentList(builder, AttachmentList::ItemDocuments, lamp);
    EXPECT_EQ(WriteItemDocumentList(builder, documents), "D1");
    dao::Recordset downloads = OpenAttachmentList(builder, AttachmentList::CategoryDownloads, lamps);
    EXPECT_EQ(WriteCategoryDownloadList(builder, downloads), "L1");
    WriteMemoFiles(builder, {lamp});
    WriteRangeLinkTable(builder, 0);
    StatusLine contactsStatus;
    BuildContactsRecordset(builder, db, contactsStatus);
    // Checked once all the writers have run and before a file is read, so a failed writer shows
    // here first.
    expectSucceeded();
    EXPECT_EQ(contactsStatus.text, "Finished Building Contacts");

    struct Row {
        const char* what;
        std::string file;
        std::vector<Fields> want;
    };
    const Row rows[] = {
        {"component list", "Searches\\CompList\\C1.htm", {{"Abat-jour 'été'", "1", "m1"}}},
        {"material list", "Searches\\MatLists\\M1.htm",
         {{"chêne", "M", "Chêne £5", "0A00FF", "", "12"}, {"noyer", "I", "Noyer, ciré", "maps", "gif", "13"}}},
        {"item documents", "Searches\\Proddocs\\D1.htm", {{"café/menü.pdf"}}},
        {"category downloads", "Searches\\Rangedocs\\L1.htm", {{"prix/été.pdf", "liste £ été"}}},
        {"contacts", "Contacts.htm", {{"", "Zoë Brontë", "Königsberg", "Phone £ 0113"}}},
        {"category links", "Searches\\tblRangeLinkById.tbl", {{std::to_string(lamps), "0"}}},
    };
    // The .htm files must be UTF-8 and say so; the .tbl link table must do neither. The file
    // name's ending decides which of the two is expected.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(records(r.file), r.want);
        const std::string raw = bytes(r.file);
        const bool page = r.file.ends_with(".htm");
        EXPECT_EQ(recordset::ReadListPage(raw).utf8, page);
        EXPECT_EQ(raw.find(recordset::Utf8Declaration) != std::string::npos, page);
        if (page) {
            // Valid UTF-8 throughout.
            std::size_t pos = 0;
            // A byte sequence that is no UTF-8 would decode to U+FFFD, and the ASSERT ends the
            // test at the first one.
            while (pos < raw.size())
                ASSERT_NE(text::nextCodePoint(raw, pos), U'\uFFFD') << "at byte " << pos;
        }
    }
    // Looks at the raw bytes, ê as C3 AA and £ as C2 A3. The literal is split before the 5 because
    // a hex escape takes in every hex digit that follows it, and 5 is one.
    EXPECT_NE(bytes("Searches\\MatLists\\M1.htm").find("\"Ch\xC3\xAAne \xC2\xA3" "5\""), std::string::npos);
    EXPECT_EQ(text::fromCp1252(recordset::ReadListPage(bytes("Contacts.htm")).title), "Catalogue £ Été");

    const MemoEntry* memo = builder.findMemo(lamp);
    // The pointer is used straight away, so a missing entry has to end the test here.
    ASSERT_NE(memo, nullptr);
    const std::string file = bytes("Searches\\MemoFiles\\" + memo->MemoFileName);
    // StartPos and EndPos are byte offsets into the memo file, with EndPos just past the text.
    EXPECT_EQ(text::fromCp1252(file.substr(memo->StartPos, memo->EndPos - memo->StartPos)), "Crème brûlée £3");
    // The text has 15 characters, so 15 bytes at one byte each. In UTF-8 the letters è, û, é and
    // the £ would take two bytes each and make it 19.
    EXPECT_EQ(memo->EndPos - memo->StartPos, 15);
}

}  // namespace
}  // namespace orv::publishing
