/*
 * Connects the command pump to the program's windows and brings the CAD link up on the session
 * bus. The host methods keep no state: they pass a call on to a free function or to a form fetched
 * through core::Form, and hand back its result. StartCadService installs the link for outgoing
 * commands first and then starts the service that takes requests, both over one bus connection.
 */
#include "authoring/cad/cadservice.h"

#include <chrono>
#include <string>

#include <QRadioButton>

#include "authoring/cad/cadbuttons.h"
#include "authoring/cad/ddecommands.h"
#include "authoring/cad/frm_apply_records_to_drawing.h"
#include "authoring/cad/getlineposition.h"
#include "authoring/core/forms.h"
#include "authoring/core/startup.h"
#include "platform/bus/ddelink.h"
#include "platform/bus/sessionbus.h"
#include "platform/settings/settings.h"

namespace orv::cad {

void ProgramCadHost::StartUp()
{
    // The qualifier is needed: a bare StartUp() would resolve to this method and call itself
    // without end. The same holds for the cad:: calls below.
    core::StartUp();
}

void ProgramCadHost::ShowCadButtons()
{
    cad::ShowCadButtons();
}

void ProgramCadHost::DoFileLoad()
{
    cad::DoFileLoad();
}

void ProgramCadHost::ShowApplyExit()
{
    cad::ShowApplyExit();
}

void ProgramCadHost::ResetApplyFormForNewDrawing()
{
    cad::ResetApplyFormForNewDrawing();
}

bool ProgramCadHost::C24Chosen()
{
    const auto* option = core::Form<frmBatchRender>().findChild<QRadioButton*>(QStringLiteral("OptC24"));
    return option && option->isChecked();
}

bool ProgramCadHost::IsMapped()
{
    return core::Form<Frm_Apply_Records_to_Drawing>().IsMapped();
}

std::string ProgramCadHost::Lbl_Auto_ID()
{
    return core::Form<Frm_Apply_Records_to_Drawing>().Lbl_Auto_ID();
}

void ProgramCadHost::SetMapped(std::int16_t ComponentID)
{
    core::Form<Frm_Apply_Records_to_Drawing>().SetMapped(ComponentID);
}

void ProgramCadHost::CompDrawingSetUp()
{
    core::Form<Frm_Apply_Records_to_Drawing>().CompDrawingSetUp();
}

std::string ProgramCadHost::SelectedComponentName()
{
    return core::Form<Frm_Apply_Records_to_Drawing>().SelectedComponentName();
}

void ProgramCadHost::ShowComponentXdata(const std::string& compname, std::int16_t Compnum)
{
    core::Form<Frm_Apply_Records_to_Drawing>().ShowXdata(compname, Compnum);
}

double ProgramCadHost::LinePointFromUser(const std::string& Prompt, double Offset, double Interval, double length)
{
    GetLinePosition& dialog = core::Form<GetLinePosition>();
    // A second request while the dialog is up (served by its modal loop)
    // must not take it over.
    if (dialog.isVisible())
        throw LinkError(400, "Form already displayed; can't show modally");
    // The order matters: the form is filled before exec() blocks, and Result() is read once the
    // dialog has closed.
    dialog.SetUpForm(Prompt, Offset, Interval, length);
    dialog.exec();
    return dialog.Result();
}

void ProgramCadHost::BatchItem()
{
    core::Form<frmBatchRender>().BatchItem();
}

void ProgramCadHost::AcadCmdDo()
{
    core::Form<frmBatchRender>().AcadCmdDo();
}

namespace {

constexpr std::chrono::milliseconds DefaultDdeTimeout{60000};

// A setting of "2500" gives 2500 ms. An empty text, "0" or "-5" gives the default, and so do "abc"
// and a number too large for a long, because std::stol throws on both.
std::chrono::milliseconds ddeTimeout()
{
    try {
        const std::string text = settings::valueOr(settings::DataEntryKey, "DdeTimeout", "");
        if (!text.empty()) {
            const long ms = std::stol(text);
            if (ms > 0)
                return std::chrono::milliseconds(ms);
        }
    } catch (const std::exception&) {
    }
    return DefaultDdeTimeout;
}

}  // namespace

std::unique_ptr<DataInterfaceService> StartCadService(CadLinkHost& host)
{
    try {
        QDBusConnection connection = bus::sessionBus();
        // The link is in place before the service starts, so a request served straight after
        // start() already finds it.
        setDdeLink(std::make_unique<bus::BusDdeLink>(connection, ddeTimeout()));
        auto service = std::make_unique<DataInterfaceService>(host, connection);
        // A refused start destroys the service on return. The caller sees the same null as for a
        // BusError; other exceptions pass through to it.
        if (!service->start())
            return nullptr;
        return service;
    } catch (const bus::BusError&) {
        return nullptr;
    }
}

}  // namespace orv::cad
