/*
 * Writes one page of contact records from a table, reporting progress on a status box as it goes.
 * BuildContactsRecordset opens the page, writes the header with the record count and the title,
 * then passes each row to contactRecord, which looks up the company through a second query. Errors
 * from any of these steps end in the one handler, which shows them on the status box.
 */
#include "authoring/publishing/contacts.h"

#include "authoring/base/fieldvalues.h"
#include "authoring/schema/params.h"

namespace orv::publishing {

namespace {

using recordset::quotedText;

// The company field of a contact: the Name of the row its CompanyID names.
std::optional<std::string> companyName(dao::Database& db, const dao::Recordset& contact)
{
    // Zero means no company and saves the query. A missing row and an empty name give the same
    // result, so the record simply has no company field.
    const std::int32_t companyId = core::intOf(contact, "CompanyID");
    if (companyId == 0)
        return std::nullopt;
    const dao::Recordset company = db.openRecordset("SELECT * FROM tblManufacturer WHERE ManufacturerID = ?",
                                                    {dao::Value(companyId)}, dao::RecordsetType::Snapshot);
    if (company.eof())
        return std::nullopt;
    std::string name = core::textOf(company, "Name");
    if (name.empty())
        return std::nullopt;
    return name;
}

std::string contactRecord(dao::Database& db, const dao::Recordset& row)
{
    // These two fields are written even when empty, while the later ones are left out, so only
    // these two have a fixed position. A contact with just a town and a phone gives four fields:
    // "Supplier","Depot","Leeds","Phone 123".
    std::vector<std::string> fields{quotedText(core::textOf(row, "Relationhip")), quotedText(core::textOf(row, "Name"))};
    if (const auto company = companyName(db, row))
        fields.push_back(quotedText(*company));
    for (const char* line : {"Address1", "Address2", "Address3", "Town", "County", "Country", "Postcode"}) {
        const std::string value = core::textOf(row, line);
        if (!value.empty())
            fields.push_back(quotedText(value));
    }
    const std::pair<const char*, const char*> numbers[] = {
        {"Phone", "Phone "}, {"Mobile", "Mobile "}, {"Fax", "Fax "}, {"EMail", "Email "}};
    // The prefix is what tells a reader which number it has, since the position cannot.
    for (const auto& [column, prefix] : numbers) {
        const std::string value = core::textOf(row, column);
        if (!value.empty())
            fields.push_back(quotedText(prefix + value));
    }
    return recordset::joinFields(fields);
}

}  // namespace

void BuildContactsRecordset(InternetFileBuilder& b, dao::Database db, StatusBox& status)
{
    try {
        b.takeCatalogueRoot();
        const std::string page(recordset::tree::ContactsPage);
        PageFile file(b.CatalogueRoot + "\\" + page);
        dao::Recordset contacts = db.openRecordset("SELECT * FROM tblManufacturer", dao::RecordsetType::Snapshot);
        const std::string title =
            schema::Params(db).textValue(schema::params::CatalogueTitle.name).value_or(std::string());
        // The header comes before the records, so the count is taken before the loop moves through
        // the rows.
        recordset::WriteRecordsetHeader(file.page(), pageCount(static_cast<std::size_t>(contacts.recordCount()), page),
                                        title);
        for (; !contacts.eof(); contacts.moveNext()) {
            status.setText(core::textOf(contacts, "Name"));
            status.refresh();
            file.page().line(contactRecord(db, contacts));
        }
        recordset::WriteRecordsetEnd(file.page());
        file.close();
        status.setText("Finished Building Contacts");
    } catch (const std::exception& e) {
        status.setText(failureText(e));
        status.setBackColour(FailureColour);
        status.refresh();
    }
}

}  // namespace orv::publishing
