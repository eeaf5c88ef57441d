#include "authoring/cad/cataloguefiles.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "authoring/cad/productimage.h"
#include "authoring/core/appstate.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/storedpaths.h"
#include "platform/dao/error.h"
#include "platform/paths/paths.h"
#include "platform/text/codepage.h"
#include "platform/text/collate.h"
#include "platform/ui/prompter.h"

namespace orv::cad {

namespace {

// The files of each folder the walk looks in, listed once per run; names
// are compared without regard to case, as every file look-up here does.
class FolderCache {
public:
    bool fileExists(const std::string& folder, const std::string& name)
    {
        auto [it, added] = folders_.try_emplace(text::toLower(folder));
        if (added) {
            try {
                for (const std::string& f : paths::listDirectory(folder, "*", paths::Files))
                    it->second.insert(text::toLower(f));
            } catch (const std::exception&) {
                // A folder that cannot be listed holds nothing to find.
            }
        }
        return it->second.count(text::toLower(name)) != 0;
    }

private:
    std::unordered_map<std::string, std::unordered_set<std::string>> folders_;
};

std::string textOf(const dao::Value& v)
{
    return v.isNull() ? std::string() : v.toText();
}

std::string local(std::string path)
{
    core::TranslateStoredPath(path, true, false, core::currentStoredPathRoots());
    return path;
}

// The first field of the first row for the item, "" without one (or
// without the table, which not every catalogue has).
std::string itemText(dao::Database& db, const char* select, const char* field, std::int32_t productId,
                     bool tableOptional)
{
    try {
        dao::Recordset rs = db.openRecordset(select, {dao::Value(productId)}, dao::RecordsetType::Snapshot);
        return rs.eof() ? std::string() : textOf(rs.field(field));
    } catch (const dao::Error& e) {
        if (tableOptional && e.number() == dao::errc::TableNotFound)
            return {};
        throw;
    }
}

struct ItemCheck {
    FolderCache& files;
    std::string& out;
    std::string header;      // the item's header lines, ready to write
    bool headerWritten = false;
    std::string lastPath;

    // Builds the path <cat>\<folder>\<name>, remembers it as the last tested
    // one and tells whether it exists.
    bool test(const std::string& cat, const char* folder, const std::string& name)
    {
        const std::string dir = cat + "\\" + folder;
        lastPath = dir + "\\" + name;
        return files.fileExists(dir, name);
    }
    void fail(const std::string& message)
    {
        if (!headerWritten) {
            out += message == "Missing Small Image " ? "\r\n\r\n\r\n\r\n\r\n" : "\r\n\r\n\r\n\r\n";
            out += header;
            headerWritten = true;
        }
        out += message + lastPath + "\r\n";
    }
};

}  // namespace

void CheckCatalogueFiles(CatalogueFileCheckView& view)
{
    const core::CatalogueState& cat = core::appState().CurrentCatalogue;
    dao::Database& db = core::catDb();
    const std::string reportPath = local(cat.CatDrive + ":\\" + cat.CatDir) + "\\error.txt";
    std::string out;
    try {
        paths::writeFileAtomically(reportPath, "");
        FolderCache files;
        dao::Recordset items = db.openRecordset("SELECT ProductID, RangeID, DbName, ShortDescription FROM tblProduct",
                                                dao::RecordsetType::Snapshot);
        for (; !items.eof(); items.moveNext()) {
            const std::int32_t productId = items.field("ProductID").toInt();
            const std::string dbName = textOf(items.field("DbName"));
            const std::string shortDesc = textOf(items.field("ShortDescription"));
            view.Progress(dbName);

            dao::Recordset range = db.openRecordset(
                "SELECT tblSubRange.Description, tblRangeLocation.Path FROM tblSubRange INNER JOIN tblRangeLocation "
                "ON tblSubRange.LocationID = tblRangeLocation.LocationID WHERE tblSubRange.RangeID = ?",
                {items.field("RangeID")}, dao::RecordsetType::Snapshot);
            if (range.eof()) {
                ui::msgBox("Lost Location Record");
                continue;
            }
            const std::string catPath = local(textOf(range.field("Path")));
            const std::string longDesc = itemText(
                db, "SELECT LongDescription FROM tblLongDescription WHERE ProductID = ?", "LongDescription", productId, false);
            const std::string original = itemText(
                db, "SELECT OriginalName FROM tblOriginalDrawing WHERE ProductID = ?", "OriginalName", productId, true);

            ItemCheck check{files, out};
            check.header = textOf(range.field("Description")) + "\r\n" + shortDesc + "\r\n" + longDesc + "\r\n" +
                           original + "\r\n";

            // 1: the drawing, or else inserted parts that make it.
            if (check.test(catPath, "AcadR13", dbName + ".dwg") ||
                !db.openRecordset("SELECT ProductID FROM tblAutodesk WHERE ProductID = ?", {dao::Value(productId)},
                                  dao::RecordsetType::Snapshot)
                     .eof()) {
                SetProductImageFlag(db, productId, 0);
            } else {
                check.fail("Missing Drawing ");
            }
            // 2, 3: the images as JPEG, else GIF, else BMP.
            const struct { const char* folder; std::int16_t flag; const char* message; } images[] = {
                {"small", 2, "Missing Small Image "}, {"Large", 3, "Missing Large Image "}};
            for (const auto& image : images) {
                if (check.test(catPath, image.folder, dbName + ".jpg") ||
                    check.test(catPath, image.folder, dbName + ".gif") ||
                    check.test(catPath, image.folder, dbName + ".bmp"))
                    SetProductImageFlag(db, productId, image.flag);
                else
                    check.fail(image.message);
            }
            // 4-6: the optional files.
            if (view.CheckR12() && !check.test(catPath, "AcadR12", dbName + ".dwg"))
                check.fail("Missing R12 Drawing ");
            if (view.CheckSlides() && !check.test(catPath, "AcadSld", dbName + ".sld"))
                check.fail("Missing Slide ");
            if (view.CheckDxf() && !check.test(catPath, "Dxf", dbName + ".dxf"))
                check.fail("Missing Dxf File ");
            // 7, 8: descriptions still holding their placeholder.
            if (shortDesc.rfind("**", 0) == 0)
                check.fail("Missing short Description ");
            if (longDesc.rfind("**", 0) == 0)
                check.fail("Missing Long Description ");
        }
        paths::writeFileAtomically(reportPath, text::toCp1252(out));
    } catch (const std::exception& e) {
        const core::ErrorInfo info = core::errorInfoOf(e);
        ui::msgBox("Check Files Exist " + info.description + " " + std::to_string(info.number));
        try {
            paths::writeFileAtomically(reportPath, text::toCp1252(out));
        } catch (const std::exception&) {
        }
    }
}

}  // namespace orv::cad
