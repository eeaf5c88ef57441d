// Protected values: round trips, the key file, and everything that must read
// as "" instead of failing.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/secrets/secrets.h"
#include "platform/testsupport/tempdir.h"

using namespace orv::secrets;
using orv::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// Each test gets a folder of its own, and keyFile lies in a subfolder "cfg" that does not exist
// yet, so the first protect() has to create both. dir must stay declared before keyFile, whose
// initialiser uses it.
class SecretsTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string keyFile = (dir.path() / "cfg" / "secret.key").string();
};

// The mask 07777 keeps the set-id and sticky bits as well as the rwx bits, so a comparison with
// 0600 also fails on an extra special bit. A failed stat() gives 0. stat() follows links, so for a
// link this is the mode of its target.
unsigned modeOf(const std::string& file)
{
    struct stat st{};
    return ::stat(file.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

}  // namespace

TEST_F(SecretsTest, ValuesRoundTripAndNeverShowThePlainText)
{
    struct Row { const char* what; std::string plain; };
    // The third row is joined from pieces because a string built from one literal would stop at
    // the NUL.
    const Row rows[] = {
        {"empty", ""},
        {"password", "Sw0rdfish!"},
        {"UTF-8 and a NUL", std::string("\xC2\xA3 pound") + '\0' + "after"},
        {"long", std::string(5000, 'k')},
    };
    std::set<std::string> seen;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string stored = protect(keyFile, r.plain);
        EXPECT_TRUE(stored.starts_with("v1:")) << stored;
        EXPECT_TRUE(looksProtected(stored));
        // find() reports the empty text at position 0 in any string, so the empty row must skip
        // this check. A text of a few letters could also turn up in base64 by chance.
        if (r.plain.size() > 3) {
            EXPECT_EQ(stored.find(r.plain), std::string::npos);
        }
        EXPECT_EQ(unprotect(keyFile, stored), r.plain);
        // insert() reports false for a text already in the set, so this also catches two rows that
        // give the same stored form.
        EXPECT_TRUE(seen.insert(stored).second);
        const std::string again = protect(keyFile, r.plain);
        EXPECT_NE(again, stored) << "the nonce must be fresh";
        EXPECT_EQ(unprotect(keyFile, again), r.plain);
    }
}

TEST_F(SecretsTest, FirstUseCreatesAPrivateKeyFileWithItsFolder)
{
    ASSERT_FALSE(fs::exists(keyFile));
    protect(keyFile, "x");
    ASSERT_TRUE(fs::is_regular_file(keyFile));
    EXPECT_EQ(modeOf(keyFile), 0600u);
    // 32 bytes is the key length of crypto_secretbox; the file holds the raw key with no header or
    // line end.
    EXPECT_EQ(fs::file_size(keyFile), 32u);
    const std::string key = dir.read("cfg/secret.key");
    protect(keyFile, "y");
    EXPECT_EQ(dir.read("cfg/secret.key"), key) << "the key is made once";
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "cfg"), fs::directory_iterator()), 1);
}

TEST_F(SecretsTest, WhatCannotBeOpenedReadsAsEmpty)
{
    const std::string good = protect(keyFile, "secret");
    TempDir other;
    const std::string otherKey = (other.path() / "secret.key").string();
    // This call makes a second key file in the other folder, so the two values hold the same plain
    // text under different keys.
    const std::string foreign = protect(otherKey, "secret");
    std::string flipped = good;
    // Index 10 is the eighth base64 character after the three of "v1:". The 24-byte nonce fills
    // the first 32 characters, so the change hits the nonce; the text stays valid base64 and only
    // the authentication can reject it.
    flipped[10] = flipped[10] == 'A' ? 'B' : 'A';

    struct Row { const char* what; std::string key; std::string stored; };
    // Each row spoils one thing. "secret" seals to 24 + 16 + 6 = 46 bytes, or 64 base64
    // characters; cutting 8 leaves 42 bytes, still room for nonce and tag, so length alone does
    // not reject it. "v1:AAAA" decodes to just 3 bytes, below the minimum of 40.
    const Row rows[] = {
        {"sealed with another key", keyFile, foreign},
        {"missing key file", (other.path() / "none.key").string(), good},
        {"one character changed", keyFile, flipped},
        {"cut short", keyFile, good.substr(0, good.size() - 8)},
        {"shorter than nonce and tag", keyFile, "v1:AAAA"},
        {"prefix only", keyFile, "v1:"},
        {"not base64", keyFile, "v1:!!!!****"},
        {"trailing garbage", keyFile, good + "#"},
        {"plain text", keyFile, "secret"},
        {"other version", keyFile, "v2:" + good.substr(3)},
        {"empty", keyFile, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(unprotect(r.key, r.stored), "");
    }
}

TEST_F(SecretsTest, AKeyFileOthersCouldReadOrALinkIsNeverUsedNorReplaced)
{
    const std::string stored = protect(keyFile, "secret");
    const std::string key = dir.read("cfg/secret.key");

    ASSERT_EQ(::chmod(keyFile.c_str(), 0644), 0);
    EXPECT_EQ(unprotect(keyFile, stored), "");
    EXPECT_THROW(protect(keyFile, "x"), std::runtime_error);
    EXPECT_EQ(dir.read("cfg/secret.key"), key);
    // The mode is put back so that the link below points at a usable key and is refused for being
    // a link alone.
    ASSERT_EQ(::chmod(keyFile.c_str(), 0600), 0);

    const std::string link = (dir.path() / "cfg" / "link.key").string();
    fs::create_symlink(keyFile, link);
    EXPECT_EQ(unprotect(link, stored), "");
    EXPECT_THROW(protect(link, "x"), std::runtime_error);

    // Ten bytes instead of 32; the mode is then set to 0600 so that the length is the only thing
    // wrong. The content is read back afterwards to show that protect() did not replace it with a
    // new key.
    const std::string shortKey = dir.write("cfg/short.key", "0123456789").string();
    ::chmod(shortKey.c_str(), 0600);
    EXPECT_THROW(protect(shortKey, "x"), std::runtime_error);
    EXPECT_EQ(dir.read("cfg/short.key"), "0123456789");
}

TEST_F(SecretsTest, ProcessesCreatingTheKeyAtOnceShareOneKey)
{
    constexpr int processes = 8;
    // Used as a starting gate: nobody writes to it, and a child's read() returns only when the
    // last write end is closed. That is why each child closes its own copy of start[1] first.
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < processes; ++i) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(start[1]);
            char c;
            (void)::read(start[0], &c, 1);  // all start when the parent closes the pipe
            // A child must leave through _exit(): returning or throwing would carry on with the
            // test program in a second process and run the fixture's clean-up on the folder the
            // others still use.
            try {
                const std::string stored = protect(keyFile, "child " + std::to_string(i));
                // Memory is not shared after fork(), so the result goes back through a file. "out"
                // is separate from "cfg", whose entries are counted at the end.
                dir.write("out/" + std::to_string(i), stored);
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    ::close(start[0]);
    ::close(start[1]);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The parent opens all eight values with the one key file left on disk. A child that had
    // sealed with a key that lost the race would read as "" here.
    for (int i = 0; i < processes; ++i)
        EXPECT_EQ(unprotect(keyFile, dir.read("out/" + std::to_string(i))), "child " + std::to_string(i));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "cfg"), fs::directory_iterator()), 1);
}
