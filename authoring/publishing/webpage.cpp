/*
 * Builds the web page that starts a catalogue's applet, writes it into the release folder and
 * keeps the settings typed for it in tblHTMLparams. The page is a fixed table of lines, some with
 * a slot for a value; the mode flags decide which optional lines appear, and typed text is escaped
 * on its way in. The settings have one row for each set, CD and web, and the table is made at the
 * first save. The small name and path helpers are not called by the writer, so callers have to
 * apply them beforehand. Writing puts the new page in place before it removes an earlier one.
 */
#include "authoring/publishing/webpage.h"

#include <algorithm>
#include <iterator>

#include "authoring/base/fieldvalues.h"
#include "authoring/base/textchecks.h"
#include "authoring/core/appstate.h"
#include "authoring/core/mastersearches.h"
#include "authoring/core/storedpaths.h"
#include "authoring/schema/tables.h"
#include "platform/dao/error.h"
#include "platform/paths/paths.h"
#include "platform/text/lines.h"

namespace orv::publishing {

namespace {

// Loading and saving share this query, so both work on the same row of a set.
constexpr std::string_view ParamsQuery = "SELECT * FROM tblHTMLparams WHERE SetID = ?";

// Which value a line of the page carries, and when it is written at all.
enum class Slot { None, PageTitle, JavaTitle, CgiPath, RelPath, Master };

// The defaults let a fixed line give just its indent and text.
struct PageLine {
    int indent;
    std::string_view before;
    Slot slot = Slot::None;
    std::string_view after = {};
};

constexpr int Applet = 16;  // the blanks before the applet lines

// The page, line for line. A line with a value is `before` + the value +
// `after`; the CGI lines stand only in a web page with a CGI path, the
// MultiDataBase line (which ends in a blank) only in the master page.
constexpr PageLine Page[] = {
    {0, R"(<!"use this as a template for your web page for your catalog">)"},
    {0, R"(<!DOCTYPE html PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN">)"},
    {0, "<html>"},
    {0, "<head>"},
    {0, R"(<meta http-equiv="Content-Type" content="text/html; charset=utf-8">)"},
    {0, R"(<script type="text/javascript" language="JavaScript">)"},
    {0, "function Start()"},
    {2, "{"},
    {6, "document.WaitForLoad.loaded();"},
    {2, "}"},
    {0, "</script>"},
    {0, ""},
    {0, "<title>", Slot::PageTitle, "</title>"},
    {0, ""},
    {0, "</head>"},
    {0, R"(<body text="#000000" bgcolor="#C0C0C0" link="#0000EE" vlink= "#551A8B" alink="#FF0000" onload="Start();">)"},
    {0, ""},
    {0, "<center>"},
    {Applet, "<applet"},
    {Applet, R"(code="WaitForLoad.class")"},
    {Applet, R"(alt="This browser can't run Java Applets")"},
    {Applet, "align=top"},
    {0, ""},
    {Applet, "hspace=1"},
    {Applet, "vspace=1"},
    {Applet, "height=16"},
    {Applet, R"(name="WaitForLoad")"},
    {Applet, "width=768"},
    {Applet, R"(archive="wait.jar" >)"},
    {Applet, R"(<param name="foreground" value="000000">)"},
    {Applet, R"(<param name="background" value="C0C0C0">)"},
    {Applet, R"(<param name="hidecolor" value="C0C0C0">)"},
    {Applet, R"(<param name="Font" value="Ariel">)"},
    {Applet, R"(<param name="label" value="..Loading  applet. Please wait.....">)"},
    {Applet, "</applet>"},
    {0, ""},
    {Applet, "<applet"},
    {Applet, R"(CODE="PartLib.class")"},
    {Applet, R"(ALT="This browser can't run Java Applets")"},
    {Applet, "ALIGN=absmiddle"},
    {Applet, "VSPACE=1"},
    {Applet, "HSPACE=1"},
    {Applet, "width=748"},
    {Applet, "height= 414"},
    {Applet, R"(archive="ov.jar">)"},
    {Applet, R"(<param name = "ManufacturersName" value = ")", Slot::JavaTitle, R"(">)"},
    {Applet, R"(<param name = "cgipath" value = ")", Slot::CgiPath, R"(">)"},
    {Applet, R"(<param name = "reldir" value = ")", Slot::RelPath, R"(">)"},
    {Applet, R"(<param name = "MultiDataBase" VALUE="true" > )", Slot::Master},
    {Applet, "</applet>"},
    {0, "</center>"},
    {0, "</body>"},
    {0, "</html>"},
};

// Edits the set's row, or adds it if there is none. Without withCgi the CGI values in `params` are
// ignored: a new row gets empty ones and an existing row keeps what it has.
void storeParams(dao::Database& db, std::int16_t setId, const HtmlParams& params, bool withCgi)
{
    dao::Recordset rs = db.openRecordset(ParamsQuery, {dao::Value(setId)});
    if (rs.eof()) {
        rs.addNew();
        rs.setField("SetID", setId);
        // Gives a new row empty text in both CGI fields; with withCgi they are overwritten further
        // down.
        rs.setField("CGIpath", "");
        rs.setField("RelDirPath", "");
    } else {
        // DAO takes field changes only between edit or addNew and update, so one of the two must
        // come before the setField calls.
        rs.edit();
    }
    rs.setField("FileName", params.FileName);
    rs.setField("PageTitle", params.PageTitle);
    rs.setField("JavaTitle", params.JavaTitle);
    if (withCgi) {
        rs.setField("CGIpath", params.CGIpath);
        rs.setField("RelDirPath", params.RelDirPath);
    }
    // Nothing is stored until this call, so an error in a field above leaves the saved row as it
    // was.
    rs.update();
}

}  // namespace

// Only the CD or web choice selects the row; whether the page is the master's plays no part.
std::int16_t htmlParamSet(bool forWeb)
{
    return forWeb ? WebSet : CdSet;
}

// Gives nullopt both for a set without a row and for a database error, so a caller cannot tell the
// two apart.
std::optional<HtmlParams> LoadHtmlParams(dao::Database& db, std::int16_t setId)
{
    try {
        dao::Recordset rs = db.openRecordset(ParamsQuery, {dao::Value(setId)}, dao::RecordsetType::Snapshot);
        if (rs.eof())
            return std::nullopt;
        return HtmlParams{core::textOf(rs, "FileName"), core::textOf(rs, "PageTitle"), core::textOf(rs, "JavaTitle"),
                          core::textOf(rs, "CGIpath"), core::textOf(rs, "RelDirPath")};
    } catch (const dao::Error&) {
        // A catalogue that never had a page has no table yet; whatever
        // cannot be read counts as no settings.
        return std::nullopt;
    }
}

// Tries to store first and creates the table only when that fails because it is missing. The
// second attempt is outside the try block, so its errors reach the caller.
void SaveHtmlParams(dao::Database& db, std::int16_t setId, const HtmlParams& params, bool withCgi)
{
    try {
        storeParams(db, setId, params, withCgi);
    } catch (const dao::Error& e) {
        // Other errors, such as a text too long for its column, must not lead to creating the
        // table and are passed on.
        if (e.number() != dao::errc::TableNotFound)
            throw;
        db.execute(schema::createText(schema::Table::tblHTMLparams));
        storeParams(db, setId, params, withCgi);
    }
}

// Goes through the text once, so the & of a reference it has just written is not escaped again:
// a<b becomes a&lt;b. Apostrophes stay as they are, which suits the page because its values stand
// in double quotes. Bytes outside ASCII are copied unchanged.
std::string htmlAttributeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Returns the lines without line ends. They are still in the encoding of the typed text;
// WriteCatalogueWebPage turns them into UTF-8.
std::vector<std::string> webPageLines(const WebPage& page)
{
    // The CGI path alone decides for both lines. If it is there and relPath is empty, reldir is
    // still written, with an empty value.
    const bool withCgi = page.forWeb && !page.cgiPath.empty();
    std::vector<std::string> lines;
    lines.reserve(std::size(Page));
    for (const PageLine& l : Page) {
        // Stays empty for fixed lines and for the master line, which then consist of `before` and
        // `after` alone.
        std::string value;
        // A `continue` in here belongs to the loop over the lines, so it leaves out the whole
        // line, while `break` goes on to build it.
        switch (l.slot) {
        case Slot::None: break;
        case Slot::PageTitle: value = htmlAttributeText(page.pageTitle); break;
        case Slot::JavaTitle: value = htmlAttributeText(page.javaTitle); break;
        case Slot::CgiPath:
            if (!withCgi)
                continue;
            value = htmlAttributeText(page.cgiPath);
            break;
        case Slot::RelPath:
            if (!withCgi)
                continue;
            value = htmlAttributeText(page.relPath);
            break;
        case Slot::Master:
            if (!page.forMaster)
                continue;
            break;
        }
        std::string line(static_cast<std::size_t>(l.indent), ' ');
        line += l.before;
        line += value;
        line += l.after;
        lines.push_back(std::move(line));
    }
    return lines;
}

// For drive C and directory Cat, a CD page gives C:\Cat\_Release_\CD. The folder is only named
// here, not created.
std::string webPageFolder(bool forWeb, bool forMaster)
{
    std::string base;
    if (forMaster) {
        base = core::masterCatalogueDirectory();
    } else {
        const core::CatalogueState& c = core::appState().CurrentCatalogue;
        // A catalogue in the root of its drive has an empty CatDir. Its base is then just C:, so
        // the result is C:\_Release_\CD and not a path with a doubled backslash.
        base = c.CatDir.empty() ? c.CatDrive + ":" : c.CatDrive + ":\\" + c.CatDir;
    }
    return base + (forWeb ? "\\_Release_\\Web" : "\\_Release_\\CD");
}

// Reports the first problem found, characters before folders.
PageNameProblem checkPageFileName(std::string_view name)
{
    if (!core::IsValidFileName(name, false))
        return PageNameProblem::Characters;
    // Two dots are refused anywhere in the name, so a..b.htm counts as leaving the folder too.
    if (name.find_first_of("\\/") != std::string_view::npos || name.find("..") != std::string_view::npos)
        return PageNameProblem::LeavesFolder;
    return PageNameProblem::None;
}

// Adds .htm only to a name without a dot: catalogue becomes catalogue.htm, but my.page stays as it
// is.
std::string pageFileName(std::string_view name)
{
    std::string out(name);
    if (out.find('.') == std::string::npos)
        out += ".htm";
    return out;
}

std::string webCgiPath(std::string_view typed)
{
    std::string out(typed);
    // Runs before the slashes are turned, so it has to look for both kinds. A path of a single
    // slash becomes empty, and with an empty path webPageLines leaves out the CGI lines.
    if (!out.empty() && (out.back() == '/' || out.back() == '\\'))
        out.pop_back();
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

// Unlike webCgiPath, this keeps a slash at the end.
std::string webRelPath(std::string_view typed)
{
    std::string out(typed);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

// Returns false only when the author declines to replace the earlier page; a bad name or a failed
// write throws. `fileName` is used as given, with no ending added.
bool WriteCatalogueWebPage(const WebPage& page, std::string_view fileName, std::string_view origHtmlName,
                           PageQuestions& ask)
{
    // Comes before anything touches the disk, so a refused name leaves no folder behind.
    if (checkPageFileName(fileName) != PageNameProblem::None || !paths::isSafeComponent(fileName))
        throw paths::PathError(paths::PathError::Kind::UnsafeName,
                               "Not a file name of the release folder: " + std::string(fileName));
    const std::string folder = webPageFolder(page.forWeb, page.forMaster);
    // The folder is made before the question, so it exists afterwards even if the author declines.
    core::MakePath(folder);
    const std::string target = paths::join(folder, fileName);

    // The earlier page is looked at only under a name that stays in the
    // folder; a stored name that would leave it is no page of this folder.
    std::string earlier;
    if (!origHtmlName.empty() && paths::isSafeComponent(origHtmlName)) {
        const std::string old = paths::join(folder, origHtmlName);
        if (paths::isFile(old)) {
            // Asked whenever the earlier page exists, even if it turns out to be the target
            // itself.
            if (!ask.replacePage(std::string(origHtmlName), std::string(fileName)))
                return false;
            // Only a different file is marked for deletion. With old.htm and new.htm the first
            // goes; with NEW.htm and new.htm both names mean the target, which must stay.
            if (!paths::sameFile(old, target))
                earlier = old;
        }
    }

    // The new page is written before the old one is deleted, so if the write throws, the earlier
    // page is still there.
    paths::writeFileAtomically(target, text::encodeUtf8TextFile(webPageLines(page)));
    if (!earlier.empty() && paths::isFile(earlier))
        paths::deleteFile(earlier);
    return true;
}

}  // namespace orv::publishing
