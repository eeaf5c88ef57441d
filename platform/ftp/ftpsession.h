#pragma once

// One FTP logon to one server, over libcurl: the upload window's connection.
//
// Invariants:
//  (1) One easy handle per session; a session is used by one call at a time
//      (the caller may run that call on a worker thread, never two at once).
//  (2) The session keeps the server directory it treats as current
//      (`currentDirectory`); every change is checked by a real CWD, and every
//      command names its target by an absolute path built from it, so the
//      server's own current directory never matters.
//  (3) Paths reach the server with "/" as separator ("\" is sent as "/");
//      in addresses each segment is percent-encoded and an absolute path
//      stays absolute ("%2F").
//  (4) A name or path holding CR, LF or NUL is refused before anything is
//      sent (a refused command, 12003).
//  (5) `putFile` never takes the live file away before its replacement is
//      in: the file is sent under a temporary name in the same folder
//      (".orv<8 hex digits>.part", the same for the same target, so a part
//      a dropped upload left is overwritten by the next upload of that
//      file) and renamed onto the target. A server that will not rename
//      onto an existing name gets the old file renamed aside, the new one
//      renamed in and the old one deleted; on any refusal the old file is
//      put back, and where the server refuses that too the failure says
//      where the old file lies (TargetLeftAside). A failure reports the
//      refusing reply itself; a transfer whose data connection the server
//      broke off is reported with the server's final reply to it (a full
//      disk, an aborted transfer) as a refusal (12003), not with the reply
//      that opened the transfer; 421 is the server closing (12030).
//  (6) Explicit TLS is used whenever the server offers it, with the
//      certificate and host name checked, for the commands and the data
//      (PROT P); plain FTP only when it offers none and the session does
//      not require TLS. A session that requires TLS sends no logon name or
//      password to a server that refuses it. The password is never logged
//      nor put into an error text.
//  (8) A certificate that fails the check is accepted only when its SHA-256
//      fingerprint is the one the caller names as trusted for the host
//      (`Options::trustedCertificate`); then it stands in for the whole
//      check (authority, dates, name). Otherwise the logon stops after the
//      TLS handshake, before the logon name is sent, with
//      `UntrustedCertificate` telling the certificate.
//  (9) Every data connection resumes the TLS session of the command
//      connection (servers may require it). TLS is held at version 1.2,
//      where that holds with this libcurl (see setCommon); a server that
//      takes only TLS 1.3 is told apart (`OnlyNewerTls`).
// (10) The trusted authorities (`Options::caFile`, or the system's store)
//      are read once per logon and serve every connection of it.
//  (7) A listed name is a name, never a path: `isPlainName` tells the names
//      a caller may act on by joining them to the folder they were listed
//      in.
//  (8) One logon per session: a command the server refuses leaves the
//      connection as it was, and the session logs on again only when the
//      connection was lost (the next call then connects anew, and a session
//      that logged on over TLS sends no logon name to a new connection
//      without TLS).
//
// Failures throw `ftp::Error` with the number the window reports:
// 12003 the server refused the command (its text in `lastResponse`),
// 12014 logon refused, 12007 unknown host, 12029 no connection, 12002
// timeout, 12175 the server's certificate failed the check, 12157 TLS
// required but refused by the server, and 12030 for any other transport
// failure (a lost connection).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orv::ftp {

enum ErrorNumber : int {
    Timeout = 12002,
    Refused = 12003,
    UnknownHost = 12007,
    BadLogon = 12014,
    NoConnection = 12029,
    ConnectionLost = 12030,
    SecureChannelRefused = 12157,
    CertificateFailed = 12175,
};

class Error : public std::runtime_error {
public:
    Error(int number, const std::string& text) : std::runtime_error(text), number_(number) {}
    int number() const { return number_; }

private:
    int number_;
};

// The server's own certificate, as shown to the author.
struct Certificate {
    std::string subject;     // "CN = files.example.com, O = Example"
    std::string issuer;
    std::string validFrom;   // "2025-03-01 12:00:00 UTC"
    std::string validUntil;
    std::string sha256;      // fingerprint of the DER form, "AB:12:...", 32 bytes
    std::string problem;     // why the check failed ("self-signed certificate")
};

// The certificate check failed (12175) for a certificate that a trusted
// fingerprint could settle; nothing but AUTH TLS went to the server.
class UntrustedCertificate : public Error {
public:
    UntrustedCertificate(Certificate certificate, const std::string& text)
        : Error(CertificateFailed, text), certificate_(std::move(certificate))
    {
    }
    const Certificate& certificate() const { return certificate_; }

private:
    Certificate certificate_;
};

// The server took AUTH TLS but accepts only TLS 1.3, which the session does
// not use (see invariant (9)); nothing but AUTH TLS went to the server.
class OnlyNewerTls : public Error {
public:
    explicit OnlyNewerTls(const std::string& text) : Error(SecureChannelRefused, text) {}
};

// putFile could put neither the new file nor the old one back under the
// target's name (the server refused both renames onto it): the target is
// missing on the server and its old file lies under `aside()` (a server
// path in the same folder). The session's next upload that puts a new file
// in place there deletes the aside file.
class TargetLeftAside : public Error {
public:
    TargetLeftAside(int number, const std::string& text, std::string aside)
        : Error(number, text), aside_(std::move(aside))
    {
    }
    const std::string& aside() const { return aside_; }

private:
    std::string aside_;
};

// True when two fingerprints name the same certificate (colons, blanks and
// letter case aside); an empty one matches nothing.
bool sameFingerprint(std::string_view a, std::string_view b);

// True when the failure means the connection is gone (a timeout, a lost or
// missing connection, an unknown host, a refused logon, a failed
// certificate check, a refused TLS); false for a command the server
// refused.
bool connectionGone(const Error& error);

// True for a name a listing may hold that can be acted on as a name: not
// empty, not "." or "..", without "/", "\", NUL or any other control
// character. Other listed names are shown, never sent as part of a path.
bool isPlainName(std::string_view name);

// Attribute bits of a listed entry, as the upload window reads them.
enum Attributes : int {
    ReadOnly = 1,
    Directory = 16,
    Normal = 128,
};

struct Entry {
    std::string name;
    int attributes = Normal;  // Directory (+ ReadOnly), or Normal (+ ReadOnly)
    std::int64_t size = 0;
    bool isTreeDirectory() const { return attributes == Directory; }
};

struct Response {
    std::string text;  // the server's last reply, its lines joined by CR LF
    int number = 0;    // the error number of the last failure, 0 after success
    int result = 0;    // 1 when a reply text is held, else 0
};

struct Options {
    int port = 21;
    long connectTimeoutSeconds = 30;
    long lowSpeedSeconds = 120;  // a transfer below 1 byte/s this long fails
    std::string caFile{};        // trusted authorities; empty: the system's
    bool requireTls = false;     // refuse a server that offers no TLS
    // SHA-256 fingerprint of a certificate the author trusts for this host
    // although the check fails; see invariant (8).
    std::string trustedCertificate{};
};

class FtpSession {
public:
    explicit FtpSession(Options options = {});
    ~FtpSession();
    FtpSession(const FtpSession&) = delete;
    FtpSession& operator=(const FtpSession&) = delete;

    // Logs on at once and reads the entry path (PWD). Returns the entry
    // path, or nothing when the server did not tell it (the logon stands).
    std::optional<std::string> connect(std::string_view host, std::string_view user,
                                       std::string_view password);
    bool isOpen() const;
    // True when the logon went over TLS.
    bool secured() const;

    std::string currentDirectory() const { return cwd_; }
    // Absolute, or relative to the current directory.
    void setCurrentDirectory(std::string_view path);

    // The current directory's entries in server order, without ".", "..",
    // cdir and pdir. MLSD, falling back to LIST (Unix or DOS form), naming
    // the directory by its path (no change of directory for it); the facts
    // MLSD gives are chosen once per connection.
    std::vector<Entry> list();
    // A file of the current directory (a name), or the file at a server
    // path (absolute, or relative to the current directory); nothing when
    // it is not there.
    std::optional<Entry> findFile(std::string_view name);

    void makeDirectory(std::string_view name);
    void removeDirectory(std::string_view name);
    void deleteFile(std::string_view name);
    // Told, on the thread that runs putFile, how many bytes of the file have
    // gone to the server so far and the file's size, as the transfer goes
    // (the library's progress rounds, several a second while bytes flow and
    // at least one a second while they do not).
    using SendProgress = std::function<void(std::int64_t sent, std::int64_t size)>;
    // Sends the local (native) file binary as `remoteName` in the current
    // directory; see invariant (5).
    void putFile(const std::string& localPath, std::string_view remoteName, const SendProgress& progress = {});

    Response lastResponse() const;
    // Logs off; safe when not connected and safe twice.
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Options options_;
    std::string cwd_;
};

// Listing lines, exposed for their tests. Nothing for a line that is not an
// entry or is ".", "..", cdir or pdir.
std::optional<Entry> parseMlsdLine(std::string_view line);
std::optional<Entry> parseListLine(std::string_view line);

// The server path of `path` (absolute, or relative to `base`), with "/" as
// separator and no trailing "/" except for the root.
std::string serverPath(std::string_view base, std::string_view path);

}  // namespace orv::ftp
