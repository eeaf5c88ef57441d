#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dao/database.h"

namespace orv::schema {

// A setting row of tblParams with the value readers take when the row is
// missing.
struct IntSetting {
    std::string_view name;
    std::int32_t defaultValue;
};
struct TextSetting {
    std::string_view name;
    std::string_view defaultValue;
};

// An IntVal counter: IntVal holds the next id. Taking one returns IntVal and
// stores IntVal + step; without the row the id is `first` and the row is
// added holding first + step. A counter marked mustExist has no such
// default: taking it from a database without the row fails.
struct IntCounter {
    std::string_view name;
    std::int32_t first = 1;
    std::int32_t step = 1;
    bool mustExist = false;
};

// The fixed rows of tblParams, each name exactly as stored.
namespace params {
// counters
inline constexpr IntCounter WordID{"WordID"};
inline constexpr IntCounter WordNumber{"WordNumber", 101};           // adding a word
inline constexpr IntCounter WordNumberRenumber{"WordNumber", 100};   // renumbering the dictionary
inline constexpr IntCounter WordGroupNumber{"WordGroupNumber", 1, 1, true};
inline constexpr IntCounter ChoiceNumber{"ChoiceNumber"};
inline constexpr IntCounter RangeDownloadNumber{"RangeDownloadNumber"};
inline constexpr IntCounter DocNumber{"DocNumber"};
inline constexpr IntCounter MemoNumber{"MemoNumber"};
inline constexpr IntCounter PublishingSetNo{"PublishingSetNo"};
inline constexpr IntCounter FTPHostID{"FTPHostID", 1, 2};  // id + 1 stays free for the host's CGI site
inline constexpr IntCounter FTPDirID{"FTPDirID"};
inline constexpr IntCounter MastCatID{"MastCatID"};        // master catalogue only

// base-36 code counters (StrVal)
inline constexpr std::string_view ProductNumber = "ProductNumber";
inline constexpr std::string_view MapNumber = "MapNumber";
inline constexpr std::string_view CompNumber = "CompNumber";
inline constexpr std::string_view CompNumberFirst = "0001";

// settings
inline constexpr IntSetting DBversion{"DBversion", 0};  // readers test only whether the row exists
inline constexpr std::int32_t CurrentDBversion = 2;
inline constexpr IntSetting SeekmillState{"SeekmillState", 0};
inline constexpr TextSetting CatalogueTitle{"CatalogueTitle", ""};
inline constexpr TextSetting FilePrefix{"FilePrefix", "00_"};
inline constexpr TextSetting CurrencySymbol{"CurrencySymbol", ""};
inline constexpr IntSetting DefaultEmailContact{"DefaultEmailContact", 0};
// The publication whose build last filled tblRangeTableForKwdSearch.
inline constexpr std::string_view RangeTableForKwdSearchSet = "RangeTableForKwdSearchSet";

// The twelve image size and quality rows (authoring/core/imageparams.cpp
// reads and writes them).
inline constexpr IntSetting JpgExtraLargeQual{"JpgExtraLargeQual", 75};
inline constexpr IntSetting JpgLargeQual{"JpgLargeQual", 50};
inline constexpr IntSetting JpgSmallQual{"JpgSmallQual", 50};
inline constexpr IntSetting JpgMatThumbQual{"jpgMatThumbQual", 50};
inline constexpr IntSetting JpgExtraLargeX{"JpgExtraLargeX", 1024};
inline constexpr IntSetting JpgExtraLargeY{"JpgExtraLargeY", 1024};
inline constexpr IntSetting JpgLargeX{"JpgLargeX", 480};
inline constexpr IntSetting JpgLargeY{"JpgLargeY", 480};
inline constexpr IntSetting JpgSmallX{"JpgSmallX", 90};
inline constexpr IntSetting JpgSmallY{"JpgSmallY", 90};
inline constexpr IntSetting JpgMatThumbX{"JpgMatThumbX", 60};
inline constexpr IntSetting JpgMatThumbY{"JpgMatThumbY", 60};
}  // namespace params

// The rows named after a category, an item or a component share the name
// space of the fixed rows (the names are stored bare, as every database
// already holds them).

// The category-code row of a category: "R" followed by its code; "R00" for
// the top level (an empty code).
std::string categoryCodeParameter(std::string_view structure);

// True for a name under which the system keeps one of its own values: a
// counter, code counter, setting or image row above, or a category-code row
// ("R" + a code of two-character levels joined by points). Letter case aside,
// as the table compares names. A counter named after an item or a component
// must never be such a name, or its steps would overwrite the system's value.
bool isSystemParameter(std::string_view name);

// The parameter table of one database (tblParams). Names compare without
// regard to case; every access uses the first row of a name. A name reaches
// the database as a value, never as part of the statement.
//
// Every counter step is atomic across processes: two writers never receive
// the same id or code.
class Params {
public:
    explicit Params(dao::Database db) : db_(std::move(db)) {}

    bool exists(std::string_view name) const;
    // The value of a row; nothing when the row is missing or the value is Null.
    std::optional<std::int32_t> intValue(std::string_view name) const;
    std::optional<std::string> textValue(std::string_view name) const;

    // A setting: its stored value, or its default when the row (or the
    // value) is missing.
    std::int32_t read(const IntSetting& setting) const;
    std::string read(const TextSetting& setting) const;

    // Stores one value column, adding the row when it is missing; the other
    // column is left as it is.
    void setInt(std::string_view name, std::int32_t value);
    void setText(std::string_view name, std::string_view value);
    void write(const IntSetting& setting, std::int32_t value) { setInt(setting.name, value); }
    void write(const TextSetting& setting, std::string_view value) { setText(setting.name, value); }

    // Deletes every row of the name; nothing when there is none.
    void remove(std::string_view name);

    // Takes the next id of an IntVal counter. A mustExist counter without its
    // row raises dao::Error 3021 (no current record).
    std::int32_t take(const IntCounter& counter);

    // Takes the next code of a base-36 StrVal counter: returns the stored
    // code and stores its successor (NextCode36, same width). Without the
    // row: with a first code, that code is returned and the row is added
    // holding its successor (IntVal 0); without one, dao::Error 3021.
    std::string takeCode(std::string_view name, std::optional<std::string_view> firstCode = std::nullopt);

    // The item's part counter (its rows of tblAutodesk and
    // tblInsertedProducts share it): the next PartID, 1 for the first part;
    // the row is named after the item's DbName and carries StrVal " ".
    std::int32_t takeItemPart(std::string_view dbName);
    // Sets the item's part counter back to 1, when it exists.
    void resetItemPart(std::string_view dbName);
    // The next drawing Version of a component, named after its Description.
    // A description that is a system name (isSystemParameter) raises
    // std::invalid_argument and leaves the table alone; callers refuse such a
    // component before they take any number.
    std::int32_t takeComponentVersion(std::string_view description);

private:
    dao::Database db_;
};

}  // namespace orv::schema
