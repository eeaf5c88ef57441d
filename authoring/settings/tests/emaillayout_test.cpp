/*
 * Checks the reader and writer of emailcontrol.txt without a window: exact bytes, round trips,
 * damaged input and truncated lines. Tests on real files use a fixture that maps drive C to a
 * temporary folder, while the others pass text straight to ReadEmailLayoutBytes. Expectations
 * start from the default layout, so a test states only what differs. The reader reports one of
 * three outcomes, and the tests also fix what is left in the layout after each, because the caller
 * goes on using it.
 */
#include "authoring/settings/emaillayout.h"

#include <functional>

#include <gtest/gtest.h>

#include "platform/paths/paths.h"
#include "platform/testsupport/filefailures.h"
#include "platform/testsupport/tempdir.h"

namespace orv::utilities {
namespace {

// The exact bytes of a default layout. Address lines hold a title and a prefix; an option line
// holds the header, prompt and data, and after the last comma the numbers of the options it
// excludes, here none.
const char* const DefaultFile =
    "EMAIL CONTROL\r\n\"Name:\",\"\"\r\n\"Company:\",\"\"\r\n\"Address1:\",\"\"\r\n\"Address2:\",\"\"\r\n"
    "\"Address3:\",\"\"\r\n\"Town:\",\"\"\r\n\"County:\",\"\"\r\n\"Country:\",\"\"\r\n\"Post code:\",\"\"\r\n"
    "\"Phone:\",\"\"\r\n\"Fax:\",\"\"\r\n\"Email:\",\"\"\r\nSUBJECT\r\nFrom O|V Catalogue\r\nOPTINLINE\r\nE,1\r\n"
    "OPT1\r\nO,\"Order\",\"ORDER\",\r\nOPT2\r\nI,\"Information\",\"INFO\",\r\nLINEDATA\r\nCATNAME\r\nSHORTDESC\r\n"
    "MATNONE\r\nNOTEFIRST\r\n";

// Gives a fresh copy at each call, so a test can change its own and still compare with an
// untouched one.
EmailLayout defaults()
{
    EmailLayout l;
    DefaultEmailLayout(l);
    return l;
}

// The file of `lines` after the twelve default address lines.
std::string withAddresses(const std::string& rest)
{
    // Numbers the titles T0 to T11 and the prefixes P0 to P11, so an entry read into the wrong
    // place shows up in the comparison.
    std::string text = "EMAIL CONTROL\r\n";
    for (int i = 0; i < 12; ++i)
        text += "\"T" + std::to_string(i) + "\",\"P" + std::to_string(i) + "\"\r\n";
    return text + rest;
}

// The temporary folder exists before the constructor maps drive C to it, and the mapping is
// removed in the destructor body before the folder goes, so C: never points to a deleted folder.
class EmailLayoutFile : public ::testing::Test {
protected:
    EmailLayoutFile() { paths::setDriveRoot('C', temp.path().string()); }
    ~EmailLayoutFile() override { paths::removeDriveRoot('C'); }
    std::string file() { return paths::readFile("C:\\emailcontrol.txt"); }
    orv::testing::TempDir temp;
};

TEST_F(EmailLayoutFile, DefaultsAreWrittenByteForByteAndReadBack)
{
    WriteEmailLayout("C:\\", defaults());
    EXPECT_EQ(file(), DefaultFile);
    EmailLayout back;
    // The file has no line for this entry. A complete read must clear it all the same, or the
    // comparison with the defaults fails.
    back.address[13].title = "stale";
    EXPECT_EQ(ReadEmailLayout("C:\\", back), EmailRead::Read);
    EXPECT_EQ(back, defaults());
}

TEST_F(EmailLayoutFile, BlocksExampleReadsBackUnchanged)
{
    EmailLayout l = defaults();
    l.inLine = false;
    l.noOptionsHeader = "Other";
    // Exclusions are kept both ways in the layout. The writer puts each side on its own option
    // line: 2 under OPT1 and 1 under OPT2.
    l.excludes[0][1] = l.excludes[1][0] = true;
    l.catNamePrefix = "Cat";
    const std::vector<std::string> lines = EmailLayoutLines(l);
    const std::vector<std::string> expected{"OPTINBLOCK", "\"Other\"", "E,1", "OPT1", "O,\"Order\",\"ORDER\",2",
                                            "OPT2", "I,\"Information\",\"INFO\",1", "LINEDATA", "CATNAME,\"Cat\""};
    ASSERT_GE(lines.size(), 16u + expected.size());
    // The first 15 lines are the heading, 12 addresses and 2 for the subject; the nine lines after
    // them are compared. The size check above keeps this range inside the vector.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 15, lines.begin() + 15 + 9), expected);
    WriteEmailLayout("C:\\", l);
    EmailLayout back;
    EXPECT_EQ(ReadEmailLayout("C:\\", back), EmailRead::Read);
    EXPECT_EQ(back, l);
}

// Slots written under their own numbers: a gap before a filled slot keeps
// the slot (and its exclusions and the order option) where it was.
TEST_F(EmailLayoutFile, AnEmptySlotBeforeAFilledOneKeepsTheNumbers)
{
    EmailLayout l = defaults();
    // Slot 2 is emptied and slot 3 filled. Renumbering on writing would turn OPT3 into OPT2 and
    // make the exclusion and the order option 3 point to the wrong slot.
    l.options[1] = {};
    l.options[2] = {"Q", "Quote", "QUOTE"};
    l.excludes[0][2] = l.excludes[2][0] = true;
    l.orderOption = 3;
    WriteEmailLayout("C:\\", l);
    EXPECT_NE(file().find("OPT1\r\nO,\"Order\",\"ORDER\",3\r\nOPT3\r\nQ,\"Quote\",\"QUOTE\",1\r\n"), std::string::npos);
    EmailLayout back;
    ReadEmailLayout("C:\\", back);
    EXPECT_EQ(back, l);
}

TEST_F(EmailLayoutFile, AFailedWriteKeepsTheOldFile)
{
    WriteEmailLayout("C:\\", defaults());
    EmailLayout l = defaults();
    l.subject = "New";
    {
        // Read-only also for the superuser.
        orv::testing::UnwritableFolder readOnly(temp.path());
        // The folder refuses writing only inside this block, so the old file can be read and the
        // folder removed afterwards.
        EXPECT_THROW(WriteEmailLayout("C:\\", l), paths::PathError);
    }
    EXPECT_EQ(file(), DefaultFile);
}

TEST(EmailLayoutRead, OutcomesOfDamagedFiles)
{
    std::string fifteen = "EMAIL CONTROL\r\n";
    for (int i = 0; i < 15; ++i)
        fifteen += "\"A\",\"B\"\r\n";
    EmailLayout l;
    l.address[3].title = "kept?";
    EXPECT_EQ(ReadEmailLayoutBytes(fifteen, l), EmailRead::Invalid);
    // An invalid file sets the whole layout to its defaults; the title given above does not
    // survive, nor do the lines already read.
    EXPECT_EQ(l, defaults());
    // The heading must match as a whole line; one letter more makes the file invalid.
    EXPECT_EQ(ReadEmailLayoutBytes("EMAIL CONTROLS\r\n", l), EmailRead::Invalid);

    // Ends after the twelfth address line: entries 13 and 14 keep theirs.
    l = defaults();
    l.address[12] = {"Mobile:", "MOB"};
    l.address[13] = {"Web:", "WWW"};
    // Unlike the two spare address entries, this text is cleared even though the file ends before
    // reaching its section.
    l.notePrefix = "gone";
    EXPECT_EQ(ReadEmailLayoutBytes(withAddresses(""), l), EmailRead::UnexpectedEnd);
    EXPECT_EQ(l.address[11].title, "T11");
    EXPECT_EQ(l.address[11].prefix, "P11");
    EXPECT_EQ(l.address[12].title, "Mobile:");
    EXPECT_EQ(l.address[13].prefix, "WWW");
    EXPECT_EQ(l.notePrefix, "");
    // Empty input counts as a file that ended too soon, not as an invalid one.
    EXPECT_EQ(ReadEmailLayoutBytes("", l), EmailRead::UnexpectedEnd);
}

TEST(EmailLayoutRead, LinesOfTheFile)
{
    // One case of the table below: a name for the failure trace, the text after the address lines,
    // and the checks on the layout read.
    struct Row {
        const char* what;
        std::string rest;  // after twelve address lines
        std::function<void(const EmailLayout&)> check;
    };
    const Row rows[] = {
        {"OPT3 without OPT2; a digit naming its own slot and other characters are ignored",
         "OPTINLINE\r\nE,-1\r\nOPT1\r\nO,\"Order\",\"ORDER\",x1\r\nOPT3\r\nQ,\"Quote\",\"QUOTE\",31\r\nLINEDATA\r\n"
         "CATNAME\r\nMATNONE\r\nNOTEFIRST\r\n",
         [](const EmailLayout& l) {
             EXPECT_EQ(l.options[1], EmailOption{});
             EXPECT_EQ(l.options[2].prompt, "Quote");
             // "E,-1" names no option, so the order option becomes 0.
             EXPECT_EQ(l.orderOption, 0);
             // From "31" under OPT3 the 3 is the slot itself and is ignored, and the 1 excludes
             // option 1. From "x1" under OPT1 nothing remains.
             EXPECT_TRUE(l.excludes[2][0]);
             EXPECT_TRUE(l.excludes[0][2]);  // listed under slot 3 only
             EXPECT_FALSE(l.excludes[0][0]);
             // A file without a SUBJECT section reads as an empty subject; the default text does
             // not stay.
             EXPECT_EQ(l.subject, "");
         }},
        {"blocks with an S order line keep the start flag",
         "OPTINBLOCK\r\nS,2\r\nLINEDATA\r\nSHORTDESC,\"SD\"\r\nQUANTITY\r\nMATBOTH\r\n",
         [](const EmailLayout& l) {
             EXPECT_FALSE(l.inLine);
             EXPECT_EQ(l.orderOption, 2);
             // S sets the order option as E does, but with blocks it does not turn the start flag
             // on. The next row has S in the in-line layout, where it does.
             EXPECT_FALSE(l.optionAtStart);
             // Sections missing after LINEDATA count as not chosen, although the default layout
             // includes the catalogue name.
             EXPECT_FALSE(l.catName);
             EXPECT_TRUE(l.shortDesc);
             EXPECT_EQ(l.shortDescPrefix, "SD");
             EXPECT_EQ(l.quantityPrefix, "");
             EXPECT_TRUE(l.matName && l.matDesc);
         }},
        {"material none, postfix, note last; a subject with commas",
         "SUBJECT\r\nOrders, queries, more\r\nOPTINLINE\r\nS,1\r\nLINEDATA\r\nCATNAME,\"C\"\r\nQUANTITY,\"Qty\"\r\n"
         "MATNONE\r\nNOTEPOSTFIX,\"End\"\r\nNOTELAST\r\n",
         [](const EmailLayout& l) {
             EXPECT_EQ(l.subject, "Orders, queries, more");
             EXPECT_TRUE(l.optionAtStart);
             EXPECT_EQ(l.catNamePrefix, "C");
             EXPECT_EQ(l.quantityPrefix, "Qty");
             EXPECT_FALSE(l.matName || l.matDesc);
             EXPECT_EQ(l.notePostfix, "End");
             EXPECT_TRUE(l.noteLast);
         }},
        {"CR alone and LF alone end lines too", "OPTINLINE\rE,4\nLINEDATA\rCATNAME\nMATREF\r\nNOTEPREFIX,\"N\"\r\n",
         [](const EmailLayout& l) {
             // The three line ends are mixed within one text. The order option is taken as 4 even
             // though no option is defined.
             EXPECT_EQ(l.orderOption, 4);
             EXPECT_TRUE(l.matName);
             EXPECT_FALSE(l.matDesc);
             EXPECT_EQ(l.notePrefix, "N");
             EXPECT_FALSE(l.noteLast);
         }},
        {"an option line cut inside its prompt", "OPTINLINE\r\nE,1\r\nOPT1\r\nO,\"Ord\r\nLINEDATA\r\nCATNAME\r\n",
         [](const EmailLayout& l) {
             EXPECT_EQ(l.options[0].header, "O");
             // Without a closing quote the prompt ends with its line: "Ord" is kept, the data is
             // empty, and LINEDATA is still read as a line of its own.
             EXPECT_EQ(l.options[0].prompt, "Ord");
             EXPECT_EQ(l.options[0].data, "");
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Starting from the defaults instead of an empty layout shows which values a read clears.
        EmailLayout l = defaults();
        const EmailRead outcome = ReadEmailLayoutBytes(withAddresses(r.rest), l);
        EXPECT_EQ(outcome, EmailRead::Read);
        r.check(l);
    }
}

// Every line of a full file cut at every length: the reader ends each text
// at the line's end and never reads past it (invariant 1).
TEST(EmailLayoutRead, TruncatedLinesNeverReadPastTheLine)
{
    // Fills the optional texts as well, so that the cuts also fall inside lines with a prefix, a
    // block header or an exclusion number.
    EmailLayout full = defaults();
    full.address[12] = {"Mobile:", "MOB"};
    full.inLine = false;
    full.noOptionsHeader = "Other";
    full.excludes[0][1] = full.excludes[1][0] = true;
    full.catNamePrefix = "Cat";
    full.shortDescPrefix = "SD";
    full.quantityPrefix = "Qty";
    full.notePrefix = "Pre";
    full.notePostfix = "Post";
    const std::vector<std::string> lines = EmailLayoutLines(full);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Cuts run from an empty line to one character short of the whole, while the other lines
        // stay complete.
        for (std::size_t cut = 0; cut < lines[i].size(); ++cut) {
            std::string text;
            for (std::size_t j = 0; j < lines.size(); ++j)
                text += (j == i ? lines[j].substr(0, cut) : lines[j]) + "\r\n";
            EmailLayout l;
            // The outcome is not checked, since it depends on where the cut falls; what matters is
            // the texts left in the layout.
            ReadEmailLayoutBytes(text, l);
            for (const EmailAddress& a : l.address) {
                EXPECT_EQ(a.title.find('"'), std::string::npos) << lines[i] << " cut at " << cut;
                EXPECT_EQ(a.prefix.find('\r'), std::string::npos);
            }
            for (const EmailOption& o : l.options)
                EXPECT_LE(o.prompt.size() + o.data.size(), 30u) << lines[i] << " cut at " << cut;
        }
    }
}

}  // namespace
}  // namespace orv::utilities
