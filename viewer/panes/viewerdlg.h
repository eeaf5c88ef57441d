#pragma once

// CViewerDlg: the viewer's one top-level window, 800 x 575 at 0,0, run
// modally for the whole program. It creates the two container panes side
// by side, routes help, and implements ViewerPanes over the panes, so that
// CViewerApp's operations fill and switch them.
//
// Invariants:
//  (1) Every pane is created once, in OnInitDialog, at its pixels; later it
//      is only shown and hidden.
//  (2) Exactly one pane shows in the left middle slot (category, search,
//      contacts) and one in the right large slot (grid, item page, movie,
//      large item); the memo covers the header and the middle slot while
//      it shows.
//  (3) Help goes through the Prompter with the help file root +
//      "_ovview_/ovview.hlp"; a pane asks for the topic of what the right
//      slot shows, the window itself for topic 2003010.

#include <functional>

#include <QDialog>

#include "viewer/app/viewerpanes.h"
#include "viewer/panes/documentviewer.h"
#include "viewer/panes/leftpanes.h"
#include "viewer/panes/moviepane.h"
#include "viewer/panes/panekit.h"
#include "viewer/panes/rightpanes.h"
#include "platform/ui/prompter.h"

namespace orv::viewer {

class CViewerApp;

class CLeftPane : public Pane {
public:
    CLeftPane(QWidget* parent, CViewerApp& app);
    void ShowCategoryPane();
    void ShowSearchPane();
    void ShowContactsPane(bool emailOnly);
    void ShowMemo(bool show);

    Pane* m_currentPane = nullptr;
    CHeaderPane* m_header = nullptr;
    CCategoryPane* m_category = nullptr;
    CSearchPane* m_search = nullptr;
    CContactsPane* m_contacts = nullptr;
    CViewModePane* m_viewMode = nullptr;
    CToolbarPane* m_toolbar = nullptr;
    CMemoPane* m_memo = nullptr;

private:
    void showMiddle(Pane* pane);
};

class CRightPane : public Pane {
public:
    CRightPane(QWidget* parent, CViewerApp& app);
    void ShowItemGrid();
    void ShowItemPagePane();
    void ShowMoviePane();
    void ShowLargeItemPane();
    // The help topic of what the large slot shows (left mode 1 categories,
    // 2 search, 3 contacts).
    int GetHelpContext(int leftMode) const;

    Pane* m_currentPane = nullptr;
    int m_itemKind = 0;
    CDescriptionPane* m_description = nullptr;
    CItemGridPane* m_itemGrid = nullptr;
    CItemPagePane* m_itemPage = nullptr;
    CMoviePane* m_movie = nullptr;
    CLargeItemPane* m_largeItem = nullptr;

private:
    void show(Pane* pane);
};

class CViewerDlg : public QDialog, public ViewerPanes {
public:
    static constexpr int HelpForPane = 131224;     // the context a pane's request carries
    static constexpr int HelpForWindow = 2003010;

    // `waitForSplash` runs at the end of OnInitDialog.
    CViewerDlg(CViewerApp& app, std::function<void()> waitForSplash = {});
    ~CViewerDlg() override;

    // Creates the panes, opens the catalogue, waits for the splash.
    void OnInitDialog();
    // The first time the mouse comes over the window: the level-1 list
    // opens once.
    void OnSetCursor();
    // The one place that turns a help request into a topic: a context
    // request for HelpForPane shows the topic of what the right column
    // shows, any other context request the window's topic, HelpForWindow.
    void WinHelp(std::int32_t data, ui::HelpCommand command);
    void ShowHelpContents();
    // The shared help handler of the panes.
    void PaneHelp();

    CLeftPane* leftPane() const { return m_leftPane; }
    CRightPane* rightPane() const { return m_rightPane; }
    bool firstPaint() const { return m_bFirstPaint; }
    bool firstCursor() const { return m_bFirstCursor; }
    CDocumentViewerDlg* documentViewer() const { return m_documentViewer; }
    // The help file as the Prompter gets it (Windows form).
    std::string HelpFile() const;

    // ---- ViewerPanes -------------------------------------------------------
    void setCatalogueName(const std::string& name) override;
    void setLogos(const PictureBlocks* left, const PictureBlocks* right) override;
    void fillLevelBox(int level, const std::vector<std::string>& names) override;
    void showLevelBox(int level) override;
    void selectInLevelBox(int level, int index) override;
    void openLevelList(int level) override;
    void hideLevelsFrom(int level) override;
    void showLevelButton(int level, LevelButton button, bool shown) override;
    void showCatalogueButton(LevelButton button, bool shown) override;
    void enableButton(Button button, bool enabled) override;
    void checkViewChoice(ViewChoice choice) override;
    void setOpenItemCaption(const std::string& caption) override;
    void setSummaryText(SummaryText which, const std::string& text) override;
    void clearGotoRange() override;
    void setTileCaption(int tile, const std::string& caption) override;
    void setPicture(PictureTarget target, PictureBlocks picture, int fitMode) override;
    void setPictureColour(PictureTarget target, COLORREF colour) override;
    void setPictureWords(PictureTarget target, const std::array<std::string, 3>& words) override;
    void clearPicture(PictureTarget target) override;
    void highlightTile(int tile) override;
    void setFirstItemText(const std::string& text) override;
    void setCountText(const std::string& text) override;
    void setScrollRange(ScrollBar bar, int lastIndex, int position) override;
    void setItemTitle(RightPane pane, const std::string& title) override;
    void showLeftPane(LeftPane pane) override;
    void showRightPane(RightPane pane) override;
    void setItemKind(int kind) override;
    void setMemoText(const std::string& text) override;
    void showMemo(bool shown) override;
    void playFile(const std::string& path) override;
    void showDocumentViewer(int count, const std::vector<std::string>& names) override;
    void showDownloadList(const std::vector<std::string>& names,
                          const std::vector<std::string>& descriptions) override;
    void showSoundList(const std::vector<std::string>& names) override;
    void hideSoundAndDocumentLists() override;
    void clearComponentLists() override;
    void fillComponentList(const std::vector<std::string>& names) override;
    void highlightChoice(int tile) override;
    void setChoiceName(const std::string& name) override;
    void showSearchResult(const std::string& label, int resultMode, bool refineWords) override;
    void showSearchHelp(const std::string& text) override;
    void fillWordList(WordListId list, const std::vector<std::string>& words) override;
    void showWordList(WordListId list) override;
    void beginWaitCursor() override;
    void endWaitCursor() override;

    void done(int result) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The item tile a target names; none for the other pictures.
    CItemTile* tileOf(PictureTarget target) const;
    // The picture a target names, the widget that paints it and the place
    // that keeps its three words; all none for a target without one.
    struct PictureHost {
        CImagePane* picture = nullptr;
        QWidget* widget = nullptr;
        std::array<std::string, 3>* words = nullptr;
    };
    PictureHost pictureOf(PictureTarget target);

    CViewerApp& app_;
    std::function<void()> waitForSplash_;
    CLeftPane* m_leftPane = nullptr;
    CRightPane* m_rightPane = nullptr;
    CDocumentViewerDlg* m_documentViewer = nullptr;
    bool m_bFirstPaint = true;
    bool m_bFirstCursor = true;
    bool helpClosed_ = false;
    // Texts the image panes of the tiles point at.
    std::array<std::array<std::string, 3>, CItemGridPane::Tiles> tileWords_;
    std::array<std::array<std::string, 3>, CChoiceStripPane::Tiles> choiceWords_;
    std::array<std::string, 3> itemPageWords_;
    std::array<std::string, 3> largeItemWords_;
};

}  // namespace orv::viewer
