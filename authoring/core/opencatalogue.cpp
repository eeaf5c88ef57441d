#include "authoring/core/opencatalogue.h"

#include <optional>
#include <string>

#include "authoring/core/appstate.h"
#include "authoring/core/cataloguelent.h"
#include "authoring/core/storedpaths.h"
#include "platform/ui/prompter.h"

namespace orv::core {

namespace {

struct CatalogueRow {
    std::int32_t manufacturerId = 0;
    std::string name;
    std::string ident;
    std::string directory;  // stored path
    std::string dbName;
};

std::string textOrEmpty(const dao::Recordset& row, std::string_view field)
{
    const dao::Value v = row.field(field);
    return v.isNull() ? std::string() : v.toText();
}

// The row's values; nothing when the id, the folder or the database name is
// missing.
std::optional<CatalogueRow> readRow(const dao::Recordset& row)
{
    try {
        CatalogueRow r;
        const dao::Value id = row.field("ManufacturerID");
        const dao::Value directory = row.field("Directory");
        const dao::Value dbName = row.field("DbName");
        if (id.isNull() || directory.isNull() || dbName.isNull())
            return std::nullopt;
        r.manufacturerId = id.toInt();
        r.directory = directory.toText();
        r.dbName = dbName.toText();
        r.name = textOrEmpty(row, "CatalogueName");
        r.ident = textOrEmpty(row, "Ident");
        if (r.directory.empty() || r.dbName.empty())
            return std::nullopt;
        return r;
    } catch (const dao::Error&) {
        return std::nullopt;
    }
}

std::string onDrive(const std::string& drive, const std::string& folder, const std::string& name)
{
    return folder.empty() ? drive + ":\\" + name : drive + ":\\" + folder + "\\" + name;
}

// Copies the row into CurrentCatalogue (steps that never fail).
void takeRow(const CatalogueRow& r)
{
    CatalogueState& c = appState().CurrentCatalogue;
    c.CatManufacturerID = r.manufacturerId;
    c.CatName = r.name;
    c.CatIdent = r.ident;
    std::string local = r.directory;
    TranslateStoredPath(local, true, false, currentStoredPathRoots());
    c.CatDrive = local.substr(0, 1);
    c.CatDir = local.size() > 3 ? local.substr(3) : std::string();
    c.CatDbName = r.dbName;
    c.CatDbFullPath = onDrive(c.CatDrive, c.CatDir, c.CatDbName);
    c.CatMapsPath = onDrive(c.CatDrive, c.CatDir, "maps");
}

// The folder of a chosen file: everything before its last separator.
std::string folderOf(const std::string& path)
{
    const std::size_t k = path.find_last_of("\\/");
    return k == std::string::npos ? std::string() : path.substr(0, k);
}

// Asks the author to find a lost database and stores its folder in the row.
// True when a folder was stored (the open is then tried again).
bool findLostDatabase(dao::Recordset& row)
{
    const CatalogueState& c = appState().CurrentCatalogue;
    try {
        ui::FileRequest request;
        request.kind = ui::FileDialogKind::Open;
        request.fileName.clear();
        request.filter = "Lost Database (" + c.CatDbName + ")| " + c.CatDbName;
        const ui::FileResult chosen = ui::fileDialog(request);
        if (chosen.fullPath.empty())
            return false;
        std::string folder = folderOf(chosen.fullPath);
        if (folder.empty())
            return false;
        TranslateStoredPath(folder, false, true, currentStoredPathRoots());
        row.edit();
        row.setField("Directory", folder);
        row.update();
        return true;
    } catch (const std::exception&) {
        // A cancelled dialog, a refused row or any other failure.
        if (row.isOpen() && row.editMode() != dao::EditMode::None)
            row.cancelUpdate();
        return false;
    }
}

void offerToDeleteRow(dao::Recordset& row)
{
    const CatalogueState& c = appState().CurrentCatalogue;
    const ui::Answer answer = ui::msgBox("Delete " + c.CatDbName + " from catalogue",
                                         ui::mb::YesNo | ui::mb::Critical | ui::mb::DefaultButton2, "Lost database");
    if (answer != ui::Answer::Yes)
        return;
    try {
        row.deleteRecord();
    } catch (const dao::Error& e) {
        ui::msgBox(std::to_string(e.number()) + " " + e.description(), ui::mb::OKOnly);
    }
}

constexpr int MaxCategoryDepth = 64;  // far beyond the seven levels of a sound tree

bool rangeInPubSet(dao::Database& db, std::int32_t rangeId, std::int32_t pubSetId, int depth)
{
    {
        dao::Recordset excluded = db.openRecordset("SELECT * FROM tblRangeXPubset WHERE RangeID = ? AND PubSetId = ?",
                                                   {dao::Value(rangeId), dao::Value(pubSetId)},
                                                   dao::RecordsetType::Snapshot);
        if (excluded.eof())
            return true;
    }
    if (depth >= MaxCategoryDepth)
        return false;  // a category that is its own ancestor
    dao::Recordset children = db.openRecordset("SELECT * FROM tblSubRange WHERE ParentID = ?", {dao::Value(rangeId)},
                                               dao::RecordsetType::Snapshot);
    for (; !children.eof(); children.moveNext()) {
        if (rangeInPubSet(db, children.field("RangeID").toInt(), pubSetId, depth + 1))
            return true;
    }
    return false;
}

}  // namespace

bool OpenCatalogue(dao::Recordset& row)
{
    // Its boxes and dialogs give the event loop turns while no catalogue,
    // or the one left, is open.
    const CatalogueLent lent("catalogue switch");
    Globals& g = globals();
    CatalogueState& c = appState().CurrentCatalogue;
    for (;;) {
        const std::optional<CatalogueRow> r = readRow(row);
        if (!r)
            return false;
        takeRow(*r);

        CloseCadCursors();
        if (g.CatDbOpen) {
            // One attempt: a handle that will not close is given up.
            try {
                c.CatDb.close();
            } catch (const std::exception&) {
            }
            c.CatDb = dao::Database();
            g.CatDbOpen = false;
        }

        try {
            c.CatDb = dao::Database::open(c.CatDbFullPath, false, false, dao::defaultConnect());
            g.CatDbOpen = true;
            return true;
        } catch (const dao::Error& e) {
            if (e.number() == dao::errc::InUseExclusively) {
                ui::msgBox("Another user has exclusive use of the database.\r\nTry again later.", ui::mb::Critical,
                           "Opendatabase");
                return false;
            }
            // The file is there and the engine did not open it as it was (a
            // dead writer's journal set aside, or played once the file was
            // kept beside it; no permission): its words name what it found
            // and the files, and the author opens the catalogue again.
            if (e.number() == dao::errc::CannotOpenFile) {
                ui::msgBox(std::to_string(e.number()) + " " + e.description(), ui::mb::Critical,
                           "Opening A database");
                return false;
            }
        }

        const ui::Answer find = ui::msgBox("Could not open the catalogue database " + c.CatDbFullPath + "\r\nFind It Now",
                                           ui::mb::YesNo | ui::mb::Critical, "Opening A database");
        if (find != ui::Answer::Yes) {
            offerToDeleteRow(row);
            return false;
        }
        if (!findLostDatabase(row))
            return false;
    }
}

bool IsRangeInPubSet(std::int32_t RangeID, std::int32_t PubSetId)
{
    return rangeInPubSet(appState().CurrentCatalogue.CatDb, RangeID, PubSetId, 0);
}

}  // namespace orv::core
