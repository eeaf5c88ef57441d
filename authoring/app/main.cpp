// ovmaker, the authoring program.
//
//   ovmaker                 an ordinary start: the splash, then the main window
//   ovmaker --automation    started for the CAD-side client: nothing is shown
//                           until the client's first request runs start-up
//
// In both modes the program offers the CAD automation service on the user's
// session bus (DataEntry.DataInterface); the bus starts it with --automation
// when a client asks for the service and no ovmaker runs.

#include <cstring>
#include <memory>

#include <QApplication>
#include <QFileInfo>

#include "authoring/app/makerprogram.h"
#include "authoring/cad/cadservice.h"
#include "authoring/core/appstate.h"
#include "authoring/core/startup.h"
#include "authoring/components/cadmaterial.h"
#include "platform/process/commandline.h"
#include "platform/ui/housestyle.h"
#include "platform/ui/mediabackend.h"
#include "platform/ui/qt_prompter.h"

namespace {

// The CAD link's host with the component code's current material, which
// the data members hand the client.
class AppCadHost final : public orv::cad::ProgramCadHost {
public:
    MaterialView CurrentMaterial() override
    {
        const orv::components::CadMaterialRecord& m = orv::components::CadMaterial();
        return {m.CadMatComponentID, m.CadMatKind, m.CadMatMapX, m.CadMatMapY,
                m.CadMatName,        m.CadMatRed,  m.CadMatGreen, m.CadMatBlue};
    }
    bool SelectDefaultMaterial(std::int32_t ProductID, std::int16_t ComponentID) override
    {
        return orv::components::SelectDefaultMaterial(orv::core::catDb(), ProductID, ComponentID);
    }
    void SetMaterialMapX(double x) override { orv::components::CadMaterial().CadMatMapX = x; }
};

}  // namespace

int main(int argc, char** argv)
{
    static const orv::process::ProgramUsage usage{
        .name = "ovmaker",
        .text = "usage: ovmaker [--automation] [Qt options such as -platform NAME]\n"
                "Starts Orvanta's authoring program on the catalogues the settings name.\n"
                "  --automation  started by the session bus for the CAD-side client:\n"
                "                nothing is shown until the client's first request\n"
                "  --help        shows this text\n",
        .options = {"--automation"},
        .qtOptions = true,
        .maxPlain = 0};
    if (const auto end = orv::process::checkCommandLine(argc, argv, usage))
        return *end;
    orv::ui::chooseMediaBackend();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ovmaker"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orvanta"));
    orv::ui::useHouseStyle();

    orv::ui::QtPrompter prompter;
    orv::ui::setPrompter(&prompter);
    orv::ui::setProgramTitle("Orvanta");
    // The viewer that Add catalogue puts beside a new catalogue, and the
    // help pages shown where a catalogue's folder has none: the ones beside
    // this program, else the ones of this build.
    const QString beside = QApplication::applicationDirPath() + QStringLiteral("/ovview");
    const QString pages = QApplication::applicationDirPath() + QStringLiteral("/_HlvHelp_");
    orv::app::InstallMakerWindows(QFileInfo(beside).isFile() ? beside.toStdString() : ORV_VIEWER_PROGRAM,
                                  QFileInfo(pages).isDir() ? pages.toStdString() : ORV_HELP_PAGES);

    orv::core::StartMode mode = orv::core::StartMode::Ordinary;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--automation") == 0)
            mode = orv::core::StartMode::Automation;
    }

    AppCadHost cadHost;
    std::unique_ptr<orv::cad::DataInterfaceService> cadService = orv::cad::StartCadService(cadHost);

    orv::core::Main(mode);
    // Windows that are hidden (the main window while System Settings is up)
    // must not end the program when another window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    const int code = QApplication::exec();
    cadService.reset();
    orv::app::UninstallMakerWindows();
    orv::core::resetAppState();
    orv::ui::setPrompter(nullptr);
    return code;
}
