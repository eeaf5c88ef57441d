/*
 * Drives adding, viewing and unlinking documents against a test database and test files, with the
 * dialogs answered in advance. A test queues its answers, calls the code, then compares rows,
 * files and the fake host's list. Answers come from two places: prompter serves the file dialog
 * and message boxes, ask serves the rename and preview questions. Most tests end by requiring that
 * prompter met no unscripted dialog, so an unexpected question fails them.
 */
#include <string>

#include <gtest/gtest.h>

#include "authoring/attachments/documents.h"
#include "authoring/attachments/tests/fixture.h"
#include "platform/paths/paths.h"

namespace orv::attachments::testing {
namespace {

class Documents : public AttachmentTest {
protected:
    // Built on the base class's db, which exists before the members of this class do.
    FakeHost host{db};
    ScriptedQuestions ask;
    static constexpr const char* DocDir = "C:\\Cat\\Documents";

    // The pick is queued before the call, because AddDocumentFile asks for the file while it runs.
    void add(const std::string& path, AttachLevel level)
    {
        prompter.answerFile(path);
        AddDocumentFile(db, host, level, ask);
    }
    int documents() { return count("SELECT * FROM tblDocument"); }
    std::string storedName(std::int32_t docId)
    {
        auto rs = db.openRecordset("SELECT FileName FROM tblDocument WHERE DocID = ?", {dao::Value(docId)},
                                   dao::RecordsetType::Snapshot);
        return rs.eof() ? "<none>" : rs.field("FileName").toText();
    }
    // -1 means no such row; the tests expect the kinds 1 and 2, so it cannot pass for either.
    std::int32_t docType(const char* table, std::int32_t docId)
    {
        auto rs = db.openRecordset(std::string("SELECT DocType FROM ") + table + " WHERE DocID = ?",
                                   {dao::Value(docId)}, dao::RecordsetType::Snapshot);
        return rs.eof() ? -1 : rs.field("DocType").toInt();
    }
    // manuals\2004 is the folder that the first row of StoredNameForms picks as its target.
    void SetUp() override { paths::createDirectories("C:\\Cat\\Documents\\manuals\\2004"); }
};

TEST_F(Documents, StoredNameForms)
{
    const std::string outside = write("C:\\outside\\range.jpg", "jpeg");
    const std::string already = write("C:\\Cat\\Documents\\manuals\\range.jpg", "inner");
    struct Row {
        const char* what;
        std::string picked;
        std::optional<std::string> selDir;
        std::string stored;
        bool offered;  // the preview offered its folder list
        std::string copy;
    };
    // For a file copied in, the stored name is the chosen folder relative to Documents, then "/"
    // and the file's name. The answer "." stands for Documents itself and adds no folder part. A
    // file already inside keeps its own path with backslashes, and no folder list is offered for
    // it.
    const Row rows[] = {
        {"outside, placed in manuals\\2004", outside, std::string("C:\\Cat\\Documents\\manuals\\2004"),
         "manuals\\2004/range.jpg", true, "C:\\Cat\\Documents\\manuals\\2004\\range.jpg"},
        {"outside, list left at Documents", outside, std::string("."), "range.jpg", true,
         "C:\\Cat\\Documents\\range.jpg"},
        {"already in manuals", already, std::string("."), "manuals\\range.jpg", false, already},
    };
    // Numbers are given out from 1 in the order of adding, so counting the rows yields the
    // expected DocID.
    std::int32_t id = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ask.previews = {r.selDir};
        // Emptied so that the size check below counts this row's preview only.
        ask.previewAsked.clear();
        add(r.picked, AttachLevel::Catalogue);
        ++id;
        EXPECT_EQ(storedName(id), r.stored);
        ASSERT_EQ(ask.previewAsked.size(), 1u);
        EXPECT_EQ(ask.previewAsked[0].second, r.offered);
        EXPECT_TRUE(paths::isFile(r.copy));
        EXPECT_EQ(host.docs.at(host.docIndex).first, r.stored);
    }
    // The outside file of the same name was placed elsewhere, so this one must still hold its own
    // bytes and not "jpeg".
    EXPECT_EQ(paths::readFile(already), "inner");
    // DocNumber holds the next number to give out: 4 after the documents 1 to 3.
    EXPECT_EQ(paramInt("DocNumber"), 4);
    EXPECT_TRUE(host.docButtons[1]);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(Documents, FirstDocumentAndItsKind)
{
    ask.previews = {std::string(".")};
    // Only the last extension counts, so "a.b.htm" is linked as a page, kind 1.
    add(write("C:\\Cat\\Documents\\a.b.htm", "<p>"), AttachLevel::Catalogue);
    EXPECT_EQ(storedName(1), "a.b.htm");
    EXPECT_EQ(paramInt("DocNumber"), 2);
    EXPECT_EQ(docType("tblManuDocs", 1), 1);

    // Linked again at the same level: no second link, the old kind stays.
    auto rs = db.openRecordset("SELECT * FROM tblManuDocs WHERE DocID = 1");
    rs.edit();
    // Changed by hand to a value the file itself would not give: if adding again rewrote the link,
    // the kind would be back at 1.
    rs.setField("DocType", 2);
    rs.update();
    ask.previews = {std::string(".")};
    add("C:\\Cat\\Documents\\a.b.htm", AttachLevel::Catalogue);
    EXPECT_EQ(count("SELECT * FROM tblManuDocs"), 1);
    EXPECT_EQ(docType("tblManuDocs", 1), 2);
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(Documents, AnOutsidePageAsksFirst)
{
    const std::string page = write("C:\\outside\\range.htm", "<p>");
    prompter.answerMessage(ui::Answer::No);
    add(page, AttachLevel::Catalogue);
    // The file dialog is call 0, the warning call 1.
    ASSERT_EQ(prompter.calls().size(), 2u);
    const auto& q = prompter.calls()[1].message;
    EXPECT_EQ(q.title, "Copying Document Files");
    EXPECT_EQ(q.buttons, ui::Buttons::YesNo);
    EXPECT_EQ(q.icon, ui::Icon::Question);
    EXPECT_EQ(ui::defaultAnswer(q), ui::Answer::No);
    EXPECT_TRUE(q.text.starts_with("This HTML document may contain links to images and other files.\r\n"));
    EXPECT_TRUE(q.text.ends_with("Help. \r\n\r\nContinue adding the document?"));
    // After No the preview is not reached and no row is written.
    EXPECT_TRUE(ask.previewAsked.empty());
    EXPECT_EQ(documents(), 0);

    // A page in a sibling folder whose name only begins with "Documents" is
    // outside too.
    write("C:\\Cat\\DocumentsOld\\old.htm", "<p>");
    prompter.answerMessage(ui::Answer::No);
    add("C:\\Cat\\DocumentsOld\\old.htm", AttachLevel::Catalogue);
    EXPECT_EQ(prompter.calls().back().message.title, "Copying Document Files");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(Documents, LevelTwoNeedsACategory)
{
    prompter.answerMessage(ui::Answer::OK);
    // Called directly and not through add: the refusal has to come before the file dialog, so no
    // file is queued and the message is the only call.
    AddDocumentFile(db, host, AttachLevel::Category, ask);
    ASSERT_EQ(prompter.calls().size(), 1u);
    EXPECT_EQ(prompter.calls()[0].message.text, "Select A Category Before adding Document files");
}

TEST_F(Documents, DeleteLeavesRowAndFileAndViewReportsAMissingFile)
{
    const std::string file = write("C:\\Cat\\Documents\\manuals\\lamp.jpg", "jpeg");
    currentCategory(4);
    host.topCategory = "Lamps";
    ask.previews = {std::string(".")};
    add(file, AttachLevel::Category);
    ASSERT_EQ(host.docs.size(), 1u) << prompter.transcript();

    ViewDocument(db, host, AttachLevel::Category, ask);
    EXPECT_EQ(ask.shown, std::vector<std::string>{paths::containedPath(DocDir, "manuals\\lamp.jpg")});

    // The row and the list entry remain, so the second view meets a name without a file and must
    // report it.
    std::filesystem::remove(native(file));
    prompter.answerMessage(ui::Answer::OK);
    ViewDocument(db, host, AttachLevel::Category, ask);
    EXPECT_EQ(prompter.calls().back().message.text,
              "Document manuals\\lamp.jpg Missing from database\r\nUse checkdocuments in build tab to repair the database");
    // Put back so that the check after the deletion can tell whether DeleteDocumentLink leaves the
    // file alone.
    write(file, "jpeg");

    DeleteDocumentLink(db, host, AttachLevel::Category);
    EXPECT_TRUE(host.docs.empty());
    EXPECT_FALSE(host.docButtons[2]);
    // Only the link goes. This differs from downloads, where the row and the file go with the last
    // link.
    EXPECT_EQ(count("SELECT * FROM tblRangeDocs"), 0);
    EXPECT_EQ(documents(), 1);
    EXPECT_TRUE(paths::isFile(file));
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(Documents, AStoredNameLeavingDocumentsIsNotOpened)
{
    // The file really exists, so an empty ask.shown means that the name was refused, not that
    // nothing was found.
    write("C:\\Cat\\cat.txt", "x");
    auto rs = db.openRecordset("tblDocument");
    rs.addNew();
    rs.setField("DocID", 9);
    rs.setField("FileName", "..\\cat.txt");
    rs.update();
    host.docs = {{"..\\cat.txt", 9}};
    host.docIndex = 0;
    prompter.answerMessage(ui::Answer::OK);
    ViewDocument(db, host, AttachLevel::Catalogue, ask);
    EXPECT_TRUE(ask.shown.empty());
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(Documents, AnInsideFileGivenANewNameIsMoved)
{
    const std::string file = write("C:\\Cat\\Documents\\manuals\\my page.htm", "<p>");
    // The blank in the picked name brings up the rename question.
    ask.renames = {std::string("my_page.htm")};
    ask.previews = {std::string(".")};
    // No message answer is queued, as the warning about pages concerns files outside Documents.
    add(file, AttachLevel::Catalogue);
    // The new name replaces the last component only; the folder part "manuals" stays.
    EXPECT_EQ(storedName(1), "manuals\\my_page.htm");
    // A copy would leave the old name behind in Documents with no row pointing to it.
    EXPECT_FALSE(paths::isFile(file));
    EXPECT_TRUE(paths::isFile("C:\\Cat\\Documents\\manuals\\my_page.htm"));
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

}  // namespace
}  // namespace orv::attachments::testing
