/*
 * Answers the CAD client's value requests by reading, at each call, the shared item and link state
 * or asking the host for what its windows hold. Most reads run as lambdas inside a trap that turns
 * a thrown failure into a box and a neutral answer, while some plain reads near the end run
 * without one. CompInBlock, CheckSetMap and SetUpMapForComp also make the host act.
 */
#include "authoring/cad/datamembers.h"

#include <cmath>

#include "authoring/cad/membertraps.h"
#include "authoring/categories/currentrange.h"
#include "authoring/core/appstate.h"
#include "platform/dao/value.h"
#include "platform/paths/paths.h"
#include "platform/ui/prompter.h"

namespace orv::cad {

namespace {

// The lambda's return type picks the neutral answer: T{} is "" for a std::string and 0 for an
// int16_t or double.
template <class F>
auto member(const char* name, F read)
{
    using T = decltype(read());
    return guarded<T>(std::string(name) + " Error ", ErrorForm::Joined, T{}, read);
}

// Must be called inside the trapped lambda, so that its throw ends in the member's box instead of
// reaching the caller.
double readable(double v)
{
    if (!std::isfinite(v))
        throw LinkError(6, "Overflow");
    return v;
}

core::ItemState& item()
{
    return core::appState().CurrentItem;
}

// A missing control throws from the host before any conversion; Get_X would then show "Get_X Error
// Control 'txt_X' not found730" and answer 0.
double controlNumber(CadLinkHost& host, const char* name)
{
    return readable(dao::Value(host.MainWindowControlText(name)).toDouble());
}

}  // namespace

std::string getCompId()
{
    return member("getCompId", [] { return item().CadCompIdText; });
}

std::int16_t getCompNum(CadLinkHost& host)
{
    // The material members each ask the host afresh, so values from successive calls belong
    // together only while the current material stays the same.
    return member("getCompNum", [&] { return host.CurrentMaterial().CadMatComponentID; });
}

std::int16_t RDMatType(CadLinkHost& host)
{
    return member("RDMatType", [&] { return host.CurrentMaterial().CadMatKind; });
}

double getMatX(CadLinkHost& host)
{
    return member("getMatX", [&] { return readable(host.CurrentMaterial().CadMatMapX); });
}

double getMatY(CadLinkHost& host)
{
    return member("getMatY", [&] { return readable(host.CurrentMaterial().CadMatMapY); });
}

std::string getMatName(CadLinkHost& host)
{
    return member("getMatName", [&] { return host.CurrentMaterial().CadMatName; });
}

std::int16_t RDMatR(CadLinkHost& host)
{
    return member("RDMatR", [&] { return host.CurrentMaterial().CadMatRed; });
}

std::int16_t RDMatG(CadLinkHost& host)
{
    return member("RDMatG", [&] { return host.CurrentMaterial().CadMatGreen; });
}

std::int16_t RDMatB(CadLinkHost& host)
{
    return member("RDMatB", [&] { return host.CurrentMaterial().CadMatBlue; });
}

std::string GetProdName()
{
    return guarded<std::string>("GetProdName error ", ErrorForm::Joined, {}, [] { return item().ItemDbName; });
}

std::string GetBlockName()
{
    return member("GetBlockName", [] { return item().CadBlockName; });
}

std::string GetLoadFileName()
{
    return member("GetLoadFileName", [] {
        const std::string& file = core::cadLink().CadDrawingFile;
        // A name whose file is not there is an ordinary "" without a box.
        return !file.empty() && paths::isFile(file) ? file : std::string();
    });
}

std::string GetBlockFileName()
{
    return member("GetBlockFileName", [] { return item().CadBlockFileName; });
}

std::int16_t CompInBlock(CadLinkHost& host, const std::string& Name)
{
    return member("CompInBlock", [&] {
        // The name must be set first, because CompDrawingSetUp works on it; if that call throws,
        // the answer is 0 but the new name stays.
        item().CadBlockName = Name;
        host.CompDrawingSetUp();
        return std::int16_t{100};
    });
}

std::string GetDir()
{
    return member("GetDir", [] { return categories::CurrentRange().CurrentRangePath; });
}

double Get_X(CadLinkHost& host)
{
    return member("Get_X", [&] { return controlNumber(host, "txt_X"); });
}

double Get_Y(CadLinkHost& host)
{
    return member("Get_Y", [&] { return controlNumber(host, "txt_Y"); });
}

double Get_Z(CadLinkHost& host)
{
    return member("Get_Z", [&] { return controlNumber(host, "txt_Z"); });
}

std::int16_t GetOption()
{
    return member("GetOption", [] { return item().ImageFileOption; });
}

std::string GetJunkName()
{
    return member("GetJunkName", [] { return core::globals().JunkDwgPath; });
}

double GetVpx()
{
    return member("GetVpx", [] { return readable(item().ItemVpX); });
}

double GetVpy()
{
    return member("GetVpy", [] { return readable(item().ItemVpY); });
}

double GetVpz()
{
    return member("GetVpz", [] { return readable(item().ItemVpZ); });
}

double GetZf()
{
    // Calls guarded directly because member would fall back to 0; a stored zoom of 0 is still
    // returned as 0.
    return guarded("GetZf Error ", ErrorForm::Joined, 1.0, [] { return readable(item().ItemZoom); });
}

std::int16_t GetSmallSx()
{
    return item().RenderSmallX;
}

std::int16_t GetSmallSy()
{
    return item().RenderSmallY;
}

std::int16_t GetLargeSx()
{
    return item().RenderLargeX;
}

std::int16_t GetLargeSy()
{
    return item().RenderLargeY;
}

void CheckSetMap(CadLinkHost& host, std::int16_t Comp)
{
    member("CheckSetMap", [&] {
        host.SetMapped(Comp);
        // The value is unused; it gives member a type whose T{} can serve as fallback, which void
        // cannot.
        return 0;
    });
}

void SetUpMapForComp(CadLinkHost& host, std::int16_t Comp)
{
    member("SetUpMapForComp", [&] {
        // A false answer is not a failure: it shows this box alone, while an exception shows the
        // trap's box instead.
        if (!host.SelectDefaultMaterial(item().ItemProductID, Comp))
            ui::msgBox("SetUpMapForComp: Failed to  Read Default Material");
        return 0;
    });
}

std::string GetSnapName()
{
    return core::cadLink().CadSnapName;
}

std::string GetOrientFor()
{
    return core::cadLink().CadPointOrient;
}

std::int16_t GetTgaOpt(CadLinkHost& host)
{
    return host.C24Chosen() ? 1 : 0;
}

std::int16_t RDSnapOption()
{
    return core::cadLink().CadSnapOption;
}

}  // namespace orv::cad
