/*
 * Supplies the parts the panes are built from: a base widget with its edge and key handling,
 * fonts, makers for buttons and text fields, and text conversions. Painting runs the pane's own
 * contents first and the edge last, with the same painter. The help handler is a single value
 * shared by the panes, so installing another replaces it for them all.
 */
#include "viewer/panes/panekit.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>

#include "viewer/model/strings.h"

namespace orv::viewer {

namespace {

std::function<void()>& helpHandler()
{
    // Created on first use, so it can be set or called at any time without depending on the order
    // of static initialisation.
    static std::function<void()> handler;
    return handler;
}

}  // namespace

QColor selectionColour()
{
    return QColor(0, 0, 128);
}

QColor selectionTextColour()
{
    return QColor(255, 255, 0);
}

QFont paneFont(int pixelHeight, int weight)
{
    // The height is the character cell's, as the classic font request
    // gives it: the largest size whose line fits in it.
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(static_cast<QFont::Weight>(weight));
    // Tries sizes downwards until a line fits. For a height of 12, if size 12 gives lines of 14
    // and size 10 gives lines of 12, the result is 10. Size 2 is the last one tried, and it is
    // kept even if its line is still too high.
    for (int size = pixelHeight; size > 1; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).height() <= pixelHeight)
            break;
    }
    return font;
}

void drawRaisedEdge(QPainter& painter, const QRect& rect)
{
    if (rect.width() < 2 || rect.height() < 2)
        return;
    const QPalette& pal = QPalette();
    const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    painter.save();
    painter.setPen(pal.color(QPalette::Light));
    // The light lines stop one pixel short, leaving the top right and bottom left corners to the
    // dark lines drawn afterwards.
    painter.drawLine(l, t, r - 1, t);
    painter.drawLine(l, t, l, b - 1);
    painter.setPen(pal.color(QPalette::Dark));
    painter.drawLine(l, b, r, b);
    painter.drawLine(r, t, r, b);
    painter.restore();
}

void setSharedHelp(std::function<void()> handler)
{
    helpHandler() = std::move(handler);
}

void sharedHelp()
{
    // Without an installed handler F1 does nothing.
    if (helpHandler())
        helpHandler()();
}

Pane::Pane(QWidget* parent, const char* name, Edge edge, HelpKey help) : QWidget(parent), edge_(edge), help_(help)
{
    setObjectName(QString::fromLatin1(name));
    setAutoFillBackground(true);
}

void Pane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintContents(painter);
    if (edge_ == Edge::Raised)
        drawRaisedEdge(painter, rect());
}

void Pane::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    case Qt::Key_F1:
        if (help_ == HelpKey::Shared)
            sharedHelp();
        // Accepted even when the shared help isn't called, so F1 doesn't travel on to the parent
        // widget.
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

QPushButton* paneButton(QWidget* parent, const char* name, int x, int y, int width, int height, const QString& text)
{
    auto* button = placed<QPushButton>(parent, name, x, y, width, height);
    button->setText(text);
    button->setAutoDefault(false);
    return button;
}

namespace {

class NarrowButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    QSize minimumSizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 3, metrics.height() + 2};
    }
    // The preferred size is never below the style's usual button minimum; only the minimum itself
    // is cut down to the caption plus 3 by 2 pixels.
    QSize sizeHint() const override { return minimumSizeHint().expandedTo(QPushButton::minimumSizeHint()); }
};

}  // namespace

QPushButton* narrowButton(QWidget* parent, const char* name, int x, int y, int width, int height, const QString& text)
{
    auto* button = placed<NarrowButton>(parent, name, x, y, width, height);
    button->setFont(paneFont(11));
    button->setText(text);
    button->setAutoDefault(false);
    return button;
}

TextField::TextField(QWidget* parent, const char* name, Bar bar) : QPlainTextEdit(parent)
{
    setObjectName(QString::fromLatin1(name));
    setReadOnly(true);
    // The narrow margins of a classic edit field.
    document()->setDocumentMargin(2);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(bar == Bar::None ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

QSize TextField::minimumSizeHint() const
{
    const int frame = 2 * frameWidth();
    const int margins = 2 * static_cast<int>(document()->documentMargin());
    // Goes by the policy, not by whether the bar is showing, so the hint doesn't change as the
    // text grows.
    const int bar = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : verticalScrollBar()->sizeHint().width();
    return {frame + margins + bar + fontMetrics().averageCharWidth(), frame + margins + fontMetrics().height()};
}

QString viewerText(int id)
{
    const std::string_view text = LoadViewerString(id);
    // The size is passed along because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString paneText(std::string_view text)
{
    QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

void setWhite(QWidget* control, WhiteRoles roles)
{
    // Works on a copy of the control's palette, so its other colours are kept.
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, Qt::white);
    if (roles == WhiteRoles::BaseAndWindow)
        palette.setColor(QPalette::Window, Qt::white);
    control->setPalette(palette);
}

}  // namespace orv::viewer
