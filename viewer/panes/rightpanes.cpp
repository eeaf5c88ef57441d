/*
 * Builds the right column's description strip, page scroll bar and item grid. Tiles keep no
 * selection logic: they pass clicks with their number to the application, and their highlight is
 * set separately through HighlightTile. Scroll actions go from the bar into OnVScroll, which only
 * moves the thumb; the release of the left button then calls the page handler, which in the grid
 * asks the application for the new page. Several steps depend on geometry set beforehand, since
 * child controls are placed from the current width and height.
 */
#include "viewer/panes/rightpanes.h"

#include <algorithm>

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "viewer/app/viewerapp.h"
#include "viewer/panes/panescrollbar.h"
#include "viewer/panes/viewerbitmaps.h"
#include "viewer/panes/viewerdialogs.h"

namespace orv::viewer {

// ---- Description and About button -----------------------------------------------------------

CAboutButtonPane::CAboutButtonPane(QWidget* parent) : Pane(parent, "CAboutButtonPane")
{
    button_ = placed<QToolButton>(this, "id1067", 0, 0, 20, 20);
    connect(button_, &QToolButton::clicked, this, [this] { OnAbout(); });
    // Created once with this pane as its parent and run again at each click.
    about_ = new CAboutDlg(this);
}

CAboutButtonPane::~CAboutButtonPane() = default;

// Works from the pane's current size, so it must follow setGeometry: a pane of 40 by 40 puts the
// button at 10, 10.
void CAboutButtonPane::CenterButton()
{
    button_->setGeometry(width() / 2 - 10, height() / 2 - 10, 20, 20);
    button_->setIcon(QIcon(sharedBitmap(SharedBitmap::Emblem)));
    button_->setIconSize(QSize(12, 12));
}

void CAboutButtonPane::OnAbout()
{
    about_->exec();
}

CDescriptionPane::CDescriptionPane(QWidget* parent) : Pane(parent, "CDescriptionPane")
{
    description_ = new TextField(this, "id1016", TextField::Bar::AsNeeded);
    setWhite(description_);
}

// Call it once, after the pane has its size, because each call creates an About pane. With a size
// of 300 by 44 the text takes x 2 to 242 and the About pane starts at 246, 40 pixels square.
void CDescriptionPane::ArrangeControls()
{
    const int w = width(), h = height();
    description_->setGeometry(2, 2, w - 59, h - 4);
    aboutPane_ = new CAboutButtonPane(this);
    aboutPane_->setGeometry(w - 54, 2, h - 4, h - 4);
    // A child created after its parent was shown stays hidden until it is shown itself.
    aboutPane_->show();
    aboutPane_->CenterButton();
}

void CDescriptionPane::SetText(const QString& text)
{
    description_->setPlainText(text);
}

// ---- Page scroll bar --------------------------------------------------------------------------

CPageScrollPane::CPageScrollPane(QWidget* parent) : Pane(parent, "CPageScrollPane", Edge::None)
{
    bar_ = new PaneScrollBar(Qt::Vertical, this);
    bar_->setObjectName(QStringLiteral("verticalBar"));
    bar_->setRange(0, 0);
    bar_->setEnabled(false);
    // Qt emits actionTriggered after moving the slider position but before changing the value.
    // OnVScroll can therefore compute the step from the old value and replace the position Qt
    // chose.
    connect(bar_, &QAbstractSlider::actionTriggered, this, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: OnVScroll(LineUp); break;
        case QAbstractSlider::SliderSingleStepAdd: OnVScroll(LineDown); break;
        case QAbstractSlider::SliderPageStepSub: OnVScroll(PageUp); break;
        case QAbstractSlider::SliderPageStepAdd: OnVScroll(PageDown); break;
        case QAbstractSlider::SliderToMinimum: OnVScroll(Top); break;
        case QAbstractSlider::SliderToMaximum: OnVScroll(Bottom); break;
        case QAbstractSlider::SliderMove: OnVScroll(ThumbTrack, bar_->sliderPosition()); break;
        default: break;
        }
    });
    // Ends the scrolling after a thumb drag and after a click on an arrow or the trough alike, so
    // the flag is not needed.
    bar_->onReleased = [this](bool) { OnVScroll(EndScroll); };
}

// SetRange reads this page size, so the mode has to be set before it.
void CPageScrollPane::SetMode(bool itemGrid)
{
    page_ = itemGrid ? 16 : 12;
}

void CPageScrollPane::SetRange(int lastIndex, int position)
{
    bar_->setGeometry(0, 0, width(), height());
    // `lastIndex` counts from 0, so the bar is enabled only when there are more items than one
    // page holds. With a page of 16, a last index of 15 disables it, while 39 gives the range 0 to
    // 24, whose last page shows items 24 to 39.
    if (lastIndex >= page_) {
        const QSignalBlocker quiet(bar_);
        // The thumb runs from 0 to lastIndex - page + 1.
        bar_->setRange(0, lastIndex - page_ + 1);
        bar_->setPageStep(page_);
        bar_->setSingleStep(4);
        bar_->setValue(position);
        bar_->setEnabled(true);
    } else {
        bar_->setEnabled(false);
    }
}

void CPageScrollPane::OnVScroll(int request, int thumbPosition)
{
    // Every request starts from the bar's own (clamped) position.
    int position = bar_->value();
    switch (request) {
    case LineUp: position -= 4; break;
    case LineDown: position += 4; break;
    case PageUp: position -= 16; break;
    case PageDown: position += 16; break;
    case ThumbPosition:
    case ThumbTrack: position = thumbPosition; break;
    case Top: position = 0; break;
    case Bottom: break;
    case EndScroll:
        // Hands over the position that the earlier requests left in the bar; without a handler the
        // scroll ends with no further effect.
        if (showPage_)
            showPage_(position);
        return;
    default: return;
    }
    // Keeps a step near an end within the range: at 22 of 24, a line down asks for 26 and gets 24.
    position = std::clamp(position, bar_->minimum(), bar_->maximum());
    // Inside an action the slider position is what the bar takes next.
    bar_->setSliderPosition(position);
    // The value is set here too, so that the next request and position() see it at once, without
    // the bar announcing the change.
    const QSignalBlocker quiet(bar_);
    bar_->setValue(position);
}

bool CPageScrollPane::barEnabled() const
{
    return bar_->isEnabled();
}

int CPageScrollPane::position() const
{
    return bar_->value();
}

int CPageScrollPane::maximumPosition() const
{
    return bar_->maximum();
}

// ---- Item tiles -----------------------------------------------------------------------------

CItemTile::CItemTile(QWidget* parent, CViewerApp& app, int number)
    : Pane(parent, "CItemTile"), app_(app), number_(number)
{
    setObjectName(QStringLiteral("tile%1").arg(number));
    caption_ = placed<QLineEdit>(this, "id1014", 1, 102, 106, 18);
    caption_->setReadOnly(true);
    caption_->setFrame(false);
    caption_->setAlignment(Qt::AlignCenter);
    // Mouse and focus events on the caption go to the line edit and not to the tile; the filter
    // lets the tile react to them.
    caption_->installEventFilter(this);
    pictureFont_ = paneFont(18);
    picture_.SetArea(4, 3, 100, 100);
    // The picture holds a pointer to the font member. That member is declared before the picture
    // and so is destroyed after it.
    picture_.m_pTextFont = &pictureFont_;
    picture_.m_textLineHeight = 18;
    menu_ = new QMenu(this);
    menu_->addAction(viewerText(210), this, [this] { runItemCommand(app_, ItemCommand::Print); });
    menu_->addAction(viewerText(211), this, [this] { runItemCommand(app_, ItemCommand::Email); });
    applyColours();
}

void CItemTile::SetCaption(const QString& caption)
{
    caption_->setText(caption);
    // setText leaves the cursor at the end, which would scroll a long caption to its tail;
    // position 0 shows its beginning.
    caption_->setCursorPosition(0);
}

QString CItemTile::caption() const
{
    return caption_->text();
}

void CItemTile::SetHighlighted(bool on)
{
    highlighted_ = on;
    applyColours();
    update();
}

// Starts from the present palettes so that other roles stay as they are. The plain window and text
// colours come from the default palette, since the tile's own may still hold the highlight.
void CItemTile::applyColours()
{
    QPalette own = palette();
    own.setColor(QPalette::Window, highlighted_ ? selectionColour() : QPalette().color(QPalette::Window));
    setPalette(own);
    QPalette text = caption_->palette();
    text.setColor(QPalette::Base, highlighted_ ? selectionColour() : QColor(Qt::white));
    text.setColor(QPalette::Text, highlighted_ ? selectionTextColour() : QPalette().color(QPalette::Text));
    caption_->setPalette(text);
}

void CItemTile::paintContents(QPainter& painter)
{
    // Each tile has its own canvas, so the cached pictures of different tiles do not displace one
    // another.
    canvas_.paint(picture_, painter);
}

void CItemTile::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        app_.SelectTile(number_);
}

// OpenItem takes no tile number; the first press of the double click has already passed this tile
// to SelectTile.
void CItemTile::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        app_.OpenItem();
}

void CItemTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        OnRightButtonUp(event->position().toPoint());
}

void CItemTile::OnRightButtonUp(const QPoint& at)
{
    if (!app_.IsTileOccupied(number_))
        return;
    // The menu commands receive only the application and no tile, so this tile is selected before
    // the menu can be used.
    app_.SelectTile(number_);
    menu_->popup(mapToGlobal(at));
}

bool CItemTile::eventFilter(QObject* watched, QEvent* event)
{
    // The event goes on to the base class, so the caption still takes the focus.
    if (watched == caption_ && event->type() == QEvent::FocusIn)
        app_.SelectTile(number_);
    if (watched == caption_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        // The event's position is relative to the caption. With the caption at 1, 102, a release
        // at 10, 5 becomes 11, 107 in the tile.
        OnRightButtonUp(caption_->mapTo(this, static_cast<QMouseEvent*>(event)->position().toPoint()));
        return true;
    }
    return Pane::eventFilter(watched, event);
}

// ---- Item grid ------------------------------------------------------------------------------

CItemGridPane::CItemGridPane(QWidget* parent, CViewerApp& app)
    : Pane(parent, "CItemGridPane", Edge::Raised, HelpKey::Answered)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            // Tiles are numbered along the rows: column 2 of row 1 is tile 6, placed at 218, 124.
            const int n = c + 4 * r;
            auto* t = new CItemTile(this, app, n);
            t->setGeometry(2 + 108 * c, 2 + 122 * r, 108, 122);
            t->show();
            tiles_[static_cast<std::size_t>(n)] = t;
        }
    scroll_ = new CPageScrollPane(this);
    scroll_->SetMode(true);
    scroll_->setGeometry(454, 26, 20, 440);
    scroll_->show();
    // Comes after setGeometry because SetRange fits the bar to the pane's size; a last index of 0
    // leaves the bar disabled.
    scroll_->SetRange(0, 0);
    // The handler holds the application by reference, so the application must outlive the pane.
    scroll_->SetPageHandler([&app](int position) { app.ShowItemPage(position); });
    firstItem_ = placed<QLabel>(this, "id1064", 435, 3, 54, 20);
    count_ = placed<QLabel>(this, "id1020", 435, 469, 54, 20);
    for (QLabel* l : {firstItem_, count_})
        l->setAlignment(Qt::AlignCenter);
}

// Clears the former tile first, so at most one tile set through here is highlighted. A number
// outside 0 to 15, such as -1, just removes the highlight.
void CItemGridPane::HighlightTile(int tile)
{
    if (highlighted_)
        highlighted_->SetHighlighted(false);
    highlighted_ = nullptr;
    if (tile < 0 || tile >= Tiles)
        return;
    highlighted_ = tiles_[static_cast<std::size_t>(tile)];
    highlighted_->SetHighlighted(true);
}

}  // namespace orv::viewer
