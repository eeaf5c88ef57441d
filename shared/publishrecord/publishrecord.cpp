#include "shared/publishrecord/publishrecord.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cerrno>
#include <memory>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <stdexcept>
#include <tuple>

#include <dirent.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths/durable.h"

namespace orv::publishrecord {

namespace {

constexpr std::string_view Head = "Orvanta publish record 1";

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// A path as records compare it: lower case, "/" between names.
std::string comparable(std::string_view path)
{
    std::string out;
    out.reserve(path.size());
    for (const char c : path)
        out.push_back(c == '\\' ? '/' : char(std::tolower(static_cast<unsigned char>(c))));
    while (!out.empty() && out.front() == '/')
        out.erase(out.begin());
    return out;
}

std::string hex(const unsigned char* bytes, std::size_t n)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 15]);
    }
    return out;
}

bool unhex(std::string_view text, unsigned char* out, std::size_t n)
{
    if (text.size() != n * 2)
        return false;
    const auto value = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const int hi = value(text[2 * i]), lo = value(text[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    return true;
}

bool isId(std::string_view text)
{
    unsigned char bytes[16];
    return unhex(text, bytes, 16);
}

template <class N>
bool number(std::string_view text, N& out)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// The first word of `line` and the rest after one space.
std::pair<std::string_view, std::string_view> split(std::string_view line)
{
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos)
        return {line, {}};
    return {line.substr(0, space), line.substr(space + 1)};
}

// Identity of a file's bytes as the digest cache keys it (invariant 3).
using Identity = std::tuple<std::uint64_t, std::uint64_t, std::int64_t, std::int64_t, std::int64_t>;

Identity identityOf(const struct ::stat& st)
{
    return {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::int64_t(st.st_size),
            std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

std::mutex cacheMutex;
std::map<Identity, Digest> digestCache;
constexpr std::size_t MaxCachedDigests = 1 << 16;

std::optional<Digest> hashFile(int fd, std::uint64_t size)
{
    if (!sodiumReady())
        return std::nullopt;
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, Digest().size());
    std::array<unsigned char, 1 << 16> buffer;
    std::uint64_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, buffer.data(), std::min<std::uint64_t>(buffer.size(), size - done), off_t(done));
        if (got <= 0)
            return std::nullopt;
        crypto_generichash_update(&state, buffer.data(), std::size_t(got));
        done += std::uint64_t(got);
    }
    Digest out;
    crypto_generichash_final(&state, out.data(), out.size());
    return out;
}

}  // namespace

namespace {

// A "file <size> <digest> <path>" line.
std::optional<Entry> decodeLine(std::string_view line)
{
    const auto [word, rest] = split(line);
    const auto [sizeText, afterSize] = split(rest);
    const auto [digest, path] = split(afterSize);
    Entry e;
    if (word != "file" || !number(sizeText, e.size) || !unhex(digest, e.digest.data(), e.digest.size()) ||
        path.empty())
        return std::nullopt;
    e.path = std::string(path);
    return e;
}

}  // namespace

struct Record::Source {
    std::string bytes;  // the record in memory, or
    int fd = -1;        // its file; the lines from `from` on
    std::uint64_t from = 0;
    Source() = default;
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    ~Source()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

namespace {

bool readAt(int fd, std::uint64_t at, std::size_t n, std::string& out)
{
    out.resize(n);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd, out.data() + done, n - done, off_t(at + done));
        if (got <= 0)
            return false;
        done += std::size_t(got);
    }
    return true;
}

}  // namespace

bool Record::readLines(std::size_t at, std::size_t n, std::string& out) const
{
    if (!source_ || at + n > linesSize_)
        return false;
    if (source_->fd < 0) {
        out.assign(source_->bytes, source_->from + at, n);
        return true;
    }
    return readAt(source_->fd, source_->from + at, n, out);
}

std::optional<std::pair<std::size_t, std::size_t>> Record::lineAround(std::size_t at, std::size_t lo, std::size_t hi,
                                                                      std::string& line) const
{
    std::string window;
    for (std::size_t reach = 256;; reach *= 2) {
        const std::size_t from = at > lo + reach ? at - reach : lo;
        const std::size_t to = std::min(hi, at + reach);
        if (!readLines(from, to - from, window))
            return std::nullopt;
        std::size_t start = at - from;
        while (start > 0 && window[start - 1] != '\n')
            --start;
        const std::size_t end = window.find('\n', at - from);
        if ((start > 0 || from == lo) && end != std::string::npos) {
            line = window.substr(start, end - start);
            return std::pair{from + start, from + end};
        }
        // Every line ends in '\n' and [lo, hi) holds whole lines.
        if (from == lo && to == hi)
            return std::nullopt;
    }
}

std::optional<Entry> Record::find(std::string_view relative) const
{
    const std::string wanted = comparable(relative);
    if (!source_) {
        for (const Entry& e : files)
            if (comparable(e.path) == wanted)
                return e;
        return std::nullopt;
    }
    // Lines [lo, hi), each ending in '\n', in the order of their paths
    // (invariant 4).
    std::size_t lo = 0, hi = linesSize_;
    std::string line;
    while (lo < hi) {
        const auto found = lineAround(lo + (hi - lo) / 2, lo, hi, line);
        const std::optional<Entry> e = found ? decodeLine(line) : std::nullopt;
        if (!e)
            return std::nullopt;
        const int c = wanted.compare(comparable(e->path));
        if (c == 0)
            return e;
        if (c < 0)
            hi = found->first;
        else
            lo = found->second + 1;
    }
    return std::nullopt;
}

std::vector<Entry> Record::entries() const
{
    if (!source_)
        return files;
    std::string text;
    if (!readLines(0, linesSize_, text))
        return {};
    std::vector<Entry> out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        if (std::optional<Entry> e = decodeLine(std::string_view(text).substr(at, end - at)))
            out.push_back(std::move(*e));
        at = end + 1;
    }
    return out;
}

std::string NewId()
{
    if (!sodiumReady())
        throw std::runtime_error("no source of random bytes for the publish's id");
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    return hex(bytes, sizeof bytes);
}

Digest DigestOf(std::string_view bytes)
{
    Digest out{};
    if (sodiumReady())
        crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                           nullptr, 0);
    return out;
}

std::optional<Digest> DigestOfFile(int fd)
{
    struct ::stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    const Identity id = identityOf(st);
    {
        const std::lock_guard lock(cacheMutex);
        if (const auto it = digestCache.find(id); it != digestCache.end())
            return it->second;
    }
    std::optional<Digest> digest = hashFile(fd, std::uint64_t(st.st_size));
    // A file changed while it was hashed is not kept under the identity
    // it had before.
    struct ::stat after {};
    if (!digest || ::fstat(fd, &after) != 0 || identityOf(after) != id)
        return digest;
    const std::lock_guard lock(cacheMutex);
    if (digestCache.size() >= MaxCachedDigests)
        digestCache.clear();
    digestCache.emplace(id, *digest);
    return digest;
}

namespace {

std::string headText(const Record& record)
{
    std::string out(Head);
    out += "\nid " + record.id;
    out += "\nprevious " + (record.previous.empty() ? std::string("-") : record.previous);
    out += "\nlists " + (record.lists.empty() ? std::string("-") : record.lists);
    out += "\nmade " + std::to_string(record.madeNs) + "\n";
    return out;
}

std::string endText(std::size_t files)
{
    return "end " + std::to_string(files) + "\n";
}

// The "file" lines of `count` files, line(i) giving the size, digest and
// path of the i-th, handed to out(piece) a piece of about 64 KiB at a time;
// stops when out returns false.
template <class Line, class Out>
void fileLines(std::size_t count, Line line, Out out)
{
    constexpr std::size_t Piece = 1 << 16;
    std::string piece;
    piece.reserve(Piece + 1024);
    for (std::size_t i = 0; i < count; ++i) {
        const auto [size, digest, path] = line(i);
        piece += "file ";
        piece += std::to_string(size);
        piece += ' ';
        piece += hex(digest.data(), digest.size());
        piece += ' ';
        piece += path;
        piece += '\n';
        if (piece.size() >= Piece) {
            if (!out(std::string_view(piece)))
                return;
            piece.clear();
        }
    }
    if (!piece.empty())
        out(std::string_view(piece));
}

}  // namespace

std::string Serialise(const Record& record)
{
    std::string out = headText(record);
    const std::vector<Entry> files = record.entries();
    fileLines(
        files.size(),
        [&](std::size_t i) { return std::tuple<std::uint64_t, const Digest&, std::string_view>(files[i].size, files[i].digest, files[i].path); },
        [&](std::string_view piece) {
            out += piece;
            return true;
        });
    out += endText(files.size());
    return out;
}

namespace {

// The five head lines of `bytes` into `record`; the offset after them, or
// nothing.
std::optional<std::size_t> parseHead(std::string_view bytes, Record& record)
{
    std::size_t at = 0;
    for (int line = 0; line < 5; ++line) {
        const std::size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::string_view text = bytes.substr(at, end - at);
        at = end + 1;
        const auto [word, rest] = split(text);
        const auto idOrNone = [](std::string_view v, std::string& out) {
            if (v == "-")
                return true;
            out = std::string(v);
            return isId(v);
        };
        bool ok = true;
        switch (line) {
        case 0: ok = text == Head; break;
        case 1: ok = word == "id" && isId(rest) && idOrNone(rest, record.id); break;
        case 2: ok = word == "previous" && idOrNone(rest, record.previous); break;
        case 3: ok = word == "lists" && idOrNone(rest, record.lists); break;
        default: ok = word == "made" && number(rest, record.madeNs); break;
        }
        if (!ok)
            return std::nullopt;
    }
    return at;
}

// The last line of `tail` (the record's end) as "end <count>": where it
// starts in `tail`, and the count; nothing when it is not one.
std::optional<std::pair<std::size_t, std::size_t>> parseEnd(std::string_view tail)
{
    if (tail.empty() || tail.back() != '\n')
        return std::nullopt;
    const std::size_t before = tail.size() >= 2 ? tail.rfind('\n', tail.size() - 2) : std::string_view::npos;
    const std::size_t start = before == std::string_view::npos ? 0 : before + 1;
    const auto [word, countText] = split(tail.substr(start, tail.size() - start - 1));
    std::size_t count = 0;
    if (word != "end" || !number(countText, count))
        return std::nullopt;
    return std::pair{start, count};
}

}  // namespace

std::optional<Record> Parse(std::string owned)
{
    Record record;
    const std::optional<std::size_t> head = parseHead(owned, record);
    if (!head)
        return std::nullopt;
    const auto end = parseEnd(std::string_view(owned).substr(*head));
    if (!end)
        return std::nullopt;
    const std::string_view lines = std::string_view(owned).substr(*head, end->first);
    if (std::size_t(std::count(lines.begin(), lines.end(), '\n')) != end->second)
        return std::nullopt;
    auto source = std::make_shared<Record::Source>();
    record.linesSize_ = lines.size();
    // The bytes kept as read, the lines from their start (no copy).
    source->from = *head;
    source->bytes = std::move(owned);
    record.source_ = std::move(source);
    return record;
}

namespace {

// The record's file in `folder`, found in any letter case; empty for none.
std::filesystem::path recordFile(const std::filesystem::path& folder)
{
    std::error_code ec;
    std::filesystem::path file = folder / std::string(RecordName);
    if (std::filesystem::is_regular_file(file, ec))
        return file;
    // A release names its files in lower case; another copy may not.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (comparable(it->path().filename().string()) == RecordName && it->is_regular_file(ec))
            return it->path();
    return {};
}

}  // namespace

namespace {

// The head of the folder's record, and the status of its file as read
// (st_ino 0 for none).
FolderRecord readHead(const std::filesystem::path& folder, struct ::stat& st)
{
    FolderRecord out;
    st = {};
    // The writer's name opened as it is; any other spelling looked up.
    std::filesystem::path file = folder / std::string(RecordName);
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
        st = {};
    }
    if (fd < 0) {
        file = recordFile(folder);
        if (file.empty())
            return out;
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0 && ::fstat(fd, &st) != 0)
            st = {};
    }
    out.path = file.string();
    out.state = FolderRecord::State::Damaged;
    if (fd < 0)
        return out;
    // The five head lines are well within the first window.
    std::string head(4096, '\0');
    const ssize_t got = ::pread(fd, head.data(), head.size(), 0);
    ::close(fd);
    if (got <= 0)
        return out;
    head.resize(std::size_t(got));
    if (parseHead(head, out.record))
        out.state = FolderRecord::State::Whole;
    else
        out.record = {};
    return out;
}

}  // namespace

FolderRecord ReadFolderRecordHead(const std::filesystem::path& folder)
{
    struct ::stat st {};
    return readHead(folder, st);
}

FolderRecord ReadFolderRecord(const std::filesystem::path& folder, struct ::stat& st)
{
    FolderRecord out;
    st = {};
    const std::filesystem::path file = recordFile(folder);
    if (file.empty())
        return out;
    out.path = file.string();
    std::optional<Record> record;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    constexpr std::size_t Whole = 64 * 1024, Window = 4096;
    if (fd >= 0 && ::fstat(fd, &st) != 0)
        st = {};
    if (fd >= 0 && st.st_ino != 0) {
        const auto size = std::size_t(st.st_size);
        std::string head, tail;
        if (size <= Whole) {
            if (readAt(fd, 0, size, head))
                record = Parse(std::move(head));
        } else if (readAt(fd, 0, Window, head) && readAt(fd, size - Window, Window, tail)) {
            // Invariant 4: the head and the end read; the lines between
            // looked up in the file.
            Record lazy;
            const std::optional<std::size_t> from = parseHead(head, lazy);
            const auto end = parseEnd(tail);
            if (from && end && end->first > 0 && tail[end->first - 1] == '\n') {
                auto source = std::make_shared<Record::Source>();
                source->fd = ::dup(fd);
                source->from = *from;
                lazy.linesSize_ = size - Window + end->first - *from;
                if (source->fd >= 0) {
                    lazy.source_ = std::move(source);
                    record = std::move(lazy);
                }
            }
        }
    }
    if (fd >= 0)
        ::close(fd);
    out.state = record ? FolderRecord::State::Whole : FolderRecord::State::Damaged;
    if (record)
        out.record = std::move(*record);
    return out;
}

FolderRecord ReadFolderRecord(const std::filesystem::path& folder)
{
    struct ::stat st {};
    return ReadFolderRecord(folder, st);
}

void WrittenFiles::add(std::string_view bytes, const struct ::stat& after)
{
    // A file that is not what was written (grown or cut meanwhile), or one
    // on another device than the first, is read by the record.
    if (!S_ISREG(after.st_mode) || std::uint64_t(after.st_size) != bytes.size())
        return;
    const Identity id = identityOf(after);
    if (files_.empty())
        device_ = std::get<0>(id);
    else if (std::get<0>(id) != device_)
        return;
    files_.push_back({std::get<1>(id), bytes.size(), std::get<3>(id), std::get<4>(id), DigestOf(bytes)});
}

namespace {

// How comparable() turns each byte ('\\' to '/', lower case), as a table
// made once per sort rather than a call per byte.
struct Folding {
    unsigned char key[256];
    Folding()
    {
        for (int c = 0; c < 256; ++c)
            key[c] = c == '\\' ? '/' : static_cast<unsigned char>(std::tolower(c));
    }
};

// a < b as records order paths (invariant 4): by comparable(), without
// making the lower-case copies.
bool comparablyBefore(const Folding& fold, std::string_view a, std::string_view b)
{
    const auto trim = [](std::string_view p) {
        while (!p.empty() && (p.front() == '/' || p.front() == '\\'))
            p.remove_prefix(1);
        return p;
    };
    a = trim(a);
    b = trim(b);
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = fold.key[static_cast<unsigned char>(a[i])];
        const unsigned char y = fold.key[static_cast<unsigned char>(b[i])];
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

// An open descriptor, closed when it goes.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int f) : fd(f) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

int openNoFollow(int folder, const char* name, int flags)
{
    int fd;
    do
        fd = ::openat(folder, name, flags | O_NOFOLLOW | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Calls file(folder's descriptor, name, relative path, status) for every
// plain file below the open folder `fd`, through each sub-folder opened
// once (invariant 5). `shown` is the folder's path in messages.
template <class FileFn>
void walkFiles(int fd, const std::string& prefix, const std::filesystem::path& shown, FileFn& file)
{
    const auto refuse = [&](const std::string& relative, const char* why) {
        throw std::runtime_error((shown / relative).string() + why);
    };
    const int listing = ::dup(fd);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        refuse(prefix, ": the folder cannot be listed for the publish's record");
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> closer(dir, &::closedir);
    ::rewinddir(dir);
    std::string relative;
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(dir);
        if (!e) {
            if (errno != 0)
                refuse(prefix, ": the folder cannot be listed for the publish's record");
            return;
        }
        const std::string_view name = e->d_name;
        if (name == "." || name == "..")
            continue;
        relative = prefix.empty() ? std::string(name) : prefix + "/" + std::string(name);
        struct ::stat st {};
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            refuse(relative, ": the file cannot be read for the publish's record");
        if (S_ISLNK(st.st_mode))
            refuse(relative, ": a link, which a publish does not follow");
        if (S_ISDIR(st.st_mode)) {
            const Descriptor sub(openNoFollow(fd, e->d_name, O_RDONLY | O_DIRECTORY));
            if (sub.fd < 0)
                refuse(relative, errno == ELOOP || errno == ENOTDIR ? ": a link, which a publish does not follow"
                                                                   : ": the folder cannot be listed for the publish's record");
            walkFiles(sub.fd, relative, shown, file);
        } else if (S_ISREG(st.st_mode)) {
            file(fd, e->d_name, relative, st);
        }
    }
}

bool writeAllTo(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

// The files a record lists: each path in a block of paths, its size and
// digest those of the writer's entry (`known`) or of the file as read.
// Everything in small blocks, so that a large folder's list takes the
// memory the build let go of before it rather than more.
template <class Known>
class FoundFiles {
public:
    static constexpr std::uint32_t Read = 1u << 31;  // else an index into `known`
    static constexpr std::size_t Block = 1 << 15;
    struct Line {
        const char* path;
        std::uint32_t length;
        std::uint32_t entry;
    };
    explicit FoundFiles(const Known& known) : known(known) {}
    const Known& known;
    std::deque<std::array<char, Block>> blocks;
    std::deque<std::string> longPaths;
    std::size_t used = Block;
    std::deque<Line> lines;
    std::deque<std::pair<std::uint64_t, Digest>> read;

    void add(std::string_view path, std::uint32_t entry)
    {
        const char* at;
        if (path.size() > Block) {
            at = longPaths.emplace_back(path).data();
        } else {
            if (used + path.size() > Block) {
                blocks.emplace_back();
                used = 0;
            }
            char* to = blocks.back().data() + used;
            std::copy(path.begin(), path.end(), to);
            used += path.size();
            at = to;
        }
        lines.push_back({at, std::uint32_t(path.size()), entry});
    }
    void addRead(std::string_view path, std::uint64_t size, const Digest& digest)
    {
        read.emplace_back(size, digest);
        add(path, Read | std::uint32_t(read.size() - 1));
    }
    // In the order find() searches them (invariant 4).
    void sort()
    {
        const Folding fold;
        std::sort(lines.begin(), lines.end(), [&fold](const Line& a, const Line& b) {
            return comparablyBefore(fold, {a.path, a.length}, {b.path, b.length});
        });
    }
    auto line() const
    {
        return [this](std::size_t i) {
            const Line& l = lines[i];
            const bool wasRead = (l.entry & Read) != 0;
            const std::uint32_t at = l.entry & ~Read;
            return std::tuple<std::uint64_t, const Digest&, std::string_view>(
                wasRead ? read[at].first : known[at].size, wasRead ? read[at].second : known[at].digest,
                std::string_view(l.path, l.length));
        };
    }
};

}  // namespace

Record WriteFolderRecord(const std::filesystem::path& folder, const std::filesystem::path& previous,
                         std::string_view lists, WrittenFiles written)
{
    Record record;
    FolderRecord before;
    if (!previous.empty())
        before = ReadFolderRecord(previous);
    record.lists = std::string(lists);
    const std::string temporary = std::string(RecordName) + ".writing";
    const Descriptor root(openNoFollow(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY));
    if (root.fd < 0)
        throw std::runtime_error(folder.string() + ": the folder cannot be listed for the publish's record");

    // The writer's files by inode, the last write of a file last.
    std::deque<WrittenFiles::File>& known = written.files_;
    std::stable_sort(known.begin(), known.end(), [](const auto& a, const auto& b) { return a.inode < b.inode; });

    FoundFiles<std::deque<WrittenFiles::File>> listed(known);

    const auto file = [&](int at, const char* name, const std::string& relative, const struct ::stat& st) {
        if (relative.find('/') == std::string::npos &&
            (comparable(relative) == RecordName || comparable(relative) == comparable(temporary)))
            return;
        const Identity now = identityOf(st);
        const auto last = std::upper_bound(known.begin(), known.end(), std::get<1>(now),
                                           [](std::uint64_t inode, const auto& f) { return inode < f.inode; });
        if (last != known.begin() && std::get<0>(now) == written.device_) {
            const WrittenFiles::File& w = *(last - 1);
            if (w.inode == std::get<1>(now) && w.size == std::uint64_t(st.st_size) &&
                w.modifiedNs == std::get<3>(now) && w.changedNs == std::get<4>(now)) {
                listed.add(relative, std::uint32_t(last - 1 - known.begin()));
                return;
            }
        }
        const Descriptor fd(openNoFollow(at, name, O_RDONLY | O_NONBLOCK));
        struct ::stat opened {};
        std::optional<Digest> digest;
        if (fd.fd >= 0 && ::fstat(fd.fd, &opened) == 0 && S_ISREG(opened.st_mode))
            digest = hashFile(fd.fd, std::uint64_t(opened.st_size));
        if (!digest)
            throw std::runtime_error((folder / relative).string() + ": the file cannot be read for the publish's record");
        listed.addRead(relative, std::uint64_t(opened.st_size), *digest);
    };
    walkFiles(root.fd, std::string(), folder, file);
    listed.sort();

    // The same files beside the same list pages: the record before, byte
    // for byte. Its lines are compared as they stand in its file.
    bool same = before.state == FolderRecord::State::Whole && before.record.lists == record.lists &&
                before.record.source_;
    if (same) {
        std::size_t at = 0;
        std::string old;
        fileLines(listed.lines.size(), listed.line(), [&](std::string_view piece) {
            same = before.record.readLines(at, piece.size(), old) && old == piece;
            at += piece.size();
            return same;
        });
        same = same && at == before.record.linesSize_;
    }
    if (same) {
        record.id = before.record.id;
        record.previous = before.record.previous;
        record.madeNs = before.record.madeNs;
    } else {
        record.id = NewId();
        if (before.state == FolderRecord::State::Whole)
            record.previous = before.record.id;
        // Made after every file it lists was written: a file newer than the
        // record was written after the publish.
        record.madeNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    }

    // Written under a temporary name in the open folder, synced, renamed
    // into place and the folder synced (paths::replaceDurably's steps, on
    // the folder held open).
    const std::string target = (folder / std::string(RecordName)).string();
    const auto cannotWrite = [&]() {
        ::unlinkat(root.fd, temporary.c_str(), 0);
        throw std::runtime_error(target + ": the publish's record cannot be written");
    };
    ::unlinkat(root.fd, temporary.c_str(), 0);  // an earlier writer's, left when it died
    {
        const Descriptor out(openNoFollow(root.fd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL));
        if (out.fd < 0)
            throw std::runtime_error(target + ": the publish's record cannot be written");
        bool ok = writeAllTo(out.fd, headText(record));
        fileLines(listed.lines.size(), listed.line(),
                  [&](std::string_view piece) { return ok = ok && writeAllTo(out.fd, piece); });
        ok = ok && writeAllTo(out.fd, endText(listed.lines.size())) && ::fsync(out.fd) == 0;
        if (!ok)
            cannotWrite();
    }
    if (::renameat(root.fd, temporary.c_str(), root.fd, std::string(RecordName).c_str()) != 0)
        cannotWrite();
    if (::fsync(root.fd) != 0 && errno != EINVAL && errno != EBADF)
        throw std::runtime_error(target + ": the publish's record cannot be written");
    return record;
}

namespace {

struct CachedRecord {
    Identity folder{};
    Identity file{};
    std::shared_ptr<const FolderRecord> record;
};

Identity identityOfPath(const std::string& path)
{
    struct ::stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return {};
    return identityOf(st);
}


std::mutex recordsMutex;
// Whole records, and heads read alone (no folder is in both: a whole
// record read drops its folder's head).
std::map<std::string, CachedRecord, std::less<>> records, heads;

// The record kept for `key` in `cache` while the folder and the record's
// file are the ones it was read from; nothing else.
std::shared_ptr<const FolderRecord> kept(std::map<std::string, CachedRecord, std::less<>>& cache,
                                         const std::string& key, const Identity& folderNow)
{
    if (const auto it = cache.find(key);
        it != cache.end() && it->second.folder == folderNow && it->second.file == identityOfPath(it->second.record->path))
        return it->second.record;
    return nullptr;
}

}  // namespace

namespace {

// Reads `folder`'s record with `read` and keeps it in `cache` under the
// identity of the file it was read from (its status as opened, so a record
// replaced meanwhile is never kept as the new file's).
std::shared_ptr<const FolderRecord> keep(std::map<std::string, CachedRecord, std::less<>>& cache, std::string key,
                                         const Identity& folderNow,
                                         FolderRecord (*read)(const std::filesystem::path&, struct ::stat&))
{
    struct ::stat st {};
    auto record = std::make_shared<const FolderRecord>(read(key, st));
    const Identity file = st.st_ino != 0 ? identityOf(st) : identityOfPath(record->path);
    const std::lock_guard lock(recordsMutex);
    if (cache.size() > 64)
        cache.clear();
    if (&cache == &records)
        heads.erase(key);
    cache[std::move(key)] = CachedRecord{folderNow, file, record};
    return record;
}

}  // namespace

std::shared_ptr<const FolderRecord> CachedFolderRecord(const std::filesystem::path& folder,
                                                       const struct ::stat* folderStat)
{
    std::string key = folder.string();
    const Identity folderNow = folderStat ? identityOf(*folderStat) : identityOfPath(key);
    {
        const std::lock_guard lock(recordsMutex);
        if (auto record = kept(records, key, folderNow))
            return record;
    }
    return keep(records, std::move(key), folderNow,
                static_cast<FolderRecord (*)(const std::filesystem::path&, struct ::stat&)>(ReadFolderRecord));
}

std::shared_ptr<const FolderRecord> CachedFolderRecordHead(const std::filesystem::path& folder,
                                                           const struct ::stat* folderStat)
{
    std::string key = folder.string();
    const Identity folderNow = folderStat ? identityOf(*folderStat) : identityOfPath(key);
    {
        const std::lock_guard lock(recordsMutex);
        if (auto record = kept(records, key, folderNow))
            return record;
        if (auto head = kept(heads, key, folderNow))
            return head;
    }
    return keep(heads, std::move(key), folderNow, readHead);
}

std::string CompanionFault(const FolderRecord& search, const FolderRecord& lists, std::string_view searchFolder,
                           std::string_view listsFolder)
{
    using State = FolderRecord::State;
    // A damaged record is told by the reader of its own folder.
    if (search.state == State::Damaged || lists.state == State::Damaged)
        return {};
    if (search.state == State::None && lists.state == State::None)
        return {};
    if (search.state == State::Whole && lists.state == State::Whole) {
        if (search.record.lists == lists.record.id)
            return {};
        if (!lists.record.previous.empty() && search.record.lists == lists.record.previous)
            return std::string(searchFolder) + ": " + std::string(BuiltBeforeLists);
    }
    return std::string(searchFolder) + ": of another publish than the list pages (" + std::string(listsFolder) + ")";
}

}  // namespace orv::publishrecord
