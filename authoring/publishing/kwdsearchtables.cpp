/*
 * Fills the character table used by the index builder and writes the two binary category tables
 * beside a search database. Each writer walks its rows in RangeID order, drops the categories
 * outside the publication, collects the marker and the encoded records in memory and writes the
 * file in one step at the end. Errors do not leave these functions as exceptions: the character
 * table reports in a message box, the writers on the status line, where the caller has to look
 * before it goes on.
 */
#include "authoring/publishing/kwdsearchtables.h"

#include <optional>
#include <string>

#include "authoring/base/fieldvalues.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/opencatalogue.h"
#include "authoring/publishing/recordsetbuild.h"
#include "authoring/schema/params.h"
#include "authoring/schema/tables.h"
#include "platform/dao/error.h"
#include "platform/paths/paths.h"
#include "platform/text/codepage.h"
#include "platform/text/collate.h"
#include "platform/ui/prompter.h"
#include "shared/searchdb/byteorder.h"
#include "shared/searchdb/files.h"
#include "shared/searchdb/records.h"

namespace orv::publishing {

namespace {

// Sets the colour as well as the text, since the colour is what tells a caller that the writer
// failed.
void showFailure(StatusBox& status, const std::exception& error)
{
    status.setText(failureText(error));
    status.setBackColour(FailureColour);
    status.refresh();
}

std::string marker()
{
    const auto bytes = searchdb::ByteOrderMarker::encode();
    return std::string(bytes.data(), bytes.size());
}

// Adds the encoded bytes by length, so a zero byte within a record does not cut it short.
template <class Record>
void append(std::string& image, const Record& record)
{
    const auto bytes = record.encode();
    image.append(bytes.data(), bytes.size());
}

// A value that must be there: Null is error 94, as a conversion of Null is.
std::int32_t required(const dao::Recordset& rs, const char* name)
{
    const dao::Value v = rs.field(name);
    if (v.isNull())
        throw dao::Error(94, "Invalid use of Null");
    return v.toInt();
}

// For the whole catalogue (0) the range is accepted without a lookup.
bool inPublication(std::int32_t rangeId, std::int32_t pubSetId)
{
    return pubSetId == 0 || core::IsRangeInPubSet(rangeId, pubSetId);
}

}  // namespace

void BuildCharSortOrder(dao::Database& db)
{
    // Declared outside the try because it is opened in one of two places and still used by the
    // filling loop below.
    std::optional<dao::Recordset> table;
    try {
        try {
            table = db.openRecordset("SELECT * FROM tblCharSortOrder", dao::RecordsetType::Dynaset);
        } catch (const dao::Error& e) {
            // Only a missing table is answered by creating it; another error goes on to the outer
            // handler, which shows it and gives up.
            if (e.number() != dao::errc::TableNotFound)
                throw;
            db.execute(std::string(schema::createText(schema::Table::tblCharSortOrder)));
            table = db.openRecordset("SELECT * FROM tblCharSortOrder", dao::RecordsetType::Dynaset);
        }
    } catch (const std::exception& e) {
        ui::msgBox(core::errorInfoOf(e).numberFirst(), ui::mb::OKOnly);
        return;
    }
    try {
        // One commit for the whole table, not one synced commit per character.
        dao::Transaction filling(db);
        // 224 codes are tried, each as a single Windows-1252 byte: 233 becomes byte E9, which is
        // stored as "é". Refusals are expected when the table is already filled, so each row has
        // its own try and one refusal does not end the loop.
        for (int code = 32; code <= 255; ++code) {
            try {
                table->addNew();
                table->setField("Character", text::fromCp1252(std::string(1, static_cast<char>(code))));
                table->update();
            } catch (const std::exception&) {
                // Refused by the key (there already, or equal to a stored one).
                try {
                    // Drops the pending new row so that the next addNew starts afresh; a failure
                    // here is ignored for the same reason.
                    table->cancelUpdate();
                } catch (const std::exception&) {
                }
            }
        }
        filling.commit();
    } catch (const std::exception& e) {
        // Told once the filling is rolled back.
        ui::msgBox(core::errorInfoOf(e).numberFirst(), ui::mb::OKOnly);
    }
}

void WriteRangeTableForKwdSearch(dao::Database& db, StatusBox& status, std::int32_t pubSetId,
                                 std::string_view directory)
{
    status.setText("tblRangeTableForKwdSearch");
    status.refresh();
    std::optional<dao::Recordset> rows;
    try {
        const std::optional<std::int32_t> filledFor = schema::Params(db).intValue(RangeTableSetParameter);
        // A parameter that was never stored compares unequal to every set number, 0 included, so
        // it counts as another publication. The throw leads to the same message as a table that
        // cannot be opened.
        if (filledFor != pubSetId)
            throw dao::Error(dao::errc::TableNotFound, "tblRangeTableForKwdSearch holds another publication");
        rows =
            db.openRecordset("SELECT * FROM tblRangeTableForKwdSearch ORDER BY RangeID", dao::RecordsetType::Dynaset);
    } catch (const std::exception&) {
        // This is a notice, not a failure: the status colour is untouched, so a keyword build
        // carries on without this file.
        ui::msgBox(NoRangeTableMessage, ui::mb::OKOnly | ui::mb::Information, NoRangeTableTitle);
        return;
    }
    try {
        if (rows->eof())
            return;
        std::string image = marker();
        for (; !rows->eof(); rows->moveNext()) {
            const std::int32_t rangeId = required(*rows, "RangeID");
            // When the filter drops all rows, the file is still written and holds the marker
            // alone; only an empty source table gives no file.
            if (!inPublication(rangeId, pubSetId))
                continue;
            // A ProdFile of "P12" is stored as "p12.htm".
            append(image, searchdb::RangeTableRecord{rangeId, text::toLower(core::textOf(*rows, "ProdFile")) + ".htm"});
        }
        paths::writeFileAtomically(std::string(directory) + "\\" + std::string(searchdb::RangeTableFile.name), image);
    } catch (const std::exception& e) {
        showFailure(status, e);
    }
}

void WriteRangeDirMap(dao::Database& db, StatusBox& status, std::int32_t pubSetId, std::string_view directory)
{
    try {
        dao::Recordset ranges =
            db.openRecordset("SELECT * FROM tblSubRange ORDER BY RangeID", dao::RecordsetType::Snapshot);
        std::string image = marker();
        for (; !ranges.eof(); ranges.moveNext()) {
            const std::int32_t rangeId = required(ranges, "RangeID");
            if (!inPublication(rangeId, pubSetId))
                continue;
            const dao::Recordset location =
                db.openRecordset("SELECT * FROM tblRangeLocation where LocationID = ?",
                                 {dao::Value(required(ranges, "LocationID"))}, dao::RecordsetType::Snapshot);
            // A missing location fails the whole table rather than skipping the category, so the
            // map cannot silently lack a range.
            if (location.eof())
                throw dao::Error(dao::errc::NoCurrentRecord, "No current record.");
            const dao::Value path = location.field("Path");
            if (path.isNull())
                throw dao::Error(94, "Invalid use of Null");
            const std::string stored = path.toText();
            // The two leading characters are cut off below, so a shorter path is refused. A path
            // of exactly two characters passes and gives an empty directory.
            if (stored.size() < 2)
                throw dao::Error(5, "Invalid procedure call or argument");
            searchdb::RangeDirRecord record;
            record.RangeID = rangeId;
            record.ParentID = required(ranges, "ParentID");
            record.SubRangeCount = required(ranges, "SubRangeCount");
            record.ProductCount = required(ranges, "ProductCount");
            record.directory = stored.substr(2);
            append(image, record);
        }
        // Reached only after every row has been converted, so an error at the last range leaves an
        // earlier file untouched.
        paths::writeFileAtomically(std::string(directory) + "\\" + std::string(searchdb::RangeDirFile.name), image);
    } catch (const std::exception& e) {
        showFailure(status, e);
    }
}

}  // namespace orv::publishing
