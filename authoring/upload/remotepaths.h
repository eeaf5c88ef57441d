#pragma once

// The upload window's rules for server paths and the web page's directory
// parameters. Plain text rules; nothing here talks to a server.
//
// Server paths of the remote tree keep the stored form: the logon directory
// (ending in "/") followed by the node's names below the root joined by
// "\". The FTP layer sends "\" as "/".

#include <string>
#include <string_view>

#include "platform/ftp/ftpsession.h"

namespace orv::upload {

// The logon directory as the window keeps it: "/" appended unless the text
// already ends in "/" or "\".
std::string RemoteRootDirOf(std::string_view pwd);

// The server path of a tree node's full path (texts from the root "/"
// down, joined by "\"): the root gives RemoteRootDir, any other node
// RemoteRootDir followed by the full path without its first two characters.
std::string RemotePathOfNode(std::string_view RemoteRootDir, std::string_view FullPath);

// The relative path from FromDir to ToDir: "../" for every separator in
// what follows their common part (up to its last "/", "\" or ":"), then the
// rest of ToDir.
std::string RelativePath(std::string_view FromDir, std::string_view ToDir);

// The CGI address of the web page: "HTTP://www" + the host without its
// first three characters when it begins with "ftp." (any case), otherwise
// "HTTP://www." + the host; then the CGI directory and "/".
std::string CgiAddress(std::string_view host, std::string_view cgiDir);

// The message of a refused FTP command: the command's text, the server's
// last reply, a blank, the error number, a blank and the reply flag.
std::string FailureText(std::string_view commandText, const ftp::Response& response);
// The line a failure's box adds when the new file could not be put in place
// and the old one could not be put back either: the page is missing on the
// server, and its old version lies at `aside` (a server path).
std::string MissingFileText(std::string_view aside);

}  // namespace orv::upload
