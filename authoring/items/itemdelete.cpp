/*
 * Removes one item: its database rows first, then the files that belong to it. DeleteItem goes
 * through the tables inside one transaction and, while the product and movie rows can still be
 * read, notes in a FilePlan which folders to sweep and which movie to remove. The files go after
 * the commit, so a cascade that fails leaves them in place. An error while deleting files
 * therefore reaches the caller when the rows are already gone.
 */
#include "authoring/items/itemdelete.h"

#include <optional>
#include <string_view>
#include <vector>

#include "authoring/items/itemfiles.h"
#include "authoring/items/itemrecords.h"
#include "platform/paths/paths.h"

namespace orv::items {

namespace {

// Deletes the rows that `select` (one "?" for the id) finds; the caption
// goes to the progress first, only when there is a row to delete.
void deleteRows(dao::Database& db, const std::string& select, std::int32_t id, const char* caption,
                const DeleteProgress& progress)
{
    dao::Recordset rs = db.openRecordset(select, {dao::Value(id)});
    if (rs.eof())
        return;
    // Caption and progress may each be empty, as they are for the material's rows; the deletion
    // then runs without a report.
    if (caption && progress)
        progress(caption);
    for (; !rs.eof(); rs.moveNext())
        rs.deleteRecord();
}

void deleteItemRows(dao::Database& db, std::string_view table, std::int32_t ProductID, const char* caption,
                    const DeleteProgress& progress)
{
    // The table name becomes part of the statement itself, so it has to be a fixed name from the
    // code. The id is bound as a parameter.
    deleteRows(db, "SELECT * FROM " + std::string(table) + " WHERE ProductID = ?", ProductID, caption, progress);
}

// Selects the name test for a folder: Stem runs MatchesStem, StemWithSuffix runs
// MatchesStemWithSuffix.
enum class Rule { Stem, StemWithSuffix };

struct FolderSweep {
    std::string folder;
    Rule rule;
};

// The files of one item that go after the commit.
struct FilePlan {
    std::string dbName;
    std::vector<FolderSweep> sweeps;
    // The full path, set once the name has been found to lie inside the category's directory.
    std::optional<std::string> movie;
};

// Deletes the planned files; every file is tried, the first failure thrown.
void deleteFiles(const FilePlan& plan)
{
    std::optional<paths::PathError> first;
    const auto attempt = [&](const std::string& path) {
        try {
            paths::deleteFile(path);
        } catch (const paths::PathError& e) {
            if (!first)
                first = e;
        }
    };
    // The name decides what is deleted, so one that fails this test sweeps no folder at all. The
    // movie has had its own checks and is still tried.
    if (IsSafeDbName(plan.dbName)) {
        for (const FolderSweep& sweep : plan.sweeps) {
            if (!paths::isDirectory(sweep.folder))
                continue;
            for (const std::string& name : paths::listDirectory(sweep.folder)) {
                const bool match = sweep.rule == Rule::Stem ? MatchesStem(name, plan.dbName)
                                                            : MatchesStemWithSuffix(name, plan.dbName);
                if (match)
                    attempt(paths::join(sweep.folder, name));
            }
        }
    }
    if (plan.movie && paths::isFile(*plan.movie))
        attempt(*plan.movie);
    if (first)
        throw *first;
}

// The material item's own material and its rows.
void deleteOwnMaterial(dao::Database& db, const std::string& dbName)
{
    // The item's own material is found by name: for the DbName "CH100" it is "CH100M".
    dao::Recordset material =
        db.openRecordset("SELECT * FROM tblMaterial WHERE MaterialName = ?", {dao::Value(dbName + "M")});
    if (material.eof())
        return;
    const std::int32_t id = material.field("MaterialID").toInt();
    // The keyword rows hold the material's id in EntityID, the other three tables in MaterialID.
    // All of them go before the material row itself.
    deleteRows(db, "SELECT * FROM tblMaterialKwds WHERE EntityID = ?", id, nullptr, {});
    for (const char* table : {"tblMaterialPart", "tblColour", "tblFinish"})
        deleteRows(db, "SELECT * FROM " + std::string(table) + " WHERE MaterialID = ?", id, nullptr, {});
    material.deleteRecord();
}

}  // namespace

void DeleteItem(dao::Database& db, std::int32_t ProductID, const DeleteProgress& progress)
{
    FilePlan plan;
    // Stays empty when the product row is gone or CategoryDirectory finds nothing. No file is
    // planned then, and a movie row is deleted without its file.
    std::optional<std::string> dir;
    {
        dao::Transaction cascade(db);
        deleteItemRows(db, "tblProductStyleLink", ProductID, nullptr, progress);
        deleteItemRows(db, "TblProdCompStyle", ProductID, nullptr, progress);
        deleteRows(db, "SELECT * FROM tblKeywordDescribes WHERE EntityID = ?", ProductID, "deleteing keywords",
                   progress);
        deleteItemRows(db, "tblPoductPrice", ProductID, "deleteing Priceing", progress);
        deleteItemRows(db, "tblProdImage", ProductID, "deleteing imagecontrol", progress);
        deleteItemRows(db, "tblProductViewPoint", ProductID, "deleteing ViewPoint", progress);
        deleteItemRows(db, "tblModelPoints", ProductID, "deleteing ModelPoints", progress);
        deleteItemRows(db, "tblAutodesk", ProductID, "deleteing Autodesk", progress);
        deleteItemRows(db, "tblInsertedProducts", ProductID, "deleteing InsertedProducts", progress);
        deleteItemRows(db, "tblDocumentRef", ProductID, "Deleting Documents", progress);
        deleteItemRows(db, "tblProductDownloads", ProductID, "Deleting Downloads", progress);
        deleteItemRows(db, "tblOptions", ProductID, "Deleting Options", progress);
        DeleteLongDescription(db, ProductID);

        dao::Recordset product =
            db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?", {dao::Value(ProductID)});
        if (!product.eof()) {
            if (progress)
                progress("Deleting Product");
            // Read now, because the row is deleted at the end of this block while the file plan is
            // needed after the commit.
            const std::int32_t rangeId = product.field("RangeID").toInt();
            plan.dbName = product.isNull("DbName") ? std::string() : product.field("DbName").toText();
            const bool material = !product.isNull("Kind") && product.field("Kind").toInt() == 100;
            dao::Recordset range =
                db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(rangeId)});
            if (!range.eof()) {
                range.edit();
                // The count changes in the same transaction as the item, so 12 becomes 11 only
                // when the item goes too.
                range.setField("ProductCount",
                               (range.isNull("ProductCount") ? 0 : range.field("ProductCount").toInt()) - 1);
                range.update();
            }
            dir = CategoryDirectory(db, rangeId);
            if (dir) {
                const auto sub = [&](const char* name) { return paths::join(*dir, name); };
                // acadr13 is swept for every item with a known directory. A material item (Kind
                // 100) is matched with a suffix in each folder, the category directory itself
                // included; other items use the plain stem in the three picture folders.
                plan.sweeps.push_back({sub("acadr13"), Rule::StemWithSuffix});
                if (!material) {
                    for (const char* name : {"extralge", "large", "small"})
                        plan.sweeps.push_back({sub(name), Rule::Stem});
                } else {
                    for (const char* name : {"extralge", "large"})
                        plan.sweeps.push_back({sub(name), Rule::StemWithSuffix});
                    plan.sweeps.push_back({*dir, Rule::StemWithSuffix});
                    plan.sweeps.push_back({sub("small"), Rule::StemWithSuffix});
                }
            }
            if (material)
                deleteOwnMaterial(db, plan.dbName);
            product.deleteRecord();
        }
        product.close();

        deleteItemRows(db, "tblProductDates", ProductID, nullptr, progress);
        deleteItemRows(db, "tblXmemo", ProductID, nullptr, progress);
        deleteItemRows(db, "tblProductCopyright", ProductID, nullptr, progress);
        dao::Recordset movie =
            db.openRecordset("SELECT * FROM tblMovieFile WHERE ProductID = ?", {dao::Value(ProductID)});
        if (!movie.eof()) {
            const std::string name = movie.isNull("FileName") ? std::string() : movie.field("FileName").toText();
            // Both tests keep the deletion within the category's directory: the name must be a
            // single component, and the joined path must still lie inside. A name that fails them
            // leaves the file where it is, but its row is deleted all the same.
            if (dir && paths::isSafeComponent(name)) {
                std::string path = paths::join(*dir, name);
                if (paths::liesInside(*dir, path))
                    plan.movie = std::move(path);
            }
            movie.deleteRecord();
        }
        movie.close();
        cascade.commit();
    }
    deleteFiles(plan);
}

}  // namespace orv::items
