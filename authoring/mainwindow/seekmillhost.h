#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "authoring/core/mastersearches.h"
#include "seekmill/dispatch.h"

namespace orv::seekmill {
class LoadedControl;
}

namespace orv::mainwindow {

class Frm_Select_a_Range;

// Seekmill1: the search-index builder control hosted on the main window.
// The control is found by its ProgID ("SEEKMILL.SeekmillCtrl.1") in the
// settings' registration and its shared library loaded when the window
// first needs it; it then lives as long as the window. Its six events go to
// the window's handlers: ReportStringOne -> Text1, ReportCountOne -> Text2,
// ReportError -> Text1 on red (the error state), ReportCountTwo -> Text3,
// ReportStringTwo -> Text2, TestTables -> a box with both numbers; each
// handler but TestTables gives the event loop a turn, so the window
// repaints while the control works.
//
// While the window lives, the host is the core's master searches control,
// so System Settings asks the control too.
class SeekmillHost final : public core::MasterSearchesControl {
public:
    explicit SeekmillHost(Frm_Select_a_Range& window);
    ~SeekmillHost() override;
    SeekmillHost(const SeekmillHost&) = delete;
    SeekmillHost& operator=(const SeekmillHost&) = delete;

    // The control, loaded on first use. Nothing, after a message naming
    // the reason, when its ProgID is not registered or its library cannot
    // be loaded (a later call tries again).
    seekmill::ISeekmill* control();

    // Calls a method by dispatch id. Throws what the control throws, and
    // seekmill::DispatchError when the control is not there (after the
    // message of control()).
    seekmill::DispatchValue call(int dispid, std::initializer_list<seekmill::DispatchValue> args = {});
    // A BOOL result: true when not zero.
    static bool isTrue(const seekmill::DispatchValue& value);

    // ---- core::MasterSearchesControl, through the control; when it cannot
    // be loaded (it has said so), from the master searches' files
    void SetMasterDir(const std::string& Dir) override;
    bool DoTestManuInSearches(std::int32_t ManuID) override;

private:
    void onEvent(int dispid, std::span<const seekmill::DispatchValue> args);

    Frm_Select_a_Range& window_;
    seekmill::DispatchEventSink sink_;
    std::unique_ptr<seekmill::LoadedControl> loaded_;
    core::MasterSearchesFiles files_;
    core::MasterSearchesControl* previous_ = nullptr;
};

}  // namespace orv::mainwindow
