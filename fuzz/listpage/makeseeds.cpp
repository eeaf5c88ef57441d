// Writes the seed corpus of the listpage fuzz target: one page of every kind
// the catalogue publishes, written with the publishing side's own writer,
// and the odd pages a reader must survive (no body, a lower-case body, line
// ends of CR or LF alone, a count above or below the records, a negative or
// oversized count, an unclosed quote, a long record, a long title).
//
//   orv_fuzz_listpage_seeds fuzz/listpage/corpus

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shared/recordset/recordset.h"

using namespace orv::recordset;

namespace {

// Binary mode keeps the CR and LF bytes as given, which the line-end seeds depend on; truncation
// lets a second run replace the seeds of the first.
void write(const std::filesystem::path& folder, const std::string& name, const std::string& bytes)
{
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Builds a page in memory. The count comes from the number of records, so it agrees with them; it
// is narrowed to 16 bits, which holds for up to 32767 records. Each record must already be a whole
// line with its fields joined and quoted.
std::string page(const std::string& title, const std::vector<std::string>& records)
{
    PageWriter out;
    WriteRecordsetHeader(out, static_cast<std::int16_t>(records.size()), title);
    for (const std::string& record : records)
        out.line(record);
    WriteRecordsetEnd(out);
    return out.bytes();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);

    // Pages as a build writes them.
    write(folder, "topranges.htm", page("Lamps & Co", {
        joinFields({quotedText("Kitchens"), "r1", bareNumber(12), "p7", bareNumber(0), "d1", "l1", "\xc2\xa3"}),
        joinFields({quotedText("Desk lamps"), "r2", bareNumber(13), "p8", bareNumber(1), "", "", ""}),
    }));
    write(folder, "ranges.htm", page("", {
        joinFields({quotedText("Shades"), "r3", bareNumber(21), "p9", bareNumber(1), "d2", "", ""}),
    }));
    // Both records have 20 fields, the empty ones keeping their place. "A,12" and "1,500" are
    // quoted because a bare comma would split them in two.
    write(folder, "products.htm", page("", {
        joinFields({bareNumber(101), quotedText("A,12"), quotedText("Oak 'Windsor' chair"), "lamp01", "c1", "jpg", "jpg",
                    "gif", "m1", bareNumber(0), bareNumber(1500), quotedText("1,500"), "each", quotedText("1960 - 1969"),
                    "d1", "l1", bareNumber(1), "", "", ""}),
        joinFields({bareNumber(102), quotedText("B7"), quotedText("Red"), "red", "", "bmp", "bmp", "", "", "", "", "", "",
                    "", "", "", bareNumber(100), "C", "FF8000", bareNumber(1)}),
    }));
    write(folder, "complist.htm", page("", {
        joinFields({quotedText("Frame"), "m1", bareNumber(3)}),
        joinFields({quotedText("Shade"), "m2", bareNumber(4)}),
    }));
    // These records are raw lines, with commas and quotes typed by hand instead of going through
    // joinFields.
    write(folder, "matlists.htm", page("", {
        "oak,I,\"Oak veneer\",lamps/desk/small,gif,12",
        "red,M,\"Red\",FF0000,,13",
        "LOST,M,\"Lost Material\",000000,,14",
    }));
    write(folder, "docs.htm", page("", {
        joinFields({quotedText("sub/price.pdf"), quotedText("price list")}),
        joinFields({quotedText("intro.htm"), quotedText("about us")}),
    }));
    write(folder, "contacts.htm", page("Lamps Catalogue", {
        joinFields({quotedText("Sales"), quotedText("Ann"), quotedText("1 High St"), quotedText("@Email"),
                    quotedText("Email ann@x.com")}),
        joinFields({quotedText("Phone 01234 567"), "", ""}),
    }));
    {
        // page() writes the other header, so this one is assembled by hand; the literal 2 must
        // match the number of line() calls below.
        PageWriter out;
        WriteRecordsetHeaderLong(out, 2, "");
        out.line("12,0");
        out.line("13,12");
        WriteRecordsetEnd(out);
        write(folder, "rangelink.tbl", out.bytes());
    }
    write(folder, "empty.htm", page("", {}));

    // Pages a reader must survive.
    write(folder, "nobody.htm", "<HTML>\r\n<HEAD>\r\n</HEAD>\r\nCOUNT = 1\r\na,b\r\n");
    write(folder, "lowercase.htm", "<html>\n<head>\n<title>\nx\n</title>\n</head>\n<body>\ncount = 2\n1,2\n3,4\n</body>\n");
    write(folder, "crlines.htm", "<HTML>\r<HEAD>\r</HEAD>\r<BODY>\rCOUNT = 1\r\"a,b\",12,word\r</BODY>\r");
    // One record is followed by the body's end and more text, so a reader that trusts the count of
    // 5 runs past the data.
    write(folder, "countabove.htm", "<HTML>\r\n<BODY>\r\nCOUNT = 5\r\nw1,,w2\r\n</BODY>\r\nafter,body\r\n");
    // The target aborts if "second" is returned too, since it allows no more records than the
    // count.
    write(folder, "countbelow.htm", "<HTML>\r\n<BODY>\r\nCOUNT = 1\r\nfirst\r\nsecond\r\n");
    write(folder, "negative.htm", "<HTML>\r\n<BODY>\r\nCOUNT = -3\r\nx\r\n");
    // The count is beyond the 32-bit maximum of 2147483647.
    write(folder, "hugecount.htm", "<HTML>\r\n<BODY>\r\nCOUNT = 99999999999\r\nx\r\n");
    write(folder, "nocount.htm", "<HTML>\r\n<BODY>\r\n");
    // The first field has text after its closing quote, the second never closes; ReadFields and
    // ReadTextField must still split them alike.
    write(folder, "unclosed.htm", "<HTML>\r\n<BODY>\r\nCOUNT = 1\r\n\"q\"word,\"open\r\n");
    // The first number is the smallest 32-bit integer, the second one above the largest; then come
    // 16 digits, a signed number between blanks, and colour texts of six and four digits.
    write(folder, "numbers.htm",
          "<BODY>\r\nCOUNT = 1\r\n-2147483648,2147483648,1234567890123456, +7 ,ff8000,FF80\r\n");
    write(folder, "longrecord.htm", page("", {quotedText(std::string(1500, 'x')) + ",1"}));
    write(folder, "longtitle.htm", page(std::string(300, 't'), {"a"}));
    // The title is itself a tag, and HEAD is never closed before BODY.
    write(folder, "titleangle.htm", "<HTML>\r\n<HEAD>\r\n<TITLE>\r\n<b>\r\n</TITLE>\r\n<BODY>\r\nCOUNT = 0\r\n");
    return 0;
}
