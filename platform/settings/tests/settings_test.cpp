/*
 * Exercises the settings functions against the real file that settingsFilePath() names, from name
 * matching and escaping to parallel writers and sealed passwords. The tests share that file, so
 * the fixture clears the groups they use before each one, and tests that write elsewhere remove
 * their own values. Several checks read the raw bytes of the file, because a look-up through the
 * interface could not show whether a password stands there in the clear.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/secrets/secrets.h"
#include "platform/settings/inifile.h"
#include "platform/settings/settings.h"
#include "platform/testsupport/tempdir.h"

using namespace orv::settings;

class SettingsTest : public ::testing::Test {
protected:
    // Clears before a test rather than after it, so values left by an aborted run do no harm.
    // TvkSystem and "Tester" are not covered; the tests that use them clean up themselves.
    void SetUp() override { removeKey("TvkDataEntry"); removeKey("Test"); }
};

TEST_F(SettingsTest, NamesIgnoreCaseAndKeepTheirSpelling)
{
    setValue("TvkDataEntry", "dbDrive", "C");
    EXPECT_EQ(value("tvkdataentry", "DBDRIVE"), "C");
    setValue("TVKDATAENTRY", "DbDrive", "D");
    // The second write used another spelling of both group and name, yet there is one entry and it
    // keeps the first spelling.
    EXPECT_EQ(valueNames("TvkDataEntry"), std::vector<std::string>{"dbDrive"});
    EXPECT_EQ(value("TvkDataEntry", "dbdrive"), "D");
}

TEST_F(SettingsTest, AnyValueRoundTrips)
{
    const std::string long300(300, 'x');
    std::string tricky = "a=b\\c\r\nd[e]f ";
    // The NUL is appended as a character because a literal added to the string would end at it.
    tricky += '\0';
    tricky += " \xC2\xA3 ";
    setValue("Test\\Sub", "Long", long300);
    setValue("Test\\Sub", "Tricky", tricky);
    setValue("Test\\Sub", "Empty", "");
    EXPECT_EQ(value("Test\\Sub", "Long"), long300);
    EXPECT_EQ(value("Test\\Sub", "Tricky"), tricky);
    // An empty value is present and differs from a missing one, which gives no value at all.
    EXPECT_EQ(value("Test\\Sub", "Empty"), "");
    EXPECT_FALSE(value("Test\\Sub", "Missing"));
    EXPECT_EQ(valueOr("Test\\Sub", "Missing", "dflt"), "dflt");
}

// Names that an INI reader would take for comments, and the lines of files
// written before they were escaped.
TEST_F(SettingsTest, NamesThatLookLikeCommentsSurviveLaterWrites)
{
    // Covers a comment character at the start, alone, after a backslash, in the middle and after a
    // space, and a name shaped like a group header. Only the leading ones need an escape of their
    // own.
    const std::vector<std::string> names = {";semi", "#hash", ";", "#", "\\;", "a;b#c", " ;blank first", "[x]"};
    for (const std::string& name : names)
        setValue("Test", name, name + " value");
    setValue("Test", "later", "1");  // a write rewrites the whole file
    std::vector<std::string> all = names;
    all.push_back("later");
    // Compares order as well as spelling: the names come back in the order they were first
    // written.
    EXPECT_EQ(valueNames("Test"), all);
    for (const std::string& name : names)
        EXPECT_EQ(value("Test", name), name + " value") << name;
    // Neither the name without its first character nor the name with the escape still in it may
    // exist. The first would mean a lost character, the second an escape that was not undone on
    // reading.
    EXPECT_EQ(value("Test", "semi"), std::nullopt);
    EXPECT_EQ(value("Test", "\\;semi"), std::nullopt);

    // A value that begins with a comment character is no comment either.
    setValue("Test", "v", ";#not a comment");
    EXPECT_EQ(value("Test", "v"), ";#not a comment");

    // "Name\e1" is read as "Name=1" and the doubled backslash in the value as one. The two comment
    // lines add no entries, which leaves the two counted below.
    const IniFile old = IniFile::parse("[G]\n; a comment\n# another\nName\\e1=a\\\\b\nPlain=x\n");
    EXPECT_EQ(old.value("G", "Name=1"), "a\\b");
    EXPECT_EQ(old.value("G", "Plain"), "x");
    ASSERT_NE(old.findGroup("G"), nullptr);
    EXPECT_EQ(old.findGroup("G")->entries.size(), 2u);
}

TEST_F(SettingsTest, RemovingAKeyRemovesItsSubKeys)
{
    setValue("Test", "a", "1");
    setValue("Test\\Child", "b", "2");
    // Shares its first letters with "Test" but is no sub-key, as no backslash follows them. It has
    // to survive the removal, which is also asked for in another case.
    setValue("Tester", "c", "3");
    removeKey("test");
    EXPECT_FALSE(keyExists("Test"));
    EXPECT_FALSE(keyExists("Test\\Child"));
    EXPECT_TRUE(keyExists("Tester"));
    removeKey("Tester");
}

TEST_F(SettingsTest, ConcurrentWritersLoseNothing)
{
    constexpr int writers = 4;
    constexpr int each = 25;
    for (int w = 0; w < writers; ++w) {
        // Processes rather than threads, so the lock file is what keeps the writers apart. Each
        // child ends with _exit() so that it does not go on to run the remaining tests.
        if (fork() == 0) {
            for (int i = 0; i < each; ++i)
                setValue("Test", "w" + std::to_string(w) + "_" + std::to_string(i), std::to_string(i));
            _exit(0);
        }
    }
    for (int w = 0; w < writers; ++w) {
        int status = 0;
        wait(&status);
    }
    // Every name is different, so the file must hold 4 * 25 = 100 entries. Two writers that loaded
    // the same text and stored one after the other would leave fewer.
    EXPECT_EQ(valueNames("Test").size(), static_cast<std::size_t>(writers * each));
}

namespace {

std::string settingsFileBytes()
{
    std::ifstream in(settingsFilePath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST_F(SettingsTest, SecretValuesAreStoredProtected)
{
    setSecretValue("Test", "HTTPUSER1", "up-load secret");
    // value() returns the stored text as it is, so the sealed form can be seen here; secretValue()
    // is what opens it.
    const auto stored = value("Test", "HTTPUSER1");
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->starts_with("v1:")) << *stored;
    EXPECT_EQ(settingsFileBytes().find("up-load secret"), std::string::npos);
    EXPECT_EQ(secretValue("test", "httpuser1"), "up-load secret");

    const std::filesystem::path key = secretKeyFile();
    EXPECT_EQ(key.parent_path(), std::filesystem::path(settingsFilePath()).parent_path());
    EXPECT_EQ(std::filesystem::status(key).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(settingsFileBytes().find(key.filename().string()), std::string::npos);

    // A value stored in the clear is not handed out as a secret: it lacks the protected form and
    // reads as "", the same as a missing one.
    setValue("Test", "Plain", "not sealed");
    EXPECT_EQ(secretValue("Test", "Plain"), "");
    EXPECT_EQ(secretValue("Test", "Missing"), "");
}

TEST_F(SettingsTest, DatabasePassword)
{
    // Sealed with a key from a folder of its own, so the text is well formed but the user's key
    // cannot open it.
    const std::string foreign = [] {
        orv::testing::TempDir other;
        return orv::secrets::protect((other.path() / "k").string(), "Tr0ub4dor");
    }();
    // What the settings file must hold once the password has been read, which for the plain rows
    // differs from what the row wrote.
    enum class After { NoValue, Protected };
    struct Row {
        const char* what;
        std::function<void()> write;
        std::string reads;
        After after;
    };
    // Each write is a function so that it runs inside the loop, after the reset, and not while the
    // table is built. The last two rows read as "" and stay in the file unchanged: a value that
    // cannot be opened neither falls back to the default nor gets replaced.
    const Row rows[] = {
        {"nothing stored: the built-in default", [] {}, "MOSSWHEATFIN", After::NoValue},
        {"set by the user", [] { setDatabasePassword("Tr0ub4dor"); }, "Tr0ub4dor", After::Protected},
        {"the default set: no value is written", [] { setDatabasePassword("MOSSWHEATFIN"); }, "MOSSWHEATFIN",
         After::NoValue},
        {"plain value of an earlier version", [] { setValue(SystemKey, "DatabasePassword", "Tr0ub4dor"); },
         "Tr0ub4dor", After::Protected},
        {"plain default of an earlier version", [] { setValue(SystemKey, "DatabasePassword", "MOSSWHEATFIN"); },
         "MOSSWHEATFIN", After::NoValue},
        {"sealed with another key", [&] { setValue(SystemKey, "DatabasePassword", foreign); }, "",
         After::Protected},
        {"damaged", [] { setValue(SystemKey, "DatabasePassword", "v1:AAAA"); }, "", After::Protected},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        setDatabasePassword("Tr0ub4dor");  // a user-set value before each row
        // Removed again so that each row starts without a value, while the key file made by the
        // line above stays.
        removeValue(SystemKey, "DatabasePassword");
        r.write();
        // For a plain value the first read also rewrites the file, so the second one takes another
        // path: it unseals the new value, or finds none and uses the default.
        EXPECT_EQ(databasePassword(), r.reads);
        EXPECT_EQ(databasePassword(), r.reads) << "a second read gives the same";
        const auto stored = value(SystemKey, "DatabasePassword");
        if (r.after == After::NoValue) {
            EXPECT_FALSE(stored) << *stored;
        } else {
            ASSERT_TRUE(stored);
            EXPECT_TRUE(orv::secrets::looksProtected(*stored)) << *stored;
        }
        // Checked after the reads, because a row that stores a plain password has it in the file
        // until databasePassword() replaces or removes it.
        EXPECT_EQ(settingsFileBytes().find("Tr0ub4dor"), std::string::npos);
        EXPECT_EQ(settingsFileBytes().find("MOSSWHEATFIN"), std::string::npos);
    }
    removeValue(SystemKey, "DatabasePassword");
}
