#include "authoring/core/helpviewer.h"

#include "authoring/core/appstate.h"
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

void ShowHelpTopic(std::int32_t ContextId)
{
    const std::string& set = globals().HelpFile;
    ui::showHelp(set.empty() ? DefaultHelpFile() : set, ContextId, ui::HelpCommand::Context);
}

void LaunchViewer()
{
    const CatalogueState& c = appState().CurrentCatalogue;
    // The viewer program ovview, found in any letter case.
    const std::string viewer = c.CatDrive + ":/" + c.CatDir + "/ovview";
    if (paths::isFile(viewer)) {
        ui::launchProgram(viewer, {});
        return;
    }
    ui::msgBox("Couldn't find Viewer Application", ui::mb::OKOnly);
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
