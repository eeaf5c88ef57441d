#include "viewer/model/cataloguefiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

#include "platform/paths/paths.h"
#include "shared/publishrecord/publishrecord.h"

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

std::string PublishedFileFault(std::string_view root, std::string_view path, std::string_view bytes)
{
    namespace pr = publishrecord;
    const std::optional<std::string> native = CatalogueFile(root, path);
    if (!native)
        return {};
    for (const std::string_view folder : {"searches", "flatfiledb"}) {
        const std::optional<std::string> dir = paths::resolveBelowRoot(root, folder);
        if (!dir || native->size() <= dir->size() + 1 || native->compare(0, dir->size(), *dir) != 0 ||
            (*native)[dir->size()] != '/')
            continue;
        const std::shared_ptr<const pr::FolderRecord> record = pr::CachedFolderRecord(*dir);
        if (record->state == pr::FolderRecord::State::None)
            return {};
        if (record->state == pr::FolderRecord::State::Damaged)
            return record->path + ": " + std::string(pr::RecordDamaged);
        struct ::stat st {};
        const std::int64_t modified =
            ::stat(native->c_str(), &st) == 0 ? std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : 0;
        const std::string cause =
            pr::FileFault(record->record, std::string_view(*native).substr(dir->size() + 1), bytes.size(), modified,
                          [&] { return std::optional(pr::DigestOf(bytes)); });
        return cause.empty() ? cause : *native + ": " + cause;
    }
    return {};
}

bool CatalogueFileOpens(std::string_view root, std::string_view path)
{
    const std::optional<std::string> native = CatalogueFile(root, path);
    return native && isOpenableFile(*native) && std::ifstream(*native, std::ios::binary).is_open();
}

}  // namespace orv::viewer
