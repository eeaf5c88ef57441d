#pragma once

// The search pane's side of a search: how the typed text becomes the query
// the engine sees, and how the engine's outcome code becomes the label and
// help text the pane shows. Plain functions; the pane calls them and
// CViewerApp::RunSearch uses the outcome table.

#include <optional>
#include <string>
#include <string_view>

namespace orv::viewer {

// What a search button does: the text written back into the query box and
// the query run.
struct SearchRequest {
    std::string boxText;
    std::string query;
    bool operator==(const SearchRequest&) const = default;
};

// Characters 33-255 are kept except the double quote, which is dropped; a
// run of characters 1-32 (blanks, tabs, line breaks) becomes one blank,
// leading and trailing runs too; a dropped quote does not end a run.
// Nothing is trimmed.
std::string CleanQueryText(std::string_view text);

// The text without every comma that has a decimal digit right before and
// right after it ("1,250" -> "1250"); other commas stay.
std::string DropDigitCommas(std::string_view text);

// What the pane says when Search (or Enter) finds no word in the box: what
// to type there. Each example after the first line is a search that lists
// items (not words to refine by) in the sample catalogue.
inline constexpr char EmptySearchLabel[] = "Type what you are looking for";
inline constexpr char EmptySearchHelp[] =
    "Type words for the items you want in the box above, then press Enter or Search. For example:\r\n"
    "all every lamp\r\nall every chair price < 500\r\nall every table width > 100";
// Whether the box holds nothing but blanks and line breaks.
bool HoldsNoWord(std::string_view box);

// The Search button: nothing for an empty box; otherwise the cleaned text
// goes back into the box and, without commas between digits, is the query.
std::optional<SearchRequest> SearchFromBox(std::string_view box);
// The Refine button: nothing for an empty box; otherwise the cleaned text
// goes back into the box and "refinelist " + it is the query.
std::optional<SearchRequest> RefineFromBox(std::string_view box);
// A double click in a word list: entry + " " + box goes into the box (empty
// with no entry selected), not cleaned, and is run as Search runs the box
// (its commas between digits dropped): the double click answers as typing
// the same words does.
SearchRequest RefineWithWord(std::optional<std::string_view> entry, std::string_view box);

// The search pane's word-list modes: the area words list; the Area and
// Style choices with the style words list; no list.
enum ResultMode : int { AreaWordsMode = 0, BothChoicesMode = 1, NoWordsMode = 2 };

// What the pane shows for an outcome code.
struct OutcomeDisplay {
    std::string label;      // empty: none
    std::string help;       // empty: none
    bool fillWordLists = false;
    int resultMode = 0;     // ResultMode
    bool isError = false;   // every code but 1 to 4
    bool operator==(const OutcomeDisplay&) const = default;
};
OutcomeDisplay DescribeOutcome(int code, int detail, int count);

}  // namespace orv::viewer
