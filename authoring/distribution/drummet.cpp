/*
 * Exports the catalogue's items into a copy of a template database with their pictures and
 * attachments, and writes three text files about them: keywords, a check report and memos. The
 * export, the keywords and the check share one walk over the items in RangeID order, which leaves
 * out categories excluded from the publication set; the memo list goes memo by memo instead. The
 * export is built in a stage folder and moved into the target only after the commit, so the
 * template must exist before and the open recordsets must be closed before the move.
 */
#include "authoring/distribution/drummet.h"

#include <optional>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include "authoring/base/fieldvalues.h"
#include "authoring/base/textchecks.h"
#include "authoring/categories/inherited.h"
#include "authoring/core/appstate.h"
#include "authoring/core/categorypath.h"
#include "authoring/core/storedpaths.h"
#include "platform/dao/database.h"
#include "platform/dao/error.h"
#include "platform/paths/paths.h"
#include "platform/settings/settings.h"
#include "platform/text/lines.h"
#include "platform/ui/prompter.h"

namespace orv::distribution {

namespace {

using core::intOf;
using core::textOf;

// Two Kind values change where imageFile looks: the first takes a picture with an "m" after the
// DbName, the second the item's stored movie file.
constexpr int MaterialKind = 100;
constexpr int MovieKind = 3000;
// A memo of 79 words is reported by the check, one of 80 passes.
constexpr int MinimumMemoWords = 80;
constexpr const char* AssetFolderName = "drummet_xlimages";

// The three tables of the template, in the archive service's field names.
constexpr const char* TemplateTables[] = {
    "CREATE TABLE CoreTable ( [ID] TEXT (50), [What] TEXT (255), [Description (Basic)] TEXT (255), "
    "[Title] TEXT (255), [TitleCopyright (Image)] TEXT (255), [TitleCopyright (Basic)] TEXT (255), "
    "[CreatedBy] TEXT (255), [ImageFileName] TEXT (255), [Introduction] MEMO )",
    "CREATE TABLE WhenTable ( [ID] TEXT (50), [EarliestDate] INTEGER, [AD/BC1] INTEGER, "
    "[LatestDate] INTEGER, [AD/BC2] INTEGER )",
    "CREATE TABLE OtherAssetsTable ( [ID] TEXT (50), [OtherFileName] TEXT (255), "
    "[TitleCopyright(Other)] TEXT (255) )",
};

// True is -1, as in an Access Yes/No field, because the AD/BC columns are plain integers.
std::int16_t flag(bool value)
{
    return value ? -1 : 0;
}

// The set test of invariant (1), asked once per category while the items
// come in RangeID order.
class SetMembership {
public:
    // The table is looked up once. A set number below 1 means no set at all, and a database
    // without the table excludes nothing; in both cases every item belongs.
    SetMembership(dao::Database& db, std::int32_t pubSetId) : db_(db), pubSetId_(pubSetId)
    {
        if (pubSetId_ >= 1)
            hasTable_ = db_.tableDef("tblRangeXPubset").has_value();
    }

    // Only the last verdict is kept, so the query runs once per category when the calls come
    // grouped by RangeID. Calls in another order still get the right answer, at the price of more
    // queries.
    bool belongs(std::int32_t rangeId)
    {
        if (pubSetId_ < 1 || !hasTable_)
            return true;
        // tested_ is needed because lastRange_ starts at 0, which would otherwise pass for an
        // answer already known for RangeID 0.
        if (!tested_ || rangeId != lastRange_) {
            auto rs = db_.openRecordset("SELECT * FROM tblRangeXPubset WHERE RangeID = ? AND PubSetId = ?",
                                        {dao::Value(rangeId), dao::Value(pubSetId_)}, dao::RecordsetType::Snapshot);
            // The table lists exclusions: a row for this category and set takes the category out,
            // and no row leaves it in.
            verdict_ = rs.eof();
            lastRange_ = rangeId;
            tested_ = true;
        }
        return verdict_;
    }

private:
    // Held by reference, so the database has to outlive the membership object.
    dao::Database& db_;
    std::int32_t pubSetId_;
    bool hasTable_ = false;
    bool tested_ = false;
    std::int32_t lastRange_ = 0;
    bool verdict_ = true;
};

// Walks the items in RangeID order, showing each one's ShortDescription in
// the box (also those outside the set), and calls `each` with the row of
// every item of the set.
template <class Each>
void walkItemsOfSet(dao::Database& db, ProgressBox& box, std::int32_t pubSetId, Each each)
{
    SetMembership membership(db, pubSetId);
    // The order is part of the contract: SetMembership and the per-category values in
    // BuildDrummetExport are refreshed only when RangeID changes. Being a snapshot, the walk is
    // not disturbed by other queries on the same database.
    auto items = db.openRecordset("SELECT * FROM tblProduct order by RangeID", dao::RecordsetType::Snapshot);
    for (; !items.eof(); items.moveNext()) {
        box.setText(textOf(items, "ShortDescription"));
        box.refresh();
        if (membership.belongs(intOf(items, "RangeID")))
            each(items);
    }
}

dao::Recordset query(dao::Database& db, const char* select, std::int32_t id)
{
    return db.openRecordset(select, {dao::Value(id)}, dao::RecordsetType::Snapshot);
}

// The category path of invariant (2): each name, top level first, followed
// by "\".
std::string categoryPath(dao::Database& db, std::int32_t rangeId)
{
    // A category "Hammers" below "Tools" gives "Tools\Hammers\", so the caller can append the part
    // number directly.
    std::string path;
    for (const std::string& name : text::splitLines(core::CategoryPathText(db, rangeId)))
        path += name + "\\";
    return path;
}

// The category and the ones above it, nearest first (invariant (2)).
std::vector<std::int32_t> categoryChain(dao::Database& db, std::int32_t rangeId)
{
    std::vector<std::int32_t> chain;
    // Guards against categories that are their own ancestors: with 5 below 3 and 3 below 5, the
    // walk from 5 gives 5, 3 and stops when 5 comes up again.
    std::set<std::int32_t> seen;
    std::int32_t id = rangeId;
    while (static_cast<int>(chain.size()) < core::MaxCategoryLevels && seen.insert(id).second) {
        auto rs = query(db, "SELECT ParentID FROM tblSubRange WHERE RangeID = ?", id);
        // An id without a row ends the chain and is not added to it, so a dangling ParentID does
        // no harm to the levels found so far.
        if (rs.eof())
            break;
        chain.push_back(id);
        id = intOf(rs, "ParentID");
        // A ParentID of 0 marks a top-level category.
        if (id == 0)
            break;
    }
    return chain;
}

// The local form of the item's category folder; empty without a location
// and when the stored path leads out of the catalogue directory (invariant
// (3)).
std::string categoryFolder(dao::Database& db, std::int32_t rangeId)
{
    // The inner join yields no row for an unknown category as well as for one whose LocationID
    // matches no location; both give the empty result.
    auto rs = query(db,
                    "SELECT tblRangeLocation.Path, tblSubRange.Structure,tblRangeLocation.LocationID FROM "
                    "tblRangeLocation INNER JOIN tblSubRange on tblRangeLocation.LocationID = "
                    "tblSubRange.LocationID WHERE RangeID = ?",
                    rangeId);
    if (rs.eof())
        return {};
    std::string path = textOf(rs, "Path");
    // The stored path is rewritten in place into its local form, so the containment test below has
    // to come after it.
    core::TranslateStoredPath(path, true, false, core::currentStoredPathRoots());
    if (path.empty() || !paths::liesInside(core::catalogueDirectory(), path))
        return {};
    return path;
}

// `relative` below `folder` when it stays inside it (invariant (3)); empty
// otherwise.
std::string fileInside(const std::string& folder, const std::string& relative)
{
    // Callers get one answer, an empty string, for a missing folder or name, for a name that leads
    // outside and for a file that does not exist. They skip the file and the export goes on.
    if (folder.empty() || relative.empty())
        return {};
    std::string path;
    try {
        path = paths::containedPath(folder, relative);
    } catch (const paths::PathError&) {
        return {};
    }
    if (!paths::isFile(path) || !paths::liesInside(folder, path))
        return {};
    return path;
}

// The text after the last "\" or "/".
std::string baseName(std::string_view name)
{
    // "plans\a/b.pdf" gives "b.pdf"; a name ending in a separator gives an empty string.
    const std::size_t cut = name.find_last_of("\\/");
    return std::string(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

// Copies a found file into the asset folder under its base name; false when
// that name is no plain file name.
bool copyAsset(const std::string& source, const std::string& assets, const std::string& name)
{
    if (!paths::isSafeComponent(name))
        return false;
    // The asset folder is flat: whatever subfolder the source came from, only its base name is
    // kept.
    paths::copyFile(source, paths::join(assets, name), true);
    return true;
}

// The item's extra-large image, or a movie item's movie (its stored
// tblMovieFile name); empty when none exists (the .jpg before the .gif).
std::string imageFile(const std::string& folder, const std::string& dbName, int kind, const std::string& movie)
{
    if (folder.empty())
        return {};
    if (kind == MovieKind)
        return fileInside(folder, movie);
    if (dbName.empty())
        return {};
    // For DbName "00_7" the material kind tries "00_7m.jpg" and then "00_7m.gif" in the category
    // folder itself; other kinds try "ExtraLge\00_7.jpg" and then "ExtraLge\00_7.gif".
    const std::string stem = kind == MaterialKind ? dbName + "m" : "ExtraLge\\" + dbName;
    for (const char* ext : {".jpg", ".gif"}) {
        std::string found = fileInside(folder, stem + ext);
        if (!found.empty())
            return found;
    }
    return {};
}

// The values of one field of a per-item table, read in one pass: ProductID
// to its rows' values, in the order the rows come.
using ByProduct = std::unordered_map<std::int32_t, std::vector<dao::Value>>;
// Trades memory for queries: one pass over the table replaces a query for each item. The select
// has to return ProductID and the named field. Items without rows get no entry, which rowsOf turns
// into an empty list.
ByProduct byProduct(dao::Database& db, const char* select, const char* field)
{
    ByProduct found;
    auto rs = db.openRecordset(select, dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext())
        found[intOf(rs, "ProductID")].push_back(rs.field(field));
    return found;
}

const std::vector<dao::Value>& rowsOf(const ByProduct& table, std::int32_t productId)
{
    // A static empty list gives the returned reference something lasting to point to when the item
    // has no rows.
    static const std::vector<dao::Value> none;
    const auto it = table.find(productId);
    return it == table.end() ? none : it->second;
}

// The MemoText of the item's first memo link, when that link names a memo.
std::optional<std::string> firstMemo(dao::Database& db, std::int32_t productId, std::int32_t* memoId = nullptr)
{
    // Only the first link counts: if its memo is gone, the result is empty even when a later link
    // would name an existing one. memoId is written only when a memo is found.
    auto link = query(db, "SELECT * FROM tblXmemo WHERE ProductID = ?", productId);
    if (link.eof())
        return std::nullopt;
    const std::int32_t id = intOf(link, "MemoId");
    auto memo = query(db, "SELECT * FROM tblMemo WHERE MemoId = ?", id);
    if (memo.eof())
        return std::nullopt;
    if (memoId)
        *memoId = id;
    return textOf(memo, "MemoText");
}

std::string catalogueFile(const char* name)
{
    return paths::join(core::catalogueDirectory(), name);
}

void writeTextFile(const std::string& path, const std::vector<std::string>& lines)
{
    paths::writeFileAtomically(path, text::encodeTextFile(lines));
}

// Copies the item's attachments of one kind (the keys of its link rows) and
// adds their OtherAssetsTable rows.
void exportAttachments(dao::Database& db, dao::Recordset& assetsTable, const std::vector<dao::Value>& keys,
                       const char* fileSelect, const std::string& folder, const std::string& assets,
                       const std::string& dbName, const std::string& rights)
{
    for (const dao::Value& key : keys) {
        auto file = query(db, fileSelect, intOf(key));
        // A link whose file record is gone is passed over, and the item's other attachments still
        // go out.
        if (file.eof())
            continue;
        const std::string stored = textOf(file, "FileName");
        const std::string source = fileInside(folder, stored);
        const std::string name = baseName(stored);
        // The row is added only after the copy has succeeded, so OtherAssetsTable names no file
        // that was not put into the asset folder.
        if (source.empty() || !copyAsset(source, assets, name))
            continue;
        assetsTable.addNew();
        assetsTable.setField("ID", dbName);
        assetsTable.setField("OtherFileName", name);
        assetsTable.setField("TitleCopyright(Other)", rights);
        assetsTable.update();
    }
}

// The folder an export is built in, beside the previous export in the
// target: it holds the new database and the asset copies of this run. Only
// a complete build moves in (moveIn); destroying the stage without it removes
// it and leaves the previous export as it was.
class ExportStage {
public:
    // Each run uses the same stage name for the same export, which is how leftovers of an earlier
    // run are found. The outer folder has to be made before the asset folder inside it.
    ExportStage(const std::string& target, const std::string& exportName)
        : target_(target), exportName_(exportName), folder_(paths::join(target, exportName + ".building"))
    {
        // A stage a failed run could not remove goes first.
        paths::removeTree(folder_);
        paths::createDirectory(folder_);
        paths::createDirectory(assets());
    }
    // Runs after a successful moveIn too and then clears what the move left behind. Exceptions are
    // swallowed because one leaving a destructor during unwinding would end the program.
    ~ExportStage()
    {
        // The export database, declared after the stage, is closed by now.
        try {
            paths::removeTree(folder_);
        } catch (const std::exception&) {
            // Left for the next run, which removes it first.
        }
    }
    // Two objects for one folder would each remove it, so copying is ruled out.
    ExportStage(const ExportStage&) = delete;
    ExportStage& operator=(const ExportStage&) = delete;

    std::string database() const { return paths::join(folder_, exportName_); }
    std::string assets() const { return paths::join(folder_, AssetFolderName); }
    // Remembers the database without owning it; it has to stay alive until moveIn has closed it.
    void opened(dao::Database& out) { out_ = &out; }

    // The copies join the target's asset folder (replacing files of the same
    // name; others stay), then the database replaces the previous export.
    // Each step swaps one whole file in; a failure part way leaves the
    // previous database in place.
    void moveIn()
    {
        // The database file must not be open while it is moved, and clearing the pointer makes a
        // second close impossible.
        if (out_)
            out_->close();
        out_ = nullptr;
        const std::string targetAssets = paths::join(target_, AssetFolderName);
        if (!paths::isDirectory(targetAssets))
            paths::createDirectory(targetAssets);
        for (const std::string& name : paths::listDirectory(assets(), "*", paths::Files | paths::Hidden))
            replace(paths::join(assets(), name), paths::join(targetAssets, name));
        // Comes last, after the assets, so a new database never stands in the target before the
        // files its rows name.
        replace(dao::databaseFileName(database()), dao::databaseFileName(paths::join(target_, exportName_)));
    }

private:
    static void replace(const std::string& from, const std::string& to)
    {
        // An exchange puts the previous file into the stage folder, where the stage's destructor
        // deletes it; a plain rename is enough when the target has no such file.
        if (paths::exists(to))
            paths::exchangePaths(from, to);
        else
            paths::renamePath(from, to);
    }

    std::string target_;
    std::string exportName_;
    std::string folder_;
    dao::Database* out_ = nullptr;
};

}  // namespace

// Read from the settings at each call, with an empty text when nothing is set; BuildDrummetExport
// reads it once and uses it for the whole run.
std::string DrummetRightsText()
{
    return settings::valueOr(settings::DataEntryKey, DrummetRightsTextName, "");
}

std::string DrummetCreatorName()
{
    return settings::valueOr(settings::DataEntryKey, DrummetCreatorNameName, "");
}

std::string DrummetTemplatePath(std::string_view regDbDrive, std::string_view regDbPath)
{
    // Drive "C" and path "Sys" give the folder "C:\Sys"; an empty path leaves just "C:" for the
    // join.
    std::string folder = std::string(regDbDrive) + ":";
    if (!regDbPath.empty())
        folder += "\\" + std::string(regDbPath);
    return paths::join(folder, DrummetTemplateName);
}

void MakeDrummetTemplate(std::string_view path)
{
    dao::Database db = dao::Database::create(path, "");
    try {
        for (const char* table : TemplateTables)
            db.execute(table);
        db.close();
    } catch (...) {
        // The file is closed before it is deleted. Were a half-made template left behind,
        // PrepareDrummetTemplate would find it on its next call and take it for a finished one.
        db.close();
        paths::deleteFile(dao::databaseFileName(path));
        throw;
    }
}

// Returns true only when it made the template; an existing file is kept as it is and its tables
// are not looked at.
bool PrepareDrummetTemplate(std::string_view regDbDrive, std::string_view regDbPath)
{
    const std::string path = DrummetTemplatePath(regDbDrive, regDbPath);
    if (paths::exists(path))
        return false;
    MakeDrummetTemplate(path);
    return true;
}

// Each CR LF pair is removed, and "<P>" takes its place when enough text follows. "ab\r\ncd"
// becomes "ab<P>cd", while "ab\r\nc" becomes "abc" because a single character follows. A CR or LF
// standing alone is copied unchanged.
std::string DrummetIntroduction(std::string_view memoText)
{
    std::string out;
    out.reserve(memoText.size());
    const std::size_t size = memoText.size();
    for (std::size_t i = 0; i < size; ++i) {
        if (memoText[i] == '\r' && i + 1 < size && memoText[i + 1] == '\n') {
            // "<P>" only when two more characters follow the pair; a
            // character is a whole UTF-8 sequence, as it is one letter of the
            // code page the text was written in.
            std::size_t next = i + 2;
            if (next < size) {
                ++next;
                // Bytes 0x80 to 0xBF continue a UTF-8 sequence. Skipping them makes a final
                // two-byte "é" count as one character, so it gets no "<P>" before it.
                while (next < size && (static_cast<unsigned char>(memoText[next]) & 0xC0) == 0x80)
                    ++next;
                if (next < size)
                    out += "<P>";
            }
            ++i;
        } else {
            out += memoText[i];
        }
    }
    return out;
}

void BuildDrummetExport(ProgressBox& box, const std::string& targetDirectory, std::int32_t PubSetId)
{
    const core::AppState& app = core::appState();
    const std::string templatePath = DrummetTemplatePath(app.RegPaths.RegDbDrive, app.RegPaths.RegDbPath);
    // Checked before the stage exists, so a missing template ends the run with a message and
    // leaves the target untouched.
    if (!paths::isFile(templatePath)) {
        ui::msgBox("Blank drummet database\r\n" + templatePath + "\r\nMissing");
        return;
    }
    const std::string exportName = app.CurrentCatalogue.CatIdent + "_Drummet.mdb";
    // The prefix comes from the catalogue's data and becomes part of file and folder names, so it
    // is tested before the stage removes or creates anything under that name.
    if (!paths::isSafeComponent(exportName))
        throw paths::PathError(paths::PathError::Kind::UnsafeName,
                               "The file-name prefix \"" + app.CurrentCatalogue.CatIdent + "\" is not a plain file name");
    dao::Database& db = core::catDb();
    // Has to be declared before the database, the transaction and the recordsets: on an exception
    // they are destroyed in reverse order, and the stage removes its folder last.
    ExportStage stage(targetDirectory, exportName);
    paths::copyFile(templatePath, stage.database(), true);
    dao::Database out = dao::Database::open(stage.database(), dao::OpenOptions{}, "");
    stage.opened(out);
    const std::string assets = stage.assets();
    // The rows go in as one transaction: the same rows as saving each on its
    // own, at a fraction of the synced writes.
    dao::Transaction transaction(out);
    dao::Recordset coreTable = out.openRecordset("CoreTable");
    dao::Recordset whenTable = out.openRecordset("WhenTable");
    dao::Recordset assetsTable = out.openRecordset("OtherAssetsTable");

    const std::string rights = DrummetRightsText();
    const std::string creator = DrummetCreatorName();
    const std::string catalogue = core::catalogueDirectory();
    const std::string downloads = paths::join(catalogue, "DownLoad");
    const std::string documents = paths::join(catalogue, "Documents");
    // What the items of one category share, read once per category (the
    // items come in RangeID order).
    std::optional<std::int32_t> cachedRange;
    std::string folder;
    std::optional<std::string> rangeCopyright;
    // The per-item tables, each read once.
    const ByProduct longTexts =
        byProduct(db, "SELECT ProductID, LongDescription FROM tblLongDescription", "LongDescription");
    const ByProduct ownCopyrights = byProduct(db, "SELECT ProductID, CopyRight FROM tblProductCopyright", "CopyRight");
    const ByProduct movies = byProduct(db, "SELECT ProductID, FileName FROM tblMovieFile", "FileName");
    const ByProduct memoLinks = byProduct(db, "SELECT ProductID, MemoId FROM tblXmemo", "MemoId");
    const ByProduct startYears = byProduct(db, "SELECT ProductID, S_Year FROM tblProductDates", "S_Year");
    const ByProduct endYears = byProduct(db, "SELECT ProductID, E_Year FROM tblProductDates", "E_Year");
    const ByProduct downloadLinks = byProduct(db, "SELECT ProductID, FileNo FROM tblProductDownloads", "FileNo");
    const ByProduct documentLinks = byProduct(db, "SELECT ProductID, DocID FROM tblDocumentRef", "DocID");

    walkItemsOfSet(db, box, PubSetId, [&](const dao::Recordset& items) {
        const std::int32_t rangeId = intOf(items, "RangeID");
        // An empty optional differs from every id, so the first item always loads its category,
        // even with RangeID 0.
        if (cachedRange != rangeId) {
            cachedRange = rangeId;
            folder = categoryFolder(db, rangeId);
            // A category without its folder has no files to look for.
            if (!folder.empty() && !paths::isDirectory(folder))
                folder.clear();
            auto inherited = categories::GetInheritedRangeCopyright(db, rangeId);
            rangeCopyright = inherited.eof() ? std::nullopt : std::optional(textOf(inherited, "CopyRight"));
        }
        const std::int32_t productId = intOf(items, "ProductID");
        const std::string dbName = textOf(items, "DbName");
        const int kind = intOf(items, "Kind");

        coreTable.addNew();
        coreTable.setField("ID", dbName);
        coreTable.setField("What", items.field("ShortDescription"));
        // The first long description fills both fields. Without one, the short description stands
        // in for the basic description and Title is not set.
        if (const auto& longText = rowsOf(longTexts, productId); !longText.empty()) {
            coreTable.setField("Description (Basic)", longText.front());
            coreTable.setField("Title", longText.front());
        } else {
            coreTable.setField("Description (Basic)", items.field("ShortDescription"));
        }
        if (const auto& own = rowsOf(ownCopyrights, productId); !own.empty())
            coreTable.setField("TitleCopyright (Image)", own.front());
        else
            coreTable.setField("TitleCopyright (Image)", rangeCopyright.value_or(rights));
        coreTable.setField("TitleCopyright (Basic)", rights);
        coreTable.setField("CreatedBy", creator);

        const auto& movie = rowsOf(movies, productId);
        const std::string image = imageFile(folder, dbName, kind, movie.empty() ? "" : textOf(movie.front()));
        // Built from the DbName and kind alone, so the field is filled whether or not a picture
        // was found: "00_7m.tif" for the material kind, "00_7.tif" otherwise.
        coreTable.setField("ImageFileName", dbName + (kind == MaterialKind ? "m.tif" : ".tif"));
        if (!image.empty())
            copyAsset(image, assets, paths::fileName(image));
        // As in the check, only the first memo link is followed; a link to a missing memo leaves
        // Introduction unset.
        if (const auto& links = rowsOf(memoLinks, productId); !links.empty()) {
            auto memo = query(db, "SELECT * FROM tblMemo WHERE MemoId = ?", intOf(links.front()));
            if (!memo.eof())
                coreTable.setField("Introduction", DrummetIntroduction(textOf(memo, "MemoText")));
        }
        coreTable.update();

        if (const auto& starts = rowsOf(startYears, productId); !starts.empty()) {
            const std::int32_t start = intOf(starts.front());
            // Both year maps are filled from the same rows of tblProductDates, so an item with a
            // start entry has an end entry too and front() has something to return.
            const std::int32_t end = intOf(rowsOf(endYears, productId).front());
            whenTable.addNew();
            whenTable.setField("ID", dbName);
            // Years are stored without sign, with the era in the flag beside them. From -50 to -20
            // gives 50, -1, 20, -1; from -50 to 30 gives 50, -1, 30, 0. A start of 0 counts as BC.
            whenTable.setField("EarliestDate", start > 0 ? start : -start);
            whenTable.setField("AD/BC1", flag(start <= 0));
            // An end of 0, or one equal to the start, means a single date: LatestDate and its flag
            // stay unset.
            if (end != 0 && end != start) {
                const bool bothBc = start <= 0 && end < 0;
                whenTable.setField("LatestDate", bothBc ? -end : end);
                whenTable.setField("AD/BC2", flag(bothBc));
            }
            whenTable.update();
        }

        exportAttachments(db, assetsTable, rowsOf(downloadLinks, productId),
                          "SELECT * FROM tblDownloadFiles WHERE FileNo = ?", downloads, assets, dbName, rights);
        exportAttachments(db, assetsTable, rowsOf(documentLinks, productId),
                          "SELECT * FROM tblDocument WHERE DocID = ?", documents, assets, dbName, rights);
    });
    // The commit comes before the recordsets close and before moveIn closes the database. An
    // exception earlier than this leaves the previous export untouched, as nothing outside the
    // stage has been written.
    transaction.commit();
    coreTable.close();
    whenTable.close();
    assetsTable.close();
    stage.moveIn();
    box.setText("Drummet Build Completed");
    box.refresh();
}

// Writes three lines per item: its DbName, its words after seven blanks, and an empty line. Words
// of the nearest category come first, then those of the categories above it, and the item's own
// last.
void WriteDrummetKeywords(ProgressBox& box, std::int32_t PubSetId)
{
    dao::Database& db = core::catDb();
    std::vector<std::string> lines;
    // Area (1) or product (2) words, whatever their other bits.
    auto appendWords = [](std::string& line, dao::Recordset& words) {
        // Flags 5 has bit 1 set and passes (5 & 3 = 1); flags 4 has neither bit and is left out.
        // Each word is followed by " ; ", the last one too.
        for (; !words.eof(); words.moveNext())
            if ((intOf(words, "Flags") & 3) != 0)
                line += textOf(words, "KeyWord") + " ; ";
    };
    walkItemsOfSet(db, box, PubSetId, [&](const dao::Recordset& items) {
        const std::int32_t rangeId = intOf(items, "RangeID");
        lines.push_back(textOf(items, "DbName"));
        std::string line(7, ' ');
        for (std::int32_t category : categoryChain(db, rangeId)) {
            auto words = query(db,
                               "SELECT DISTINCTROW t1.KeyWord, t1.WordID, t1.flags,t1.WordNum FROM tblKeyword t1 "
                               "INNER JOIN tblKeywordRange t2 ON t1.WordID = t2.WordID WHERE t2.EntityID = ?",
                               category);
            appendWords(line, words);
        }
        auto own = query(db,
                         "SELECT t1.KeyWord, t1.WordID, t1.Flags FROM tblKeywordDescribes t2 INNER JOIN tblKeyword "
                         "t1  ON t1.WordID = t2.WordID WHERE EntityID = ?",
                         intOf(items, "ProductID"));
        appendWords(line, own);
        lines.push_back(line);
        lines.emplace_back();
    });
    writeTextFile(catalogueFile("DrummetKwds.txt"), lines);
    box.setText("Kwd Write Complete");
    box.refresh();
}

// Collects the whole report in memory and writes it at the end: first the totals, then one line
// per problem in walk order, then the memo counts. Nothing in the catalogue database is changed.
void CheckDrummetExport(ProgressBox& box, std::int32_t PubSetId)
{
    dao::Database& db = core::catDb();
    std::vector<std::string> lines;
    auto itemRanges = db.openRecordset("SELECT RangeID FROM tblProduct order by RangeID", dao::RecordsetType::Snapshot);
    const bool anyItems = !itemRanges.eof();
    std::int32_t withMemos = 0;
    std::set<std::int32_t> setMemos;
    bool problems = false;

    if (anyItems) {
        int count = 0;
        // Counting runs the snapshot to its end, which is why the count for the publication set
        // has to start with moveFirst.
        for (; !itemRanges.eof(); itemRanges.moveNext())
            ++count;
        lines.push_back("Number of items in database = " + std::to_string(count));
        auto memos = db.openRecordset("SELECT DISTINCT MemoId FROM tblxmemo", dao::RecordsetType::Snapshot);
        if (!memos.eof()) {
            int distinct = 0;
            for (; !memos.eof(); memos.moveNext())
                ++distinct;
            lines.push_back("Number of unique in use memos = " + std::to_string(distinct));
            lines.insert(lines.end(), {" ", " "});
        }
        if (PubSetId > 0) {
            // Uses a membership object of its own; itemRanges is sorted by RangeID as well, so
            // this count also asks once per category.
            SetMembership membership(db, PubSetId);
            int inSet = 0;
            for (itemRanges.moveFirst(); !itemRanges.eof(); itemRanges.moveNext())
                if (membership.belongs(intOf(itemRanges, "RangeID")))
                    ++inSet;
            lines.push_back("Number of items in publication set = " + std::to_string(inSet));
            lines.insert(lines.end(), {" ", " "});
        }
    }

    walkItemsOfSet(db, box, PubSetId, [&](const dao::Recordset& items) {
        const std::int32_t rangeId = intOf(items, "RangeID");
        // Writes the category path and part number before the text, and remembers that something
        // was found for the closing message.
        auto problem = [&](const char* what) {
            problems = true;
            lines.push_back(categoryPath(db, rangeId) + textOf(items, "PartNo") + what);
        };
        const std::int32_t productId = intOf(items, "ProductID");
        const int kind = intOf(items, "Kind");
        // Movie items are not tested for a picture. For the others, a category without a usable
        // folder is reported like a missing file.
        if (kind != MovieKind &&
            imageFile(categoryFolder(db, rangeId), textOf(items, "DbName"), kind, "").empty())
            problem(" Misssing Extra Large Image");
        std::int32_t memoId = 0;
        const std::optional<std::string> memo = firstMemo(db, productId, &memoId);
        if (!memo) {
            problem(" Missing MEMO");
            // Leaves the callback only, and the walk goes on with the next item. One item can
            // therefore add two lines, one for its picture and one for its memo.
            return;
        }
        ++withMemos;
        // The set holds each memo once while withMemos counts items: three items sharing one memo
        // add 3 there and 1 here.
        setMemos.insert(memoId);
        if (core::CountWords(*memo) < MinimumMemoWords)
            problem((" Memo length < " + std::to_string(MinimumMemoWords)).c_str());
    });

    lines.insert(lines.end(), {"", ""});
    // In a database without items the number is left blank instead of being written as 0.
    lines.push_back("Records (in publication set) with memos attached = " +
                    (anyItems ? std::to_string(withMemos) : std::string()));
    if (PubSetId > 0)
        lines.push_back("Unique memos for publication set = " + std::to_string(setMemos.size()));
    lines.insert(lines.end(), {"", ""});
    writeTextFile(catalogueFile("DrummetReport.txt"), lines);
    box.setText(problems ? "Drummet Check Found Errors" : "Drummet Check Completed No Errors");
    box.refresh();
}

void WriteDrummetMemos(ProgressBox& box, std::int32_t PubSetId)
{
    dao::Database& db = core::catDb();
    std::vector<std::string> lines;
    // The same exclusion rule as in SetMembership, asked directly because the items come in memo
    // order here and a verdict kept for one category would seldom be reused.
    const bool hasSetTable = PubSetId >= 1 && db.tableDef("tblRangeXPubset").has_value();
    auto memos = db.openRecordset("SELECT * FROM tblMemo ORDER BY MemoID", dao::RecordsetType::Snapshot);
    for (; !memos.eof(); memos.moveNext()) {
        auto links = query(db, "SELECT * FROM tblXmemo WHERE MemoID = ?", intOf(memos, "MemoID"));
        // The first linked item that exists and belongs to the set.
        std::optional<std::string> itemLine;
        // Stops at the first link that yields an item line, so a memo used by several items is
        // written once, under one of them.
        for (; !links.eof() && !itemLine; links.moveNext()) {
            auto item = query(db, "SELECT * FROM tblProduct WHERE ProductID = ?", intOf(links, "ProductID"));
            if (item.eof())
                continue;
            const std::int32_t rangeId = intOf(item, "RangeID");
            if (hasSetTable) {
                auto excluded = db.openRecordset("SELECT * FROM tblRangeXPubset WHERE RangeID = ? AND PubSetId = ?",
                                                 {dao::Value(rangeId), dao::Value(PubSetId)},
                                                 dao::RecordsetType::Snapshot);
                if (!excluded.eof())
                    continue;
            }
            itemLine = categoryPath(db, rangeId) + textOf(item, "PartNo");
        }
        // A memo that no existing item of the set uses is left out of the file.
        if (!itemLine)
            continue;
        // Each memo takes eight entries: three blank lines, the item's path and part number, a
        // blank, the title, a blank and the text.
        lines.insert(lines.end(), {"", "", "", *itemLine, "", textOf(memos, "MemoTitle"), "",
                                   textOf(memos, "MemoText")});
    }
    writeTextFile(catalogueFile("DrummetMemos.txt"), lines);
    box.setText("Write out complete");
    box.refresh();
}

}  // namespace orv::distribution
