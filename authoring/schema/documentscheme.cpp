#include "authoring/schema/documentscheme.h"

#include <optional>
#include <string>

#include "authoring/base/fieldvalues.h"
#include "authoring/schema/params.h"
#include "authoring/schema/tables.h"
#include "authoring/schema/upgrade.h"
#include "platform/paths/paths.h"
#include "platform/ui/prompter.h"

namespace orv::schema {

using core::textOf;

namespace {

// Deletes a document file when it lies inside the catalogue directory. A
// file that is not there, or cannot be deleted, is passed over.
void deleteDocumentFile(std::string_view catPath, const std::string& path)
{
    if (!paths::liesInside(catPath, path))
        return;
    try {
        paths::deleteFile(path);
    } catch (const paths::PathError&) {
    }
}

// Runs one piece of the reset; a failure skips only that piece.
template <typename F>
void passOver(F&& piece)
{
    try {
        piece();
    } catch (const dao::Error&) {
    } catch (const paths::PathError&) {
    }
}

// The category directory of a category, drive letter replaced by the
// catalogue's; nothing when the category or its location is missing.
std::optional<std::string> categoryDirectory(dao::Database& db, const dao::Value& rangeId, char catDrive)
{
    dao::Recordset category =
        db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {rangeId}, dao::RecordsetType::Snapshot);
    if (category.eof())
        return std::nullopt;
    dao::Recordset location = db.openRecordset("SELECT * FROM tblRangeLocation where LocationID = ?",
                                               {category.field("LocationID")}, dao::RecordsetType::Snapshot);
    if (location.eof())
        return std::nullopt;
    std::string directory = textOf(location.field("Path"));
    if (!directory.empty())
        directory[0] = catDrive;
    return directory;
}

// Deletes the files of one kind of document link: for each row of the join,
// the document's file in the directory `directoryOf` gives for the row.
template <typename DirectoryOf>
void deleteLinkedFiles(dao::Database& db, std::string_view catPath, std::string_view join, DirectoryOf directoryOf)
{
    passOver([&] {
        dao::Recordset links = db.openRecordset(join, dao::RecordsetType::Snapshot);
        for (; !links.eof(); links.moveNext()) {
            passOver([&] {
                const std::optional<std::string> directory = directoryOf(links);
                if (!directory)
                    return;
                deleteDocumentFile(catPath, *directory + "\\" + textOf(links.field("tblDocument.FileName")));
            });
        }
    });
}

}  // namespace

void ResetOldDocumentScheme(dao::Database& db, std::string_view catPath)
{
    try {
        dao::Recordset probe = db.openRecordset("SELECT Title FROM tblDocument");
    } catch (const dao::Error&) {
        return;  // not the old scheme
    }
    const char catDrive = catPath.empty() ? '\0' : catPath.front();

    // Catalogue documents lie in the catalogue directory.
    passOver([&] {
        dao::Recordset links = db.openRecordset(
            "SELECT * FROM tblManuDocs INNER JOIN tblDocument ON tblManuDocs.DocID = tblDocument.DocID",
            dao::RecordsetType::Snapshot);
        for (; !links.eof(); links.moveNext())
            passOver([&] { deleteDocumentFile(catPath, std::string(catPath) + textOf(links.field("tblDocument.FileName"))); });
    });
    // Category documents lie in their category's directory.
    deleteLinkedFiles(db, catPath,
                      "SELECT * FROM tblRangeDocs INNER JOIN tblDocument ON tblRangeDocs.DocID = tblDocument.DocID",
                      [&](const dao::Recordset& link) {
                          return categoryDirectory(db, link.field("RangeID"), catDrive);
                      });
    // Item documents lie in their item's category directory.
    deleteLinkedFiles(db, catPath,
                      "SELECT * FROM tblDocument INNER JOIN tblDocumentREF ON tblDocument.DocID = tblDocumentRef.DocID",
                      [&](const dao::Recordset& link) -> std::optional<std::string> {
                          dao::Recordset item =
                              db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?",
                                               {link.field("ProductID")}, dao::RecordsetType::Snapshot);
                          if (item.eof())
                              return std::nullopt;
                          return categoryDirectory(db, item.field("RangeID"), catDrive);
                      });
    // Documents are numbered from 1 again.
    passOver([&] { Params(db).remove(params::DocNumber.name); });

    // The four tables are rebuilt together or not at all: after a failure
    // tblDocument keeps its Title column and the next run repeats the reset.
    try {
        dao::Transaction tx(db);
        for (Table table : {Table::tblRangeDocs, Table::tblDocumentRef, Table::tblManuDocs, Table::tblDocument})
            db.execute(dropText(table));
        UpgradeRun run{db, std::string(catPath)};
        for (int step : {40, 41, 42, 43})
            runUpgradeStep(run, step);
        tx.commit();
    } catch (const dao::Error& e) {
        ui::msgBox(e.description(), ui::mb::OKOnly);
    }
}

}  // namespace orv::schema
