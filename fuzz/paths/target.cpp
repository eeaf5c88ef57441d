// Fuzz target: path text, Windows form to native and back, the helpers that
// keep names from outside inside their folder, and wildcard matching.
// The input is up to three texts separated by newlines. Drives C: and Z: map
// to a small tree in the scratch folder (folders differing only in case, a
// file), so the resolution of existing components is exercised.
//
// Findings besides crashes: an exception other than PathError; a
// containedPath() result that resolves outside its base; "*" or "*.*" not
// matching a name.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/fuzzenv.h"
#include "platform/paths/paths.h"

using namespace orv;

namespace {

void prepareDrives()
{
    static const bool done = [] {
        const std::filesystem::path root = std::filesystem::path(fuzz::scratchFolder()) / "drive";
        std::filesystem::create_directories(root / "Cat" / "Lamps" / "small");
        std::filesystem::create_directories(root / "cat" / "lamps");
        std::ofstream(root / "Cat" / "Read.Me") << "x";
        paths::setDriveRoot('C', root.string());
        paths::setDriveRoot('Z', root.string());
        return true;
    }();
    (void)done;
}

std::string_view part(std::string_view& rest)
{
    const std::size_t nl = rest.find('\n');
    const std::string_view head = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    return head;
}

bool nativeInside(const std::string& inner, const std::string& base)
{
    return inner == base || (inner.size() > base.size() && inner.compare(0, base.size(), base) == 0
                             && (base.back() == '/' || inner[base.size()] == '/'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    prepareDrives();
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view a = part(rest);
    const std::string_view b = part(rest);
    const std::string_view c = rest;

    (void)paths::hasDriveLetter(a);
    (void)paths::driveLetter(a);
    (void)paths::fileName(a);
    (void)paths::parentPath(a);
    (void)paths::join(a, b);
    (void)paths::isSafeComponent(b);
    (void)paths::exists(a);
    (void)paths::isDirectory(a);

    try {
        const std::string native = paths::toNative(a);
        (void)paths::fromNative(native);
    } catch (const paths::PathError&) {
    }
    try {
        (void)paths::fromNative(a);
    } catch (const paths::PathError&) {
    }

    try {
        const std::string inner = paths::containedPath(a, b);
        std::string nativeBase, nativeInner;
        try {
            nativeBase = paths::toNative(a);
            nativeInner = paths::toNative(inner);
        } catch (const paths::PathError&) {
            nativeBase.clear();
        }
        if (!nativeBase.empty() && !nativeInside(nativeInner, nativeBase))
            std::abort();
    } catch (const paths::PathError&) {
    }

    (void)paths::wildcardMatch(c, b);
    (void)paths::wildcardMatch(b, c);
    if (!paths::wildcardMatch("*", b) || !paths::wildcardMatch("*.*", b))
        std::abort();
    return 0;
}
