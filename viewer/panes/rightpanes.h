#pragma once

// The panes of the viewer's right column: the description strip with the
// About button and the item grid of 16 tiles with its page scroll bar. The
// item page, movie and large item panes are in itempanes.h and moviepane.h.

#include <array>
#include <functional>
#include <memory>

#include <QString>

#include "viewer/panes/imagepane.h"
#include "viewer/panes/itempanes.h"
#include "viewer/panes/panekit.h"
#include "viewer/panes/qtpanecanvas.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace orv::viewer {

class CViewerApp;
class CAboutDlg;
class PaneScrollBar;

class CAboutButtonPane : public Pane {
public:
    explicit CAboutButtonPane(QWidget* parent);
    ~CAboutButtonPane() override;
    void CenterButton();
    // Runs the About box modally.
    void OnAbout();
    QToolButton* button() const { return button_; }

private:
    QToolButton* button_ = nullptr;
    CAboutDlg* about_ = nullptr;
};

class CDescriptionPane : public Pane {
public:
    explicit CDescriptionPane(QWidget* parent);
    void ArrangeControls();
    void SetText(const QString& text);
    CAboutButtonPane* aboutPane() const { return aboutPane_; }

private:
    QPlainTextEdit* description_ = nullptr;
    CAboutButtonPane* aboutPane_ = nullptr;
};

// A scroll bar that pages a list by first-item position: 16 items a page on
// the item grid, 12 on the choice strip; a line is 4 items, a page request
// 16. The list is redrawn only at the end of a scroll.
class CPageScrollPane : public Pane {
public:
    // Scroll requests, numbered as the classic scroll messages number them.
    enum Request { LineUp = 0, LineDown = 1, PageUp = 2, PageDown = 3, ThumbPosition = 4, ThumbTrack = 5,
                   Top = 6, Bottom = 7, EndScroll = 8 };

    explicit CPageScrollPane(QWidget* parent);
    // Item grid (true) or choice strip; before the bar is used.
    void SetMode(bool itemGrid);
    void SetRange(int lastIndex, int position);
    void OnVScroll(int request, int thumbPosition = 0);
    // The page operation of the mode, called with the new first position.
    void SetPageHandler(std::function<void(int)> handler) { showPage_ = std::move(handler); }

    bool barEnabled() const;
    int position() const;
    int maximumPosition() const;

private:
    int page_ = 16;
    PaneScrollBar* bar_ = nullptr;
    std::function<void(int)> showPage_;
};

class CItemTile : public Pane {
public:
    CItemTile(QWidget* parent, CViewerApp& app, int number);
    int number() const { return number_; }
    CImagePane& picture() { return picture_; }
    void SetCaption(const QString& caption);
    QString caption() const;
    void SetHighlighted(bool on);
    bool highlighted() const { return highlighted_; }
    // The right button released at a point of the tile: the Print/Email
    // menu on an occupied tile.
    void OnRightButtonUp(const QPoint& at);
    QMenu* menu() const { return menu_; }

protected:
    void paintContents(QPainter& painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyColours();
    CViewerApp& app_;
    int number_;
    QLineEdit* caption_ = nullptr;
    QFont pictureFont_;
    CImagePane picture_;
    QtPaneCanvas canvas_;
    QMenu* menu_ = nullptr;
    bool highlighted_ = false;
};

class CItemGridPane : public Pane {
public:
    static constexpr int Tiles = 16;
    CItemGridPane(QWidget* parent, CViewerApp& app);
    void HighlightTile(int tile);
    CItemTile* tile(int n) const { return tiles_[static_cast<std::size_t>(n)]; }
    CPageScrollPane* scrollPane() const { return scroll_; }
    QLabel* firstItemText() const { return firstItem_; }
    QLabel* countText() const { return count_; }

private:
    QLabel* firstItem_ = nullptr;
    QLabel* count_ = nullptr;
    CItemTile* highlighted_ = nullptr;
    CPageScrollPane* scroll_ = nullptr;
    std::array<CItemTile*, Tiles> tiles_{};
};

}  // namespace orv::viewer
