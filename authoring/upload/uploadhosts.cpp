/*
 * Keeps the list of upload hosts in tblFTPHosts, their logons and certificate decisions in the
 * settings, and builds the texts shown when a logon needs an answer or fails. An HTTP host and its
 * CGI server are two rows tied by number: the CGI server's HostID is the HTTP host's plus one, and
 * both carry SiteSplit 1 while the pair exists. Adding, renaming and deleting hosts run in
 * transactions, so a pair is not left half changed. Logons are filed under the host's id, TLS
 * marks and accepted certificates under its lower-case name. Settings errors are caught here, and
 * each reader then returns a fallback value.
 */
#include "authoring/upload/uploadhosts.h"

#include <string_view>

#include "authoring/schema/params.h"
#include "authoring/schema/tables.h"
#include "platform/dao/error.h"
#include "platform/dao/recordset.h"
#include "platform/settings/settings.h"
#include "platform/text/collate.h"

namespace orv::upload {

namespace {

// Tries the creation and lets the database say whether the table is there, so it can be called
// again on a catalogue that has some of the tables. Any error but TableExists goes on to the
// caller.
void createIfMissing(dao::Database& db, schema::Table table)
{
    try {
        db.execute(schema::createText(table));
    } catch (const dao::Error& e) {
        // A table that exists already is kept as it is.
        if (e.number() != dao::errc::TableExists)
            throw;
    }
}

void removeLogon(std::int32_t hostId)
{
    try {
        settings::removeValue(LogonKey, UserValueName(hostId));
        settings::removeValue(LogonKey, PasswordValueName(hostId));
    } catch (const std::exception&) {
        // A settings file that cannot be written: nothing is reported.
    }
}

}  // namespace

void CreateFtpHostTables(dao::Database& db)
{
    createIfMissing(db, schema::Table::tblFTPHosts);
    createIfMissing(db, schema::Table::tblFTPHostsXPubset);
    createIfMissing(db, schema::Table::tblDirPathXPubset);
    // The history goes even when the three host tables existed before. The engine's ResetCopyFlags
    // creates the table again, and with no rows in it no file counts as unchanged, so the next run
    // sends the files anew.
    try {
        db.execute("DROP Table tblCopiedFileDates");
    } catch (const dao::Error&) {
        // No history yet.
    }
}

// CgiList is compared with the CGISite column as it stands: 0 gives the HTTP hosts, 1 the CGI
// servers.
std::vector<FtpHost> HostsOfKind(dao::Database& db, int CgiList)
{
    std::vector<FtpHost> hosts;
    dao::Recordset rs =
        db.openRecordset("SELECT * FROM tblFTPHosts WHERE CGISite = ? ORDER BY FTPHost", {dao::Value(CgiList)});
    for (; !rs.eof(); rs.moveNext())
        hosts.push_back({rs.field("HostID").toInt(), rs.field("SiteSplit").toInt(), rs.field("CGISite").toInt(),
                         rs.field("FTPHost").toText()});
    return hosts;
}

// Only reads, in spite of its name: gives the host assigned to the publication set, or nothing
// when no row assigns one. The id is not checked against tblFTPHosts; HostExists does that.
std::optional<std::int32_t> SetHost(dao::Database& db, std::int32_t pubSetId)
{
    dao::Recordset rs = db.openRecordset("SELECT * FROM tblFTPHostsXPubset WHERE PubSetID = ?", {dao::Value(pubSetId)});
    if (rs.eof())
        return std::nullopt;
    return rs.field("HostID").toInt();
}

bool HostExists(dao::Database& db, std::int32_t hostId)
{
    return !db.openRecordset("SELECT * FROM tblFTPHosts WHERE HostID = ?", {dao::Value(hostId)}).eof();
}

// A host without a row is passed over silently, which DeleteHost relies on when it resets the HTTP
// host of a CGI server. It opens no transaction of its own, so there it takes part in the
// caller's.
void SetSiteSplit(dao::Database& db, std::int32_t hostId, std::int32_t value)
{
    dao::Recordset rs = db.openRecordset("SELECT * FROM tblFTPHosts WHERE HostID = ?", {dao::Value(hostId)});
    if (rs.eof())
        return;
    rs.edit();
    rs.setField("SiteSplit", dao::Value(value));
    rs.update();
}

AddHostResult AddHttpHost(dao::Database& db, const std::string& name)
{
    if (!db.openRecordset("SELECT * FROM tblFTPHosts WHERE FTPHost = ?", {dao::Value(name)}).eof())
        return {AddHostOutcome::DuplicateName, 0};
    dao::Transaction t(db);
    // The number after this id has to stay free: AddCgiServer gives it to the host's CGI server,
    // and DeleteHost deletes the row found there along with the HTTP host.
    const std::int32_t id = schema::Params(db).take(schema::params::FTPHostID);
    dao::Recordset rs = db.openRecordset("tblFTPHosts");
    rs.addNew();
    rs.setField("FTPHost", dao::Value(name));
    rs.setField("HostID", dao::Value(id));
    rs.setField("SiteSplit", dao::Value(0));
    rs.setField("CGISite", dao::Value(0));
    rs.update();
    rs.close();
    t.commit();
    return {AddHostOutcome::Added, id};
}

AddHostResult AddCgiServer(dao::Database& db, std::int32_t httpId, const std::string& name)
{
    dao::Recordset http = db.openRecordset("SELECT * FROM tblFTPHosts WHERE HostID = ?", {dao::Value(httpId)});
    if (http.eof())
        return {AddHostOutcome::LostHttpHost, 0};
    // The pair is tied by this sum alone, with no column naming the partner: HTTP host 4 has CGI
    // server 5. A row already at 5 therefore means that the host has its CGI server.
    const std::int32_t id = httpId + 1;
    if (HostExists(db, id))
        return {AddHostOutcome::CgiServerExists, 0};
    // The split mark on the HTTP host and the new CGI row are committed together; a host marked as
    // split without a CGI row would break the pairing.
    dao::Transaction t(db);
    http.edit();
    http.setField("SiteSplit", dao::Value(1));
    http.update();
    http.close();
    dao::Recordset rs = db.openRecordset("tblFTPHosts");
    rs.addNew();
    rs.setField("FTPHost", dao::Value(name));
    rs.setField("HostID", dao::Value(id));
    rs.setField("SiteSplit", dao::Value(1));
    rs.setField("CGISite", dao::Value(1));
    rs.update();
    rs.close();
    t.commit();
    return {AddHostOutcome::Added, id};
}

// Success is reported as Added here too. The logon survives a rename because it is filed under the
// id, but the TLS mark and the accepted certificate are filed under the name, so the new name does
// not inherit them.
AddHostResult RenameHost(dao::Database& db, std::int32_t hostId, const std::string& name)
{
    // The test and the change in one transaction: no other writer's row
    // comes between them.
    dao::Transaction t(db);
    // The host's own row is left out of the test, so saving a name unchanged, or changed only in
    // letter case, is no duplicate.
    if (!db.openRecordset("SELECT * FROM tblFTPHosts WHERE FTPHost = ? AND HostID <> ?",
                          {dao::Value(name), dao::Value(hostId)})
             .eof())
        return {AddHostOutcome::DuplicateName, hostId};
    dao::Recordset rs = db.openRecordset("SELECT * FROM tblFTPHosts WHERE HostID = ?", {dao::Value(hostId)});
    if (rs.eof())
        return {AddHostOutcome::HostGone, hostId};
    rs.edit();
    rs.setField("FTPHost", dao::Value(name));
    rs.update();
    rs.close();
    t.commit();
    return {AddHostOutcome::Added, hostId};
}

void DeleteHost(dao::Database& db, bool cgiMode, std::int32_t htpSiteId, std::int32_t cgiSiteId)
{
    dao::Transaction t(db);
    // An id without a row is no error: an HTTP host that has no CGI server is deleted by the same
    // two calls.
    auto deleteRow = [&](std::int32_t id) {
        dao::Recordset rs = db.openRecordset("SELECT * FROM tblFTPHosts WHERE HostID = ?", {dao::Value(id)});
        if (!rs.eof())
            rs.deleteRecord();
    };
    // Deleting CGI server 5 keeps HTTP host 4 and sets its SiteSplit back to 0; deleting HTTP host
    // 4 takes row 5 with it.
    if (cgiMode) {
        deleteRow(cgiSiteId);
        SetSiteSplit(db, cgiSiteId - 1, 0);
    } else {
        deleteRow(htpSiteId);
        deleteRow(htpSiteId + 1);
    }
    t.commit();
    // The settings are no part of the transaction, so the logons go only after the commit: if the
    // deletion fails, the hosts are still there with their logons.
    if (cgiMode) {
        removeLogon(cgiSiteId);
    } else {
        removeLogon(htpSiteId);
        removeLogon(htpSiteId + 1);
    }
}

// Saving, reading and removing must agree on this name, and logons already stored are found only
// under it: host 12 gives HTTPUSER12.
std::string UserValueName(std::int32_t hostId)
{
    return "HTTPUSER" + std::to_string(hostId);
}

std::string PasswordValueName(std::int32_t hostId)
{
    return "CONFIGData" + std::to_string(hostId);
}

// The logon comes back whole or empty: if reading the password throws, the user name already read
// is dropped too.
Logon ReadLogon(std::int32_t hostId)
{
    Logon logon;
    try {
        logon.user = settings::value(LogonKey, UserValueName(hostId)).value_or("");
        logon.password = settings::secretValue(LogonKey, PasswordValueName(hostId));
    } catch (const std::exception&) {
        // An unreadable settings file: both boxes stay empty.
        return {};
    }
    return logon;
}

void SaveLogon(std::int32_t hostId, const std::string& user, const std::string& password, bool savePassword)
{
    // Id 0 stands for no host here, so nothing is filed under it.
    if (hostId == 0)
        return;
    try {
        settings::setValue(LogonKey, UserValueName(hostId), user);
        if (!password.empty() && savePassword)
            settings::setSecretValue(LogonKey, PasswordValueName(hostId), password);
    } catch (const std::exception&) {
        // A failed write is not reported.
    }
}

// The mere presence of the entry counts; the "1" that RememberTlsHost writes is not looked at. A
// read failure answers true, so that broken settings do not make a host pass for one without TLS.
bool HostUsesTls(const std::string& host)
{
    try {
        return settings::value(TlsHostsKey, text::toLower(host)).has_value();
    } catch (const std::exception&) {
        // An unreadable settings file: the logon is not made at all.
        return true;
    }
}

void RememberTlsHost(const std::string& host)
{
    try {
        settings::setValue(TlsHostsKey, text::toLower(host), "1");
    } catch (const std::exception&) {
        // A failed write is not reported: the next logon asks for TLS anyway
        // when the server offers it.
    }
}

// An empty result means that no fingerprint is known, either because none was accepted for this
// host or because the settings could not be read.
std::string TrustedCertificate(const std::string& host)
{
    try {
        return settings::value(TrustedCertificatesKey, text::toLower(host)).value_or("");
    } catch (const std::exception&) {
        // An unreadable settings file: nothing is trusted, the author is asked.
        return {};
    }
}

void TrustCertificate(const std::string& host, const std::string& sha256)
{
    try {
        settings::setValue(TrustedCertificatesKey, text::toLower(host), sha256);
    } catch (const std::exception&) {
        // A failed write is not reported: the next logon asks again.
    }
}

std::string UntrustedCertificateQuestion(const std::string& host, const ftp::Certificate& c, bool changed)
{
    std::string out = changed ? "The certificate of the FTP host " + host +
                                    " has changed since you trusted it, and this system does not trust the new one"
                              : "The certificate of the FTP host " + host + " is not trusted by this system";
    out += " (" + c.problem + ").\r\n\r\n";
    out += "Subject: " + c.subject + "\r\n";
    out += "Issuer: " + c.issuer + "\r\n";
    out += "Valid from: " + c.validFrom + "\r\n";
    out += "Valid until: " + c.validUntil + "\r\n";
    out += "SHA-256 fingerprint:\r\n" + c.sha256 + "\r\n\r\n";
    // This sentence binds the caller: the question has to be put before the user name or password
    // goes to the server.
    out += "Nothing has been sent to the host yet, neither the logon name nor the password.\r\n";
    out += "Trust this certificate for " + host + " and log on?";
    return out;
}

bool UsableHostName(const std::string& name)
{
    if (name.empty() || name.size() > 253)
        return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f || std::string_view("/@?#\\:\"'%").find(c) != std::string_view::npos)
            return false;
    }
    return true;
}

// The port is written out in this text, while LogonFailedText is given its port, so the wording
// has to follow if the upload ever connects elsewhere.
std::string UnusableHostText(const std::string& name)
{
    return "\"" + name + "\" is not a host name the upload can use.\r\n"
           "Type the server's name or address alone (files.example.com or 192.0.2.10), without \"ftp://\", "
           "a port, a folder or a logon name: the upload always connects to port 21 of the host.";
}

std::string LogonFailedText(const std::string& host, int port, long connectTimeoutSeconds, const ftp::Error& failure,
                            const ftp::Response& reply)
{
    const std::string head = "Logon Failed\r\n";
    const std::string where = host + " on port " + std::to_string(port);
    // The server's own last line, as it sent it.
    std::string said = reply.text;
    // Of "Welcome\r\nLogin incorrect" only "Login incorrect" is kept. A text that ends in CR LF
    // has nothing after the last break and stays whole, as the cut would leave it empty.
    if (const size_t cut = said.rfind("\r\n"); cut != std::string::npos && cut + 2 < said.size())
        said = said.substr(cut + 2);
    switch (failure.number()) {
    case ftp::BadLogon:
        return head + "The server at " + host + " refused the logon name or password" +
               (said.empty() ? std::string(".") : ":\r\n" + said);
    case ftp::NoConnection:
        return head + "No FTP server answered at " + where + ": the connection was refused.";
    case ftp::Timeout:
        return head + "No FTP server answered at " + where + " within " + std::to_string(connectTimeoutSeconds) +
               " seconds.";
    case ftp::UnknownHost:
        // A name typed with a scheme, port or folder can fail as an unknown host, so the author is
        // told how to type it rather than that it was not found.
        if (!UsableHostName(host))
            return head + UnusableHostText(host);
        return head + "No FTP server answered at " + where + ": the host name " + host + " was not found.";
    default:
        return head + "The connection to " + where + " broke off before the logon was through" +
               (said.empty() ? std::string(".") : ":\r\n" + said);
    }
}

}  // namespace orv::upload
