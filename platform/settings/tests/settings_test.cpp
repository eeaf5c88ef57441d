#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/settings/inifile.h"
#include "platform/settings/settings.h"

using namespace orv::settings;

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { removeKey("TvkDataEntry"); removeKey("Test"); }
};

TEST_F(SettingsTest, NamesIgnoreCaseAndKeepTheirSpelling)
{
    setValue("TvkDataEntry", "dbDrive", "C");
    EXPECT_EQ(value("tvkdataentry", "DBDRIVE"), "C");
    setValue("TVKDATAENTRY", "DbDrive", "D");
    EXPECT_EQ(valueNames("TvkDataEntry"), std::vector<std::string>{"dbDrive"});
    EXPECT_EQ(value("TvkDataEntry", "dbdrive"), "D");
}

TEST_F(SettingsTest, AnyValueRoundTrips)
{
    const std::string long300(300, 'x');
    const std::string tricky = std::string("a=b\\c\r\nd[e]f ") + '\0' + " \xC2\xA3 ";
    setValue("Test\\Sub", "Long", long300);
    setValue("Test\\Sub", "Tricky", tricky);
    setValue("Test\\Sub", "Empty", "");
    EXPECT_EQ(value("Test\\Sub", "Long"), long300);
    EXPECT_EQ(value("Test\\Sub", "Tricky"), tricky);
    EXPECT_EQ(value("Test\\Sub", "Empty"), "");
    EXPECT_FALSE(value("Test\\Sub", "Missing"));
    EXPECT_EQ(valueOr("Test\\Sub", "Missing", "dflt"), "dflt");
}

// Names that an INI reader would take for comments, and the lines of files
// written before they were escaped.
TEST_F(SettingsTest, NamesThatLookLikeCommentsSurviveLaterWrites)
{
    const std::vector<std::string> names = {";semi", "#hash", ";", "#", "\\;", "a;b#c", " ;blank first", "[x]"};
    for (const std::string& name : names)
        setValue("Test", name, name + " value");
    setValue("Test", "later", "1");  // a write rewrites the whole file
    std::vector<std::string> all = names;
    all.push_back("later");
    EXPECT_EQ(valueNames("Test"), all);
    for (const std::string& name : names)
        EXPECT_EQ(value("Test", name), name + " value") << name;
    EXPECT_EQ(value("Test", "semi"), std::nullopt);
    EXPECT_EQ(value("Test", "\\;semi"), std::nullopt);

    // A value that begins with a comment character is no comment either.
    setValue("Test", "v", ";#not a comment");
    EXPECT_EQ(value("Test", "v"), ";#not a comment");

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
    EXPECT_EQ(valueNames("Test").size(), static_cast<std::size_t>(writers * each));
}

TEST_F(SettingsTest, DatabasePasswordHasTheBuiltInDefault)
{
    removeValue(SystemKey, "DatabasePassword");
    EXPECT_EQ(databasePassword(), "MOSSWHEATFIN");
    setValue(SystemKey, "DatabasePassword", "other");
    EXPECT_EQ(databasePassword(), "other");
    removeValue(SystemKey, "DatabasePassword");
}
