/*
 * Holds the SQL of the catalogue database as constant data and hands it out by enumerator. One
 * array has an entry for each table, another the statements that differ from a table's standard
 * text, and both are indexed directly by the enumerator's value, which is why compile-time checks
 * insist on matching order. The list of tables and the table builder's list of texts are derived
 * from these two arrays. Lookups return views into the constant data, except dropText, which
 * builds a string. Nothing here runs a statement; callers such as the rebuild steps do that.
 */
#include "authoring/schema/tables.h"

#include "platform/text/collate.h"

#include <array>
#include <stdexcept>

namespace orv::schema {

namespace {

// One row of kTables. It holds views of string literals rather than strings, so the whole array
// can be a compile-time constant that the checks below read during the build, and so the views
// handed out stay valid for the whole run.
struct TableEntry {
    // Repeats the row's own position in the array. Lookups go by position and do not search for
    // this value; it is there so that entriesFollowEnumeration can prove the order, and so that
    // findTable and makeAllTables can give back an enumerator.
    Table table;
    // The name is written here and again inside the create text, and the two must be kept in step
    // by hand. findTable and dropText use this one, while createText gives out the other, so a
    // difference would create one table and drop another. Odd spellings such as tblPoductPrice are
    // the real names in the database and must stay.
    std::string_view name;
    // Tells by which route the table gets into a database. Nothing in this source acts on it; it
    // is only handed out through origin().
    Origin origin;
    // The complete CREATE TABLE statement. The compiler joins neighbouring literals with nothing
    // between them, so a piece that ends in the middle of the column list must bring its own
    // comma. The PRIMARY KEY clause decides which rows count as duplicates: tblRangePrice is keyed
    // by RangeID alone and takes one price for a range, whereas tblPoductPrice is keyed by
    // ProductID and UnitsID and takes one price per unit. Texts without the clause, such as the
    // one of tblOptions, let equal rows in.
    std::string_view create;
};

// Texts of the tables that come with the blank database are this module's
// own: every column that any reader or writer uses, engine-numbered keys
// where code reads the key of a row it has just begun, and text widths from
// the limits the editing windows enforce (with room where stored values are
// longer, such as paths and file names). The other texts are those their
// creators run, spelling and blanks included.
constexpr std::array<TableEntry, 83> kTables{{
    // ---- parameters and master catalogue
    {Table::tblParams, "tblParams", Origin::BlankDatabase,
     "CREATE TABLE tblParams ( [Parameter] TEXT (255), [IntVal] INTEGER, [StrVal] TEXT (255), "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([Parameter]) )"},
    {Table::tblCatlogueData, "tblCatlogueData", Origin::BlankDatabase,
     "CREATE TABLE tblCatlogueData ( [ManufacturerID] INTEGER, [Ident] TEXT (10), [DbName] TEXT (50), "
     "[CatalogueName] TEXT (50), [Directory] TEXT (255), [ManuFlags] SHORT, [CDDirectory] TEXT (255), "
     "[InetDirectory] TEXT (255), CONSTRAINT ThePrimaryKey PRIMARY KEY ([ManufacturerID]) )"},
    {Table::tblKeyWordUpdateLock, "tblKeyWordUpdateLock", Origin::FirstUse,
     "CREATE TABLE tblKeyWordUpdateLock ( [Key] INTEGER,CONSTRAINT ThePrimaryKey PRIMARY KEY ([Key]) )"},

    // ---- categories, companies, items
    {Table::tblSubRange, "tblSubRange", Origin::BlankDatabase,
     "CREATE TABLE tblSubRange ( [RangeID] AUTOINCREMENT, [LocationID] INTEGER, [ParentID] INTEGER, "
     "[Structure] TEXT (20), [SaleKey] BYTE, [Description] TEXT (50), [SubRangeCount] SHORT, "
     "[ProductCount] INTEGER, CONSTRAINT ThePrimaryKey PRIMARY KEY ([RangeID]) )"},
    {Table::tblRangeLocation, "tblRangeLocation", Origin::BlankDatabase,
     "CREATE TABLE tblRangeLocation ( [LocationID] AUTOINCREMENT, [Path] TEXT (255), [RangeURL] TEXT (50), "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([LocationID]) )"},
    {Table::tblManufacturer, "tblManufacturer", Origin::BlankDatabase,
     "CREATE TABLE tblManufacturer ( [ManufacturerID] AUTOINCREMENT, [Name] TEXT (50), [CompanyID] INTEGER, "
     "[ManuFlags] SHORT, [Relationhip] TEXT (50), [Address1] TEXT (50), [Address2] TEXT (50), "
     "[Address3] TEXT (50), [Town] TEXT (50), [County] TEXT (50), [Country] TEXT (50), [Postcode] TEXT (50), "
     "[URL] TEXT (50), [Phone] TEXT (50), [Mobile] TEXT (50), [Fax] TEXT (50), [EMail] TEXT (50), "
     "[Directory] TEXT (255), [Ident] TEXT (50), CONSTRAINT ThePrimaryKey PRIMARY KEY ([ManufacturerID]) )"},
    {Table::tblProduct, "tblProduct", Origin::BlankDatabase,
     "CREATE TABLE tblProduct ( [ProductID] AUTOINCREMENT, [RangeID] INTEGER, [DbName] TEXT (50), "
     "[PartNo] TEXT (50), [ShortDescription] TEXT (50), [Kind] SHORT, [X] DOUBLE, [Y] DOUBLE, [Z] DOUBLE, "
     "[LocationFlag] SHORT, [URL] TEXT (50), CONSTRAINT ThePrimaryKey PRIMARY KEY ([ProductID]) )"},
    {Table::tblLongDescription, "tblLongDescription", Origin::BlankDatabase,
     "CREATE TABLE tblLongDescription ( [ProductID] INTEGER, [LongDescription] TEXT (255), "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([ProductID]) )"},
    {Table::tblSetOfKinds, "tblSetOfKinds", Origin::Upgrade,
     "CREATE TABLE tblSetOfKinds ( [KindID] INTEGER, [Description] TEXT (50), "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([KindID]) )"},
    {Table::tbl3D_Product_Location, "tbl3D_Product_Location", Origin::Upgrade,
     "CREATE TABLE tbl3D_Product_Location ( [key] BYTE, [Position] TEXT (100), "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([key]) )"},

    // ---- prices, sizes, dates, copyright
    {Table::tblRangePrice, "tblRangePrice", Origin::Upgrade,
     "CREATE TABLE tblRangePrice ( [RangeID] INTEGER, [UnitsID] INTEGER, [Price] SINGLE, "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([RangeID]) )"},
    {Table::tblPoductPrice, "tblPoductPrice", Origin::Upgrade,
     "CREATE TABLE tblPoductPrice ( [ProductID] INTEGER, [UnitsID] INTEGER, [Price] SINGLE, "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([ProductID],[UnitsID]) )"},
    {Table::tblUnitsForPriceing, "tblUnitsForPriceing", Origin::Upgrade,
     "CREATE TABLE tblUnitsForPriceing ( [UnitsID] INTEGER, [UnitsDescription] TEXT (50), "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([UnitsID]) )"},
    {Table::tblRangeSize, "tblRangeSize", Origin::Upgrade,
     "CREATE TABLE tblRangeSize ( [RangeID] INTEGER, [X] DOUBLE, [Y] DOUBLE, [Z] DOUBLE, "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([RangeID]) )"},
    {Table::tblRangeDates, "tblRangeDates", Origin::Upgrade,
     "CREATE TABLE tblRangeDates ( [RangeID] INTEGER, [S_Year] INTEGER, [S_Month] BYTE, [S_Day] BYTE, "
     "[E_Year] INTEGER, [E_Month] BYTE, [E_Day] BYTE, [Resolution] BYTE, "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([RangeID]) )"},
    {Table::tblProductDates, "tblProductDates", Origin::Upgrade,
     "CREATE TABLE tblProductDates ( [ProductID] INTEGER, [S_Year] INTEGER, [S_Month] BYTE, [S_Day] BYTE, "
     "[E_Year] INTEGER, [E_Month] BYTE, [E_Day] BYTE, [Resolution] BYTE, "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([ProductID]) )"},
    {Table::tblRangeCopyright, "tblRangeCopyright", Origin::Upgrade,
     "CREATE TABLE tblRangeCopyright ( [RangeID] INTEGER, [CopyRight] TEXT (100), "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([RangeID]) )"},
    {Table::tblProductCopyright, "tblProductCopyright", Origin::Upgrade,
     "CREATE TABLE tblProductCopyright ( [ProductID] INTEGER, [CopyRight] TEXT (100), "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([ProductID]) )"},

    // ---- components and materials
    {Table::tblComponentRange, "tblComponentRange", Origin::BlankDatabase,
     "CREATE TABLE tblComponentRange ( [RangeID] INTEGER, [ComponentID] SHORT, [Description] TEXT (50), "
     "[FileName] TEXT (50), CONSTRAINT ThePrimaryKey PRIMARY KEY ([RangeID],[ComponentID]) )"},
    {Table::tblChoices, "tblChoices", Origin::BlankDatabase,
     "CREATE TABLE tblChoices ( [ChoiceID] INTEGER, [ChoiceFlag] SHORT, [RangeID] INTEGER, [ProductID] INTEGER, "
     "[ManufacturerID] INTEGER, [SpecificProductKeyword] INTEGER, "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([ChoiceID]) )"},
    {Table::tblMaterialForRange, "tblMaterialForRange", Origin::BlankDatabase,
     "CREATE TABLE tblMaterialForRange ( [RangeID] INTEGER, [ChoiceID] INTEGER, [ComponentID] INTEGER, "
     "[DefaultFlag] BYTE )"},
    {Table::tblOptions, "tblOptions", Origin::BlankDatabase,
     "CREATE TABLE tblOptions ( [ProductID] INTEGER, [ComponentID] SHORT, [ChoiceID] INTEGER, [RangeID] INTEGER, "
     "[DefaultFlag] SHORT )"},
    {Table::tblMaterial, "tblMaterial", Origin::BlankDatabase,
     "CREATE TABLE tblMaterial ( [MaterialID] INTEGER, [MaterialName] TEXT (50), "
     "[ManuFacturersIdentifier] TEXT (50), [ShortDescription] TEXT (25), "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([MaterialID]) )"},
    {Table::tblMaterialPart, "tblMaterialPart", Origin::BlankDatabase,
     "CREATE TABLE tblMaterialPart ( [MaterialID] INTEGER, [MapType] SHORT, [FileName] TEXT (255), "
     "[FileType] SHORT, [ImgX] SHORT, [ImgY] SHORT, [LocationID] INTEGER, [Mix] DOUBLE, [MirrorTile] SHORT, "
     "[Uscale] DOUBLE, [Vscale] DOUBLE, [Uoffset] DOUBLE, [Voffset] DOUBLE )"},
    {Table::tblColour, "tblColour", Origin::BlankDatabase,
     "CREATE TABLE tblColour ( [MaterialID] INTEGER, [AmbDifSpec] SHORT, [Red] BYTE, [Green] BYTE, [Blue] BYTE, "
     "[weight] DOUBLE )"},
    {Table::tblFinish, "tblFinish", Origin::BlankDatabase,
     "CREATE TABLE tblFinish ( [MaterialID] INTEGER, [Refraction] DOUBLE, [Transparency] DOUBLE, "
     "[Roughness] DOUBLE )"},
    {Table::tblMatKind, "tblMatKind", Origin::BlankDatabase,
     "CREATE TABLE tblMatKind ( [ProductID] INTEGER, [mattype] SHORT, [MatOptions] SHORT )"},
    {Table::tblProductAsComponent, "tblProductAsComponent", Origin::Upgrade,
     "CREATE TABLE tblProductAsComponent ( [ProductID] INTEGER, [MinSpaceBetween] DOUBLE, "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([ProductID]) )"},

    // ---- keywords
    {Table::tblKeyword, "tblKeyword", Origin::Upgrade,
     "CREATE TABLE tblKeyword ( [WordID] INTEGER, [KeyWord] TEXT (50), [Flags] INTEGER, [WordNum] INTEGER, "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([WordID]) )"},
    {Table::tblKeywordTypes, "tblKeywordTypes", Origin::BlankDatabase,
     "CREATE TABLE tblKeywordTypes ( [KeyWordFlags] INTEGER, [TypeDescription] TEXT (50), "
     "[ShortHelp] TEXT (255), CONSTRAINT ThePrimaryKey PRIMARY KEY ([KeyWordFlags]) )"},
    {Table::tblKeywordRange, "tblKeywordRange", Origin::Upgrade,
     "CREATE TABLE tblKeywordRange ( [EntityID] INTEGER, [WordID] INTEGER, "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([EntityID],[WordID]) )"},
    {Table::tblKeywordDescribes, "tblKeywordDescribes", Origin::Upgrade,
     "CREATE TABLE tblKeywordDescribes ( [EntityID] INTEGER, [WordID] INTEGER, "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([EntityID],[WordID]) )"},
    {Table::tblComponentKeywords, "tblComponentKeywords", Origin::Upgrade,
     "CREATE TABLE tblComponentKeywords ( [EntityID] INTEGER, [ComponentID] INTEGER, [WordID] INTEGER, "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([EntityID],[ComponentID],[WordID]) )"},
    {Table::tblMaterialKwds, "tblMaterialKwds", Origin::Upgrade,
     "CREATE TABLE tblMaterialKwds ( [EntityID] INTEGER, [WordID] INTEGER, "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([EntityID],[WordID]) )"},
    {Table::TblRangeCompStyle, "TblRangeCompStyle", Origin::Upgrade,
     "CREATE TABLE TblRangeCompStyle ( [RangeID] INTEGER, [ComponentID] INTEGER, [WordID] INTEGER, "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([RangeID],[ComponentID],[WordID]) )"},
    {Table::TblProdCompStyle, "TblProdCompStyle", Origin::Upgrade,
     "CREATE TABLE TblProdCompStyle ( [ProductID] INTEGER, [ComponentID] INTEGER, [WordID] INTEGER, "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([ProductID],[ComponentID],[WordID]) )"},
    {Table::tblProductStyleLink, "tblProductStyleLink", Origin::Upgrade,
     "CREATE TABLE tblProductStyleLink ( [ProductID] INTEGER, [ProdKwd] INTEGER, [StyleKwd] INTEGER, "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([ProductID],[ProdKwd],[StyleKwd]) )"},
    {Table::tblCharSortOrder, "tblCharSortOrder", Origin::FirstUse,
     "CREATE TABLE tblCharSortOrder ( [Character] TEXT (1), CONSTRAINT ThePrimaryKey PRIMARY KEY ([Character]) )"},
    {Table::tblWordGroup, "tblWordGroup", Origin::TableBuilder,
     "CREATE TABLE tblWordGroup ([WordGroupID] INTEGER,[GroupName] TEXT (50),[WordNum] INTEGER,"
     "[GroupFlags] INTEGER,[GroupType] INTEGER,CONSTRAINT ThePrimaryKey PRIMARY KEY ([WordGroupID]))"},
    {Table::tblGroupForWord, "tblGroupForWord", Origin::TableBuilder,
     "CREATE TABLE tblGroupForWord ([WordGroupID] INTEGER,[WordNum] INTEGER,"
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([WordGroupID],[WordNum]))"},
    {Table::tblTables, "tblTables", Origin::TableBuilder,
     "CREATE TABLE tblTables ([TblKey] INTEGER,[TableName] TEXT (50),[SizeTable] TEXT (50),"
     "[PriceTable] TEXT (50),[DateTable] TEXT (50),[TableFlags] INTEGER,"
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([TblKey]))"},
    {Table::tblWordToTable, "tblWordToTable", Origin::TableBuilder,
     "CREATE TABLE tblWordToTable ([WdVal] INTEGER,[Table] INTEGER,[Flags] BYTE,"
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([WdVal],[Table]))"},
    {Table::tblAreaXProduct, "tblAreaXProduct", Origin::TableBuilder,
     "CREATE TABLE tblAreaXProduct ([AreaWord] INTEGER,[ProductWord] INTEGER,"
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([AreaWord],[ProductWord]))"},

    // ---- documents, downloads, movies, notes
    {Table::tblDocument, "tblDocument", Origin::Upgrade,
     "CREATE TABLE tblDocument ( [DocID] INTEGER, [FileName] TEXT (100), "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([DocID]) )"},
    {Table::tblManuDocs, "tblManuDocs", Origin::Upgrade,
     "CREATE TABLE tblManuDocs ( [DocID] INTEGER, CONSTRAINT ThePrimaryKey PRIMARY KEY ([DocID]) )"},
    {Table::tblRangeDocs, "tblRangeDocs", Origin::Upgrade,
     "CREATE TABLE tblRangeDocs ( [RangeID] INTEGER, [DocID] INTEGER, "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([RangeID],[DocID]) )"},
    {Table::tblDocumentRef, "tblDocumentRef", Origin::Upgrade,
     "CREATE TABLE tblDocumentRef ( [ProductID] INTEGER, [DocID] INTEGER, "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([ProductID],[DocID]) )"},
    {Table::tblDownloadFiles, "tblDownloadFiles", Origin::Upgrade,
     "CREATE TABLE tblDownloadFiles ( [FileNo] INTEGER, [FileName] TEXT (50), [Description] TEXT (255), "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([FileNo]) )"},
    {Table::tblManuDownloads, "tblManuDownloads", Origin::Upgrade,
     "CREATE TABLE tblManuDownloads ( [FileNo] INTEGER, CONSTRAINT ThePrimaryKey PRIMARY KEY ([FileNo]) )"},
    {Table::tblRangeDownloads, "tblRangeDownloads", Origin::Upgrade,
     "CREATE TABLE tblRangeDownloads ( [RangeID] INTEGER, [FileNo] INTEGER, "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([RangeID],[FileNo]) )"},
    {Table::tblProductDownloads, "tblProductDownloads", Origin::Upgrade,
     "CREATE TABLE tblProductDownloads ( [ProductID] INTEGER, [FileNo] INTEGER, "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([ProductID],[FileNo]) )"},
    {Table::tblMovieFile, "tblMovieFile", Origin::Upgrade,
     "CREATE TABLE tblMovieFile ( [ProductID] INTEGER, [FileName] TEXT (50), "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([ProductID]) )"},
    {Table::tblMemo, "tblMemo", Origin::Upgrade,
     "CREATE TABLE tblMemo ( [MemoID] INTEGER, [MemoTitle] TEXT (50), [MemoText] MEMO, "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([MemoID]) )"},
    {Table::tblXmemo, "tblXmemo", Origin::BlankDatabase,
     "CREATE TABLE tblXmemo ( [ProductID] INTEGER, [MemoId] INTEGER )"},

    // ---- CAD
    {Table::tblAutodesk, "tblAutodesk", Origin::Upgrade,
     "CREATE TABLE tblAutodesk ( [ProductID] INTEGER, [PartID] INTEGER, [FileName] TEXT (50), "
     "[Path] TEXT (50), [Entity] TEXT (50), "
     "[Array1_1] DOUBLE, [Array1_2] DOUBLE, [Array1_3] DOUBLE, [Array1_4] DOUBLE, "
     "[Array2_1] DOUBLE, [Array2_2] DOUBLE, [Array2_3] DOUBLE, [Array2_4] DOUBLE, "
     "[Array3_1] DOUBLE, [Array3_2] DOUBLE, [Array3_3] DOUBLE, [Array3_4] DOUBLE, "
     "[Array4_1] DOUBLE, [Array4_2] DOUBLE, [Array4_3] DOUBLE, [Array4_4] DOUBLE, "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([ProductID],[PartID]) )"},
    {Table::tblInsertedProducts, "tblInsertedProducts", Origin::Upgrade,
     "CREATE TABLE tblInsertedProducts ( [ProductID] INTEGER, [PartID] INTEGER, [ChoiceID] INTEGER, "
     "[Array1_1] DOUBLE, [Array1_2] DOUBLE, [Array1_3] DOUBLE, [Array1_4] DOUBLE, "
     "[Array2_1] DOUBLE, [Array2_2] DOUBLE, [Array2_3] DOUBLE, [Array2_4] DOUBLE, "
     "[Array3_1] DOUBLE, [Array3_2] DOUBLE, [Array3_3] DOUBLE, [Array3_4] DOUBLE, "
     "[Array4_1] DOUBLE, [Array4_2] DOUBLE, [Array4_3] DOUBLE, [Array4_4] DOUBLE, "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([ProductID],[PartID]) )"},
    {Table::tblCompDrawings, "tblCompDrawings", Origin::Upgrade,
     "CREATE TABLE tblCompDrawings ( [RangeID] INTEGER, [ComponentID] INTEGER, [Version] INTEGER, "
     "[Variant_Description] TEXT (50), [File] TEXT (50), [MapFlg] BYTE, [RangeFl] BYTE, "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([RangeID],[ComponentID],[Version]) )"},
    {Table::tblPointNames, "tblPointNames", Origin::Upgrade,
     "CREATE TABLE tblPointNames ( [PointAbbrev] TEXT (10), [PointDescription] TEXT (50), "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([PointAbbrev]) )"},
    {Table::tblLineNames, "tblLineNames", Origin::Upgrade,
     "CREATE TABLE tblLineNames ( [LineAbbrev] TEXT (10), [LineDescription] TEXT (50), [LineType] INTEGER, "
     "[FirsOffset] DOUBLE, [Interval] DOUBLE, CONSTRAINT ThePrimaryKey PRIMARY KEY ([LineAbbrev]) )"},
    {Table::tblOrientNames, "tblOrientNames", Origin::Upgrade,
     "CREATE TABLE tblOrientNames ( [PointAbbrev] TEXT (10), [PointDescription] TEXT (50), "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([PointAbbrev]) )"},
    {Table::tblPointToPoint, "tblPointToPoint", Origin::Upgrade,
     "CREATE TABLE tblPointToPoint ( [PointConTo] TEXT (10), [SourceType] TEXT (1), [PointDest] TEXT (10), "
     "[DestType] TEXT (1), [SnapFlags] INTEGER, "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([PointConTo],[PointDest],[SourceType],[DestType]) )"},
    {Table::tblPorLToOrient, "tblPorLToOrient", Origin::Upgrade,
     "CREATE TABLE tblPorLToOrient ( [PointRefTo] TEXT (10), [RefType] TEXT (1), [PointOrient] TEXT (10), "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([PointRefTo],[RefType],[PointOrient]) )"},
    {Table::tblPointMirror, "tblPointMirror", Origin::Upgrade,
     "CREATE TABLE tblPointMirror ( [RHName] TEXT (10), [LHName] TEXT (10), "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([RHName],[LHName]) )"},
    {Table::tblLineMirror, "tblLineMirror", Origin::Upgrade,
     "CREATE TABLE tblLineMirror ( [RHName] TEXT (10), [LHName] TEXT (10), "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([RHName],[LHName]) )"},
    {Table::tblModelPoints, "tblModelPoints", Origin::Upgrade,
     "CREATE TABLE tblModelPoints ( [PointID] AUTOINCREMENT, [ProductID] INTEGER, [PointAbbrev] TEXT (10), "
     "[Radius] DOUBLE, [PX] DOUBLE, [PY] DOUBLE, [PZ] DOUBLE, [VX] DOUBLE, [VY] DOUBLE, [VZ] DOUBLE, "
     "[OrientID] INTEGER, CONSTRAINT ThePrimaryKey PRIMARY KEY ([PointID]) )"},
    {Table::tblModelLines, "tblModelLines", Origin::Upgrade,
     "CREATE TABLE tblModelLines ( [LineID] AUTOINCREMENT, [ProductID] INTEGER, [LineAbbrev] TEXT (10), "
     "[SX] DOUBLE, [SY] DOUBLE, [SZ] DOUBLE, [EX] DOUBLE, [EY] DOUBLE, [EZ] DOUBLE, [OrientID] INTEGER, "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([LineID]) )"},
    {Table::tblModelOrient, "tblModelOrient", Origin::Upgrade,
     "CREATE TABLE tblModelOrient ( [PointID] AUTOINCREMENT, [ProductID] INTEGER, [PointAbbrev] TEXT (10), "
     "[Radius] DOUBLE, [PX] DOUBLE, [PY] DOUBLE, [PZ] DOUBLE, [VX] DOUBLE, [VY] DOUBLE, [VZ] DOUBLE, "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([PointID]) )"},
    {Table::tblRangeViewPoint, "tblRangeViewPoint", Origin::Upgrade,
     "CREATE TABLE tblRangeViewPoint ( [RangeID] INTEGER, [Vpx] DOUBLE, [Vpy] DOUBLE, [Vpz] DOUBLE, "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([RangeID]) )"},
    {Table::tblProductViewPoint, "tblProductViewPoint", Origin::Upgrade,
     "CREATE TABLE tblProductViewPoint ( [ProductID] INTEGER, [Vpx] DOUBLE, [Vpy] DOUBLE, [Vpz] DOUBLE, "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([ProductID]) )"},
    {Table::tblRangeZoom, "tblRangeZoom", Origin::Upgrade,
     "CREATE TABLE tblRangeZoom ( [RangeID] INTEGER, [zf] DOUBLE, CONSTRAINT ThePrimaryKey PRIMARY KEY ([RangeID]) )"},
    {Table::tblProductZoom, "tblProductZoom", Origin::Upgrade,
     "CREATE TABLE tblProductZoom ( [ProductID] INTEGER, [zf] DOUBLE, "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([ProductID]) )"},
    {Table::tblRangeImgSize, "tblRangeImgSize", Origin::FirstUse,
     "CREATE TABLE tblRangeImgSize ( [RangeID] INTEGER, [ssx] INTEGER, [ssy] INTEGER, [lsx] INTEGER, "
     "[lsy] INTEGER, [bgc] INTEGER, CONSTRAINT ThePrimaryKey PRIMARY KEY ([RangeID]) )"},
    {Table::tblProductImgSize, "tblProductImgSize", Origin::FirstUse,
     "CREATE TABLE tblProductImgSize ( [ProductID] INTEGER, [ssx] INTEGER, [ssy] INTEGER, [lsx] INTEGER, "
     "[lsy] INTEGER, [bgc] INTEGER, CONSTRAINT ThePrimaryKey PRIMARY KEY ([ProductID]) )"},
    {Table::tblProdImage, "tblProdImage", Origin::Upgrade,
     "CREATE TABLE tblProdImage ( [ProductID] INTEGER, [Smallimg] BYTE, [Largeimg] BYTE, [Mapped] BYTE, "
     "[Incomplete] BYTE, CONSTRAINT ThePrimaryKey PRIMARY KEY ([ProductID]) )"},
    {Table::tblOriginalDrawing, "tblOriginalDrawing", Origin::TableBuilder,
     "CREATE TABLE tblOriginalDrawing ([ProductID] INTEGER,[OriginalName] TEXT (25),"
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([ProductID]))"},

    // ---- publishing and upload
    {Table::tblPublishingSets, "tblPublishingSets", Origin::FirstUse,
     "CREATE TABLE tblPublishingSets( [PubSetId] INTEGER, [SetName] TEXT (255), [SeekmillState] INTEGER, "
     "[DbBuildPath] MEMO,CONSTRAINT ThePrimaryKey PRIMARY KEY ([PubSetId]) )"},
    {Table::tblRangeXPubset, "tblRangeXPubset", Origin::FirstUse,
     "CREATE TABLE tblRangeXPubset( [RangeID] INTEGER, [PubSetId] INTEGER, "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([RangeID],[PubSetId]) )"},
    {Table::tblRangeTableForKwdSearch, "tblRangeTableForKwdSearch", Origin::FirstUse,
     "CREATE TABLE tblRangeTableForKwdSearch ( [RangeID] INTEGER , [ProdFile]  TEXT (50) , "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([RangeID]) )"},
    {Table::tblHTMLparams, "tblHTMLparams", Origin::FirstUse,
     "CREATE TABLE tblHTMLparams ( [SetID] INTEGER, [FileName] TEXT (254), [PageTitle] TEXT (254), "
     "[JavaTitle] TEXT (254), [CGIpath] TEXT (254), [RelDirPath] TEXT (254), "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([SetID]) )"},
    {Table::tblFTPHosts, "tblFTPHosts", Origin::FirstUse,
     "CREATE TABLE tblFTPHosts( [HostID] INTEGER, [SiteSplit] INTEGER, [CGISite] INTEGER, [FTPHost] TEXT(255),"
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([HostID]) )"},
    {Table::tblFTPHostsXPubset, "tblFTPHostsXPubset", Origin::FirstUse,
     "CREATE TABLE tblFTPHostsXPubset( [HostID] INTEGER, [PubSetID] INTEGER, "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([HostID],[PubSetID]) )"},
    {Table::tblDirPathXPubset, "tblDirPathXPubset", Origin::FirstUse,
     "CREATE TABLE tblDirPathXPubset( [DirID] INTEGER, [PubSetID] INTEGER, [HostID] INTEGER, [FTPDir] TEXT(255),"
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([DirID]) )"},
    {Table::tblCopiedFileDates, "tblCopiedFileDates", Origin::FirstUse,
     "CREATE TABLE tblCopiedFileDates ( [FileName] TEXT (255), [FileDate] Double, [FileGroup]Integer, "
     "[Search]Integer, [CopyFlag] Integer, CONSTRAINT ThePrimaryKey PRIMARY KEY ([FileName],[FileGroup]) )"},
}};

// Proves during the build that kTables can be indexed by the value of a Table. Both entry() and
// text() depend on this: with two rows exchanged they would return the name or SQL of the wrong
// table without any error at run time.
constexpr bool entriesFollowEnumeration()
{
    for (std::size_t i = 0; i < kTables.size(); ++i) {
        // A row left out is caught here as well. With 82 rows written for the 83 places, the last
        // element would be filled with zeros, its table would convert to 0, and 0 differs from its
        // position 82. A row too many does not compile in the first place.
        if (static_cast<std::size_t>(kTables[i].table) != i)
            return false;
    }
    // Ties the size of the array to the last enumerator: tblCopiedFileDates has the value 82, and
    // 82 + 1 equals the 83 rows. When a table is appended, the enumeration, the array size, the
    // new row and the enumerator named here have to change together.
    return static_cast<std::size_t>(Table::tblCopiedFileDates) + 1 == kTables.size();
}
// Runs only in the compiler and costs nothing in the finished program. It covers the order and
// number of the rows, not their contents, so a changed name, origin or create text has to be
// checked by reading it.
static_assert(entriesFollowEnumeration(), "kTables must list every table in enumeration order");

// Copies the enumerators out of kTables into an array of their own. A span needs its elements side
// by side in memory, and in kTables they are separated by names and texts, so allTables() could
// not point there directly.
constexpr std::array<Table, kTables.size()> makeAllTables()
{
    // The size is taken from kTables, so this list grows along with the rows and needs no care of
    // its own. The zeros set here are overwritten by the loop, element by element.
    std::array<Table, kTables.size()> all{};
    for (std::size_t i = 0; i < kTables.size(); ++i)
        all[i] = kTables[i].table;
    return all;
}
// Computed by the compiler and kept for the whole run, which lets allTables() return a span of it
// without the caller having to own or copy anything.
constexpr auto kAllTables = makeAllTables();

// The run-time way to a row, shared by tableName, createText and origin, and through tableName by
// dropText as well. The reference points into kTables and therefore never dangles.
const TableEntry& entry(Table table)
{
    const auto index = static_cast<std::size_t>(table);
    // An enumerator written in the source cannot get here, but a number cast to Table can, for
    // example 83, which is one past the last row. A negative number is caught by the same test,
    // since the conversion to size_t turns it into a very large one. Without the test the access
    // below would read outside the array.
    if (index >= kTables.size())
        throw std::out_of_range("unknown table");
    return kTables[index];
}

// One row of kStatements, built on the same plan as TableEntry: the enumerator repeats the
// position of the row, and the text is a view of a literal.
struct StatementEntry {
    Statement statement;
    std::string_view text;
};

// Statements that kTables cannot supply. tblPriceUnits has no Table enumerator, so dropText cannot
// name it and its drop is spelled out. The two wide forms give FileName 255 characters, where the
// standard texts allow 100 for tblDocument and 50 for tblDownloadFiles. DocType is added to
// tblDocumentRef, tblManuDocs and tblRangeDocs, whose standard texts lack it, so a table freshly
// made by createText has that column only after the matching ALTER has run.
constexpr std::array<StatementEntry, 9> kStatements{{
    {Statement::AddComponentRangeFileName, "ALTER TABLE tblComponentRange ADD  COLUMN [FileName] TEXT (50)"},
    {Statement::AddDocumentRefDocType, "ALTER TABLE tblDocumentRef ADD  COLUMN [DocType] BYTE"},
    {Statement::AddManuDocsDocType, "ALTER TABLE tblManuDocs ADD  COLUMN [DocType] BYTE"},
    {Statement::AddRangeDocsDocType, "ALTER TABLE tblRangeDocs ADD  COLUMN [DocType] BYTE"},
    {Statement::DropDocumentDocType, "ALTER TABLE tblDocument DROP  COLUMN [DocType]"},
    {Statement::DropPriceUnits, "DROP TABLE tblPriceUnits"},
    {Statement::CreateWideDocument,
     "CREATE TABLE tblDocument ( [DocId] INTEGER, [FileName] TEXT (255), "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([DocId]) )"},
    {Statement::CreateWideDownloadFiles,
     "CREATE TABLE tblDownloadFiles ( [FileNo] INTEGER, [FileName] TEXT (255), [Description] TEXT (255), "
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([FileNo]) )"},
    {Statement::CreateTableBuilderPointToPoint,
     "CREATE TABLE tblPointToPoint ([PointConTo] TEXT (10),[SourceType] TEXT (1),[PointDest] TEXT (10),"
     "[DestType] TEXT (1),[SnapFlags] INTEGER,"
     "CONSTRAINT ThePrimaryKey PRIMARY KEY ([PointConTo],[SourceType],[PointDest],[DestType]))"},
}};

// The counterpart of entriesFollowEnumeration for the statements. statementText and the list of
// the table builder pick a row by the enumerator's value, so a row in the wrong place would run
// the wrong SQL, in the worst case a DROP instead of an ALTER.
constexpr bool statementsFollowEnumeration()
{
    for (std::size_t i = 0; i < kStatements.size(); ++i) {
        // For example, DropPriceUnits must stand at position 5, behind the four ADD statements at
        // 0 to 3 and DropDocumentDocType at 4.
        if (static_cast<std::size_t>(kStatements[i].statement) != i)
            return false;
    }
    // The last enumerator has the value 8, and 8 + 1 equals the 9 rows. A statement appended later
    // takes over the place of the enumerator named here.
    return static_cast<std::size_t>(Statement::CreateTableBuilderPointToPoint) + 1 == kStatements.size();
}
// A failure here stops the build, so statementText needs to test only the range of its argument
// and can take the order for granted.
static_assert(statementsFollowEnumeration(), "kStatements must follow the enumeration");

// Compile-time access to a create text, needed because entry() is not constexpr and so cannot fill
// the constant array below. It has no range test of its own: its uses are all in that array, where
// the compiler evaluates them and an index outside kTables would not compile. Code that gets a
// Table at run time should go through createText instead.
constexpr std::string_view text(Table table) { return kTables[static_cast<std::size_t>(table)].create; }

// The table builder's set: the location table first (it is filled right
// after), then the rest alphabetically without regard to case.
constexpr std::array<std::string_view, 34> kTableBuilderTexts{{
    text(Table::tbl3D_Product_Location),
    text(Table::tblAreaXProduct),
    text(Table::tblAutodesk),
    text(Table::tblCompDrawings),
    text(Table::tblComponentKeywords),
    text(Table::tblGroupForWord),
    text(Table::tblInsertedProducts),
    text(Table::tblKeyword),
    text(Table::tblKeywordDescribes),
    text(Table::tblKeywordRange),
    text(Table::tblLineMirror),
    text(Table::tblLineNames),
    text(Table::tblMaterialKwds),
    text(Table::tblModelLines),
    text(Table::tblModelOrient),
    text(Table::tblModelPoints),
    text(Table::tblOrientNames),
    text(Table::tblOriginalDrawing),
    text(Table::tblPointMirror),
    text(Table::tblPointNames),
    kStatements[static_cast<std::size_t>(Statement::CreateTableBuilderPointToPoint)].text,
    text(Table::tblPorLToOrient),
    text(Table::TblProdCompStyle),
    text(Table::tblProdImage),
    text(Table::tblProductAsComponent),
    text(Table::tblProductStyleLink),
    text(Table::tblProductViewPoint),
    text(Table::tblProductZoom),
    text(Table::TblRangeCompStyle),
    text(Table::tblRangeViewPoint),
    text(Table::tblRangeZoom),
    text(Table::tblTables),
    text(Table::tblWordGroup),
    text(Table::tblWordToTable),
}};

}  // namespace

// The spelling returned is the one stored in kTables, so a name typed in another case can be
// brought to its standard form by findTable followed by tableName. Throws std::out_of_range for a
// value without a row, as do createText, origin and dropText.
std::string_view tableName(Table table) { return entry(table).name; }

// Gives the standard layout, which is also what the rebuild steps create. For tblPointToPoint it
// differs from the table builder's text in the order of the key columns: PointDest comes before
// SourceType here and after it there. The same four columns make up the key, so both refuse the
// same duplicates.
std::string_view createText(Table table) { return entry(table).create; }

// Origin::TableBuilder does not mark everything that the table builder creates. Its list also
// holds many tables with Origin::Upgrade, such as tblKeyword and tblAutodesk, so
// tableBuilderTexts() is the place to ask for that set.
Origin origin(Table table) { return entry(table).origin; }

// Turns a name, such as one read from a database, into its enumerator by going through the rows in
// order. An unknown name is an ordinary result and gives an empty optional, not an exception;
// tblPriceUnits is one of those, because it exists only in older databases and has no row.
std::optional<Table> findTable(std::string_view name)
{
    for (const auto& e : kTables) {
        // Case is ignored, so "TBLMEMO" finds tblMemo. Names in kTables must therefore differ in
        // more than case, or the later one could never be found. The function text(Table) above
        // does not hide the namespace used here, because the language looks up a name in front of
        // :: only among namespaces, types and templates.
        if (text::equalNoCase(e.name, name))
            return e.table;
    }
    // Reached only after every row has been compared, so callers have to test the optional before
    // they use it.
    return std::nullopt;
}

// The tables come in enumeration order, which follows the subject groups of kTables and is not
// alphabetical. The span refers to constant data and may be kept.
std::span<const Table> allTables() { return kAllTables; }

// Builds the text from the stored name, for example "DROP TABLE tblMemo". The name can stand
// without brackets because the stored names consist of letters, digits and underscores only; a new
// name with a blank in it would need them. The conversion to std::string is required, since a
// literal and a string_view cannot be joined with +, and the result belongs to the caller.
std::string dropText(Table table) { return "DROP TABLE " + std::string(tableName(table)); }

// Works like entry() but for the special statements, and returns only the text. The view points to
// a literal, so a caller can pass it straight to execute, as the steps for tblDocument and
// tblPriceUnits do.
std::string_view statementText(Statement statement)
{
    const auto index = static_cast<std::size_t>(statement);
    // Guards against a number cast to Statement: 9 would be the first value past the last row.
    // Ending in an exception here keeps a wrong value from reaching the database as SQL.
    if (index >= kStatements.size())
        throw std::out_of_range("unknown statement");
    return kStatements[index].text;
}

// Gives the texts in the order in which they are to be run, with tbl3D_Product_Location in front.
// They are bare SQL without enumerators. The text for tblPointToPoint is taken from kStatements
// and not from kTables, so it is not the same string as createText returns for that table.
std::span<const std::string_view> tableBuilderTexts() { return kTableBuilderTexts; }

// Supplies indexes that a table needs besides its primary key, which is already part of the create
// text. The statements name an existing table, so they can run only after createText has been
// executed for it, and again whenever the table has been dropped and created anew.
std::span<const std::string_view> indexTexts(Table table)
{
    // Must be static: the span returned below only points to the array, and an ordinary local
    // array would be gone when the function returns. The index covers File, which is not part of
    // the key of tblCompDrawings (RangeID, ComponentID, Version), so the key is no help in a
    // search by file.
    static constexpr std::array<std::string_view, 1> compDrawings{
        {"CREATE INDEX FileIndex ON tblCompDrawings ([File])"}};
    if (table == Table::tblCompDrawings)
        return compDrawings;
    // An empty span means that the table has no further index. A caller can loop over the result
    // without testing it first, and the loop then runs zero times. Unlike createText, this
    // function does not throw for a value without a row but ends up here.
    return {};
}

}  // namespace orv::schema
