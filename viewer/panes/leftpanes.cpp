/*
 * Builds the header, category, sound list, mode, toolbar and memo panes and passes the user's
 * choices to CViewerApp. The panes keep widgets rather than catalogue data: a choice travels as a
 * level and index, a sound name or a plain call, and the application fills the panes in return.
 * Several panes are built in two steps, the constructor creating the controls and ArrangeControls,
 * FitList or FitEdit placing them, so the second step must follow once the pane has its size. The
 * header also reaches into the category pane, when it has one, to reset the level lists.
 */
#include "viewer/panes/leftpanes.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "viewer/app/viewerapp.h"
#include "viewer/panes/viewerbitmaps.h"

namespace orv::viewer {

namespace {

// Gives for example "id1010" for 1010. The callers take constData() of the returned temporary, so
// that pointer is good only until the end of the call it is passed to.
QByteArray idName(int id)
{
    return "id" + QByteArray::number(id);
}

}  // namespace

// ---- Header -------------------------------------------------------------------------------

CHeaderPane::CHeaderPane(QWidget* parent, CViewerApp& app) : Pane(parent, "CHeaderPane"), app_(app)
{
    m_title = placed<QLabel>(this, "m_title", 53, 3, 184, 47);
    m_title->setFont(paneFont(14, 700));
    m_title->setAlignment(Qt::AlignCenter);
    // By default a label guesses the format, and a title that looks like markup would be rendered
    // as such. Plain text shows it as it is.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    // A QLabel has no clicked signal, so the header watches the label's mouse events in
    // eventFilter.
    m_title->installEventFilter(this);
    m_leftLogo.SetArea(3, 3, 47, 47);
    m_rightLogo.SetArea(240, 3, 47, 47);
    // The logo blocks belong to whoever calls SetLogos. With the flag set, the picture object
    // would free them when replaced or destroyed, so it must be off before the first SetImage.
    m_leftLogo.m_bOwnsImage = false;
    m_rightLogo.m_bOwnsImage = false;
}

void CHeaderPane::SetTitle(const QString& title)
{
    m_title->setText(title);
}

void CHeaderPane::SetLogos(const PictureBlocks* left, const PictureBlocks* right)
{
    const auto set = [](CImagePane& logo, const PictureBlocks* picture) {
        // A null pointer and an empty PictureBlocks are treated alike: both clear the logo.
        if (picture && *picture) {
            logo.SetImage(picture->info(), picture->bits(), FitOneCopy);
        } else {
            logo.SetImage(nullptr, nullptr, FitOneCopy);
            // Without a picture there is no shown size to frame, so the frame rectangle becomes
            // the whole logo area, for the left logo {3, 3, 50, 50}. It is written after SetImage
            // so that this value is the last one set.
            logo.m_frameRect = {logo.m_areaX, logo.m_areaY, logo.m_areaX + logo.m_areaWidth,
                                logo.m_areaY + logo.m_areaHeight};
        }
        logo.m_bFrame = true;
    };
    set(m_leftLogo, left);
    set(m_rightLogo, right);
    // The logos are not widgets and do not repaint themselves; the pane must schedule it.
    update();
}

// Returns to the state before any category was chosen: no current category, no tiles, and at most
// the first level list showing, with nothing selected in it.
void CHeaderPane::OnTitleClicked()
{
    app_.Navigation().currentCategory = nullptr;
    app_.ClearTiles(0);
    // The header can work without a category pane; then only the application's side is reset.
    if (!category_)
        return;
    category_->HideLevelsFrom(0);
    // Index -1 means no entry. Setting it from code does not emit activated, the signal the level
    // lists are connected to, so this does not start a new selection.
    category_->levelCombo(0)->setCurrentIndex(-1);
    // Shown again only when the catalogue has top-level categories.
    if (category_->levelCombo(0)->count() > 0)
        category_->levelCombo(0)->show();
}

void CHeaderPane::paintContents(QPainter& painter)
{
    leftCanvas_.paint(m_leftLogo, painter);
    rightCanvas_.paint(m_rightLogo, painter);
}

bool CHeaderPane::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested before the cast, because only a mouse event may be treated as a
    // QMouseEvent.
    if (watched == m_title && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        OnTitleClicked();
        return true;
    }
    return Pane::eventFilter(watched, event);
}

// ---- Category pane ---------------------------------------------------------------------------

CCategoryPane::CCategoryPane(QWidget* parent, CViewerApp& app)
    : Pane(parent, "CCategoryPane", Edge::Raised), app_(app)
{
    // Control numbers by level, index 0 being the first. They do not follow one sequence (the
    // download buttons go from 1014 to 1033), so they are listed and not computed. The items table
    // is one shorter because the deepest level has no items button.
    static constexpr int comboIds[Levels] = {1010, 1021, 1022, 1023, 1024, 1025, 1026};
    static constexpr int documentIds[Levels] = {1008, 1015, 1016, 1017, 1018, 1019, 1020};
    static constexpr int itemsIds[Levels - 1] = {1027, 1028, 1029, 1030, 1031, 1032};
    static constexpr int downloadIds[Levels] = {1012, 1013, 1014, 1033, 1034, 1035, 1036};
    catalogueList_ = placed<QComboBox>(this, "id1009", 0, 0, 215, 20);
    catalogueList_->setEditable(true);
    catalogueDocuments_ = pictureButton(this, "id1007", SharedBitmap::Page);
    catalogueDownloads_ = pictureButton(this, "id1011", SharedBitmap::Downloads);
    connect(catalogueDocuments_, &QToolButton::clicked, this, [this] { app_.ShowCatalogueDocuments(); });
    connect(catalogueDownloads_, &QToolButton::clicked, this, [this] { app_.ShowCatalogueDownloads(); });
    for (int k = 0; k < Levels; ++k) {
        const auto i = static_cast<std::size_t>(k);
        m_levelCombo[i] = placed<QComboBox>(this, idName(comboIds[k]).constData(), 0, 0, 215, 20);
        m_levelCombo[i]->setFrame(false);
        // activated fires only when the user picks an entry, also when it is the current one
        // again. Filling or resetting a list from code therefore does not navigate. k is captured
        // by value, since the loop variable is gone when the signal comes.
        connect(m_levelCombo[i], &QComboBox::activated, this, [this, k](int) { OnSelectLevel(k); });
        m_documentButton[i] = pictureButton(this, idName(documentIds[k]).constData(), SharedBitmap::Page);
        connect(m_documentButton[i], &QToolButton::clicked, this, [this, k] { app_.ShowCategoryDocuments(k); });
        m_downloadButton[i] = pictureButton(this, idName(downloadIds[k]).constData(), SharedBitmap::Downloads);
        connect(m_downloadButton[i], &QToolButton::clicked, this, [this, k] { app_.ShowCategoryDownloads(k); });
        if (k < Levels - 1) {
            m_itemsButton[i] = pictureButton(this, idName(itemsIds[k]).constData(), SharedBitmap::Eye);
            connect(m_itemsButton[i], &QToolButton::clicked, this, [this, k] { app_.ShowCategoryItems(k); });
        }
    }
}

// Gives each control its place and hides it. Calling it again would hide levels already on show,
// so it belongs before navigation starts.
void CCategoryPane::ArrangeControls()
{
    const auto place = [](QWidget* w, int x, int y, int width, int height) {
        w->setGeometry(x, y, width, height);
        w->hide();
    };
    place(catalogueList_, 45, 10, 215, 20);
    place(catalogueDocuments_, 152, 10, 20, 20);
    place(catalogueDownloads_, 132, 10, 20, 20);
    for (int k = 0; k < Levels; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // Rows are 23 pixels apart and 20 high, leaving gaps of 3; level 2 sits at 45 + 46 = 91.
        // Across a row come downloads at 3, documents at 23, the list from 45 up to 260 and the
        // items button at 261.
        const int y = 45 + 23 * k;
        place(m_levelCombo[i], 45, y, 215, 20);
        place(m_documentButton[i], 23, y, 20, 20);
        if (k < Levels - 1)
            place(m_itemsButton[i], 261, y, 20, 20);
        place(m_downloadButton[i], 3, y, 20, 20);
    }
}

void CCategoryPane::StartNavigation()
{
    // The application fills and shows the level-1 list through the panes.
    app_.StartNavigation();
}

void CCategoryPane::DropDownFirstLevel()
{
    if (m_levelCombo[0]->count() > 0)
        m_levelCombo[0]->showPopup();
}

void CCategoryPane::HideLevelsFrom(int level)
{
    // A negative level counts as 0, and one past the last hides nothing. HideLevelsFrom(2) leaves
    // levels 0 and 1 and the catalogue's own controls as they are. Entries and selections of the
    // hidden lists are kept.
    for (int k = std::max(level, 0); k < Levels; ++k) {
        const auto i = static_cast<std::size_t>(k);
        m_levelCombo[i]->hide();
        m_documentButton[i]->hide();
        m_downloadButton[i]->hide();
        if (k < Levels - 1)
            m_itemsButton[i]->hide();
    }
}

void CCategoryPane::OnSelectLevel(int level)
{
    // The level indexes the array unchecked, so it must be from 0 to Levels - 1.
    const int index = m_levelCombo[static_cast<std::size_t>(level)]->currentIndex();
    if (index < 0)
        return;
    // The application gets only the position in the list, so its own categories must be in the
    // same order as the entries.
    app_.OnSelectLevel(level, index);
}

// ---- Sound list -----------------------------------------------------------------------------

CSoundListPane::CSoundListPane(QWidget* parent, CViewerApp& app) : Pane(parent, "CSoundListPane"), app_(app)
{
    list_ = placed<QListWidget>(this, "id1070", 0, 0, 10, 10);
    // Sorting means a row no longer tells which name was added when. That is why a sound is
    // requested by its text and not by its row.
    list_->setSortingEnabled(true);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (item && item->isSelected())
            app_.PlaySound(item->text().toStdString());
    });
}

void CSoundListPane::FillList(const std::vector<std::string>& names)
{
    list_->clear();
    for (const std::string& name : names)
        list_->addItem(QString::fromStdString(name));
}

void CSoundListPane::FitList()
{
    // Uses the pane's current size, so the geometry must be set first: a pane of 284 x 102 gives a
    // list of 280 x 98 with a border of 2 pixels.
    list_->setGeometry(2, 2, width() - 4, height() - 4);
    list_->show();
}

// ---- View mode ------------------------------------------------------------------------------

CViewModePane::CViewModePane(QWidget* parent, CViewerApp& app) : Pane(parent, "CViewModePane"), app_(app)
{
    m_bInitialising = true;
    m_viewAllButton = paneButton(this, "m_viewAllButton", 3, 3, 94, 20, viewerText(104));
    m_viewAllButton->setEnabled(false);
    m_openItemButton = paneButton(this, "m_openItemButton", 97, 3, 94, 20);
    m_largeImageText = viewerText(167);
    m_movieText = viewerText(168);
    m_openItemButton->setText(m_largeImageText);
    m_openItemButton->setEnabled(false);
    m_extraLargeButton = paneButton(this, "m_extraLargeButton", 191, 3, 94, 20, viewerText(105));
    m_extraLargeButton->setEnabled(false);
    m_categoriesChoice = paneButton(this, "m_categoriesChoice", 3, 46, 94, 20, viewerText(102));
    m_searchChoice = paneButton(this, "m_searchChoice", 97, 46, 94, 20, viewerText(103));
    m_contactsChoice = paneButton(this, "m_contactsChoice", 191, 46, 94, 20, viewerText(109));
    m_contactsChoice->setEnabled(false);
    for (QPushButton* choice : {m_categoriesChoice, m_searchChoice, m_contactsChoice}) {
        choice->setCheckable(true);
        // Auto-exclusive buttons under one parent behave like radio buttons: checking one unchecks
        // the others, and clicking the checked one leaves it checked.
        choice->setAutoExclusive(true);
        connect(choice, &QPushButton::clicked, this, [this, choice] { onChoice(choice); });
    }
    if (!app_.SearchAvailable())
        m_searchChoice->setEnabled(false);
    // setChecked emits toggled and not clicked, so this preselection does not reach onChoice;
    // m_bInitialising bars it as well.
    m_categoriesChoice->setChecked(true);
    m_bInitialising = false;

    connect(m_viewAllButton, &QPushButton::clicked, this, [this] { app_.ViewAll(); });
    connect(m_openItemButton, &QPushButton::clicked, this, [this] { app_.OpenItem(); });
    connect(m_extraLargeButton, &QPushButton::clicked, this, [this] { app_.ShowExtraLargeImage(); });

    m_gotoRange = new CGotoRangePane(this, app_);
    m_gotoRange->setGeometry(3, 74, 284, 48);
    m_gotoRange->show();
    m_soundList = new CSoundListPane(this, app_);
    // The sound list and the document list take the same rectangle, directly below the range pane
    // (74 + 48 = 122). Both start hidden, and showing both would lay one over the other.
    m_soundList->setGeometry(3, 122, 284, 102);
    m_soundList->hide();
    // FitList shows the inner list, but it stays invisible until its hidden parent pane is shown.
    m_soundList->FitList();
    m_documentList = new CDocumentListPane(this, app_);
    m_documentList->setGeometry(3, 122, 284, 102);
    m_documentList->hide();
    m_documentList->ArrangeControls();
}

void CViewModePane::onChoice(QPushButton* choice)
{
    // clicked also comes when the user presses the choice that is already checked. It passes this
    // test, so pressing Categories again calls SelectCatalogue(0) again.
    if (m_bInitialising || !choice->isChecked())
        return;
    if (choice == m_categoriesChoice)
        app_.SelectCatalogue(0);
    else if (choice == m_searchChoice)
        app_.ReturnToSearchResults();
    else if (choice == m_contactsChoice)
        app_.ShowContacts();
}

// ---- Toolbar --------------------------------------------------------------------------------

CToolbarPane::CToolbarPane(QWidget* parent, CViewerApp& app) : Pane(parent, "CToolbarPane")
{
    exit_ = paneButton(this, "id1025", 3, 3, 40, 20, viewerText(107));
    help_ = paneButton(this, "id1027", 250, 3, 40, 20, viewerText(108));
    credits_ = paneButton(this, "id1071", 122, 3, 46, 20, viewerText(156));
    credits_->setEnabled(app.HasCredits());
    // The pane stores no application pointer. The captured parameter is a reference, so the lambda
    // refers to the application itself, which must outlive the button.
    connect(credits_, &QPushButton::clicked, this, [&app] { app.ShowCredits(); });
    for (const char* unused : {"id1100", "id1167"})
        paneButton(this, unused, 0, 0, 20, 20)->hide();
}

// ---- Memo -----------------------------------------------------------------------------------

CMemoPane::CMemoPane(QWidget* parent) : Pane(parent, "CMemoPane", Edge::None)
{
    note_ = new TextField(this, "id1032", TextField::Bar::AsNeeded);
}

void CMemoPane::FitEdit()
{
    // Fills the pane as it is sized now; nothing here calls it again after a resize.
    note_->setGeometry(0, 0, width(), height());
}

void CMemoPane::SetText(const QString& text)
{
    // Replaces the whole note and takes it literally, so any markup in it is shown as typed.
    note_->setPlainText(text);
}

}  // namespace orv::viewer
