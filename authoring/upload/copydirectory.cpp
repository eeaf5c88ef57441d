/*
 * Ties a publishing set to the host and directory it is copied to, and gives each such directory a
 * numeric DirID. SetCopyDirectory works on the authoring database: it looks up the set's last
 * directory and the chosen one, asks the user about conflicts, then writes all changes in one
 * transaction. It leaves the resulting id in CopyDirID(), state shared with code outside these
 * functions. MasterCopyDirectory does a similar lookup or insert in a master database without
 * prompting, and returns the id instead.
 */
#include "authoring/upload/copydirectory.h"

#include "authoring/schema/params.h"
#include "authoring/schema/tables.h"
#include "authoring/upload/uploadengine.h"
#include "platform/dao/error.h"
#include "platform/dao/recordset.h"
#include "platform/ui/prompter.h"

namespace orv::upload {

namespace {

constexpr const char* Indent = "      ";

// "Publishing set <name>", or "the full catalogue" when no set has the id
// (the sets' table may not exist yet).
std::string setDescription(dao::Database& db, std::int32_t pubSetId)
{
    try {
        dao::Recordset rs =
            db.openRecordset("SELECT * FROM tblPublishingSets WHERE PubSetId = ?", {dao::Value(pubSetId)});
        if (!rs.eof())
            return "Publishing set " + rs.field("SetName").toText();
    } catch (const dao::Error& e) {
        // Only a missing table falls through to the catalogue text; other database errors reach
        // the caller.
        if (e.number() != dao::errc::TableNotFound)
            throw;
    }
    return "the full catalogue";
}

}  // namespace

// Returns false when the user declines either prompt. Both prompts come before the transaction
// opens, so a refusal leaves the tables unchanged.
bool SetCopyDirectory(dao::Database& db, std::int32_t pubSetId, const std::string& P, const std::string& Nm,
                      std::int32_t H)
{
    // No separator is inserted, so P must already end in one: "/www/" and "cat" give "/www/cat".
    const std::string dir = P + Nm;
    // -1 means no id found yet; the insert branch below tests for it.
    CopyDirID() = -1;
    std::optional<std::int32_t> oldId;
    {
        dao::Recordset previous = db.openRecordset("SELECT * FROM tblDirPathXPubset WHERE PubSetID = ? AND HostID = ?",
                                                   {dao::Value(pubSetId), dao::Value(H)});
        if (!previous.eof()) {
            const std::string was = previous.field("FTPDir").toText();
            if (was != dir) {
                const std::string text = "Last copy was to\r\n" + std::string(Indent) + was + "\r\nSelected path is\r\n" +
                                         Indent + dir + "\r\n\r\nContinue with copy?";
                if (ui::msgBox(text, ui::mb::YesNo | ui::mb::Question, "Copy to website") != ui::Answer::Yes)
                    return false;
                // Set only when the set moves to a different directory on the same host; it later
                // selects the rows to clean up.
                oldId = previous.field("DirID").toInt();
            }
        }
    }
    dao::Recordset own = db.openRecordset("SELECT * FROM tblDirPathXPubset WHERE FTPDir = ? AND HostID = ?",
                                          {dao::Value(dir), dao::Value(H)});
    bool otherSet = false;
    // A directory already on record for this host keeps its DirID, whichever set owns it.
    if (!own.eof()) {
        CopyDirID() = own.field("DirID").toInt();
        const std::int32_t owner = own.field("PubSetID").toInt();
        if (owner != pubSetId) {
            otherSet = true;
            const std::string text = "The selected directory has been used for\r\n" + setDescription(db, owner) +
                                     "\r\n\r\nContinue with copy?";
            if (ui::msgBox(text, ui::mb::YesNo | ui::mb::Question, "Copy to website") != ui::Answer::Yes)
                return false;
        }
    }
    dao::Transaction t(db);
    {
        dao::Recordset setHost =
            db.openRecordset("SELECT * FROM tblFTPHostsXPubset WHERE PubSetID = ?", {dao::Value(pubSetId)});
        // A set that keeps its host is not written again: a re-run over an
        // unchanged tree writes nothing.
        const bool kept = !setHost.eof() && !setHost.field("HostID").isNull() && setHost.field("HostID").toInt() == H;
        // A null HostID counts as not kept, so such a row is edited and filled in.
        if (setHost.eof()) {
            setHost.addNew();
            setHost.setField("PubSetID", dao::Value(pubSetId));
        } else if (!kept) {
            setHost.edit();
        }
        if (!kept) {
            setHost.setField("HostID", dao::Value(H));
            setHost.update();
        }
    }
    // Three cases: a row owned by another set is handed over, a missing row is inserted under a
    // new id, and a row this set already owns stays as it is. If set 3 holds the path as DirID 12
    // and set 5 takes it, the row changes to set 5 and CopyDirID() stays 12.
    if (otherSet) {
        own.edit();
        own.setField("PubSetID", dao::Value(pubSetId));
        own.update();
    } else if (CopyDirID() == -1) {
        CopyDirID() = schema::Params(db).take(schema::params::FTPDirID);
        dao::Recordset rows = db.openRecordset("tblDirPathXPubset");
        rows.addNew();
        rows.setField("PubSetID", dao::Value(pubSetId));
        rows.setField("HostID", dao::Value(H));
        rows.setField("DirID", dao::Value(CopyDirID()));
        rows.setField("FTPDir", dao::Value(dir));
        rows.update();
    }
    own.close();
    // The new directory's row can now share this set and host, so the DirID condition is what
    // spares it. Moving from DirID 7 to 12 deletes only 7.
    if (oldId) {
        dao::Recordset old =
            db.openRecordset("SELECT * FROM tblDirPathXPubset WHERE PubSetID = ? AND HostID = ? AND DirID = ?",
                             {dao::Value(pubSetId), dao::Value(H), dao::Value(*oldId)});
        for (; !old.eof(); old.moveNext())
            old.deleteRecord();
        old.close();
        // Copied file dates are grouped by DirID, so the abandoned directory's go too. A database
        // without that table has nothing to remove.
        try {
            dao::Recordset history =
                db.openRecordset("SELECT * FROM tblCopiedFileDates WHERE FileGroup = ?", {dao::Value(*oldId)});
            for (; !history.eof(); history.moveNext())
                history.deleteRecord();
        } catch (const dao::Error& e) {
            if (e.number() != dao::errc::TableNotFound)
                throw;
        }
    }
    t.commit();
    return true;
}

// Matches on the path alone; pubSetId and hostId are merely stored when a new row is inserted, and
// an existing row keeps its own values.
std::int32_t MasterCopyDirectory(dao::Database& masterDb, const std::string& P, std::int32_t pubSetId,
                                 std::int32_t hostId)
{
    auto find = [&] {
        return masterDb.openRecordset("SELECT * FROM tblDirPathXPubset WHERE FTPDir = ?", {dao::Value(P)});
    };
    dao::Recordset rs;
    try {
        rs = find();
    } catch (const dao::Error& e) {
        if (e.number() != dao::errc::TableNotFound)
            throw;
        // First use on a master without the table: create it, discard any copied file dates, then
        // repeat the lookup, which gives rs an open, empty recordset.
        masterDb.execute(schema::createText(schema::Table::tblDirPathXPubset));
        // The drop may fail, for instance because the table does not exist, and that must not stop
        // the lookup.
        try {
            masterDb.execute("DROP Table tblCopiedFileDates");
        } catch (const dao::Error&) {
        }
        rs = find();
    }
    if (!rs.eof())
        return rs.field("DirID").toInt();
    rs.close();
    // Taking the id and inserting its row are committed together.
    dao::Transaction t(masterDb);
    const std::int32_t id = schema::Params(masterDb).take(schema::params::FTPDirID);
    dao::Recordset rows = masterDb.openRecordset("tblDirPathXPubset");
    rows.addNew();
    rows.setField("PubSetID", dao::Value(pubSetId));
    rows.setField("HostID", dao::Value(hostId));
    rows.setField("DirID", dao::Value(id));
    rows.setField("FTPDir", dao::Value(P));
    rows.update();
    rows.close();
    t.commit();
    return id;
}

}  // namespace orv::upload
