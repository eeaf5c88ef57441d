#pragma once

// Registration of the control in the per-user settings (platform/settings)
// and the host side that finds and loads it: a host names the control by its
// ProgID, the resolver finds the class id and the library registered for it,
// and the loader opens that library with QLibrary and asks it for a control.
//
// Settings written by registerControl (key paths below the settings root):
//   Classes\SEEKMILL.SeekmillCtrl.1          CLSID = the class id
//   Classes\CLSID\<class id>                 ProgID, TypeName "Seekmill Control",
//                                            Library (the shared library's path),
//                                            TypeLib, Version "1.0", MiscStatus,
//                                            ToolboxBitmap "1"
//   Classes\TypeLib\<type library id>\1.0    HelpString, Library
//
// The library exports (C linkage):
//   DllRegisterServer, DllUnregisterServer   -> 0, SelfRegTypeLib, SelfRegClass
//   SeekmillCreateControl                    -> a new ISeekmill, owned by the caller
//   SeekmillDestroyControl(ISeekmill*)       -> deletes one made by the library

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "seekmill/seekmillctrl.h"

namespace orv::seekmill {

namespace identity {
inline constexpr std::string_view ClassId = "{C0A6A1A3-B006-11D4-8140-00600851C272}";
inline constexpr std::string_view ProgId = "SEEKMILL.SeekmillCtrl.1";
inline constexpr std::string_view TypeName = "Seekmill Control";
inline constexpr std::string_view TypeLibId = "{C0A6A1B5-B006-11D4-8140-00600851C272}";
inline constexpr std::string_view TypeLibVersion = "1.0";
inline constexpr std::string_view TypeLibHelp = "Seekmill OLE Control module";
inline constexpr std::uint32_t MiscStatus = 0x20491;
}  // namespace identity

// Results of the registration entry points.
inline constexpr std::uint32_t SelfRegOk = 0;
inline constexpr std::uint32_t SelfRegTypeLib = 0x80040200;
inline constexpr std::uint32_t SelfRegClass = 0x80040201;

// Writes the entries for the library at `libraryPath`. SelfRegTypeLib when
// the path is empty (the library could not name its own file), SelfRegClass
// when the settings cannot be written.
std::uint32_t registerControl(std::string_view libraryPath);
// Removes the entries; SelfRegClass when the settings cannot be written.
std::uint32_t unregisterControl();

// The library registered for a ProgID; nothing when the ProgID or its class
// is not registered.
std::optional<std::string> resolveProgId(std::string_view progId);

// A control made by a library loaded for it; destroying the handle destroys
// the control. The library stays loaded for the life of the process.
class LoadedControl {
public:
    ~LoadedControl();
    LoadedControl(const LoadedControl&) = delete;
    LoadedControl& operator=(const LoadedControl&) = delete;

    ISeekmill& control() { return *control_; }
    const std::string& libraryPath() const { return path_; }

private:
    friend std::unique_ptr<LoadedControl> loadControl(std::string_view, std::string*);
    LoadedControl() = default;
    struct Library;
    std::unique_ptr<Library> library_;
    ISeekmill* control_ = nullptr;
    void (*destroy_)(ISeekmill*) = nullptr;
    std::string path_;
};

// Resolves the ProgID, loads its library and creates a control. Nothing on
// failure, with the reason in `error` when given.
std::unique_ptr<LoadedControl> loadControl(std::string_view progId, std::string* error = nullptr);

}  // namespace orv::seekmill
