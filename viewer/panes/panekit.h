#pragma once

// What every pane of the viewer's windows shares. A pane is a plain child
// widget placed once at its pixels with setGeometry (no layouts) and
// afterwards only shown and hidden. Pixels are device-independent pixels at
// scale factor 1; the dialog font is the default sans font in lines of 12
// pixels, so that a caption fits the designs' 20-pixel buttons and fields.
//
// Pane conventions:
//  (1) A pane with a raised edge draws a raised inner 3-D edge around its
//      whole rectangle after its own painting.
//  (2) Enter and Escape do nothing in a pane: they never reach the main
//      window, which would end the program.
//  (3) F1 in a pane goes to the one shared help handler (setSharedHelp),
//      unless the pane answers it itself (the item grid opens nothing).
//  (4) Controls are named by their member name, else "id" + control id.

#include <functional>
#include <string_view>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

class QPainter;

namespace orv::viewer {

// The viewer's colours and fonts.
QColor selectionColour();       // navy, 0x800000
QColor selectionTextColour();   // yellow, 0x00FFFF
// The default sans font whose lines are at most `pixelHeight` pixels high.
QFont paneFont(int pixelHeight, int weight = 400);

// A raised inner edge around `rect`: light top and left, shadow bottom and
// right.
void drawRaisedEdge(QPainter& painter, const QRect& rect);

// The handler F1 reaches in every pane; the main window installs it.
void setSharedHelp(std::function<void()> handler);
void sharedHelp();

class Pane : public QWidget {
public:
    enum class Edge { None, Raised };
    enum class HelpKey { Shared, Answered };

    Pane(QWidget* parent, const char* name, Edge edge = Edge::Raised, HelpKey help = HelpKey::Shared);

protected:
    // The pane's own painting, between the background and the edge.
    virtual void paintContents(QPainter&) {}
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Edge edge_;
    HelpKey help_;
};

// A child control placed at pane pixels.
template <class W>
W* placed(QWidget* parent, const char* name, int x, int y, int width, int height)
{
    W* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(x, y, width, height);
    return w;
}

// A push button that never becomes a default button of the main window.
QPushButton* paneButton(QWidget* parent, const char* name, int x, int y, int width, int height,
                        const QString& text = {});

// A push button whose caption is drawn a size smaller than the pane font,
// inside a thin bevel: for the designs' buttons that are exactly as wide as
// their caption ("<<" in 20 pixels, "Return to selection" in 100).
QPushButton* narrowButton(QWidget* parent, const char* name, int x, int y, int width, int height,
                          const QString& text);

// A read-only multi-line text field of a fixed design size. Its smallest
// readable size is one line (with the vertical bar when it has one), not the
// two scroll bars' worth a scroll area asks for by default.
class TextField : public QPlainTextEdit {
public:
    enum class Bar { None, AsNeeded };
    TextField(QWidget* parent, const char* name, Bar bar = Bar::None);
    QSize minimumSizeHint() const override;
};

// The text of a viewer string number as a QString.
QString viewerText(int id);

// A UTF-8 text as a text field shows it: its CR LF line ends become "\n"
// (a lone CR or LF stays as it is).
QString paneText(std::string_view text);

// Texts and lists that stand on white: the control's Base colour becomes
// white, with BaseAndWindow its Window colour too.
enum class WhiteRoles { Base, BaseAndWindow };
void setWhite(QWidget* control, WhiteRoles roles = WhiteRoles::Base);

}  // namespace orv::viewer
