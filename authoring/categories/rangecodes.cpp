/*
 * Hands out category codes and writes the rows and directories of a category. A code is a chain of
 * two-character parts such as "01.0A", and a counter parameter per parent holds the code to try
 * next. TakeRangeCode reserves a code, AddRangeLocationRow stores the directory, and
 * WriteSubRangeRecord puts both results in the category row; these three show no box, so they can
 * run inside a caller's transaction. AllocateRangeCode and CreateRangeLocation wrap the first two
 * for callers that want failures told to the author. MakeRangeDirectories works on the disk, which
 * no rollback undoes.
 */
#include "authoring/categories/rangecodes.h"

#include <optional>

#include "authoring/base/fieldvalues.h"
#include "authoring/base/ownergone.h"
#include "authoring/core/appstate.h"
#include "authoring/core/categorypath.h"
#include "authoring/base/code36.h"
#include "authoring/core/storedpaths.h"
#include "authoring/base/textchecks.h"
#include "authoring/schema/params.h"
#include "platform/paths/paths.h"
#include "platform/text/collate.h"
#include "platform/ui/prompter.h"

namespace orv::categories {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kRangeById = "SELECT * FROM tblSubRange WHERE RangeID = ?";
constexpr std::string_view kRangeByStructure = "SELECT * FROM tblSubRange WHERE Structure = ?";

// Codes under one parent: 36 * 36 two-character values.
constexpr int kCodesPerParent = 36 * 36;

bool isCodeChar(char c)
{
    // Capitals only: a counter holding "0a" fails IsChildCode, and TakeRangeCode then starts again
    // from the first code.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}

bool isTopLevel(std::string_view parentCode)
{
    return parentCode.empty() || parentCode == TopLevelCode;
}

using core::textOf;

bool codeInUse(dao::Database& db, const std::string& code)
{
    return !db.openRecordset(kRangeByStructure, {dao::Value(code)}, dao::RecordsetType::Snapshot).eof();
}

}  // namespace

int CodeDepth(std::string_view code)
{
    // Each part takes two characters and each dot one: "01" gives 3 / 3 = 1 and "01.02" gives 6 /
    // 3 = 2. An empty code gives 0.
    return static_cast<int>((code.size() + 1) / 3);
}

std::string ChildPattern(std::string_view code)
{
    if (isTopLevel(code))
        return "??";
    return std::string(code) + ".??";
}

bool IsChildCode(std::string_view code, std::string_view parentCode)
{
    std::string_view own = code;
    if (!isTopLevel(parentCode)) {
        // The length is compared first, which keeps the index of the dot within the code. Under
        // "01", "01.0A" passes with 5 = 2 + 3, while the grandchild "01.02.03" fails with 8.
        if (code.size() != parentCode.size() + 3 || code.substr(0, parentCode.size()) != parentCode ||
            code[parentCode.size()] != '.')
            return false;
        own = code.substr(parentCode.size() + 1);
    }
    return own.size() == 2 && isCodeChar(own[0]) && isCodeChar(own[1]);
}

RangeCode TakeRangeCode(dao::Database& db, std::string_view parentCode)
{
    const bool top = isTopLevel(parentCode);
    // A parent already at the deepest level is refused before the transaction opens, so its
    // counter is not touched.
    if (!top && CodeDepth(parentCode) >= core::MaxCategoryLevels)
        return {{}, "Categories can be at most " + std::to_string(core::MaxCategoryLevels) + " levels deep"};
    // An empty parent code and TopLevelCode become the same text here, so both use one counter.
    const std::string parent = top ? std::string(TopLevelCode) : std::string(parentCode);
    const std::string first = top ? std::string("01") : parent + ".01";

    dao::Transaction transaction(db);
    schema::Params params(db);
    const std::string counterName = schema::categoryCodeParameter(parent);
    const bool hadCounter = params.exists(counterName);
    std::string candidate = first;
    if (hadCounter) {
        candidate = params.textValue(counterName).value_or(std::string());
        // A counter with no text, or with text that is not a direct child of this parent, is
        // ignored and the search begins at the first code. Codes in use are then skipped one by
        // one.
        if (!IsChildCode(candidate, top ? std::string_view() : std::string_view(parent)))
            candidate = first;
    }
    std::string code;
    // Every code of the parent is looked at once at most.
    for (int tries = 0; tries < kCodesPerParent; ++tries) {
        // TopLevelCode has the shape of a top-level code, so IsChildCode would accept it. It has
        // to be skipped here because it denotes the top level itself.
        const bool reserved = top && candidate == TopLevelCode;
        if (!reserved && !codeInUse(db, candidate)) {
            code = candidate;
            break;
        }
        core::NextCode36(candidate);
    }
    if (code.empty())
        return {{}, "No free category code is left at this level"};
    std::string next = code;
    core::NextCode36(next);
    // A counter row that already exists skips this step and only has its text replaced.
    if (!hadCounter)
        params.setInt(counterName, 0);
    // The code after the one taken is stored, not the code itself: taking "01.04" leaves "01.05"
    // for the next call.
    params.setText(counterName, next);

    const std::string ownName = schema::categoryCodeParameter(code);
    std::string problem;
    if (params.exists(ownName)) {
        problem = "Problem In parameters; New Range ID already exists" + code;
        // The empty code tells the caller of the refusal. The commit below still keeps the
        // parent's advanced counter, so a repeated call goes on to the following code instead of
        // meeting the same leftover parameter.
        code.clear();
    } else {
        params.setInt(ownName, 0);
        params.setText(ownName, code + ".01");
    }
    transaction.commit();
    return {code, problem};
}

std::string AllocateRangeCode(dao::Database& db, std::string_view parentCode)
{
    const RangeCode taken = TakeRangeCode(db, parentCode);
    // Messages come after the transaction, so no lock is held while the
    // author reads them.
    if (!taken.problem.empty())
        ui::msgBox(taken.problem);
    return taken.code;
}

void WriteSubRangeRecord(dao::Database& db, std::int32_t& rangeId, std::int32_t locationId,
                         std::int32_t parentId, std::string_view structure, std::uint8_t saleKey,
                         std::string_view description)
{
    dao::Transaction transaction(db);
    // The parent is looked for in the transaction that writes under it: a
    // delete by another author cannot fall between the look and the row.
    std::optional<dao::Recordset> parent;
    // A code longer than two characters has a parent. A top-level category skips the look-up, and
    // no parent count is raised for it.
    if (structure.size() > 2) {
        parent.emplace(db.openRecordset(kRangeById, {dao::Value(parentId)}));
        // Throwing leaves the transaction uncommitted. The name is left empty, so ShownOwner can
        // fill it in when this is the current category.
        if (parent->eof())
            throw core::OwnerGone(core::OwnerGone::Kind::Category, parentId, {});
    }
    // Id 0 stands for no category, so this opens a recordset without rows that serves only to add
    // one.
    auto rs = db.openRecordset(kRangeById, {dao::Value(0)});
    rs.addNew();
    // The database assigns the id when the row is added, so it can be read before update stores
    // the row.
    const std::int32_t newId = rs.field("RangeID").toInt();
    rs.setField("LocationID", locationId);
    rs.setField("ParentID", parentId);
    rs.setField("Structure", structure);
    rs.setField("SaleKey", static_cast<int>(saleKey));
    rs.setField("Description", description);
    rs.setField("SubRangeCount", 0);
    rs.setField("ProductCount", 0);
    rs.update();
    if (parent) {
        parent->edit();
        const dao::Value count = parent->field("SubRangeCount");
        // A null count is taken as 0 and becomes 1. The raise shares the transaction with the new
        // row, so the two are stored together or not at all.
        parent->setField("SubRangeCount", (count.isNull() ? 0 : count.toInt()) + 1);
        parent->update();
    }
    transaction.commit();
    // Set only after the commit, so the caller's variable is unchanged when anything above throws.
    rangeId = newId;
}

std::int32_t AddRangeLocationRow(dao::Database& db, std::string_view localPath, std::string_view rangeUrl)
{
    std::string stored(localPath);
    // The path goes into the row in its stored form, the same translation that RangeDirectoryInUse
    // applies before it compares.
    core::TranslateStoredPath(stored, false, false, core::currentStoredPathRoots());
    auto rs = db.openRecordset("SELECT * FROM tblRangeLocation WHERE LocationID = ?", {dao::Value(0)});
    rs.addNew();
    const std::int32_t newId = rs.field("LocationID").toInt();
    rs.setField("Path", stored);
    rs.setField("RangeURL", rangeUrl);
    rs.update();
    return newId;
}

void CheckRangeDirectoryNames(std::string_view localPath)
{
    for (int i = 1;; ++i) {
        // Field 1 is the first name after the drive: for "C:\Cat\Lamps" the loop checks "Cat",
        // then "Lamps", and ends at the empty field 3.
        const std::string part = core::GetField(localPath, "\\", i);
        if (part.empty())
            return;
        if (!paths::isSafeComponent(part))
            throw paths::PathError(paths::PathError::Kind::UnsafeName, "Invalid directory name \"" + part + "\"");
    }
}

bool MakeRangeDirectories(std::string_view localPath)
{
    try {
        // All names are checked before the first directory is made, so a bad name deep in the path
        // leaves nothing half created.
        CheckRangeDirectoryNames(localPath);
        std::string dir(localPath.substr(0, 2));
        for (int i = 1;; ++i) {
            const std::string part = core::GetField(localPath, "\\", i);
            if (part.empty())
                break;
            // The path grows by one name a round, "C:" to "C:\Cat" to "C:\Cat\Lamps", because a
            // parent must exist before its child can be made. If one creation fails, those made
            // before it remain.
            dir += "\\" + part;
            if (!paths::isDirectory(dir))
                paths::createDirectory(dir);
        }
        return true;
    } catch (const paths::PathError& e) {
        ui::msgBox(std::string(e.what()) + "\r" + std::string(localPath), ui::mb::Exclamation, "Create Directory");
        return false;
    }
}

std::int32_t CreateRangeLocation(dao::Database& db, std::string_view localPath, std::string_view rangeUrl)
{
    std::int32_t locationId = 0;
    try {
        locationId = AddRangeLocationRow(db, localPath, rangeUrl);
    } catch (const dao::Error& e) {
        ui::msgBox(e.description() + "\r" + std::string(localPath), ui::mb::Exclamation, "Create Directory");
        // Without a row no directory is made, and 0 tells the caller that there is no location. A
        // failure to make the directories, by contrast, still returns the new id.
        return 0;
    }
    MakeRangeDirectories(localPath);
    return locationId;
}

core::ShownRow::Fields RangeNameFields(std::string_view name)
{
    return {{"Description", dao::Value(name)}};
}

void UpdateRangeDescription(dao::Database& db, std::int32_t rangeId, std::string_view description,
                            const core::ShownRow& shown)
{
    auto rs = db.openRecordset(kRangeById, {dao::Value(rangeId)});
    if (rs.eof()) {
        // Closed before the box, so the recordset is not held open while the author reads the
        // message.
        rs.close();
        ui::msgBox("Couldn't find range " + std::to_string(rangeId));
        return;
    }
    rs.edit();
    shown.store(rs, RangeNameFields(description));
}

void DeleteRangeCodeParam(dao::Database& db, std::string_view code)
{
    if (code.empty())
        return;  // no category has an empty code; "R00" is the top level's counter
    // A counter left behind would make TakeRangeCode refuse this code if it were ever reached
    // again.
    schema::Params(db).remove(schema::categoryCodeParameter(code));
}

bool CheckSiblingCategoryName(dao::Database& db, std::string_view name, std::int32_t parentId,
                              std::int32_t rangeId)
{
    auto rs = db.openRecordset("SELECT * FROM tblSubRange WHERE ParentID = ?", {dao::Value(parentId)},
                               dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext()) {
        // The category's own row is passed over, so a rename may keep its name or change only its
        // letter case. If category 5 is to be "Lamps", a sibling 8 called "LAMPS" refuses it.
        if (text::equalNoCase(textOf(rs.field("Description")), name) && rs.field("RangeID").toInt() != rangeId) {
            ui::msgBox(std::string("Category Of Same Name Exists at this level") + std::string(kLineEnd) +
                           "choose a different name",
                       ui::mb::Critical, "Create a Category");
            return false;
        }
    }
    return true;
}

}  // namespace orv::categories
