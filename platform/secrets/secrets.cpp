/*
 * Encrypts short texts with a key kept in a file of the user, and decrypts them again. Protecting
 * creates the key file on first use, seals the text with libsodium's secretbox and returns a
 * prefix followed by Base64 of nonce, tag and ciphertext. Unprotecting takes the same steps
 * backwards and never creates a key. The two differ in how they fail: the first throws, the second
 * returns an empty string.
 */
#include "platform/secrets/secrets.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sodium.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orv::secrets {

namespace {

constexpr std::size_t KeyBytes = crypto_secretbox_KEYBYTES;
constexpr std::size_t NonceBytes = crypto_secretbox_NONCEBYTES;
constexpr std::size_t TagBytes = crypto_secretbox_MACBYTES;
constexpr int Base64Variant = sodium_base64_VARIANT_ORIGINAL;

// The key in memory, wiped when it goes.
struct Key {
    std::array<unsigned char, KeyBytes> bytes{};
    Key() = default;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key() { sodium_memzero(bytes.data(), bytes.size()); }
};

enum class KeyState { Ok, Missing, Unusable };

bool sodiumReady() noexcept
{
    // The static makes the initialisation run once, even with several threads. A result of 1 means
    // that the library was already initialised, hence the test for 0 or more.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Moves all `size` bytes through read or write; false on an error or an
// early end of file.
template <typename Io, typename Byte>
bool transferAll(Io io, int fd, Byte* bytes, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        // One call may move fewer bytes than asked for: if 20 of 32 arrive, the next round asks
        // for the remaining 12 at offset 20. A call interrupted by a signal is simply repeated.
        const ssize_t n = io(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads the key file; a file that breaks invariant (1) is Unusable.
KeyState readKey(const std::string& file, Key& key) noexcept
{
    // A symbolic link in the last part of the path makes the open fail with an error other than
    // ENOENT, so it counts as Unusable and not as Missing, and no new key is created for it.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? KeyState::Missing : KeyState::Unusable;
    struct stat st{};
    // The checks use the open descriptor, so they apply to the very file that is read next, even
    // if the name is given to another one meanwhile. The mask 077 covers group and others: 0600
    // passes, 0640 leaves 040 and is refused.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
              && (st.st_mode & 077) == 0 && st.st_size == static_cast<off_t>(KeyBytes);
    ok = ok && transferAll(::read, fd, key.bytes.data(), KeyBytes);
    ::close(fd);
    return ok ? KeyState::Ok : KeyState::Unusable;
}

[[noreturn]] void failKeyFile(const std::string& file, const char* what, int err)
{
    std::string message = "The secret key file " + file + " " + what;
    if (err != 0)
        message += std::string(": ") + std::strerror(err);
    throw std::runtime_error(message);
}

// Invariant (2): the whole key under a temporary name, then link(), which
// never replaces an existing file.
void createKey(const std::string& file)
{
    const std::filesystem::path parent = std::filesystem::path(file).parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        // An error here is not reported on its own: if the directory is still absent, creating the
        // temporary file fails next and gives the reason.
        std::filesystem::create_directories(parent, ec);
    }
    // The temporary file lies beside the final one because a hard link cannot cross file systems.
    std::string temp = file + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        failKeyFile(file, "cannot be created", errno);
    Key key;
    randombytes_buf(key.bytes.data(), key.bytes.size());
    // The steps stop at the first failure, so errno belongs to the step that failed. It is saved
    // before close and unlink, which may change it. The sync puts the key on disk before the final
    // name exists.
    const bool written = ::fchmod(fd, 0600) == 0 && transferAll(::write, fd, key.bytes.data(), key.bytes.size())
                         && ::fsync(fd) == 0;
    const int writeErr = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temp.c_str());
        failKeyFile(file, "cannot be written", writeErr);
    }
    const bool linked = ::link(temp.c_str(), file.c_str()) == 0;
    const int linkErr = errno;
    ::unlink(temp.c_str());
    // EEXIST means that another process made a key first. That is no error: its file stays, this
    // key is dropped, and the caller reads the file again.
    if (!linked && linkErr != EEXIST)
        failKeyFile(file, "cannot be created", linkErr);
}

}  // namespace

bool looksProtected(std::string_view stored) noexcept
{
    return stored.substr(0, ProtectedPrefix.size()) == ProtectedPrefix;
}

std::string protect(const std::string& keyFile, std::string_view plain)
{
    if (!sodiumReady())
        throw std::runtime_error("The cryptography library cannot be started");
    Key key;
    KeyState state = readKey(keyFile, key);
    if (state == KeyState::Missing) {
        createKey(keyFile);
        // Reads the key back from the file instead of taking the one just generated, so two
        // processes starting together both end up with the key that won.
        state = readKey(keyFile, key);
    }
    if (state != KeyState::Ok)
        failKeyFile(keyFile, "is not a key of this user (a 32-byte file of mode 0600)", 0);

    // Layout: nonce, tag, ciphertext. With a 24-byte nonce and a 16-byte tag, a text of 5 bytes
    // takes 45. The nonce is drawn afresh for each call, so the same text gives a different result
    // every time, and it is stored in front because decryption needs it.
    std::vector<unsigned char> sealed(NonceBytes + TagBytes + plain.size());
    randombytes_buf(sealed.data(), NonceBytes);
    crypto_secretbox_easy(sealed.data() + NonceBytes, reinterpret_cast<const unsigned char*>(plain.data()),
                          plain.size(), sealed.data(), key.bytes.data());

    std::string text(sodium_base64_ENCODED_LEN(sealed.size(), Base64Variant), '\0');
    sodium_bin2base64(text.data(), text.size(), sealed.data(), sealed.size(), Base64Variant);
    // The encoded length includes the closing zero byte, which has to go: 40 sealed bytes give 57
    // characters here and 56 after the cut.
    text.resize(std::strlen(text.c_str()));
    return std::string(ProtectedPrefix) + text;
}

std::string unprotect(const std::string& keyFile, std::string_view stored) noexcept
{
    try {
        if (!looksProtected(stored) || !sodiumReady())
            return {};
        const std::string_view b64 = stored.substr(ProtectedPrefix.size());
        // Room for the largest possible result: four characters hold three bytes, and the extra 3
        // cover an incomplete last group. For 56 characters that is 45 bytes, of which 40 are used
        // when the padding is full.
        std::vector<unsigned char> sealed(b64.size() / 4 * 3 + 3);
        std::size_t sealedSize = 0;
        const char* end = nullptr;
        // The decoder may stop at a character it does not know, so the end pointer must have
        // reached the end of the input. The minimum size keeps the subtractions below from
        // wrapping around; exactly nonce plus tag is an empty text.
        if (sodium_base642bin(sealed.data(), sealed.size(), b64.data(), b64.size(), nullptr, &sealedSize, &end,
                              Base64Variant)
                != 0
            || end != b64.data() + b64.size() || sealedSize < NonceBytes + TagBytes)
            return {};
        Key key;
        if (readKey(keyFile, key) != KeyState::Ok)
            return {};
        std::string plain(sealedSize - NonceBytes - TagBytes, '\0');
        // Checks the tag before giving out any text, so a changed value or a different key ends in
        // the empty result rather than in garbage.
        if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), sealed.data() + NonceBytes,
                                       sealedSize - NonceBytes, sealed.data(), key.bytes.data())
            != 0)
            return {};
        return plain;
    } catch (...) {
        // The function is noexcept, so an exception such as a failed allocation must end here;
        // leaving the function would terminate the program.
        return {};
    }
}

}  // namespace orv::secrets
