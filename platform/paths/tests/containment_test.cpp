/*
 * Checks liesInside, which tells whether a Windows-form path falls strictly below a folder, judged
 * by the real folders on disk and not by the text. The fixture extends the temporary T: drive with
 * sibling folders, links and two more drive letters, and one table of folder and path pairs runs
 * against it. Drive mappings outlive a fixture object, so the letters added in SetUp have to be
 * taken back in TearDown.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/paths/tests/fixture.h"

namespace paths = orv::paths;
namespace fs = std::filesystem;

namespace {

// T:\cat is the folder that is owned. Beside it: "CAT" (differs only in
// case), "Outside", and drives U: (mapped into cat) and V: (mapped to
// Outside). Inside cat: links that lead out, nowhere and back in.
class Containment : public DriveT {
protected:
    void SetUp() override
    {
        DriveT::SetUp();
        dir.write("cat/Lamps/lamp.htm", "x");
        // Needs a file system that tells case apart; elsewhere this would land in the same folder
        // as the line above, and the rows on the case sibling would lose their meaning.
        dir.write("CAT/precious.htm", "x");
        dir.write("Outside/x.htm", "x");
        fs::create_directory_symlink("../Outside", native("cat/out"));
        fs::create_directory_symlink("Lamps", native("cat/lampsLink"));
        // Creating a link does not check its target, so one to a missing name and one to itself
        // can both be made. Following the second never ends in a real file.
        fs::create_symlink("nowhere", native("cat/dangling"));
        fs::create_symlink("loop", native("cat/loop"));
        fs::create_directory_symlink("../cat", native("Outside/toCat"));
        paths::setDriveRoot('U', native("cat"));
        paths::setDriveRoot('V', native("Outside"));
    }
    // Undoes SetUp in reverse: the extra letters go before the base class tears down.
    void TearDown() override
    {
        paths::removeDriveRoot('U');
        paths::removeDriveRoot('V');
        DriveT::TearDown();
    }
};

TEST_F(Containment, RealFoldersDecide)
{
    struct Row {
        const char* what;
        const char* folder;
        const char* path;
        bool inside;
    };
    // The first group reaches a real entry below the folder, or a name that could still be created
    // there, by whatever spelling, link or letter. "T:\Outside\toCat\Lamps" reads as outside but
    // is cat/Lamps on disk. In the second group "T:\cat\Lamps\..\" resolves to the folder itself,
    // which does not lie inside itself. Paths that cannot be resolved, such as a link loop, an
    // unmapped drive or an empty text, must give false and not an exception.
    const Row rows[] = {
        {"a file below", "T:\\cat", "T:\\cat\\Lamps\\lamp.htm", true},
        {"either separator, trailing one on the folder", "T:\\cat\\", "T:/cat/Lamps/lamp.htm", true},
        {"another case inside", "T:\\cat", "T:\\cat\\LAMPS\\LAMP.HTM", true},
        {"folder in another case", "T:\\outside", "T:\\OUTSIDE\\x.htm", true},
        {"not there yet", "T:\\cat", "T:\\cat\\New\\Folder", true},
        {"dot component", "T:\\cat", "T:\\cat\\Lamps\\.\\lamp.htm", true},
        {"a drive's root", "T:\\", "T:\\Outside", true},
        {"a link that stays inside", "T:\\cat", "T:\\cat\\lampsLink\\lamp.htm", true},
        {"a link from outside into the folder", "T:\\cat", "T:\\Outside\\toCat\\Lamps", true},
        {"another letter into the folder", "T:\\cat", "U:\\Lamps\\lamp.htm", true},
        {"folder reached through a link", "T:\\cat\\out", "T:\\Outside\\x.htm", true},

        {"the folder itself", "T:\\cat", "T:\\cat", false},
        {"the folder itself, other spelling", "T:\\cat", "T:\\cat\\Lamps\\..\\", false},
        {"out through ..", "T:\\cat", "T:\\cat\\..\\Outside\\x.htm", false},
        {"out through .. from below", "T:\\cat", "T:\\cat\\Lamps\\..\\..\\Outside", false},
        {"the case sibling", "T:\\cat", "T:\\CAT\\precious.htm", false},
        {"the case sibling's own view", "T:\\CAT", "T:\\cat\\Lamps", false},
        {"a name that extends the folder's", "T:\\cat", "T:\\catalogue\\x.htm", false},
        {"a link inside that leads out", "T:\\cat", "T:\\cat\\out\\x.htm", false},
        {"the leading-out link itself", "T:\\cat", "T:\\cat\\out", false},
        {"a link to nowhere", "T:\\cat", "T:\\cat\\dangling", false},
        {"a link loop", "T:\\cat", "T:\\cat\\loop\\x", false},
        {"a drive elsewhere", "T:\\cat", "V:\\x.htm", false},
        {"an unmapped drive", "T:\\cat", "Q:\\cat\\x.htm", false},
        {"no drive", "T:\\cat", "\\cat\\x.htm", false},
        {"relative", "T:\\cat", "cat\\x.htm", false},
        {"empty", "T:\\cat", "", false},
        {"folder on an unmapped drive", "Q:\\cat", "Q:\\cat\\x.htm", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(paths::liesInside(r.folder, r.path), r.inside) << r.folder << "  " << r.path;
    }
}

}  // namespace
