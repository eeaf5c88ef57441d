/*
 * Implements the ViewerPanes interface with no window behind it, so that a test can drive code
 * that talks to panes and then check it. An override builds a log line, appends it through note()
 * and then stores its arguments in a public member; the picture overrides do both in show(). The
 * order of calls is read from the log, the end result from the members or the reading helpers.
 * Some overrides also change members that other calls set, as when clearing the goto range
 * switches two buttons off. Nothing resets the object, so lines and state add up until a test
 * clears them.
 */
#pragma once

// A recording stand-in for the viewer's panes: every call goes into `log`
// as one line ("openLevelList 1"), and the fake keeps what the panes would
// show, so tests read the state as well as the calls.

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "viewer/app/viewerpanes.h"

namespace orv::viewer::testing {

class FakePanes : public ViewerPanes {
public:
    // Sizes the three per-level arrays. The initialiser of levelSelection spells out seven values
    // by hand, so the two must change together: with 8 here the eighth selection would start at 0,
    // which reads as the first entry being selected.
    static constexpr int Levels = 7;

    // What a picture shows: "picture WxH fit N", "colour 0xBBGGRR",
    // "words a b c" or "" (empty).
    struct Picture {
        std::string shows;
    };

    // Lines stand in the order of the calls. The wait cursor pair adds none, so it shows in
    // waitDepth alone.
    std::vector<std::string> log;

    std::string catalogueName;
    bool logoLeft = false, logoRight = false;
    std::array<std::vector<std::string>, Levels> levelBoxes;
    std::array<bool, Levels> levelShown{};
    // -1 stands for no selection; fillLevelBox() puts a level back to it.
    std::array<int, Levels> levelSelection{-1, -1, -1, -1, -1, -1, -1};
    // Keyed by level and button. A pair that was not set yet has no entry, which levelButton()
    // reports as not shown.
    std::map<std::pair<int, LevelButton>, bool> levelButtons;
    std::map<LevelButton, bool> catalogueButtons;
    std::map<Button, bool> enabled;
    ViewChoice viewChoice = ViewChoice::Categories;
    std::string openItemCaption;
    std::map<SummaryText, std::string> summary;
    std::array<std::string, 16> tileCaptions;
    // Holds the text built by show(), keyed by slot and index within the slot. A cleared picture
    // keeps its entry with an empty text.
    std::map<std::pair<PictureSlot, int>, std::string> pictures;
    int highlightedTile = -1;
    std::string firstItemText, countText;
    // The last index first, then the position.
    std::map<ScrollBar, std::pair<int, int>> scroll;
    std::map<RightPane, std::string> itemTitles;
    LeftPane left = LeftPane::Categories;
    RightPane right = RightPane::ItemGrid;
    int itemKind = 0;
    std::string memoText;
    bool memoShown = false;
    std::vector<std::string> played;
    // One entry for a call, holding its names; the count passed with them is found in the log
    // alone.
    std::vector<std::vector<std::string>> documentViewer;
    std::vector<std::string> downloadNames, downloadTexts;
    bool downloadListShown = false;
    std::vector<std::string> soundList;
    bool soundListShown = false;
    std::vector<std::string> components;
    int highlightedChoice = -1;
    std::string choiceName;
    std::string searchLabel;
    int resultMode = -1;
    bool refineWords = false;
    std::string searchHelp;
    std::map<WordListId, std::vector<std::string>> wordLists;
    WordListId wordListShown = WordListId::Area;
    // Back at 0 when begin and end calls balance. Above 0 a wait cursor was left on, below 0 one
    // was ended without a beginning.
    int waitDepth = 0;

    // ---- Reading helpers ------------------------------------------------------
    std::string picture(PictureSlot slot, int index = 0) const
    {
        // A picture that was not set and one that was cleared both read as "". To tell them apart,
        // look in the log, where clearing leaves a line.
        const auto it = pictures.find({slot, index});
        return it == pictures.end() ? std::string() : it->second;
    }
    std::string tile(int t) const { return picture(PictureSlot::Tile, t); }
    bool isEnabled(Button b) const
    {
        // Uses find() since operator[] would insert an entry and cannot be called in a const
        // method.
        const auto it = enabled.find(b);
        return it != enabled.end() && it->second;
    }
    bool levelButton(int level, LevelButton b) const
    {
        const auto it = levelButtons.find({level, b});
        return it != levelButtons.end() && it->second;
    }
    int occupiedTiles() const
    {
        // Counts by caption: a tile that has a picture but an empty caption is not counted.
        return static_cast<int>(std::count_if(tileCaptions.begin(), tileCaptions.end(),
                                              [](const std::string& c) { return !c.empty(); }));
    }
    // Compares whole lines, arguments included; logOf() is the one to use when the arguments are
    // not known.
    bool logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
    // The log lines that start with `prefix`.
    std::vector<std::string> logOf(const std::string& prefix) const
    {
        std::vector<std::string> out;
        // Searching backwards from position 0 can match at the very start only. The prefix
        // "showLevel" therefore picks up both showLevelBox and showLevelButton lines; add the
        // blank after the name to get one of them.
        for (const std::string& l : log)
            if (l.rfind(prefix, 0) == 0)
                out.push_back(l);
        return out;
    }

    // ---- ViewerPanes ---------------------------------------------------------------
    void setCatalogueName(const std::string& name) override
    {
        note("setCatalogueName " + name);
        catalogueName = name;
    }
    void setLogos(const PictureBlocks* l, const PictureBlocks* r) override
    {
        // The state is worked out before the log line here because the line is made from it, for
        // example "setLogos left -". A null pointer is tested before it is followed, and counts as
        // no logo just as a block that tests false does.
        logoLeft = l && *l;
        logoRight = r && *r;
        note(std::string("setLogos ") + (logoLeft ? "left" : "-") + " " + (logoRight ? "right" : "-"));
    }
    void fillLevelBox(int level, const std::vector<std::string>& names) override
    {
        note("fillLevelBox " + std::to_string(level));
        levelBoxes[at(level)] = names;
        // New contents drop the old selection, so a caller has to select after filling; the other
        // way round ends at -1.
        levelSelection[at(level)] = -1;
    }
    void showLevelBox(int level) override
    {
        note("showLevelBox " + std::to_string(level));
        levelShown[at(level)] = true;
    }
    void selectInLevelBox(int level, int index) override
    {
        note("selectInLevelBox " + std::to_string(level) + " " + std::to_string(index));
        levelSelection[at(level)] = index;
    }
    void openLevelList(int level) override { note("openLevelList " + std::to_string(level)); }
    void hideLevelsFrom(int level) override
    {
        note("hideLevelsFrom " + std::to_string(level));
        // A negative level counts as 0 and hides all levels, while one of 7 or more changes
        // nothing but is still logged. From level 5, levels 5 and 6 go. Names and selections of
        // the hidden boxes stay as they were.
        for (int l = std::max(level, 0); l < Levels; ++l) {
            levelShown[at(l)] = false;
            for (LevelButton b : {LevelButton::Items, LevelButton::Documents, LevelButton::Downloads})
                levelButtons[{l, b}] = false;
        }
    }
    void showLevelButton(int level, LevelButton button, bool shown) override
    {
        // The flag is written as 1 or 0, giving lines such as "showLevelButton 2 items 1".
        note("showLevelButton " + std::to_string(level) + " " + name(button) + " " + std::to_string(shown));
        levelButtons[{level, button}] = shown;
    }
    void showCatalogueButton(LevelButton button, bool shown) override
    {
        note("showCatalogueButton " + name(button) + " " + std::to_string(shown));
        catalogueButtons[button] = shown;
    }
    void enableButton(Button button, bool on) override
    {
        note("enableButton " + std::to_string(static_cast<int>(button)) + " " + std::to_string(on));
        enabled[button] = on;
    }
    void checkViewChoice(ViewChoice choice) override
    {
        note("checkViewChoice " + std::to_string(static_cast<int>(choice)));
        viewChoice = choice;
    }
    void setOpenItemCaption(const std::string& caption) override
    {
        note("setOpenItemCaption " + caption);
        openItemCaption = caption;
    }
    void setSummaryText(SummaryText which, const std::string& text) override
    {
        note("setSummaryText " + std::to_string(static_cast<int>(which)) + " " + text);
        summary[which] = text;
    }
    void clearGotoRange() override
    {
        note("clearGotoRange");
        // Empties these four texts and leaves any other summary text alone. The changes here are
        // made directly on the members, so the log gets the one line above and no setSummaryText
        // or enableButton lines.
        for (SummaryText t : {SummaryText::PartNo, SummaryText::Price, SummaryText::Units, SummaryText::Dates})
            summary[t].clear();
        enabled[Button::ItemDocuments] = false;
        enabled[Button::GotoRange] = false;
    }
    void setTileCaption(int t, const std::string& caption) override
    {
        note("setTileCaption " + std::to_string(t) + " " + caption);
        // at() throws std::out_of_range for a tile outside 0 to 15; a negative number becomes a
        // huge index in the cast and is caught the same way. The log line has been written by
        // then.
        tileCaptions.at(static_cast<std::size_t>(t)) = caption;
    }
    void setPicture(PictureTarget target, PictureBlocks picture, int fitMode) override
    {
        // The header is read without a test, so the block passed must hold a picture. Its size
        // goes into the text and the pixels are not kept: a 40 by 30 picture with fit mode 1 is
        // stored as "picture 40x30 fit 1".
        const BITMAPINFOHEADER& h = picture.info()->bmiHeader;
        show(target, "picture " + std::to_string(h.biWidth) + "x" + std::to_string(h.biHeight) + " fit " +
                         std::to_string(fitMode));
    }
    void setPictureColour(PictureTarget target, COLORREF colour) override
    {
        char hex[16];
        // A COLORREF has red in its lowest byte, so pure red, RGB(255, 0, 0), is written as
        // "0x0000FF". Six digits are the minimum width, and the buffer also has room for eight.
        std::snprintf(hex, sizeof hex, "0x%06X", static_cast<unsigned>(colour));
        show(target, std::string("colour ") + hex);
    }
    void setPictureWords(PictureTarget target, const std::array<std::string, 3>& w) override
    {
        // Empty words still get their separating blanks, so the words "a", "" and "" are stored as
        // "words a" followed by two blanks.
        show(target, "words " + w[0] + " " + w[1] + " " + w[2]);
    }
    void clearPicture(PictureTarget target) override { show(target, ""); }
    void highlightTile(int t) override
    {
        note("highlightTile " + std::to_string(t));
        highlightedTile = t;
    }
    void setFirstItemText(const std::string& text) override
    {
        note("setFirstItemText " + text);
        firstItemText = text;
    }
    void setCountText(const std::string& text) override
    {
        note("setCountText " + text);
        countText = text;
    }
    void setScrollRange(ScrollBar bar, int lastIndex, int position) override
    {
        note("setScrollRange " + std::to_string(static_cast<int>(bar)) + " " + std::to_string(lastIndex) + " " +
             std::to_string(position));
        scroll[bar] = {lastIndex, position};
    }
    void setItemTitle(RightPane pane, const std::string& title) override
    {
        note("setItemTitle " + std::to_string(static_cast<int>(pane)) + " " + title);
        itemTitles[pane] = title;
    }
    void showLeftPane(LeftPane pane) override
    {
        note("showLeftPane " + std::to_string(static_cast<int>(pane)));
        left = pane;
    }
    void showRightPane(RightPane pane) override
    {
        note("showRightPane " + std::to_string(static_cast<int>(pane)));
        right = pane;
    }
    void setItemKind(int kind) override
    {
        note("setItemKind " + std::to_string(kind));
        itemKind = kind;
    }
    void setMemoText(const std::string& text) override
    {
        note("setMemoText " + text);
        memoText = text;
    }
    void showMemo(bool shown) override
    {
        note("showMemo " + std::to_string(shown));
        memoShown = shown;
    }
    void playFile(const std::string& path) override
    {
        note("playFile " + path);
        played.push_back(path);
    }
    void showDocumentViewer(int count, const std::vector<std::string>& names) override
    {
        note("showDocumentViewer " + std::to_string(count));
        documentViewer.push_back(names);
    }
    void showDownloadList(const std::vector<std::string>& names, const std::vector<std::string>& texts) override
    {
        note("showDownloadList");
        downloadNames = names;
        downloadTexts = texts;
        // Showing one of the two lists hides the other, here and in showSoundList(), so both flags
        // are not true together after either call.
        downloadListShown = true;
        soundListShown = false;
    }
    void showSoundList(const std::vector<std::string>& names) override
    {
        note("showSoundList");
        soundList = names;
        soundListShown = true;
        downloadListShown = false;
    }
    void hideSoundAndDocumentLists() override
    {
        note("hideSoundAndDocumentLists");
        soundListShown = downloadListShown = false;
    }
    void clearComponentLists() override
    {
        note("clearComponentLists");
        components.clear();
        // Erased directly instead of through clearPicture(), which keeps twelve extra picture
        // lines out of the log. The choice slots then read as "".
        for (int t = 0; t < 12; ++t)
            pictures.erase({PictureSlot::Choice, t});
        choiceName.clear();
        highlightedChoice = -1;
        enabled[Button::ChoiceView] = false;
    }
    void fillComponentList(const std::vector<std::string>& names) override
    {
        note("fillComponentList");
        components = names;
    }
    void highlightChoice(int t) override
    {
        note("highlightChoice " + std::to_string(t));
        highlightedChoice = t;
        // A negative number means that no choice is highlighted, and there is nothing to view
        // then. Highlighting a choice does not switch the button on; that takes an enableButton()
        // call.
        if (t < 0)
            enabled[Button::ChoiceView] = false;
    }
    void setChoiceName(const std::string& n) override
    {
        note("setChoiceName " + n);
        choiceName = n;
    }
    void showSearchResult(const std::string& label, int mode, bool refine) override
    {
        // The refine flag is not part of the line, so a test has to read it from refineWords.
        note("showSearchResult " + label + " | " + std::to_string(mode));
        searchLabel = label;
        resultMode = mode;
        refineWords = refine;
        // A new result takes the help text away, so help that should stay visible has to be shown
        // after the result.
        searchHelp.clear();
    }
    void showSearchHelp(const std::string& text) override
    {
        note("showSearchHelp");
        searchHelp = text;
    }
    void fillWordList(WordListId list, const std::vector<std::string>& words) override
    {
        note("fillWordList " + std::to_string(static_cast<int>(list)));
        wordLists[list] = words;
    }
    void showWordList(WordListId list) override
    {
        note("showWordList " + std::to_string(static_cast<int>(list)));
        wordListShown = list;
    }
    void beginWaitCursor() override { ++waitDepth; }
    void endWaitCursor() override { --waitDepth; }

private:
    // The per-level arrays are indexed with this unchecked, so a level must lie between 0 and
    // Levels - 1.
    static std::size_t at(int level) { return static_cast<std::size_t>(level); }
    static std::string name(LevelButton b)
    {
        return b == LevelButton::Items ? "items" : b == LevelButton::Documents ? "documents" : "downloads";
    }
    void note(std::string line) { log.push_back(std::move(line)); }
    void show(PictureTarget target, const std::string& shows)
    {
        // The line holds slot, index and text. For a real picture the word comes twice, as in
        // "picture 2 0 picture 40x30 fit 1", so a search by prefix has to begin with the slot
        // number.
        note("picture " + std::to_string(static_cast<int>(target.slot)) + " " + std::to_string(target.index) + " " +
             shows);
        pictures[{target.slot, target.index}] = shows;
    }
};

}  // namespace orv::viewer::testing
