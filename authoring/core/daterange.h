#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/dao/recordset.h"

namespace orv::core {

// One date range of an item or a category, as its row stores it. Years are
// negative for BC; with decade or century resolution they are the encoded
// boundaries of the first and last decade or century. A field without a
// value is nothing.
struct DateRangeRecord {
    std::optional<std::int32_t> S_Year;
    std::optional<std::int32_t> S_Month;  // 1..12, 0 = no month
    std::optional<std::int32_t> S_Day;    // 0 = no day
    std::optional<std::int32_t> E_Year;   // 0 = the range has no end
    std::optional<std::int32_t> E_Month;
    std::optional<std::int32_t> E_Day;
    std::optional<std::int32_t> Resolution;  // 1 year, 2 decade, other century
};

// "Jan" .. "Dec" for 1..12; empty for any other value.
std::string GetMonthAbbrev(int month);

// The one-line text of a date range: "3/4/1999", "Mar 1999 to Jun 2001",
// "1960-80s", "19 to 20 Cent.", "500 BC to 200 AD". Comparisons with a field
// without a value fail; such a field whose number enters the text raises
// dao::Error 94 (invalid use of Null), a month field outside 0..255 error 6.
std::string GetDateRangeText(const DateRangeRecord& record);

// The text of the current row of a recordset that has the seven fields
// (tblProductDates, tblRangeDates); empty when it holds no rows. The position
// is not changed. A missing field raises the recordset's error.
std::string GetDateRangeText(const dao::Recordset& recordset);

}  // namespace orv::core
