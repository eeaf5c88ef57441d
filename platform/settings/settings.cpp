/*
 * Gives programs a shared per-user settings file, read through a cache and changed under a lock.
 * Reads go through snapshot(), which parses the file again only when its identity, size or time
 * has changed. Writes go through modify(), which holds an exclusive lock while it loads the file,
 * applies a change and stores the result under a temporary name that then replaces the file. Key
 * paths are normalised before they reach the parsed groups. Secrets are sealed before they are
 * handed to these same functions, so they need no path of their own.
 */
#include "platform/settings/settings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths/durable.h"
#include "platform/secrets/secrets.h"
#include "platform/settings/inifile.h"
#include "platform/text/collate.h"

namespace orv::settings {

namespace {

constexpr std::string_view BuiltInDatabasePassword = "MOSSWHEATFIN";
constexpr std::string_view DatabasePasswordName = "DatabasePassword";

// Accepts either slash and drops leading, repeated and trailing ones, so that one key has one
// group name: "/TvkDataEntry//FtpSites/1/" becomes "TvkDataEntry\FtpSites\1". Case is left alone,
// as the look-ups ignore it.
std::string normaliseKeyPath(std::string_view keyPath)
{
    std::string out;
    for (char c : keyPath) {
        const char sep = (c == '/') ? '\\' : c;
        if (sep == '\\' && (out.empty() || out.back() == '\\'))
            continue;
        out += sep;
    }
    while (!out.empty() && out.back() == '\\')
        out.pop_back();
    return out;
}

std::string readWhole(int fd)
{
    std::string text;
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (n == 0)
            break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    return text;
}

// Holds the lock file of the settings (shared for reading, exclusive for a
// read-modify-write), so two programs never lose each other's writes.
class FileLock {
public:
    // Blocks until the lock is granted. A reader does not create the lock file: before the first
    // write there is none, fd_ stays -1 and the read goes on without a lock. A writer creates the
    // folder too, which store() relies on.
    FileLock(const std::string& file, bool exclusive)
    {
        const std::filesystem::path p(file);
        if (exclusive && !p.parent_path().empty()) {
            std::error_code ec;
            std::filesystem::create_directories(p.parent_path(), ec);
        }
        // The lock is on a separate file because store() replaces the settings file; a lock on the
        // replaced one would no longer shut out a program that opens the new one. O_CLOEXEC keeps
        // a started program from inheriting the descriptor and with it the lock.
        fd_ = ::open((file + ".lock").c_str(), (exclusive ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC, 0600);
        if (fd_ >= 0)
            while (::flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
            }
    }
    ~FileLock()
    {
        // Closing the descriptor also releases the lock.
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

IniFile load(const std::string& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return IniFile{};
    std::string text = readWhole(fd);
    ::close(fd);
    return IniFile::parse(text);
}

// Expects the caller to hold the exclusive lock. The new text is written in full beside the old
// file first, so a failed write leaves the old settings in place, and the temporary file is
// removed before the error is thrown.
void store(const std::string& file, const IniFile& ini)
{
    const std::string text = ini.serialize();
    const std::string tmp = file + ".tmp" + std::to_string(::getpid());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("Cannot write the settings file " + file + ": " + std::strerror(errno));
    std::size_t done = 0;
    bool ok = true;
    while (done < text.size()) {
        // write() may take only part of the text, so the loop goes on from what has been accepted.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // Taken before close(), which may change errno.
    const int savedErrno = errno;
    ::close(fd);
    const int err = ok ? paths::replaceDurably(tmp, file) : savedErrno;
    if (err != 0) {
        ::unlink(tmp.c_str());
        throw std::runtime_error("Cannot write the settings file " + file + ": " + std::strerror(err));
    }
}

// change gets the parsed file and returns true when it altered it; false leaves the file
// untouched. It must work on that argument alone: value() or setValue() inside it could open the
// lock file a second time and wait for ever on the lock held here.
template <typename Change>
void modify(Change change)
{
    const std::string file = settingsFilePath();
    FileLock lock(file, true);
    IniFile ini = load(file);
    if (change(ini))
        store(file, ini);
}

// The last file read, kept while its identity and modification time stay
// the same, so frequent look-ups (the drive table) do not parse the file
// each time. A write from any process changes the inode (atomic replace).
struct CachedFile {
    std::string path;
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};
    off_t size = -1;
    IniFile ini;
};

// Guards cache between threads and stays held while the file is read, so threads that miss
// together do not each parse it.
std::mutex cacheMutex;
CachedFile cache;

IniFile snapshot()
{
    const std::string file = settingsFilePath();
    struct stat st{};
    // The state is taken before the file is read. Should a write come in between, newer text is
    // cached under the older state; the next call then sees a difference and reads again. Taken
    // afterwards, old text could pass for current.
    const bool present = ::stat(file.c_str(), &st) == 0;
    std::lock_guard<std::mutex> guard(cacheMutex);
    if (present && cache.path == file && cache.dev == st.st_dev && cache.ino == st.st_ino
        && cache.size == st.st_size && cache.mtime.tv_sec == st.st_mtim.tv_sec
        && cache.mtime.tv_nsec == st.st_mtim.tv_nsec)
        return cache.ini;
    FileLock lock(file, false);
    IniFile ini = load(file);
    if (present) {
        cache.path = file;
        cache.dev = st.st_dev;
        cache.ino = st.st_ino;
        cache.size = st.st_size;
        cache.mtime = st.st_mtim;
        cache.ini = ini;
    } else {
        // Without a file there is no identity to compare later, so the cache is emptied and the
        // next call looks again.
        cache = CachedFile{};
    }
    return ini;
}

}  // namespace

// An environment variable set to "" counts as unset. With neither XDG_CONFIG_HOME nor HOME the
// path is relative to the current folder.
std::string settingsFilePath()
{
    if (const char* env = std::getenv("ORVANTA_SETTINGS"); env && *env)
        return env;
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    else
        base = ".";
    return base + "/orvanta/settings.ini";
}

std::optional<std::string> value(std::string_view keyPath, std::string_view name)
{
    return snapshot().value(normaliseKeyPath(keyPath), name);
}

std::string valueOr(std::string_view keyPath, std::string_view name, std::string_view defaultValue)
{
    auto v = value(keyPath, name);
    // A stored empty text is a value and is returned as ""; the default stands in only for a
    // missing one.
    return v ? *v : std::string(defaultValue);
}

bool keyExists(std::string_view keyPath)
{
    // True also for a group whose values have all been removed, since removing a value keeps its
    // group. A key that exists only through its sub-keys has no group and gives false.
    return snapshot().findGroup(normaliseKeyPath(keyPath)) != nullptr;
}

std::vector<std::string> valueNames(std::string_view keyPath)
{
    std::vector<std::string> names;
    // Kept in a local because g points into it.
    const IniFile ini = snapshot();
    if (const auto* g = ini.findGroup(normaliseKeyPath(keyPath)))
        for (const auto& e : g->entries)
            names.push_back(e.name);
    return names;
}

void setValue(std::string_view keyPath, std::string_view name, std::string_view value)
{
    const std::string key = normaliseKeyPath(keyPath);
    modify([&](IniFile& ini) {
        // Compared as optionals, so a missing value differs from a stored "" and gets written. An
        // equal value skips the write, which also leaves the cached copy current.
        if (ini.value(key, name) == std::optional<std::string>(std::string(value)))
            return false;
        ini.setValue(key, name, value);
        return true;
    });
}

void removeValue(std::string_view keyPath, std::string_view name)
{
    const std::string key = normaliseKeyPath(keyPath);
    modify([&](IniFile& ini) { return ini.removeValue(key, name); });
}

void removeKey(std::string_view keyPath)
{
    const std::string key = normaliseKeyPath(keyPath);
    modify([&](IniFile& ini) {
        bool changed = ini.removeGroup(key);
        // Sub-keys go with their key.
        const std::string prefix = key + "\\";
        // The names are collected first, because removing a group while walking groups() would
        // upset the loop. The prefix ends in a backslash: removing "Test" takes "Test\Child" but
        // not "Tester".
        std::vector<std::string> below;
        for (const auto& g : ini.groups())
            if (g.name.size() > prefix.size() && text::equalNoCase(g.name.substr(0, prefix.size()), prefix))
                below.push_back(g.name);
        for (const auto& name : below)
            changed = ini.removeGroup(name) || changed;
        return changed;
    });
}

std::string secretKeyFile()
{
    const std::filesystem::path file(settingsFilePath());
    return (file.parent_path() / "secret.key").string();
}

void setSecretValue(std::string_view keyPath, std::string_view name, std::string_view plain)
{
    // protect() runs before setValue(), so a key that cannot be used throws before the settings
    // file is touched. With a fresh nonce each time the stored text differs, so setting the same
    // secret again still rewrites the file.
    setValue(keyPath, name, secrets::protect(secretKeyFile(), plain));
}

std::string secretValue(std::string_view keyPath, std::string_view name)
{
    try {
        const auto stored = value(keyPath, name);
        return stored ? secrets::unprotect(secretKeyFile(), *stored) : std::string();
    } catch (...) {
        return {};
    }
}

std::string databasePassword()
{
    const auto stored = value(SystemKey, DatabasePasswordName);
    if (!stored)
        return std::string(BuiltInDatabasePassword);
    if (secrets::looksProtected(*stored))
        return secrets::unprotect(secretKeyFile(), *stored);
    // A plain value of an earlier version: replaced unless another process
    // changed it meanwhile. A failure to write keeps it as it is for now.
    try {
        const std::string key = normaliseKeyPath(SystemKey);
        modify([&](IniFile& ini) {
            // Looked up again under the exclusive lock, since the first read held none by now: a
            // password set by another program in between must not be overwritten with the older
            // one.
            if (ini.value(key, DatabasePasswordName) != stored)
                return false;
            if (*stored == BuiltInDatabasePassword)
                return ini.removeValue(key, DatabasePasswordName);
            ini.setValue(key, DatabasePasswordName, secrets::protect(secretKeyFile(), *stored));
            return true;
        });
    } catch (const std::exception&) {
    }
    // The caller gets the value first read, whether or not the file could be changed; after a
    // failure the next call tries again.
    return *stored;
}

void setDatabasePassword(std::string_view plain)
{
    // Removing the value makes databasePassword() fall back to the constant, so the default is not
    // written to the file even in sealed form.
    if (plain == BuiltInDatabasePassword)
        removeValue(SystemKey, DatabasePasswordName);
    else
        setSecretValue(SystemKey, DatabasePasswordName, plain);
}

}  // namespace orv::settings
