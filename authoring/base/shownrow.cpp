/*
 * Remembers what a window showed of a row and decides field by field what a save may write.
 * write() first runs clashes() on the pending edit and throws if it finds any; otherwise it sets
 * what changed() returns, and finish() updates or cancels. After a throw, clashQuestion() and
 * clashCopy() word the conflict, and overwrite() moves the baseline so that the write can be tried
 * again.
 */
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
        // Single is tested before Double because the narrower side sets the precision: 0.1 as a
        // Single and 0.1 as a Double differ as doubles but agree as floats.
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

// Keeps the address of the snapshot and no copy, so row() may be followed only while that ShownRow
// lives.
ChangedByOther::ChangedByOther(const ShownRow& row, std::vector<Clash> clashes)
    : std::runtime_error("This record has been changed by another user since you started editing it."), row_(&row),
      clashes_(std::move(clashes))
{
}

namespace {

std::string labelOf(const ClashWords& words, std::string_view field)
{
    return words.label ? words.label(field) : std::string(field);
}

std::string textOf(const ClashWords& words, std::string_view field, const dao::Value& value)
{
    if (words.text)
        return words.text(field, value);
    return value.isNull() ? std::string("(none)") : value.toText();
}

}  // namespace

std::string clashQuestion(std::string_view what, const std::vector<Clash>& clashes, const ClashWords& words)
{
    std::string text = "This record has been changed by another user since you started editing it: ";
    text += what;
    text += ".\r\n";
    for (const Clash& c : clashes)
        text += "\r\n" + labelOf(words, c.field) + ": stored now " + textOf(words, c.field, c.stored) + ", yours " +
                textOf(words, c.field, c.mine);
    text += "\r\n\r\nStore yours over it?\r\nNo shows the stored values and puts yours on the clipboard, to paste.";
    return text;
}

std::string clashCopy(const std::vector<Clash>& clashes, const ClashWords& words)
{
    std::string text;
    for (const Clash& c : clashes) {
        // The break goes in front of every line but the first, so the copied text does not end in
        // one.
        if (!text.empty())
            text += "\r\n";
        text += labelOf(words, c.field) + ": " + textOf(words, c.field, c.mine);
    }
    return text;
}

bool isRowChangedMeanwhile(const std::exception& e)
{
    // The pointer form of dynamic_cast gives null for an exception of another type, which then
    // returns false instead of throwing.
    const auto* error = dynamic_cast<const dao::Error*>(&e);
    return error != nullptr && error->number() == dao::errc::WriteConflict;
}

namespace {

using Fields = ShownRow::Fields;

// Field names match without regard to letter case; the first match is taken, and end() means none.
Fields::iterator named(Fields& fields, std::string_view name)
{
    return std::find_if(fields.begin(), fields.end(),
                        [&](const auto& f) { return text::compareNoCase(f.first, name) == 0; });
}
Fields::const_iterator named(const Fields& fields, std::string_view name)
{
    return std::find_if(fields.begin(), fields.end(),
                        [&](const auto& f) { return text::compareNoCase(f.first, name) == 0; });
}

}  // namespace

void ShownRow::take(Fields shown, Fields stored)
{
    shown_ = std::move(shown);
    stored_ = std::move(stored);
    held_ = true;
}

void ShownRow::forget()
{
    shown_.clear();
    stored_.clear();
    held_ = false;
}

std::vector<Clash> ShownRow::clashes(dao::Recordset& rs, const Fields& edited) const
{
    std::vector<Clash> out;
    if (!held_ || rs.editMode() != dao::EditMode::Edit)
        return out;
    for (const auto& [name, value] : changed(edited)) {
        const auto was = named(shown_, name);
        // A field never shown has no value to have been changed from.
        if (was == shown_.end())
            continue;
        // Read before any setField below, since afterwards the field gives back the pending value
        // and no longer the one the edit read.
        const dao::Value stored = rs.field(name);
        dao::Value shown = was->second;
        if (const auto read = named(stored_, name); read != stored_.end()) {
            shown = read->second;
        } else {
            // The shown value as the field stores it: the field's own
            // conversion, read back from the pending edit (a box's text
            // "9.50" is the number 9.5 there).
            try {
                rs.setField(name, was->second);
                shown = rs.field(name);
            } catch (const dao::Error&) {
                // A value the field cannot take compares as it is.
            }
        }
        // Setting and reading back gives the author's value in the field's own type. With 5 shown
        // and 9 typed, a stored 7 is a clash, but a stored 5 or 9 is not. A value the field
        // refuses throws from here to the caller, unlike in the attempt above.
        rs.setField(name, value);
        const dao::Value mine = rs.field(name);
        if (!sameStoredValue(stored, shown) && !sameStoredValue(stored, mine))
            out.push_back({name, shown, stored, mine});
    }
    return out;
}

void ShownRow::overwrite(const std::vector<Clash>& clashes)
{
    for (const Clash& c : clashes) {
        // stored_ goes first because clashes() prefers it. With 5 shown, 7 stored and 9 typed, the
        // baseline becomes 7: the next write stores 9 if the row still holds 7, and clashes again
        // if it now holds 8.
        if (const auto read = named(stored_, c.field); read != stored_.end())
            read->second = c.stored;
        else if (const auto was = named(shown_, c.field); was != shown_.end())
            was->second = c.stored;
    }
}

ShownRow::Fields ShownRow::changed(const Fields& edited) const
{
    if (!held_)
        return edited;
    Fields out;
    for (const auto& [name, value] : edited) {
        // Compared with shown_ and not stored_, so a box left at "(600)" counts as unchanged
        // although the file holds -1.
        const auto was = named(shown_, name);
        if (was == shown_.end() || !sameStoredValue(was->second, value))
            out.emplace_back(name, value);
    }
    return out;
}

std::size_t ShownRow::write(dao::Recordset& rs, const Fields& edited) const
{
    if (std::vector<Clash> found = clashes(rs, edited); !found.empty()) {
        // clashes() has already put some of the author's values on the pending edit; cancelling
        // drops them before the throw.
        rs.cancelUpdate();
        throw ChangedByOther(*this, std::move(found));
    }
    // clashes() may have set some of these already. Setting them all again covers the fields it
    // skips: those never shown, and all of them when no snapshot is held.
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
    // Only an edit is cancelled when nothing was written; a new row is stored even with no field
    // set.
    if (written == 0 && rs.editMode() == dao::EditMode::Edit)
        rs.cancelUpdate();
    else
        rs.update();
}

}  // namespace orv::core
