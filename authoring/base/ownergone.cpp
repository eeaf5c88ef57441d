/*
 * Builds the error for a write whose owner row is gone, and runs the checks that raise it. Each
 * check selects the owner by id inside the caller's transaction and throws with kind, id and name
 * when no row comes back. describe() words the owner both for the exception's message and, through
 * owner(), for the refusal texts a window shows.
 */
#include "authoring/base/ownergone.h"

#include <cassert>
#include <cctype>
#include <cstdlib>

namespace orv::core {

namespace {

// A value that reads as a number is named as it is; any other text in
// quotes, so an empty one shows.
std::string valueWords(const std::string& value)
{
    // strtod has to consume the whole text: "2.5" stays bare, while "2.5x" is quoted. It skips
    // leading blanks by itself, so " 7" is quoted only because of the isspace test.
    char* end = nullptr;
    (void)std::strtod(value.c_str(), &end);
    const bool number = !value.empty() && end == value.c_str() + value.size() && !std::isspace(
                                                                                    static_cast<unsigned char>(value[0]));
    return number ? value : "\"" + value + "\"";
}

std::string describe(OwnerGone::Kind kind, std::int32_t id, const std::string& name,
                     const std::optional<std::string>& value)
{
    std::string text = kind == OwnerGone::Kind::Item       ? "The item "
                       : kind == OwnerGone::Kind::Category ? "The category "
                                                           : "The company ";
    // The name wins over the value, and the value over the id, so the 0 that ofValue() stores as
    // id never reaches the text.
    text += !name.empty() ? "\"" + name + "\"" : value ? valueWords(*value) : std::to_string(id);
    return text;
}

std::string goneWords(const std::string& owner)
{
    return owner + " has been deleted by another author or program";
}

bool rowExists(dao::Database& db, const char* select, std::int32_t id)
{
    // The assertion vanishes in a build with NDEBUG, so callers have to keep to the transaction
    // rule themselves.
    assert(db.inTransaction() && "the owner is looked for inside the dependent write's transaction");
    dao::Recordset rs = db.openRecordset(select, {dao::Value(id)}, dao::RecordsetType::Snapshot);
    return !rs.eof();
}

}  // namespace

OwnerGone::OwnerGone(Kind kind, std::int32_t id, std::string name, std::string table)
    : OwnerGone(kind, id, std::move(name), std::move(table), std::nullopt)
{
}

// The base class is initialised first, so describe() reads name and value before they are moved
// into the members.
OwnerGone::OwnerGone(Kind kind, std::int32_t id, std::string name, std::string table,
                     std::optional<std::string> value)
    : dao::Error(dao::errc::ForeignKeyViolation, goneWords(describe(kind, id, name, value))),
      kind_(kind), id_(id), name_(std::move(name)), table_(std::move(table)), value_(std::move(value))
{
}

OwnerGone OwnerGone::ofValue(Kind kind, std::string value, std::string table)
{
    return OwnerGone(kind, 0, {}, std::move(table), std::move(value));
}

OwnerGone OwnerGone::named(std::string name) const
{
    // A new object is built because the message is fixed in the constructor; setting name_ alone
    // would leave the old words in it.
    if (name.empty())
        return *this;
    return OwnerGone(kind_, id_, std::move(name), table_, value_);
}

std::string OwnerGone::owner() const
{
    return describe(kind_, id_, name_, value_);
}

std::string OwnerGone::refusal(std::string_view what, std::string_view keptIn) const
{
    return refusal(what) + "\r\nWhat you typed stays in the " + std::string(keptIn) + " for you to copy.";
}

std::string OwnerGone::refusal(std::string_view what) const
{
    return owner() + " has been deleted by another author or program; the " + std::string(what) + " is not stored.";
}

void RequireItemRow(dao::Database& db, std::int32_t ProductID, std::string_view name)
{
    if (!rowExists(db, "SELECT ProductID FROM tblProduct WHERE ProductID = ?", ProductID))
        throw OwnerGone(OwnerGone::Kind::Item, ProductID, std::string(name));
}

void RequireCategoryRow(dao::Database& db, std::int32_t RangeID, std::string_view name)
{
    if (!rowExists(db, "SELECT RangeID FROM tblSubRange WHERE RangeID = ?", RangeID))
        throw OwnerGone(OwnerGone::Kind::Category, RangeID, std::string(name));
}

void RequireCompanyRow(dao::Database& db, std::int32_t ManufacturerID, std::string_view name)
{
    // A row with this id but another CompanyID counts as missing and is refused just like a
    // deleted one.
    if (!rowExists(db, "SELECT ManufacturerID FROM tblManufacturer WHERE ManufacturerID = ? AND CompanyID = 0",
                   ManufacturerID))
        throw OwnerGone(OwnerGone::Kind::Company, ManufacturerID, std::string(name));
}

}  // namespace orv::core
