#pragma once

// The item pages of the right column: the item page pane (one large
// picture, for items of kinds 3 and 2000 and samples) and the large item
// pane (kinds 1 and 2) with its components pane, choice strip and choice
// page bar. The pages only route: their buttons, the Print/Email menu and
// a double click on the picture lead to CViewerApp operations, which fill
// the pages back through ViewerPanes.
//
// Invariants:
//  (1) A right button released anywhere on a page (picture, margins,
//      buttons' row, the buttons themselves) opens the Print/Email menu.
//  (2) A left double click asks for the extra-large image only on the shown
//      picture (CImagePane::HitTest), whatever the state of the XL Image
//      button; anywhere else it does nothing.
//  (3) A page never enables its item buttons itself: the application does,
//      for every copy of a button at once (EnableButton).

#include <functional>

#include <QFont>
#include <QRect>
#include <QString>

#include "viewer/app/viewerpanes.h"
#include "viewer/panes/choicestrip.h"
#include "viewer/panes/imagepane.h"
#include "viewer/panes/linkedlistbox.h"
#include "viewer/panes/panekit.h"
#include "viewer/panes/qtpanecanvas.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace orv::viewer {

class CViewerApp;
class CPageScrollPane;

// What the item pages' buttons, menu and picture (and the choice strip's
// view button and the tiles' Print/Email menu) ask of the application.
enum class ItemCommand { ReturnToSelection, Documents, Sounds, ExtraLarge, Print, Email, ViewChoice };

// The application operation of a command.
void runItemCommand(CViewerApp& app, ItemCommand command);

// Told of each command before it runs (tests watch the routing through it).
using ItemCommandObserver = std::function<void(ItemCommand)>;

// What the two item pages share: the picture with its font, the title box,
// the return, sounds, XL Image and documents buttons, the menu.
class ItemPageBase : public Pane {
public:
    // Pixels of the page's own controls.
    struct Layout {
        QRect picture;
        int fontHeight;
        int buttonsY;
        int returnX, titleX, titleWidth, soundsX, extraLargeX, documentsX;
    };

    CImagePane& picture() { return picture_; }
    void SetTitle(const QString& title);
    QString title() const;
    // This page's copy of an item button (documents, sounds, XL Image);
    // any other button is not the page's and is left alone.
    virtual void EnableButton(Button button, bool enabled);
    void SetCommandObserver(ItemCommandObserver observer) { observer_ = std::move(observer); }

    // The right button released at a point of the page.
    void OnRightButtonUp(const QPoint& at);
    // A left double click at a point of the page.
    void OnDoubleClick(const QPoint& at);
    QMenu* menu() const { return menu_; }

protected:
    ItemPageBase(QWidget* parent, const char* name, Edge edge, CViewerApp& app, const Layout& layout);
    void command(ItemCommand which);
    const ItemCommandObserver& observer() const { return observer_; }

    void paintContents(QPainter& painter) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CViewerApp& app_;
    QLineEdit* title_ = nullptr;
    QToolButton* sounds_ = nullptr;
    QToolButton* documents_ = nullptr;
    QPushButton* extraLarge_ = nullptr;
    QPushButton* return_ = nullptr;
    QFont pictureFont_;
    CImagePane picture_;
    QtPaneCanvas canvas_;
    QMenu* menu_ = nullptr;
    ItemCommandObserver observer_;
};

// The page of one item: a picture of 482 x 462 over a row of buttons.
class CItemPagePane : public ItemPageBase {
public:
    CItemPagePane(QWidget* parent, CViewerApp& app);
};

// The item's components under "Object Components"; choosing one shows its
// choices in the choice strip. The material list beside it stays hidden and
// empty.
class CComponentsPane : public Pane {
public:
    CComponentsPane(QWidget* parent, CViewerApp& app);
    void FillList(const std::vector<std::string>& names);
    // Empties both lists.
    void ClearLists();
    CLinkedListBox* componentList() const { return componentList_; }

private:
    CViewerApp& app_;
    CLinkedListBox* materialList_ = nullptr;
    CLinkedListBox* componentList_ = nullptr;
    QLabel* materialCaption_ = nullptr;
    QLabel* componentCaption_ = nullptr;
};

// The page of an item with components: a picture of 273 x 273, the
// components, and the choice strip with its page bar (12 choices a page).
class CLargeItemPane : public ItemPageBase {
public:
    CLargeItemPane(QWidget* parent, CViewerApp& app);
    // Empties the components pane's lists and the choice strip before the
    // next item's components are listed; the page bar has nothing to page.
    void ClearComponentLists();
    void EnableButton(Button button, bool enabled) override;

    CComponentsPane* components() const { return components_; }
    CChoiceStripPane* choiceStrip() const { return choiceStrip_; }
    CPageScrollPane* scrollPane() const { return scroll_; }

private:
    CComponentsPane* components_ = nullptr;
    CChoiceStripPane* choiceStrip_ = nullptr;
    CPageScrollPane* scroll_ = nullptr;
};

}  // namespace orv::viewer
