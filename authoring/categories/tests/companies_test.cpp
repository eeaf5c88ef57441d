/*
 * Tests the address book kept in tblManufacturer, where companies and persons share one table and
 * a person names its company by CompanyID. Each test builds its rows with AddCompany and
 * AddPerson, then checks them through the read and list functions or by counting rows. The fixture
 * empties the table first, because the tests depend on exact counts and on which row comes first.
 */
#include <gtest/gtest.h>

#include "authoring/categories/companies.h"
#include "authoring/categories/tests/fixture.h"
#include "platform/testsupport/rows.h"

namespace orv::categories::testing {
namespace {

class Companies : public CatalogueTest {
protected:
    Companies()
    {
        // The blank database may come with rows of its own; the address book
        // starts empty here.
        auto rs = db.openRecordset("tblManufacturer");
        // Deleting does not advance the recordset, so moveNext is still needed after each
        // deletion.
        for (; !rs.eof(); rs.moveNext())
            rs.deleteRecord();
    }
    static ContactChange named(const char* name)
    {
        ContactChange c;
        c.Name = name;
        return c;
    }
};

TEST_F(Companies, OnlyTheFirstRowOfTheTableIsFlagged)
{
    const std::int32_t acme = AddCompany(db, named("ACME"));
    const std::int32_t ann = AddPerson(db, acme, named("Ann"));
    const std::int32_t bolt = AddCompany(db, named("Bolt"));
    // The flag marks the first row, not companies as such: Bolt is a company too and gets 0.
    EXPECT_EQ(ReadContact(db, acme)->ManuFlags, 1);
    EXPECT_EQ(ReadContact(db, ann)->ManuFlags, 0);
    EXPECT_EQ(ReadContact(db, ann)->CompanyID, acme);
    EXPECT_EQ(ReadContact(db, bolt)->ManuFlags, 0);
    EXPECT_EQ(ListCompanies(db), (std::vector<ContactListEntry>{{"ACME", acme}, {"Bolt", bolt}}));
    EXPECT_EQ(ListPersons(db, acme), (std::vector<ContactListEntry>{{"Ann", ann}}));
}

TEST_F(Companies, APersonKeepsTheAddressItWasGivenAndEditsWriteOnlyTheirColumns)
{
    ContactChange company = named("ACME");
    company.Relationhip = "Head Office";
    company.address = ContactAddress{"1 High St", "", "", "Leeds", "", "UK", "LS1", "acme.example"};
    company.phones.Phone = "0113";
    const std::int32_t acme = AddCompany(db, company);

    ContactChange person = named("Ann");
    person.Relationhip = "Buyer";
    // The person receives a copy of the address, so the later move of the company to York must
    // leave Ann in Leeds.
    person.address = company.address;
    person.phones.Mobile = "0777";
    const std::int32_t ann = AddPerson(db, acme, person);

    ContactChange edit;  // a person's edit: no name box change, no address
    // Name and address stay unset in this edit; the checks below expect "Ann" and "Leeds" to
    // survive it.
    edit.Relationhip = "Chief Buyer";
    edit.phones.Mobile = "0778";
    ASSERT_TRUE(UpdateContact(db, ann, edit));
    company.address->Town = "York";
    ASSERT_TRUE(UpdateContact(db, acme, company));

    const ContactRow row = *ReadContact(db, ann);
    EXPECT_EQ(row.Name, "Ann");
    EXPECT_EQ(row.Relationhip, "Chief Buyer");
    EXPECT_EQ(row.address.Town, "Leeds");
    EXPECT_EQ(row.phones.Mobile, "0778");
    EXPECT_EQ(ReadContact(db, acme)->address.Town, "York");
    EXPECT_FALSE(UpdateContact(db, 9999, edit));
}

TEST_F(Companies, DeletingACompanyDeletesItsPersonsOnly)
{
    const std::int32_t acme = AddCompany(db, named("ACME"));
    AddPerson(db, acme, named("Ann"));
    AddPerson(db, acme, named("Bob"));
    const std::int32_t bolt = AddCompany(db, named("Bolt"));
    const std::int32_t cy = AddPerson(db, bolt, named("Cy"));

    EXPECT_TRUE(DeleteCompany(db, acme));
    EXPECT_EQ(ListCompanies(db), (std::vector<ContactListEntry>{{"Bolt", bolt}}));
    // Five rows were added; deleting ACME takes Ann and Bob with it, which leaves Bolt and Cy.
    EXPECT_EQ(count("SELECT * FROM tblManufacturer"), 2);
    EXPECT_FALSE(DeleteCompany(db, 0));
    EXPECT_EQ(count("SELECT * FROM tblManufacturer"), 2);

    DeletePerson(db, cy);
    // The second call finds no row and must pass quietly.
    DeletePerson(db, cy);
    EXPECT_EQ(ListPersons(db, bolt).size(), 0u);
    // A company whose row is gone (another program left its person): its
    // persons go all the same.
    orv::testing::addRow(db, "tblManufacturer", {{"Name", "Orphan"}, {"CompanyID", 4242}, {"ManuFlags", 0}});
    // The result is false because no company row has id 4242, yet the orphan goes, leaving only
    // Bolt.
    EXPECT_FALSE(DeleteCompany(db, 4242));
    EXPECT_EQ(count("SELECT * FROM tblManufacturer"), 1);
}

}  // namespace
}  // namespace orv::categories::testing
