/*
 * Lists folders given as Windows-form paths and matches names against '*' and '?' patterns without
 * regard to case. Patterns and names are folded to code points first, so the matcher itself
 * compares plain values. A listing folds its pattern once, puts the directory entries through the
 * hidden, keep, kind and pattern tests in that order, and sorts what remains.
 */
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

#include "platform/paths/internal.h"
#include "platform/paths/paths.h"
#include "platform/text/codepage.h"
#include "platform/text/collate.h"

namespace orv::paths {

namespace {

using detail::DirCloser;

std::u32string folded(std::string_view utf8)
{
    std::u32string out;
    out.reserve(utf8.size());
    // nextCodePoint moves pos on, so the loop has no step of its own. Working in code points makes
    // '?' stand for a whole character, not one UTF-8 byte.
    for (std::size_t pos = 0; pos < utf8.size();)
        out.push_back(text::foldCase(text::nextCodePoint(utf8, pos)));
    return out;
}

// '*' and '?' over code points; linear in practice (the last '*' is the only
// backtracking point needed).
bool matchFolded(std::u32string_view pattern, std::u32string_view name)
{
    std::size_t p = 0, n = 0;
    std::size_t starP = std::u32string_view::npos, starN = 0;
    while (n < name.size()) {
        // '*' first: a name may hold a '*' itself, which must not use up
        // the pattern's '*' as a literal.
        if (p < pattern.size() && pattern[p] == U'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (starP != std::u32string_view::npos) {
            // The last '*' takes one more code point and matching restarts behind it. For "*ab"
            // against "aab", 'b' fails on the second 'a', starN becomes 1, and "ab" then fits the
            // rest.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

// The whole match of a folded pattern against a name.
bool matchName(std::u32string_view p, std::string_view name)
{
    const std::u32string n = folded(name);
    if (matchFolded(p, n))
        return true;
    // A trailing ".*" or "." also stands for "no extension at all".
    if (n.find(U'.') != std::u32string::npos)
        return false;
    // The name has no dot here, so "readme.*" and "readme." are both retried as "readme".
    std::u32string_view stem = p;
    if (stem.size() >= 2 && stem.substr(stem.size() - 2) == U".*")
        stem.remove_suffix(2);
    else if (!stem.empty() && stem.back() == U'.')
        stem.remove_suffix(1);
    else
        return false;
    return matchFolded(stem, n);
}

}  // namespace

bool wildcardMatch(std::string_view pattern, std::string_view name)
{
    if (pattern.empty())
        pattern = "*";
    return matchName(folded(pattern), name);
}

std::vector<std::string> listDirectory(std::string_view folder, std::string_view pattern, unsigned kinds)
{
    return listDirectory(folder, pattern, kinds, nullptr);
}

std::vector<std::string> listDirectory(std::string_view folder, std::string_view pattern, unsigned kinds,
                                       const std::function<bool(std::string_view name)>& keep)
{
    const std::string native = toNative(folder);
    std::unique_ptr<DIR, DirCloser> dir(::opendir(native.c_str()));
    if (!dir) {
        // A folder that is missing, or is really a file, gives an empty list; other failures
        // throw.
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        detail::throwSys("Cannot list", folder, errno);
    }
    if (pattern.empty())
        pattern = "*";
    const std::u32string p = folded(pattern);

    std::vector<std::string> names;
    errno = 0;
    while (const dirent* e = ::readdir(dir.get())) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..")
            continue;
        if (name.front() == '.' && !(kinds & Hidden))
            continue;
        bool isDir = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            struct stat st;
            // stat follows links, so a link to a folder counts as a folder.
            if (::stat(detail::nativeJoin(native, name).c_str(), &st) != 0)
                continue;  // a dangling link
            isDir = S_ISDIR(st.st_mode);
        }
        // Runs before the kind and pattern tests, so keep is also asked about names those go on to
        // drop.
        if (keep && !keep(name))
            continue;
        if (!(kinds & (isDir ? Directories : Files)))
            continue;
        if (matchName(p, name))
            names.emplace_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int c = text::compareNoCase(a, b);
        // Names differing only in case fall back to byte order, which keeps the result independent
        // of readdir's order.
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

}  // namespace orv::paths
