#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/database.h"

namespace orv::publishing {

// The catalogue's web page: the page that embeds the catalogue applet (and
// the small loading applet beside it), written into the release folder of
// the web site or of the CD, and the settings it was written with, kept in
// tblHTMLparams. The window frmBuildHTML drives these routines.
//
// Invariants:
//  (1) The page is written only into its release folder: the file name is a
//      single name (checkPageFileName refuses separators and ".."), and the
//      earlier page is deleted only when its stored name is one too.
//  (2) The page replaces a file of its name only as a whole (written beside
//      it and renamed into place), so a failed write leaves the old file.
//  (3) Every text the author typed reaches the page with "&", "<", ">" and
//      '"' as character references; a browser hands the applet the text as
//      typed, and no value can end its attribute or add markup.
//  (4) The page is UTF-8 text with CR LF line ends, declared in its head
//      (a malformed sequence of a text is written as U+FFFD).

// The parameter set of a page: 1 the web page, 2 the CD page.
inline constexpr std::int16_t WebSet = 1;
inline constexpr std::int16_t CdSet = 2;
std::int16_t htmlParamSet(bool forWeb);

// One row of tblHTMLparams.
struct HtmlParams {
    std::string FileName;
    std::string PageTitle;
    std::string JavaTitle;
    std::string CGIpath;
    std::string RelDirPath;

    bool operator==(const HtmlParams&) const = default;
};

// The stored row of a set; nothing when there is none or it cannot be read
// (a database without tblHTMLparams). A Null value reads as "".
std::optional<HtmlParams> LoadHtmlParams(dao::Database& db, std::int16_t setId);

// Stores the row of a set, adding it (with empty CGIpath and RelDirPath)
// when there is none. FileName, PageTitle and JavaTitle are always stored;
// CGIpath and RelDirPath only when withCgi is true (the web page's settings).
// A database without tblHTMLparams gets the table first. Other database
// errors are thrown (dao::Error); nothing is stored then.
void SaveHtmlParams(dao::Database& db, std::int16_t setId, const HtmlParams& params, bool withCgi);

// What a page holds besides its fixed lines.
struct WebPage {
    std::string pageTitle;  // the title element
    std::string javaTitle;  // the applet's ManufacturersName parameter
    std::string cgiPath;    // the search engine's CGI directory (web page only)
    std::string relPath;    // from the page's folder to the CGI directory
    bool forWeb = false;    // the web page: with the CGI lines when cgiPath is set
    bool forMaster = false; // the page of all catalogues: the MultiDataBase line
};

// The text with "&", "<", ">" and '"' as character references.
std::string htmlAttributeText(std::string_view text);

// The page's lines (UTF-8, without line ends): 53 lines with the two CGI
// lines and the master line, fewer without them.
std::vector<std::string> webPageLines(const WebPage& page);

// The release folder of a page: the catalogue's folder, or in master mode
// the master catalogue's folder, followed by "_Release_\Web" for the web and
// "_Release_\CD" for the CD (from the process state).
std::string webPageFolder(bool forWeb, bool forMaster);

// Why a typed page file name cannot be used.
enum class PageNameProblem {
    None,
    Characters,   // outside a-z A-Z 0-9 "\" "/" "-" "_" "." (IsValidFileName)
    LeavesFolder, // a separator or "..": the page would land outside its folder
};
PageNameProblem checkPageFileName(std::string_view name);

// The page file name as written: ".htm" appended when the name holds no ".".
std::string pageFileName(std::string_view name);

// A typed CGI path as the page and the row keep it: one trailing "/" or "\"
// dropped, then every "\" made "/" ("http://x/cgi-bin/" -> "http://x/cgi-bin").
std::string webCgiPath(std::string_view typed);
// A typed relative path with every "\" made "/" ("..\cgi-bin" -> "../cgi-bin").
std::string webRelPath(std::string_view typed);

// The question WriteCatalogueWebPage asks before it replaces the page of
// another name that the set's row names.
class PageQuestions {
public:
    virtual ~PageQuestions() = default;
    // True: replace `oldName` (it is deleted once the new page is written).
    virtual bool replacePage(const std::string& oldName, const std::string& newName) = 0;
};

// Writes the page `fileName` (checked by checkPageFileName, completed by
// pageFileName) into webPageFolder, creating the folder with its parents.
// When origHtmlName is set, names a file in the folder and is a single name,
// the author is asked first: false (nothing written) when they decline;
// otherwise that file is deleted after the new page has been written, unless
// it is the new page itself. Failures of the file system are thrown
// (paths::PathError): nothing is written then, and the earlier page stays.
bool WriteCatalogueWebPage(const WebPage& page, std::string_view fileName, std::string_view origHtmlName,
                           PageQuestions& ask);

}  // namespace orv::publishing
