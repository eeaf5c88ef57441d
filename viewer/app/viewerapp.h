#pragma once

// CViewerApp: the viewer's application object. It owns every piece of
// catalogue and navigation state of a run: the catalogue list and the current
// catalogue, the category tree read so far, the search hits, and the state
// the panes drive. Everything the viewer reads lies under its root directory,
// the directory of its program file (never the current directory).
//
// This is the start-up state and logic; the program, its splash and its
// windows build on it.
//
// Invariants:
//  (1) The root ends in its separator; every file is root + relative name,
//      resolved below the root (viewer/model/cataloguefiles.h).
//  (2) The catalogue list holds one entry, CatalogueId 0, made at start-up;
//      the search results use it as their current catalogue.
//  (3) The first category list attached is the top-level list; later ones
//      become the current category's children.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "viewer/model/catalogue.h"
#include "viewer/model/searchresults.h"
#include "viewer/model/walker.h"

namespace orv::viewer {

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
    bool itemPageOpen = false;
    bool memoShown = false;
    int leftMode = 1;             // 1 categories, 2 search, 3 contacts
    bool navigationIdle = true;
    bool movieAvailable = true;
    int documentKind = 0;
    std::string categoryPathText;
    int choicePageStart = 0;
    int selectedChoiceTile = -1;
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

private:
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
};

}  // namespace orv::viewer
