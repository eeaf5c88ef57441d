#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv::distribution {

// The export of a publishing set (or of the whole catalogue) for the outside
// archive service Drummet, with its keyword, check and memo write-outs. Each
// is one plain function on the current catalogue (CatDb, CatDrive, CatDir,
// CatIdent); none changes the catalogue.
//
// Invariants:
//  (1) Set membership is decided by the item's own category alone: a
//      PubSetId below 1 is the whole catalogue, otherwise the item belongs
//      unless tblRangeXPubset has a row (its RangeID, PubSetId). A catalogue
//      without tblRangeXPubset excludes nothing.
//  (2) Every walk up tblSubRange.ParentID ends at a top-level category, at a
//      missing row, after seven levels or at a category met before, so a
//      damaged tree cannot hang a write-out.
//  (3) Nothing is written outside the target folder, and nothing from
//      outside the catalogue is copied: every copy lands in drummet_xlimages
//      under the base name of its source. A category folder must lie inside
//      the catalogue directory, and download, document, image and movie
//      sources inside DownLoad, Documents or the category folder, else they
//      count as missing (paths::liesInside, links followed).
//  (4) The text files are Windows-1252 with CR LF line ends and replace the
//      old file through a temporary one, so a failure leaves the old file.
//
// Errors (dao::Error, paths::PathError) are thrown to the caller, which
// reports them. An export is built in a folder beside it and moved in only
// when complete, so a failure leaves the previous export as it was.

// The progress text box the tools write to (the in-house tab's
// txtDrummetProduct).
class ProgressBox {
public:
    virtual ~ProgressBox() = default;
    virtual void setText(std::string_view utf8) = 0;
    // Shows the text at once, while the run goes on.
    virtual void refresh() {}
};

// A box that keeps what it was given (tests, runs without a window).
class ProgressText final : public ProgressBox {
public:
    void setText(std::string_view utf8) override
    {
        text = std::string(utf8);
        shown.push_back(text);
    }

    std::string text;
    std::vector<std::string> shown;  // every text set, in order
};

// ---- Settings --------------------------------------------------------------

// The rights-holder and creator texts of the export: values of TvkDataEntry,
// empty when not set.
inline constexpr std::string_view DrummetRightsTextName = "DrummetRightsText";
inline constexpr std::string_view DrummetCreatorNameName = "DrummetCreatorName";
std::string DrummetRightsText();
std::string DrummetCreatorName();

// ---- The template database ---------------------------------------------------

inline constexpr std::string_view DrummetTemplateName = "NewDrummet.mdb";

// The template beside the system database: "<drive>:\<dir>\NewDrummet.mdb"
// ("<drive>:\NewDrummet.mdb" for a root).
std::string DrummetTemplatePath(std::string_view regDbDrive, std::string_view regDbPath);

// Creates the template at `path` (Windows form): a database without password
// holding the empty tables CoreTable, WhenTable and OtherAssetsTable (texts
// TEXT, the introduction MEMO, years INTEGER, the AD/BC flags INTEGER -1/0).
// The file must not exist (dao 3204). A failed build leaves no file.
void MakeDrummetTemplate(std::string_view path);

// Makes the template beside the system database when it is missing; true
// when it was made.
bool PrepareDrummetTemplate(std::string_view regDbDrive, std::string_view regDbPath);

// ---- The tools ---------------------------------------------------------------

// Copies the template to "<target>\<CatIdent>_Drummet.mdb" (replacing an old
// export) and fills CoreTable, WhenTable and OtherAssetsTable from the items
// of the set; copies each item's extra-large image (or movie), its downloads
// and its documents into "<target>\drummet_xlimages" (made when missing,
// never emptied). All of it is built in "<target>\<CatIdent>_Drummet.mdb.building"
// first: the copies then join drummet_xlimages and the database replaces the
// old one. Without the template: the message "Blank drummet database" CR LF
// path CR LF "Missing", and nothing else. A CatIdent that does not make a
// plain file name is refused (paths::PathError, UnsafeName) before anything
// is written.
void BuildDrummetExport(ProgressBox& box, const std::string& targetDirectory, std::int32_t PubSetId);

// The rest write into the catalogue directory.
// DrummetKwds.txt: per item its DbName, its area and product keywords (its
// category's, each parent's up the tree, then its own), an empty line.
void WriteDrummetKeywords(ProgressBox& box, std::int32_t PubSetId);
// DrummetReport.txt: counts, and a line for each item without extra-large
// image, without first memo or with a first memo under 80 words.
void CheckDrummetExport(ProgressBox& box, std::int32_t PubSetId);
// DrummetMemos.txt: every memo used in the set, once, with one item using it.
void WriteDrummetMemos(ProgressBox& box, std::int32_t PubSetId);

// The memo text as the export's introduction: each CR LF pair that at least
// two more characters follow becomes "<P>"; a pair that ends the text or
// that only one last character follows is dropped; a lone CR or LF stays.
// Any length.
std::string DrummetIntroduction(std::string_view memoText);

}  // namespace orv::distribution
