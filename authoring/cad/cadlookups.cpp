/*
 * Reads the open catalogue database for the CAD link and leaves the settings it finds in shared
 * application state (CurrentItem, CurrentRange, cadLink) for later CAD steps. The category render
 * lookups share one walk up the category tree; an item's own row is tried first, and without one
 * the category's value is looked up and copied into the item's fields. The drawing lookups join a
 * stored directory with fixed folder names and translate the result into a local path.
 * SetUpModelDrawing and ResetItemInserts work on the current item, so LoadCadProduct, which fills
 * that state, has to come before them.
 */
#include "authoring/cad/cadlookups.h"

#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "authoring/categories/currentrange.h"
#include "authoring/core/appstate.h"
#include "authoring/core/storedpaths.h"
#include "authoring/schema/tables.h"
#include "platform/ui/prompter.h"

namespace orv::cad {

namespace {

// The deepest climb: a category and the six levels above it, then the
// catalogue-wide row.
constexpr int MaxClimb = 7;

dao::Value id(std::int32_t v) { return dao::Value(v); }

// Narrows without a range check, so the column has to hold values from -32768 to 32767.
std::int16_t asShort(const dao::Value& v) { return static_cast<std::int16_t>(v.toInt()); }

// Climbs from RangeID to the first category with a settings row and hands
// the row to `take`. False when it fell back to the defaults (after the
// message for a lost category).
bool climb(dao::Database& db, std::string_view table, std::int32_t RangeID, const char* title,
           const std::function<void(dao::Recordset&)>& take)
{
    // The table name is joined into the text because a query parameter can stand only for a value.
    // The callers pass fixed names; the RangeID goes in as a parameter.
    const std::string query = "SELECT * FROM " + std::string(table) + " WHERE RangeID = ?";
    std::set<std::int32_t> passed;
    std::int32_t r = RangeID;
    for (;;) {
        dao::Recordset row = db.openRecordset(query, {id(r)}, dao::RecordsetType::Snapshot);
        if (!row.eof()) {
            take(row);
            return true;
        }
        // RangeID 0 has no parent, so a climb that finds no row here ends without a message. The
        // test comes after the row lookup; placed before it, the catalogue-wide row would never be
        // used.
        if (r == 0)
            return false;
        passed.insert(r);
        dao::Recordset range =
            db.openRecordset("SELECT ParentID FROM tblSubRange WHERE RangeID = ?", {id(r)}, dao::RecordsetType::Snapshot);
        // passed already includes the category just tried. Seven categories without a row may be
        // followed by parent 0, but an eighth one other than 0 brings the count to 8 and ends the
        // climb, after its own row has been tried.
        const bool lost = range.eof() || static_cast<int>(passed.size()) > MaxClimb;
        const std::int32_t parent = lost ? 0 : range.field("ParentID").toInt();
        // Catches a chain that runs in a circle: with 5 below 8 and 8 below 5, passed is {5, 8}
        // when 5 comes up again, and without this test the climb would go round until the level
        // limit stopped it.
        if (lost || passed.count(parent) != 0) {
            ui::msgBox("Lost Category Record", ui::mb::Exclamation, title);
            return false;
        }
        r = parent;
    }
}

// Runs `step`; when a table is missing creates the missing ones of the pair
// and runs it once more.
void withTablesMadeOnFirstUse(dao::Database& db, schema::Table first, schema::Table second,
                              const std::function<void()>& step)
{
    // The step can run twice, so it must be harmless to repeat. The steps given here only read
    // tables and assign fields.
    try {
        step();
        return;
    } catch (const dao::Error& e) {
        if (e.number() != dao::errc::TableNotFound)
            throw;
    }
    // Each table is checked on its own, because creating one that already exists would fail. If
    // the missing table is neither of the two, nothing is created and the second run throws the
    // same error to the caller.
    for (const schema::Table t : {first, second}) {
        if (!db.tableDef(schema::tableName(t)))
            db.execute(schema::createText(t));
    }
    step();
}

void reportDescriptionAndNumber(const dao::Error& e)
{
    ui::msgBox(e.description() + " " + std::to_string(e.number()));
}

// The stored path of a category's directory, or nothing when the category
// or its directory row is missing.
std::optional<std::string> rangeStoredPath(dao::Database& db, std::int32_t RangeID)
{
    // The inner join yields no row when either the category or its location is missing, so one eof
    // test covers both cases. The path comes back as stored, not yet translated.
    dao::Recordset rs = db.openRecordset(
        "SELECT tblRangeLocation.Path FROM tblRangeLocation INNER JOIN tblSubRange "
        "ON tblRangeLocation.LocationID = tblSubRange.LocationID WHERE tblSubRange.RangeID = ?",
        {id(RangeID)}, dao::RecordsetType::Snapshot);
    if (rs.eof())
        return std::nullopt;
    return rs.field("Path").toText();
}

// Takes its argument by value because the translation changes the string in place; the caller's
// stored path stays as it was.
std::string localPath(std::string path)
{
    core::TranslateStoredPath(path, true, false, core::currentStoredPathRoots());
    return path;
}

}  // namespace

void GetRangeViewPoint(std::int32_t RangeID)
{
    core::ItemState& item = core::appState().CurrentItem;
    try {
        // No table is created on first use here, unlike in the image size and zoom lookups: a
        // missing tblRangeViewPoint ends in the message below, and the fields keep what they held.
        const bool found = climb(core::catDb(), "tblRangeViewPoint", RangeID, "Get Range ViewPoint",
                                 [&](dao::Recordset& row) {
                                     item.RangeVpX = row.field("vpx").toDouble();
                                     item.RangeVpY = row.field("vpy").toDouble();
                                     item.RangeVpZ = row.field("vpz").toDouble();
                                 });
        if (!found) {
            item.RangeVpX = -3;
            item.RangeVpY = -2;
            item.RangeVpZ = 2;
        }
    } catch (const dao::Error& e) {
        ui::msgBox(e.description());
    }
}

void GetRangeImageSizes(std::int32_t RangeID)
{
    core::ItemState& item = core::appState().CurrentItem;
    try {
        // The whole climb is the repeatable step. After a table has just been created it is empty,
        // so the second run climbs to the top and ends with the defaults.
        withTablesMadeOnFirstUse(core::catDb(), schema::Table::tblRangeImgSize, schema::Table::tblProductImgSize, [&] {
            const bool found = climb(core::catDb(), "tblRangeImgSize", RangeID, "Get Category ImageSizes",
                                     [&](dao::Recordset& row) {
                                         item.RenderSmallX = asShort(row.field("Ssx"));
                                         item.RenderSmallY = asShort(row.field("Ssy"));
                                         item.RenderLargeX = asShort(row.field("Lsx"));
                                         item.RenderLargeY = asShort(row.field("Lsy"));
                                         item.RenderBgColour = asShort(row.field("Bgc"));
                                     });
            if (!found) {
                item.RenderSmallX = 100;
                item.RenderSmallY = 100;
                item.RenderLargeX = 425;
                item.RenderLargeY = 425;
                item.RenderBgColour = 1;
            }
        });
    } catch (const dao::Error& e) {
        reportDescriptionAndNumber(e);
    }
}

void GetRangeZoom(std::int32_t RangeID)
{
    core::ItemState& item = core::appState().CurrentItem;
    try {
        withTablesMadeOnFirstUse(core::catDb(), schema::Table::tblRangeZoom, schema::Table::tblProductZoom, [&] {
            const bool found = climb(core::catDb(), "tblRangeZoom", RangeID, "Get Category Zoom",
                                     [&](dao::Recordset& row) { item.RangeZoom = row.field("zf").toDouble(); });
            if (!found)
                item.RangeZoom = 0.88;
        });
    } catch (const dao::Error& e) {
        reportDescriptionAndNumber(e);
    }
}

void GetProductViewPoint(std::int32_t ProductID, std::int32_t RangeID)
{
    core::ItemState& item = core::appState().CurrentItem;
    dao::Recordset rs = core::catDb().openRecordset("SELECT * FROM tblProductViewPoint WHERE ProductID = ?",
                                                    {id(ProductID)}, dao::RecordsetType::Snapshot);
    if (!rs.eof()) {
        item.ItemVpX = rs.field("vpx").toDouble();
        item.ItemVpY = rs.field("vpy").toDouble();
        item.ItemVpZ = rs.field("vpz").toDouble();
        return;
    }
    // The fallback also overwrites the category fields RangeVpX to RangeVpZ, which are then
    // copied. An item with its own row leaves them untouched.
    GetRangeViewPoint(RangeID);
    item.ItemVpX = item.RangeVpX;
    item.ItemVpY = item.RangeVpY;
    item.ItemVpZ = item.RangeVpZ;
}

void GetProductZoom(std::int32_t ProductID, std::int32_t RangeID)
{
    core::ItemState& item = core::appState().CurrentItem;
    dao::Recordset rs = core::catDb().openRecordset("SELECT zf FROM tblProductZoom WHERE ProductID = ?",
                                                    {id(ProductID)}, dao::RecordsetType::Snapshot);
    if (!rs.eof()) {
        item.ItemZoom = rs.field("zf").toDouble();
        return;
    }
    // As with the view point, falling back changes RangeZoom as well as ItemZoom.
    GetRangeZoom(RangeID);
    item.ItemZoom = item.RangeZoom;
}

void LoadCadProduct(std::int32_t ProductID)
{
    dao::Database& db = core::catDb();
    dao::Recordset rs = db.openRecordset("SELECT ProductID, DbName, RangeID FROM tblProduct WHERE ProductID = ?",
                                         {id(ProductID)}, dao::RecordsetType::Snapshot);
    if (rs.eof()) {
        ui::msgBox("Data Base ERROR Couldn't Read item record");
        return;
    }
    core::ItemState& item = core::appState().CurrentItem;
    categories::CurrentRangeState& range = categories::CurrentRange();
    item.ItemProductID = rs.field("ProductID").toInt();
    item.ItemDbName = rs.field("DbName").toText();
    range.CurrentRangeID = rs.field("RangeID").toInt();
    std::optional<std::string> dir = rangeStoredPath(db, range.CurrentRangeID);
    if (!dir) {
        ui::msgBox("Data Base ERROR Couldn't Read category info");
        return;
    }
    // Kept in translated form, so code that builds on CurrentRangePath, such as SetUpModelDrawing,
    // must not translate it again.
    range.CurrentRangePath = localPath(*dir);
}

std::string CompDrawingPath(std::string_view FileName, std::optional<std::int32_t> RangeID,
                            const std::function<std::optional<std::string>(std::int32_t)>& categoryDirectory)
{
    std::string path;
    if (RangeID) {
        // A category without its directory row is a database failure of
        // the caller's.
        std::optional<std::string> dir = categoryDirectory(*RangeID);
        if (!dir)
            throw dao::Error(dao::errc::NoCurrentRecord, "No current record.");
        // The path is put together in stored form and translated once as a whole at the end. For a
        // directory C:\CAT\A and the file x.dwg this gives C:\CAT\A\AcadR13\Cmpnts\x.dwg before
        // translation.
        path = *dir + "\\AcadR13\\Cmpnts\\" + std::string(FileName);
    } else {
        const core::CatalogueState& cat = core::appState().CurrentCatalogue;
        path = cat.CatDrive + ":\\" + cat.CatDir + "\\AcadR13\\" + std::string(FileName);
    }
    return localPath(path);
}

std::optional<std::string> CategoryStoredPath(dao::Database& db, std::int32_t RangeID)
{
    return rangeStoredPath(db, RangeID);
}

std::string GetCompDrawingPath(std::string_view FileName, bool clearMap)
{
    dao::Database& db = core::catDb();
    // Opened without the Snapshot type, because clearMap edits this same row further down.
    dao::Recordset rs = db.openRecordset("SELECT * FROM tblCompDrawings WHERE File = ?", {dao::Value(FileName)});
    if (rs.eof()) {
        ui::msgBox("Lost the file for Component " + std::string(FileName));
        return "";
    }
    const std::string path = CompDrawingPath(
        FileName, rs.field("RangeFl").toInt() == 0 ? std::optional<std::int32_t>(rs.field("RangeID").toInt()) : std::nullopt,
        [&db](std::int32_t RangeID) { return rangeStoredPath(db, RangeID); });
    // The flag is cleared only once the path is known. If the category has no directory,
    // CompDrawingPath throws and MapFlg keeps its value.
    if (clearMap) {
        rs.edit();
        rs.setField("MapFlg", 0);
        rs.update();
    }
    return path;
}

void SetUpModelDrawing(std::string_view DbName)
{
    core::CadLinkState& link = core::cadLink();
    // With CurrentRangePath C:\CAT\A and DbName ab the file is C:\CAT\A\AcadR13\abz.dwg.
    link.CadDrawingFile = categories::CurrentRange().CurrentRangePath + "\\AcadR13\\" + std::string(DbName) + "z.dwg";
    core::appState().CurrentItem.CadModelState = 0;
    // The recordset stays open in the link state after this call, and it belongs to whichever item
    // was current at this moment; a later change of ItemProductID does not move it.
    link.CadInsertRs = core::catDb().openRecordset("SELECT * FROM tblAutodesk WHERE ProductID = ?",
                                                   {id(core::appState().CurrentItem.ItemProductID)});
}

void ResetItemInserts()
{
    dao::Database& db = core::catDb();
    const core::ItemState& item = core::appState().CurrentItem;
    dao::Recordset counter = db.openRecordset("SELECT * FROM tblParams WHERE Parameter = ?",
                                              {dao::Value(item.ItemDbName)});
    // The counter row is keyed by the item's DbName, while the rows deleted below are keyed by
    // ProductID. An item without a counter row is passed over and none is created.
    if (!counter.eof()) {
        counter.edit();
        counter.setField("IntVal", 1);
        counter.update();
    }
    for (const char* table : {"tblAutodesk", "tblInsertedProducts"}) {
        dao::Recordset rs =
            db.openRecordset("SELECT * FROM " + std::string(table) + " WHERE ProductID = ?", {id(item.ItemProductID)});
        while (!rs.eof()) {
            // In DAO a deleted record stays the current one until the next move, so moveNext is
            // needed after each deletion.
            rs.deleteRecord();
            rs.moveNext();
        }
    }
}

}  // namespace orv::cad

namespace orv::cad {

// Does the same lookup and translation as LoadCadProduct, but shows no message and changes no
// state, so it suits categories other than the current one.
std::optional<std::string> RangeLocalPath(std::int32_t RangeID)
{
    std::optional<std::string> dir = rangeStoredPath(core::catDb(), RangeID);
    if (!dir)
        return std::nullopt;
    return localPath(*dir);
}

}  // namespace orv::cad
