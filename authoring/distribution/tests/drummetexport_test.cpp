/*
 * Builds the Drummet export from small catalogues stored by each test, then reads back what landed
 * on disk: rows of the export database and files of the asset folder. Most tests store items and
 * source files first, call BuildDrummetExport, and compare through the two reading helpers of the
 * test class. The template functions and the line-break conversion of introductions are called
 * directly, without a build. The later tests cover what must survive or stay away when a run is
 * repeated, refused or broken off. Settings and application state are shared with the code under
 * test, so they must be set before the build that reads them.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authoring/distribution/tests/drummetfixture.h"
#include "platform/dao/error.h"
#include "platform/settings/settings.h"

namespace orv::distribution::testing {
namespace {

// Both helpers open the export database anew on every call, so a test can build again between two
// reads and see the result of the latest run.
class DrummetExport : public DrummetTest {
protected:
    // A field of the export's row with that ID; "<null>" for Null, "<no row>"
    // without one.
    std::string exported(const char* table, const std::string& id, const char* name)
    {
        dao::Database out = dao::Database::open(ExportPath, dao::OpenOptions{}, "");
        auto rs = out.openRecordset(std::string("SELECT * FROM ") + table + " WHERE ID = ?", {dao::Value(id)},
                                    dao::RecordsetType::Snapshot);
        // A missing row and a Null field give different marks, so a test can tell an item that was
        // left out from one written without a value.
        if (rs.eof())
            return "<no row>";
        return rs.field(name).isNull() ? "<null>" : rs.field(name).toText();
    }
    std::vector<std::string> ids(const char* table)
    {
        dao::Database out = dao::Database::open(ExportPath, dao::OpenOptions{}, "");
        // The selection has no ORDER BY, so the lists the tests expect also fix the order in which
        // the rows come back.
        auto rs = out.openRecordset(std::string("SELECT * FROM ") + table, dao::RecordsetType::Snapshot);
        std::vector<std::string> found;
        // One item can have several rows in OtherAssetsTable, so the file name is added there to
        // tell them apart, as in "00_1A fitting.pdf".
        for (; !rs.eof(); rs.moveNext())
            found.push_back(rs.field("ID").toText() + (std::string(table) == "OtherAssetsTable"
                                                            ? " " + rs.field("OtherFileName").toText()
                                                            : std::string()));
        return found;
    }
};

TEST_F(DrummetExport, FillsTheTablesAndTheAssetFolder)
{
    settings::setValue(settings::DataEntryKey, DrummetRightsTextName, "A. Holder, Maker Ltd");
    settings::setValue(settings::DataEntryKey, DrummetCreatorNameName, "A. Holder");
    // These rights belong to the category Lamps. P1 has its own and keeps them, P2 takes these,
    // and K1 finds them two levels up, past Bracket and Wall.
    addRow("tblRangeCopyright", {{"RangeID", lamps}, {"CopyRight", "Lamps rights"}});

    const std::int32_t plain = stored("P1", "00_1A", 1);
    addRow("tblLongDescription", {{"ProductID", plain}, {"LongDescription", "A long text"}});
    addRow("tblProductCopyright", {{"ProductID", plain}, {"CopyRight", "Own rights"}});
    writeFile("C:\\Cat\\Lamps\\ExtraLge\\00_1A.jpg", "jpeg");
    // With a .jpg and a .gif of the same name present, the .jpg is the one expected among the
    // assets.
    writeFile("C:\\Cat\\Lamps\\ExtraLge\\00_1A.gif", "gif");
    memo(1, "Intro", "a\r\nbc", {plain});
    addRow("tblDownloadFiles", {{"FileNo", 1}, {"FileName", "manuals\\fitting.pdf"}});
    addRow("tblProductDownloads", {{"ProductID", plain}, {"FileNo", 1}});
    writeFile("C:\\Cat\\DownLoad\\manuals\\fitting.pdf", "pdf");
    addRow("tblDocument", {{"DocID", 1}, {"FileName", "sheet.doc"}});
    addRow("tblDocumentRef", {{"ProductID", plain}, {"DocID", 1}});
    writeFile("C:\\Cat\\Documents\\sheet.doc", "doc");
    // This document has a row and a link to P1 but no file on disk, so neither an OtherAssetsTable
    // row nor an asset may come of it.
    addRow("tblDocument", {{"DocID", 2}, {"FileName", "gone.doc"}});
    addRow("tblDocumentRef", {{"ProductID", plain}, {"DocID", 2}});

    stored("P2", "00_1B", 100);  // a material item, with a .gif only
    // The picture of a material item lies in the category folder itself, with "m" after the item's
    // name, not in ExtraLge.
    writeFile("C:\\Cat\\Lamps\\00_1Bm.gif", "gif");

    // A set that excludes "Wall" but not "Bracket" below it.
    const std::int32_t wall = category("Wall", "0A.01", lamps);
    const std::int32_t bracket = category("Bracket", "0A.01.01", wall);
    itemIn(wall, "W1", "00_1W");
    itemIn(bracket, "K1", "00_1K");
    exclude(wall, 1);

    BuildDrummetExport(box, "C:\\Out", 1);

    EXPECT_EQ(box.text, "Drummet Build Completed");
    // W1 is shown as progress although its category is excluded; the exclusion shows in CoreTable,
    // where 00_1W is absent. K1 is exported because excluding a category does not reach the
    // categories below it.
    EXPECT_EQ(box.shown, (std::vector<std::string>{"P1", "P2", "W1", "K1", "Drummet Build Completed"}));
    EXPECT_EQ(ids("CoreTable"), (std::vector<std::string>{"00_1A", "00_1B", "00_1K"}));

    struct Row {
        const char* what;
        std::string id;
        const char* field;
        std::string want;
    };
    // The long description supplies both the description and the title. Without one, as for P2,
    // the short description stands in for the description but the title stays Null. ImageFileName
    // ends in .tif whatever was copied: 00_1B gets "00_1Bm.tif" while its asset is 00_1Bm.gif.
    const Row rows[] = {
        {"short description", "00_1A", "What", "P1"},
        {"long description", "00_1A", "Description (Basic)", "A long text"},
        {"title from the long description", "00_1A", "Title", "A long text"},
        {"own copyright", "00_1A", "TitleCopyright (Image)", "Own rights"},
        {"rights text", "00_1A", "TitleCopyright (Basic)", "A. Holder, Maker Ltd"},
        {"creator", "00_1A", "CreatedBy", "A. Holder"},
        {"image name", "00_1A", "ImageFileName", "00_1A.tif"},
        {"introduction", "00_1A", "Introduction", "a<P>bc"},
        {"short description as description", "00_1B", "Description (Basic)", "P2"},
        {"no title", "00_1B", "Title", "<null>"},
        {"category copyright", "00_1B", "TitleCopyright (Image)", "Lamps rights"},
        {"material image name", "00_1B", "ImageFileName", "00_1Bm.tif"},
        {"no introduction", "00_1B", "Introduction", "<null>"},
        {"copyright two levels up", "00_1K", "TitleCopyright (Image)", "Lamps rights"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(exported("CoreTable", r.id, r.field), r.want);
    }

    EXPECT_EQ(ids("OtherAssetsTable"), (std::vector<std::string>{"00_1A fitting.pdf", "00_1A sheet.doc"}));
    EXPECT_EQ(exported("OtherAssetsTable", "00_1A", "TitleCopyright(Other)"), "A. Holder, Maker Ltd");
    // K1 has a CoreTable row but no picture on disk, so a missing image does not keep an item out
    // of the export and simply adds no asset.
    EXPECT_EQ(paths::listDirectory(Assets),
              (std::vector<std::string>{"00_1A.jpg", "00_1Bm.gif", "fitting.pdf", "sheet.doc"}));
    EXPECT_EQ(paths::readFile(std::string(Assets) + "\\00_1A.jpg"), "jpeg");
    // The expectations above do not end the test when they fail, so these removals are still
    // reached and the two values do not carry over into other tests.
    settings::removeValue(settings::DataEntryKey, DrummetRightsTextName);
    settings::removeValue(settings::DataEntryKey, DrummetCreatorNameName);
}

TEST_F(DrummetExport, TemplateBesideTheSystemDatabase)
{
    // An empty folder gives a path in the root of the drive with one backslash, not two.
    EXPECT_EQ(DrummetTemplatePath("D", ""), "D:\\NewDrummet.mdb");
    EXPECT_EQ(DrummetTemplatePath("C", "Sys"), TemplatePath);
    // The result tells whether a template was made: false where one already exists, true for the
    // new folder below.
    EXPECT_FALSE(PrepareDrummetTemplate("C", "Sys"));  // made by the fixture, kept
    paths::createDirectory("C:\\Other");
    EXPECT_TRUE(PrepareDrummetTemplate("C", "Other"));

    // Opened without password, three empty tables with the fields written.
    dao::Database made = dao::Database::open("C:\\Other\\NewDrummet.mdb", dao::OpenOptions{}, "");
    struct Table {
        const char* name;
        std::vector<std::string> fields;
    };
    const Table tables[] = {
        {"CoreTable",
         {"ID", "What", "Description (Basic)", "Title", "TitleCopyright (Image)", "TitleCopyright (Basic)",
          "CreatedBy", "ImageFileName", "Introduction"}},
        {"WhenTable", {"ID", "EarliestDate", "AD/BC1", "LatestDate", "AD/BC2"}},
        {"OtherAssetsTable", {"ID", "OtherFileName", "TitleCopyright(Other)"}},
    };
    for (const Table& t : tables) {
        SCOPED_TRACE(t.name);
        auto rs = made.openRecordset(t.name);
        EXPECT_TRUE(rs.eof());
        // The lists are compared in order, so the position of a field in its table counts as well
        // as its name.
        EXPECT_EQ(rs.fieldNames(), t.fields);
    }
}

TEST_F(DrummetExport, DateRows)
{
    // A year is written without its sign, and the flag beside it carries the era: -1 for BC, 0 for
    // AD. So -300 becomes "300" and "-1". A start year of 0 is flagged -1, while an end year of 0,
    // or one equal to the start, leaves both end fields Null.
    struct Row {
        const char* what;
        int start;
        int end;
        std::vector<std::string> want;  // EarliestDate, AD/BC1, LatestDate, AD/BC2
    };
    const std::vector<Row> rows = {
        {"AD to AD", 1850, 1900, {"1850", "0", "1900", "0"}},
        {"BC to AD", -300, 200, {"300", "-1", "200", "0"}},
        {"BC to BC", -500, -100, {"500", "-1", "100", "-1"}},
        {"one year", 1900, 1900, {"1900", "0", "<null>", "<null>"}},
        {"no end", 1900, 0, {"1900", "0", "<null>", "<null>"}},
        {"year 0", 0, 5, {"0", "-1", "5", "0"}},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The index makes the names 00_D0, 00_D1 and so on, which the second loop forms again to
        // find the row of each case.
        const std::int32_t id = stored(rows[i].what, "00_D" + std::to_string(i), 1);
        addRow("tblProductDates", {{"ProductID", id}, {"S_Year", rows[i].start}, {"E_Year", rows[i].end}});
    }
    // This item gets no tblProductDates row, and must therefore have no WhenTable row at all,
    // rather than one with Null years.
    stored("undated", "00_U", 1);

    BuildDrummetExport(box, "C:\\Out", 0);

    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].what);
        const std::string id = "00_D" + std::to_string(i);
        std::vector<std::string> got;
        for (const char* field : {"EarliestDate", "AD/BC1", "LatestDate", "AD/BC2"})
            got.push_back(exported("WhenTable", id, field));
        EXPECT_EQ(got, rows[i].want);
    }
    EXPECT_EQ(exported("WhenTable", "00_U", "ID"), "<no row>");
}

TEST_F(DrummetExport, IntroductionLineBreaks)
{
    struct Row {
        const char* what;
        std::string memo;
        std::string want;
    };
    // A CR LF pair becomes <P> when at least two characters follow it and is dropped otherwise. In
    // "ab\r\n\r\nc" three characters follow the first pair, which gives <P>, but one follows the
    // second, which vanishes: "ab<P>c". The pair at the end of "ab\r\n\r\n" counts as two
    // characters for the one before it. Characters are counted, not bytes, so a two-byte accented
    // letter is still one.
    const Row rows[] = {
        {"two lines", "a\r\nb2", "a<P>b2"},
        {"two breaks", "a\r\n\r\nbc", "a<P><P>bc"},
        {"break at the end", "ab\r\n", "ab"},
        {"one character after the break", "ab\r\nc", "abc"},
        {"one accented character after the break", "ab\r\n\xC3\xA9", "ab\xC3\xA9"},
        {"two characters, one accented, after the break", "ab\r\n\xC3\xA9x", "ab<P>\xC3\xA9x"},
        {"lone CR and LF stay", "a\rb\nc", "a\rb\nc"},
        {"two breaks at the end", "ab\r\n\r\n", "ab<P>"},
        {"two breaks before one last character", "ab\r\n\r\nc", "ab<P>c"},
        {"only a break", "\r\n", ""},
        {"over 32,767 characters", std::string(40000, 'x') + "\r\nyz", std::string(40000, 'x') + "<P>yz"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(DrummetIntroduction(r.memo), r.want);
    }
}

TEST_F(DrummetExport, MissingTemplateMakesNothing)
{
    paths::deleteFile(TemplatePath);
    // With an item stored there is something to export, so the empty progress list below shows
    // that the run stopped before its first item.
    stored("P1", "00_1A", 1);

    BuildDrummetExport(box, "C:\\Out", 0);

    EXPECT_EQ(prompter.messageTexts(),
              (std::vector<std::string>{"Blank drummet database\r\nC:\\Sys\\NewDrummet.mdb\r\nMissing"}));
    EXPECT_FALSE(paths::exists(ExportPath));
    EXPECT_FALSE(paths::exists(Assets));
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(DrummetExport, SecondRunStartsFromTheTemplateAndKeepsAssets)
{
    stored("P1", "00_1A", 1);
    writeFile("C:\\Cat\\Lamps\\ExtraLge\\00_1A.jpg");
    BuildDrummetExport(box, "C:\\Out", 0);
    writeFile(std::string(Assets) + "\\earlier.txt");
    // With its source gone, the picture can be among the assets after the second run only if the
    // first run's copy was left in place.
    paths::deleteFile("C:\\Cat\\Lamps\\ExtraLge\\00_1A.jpg");

    BuildDrummetExport(box, "C:\\Out", 0);

    // One row, not two: the second run does not add to the database of the first.
    EXPECT_EQ(ids("CoreTable"), (std::vector<std::string>{"00_1A"}));
    EXPECT_EQ(paths::listDirectory(Assets), (std::vector<std::string>{"00_1A.jpg", "earlier.txt"}));
}

TEST_F(DrummetExport, NamesFromRowsStayInTheirFolders)
{
    const std::int32_t movie = stored("M1", "00_1M", 3000);
    // From C:\Cat\Lamps this name leads to C:\secret.txt. The download and document names below
    // climb out of their folders in the same way. Each target exists, so its absence from the
    // assets cannot be put down to a missing file.
    addRow("tblMovieFile", {{"ProductID", movie}, {"FileName", "..\\..\\secret.txt"}});
    writeFile("C:\\secret.txt", "secret");
    addRow("tblDownloadFiles", {{"FileNo", 1}, {"FileName", "..\\Lamps\\ExtraLge\\secret.jpg"}});
    addRow("tblProductDownloads", {{"ProductID", movie}, {"FileNo", 1}});
    writeFile("C:\\Cat\\Lamps\\ExtraLge\\secret.jpg");
    addRow("tblDocument", {{"DocID", 1}, {"FileName", "..\\..\\Out\\x.doc"}});
    addRow("tblDocumentRef", {{"ProductID", movie}, {"DocID", 1}});
    writeFile("C:\\Out\\x.doc");
    // A category whose folder is stored outside the catalogue, with the
    // files an item of it would export.
    const std::int32_t outside = category("Outside", "0B");
    addRow("tblRangeLocation", {{"Path", "#\\..\\Outside"}});
    // The category row refers to its folder by LocationID, so the ID of the row just added is
    // looked up by its path.
    const int outsideLocation =
        std::stoi(field("SELECT LocationID FROM tblRangeLocation WHERE Path = ?", {dao::Value("#\\..\\Outside")},
                        "LocationID"));
    change("SELECT * FROM tblSubRange WHERE RangeID = ?", outside, {{"LocationID", outsideLocation}});
    itemIn(outside, "O1", "00_1O");
    writeFile("C:\\Outside\\ExtraLge\\00_1O.jpg", "foreign");
    const std::int32_t outsideMovie = itemIn(outside, "O2", "00_2O", 3000);
    addRow("tblMovieFile", {{"ProductID", outsideMovie}, {"FileName", "film.avi"}});
    writeFile("C:\\Outside\\film.avi", "foreign");

    BuildDrummetExport(box, "C:\\Out", 0);

    EXPECT_EQ(box.text, "Drummet Build Completed");
    EXPECT_TRUE(paths::listDirectory(Assets).empty());
    // Beside the export database (and its own journal and lock files) only
    // what was there before.
    std::vector<std::string> others;
    // Names that begin with the export database's name are passed over, except the ".building"
    // file, which a finished run must not leave behind.
    for (const std::string& name : paths::listDirectory("C:\\Out", "*.*", paths::FilesAndDirectories))
        if (name.rfind("00__Drummet.mdb", 0) != 0 || name == "00__Drummet.mdb.building")
            others.push_back(name);
    EXPECT_EQ(others, (std::vector<std::string>{"drummet_xlimages", "x.doc"}));
    EXPECT_EQ(paths::listDirectory("C:\\"), (std::vector<std::string>{"secret.txt"}));
    // The items are still exported with their rows; what is withheld is the copying of files and
    // the OtherAssetsTable rows for them.
    EXPECT_EQ(ids("CoreTable"), (std::vector<std::string>{"00_1M", "00_1O", "00_2O"}));
    EXPECT_EQ(exported("CoreTable", "00_1M", "ImageFileName"), "00_1M.tif");
    EXPECT_TRUE(ids("OtherAssetsTable").empty());
}

TEST_F(DrummetExport, PrefixThatIsNoPlainNameIsRefused)
{
    stored("P1", "00_1A", 1);
    writeFile("C:\\Cat\\Lamps\\ExtraLge\\00_1A.jpg");
    writeFile("C:\\victim_Drummet.mdb", "victim");
    // The prefix becomes the start of the database name, so "..\victim" would lead from C:\Out to
    // C:\victim_Drummet.mdb, the file written above. The others try a forward slash, a subfolder
    // and a drive letter.
    for (const char* prefix : {"..\\victim", "../victim", "sub\\x", "C:x"}) {
        SCOPED_TRACE(prefix);
        // This changes shared application state; the fixture's constructor sets "00_" again for
        // each test.
        core::appState().CurrentCatalogue.CatIdent = prefix;
        try {
            BuildDrummetExport(box, "C:\\Out", 0);
            ADD_FAILURE() << "not refused";
        } catch (const paths::PathError& e) {
            EXPECT_EQ(e.kind(), paths::PathError::Kind::UnsafeName);
        }
        EXPECT_EQ(paths::readFile("C:\\victim_Drummet.mdb"), "victim");
        // The refusal has to come before anything is created, the asset folder included.
        EXPECT_TRUE(paths::listDirectory("C:\\Out", "*.*", paths::FilesAndDirectories).empty());
    }
}

TEST_F(DrummetExport, FailedRunLeavesThePreviousExport)
{
    stored("P1", "00_1A", 1);
    writeFile("C:\\Cat\\Lamps\\ExtraLge\\00_1A.jpg", "first");
    BuildDrummetExport(box, "C:\\Out", 0);

    // The second run copies a changed image and a new one, then fails on a
    // rights text too long for its column.
    writeFile("C:\\Cat\\Lamps\\ExtraLge\\00_1A.jpg", "second");
    stored("P2", "00_1B", 1);
    writeFile("C:\\Cat\\Lamps\\ExtraLge\\00_1B.jpg", "new");
    settings::setValue(settings::DataEntryKey, DrummetRightsTextName, std::string(300, 'r'));
    EXPECT_THROW(BuildDrummetExport(box, "C:\\Out", 0), dao::Error);
    // Removed before the last build, which would otherwise fail on the same text.
    settings::removeValue(settings::DataEntryKey, DrummetRightsTextName);

    EXPECT_EQ(ids("CoreTable"), (std::vector<std::string>{"00_1A"}));
    EXPECT_EQ(paths::listDirectory(Assets), (std::vector<std::string>{"00_1A.jpg"}));
    // The bytes are compared because the name alone would not show that the failed run had
    // replaced the picture.
    EXPECT_EQ(paths::readFile(std::string(Assets) + "\\00_1A.jpg"), "first");
    EXPECT_FALSE(paths::exists("C:\\Out\\00__Drummet.mdb.building"));

    // The next good run replaces both.
    BuildDrummetExport(box, "C:\\Out", 0);
    EXPECT_EQ(ids("CoreTable"), (std::vector<std::string>{"00_1A", "00_1B"}));
    EXPECT_EQ(paths::readFile(std::string(Assets) + "\\00_1A.jpg"), "second");
}

}  // namespace
}  // namespace orv::distribution::testing
