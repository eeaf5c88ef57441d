#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/testsupport/tempdir.h"
#include "shared/publishrecord/publishrecord.h"

namespace pr = orv::publishrecord;

namespace {

// A folder of two files recorded; the record reads back whole, lists each
// file in any letter case and names the record it replaced.
TEST(PublishRecord, FolderRecordedReadsBackAndNamesThePreviousOne)
{
    orv::testing::TempDir dir;
    dir.write("Searches/Ranges/TopRanges.htm", "top");
    dir.write("Searches/Products/P1.htm", "items");
    const pr::Record first = pr::WriteFolderRecord(dir.path() / "Searches", {});
    const pr::FolderRecord read = pr::ReadFolderRecord(dir.path() / "Searches");
    ASSERT_EQ(read.state, pr::FolderRecord::State::Whole);
    EXPECT_EQ(read.record.id, first.id);
    EXPECT_EQ(read.record.previous, "");
    ASSERT_EQ(read.record.fileCount(), 2u) << "the record does not list itself";
    const std::optional<pr::Entry> page = read.record.find("products\\p1.htm");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->size, 5u);
    EXPECT_EQ(page->digest, pr::DigestOf("items"));

    // The same files again: the same record, byte for byte.
    const std::string bytes = dir.read("Searches/publish.rec");
    EXPECT_EQ(pr::WriteFolderRecord(dir.path() / "Searches", dir.path() / "Searches").id, first.id);
    EXPECT_EQ(dir.read("Searches/publish.rec"), bytes);

    dir.write("Searches/Products/P1.htm", "items2");
    const pr::Record second = pr::WriteFolderRecord(dir.path() / "Searches", dir.path() / "Searches", first.id);
    EXPECT_NE(second.id, first.id);
    EXPECT_EQ(second.previous, first.id);
    EXPECT_EQ(pr::ReadFolderRecord(dir.path() / "Searches").record.lists, first.id);
    EXPECT_EQ(pr::ReadFolderRecord(dir.path() / "Empty").state, pr::FolderRecord::State::None);
}

// A record cut anywhere is refused whole; one read finds each of its files
// by a search over its lines; a byte changed in a line leaves that file
// unlisted.
TEST(PublishRecord, CutRecordIsRefusedAndEachFileIsFound)
{
    pr::Record r;
    r.id = pr::NewId();
    r.madeNs = 1;
    for (int i = 0; i < 40; ++i)
        r.files.push_back({"Products/P" + std::to_string(100 + i) + ".htm", std::uint64_t(i), pr::DigestOf("x")});
    const std::string bytes = pr::Serialise(r);
    const std::optional<pr::Record> read = pr::Parse(bytes);
    ASSERT_TRUE(read);
    for (const pr::Entry& e : r.files) {
        const std::optional<pr::Entry> found = read->find(e.path);
        ASSERT_TRUE(found) << e.path;
        EXPECT_EQ(*found, e);
    }
    EXPECT_FALSE(read->find("Products/P99.htm"));
    EXPECT_FALSE(read->find("Products/P999.htm"));
    EXPECT_EQ(read->entries(), r.files);
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(pr::Parse(bytes.substr(0, n))) << "cut to " << n;
    std::string changed = bytes;
    changed[changed.find("P120.htm") + 3] = '9';
    ASSERT_TRUE(pr::Parse(changed));
    EXPECT_FALSE(pr::Parse(changed)->find("Products/P120.htm"));
}

// A record of a large folder (above 64 KiB) is searched in its file: each
// file found, one it does not list not; cut short it is refused.
TEST(PublishRecord, LargeRecordIsSearchedInItsFile)
{
    orv::testing::TempDir dir;
    std::vector<std::string> names;
    for (int i = 0; i < 800; ++i) {
        names.push_back("Products/P" + std::to_string(i) + ".htm");
        dir.write("Searches/" + names.back(), std::to_string(i));
    }
    pr::WriteFolderRecord(dir.path() / "Searches", {});
    const std::filesystem::path file = dir.path() / "Searches" / std::string(pr::RecordName);
    ASSERT_GT(std::filesystem::file_size(file), 64u * 1024);
    const pr::FolderRecord read = pr::ReadFolderRecord(dir.path() / "Searches");
    ASSERT_EQ(read.state, pr::FolderRecord::State::Whole);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::optional<pr::Entry> e = read.record.find(names[i]);
        ASSERT_TRUE(e) << names[i];
        EXPECT_EQ(e->digest, pr::DigestOf(std::to_string(i))) << names[i];
    }
    EXPECT_FALSE(read.record.find("Products/P800.htm"));
    EXPECT_FALSE(read.record.find("Products/A.htm"));
    EXPECT_FALSE(read.record.find("Products/Z.htm"));
    EXPECT_EQ(read.record.fileCount(), names.size());
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - 3);
    EXPECT_EQ(pr::ReadFolderRecord(dir.path() / "Searches").state, pr::FolderRecord::State::Damaged);
}

// The head read alone: the publish's lines of a whole record, or of one
// cut after them (its files unread), in any letter case of its name; cut
// inside them it is Damaged, as the whole read is; no record, None.
TEST(PublishRecord, HeadAloneNamesThePublish)
{
    using State = pr::FolderRecord::State;
    orv::testing::TempDir dir;
    dir.write("FlatFileDb/a.tbl", "a");
    const pr::Record written = pr::WriteFolderRecord(dir.path() / "FlatFileDb", {}, pr::NewId());
    const std::filesystem::path file = dir.path() / "FlatFileDb" / std::string(pr::RecordName);
    const std::string bytes = dir.read("FlatFileDb/publish.rec");
    const std::size_t headEnd = bytes.find("\nfile ") + 1;
    const struct {
        const char* name;
        std::string bytes;
        State head, whole;
    } rows[] = {
        {"whole", bytes, State::Whole, State::Whole},
        {"cut after its head", bytes.substr(0, headEnd), State::Whole, State::Damaged},
        {"cut inside its head", bytes.substr(0, headEnd - 5), State::Damaged, State::Damaged},
        {"emptied", "", State::Damaged, State::Damaged},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        dir.write("FlatFileDb/publish.rec", r.bytes);
        const pr::FolderRecord head = pr::ReadFolderRecordHead(dir.path() / "FlatFileDb");
        EXPECT_EQ(head.state, r.head);
        EXPECT_EQ(head.path, file.string());
        EXPECT_EQ(pr::ReadFolderRecord(dir.path() / "FlatFileDb").state, r.whole);
        if (r.head == State::Whole) {
            EXPECT_EQ(head.record.id, written.id);
            EXPECT_EQ(head.record.lists, written.lists);
            EXPECT_EQ(head.record.madeNs, written.madeNs);
            EXPECT_EQ(head.record.fileCount(), 0u) << "its files are not read";
        }
    }
    dir.write("FlatFileDb/publish.rec", bytes);
    std::filesystem::rename(file, dir.path() / "FlatFileDb" / "PUBLISH.REC");
    EXPECT_EQ(pr::ReadFolderRecordHead(dir.path() / "FlatFileDb").state, State::Whole) << "found in upper case";
    std::filesystem::remove(dir.path() / "FlatFileDb" / "PUBLISH.REC");
    EXPECT_EQ(pr::ReadFolderRecordHead(dir.path() / "FlatFileDb").state, State::None);
}

// A file checked against its entry: the same bytes pass; other bytes are
// another publish's when older than the record, changed since when newer;
// a file the record does not list is another publish's.
TEST(PublishRecord, FileFaultTellsTheCause)
{
    pr::Record r;
    r.madeNs = 1000;
    r.files = {{"Products/P1.htm", 3, pr::DigestOf("abc")}};
    const auto digestOf = [](std::string_view bytes) { return [bytes] { return std::optional(pr::DigestOf(bytes)); }; };
    EXPECT_EQ(pr::FileFault(r, "products/p1.htm", 3, 900, digestOf("abc")), "");
    EXPECT_EQ(pr::FileFault(r, "Products/P1.htm", 3, 900, digestOf("abd")), pr::OtherPublish);
    EXPECT_EQ(pr::FileFault(r, "Products/P1.htm", 4, 900, digestOf("abcd")),
              "of another publish (not the file this catalogue was published with) (4 bytes where the publish wrote 3)");
    EXPECT_EQ(pr::FileFault(r, "Products/P1.htm", 3, 1001, digestOf("abd")), pr::ChangedSince);
    EXPECT_EQ(pr::FileFault(r, "Products/P2.htm", 3, 900, digestOf("abc")), pr::NotPublished);
}

// The digest of an open file, kept for its identity: the file changed in
// place (same size) gives the new digest.
TEST(PublishRecord, DigestOfAFileFollowsItsChanges)
{
    orv::testing::TempDir dir;
    const auto file = dir.write("t.tbl", "abcd");
    const auto digestNow = [&] {
        const int fd = ::open(file.c_str(), O_RDONLY);
        const auto d = pr::DigestOfFile(fd);
        ::close(fd);
        return d;
    };
    EXPECT_EQ(digestNow(), pr::DigestOf("abcd"));
    EXPECT_EQ(digestNow(), pr::DigestOf("abcd"));
    dir.write("t.tbl", "abce");
    EXPECT_EQ(digestNow(), pr::DigestOf("abce"));
}

// A file its writer handed over keeps the digest it was written with only
// while it is as written: one changed since (in place, under another time;
// replaced by another file) is read, so every digest in the record is of
// the bytes the file holds. A link below the folder refuses the record and
// leaves the one before in place.
TEST(PublishRecord, WrittenFilesAreReadOnlyWhenChangedAndLinksAreRefused)
{
    orv::testing::TempDir dir;
    pr::WrittenFiles written;
    for (const char* name : {"Products/P1.htm", "Products/P2.htm", "Products/P3.htm", "Products/P4.htm"}) {
        const auto file = dir.write(std::string("Searches/") + name, "abcd");
        struct ::stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        written.add("abcd", st);
    }
    const auto products = dir.path() / "Searches" / "Products";
    {
        const int fd = ::open((products / "P2.htm").c_str(), O_WRONLY);
        ASSERT_EQ(::pwrite(fd, "wxyz", 4, 0), 4);
        const struct ::timespec times[2] = {{0, UTIME_OMIT}, {1, 0}};
        ASSERT_EQ(::futimens(fd, times), 0);
        ::close(fd);
    }
    dir.write("Searches/P3.new", "qrst");
    std::filesystem::rename(dir.path() / "Searches" / "P3.new", products / "P3.htm");
    std::filesystem::remove(products / "P4.htm");
    dir.write("Searches/Products/P5.htm", "other");
    const pr::Record record = pr::WriteFolderRecord(dir.path() / "Searches", {}, {}, std::move(written));

    const pr::FolderRecord read = pr::ReadFolderRecord(dir.path() / "Searches");
    ASSERT_EQ(read.state, pr::FolderRecord::State::Whole);
    const std::map<std::string, std::string> holds{
        {"Products/P1.htm", "abcd"}, {"Products/P2.htm", "wxyz"}, {"Products/P3.htm", "qrst"}, {"Products/P5.htm", "other"}};
    EXPECT_EQ(read.record.fileCount(), holds.size());
    for (const auto& [name, bytes] : holds) {
        const std::optional<pr::Entry> e = read.record.find(name);
        ASSERT_TRUE(e) << name;
        EXPECT_EQ(e->digest, pr::DigestOf(bytes)) << name;
    }

    const auto outside = dir.write("outside.htm", "outside");
    for (const auto& [at, to] : {std::pair{products / "L.htm", outside}, std::pair{dir.path() / "Searches" / "Linked", dir.path()}}) {
        SCOPED_TRACE(at.string());
        std::filesystem::create_symlink(to, at);
        try {
            pr::WriteFolderRecord(dir.path() / "Searches", dir.path() / "Searches");
            ADD_FAILURE() << "a record written beside a link";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(at.filename().string()), std::string::npos) << e.what();
        }
        EXPECT_EQ(pr::ReadFolderRecord(dir.path() / "Searches").record.id, record.id);
        std::filesystem::remove(at);
    }
}

// The search database against the list pages it was built beside.
TEST(PublishRecord, SearchDatabaseBelongsToItsListPages)
{
    using State = pr::FolderRecord::State;
    const auto folder = [](State s, std::string id, std::string previous = {}, std::string lists = {}) {
        pr::FolderRecord f;
        f.state = s;
        f.record.id = std::move(id);
        f.record.previous = std::move(previous);
        f.record.lists = std::move(lists);
        return f;
    };
    const std::string other = "/cd/FlatFileDb: of another publish than the list pages (/cd/Searches)";
    const std::string before = std::string("/cd/FlatFileDb: ") + std::string(pr::BuiltBeforeLists);
    const struct {
        pr::FolderRecord search, lists;
        std::string fault;
    } rows[] = {
        {folder(State::Whole, "s1", "", "l1"), folder(State::Whole, "l1"), ""},
        {folder(State::None, ""), folder(State::None, ""), ""},
        {folder(State::Whole, "s1", "", "l1"), folder(State::Whole, "l2", "l1"), before},
        {folder(State::Whole, "s1", "", "l0"), folder(State::Whole, "l2", "l1"), other},
        {folder(State::Whole, "s1", "", "l1"), folder(State::None, ""), other},
        {folder(State::None, ""), folder(State::Whole, "l1"), other},
        {folder(State::Damaged, ""), folder(State::Whole, "l1"), ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(pr::CompanionFault(r.search, r.lists, "/cd/FlatFileDb", "/cd/Searches"), r.fault);
}

}  // namespace
