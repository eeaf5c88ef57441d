#pragma once

// The choice strip of the large item pane: the choices of the chosen
// component, 12 at a time in 2 columns of 6 tiles, the chosen choice's
// name under them and a view button that opens the chosen choice's picture.
// The application (CViewerApp::ShowChoicePage, SelectChoice) fills the
// tiles and decides what is highlighted; the strip lays out and forwards.
//
// Invariants:
//  (1) At most one tile shows the selection colour; HighlightChoice(-1)
//      and ClearChoices leave none and disable the view button.
//  (2) A double click on a tile does nothing more than its first click.

#include <array>
#include <functional>

#include <QFont>

#include "viewer/panes/imagepane.h"
#include "viewer/panes/panekit.h"
#include "viewer/panes/qtpanecanvas.h"

class QLabel;
class QToolButton;

namespace orv::viewer {

class CViewerApp;

class CChoiceTile : public Pane {
public:
    CChoiceTile(QWidget* parent, CViewerApp& app, int number);
    int number() const { return number_; }
    CImagePane& picture() { return picture_; }
    void SetHighlighted(bool on);
    bool highlighted() const { return highlighted_; }

protected:
    void paintContents(QPainter& painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CViewerApp& app_;
    int number_;
    QFont pictureFont_;
    CImagePane picture_;
    QtPaneCanvas canvas_;
    bool highlighted_ = false;
};

class CChoiceStripPane : public Pane {
public:
    static constexpr int Tiles = 12;

    CChoiceStripPane(QWidget* parent, CViewerApp& app);
    // -1: no tile highlighted, and the view button disabled.
    void HighlightChoice(int tile);
    // Every tile empty, no name, no highlight, the view button disabled.
    void ClearChoices();
    void SetChoiceName(const QString& name);
    // What the view button does (the large item pane routes it).
    void SetViewHandler(std::function<void()> handler) { onView_ = std::move(handler); }

    CChoiceTile* tile(int n) const { return tiles_[static_cast<std::size_t>(n)]; }
    int highlightedTile() const { return highlighted_ ? highlighted_->number() : -1; }
    QLabel* choiceName() const { return name_; }
    QToolButton* viewButton() const { return view_; }

private:
    QToolButton* view_ = nullptr;
    QLabel* name_ = nullptr;
    CChoiceTile* highlighted_ = nullptr;
    std::array<CChoiceTile*, Tiles> tiles_{};
    std::function<void()> onView_;
};

}  // namespace orv::viewer
