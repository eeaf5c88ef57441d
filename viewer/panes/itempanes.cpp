/*
 * Builds the two item pages and the components pane, and turns what the user does there into
 * application calls. Button clicks, menu choices and a left double click on the picture each
 * become an ItemCommand, which command() hands to the observer, if one is set, and then to
 * runItemCommand, where it is matched to a CViewerApp operation. Choosing a component or turning a
 * choice page calls the application directly, so the observer hears nothing of those two. Both
 * pages get their picture, title and buttons from ItemPageBase, placed by the Layout each passes
 * in.
 */
#include "viewer/panes/itempanes.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include "viewer/app/viewerapp.h"
#include "viewer/panes/rightpanes.h"
#include "viewer/panes/viewerbitmaps.h"

namespace orv::viewer {

namespace {

// Shared by the return button, the title box and the XL Image button, which stand side by side on
// one y.
constexpr int ButtonHeight = 20;

}  // namespace

// There is no default case: an enumerator added without a case of its own would pass through here
// and do nothing.
void runItemCommand(CViewerApp& app, ItemCommand command)
{
    switch (command) {
    case ItemCommand::ReturnToSelection: app.ReturnToSelection(); break;
    case ItemCommand::Documents: app.ShowItemDocuments(); break;
    case ItemCommand::Sounds: app.PlayItemSounds(); break;
    case ItemCommand::ExtraLarge: app.ShowExtraLargeImage(); break;
    case ItemCommand::Print: app.PrintItemSheet(); break;
    case ItemCommand::Email: app.SendItemEmail(); break;
    case ItemCommand::ViewChoice: app.ShowTileFullImage(); break;
    }
}

// ---- What both item pages share -----------------------------------------------------------

ItemPageBase::ItemPageBase(QWidget* parent, const char* name, Edge edge, CViewerApp& app, const Layout& layout)
    : Pane(parent, name, edge), app_(app)
{
    // The layout is read only during construction. Both pages pass a temporary, so no reference to
    // it may be kept.
    const int y = layout.buttonsY;
    return_ = narrowButton(this, "id1031", layout.returnX, y, 100, ButtonHeight, viewerText(112));
    title_ = placed<QLineEdit>(this, "id1014", layout.titleX, y, layout.titleWidth, ButtonHeight);
    title_->setReadOnly(true);
    title_->setAlignment(Qt::AlignCenter);
    // A line edit has a context menu of its own, even when read-only. It is turned off because the
    // right button opens the page's menu here.
    title_->setContextMenuPolicy(Qt::NoContextMenu);
    sounds_ = pictureButton(this, "id1072", SharedBitmap::Loudspeaker);
    sounds_->move(layout.soundsX, y);
    extraLarge_ = paneButton(this, "id1063", layout.extraLargeX, y, 60, ButtonHeight, viewerText(105));
    documents_ = pictureButton(this, "id1062", SharedBitmap::Page);
    documents_->move(layout.documentsX, y);
    for (QWidget* w : std::initializer_list<QWidget*>{return_, title_, sounds_, extraLarge_, documents_})
        w->installEventFilter(this);
    // The return button is not in this list, and EnableButton has no case for it: its state does
    // not depend on the item shown.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{sounds_, extraLarge_, documents_})
        b->setEnabled(false);
    connect(return_, &QPushButton::clicked, this, [this] { command(ItemCommand::ReturnToSelection); });
    connect(documents_, &QToolButton::clicked, this, [this] { command(ItemCommand::Documents); });
    connect(extraLarge_, &QPushButton::clicked, this, [this] { command(ItemCommand::ExtraLarge); });
    connect(sounds_, &QToolButton::clicked, this, [this] { command(ItemCommand::Sounds); });

    pictureFont_ = paneFont(layout.fontHeight);
    const QRect& area = layout.picture;
    // The area is in page coordinates and given as a size, not as right and bottom edges. On the
    // item page {2, 2, 482, 462} ends at y = 464, two pixels above the buttons at 466.
    picture_.SetArea(area.x(), area.y(), area.width(), area.height());
    // The picture keeps a pointer, not a copy, so the font must live as long as the picture. As
    // pictureFont_ is declared before picture_, it is destroyed after it.
    picture_.m_pTextFont = &pictureFont_;
    picture_.m_textLineHeight = layout.fontHeight;

    menu_ = new QMenu(this);
    menu_->addAction(viewerText(210), this, [this] { command(ItemCommand::Print); });
    menu_->addAction(viewerText(211), this, [this] { command(ItemCommand::Email); });
}

void ItemPageBase::SetTitle(const QString& title)
{
    title_->setText(title);
    // setText leaves the cursor at the end, and a title wider than the box would then show its
    // tail. Moving the cursor to 0 brings the beginning into view.
    title_->setCursorPosition(0);
}

QString ItemPageBase::title() const
{
    return title_->text();
}

void ItemPageBase::EnableButton(Button button, bool enabled)
{
    switch (button) {
    case Button::ItemDocuments: documents_->setEnabled(enabled); break;
    case Button::ItemSounds: sounds_->setEnabled(enabled); break;
    case Button::ExtraLarge: extraLarge_->setEnabled(enabled); break;
    default: break;
    }
}

void ItemPageBase::command(ItemCommand which)
{
    // Calling an empty std::function throws, so the observer is tested first.
    if (observer_)
        observer_(which);
    runItemCommand(app_, which);
}

void ItemPageBase::OnRightButtonUp(const QPoint& at)
{
    // The point is in page coordinates while popup wants screen coordinates. popup returns at
    // once; the chosen action runs later through command().
    menu_->popup(mapToGlobal(at));
}

void ItemPageBase::OnDoubleClick(const QPoint& at)
{
    // The mouse point needs no conversion, because the picture's area was set in the same page
    // coordinates. With no picture HitTest is false, so an empty page ignores the double click.
    if (picture_.HitTest(at.x(), at.y()))
        command(ItemCommand::ExtraLarge);
}

void ItemPageBase::paintContents(QPainter& painter)
{
    canvas_.paint(picture_, painter);
}

void ItemPageBase::mouseReleaseEvent(QMouseEvent* event)
{
    // Handles releases on the bare page, picture included; those on the buttons and the title
    // arrive through eventFilter.
    if (event->button() == Qt::RightButton)
        OnRightButtonUp(event->position().toPoint());
}

void ItemPageBase::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnDoubleClick(event->position().toPoint());
}

bool ItemPageBase::eventFilter(QObject* watched, QEvent* event)
{
    // The buttons and the title keep the right button for the page's menu,
    // enabled or not.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* control = qobject_cast<QWidget*>(watched);
        // Only direct children of the page qualify. Other buttons and other events go on to
        // Pane::eventFilter, so left clicks still work the controls.
        if (control && control->parentWidget() == this && mouse->button() == Qt::RightButton) {
            // The event carries the control's own coordinates, and OnRightButtonUp expects the
            // page's. A release at (5, 5) in the title box at (178, 466) becomes (183, 471).
            OnRightButtonUp(control->mapTo(this, mouse->position().toPoint()));
            // Returning true ends the event here, so the control itself never handles this
            // release.
            return true;
        }
    }
    return Pane::eventFilter(watched, event);
}

// ---- Item page ----------------------------------------------------------------------------

CItemPagePane::CItemPagePane(QWidget* parent, CViewerApp& app)
    : ItemPageBase(parent, "CItemPagePane", Edge::None, app,
                   {.picture = {2, 2, 482, 462},
                    .fontHeight = 40,
                    .buttonsY = 466,
                    .returnX = 75,
                    .titleX = 178,
                    .titleWidth = 136,
                    .soundsX = 317,
                    .extraLargeX = 337,
                    .documentsX = 397})
{
}

// ---- Components pane ----------------------------------------------------------------------

CComponentsPane::CComponentsPane(QWidget* parent, CViewerApp& app)
    : Pane(parent, "CComponentsPane", Edge::None), app_(app)
{
    const auto sunken = [](QFrame* f) { f->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken); };
    materialList_ = placed<CLinkedListBox>(this, "id1055", 0, 0, 10, 10);
    materialList_->hide();
    materialCaption_ = placed<QLabel>(this, "id1053", 0, 0, 10, 10);
    materialCaption_->hide();
    componentCaption_ = placed<QLabel>(this, "id1052", 2, 2, 132, 20);
    componentCaption_->setAlignment(Qt::AlignCenter);
    componentCaption_->setText(viewerText(139));
    sunken(componentCaption_);
    componentList_ = placed<CLinkedListBox>(this, "id1054", 2, 24, 132, 119);
    componentList_->setSelectionMode(QAbstractItemView::SingleSelection);
    componentList_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    componentList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sunken(componentList_);
    // The user's choice, not the focus: focus sets a current row without
    // selecting it.
    connect(componentList_, &QListWidget::itemSelectionChanged, this, [this] {
        // A change that leaves nothing selected finds an empty list and asks nothing of the
        // application. Otherwise the application gets the row, counted from 0, so the rows must
        // stay in the order FillList added them; sorting this list would select the wrong
        // component.
        const QList<QListWidgetItem*> chosen = componentList_->selectedItems();
        if (chosen.size() == 1)
            app_.SelectComponent(componentList_->row(chosen.front()));
    });
}

// Appends to what is already listed. ClearLists has to run before the next item's names, or the
// rows no longer match that item's components.
void CComponentsPane::FillList(const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        componentList_->addItem(QString::fromStdString(name));
}

void CComponentsPane::ClearLists()
{
    materialList_->clear();
    componentList_->clear();
}

// ---- Large item pane ----------------------------------------------------------------------

CLargeItemPane::CLargeItemPane(QWidget* parent, CViewerApp& app)
    : ItemPageBase(parent, "CLargeItemPane", Edge::Raised, app,
                   {.picture = {5, 8, 273, 273},
                    .fontHeight = 50,
                    .buttonsY = 466,
                    .returnX = 2,
                    .titleX = 103,
                    .titleWidth = 91,
                    .soundsX = 195,
                    .extraLargeX = 215,
                    .documentsX = 275})
{
    components_ = new CComponentsPane(this, app);
    components_->setGeometry(72, 288, 140, 149);
    components_->show();
    // The strip covers x from 295 up to 451 and the page bar starts at 452 with the same top and
    // height, so a change to the strip's width must move the bar too.
    choiceStrip_ = new CChoiceStripPane(this, app);
    choiceStrip_->setGeometry(295, 2, 156, 488);
    choiceStrip_->show();
    // The strip's view button goes through command() like the page's own buttons, so the observer
    // sees it as ViewChoice.
    choiceStrip_->SetViewHandler([this] { command(ItemCommand::ViewChoice); });
    scroll_ = new CPageScrollPane(this);
    scroll_->SetMode(false);
    scroll_->setGeometry(452, 2, 20, 488);
    scroll_->show();
    scroll_->SetRange(0, 0);
    // The base class keeps its app_ private, so the lambda captures the parameter. As that is
    // itself a reference, the lambda refers to the application and stays valid after the
    // constructor returns, as long as the application lives.
    scroll_->SetPageHandler([&app](int position) { app.ShowChoicePage(position); });
}

void CLargeItemPane::ClearComponentLists()
{
    components_->ClearLists();
    choiceStrip_->ClearChoices();
    // A bar left enabled by the last item's choices would page nothing.
    scroll_->SetRange(0, 0);
}

void CLargeItemPane::EnableButton(Button button, bool enabled)
{
    // ChoiceView is the one button the base does not know; its switch would ignore it. Everything
    // else is passed on.
    if (button == Button::ChoiceView)
        choiceStrip_->viewButton()->setEnabled(enabled);
    else
        ItemPageBase::EnableButton(button, enabled);
}

}  // namespace orv::viewer
