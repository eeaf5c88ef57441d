#include "platform/ftp/ftpsession.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <set>

#include <chrono>
#include <optional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <linux/sockios.h>
#include <unistd.h>
#include <sys/select.h>
#include <ctime>

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

namespace orv::ftp {

namespace {

void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool holdsLineBreak(std::string_view s)
{
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

void checkName(std::string_view name)
{
    if (holdsLineBreak(name))
        throw Error(Refused, "the name holds a line break or a null character");
}

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

std::vector<std::string> splitSegments(std::string_view path)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            if (!cur.empty())
                out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        out.push_back(cur);
    return out;
}

std::string joinAbsolute(const std::vector<std::string>& segs)
{
    std::string out;
    for (const std::string& s : segs)
        out += "/" + s;
    return out.empty() ? "/" : out;
}

int numberOf(CURLcode code)
{
    switch (code) {
    case CURLE_LOGIN_DENIED:
        return BadLogon;
    case CURLE_COULDNT_RESOLVE_HOST:
        return UnknownHost;
    case CURLE_COULDNT_CONNECT:
        return NoConnection;
    case CURLE_OPERATION_TIMEDOUT:
        return Timeout;
    case CURLE_QUOTE_ERROR:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_UPLOAD_FAILED:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_REMOTE_DISK_FULL:
    case CURLE_REMOTE_FILE_EXISTS:
        return Refused;
    case CURLE_USE_SSL_FAILED:
        return SecureChannelRefused;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
        return CertificateFailed;
    default:
        return ConnectionLost;
    }
}

struct SList {
    curl_slist* list = nullptr;
    explicit SList(const std::vector<std::string>& items)
    {
        for (const std::string& s : items)
            list = curl_slist_append(list, s.c_str());
    }
    ~SList() { curl_slist_free_all(list); }
};

size_t collect(char* data, size_t size, size_t n, void* user)
{
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

// The temporary names of an upload to `target`: the same for the same
// target (FNV-1a of its path), so a part a dropped upload left behind is
// overwritten by the next upload of that file.
std::string uploadTag(std::string_view target, const char* suffix)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : target) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    char tag[32];
    std::snprintf(tag, sizeof tag, ".orv%08x.%s", unsigned(hash), suffix);
    return tag;
}

std::string trimEnd(std::string s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n'))
        s.pop_back();
    return s;
}


// ---- certificates -------------------------------------------------------------

std::string bioText(BIO* bio)
{
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    std::string out = n > 0 ? std::string(data, size_t(n)) : std::string();
    BIO_free(bio);
    return out;
}

std::string nameText(const X509_NAME* name)
{
    BIO* bio = BIO_new(BIO_s_mem());
    if (!bio)
        return {};
    X509_NAME_print_ex(bio, name, 0, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB);
    return bioText(bio);
}

std::string timeText(const ASN1_TIME* t)
{
    std::tm tm{};
    if (!t || ASN1_TIME_to_tm(t, &tm) != 1)
        return {};
    char out[32];
    std::strftime(out, sizeof out, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return out;
}

std::string fingerprintOf(X509* cert)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (X509_digest(cert, EVP_sha256(), md, &n) != 1)
        return {};
    std::string out;
    char two[4];
    for (unsigned int i = 0; i < n; ++i) {
        std::snprintf(two, sizeof two, i ? ":%02X" : "%02X", md[i]);
        out += two;
    }
    return out;
}

Certificate describe(X509* cert, int error)
{
    Certificate c;
    c.subject = nameText(X509_get_subject_name(cert));
    c.issuer = nameText(X509_get_issuer_name(cert));
    c.validFrom = timeText(X509_get0_notBefore(cert));
    c.validUntil = timeText(X509_get0_notAfter(cert));
    c.sha256 = fingerprintOf(cert);
    c.problem = X509_verify_cert_error_string(error);
    return c;
}

bool isAddress(const std::string& host)
{
    unsigned char buf[16];
    return inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

// True when libcurl runs over OpenSSL, whose context the session adjusts.
bool overOpenSsl()
{
    const curl_version_info_data* v = curl_version_info(CURLVERSION_NOW);
    return v && v->ssl_version && std::string_view(v->ssl_version).starts_with("OpenSSL/");
}

// The authorities the library itself would trust when told none: its built-in
// bundle file and folder (the system's store).
struct DefaultAuthorities {
    std::string file;
    std::string folder;
};

const DefaultAuthorities& defaultAuthorities()
{
    static const DefaultAuthorities defaults = [] {
        DefaultAuthorities d;
        if (CURL* probe = curl_easy_init()) {
            char* text = nullptr;
            if (curl_easy_getinfo(probe, CURLINFO_CAINFO, &text) == CURLE_OK && text)
                d.file = text;
            text = nullptr;
            if (curl_easy_getinfo(probe, CURLINFO_CAPATH, &text) == CURLE_OK && text)
                d.folder = text;
            curl_easy_cleanup(probe);
        }
        return d;
    }();
    return defaults;
}

// The trusted authorities of `caFile`, or the system's when it is empty,
// checked as the library checks them (an intermediate in the store is an
// anchor; the store's own certificates first). Null when a named file
// cannot be read.
X509_STORE* readAuthorities(const std::string& caFile)
{
    X509_STORE* store = X509_STORE_new();
    if (!store)
        return nullptr;
    bool ok = true;
    if (!caFile.empty()) {
        ok = X509_STORE_load_file(store, caFile.c_str()) == 1;
    } else {
        const DefaultAuthorities& d = defaultAuthorities();
        // A missing system bundle leaves the store empty: every
        // certificate then fails the check and can only be trusted by its
        // fingerprint, as with the library's own reading.
        if (!d.file.empty())
            X509_STORE_load_file(store, d.file.c_str());
        if (!d.folder.empty())
            X509_STORE_load_path(store, d.folder.c_str());
    }
    ERR_clear_error();
    if (!ok) {
        X509_STORE_free(store);
        return nullptr;
    }
    X509_STORE_set_flags(store, X509_V_FLAG_PARTIAL_CHAIN | X509_V_FLAG_TRUSTED_FIRST);
    return store;
}

}  // namespace

bool sameFingerprint(std::string_view a, std::string_view b)
{
    auto norm = [](std::string_view s) {
        std::string out;
        for (const char c : s)
            if (std::isxdigit(static_cast<unsigned char>(c)))
                out += char(std::toupper(static_cast<unsigned char>(c)));
        return out;
    };
    const std::string x = norm(a);
    return !x.empty() && x == norm(b);
}

bool connectionGone(const Error& error)
{
    switch (error.number()) {
    case Timeout:
    case ConnectionLost:
    case NoConnection:
    case UnknownHost:
    case BadLogon:
    case CertificateFailed:
    case SecureChannelRefused:
        return true;
    default:
        return false;
    }
}

bool isPlainName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f)
            return false;
    }
    return true;
}

struct FtpSession::Impl {
    CURL* h = nullptr;
    // Drives every transfer of the session, and holds its connections
    // between calls (see perform).
    CURLM* multi = nullptr;
    // The trusted authorities, read once for the session and given to every
    // TLS connection (see onSslContext); read on the first handshake.
    X509_STORE* store = nullptr;
    std::string caFile;  // where `store` is read from; empty: the system's
    std::string host;
    std::string user;
    std::string password;
    std::string pending;  // lines of a reply not yet complete
    std::string reply;    // the last complete reply
    // The commands of the call under way (PASS without its argument), each
    // with its final reply as far as one came; collected for `commands`.
    struct Exchange {
        std::string command;
        std::string reply;
    };
    std::vector<Exchange> exchanges;
    bool collecting = false;
    long refusedCode = 0;  // the reply number of the last refused command
    Response last;
    bool secured = false;  // the logon went over TLS (AUTH accepted)
    std::string trusted;   // the fingerprint accepted in place of the check
    std::optional<Certificate> refused;  // the certificate the last check failed on
    bool noMlsd = false;   // the server refused MLSD on this logon
    // The facts MLSD lists were chosen (OPTS MLST) on the connection in
    // use: asked once per connection, not before every listing.
    bool mlstChosen = false;
    bool greeted = false;  // a new connection's greeting came; its AUTH reply is next
    bool tlsLost = false;  // a new connection of a secured session was refused TLS
    CURLcode lastCode = CURLE_OK;  // the library's answer to the last call
    // Asking whether the server takes TLS 1.3 (acceptsOnlyNewerTls): the
    // handshake is stopped at the certificate, which the server shows only
    // once it has agreed to the version.
    bool probing = false;
    bool probeReached = false;
    std::atomic<bool> inCall{false};
    // An upload under way (putFile): the bytes it has and has given the
    // library so far, and the final reply read from the command connection
    // when the data connection closed before the whole file went (see
    // onCloseSocket).
    bool uploading = false;
    curl_off_t uploadSize = 0;
    curl_off_t uploadGiven = 0;
    std::FILE* uploadFile = nullptr;
    const FtpSession::SendProgress* sendProgress = nullptr;  // told of the bytes sent
    curl_socket_t uploadControl = CURL_SOCKET_BAD;
    curl_socket_t uploadData = CURL_SOCKET_BAD;
    bool dataBroken = false;  // the upload was ended early: the server closed its data connection
    SSL* uploadSsl = nullptr;
    std::optional<std::string> replyAfterDrop;
    // Targets whose old file an upload of this session left aside (under
    // the target's ".old" name) when it could put back neither file.
    std::set<std::string> leftAside;
    std::set<curl_socket_t> sockets;  // open sockets of the session's connections
    int serverPort = 0;

    static int contextIndex()
    {
        static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
        return index;
    }

    // Every TLS connection of the session (commands and data) is set up
    // here: the host name goes to OpenSSL's own check, so that a name that
    // does not match reaches `onVerify` like any other failure.
    static CURLcode onSslContext(CURL*, void* sslctx, void* user)
    {
        auto* ctx = static_cast<SSL_CTX*>(sslctx);
        auto* self = static_cast<Impl*>(user);
        if (SSL_CTX_set_ex_data(ctx, contextIndex(), self) != 1)
            return CURLE_SSL_CERTPROBLEM;
        // The library reads no authorities itself (setCommon): reading the
        // system's store costs about 20 ms, once per connection, and an
        // upload makes a data connection per file.
        if (!self->store)
            self->store = readAuthorities(self->caFile);
        if (!self->store)
            return CURLE_SSL_CACERT_BADFILE;
        SSL_CTX_set1_cert_store(ctx, self->store);
        X509_VERIFY_PARAM* param = SSL_CTX_get0_param(ctx);
        const int named = isAddress(self->host)
                              ? X509_VERIFY_PARAM_set1_ip_asc(param, self->host.c_str())
                              : X509_VERIFY_PARAM_set1_host(param, self->host.c_str(), self->host.size());
        if (named != 1)
            return CURLE_SSL_CERTPROBLEM;
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, &Impl::onVerify);
        return CURLE_OK;
    }

    static int onVerify(int ok, X509_STORE_CTX* store)
    {
        auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
        auto* self = ssl ? static_cast<Impl*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), contextIndex())) : nullptr;
        if (self && self->probing) {
            self->probeReached = true;
            return 0;
        }
        if (ok)
            return 1;
        X509* leaf = X509_STORE_CTX_get0_cert(store);
        if (!self || !leaf)
            return 0;
        if (sameFingerprint(fingerprintOf(leaf), self->trusted)) {
            X509_STORE_CTX_set_error(store, X509_V_OK);
            return 1;
        }
        if (!self->refused)
            self->refused = describe(leaf, X509_STORE_CTX_get_error(store));
        return 0;
    }

    static size_t onHeader(char* data, size_t size, size_t n, void* user)
    {
        auto* self = static_cast<Impl*>(user);
        const std::string line = trimEnd(std::string(data, size * n));
        if (!self->pending.empty())
            self->pending += "\r\n";
        self->pending += line;
        const bool final = line.size() >= 3 && std::isdigit((unsigned char)line[0]) &&
                           std::isdigit((unsigned char)line[1]) &&
                           std::isdigit((unsigned char)line[2]) &&
                           (line.size() == 3 || line[3] == ' ');
        if (final) {
            // A session whose logon went over TLS never logs on again
            // without it: a new connection whose AUTH (the command after the
            // greeting) is refused ends here, before the logon name goes out.
            if (self->greeted) {
                self->greeted = false;
                if (self->secured && !line.starts_with("234")) {
                    self->tlsLost = true;
                    return 0;
                }
            }
            if (line.starts_with("220"))
                self->greeted = true;
            if (line.starts_with("234"))
                self->secured = true;
            self->reply = self->pending;
            if (line[0] != '1' && !self->exchanges.empty() && self->exchanges.back().reply.empty())
                self->exchanges.back().reply = self->pending;
            self->pending.clear();
        }
        return size * n;
    }

    // The commands as the library sends them (on while `collecting`).
    static int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user)
    {
        auto* self = static_cast<Impl*>(user);
        if (type != CURLINFO_HEADER_OUT || !self->collecting)
            return 0;
        std::string command = trimEnd(std::string(data, size));
        if (command.rfind("PASS ", 0) == 0)
            command = "PASS";
        self->exchanges.push_back({std::move(command), {}});
        return 0;
    }

    // The bytes of the upload that have left this machine: what the
    // library has written, less what still waits in the data connection's
    // send queue (megabytes on a fast local link to a slow server).
    static int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow)
    {
        auto* self = static_cast<Impl*>(user);
        if (!self->uploading || !self->sendProgress || !*self->sendProgress)
            return 0;
        curl_off_t queued = 0;
        int waiting = 0;
        if (self->uploadData != CURL_SOCKET_BAD && self->uploadData != self->uploadControl &&
            ::ioctl(int(self->uploadData), SIOCOUTQ, &waiting) == 0 && waiting > 0)
            queued = waiting;
        const curl_off_t sent = std::clamp<curl_off_t>(ulnow - queued, 0, self->uploadSize);
        (*self->sendProgress)(std::int64_t(sent), std::int64_t(self->uploadSize));
        return 0;
    }

    static size_t onRead(char* buffer, size_t size, size_t n, void* user)
    {
        auto* self = static_cast<Impl*>(user);
        if (self->uploadControl == CURL_SOCKET_BAD)
            self->noteCommandConnection();
        // A data connection the server has closed (or reset) ends the file
        // here, as if it were whole: the library then reads the server's
        // final reply, which tells why (a full disk, an aborted transfer),
        // where a send into the closed connection would make it give up the
        // command connection unread.
        if (self->uploadData != CURL_SOCKET_BAD && self->uploadData != self->uploadControl) {
            pollfd p{int(self->uploadData), POLLIN | POLLRDHUP, 0};
            if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR))) {
                self->dataBroken = true;
                return 0;
            }
        }
        const size_t got = std::fread(buffer, 1, size * n, self->uploadFile);
        if (got == 0 && std::ferror(self->uploadFile))
            return CURL_READFUNC_ABORT;
        self->uploadGiven += curl_off_t(got);
        return got;
    }

    // The command connection of the upload under way, noted while the
    // transfer runs: the socket connected to the server's FTP port, and its
    // TLS state on a secured session.
    void noteCommandConnection()
    {
        uploadSsl = nullptr;
        for (const curl_socket_t s : sockets) {
            sockaddr_storage peer{};
            socklen_t length = sizeof peer;
            if (::getpeername(s, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
                continue;
            const int port = peer.ss_family == AF_INET    ? ntohs(reinterpret_cast<sockaddr_in*>(&peer)->sin_port)
                             : peer.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&peer)->sin6_port)
                                                          : -1;
            if (port == serverPort) {
                uploadControl = s;
                break;
            }
        }
        curl_tlssessioninfo* info = nullptr;
        if (uploadControl != CURL_SOCKET_BAD && secured &&
            curl_easy_getinfo(h, CURLINFO_TLS_SSL_PTR, &info) == CURLE_OK && info &&
            info->backend == CURLSSLBACKEND_OPENSSL && info->internals) {
            // The command connection's (the library's first socket).
            uploadSsl = static_cast<SSL*>(info->internals);
        }
    }

    // Every socket of the session is closed here. When the data connection
    // of an upload broke before the whole file went (the server broke it
    // off: a full disk, an aborted transfer), the library gives up the
    // command connection unread, and with it the server's final reply to
    // STOR, which tells why: that reply is read first, from the command
    // connection as it closes (plain FTP), or as the data connection closes
    // while the command connection's TLS still stands.
    static int onCloseSocket(void* user, curl_socket_t socket)
    {
        auto* self = static_cast<Impl*>(user);
        if (self->uploading && self->uploadControl != CURL_SOCKET_BAD && !self->replyAfterDrop) {
            // The library closes the command connection of an upload only
            // when the upload failed. The data connection it closes at every
            // end, before it reads the reply to a whole file: that reply can
            // come only after the close, so a final reply there already is
            // the server's own end of the transfer; it is waited for only
            // where the file was not all given yet.
            if (socket == self->uploadControl && !self->secured) {
                self->replyAfterDrop = readFinalReply(socket, nullptr, DropReplyWaitMs);
            } else if (socket != self->uploadControl && self->uploadSsl) {
                // Looked at, not taken: a reply to a whole file stays for
                // the library. Waited for only where the transfer broke.
                pollfd p{int(socket), 0, 0};
                ::poll(&p, 1, 0);
                const bool broken = self->dataBroken || self->uploadGiven < self->uploadSize ||
                                    (p.revents & (POLLERR | POLLHUP));
                const std::optional<std::string> final =
                    readFinalReply(self->uploadControl, self->uploadSsl, broken ? DropReplyWaitMs : 0);
                if (final && replyNumber(*final) >= 400)
                    self->replyAfterDrop = final;
            }
        }
        if (socket == self->uploadControl) {
            self->uploadControl = CURL_SOCKET_BAD;
            self->uploadSsl = nullptr;
        }
        if (socket == self->uploadData)
            self->uploadData = CURL_SOCKET_BAD;
        self->sockets.erase(socket);
        return ::close(socket);
    }

    // Every socket the session opens or accepts; while an upload runs, the
    // last one is its data connection (a command connection it opens comes
    // first; of a listening socket and the connection it accepts, the
    // accepted one is last).
    static int onSocket(void* user, curl_socket_t socket, curlsocktype)
    {
        auto* self = static_cast<Impl*>(user);
        self->sockets.insert(socket);
        if (self->uploading) {
            self->uploadData = socket;
            // Little of the file waits unsent in this machine's queue (what
            // the network has in flight is not bounded by it): the bytes
            // told as sent are near what the server has, to the file's end.
            const int unsent = 128 * 1024;
            ::setsockopt(int(socket), IPPROTO_TCP, TCP_NOTSENT_LOWAT, &unsent, sizeof unsent);
        }
        return CURL_SOCKOPT_OK;
    }

    // The final reply on a command connection (through `ssl` when given),
    // waited for `waitMs` at most (0: only what is there); nothing when none
    // came.
    static constexpr int DropReplyWaitMs = 5000;
    static std::optional<std::string> readFinalReply(curl_socket_t control, SSL* ssl, int waitMs)
    {
        if (ssl)
            return peekFinalReply(control, ssl, waitMs);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        std::string got;
        for (;;) {
            char buffer[1024];
            int n = 0;
            bool wait = false;
            n = int(::recv(control, buffer, sizeof buffer, MSG_DONTWAIT));
            if (n == 0)
                return std::nullopt;
            if (n < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                    return std::nullopt;
                wait = true;
            }
            if (!wait) {
                got.append(buffer, size_t(n));
                if (std::optional<std::string> final = finalReplyIn(got))
                    return final;
                continue;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            pollfd p{int(control), POLLIN, 0};
            ::poll(&p, 1, int(left.count()));
        }
    }

    // The final reply on the TLS command connection `ssl`, looked at and
    // left in place (the library may read it yet). The connection is read
    // straight from its socket meanwhile: the library's own reading works
    // only inside its calls.
    static std::optional<std::string> peekFinalReply(curl_socket_t control, SSL* ssl, int waitMs)
    {
        BIO* own = SSL_get_rbio(ssl);
        BIO* direct = BIO_new_socket(int(control), BIO_NOCLOSE);
        if (!own || !direct || BIO_up_ref(own) != 1) {
            BIO_free(direct);
            return std::nullopt;
        }
        SSL_set0_rbio(ssl, direct);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        std::optional<std::string> final;
        for (;;) {
            char buffer[2048];
            ERR_clear_error();
            const int n = SSL_peek(ssl, buffer, sizeof buffer);
            if (n > 0) {
                final = finalReplyIn(std::string(buffer, size_t(n)));
                if (final || size_t(n) == sizeof buffer)
                    break;
            } else {
                const int why = SSL_get_error(ssl, n);
                if (why != SSL_ERROR_WANT_READ && why != SSL_ERROR_WANT_WRITE)
                    break;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd p{int(control), POLLIN, 0};
            ::poll(&p, 1, int(left.count()));
        }
        SSL_set0_rbio(ssl, own);  // frees `direct`
        ERR_clear_error();
        return final;
    }

    // The number of a reply (of its last line).
    static long replyNumber(const std::string& reply)
    {
        const size_t lastLine = reply.rfind('\n');
        return std::strtol(reply.c_str() + (lastLine == std::string::npos ? 0 : lastLine + 1), nullptr, 10);
    }

    // The first final (not 1xx) reply complete in `text`, its lines joined
    // by CR LF.
    static std::optional<std::string> finalReplyIn(const std::string& text)
    {
        std::string reply;
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = trimEnd(text.substr(start, end - start));
            if (!reply.empty())
                reply += "\r\n";
            reply += line;
            const bool last = line.size() >= 3 && std::isdigit((unsigned char)line[0]) &&
                              std::isdigit((unsigned char)line[1]) && std::isdigit((unsigned char)line[2]) &&
                              (line.size() == 3 || line[3] == ' ');
            if (!last)
                continue;
            if (line[0] != '1')
                return reply;
            reply.clear();
        }
        return std::nullopt;
    }

    long replyCode() const
    {
        long code = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
        return code;
    }

    void setCommon(const Options& o)
    {
        curl_easy_reset(h);
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, password.c_str());
        // The same for every call, so that the library reuses the logon's
        // connection (it opens a new one when this differs); that a new
        // connection of a secured session gets TLS too is checked in
        // onHeader.
        curl_easy_setopt(h, CURLOPT_USE_SSL, long(o.requireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
        curl_easy_setopt(h, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
        // TLS 1.2 only: with TLS 1.3 this libcurl loses FTP data connections
        // in two ways. The server's session tickets come after the
        // handshake; OpenSSL marks a TLS 1.3 session used once a handshake
        // resumed it, and the library keeps one session per host, so the
        // next data connection starts afresh and servers that tie data
        // connections to the command connection refuse it ("522 SSL
        // connection failed: session reuse required"). And a ticket left
        // unread when an upload's data connection is closed makes the
        // system reset the connection, so the server loses the end of the
        // file ("426 Failure reading network stream"). TLS 1.2 sends
        // nothing after the handshake and its sessions resume any number
        // of times.
        curl_easy_setopt(h, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2) | long(CURL_SSLVERSION_MAX_TLSv1_2));
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        if (overOpenSsl() && curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, &Impl::onSslContext) == CURLE_OK &&
            curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, this) == CURLE_OK) {
            // OpenSSL checks the name (see onSslContext), so that a trusted
            // fingerprint can stand in for it; the authorities are the
            // session's, read once (onSslContext), so the library reads none.
            curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 0L);
            caFile = o.caFile;
            curl_easy_setopt(h, CURLOPT_CAINFO, nullptr);
            curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
        } else if (!o.caFile.empty()) {
            curl_easy_setopt(h, CURLOPT_CAINFO, o.caFile.c_str());
        }
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, o.connectTimeoutSeconds);
        curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, o.lowSpeedSeconds);
        curl_easy_setopt(h, CURLOPT_ACCEPTTIMEOUT_MS, o.lowSpeedSeconds * 1000L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, o.lowSpeedSeconds);
        // Active transfers on plain FTP; passive ones over TLS, where the
        // library cannot start TLS on a data connection the server opened.
        if (!secured)
            curl_easy_setopt(h, CURLOPT_FTPPORT, "-");
        curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Impl::onHeader);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, &Impl::onCloseSocket);
        curl_easy_setopt(h, CURLOPT_CLOSESOCKETDATA, this);
        curl_easy_setopt(h, CURLOPT_SOCKOPTFUNCTION, &Impl::onSocket);
        curl_easy_setopt(h, CURLOPT_SOCKOPTDATA, this);
        serverPort = o.port;
    }

    std::string baseUrl(const Options& o) const
    {
        return "ftp://" + host + ":" + std::to_string(o.port) + "/";
    }

    // The address of an absolute server path; a directory ends in "/".
    std::string url(const Options& o, std::string_view absPath, bool directory) const
    {
        std::string out = baseUrl(o) + "%2F";
        const std::vector<std::string> segs = splitSegments(absPath);
        for (size_t i = 0; i < segs.size(); ++i) {
            char* esc = curl_easy_escape(h, segs[i].data(), int(segs[i].size()));
            out += esc;
            curl_free(esc);
            if (i + 1 < segs.size() || directory)
                out += "/";
        }
        return out;
    }

    // Runs the prepared transfer to its end through the session's multi
    // handle, which keeps the connections between calls.
    //
    // The library's own loop (curl_easy_perform) sleeps up to a second
    // whenever it has no socket to wait on. Over TLS it lands there when
    // an FTP server's passive reply is taken in the same round in which
    // EPSV went out (from OpenSSL's buffer, which poll cannot see): the
    // library sets up the data connection the reply names but reports no
    // socket, and connects only on the next round, a second later (about
    // every other file against some servers). Here a round in which the
    // library waits on no socket, or leaves bytes in the command
    // connection's TLS buffer, is followed by the next one at once; any
    // other wait ends after MaxWaitMs at the latest, so that a state this
    // misses costs milliseconds, not seconds.
    CURLcode drive()
    {
        constexpr int MaxWaitMs = 20;
        constexpr int MaxRoundsAtOnce = 8;  // then wait a little: no busy loop
        if (!multi && !(multi = curl_multi_init()))
            return CURLE_OUT_OF_MEMORY;
        if (curl_multi_add_handle(multi, h) != CURLM_OK)
            return CURLE_FAILED_INIT;
        CURLcode result = CURLE_SEND_ERROR;
        int atOnce = 0;
        for (;;) {
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK)
                break;
            bool done = false;
            int left = 0;
            while (CURLMsg* m = curl_multi_info_read(multi, &left))
                if (m->msg == CURLMSG_DONE && m->easy_handle == h) {
                    result = m->data.result;
                    done = true;
                }
            if (done || running == 0)
                break;
            if ((waitsOnNoSocket() || tlsBufferHolds()) && atOnce < MaxRoundsAtOnce) {
                ++atOnce;
                continue;
            }
            atOnce = 0;
            long timeout = -1;
            curl_multi_timeout(multi, &timeout);
            const int wait = timeout < 0 || timeout > MaxWaitMs ? MaxWaitMs : int(timeout);
            if (curl_multi_poll(multi, nullptr, 0, wait, nullptr) != CURLM_OK)
                break;
        }
        curl_multi_remove_handle(multi, h);
        return result;
    }

    bool waitsOnNoSocket() const
    {
        fd_set r, w, e;
        FD_ZERO(&r);
        FD_ZERO(&w);
        FD_ZERO(&e);
        int highest = -1;
        return curl_multi_fdset(multi, &r, &w, &e, &highest) == CURLM_OK && highest < 0;
    }

    // Bytes of the command connection that OpenSSL has read and the
    // library not yet taken.
    bool tlsBufferHolds() const
    {
        curl_tlssessioninfo* info = nullptr;
        if (curl_easy_getinfo(h, CURLINFO_TLS_SSL_PTR, &info) != CURLE_OK || !info ||
            info->backend != CURLSSLBACKEND_OPENSSL || !info->internals)
            return false;
        return SSL_pending(static_cast<SSL*>(info->internals)) > 0;
    }

    // Runs the prepared transfer; throws on failure with the reply kept.
    void perform()
    {
        assert(!inCall.exchange(true) && "one call at a time on a session");
        pending.clear();
        reply.clear();
        refused.reset();
        exchanges.clear();
        greeted = false;
        tlsLost = false;
        uploadControl = CURL_SOCKET_BAD;
        uploadData = CURL_SOCKET_BAD;
        dataBroken = false;
        uploadSsl = nullptr;
        replyAfterDrop.reset();
        const CURLcode code = drive();
        lastCode = code;
        inCall = false;
        long connects = 0;
        if (curl_easy_getinfo(h, CURLINFO_NUM_CONNECTS, &connects) == CURLE_OK && connects > 0)
            mlstChosen = false;
        collecting = false;
        if (code == CURLE_OK && !dataBroken) {
            last = {reply, 0, reply.empty() ? 0 : 1};
            return;
        }
        const bool unanswered = reply.empty() || reply[0] == '1';
        if (replyAfterDrop && unanswered)
            reply = *replyAfterDrop;
        if (uploading && unanswered && uploadControl != CURL_SOCKET_BAD && multi) {
            // A command connection the library kept after the broken
            // transfer is out of step: the next call logs on anew.
            curl_multi_cleanup(multi);
            multi = nullptr;
        }
        uploadControl = CURL_SOCKET_BAD;
        uploadSsl = nullptr;
        int number = refused ? int(CertificateFailed) : tlsLost ? int(SecureChannelRefused) : numberOf(code);
        // The reply that ended the call decides where the server answered:
        // 421 is the server closing the connection (the library calls it a
        // timeout); another refusal of an upload whose data connection broke
        // (a full disk, an aborted transfer) is a refusal like any other,
        // the server still answering.
        const long final = reply.size() >= 3 && reply[0] != '1' ? replyNumber(reply) : 0;
        if (!refused && !tlsLost) {
            if (final == 421)
                number = ConnectionLost;
            else if (uploading && ((final >= 400 && (number == ConnectionLost || number == Timeout)) ||
                                   (dataBroken && final > 0)))
                number = Refused;
        }
        // A reply that only said the transfer began is no reason.
        const bool preliminary = !reply.empty() && reply[0] == '1';
        last = {reply, number, reply.empty() ? 0 : 1};
        std::string text = reply.empty() || preliminary ? std::string(curl_easy_strerror(code)) : reply;
        if (refused)
            throw UntrustedCertificate(*refused, "the server's certificate is not trusted: " + refused->problem);
        throw Error(number, text);
    }

    // True when the server, which failed the TLS 1.2 handshake after taking
    // AUTH TLS, goes through a TLS 1.3 one as far as its certificate: a
    // new connection that sends nothing but AUTH TLS and stops there.
    bool acceptsOnlyNewerTls(const Options& o)
    {
        setCommon(o);
        curl_easy_setopt(h, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_3));
        curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(h, CURLOPT_URL, baseUrl(o).c_str());
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
        probing = true;
        probeReached = false;
        const CURLcode code = drive();
        probing = false;
        return code != CURLE_OK && probeReached;
    }

    // Sends the commands, each naming its target by an absolute path. With
    // `folder`, the request is addressed to that server folder: the one the
    // last transfer went to, so that the library sends no CWD there and back
    // (it changes directory only when a request's folder differs from the
    // previous request's).
    //
    // The library drops the connection after a command the server refused,
    // so that the next call would log on again: every command is sent as
    // one that may fail ("*"), and the replies are read here. The first
    // refusal is the answer (12003, or a lost connection for 421); the
    // commands after it are still sent and their replies not looked at.
    void commands(const Options& o, const std::vector<std::string>& cmds, std::string_view folder = {})
    {
        setCommon(o);
        std::vector<std::string> mayFail;
        for (const std::string& c : cmds)
            mayFail.push_back("*" + c);
        SList quote(mayFail);
        const std::string u = folder.empty() ? baseUrl(o) : url(o, folder, true);
        curl_easy_setopt(h, CURLOPT_URL, u.c_str());
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(h, CURLOPT_QUOTE, quote.list);
        curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &Impl::onDebug);
        curl_easy_setopt(h, CURLOPT_DEBUGDATA, this);
        curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
        collecting = true;
        perform();
        // A command whose reply was not seen counts as refused.
        size_t at = 0;
        for (const std::string& c : cmds) {
            const std::string* answer = replyTo(c, at);
            const long code = answer ? std::strtol(answer->c_str(), nullptr, 10) : 0;
            if (answer && code < 400)
                continue;
            refusedCode = code;
            const int number = code == 421 ? ConnectionLost : Refused;
            const std::string text = answer ? *answer : reply;
            last = {text, number, text.empty() ? 0 : 1};
            throw Error(number, text.empty() ? "no reply to " + c.substr(0, c.find(' ')) : text);
        }
    }

    // The reply to `command` among the exchanges from `at` on (moved past
    // it); nothing when the command was not sent or had no reply.
    const std::string* replyTo(std::string_view command, size_t& at) const
    {
        for (size_t i = at; i < exchanges.size(); ++i)
            if (exchanges[i].command == command) {
                at = i + 1;
                return exchanges[i].reply.empty() ? nullptr : &exchanges[i].reply;
            }
        return nullptr;
    }
};

FtpSession::FtpSession(Options options) : impl_(std::make_unique<Impl>()), options_(std::move(options))
{
    globalInit();
}

FtpSession::~FtpSession()
{
    close();
}

bool FtpSession::isOpen() const
{
    return impl_->h != nullptr;
}

bool FtpSession::secured() const
{
    return impl_->h != nullptr && impl_->secured;
}

std::optional<std::string> FtpSession::connect(std::string_view host, std::string_view user,
                                               std::string_view password)
{
    close();
    impl_->last = {};
    if (host.empty() || host.find_first_of(std::string_view("/@?#\\ :\r\n\0", 11)) != std::string_view::npos)
        throw Error(UnknownHost, "the host name is not valid");
    if (holdsLineBreak(user) || holdsLineBreak(password))
        throw Error(BadLogon, "the logon name or password holds a line break");
    impl_->host = std::string(host);
    impl_->user = std::string(user);
    impl_->password = std::string(password);
    impl_->secured = false;
    impl_->trusted = options_.trustedCertificate;
    impl_->noMlsd = false;
    impl_->mlstChosen = false;
    impl_->leftAside.clear();
    impl_->h = curl_easy_init();
    if (!impl_->h)
        throw Error(ConnectionLost, "no FTP handle");
    impl_->setCommon(options_);
    const std::string u = impl_->baseUrl(options_);
    curl_easy_setopt(impl_->h, CURLOPT_URL, u.c_str());
    curl_easy_setopt(impl_->h, CURLOPT_NOBODY, 1L);
    try {
        impl_->perform();
    } catch (const Error&) {
        // A server that took AUTH TLS and then broke off the handshake may
        // take only a newer TLS than the session speaks (see setCommon).
        const bool newer = impl_->lastCode == CURLE_SSL_CONNECT_ERROR && impl_->secured && !impl_->refused &&
                           overOpenSsl() && impl_->acceptsOnlyNewerTls(options_);
        close();
        if (newer)
            throw OnlyNewerTls("the server accepts only TLS 1.3, which uploads do not use");
        throw;
    }
    char* entry = nullptr;
    curl_easy_getinfo(impl_->h, CURLINFO_FTP_ENTRY_PATH, &entry);
    if (!entry) {
        cwd_ = "/";
        return std::nullopt;
    }
    cwd_ = entry;
    return cwd_;
}

void FtpSession::setCurrentDirectory(std::string_view path)
{
    checkName(path);
    if (!isOpen())
        throw Error(ConnectionLost, "not connected");
    const std::string target = serverPath(cwd_, path);
    impl_->commands(options_, {"CWD " + target});
    cwd_ = target;
}

std::vector<Entry> FtpSession::list()
{
    if (!isOpen())
        throw Error(ConnectionLost, "not connected");
    // The folder is named in the listing command itself ("MLSD /pub/cat1"):
    // the server's current directory is not changed for it, nor back.
    auto fetch = [&](const char* request, const std::vector<std::string>& before) {
        impl_->setCommon(options_);
        std::string body;
        SList quote(before);
        const std::string u = impl_->url(options_, cwd_, true);
        curl_easy_setopt(impl_->h, CURLOPT_URL, u.c_str());
        curl_easy_setopt(impl_->h, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
        curl_easy_setopt(impl_->h, CURLOPT_CUSTOMREQUEST, request);
        if (quote.list)
            curl_easy_setopt(impl_->h, CURLOPT_QUOTE, quote.list);
        curl_easy_setopt(impl_->h, CURLOPT_WRITEFUNCTION, &collect);
        curl_easy_setopt(impl_->h, CURLOPT_WRITEDATA, &body);
        impl_->perform();
        return body;
    };
    std::string body;
    bool mlsd = !impl_->noMlsd;
    try {
        if (mlsd) {
            const bool choose = !impl_->mlstChosen;
            body = fetch("MLSD", choose ? std::vector<std::string>{"*OPTS MLST type;size;perm;unix.mode;"}
                                        : std::vector<std::string>{});
            if (choose)
                impl_->mlstChosen = true;
        }
    } catch (const Error& e) {
        const long code = impl_->replyCode();
        if (e.number() != Refused || (code != 500 && code != 502 && code != 504))
            throw;
        // Not asked again on this logon: each refusal of a listing costs
        // the library its connection.
        impl_->noMlsd = true;
        mlsd = false;
    }
    if (!mlsd)
        body = fetch("LIST", {});
    std::vector<Entry> out;
    size_t start = 0;
    while (start < body.size()) {
        size_t end = body.find('\n', start);
        if (end == std::string::npos)
            end = body.size();
        std::string_view line(body.data() + start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        start = end + 1;
        if (auto e = mlsd ? parseMlsdLine(line) : parseListLine(line))
            if (!holdsLineBreak(e->name))
                out.push_back(std::move(*e));
    }
    return out;
}

std::optional<Entry> FtpSession::findFile(std::string_view name)
{
    checkName(name);
    if (!isOpen())
        throw Error(ConnectionLost, "not connected");
    // SIZE is refused in ASCII mode by some servers: ask in binary.
    const std::string target = serverPath(cwd_, name);
    const std::string ask = "SIZE " + target;
    // A file of the current directory is asked for there, where its upload
    // would go; a path is asked for as it is, the directory left as it was.
    const bool plain = isPlainName(name);
    try {
        impl_->commands(options_, {"TYPE I", ask}, plain ? std::string_view(cwd_) : std::string_view());
    } catch (const Error& e) {
        const long code = impl_->refusedCode;
        if (e.number() != Refused)
            throw;
        if ((code != 500 && code != 502 && code != 504) || !plain)
            return std::nullopt;
        for (Entry& entry : list())
            if (entry.name == name && !(entry.attributes & Directory))
                return entry;
        return std::nullopt;
    }
    Entry found;
    found.name = std::string(name);
    size_t at = 0;
    const std::string* answer = impl_->replyTo(ask, at);
    const std::string reply = answer ? *answer : std::string();
    const size_t lastLine = reply.rfind('\n');
    const std::string tail = reply.substr(lastLine == std::string::npos ? 0 : lastLine + 1);
    if (tail.size() > 4)
        found.size = std::strtoll(tail.c_str() + 4, nullptr, 10);
    return found;
}

void FtpSession::makeDirectory(std::string_view name)
{
    checkName(name);
    if (!isOpen())
        throw Error(ConnectionLost, "not connected");
    impl_->commands(options_, {"MKD " + serverPath(cwd_, name)});
}

void FtpSession::removeDirectory(std::string_view name)
{
    checkName(name);
    if (!isOpen())
        throw Error(ConnectionLost, "not connected");
    impl_->commands(options_, {"RMD " + serverPath(cwd_, name)});
}

void FtpSession::deleteFile(std::string_view name)
{
    checkName(name);
    if (!isOpen())
        throw Error(ConnectionLost, "not connected");
    impl_->commands(options_, {"DELE " + serverPath(cwd_, name)});
}

void FtpSession::putFile(const std::string& localPath, std::string_view remoteName, const SendProgress& progress)
{
    checkName(remoteName);
    if (!isOpen())
        throw Error(ConnectionLost, "not connected");
    const std::string target = serverPath(cwd_, remoteName);
    const size_t cut = target.rfind('/');
    const std::string folder = cut == 0 ? "/" : target.substr(0, cut);
    const std::string temp = serverPath(folder, uploadTag(target, "part"));
    const std::string aside = serverPath(folder, uploadTag(target, "old"));

    FILE* f = std::fopen(localPath.c_str(), "rb");
    if (!f)
        throw Error(2, "the local file cannot be read");
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);

    // Runs a clean-up command (in `in`, a folder, when given), keeping the
    // reply of the failure being reported; true when it went through. After
    // a lost connection the session connects again for it (briefly: a line
    // still down is not waited for).
    auto quietly = [&](const std::vector<std::string>& cmds, bool afterLoss, std::string_view in = {}) {
        const Response kept = impl_->last;
        bool done = false;
        try {
            if (afterLoss) {
                Options brief = options_;
                brief.connectTimeoutSeconds = std::min(brief.connectTimeoutSeconds, 10L);
                brief.lowSpeedSeconds = std::min(brief.lowSpeedSeconds, 10L);
                impl_->commands(brief, cmds, in);
            } else {
                impl_->commands(options_, cmds, in);
            }
            done = true;
        } catch (const Error&) {
        }
        impl_->last = kept;
        return done;
    };
    auto rename = [&](const std::string& from, const std::string& to) {
        impl_->commands(options_, {"RNFR " + from, "RNTO " + to}, folder);
    };
    // The new file is in place: an old file this session had to leave aside
    // for the target (see TargetLeftAside) is not needed any more.
    auto inPlace = [&] {
        if (impl_->leftAside.erase(target) > 0)
            quietly({"DELE " + aside}, false);
    };

    impl_->setCommon(options_);
    const std::string u = impl_->url(options_, temp, false);
    curl_easy_setopt(impl_->h, CURLOPT_URL, u.c_str());
    curl_easy_setopt(impl_->h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(impl_->h, CURLOPT_READFUNCTION, &Impl::onRead);
    curl_easy_setopt(impl_->h, CURLOPT_READDATA, impl_.get());
    curl_easy_setopt(impl_->h, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
    if (progress) {
        curl_easy_setopt(impl_->h, CURLOPT_XFERINFOFUNCTION, &Impl::onProgress);
        curl_easy_setopt(impl_->h, CURLOPT_XFERINFODATA, impl_.get());
        curl_easy_setopt(impl_->h, CURLOPT_NOPROGRESS, 0L);
    }
    impl_->sendProgress = &progress;
    impl_->uploading = true;
    impl_->uploadSize = curl_off_t(size);
    impl_->uploadGiven = 0;
    impl_->uploadFile = f;
    auto uploaded = [&] {
        impl_->uploading = false;
        impl_->sendProgress = nullptr;
        impl_->uploadFile = nullptr;
        std::fclose(f);
    };
    try {
        impl_->perform();
    } catch (const Error& e) {
        uploaded();
        quietly({"DELE " + temp}, connectionGone(e));
        throw;
    }
    uploaded();

    try {
        rename(temp, target);
        inPlace();
        return;
    } catch (const Error& e) {
        if (e.number() != Refused) {
            quietly({"DELE " + temp}, connectionGone(e));
            throw;
        }
        // Perhaps the server will not rename onto an existing name: take
        // the old file aside. When that is refused too (no old file, or no
        // rename at all), the first refusal is the answer.
        const Response refusal = impl_->last;
        try {
            rename(target, aside);
        } catch (const Error& asideFailed) {
            impl_->last = refusal;
            quietly({"DELE " + temp}, connectionGone(asideFailed));
            throw e;
        }
    }
    try {
        rename(temp, target);
    } catch (const Error& e) {
        // The old file goes back under its name; where the server refuses
        // that too, the caller is told where it lies.
        const bool back = quietly({"RNFR " + aside, "RNTO " + target}, connectionGone(e), folder);
        quietly({"DELE " + temp}, connectionGone(e));
        if (back) {
            impl_->leftAside.erase(target);
            throw;
        }
        impl_->leftAside.insert(target);
        throw TargetLeftAside(e.number(), e.what(), aside);
    }
    impl_->leftAside.erase(target);
    quietly({"DELE " + aside}, false);
}

Response FtpSession::lastResponse() const
{
    return impl_->last;
}

void FtpSession::close()
{
    if (impl_->h) {
        curl_easy_cleanup(impl_->h);
        impl_->h = nullptr;
    }
    // Logs off the connections the session held.
    if (impl_->multi) {
        curl_multi_cleanup(impl_->multi);
        impl_->multi = nullptr;
    }
    if (impl_->store) {
        X509_STORE_free(impl_->store);
        impl_->store = nullptr;
    }
    impl_->password.assign(impl_->password.size(), '\0');
    impl_->password.clear();
}

// ---- listings ---------------------------------------------------------------

std::optional<Entry> parseMlsdLine(std::string_view line)
{
    const size_t space = line.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    const std::string_view facts = line.substr(0, space);
    Entry e;
    e.name = std::string(line.substr(space + 1));
    if (e.name.empty() || e.name == "." || e.name == "..")
        return std::nullopt;
    std::string type;
    std::optional<int> mode;
    std::optional<std::string> perm;
    size_t pos = 0;
    while (pos < facts.size()) {
        size_t end = facts.find(';', pos);
        if (end == std::string_view::npos)
            end = facts.size();
        const std::string_view fact = facts.substr(pos, end - pos);
        pos = end + 1;
        const size_t eq = fact.find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string key = lower(fact.substr(0, eq));
        std::string value(fact.substr(eq + 1));
        if (key == "type")
            type = lower(value);
        else if (key == "size")
            e.size = std::strtoll(value.c_str(), nullptr, 10);
        else if (key == "perm")
            perm = lower(value);
        else if (key == "unix.mode") {
            const char* digits = value.c_str();
            if (value.rfind("0o", 0) == 0)
                digits += 2;
            mode = int(std::strtol(digits, nullptr, 8));
        }
    }
    if (type == "cdir" || type == "pdir")
        return std::nullopt;
    const bool dir = type == "dir";
    bool readOnly = false;
    if (mode)
        readOnly = (*mode & 0200) == 0;
    else if (perm)
        readOnly = dir ? perm->find('c') == std::string::npos : perm->find('w') == std::string::npos;
    e.attributes = (dir ? Directory : Normal) | (readOnly ? ReadOnly : 0);
    return e;
}

namespace {

// Skips `count` blank-separated fields; the position after them (blanks
// skipped), or npos when the line has fewer.
size_t afterFields(std::string_view line, int count, std::vector<std::string_view>* fields)
{
    size_t pos = 0;
    for (int i = 0; i < count; ++i) {
        pos = line.find_first_not_of(' ', pos);
        if (pos == std::string_view::npos)
            return pos;
        size_t end = line.find(' ', pos);
        if (end == std::string_view::npos)
            return std::string_view::npos;
        if (fields)
            fields->push_back(line.substr(pos, end - pos));
        pos = end;
    }
    return line.find_first_not_of(' ', pos);
}

}  // namespace

std::optional<Entry> parseListLine(std::string_view line)
{
    if (line.empty())
        return std::nullopt;
    Entry e;
    const char first = line[0];
    if (first == 'd' || first == '-' || first == 'l') {
        // Unix: mode links owner group size month day time-or-year name
        std::vector<std::string_view> fields;
        const size_t at = afterFields(line, 8, &fields);
        if (at == std::string_view::npos || fields[0].size() < 10)
            return std::nullopt;
        e.name = std::string(line.substr(at));
        if (first == 'l') {
            const size_t arrow = e.name.find(" -> ");
            if (arrow != std::string::npos)
                e.name.resize(arrow);
        }
        const bool dir = first == 'd';
        const bool readOnly = fields[0][2] != 'w';
        e.attributes = (dir ? Directory : Normal) | (readOnly ? ReadOnly : 0);
        e.size = std::strtoll(std::string(fields[4]).c_str(), nullptr, 10);
    } else if (first >= '0' && first <= '9') {
        // DOS: date time <DIR>|size name
        std::vector<std::string_view> fields;
        const size_t at = afterFields(line, 3, &fields);
        if (at == std::string_view::npos)
            return std::nullopt;
        e.name = std::string(line.substr(at));
        if (fields[2] == "<DIR>") {
            e.attributes = Directory;
        } else {
            e.attributes = Normal;
            e.size = std::strtoll(std::string(fields[2]).c_str(), nullptr, 10);
        }
    } else {
        return std::nullopt;
    }
    if (e.name.empty() || e.name == "." || e.name == "..")
        return std::nullopt;
    return e;
}

std::string serverPath(std::string_view base, std::string_view path)
{
    const bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\');
    std::vector<std::string> segs = absolute ? std::vector<std::string>{} : splitSegments(base);
    for (std::string& s : splitSegments(path)) {
        if (s == ".")
            continue;
        if (s == "..") {
            if (!segs.empty())
                segs.pop_back();
            continue;
        }
        segs.push_back(std::move(s));
    }
    return joinAbsolute(segs);
}

}  // namespace orv::ftp




