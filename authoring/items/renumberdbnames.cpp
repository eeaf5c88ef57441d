/*
 * Gives products that share a name fresh stems, in the database and on disk together. The entry
 * function reads the rows into a list sorted by name, and a loop compares neighbours in it. For
 * each match the files are renamed first and the row is updated after, so that a row that cannot
 * be changed is answered by renaming the files back. The report lines gather in one vector passed
 * through these steps and are written out once at the end, after success or failure, if a
 * duplicate was found.
 */
#include "authoring/items/renumberdbnames.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "authoring/core/appstate.h"
#include "authoring/core/errorinfo.h"
#include "authoring/items/itemfiles.h"
#include "authoring/items/itemrecords.h"
#include "authoring/schema/params.h"
#include "platform/paths/paths.h"
#include "platform/text/lines.h"
#include "platform/ui/prompter.h"

namespace orv::items {

namespace {

// A product row as read at the start. The list is not changed when a row takes its new stem, so
// every comparison goes by the old names.
struct ItemName {
    std::int32_t ProductID;
    std::int32_t RangeID;
    std::string DbName;
};

// The picture folders, as searched and as renamed into.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> PictureFolders{{
    {"large", "Large"},
    {"small", "Small"},
    {"ExtraLge", "ExtraLge"},
}};

// One rename already done, as full paths, so that it can be reversed without searching the folders
// again.
struct Rename {
    std::string from;
    std::string to;
};

// Gives the item's files the new stem; the renames done, in order.
std::vector<Rename> renameFiles(const std::string& categoryDir, const std::string& oldStem, const std::string& newStem,
                                std::vector<std::string>& report)
{
    std::vector<Rename> done;
    for (const auto& [searched, target] : PictureFolders) {
        const std::string folder = paths::join(categoryDir, searched);
        for (const std::string& name : paths::listDirectory(folder)) {
            if (!MatchesStem(name, oldStem))
                continue;
            // Only the stem is exchanged: with old stem K7 and new stem K105, a matching K7b.jpg
            // becomes K105b.jpg.
            const std::string newName = newStem + name.substr(oldStem.size());
            if (!paths::isSafeComponent(newName))
                throw std::runtime_error("Bad file name or number");
            const std::string from = paths::join(folder, name);
            const std::string to = paths::join(paths::join(categoryDir, target), newName);
            // Both checks come before the rename, so a name that is refused leaves its file
            // untouched.
            if (!paths::liesInside(categoryDir, to))
                throw std::runtime_error("Bad file name or number");
            paths::renamePath(from, to);
            done.push_back({from, to});
            report.push_back(from + " renamed as " + paths::join(folder, newName));
        }
    }
    return done;
}

// Undoes the renames last to first. Each file has its own try block, because an exception leaving
// a noexcept function would end the program.
void renameBack(const std::vector<Rename>& done) noexcept
{
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        try {
            paths::renamePath(it->to, it->from);
        } catch (const std::exception&) {
            // The rest are still put back; the first failure is what is shown.
        }
    }
}

void renumber(dao::Database& db, const std::vector<ItemName>& items, std::vector<std::string>& report,
              bool& reportOpen)
{
    for (std::size_t i = 1; i < items.size(); ++i) {
        // Equal names are neighbours thanks to the sort. For rows A, A, A the first two are
        // renumbered, at i = 1 and i = 2, and the last keeps A.
        if (items[i].DbName != items[i - 1].DbName)
            continue;
        // Set before anything below can throw, so the report is written even when the first repair
        // fails.
        reportOpen = true;
        const ItemName& earlier = items[i - 1];
        const std::optional<std::string> categoryDir = CategoryDirectory(db, earlier.RangeID);
        if (!categoryDir)
            throw dao::Error(3021, "No current record.");
        // Read anew for each duplicate, since the number is stepped below after every use.
        const std::optional<std::string> code = schema::Params(db).textValue(schema::params::ProductNumber);
        if (!code)
            throw dao::Error(3021, "No current record.");
        const std::string newStem = core::appState().CurrentCatalogue.CatIdent + *code;
        const std::vector<Rename> done = renameFiles(*categoryDir, earlier.DbName, newStem, report);
        try {
            IncrementProductNumber(db);
            dao::Recordset rs = db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?",
                                                 {dao::Value(earlier.ProductID)});
            rs.edit();
            rs.setField("DbName", newStem);
            rs.update();
        } catch (...) {
            renameBack(done);
            // Each rename added exactly one report line, so cutting as many lines as there were
            // renames drops this item's alone: of 5 lines with 2 renames here, 3 stay.
            report.resize(report.size() - done.size());
            throw;
        }
    }
}

}  // namespace

void RenumberDuplicateDbNames(dao::Database& db, std::string_view Directory)
{
    std::vector<std::string> report;
    bool reportOpen = false;
    try {
        std::vector<ItemName> items;
        {
            // ProductID settles the order within one name, so the row with the highest ID keeps
            // it. The recordset goes out of scope before the same table is edited.
            dao::Recordset rs = db.openRecordset("SELECT ProductID, RangeID, DbName FROM tblProduct ORDER BY DbName, "
                                                 "ProductID",
                                                 dao::RecordsetType::Snapshot);
            for (; !rs.eof(); rs.moveNext())
                items.push_back({rs.field("ProductID").toInt(), rs.field("RangeID").toInt(),
                                 rs.isNull("DbName") ? std::string() : rs.field("DbName").toText()});
        }
        renumber(db, items, report, reportOpen);
        if (reportOpen)
            paths::writeFileAtomically(paths::join(Directory, "Rename.txt"), text::encodeTextFile(report));
    } catch (const std::exception& e) {
        std::string description = core::errorInfoOf(e).description;
        if (reportOpen) {
            try {
                paths::writeFileAtomically(paths::join(Directory, "Rename.txt"), text::encodeTextFile(report));
            } catch (const std::exception&) {
                // The first failure is the one shown.
            }
        }
        ui::msgBox(description);
    }
}

}  // namespace orv::items
