#include "seekmill/seekmillctrl.h"

#include "seekmill/buildreport.h"
#include "seekmill/seekmillbuild.h"

namespace orv::seekmill {

void CSeekmillCtrl::DoSeekmill()
{
    // The callbacks read the sink at each event, so a host may change it
    // between builds; ReportStringTwo is handed over and never called.
    BuildReport report;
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
    seekmill::DoSeekmill({databasePath_, searchDirectory_, pubSetId_}, report);
}

// The master operations (merge, delete, test, cross references and the
// catalogue list page) are not part of this control yet; each says so
// through ReportError, so no host mistakes the call for a success.
void CSeekmillCtrl::reportMissingMasterSearches()
{
    if (sink_)
        sink_->ReportError(MasterSearchesMissing);
}

void CSeekmillCtrl::DoCopyToMaster()
{
    reportMissingMasterSearches();
}

void CSeekmillCtrl::DoBuildMasterXRefs()
{
    reportMissingMasterSearches();
}

void CSeekmillCtrl::DoDeleteCatalogueFromSearches(std::int32_t)
{
    reportMissingMasterSearches();
}

bool CSeekmillCtrl::DoTestManuInSearches(std::int32_t)
{
    reportMissingMasterSearches();
    return false;
}

bool CSeekmillCtrl::DoUpdateManuList(bool, std::string_view, std::int32_t, std::string_view, std::string_view,
                                     std::string_view)
{
    reportMissingMasterSearches();
    return false;
}

}  // namespace orv::seekmill
