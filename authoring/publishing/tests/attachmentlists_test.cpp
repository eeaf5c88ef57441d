/*
 * Publishes the document and download lists of the catalogue, a category and an item, and compares
 * the returned references and the written pages. Each test adds the document and download rows,
 * then the link rows that tie them to an owner, and calls publish, which opens a list and writes
 * it if it has rows. The builder carries the page numbers from call to call, so the order of the
 * publish calls decides the expected D and L numbers.
 */
#include "authoring/publishing/attachmentlists.h"

#include <gtest/gtest.h>

#include "authoring/publishing/tests/publishingfixture.h"

namespace orv::publishing {
namespace {

class AttachmentLists : public testing::PublishingTest {
protected:
    void document(std::int32_t docId, const dao::Value& fileName)
    {
        // The name is a dao::Value, not a string, so that a test can store Null here.
        addRow("tblDocument", {{"DocID", docId}, {"FileName", fileName}});
    }
    void download(std::int32_t fileNo, const std::string& fileName, const dao::Value& description)
    {
        addRow("tblDownloadFiles", {{"FileNo", fileNo}, {"FileName", fileName}, {"Description", description}});
    }
    // Opens the list and writes it when it has rows, as the build does.
    std::string publish(AttachmentList list, std::int32_t owner)
    {
        dao::Recordset rows = OpenAttachmentList(builder, list, owner);
        // "-" marks a list without rows; the empty string would not do, since a catalogue list
        // returns it on success and a failed write returns it too.
        if (rows.eof())
            return "-";
        return WriteAttachmentList(builder, list, rows);
    }
};

TEST_F(AttachmentLists, EachMemberWritesItsPage)
{
    const std::int32_t lamps = category("Lamps", "0A");
    const std::int32_t lamp = item(lamps, "L1");
    // The backslashes and capitals are deliberate: the page must show "sub/guide.htm".
    document(1, "Sub\\Guide.HTM");
    document(2, "Photos\\Lamp\\Front.jpg");
    download(1, "Sub\\Price.PDF", "Price List");
    download(2, "Wiring.txt", dao::Value());
    addRow("tblManuDocs", {{"DocID", 1}});
    addRow("tblManuDownloads", {{"FileNo", 1}});
    addRow("tblRangeDocs", {{"RangeID", lamps}, {"DocID", 1}});
    addRow("tblRangeDocs", {{"RangeID", lamps}, {"DocID", 2}});
    addRow("tblRangeDownloads", {{"RangeID", lamps}, {"FileNo", 2}});
    addRow("tblDocumentRef", {{"ProductID", lamp}, {"DocID", 2}});
    addRow("tblProductDownloads", {{"ProductID", lamp}, {"FileNo", 1}});

    struct Row {
        const char* what;
        AttachmentList list;
        std::int32_t owner;
        std::string reference;
        std::string page;
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {"catalogue documents", AttachmentList::CatalogueDocuments, 0, "", "DocsManu.htm", {"sub/guide.htm"}},
        {"catalogue downloads", AttachmentList::CatalogueDownloads, 0, "", "DownManu.htm",
         {"\"sub/price.pdf\",\"price list\""}},
        {"category documents", AttachmentList::CategoryDocuments, lamps, "D1", "Rangedocs\\D1.htm",
         {"sub/guide.htm", "photos/lamp/front.jpg"}},
        {"category downloads, Null description", AttachmentList::CategoryDownloads, lamps, "L1", "Rangedocs\\L1.htm",
         {"\"wiring.txt\",\"\""}},
        {"item documents", AttachmentList::ItemDocuments, lamp, "D1", "Proddocs\\D1.htm", {"photos/lamp/front.jpg"}},
        {"item downloads", AttachmentList::ItemDownloads, lamp, "L1", "Proddocs\\L1.htm",
         {"\"sub/price.pdf\",\"price list\""}},
    };
    // One builder serves every row, yet the category and the item both get D1 and L1: the numbers
    // are counted separately for each kind of list.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(publish(r.list, r.owner), r.reference);
        EXPECT_EQ(lines("Searches\\" + r.page), r.lines);
    }
    expectSucceeded();
    // The download record reads back as its two fields.
    EXPECT_EQ(records("Searches\\DownManu.htm"), (std::vector<Fields>{{"sub/price.pdf", "price list"}}));
}

TEST_F(AttachmentLists, NumbersCountPerKind)
{
    const std::int32_t lamps = category("Lamps", "0A");
    const std::int32_t desks = category("Desks", "0B");
    const std::int32_t chairs = category("Chairs", "0C");
    document(1, "a.doc");
    download(1, "b.zip", "B");
    addRow("tblRangeDownloads", {{"RangeID", lamps}, {"FileNo", 1}});  // only downloads
    addRow("tblRangeDocs", {{"RangeID", desks}, {"DocID", 1}});
    addRow("tblRangeDocs", {{"RangeID", chairs}, {"DocID", 1}});

    // A list without rows must not use up a number, or desks below would get D2.
    EXPECT_EQ(publish(AttachmentList::CategoryDocuments, lamps), "-");  // no page, no number
    EXPECT_EQ(publish(AttachmentList::CategoryDownloads, lamps), "L1");
    EXPECT_EQ(publish(AttachmentList::CategoryDocuments, desks), "D1");
    // Desks and chairs hold the same single document and still get a page each; equal attachment
    // lists are not shared.
    EXPECT_EQ(publish(AttachmentList::CategoryDocuments, chairs), "D2");
    EXPECT_EQ(publish(AttachmentList::CatalogueDocuments, 0), "-");
    EXPECT_FALSE(exists("Searches\\DocsManu.htm"));

    // The next build numbers from 1 again and replaces the older page.
    paths::writeFileAtomically("C:\\Cat\\Searches\\Rangedocs\\D1.htm", "old");
    // Chairs had D2 in the first build; after this call its list is D1, and the page must hold
    // "a.doc" alone, with nothing left of "old".
    builder.startBuild(db, status, 0);
    EXPECT_EQ(publish(AttachmentList::CategoryDocuments, chairs), "D1");
    EXPECT_EQ(lines("Searches\\Rangedocs\\D1.htm"), std::vector<std::string>{"a.doc"});
}

TEST_F(AttachmentLists, DocumentWithoutNameFails)
{
    const std::int32_t lamps = category("Lamps", "0A");
    document(1, "first.doc");
    document(2, dao::Value());
    addRow("tblRangeDocs", {{"RangeID", lamps}, {"DocID", 1}});
    addRow("tblRangeDocs", {{"RangeID", lamps}, {"DocID", 2}});

    // Not "-": the list has rows, so writing began and then failed at the Null name of document 2.
    EXPECT_EQ(publish(AttachmentList::CategoryDocuments, lamps), "");
    expectFailed();
    // The page stays as far as it was written: header and the first record.
    const std::string written = bytes("Searches\\Rangedocs\\D1.htm");
    // The count is written ahead of the records, so it says 2 although one record follows, and the
    // closing tags are absent.
    EXPECT_EQ(written, "<HTML>\r\n<HEAD>\r\n" + std::string(recordset::Utf8Declaration) +
                           "\r\n</HEAD>\r\n<BODY>\r\nCOUNT = 2\r\nfirst.doc\r\n");
}

}  // namespace
}  // namespace orv::publishing
