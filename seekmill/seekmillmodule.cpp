// The shared library "Seekmill": the control's class object and its
// self-registration entry points, all with C linkage.

#include <dlfcn.h>

#include <new>

#include <cstdint>
#include <string>

#include "seekmill/registration.h"
#include "seekmill/seekmillctrl.h"

#define SEEKMILL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The file this library was loaded from; empty when it cannot be told.
std::string ownLibraryPath()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&ownLibraryPath), &info) == 0 || info.dli_fname == nullptr)
        return {};
    return info.dli_fname;
}

}  // namespace

SEEKMILL_EXPORT std::uint32_t DllRegisterServer()
{
    return orv::seekmill::registerControl(ownLibraryPath());
}

SEEKMILL_EXPORT std::uint32_t DllUnregisterServer()
{
    return orv::seekmill::unregisterControl();
}

SEEKMILL_EXPORT orv::seekmill::ISeekmill* SeekmillCreateControl()
{
    return new (std::nothrow) orv::seekmill::CSeekmillCtrl();
}

SEEKMILL_EXPORT void SeekmillDestroyControl(orv::seekmill::ISeekmill* control)
{
    delete control;
}
