/*
 * Checks the path rules of the attachment code: which kind a file name has, whether a path lies
 * inside the DownLoad directory, and which stored names are turned away. The kind test works on
 * strings alone, while the Containment tests that ask about location first create directories, and
 * in one case a link, through the fixture.
 */
#include <gtest/gtest.h>

#include "authoring/attachments/attachments.h"
#include "authoring/attachments/tests/fixture.h"
#include "platform/paths/paths.h"

namespace orv::attachments::testing {
namespace {

TEST(DocKind, FromTheLastComponentsExtension)
{
    // Points in folder names must not count: "my.htm\readme" has no extension of its own and is
    // Other, although ".htm" occurs in the path.
    struct Row { const char* what; const char* name; DocKind want; };
    const Row rows[] = {
        {"htm", "x.htm", DocKind::Page},
        {"HTML in capitals", "x.HTML", DocKind::Page},
        {"wav", "x.wav", DocKind::Sound},
        {"jpg", "x.jpg", DocKind::Other},
        {"two dots", "a.b.htm", DocKind::Page},
        {"dotted folder, forward slash", "old.pages/x.htm", DocKind::Page},
        {"wav below a dotted folder", "my.docs\\tune.WAV", DocKind::Sound},
        {"dotted folder, no extension", "my.htm\\readme", DocKind::Other},
        {"no extension", "readme", DocKind::Other},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(docKindOf(r.name), r.want);
    }
}

using Containment = AttachmentTest;

TEST_F(Containment, InsideDownLoadByComponentsAndCaseAside)
{
    EXPECT_EQ(downloadDirectory(), DownLoad);
    paths::createDirectories("C:\\Cat\\DownLoad\\sub");
    // Shares its first letters with DownLoad, so a plain prefix comparison would take it for
    // inside.
    paths::createDirectories("C:\\Cat\\DownLoadX");
    struct Row { const char* what; const char* path; std::optional<std::string> want; };
    // Letter case is ignored when comparing, yet the result keeps the spelling asked about: the
    // directory was made as "sub", the answer is "SUB\f.zip".
    const Row rows[] = {
        {"file directly inside", "C:\\Cat\\DownLoad\\f.zip", "f.zip"},
        {"sub-directory", "C:\\Cat\\DownLoad\\sub\\f.zip", "sub\\f.zip"},
        {"other letter case, forward slashes", "c:/cat/download/SUB/f.zip", "SUB\\f.zip"},
        {"sibling that only begins with the name", "C:\\Cat\\DownLoadX\\f.zip", std::nullopt},
        {"leaves through ..", "C:\\Cat\\DownLoad\\..\\f.zip", std::nullopt},
        {"the folder itself", "C:\\Cat\\DownLoad", std::nullopt},
        {"elsewhere", "C:\\other\\f.zip", std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(relativeInside(DownLoad, r.path), r.want);
    }
}

TEST_F(Containment, ALinkInsideThatLeadsOutIsOutside)
{
    paths::createDirectories("C:\\Cat\\DownLoad");
    paths::createDirectories("C:\\elsewhere");
    // By its spelling the path below lies inside DownLoad; only following the link shows that it
    // ends in C:\elsewhere.
    std::filesystem::create_directory_symlink(native("C:\\elsewhere"), native("C:\\Cat\\DownLoad\\out"));
    EXPECT_EQ(relativeInside(DownLoad, "C:\\Cat\\DownLoad\\out\\f.zip"), std::nullopt);
}

TEST_F(Containment, StoredNamesThatLeaveTheFolderAreRefused)
{
    // A folder part alone is no reason to refuse a name.
    EXPECT_NO_THROW(storedFilePath(DownLoad, "sub\\f.zip"));
    EXPECT_THROW(storedFilePath(DownLoad, "..\\cat.mdb"), paths::PathError);
    EXPECT_THROW(storedFilePath(DownLoad, "C:\\x"), paths::PathError);
}

}  // namespace
}  // namespace orv::attachments::testing
