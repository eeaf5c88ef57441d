/*
 * Checks the contacts page that BuildContactsRecordset writes from tblManufacturer, as parsed
 * records and as raw bytes. A test adds the rows it needs, runs the build, then reads Contacts.htm
 * and the status line. build() works with a new InternetFileBuilder and copies what the call left
 * into contactsStatus and root; the failure test passes the fixture's own builder and status
 * instead.
 */
#include "authoring/publishing/contacts.h"

#include <gtest/gtest.h>

#include "authoring/publishing/tests/publishingfixture.h"
#include "authoring/schema/params.h"

namespace orv::publishing {
namespace {

class Contacts : public testing::PublishingTest {
protected:
    std::int32_t contact(std::initializer_list<std::pair<const char*, dao::Value>> fields)
    {
        auto rs = db.openRecordset("tblManufacturer");
        rs.addNew();
        // The new ID is read between addNew and update, while the added row is the current one.
        // Later contacts use it as their CompanyID.
        const std::int32_t id = rs.field("ManufacturerID").toInt();
        for (const auto& [name, value] : fields)
            rs.setField(name, value);
        rs.update();
        return id;
    }
    void build()
    {
        // startBuild() is not called, so the root that the tests check must have been set by
        // BuildContactsRecordset itself.
        InternetFileBuilder fresh;
        StatusLine line;
        BuildContactsRecordset(fresh, db, line);
        contactsStatus = line;
        root = fresh.CatalogueRoot;
    }

    StatusLine contactsStatus;
    std::string root;
};

TEST_F(Contacts, Records)
{
    const std::int32_t acme = contact({{"Name", "Acme Lamps"}, {"Address1", "1 High St"}, {"Town", "Leeds"},
                                       {"Phone", "0113 555"}, {"EMail", "sales@acme.example"}});
    const std::int32_t blank = contact({{"Name", ""}});
    contact({{"Relationhip", "Sales"}, {"Name", "Ann Lee"}, {"CompanyID", acme}, {"Mobile", "07700 900"},
             {"Fax", "0113 556"}, {"Postcode", "LS1 1AA"}});
    contact({{"Name", "Bob Ray"}, {"CompanyID", blank}, {"Address2", "Mill Lane"}});
    contact({{"Name", "Cy Dee"}, {"CompanyID", 999}});
    schema::Params(db).setText("CatalogueTitle", "My Catalogue");

    build();
    EXPECT_EQ(root, "C:\\Cat");
    EXPECT_EQ(contactsStatus.text, "Finished Building Contacts");
    EXPECT_FALSE(contactsStatus.backColour.has_value());
    EXPECT_EQ(recordset::ReadListPage(bytes("Contacts.htm")).title, "My Catalogue");
    // The first two fields keep their place when empty, as in {"", ""}; the rest are left out.
    // CompanyID is replaced by the name in that row, so Ann Lee's record shows "Acme Lamps".
    const std::vector<Fields> want = {
        {"", "Acme Lamps", "1 High St", "Leeds", "Phone 0113 555", "Email sales@acme.example"},
        {"", ""},
        {"Sales", "Ann Lee", "Acme Lamps", "LS1 1AA", "Mobile 07700 900", "Fax 0113 556"},
        {"", "Bob Ray", "Mill Lane"},  // the company has no name: no company field
        {"", "Cy Dee"},                // the company row is missing
    };
    EXPECT_EQ(records("Contacts.htm"), want);
    // The parsed fields carry no quotes, so the raw bytes show that label and number share one
    // pair.
    EXPECT_NE(bytes("Contacts.htm").find("\"Phone 0113 555\""), std::string::npos);
}

TEST_F(Contacts, EmptyAddressBook)
{
    schema::Params(db).setText("CatalogueTitle", "My Catalogue");
    build();
    EXPECT_EQ(bytes("Contacts.htm"), "<HTML>\r\n<HEAD>\r\n" + std::string(recordset::Utf8Declaration) +
                                         "\r\n<TITLE>\r\nMy Catalogue\r\n</TITLE>\r\n</HEAD>\r\n<BODY>\r\nCOUNT = 0\r\n</BODY>\r\n");
}

TEST_F(Contacts, MissingOrNullTitleGivesNoTitleLines)
{
    const std::string empty =
        "<HTML>\r\n<HEAD>\r\n" + std::string(recordset::Utf8Declaration) + "\r\n</HEAD>\r\n<BODY>\r\nCOUNT = 0\r\n</BODY>\r\n";
    build();
    EXPECT_EQ(bytes("Contacts.htm"), empty);
    // A row that exists but holds Null must give the same bytes as no row.
    addRow("tblParams", {{"Parameter", "CatalogueTitle"}, {"StrVal", dao::Value()}});
    build();
    EXPECT_EQ(bytes("Contacts.htm"), empty);
    EXPECT_EQ(contactsStatus.text, "Finished Building Contacts");
}

TEST_F(Contacts, FailureLeavesBuildFailedAlone)
{
    // The catalogue root's Contacts.htm is a folder: the page cannot be
    // written.
    paths::createDirectory("C:\\Cat\\Contacts.htm");
    contact({{"Name", "Acme"}});
    // Set beforehand, so that a true after the call could only have come from the call.
    builder.BuildFailed = false;
    BuildContactsRecordset(builder, db, status);
    EXPECT_EQ(status.backColour, FailureColour);
    EXPECT_NE(status.text, "Finished Building Contacts");
    EXPECT_FALSE(builder.BuildFailed);
}

}  // namespace
}  // namespace orv::publishing
