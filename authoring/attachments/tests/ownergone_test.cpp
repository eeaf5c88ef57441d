// A document or download added to a category or an item that another author
// or program deleted after the window showed it: the owner is looked for in
// the transaction that records the file and its link, so nothing is stored
// (no record, no link, no counter step, and the file copied in for it is
// taken away again), and the refusal
// comes after that transaction with the words the item editor uses.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "authoring/attachments/documents.h"
#include "authoring/attachments/downloads.h"
#include "authoring/attachments/tests/fixture.h"
#include "authoring/categories/currentrange.h"
#include "platform/dao/writelock.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/rows.h"

namespace orv::attachments::testing {
namespace {

class AttachmentOwnerGone : public AttachmentTest {
protected:
    FakeHost host{db};
    ScriptedQuestions ask;

    // Deletes the one row of `select` as another author's ovmaker would.
    void deleteRow(const std::string& select, std::int32_t id)
    {
        auto rs = db.openRecordset(select, {dao::Value(id)});
        ASSERT_FALSE(rs.eof());
        rs.deleteRecord();
    }
};

TEST_F(AttachmentOwnerGone, NothingIsStoredUnderACategoryOrItemThatIsGone)
{
    paths::createDirectories("C:\\Cat\\Documents");
    const std::string page = write("C:\\outside\\plan.jpg", "jpeg");
    const std::string zip = write("C:\\outside\\manual.zip", "zip");
    struct Row {
        const char* what;
        AttachLevel level;
        bool document;  // else a download
        const char* refusal;
    };
    const char* const tail = " has been deleted by another author or program; the ";
    const Row rows[] = {
        {"a category's document", AttachLevel::Category, true, "The category \"Lamps\""},
        {"a category's download", AttachLevel::Category, false, "The category \"Lamps\""},
        {"an item's document", AttachLevel::Item, true, "The item "},
        {"an item's download", AttachLevel::Item, false, "The item "},
    };
    std::int32_t nextId = 1;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A fresh owner, shown, then deleted by the other author.
        const std::int32_t id = nextId++;
        std::string expected = r.refusal;
        if (r.level == AttachLevel::Category) {
            currentCategory(id);
            categories::CurrentRange().CurrentRangeName = "Lamps";
            host.topCategory = "Lamps";
            deleteRow("SELECT * FROM tblSubRange WHERE RangeID = ?", id);
        } else {
            orv::testing::addNumberedRowsUpTo(db, "tblProduct", "ProductID", id);
            host.productId = id;
            deleteRow("SELECT * FROM tblProduct WHERE ProductID = ?", id);
            expected += std::to_string(id);
        }
        expected += std::string(tail) + (r.document ? "document" : "download") +
                    " is not stored.\r\nWhat you typed stays in the window for you to copy.";
        const std::string counter = r.document ? "DocNumber" : "RangeDownloadNumber";
        const auto counterBefore = paramInt(counter);

        prompter.clear();
        std::vector<bool> writing;
        prompter.onCall([&](const ui::ScriptedPrompter::Call&) { writing.push_back(dao::writeTransactionOpen()); });
        if (r.document) {
            ask.previews = {std::string(".")};
            prompter.answerFile(page);
        } else {
            ask.paths = {std::string(DownLoad)};
            prompter.answerFile(zip);
        }
        prompter.answerMessage(ui::Answer::OK);
        if (r.document)
            AddDocumentFile(db, host, r.level, ask);
        else
            AddDownloadFile(db, host, r.level, ask);

        EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{expected}) << prompter.transcript();
        EXPECT_EQ(writing, (std::vector<bool>{false, false})) << "the file dialog, then the refusal";
        EXPECT_EQ(count("SELECT * FROM tblDocument") + count("SELECT * FROM tblDownloadFiles"), 0);
        for (const char* links :
             {"tblRangeDocs", "tblDocumentRef", "tblRangeDownloads", "tblProductDownloads"})
            EXPECT_EQ(count(std::string("SELECT * FROM ") + links), 0) << links;
        EXPECT_EQ(paramInt(counter), counterBefore);
        EXPECT_FALSE(paths::exists("C:\\Cat\\Documents\\plan.jpg"));
        EXPECT_FALSE(paths::exists("C:\\Cat\\DownLoad\\manual.zip"));
        EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    }
}

}  // namespace
}  // namespace orv::attachments::testing
