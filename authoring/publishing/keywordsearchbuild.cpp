/*
 * Builds the keyword search database in a side folder and puts it in place of the previous one
 * only when it is complete. RunKeywordSearchBuild prepares the catalogue, hands the control its
 * settings, closes the catalogue while the control works and has the host open it again. It then
 * adds the two category tables and the folder record, exchanges the folders and steps the state.
 * The table writers report failure through the status line, so the host's error state is asked
 * between steps, while control and database errors arrive as exceptions and become a
 * KeywordBuildResult.
 */
#include "authoring/publishing/keywordsearchbuild.h"

#include <exception>
#include <optional>
#include <vector>

#include "authoring/core/appstate.h"
#include "authoring/core/cataloguelent.h"
#include "authoring/core/errorinfo.h"
#include "authoring/publishing/folderswap.h"
#include "authoring/publishing/kwdsearchtables.h"
#include "authoring/schema/owners.h"
#include "authoring/schema/params.h"
#include "platform/dao/error.h"
#include "platform/paths/paths.h"
#include "seekmill/dispatch.h"
#include "shared/publishrecord/publishrecord.h"

namespace orv::publishing {

namespace {

// The set number is appended straight to the folder name: "FlatFileDb" with set 3 gives
// "FlatFileDb3", and 0 gives "FlatFileDb".
std::string catalogueFolder(std::string_view sub, std::int32_t pubSetId)
{
    std::string path = paths::withTrailingSeparator(core::catalogueDirectory());
    path += sub;
    if (pubSetId > 0)
        path += std::to_string(pubSetId);
    return path;
}

void call(seekmill::ISeekmill& control, int dispid, std::initializer_list<seekmill::DispatchValue> args)
{
    const std::vector<seekmill::DispatchValue> values(args);
    seekmill::invoke(control, dispid, values);
}

// SeekmillState once the search database is in place.
void stepState(dao::Database& db, std::int32_t pubSetId)
{
    core::Globals& g = core::globals();
    // For the whole catalogue the state in the globals decides. The table is written before the
    // global, so a write that throws leaves the global at 1.
    if (pubSetId == 0) {
        if (g.CurSeekmillState == 1) {
            schema::Params(db).write(schema::params::SeekmillState, 2);
            g.CurSeekmillState = 2;
        }
        return;
    }
    dao::Recordset set =
        db.openRecordset("SELECT * FROM tblPublishingSets WHERE PubSetId = ?", {dao::Value(pubSetId)});
    // A set whose row is gone has no state to step.
    if (set.eof())
        return;
    const dao::Value stored = set.field("SeekmillState");
    // Only a stored 1 moves to 2; a Null or another number stays, and CurSeekmillState is then
    // left alone as well.
    if (!stored.isNull() && stored.toInt() == 1) {
        set.edit();
        set.setField("SeekmillState", 2);
        set.update();
        g.CurSeekmillState = 2;
    }
}

KeywordBuildResult failedWith(const std::exception& e)
{
    const core::ErrorInfo info = core::errorInfoOf(e);
    return {KeywordBuildEnd::Failed, info.number, info.description};
}

}  // namespace

bool HasKeywordsApplied(dao::Database& db)
{
    for (const char* table : {"SELECT * FROM tblKeywordRange", "SELECT * FROM tblKeywordDescribes"}) {
        // One row is enough, so the second table is opened only when the first is empty.
        if (!db.openRecordset(table, dao::RecordsetType::Snapshot).eof())
            return true;
    }
    return false;
}

std::string SearchDatabaseDirectory(std::int32_t pubSetId)
{
    return catalogueFolder("FlatFileDb", pubSetId);
}

std::string RecordsetMarkPath(std::int32_t pubSetId)
{
    return catalogueFolder("Searches", pubSetId) + "\\Ranges\\TopRanges.htm";
}

KeywordBuildResult RunKeywordSearchBuild(seekmill::ISeekmill& control, KeywordBuildHost& host, std::int32_t pubSetId)
{
    const std::string target = SearchDatabaseDirectory(pubSetId);
    const std::string building = target + std::string(BuildingSuffix);

    // A failure in the control phase is kept here rather than returned at once, because the
    // catalogue has to be open again before the caller gets its result.
    std::optional<KeywordBuildResult> controlFailure;
    bool closed = false;
    // The control's events give the event loop turns while this program's
    // handles are closed (2).
    std::optional<core::CatalogueLent> lent;
    try {
        // Has to run before closeCatalogue, since it fills its table through the open handle. It
        // shows its own errors in a box, and the build goes on after them.
        BuildCharSortOrder(core::catDb());
        paths::removeTree(building);
        call(control, seekmill::dispid::SetDbNameAndPath, {core::appState().CurrentCatalogue.CatDbFullPath});
        call(control, seekmill::dispid::SetFlatFileDir, {building});
        // The control is given -1 for the whole catalogue, where this program uses 0; set 3 is
        // passed as 3.
        call(control, seekmill::dispid::DoSetPubSetId, {pubSetId > 0 ? pubSetId : std::int32_t{-1}});
        lent.emplace("keyword build");
        host.closeCatalogue();
        closed = true;
        call(control, seekmill::dispid::DoSeekmill, {});
    } catch (const std::exception& e) {
        controlFailure = failedWith(e);
    }

    const auto discard = [&building] { DiscardBuiltFolder(building); };
    try {
        // An error before the close leaves the handle open, and nothing is re-opened. The isOpen
        // test also covers a closeCatalogue that threw after the handle had gone.
        if (closed || !core::catDb().isOpen())
            host.reopenCatalogue();
    } catch (const dao::Error& e) {
        lent.reset();
        discard();
        // A failed re-open is what the caller hears of, even when the control had failed too,
        // since without the handle no later step can run.
        if (e.number() == dao::errc::ExclusiveOpenRefused)
            return {KeywordBuildEnd::ReopenRefused, e.number(), e.description()};
        return failedWith(e);
    }
    lent.reset();
    if (controlFailure) {
        discard();
        return *controlFailure;
    }

    try {
        dao::Database& db = core::catDb();
        // Asked before each writer, because a writer does not throw: once the first has failed,
        // the second must not run.
        if (!host.inErrorState())
            WriteRangeTableForKwdSearch(db, host.status(), pubSetId, building);
        if (!host.inErrorState())
            WriteRangeDirMap(db, host.status(), pubSetId, building);
        if (host.inErrorState()) {
            discard();
            return {KeywordBuildEnd::Stopped, 0, {}};
        }
        // The folder's record last (4): the list pages it was built beside
        // are those in place now.
        const publishrecord::FolderRecord lists =
            publishrecord::ReadFolderRecord(paths::toNative(catalogueFolder("Searches", pubSetId)));
        // The id of the list pages is passed only when their own record reads as whole; otherwise
        // an empty id is stored.
        publishrecord::WriteFolderRecord(paths::toNative(building), paths::toNative(target),
                                         lists.state == publishrecord::FolderRecord::State::Whole ? lists.record.id
                                                                                                   : std::string());
        SwapInBuiltFolder(building, target, [](std::string_view) { return true; });  // (1)
        // Comes after the exchange, so state 2 is not stored while the previous folder is still in
        // place.
        stepState(db, pubSetId);
        // The rows under a category or item that is gone, which the control
        // named as it left them out, are named again at the end.
        host.status().setText(std::string(BuildCompleteText) + schema::OrphansSkippedWords(schema::FindOrphanRows(db)));
        host.status().refresh();
        return {KeywordBuildEnd::Complete, 0, {}};
    } catch (const std::exception& e) {
        discard();
        return failedWith(e);
    }
}

}  // namespace orv::publishing
