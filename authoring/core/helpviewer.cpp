#include "authoring/core/helpviewer.h"

#include "authoring/core/appstate.h"
#include "authoring/core/viewerplace.h"
#include "authoring/base/keywordrows.h"
#include "authoring/schema/params.h"
#include "platform/paths/paths.h"
#include "platform/ui/prompter.h"

namespace orv::core {

std::string DefaultHelpFile()
{
    const RegistryPaths& r = appState().RegPaths;
    const std::string folder = r.RegDbPath.empty() ? r.RegDbDrive + ":" : r.RegDbDrive + ":\\" + r.RegDbPath;
    return folder + "\\_HlvHelp_\\ov_hlv.hlp";
}

namespace {

std::string& installedPages()
{
    static std::string folder;
    return folder;
}

}  // namespace

void setInstalledHelpPages(std::string nativeFolder)
{
    installedPages() = std::move(nativeFolder);
}

const std::string& installedHelpPages()
{
    return installedPages();
}

std::string HelpFileFor(ui::HelpCommand command, std::int32_t ContextId)
{
    const std::string& set = globals().HelpFile;
    const std::string file = set.empty() ? DefaultHelpFile() : set;
    const std::string& installed = installedPages();
    if (installed.empty())
        return file;
    try {
        if (paths::exists(ui::helpPageFor({file, command, ContextId})))
            return file;
        const std::string other = paths::join(paths::fromNative(installed), "ov_hlv.hlp");
        if (paths::isFile(ui::helpPageFor({other, command, ContextId})))
            return other;
    } catch (const paths::PathError&) {
        // A help file on a drive this machine does not map, or an installed
        // folder no drive reaches: the help window names the page and why.
    }
    return file;
}

void ShowHelpTopic(std::int32_t ContextId)
{
    ui::showHelp(HelpFileFor(ui::HelpCommand::Context, ContextId), ContextId, ui::HelpCommand::Context);
}

void ShowHelpContents()
{
    ui::showHelp(HelpFileFor(ui::HelpCommand::Finder, 0), 0, ui::HelpCommand::Finder);
}


void LaunchViewer()
{
    const CatalogueState& c = appState().CurrentCatalogue;
    const std::string folder = c.CatDrive + ":/" + c.CatDir;
    // The viewer program ovview, found in any letter case.
    const std::string viewer = folder + "/ovview";
    if (!paths::isFile(viewer) && paths::isDirectory(folder)) {
        // A catalogue opened from a folder that never had the viewer
        // (System Settings' Browse for Database) gets it as Add catalogue
        // and the installation give it. A folder that takes neither a link
        // nor a copy is reported below.
        try {
            PlaceViewer(folder);
        } catch (const paths::PathError&) {
        }
    }
    if (paths::isFile(viewer)) {
        ui::launchProgram(viewer, {});
        return;
    }
    const std::string& installed = installedViewer();
    ui::msgBox("Couldn't find Viewer Application\r\n\r\nLooked for " + paths::shownPath(viewer) +
                   "\r\nCopy the viewer program ovview into that folder" +
                   (installed.empty() ? std::string(" (it is built beside ovmaker).")
                                      : ", or make a link there to " + installed + "."),
               ui::mb::OKOnly);
}

void SetCurrencySymbol(dao::Database& Db, std::string_view Symbol)
{
    schema::Params(Db).write(schema::params::CurrencySymbol, Symbol);

    dao::Recordset words = Db.openRecordset("SELECT * FROM tblKeyword WHERE KeyWord = ?", {dao::Value(Symbol)});
    if (!words.eof())
        return;
    words.addNew();
    words.setField("KeyWord", dao::Value(Symbol));
    words.setField("Flags", 32);
    words.setField("WordNum", 23);
    StoreNewKeyword(Db, words);
}

}  // namespace orv::core
