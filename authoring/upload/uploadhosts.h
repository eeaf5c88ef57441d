#pragma once

// The FTP hosts a catalogue is uploaded to and their logons.
//
// Hosts are rows of tblFTPHosts in the catalogue database: an HTTP host takes
// its id from the FTPHostID counter (stepping by 2); a separate CGI server of
// a site is a second row with the HTTP host's id + 1, and the HTTP host's
// SiteSplit is then 1. tblFTPHostsXPubset remembers the host each publishing
// set was uploaded to last.
//
// Logons are per-user settings of the key TvkDataEntry: "HTTPUSER<id>" the
// logon name, "CONFIGData<id>" the password in protected form only (sealed
// with the user's secret key); a password that cannot be opened reads as "".
//
// Invariants:
//  (1) Every value of a query (host names included) is bound, never spliced.
//  (2) A host id is never given to two rows: a second CGI server for one
//      HTTP host is refused and nothing is stored.
//  (3) A password is never written in clear, logged or put into a message.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/dao/database.h"
#include "platform/ftp/ftpsession.h"

namespace orv::upload {

struct FtpHost {
    std::int32_t HostID = 0;
    std::int32_t SiteSplit = 0;
    std::int32_t CGISite = 0;
    std::string FTPHost;
};

// Creates tblFTPHosts, tblFTPHostsXPubset and tblDirPathXPubset (each one
// that is missing), then drops the copy history, ignoring a missing table.
void CreateFtpHostTables(dao::Database& db);

// The hosts of one kind (0 HTTP hosts, 1 CGI servers) by name.
std::vector<FtpHost> HostsOfKind(dao::Database& db, int CgiList);

// The host the set was uploaded to last (its first row), if any.
std::optional<std::int32_t> SetHost(dao::Database& db, std::int32_t pubSetId);

// True when a row with that id exists.
bool HostExists(dao::Database& db, std::int32_t hostId);

// Sets SiteSplit of a host row; no effect when the row is missing.
void SetSiteSplit(dao::Database& db, std::int32_t hostId, std::int32_t value);

enum class AddHostOutcome { Added, DuplicateName, LostHttpHost, CgiServerExists, HostGone };
struct AddHostResult {
    AddHostOutcome outcome = AddHostOutcome::Added;
    std::int32_t hostId = 0;
};

// A new HTTP host: refused when any row holds the same name.
AddHostResult AddHttpHost(dao::Database& db, const std::string& name);
// A CGI server for the HTTP host `httpId` (id httpId + 1); sets the HTTP
// host's SiteSplit to 1.
AddHostResult AddCgiServer(dao::Database& db, std::int32_t httpId, const std::string& name);

// A host's new name, stored on its own row: its id, kind, SiteSplit and
// logons stay. Refused (nothing stored) when another row of either kind
// holds the name, or when the row is gone (HostGone); `hostId` is the
// result's id.
AddHostResult RenameHost(dao::Database& db, std::int32_t hostId, const std::string& name);

// Deletes a host with its logons. HTTP mode: the host `htpSiteId` and its
// CGI server (rows and logons of htpSiteId and htpSiteId + 1). CGI mode: the
// CGI server `cgiSiteId`, and its HTTP host (cgiSiteId - 1) gets SiteSplit 0.
void DeleteHost(dao::Database& db, bool cgiMode, std::int32_t htpSiteId, std::int32_t cgiSiteId);

// The settings key of the logons, and the value names of a host.
inline constexpr const char* LogonKey = "TvkDataEntry";
std::string UserValueName(std::int32_t hostId);
std::string PasswordValueName(std::int32_t hostId);

struct Logon {
    std::string user;
    std::string password;
};

// The stored logon of a host; missing values read as "".
Logon ReadLogon(std::int32_t hostId);
// Hosts that have logged on over TLS once, remembered per user (the key
// TvkDataEntry\TlsHosts, one value per host name in lower case), so that a
// later logon to them never falls back to plain FTP and sends no password
// in clear.
inline constexpr const char* TlsHostsKey = "TvkDataEntry\\TlsHosts";
bool HostUsesTls(const std::string& host);
void RememberTlsHost(const std::string& host);

// Certificates the author trusts for a host although the system does not,
// remembered per user (the key TvkDataEntry\TrustedCertificates, one value
// per host name in lower case: the certificate's SHA-256 fingerprint). A
// host whose certificate changes is asked about again.
inline constexpr const char* TrustedCertificatesKey = "TvkDataEntry\\TrustedCertificates";
std::string TrustedCertificate(const std::string& host);
void TrustCertificate(const std::string& host, const std::string& sha256);
// The question put to the author before a certificate is trusted (Yes
// trusts it); `changed` when another certificate was trusted for the host.
std::string UntrustedCertificateQuestion(const std::string& host, const ftp::Certificate& certificate,
                                         bool changed);
inline constexpr const char* UntrustedCertificateTitle = "Certificate Not Trusted";

// True for a host name the connection can use: a server's name or address
// alone (no "ftp://", port, folder, logon or blank); the port is always the
// upload's (21).
bool UsableHostName(const std::string& name);
// The box that refuses a host name the connection cannot use.
std::string UnusableHostText(const std::string& name);

// The box of a logon that failed: "Logon Failed", then why: the server's
// reply to the logon (530 ...), or that no server answered at the host and
// port (refused, timed out, name not found). `reply` is the server's last
// reply to the failed logon.
std::string LogonFailedText(const std::string& host, int port, long connectTimeoutSeconds, const ftp::Error& failure,
                            const ftp::Response& reply);

// Writes the logon name always, and the password (protected) only when it
// is not empty and `savePassword` is set; otherwise a saved password stays.
void SaveLogon(std::int32_t hostId, const std::string& user, const std::string& password, bool savePassword);

}  // namespace orv::upload
