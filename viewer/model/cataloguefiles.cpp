#include "viewer/model/cataloguefiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/paths/paths.h"

namespace orv::viewer {

std::optional<std::string> CatalogueFile(std::string_view root, std::string_view path)
{
    if (root.empty() || path.size() < root.size() || path.compare(0, root.size(), root) != 0)
        return std::nullopt;
    std::string_view relative = path.substr(root.size());
    // root + "/" + name: the separator after the root is not a leading one.
    while (!relative.empty() && (relative.front() == '/' || relative.front() == '\\'))
        relative.remove_prefix(1);
    return paths::resolveBelowRoot(root, relative);
}

namespace {

// A regular file (or a link to one) that opens; a folder never does.
bool isOpenableFile(const std::string& native)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(native, ec);
}

}  // namespace

std::optional<std::string> ReadCatalogueFile(std::string_view root, std::string_view path)
{
    const std::optional<std::string> native = CatalogueFile(root, path);
    if (!native || !isOpenableFile(*native))
        return std::nullopt;
    std::ifstream in(*native, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

bool CatalogueFileOpens(std::string_view root, std::string_view path)
{
    const std::optional<std::string> native = CatalogueFile(root, path);
    return native && isOpenableFile(*native) && std::ifstream(*native, std::ios::binary).is_open();
}

}  // namespace orv::viewer
