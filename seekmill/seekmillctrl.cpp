/*
 * Connects the control's stored settings to the functions that build, merge and query the search
 * files. Methods that report create a fresh BuildReport whose callbacks forward to the current
 * sink, and pass it on with the settings; the two bool methods answer through their return value
 * instead. Master directories are checked for being empty before masterNativeDirectory converts
 * them.
 */
#include "seekmill/seekmillctrl.h"

#include "seekmill/buildreport.h"
#include "seekmill/manulist.h"
#include "seekmill/master.h"
#include "seekmill/seekmillbuild.h"

namespace orv::seekmill {

BuildReport CSeekmillCtrl::makeReport()
{
    // The callbacks read the sink at each event, so a host may change it
    // between calls.
    BuildReport report;
    // Captures this, so a report must not outlive the control; the methods below keep it as a
    // local. Without a sink the event is dropped.
    report.stringOne = [this](std::string_view t) {
        if (sink_)
            sink_->ReportStringOne(t);
    };
    report.stringTwo = [this](std::string_view t) {
        if (sink_)
            sink_->ReportStringTwo(t);
    };
    report.error = [this](std::string_view t) {
        if (sink_)
            sink_->ReportError(t);
    };
    report.countOne = [this](std::int32_t n) {
        if (sink_)
            sink_->ReportCountOne(n);
    };
    report.countTwo = [this](std::int32_t n) {
        if (sink_)
            sink_->ReportCountTwo(n);
    };
    return report;
}

void CSeekmillCtrl::DoSeekmill()
{
    BuildReport report = makeReport();
    // The namespace is needed: a plain DoSeekmill would find this member function, not the free
    // one.
    seekmill::DoSeekmill({databasePath_, searchDirectory_, pubSetId_}, report);
}

void CSeekmillCtrl::DoCopyToMaster()
{
    BuildReport report = makeReport();
    if (masterDirectory_.empty() || searchDirectory_.empty()) {
        report.ReportError("Failed to Open tblKeywords.tbl");
        return;
    }
    MergeCatalogueIntoMaster(masterNativeDirectory(masterDirectory_), masterNativeDirectory(searchDirectory_),
                             catalogueId_, buildXrefs_, report);
}

void CSeekmillCtrl::DoBuildMasterXRefs()
{
    BuildReport report = makeReport();
    if (!masterDirectory_.empty())
        BuildMasterCrossReferences(masterNativeDirectory(masterDirectory_), report);
}

void CSeekmillCtrl::DoDeleteCatalogueFromSearches(std::int32_t ManuID)
{
    if (masterDirectory_.empty())
        return;
    BuildReport report = makeReport();
    const auto dir = masterNativeDirectory(masterDirectory_);
    DeleteCatalogueFromMaster(ManuID, dir, report);
    // Runs after the deletion, so the cross references are rebuilt from the master files as the
    // deletion left them.
    if (buildXrefs_)
        BuildMasterCrossReferences(dir, report);
}

bool CSeekmillCtrl::DoTestManuInSearches(std::int32_t ManuID)
{
    return !masterDirectory_.empty() && IsCatalogueInMaster(masterNativeDirectory(masterDirectory_), ManuID);
}

bool CSeekmillCtrl::DoUpdateManuList(bool Add, std::string_view MastDir, std::int32_t ManuID,
                                     std::string_view CatTitle, std::string_view Dir, std::string_view CurSym)
{
    // Works on the MastDir argument, not on the directory stored by SetMasterDir.
    return !MastDir.empty() &&
           UpdateCatalogueListPage(Add, masterNativeDirectory(MastDir), ManuID, CatTitle, Dir, CurSym);
}

}  // namespace orv::seekmill
