/*
 * Builds the upload window's server paths, web address and failure messages from the arguments
 * alone, with no shared state. RemotePathOfNode adds no separator, so it relies on the one
 * RemoteRootDirOf leaves at the end.
 */
#include "authoring/upload/remotepaths.h"

namespace orv::upload {

std::string RemoteRootDirOf(std::string_view pwd)
{
    std::string out(pwd);
    // Tested for empty first, as back() on an empty string is undefined; an empty pwd gives "/".
    if (out.empty() || (out.back() != '/' && out.back() != '\\'))
        out += '/';
    return out;
}

std::string RemotePathOfNode(std::string_view RemoteRootDir, std::string_view FullPath)
{
    // substr(2) would throw on the one-character root "/"; "/\Pub" under "/home/" gives
    // "/home/Pub".
    if (FullPath.size() < 2)
        return std::string(RemoteRootDir);
    return std::string(RemoteRootDir) + std::string(FullPath.substr(2));
}

std::string RelativePath(std::string_view FromDir, std::string_view ToDir)
{
    const size_t n = std::min(FromDir.size(), ToDir.size());
    size_t common = 0;  // characters up to and including the last separator
    // Stopping at a separator keeps half-matched names out: "C:\Cat\ab\" to "C:\Cat\ac\" has
    // common 7 and gives "../ac\".
    for (size_t i = 0; i < n && FromDir[i] == ToDir[i]; ++i) {
        const char c = FromDir[i];
        if (c == '/' || c == '\\' || c == ':')
            common = i + 1;
    }
    std::string out;
    for (char c : FromDir.substr(common))
        if (c == '/' || c == '\\')
            out += "../";
    out += ToDir.substr(common);
    return out;
}

std::string CgiAddress(std::string_view host, std::string_view cgiDir)
{
    std::string head(host.substr(0, 4));
    for (char& c : head)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    if (head == "ftp.")
        return "HTTP://www" + std::string(host.substr(3)) + std::string(cgiDir) + "/";
    return "HTTP://www." + std::string(host) + std::string(cgiDir) + "/";
}

std::string FailureText(std::string_view commandText, const ftp::Response& response)
{
    return std::string(commandText) + response.text + " " + std::to_string(response.number) + " " +
           std::to_string(response.result);
}

std::string MissingFileText(std::string_view aside)
{
    return "\r\nThe file is missing on the server; its previous version is " + std::string(aside);
}

}  // namespace orv::upload
