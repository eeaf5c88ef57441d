/*
 * Checks the parts of the client that work on text alone and need no server: turning one line of a
 * directory listing into an entry, and joining a path to the current directory. Both tests walk a
 * table of inputs with expected results, and the trace names the row that failed.
 */
#include "platform/ftp/ftpsession.h"

#include <gtest/gtest.h>

using namespace orv::ftp;

TEST(FtpListing, Lines)
{
    struct Row {
        const char* what;
        bool mlsd;
        std::string line;
        // False for lines that must yield no entry, such as a total or the folder itself; the
        // fields after it are then not compared.
        bool entry;
        std::string name;
        int attributes;
        std::int64_t size;
    };
    // A directory is read-only when its mode lacks the owner's write bit, as in 0555, or its perm
    // lacks c. A size that is not given counts as 0. Double spaces inside a name stay, and a link
    // loses its arrow and target.
    const Row rows[] = {
        {"mlsd dir", true, "type=dir;size=4096;perm=elcmp;unix.mode=0o755; a b", true, "a b", Directory, 4096},
        {"mlsd dir, owner may not write", true, "type=dir;unix.mode=0555; ro", true, "ro", Directory | ReadOnly, 0},
        {"mlsd dir, perm without c", true, "type=dir;perm=el; ro", true, "ro", Directory | ReadOnly, 0},
        {"mlsd file", true, "size=12;type=file;perm=radfw; F.txt", true, "F.txt", Normal, 12},
        {"mlsd read-only file", true, "size=3;type=file;unix.mode=0444; x", true, "x", Normal | ReadOnly, 3},
        {"mlsd cdir", true, "type=cdir;perm=el; /data/u", false, "", 0, 0},
        {"mlsd pdir", true, "type=pdir; ..", false, "", 0, 0},
        {"mlsd dot", true, "type=dir; .", false, "", 0, 0},
        {"unix dir", false, "drwxr-xr-x   2 ann  users     4096 Jan 01 12:00 my  dir", true, "my  dir", Directory, 4096},
        {"unix dir, owner may not write", false, "dr-xr-xr-x 2 ann users 4096 Jan 01  2024 ro", true, "ro", Directory | ReadOnly, 4096},
        {"unix file", false, "-rw-r--r-- 1 ann users 1234 Feb 03 10:11 f.jpg", true, "f.jpg", Normal, 1234},
        {"unix link", false, "lrwxrwxrwx 1 ann users 4 Feb 03 10:11 l -> f.jpg", true, "l", Normal, 4},
        {"unix dot dot", false, "drwxr-xr-x 2 ann users 4096 Jan 01 12:00 ..", false, "", 0, 0},
        {"unix total", false, "total 12", false, "", 0, 0},
        {"dos dir", false, "01-02-24  10:11AM       <DIR>          Some Dir", true, "Some Dir", Directory, 0},
        {"dos file", false, "01-02-24  10:11AM                 5678 a.htm", true, "a.htm", Normal, 5678},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const auto e = r.mlsd ? parseMlsdLine(r.line) : parseListLine(r.line);
        // Ends the test on a mismatch, because e is read below when an entry is expected.
        ASSERT_EQ(e.has_value(), r.entry);
        if (!e)
            continue;
        EXPECT_EQ(e->name, r.name);
        EXPECT_EQ(e->attributes, r.attributes);
        EXPECT_EQ(e->size, r.size);
        EXPECT_EQ(e->isTreeDirectory(), r.attributes == Directory);
    }
}

TEST(FtpListing, ServerPaths)
{
    struct Row { const char* what; std::string base, path, want; };
    // A leading slash or backslash replaces the base. A slash at the end is dropped except for the
    // root, and .. takes off the last folder, so /data/u becomes /data.
    const Row rows[] = {
        {"relative", "/data/u", "b", "/data/u/b"},
        {"backslashes", "/data/u/", "www\\cat", "/data/u/www/cat"},
        {"absolute kept", "/data/u", "/x/y/", "/x/y"},
        {"absolute with backslash", "/data/u", "\\x\\y", "/x/y"},
        {"root", "/", "", "/"},
        {"up", "/data/u", "..", "/data"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(serverPath(r.base, r.path), r.want);
    }
}
