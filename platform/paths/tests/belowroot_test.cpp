/*
 * Runs resolveBelowRoot against a small catalogue tree in a temporary folder and compares its
 * answers with native paths. One table holds names that must be found, the other names that must
 * give std::nullopt. The tree and its links are built afresh for each test, so no test depends on
 * what another left on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/paths/paths.h"
#include "platform/testsupport/tempdir.h"

namespace paths = orv::paths;
namespace fs = std::filesystem;

namespace {

// A catalogue root as a release leaves it: names in mixed case, a link that
// stays inside, one that leads out, and a folder beside the root whose name
// extends the root's.
class BelowRoot : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The files come first, since the links further down need the folder cat to exist.
        dir.write("cat/Contacts.htm", "x");
        dir.write("cat/FlatFileDb/tblSearchLamps.tbl", "x");
        dir.write("cat/Searches/Ranges/TopRanges.htm", "x");
        dir.write("cat/lamps/small/00_1.jpg", "x");
        dir.write("catalogue/secret.htm", "x");
        dir.write("outside/secret.htm", "x");
        // A relative link target counts from the folder that holds the link, so "lamps" means
        // cat/lamps and "../outside" the folder beside cat.
        fs::create_directory_symlink("lamps", dir.path() / "cat/lampsLink");
        fs::create_directory_symlink("../outside", dir.path() / "cat/out");
        root = (dir.path() / "cat").string() + "/";
    }
    // Only joins text: the argument must already have the spelling expected on disk.
    std::string native(const std::string& relative) const { return (dir.path() / relative).string(); }

    orv::testing::TempDir dir;
    std::string root;
};

TEST_F(BelowRoot, FindsNamesInAnyCaseAndEitherSeparator)
{
    struct Row {
        const char* what;
        const char* relative;
        const char* found;  // below the temporary folder
    };
    // Results are compared as text, so existing parts must come back in their disk spelling, and a
    // link keeps its own name instead of being replaced by its target.
    const Row rows[] = {
        {"exact spelling", "Contacts.htm", "cat/Contacts.htm"},
        {"other case", "contacts.htm", "cat/Contacts.htm"},
        {"folders in other case, forward slashes", "searches/ranges/topranges.htm", "cat/Searches/Ranges/TopRanges.htm"},
        {"backslashes", "SEARCHES\\Ranges\\toprANGES.htm", "cat/Searches/Ranges/TopRanges.htm"},
        {"doubled separator and dot", "lamps//./small/00_1.jpg", "cat/lamps/small/00_1.jpg"},
        {"a link that stays inside", "lampsLink/small/00_1.jpg", "cat/lampsLink/small/00_1.jpg"},
        {"missing part keeps its spelling", "flatfiledb/New.tbl", "cat/FlatFileDb/New.tbl"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(paths::resolveBelowRoot(root, r.relative), native(r.found));
    }
    // The root without its trailing separator works the same.
    EXPECT_EQ(paths::resolveBelowRoot(native("cat"), "CONTACTS.HTM"), native("cat/Contacts.htm"));
}

TEST_F(BelowRoot, RefusesNamesThatLeaveTheRoot)
{
    // "lamps/.." does not leave the root but names the root itself, which is refused just like "."
    // and "/". "out" is refused even without a name below it, because the link's target lies
    // outside.
    const char* refused[] = {
        "",
        ".",
        "/",
        "..\\outside\\secret.htm",
        "../../etc/passwd",
        "lamps/../../outside/secret.htm",
        "lamps/..",
        "/etc/passwd",
        "\\etc\\passwd",
        "C:\\Windows\\win.ini",
        "c:secret.htm",
        "out/secret.htm",
        "out",
    };
    for (const char* relative : refused)
        EXPECT_EQ(paths::resolveBelowRoot(root, relative), std::nullopt) << relative;
    // The length is given because a string built from the bare literal would end at the NUL and
    // hold just "a".
    EXPECT_EQ(paths::resolveBelowRoot(root, std::string("a\0b", 3)), std::nullopt);
    // The root has to be absolute and has to exist; otherwise there is no answer, even for a plain
    // name.
    EXPECT_EQ(paths::resolveBelowRoot("relative/root", "Contacts.htm"), std::nullopt);
    EXPECT_EQ(paths::resolveBelowRoot(native("missing"), "Contacts.htm"), std::nullopt);
}

}  // namespace
