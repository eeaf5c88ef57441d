#pragma once

// A real FTP server for tests: tests/ftpserver.py (pyftpdlib) run by the
// system's Python as a child process on 127.0.0.1, a free port, a temporary
// root and one user. The constructor returns once the server accepts
// connections; the destructor stops it.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>
#include <sys/types.h>

#include "platform/testsupport/tempdir.h"

namespace orv::testing {

class FtpTestServer {
public:
    struct Setup {
        std::string user = "ann";
        std::string password = "s3cret-pw";
        std::string home;               // logon folder below the root ("data/u")
        bool reverse = false;           // list entries in reverse name order
        bool noMlsd = false;            // refuse MLSD
        bool refuseRenameOnto = false;  // refuse RNTO onto an existing name
        bool tls = false;               // offer explicit TLS, required on data connections
        std::string refuseName;         // refuse every upload ending as this name
        int readLimit = 0;              // uploads slowed to this many bytes a second
        bool refuseRename = false;      // refuse every RNTO
        long cutUploadAfter = 0;        // drop the line once when an upload has sent this many bytes
        long dropDataAfter = 0;         // close the data connection once at this many bytes, with 426
        long quota = 0;                 // the files below the root within this many bytes (452 past it)
        int refuseNameTimes = 0;        // refuseName refuses this many renames only (0: every one)
        bool stor421 = false;           // answer the first STOR with 421 and close the connection
        // Entries listed in every folder with no file behind them: "file:NAME"
        // or "dir:NAME" (NAME may be "../x", "/abs/x").
        std::vector<std::string> fakeEntries;
        int port = 0;  // listen on this port (a server stopped before had it); 0: a free one
        bool refuseList = false;  // answer 550 to every listing (MLSD, LIST, NLST)
        // Stop reading the first upload that has sent this many bytes, until
        // releaseUpload(): the client's bytes wait in the connection.
        long holdUploadAfter = 0;
    };

    // A setup changed by `change` from the defaults.
    static Setup with(const std::function<void(Setup&)>& change)
    {
        Setup setup;
        change(setup);
        return setup;
    }

    FtpTestServer();
    explicit FtpTestServer(Setup setup);
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    int port() const { return port_; }
    const Setup& setup() const { return setup_; }
    // The server's root on disk.
    std::filesystem::path root() const { return root_.path(); }
    // Every command received, one per line ("plain USER ann", "secure PASS ***").
    std::string log() const;
    // How often a text occurs in the log (" STOR " counts the uploads).
    std::size_t logCount(std::string_view what) const;
    // The test authority that signed the server's certificate (tls only).
    std::string caFile() const;
    // True once an upload is held (Setup::holdUploadAfter); releaseUpload()
    // lets it go on.
    bool uploadHeld() const { return logCount("HELD") > 0; }
    void releaseUpload();
    // Stops the server now (the destructor does nothing more).
    void stop();

private:
    Setup setup_;
    TempDir root_;
    TempDir work_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace orv::testing
