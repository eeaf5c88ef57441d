#pragma once

// The Publish tab's two builds as the routines that the tab's buttons, the
// sample maker and the benchmarks all call, so that a catalogue made by a
// program is published exactly as an author publishes one.
//
// The two builds depend on each other and go in this order:
//   1. Build Publishing Recordset (RunPublishingRecordsetBuild): the
//      contacts page, then the list pages under Searches; on the way it
//      refills tblRangeTableForKwdSearch and the categories' counts.
//   2. Build Keyword Tables (ConfirmKeywordSearchBuild, then
//      RunKeywordSearchBuild): the search database, and beside it the two
//      category tables, written from what build 1 left in the database.
// The other way round, build 2 first asks whether to go on without list
// pages, then finds no tblRangeTableForKwdSearch to export (the information
// box NoRangeTableMessage) and leaves a search database whose hits have no
// item behind them, until it runs again after build 1.
//
// Invariants:
//  (1) Every question or refusal of the keyword build goes through the
//      KeywordBuildQuestions passed in, before anything is built; none is
//      asked while a write transaction is open.
//  (2) A refusal or a No stops the sequence there: nothing after it runs.

#include <cstdint>
#include <string>
#include <string_view>

#include "authoring/publishing/internetfilebuilder.h"
#include "authoring/publishing/keywordsearchbuild.h"
#include "platform/dao/database.h"
#include "seekmill/seekmillctrl.h"

namespace orv::publishing {

// What Build Keyword Tables asks the author before it starts (the texts
// are those of keywordsearchbuild.h, shown by the window in its boxes).
class KeywordBuildQuestions {
public:
    virtual ~KeywordBuildQuestions() = default;
    // No keyword is applied (NoKeywordsMessage): the build does not start.
    virtual void noKeywordsApplied() = 0;
    // A publishing set without its Publishing Recordset
    // (SetWithoutRecordsetMessage): the build does not start.
    virtual void setWithoutRecordset() = 0;
    // The whole catalogue's Publishing Recordset is missing or out of date
    // (StaleRecordsetQuestion, No the default): true builds anyway.
    virtual bool buildWithoutRecordset() = 0;
};

// The checks of Build Keyword Tables for the whole catalogue (pubSetId 0)
// or set pubSetId, on the catalogue database db. True when the build may
// start. On the way, as the Publish tab does: for a set, CurSeekmillState
// becomes 1 when its Searches<n>\Ranges\TopRanges.htm exists and 0 when
// not; for the whole catalogue without Searches\Ranges\TopRanges.htm every
// stored state is reset to 0 (core::SetSeekmillState) before the question.
// Database errors are thrown.
bool ConfirmKeywordSearchBuild(dao::Database& db, std::int32_t pubSetId, KeywordBuildQuestions& ask);

struct RecordsetBuildResult {
    bool contactsWritten = false;  // Contacts.htm written whole
    std::string contactsFailure;   // else the failure it showed
    bool built = false;            // the Publishing Recordset built whole
};

// Build Publishing Recordset: Contacts.htm, then the Publishing Recordset of
// the whole catalogue (pubSetId 0) or of set pubSetId. A failed contacts
// page shows on the status line and the recordset build still runs; the
// status line ends with the recordset build's last text.
RecordsetBuildResult RunPublishingRecordsetBuild(dao::Database db, StatusBox& status, std::int32_t pubSetId);

// A build that nobody watches (the sample maker, the benchmarks): its status
// line keeps the texts, the control's ReportError puts it in the error
// state, the catalogue (core::catDb()) is closed around the control's build
// and opened again exclusively on CatDbFullPath, and every question of the
// keyword build is answered No, its text kept.
class UnattendedBuild final : public KeywordBuildHost,
                              public KeywordBuildQuestions,
                              public seekmill::ISeekmillEvents {
public:
    StatusBox& status() override { return line; }
    bool inErrorState() override { return line.backColour == ErrorStateColour; }
    void closeCatalogue() override;
    void reopenCatalogue() override;

    void noKeywordsApplied() override { refuse(NoKeywordsMessage); }
    void setWithoutRecordset() override { refuse(SetWithoutRecordsetMessage); }
    bool buildWithoutRecordset() override { return refuse(StaleRecordsetQuestion); }

    void ReportStringOne(std::string_view) override {}
    void ReportCountOne(std::int32_t) override {}
    void ReportError(std::string_view msg) override;
    void ReportCountTwo(std::int32_t) override {}
    void TestTables(std::int32_t, std::int32_t) override {}
    void ReportStringTwo(std::string_view) override {}

    StatusLine line;
    std::string asked;  // the first question's or refusal's text

private:
    bool refuse(std::string_view text);
};

struct PublishResult {
    bool published = false;
    std::string failure;  // the step that stopped it and why
};

// Both builds of the whole catalogue, in their order, on the current
// catalogue (core::catDb(), held exclusively as the Publish tab holds it):
// CurSeekmillState is first loaded from the catalogue as the Publish tab
// loads it when shown, then RunPublishingRecordsetBuild, then
// ConfirmKeywordSearchBuild and RunKeywordSearchBuild through `control`
// (whose events the caller has advised) and `host`. Stops at the first
// failure, refusal or No.
PublishResult PublishCatalogue(seekmill::ISeekmill& control, KeywordBuildHost& host, KeywordBuildQuestions& ask);

// The same with the control in this process and an UnattendedBuild.
PublishResult PublishCatalogue();

}  // namespace orv::publishing
