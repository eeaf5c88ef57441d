/*
 * Sends command strings to the CAD program over one installed conversation and turns any
 * std::exception on the way into a message box, so callers get no error back. setDdeLink must come
 * first, then GetAcadVersion, which opens the conversation and records the release that DoFileLoad
 * reads to shape its save-as string.
 */
#include "authoring/cad/ddecommands.h"

#include <string>
#include <string_view>

#include "authoring/core/appstate.h"
#include "authoring/core/errorinfo.h"
#include "platform/paths/paths.h"
#include "platform/ui/prompter.h"

namespace orv::cad {

namespace {

constexpr char CR = '\r';

std::unique_ptr<bus::DdeLink>& installed()
{
    static std::unique_ptr<bus::DdeLink> link;
    return link;
}

bus::DdeLink& linkOrFail()
{
    // Turns a missing link into the same DdeError path as a failed conversation, so the callers
    // need no null test.
    if (!installed())
        throw bus::DdeError(bus::dde::NoAnswer, bus::ddeDescription(bus::dde::NoAnswer));
    return *installed();
}

// Refuses a path that would end or split an execute string.
void checkPathForCommand(std::string_view path)
{
    if (path.find_first_of("\r\n[]") != std::string_view::npos)
        throw paths::PathError(paths::PathError::Kind::UnsafeName, std::string(path));
}

std::string descriptionOf(const std::exception& e)
{
    if (const auto* dde = dynamic_cast<const bus::DdeError*>(&e))
        return dde->description();
    return core::errorInfoOf(e).description;
}

int numberOf(const std::exception& e)
{
    if (const auto* dde = dynamic_cast<const bus::DdeError*>(&e))
        return dde->number();
    return core::errorInfoOf(e).number;
}

}  // namespace

void setDdeLink(std::unique_ptr<bus::DdeLink> link)
{
    installed() = std::move(link);
}

bus::DdeLink* ddeLink()
{
    return installed().get();
}

void GetAcadVersion(std::int16_t Ver)
{
    core::CadLinkState& state = core::cadLink();
    state.AcadVersion = Ver;
    // The release is stored even when the conversation is already open, but the open conversation
    // keeps its service name.
    if (state.DdeLinkOpen != 0)
        return;
    try {
        bus::DdeLink& link = linkOrFail();
        link.close();
        link.open(Ver == 13 ? "AutoCAD.R13.DDE" : "AutoCAD.R14.DDE", "System");
        // Set only after open returns; when it throws, the zero stays and the next call tries
        // again.
        state.DdeLinkOpen = -1;
    } catch (const std::exception& e) {
        ui::msgBox("GetAcadVersion " + descriptionOf(e) + " " + std::to_string(numberOf(e)));
    }
}

void RestartLink()
{
    try {
        linkOrFail().execute(std::string("[(TDE)") + CR + "]");
    } catch (const std::exception& e) {
        ui::msgBox("Restart link " + descriptionOf(e));
    }
}

void DoFileLoad()
{
    const core::CadLinkState& state = core::cadLink();
    const std::string& junk = core::globals().JunkDwgPath;
    try {
        if (!junk.empty() && paths::isFile(junk))
            paths::deleteFile(junk);
        checkPathForCommand(junk);
        bus::DdeLink& link = linkOrFail();
        // For 13 the path follows the command after a space; otherwise a CR ends the command first
        // and the path goes as the next input.
        if (state.AcadVersion == 13)
            link.execute("[_.Saveas " + junk + CR + "]");
        else
            link.execute(std::string("[_.Saveas ") + CR + junk + CR + "]");
        if (!state.CadDrawingFile.empty()) {
            // Checked only now, so a refused drawing path still leaves the save-as sent.
            checkPathForCommand(state.CadDrawingFile);
            link.execute("[_.open " + state.CadDrawingFile + CR + "]");
        } else {
            link.execute(std::string("[_.New ") + CR + "]");
        }
    } catch (const std::exception& e) {
        ui::msgBox("DoFileLoad " + descriptionOf(e));
    }
}

}  // namespace orv::cad
