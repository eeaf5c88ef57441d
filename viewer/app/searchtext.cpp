/*
 * Turns the query box's text into the query the engine runs, and an outcome code into the words
 * the pane shows. Search and Refine clean the text first, while a word picked from a list is
 * joined to the box as it stands; each hands back the box text apart from the query. Nothing is
 * stored between calls, so a result depends on the arguments and the loaded viewer strings.
 */
#include "viewer/app/searchtext.h"

#include <algorithm>

#include "viewer/model/strings.h"

namespace orv::viewer {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string text(int id)
{
    return std::string(LoadViewerString(id));
}

}  // namespace

std::string CleanQueryText(std::string_view in)
{
    std::string out;
    out.reserve(in.size());
    bool inRun = false;
    for (const char c : in) {
        // Where char is signed, bytes from 128 up would be negative and count as blanks below.
        const auto u = static_cast<unsigned char>(c);
        if (u == 0)
            break;  // the end of the box's text
        if (c == '"')
            continue;
        if (u <= 32) {
            if (!inRun)
                out += ' ';
            inRun = true;
            continue;
        }
        inRun = false;
        out += c;
    }
    return out;
}

std::string DropDigitCommas(std::string_view in)
{
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        // The neighbours are read from the input, so "1,2,3" loses both commas and gives "123",
        // while "1,,2" keeps both.
        if (in[i] == ',' && i > 0 && i + 1 < in.size() && isDigit(in[i - 1]) && isDigit(in[i + 1]))
            continue;
        out += in[i];
    }
    return out;
}

bool HoldsNoWord(std::string_view box)
{
    return std::all_of(box.begin(), box.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

std::optional<SearchRequest> SearchFromBox(std::string_view box)
{
    // Blanks alone pass: three of them become a request for one blank. HoldsNoWord is the test for
    // that case.
    if (box.empty())
        return std::nullopt;
    std::string cleaned = CleanQueryText(box);
    std::string query = DropDigitCommas(cleaned);
    return SearchRequest{std::move(cleaned), std::move(query)};
}

std::optional<SearchRequest> RefineFromBox(std::string_view box)
{
    if (box.empty())
        return std::nullopt;
    std::string cleaned = CleanQueryText(box);
    // Commas between digits stay here: "1,250" runs as "refinelist 1,250".
    std::string query = "refinelist " + cleaned;
    return SearchRequest{std::move(cleaned), std::move(query)};
}

SearchRequest RefineWithWord(std::optional<std::string_view> entry, std::string_view box)
{
    std::string combined = entry ? std::string(*entry) + " " + std::string(box) : std::string();
    // Run as the same words typed are (SearchFromBox): the engine offers
    // more words while they do not yet select items, and shows the items
    // once they do ("every" among them).
    std::string query = DropDigitCommas(combined);
    return SearchRequest{std::move(combined), std::move(query)};
}

OutcomeDisplay DescribeOutcome(int code, int detail, int count)
{
    OutcomeDisplay d;
    const auto error = [&](int help) {
        d.label = text(121);
        d.help = text(help);
        d.isError = true;
    };
    switch (code) {
    case 1:
        d.label = text(117);
        d.fillWordLists = true;
        break;
    case 2:
    case 3:
        d.label = text(148);
        d.fillWordLists = true;
        break;
    case 4:
        d.resultMode = NoWordsMode;
        // Count 1 gives "1 ", string 151, one blank and string 143; count 2 puts an "s" before
        // that blank.
        if (count <= 0)
            d.label = text(146);
        else
            d.label = std::to_string(count) + " " + text(151) + (count == 1 ? " " : "s ") + text(143);
        break;
    case -1: error(122); break;
    // The one error that brings words: `help` stays empty, and ShowSearchOutcome shows the area
    // list in its place.
    case -2:
        d.label = text(120);
        d.fillWordLists = true;
        d.isError = true;
        break;
    case -3: error(123); break;
    case -4: error(124); break;
    case -5: error(125); break;
    case -6: error(126); break;
    case -7: error(127); break;
    case -8:
        d.isError = true;
        if (detail == 11 || detail == 12) {
            d.label = text(134);
            d.help = text(detail == 11 ? 136 : 137);
        } else {
            d.label = text(135);
            d.help = text(138);
        }
        break;
    case -9: error(128); break;
    case -10: error(129); break;
    case -11: error(130); break;
    case -12: error(133); break;
    case -14: error(132); break;
    case -15: error(157); break;
    case -16: error(158); break;
    // RunSearch's -18 for a database it cannot use lands here and reads like -12.
    default: error(133); break;
    }
    return d;
}

}  // namespace orv::viewer
