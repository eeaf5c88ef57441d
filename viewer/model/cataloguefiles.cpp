#include "viewer/model/cataloguefiles.h"

#include <algorithm>
#include <cctype>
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

std::optional<std::string> ReadCatalogueFile(std::string_view root, std::string_view path, std::string* nativePath)
{
    const std::optional<std::string> native = CatalogueFile(root, path);
    if (!native || !isOpenableFile(*native))
        return std::nullopt;
    if (nativePath)
        *nativePath = *native;
    std::ifstream in(*native, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

std::string PublishedFileFault(std::string_view root, const std::string& native, std::string_view bytes)
{
    namespace pr = publishrecord;
    if (native.size() <= root.size() || native.compare(0, root.size(), root) != 0)
        return {};
    // The folder below the root, as the file's path found it on disk.
    std::string_view below = std::string_view(native).substr(root.size());
    while (!below.empty() && below.front() == '/')
        below.remove_prefix(1);
    const std::size_t slash = below.find('/');
    if (slash == std::string_view::npos)
        return {};
    const std::string_view name = below.substr(0, slash);
    for (const std::string_view folder : {"searches", "flatfiledb"}) {
        if (name.size() != folder.size() ||
            !std::equal(name.begin(), name.end(), folder.begin(),
                        [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }))
            continue;
        const std::string dir = native.substr(0, std::size_t(name.data() + name.size() - native.data()));
        const std::shared_ptr<const pr::FolderRecord> record = pr::CachedFolderRecord(dir);
        if (record->state == pr::FolderRecord::State::None)
            return {};
        if (record->state == pr::FolderRecord::State::Damaged)
            return record->path + ": " + std::string(pr::RecordDamaged);
        struct ::stat st {};
        const std::int64_t modified =
            ::stat(native.c_str(), &st) == 0 ? std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : 0;
        const std::string cause =
            pr::FileFault(record->record, std::string_view(native).substr(dir.size() + 1), bytes.size(), modified,
                          [&] { return std::optional(pr::DigestOf(bytes)); });
        return cause.empty() ? cause : native + ": " + cause;
    }
    return {};
}

bool CatalogueFileOpens(std::string_view root, std::string_view path)
{
    const std::optional<std::string> native = CatalogueFile(root, path);
    return native && isOpenableFile(*native) && std::ifstream(*native, std::ios::binary).is_open();
}

}  // namespace orv::viewer
