// Upload hosts, their logons and the remote directory rows, on a real
// catalogue database and the test's own settings file.

#include "authoring/upload/uploadhosts.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "authoring/schema/params.h"
#include "authoring/schema/tables.h"
#include "authoring/upload/copydirectory.h"
#include "authoring/upload/uploadengine.h"
#include "platform/dao/recordset.h"
#include "platform/paths/paths.h"
#include "platform/settings/settings.h"
#include "platform/testsupport/rows.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/scripted_prompter.h"

namespace orv::upload {
namespace {

using ui::Answer;

// googletest builds a new Hosts for each test, so each starts with an empty database and host ids
// counted from 1. The settings are not part of the object and outlive it, which is why TearDown
// clears them.
class Hosts : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = dao::Database::create(paths::join(dir.windowsPath(), "cat.mdb"), dao::defaultConnect());
        // The host id counter, FTPHostID, is kept in tblParams, so this table has to exist before
        // a host is added.
        db.execute(schema::createText(schema::Table::tblParams));
        CreateFtpHostTables(db);
    }
    void TearDown() override
    {
        // Logons are stored per host id. Ids 1 to 7 cover those saved in these tests; a test that
        // saves a higher id must raise the bound, or its logon stays behind for the next test.
        for (std::int32_t id = 1; id < 8; ++id) {
            settings::removeValue(LogonKey, UserValueName(id));
            settings::removeValue(LogonKey, PasswordValueName(id));
        }
    }

    // One string per row, in id order: id, name, then SiteSplit and CGISite as two adjoining
    // digits. "1 ftp.one.example 10" is a host with SiteSplit 1 and CGISite 0.
    std::vector<std::string> hostRows()
    {
        std::vector<std::string> out;
        dao::Recordset rs = db.openRecordset("SELECT * FROM tblFTPHosts ORDER BY HostID");
        for (; !rs.eof(); rs.moveNext())
            out.push_back(std::to_string(rs.field("HostID").toInt()) + " " + rs.field("FTPHost").toText() + " " +
                          std::to_string(rs.field("SiteSplit").toInt()) + std::to_string(rs.field("CGISite").toInt()));
        return out;
    }

    std::vector<std::string> dirRows()
    {
        std::vector<std::string> out;
        dao::Recordset rs = db.openRecordset("SELECT * FROM tblDirPathXPubset ORDER BY DirID");
        for (; !rs.eof(); rs.moveNext())
            out.push_back(std::to_string(rs.field("DirID").toInt()) + " set" +
                          std::to_string(rs.field("PubSetID").toInt()) + " host" +
                          std::to_string(rs.field("HostID").toInt()) + " " + rs.field("FTPDir").toText());
        return out;
    }

    // Members are destroyed in reverse order, so db goes before the directory that holds its file,
    // and usePrompter before the prompter it refers to.
    testing::TempDir dir;
    dao::Database db;
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter usePrompter{prompter};
};

TEST_F(Hosts, IdsPairsAndRefusals)
{
    EXPECT_EQ(AddHttpHost(db, "ftp.one.example").hostId, 1);
    // The counter moves on by two for each HTTP host: host 1 leaves 2 free for its CGI server, and
    // the next host gets 3.
    EXPECT_EQ(schema::Params(db).intValue("FTPHostID"), 3);
    EXPECT_EQ(AddHttpHost(db, "ftp.two.example").hostId, 3);
    EXPECT_EQ(AddCgiServer(db, 1, "cgi.one.example").hostId, 2);
    // Adding CGI server 2 also set SiteSplit on host 1, giving "10", while host 3 has no server
    // and stays "00".
    EXPECT_EQ(hostRows(), (std::vector<std::string>{"1 ftp.one.example 10", "2 cgi.one.example 11",
                                                    "3 ftp.two.example 00"}));

    // Refused, nothing stored: a name any row holds (CGI servers included,
    // compared without case), a second CGI server, a CGI server of no host.
    EXPECT_EQ(AddHttpHost(db, "CGI.one.example").outcome, AddHostOutcome::DuplicateName);
    EXPECT_EQ(AddCgiServer(db, 1, "cgi2.one.example").outcome, AddHostOutcome::CgiServerExists);
    EXPECT_EQ(AddCgiServer(db, 9, "cgi.nine.example").outcome, AddHostOutcome::LostHttpHost);
    EXPECT_EQ(hostRows().size(), 3u);
    // Two HTTP hosts took the counter from 1 to 3 to 5; the refused calls used up no id.
    EXPECT_EQ(schema::Params(db).intValue("FTPHostID"), 5);

    // A name with quotes goes in as a value.
    EXPECT_EQ(AddHttpHost(db, "x\" OR \"1\"=\"1").outcome, AddHostOutcome::Added);
    EXPECT_EQ(AddHttpHost(db, "ftp.three.example").outcome, AddHostOutcome::Added);

    const std::vector<FtpHost> http = HostsOfKind(db, 0);
    // Four HTTP hosts: one, two, three and the quoted name. ASSERT stops the test here on a wrong
    // count, before http[0] is read.
    ASSERT_EQ(http.size(), 4u);
    EXPECT_EQ(http[0].FTPHost, "ftp.one.example") << "by name";
    EXPECT_EQ(HostsOfKind(db, 1).size(), 1u);
}

TEST_F(Hosts, DeletingAHostTakesItsOwnLogonsOnly)
{
    AddHttpHost(db, "ftp.one.example");   // 1
    AddCgiServer(db, 1, "cgi.one");       // 2
    AddHttpHost(db, "ftp.two.example");   // 3
    AddCgiServer(db, 3, "cgi.two");       // 4
    for (std::int32_t id : {1, 2, 3, 4})
        SaveLogon(id, "user" + std::to_string(id), "pw" + std::to_string(id), true);

    // HTTP mode with host 3's CGI server chosen last (4).
    DeleteHost(db, false, 1, 4);
    // Host 1 took its CGI server 2 with it. Server 4, passed as the last choice, belongs to host 3
    // and keeps both its row and its logon.
    EXPECT_EQ(hostRows(), (std::vector<std::string>{"3 ftp.two.example 10", "4 cgi.two 11"}));
    for (std::int32_t id : {1, 2})
        EXPECT_FALSE(settings::value(LogonKey, UserValueName(id)) || settings::value(LogonKey, PasswordValueName(id)))
            << id;
    EXPECT_EQ(ReadLogon(4).user, "user4");
    EXPECT_EQ(ReadLogon(4).password, "pw4");

    // CGI mode: the server goes, its host's SiteSplit drops to 0.
    DeleteHost(db, true, 0, 4);
    EXPECT_EQ(hostRows(), (std::vector<std::string>{"3 ftp.two.example 00"}));
    EXPECT_EQ(ReadLogon(4).user, "");
    EXPECT_EQ(ReadLogon(3).user, "user3");
}

TEST_F(Hosts, PasswordsAreKeptProtected)
{
    SaveLogon(1, "ann", "s3cret-pw", true);
    EXPECT_EQ(settings::value(LogonKey, "HTTPUSER1"), "ann");
    // An absent value becomes "" and would pass the search below too; reading the password back
    // through ReadLogon is what proves that something was stored.
    const std::string stored = settings::value(LogonKey, "CONFIGData1").value_or("");
    EXPECT_EQ(stored.find("s3cret-pw"), std::string::npos);
    // Searches the raw bytes of the settings file, so the plain password may not turn up under
    // some other name either.
    std::ifstream file(settings::settingsFilePath(), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(file)), {}).find("s3cret-pw"), std::string::npos);
    EXPECT_EQ(ReadLogon(1).password, "s3cret-pw");

    // Not saved without the tick or with an empty box; a saved one stays.
    SaveLogon(1, "bob", "other", false);
    SaveLogon(1, "bob", "", true);
    // The user name is saved whatever happens to the password: "bob" replaces "ann" beside the old
    // password.
    EXPECT_EQ(ReadLogon(1).user, "bob");
    EXPECT_EQ(ReadLogon(1).password, "s3cret-pw");
    SaveLogon(2, "cy", "pw", false);
    EXPECT_FALSE(settings::value(LogonKey, "CONFIGData2"));

    // Another key, a damaged value, a plain value: an empty password.
    settings::setValue(LogonKey, "CONFIGData3", stored.substr(0, stored.size() - 4));
    EXPECT_EQ(ReadLogon(3).password, "");
    settings::setValue(LogonKey, "CONFIGData4", "s3cret-pw");
    EXPECT_EQ(ReadLogon(4).password, "");
    const std::string key = settings::secretKeyFile();
    // Moving the key file aside makes the next save create another key, under which the password
    // stored for host 1 can't be read.
    std::filesystem::rename(key, key + ".mine");
    SaveLogon(5, "dee", "x", true);  // makes a new key
    EXPECT_EQ(ReadLogon(1).password, "");
    std::filesystem::rename(key + ".mine", key);
    // The failed read left the stored value alone, so putting the first key back, over the new
    // one, brings the password back.
    EXPECT_EQ(ReadLogon(1).password, "s3cret-pw");
}

TEST_F(Hosts, CopyDirectoriesPerSetAndHost)
{
    // First upload of set 0: no question, the next FTPDirID.
    ASSERT_TRUE(SetCopyDirectory(db, 0, "/pub/", "cat1", 1));
    EXPECT_EQ(CopyDirID(), 1);
    EXPECT_EQ(prompter.messages().size(), 0u);
    EXPECT_EQ(dirRows(), std::vector<std::string>{"1 set0 host1 /pub/cat1"});
    EXPECT_EQ(SetHost(db, 0), 1);
    // Created only now: the first upload above had to work without a history table. The row added
    // next gives the later Yes something to delete.
    db.execute(schema::createText(schema::Table::tblCopiedFileDates));
    orv::testing::addRow(db, "tblCopiedFileDates",
                         {{"FileName", "\\pub\\cat1\\a.htm"}, {"FileGroup", 1}, {"Search", 0}, {"CopyFlag", 1}});

    // Same set, another folder: "Last copy was to"; No keeps everything.
    prompter.answerMessage(Answer::No);
    EXPECT_FALSE(SetCopyDirectory(db, 0, "/pub/", "new", 1));
    EXPECT_EQ(prompter.lastMessage().text,
              "Last copy was to\r\n      /pub/cat1\r\nSelected path is\r\n      /pub/new\r\n\r\nContinue with copy?");
    EXPECT_EQ(prompter.lastMessage().title, "Copy to website");
    EXPECT_EQ(dirRows().size(), 1u);
    // Yes: the old row and its history go.
    prompter.answerMessage(Answer::Yes);
    ASSERT_TRUE(SetCopyDirectory(db, 0, "/pub/", "new", 1));
    // A changed folder gets a new row with the next id, 2, rather than an edit of row 1.
    EXPECT_EQ(CopyDirID(), 2);
    EXPECT_EQ(dirRows(), std::vector<std::string>{"2 set0 host1 /pub/new"});
    EXPECT_TRUE(db.openRecordset("tblCopiedFileDates").eof());

    // Another set takes the folder over after "has been used for".
    db.execute(schema::createText(schema::Table::tblPublishingSets));
    // The set's name is needed for the last question, which shows set 4 as "Publishing set Lamps";
    // set 0 has no row here and is worded as "the full catalogue".
    orv::testing::addRow(db, "tblPublishingSets", {{"PubSetId", 4}, {"SetName", "Lamps"}});
    prompter.answerMessage(Answer::Yes);
    ASSERT_TRUE(SetCopyDirectory(db, 4, "/pub/", "new", 1));
    EXPECT_EQ(prompter.lastMessage().text,
              "The selected directory has been used for\r\nthe full catalogue\r\n\r\nContinue with copy?");
    // A takeover keeps the row and its id 2 and changes only the set, from 0 to 4.
    EXPECT_EQ(CopyDirID(), 2);
    EXPECT_EQ(dirRows(), std::vector<std::string>{"2 set4 host1 /pub/new"});
    prompter.answerMessage(Answer::No);
    // Set 0 lost its row to set 4, so it is asked about the folder's present owner and not about
    // its own last copy.
    EXPECT_FALSE(SetCopyDirectory(db, 0, "/pub/", "new", 1));
    EXPECT_EQ(prompter.lastMessage().text,
              "The selected directory has been used for\r\nPublishing set Lamps\r\n\r\nContinue with copy?");
}

}  // namespace
}  // namespace orv::upload
