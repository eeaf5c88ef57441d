/*
 * Runs the recordset build and then the keyword build over the current catalogue, either with a
 * caller's control and host or with nobody watching. PublishCatalogue loads CurSeekmillState
 * first, because the recordset build steps it on and the keyword check then reads it to decide
 * whether to ask. Each step hands back a result, and the first one that is not complete ends the
 * sequence and becomes the failure text.
 */
#include "authoring/publishing/publishcatalogue.h"

#include "authoring/core/appstate.h"
#include "authoring/core/seekmillstate.h"
#include "authoring/publishing/contacts.h"
#include "authoring/publishing/recordsetbuild.h"
#include "platform/paths/paths.h"

namespace orv::publishing {

namespace {

// Passes everything on to the status line it wraps and notes whether the
// error state was set.
class WatchedStatus final : public StatusBox {
public:
    explicit WatchedStatus(StatusBox& shown) : shown_(shown) {}
    void setText(std::string_view utf8) override
    {
        text = std::string(utf8);
        shown_.setText(utf8);
    }
    void setBackColour(std::int32_t bgr) override
    {
        // The flag latches: a later change to another colour does not clear a failure already
        // seen.
        failed = failed || bgr == FailureColour;
        shown_.setBackColour(bgr);
    }
    void refresh() override { shown_.refresh(); }

    bool failed = false;
    std::string text;  // the last text shown

private:
    StatusBox& shown_;
};

}  // namespace

bool ConfirmKeywordSearchBuild(dao::Database& db, std::int32_t pubSetId, KeywordBuildQuestions& ask)
{
    core::Globals& g = core::globals();
    if (!HasKeywordsApplied(db)) {
        ask.noKeywordsApplied();
        return false;
    }
    if (pubSetId > 0) {
        g.CurSeekmillPubSetId = pubSetId;
        // The page on disk decides here and overrides whatever state was loaded before; the set's
        // stored state is not read.
        g.CurSeekmillState = paths::isFile(RecordsetMarkPath(pubSetId)) ? 1 : 0;
    } else if (!paths::isFile(RecordsetMarkPath(0))) {
        core::SetSeekmillState(true);
    }
    if (g.CurSeekmillState != 0)
        return true;
    if (pubSetId > 0) {
        ask.setWithoutRecordset();
        return false;
    }
    return ask.buildWithoutRecordset();
}

RecordsetBuildResult RunPublishingRecordsetBuild(dao::Database db, StatusBox& status, std::int32_t pubSetId)
{
    RecordsetBuildResult result;
    InternetFileBuilder builder;
    // Contacts run first, through the wrapper, while db is still held here; the build after them
    // takes db by move and writes its own texts over the same status line.
    WatchedStatus contacts(status);
    BuildContactsRecordset(builder, db, contacts);
    result.contactsWritten = !contacts.failed;
    if (contacts.failed)
        result.contactsFailure = contacts.text;
    BuildPublishingRecordset(builder, std::move(db), status, pubSetId);
    result.built = !builder.BuildFailed;
    return result;
}

void UnattendedBuild::closeCatalogue()
{
    core::catDb().close();
}

void UnattendedBuild::reopenCatalogue()
{
    core::CatalogueState& c = core::appState().CurrentCatalogue;
    c.CatDb = dao::Database::open(c.CatDbFullPath, {.exclusive = true, .readOnly = false}, dao::defaultConnect());
}

void UnattendedBuild::ReportError(std::string_view msg)
{
    line.setText(msg);
    line.setBackColour(ErrorStateColour);
}

bool UnattendedBuild::refuse(std::string_view text)
{
    if (asked.empty())
        asked = std::string(text);
    return false;
}

PublishResult PublishCatalogue(seekmill::ISeekmill& control, KeywordBuildHost& host, KeywordBuildQuestions& ask)
{
    dao::Database& db = core::catDb();
    core::LoadCurSeekmillState(db);
    const RecordsetBuildResult pages = RunPublishingRecordsetBuild(db, host.status(), 0);
    // The list pages may be built by now, since a contacts failure does not stop them, but the
    // keyword build is not started.
    if (!pages.contactsWritten)
        return {false, "contacts page: " + pages.contactsFailure};
    if (!pages.built)
        return {false, "list pages failed"};
    if (!ConfirmKeywordSearchBuild(core::catDb(), 0, ask))
        return {false, "search database not started"};
    const KeywordBuildResult search = RunKeywordSearchBuild(control, host, 0);
    switch (search.end) {
    case KeywordBuildEnd::Complete:
        return {true, {}};
    case KeywordBuildEnd::Stopped:
        return {false, "search database stopped"};
    case KeywordBuildEnd::ReopenRefused:
    case KeywordBuildEnd::Failed:
        break;
    }
    return {false, "search database: " + std::to_string(search.number) + " " + search.description};
}

PublishResult PublishCatalogue()
{
    // Declared before the control and so destroyed after it: the control is given this object's
    // address for its events.
    UnattendedBuild build;
    seekmill::CSeekmillCtrl control;
    control.Advise(&build);
    PublishResult result = PublishCatalogue(control, build, build);
    if (!result.published) {
        // The text of a refused question comes before the last status text, which is appended only
        // when nothing was asked.
        if (!build.asked.empty())
            result.failure += ": " + build.asked;
        else if (!build.line.text.empty())
            result.failure += ": " + build.line.text;
    }
    return result;
}

}  // namespace orv::publishing
