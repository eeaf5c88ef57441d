/*
 * Runs a typed catalogue path through tests ordered from cheap to costly: text length, drive form,
 * drive, free space, then existence. Each refusal shows its message and returns true at once, so
 * later steps can rely on the earlier ones. The free byte count comes through the provider passed
 * in, while drives and directories are asked of paths directly.
 */
#include "authoring/mainwindow/directorycheck.h"

#include <cctype>

#include "authoring/core/errorinfo.h"
#include "authoring/base/textchecks.h"
#include "authoring/core/utility.h"
#include "platform/paths/paths.h"
#include "platform/ui/prompter.h"

namespace orv::mainwindow {

namespace {

class DiskFreeSpace : public FreeSpaceProvider {
public:
    std::int64_t freeBytes(std::string_view path) const override { return core::GetDiskFreeBytes(path); }
};

// The first character of a UTF-8 text, with all its bytes.
std::string firstCharacter(const std::string& text)
{
    // Starting at 1 keeps the lead byte; bytes of the form 10xxxxxx continue the same character.
    // An "é" takes two bytes, so its colon is looked for at index 2. Empty text gives an empty
    // result.
    std::size_t n = 1;
    while (n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        ++n;
    return text.substr(0, n);
}

}  // namespace

const FreeSpaceProvider& diskFreeSpace()
{
    static const DiskFreeSpace provider;
    return provider;
}

bool CheckCatalogueDirectory(std::string& text, const FreeSpaceProvider& space)
{
    if (!core::CheckTextLength(text, 50))
        return true;
    const std::string typed = firstCharacter(text);
    if (text.size() <= typed.size())
        return false;  // fewer than two characters
    if (text[typed.size()] != ':') {
        ui::msgBox("Require Full Path; i.e. Drive:\\Directory");
        return true;
    }
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (typed.size() != 1 || letter < 'A' || letter > 'Z') {
        ui::msgBox("Drive Letter Required; " + typed + " Not a Drive Letter");
        return true;
    }
    if (!paths::isValidDrive(letter)) {
        ui::msgBox(std::string(1, letter) + " Is not a valid drive");
        return true;
    }

    const std::int64_t free = space.freeBytes(std::string(1, letter) + ":\\");
    // A count of 0, which also stands for a drive that cannot be asked, is refused here. Exactly
    // 2,000,000 goes on to the question below.
    if (free < MinimumFreeBytes) {
        ui::msgBox("Insufficient Space Available on " + typed);
        return true;
    }
    if (free < RecommendedFreeBytes) {
        const std::string question = "The directory " + text +
                                     " has less than the recommended\rfree space available for item record "
                                     "files. Space available = " +
                                     std::to_string(free) + " bytes.\rCreate anyway ? ";
        if (ui::msgBox(question, ui::mb::YesNo) == ui::Answer::No)
            return true;
    }

    std::string path = text;
    if (!path.empty() && path.back() == '\\')
        path.pop_back();
    if (paths::isDirectory(path))
        return false;
    // Declining still returns false: the text stays accepted although its directory is missing.
    if (ui::msgBox("Path " + path + " Does Not Exist\r\nCreate It Now", ui::mb::YesNo) != ui::Answer::Yes)
        return false;

    try {
        std::string dir = text.substr(0, 2);
        for (int i = 1;; ++i) {
            const std::string part = core::GetField(text, "\\", i);
            if (part.empty())
                break;
            dir += "\\" + part;
            // "C:\Cat\Lamps" tests C:\Cat before C:\Cat\Lamps, so each parent exists before its
            // child is created.
            if (!paths::isDirectory(dir))
                paths::createDirectory(dir);
        }
    } catch (const paths::PathError& e) {
        // Directories created before the failure remain.
        const core::ErrorInfo error = core::fileErrorOf(e);
        ui::msgBox("txtDirectory " + std::to_string(error.number) + " " + error.description);
    }
    return false;
}

}  // namespace orv::mainwindow
