#pragma once

// CViewerApp: the viewer's application object. It owns every piece of
// catalogue and navigation state of a run: the catalogue list and the current
// catalogue, the category tree read so far, the search hits, and the state
// the panes drive. Everything the viewer reads lies under its root directory,
// the directory of its program file (never the current directory).
//
// The browse operations (navigation.cpp) and the search dispatch
// (searchdispatch.cpp) read what they need through the catalogue model and
// drive the panes through ViewerPanes (viewerpanes.h); the program, its
// splash and its windows build on it.
//
// Invariants:
//  (1) The root ends in its separator; every file is root + relative name,
//      resolved below the root (viewer/model/cataloguefiles.h).
//  (2) The catalogue list holds one entry, CatalogueId 0, made at start-up;
//      the search results use it as their current catalogue.
//  (3) The first category list attached is the top-level list; later ones
//      become the current category's children.
//  (4) The category tree is walked at most seven levels deep (levels 0-6),
//      whatever the pages and tblRangeLinkById.tbl say, so a page that lists
//      itself or a parent cycle ends instead of looping.
//  (5) Names of download, document, sound and movie files from list pages
//      are resolved below their folder (DownLoad, documents, the category
//      directory); a name that would leave it is neither copied nor played
//      and is reported as a file that cannot be opened.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "viewer/app/componentlist.h"
#include "viewer/app/itememail.h"
#include "viewer/app/itemsheet.h"
#include "viewer/app/viewerpanes.h"
#include "viewer/imaging/jpegloader.h"
#include "viewer/model/catalogue.h"
#include "viewer/model/searchresults.h"
#include "viewer/model/walker.h"
#include "viewer/search/searchdatabase.h"

namespace orv::viewer {

// The item tiles: this many to a page.
inline constexpr int TilesPerPage = 16;
// The CItemRecord::Kind of a sample (a colour or a picture swatch).
inline constexpr int KindSample = 100;
// NavigationState::documentKind: whose caption the document viewer shows.
enum DocumentKind : int { KindItem = 1, KindCatalogue = 2, KindCategory = 3, KindChoice = 4 };

// What the item tiles page through.
enum class ListSource : int { CategoryItems = 1, ViewAll = 2, SearchHits = 3 };

// The navigation state the panes drive, with its start values.
struct NavigationState {
    static constexpr int Levels = 7;
    std::array<CCategoryArray*, Levels> levelLists{};  // none; level 0 is the top-level list
    std::array<int, Levels> chosenIndex{};
    int selectedLevel = 0;
    CCategory* currentCategory = nullptr;
    ListSource listSource = ListSource::CategoryItems;
    int pageStart = -1;
    int viewAllTotal = -1;
    int shownPageStart = -1;
    int searchHitCount = 0;
    int searchPageStart = -1;
    CCatalogue* catalogueSearched = nullptr;
    int selectedTile = -1;
    CItemRecord* selectedItem = nullptr;
    // What each tile of the page shows: none for an empty tile and for a
    // lost item's.
    std::array<const CItemRecord*, TilesPerPage> tileItems{};
    bool itemPageOpen = false;
    bool memoShown = false;
    int leftMode = 1;             // 1 categories, 2 search, 3 contacts
    bool navigationIdle = true;
    bool movieAvailable = true;
    int documentKind = 0;         // a DocumentKind; 0 none
    std::string categoryPathText;
    int choicePageStart = 0;
    int selectedChoiceTile = -1;
    bool windowPainted = false;   // the main window's first paint is done
};

// One entry of the contacts pane's box: the name and the contact's index.
struct ContactChoices {
    std::vector<std::pair<std::string, int>> entries;
    int selected = -1;            // index into entries; -1 none
};

class CViewerApp {
public:
    // `modulePath`: the program file's path (or its directory with a
    // trailing separator); the root is what lies before its last separator.
    explicit CViewerApp(std::string modulePath);
    ~CViewerApp();
    CViewerApp(const CViewerApp&) = delete;
    CViewerApp& operator=(const CViewerApp&) = delete;

    // The start-up steps that need no window: the root, the search probe,
    // the application title, the tile words, the navigation start values,
    // the catalogue list with its one entry, its contacts and name, and the
    // help file path.
    void StartUp();

    void SetRootFromModulePath();
    void SetHelpFilePath(const std::string& root);
    // A file matching "FlatFileDb/tblSearch*.tbl" (any letter case) exists.
    bool HasSearchDatabase() const;
    // The current catalogue's documents/credits/credits.htm opens.
    bool HasCredits() const;
    std::string GetCatalogueRoot() const;

    // The catalogue list entry with that id; none when absent.
    CCatalogue* FindCatalogue(std::int32_t catalogueId) const;
    // Contacts.htm of the current catalogue; fills the catalogue title.
    void LoadContacts();
    // The top-level page (which 0) or the current category's child page.
    bool LoadCategoryList(int which);
    void AttachCategoryList(std::unique_ptr<CCategoryArray> list);

    // ---- Panes ------------------------------------------------------------
    // The panes the operations drive (not owned). Every operation below
    // needs them.
    void SetPanes(ViewerPanes* panes) { panes_ = panes; }
    void MainWindowPainted() { nav_.windowPainted = true; }

    // ---- Catalogue and contacts --------------------------------------------
    void OpenCatalogue();
    // -1: none.
    void SelectCatalogue(int index);
    void LoadLogos();
    void EnsureContacts();
    void ShowContacts();
    ContactChoices FillContactList(bool emailOnly) const;
    struct ContactText {
        std::string relationship;
        std::string text;   // the name, then on a new line the address
    };
    ContactText GetContactText(int index) const;
    void ShowCatalogueDocuments();
    void ShowCatalogueDownloads();
    // Offers a save-as dialog and copies root + "DownLoad\" + name there.
    void SaveDownload(const std::string& name);

    // ---- Categories and item lists -------------------------------------------
    // Fills level box `level` with the current category's children (the
    // top-level list without one); false when there are none to show.
    bool FillCategoryCombo(int level);
    void SelectCategory(int level, int index);
    void UpdateLevelButtons(int level, const CCategory* category);
    // The category pane's start: opens the catalogue, shows the top level.
    void StartNavigation();
    // The category pane's handling of a choice in level box `level`: the
    // next level's box, and the category's items where the pane shows them.
    // Goto Range drives the boxes through it too.
    void OnSelectLevel(int level, int index);
    void ShowCategoryItems(int level);
    void ShowCategoryDocuments(int level);
    void ShowCategoryDownloads(int level);
    void ViewAll();
    void CountItemsBelow(int depth, CCategory* category);
    void SetItemCountDisplay(int position);
    void ReturnToSearchResults();
    void ReturnToSelection();

    // ---- Tiles and items ------------------------------------------------------
    void ShowItemPage(int start);
    void ShowTile(CItemRecord& item, int tile);
    void ShowSampleTile(CItemRecord& item, int tile);
    void ShowTileMessage(int tile, const std::array<std::string, 3>& words);
    void ClearTiles(int from);
    // The tile shows an item (an empty tile or a lost item's is none).
    bool IsTileOccupied(int tile) const;
    void SelectTile(int tile);
    void ShowItemSummary(int tile);
    void OpenItem();
    void ShowItemDocuments();
    void PlayItemSounds();
    void PlaySound(const std::string& name);
    // The native path of a document (root + "documents\" + name) for the
    // document viewer; nothing, after "Couldn't Open", for a name that
    // would leave the documents folder.
    std::optional<std::string> DocumentFile(const std::string& name) const;
    void LoadComponentList(CItemRecord& item);
    void SelectComponent(int index);
    void LoadChoiceList(CComponentEntry& component);
    void ShowChoicePage(int start);
    void SelectChoice(int tile);

    // ---- Item downloads ---------------------------------------------------------
    // The selected item's download files into the document list pane.
    void ShowItemDownloads();
    // Opens one download file (its name relative to DownLoad) with the
    // desktop's program for its type. A refusal is reported at once; a
    // program that does not start, when the desktop's opener has ended.
    void OpenDownload(const std::string& name);

    // ---- Document viewer ----------------------------------------------------------
    // The document viewer's caption for the current document kind.
    std::string GetDocumentTitle() const;
    void ShowExtraLargeImage();
    void ShowCredits();
    void ShowTileFullImage();
    // The one full path the viewer was last opened on (root + relative
    // name); replaced by every single-picture opening.
    const std::string& DocumentPathBlock() const { return documentPath_; }
    // The native file of a full path (root + relative name) the document
    // viewer shows; nothing, after "Couldn't Open", for a path that would
    // leave the catalogue root.
    std::optional<std::string> CatalogueDocument(const std::string& fullPath) const;

    // ---- Item sheet and e-mail ------------------------------------------------------
    // The selected item's sheet on the printer the print dialog gives.
    void PrintItemSheet();
    // The selected item's e-mail through the Send Email dialog and the mail
    // hand-off; the hand-off is tried on the first e-mail only.
    void SendItemEmail();
    // The mail hand-off can be used.
    bool LoadMapi();
    // The print dialog (not owned); without one no sheet can be printed.
    void SetSheetPrinter(SheetPrinter* printer) { sheetPrinter_ = printer; }
    // Makes the Send Email dialog on the first e-mail; the application keeps
    // it for the run. Without a maker no e-mail is sent.
    void SetEmailForms(std::function<std::unique_ptr<EmailForm>()> make) { makeEmailForm_ = std::move(make); }
    // The mail client (not owned); none: xdg-email.
    void SetMailHandOff(MailHandOff* mail) { mail_ = mail; }

    // ---- Search ---------------------------------------------------------------
    // `query` as the search pane hands it (searchtext.h).
    void RunSearch(const std::string& query);
    // The hits of the last search go, with their tiles, count and selected
    // item: before each search, and for a search of an empty box.
    void ClearSearchResults();
    // The rest of a search once the database is closed again: the outcome
    // into the search pane, the hits into the search results and the tiles.
    void ShowSearchOutcome(search::SearchOutcome& outcome);
    // Before a search's hits are shown: the files they are shown through
    // (the category tables) and, for an item a price or date criterion kept
    // out past the end of its table, the table against the item's list
    // page. A fault makes the outcome a damaged database's (Code -18, the
    // file named, no items).
    void CheckFoundItems(search::SearchOutcome& outcome);
    // The Goto Range button: the selected item's category in category mode.
    void GotoSelectedItemCategory();
    void GotoItemCategory(std::int32_t rangeId, std::int32_t parentId, std::int32_t productId);
    void EnterCategoryMode();

    // A picture file of the current catalogue (its root + relative name)
    // decoded; nothing when it does not.
    PictureBlocks decode(const std::string& path);

    const std::string& RootDirectory() const { return root_; }
    const std::string& HelpFilePath() const { return helpFilePath_; }
    const std::string& ApplicationTitle() const { return appTitle_; }
    bool SearchAvailable() const { return searchAvailable_; }
    // "no", "image", "found", "lost", "item", "information".
    const std::array<std::string, 6>& TileWords() const { return tileWords_; }
    const std::string& CatalogueTitle() const { return catalogueTitle_; }

    CCatalogueList& Catalogues() { return catalogues_; }
    CCatalogue* CurrentCatalogue() const { return currentCatalogue_; }
    int ChosenCatalogue() const { return chosenCatalogue_; }
    CCategoryArray* TopLevelList() const { return topLevel_.get(); }
    CSearchResults& SearchResults() { return searchResults_; }
    CCategoryWalker& Walker() { return walker_; }
    NavigationState& Navigation() { return nav_; }
    CComponentList* ComponentList() const { return componentList_.get(); }
    CComponentEntry* SelectedComponent() const { return selectedComponent_; }

private:
    // The wait cursor for a scope.
    class WaitCursor {
    public:
        explicit WaitCursor(ViewerPanes& panes) : panes_(panes) { panes_.beginWaitCursor(); }
        ~WaitCursor() { panes_.endWaitCursor(); }
        WaitCursor(const WaitCursor&) = delete;
        WaitCursor& operator=(const WaitCursor&) = delete;

    private:
        ViewerPanes& panes_;
    };
    ViewerPanes& panes() const;
    CCategory* chosenCategory(int level) const;
    void closeItemPage();
    // No item selected: no tile highlighted, the open-item and item buttons
    // disabled, the item summary (Goto Range strip and description) empty
    // and the download or sound list hidden, so nothing of an item that
    // left the tiles stays in view. The one place every way to no selection
    // goes through.
    void clearSelectedItem();
    void showPictureOrWords(PictureTarget target, const std::string& path, int fitMode);
    // root + folder + "\" + name, with the name kept inside the folder;
    // nothing (and "Couldn't Open" with the path) when it would leave it.
    std::optional<std::string> fileInFolder(const std::string& folder, const std::string& name) const;
    // "Couldn't Open" with the path: a file that cannot be opened or is refused.
    static void reportCouldNotOpen(const std::string& path);
    void restoreCategoryListing();
    // The count text and the page scroll bar for a list of `count`, and its
    // page at `start`; empty tiles for a negative start.
    void showListPage(int count, int start);
    // The search's count, its page scroll bar at `start` and its label in
    // the search pane, once hits lost with their pages have left it.
    void showSearchCount(int count, int start);

    std::string modulePath_;
    std::string root_;
    std::string helpFilePath_;
    std::string appTitle_;
    bool searchAvailable_ = false;
    std::array<std::string, 6> tileWords_;
    std::string catalogueTitle_;

    CCatalogueList catalogues_;
    CCatalogue* currentCatalogue_ = nullptr;
    int chosenCatalogue_ = -1;
    std::unique_ptr<CCategoryArray> topLevel_;
    NavigationState nav_;
    CCategoryWalker walker_;
    CSearchResults searchResults_;
    // Open from search to search while the folder's files stay as they are.
    search::SearchDatabaseCache searchDatabase_;
    // The category tables the hits are shown through, checked per search.
    CCategoryTables categoryTables_;

    ViewerPanes* panes_ = nullptr;
    CJpegLoader loader_;
    PictureBlocks logos_[2];
    std::array<bool, NavigationState::Levels> itemsButtonShown_{};
    std::unique_ptr<CComponentList> componentList_;
    CComponentEntry* selectedComponent_ = nullptr;

    // fileInFolder without the message: nothing for a name that would leave
    // the folder.
    std::optional<std::string> pathInFolder(const std::string& folder, const std::string& name) const;
    // folder + "\" + name (no second separator after one the folder ends in).
    static std::string joinedPath(const std::string& folder, const std::string& name);
    // The folder of an item's pictures and movie: its category's directory,
    // the catalogue root for an item without one.
    std::string itemDirectory(const CItemRecord& item) const;
    // The selected item's picture for its sheet and e-mail (root + relative).
    std::string itemPicturePath(const CItemRecord& item) const;
    // The item's texts for its sheet and e-mail; reads its note when needed.
    ItemTexts itemTexts(CItemRecord& item);
    SheetPrinter* sheetPrinter_ = nullptr;
    std::function<std::unique_ptr<EmailForm>()> makeEmailForm_;
    std::unique_ptr<EmailForm> emailForm_;
    XdgEmail xdgEmail_;
    MailHandOff* mail_ = nullptr;
    bool mailTried_ = false;
    bool mailLoaded_ = false;
    std::string documentPath_;
    // Held while the application lives: a download's opener that ends
    // later reports only while it does.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace orv::viewer
