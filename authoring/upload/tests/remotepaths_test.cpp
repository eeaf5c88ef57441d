/*
 * Pins the exact text the upload's path and message helpers return, for paths that mix slashes and
 * backslashes, with plain calls and no server.
 */
#include "authoring/upload/remotepaths.h"

#include <gtest/gtest.h>

namespace orv::upload {
namespace {

TEST(UploadPaths, RelativePath)
{
    struct Row { const char* what; std::string from, to, want; };
    // What follows the last separator of the first path is no step: /a/b\c counts as the folder
    // /a/b, so reaching /a/x takes one step up, ../x.
    const Row rows[] = {
        {"sibling below the logon folder", "/data/u/cgi-bin", "/data/u/www\\cat", "www\\cat"},
        {"backslash counts as a separator", "/a/b\\c", "/a/x", "../x"},
        {"from the root", "/home/u/", "/home/u/cat", "cat"},
        {"empty target: steps alone", "/a/b/c", "", "../../../"},
        {"case counts", "/A/b", "/a/b", "../a/b"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(RelativePath(r.from, r.to), r.want);
    }
}

TEST(UploadPaths, CgiAddressAndRoots)
{
    EXPECT_EQ(CgiAddress("ftp.example.com", "/cgi"), "HTTP://www.example.com/cgi/");
    EXPECT_EQ(CgiAddress("FTP.Example.com", "/cgi"), "HTTP://www.Example.com/cgi/");
    EXPECT_EQ(CgiAddress("example.com", "/cgi-bin"), "HTTP://www.example.com/cgi-bin/");

    EXPECT_EQ(RemoteRootDirOf("/data/u"), "/data/u/");
    EXPECT_EQ(RemoteRootDirOf("/"), "/");
    EXPECT_EQ(RemoteRootDirOf("C:\\web\\"), "C:\\web\\");

    EXPECT_EQ(RemotePathOfNode("/data/u/", "/"), "/data/u/");
    EXPECT_EQ(RemotePathOfNode("/data/u/", "/\\www"), "/data/u/www");
    EXPECT_EQ(RemotePathOfNode("/data/u/", "/\\www\\cat"), "/data/u/www\\cat");

    EXPECT_EQ(FailureText("failed ", {"550 No such file.", 12003, 1}), "failed 550 No such file. 12003 1");
}

}  // namespace
}  // namespace orv::upload
