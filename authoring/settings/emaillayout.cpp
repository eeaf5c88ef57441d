/*
 * Turns an e-mail layout into the keyword lines of its text file and back. EmailLayoutLines and
 * readLines are two halves of one format, so a keyword, its place in the sequence or its quoting
 * has to change in both. On reading, Lines hands out the decoded lines one by one, and readLines
 * keeps one in hand, tests it for the next optional part and fetches another once it is used. The
 * caller's layout is filled in place, so a field that is not reset keeps its former content.
 * Running out of lines travels as an exception, a refusal as false.
 */
#include "authoring/settings/emaillayout.h"

#include <cstddef>
#include <tuple>

#include "platform/paths/paths.h"
#include "platform/text/lines.h"

namespace orv::utilities {

namespace {

constexpr std::size_t None = std::string::npos;

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// The text from `from` up to the next double quote, or to the line's end
// when none follows (invariant 1). `quote` gets the quote's position, None
// when the text ran to the line's end.
std::string upToQuote(const std::string& line, std::size_t from, std::size_t& quote)
{
    // Callers pass positions such as quote + 3, which can lie beyond the end of a short line,
    // where substr would throw std::out_of_range.
    if (from >= line.size()) {
        quote = None;
        return {};
    }
    quote = line.find('"', from);
    return line.substr(from, quote == None ? None : quote - from);
}

std::string upToQuote(const std::string& line, std::size_t from)
{
    std::size_t quote = None;
    return upToQuote(line, from, quote);
}

// The order line's third character: a slot 1 to 4, else none.
int orderOptionOf(const std::string& line)
{
    // "S,2" gives 2. "E,-1" has '-' in third place and gives 0, as does a line of fewer than three
    // characters.
    return line.size() > 2 && line[2] >= '1' && line[2] <= '4' ? line[2] - '0' : 0;
}

// The lines of a file, one after the other.
class Lines {
public:
    struct End {};  // the file ended where a line was needed

    explicit Lines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
    bool atEnd() const { return next_ >= lines_.size(); }
    // The next line; the file must have one.
    const std::string& need()
    {
        if (atEnd())
            throw End{};
        // The reference points into lines_, which does not change after construction, so it holds
        // as long as this object does.
        return lines_[next_++];
    }

private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
};

void clearSlot(EmailOption& slot)
{
    slot = {};
}

// Reads the layout; returns false when the file is refused.
bool readLines(Lines& in, EmailLayout& l)
{
    if (in.need() != "EMAIL CONTROL")
        return false;

    std::string line = in.need();
    int read = 0;
    while (line.starts_with("\"")) {
        // Tested before a slot is taken: a fifteenth quoted line refuses the file instead of
        // writing past the array.
        if (read == AddressCount)
            return false;
        std::size_t quote = None;
        EmailAddress& a = l.address[static_cast<std::size_t>(read++)];
        // In "Name:","NM" the title runs from 1 to the quote at 6, and the prefix starts at 6 + 3
        // = 9, behind the closing quote, the comma and the opening quote.
        a.title = upToQuote(line, 1, quote);
        a.prefix = quote == None ? std::string() : upToQuote(line, quote + 3);
        line = in.need();
    }
    // Slots without a line are emptied, or they would keep the text of the layout passed in. The
    // line in hand is now the first one that is not an address.
    for (int i = read; i < AddressCount; ++i)
        l.address[static_cast<std::size_t>(i)] = {};

    l.subject.clear();
    if (line == "SUBJECT") {
        l.subject = in.need();
        line = in.need();
    }

    // The option blocks below can only set marks, so the old ones have to be cleared first.
    for (auto& row : l.excludes)
        row.fill(false);
    // The loop over the blocks empties slots 2 to 4 when they are missing but passes over slot 1,
    // which is therefore emptied here.
    clearSlot(l.options[0]);
    l.noOptionsHeader.clear();

    if (line == "OPTINLINE") {
        l.inLine = true;
        const std::string order = in.need();
        // Set for the in-line form only; with OPTINBLOCK the flag keeps what the layout held.
        l.optionAtStart = order.starts_with("S");
        l.orderOption = orderOptionOf(order);
        line = in.need();
    } else if (line == "OPTINBLOCK") {
        l.inLine = false;
        std::string order = in.need();
        // The header line is optional and is told from the order line by its leading quote.
        if (order.starts_with("\"")) {
            l.noOptionsHeader = upToQuote(order, 1);
            order = in.need();
        }
        l.orderOption = orderOptionOf(order);
        line = in.need();
    }

    // The line in hand waits until its number comes up: with OPT2 as the first heading, k = 1
    // passes without reading and k = 2 takes it. The blocks must therefore stand in ascending
    // order.
    for (int k = 1; k <= OptionCount; ++k) {
        EmailOption& slot = l.options[static_cast<std::size_t>(k - 1)];
        if (line != "OPT" + std::to_string(k)) {
            if (k > 1)
                clearSlot(slot);
            continue;
        }
        const std::string option = in.need();
        slot.header = option.substr(0, 1);
        // For O,"Order","ORDER",23 the prompt runs from 3 to the quote at 8, the data from 11 to
        // the quote at 16, and the excluded slots start at 18. Where a closing quote is missing,
        // quote becomes None and what would follow is left empty.
        std::size_t quote = None;
        slot.prompt = upToQuote(option, 3, quote);
        slot.data = quote == None ? std::string() : upToQuote(option, quote + 3, quote);
        if (quote != None && quote + 1 < option.size()) {
            for (std::size_t i = quote + 2; i < option.size(); ++i) {
                // Under slot 1 the digit 3 marks excludes[0][2] and excludes[2][0]. The slot's own
                // number and characters outside 1 to 4 are skipped.
                const int other = option[i] - '0';
                if (other >= 1 && other <= OptionCount && other != k) {
                    l.excludes[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(other - 1)] = true;
                    l.excludes[static_cast<std::size_t>(other - 1)][static_cast<std::size_t>(k - 1)] = true;
                }
            }
        }
        line = in.need();
    }

    // The file names an item only when it is included, so a missing line has to read as off.
    l.catName = false;
    l.shortDesc = false;
    l.catNamePrefix.clear();
    l.shortDescPrefix.clear();
    l.quantityPrefix.clear();

    // Without a comma find gives npos, and the whole line is the keyword.
    const auto keywordOf = [](const std::string& text) { return text.substr(0, text.find(',')); };
    // The prefix after "<KEYWORD>," and a quote; empty without one.
    const auto prefixOf = [](const std::string& text) {
        // CATNAME,"REF" has its comma at 7 and its text from 9.
        const std::size_t comma = text.find(',');
        return comma == None || comma + 1 >= text.size() ? std::string() : upToQuote(text, comma + 2);
    };
    // Tells whether the loop below has already fetched the material line. If not, the line in hand
    // counts as used and the next one is read.
    bool materialFound = false;
    if (line == "LINEDATA") {
        line = in.need();
        std::string keyword = keywordOf(line);
        for (const auto& [name, include, prefix] :
             {std::tuple{"CATNAME", &l.catName, &l.catNamePrefix}, std::tuple{"SHORTDESC", &l.shortDesc, &l.shortDescPrefix}}) {
            if (keyword != name)
                continue;
            *include = true;
            *prefix = prefixOf(line);
            if (in.atEnd())
                return true;
            line = in.need();
            // The emptied keyword matches neither a remaining name nor QUANTITY, so the material
            // line stays in hand.
            if (line.starts_with("MAT")) {
                materialFound = true;
                keyword.clear();
            } else {
                keyword = keywordOf(line);
            }
        }
        if (keyword == "QUANTITY")
            l.quantityPrefix = prefixOf(line);
    }

    if (!materialFound) {
        if (in.atEnd())
            return true;
        line = in.need();
    }
    const std::pair<const char*, std::pair<bool, bool>> materials[] = {
        {"MATREF", {true, false}}, {"MATDESC", {false, true}}, {"MATBOTH", {true, true}}, {"MATNONE", {false, false}}};
    bool known = false;
    for (const auto& [name, flags] : materials) {
        if (line == name) {
            l.matName = flags.first;
            l.matDesc = flags.second;
            known = true;
        }
    }
    // A known material line is used up. Any other line turns both flags off and stays in hand for
    // the note checks.
    if (known) {
        if (in.atEnd())
            return true;
        line = in.need();
    } else {
        l.matName = false;
        l.matDesc = false;
    }

    if (line.starts_with("NOTEPREFIX")) {
        // Ten letters, a comma and a quote come first, so the text starts at 12; NOTEPOSTFIX is
        // one letter longer and starts at 13.
        l.notePrefix = upToQuote(line, 12);
        if (in.atEnd())
            return true;
        line = in.need();
    }
    if (line.starts_with("NOTEPOSTFIX")) {
        l.notePostfix = upToQuote(line, 13);
        if (in.atEnd())
            return true;
        line = in.need();
    }
    l.noteLast = line == "NOTELAST";
    return true;
}

}  // namespace

void DefaultEmailLayout(EmailLayout& l)
{
    static constexpr const char* titles[RequiredAddressCount] = {
        "Name:",  "Company:", "Address1:", "Address2:", "Address3:", "Town:",
        "County:", "Country:", "Post code:", "Phone:",  "Fax:",      "Email:"};
    for (int i = 0; i < AddressCount; ++i)
        l.address[static_cast<std::size_t>(i)] = {i < RequiredAddressCount ? titles[i] : "", ""};
    l.subject = "From O|V Catalogue";
    l.options = {EmailOption{"O", "Order", "ORDER"}, EmailOption{"I", "Information", "INFO"}, EmailOption{},
                 EmailOption{}};
    // Slot 1 is the "Order" option set just above.
    l.orderOption = 1;
    l.catName = true;
    l.shortDesc = true;
    l.catNamePrefix.clear();
    l.shortDescPrefix.clear();
    l.quantityPrefix.clear();
    l.inLine = true;
    l.noOptionsHeader.clear();
    l.notePrefix.clear();
    l.notePostfix.clear();
    l.noteLast = false;
}

std::vector<std::string> EmailLayoutLines(const EmailLayout& l)
{
    std::vector<std::string> out{"EMAIL CONTROL"};
    for (int i = 0; i < AddressCount; ++i) {
        const EmailAddress& a = l.address[static_cast<std::size_t>(i)];
        // The first twelve are written even when empty, because the reader assigns address lines
        // by position: leaving out the third would move the later ones up by one.
        if (i < RequiredAddressCount || !a.title.empty())
            out.push_back(quoted(a.title) + "," + quoted(a.prefix));
    }
    if (!l.subject.empty()) {
        out.push_back("SUBJECT");
        out.push_back(l.subject);
    }
    out.push_back(l.inLine ? "OPTINLINE" : "OPTINBLOCK");
    if (!l.inLine && !l.noOptionsHeader.empty())
        out.push_back(quoted(l.noOptionsHeader));
    // The reader looks at the first and the third character only, so "-1" comes back as 0, no
    // order option.
    out.push_back(std::string(l.inLine && l.optionAtStart ? "S," : "E,") +
                  (l.orderOption >= 1 && l.orderOption <= OptionCount ? std::to_string(l.orderOption) : "-1"));
    for (int k = 1; k <= OptionCount; ++k) {
        const EmailOption& o = l.options[static_cast<std::size_t>(k - 1)];
        // An option without a prompt counts as an empty slot. The number in the heading keeps the
        // later slots in their places.
        if (o.prompt.empty())
            continue;
        std::string excluded;
        for (int c = 1; c <= OptionCount; ++c)
            if (c != k && l.excludes[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(c - 1)])
                excluded += static_cast<char>('0' + c);
        out.push_back("OPT" + std::to_string(k));
        out.push_back(o.header + "," + quoted(o.prompt) + "," + quoted(o.data) + "," + excluded);
    }
    out.push_back("LINEDATA");
    // The bare keyword already means "included"; the prefix is an addition. QUANTITY has no such
    // flag and is written only for its prefix.
    const auto included = [&out](const char* keyword, const std::string& prefix) {
        out.push_back(prefix.empty() ? std::string(keyword) : std::string(keyword) + "," + quoted(prefix));
    };
    if (l.catName)
        included("CATNAME", l.catNamePrefix);
    if (l.shortDesc)
        included("SHORTDESC", l.shortDescPrefix);
    if (!l.quantityPrefix.empty())
        out.push_back("QUANTITY," + quoted(l.quantityPrefix));
    out.push_back(l.matName && l.matDesc ? "MATBOTH" : l.matName ? "MATREF" : l.matDesc ? "MATDESC" : "MATNONE");
    if (!l.notePrefix.empty())
        out.push_back("NOTEPREFIX," + quoted(l.notePrefix));
    if (!l.notePostfix.empty())
        out.push_back("NOTEPOSTFIX," + quoted(l.notePostfix));
    out.push_back(l.noteLast ? "NOTELAST" : "NOTEFIRST");
    return out;
}

void WriteEmailLayout(std::string_view folder, const EmailLayout& layout)
{
    paths::writeFileAtomically(std::string(folder) + std::string(EmailLayoutFile),
                               text::encodeTextFile(EmailLayoutLines(layout)));
}

EmailRead ReadEmailLayoutBytes(std::string_view bytes, EmailLayout& layout)
{
    // readLines sets the note fields only when it gets as far as their lines, and it may return
    // before that, so they start from their defaults here.
    layout.notePrefix.clear();
    layout.notePostfix.clear();
    layout.noteLast = false;
    Lines in(text::decodeTextFile(bytes));
    try {
        if (readLines(in, layout))
            return EmailRead::Read;
    } catch (const Lines::End&) {
        return EmailRead::UnexpectedEnd;
    }
    // A refusal can come after some addresses have been filled in; the defaults replace them.
    DefaultEmailLayout(layout);
    return EmailRead::Invalid;
}

EmailRead ReadEmailLayout(std::string_view folder, EmailLayout& layout)
{
    const std::string path = std::string(folder) + std::string(EmailLayoutFile);
    if (!paths::isFile(path)) {
        layout.notePrefix.clear();
        layout.notePostfix.clear();
        layout.noteLast = false;
        DefaultEmailLayout(layout);
        return EmailRead::NoFile;
    }
    return ReadEmailLayoutBytes(paths::readFile(path), layout);
}

}  // namespace orv::utilities
