/*
 * Rebuilds a distribution directory's Setup.lst, using the present list as its own template.
 * cmdSetUpListUp hands the lines to a ListRun, which keeps or refills them section by section and
 * writes the file sections anew, copying files into the directory and asking the user for absent
 * ones as it goes. File sizes and icon names gathered in earlier sections feed later ones, so the
 * order of the template's sections matters. A run can stop through Abandon or another exception,
 * and the old list is replaced only once the new lines are complete.
 */
#include "authoring/distribution/setuplist.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "authoring/base/textchecks.h"
#include "authoring/core/appstate.h"
#include "authoring/distribution/setupfiles.h"
#include "platform/paths/paths.h"
#include "platform/text/collate.h"
#include "platform/text/lines.h"
#include "platform/ui/prompter.h"

namespace orv::distribution {
namespace {

constexpr std::string_view QuestionTitle = "Set Up Utilities";

// Takes off spaces only; tabs stay. A line of nothing but spaces comes back empty.
std::string trimSpaces(std::string_view s)
{
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

std::vector<std::string> readLines(std::string_view path)
{
    return text::decodeTextFile(paths::readFile(path));
}

std::string menuFile(std::string_view distDir)
{
    return DistFile(distDir, "MnuAcad.mns");
}

// The first menu line of a toolbar button; nothing when there is none.
std::optional<std::string> buttonLine(const std::vector<std::string>& lines, int button)
{
    const std::string id = "ID__" + std::to_string(button);
    for (const std::string& line : lines)
        if (line.starts_with(id))
            return line;
    return std::nullopt;
}

bool yes(std::string_view question)
{
    return ui::msgBox(question, ui::mb::YesNo, QuestionTitle) == ui::Answer::Yes;
}

// The dialog loop of both file checks.
int askForFile(const std::string& target, const std::string& name, bool emptyChoiceIsSplash)
{
    const std::string ext = core::GetExtension(target);
    // Ends with -1 once a file has been copied to target and with 0 when the user gives up;
    // declining to give up opens the dialog again.
    for (;;) {
        ui::FileRequest request;
        request.filter = name + " (*." + ext + ")|*." + ext;
        const std::optional<ui::FileResult> chosen = ui::prompter().file(request);
        if (!chosen) {
            if (yes(emptyChoiceIsSplash ? "Build with no extra splash image" : "Cancel Build"))
                return 0;
            continue;
        }
        if (!text::equalNoCase(paths::fileName(chosen->fullPath), name) && !yes("Rename In Copy")) {
            if (yes("Cancel Build"))
                return 0;
            continue;
        }
        paths::copyFile(chosen->fullPath, target, true);
        return -1;
    }
}

// A run that stops early; any message has been shown.
struct Abandon {};

// Copy keeps a section's lines, CopyKeys also refills the known keys, and Drop leaves out the
// template's lines.
enum class Mode { Copy, CopyKeys, Drop };

// One pass over the template. It holds references to its arguments, which must outlive it, and
// serves for a single build(), since the output is moved out and total_ and icons_ are not reset.
class ListRun {
public:
    ListRun(const SetUpPlaces& places, const SetUpData& data, const std::function<void(const std::string&)>& prompt)
        : places_(places), data_(data), prompt_(prompt)
    {
    }

    std::vector<std::string> build(const std::vector<std::string>& templ)
    {
        Mode mode = Mode::Copy;
        for (const std::string& raw : templ) {
            std::string line = trimSpaces(raw);
            // The mode returned here also governs the header line itself, so a section that
            // answers Drop has to push its own header if it wants one.
            if (!line.empty() && line[0] == '[')
                mode = header(line, mode);
            else if (mode == Mode::CopyKeys && !line.empty()) {
                // A line starting with ";" ends key filling for the rest of the section; keys
                // after it keep the template's values.
                if (line[0] == ';')
                    mode = Mode::Copy;
                else
                    line = withKey(line);
            }
            // Blank template lines are not carried over. The section writers add their own, so
            // repeated runs don't pile them up.
            if (mode != Mode::Drop && !line.empty())
                out_.push_back(line);
        }
        return std::move(out_);
    }

private:
    Mode header(const std::string& line, Mode mode)
    {
        const auto is = [&line](std::string_view name) { return text::equalNoCase(line, name); };
        if (is("[SETUP]") || is("[INSTALL_DATA]"))
            return Mode::CopyKeys;
        // The template's header is not pushed here, since bootstrap() brings headers over from the
        // system list along with their lines.
        if (is("[BOOTSTRAP]")) {
            bootstrap();
            return Mode::Drop;
        }
        if (is("[FILES]"))
            return Mode::Drop;
        if (is("[APPFILES]")) {
            out_.push_back(line);
            programFiles();
            return Mode::Drop;
        }
        if (is("[ACAD_BUTTONS]")) {
            if (!data_.AutoCad)
                return mode;  // written or dropped as the section before
            out_.push_back(line);
            iconLines();
            out_.emplace_back();
            return Mode::Drop;
        }
        if (is("[SETUPEXE]")) {
            out_.push_back(line);
            setUpFiles();
            return Mode::Drop;
        }
        if (is("[DUMMYFILE]")) {
            out_.push_back(line);
            // The running total stands where other file lines have their size, so it covers just
            // the sections handled before this one.
            out_.push_back("File1=1,,Dummy.sze,Dummy.sze,$(AppPath),,,1/12/1998 12:12:12," + std::to_string(total_) +
                           ",,\"\",\"\",\"\"");
            out_.emplace_back();
            return Mode::Drop;
        }
        return Mode::Copy;
    }

    std::string withKey(const std::string& line) const
    {
        // The key is compared with its "=" and with case, unlike the section names. With ProgTitle
        // "Demo", "Title=Old" becomes "Title=Demo"; an unlisted key or a line without "=" passes
        // unchanged.
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            return line;
        const std::string key = line.substr(0, eq + 1);
        const std::pair<const char*, std::string> keys[] = {
            {"Title=", data_.ProgTitle},     {"DefProgramGroup=", data_.ProgGroup},
            {"DefaultDir=", data_.InstallDir}, {"AppExe=", data_.ExeName},
            {"AppToUninstall=", data_.ExeName}, {"RegKeyBase=", data_.RegKey},
            {"DbName=", data_.DbName},         {"CdTitle=", data_.CdTitle},
            {"R13ARX=", data_.R13Arx},         {"R14ARX=", data_.R14Arx},
            {"SECTMARK=", data_.SectMark},     {"BACKDIR=", data_.BackDir},
            {"SECONDSTR=", data_.Line2},       {"UELA=", "tpl_eula.txt"},
            {"ACADINSTALL=", data_.AutoCad ? "true" : "false"}, {"HelpFile=", data_.HelpFile},
        };
        for (const auto& [k, value] : keys)
            if (key == k)
                return key + value;
        return line;
    }

    std::string dist(std::string_view name, std::string_view from) const
    {
        // DistFile would refuse such a name too, but checking here lets the message say which
        // field or list line it came from.
        if (!paths::isSafeComponent(name)) {
            ui::msgBox("Not a plain file name: \"" + std::string(name) + "\" in " + std::string(from));
            throw Abandon{};
        }
        return DistFile(places_.DistDir, name);
    }

    void bootstrap()
    {
        const std::string systemList = paths::join(places_.SetUpFilesDir, "Setup.lst");
        int headers = 0;
        for (const std::string& line : readLines(systemList)) {
            if (!line.empty() && line[0] == '[') {
                // Stops at the third header, so only the first two sections are taken, each with a
                // blank line in front.
                if (++headers == 3)
                    break;
                out_.emplace_back();
            }
            out_.push_back(line);
            const std::string name = core::GetField(line, ",", 2);
            if (name.empty())
                continue;
            const std::string target = dist(name, "the system set-up list line \"" + line + "\"");
            copyIn(name, target);
            // stol throws invalid_argument for text without a number and out_of_range for one too
            // big; both are logic_errors and end the run.
            try {
                total_ += static_cast<std::int32_t>(std::stol(core::GetField(line, ",", 8)));
            } catch (const std::logic_error&) {
                ui::msgBox("No file size in the system set-up list line \"" + line + "\"");
                throw Abandon{};
            }
        }
        copyIn("Setup.exe", DistFile(places_.DistDir, "Setup.exe"));
        copyIn("st5unst.ex_", DistFile(places_.DistDir, "st5unst.ex_"));
        prompt_("");
    }

    void copyIn(const std::string& name, const std::string& target)
    {
        prompt_("Copying " + name);
        paths::copyFile(paths::join(places_.SetUpFilesDir, name), target, true);
    }

    // One file line; its size joins the total.
    void fileLine(int number, const std::string& name, const std::string& installedName, std::string_view where,
                  const std::string& infoPath, std::string_view quoted)
    {
        // The where text brings its own leading and trailing commas. With an empty version a line
        // reads File2=1,,ABC.hlp,ABC.hlp,$(AppPath),,,3/25/1998 09:05:00,1200,,"","","" and the
        // 1200 joins total_.
        out_.push_back("File" + std::to_string(number) + "=1,," + name + "," + installedName + std::string(where) +
                       GetSetUpFileInfo(infoPath) + "," + std::string(quoted));
        total_ += static_cast<std::int32_t>(paths::fileSize(infoPath));
    }

    static constexpr std::string_view PlainQuotes = "\"\",\"\",\"\"";
    static constexpr std::string_view AppPath = ",$(AppPath),,,";

    void required(int& number, const std::string& name, std::string_view from)
    {
        const std::string target = dist(name, from);
        if (EnsureRequiredFile(target, name) == 0)
            throw Abandon{};
        // The number rises only when a line is written, which keeps the File numbers free of gaps.
        fileLine(number++, name, name, AppPath, target, PlainQuotes);
    }

    // The program is File1. With AutoCad on, the two ARX files follow as File2 and File3 and the
    // help file is File4; otherwise the help file is File2.
    void programFiles()
    {
        const std::string exe = dist(data_.ExeName, "\".exe name\"");
        if (EnsureRequiredFile(exe, data_.ExeName) == 0)
            throw Abandon{};
        fileLine(1, data_.ExeName, data_.ExeName,
                 data_.AutoCad ? ",$(AppPath),$(EXESelfRegister),$(Shared)," : ",$(AppPath),$(EXESelfRegister),,", exe,
                 "\"\",\"" + data_.ProgTitle + "\",\"" + data_.ExeName + "\"");
        int number = 2;
        if (data_.AutoCad) {
            required(number, data_.R13Arx, "\"R13Arx\"");
            required(number, data_.R14Arx, "\"R14ARX\"");
        }
        required(number, data_.HelpFile, "\"HelpFile\"");
        const std::string& help = data_.HelpFile;
        // Swaps the last three characters: "ABC.hlp" gives "ABC.cnt". The size test keeps the
        // unsigned subtraction from wrapping round for a shorter name.
        required(number, help.substr(0, help.size() < 3 ? 0 : help.size() - 3) + "cnt", "\"HelpFile\"");
        required(number, "noimage.bmp", "the program files");
        const std::string splash = DistFile(places_.DistDir, "_splash.jpg");
        // Here 0 means going without the splash image, not stopping the run, so its line is just
        // left out.
        if (EnsureRequiredFile(splash, "_splash.jpg") != 0)
            fileLine(number, "_splash.jpg", "_splash.jpg", AppPath, splash, "\"\",,");
        out_.emplace_back();
    }

    void iconLines()
    {
        int number = 1;
        for (int button = 1; button <= 5; ++button) {
            for (int size = 1; size <= 2; ++size) {
                const std::string name = GetMenuIconName(places_.DistDir, button, size);
                // A button without a menu line, or with the blank icon, gets no file line and uses
                // up no number.
                if (name.empty() || name == (size == 1 ? "ICON_16_BLANK" : "ICON_32_BLANK"))
                    continue;
                const std::string target = dist(name, "the menu line of button " + std::to_string(button));
                const auto& picks = size == 1 ? data_.File16 : data_.File32;
                if (EnsureIconFile(target, name, picks[button - 1]) == 0)
                    throw Abandon{};
                fileLine(number++, name, name, ",$(AcadMenuDir),,,", target, PlainQuotes);
                if (icons_.size() < 20)
                    icons_.push_back(name);
            }
        }
    }

    void setUpFiles()
    {
        fileLine(1, "setup.exe", "setup.exe", AppPath, DistFile(places_.DistDir, "setup.exe"), PlainQuotes);
        // Listed under the packed name, but date, size and version come from the installed
        // uninstaller, not from the copy in the directory.
        fileLine(2, "st5unst.ex_", "st5unst.exe", AppPath, places_.UninstallerSource, PlainQuotes);
        const std::string eula = DistFile(places_.DistDir, "TPL_EULA.txt");
        if (EnsureRequiredFile(eula, "TPL_EULA.txt") == 0) {
            ui::msgBox("TPL_EULA.txt is a required file");
            throw Abandon{};
        }
        fileLine(3, "TPL_EULA.txt", "TPL_EULA.txt", AppPath, eula, PlainQuotes);
        int number = 4;
        for (const char* name : {"Aec13Msg.txt", "Aec14Msg.txt", "R13Msg.txt", "R14Msg.txt", "cancel.txt",
                                 "Select.txt", "InstMsg.txt", "MnuAcad.mns"}) {
            const std::string path = DistFile(places_.DistDir, name);
            // Unlike the program files, a missing text here ends the run at once, with no dialog
            // to pick a replacement.
            if (!paths::isFile(path)) {
                ui::msgBox(std::string(name) + " is a required file");
                throw Abandon{};
            }
            fileLine(number++, name, name, AppPath, path, PlainQuotes);
        }
        // The icons are listed a second time, now for $(AppPath) besides the $(AcadMenuDir) of
        // iconLines(), and their sizes count again. The names are there only if [ACAD_BUTTONS]
        // came earlier in the template.
        for (const std::string& name : icons_) {
            const std::string path = DistFile(places_.DistDir, name);
            if (paths::isFile(path))
                fileLine(number++, name, name, AppPath, path, PlainQuotes);
        }
        out_.emplace_back();
    }

    const SetUpPlaces& places_;
    const SetUpData& data_;
    const std::function<void(const std::string&)>& prompt_;
    std::vector<std::string> out_;
    std::vector<std::string> icons_;
    std::int32_t total_ = 0;
};

}  // namespace

std::string SystemSetUpFilesDir()
{
    const auto& reg = core::appState().RegPaths;
    return DistFile(reg.RegDbDrive + ":\\" + reg.RegDbPath, "SetUpfiles");
}

std::string DistFile(std::string_view dir, std::string_view name)
{
    if (!paths::isSafeComponent(name))
        throw paths::PathError(paths::PathError::Kind::UnsafeName, "Not a plain file name: " + std::string(name));
    // An empty directory gives "\name" (the drive's root); paths::join would
    // give the bare name.
    if (dir.empty())
        return "\\" + std::string(name);
    return paths::join(dir, name);
}

// Derives the fields from the first three characters of DbName, overwriting what they held:
// "ABCDE" gives ABC.hlp, ABCvb.exe and **ABC. A shorter name is used whole.
void cmdFileSet(SetUpData& data)
{
    const std::string p = data.DbName.substr(0, 3);
    data.HelpFile = p + ".hlp";
    data.ExeName = p + "vb.exe";
    data.R13Arx = p + "R13.arx";
    data.R14Arx = p + "R14.arx";
    data.SectMark = "**" + p;
    data.BackDir = p + "BACK";
    // Keeps the key up to its first backslash, so "Base\Old" becomes "Base\ABC". Without one, find
    // gives npos and the whole key stays in front of the new part.
    data.RegKey = data.RegKey.substr(0, data.RegKey.find('\\')) + "\\" + p;
    data.InstallDir = "c:\\" + p;
}

// A menu file that can't be read counts as having no line, and no message is shown, unlike in
// GetMenuIconName.
std::string GetMenuButtonLine(std::string_view distDir, int button)
{
    try {
        return buttonLine(readLines(menuFile(distDir)), button).value_or("");
    } catch (const paths::PathError&) {
        return {};
    }
}

std::string GetMenuIconName(std::string_view distDir, int button, int size)
{
    const std::string path = menuFile(distDir);
    if (!paths::isFile(path)) {
        ui::msgBox("Couldn't find MnuAcad.mns");
        return {};
    }
    const auto line = buttonLine(readLines(path), button);
    if (!line)
        return {};
    if (size == 1)
        return trimSpaces(core::GetField(*line, ",", 1));
    // The field of the large icon can run on past the closing bracket, so "BIG)]" is cut to "BIG".
    // Without a bracket the whole field is kept.
    const std::string large = core::GetField(*line, ",", 2);
    return trimSpaces(large.substr(0, large.find(')')));
}

int EnsureRequiredFile(const std::string& target, const std::string& name)
{
    if (paths::exists(target))
        return -1;
    return askForFile(target, name, text::equalNoCase(name, "_splash.jpg"));
}

// A picked source wins even over a file already in the directory. Without a pick an existing file
// is kept, and the user is asked only when there is none.
int EnsureIconFile(const std::string& target, const std::string& name, const std::string& source)
{
    if (!source.empty()) {
        paths::copyFile(source, target, true);
        return -1;
    }
    if (paths::exists(target))
        return -1;
    return askForFile(target, name, false);
}

bool cmdSetUpListUp(const SetUpPlaces& places, const SetUpData& data,
                    const std::function<void(const std::string&)>& prompt)
{
    const std::string list = DistFile(places.DistDir, "Setup.lst");
    if (!paths::isFile(list)) {
        ui::msgBox("Couldn't Find Setup.lst");
        return false;
    }
    const std::string fresh = DistFile(places.DistDir, "Setup.New");
    bool finished = false;
    try {
        // Writing an empty Setup.New first makes an unwritable directory show up before any
        // copying or questions.
        paths::writeFileAtomically(fresh, "");
        ListRun run(places, data, prompt);
        const std::vector<std::string> lines = run.build(readLines(list));
        const std::string bytes = text::encodeTextFile(lines);
        paths::writeFileAtomically(fresh, bytes);
        // The new list takes the old one's place by a rename, so a failure
        // keeps the old list whole.
        paths::writeFileAtomically(list, bytes);
        finished = true;
    } catch (const Abandon&) {
    } catch (const std::exception& e) {
        ui::msgBox(e.what());
    }
    // Runs after success and failure alike to clear Setup.New away. Files that a stopped run has
    // already copied into the directory stay there.
    try {
        if (paths::exists(fresh))
            paths::deleteFile(fresh);
    } catch (const paths::PathError& e) {
        ui::msgBox(e.what());
    }
    prompt(finished ? "Finished" : "Abandoned");
    return finished;
}

}  // namespace orv::distribution
