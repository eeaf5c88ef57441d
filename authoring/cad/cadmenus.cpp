/*
 * Turns the category tree into menu source text in two passes over the top-level categories. The
 * first collects the pull-down lines, with each submenu's end mark on a line of its own, writes
 * them to an intermediate file and folds the marks into the labels before them. The second
 * collects one image-tile section per category with items, for the chosen releases. The passes are
 * tied together by GetImageMenuName: a pull-down entry opens an image menu by the name the second
 * pass gives its section. MakeMenus checks the choice and shows any standard exception as a
 * message.
 */
#include "authoring/cad/cadmenus.h"

#include <vector>

#include "authoring/base/fieldvalues.h"
#include "authoring/core/appstate.h"
#include "authoring/core/storedpaths.h"
#include "platform/dao/database.h"
#include "platform/paths/paths.h"
#include "platform/text/lines.h"
#include "platform/ui/prompter.h"

namespace orv::cad {

namespace {

using Lines = std::vector<std::string>;

struct Category {
    std::string Structure;
    std::int32_t RangeID = 0;
    std::string Description;
};

// Categories by code, ascending: the top level (codes of two characters), or
// the children of `parent` (its code, a point and two more characters).
std::vector<Category> categories(const std::string* parent)
{
    // The code's length fixes the level and the prefix fixes the branch. For parent 0A the prefix
    // is "0A.", so codes of 5 characters starting with it match, such as 0A.1B but not 0A.1B.2C.
    // Without a parent the prefix is empty and each code of 2 characters matches.
    const std::string prefix = parent ? *parent + "." : std::string();
    dao::Recordset rs = core::catDb().openRecordset(
        "SELECT Structure, RangeID, Description FROM tblSubRange "
        "WHERE length(Structure) = ? AND substr(Structure, 1, ?) = ? ORDER BY Structure",
        {dao::Value(static_cast<int>(prefix.size() + 2)), dao::Value(static_cast<int>(prefix.size())),
         dao::Value(prefix)},
        dao::RecordsetType::Snapshot);
    std::vector<Category> out;
    for (; !rs.eof(); rs.moveNext())
        out.push_back({core::textOf(rs, "Structure"), rs.field("RangeID").toInt(), core::textOf(rs, "Description")});
    return out;
}

// A category name as it stands inside a label's brackets.
std::string labelText(const std::string& name)
{
    std::string out;
    for (const char c : name) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative, count as
        // below 0x20 and drop accented letters from the name.
        if (c == '[' || c == ']' || (static_cast<unsigned char>(c) < 0x20) || c == 0x7F)
            continue;
        out += c;
    }
    return out;
}

std::string menuFolder()
{
    const core::CatalogueState& cat = core::appState().CurrentCatalogue;
    std::string dir = cat.CatDrive + ":\\" + cat.CatDir + "\\AcadMnus";
    core::TranslateStoredPath(dir, true, false, core::currentStoredPathRoots());
    return dir;
}

void WriteRangePopMenu(const Category& c, Lines& out)
{
    const std::vector<Category> children = categories(&c.Structure);
    const std::string name = labelText(c.Description);
    if (children.empty()) {
        // In the menu language $I=name loads an image menu and $I=* then displays it, so both are
        // needed, in this order.
        out.push_back("[" + name + "]$I=" + GetImageMenuName(c.Structure) + " $I=*");
        return;
    }
    out.push_back("[->" + name + "]");
    // A submenu title cannot open an image menu itself, so a category with both children and items
    // gets an extra entry of the same name as the first line of its submenu.
    if (!core::catDb()
             .openRecordset("SELECT ProductID FROM tblProduct WHERE RangeID = ?", {dao::Value(c.RangeID)},
                            dao::RecordsetType::Snapshot)
             .eof())
        out.push_back("[" + name + "]$i=" + GetImageMenuName(c.Structure) + " $i=*");
    for (const Category& child : children)
        WriteRangePopMenu(child, out);
    out.push_back("[<-]");
}

// The raw pull-down lines carry "[<-]" after the last entry of a submenu;
// the menu wants the mark inside that entry's label, once per submenu it
// closes.
Lines FoldSubmenuEnds(const Lines& raw)
{
    Lines out;
    std::string pending;
    for (const std::string& line : raw) {
        if (line == "[<-]") {
            // Each line is held back until the next one is known. "[Chair]$I=x" followed by one
            // end mark becomes "[<-Chair]$I=x", and a second mark makes it "[<-<-Chair]$I=x",
            // closing two levels.
            pending = "[<-" + (pending.empty() ? std::string() : pending.substr(1));
        } else {
            if (!pending.empty())
                out.push_back(pending);
            pending = line;
        }
    }
    // The last line is still held back when the loop ends and would be lost without this.
    out.push_back(pending);
    return out;
}

void FinishPopMenuFile(const std::string& folder, const std::string& r13Name)
{
    const std::string raw = folder + "\\" + r13Name + "00.mn1";
    const Lines lines = text::decodeTextFile(paths::readFile(raw));
    paths::writeFileAtomically(folder + "\\" + r13Name + "00.mns", text::encodeTextFile(FoldSubmenuEnds(lines)));
    // Deleted last, so if writing the .mns file throws, the intermediate file is still there.
    paths::deleteFile(raw);
}

// A null pointer stands for a release that was not chosen; the line lists belong to BuildCadMenus.
struct ImageMenus {
    Lines* r12 = nullptr;
    Lines* r13 = nullptr;
};

void WriteRangeImageMenus(const Category& c, const ImageMenus& files)
{
    dao::Recordset rs = core::catDb().openRecordset(
        "SELECT DbName, PartNo, ShortDescription FROM tblProduct WHERE RangeID = ?", {dao::Value(c.RangeID)},
        dao::RecordsetType::Snapshot);
    if (!rs.eof()) {
        const std::string menu = GetImageMenuName(c.Structure);
        for (Lines* f : {files.r12, files.r13}) {
            if (f) {
                f->push_back("**" + menu);
                f->push_back("[" + labelText(c.Description) + "]");
            }
        }
        for (; !rs.eof(); rs.moveNext()) {
            const std::string dbName = core::textOf(rs, "DbName");
            const std::string partNo = core::textOf(rs, "PartNo");
            // Takes the second and third characters of the part number: "112-3" gives "12".
            // Numbers shorter than two characters give an empty string, since substr may not start
            // beyond the end.
            const std::string p = partNo.size() > 1 ? partNo.substr(1, 2) : std::string();
            // The label stands between a comma and a closing parenthesis in the tile, so those
            // characters must not occur in it; the character set of IsMenuNameChar keeps them out.
            const std::string label = MakeMenuLabel(core::textOf(rs, "ShortDescription"));
            // Part number 112-3, DbName ab and label Oak give [chap12(ab,Oak)]^C^C_.insert
            // qzl/chap12, to which the release folder and drawing name are added. ^C^C cancels a
            // running command, the backslash waits for the user's input and each semicolon acts as
            // Enter.
            const std::string tile = "[chap" + p + "(" + dbName + "," + label + ")]^C^C_.insert qzl/chap" + p;
            if (files.r12)
                files.r12->push_back(tile + "/acadr12/" + dbName + " \\;;");
            if (files.r13)
                files.r13->push_back(tile + "/acadr13/" + dbName + " \\;;");
        }
        for (Lines* f : {files.r12, files.r13}) {
            if (f) {
                f->push_back("");
                f->push_back("");
            }
        }
    }
    // Runs even when the category has no items of its own, since its children may have some.
    for (const Category& child : categories(&c.Structure))
        WriteRangeImageMenus(child, files);
}

}  // namespace

std::string GetImageMenuName(std::string_view Structure)
{
    std::string name = "QRVCHAP";
    for (const char c : Structure)
        name += c == '.' ? 's' : c;
    return name;
}

bool IsMenuNameChar(std::string_view text)
{
    static constexpr std::string_view set = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890$-_";
    // The blank is not in the set, so MakeMenuLabel treats a blank in the text like any other
    // character it replaces.
    return !text.empty() && set.find(text.front()) != std::string_view::npos;
}

std::string MakeMenuLabel(std::string_view text)
{
    std::string label;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsMenuNameChar(text.substr(i, 1))) {
            label += text[i];
        } else if (i > 0 && !(label.size() >= i && label[i - 1] == ' ')) {
            label += ' ';
        }
    }
    return label;
}

void BuildCadMenus(const CadMenuChoice& choice, const std::function<void(const std::string&)>& progress)
{
    const std::string folder = menuFolder();
    if (!paths::isDirectory(folder))
        paths::createDirectory(folder);
    const std::vector<Category> top = categories(nullptr);
    if (top.empty()) {
        ui::msgBox("No Records Found");
        progress("Done");
        return;
    }

    // The first page's submenu is opened here and pages are closed as the loop goes on, so the
    // mark pushed after the loop always closes the last open page.
    Lines pop = {"***POP8", "[QRV]", "[->Chapters 1 to 12]"};
    for (std::size_t i = 0; i < top.size(); ++i) {
        progress(top[i].Structure);
        WriteRangePopMenu(top[i], pop);
        // next is the 1-based number of the following category. After the twelfth (i = 11) it is
        // 13, and 13 % 12 is 1, so a page "Chapters 13 to 24" begins. The second condition
        // prevents an empty page when there are exactly twelve. The upper number is always a full
        // page, even if fewer categories follow.
        const std::size_t next = i + 2;
        if (next % 12 == 1 && i + 1 < top.size()) {
            pop.push_back("[<-]");
            pop.push_back("[->Chapters " + std::to_string(next) + " to " + std::to_string(next + 11) + "]");
        }
    }
    pop.push_back("[<-]");
    paths::writeFileAtomically(folder + "\\" + choice.R13Name + "00.mn1", text::encodeTextFile(pop));
    FinishPopMenuFile(folder, choice.R13Name);

    Lines r12, r13;
    const ImageMenus files{choice.R12 ? &r12 : nullptr, choice.R13 ? &r13 : nullptr};
    // Second pass over the same categories, so progress receives each top-level code a second
    // time.
    for (const Category& c : top) {
        progress(c.Structure);
        WriteRangeImageMenus(c, files);
    }
    if (choice.R12)
        paths::writeFileAtomically(folder + "\\" + choice.R12Name + "sl.mns", text::encodeTextFile(r12));
    if (choice.R13)
        paths::writeFileAtomically(folder + "\\" + choice.R13Name + "sl.mns", text::encodeTextFile(r13));
    progress("Done");
}

void MakeMenus(const CadMenuChoice& choice, const std::function<void(const std::string&)>& progress)
{
    if (!choice.R12 && !choice.R13) {
        ui::msgBox("Select Package('s) to make menu for");
        return;
    }
    // Collected in a flag instead of returning at once, so that both releases are checked before
    // the refusal.
    bool refused = false;
    if (choice.R12 && choice.R12Name.empty()) {
        ui::msgBox("Set Up Menus Names First");
        refused = true;
    }
    if (choice.R13 && choice.R13Name.empty()) {
        ui::msgBox("Set Up Menus Names First");
        refused = true;
    }
    if (refused)
        return;
    try {
        BuildCadMenus(choice, progress);
    } catch (const std::exception& e) {
        ui::msgBox("Make Menus " + std::string(e.what()));
    }
}

}  // namespace orv::cad
