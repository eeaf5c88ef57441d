/*
 * Keeps the shared state of one build of list pages, with the routines its writers use to read
 * tables, number files and put pages on disk. startBuild sets folders and counters and empties the
 * caches; a lookup then reads its whole table at first use and answers later calls from memory. A
 * PageFile gathers a page, and its close sends the bytes straight to the page's path or, between
 * stageInto and endStaging, through writeStaged into the opened folder, which also records them.
 * Failures travel as exceptions until failBuild shows them and sets BuildFailed.
 */
#include "authoring/publishing/internetfilebuilder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

#include "authoring/base/fieldvalues.h"
#include "authoring/core/appstate.h"
#include "authoring/core/errorinfo.h"
#include "platform/paths/paths.h"
#include "platform/text/collate.h"

namespace orv::publishing {

// The pointer leads into the map itself: later add calls leave it valid, but clear or dropCaches
// ends its life.
const std::string* ListCache::find(const std::string& key) const
{
    const auto it = byKey_.find(key);
    return it == byKey_.end() ? nullptr : &it->second;
}

void ListCache::add(const std::string& key, const std::string& fileName)
{
    byKey_.emplace(key, fileName);
}

void InternetFileBuilder::takeCatalogueRoot()
{
    Roots = core::currentStoredPathRoots();
    CatalogueRoot = Roots.CatDrive + ":\\" + Roots.CatDir;
}

// The status object is kept by address, so it must outlive the build. Staging is not touched here;
// it is begun and ended by its own calls.
void InternetFileBuilder::startBuild(dao::Database db, StatusBox& status, std::int32_t pubSetId)
{
    BuildDb = std::move(db);
    Status = &status;
    BuildFailed = false;
    takeCatalogueRoot();
    SearchesDir = recordset::SearchesDirOf(pubSetId);
    // Needs the root and SearchesDir set just above. No separator is put between them, so
    // SearchesDir has to bring its own.
    PublicationDir = CatalogueRoot + SearchesDir;
    CategoryPageNumber = 0;
    ItemListNumber = 1;
    ItemDocListNumber = 1;
    ItemDownloadListNumber = 1;
    CategoryDocListNumber = 1;
    CategoryDownloadListNumber = 1;
    ComponentListNumber = 1;
    MaterialListNumber = 1;
    MemoFileNumber = 1;
    dropCaches();
}

// The digests of staged files are left alone, so they can still be taken for the folder's record
// afterwards. A lookup made after this call reads its table again.
void InternetFileBuilder::dropCaches()
{
    ComponentListCache = {};
    MaterialListCache = {};
    MemoCache = {};
    folderFiles_ = {};
    options_.reset();
    memoIds_.reset();
    matOptions_.reset();
    withDocuments_.reset();
    withDownloads_.reset();
    componentRanges_.reset();
}

namespace {

// Keeps a Null apart from a stored 0, which a plain integer read could not do.
std::optional<std::int32_t> idOf(const dao::Recordset& rs, const char* name)
{
    if (rs.isNull(name))
        return std::nullopt;
    return rs.field(name).toInt();
}

template <class Row>
const std::vector<Row>& rowsOf(const std::unordered_map<std::int32_t, std::vector<Row>>& map, std::int32_t key)
{
    // A shared empty list gives the callers something to refer to when the key has no rows,
    // without adding the key to the map.
    static const std::vector<Row> none;
    const auto it = map.find(key);
    return it == map.end() ? none : it->second;
}

}  // namespace

const std::vector<InternetFileBuilder::OptionRow>& InternetFileBuilder::optionsOf(std::int32_t productId)
{
    // The optional tells "not read yet" from "read and empty", so an empty table is also queried
    // just once. The rows gather in a local map that is moved in at the end: if the query fails
    // halfway, nothing partial is kept and the next call starts afresh.
    if (!options_) {
        std::unordered_map<std::int32_t, std::vector<OptionRow>> read;
        auto rs = BuildDb.openRecordset("SELECT ProductID, ComponentID, ChoiceID, RangeID FROM tblOptions",
                                        dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            if (const auto product = idOf(rs, "ProductID"))
                read[*product].push_back({idOf(rs, "ComponentID"), idOf(rs, "ChoiceID"), idOf(rs, "RangeID")});
        options_ = std::move(read);
    }
    // The reference points into the cache and is valid until dropCaches.
    return rowsOf(*options_, productId);
}

std::optional<std::int32_t> InternetFileBuilder::memoIdOf(std::int32_t productId)
{
    if (!memoIds_) {
        // try_emplace below ignores later rows of the same item: rows (7, 3) and (7, 9) give 3 for
        // item 7.
        std::unordered_map<std::int32_t, std::int32_t> read;
        auto rs = BuildDb.openRecordset("SELECT ProductID, MemoId FROM tblXmemo", dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            if (const auto product = idOf(rs, "ProductID"))
                read.try_emplace(*product, core::intOf(rs, "MemoId"));
        memoIds_ = std::move(read);
    }
    const auto it = memoIds_->find(productId);
    if (it == memoIds_->end())
        return std::nullopt;
    return it->second;
}

// An empty optional means that the item has no row. A row whose MatOptions is Null still counts as
// a row and returns that Null value.
std::optional<dao::Value> InternetFileBuilder::matOptionsOf(std::int32_t productId)
{
    if (!matOptions_) {
        std::unordered_map<std::int32_t, dao::Value> read;
        auto rs = BuildDb.openRecordset("SELECT ProductID, MatOptions FROM tblMatKind", dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            if (const auto product = idOf(rs, "ProductID"))
                read.try_emplace(*product, rs.field("MatOptions"));
        matOptions_ = std::move(read);
    }
    const auto it = matOptions_->find(productId);
    if (it == matOptions_->end())
        return std::nullopt;
    return it->second;
}

namespace {

std::unordered_set<std::int32_t> productIdsIn(dao::Database& db, const char* select)
{
    std::unordered_set<std::int32_t> ids;
    for (auto rs = db.openRecordset(select, dao::RecordsetType::Snapshot); !rs.eof(); rs.moveNext())
        if (const auto product = idOf(rs, "ProductID"))
            ids.insert(*product);
    return ids;
}

}  // namespace

bool InternetFileBuilder::hasDocumentRows(std::int32_t productId)
{
    if (!withDocuments_)
        withDocuments_ = productIdsIn(BuildDb, "SELECT ProductID FROM tblDocumentRef");
    return withDocuments_->count(productId) > 0;
}

bool InternetFileBuilder::hasDownloadRows(std::int32_t productId)
{
    if (!withDownloads_)
        withDownloads_ = productIdsIn(BuildDb, "SELECT ProductID FROM tblProductDownloads");
    return withDownloads_->count(productId) > 0;
}

const std::vector<InternetFileBuilder::ComponentRangeRow>& InternetFileBuilder::componentRangesOf(
    std::int32_t componentId)
{
    if (!componentRanges_) {
        // A Null description is stored as empty text, while a Null RangeID stays an empty
        // optional. Rows without a ComponentID are left out, as no lookup could reach them.
        std::unordered_map<std::int32_t, std::vector<ComponentRangeRow>> read;
        auto rs = BuildDb.openRecordset("SELECT ComponentID, RangeID, Description FROM tblComponentRange",
                                        dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            if (const auto component = idOf(rs, "ComponentID"))
                read[*component].push_back(
                    {*component, idOf(rs, "RangeID"), rs.isNull("Description") ? std::string()
                                                                                : rs.field("Description").toText()});
        componentRanges_ = std::move(read);
    }
    return rowsOf(*componentRanges_, componentId);
}

bool InternetFileBuilder::hasFile(const std::string& folder, std::string_view name) const
{
    // The upper-case key lets different spellings of a folder share one listing. The entry is made
    // before the folder is read, so a folder that cannot be listed keeps its empty list and is not
    // tried again until dropCaches.
    auto [at, fresh] = folderFiles_.try_emplace(text::toUpper(folder));
    std::vector<std::string>& names = at->second;
    if (fresh) {
        try {
            names = paths::listDirectory(folder, "*", paths::Files | paths::Hidden);
        } catch (const paths::PathError&) {
            // A folder that cannot be read holds nothing to link to.
        }
        // Upper case, sorted, side by side: a folder of a large catalogue's
        // pictures holds tens of thousands of names.
        for (std::string& found : names)
            found = text::toUpper(found);
        // Sorting has to follow the change to upper case, which can alter the order; the binary
        // search below relies on the order of the changed names.
        std::sort(names.begin(), names.end());
        names.shrink_to_fit();
    }
    return std::binary_search(names.begin(), names.end(), text::toUpper(name));
}

std::string InternetFileBuilder::publicationPath(std::string_view relative) const
{
    return PublicationDir + "\\" + std::string(relative);
}

// The folder is opened first: if that throws, the earlier staging state is still whole.
void InternetFileBuilder::stageInto(const std::string& folder)
{
    staged_ = std::make_unique<paths::OpenFolder>(folder);
    stagedFiles_ = {};
}

// Also discards the digests, so takeStagedFiles must be called before this.
void InternetFileBuilder::endStaging()
{
    staged_.reset();
    stagedFiles_ = {};
}

namespace {

// A write refused for a link at a page's or a folder's name, or a folder
// replaced under the build, is shown by its own text (which names the
// file), not by the number of a file error.
template <class Write>
auto namingLinks(Write write)
{
    try {
        return write();
    } catch (const paths::PathError& e) {
        // Only ELOOP, the error for a link in the way, is turned into a BuildError; other path
        // errors pass through with their type unchanged.
        if (e.sysError() == ELOOP)
            throw BuildError(e.what());
        throw;
    }
}

}  // namespace

void InternetFileBuilder::writeStaged(std::string_view relative, std::string_view bytes)
{
    if (!staged_)
        throw BuildError("A page of a build that has ended: " + publicationPath(relative));
    // The write runs while the arguments are being evaluated, before add is entered, so a page
    // whose write throws is never recorded.
    stagedFiles_.add(bytes, namingLinks([&] { return staged_->writeFile(relative, bytes); }));
}

void InternetFileBuilder::copyStaged(const std::string& windowsSource, std::string_view relative)
{
    if (!staged_)
        throw BuildError("A file carried into a build that has ended: " + publicationPath(relative));
    // Copied as it streams, of any size: the record reads it.
    namingLinks([&] { return staged_->copyIn(windowsSource, relative); });
}

void InternetFileBuilder::checkStagedFolders() const
{
    if (!staged_)
        return;
    try {
        staged_->checkInPlace();
    } catch (const paths::PathError& e) {
        // Here every path error becomes a BuildError, whatever its code, so the text that names
        // the folder is what gets shown.
        throw BuildError(e.what());
    }
}

void InternetFileBuilder::syncStagedFiles() const
{
    if (staged_)
        staged_->syncFileSystem();
}

// Searches from the front, so the first entry of an item wins. The pointer is good only until
// MemoCache grows or is emptied.
const MemoEntry* InternetFileBuilder::findMemo(std::int32_t productId) const
{
    for (const MemoEntry& entry : MemoCache)
        if (entry.ProductID == productId)
            return &entry;
    return nullptr;
}

std::string failureText(const std::exception& error)
{
    return core::errorInfoOf(error).description;
}

void failBuild(InternetFileBuilder& b, const std::exception& error)
{
    if (b.Status) {
        b.Status->setText(failureText(error));
        b.Status->setBackColour(FailureColour);
        b.Status->refresh();
    }
    // Set even when the build has no status line, since callers stop by this flag and not by the
    // text.
    b.BuildFailed = true;
}

std::int32_t takeNumber(std::int32_t& counter)
{
    // Tested before the increment, because signed overflow is undefined. The highest number is
    // therefore never handed out: a counter at 1 returns 1 and becomes 2, one at the maximum
    // throws.
    if (counter == std::numeric_limits<std::int32_t>::max())
        throw BuildError("Too many files of one kind in one build");
    return counter++;
}

std::int16_t pageCount(std::size_t records, std::string_view page)
{
    // Compared at full width before the narrowing cast: 70000 records cast to 16 bits would
    // otherwise be stated as 4464.
    if (records > static_cast<std::size_t>(recordset::MaxRecordCount))
        throw BuildError("The list page " + std::string(page) + " would hold " + std::to_string(records) +
                         " records; a list page holds at most " + std::to_string(recordset::MaxRecordCount));
    return static_cast<std::int16_t>(records);
}

std::string ColourToHex(std::int32_t red, std::int32_t green, std::int32_t blue)
{
    std::string out;
    for (const std::int32_t value : {red, green, blue}) {
        char digits[16];
        // Two digits are a minimum, not a limit: 10 gives "0A" and 300 gives "12C". A negative
        // value, seen as unsigned, gives eight digits, which still fit the buffer.
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>(value));
        out += digits;
    }
    return out;
}

std::string ColourToHex(const dao::Recordset& colourRow)
{
    return ColourToHex(core::intOf(colourRow, "Red"), core::intOf(colourRow, "Green"), core::intOf(colourRow, "Blue"));
}

std::string locationRelativePath(const InternetFileBuilder& b, std::string storedPath)
{
    core::TranslateStoredPath(storedPath, true, false, b.Roots);
    // A path no longer than the root has nothing below it, and substr would throw
    // std::out_of_range in place of this description.
    if (storedPath.size() < b.CatalogueRoot.size() + 1)
        throw BuildError("The folder " + storedPath + " does not lie in the catalogue folder " + b.CatalogueRoot);
    // The extra 1 skips the separator: with the root "C:\Cats" (7 characters), "C:\Cats\Maps\Oak"
    // is cut at 8 and gives "Maps\Oak".
    return storedPath.substr(b.CatalogueRoot.size() + 1);
}

std::string locationWebPath(const InternetFileBuilder& b, std::string storedPath)
{
    return recordset::webPath(locationRelativePath(b, std::move(storedPath)));
}

std::string GetLocationWebPath(InternetFileBuilder& b, std::int32_t rangeId)
{
    const dao::Recordset rs = b.BuildDb.openRecordset(
        "SELECT tblRangeLocation.Path, tblSubRange.Structure,tblRangeLocation.LocationID FROM tblRangeLocation "
        "INNER JOIN tblSubRange on tblRangeLocation.LocationID = tblSubRange.LocationID WHERE RangeID = ?",
        {dao::Value(rangeId)}, dao::RecordsetType::Snapshot);
    // There is no test for an empty result: reading the field then throws, and the caller's
    // handler reports it. The inner join also leaves a category empty when its location has no
    // tblSubRange row.
    return locationWebPath(b, rs.field("Path").toText());
}

PageFile::~PageFile()
{
    if (closed_)
        return;
    // Nothing may leave a destructor: an exception thrown during the unwinding of another would
    // end the program.
    try {
        write();
    } catch (const std::exception&) {
        // The failure being reported is the one that stopped the writer.
    }
}

void PageFile::close()
{
    // Set before writing, so that when the write throws, the destructor does not try it a second
    // time and the caller gets the error.
    closed_ = true;
    write();
}

void PageFile::write()
{
    // The choice was fixed when the object was made. A staged page closed after endStaging is
    // refused by writeStaged and does not fall back to its path.
    if (!staging_) {
        // A page written again unchanged keeps its date (an upload goes by it).
        paths::writeFileIfChanged(path_, page_.bytes());
        return;
    }
    // A new file in the build's own folder: the swap at the end makes the
    // folder visible, after syncStagedFiles.
    staging_->writeStaged(relative_, page_.bytes());
}

}  // namespace orv::publishing
