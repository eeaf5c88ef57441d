/*
 * Lays out twelve picture tiles with a caption and a view button below them, and passes clicks on.
 * A left click on a tile goes to CViewerApp::SelectChoice with the tile's number, and the strip
 * changes its highlight only when HighlightChoice or ClearChoices is called. highlighted_ points
 * to the one lit tile or is null.
 */
#include "viewer/panes/choicestrip.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

#include "viewer/app/viewerapp.h"
#include "viewer/panes/viewerbitmaps.h"

namespace orv::viewer {

// ---- Choice tile ------------------------------------------------------------------------------

CChoiceTile::CChoiceTile(QWidget* parent, CViewerApp& app, int number)
    : Pane(parent, "CChoiceTile"), app_(app), number_(number)
{
    setObjectName(QStringLiteral("choice%1").arg(number));
    pictureFont_ = paneFont(20);
    picture_.SetArea(6, 4, 64, 64);
    // The picture keeps a pointer to the font. pictureFont_ is declared before picture_, so it is
    // destroyed after it.
    picture_.m_pTextFont = &pictureFont_;
    picture_.m_textLineHeight = 20;
}

void CChoiceTile::SetHighlighted(bool on)
{
    highlighted_ = on;
    QPalette own = palette();
    own.setColor(QPalette::Window, on ? selectionColour() : QPalette().color(QPalette::Window));
    setPalette(own);
    update();
}

void CChoiceTile::paintContents(QPainter& painter)
{
    canvas_.paint(picture_, painter);
}

void CChoiceTile::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        app_.SelectChoice(number_);
}

// Overridden because QWidget's own handler calls mousePressEvent, which would choose the tile a
// second time.
void CChoiceTile::mouseDoubleClickEvent(QMouseEvent*)
{
    // The first click of the double click has chosen the tile already.
}

// ---- Choice strip ---------------------------------------------------------------------------

CChoiceStripPane::CChoiceStripPane(QWidget* parent, CViewerApp& app) : Pane(parent, "CChoiceStripPane", Edge::None)
{
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 6; ++r) {
            // Numbers run across, then down: tile 5 is column 1 of row 2, at x 76 and y 2 + 144 =
            // 146.
            const int n = c + 2 * r;
            auto* t = new CChoiceTile(this, app, n);
            t->setGeometry(76 * c, 2 + 72 * r, 76, 72);
            t->show();
            tiles_[static_cast<std::size_t>(n)] = t;
        }
    name_ = placed<QLabel>(this, "id1056", 1, 437, 150, 20);
    name_->setAlignment(Qt::AlignCenter);
    name_->setTextFormat(Qt::PlainText);
    view_ = pictureButton(this, "id1077", SharedBitmap::Eye);
    view_->move(68, 462);
    view_->setEnabled(false);
    connect(view_, &QToolButton::clicked, this, [this] {
        if (onView_)
            onView_();
    });
}

void CChoiceStripPane::HighlightChoice(int tile)
{
    if (highlighted_)
        highlighted_->SetHighlighted(false);
    highlighted_ = nullptr;
    // The old highlight is gone by now, so an index out of range leaves no tile lit. A valid index
    // leaves the view button's state as it is.
    if (tile < 0 || tile >= Tiles) {
        view_->setEnabled(false);
        return;
    }
    highlighted_ = tiles_[static_cast<std::size_t>(tile)];
    highlighted_->SetHighlighted(true);
}

void CChoiceStripPane::ClearChoices()
{
    for (CChoiceTile* t : tiles_) {
        t->picture().SetImage(nullptr, nullptr, 1);
        t->update();
    }
    name_->clear();
    HighlightChoice(-1);
}

void CChoiceStripPane::SetChoiceName(const QString& name)
{
    // A caption of up to 27 characters fits the line in a smaller font
    // rather than losing its end.
    constexpr int Normal = 12, Smallest = 8;
    int height = Normal;
    // Sizes 12 down to 9 are measured; if none fits, the loop ends at 8, which is used unmeasured.
    for (; height > Smallest; --height)
        if (QFontMetrics(paneFont(height)).horizontalAdvance(name) <= name_->width() - 4)
            break;
    name_->setFont(paneFont(height));
    name_->setText(name);
}

}  // namespace orv::viewer
