#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orv::schema {

// Every table a catalogue, master or blank database can hold. The
// enumerators carry the tables' own names, spelled as the databases spell
// them (tblCatlogueData, tblPoductPrice, tblUnitsForPriceing,
// TblRangeCompStyle, ...), so code asks for a table by the name it uses.
enum class Table {
    // parameters and master catalogue
    tblParams,
    tblCatlogueData,
    tblKeyWordUpdateLock,
    // categories, companies, items
    tblSubRange,
    tblRangeLocation,
    tblManufacturer,
    tblProduct,
    tblLongDescription,
    tblSetOfKinds,
    tbl3D_Product_Location,
    // prices, sizes, dates, copyright
    tblRangePrice,
    tblPoductPrice,
    tblUnitsForPriceing,
    tblRangeSize,
    tblRangeDates,
    tblProductDates,
    tblRangeCopyright,
    tblProductCopyright,
    // components and materials
    tblComponentRange,
    tblChoices,
    tblMaterialForRange,
    tblOptions,
    tblMaterial,
    tblMaterialPart,
    tblColour,
    tblFinish,
    tblMatKind,
    tblProductAsComponent,
    // keywords
    tblKeyword,
    tblKeywordTypes,
    tblKeywordRange,
    tblKeywordDescribes,
    tblComponentKeywords,
    tblMaterialKwds,
    TblRangeCompStyle,
    TblProdCompStyle,
    tblProductStyleLink,
    tblCharSortOrder,
    tblWordGroup,
    tblGroupForWord,
    tblTables,
    tblWordToTable,
    tblAreaXProduct,
    // documents, downloads, movies, notes
    tblDocument,
    tblManuDocs,
    tblRangeDocs,
    tblDocumentRef,
    tblDownloadFiles,
    tblManuDownloads,
    tblRangeDownloads,
    tblProductDownloads,
    tblMovieFile,
    tblMemo,
    tblXmemo,
    // CAD
    tblAutodesk,
    tblInsertedProducts,
    tblCompDrawings,
    tblPointNames,
    tblLineNames,
    tblOrientNames,
    tblPointToPoint,
    tblPorLToOrient,
    tblPointMirror,
    tblLineMirror,
    tblModelPoints,
    tblModelLines,
    tblModelOrient,
    tblRangeViewPoint,
    tblProductViewPoint,
    tblRangeZoom,
    tblProductZoom,
    tblRangeImgSize,
    tblProductImgSize,
    tblProdImage,
    tblOriginalDrawing,
    // publishing and upload
    tblPublishingSets,
    tblRangeXPubset,
    tblRangeTableForKwdSearch,
    tblHTMLparams,
    tblFTPHosts,
    tblFTPHostsXPubset,
    tblDirPathXPubset,
    tblCopiedFileDates,
};

// Who brings a table into a database.
enum class Origin {
    BlankDatabase,  // no code creates it: it comes with the blank database
    Upgrade,        // the upgrade creates it when missing
    FirstUse,       // the subsystem that needs it creates it when missing
    TableBuilder,   // only the table builder creates it
};

// The table's name as the databases spell it.
std::string_view tableName(Table table);

// The one CREATE TABLE text of the table. Tables that come with the blank
// database have texts of this module's own; every other text is the one its
// creator runs, character for character.
std::string_view createText(Table table);

Origin origin(Table table);

// The table of a name, compared without regard to case (the engine's rule).
std::optional<Table> findTable(std::string_view name);

// Every table, in the order of the enumeration.
std::span<const Table> allTables();

// "DROP TABLE " followed by the table's name.
std::string dropText(Table table);

// The CREATE INDEX texts of the table's look-up indexes, run right after its
// CREATE text (createTable) and by the upgrade on a table that lacks them.
// tblCompDrawings is looked up by File (letter case aside) once or twice for
// every component a map walk visits; without its index each look-up scans
// the table. Empty for the other tables.
std::span<const std::string_view> indexTexts(Table table);

// Fixed statements that change a table other than by creating it.
enum class Statement {
    // the older-layout migrations
    AddComponentRangeFileName,  // ALTER TABLE tblComponentRange ADD  COLUMN [FileName] TEXT (50)
    AddDocumentRefDocType,      // ALTER TABLE tblDocumentRef ADD  COLUMN [DocType] BYTE
    AddManuDocsDocType,         // ALTER TABLE tblManuDocs ADD  COLUMN [DocType] BYTE
    AddRangeDocsDocType,        // ALTER TABLE tblRangeDocs ADD  COLUMN [DocType] BYTE
    DropDocumentDocType,        // ALTER TABLE tblDocument DROP  COLUMN [DocType]
    DropPriceUnits,             // DROP TABLE tblPriceUnits (the older pricing-units table)
    // the wide file-name layout (layout version 2) of the document tables
    CreateWideDocument,
    CreateWideDownloadFiles,
    // the table builder's own layout of the snap rules (its key runs in
    // column order)
    CreateTableBuilderPointToPoint,
};

std::string_view statementText(Statement statement);

// The statements the table builder runs to give a database its table set,
// in the order it runs them: tbl3D_Product_Location first, then the others
// in alphabetical order without regard to case. The 27 tables it shares
// with the upgrade use the upgrade's texts.
std::span<const std::string_view> tableBuilderTexts();

}  // namespace orv::schema
