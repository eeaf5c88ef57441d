/*
 * Keeps companies and their contact persons as rows of one table, told apart by CompanyID. Reading
 * runs a snapshot query and copies the columns into plain structs, so callers hold no recordset.
 * Writing turns a ContactChange into column and value pairs through ContactFields, which adding
 * and updating share, so both cover the same columns. AddPerson and DeleteCompany, which touch or
 * depend on more than one row, run inside a transaction; no state is kept here between calls.
 */
#include "authoring/categories/companies.h"
#include "authoring/base/fieldvalues.h"
#include "authoring/base/ownergone.h"

#include <array>
#include <string_view>
#include <utility>

namespace orv::categories {

namespace {

constexpr std::string_view rowQuery = "SELECT * FROM tblManufacturer WHERE ManufacturerID = ?";

using core::textOf;

using core::intOf;

// The query has no ORDER BY, so a caller must not count on a sorted list.
std::vector<ContactListEntry> listOf(dao::Database& db, std::int32_t companyId)
{
    std::vector<ContactListEntry> out;
    dao::Recordset rs = db.openRecordset("SELECT * FROM tblManufacturer WHERE CompanyID = ?",
                                         {dao::Value(companyId)}, dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext())
        out.push_back({textOf(rs, "Name"), rs.field("ManufacturerID").toInt()});
    return out;
}

// Pairs each column name with a pointer into `a`, so the array must not outlive it. ReadContact
// fills through these pointers and ContactFields reads through them: a column added here is both
// read and written.
auto addressColumns(ContactAddress& a)
{
    return std::array<std::pair<const char*, std::string*>, 8>{
        {{"Address1", &a.Address1}, {"Address2", &a.Address2}, {"Address3", &a.Address3}, {"Town", &a.Town},
         {"County", &a.County}, {"Country", &a.Country}, {"Postcode", &a.Postcode}, {"url", &a.url}}};
}

auto phoneColumns(ContactPhones& p)
{
    return std::array<std::pair<const char*, std::string*>, 4>{
        {{"Phone", &p.Phone}, {"Mobile", &p.Mobile}, {"Fax", &p.Fax}, {"EMail", &p.EMail}}};
}

void write(dao::Recordset& rs, const ContactChange& change)
{
    for (const auto& [column, value] : ContactFields(change))
        rs.setField(column, value);
}

}  // namespace

std::vector<ContactListEntry> ListCompanies(dao::Database& db)
{
    return listOf(db, 0);
}

std::vector<ContactListEntry> ListPersons(dao::Database& db, std::int32_t companyId)
{
    return listOf(db, companyId);
}

std::optional<ContactRow> ReadContact(dao::Database& db, std::int32_t manufacturerId)
{
    dao::Recordset rs = db.openRecordset(rowQuery, {dao::Value(manufacturerId)}, dao::RecordsetType::Snapshot);
    if (rs.eof())
        return std::nullopt;
    ContactRow row;
    row.ManufacturerID = intOf(rs, "ManufacturerID");
    row.CompanyID = intOf(rs, "CompanyID");
    row.ManuFlags = intOf(rs, "ManuFlags");
    row.Name = textOf(rs, "Name");
    row.Relationhip = textOf(rs, "Relationhip");
    for (const auto& [column, value] : addressColumns(row.address))
        *value = textOf(rs, column);
    for (const auto& [column, value] : phoneColumns(row.phones))
        *value = textOf(rs, column);
    row.Directory = textOf(rs, "Directory");
    row.Ident = textOf(rs, "Ident");
    return row;
}

std::int32_t AddCompany(dao::Database& db, const ContactChange& change)
{
    dao::Recordset rs = db.openRecordset("tblManufacturer");
    // Asked before addNew, while eof still tells whether the table held a row.
    const bool first = rs.eof();
    rs.addNew();
    // Taken while the new row is still pending, which relies on addNew having assigned the key
    // already.
    const std::int32_t id = rs.field("ManufacturerID").toInt();
    rs.setField("ManuFlags", first ? 1 : 0);
    rs.setField("CompanyID", 0);
    write(rs, change);
    rs.update();
    return id;
}

std::int32_t AddPerson(dao::Database& db, std::int32_t companyId, const ContactChange& change,
                       std::string_view companyName)
{
    // The company is looked for in the transaction that adds the person.
    dao::Transaction transaction(db);
    // Stands before the first write, so a missing company leaves nothing to undo.
    core::RequireCompanyRow(db, companyId, companyName);
    std::int32_t id = 0;
    {
        // The company's row is not used: the query only supplies a recordset on the table to add
        // to. The inner block ends its life before the commit.
        dao::Recordset rs = db.openRecordset(rowQuery, {dao::Value(companyId)});
        rs.addNew();
        id = rs.field("ManufacturerID").toInt();
        rs.setField("ManuFlags", 0);
        rs.setField("CompanyID", companyId);
        write(rs, change);
        rs.update();
    }
    transaction.commit();
    return id;
}

// An absent name or address yields no pair, so its column is left alone, while the role and
// telephone pairs are present even when empty. A change with neither gives 1 + 4 = 5 pairs, a full
// one 1 + 1 + 8 + 4 = 14.
core::ShownRow::Fields ContactFields(const ContactChange& change)
{
    core::ShownRow::Fields fields;
    if (change.Name)
        fields.emplace_back("Name", *change.Name);
    fields.emplace_back("Relationhip", change.Relationhip);
    if (change.address) {
        // addressColumns hands out non-const pointers, so it needs a copy of the const change.
        ContactAddress a = *change.address;
        for (const auto& [column, value] : addressColumns(a))
            fields.emplace_back(column, *value);
    }
    ContactPhones p = change.phones;
    for (const auto& [column, value] : phoneColumns(p))
        fields.emplace_back(column, *value);
    return fields;
}

ContactChange ShownContact(const ContactRow& row)
{
    // Filled by position: the order must follow the members of ContactChange.
    return {row.Name, row.Relationhip, row.address, row.phones};
}

bool UpdateContact(dao::Database& db, std::int32_t manufacturerId, const ContactChange& change,
                   const core::ShownRow& shown)
{
    dao::Recordset rs = db.openRecordset(rowQuery, {dao::Value(manufacturerId)});
    if (rs.eof())
        return false;
    rs.edit();
    shown.store(rs, ContactFields(change));
    return true;
}

bool DeleteCompany(dao::Database& db, std::int32_t companyId)
{
    // 0 is no company: its "persons" would be every company.
    if (companyId == 0)
        return false;
    dao::Transaction change(db);
    dao::Recordset persons = db.openRecordset("SELECT * FROM tblManufacturer WHERE CompanyID = ?",
                                              {dao::Value(companyId)});
    // The deleted row stays the current one until moveNext steps past it.
    for (; !persons.eof(); persons.moveNext())
        persons.deleteRecord();
    persons.close();
    dao::Recordset company = db.openRecordset(rowQuery, {dao::Value(companyId)});
    const bool found = !company.eof();
    if (found)
        company.deleteRecord();
    company.close();
    change.commit();
    return found;
}

void DeletePerson(dao::Database& db, std::int32_t personId)
{
    dao::Recordset rs = db.openRecordset(rowQuery, {dao::Value(personId)});
    if (!rs.eof())
        rs.deleteRecord();
}

}  // namespace orv::categories
