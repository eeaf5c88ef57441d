#include "viewer/model/cataloguefiles.h"

#include <algorithm>
#include <cctype>
#include <ctime>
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

namespace {

// The folder of the two that `native` lies in, as its path found it on
// disk (root + name); nothing for a file outside both.
std::optional<std::string> publishedFolderOf(std::string_view root, const std::string& native)
{
    if (native.size() <= root.size() || native.compare(0, root.size(), root) != 0)
        return std::nullopt;
    std::string_view below = std::string_view(native).substr(root.size());
    while (!below.empty() && below.front() == '/')
        below.remove_prefix(1);
    const std::size_t slash = below.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const std::string_view name = below.substr(0, slash);
    for (const std::string_view folder : {"searches", "flatfiledb"})
        if (name.size() == folder.size() &&
            std::equal(name.begin(), name.end(), folder.begin(),
                       [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }))
            return native.substr(0, std::size_t(name.data() + name.size() - native.data()));
    return std::nullopt;
}

// A publish's date as the customer reads it, in local time.
std::string publishDate(std::int64_t madeNs)
{
    const std::time_t seconds = static_cast<std::time_t>(madeNs / 1000000000);
    std::tm local{};
    char text[64] = {};
    if (!::localtime_r(&seconds, &local) || std::strftime(text, sizeof text, "%d %b %Y %H:%M:%S", &local) == 0)
        return "an unknown date";
    return text;
}

}  // namespace

bool InPublishedFolder(std::string_view root, const std::string& native)
{
    return publishedFolderOf(root, native).has_value();
}

std::string PublishMix(std::string_view root, CheckedFolder* checkedLists)
{
    namespace pr = publishrecord;
    using State = pr::FolderRecord::State;
    // The two folders as last found below this root, while each is still a
    // folder there (no link): the check runs at every page read.
    struct Found {
        std::string root, lists, search;
    };
    static thread_local Found found;
    const auto isFolder = [](const std::string& path, struct ::stat& st) {
        return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    };
    // Their status, where they are the folders found before: a folder, no
    // link, so the same as its record's cache would take.
    struct ::stat listsNow {}, searchNow {};
    bool listsKnown = found.root == root && isFolder(found.lists, listsNow);
    bool searchKnown = listsKnown && isFolder(found.search, searchNow);
    if (!listsKnown || !searchKnown) {
        found = {};
        // The writer's spelling, a folder (no link) right below the root,
        // is taken as it is; any other (a CD release's lower case, a link)
        // is looked up without regard to case and kept below the root.
        const auto below = [&](std::string_view name, struct ::stat& st, bool& known) -> std::optional<std::string> {
            std::string plain(root);
            if (!plain.empty() && plain.back() != '/')
                plain += '/';
            if (plain += name; (known = isFolder(plain, st)))
                return plain;
            std::optional<std::string> looked = paths::resolveBelowRoot(root, name);
            std::error_code ec;
            if (looked && !std::filesystem::is_directory(*looked, ec))
                looked.reset();
            return looked;
        };
        const std::optional<std::string> lists = below("Searches", listsNow, listsKnown);
        const std::optional<std::string> search = below("FlatFileDb", searchNow, searchKnown);
        if (!lists || !search)
            return {};
        found = {std::string(root), *lists, *search};
    }
    const std::string* lists = &found.lists;
    const std::string* search = &found.search;
    // The list pages' record whole: the page read after the check checks
    // its bytes against it (one read, kept, and handed on). The search
    // database's by its head alone, which is all the rule below reads of
    // it; the whole record is read and checked at the database's open.
    const std::shared_ptr<const pr::FolderRecord> listsRecord =
        pr::CachedFolderRecord(*lists, listsKnown ? &listsNow : nullptr);
    std::shared_ptr<const pr::FolderRecord> searchRecord =
        pr::CachedFolderRecordHead(*search, searchKnown ? &searchNow : nullptr);
    if (checkedLists)
        *checkedLists = {*lists, listsRecord};
    // One rule, the one the search database's open keeps. Two heads that
    // belong together are two records that do (or a damaged one, which
    // the check of its folder's files names); a mix the heads show is
    // told only as the whole records show it.
    if (pr::CompanionFault(*searchRecord, *listsRecord, *search, *lists).empty())
        return {};
    searchRecord = pr::CachedFolderRecord(*search);
    if (pr::CompanionFault(*searchRecord, *listsRecord, *search, *lists).empty())
        return {};
    std::string text = "This catalogue's folders are of two publishes:\r\n" + *lists;
    if (listsRecord->state == State::Whole)
        text += ": the list pages of the publish of " + publishDate(listsRecord->record.madeNs);
    else
        text += ": list pages without the record of their publish (their copy did not finish, or they are of an "
                "older publish)";
    text += "\r\n" + *search;
    if (searchRecord->state == State::Whole) {
        text += ": the search database of the publish of " + publishDate(searchRecord->record.madeNs);
        if (listsRecord->state == State::Whole)
            text += !listsRecord->record.previous.empty() &&
                            searchRecord->record.lists == listsRecord->record.previous
                        ? ", built before the list pages were published again"
                        : ", built beside other list pages";
    } else {
        text += ": a search database without the record of its publish (its copy did not finish, or it is of an "
                "older publish)";
    }
    return text + "\r\nNothing of the catalogue is shown: it must be copied again whole.";
}

std::string PublishMix(std::string_view root)
{
    return PublishMix(root, nullptr);
}

std::string PublishedFileFault(std::string_view root, const std::string& native, std::string_view bytes,
                               const CheckedFolder* checked)
{
    namespace pr = publishrecord;
    // The folder below the root, as the file's path found it on disk.
    if (const std::optional<std::string> folder = publishedFolderOf(root, native)) {
        const std::string& dir = *folder;
        const std::shared_ptr<const pr::FolderRecord> record =
            checked && checked->record && checked->path == dir ? checked->record : pr::CachedFolderRecord(dir);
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
