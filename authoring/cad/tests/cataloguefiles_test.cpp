/*
 * Runs the check of a catalogue's files over a small catalogue on disk and compares error.txt with
 * the exact text expected. The fixture supplies the records and empty folders, each test adds the
 * files that should be found, and View stands in for the window with its options and progress
 * label. Besides the report, the tests follow the image marks stored for the item, the message
 * boxes shown, and whether another process can write to the catalogue while a box is open.
 */
#include "authoring/cad/cataloguefiles.h"

#include "authoring/cad/tests/categorylocation.h"
#include "authoring/keywords/tests/catalogue.h"
#include "platform/testsupport/childprocess.h"

namespace orv::cad {
namespace {

// The options are plain fields that a test sets before the check; progress texts are kept in order
// so that a test can compare the whole list.
class View : public CatalogueFileCheckView {
public:
    bool r12 = false, slides = false, dxf = false;
    std::vector<std::string> shown;
    bool CheckR12() override { return r12; }
    bool CheckSlides() override { return slides; }
    bool CheckDxf() override { return dxf; }
    void Progress(const std::string& text) override { shown.push_back(text); }
};

// Four line breaks that come before the first item's header in a report. A report without failures
// lacks even these and is empty.
const std::string Header4 = "\r\n\r\n\r\n\r\n";

// Catalogue C:\Cat with category "Lamps" (C:\Cat\Lamps) and item "00_1A",
// short description "Lamp one", long description "Long text".
class CatalogueFiles : public orv::testing::CatalogueDbTest {
protected:
    CatalogueFiles()
    {
        core::CatalogueState& cat = core::appState().CurrentCatalogue;
        cat.CatDrive = "C";
        cat.CatDir = "Cat";
        lamps = category("Lamps", "01");
        testing::placeCategory(db, lamps, "C:\\Cat\\Lamps");
        itemId = item(lamps, "1A");
        setField("tblProduct", "ProductID", itemId, "DbName", "00_1A");
        setField("tblProduct", "ProductID", itemId, "ShortDescription", "Lamp one");
        addRow("tblLongDescription", {{"ProductID", itemId}, {"LongDescription", "Long text"}});
        paths::createDirectory("C:\\Cat\\Lamps");
        // No AcadR12 folder is made, so the R12 drawing is missing whenever that option is on.
        for (const char* f : {"AcadR13", "small", "Large"})
            paths::createDirectory(std::string("C:\\Cat\\Lamps\\") + f);
    }
    // The query must find a row, because edit works on the current record.
    void setField(const std::string& table, const char* key, std::int32_t id, const char* name, dao::Value v)
    {
        auto rs = db.openRecordset("SELECT * FROM " + table + " WHERE " + key + " = ?", {id});
        rs.edit();
        rs.setField(name, v);
        rs.update();
    }
    // The content does not matter to these tests, only that the file exists.
    void file(const std::string& path) { paths::writeFileAtomically(path, "x"); }
    std::string report() { return paths::readFile("C:\\Cat\\error.txt"); }
    std::string mark(const char* name)
    {
        return field("SELECT * FROM tblProdImage WHERE ProductID = ?", {itemId}, name);
    }
    // The header of the item as the report writes it.
    static std::string header(const std::string& shortDesc = "Lamp one")
    {
        // The fourth line is empty because the item has no tblOriginalDrawing row; with one, its
        // OriginalName stands there, as in the first test.
        return "Lamps\r\n" + shortDesc + "\r\nLong text\r\n\r\n";
    }

    View view;
    std::int32_t lamps = 0, itemId = 0;
};

TEST_F(CatalogueFiles, MissingDrawingAndLargeImage)
{
    addRow("tblOriginalDrawing", {{"ProductID", itemId}, {"OriginalName", "LAMP.DWG"}});
    file("C:\\Cat\\Lamps\\SMALL\\00_1a.GIF");  // found whatever the case, as a GIF
    CheckCatalogueFiles(view);
    EXPECT_EQ(report(), Header4 + "Lamps\r\nLamp one\r\nLong text\r\nLAMP.DWG\r\n"
                        "Missing Drawing C:\\Cat\\Lamps\\AcadR13\\00_1A.dwg\r\n"
                        "Missing Large Image C:\\Cat\\Lamps\\Large\\00_1A.bmp\r\n");
    // The check also stores what it found: the GIF sets the small mark, and the absent large image
    // leaves its mark at 0.
    EXPECT_EQ(mark("Smallimg"), "1");
    EXPECT_EQ(mark("Largeimg"), "0");
    EXPECT_EQ(view.shown, std::vector<std::string>{"00_1A"});
    EXPECT_TRUE(prompter.messageTexts().empty()) << prompter.transcript();
}

// Which failure comes first decides the header; the description tests name
// the last file tested.
TEST_F(CatalogueFiles, ReportLinesByCase)
{
    const std::string dwg = "C:\\Cat\\Lamps\\AcadR13\\00_1A.dwg";
    const std::string smallJpg = "C:\\Cat\\Lamps\\small\\00_1A.jpg";
    const std::string largeJpg = "C:\\Cat\\Lamps\\Large\\00_1A.jpg";
    struct Row {
        const char* what;
        std::vector<std::string> files;
        std::string shortDesc;
        bool r12;
        std::string want;
    };
    // A .jpg satisfies the image tests, yet a missing image is reported under its .bmp name. When
    // the small image is the first failure, one more line break comes before the header, five in
    // all. With the R12 option on, the R12 drawing is tested last, so the description line names
    // that .dwg and not the large .jpg.
    const Row rows[] = {
        {"all present", {dwg, smallJpg, largeJpg}, "Lamp one", false, ""},
        {"small image first", {dwg, largeJpg}, "Lamp one", false,
         "\r\n" + Header4 + header() + "Missing Small Image C:\\Cat\\Lamps\\small\\00_1A.bmp\r\n"},
        {"short description placeholder", {dwg, smallJpg, largeJpg}, "**desc", false,
         Header4 + header("**desc") + "Missing short Description " + largeJpg + "\r\n"},
        {"one asterisk is a description", {dwg, smallJpg, largeJpg}, "*desc", false, ""},
        {"empty short description", {dwg, smallJpg, largeJpg}, "", false, ""},
        {"R12 drawing asked for", {dwg, smallJpg, largeJpg}, "**", true,
         Header4 + header("**") + "Missing R12 Drawing C:\\Cat\\Lamps\\AcadR12\\00_1A.dwg\r\n" +
             "Missing short Description C:\\Cat\\Lamps\\AcadR12\\00_1A.dwg\r\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Emptying the folders removes the files of the previous row, which would otherwise hide a
        // missing one.
        for (const char* f : {"AcadR13", "small", "Large"}) {
            paths::removeTree(std::string("C:\\Cat\\Lamps\\") + f);
            paths::createDirectory(std::string("C:\\Cat\\Lamps\\") + f);
        }
        for (const std::string& f : r.files)
            file(f);
        setField("tblProduct", "ProductID", itemId, "ShortDescription", r.shortDesc);
        view.r12 = r.r12;
        CheckCatalogueFiles(view);
        EXPECT_EQ(report(), r.want);
    }
}

// Inserted parts make the drawing: no line, and the image status starts
// afresh as for an item with its drawing.
TEST_F(CatalogueFiles, InsertedPartsStandForTheDrawing)
{
    // All three marks start at 1, so Mapped ending at 0 shows the reset, while the image marks
    // return to 1 because both files are found.
    addRow("tblProdImage", {{"ProductID", itemId}, {"Mapped", 1}, {"Smallimg", 1}, {"Largeimg", 1}, {"Incomplete", 0}});
    addRow("tblAutodesk", {{"ProductID", itemId}, {"PartID", 1}, {"FileName", "c.dwg"}});
    file("C:\\Cat\\Lamps\\small\\00_1A.bmp");
    file("C:\\Cat\\Lamps\\Large\\00_1A.bmp");
    CheckCatalogueFiles(view);
    EXPECT_EQ(report(), "");
    EXPECT_EQ(mark("Mapped"), "0");
    EXPECT_EQ(mark("Smallimg"), "1");
    EXPECT_EQ(mark("Largeimg"), "1");
}

TEST_F(CatalogueFiles, LostCategorySkipsTheItemAndEmptyCatalogueGivesAnEmptyReport)
{
    // No category has this ID, so the lookup of the item's folder fails and the box appears.
    const std::int32_t stray = item(lamps + 40, "2B");
    // An old report stands here; its content must not survive in the new one.
    file("C:\\Cat\\error.txt");
    CheckCatalogueFiles(view);
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{"Lost Location Record"});
    // Searching backwards from position 0 tests for a prefix: the report must begin with the item
    // that has a category, whatever lines follow.
    EXPECT_EQ(report().rfind(Header4 + header(), 0), 0u) << report();

    // With both items deleted nothing is left to check, and the report of the previous run must be
    // replaced by an empty one.
    for (const std::int32_t id : {itemId, stray})
        db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?", {id}).deleteRecord();
    CheckCatalogueFiles(view);
    EXPECT_EQ(report(), "");
}

// While "Lost Location Record" waits for the author, another program can
// write the catalogue; the marks found before the box are written after it.
TEST_F(CatalogueFiles, AnotherProgramCanWriteWhileABoxWaits)
{
    // This item without a category brings up the box in the middle of the run.
    item(lamps + 40, "2B");
    file("C:\\Cat\\Lamps\\small\\00_1A.jpg");
    int written = 0;
    // The callback runs while the box is open and the check is halted inside it. It waits for the
    // child's report, so a lock held by the check at this point would keep the writer from
    // finishing.
    prompter.onCall([&](const ui::ScriptedPrompter::Call&) {
        orv::testing::Child writer([this](orv::testing::Child& c) {
            ::alarm(20);  // a writer kept waiting ends, and the test fails rather than hangs
            // The child opens the database itself, as a separate program would, so its write has
            // to pass the locks between processes.
            dao::Database other = dao::Database::open("C:\\Cat\\cat.mdb", false, false, dao::defaultConnect());
            auto rs = other.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?", {dao::Value(itemId)});
            rs.edit();
            rs.setField("ShortDescription", "Written meanwhile");
            rs.update();
            c.report(1);
        });
        written = writer.receive();
        writer.finish();
    });
    CheckCatalogueFiles(view);
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{"Lost Location Record"});
    EXPECT_EQ(written, 1);
    // Both writes must stand: the child's description, and the image mark that the check stores
    // afterwards.
    EXPECT_EQ(field("SELECT * FROM tblProduct WHERE ProductID = ?", {itemId}, "ShortDescription"), "Written meanwhile");
    EXPECT_EQ(mark("Smallimg"), "1");
}

}  // namespace
}  // namespace orv::cad
