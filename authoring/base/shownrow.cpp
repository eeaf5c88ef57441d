#include "authoring/base/shownrow.h"

#include <algorithm>

#include "platform/dao/error.h"
#include "platform/text/collate.h"

namespace orv::core {

bool sameStoredValue(const dao::Value& a, const dao::Value& b)
{
    using Kind = dao::Value::Kind;
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (a.isNumber() && b.isNumber()) {
        if (a.kind() == Kind::Single || b.kind() == Kind::Single)
            return static_cast<float>(a.toDouble()) == static_cast<float>(b.toDouble());
        if (a.kind() == Kind::Double || b.kind() == Kind::Double)
            return a.toDouble() == b.toDouble();
        return a.toInt64() == b.toInt64();
    }
    if (a.kind() == Kind::Text && b.kind() == Kind::Text)
        return a.text() == b.text();
    return false;
}

bool isRowChangedMeanwhile(const std::exception& e)
{
    const auto* error = dynamic_cast<const dao::Error*>(&e);
    return error != nullptr && error->number() == dao::errc::WriteConflict;
}

void ShownRow::take(Fields shown)
{
    shown_ = std::move(shown);
    held_ = true;
}

void ShownRow::forget()
{
    shown_.clear();
    held_ = false;
}

ShownRow::Fields ShownRow::changed(const Fields& edited) const
{
    if (!held_)
        return edited;
    Fields out;
    for (const auto& [name, value] : edited) {
        const auto was = std::find_if(shown_.begin(), shown_.end(), [&](const auto& f) {
            return text::compareNoCase(f.first, name) == 0;
        });
        if (was == shown_.end() || !sameStoredValue(was->second, value))
            out.emplace_back(name, value);
    }
    return out;
}

std::size_t ShownRow::write(dao::Recordset& rs, const Fields& edited) const
{
    const Fields fields = rs.editMode() == dao::EditMode::AddNew ? edited : changed(edited);
    for (const auto& [name, value] : fields)
        rs.setField(name, value);
    return fields.size();
}

void ShownRow::store(dao::Recordset& rs, const Fields& edited) const
{
    finish(rs, write(rs, edited));
}

void ShownRow::finish(dao::Recordset& rs, std::size_t written)
{
    if (written == 0 && rs.editMode() == dao::EditMode::Edit)
        rs.cancelUpdate();
    else
        rs.update();
}

}  // namespace orv::core
