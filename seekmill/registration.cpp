/*
 * Writes, removes and reads back the settings entries that tie a ProgID to a shared library, and
 * creates controls from that library. A lookup takes two steps: the ProgID key yields a class id,
 * and that class's key yields the library path. loadControl follows this route, opens the library
 * and asks its exported function for a control, so registerControl has to have run before a host
 * can load by ProgID. The same key helpers serve writing, removing and resolving, which keeps them
 * on the same paths.
 */
#include "seekmill/registration.h"

#include <exception>

#include <QLibrary>
#include <QString>

#include "platform/settings/settings.h"

namespace orv::seekmill {

namespace {

std::string progIdKey(std::string_view progId)
{
    return "Classes\\" + std::string(progId);
}
std::string classKey(std::string_view classId)
{
    return "Classes\\CLSID\\" + std::string(classId);
}
std::string typeLibKey()
{
    return "Classes\\TypeLib\\" + std::string(identity::TypeLibId) + "\\" + std::string(identity::TypeLibVersion);
}

}  // namespace

std::uint32_t registerControl(std::string_view libraryPath)
{
    if (libraryPath.empty())
        return SelfRegTypeLib;
    try {
        settings::setValue(typeLibKey(), "HelpString", identity::TypeLibHelp);
        settings::setValue(typeLibKey(), "Library", libraryPath);
        const std::string cls = classKey(identity::ClassId);
        settings::setValue(cls, "ProgID", identity::ProgId);
        settings::setValue(cls, "TypeName", identity::TypeName);
        settings::setValue(cls, "Library", libraryPath);
        settings::setValue(cls, "TypeLib", identity::TypeLibId);
        settings::setValue(cls, "Version", identity::TypeLibVersion);
        settings::setValue(cls, "MiscStatus", std::to_string(identity::MiscStatus));
        settings::setValue(cls, "ToolboxBitmap", "1");
        // Written last: when an earlier write throws, this run has not yet added the entry that
        // resolveProgId starts from.
        settings::setValue(progIdKey(identity::ProgId), "CLSID", identity::ClassId);
    } catch (const std::exception&) {
        return SelfRegClass;
    }
    return SelfRegOk;
}

std::uint32_t unregisterControl()
{
    try {
        settings::removeKey(typeLibKey());
        settings::removeKey(classKey(identity::ClassId));
        settings::removeKey(progIdKey(identity::ProgId));
    } catch (const std::exception&) {
        return SelfRegClass;
    }
    return SelfRegOk;
}

std::optional<std::string> resolveProgId(std::string_view progId)
{
    const auto classId = settings::value(progIdKey(progId), "CLSID");
    if (!classId || classId->empty())
        return std::nullopt;
    // An empty value counts as not registered, just like a missing one, so a returned path is
    // never empty.
    auto library = settings::value(classKey(*classId), "Library");
    if (!library || library->empty())
        return std::nullopt;
    return library;
}

struct LoadedControl::Library {
    QLibrary library;
};

// Hands the control back to the library that made it, so that creation and deletion happen on the
// same side.
LoadedControl::~LoadedControl()
{
    // The library stays loaded: other controls or entry points of it may
    // still be in use in the process.
    if (control_ && destroy_)
        destroy_(control_);
}

std::unique_ptr<LoadedControl> loadControl(std::string_view progId, std::string* error)
{
    const auto fail = [&](std::string why) -> std::unique_ptr<LoadedControl> {
        if (error)
            *error = std::move(why);
        return nullptr;
    };
    const auto path = resolveProgId(progId);
    if (!path)
        return fail("\"" + std::string(progId) + "\" is not registered");
    // make_unique cannot reach the private constructor, which is open to this friend function. A
    // failing return below deletes the half-built handle; control_ is still null then, so the
    // destructor calls nothing in the library.
    std::unique_ptr<LoadedControl> loaded(new LoadedControl);
    loaded->path_ = *path;
    loaded->library_ = std::make_unique<LoadedControl::Library>();
    QLibrary& lib = loaded->library_->library;
    lib.setFileName(QString::fromStdString(*path));
    if (!lib.load())
        return fail(lib.errorString().toStdString());
    using Create = ISeekmill* (*)();
    using Destroy = void (*)(ISeekmill*);
    const auto create = reinterpret_cast<Create>(lib.resolve("SeekmillCreateControl"));
    loaded->destroy_ = reinterpret_cast<Destroy>(lib.resolve("SeekmillDestroyControl"));
    // Both functions are required before create is called, because a control without its destroy
    // function could not be released.
    if (!create || !loaded->destroy_)
        return fail(*path + " makes no control");
    loaded->control_ = create();
    if (!loaded->control_)
        return fail(*path + " made no control");
    return loaded;
}

}  // namespace orv::seekmill
