#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/base/shownrow.h"
#include "platform/dao/database.h"

namespace orv::categories {

// The catalogue's address book in tblManufacturer: a company is a row whose
// CompanyID is 0, a contact person a row whose CompanyID is the
// ManufacturerID of the person's company. A person's address columns are a
// copy of the company's address as it stood when the person was added.

// One entry of the company or person list.
struct ContactListEntry {
    std::string Name;
    std::int32_t ManufacturerID = 0;
    bool operator==(const ContactListEntry&) const = default;
};

// The companies, in the order the table returns them.
std::vector<ContactListEntry> ListCompanies(dao::Database& db);
// The persons of a company, in the order the table returns them.
std::vector<ContactListEntry> ListPersons(dao::Database& db, std::int32_t companyId);

// The address columns (company address, copied into its persons).
struct ContactAddress {
    std::string Address1, Address2, Address3, Town, County, Country, Postcode, url;
    bool operator==(const ContactAddress&) const = default;
};
// The telephone columns, a company's or a person's own.
struct ContactPhones {
    std::string Phone, Mobile, Fax, EMail;
    bool operator==(const ContactPhones&) const = default;
};

// A row as the Contacts tab shows it; a Null column reads as "".
struct ContactRow {
    std::int32_t ManufacturerID = 0;
    std::int32_t CompanyID = 0;
    std::int32_t ManuFlags = 0;
    std::string Name;
    std::string Relationhip;  // a company's role, a person's position
    ContactAddress address;
    ContactPhones phones;
    std::string Directory, Ident;
};
// The row with that ManufacturerID; nothing when there is none.
std::optional<ContactRow> ReadContact(dao::Database& db, std::int32_t manufacturerId);

// What an Update writes: the name when a name box is shown, the role or
// position, the address when a company is written (or a person added), and
// the telephone columns.
struct ContactChange {
    std::optional<std::string> Name;
    std::string Relationhip;
    std::optional<ContactAddress> address;
    ContactPhones phones;
};

// Adds a company (CompanyID 0). Its ManuFlags is 1 when tblManufacturer has
// no row at all, else 0. Returns its ManufacturerID.
std::int32_t AddCompany(dao::Database& db, const ContactChange& change);
// Adds a person of a company (ManuFlags 0). Returns its ManufacturerID. A
// company that another author or program has deleted (`companyName` as the
// tab shows it) gets no person: core::OwnerGone (Kind::Company), nothing
// written; the look and the write are one transaction.
std::int32_t AddPerson(dao::Database& db, std::int32_t companyId, const ContactChange& change,
                       std::string_view companyName = {});
// Writes an existing row; false when the row no longer exists. Given what
// the tab showed of the row, only the columns the author changed since are
// written (core::ShownRow): a column another program changed meanwhile and
// the author left alone keeps the other program's value.
bool UpdateContact(dao::Database& db, std::int32_t manufacturerId, const ContactChange& change,
                   const core::ShownRow& shown = {});

// The columns a change writes, by name, as core::ShownRow compares them.
core::ShownRow::Fields ContactFields(const ContactChange& change);
// A shown row as the change that would write it back unchanged (every
// column a change can carry).
ContactChange ShownContact(const ContactRow& row);

// Deletes a company's persons and then the company, as one change. False
// when the company's own row no longer exists (its persons are deleted all
// the same).
bool DeleteCompany(dao::Database& db, std::int32_t companyId);
// Deletes a person's row when it exists.
void DeletePerson(dao::Database& db, std::int32_t personId);

}  // namespace orv::categories
