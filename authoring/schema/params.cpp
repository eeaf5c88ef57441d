/*
 * Stores settings and running numbers as named rows of one table, with IntVal for integers and
 * StrVal for texts and codes. Reads take a snapshot and fall back to a default; writes look the
 * row up, then add or edit it within one transaction. Integer counters are stepped by the database
 * layer's stepCounter, while takeCode steps base-36 codes itself. Item and component counters
 * share the names of the fixed rows, which is why takeComponentVersion asks isSystemParameter
 * first.
 */
#include "authoring/schema/params.h"

#include <stdexcept>

#include "authoring/base/code36.h"
#include "platform/text/collate.h"

namespace orv::schema {

namespace {

constexpr std::string_view kSelectByName = "SELECT * FROM tblParams WHERE Parameter = ?";

// The result stands on the first row of the name, or at eof without one. Readers ask for a
// Snapshot; callers that add, edit or delete ask for a Dynaset.
dao::Recordset openRow(dao::Database& db, std::string_view name, dao::RecordsetType type)
{
    return db.openRecordset(kSelectByName, {dao::Value(name)}, type);
}

// A counter row shared with a family (items, components) carries one blank
// in its other column.
constexpr std::string_view kFamilyFiller = " ";

}  // namespace

std::string categoryCodeParameter(std::string_view structure)
{
    return structure.empty() ? std::string("R00") : "R" + std::string(structure);
}

bool isSystemParameter(std::string_view name)
{
    using namespace params;
    // A fixed row added to the header has to be added here too, or a component of that name could
    // step its value.
    const std::string_view fixed[] = {
        WordID.name,       WordNumber.name,   WordGroupNumber.name, ChoiceNumber.name,     RangeDownloadNumber.name,
        DocNumber.name,    MemoNumber.name,   PublishingSetNo.name, FTPHostID.name,        FTPDirID.name,
        MastCatID.name,    ProductNumber,     MapNumber,            CompNumber,            DBversion.name,
        SeekmillState.name, CatalogueTitle.name, FilePrefix.name,   CurrencySymbol.name,   DefaultEmailContact.name,
        JpgExtraLargeQual.name, JpgLargeQual.name, JpgSmallQual.name, JpgMatThumbQual.name, JpgExtraLargeX.name,
        JpgExtraLargeY.name, JpgLargeX.name, JpgLargeY.name, JpgSmallX.name, JpgSmallY.name, JpgMatThumbX.name,
        JpgMatThumbY.name, RangeTableForKwdSearchSet,
    };
    for (std::string_view f : fixed)
        if (text::equalNoCase(name, f))
            return true;

    // "R" + levels of two code characters joined by points.
    const std::string folded = text::toLower(name);
    // The length must be 3, 6, 9 and so on: "R01" has 3, "R01.0A" has 6. The test for under 3
    // comes first because the unsigned subtraction would wrap.
    if (folded.size() < 3 || folded[0] != 'r' || (folded.size() - 3) % 3 != 0)
        return false;
    for (std::size_t i = 1; i < folded.size(); ++i) {
        const char c = folded[i];
        const bool codeChar = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
        // Every third position holds the point, the others a digit or letter. Plain words can fit
        // as well: a component named "Rod" reads as R plus the code "od" and counts as a system
        // name.
        if (i % 3 == 0 ? c != '.' : !codeChar)
            return false;
    }
    return true;
}

bool Params::exists(std::string_view name) const
{
    auto db = db_;
    return !openRow(db, name, dao::RecordsetType::Snapshot).eof();
}

std::optional<std::int32_t> Params::intValue(std::string_view name) const
{
    auto db = db_;
    auto rs = openRow(db, name, dao::RecordsetType::Snapshot);
    if (rs.eof())
        return std::nullopt;
    const auto v = rs.field("IntVal");
    if (v.isNull())
        return std::nullopt;
    return v.toInt();
}

std::optional<std::string> Params::textValue(std::string_view name) const
{
    auto db = db_;
    auto rs = openRow(db, name, dao::RecordsetType::Snapshot);
    if (rs.eof())
        return std::nullopt;
    const auto v = rs.field("StrVal");
    if (v.isNull())
        return std::nullopt;
    return v.toText();
}

std::int32_t Params::read(const IntSetting& setting) const
{
    return intValue(setting.name).value_or(setting.defaultValue);
}

std::string Params::read(const TextSetting& setting) const
{
    auto v = textValue(setting.name);
    // Only a missing row or a Null brings the default; a stored empty text is returned as it is.
    return v ? std::move(*v) : std::string(setting.defaultValue);
}

namespace {

void storeValue(dao::Database& db, std::string_view name, std::string_view column, const dao::Value& value)
{
    dao::Transaction transaction(db);
    auto rs = openRow(db, name, dao::RecordsetType::Dynaset);
    if (rs.eof()) {
        rs.addNew();
        rs.setField("Parameter", name);
    } else {
        rs.edit();
    }
    rs.setField(column, value);
    rs.update();
    transaction.commit();
}

}  // namespace

void Params::setInt(std::string_view name, std::int32_t value)
{
    storeValue(db_, name, "IntVal", dao::Value(value));
}

void Params::setText(std::string_view name, std::string_view value)
{
    storeValue(db_, name, "StrVal", dao::Value(value));
}

void Params::remove(std::string_view name)
{
    dao::Transaction transaction(db_);
    auto rs = openRow(db_, name, dao::RecordsetType::Dynaset);
    // Goes through all rows of the name, so duplicates are deleted as well.
    while (!rs.eof()) {
        rs.deleteRecord();
        rs.moveNext();
    }
    transaction.commit();
}

std::int32_t Params::take(const IntCounter& counter)
{
    // stepCounter would add a missing row starting at `first`, so a mustExist counter is checked
    // before it is called.
    if (counter.mustExist && !exists(counter.name))
        throw dao::Error(dao::errc::NoCurrentRecord, "No current record.");
    // FTPHostID, with first 1 and step 2, gives 1, 3, 5; after the first take the row holds 3.
    return db_.stepCounter(counter.name, {counter.step, counter.first, std::nullopt});
}

std::string Params::takeCode(std::string_view name, std::optional<std::string_view> firstCode)
{
    // The row is read and rewritten under its row lock inside one
    // transaction, so a second writer either waits for the stored successor
    // or is refused (3260); it never takes the same code.
    dao::Transaction transaction(db_);
    auto rs = openRow(db_, name, dao::RecordsetType::Dynaset);
    std::string code;
    if (rs.eof()) {
        if (!firstCode)
            throw dao::Error(dao::errc::NoCurrentRecord, "No current record.");
        // With first code "0001" the caller gets "0001" and the new row holds "0002".
        code = std::string(*firstCode);
        std::string next = code;
        core::NextCode36(next);
        rs.addNew();
        rs.setField("Parameter", name);
        rs.setField("IntVal", 0);
        rs.setField("StrVal", next);
    } else {
        rs.edit();
        const auto v = rs.field("StrVal");
        code = v.isNull() ? std::string() : v.toText();
        std::string next = code;
        core::NextCode36(next);
        rs.setField("StrVal", next);
    }
    rs.update();
    transaction.commit();
    // The code is handed out only after the commit, so a failed store gives the caller an error
    // and no code.
    return code;
}

std::int32_t Params::takeItemPart(std::string_view dbName)
{
    return db_.stepCounter(dbName, {1, 1, std::string(kFamilyFiller)});
}

void Params::resetItemPart(std::string_view dbName)
{
    dao::Transaction transaction(db_);
    auto rs = openRow(db_, dbName, dao::RecordsetType::Dynaset);
    // A missing row needs no reset, since takeItemPart starts it at 1 anyway.
    if (!rs.eof()) {
        rs.edit();
        rs.setField("IntVal", 1);
        rs.update();
    }
    transaction.commit();
}

std::int32_t Params::takeComponentVersion(std::string_view description)
{
    // Checked before the step: a component named "WordID" would otherwise draw its versions from
    // the word counter and move that counter on.
    if (isSystemParameter(description))
        throw std::invalid_argument("The component name " + std::string(description) +
                                    " is taken by one of the catalogue's own settings or counters");
    return db_.stepCounter(description, {1, 1, std::string(kFamilyFiller)});
}

}  // namespace orv::schema
