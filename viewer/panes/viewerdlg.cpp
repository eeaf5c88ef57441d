/*
 * Assembles the main window and carries out the calls through which the program changes what the
 * panes show. A left and a right pane each stack several child panes over one area and remember
 * which of them is current. OnInitDialog creates both panes and registers the window with the
 * application, so it must run before the pane calls, which go straight through the pane pointers.
 * Picture calls first turn a slot and index into an image, the widget to repaint and the storage
 * for its words. Help requests meet in WinHelp, which picks the topic from the current right pane.
 */
#include "viewer/panes/viewerdlg.h"

#include <exception>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include "platform/paths/paths.h"
#include "platform/ui/units.h"
#include "viewer/app/viewerapp.h"
#include "viewer/model/strings.h"
#include "viewer/panes/viewerbitmaps.h"

namespace orv::viewer {

namespace {

// Creates a child pane, passing any extra arguments on after the parent. The geometry is set only
// after the constructor has run, so a pane cannot rely on its final size while it is being
// constructed. Raising it puts each new pane above the siblings made before it.
template <class P, class... Args>
P* placedPane(QWidget* parent, int x, int y, int width, int height, bool shown, Args&&... args)
{
    auto* pane = new P(parent, std::forward<Args>(args)...);
    pane->setGeometry(x, y, width, height);
    pane->raise();
    pane->setVisible(shown);
    return pane;
}

}  // namespace

// ---- Left pane ---------------------------------------------------------------------------

CLeftPane::CLeftPane(QWidget* parent, CViewerApp& app) : Pane(parent, "CLeftPane")
{
    // The memo covers the header and the middle pane together: both start at y = 3, and 53 + 244
    // gives its height of 297. It therefore starts hidden, and ShowMemo swaps it with those two.
    m_memo = placedPane<CMemoPane>(this, 3, 3, 290, 297, false);
    m_memo->FitEdit();
    m_header = placedPane<CHeaderPane>(this, 3, 3, 290, 53, true, app);
    m_category = placedPane<CCategoryPane>(this, 3, 56, 290, 244, true, app);
    m_category->ArrangeControls();
    m_header->SetCategoryPane(m_category);
    // Must name the middle pane that was created visible. The search and contacts panes use the
    // same rectangle and start hidden, so a wrong value here would leave two panes showing after
    // the first switch.
    m_currentPane = m_category;
    m_search = placedPane<CSearchPane>(this, 3, 56, 290, 244, false, app);
    m_search->PlaceControls();
    m_contacts = placedPane<CContactsPane>(this, 3, 56, 290, 244, false, app);
    m_viewMode = placedPane<CViewModePane>(this, 3, 300, 290, 224, true, app);
    m_toolbar = placedPane<CToolbarPane>(this, 3, 524, 290, 26, true, app);
}

void CLeftPane::showMiddle(Pane* pane)
{
    // The old pane is hidden before the new one is shown, so asking for the pane that is already
    // current still ends with it visible.
    if (m_currentPane)
        m_currentPane->hide();
    pane->show();
    m_currentPane = pane;
}

void CLeftPane::ShowCategoryPane()
{
    showMiddle(m_category);
}

void CLeftPane::ShowSearchPane()
{
    showMiddle(m_search);
}

void CLeftPane::ShowContactsPane(bool emailOnly)
{
    showMiddle(m_contacts);
    // The contacts are filled in again at every showing, so the list follows the emailOnly value
    // of this call and not that of an earlier one.
    m_contacts->FillContacts(emailOnly);
}

// Leaves m_currentPane untouched while the memo is up, so closing the memo brings back the same
// middle pane that was there before, together with the header.
void CLeftPane::ShowMemo(bool show)
{
    if (show) {
        if (m_currentPane)
            m_currentPane->hide();
        m_header->hide();
        m_memo->show();
    } else {
        m_memo->hide();
        m_header->show();
        if (m_currentPane)
            m_currentPane->show();
    }
}

// ---- Right pane --------------------------------------------------------------------------

CRightPane::CRightPane(QWidget* parent, CViewerApp& app) : Pane(parent, "CRightPane")
{
    m_description = placedPane<CDescriptionPane>(this, 3, 1, 492, 55, true);
    m_description->ArrangeControls();
    m_itemPage = placedPane<CItemPagePane>(this, 3, 56, 492, 492, false, app);
    m_movie = placedPane<CMoviePane>(this, 3, 56, 492, 492, false, app);
    // Without a player no movie or sound is offered.
    app.Navigation().movieAvailable = m_movie->HasPlayer();
    m_largeItem = placedPane<CLargeItemPane>(this, 3, 56, 492, 492, false, app);
    m_itemGrid = placedPane<CItemGridPane>(this, 3, 56, 492, 492, true, app);
    // Matches the one pane of the four created visible; all four share the rectangle at (3, 56),
    // 492 x 492.
    m_currentPane = m_itemGrid;
}

void CRightPane::show(Pane* pane)
{
    if (m_currentPane)
        m_currentPane->hide();
    pane->QWidget::show();
    m_currentPane = pane;
}

void CRightPane::ShowItemGrid()
{
    show(m_itemGrid);
}

void CRightPane::ShowItemPagePane()
{
    show(m_itemPage);
}

void CRightPane::ShowMoviePane()
{
    show(m_movie);
}

void CRightPane::ShowLargeItemPane()
{
    show(m_largeItem);
}

// Picks the help topic from the pane last shown on the right. The grid also depends on the left
// mode, and the item page on m_itemKind: kind 3 gives 2002080, kind 100 gives 2002060 and any
// other kind 2002000. The result is 0 if the current pane is none of the four.
int CRightPane::GetHelpContext(int leftMode) const
{
    if (m_currentPane == m_itemGrid)
        return leftMode == 2 ? 11600 : 2001000;
    if (m_currentPane == m_itemPage)
        return m_itemKind == 3 ? 2002080 : m_itemKind == 100 ? 2002060 : 2002000;
    if (m_currentPane == m_movie)
        return 2002050;
    if (m_currentPane == m_largeItem)
        return 2002070;
    return 0;
}

// ---- Main window -------------------------------------------------------------------------

CViewerDlg::CViewerDlg(CViewerApp& app, std::function<void()> waitForSplash)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      app_(app),
      waitForSplash_(std::move(waitForSplash))
{
    setObjectName(QStringLiteral("CViewerDlg"));
    setWindowTitle(QStringLiteral("o|v Windows Viewer - select a catalog"));
    setWindowIcon(programIcon());
    setFont(paneFont(12));
    m_documentViewer = new CDocumentViewerDlg(this, app_);
    // The help path is worked out at each request, not stored here, so it follows the
    // application's root directory at that moment.
    m_documentViewer->setHelp([this](int topic) { ui::showHelp(HelpFile(), topic); });
}

CViewerDlg::~CViewerDlg()
{
    // The shared help callback and the application both refer to this window. They are detached
    // here, in the destructor body, which runs before Qt deletes the child panes.
    setSharedHelp({});
    app_.SetPanes(nullptr);
}

void CViewerDlg::OnInitDialog()
{
    // No About entry in the system menu: the About box opens from the About
    // button pane.
    ui::keepFixedPixelSize(*this, {800, 575});
    move(0, 0);
    app_.SetPanes(this);
    setSharedHelp([this] { PaneHelp(); });
    m_leftPane = placedPane<CLeftPane>(this, 0, 0, 296, 550, true, app_);
    m_rightPane = placedPane<CRightPane>(this, 296, 0, 498, 550, true, app_);
    CToolbarPane& toolbar = *m_leftPane->m_toolbar;
    connect(toolbar.exitButton(), &QPushButton::clicked, this, [this] { done(0); });
    connect(toolbar.helpButton(), &QPushButton::clicked, this, [this] { ShowHelpContents(); });
    // Navigation starts only after both panes exist and the application knows this window, so the
    // pane calls it leads to find their targets.
    m_leftPane->m_category->StartNavigation();
    // The wait comes last, when the window is fully set up. The callback may be empty, and calling
    // an empty std::function would throw.
    if (waitForSplash_)
        waitForSplash_();
}

// Works once, when the mouse first enters the window: it opens the first level's list for the
// user. The flag is cleared before the list opens, so a further enter event caused by the popup
// does not open it again.
void CViewerDlg::OnSetCursor()
{
    if (!m_bFirstCursor)
        return;
    m_bFirstCursor = false;
    if (m_leftPane)
        m_leftPane->m_category->DropDownFirstLevel();
}

std::string CViewerDlg::HelpFile() const
{
    // The folder name is appended directly, so the root directory has to end with a separator.
    const std::string native = app_.RootDirectory() + "_ovview_/ovview.hlp";
    try {
        return paths::fromNative(native);
    } catch (const std::exception&) {
        // If the path cannot be converted, the unconverted one is returned, so callers get a path
        // either way and need no error handling of their own.
        return native;
    }
}

void CViewerDlg::WinHelp(std::int32_t data, ui::HelpCommand command)
{
    // For context help, data only says which kind of topic is wanted. HelpForPane becomes the
    // right pane's topic, for example 11600 with the grid showing and left mode 2; any other
    // value, or a missing right pane, becomes HelpForWindow. Other commands pass data on
    // unchanged.
    if (command == ui::HelpCommand::Context)
        data = data == HelpForPane && m_rightPane ? m_rightPane->GetHelpContext(app_.Navigation().leftMode)
                                                  : HelpForWindow;
    ui::showHelp(HelpFile(), data, command);
}

void CViewerDlg::ShowHelpContents()
{
    WinHelp(0, ui::HelpCommand::Finder);
}

void CViewerDlg::PaneHelp()
{
    // Before the right pane exists nothing opens; without this check WinHelp would fall back to
    // the window's topic.
    if (m_rightPane)
        WinHelp(HelpForPane, ui::HelpCommand::Context);
}

// QDialog sends accept, reject and the close button through done, as the Exit button does
// directly, so help is told to quit whichever way the window ends. The flag keeps that message to
// a single one if done runs again.
void CViewerDlg::done(int result)
{
    if (!helpClosed_) {
        helpClosed_ = true;
        ui::showHelp(HelpFile(), 0, ui::HelpCommand::Quit);
    }
    QDialog::done(result);
}

void CViewerDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // The first paint tells the application that the window is on screen. The flag is cleared
    // before the calls, so a repaint they cause does not repeat them, and it stays set as long as
    // there is no right pane. Index -1 matches no tile, as tile numbers start at 0.
    if (m_bFirstPaint && m_rightPane) {
        m_bFirstPaint = false;
        m_rightPane->m_itemGrid->HighlightTile(-1);
        app_.MainWindowPainted();
    }
}

void CViewerDlg::enterEvent(QEnterEvent* event)
{
    QDialog::enterEvent(event);
    OnSetCursor();
}

void CViewerDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F1:
        WinHelp(HelpForWindow, ui::HelpCommand::Context);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter closes the window from here and does not reach QDialog, which would look for a
        // default button to press. Escape does reach it, and there leads to reject and so to done.
        done(Accepted);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// ---- ViewerPanes: header and category pane -------------------------------------------------

void CViewerDlg::setCatalogueName(const std::string& name)
{
    setWindowTitle(QString::fromStdString(name));
    m_leftPane->m_header->SetTitle(QString::fromStdString(name));
}

void CViewerDlg::setLogos(const PictureBlocks* left, const PictureBlocks* right)
{
    m_leftPane->m_header->SetLogos(left, right);
}

void CViewerDlg::fillLevelBox(int level, const std::vector<std::string>& names)
{
    QComboBox* box = m_leftPane->m_category->levelCombo(level);
    box->clear();
    for (const std::string& name : names)
        box->addItem(QString::fromStdString(name));
    // Adding the first entry to an empty combo box makes Qt select it. Resetting the index to -1
    // leaves the box with nothing chosen until the user or selectInLevelBox picks an entry.
    box->setCurrentIndex(-1);
}

void CViewerDlg::showLevelBox(int level)
{
    m_leftPane->m_category->levelCombo(level)->show();
}

void CViewerDlg::selectInLevelBox(int level, int index)
{
    m_leftPane->m_category->levelCombo(level)->setCurrentIndex(index);
}

void CViewerDlg::openLevelList(int level)
{
    m_leftPane->m_category->levelCombo(level)->showPopup();
}

void CViewerDlg::hideLevelsFrom(int level)
{
    m_leftPane->m_category->HideLevelsFrom(level);
}

void CViewerDlg::showLevelButton(int level, LevelButton button, bool shown)
{
    CCategoryPane& pane = *m_leftPane->m_category;
    QToolButton* b = nullptr;
    switch (button) {
    // The last level has no items button, so a request for it leaves b null and changes nothing.
    // The documents and downloads buttons are looked up for whatever level is given.
    case LevelButton::Items: b = level < CCategoryPane::Levels - 1 ? pane.itemsButton(level) : nullptr; break;
    case LevelButton::Documents: b = pane.documentButton(level); break;
    case LevelButton::Downloads: b = pane.downloadButton(level); break;
    }
    if (b)
        b->setVisible(shown);
}

void CViewerDlg::showCatalogueButton(LevelButton button, bool shown)
{
    CCategoryPane& pane = *m_leftPane->m_category;
    // There is no catalogue-wide items button, so LevelButton::Items is ignored.
    if (button == LevelButton::Documents)
        pane.catalogueDocumentsButton()->setVisible(shown);
    else if (button == LevelButton::Downloads)
        pane.catalogueDownloadsButton()->setVisible(shown);
}

// ---- ViewerPanes: buttons and summary --------------------------------------------------------

void CViewerDlg::enableButton(Button button, bool enabled)
{
    // The item pages' copies of the item buttons, and the choice strip's
    // view button.
    m_rightPane->m_itemPage->EnableButton(button, enabled);
    m_rightPane->m_largeItem->EnableButton(button, enabled);
    CViewModePane& mode = *m_leftPane->m_viewMode;
    switch (button) {
    case Button::ViewAll: mode.m_viewAllButton->setEnabled(enabled); break;
    case Button::OpenItem: mode.m_openItemButton->setEnabled(enabled); break;
    case Button::ExtraLarge: mode.m_extraLargeButton->setEnabled(enabled); break;
    case Button::Credits: m_leftPane->m_toolbar->creditsButton()->setEnabled(enabled); break;
    case Button::ContactsChoice: mode.m_contactsChoice->setEnabled(enabled); break;
    // Searching is offered only when the search database was there at start.
    case Button::SearchChoice: mode.m_searchChoice->setEnabled(enabled && app_.SearchAvailable()); break;
    case Button::GotoRange: mode.m_gotoRange->m_gotoButton->setEnabled(enabled); break;
    // The summary strip's copies of the item buttons (the item pages' copies
    // and the choice view button are set above).
    case Button::ItemDocuments: mode.m_gotoRange->m_documentsButton->setEnabled(enabled); break;
    case Button::ItemSounds: mode.m_gotoRange->m_soundsButton->setEnabled(enabled); break;
    case Button::ItemDownloads: mode.m_gotoRange->m_downloadsButton->setEnabled(enabled); break;
    case Button::ChoiceView: break;
    }
}

void CViewerDlg::checkViewChoice(ViewChoice choice)
{
    CViewModePane& mode = *m_leftPane->m_viewMode;
    // Any choice other than Categories and Search selects the contacts button. Only the chosen
    // button is checked here; the others are not touched.
    QPushButton* b = choice == ViewChoice::Categories ? mode.m_categoriesChoice
                     : choice == ViewChoice::Search   ? mode.m_searchChoice
                                                      : mode.m_contactsChoice;
    b->setChecked(true);
}

void CViewerDlg::setOpenItemCaption(const std::string& caption)
{
    m_leftPane->m_viewMode->m_openItemButton->setText(QString::fromStdString(caption));
}

void CViewerDlg::setSummaryText(SummaryText which, const std::string& text)
{
    CGotoRangePane& strip = *m_leftPane->m_viewMode->m_gotoRange;
    switch (which) {
    case SummaryText::PartNo: strip.m_partNoText->setText(QString::fromStdString(text)); break;
    case SummaryText::Price:
        strip.m_priceText->setText(QString::fromStdString(text));
        // Price and units are fitted together, so a change to either text runs the fit again, and
        // only after the new text is in place.
        strip.FitPriceAndUnits();
        break;
    case SummaryText::Units:
        strip.m_unitsText->setText(QString::fromStdString(text));
        strip.FitPriceAndUnits();
        break;
    case SummaryText::Dates: strip.m_datesText->setText(QString::fromStdString(text)); break;
    // The description is the one summary text that lives in the right pane; the others belong to
    // the strip on the left.
    case SummaryText::Description: m_rightPane->m_description->SetText(QString::fromStdString(text)); break;
    }
}

void CViewerDlg::clearGotoRange()
{
    m_leftPane->m_viewMode->m_gotoRange->Clear();
}

// ---- ViewerPanes: tiles ------------------------------------------------------------------------

CItemTile* CViewerDlg::tileOf(PictureTarget target) const
{
    // Gives null for a slot other than Tile and for an index outside 0 to Tiles - 1, so callers
    // can pass an unchecked index and only need to test the result.
    if (target.slot != PictureSlot::Tile || target.index < 0 || target.index >= CItemGridPane::Tiles)
        return nullptr;
    return m_rightPane->m_itemGrid->tile(target.index);
}

void CViewerDlg::setTileCaption(int tile, const std::string& caption)
{
    if (CItemTile* t = tileOf({PictureSlot::Tile, tile}))
        t->SetCaption(QString::fromStdString(caption));
}

// Finds what belongs to a picture target: the image to change, the widget to repaint and the array
// that keeps its words. Tile and Choice need a valid index, while the two page slots ignore it. A
// target that does not exist gives an empty host, so every caller tests host.picture before using
// the other two pointers.
CViewerDlg::PictureHost CViewerDlg::pictureOf(PictureTarget target)
{
    switch (target.slot) {
    case PictureSlot::Tile:
        if (CItemTile* t = tileOf(target))
            return {&t->picture(), t, &tileWords_[static_cast<std::size_t>(target.index)]};
        return {};
    case PictureSlot::ItemPage: {
        CItemPagePane* page = m_rightPane->m_itemPage;
        return {&page->picture(), page, &itemPageWords_};
    }
    case PictureSlot::LargeItem: {
        CLargeItemPane* page = m_rightPane->m_largeItem;
        return {&page->picture(), page, &largeItemWords_};
    }
    case PictureSlot::Choice:
        if (target.index < 0 || target.index >= CChoiceStripPane::Tiles)
            return {};
        CChoiceTile* t = m_rightPane->m_largeItem->choiceStrip()->tile(target.index);
        return {&t->picture(), t, &choiceWords_[static_cast<std::size_t>(target.index)]};
    }
    return {};
}

void CViewerDlg::setPicture(PictureTarget target, PictureBlocks picture, int fitMode)
{
    const PictureHost host = pictureOf(target);
    if (!host.picture)
        return;
    // The blocks are released only once the target is known to exist; for a target that does not,
    // they stay with the picture argument.
    auto [info, bits] = picture.release();
    CImagePane& p = *host.picture;
    // Words or a plain colour may have been set for this target earlier, so both are switched off
    // before the new image goes in.
    p.m_bTextMode = false;
    p.m_backColour = CImagePane::NoColour;
    p.SetImage(info, bits, fitMode);
    host.widget->update();
}

void CViewerDlg::setPictureColour(PictureTarget target, COLORREF colour)
{
    const PictureHost host = pictureOf(target);
    if (!host.picture)
        return;
    host.picture->m_bTextMode = false;
    host.picture->SetBackground(colour);
    host.widget->update();
}

void CViewerDlg::setPictureWords(PictureTarget target, const std::array<std::string, 3>& words)
{
    const PictureHost host = pictureOf(target);
    if (!host.picture)
        return;
    std::array<std::string, 3>& kept = *host.words;
    // SetText gets pointers into the window's own copy, not into the caller's strings, which may
    // be gone by the time the widget paints. They hold until the next setPictureWords for the same
    // target replaces the copy.
    kept = words;
    host.picture->SetText(kept[0].c_str(), kept[1].c_str(), kept[2].c_str());
    host.widget->update();
}

void CViewerDlg::clearPicture(PictureTarget target)
{
    const PictureHost host = pictureOf(target);
    if (!host.picture)
        return;
    CImagePane& p = *host.picture;
    // A null image empties the picture. The frame flag is reset as well, which setPicture does not
    // do, so the target returns to a plain state without words, colour or frame.
    p.SetImage(nullptr, nullptr, 1);
    p.m_bTextMode = false;
    p.m_backColour = CImagePane::NoColour;
    p.m_bFrame = false;
    host.widget->update();
}

void CViewerDlg::highlightTile(int tile)
{
    m_rightPane->m_itemGrid->HighlightTile(tile);
}

void CViewerDlg::setFirstItemText(const std::string& text)
{
    m_rightPane->m_itemGrid->firstItemText()->setText(QString::fromStdString(text));
}

void CViewerDlg::setCountText(const std::string& text)
{
    m_rightPane->m_itemGrid->countText()->setText(QString::fromStdString(text));
}

void CViewerDlg::setScrollRange(ScrollBar bar, int lastIndex, int position)
{
    // Any bar other than the item grid's means the one on the large item pane.
    CPageScrollPane* pane = bar == ScrollBar::ItemGrid ? m_rightPane->m_itemGrid->scrollPane()
                                                       : m_rightPane->m_largeItem->scrollPane();
    pane->SetRange(lastIndex, position);
}

void CViewerDlg::setItemTitle(RightPane pane, const std::string& title)
{
    switch (pane) {
    case RightPane::ItemPage: m_rightPane->m_itemPage->SetTitle(QString::fromStdString(title)); break;
    case RightPane::LargeItem: m_rightPane->m_largeItem->SetTitle(QString::fromStdString(title)); break;
    case RightPane::Movie: m_rightPane->m_movie->SetTitle(QString::fromStdString(title)); break;
    // The grid takes no title, so a request for it is accepted and does nothing.
    case RightPane::ItemGrid: break;
    }
}

// ---- ViewerPanes: slots --------------------------------------------------------------------------

void CViewerDlg::showLeftPane(LeftPane pane)
{
    switch (pane) {
    case LeftPane::Categories: m_leftPane->ShowCategoryPane(); break;
    case LeftPane::Search: m_leftPane->ShowSearchPane(); break;
    case LeftPane::Contacts: m_leftPane->ShowContactsPane(false); break;
    }
}

void CViewerDlg::showRightPane(RightPane pane)
{
    switch (pane) {
    case RightPane::ItemGrid: m_rightPane->ShowItemGrid(); break;
    case RightPane::ItemPage: m_rightPane->ShowItemPagePane(); break;
    case RightPane::Movie: m_rightPane->ShowMoviePane(); break;
    case RightPane::LargeItem: m_rightPane->ShowLargeItemPane(); break;
    }
}

void CViewerDlg::setItemKind(int kind)
{
    // The kind is only stored. GetHelpContext reads it when help is asked for, so it may be set
    // before or after the item page is shown.
    m_rightPane->m_itemKind = kind;
}

void CViewerDlg::setMemoText(const std::string& text)
{
    m_leftPane->m_memo->SetText(paneText(text));
}

void CViewerDlg::showMemo(bool shown)
{
    m_leftPane->ShowMemo(shown);
}

void CViewerDlg::playFile(const std::string& path)
{
    m_rightPane->m_movie->PlayFile(path);
}

void CViewerDlg::showDocumentViewer(int count, const std::vector<std::string>& names)
{
    // One viewer window serves all calls, so its documents are replaced before OnInitDialog
    // prepares it. If that fails, the user gets the message and the window is not shown by this
    // call.
    m_documentViewer->SetDocuments(count, names);
    if (!m_documentViewer->OnInitDialog()) {
        ViewerMessage(LoadViewerString(sid::NoBrowser));
        return;
    }
    // Modal for the whole program, without a nested event loop: the
    // operation that opened it is over when the user reads the document.
    m_documentViewer->show();
    m_documentViewer->raise();
    m_documentViewer->activateWindow();
}

// ---- ViewerPanes: lists ----------------------------------------------------------------------------

void CViewerDlg::showDownloadList(const std::vector<std::string>& names,
                                  const std::vector<std::string>& descriptions)
{
    CViewModePane& mode = *m_leftPane->m_viewMode;
    // The downloads appear in the pane called m_documentList. It and the sound list take turns:
    // the one asked for is filled and shown, and the other is hidden.
    mode.m_documentList->SetFiles(names, descriptions);
    mode.m_documentList->show();
    mode.m_soundList->hide();
}

void CViewerDlg::showSoundList(const std::vector<std::string>& names)
{
    CViewModePane& mode = *m_leftPane->m_viewMode;
    mode.m_soundList->FillList(names);
    mode.m_soundList->show();
    mode.m_documentList->hide();
}

void CViewerDlg::hideSoundAndDocumentLists()
{
    m_leftPane->m_viewMode->m_soundList->hide();
    m_leftPane->m_viewMode->m_documentList->hide();
}

void CViewerDlg::clearComponentLists()
{
    m_rightPane->m_largeItem->ClearComponentLists();
}

void CViewerDlg::fillComponentList(const std::vector<std::string>& names)
{
    m_rightPane->m_largeItem->components()->FillList(names);
}

void CViewerDlg::highlightChoice(int tile)
{
    m_rightPane->m_largeItem->choiceStrip()->HighlightChoice(tile);
}

void CViewerDlg::setChoiceName(const std::string& name)
{
    m_rightPane->m_largeItem->choiceStrip()->SetChoiceName(QString::fromStdString(name));
}

// ---- ViewerPanes: search pane ------------------------------------------------------------------

void CViewerDlg::showSearchResult(const std::string& label, int resultMode, bool refineWords)
{
    m_leftPane->m_search->ShowSearchResult(QString::fromStdString(label), resultMode, refineWords);
}

void CViewerDlg::showSearchHelp(const std::string& text)
{
    m_leftPane->m_search->ShowSearchHelp(paneText(text));
}

void CViewerDlg::fillWordList(WordListId list, const std::vector<std::string>& words)
{
    CSearchPane& pane = *m_leftPane->m_search;
    // Any list other than Area means the style words, here and in showWordList.
    pane.FillWordList(list == WordListId::Area ? pane.areaWords() : pane.styleWords(), words);
}

void CViewerDlg::showWordList(WordListId list)
{
    CSearchPane& pane = *m_leftPane->m_search;
    pane.ShowWordList(list == WordListId::Area ? pane.areaWords() : pane.styleWords());
}

void CViewerDlg::beginWaitCursor()
{
    // Qt keeps override cursors on a stack, so each call needs a matching endWaitCursor: after two
    // nested begins, the normal cursor returns only with the second end.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CViewerDlg::endWaitCursor()
{
    QApplication::restoreOverrideCursor();
}

}  // namespace orv::viewer
