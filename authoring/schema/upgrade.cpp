/*
 * Walks a fixed table of steps that bring a database to the current layout. UpgradeDatabase packs
 * the database and the catalogue path into one UpgradeRun and passes the step numbers in table
 * order to runUpgradeStep, which either calls the step's own procedure or hands its probe and
 * table to createIfMissing. That function decides from the error probeSource returns whether to
 * create the table, add indexes or show a message. Nothing here records which steps have run, so a
 * second upgrade walks the whole table again and relies on the probes to find the work already
 * done.
 */
#include "authoring/schema/upgrade.h"

#include <array>
#include <stdexcept>
#include <string>

#include "authoring/schema/addedcolumns.h"
#include "authoring/schema/componentkeywords.h"
#include "authoring/schema/documentscheme.h"
#include "authoring/schema/fixedrows.h"
#include "authoring/schema/keywordseed.h"
#include "authoring/schema/rebuilds.h"
#include "platform/ui/prompter.h"

namespace orv::schema {

namespace {

using T = Table;

// The steps with their own procedure.
void step12(UpgradeRun& run) { RebuildPointToPoint(run.db); }
void step21(UpgradeRun& run) { AddComponentFileNameColumn(run.db); }
void step22(UpgradeRun& run) { MoveComponentKeywordsToTop(run.db); }
void step34(UpgradeRun& run) { SeedSystemKeywords(run.db); }
void step40(UpgradeRun& run) { CheckDocumentTable(run.db); }
void step46(UpgradeRun& run) { MovePriceUnits(run.db); }
void step48(UpgradeRun& run) { RebuildMemo(run.db); }
// Of these wrappers only this one passes on the catalogue path; the others work from the database
// alone.
void step49(UpgradeRun& run) { ResetOldDocumentScheme(run.db, run.catPath); }
void step51(UpgradeRun& run) { AddDocTypeColumns(run.db); }

// The order matters: step 40 drops tblDocument.DocType before step 51 gives
// the link tables their own; step 46 moves the old pricing units before
// step 47 would create tblUnitsForPriceing empty; step 49 needs the document
// tables of steps 40 to 43.
constexpr std::array<UpgradeStep, 53> kSteps{{
    {1, "tblAutodesk", T::tblAutodesk},
    {2, "tblCompDrawings", T::tblCompDrawings},
    {3, "SELECT * FROM tblInsertedProducts", T::tblInsertedProducts},
    {4, "SELECT * FROM tblLineMirror", T::tblLineMirror},
    {5, "SELECT * FROM tblLineNames", T::tblLineNames},
    {6, "SELECT * FROM tblModelLines", T::tblModelLines},
    {7, "SELECT * FROM tblModelOrient", T::tblModelOrient},
    {8, "SELECT * FROM tblModelPoints", T::tblModelPoints},
    {9, "SELECT * FROM tblOrientNames", T::tblOrientNames},
    {10, "SELECT * FROM tblPointMirror", T::tblPointMirror},
    {11, "SELECT * FROM tblPointNames", T::tblPointNames},
    {12, "", std::nullopt, step12},
    {13, "SELECT * FROM tblPorLToOrient", T::tblPorLToOrient},
    {14, "SELECT * FROM tblProdImage", T::tblProdImage},
    {15, "SELECT * FROM tblProductAsComponent", T::tblProductAsComponent},
    {16, "SELECT * FROM tblProductViewPoint", T::tblProductViewPoint},
    {17, "SELECT * FROM tblProductZoom", T::tblProductZoom},
    {18, "SELECT * FROM tblRangeViewPoint", T::tblRangeViewPoint},
    {19, "SELECT * FROM tblRangeZoom", T::tblRangeZoom},
    {20, "tbl3D_Product_Location", T::tbl3D_Product_Location},
    {21, "", std::nullopt, step21},
    {22, "", std::nullopt, step22},
    {23, "SELECT * FROM tblSetOfKinds", T::tblSetOfKinds},
    {24, "tblRangePrice", T::tblRangePrice},
    {25, "tblRangeSize", T::tblRangeSize},
    {26, "tblRangeDates", T::tblRangeDates},
    {27, "tblComponentKeywords", T::tblComponentKeywords},
    {28, "SELECT * FROM tblKeyword", T::tblKeyword},
    {29, "SELECT * FROM tblKeywordDescribes", T::tblKeywordDescribes},
    {30, "SELECT * FROM tblKeywordRange", T::tblKeywordRange},
    {31, "SELECT * FROM tblMaterialKwds", T::tblMaterialKwds},
    {32, "SELECT * FROM TblProdCompStyle", T::TblProdCompStyle},
    {33, "SELECT * FROM TblRangeCompStyle", T::TblRangeCompStyle},
    {34, "", std::nullopt, step34},
    {35, "tblProductStyleLink", T::tblProductStyleLink},
    {36, "SELECT * FROM tblRangeDownloads", T::tblRangeDownloads},
    {37, "SELECT * FROM tblProductDownloads", T::tblProductDownloads},
    {38, "SELECT * FROM tblDownloadFiles", T::tblDownloadFiles},
    {39, "SELECT * FROM tblMovieFile", T::tblMovieFile},
    {40, "", std::nullopt, step40},
    {41, "SELECT * FROM tblRangeDocs", T::tblRangeDocs},
    {42, "SELECT * FROM tblManuDocs", T::tblManuDocs},
    {43, "SELECT * FROM tblDocumentRef", T::tblDocumentRef},
    {44, "tblManuDownloads", T::tblManuDownloads},
    {45, "tblProductDates", T::tblProductDates},
    {46, "", std::nullopt, step46},
    {47, "SELECT * FROM tblUnitsForPriceing", T::tblUnitsForPriceing},
    {48, "", std::nullopt, step48},
    {49, "", std::nullopt, step49},
    {50, "SELECT * FROM tblPoductPrice", T::tblPoductPrice},
    {51, "", std::nullopt, step51},
    {52, "tblProductCopyright", T::tblProductCopyright},
    {53, "tblRangeCopyright", T::tblRangeCopyright},
}};

// Evaluated at compile time. runUpgradeStep finds a step by position, so the entry at index 0 must
// carry number 1 and the entry at index 52 number 53.
constexpr bool stepsNumberedInOrder()
{
    for (std::size_t i = 0; i < kSteps.size(); ++i) {
        if (kSteps[i].number != static_cast<int>(i) + 1)
            return false;
        // every step either creates a table or has a procedure, never both
        if (kSteps[i].creates.has_value() == (kSteps[i].procedure != nullptr))
            return false;
    }
    return true;
}
// Stops the build when a step is misplaced or is of neither or both kinds. A row missing from the
// end of kSteps is caught too: the array fills the gap with a default step whose number is 0.
static_assert(stepsNumberedInOrder());

}  // namespace

std::span<const UpgradeStep> upgradeSteps()
{
    return kSteps;
}

// Opening is the whole test: no row is read, so an empty table counts as present. The close stands
// inside the try, so a database error there is returned as well.
std::optional<dao::Error> probeSource(dao::Database& db, std::string_view source, dao::RecordsetType type)
{
    try {
        dao::Recordset rs = db.openRecordset(source, type);
        rs.close();
        return std::nullopt;
    } catch (const dao::Error& e) {
        return e;
    }
}

void reportStepError(const dao::Error& error)
{
    ui::msgBox(std::to_string(error.number()) + " " + error.description(), ui::mb::OKOnly);
}

// The probe has three outcomes: it opens, and only missing indexes are added; it meets a missing
// table, and the table is created; it fails otherwise, and the error is shown with the database
// left alone. Both repairs run outside probeSource's try, so their errors reach the caller.
void createIfMissing(dao::Database& db, std::string_view probe, Table table)
{
    const std::optional<dao::Error> failure = probeSource(db, probe);
    if (!failure) {
        addMissingIndexes(db, table);
        return;
    }
    // Only this error proves that the table is absent. After any other failure the table may well
    // exist, so creating it would be wrong.
    if (failure->number() != dao::errc::TableNotFound) {
        reportStepError(*failure);
        return;
    }
    createTable(db, table);
}

void runUpgradeStep(UpgradeRun& run, int number)
{
    // Must come before the index is computed: number 0 would give -1, which the cast to
    // std::size_t turns into a huge index.
    if (number < 1 || number > static_cast<int>(kSteps.size()))
        throw std::out_of_range("no upgrade step " + std::to_string(number));
    const UpgradeStep& step = kSteps[static_cast<std::size_t>(number - 1)];
    // The static_assert above guarantees that a step without a procedure names a table, which
    // makes dereferencing creates in the other branch valid.
    if (step.procedure)
        step.procedure(run);
    else
        createIfMissing(run.db, step.probe, *step.creates);
}

void UpgradeDatabase(dao::Database& db, std::string_view catPath)
{
    // The run holds a reference to db but its own copy of the path, so the caller's text need not
    // be a std::string.
    UpgradeRun run{db, std::string(catPath)};
    for (const UpgradeStep& step : kSteps)
        runUpgradeStep(run, step.number);
}

}  // namespace orv::schema
