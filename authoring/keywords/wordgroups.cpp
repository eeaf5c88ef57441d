/*
 * Keeps named word groups and their memberships in the database through parameterised recordsets.
 * A group row carries its name, type, flags and one word number, while membership lives in a
 * separate table keyed by meaning, so the two sets of functions meet only in the group id. Reads
 * use snapshots; changes open an updatable recordset, and a missing or conflicting row ends in a
 * message box instead of an exception.
 */
#include "authoring/keywords/wordgroups.h"

#include "authoring/base/fieldvalues.h"
#include "authoring/schema/params.h"
#include "platform/ui/prompter.h"

namespace orv::keywords {

namespace {

// The group counter, with a first id where its row is missing.
constexpr schema::IntCounter WordGroupCounter{schema::params::WordGroupNumber.name};

}  // namespace

bool AddWordGroup(dao::Database& db, const std::string& Name, std::int16_t Type)
{
    // The name is looked up without its type, and before the counter is touched, so a refused name
    // uses up no id.
    if (!db.openRecordset("SELECT WordGroupID FROM tblWordGroup WHERE GroupName = ?", {dao::Value(Name)},
                          dao::RecordsetType::Snapshot)
             .eof()) {
        ui::msgBox("Group Name " + Name + " Already in use");
        return false;
    }
    // The counter step and the new row commit together; otherwise a failure between them could
    // leave an id taken with no group to show for it.
    dao::Transaction transaction(db);
    const std::int32_t id = schema::Params(db).take(WordGroupCounter);
    auto rs = db.openRecordset("tblWordGroup");
    rs.addNew();
    rs.setField("WordGroupID", id);
    rs.setField("GroupName", Name);
    rs.setField("WordNum", 0);
    rs.setField("GroupFlags", 0);
    rs.setField("GroupType", static_cast<int>(Type));
    rs.update();
    transaction.commit();
    return true;
}

void SetWordGroupFlag(dao::Database& db, std::int32_t GroupID, std::int32_t Bit, bool Set, std::int32_t WordNum)
{
    auto rs = db.openRecordset("SELECT * FROM tblWordGroup WHERE WordGroupID = ?", {dao::Value(GroupID)});
    if (rs.eof()) {
        ui::msgBox("Didn't Find Group for Flags Change " + std::to_string(GroupID));
        return;
    }
    const std::int32_t flags = core::intOf(rs, "GroupFlags");
    rs.edit();
    // Only the given bit changes: flags 1 with Bit 2 set become 3, and clearing Bit 1 from 3
    // leaves 2. A WordNum of 0 leaves the stored number alone.
    if (Set) {
        rs.setField("GroupFlags", flags | Bit);
        if (WordNum != 0)
            rs.setField("WordNum", WordNum);
    } else {
        rs.setField("GroupFlags", flags & ~Bit);
    }
    rs.update();
}

std::optional<std::int32_t> WordGroupFlags(dao::Database& db, std::int32_t GroupID)
{
    auto rs = db.openRecordset("SELECT GroupFlags FROM tblWordGroup WHERE WordGroupID = ?", {dao::Value(GroupID)},
                               dao::RecordsetType::Snapshot);
    // An empty result keeps a missing group apart from a group whose flags are 0.
    if (rs.eof())
        return std::nullopt;
    return core::intOf(rs, "GroupFlags");
}

core::ListEntries WordGroupEntries(dao::Database& db, std::int16_t Type)
{
    core::ListEntries out;
    auto rs = db.openRecordset("SELECT WordGroupID, GroupName FROM tblWordGroup WHERE GroupType = ?",
                               {dao::Value(static_cast<int>(Type))}, dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext())
        out.push_back({core::textOf(rs, "GroupName"), core::intOf(rs, "WordGroupID")});
    return out;
}

core::ListEntries GroupMemberEntries(dao::Database& db, std::int32_t GroupID)
{
    core::ListEntries out;
    auto members = db.openRecordset("SELECT WordNum FROM tblGroupForWord WHERE WordGroupID = ?",
                                    {dao::Value(GroupID)}, dao::RecordsetType::Snapshot);
    for (; !members.eof(); members.moveNext()) {
        const std::int32_t wordNum = core::intOf(members, "WordNum");
        auto words = db.openRecordset("SELECT KeyWord FROM tblKeyword WHERE WordNum = ?", {dao::Value(wordNum)},
                                      dao::RecordsetType::Snapshot);
        // A meaning with three spellings yields three entries with the same item data; one without
        // dictionary rows yields none.
        for (; !words.eof(); words.moveNext())
            out.push_back({core::textOf(words, "KeyWord"), wordNum});
    }
    return out;
}

void AddWordToGroup(dao::Database& db, std::int32_t GroupID, std::int32_t WordNum)
{
    // The search leaves GroupID out on purpose of the one-group rule: a row in another group must
    // be found too, or the meaning would end up in both.
    auto rs = db.openRecordset("SELECT * FROM tblGroupForWord WHERE WordNum = ?", {dao::Value(WordNum)});
    if (!rs.eof()) {
        if (core::intOf(rs, "WordGroupID") != GroupID)
            ui::msgBox("Word Assigned to a different group");
        return;
    }
    rs.addNew();
    rs.setField("WordGroupID", GroupID);
    rs.setField("WordNum", WordNum);
    rs.update();
}

void RemoveWordFromGroup(dao::Database& db, std::int32_t /*GroupID*/, std::int32_t WordNum)
{
    // The meaning leaves its group, whichever group is selected.
    auto rs = db.openRecordset("SELECT * FROM tblGroupForWord WHERE WordNum = ?", {dao::Value(WordNum)});
    if (rs.eof()) {
        ui::msgBox("Didn't find word to remove " + std::to_string(WordNum));
        return;
    }
    rs.deleteRecord();
}

}  // namespace orv::keywords
