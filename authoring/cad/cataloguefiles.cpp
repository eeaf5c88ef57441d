#include "authoring/cad/cataloguefiles.h"

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "authoring/base/fieldvalues.h"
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

std::string local(std::string path)
{
    core::TranslateStoredPath(path, true, false, core::currentStoredPathRoots());
    return path;
}

// A text of each item from one table, read in one pass ("" for an item
// without a row; none at all without the table, which not every catalogue
// has).
std::unordered_map<std::int32_t, std::string> itemTexts(dao::Database& db, const char* select, const char* field,
                                                        bool tableOptional)
{
    std::unordered_map<std::int32_t, std::string> out;
    try {
        dao::Recordset rs = db.openRecordset(select, dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            out.try_emplace(rs.field("ProductID").toInt(), core::textOf(rs, field));
    } catch (const dao::Error& e) {
        if (!(tableOptional && e.number() == dao::errc::TableNotFound))
            throw;
    }
    return out;
}

std::string lookup(const std::unordered_map<std::int32_t, std::string>& texts, std::int32_t productId)
{
    const auto it = texts.find(productId);
    return it == texts.end() ? std::string() : it->second;
}

// The image marks as stored, so that a mark already set is not written
// again: a walk over an unchanged catalogue writes nothing. The marks are
// kept here and written by write(), in one short transaction: the walk
// waits on the author's boxes and must not hold the writer lock meanwhile.
class Marks {
public:
    explicit Marks(dao::Database& db) : db_(db)
    {
        try {
            dao::Recordset rs = db.openRecordset("tblProdImage", dao::RecordsetType::Snapshot);
            for (; !rs.eof(); rs.moveNext())
                rows_[rs.field("ProductID").toInt()] = {rs.field("Mapped").toInt(), rs.field("Smallimg").toInt(),
                                                         rs.field("Largeimg").toInt(), rs.field("Incomplete").toInt()};
        } catch (const dao::Error& e) {
            if (e.number() != dao::errc::TableNotFound)
                throw;
        }
    }
    // SetProductImageFlag with 0 (all marks cleared), 2 (small) or 3 (large),
    // held until write().
    void set(std::int32_t productId, std::int16_t which)
    {
        const auto it = rows_.find(productId);
        std::array<int, 4> want = it == rows_.end() ? std::array<int, 4>{0, 0, 0, 0} : it->second;
        if (which == 0)
            want = {0, 0, 0, 0};
        else
            want[static_cast<std::size_t>(which - 1)] = 1;
        if (it != rows_.end() && it->second == want)
            return;
        pending_.emplace_back(productId, which);
        rows_[productId] = want;
    }
    // Writes the marks set since the last call, in the order they were set.
    // A failure keeps the marks written before it.
    void write()
    {
        const std::vector<std::pair<std::int32_t, std::int16_t>> pending = std::move(pending_);
        pending_.clear();
        if (pending.empty())
            return;
        dao::Transaction written(db_);
        try {
            for (const auto& [productId, which] : pending)
                SetProductImageFlag(db_, productId, which);
        } catch (const std::exception&) {
            written.commit();
            throw;
        }
        written.commit();
    }

private:
    dao::Database& db_;
    std::unordered_map<std::int32_t, std::array<int, 4>> rows_;  // Mapped, Smallimg, Largeimg, Incomplete
    std::vector<std::pair<std::int32_t, std::int16_t>> pending_;
};

struct CategoryRow {
    std::string Description;
    std::string path;  // local
};

struct ItemCheck {
    FolderCache& files;
    std::string& out;
    std::string header = {};  // the item's header lines, ready to write
    bool headerWritten = false;
    std::string lastPath = {};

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
    std::optional<Marks> marks;
    try {
        paths::writeFileAtomically(reportPath, "");
        FolderCache files;
        const auto longDescs = itemTexts(db, "SELECT ProductID, LongDescription FROM tblLongDescription",
                                         "LongDescription", false);
        const auto originals =
            itemTexts(db, "SELECT ProductID, OriginalName FROM tblOriginalDrawing", "OriginalName", true);
        std::unordered_set<std::int32_t> withInserts;
        {
            dao::Recordset rs = db.openRecordset("SELECT ProductID FROM tblAutodesk", dao::RecordsetType::Snapshot);
            for (; !rs.eof(); rs.moveNext())
                withInserts.insert(rs.field("ProductID").toInt());
        }
        marks.emplace(db);
        std::unordered_map<std::int32_t, std::optional<CategoryRow>> categories;
        dao::Recordset items = db.openRecordset("SELECT ProductID, RangeID, DbName, ShortDescription FROM tblProduct",
                                                dao::RecordsetType::Snapshot);
        for (; !items.eof(); items.moveNext()) {
            const std::int32_t productId = items.field("ProductID").toInt();
            const std::int32_t rangeId = items.field("RangeID").toInt();
            const std::string dbName = core::textOf(items, "DbName");
            const std::string shortDesc = core::textOf(items, "ShortDescription");
            view.Progress(dbName);

            auto [known, added] = categories.try_emplace(rangeId);
            if (added) {
                dao::Recordset range = db.openRecordset(
                    "SELECT tblSubRange.Description, tblRangeLocation.Path FROM tblSubRange INNER JOIN "
                    "tblRangeLocation ON tblSubRange.LocationID = tblRangeLocation.LocationID "
                    "WHERE tblSubRange.RangeID = ?",
                    {dao::Value(rangeId)}, dao::RecordsetType::Snapshot);
                if (!range.eof())
                    known->second = CategoryRow{core::textOf(range, "Description"), local(core::textOf(range, "Path"))};
            }
            if (!known->second) {
                ui::msgBox("Lost Location Record");
                continue;
            }
            const std::string& catPath = known->second->path;
            const std::string longDesc = lookup(longDescs, productId);

            ItemCheck check{files, out};
            check.header = known->second->Description + "\r\n" + shortDesc + "\r\n" + longDesc + "\r\n" +
                           lookup(originals, productId) + "\r\n";

            // 1: the drawing, or else inserted parts that make it.
            if (check.test(catPath, "AcadR13", dbName + ".dwg") || withInserts.count(productId) != 0)
                marks->set(productId, 0);
            else
                check.fail("Missing Drawing ");
            // 2, 3: the images as JPEG, else GIF, else BMP.
            const struct { const char* folder; std::int16_t flag; const char* message; } images[] = {
                {"small", 2, "Missing Small Image "}, {"Large", 3, "Missing Large Image "}};
            for (const auto& image : images) {
                if (check.test(catPath, image.folder, dbName + ".jpg") ||
                    check.test(catPath, image.folder, dbName + ".gif") ||
                    check.test(catPath, image.folder, dbName + ".bmp"))
                    marks->set(productId, image.flag);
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
        items.close();
        marks->write();
        paths::writeFileAtomically(reportPath, text::toCp1252(out));
    } catch (const std::exception& e) {
        ui::msgBox("Check Files Exist " + core::errorInfoOf(e).descriptionFirst());
        // What was found up to the failure stands: its marks and its lines.
        try {
            if (marks)
                marks->write();
        } catch (const std::exception&) {
        }
        try {
            paths::writeFileAtomically(reportPath, text::toCp1252(out));
        } catch (const std::exception&) {
        }
    }
}

}  // namespace orv::cad
