#include "authoring/base/ownergone.h"

#include <cassert>

namespace orv::core {

namespace {

std::string describe(OwnerGone::Kind kind, std::int32_t id, const std::string& name)
{
    std::string text = kind == OwnerGone::Kind::Item       ? "The item "
                       : kind == OwnerGone::Kind::Category ? "The category "
                                                           : "The company ";
    text += name.empty() ? std::to_string(id) : "\"" + name + "\"";
    return text;
}

bool rowExists(dao::Database& db, const char* select, std::int32_t id)
{
    assert(db.inTransaction() && "the owner is looked for inside the dependent write's transaction");
    dao::Recordset rs = db.openRecordset(select, {dao::Value(id)}, dao::RecordsetType::Snapshot);
    return !rs.eof();
}

}  // namespace

OwnerGone::OwnerGone(Kind kind, std::int32_t id, std::string name)
    : dao::Error(dao::errc::ForeignKeyViolation,
                 describe(kind, id, name) + " has been deleted by another author or program"),
      kind_(kind), id_(id), name_(std::move(name))
{
}

std::string OwnerGone::owner() const
{
    return describe(kind_, id_, name_);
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
    if (!rowExists(db, "SELECT ManufacturerID FROM tblManufacturer WHERE ManufacturerID = ? AND CompanyID = 0",
                   ManufacturerID))
        throw OwnerGone(OwnerGone::Kind::Company, ManufacturerID, std::string(name));
}

}  // namespace orv::core
