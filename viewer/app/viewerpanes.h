#pragma once

// ViewerPanes: everything CViewerApp does to the viewer's panes, one call
// per thing it does. The panes hold no catalogue data; each user action goes
// to a CViewerApp operation, which reads what it needs and then fills, shows
// and enables the panes through this interface. The real panes implement it;
// tests pass a recording fake.
//
// Levels count from 0 (the top-level box) to 6. Tiles count from 0: 0-15 on
// the item grid, 0-11 on the choice strip. Texts are UTF-8.

#include <array>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "viewer/imaging/bitmapinfo.h"

namespace orv::viewer {

// A decoded picture: the loader's header and pixel blocks, freed with it.
class PictureBlocks {
public:
    PictureBlocks() = default;
    PictureBlocks(BITMAPINFO* info, void* bits) : info_(info), bits_(bits) {}
    ~PictureBlocks() { reset(); }
    PictureBlocks(PictureBlocks&& other) noexcept
        : info_(std::exchange(other.info_, nullptr)), bits_(std::exchange(other.bits_, nullptr)) {}
    PictureBlocks& operator=(PictureBlocks&& other) noexcept
    {
        if (this != &other) {
            reset();
            info_ = std::exchange(other.info_, nullptr);
            bits_ = std::exchange(other.bits_, nullptr);
        }
        return *this;
    }
    PictureBlocks(const PictureBlocks&) = delete;
    PictureBlocks& operator=(const PictureBlocks&) = delete;

    explicit operator bool() const { return info_ && bits_; }
    BITMAPINFO* info() const { return info_; }
    void* bits() const { return bits_; }
    // Hands both blocks over (the receiver frees them with free).
    std::pair<BITMAPINFO*, void*> release()
    {
        return {std::exchange(info_, nullptr), std::exchange(bits_, nullptr)};
    }
    void reset()
    {
        std::free(info_);
        std::free(bits_);
        info_ = nullptr;
        bits_ = nullptr;
    }

private:
    BITMAPINFO* info_ = nullptr;
    void* bits_ = nullptr;
};

// The per-level buttons of the category pane; the catalogue row has the
// documents and downloads buttons only.
enum class LevelButton { Items, Documents, Downloads };

// Buttons and choices the application enables and disables. The item
// buttons stand for every copy of them (summary strip and item pages).
enum class Button {
    ViewAll,
    OpenItem,
    ExtraLarge,
    Credits,
    ContactsChoice,
    SearchChoice,
    GotoRange,
    ItemDocuments,
    ItemSounds,
    ItemDownloads,
    ChoiceView,
};

enum class ViewChoice { Categories, Search, Contacts };

// Texts of the item summary: the Goto Range strip and the description pane.
enum class SummaryText { PartNo, Price, Units, Dates, Description };

// The pictures the application fills.
enum class PictureSlot { Tile, ItemPage, LargeItem, Choice };
struct PictureTarget {
    PictureSlot slot = PictureSlot::Tile;
    int index = 0;  // the tile number; 0 for the item pages
    bool operator==(const PictureTarget&) const = default;
};

enum class ScrollBar { ItemGrid, ChoiceStrip };
enum class LeftPane { Categories, Search, Contacts };
enum class RightPane { ItemGrid, ItemPage, Movie, LargeItem };
enum class WordListId { Area, Style };

class ViewerPanes {
public:
    virtual ~ViewerPanes() = default;

    // Main window caption and the header pane's title.
    virtual void setCatalogueName(const std::string& name) = 0;
    // The header's two logos (borrowed: the application keeps them); none
    // for a logo that did not decode.
    virtual void setLogos(const PictureBlocks* left, const PictureBlocks* right) = 0;

    // ---- Category pane -------------------------------------------------------
    virtual void fillLevelBox(int level, const std::vector<std::string>& names) = 0;
    // Shown without activation.
    virtual void showLevelBox(int level) = 0;
    virtual void selectInLevelBox(int level, int index) = 0;
    // Opens the box's drop-down list.
    virtual void openLevelList(int level) = 0;
    // Hides the box and buttons of `level` and every deeper level.
    virtual void hideLevelsFrom(int level) = 0;
    virtual void showLevelButton(int level, LevelButton button, bool shown) = 0;
    virtual void showCatalogueButton(LevelButton button, bool shown) = 0;

    // ---- Buttons, choices, item summary ---------------------------------------
    virtual void enableButton(Button button, bool enabled) = 0;
    // Checks one view-mode choice and unchecks the others.
    virtual void checkViewChoice(ViewChoice choice) = 0;
    virtual void setOpenItemCaption(const std::string& caption) = 0;
    virtual void setSummaryText(SummaryText which, const std::string& text) = 0;
    // Empties the Goto Range strip's texts, disables its documents and Goto
    // Range buttons.
    virtual void clearGotoRange() = 0;

    // ---- Item grid, item pages, choice tiles -----------------------------------
    virtual void setTileCaption(int tile, const std::string& caption) = 0;
    // A picture in one of the image pane's fit modes.
    virtual void setPicture(PictureTarget target, PictureBlocks picture, int fitMode) = 0;
    virtual void setPictureColour(PictureTarget target, COLORREF colour) = 0;
    // Three text lines in place of a picture.
    virtual void setPictureWords(PictureTarget target, const std::array<std::string, 3>& words) = 0;
    virtual void clearPicture(PictureTarget target) = 0;
    // -1: none.
    virtual void highlightTile(int tile) = 0;
    virtual void setFirstItemText(const std::string& text) = 0;
    virtual void setCountText(const std::string& text) = 0;
    // The page scroll bar covers 0 .. lastIndex at `position`.
    virtual void setScrollRange(ScrollBar bar, int lastIndex, int position) = 0;
    // The title of an item page (item page, movie or large item pane).
    virtual void setItemTitle(RightPane pane, const std::string& title) = 0;

    // ---- Slots -------------------------------------------------------------------
    virtual void showLeftPane(LeftPane pane) = 0;
    virtual void showRightPane(RightPane pane) = 0;
    // The kind of the item opened last (help topics).
    virtual void setItemKind(int kind) = 0;
    virtual void setMemoText(const std::string& text) = 0;
    // The note over the header and middle panes, or those panes again.
    virtual void showMemo(bool shown) = 0;
    // The movie pane's player takes a file (native path) and plays it.
    virtual void playFile(const std::string& path) = 0;
    // Opens the document viewer, modal for the program: count -1 with one
    // full path (root + relative name, the application's document path
    // block), otherwise `names` relative to the catalogue's documents
    // folder, `count` of them.
    virtual void showDocumentViewer(int count, const std::vector<std::string>& names) = 0;

    // ---- Lists -----------------------------------------------------------------
    // Fills the document list pane with download files (each row shows the
    // name after its last separator), shows it and hides the sound list.
    virtual void showDownloadList(const std::vector<std::string>& names,
                                  const std::vector<std::string>& descriptions) = 0;
    // Fills and shows the sound list, hides the document list.
    virtual void showSoundList(const std::vector<std::string>& names) = 0;
    virtual void hideSoundAndDocumentLists() = 0;
    // Empties the components pane's lists and the choice strip.
    virtual void clearComponentLists() = 0;
    virtual void fillComponentList(const std::vector<std::string>& names) = 0;
    // -1: none (and the view button disabled).
    virtual void highlightChoice(int tile) = 0;
    virtual void setChoiceName(const std::string& name) = 0;

    // ---- Search pane -----------------------------------------------------------
    // resultMode: searchtext.h's ResultMode. `refineWords`: the word lists
    // hold words the user adds to the query by a double click (not the
    // unknown words of an error).
    virtual void showSearchResult(const std::string& label, int resultMode, bool refineWords) = 0;
    virtual void showSearchHelp(const std::string& text) = 0;
    virtual void fillWordList(WordListId list, const std::vector<std::string>& words) = 0;
    // Shows that list, hides the other.
    virtual void showWordList(WordListId list) = 0;

    // ---- Cursor ------------------------------------------------------------------
    virtual void beginWaitCursor() = 0;
    virtual void endWaitCursor() = 0;
};

}  // namespace orv::viewer
