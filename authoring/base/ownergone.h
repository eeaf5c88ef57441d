#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/dao/database.h"
#include "platform/dao/error.h"

namespace orv::core {

// A row that a window is about to write under another row (an item, a
// sub-category, a component, a document or download link under its
// category, a keyword link under its item or category, a contact person
// under its company, an item's own row under the id it was shown with)
// whose row another author or program
// has deleted since the window showed it. Two ovmakers on one catalogue, or
// the sqlite3 tool, may delete a category or an item while another window
// still shows it; storing under it would bring the row back unsaid or leave
// an orphan that a later build stops at.
//
// Invariant: the owner is looked for inside the write transaction of the
// write that depends on it (a write transaction begins with the file's
// write lock taken), so no delete can fall between the look and the write.
// The caller shows the box only after that transaction has ended.
// It is a database error of its own (3201, "a related record is
// required"): a caller that handles only the layer's errors reports it as
// one rather than letting it out of a window's handler; a caller with words
// of its own for it lets it pass (catches it before dao::Error).
class OwnerGone : public dao::Error {
public:
    enum class Kind { Item, Category, Company };
    // `name` as the window showed it; may be empty. `table`: the refused
    // row's table, when known.
    OwnerGone(Kind kind, std::int32_t id, std::string name, std::string table = {});
    // A refusal whose owner value is no whole number of the key's range
    // ("2.5", a text): it names no row, and is named by `value` as the
    // write gave it; id() is 0, which no window shows.
    static OwnerGone ofValue(Kind kind, std::string value, std::string table);
    Kind kind() const { return kind_; }
    std::int32_t id() const { return id_; }
    const std::string& name() const { return name_; }
    // The refused row's table ("tblRangeDates"); empty when not known.
    const std::string& table() const { return table_; }
    // The same refusal with the owner's name as the window showed it
    // (kept as it is when `name` is empty).
    OwnerGone named(std::string name) const;
    // "The item \"desk lamp\"" or "The category \"Lamps\"" ("The item 12"
    // without a name, "The category 2.5" for a value that is no whole
    // number, a text in quotes), for the first words of the caller's box.
    std::string owner() const;
    // The words every window refuses such a write with: the owner, that it
    // is gone, that `what` ("item", "category", ...) is not stored, and that
    // the typed text stays in `keptIn` ("editor", "window").
    std::string refusal(std::string_view what, std::string_view keptIn) const;
    // The same words without the last sentence, for a write that keeps
    // nothing typed (an organiser's move): "... ; the move is not stored."
    std::string refusal(std::string_view what) const;

private:
    Kind kind_;
    std::int32_t id_;
    std::string name_;
    OwnerGone(Kind kind, std::int32_t id, std::string name, std::string table, std::optional<std::string> value);

    std::string table_;
    std::optional<std::string> value_;  // the owner value when it is no whole number
};

// Throws OwnerGone unless tblProduct holds the item / tblSubRange the
// category. To be called inside the write transaction of the dependent
// write (asserted).
void RequireItemRow(dao::Database& db, std::int32_t ProductID, std::string_view name = {});
void RequireCategoryRow(dao::Database& db, std::int32_t RangeID, std::string_view name = {});
// A company of the address book: a tblManufacturer row with CompanyID 0.
void RequireCompanyRow(dao::Database& db, std::int32_t ManufacturerID, std::string_view name = {});

}  // namespace orv::core
