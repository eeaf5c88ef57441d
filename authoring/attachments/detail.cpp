/*
 * Puts attachment files in place on disk and reads and writes the rows that link a record to the
 * catalogue, a category or an item. The link queries are built from a LinkTables value and a
 * level, so one set of functions serves both downloads and documents. A writer gets the owner from
 * linkOwner, places the file with PlacedFile, then calls requireOwner and addLink inside one
 * transaction and kept() once that has committed. Nothing is stored here between calls; the
 * current category is read from CurrentRange() each time.
 */
#include "authoring/attachments/detail.h"

#include <ctime>
#include <utility>

#include "authoring/base/ownergone.h"
#include "authoring/base/textchecks.h"
#include "authoring/categories/currentrange.h"
#include "platform/paths/paths.h"

namespace orv::attachments::detail {

namespace {

// The cast drops the fraction, so times of 10.2 s and 10.9 s both give 10 and count as equal,
// while 10.9 s and 11.0 s differ.
std::int64_t wholeSeconds(std::chrono::system_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// The general date and time form: day/month/year and the time.
std::string dateTimeText(std::chrono::system_clock::time_point t)
{
    const std::time_t seconds = static_cast<std::time_t>(wholeSeconds(t));
    std::tm local{};
    localtime_r(&seconds, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%d/%m/%Y %H:%M:%S", &local);
    return buffer;
}

}  // namespace

void refuseName()
{
    throw paths::PathError(paths::PathError::Kind::UnsafeName, "Bad file name or number");
}

void tell(std::string text, ui::Icon icon, std::string title)
{
    ui::MessageRequest request;
    request.text = std::move(text);
    request.title = std::move(title);
    request.icon = icon;
    ui::prompter().message(request);
}

bool nameNeedsRename(const std::string& name)
{
    return !core::IsValidFileName(name, false) || name.size() > MaxCopiedName || !paths::isSafeComponent(name);
}

bool sameTimeAndSize(const std::string& stored, const std::string& chosen, const std::string& storedName,
                     FileClash& clash)
{
    const auto storedTime = paths::modificationTime(stored);
    const auto chosenTime = paths::modificationTime(chosen);
    const auto storedSize = paths::fileSize(stored);
    const auto chosenSize = paths::fileSize(chosen);
    if (wholeSeconds(storedTime) == wholeSeconds(chosenTime) && storedSize == chosenSize)
        return true;
    // The order is name, stored time, chosen time, stored size, chosen size. clash is left
    // untouched when the files match, so read it only after a false result.
    clash = {storedName, dateTimeText(storedTime), dateTimeText(chosenTime), std::to_string(storedSize),
             std::to_string(chosenSize)};
    return false;
}

RecordedFile settleRecordedFile(const std::string& source, const std::string& target, const std::string& storedName,
                                FileQuestions& ask, std::string& newName)
{
    if (!paths::isFile(target)) {
        paths::copyFile(source, target, true);
        return RecordedFile::Keep;
    }
    FileClash clash;
    if (sameTimeAndSize(target, source, storedName, clash))
        return RecordedFile::Keep;
    const FileClashChoice choice = ask.fileClash(clash);
    switch (choice.action) {
    case FileClashChoice::Action::ReplaceDatabaseVersion:
        // This copy happens at once, outside any PlacedFile, so a later failure to write the link
        // does not bring the old file back.
        paths::copyFile(source, target, true);
        return RecordedFile::Keep;
    case FileClashChoice::Action::AddAsNewName:
        newName = choice.newName;
        return RecordedFile::Rename;
    case FileClashChoice::Action::Cancel:
        return RecordedFile::Stop;
    // Reusing leaves the stored file as it is; the caller sees the same Keep as after a
    // replacement and goes on to the link.
    case FileClashChoice::Action::ReuseDatabaseVersion:
        break;
    }
    return RecordedFile::Keep;
}

namespace {

// A null result means the level's table has no owner column, and callers then leave the owner out
// of both the condition and the new row.
const char* ownerColumn(AttachLevel level)
{
    return level == AttachLevel::Category ? "RangeID" : level == AttachLevel::Item ? "ProductID" : nullptr;
}

const char* table(const LinkTables& t, AttachLevel level)
{
    // Levels count from 1 and the array from 0: Category is 2 and picks levels[1], tblRangeDocs
    // for documents.
    return t.levels[static_cast<int>(level) - 1];
}

}  // namespace

std::int32_t linkOwner(const AttachmentHost& host, AttachLevel level)
{
    switch (level) {
    case AttachLevel::Catalogue: return 0;
    case AttachLevel::Category: return categories::CurrentRange().CurrentRangeID;
    case AttachLevel::Item: return host.selectedProductId();
    }
    return 0;
}

void requireOwner(dao::Database& db, AttachLevel level, std::int32_t owner)
{
    switch (level) {
    case AttachLevel::Catalogue: return;
    case AttachLevel::Category: {
        const categories::CurrentRangeState& range = categories::CurrentRange();
        // The current name is passed only when it belongs to this owner; for another id it would
        // name the wrong category in the refusal.
        core::RequireCategoryRow(db, owner, owner == range.CurrentRangeID ? range.CurrentRangeName : std::string());
        return;
    }
    case AttachLevel::Item: core::RequireItemRow(db, owner); return;
    }
}

PlacedFile::PlacedFile(Step step, std::string source, std::string target)
    : source_(std::move(source)), target_(std::move(target))
{
    switch (step) {
    case Step::None:
        return;
    case Step::Copy: {
        // Must be asked before the copy, because afterwards the target exists in either case. Only
        // a file that was not there before may be deleted on undo.
        const bool fresh = !paths::exists(target_);
        paths::copyFile(source_, target_, true);
        undo_ = fresh ? Step::Copy : Step::None;
        return;
    }
    case Step::Rename:
        paths::renamePath(source_, target_);
        undo_ = Step::Rename;
        return;
    }
}

PlacedFile::~PlacedFile()
{
    // This destructor also runs while another exception is unwinding, and one escaping from here
    // would end the program.
    try {
        if (undo_ == Step::Copy)
            paths::deleteFile(target_);
        else if (undo_ == Step::Rename)
            paths::renamePath(target_, source_);
    } catch (const std::exception&) {
        // The failure being reported is the one that stopped the write.
    }
}

dao::Recordset openLink(dao::Database& db, const LinkTables& t, AttachLevel level, std::int32_t owner, std::int32_t id)
{
    const std::string select = std::string("SELECT * FROM ") + table(t, level) + " WHERE " + t.key + " = ?";
    // The values are bound in the order of the question marks: the record id first, then the
    // owner.
    if (const char* column = ownerColumn(level))
        return db.openRecordset(select + " AND " + column + " = ?", {dao::Value(id), dao::Value(owner)});
    return db.openRecordset(select, {dao::Value(id)});
}

// The recordset that finds no link is also the one the new row is added through. An existing link
// is left alone and setExtra is not called for it, so its further columns keep their values.
bool addLink(dao::Database& db, const LinkTables& t, AttachLevel level, std::int32_t owner, std::int32_t id,
             const std::function<void(dao::Recordset&)>& setExtra)
{
    auto link = openLink(db, t, level, owner, id);
    if (!link.eof())
        return false;
    link.addNew();
    if (const char* column = ownerColumn(level))
        link.setField(column, owner);
    link.setField(t.key, id);
    if (setExtra)
        setExtra(link);
    link.update();
    return true;
}

std::vector<std::pair<std::string, std::int32_t>> linkedRecords(dao::Database& db, const LinkTables& t,
                                                                AttachLevel level, std::int32_t owner)
{
    const std::string links = table(t, level);
    // For documents at category level this joins tblDocument to tblRangeDocs on DocID and filters
    // on tblRangeDocs.RangeID. The inner join leaves out links whose record is gone.
    std::string select = std::string("SELECT ") + t.records + "." + t.key + " AS Id, " + t.records +
                         ".FileName AS Name FROM " + t.records + " INNER JOIN " + links + " ON " + t.records + "." +
                         t.key + " = " + links + "." + t.key;
    std::vector<dao::Value> params;
    if (const char* column = ownerColumn(level)) {
        select += " WHERE " + links + "." + column + " = ?";
        params.emplace_back(owner);
    }
    std::vector<std::pair<std::string, std::int32_t>> out;
    auto rs = db.openRecordset(select, params, dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext()) {
        const auto name = rs.field("Name");
        // A null file name becomes empty text, so the record is still listed and its link can
        // still be selected.
        out.emplace_back(name.isNull() ? std::string() : name.toText(), rs.field("Id").toInt());
    }
    return out;
}

}  // namespace orv::attachments::detail
