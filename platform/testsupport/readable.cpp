/*
 * Measures a shown window's widgets and words each finding as one line of text, so that a single
 * gtest failure can list them together. There are two passes. readable only looks: walk goes down
 * through the visible children and runs the size, caption and overlap checks on each. reachable
 * also acts: it collects the controls, scrolls each into view, tests where it lands, and restores
 * the scroll bars before it reports. Both hand one QStringList down by reference, and an empty
 * list at the end means success.
 */
#include "platform/testsupport/readable.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QWidget>

#include "platform/ui/units.h"

namespace orv::testing {

namespace {

QString sizeText(QSize s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

// Goes by the name prefix Qt gives its internal children, such as a scroll area's viewport. walk
// and collectControls still go down through these widgets, because a scroll area's contents are
// children of its viewport.
bool qtInner(const QWidget& w)
{
    return w.objectName().startsWith(QLatin1String("qt_"));
}

// A widget that never got the property yields an invalid QVariant, which reads as false, so
// unmarked widgets count as not stacked.
bool stacked(const QWidget& w)
{
    return w.property(ui::StackedProperty).toBool();
}

QString captionOf(const QWidget& w)
{
    if (auto* b = qobject_cast<const QAbstractButton*>(&w))
        return b->text();
    if (auto* l = qobject_cast<const QLabel*>(&w))
        return l->text();
    if (auto* g = qobject_cast<const QGroupBox*>(&w))
        return g->title();
    return {};
}

void checkSize(const QWidget& w, QStringList& problems)
{
    const QSize hint = w.minimumSizeHint();
    const QSize size = w.size();
    // Qt's hint is -1 in a direction where a widget has no minimum, so only positive hints are
    // compared. With a hint of 80x24, a size of 60x24 is narrow but not low.
    const bool narrow = hint.width() > 0 && size.width() < hint.width();
    const bool low = hint.height() > 0 && size.height() < hint.height();
    if (narrow || low) {
        QString why = QStringLiteral("%1: %2 is below its minimum size hint %3")
                          .arg(widgetPath(w), sizeText(size), sizeText(hint));
        const QString caption = captionOf(w);
        if (!caption.isEmpty())
            why += QStringLiteral(" (caption \"%1\" cut)").arg(caption);
        problems << why;
    }
}

void checkCaption(const QWidget& w, QStringList& problems)
{
    // The height of wrapped text depends on the width the layout gave, so the label is asked again
    // at its actual width. Text that needs 48 pixels at width 100 is reported when the label is 32
    // high.
    if (auto* label = qobject_cast<const QLabel*>(&w); label && label->wordWrap() && !label->text().isEmpty()) {
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height())
            problems << QStringLiteral("%1: caption \"%2\" cut: needs %3 pixels of height at width %4, has %5")
                            .arg(widgetPath(w), label->text())
                            .arg(needed)
                            .arg(label->width())
                            .arg(label->height());
    }
    if (auto* tabs = qobject_cast<const QTabBar*>(&w)) {
        // sizeHint is every tab at its full caption; anything narrower
        // elides captions or scrolls them.
        const int needed = tabs->sizeHint().width();
        if (tabs->width() < needed) {
            // Only the total width is measured, so the report quotes all the captions and not the
            // one that is cut.
            QStringList captions;
            for (int i = 0; i < tabs->count(); ++i)
                captions << tabs->tabText(i);
            problems << QStringLiteral("%1: tab captions \"%2\" cut: they need %3 pixels of width, the bar has %4")
                            .arg(widgetPath(w), captions.join(QStringLiteral("\", \"")))
                            .arg(needed)
                            .arg(tabs->width());
        }
    }
}

void checkOverlaps(const QWidget& parent, QStringList& problems)
{
    // Siblings share their parent's coordinates, which makes their geometry() rectangles
    // comparable. A child that is a window of its own has screen coordinates and must stay out.
    QList<const QWidget*> shown;
    for (QObject* child : parent.children()) {
        auto* w = qobject_cast<const QWidget*>(child);
        if (w && !w->isWindow() && w->isVisible() && !qtInner(*w) && !stacked(*w))
            shown << w;
    }
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // Starting at i + 1 reports each pair once and never compares a widget with itself.
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            const QRect both = shown[i]->geometry().intersected(shown[j]->geometry());
            // Widgets that merely touch do not overlap: 10 pixels from x 0 end at 9, and a
            // neighbour starting at 10 gives an empty intersection.
            if (!both.isEmpty())
                problems << QStringLiteral("%1 and %2 overlap in %3 at (%4,%5)")
                                .arg(widgetPath(*shown[i]), widgetPath(*shown[j]), sizeText(both.size()))
                                .arg(both.x())
                                .arg(both.y());
        }
    }
}

void walk(const QWidget& w, QStringList& problems)
{
    checkSize(w, problems);
    checkCaption(w, problems);
    checkOverlaps(w, problems);
    // A hidden child is skipped together with everything below it, so the pages of a stack that
    // are not showing are not measured.
    for (QObject* child : w.children()) {
        auto* c = qobject_cast<const QWidget*>(child);
        if (c && !c->isWindow() && c->isVisible())
            walk(*c, problems);
    }
}

QString rectText(const QRect& r)
{
    return QStringLiteral("%1x%2 at (%3,%4)").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

bool isControl(const QWidget& w)
{
    if (qtInner(w) || w.isWindow())
        return false;
    // The parts of a compound control (a spin box's editor, a combo box's
    // list) belong to it.
    for (const QWidget* p = w.parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        // Lists, tables and text views are scroll areas too, and what lies in them belongs to
        // them. A plain QScrollArea only hosts other controls, so its contents are judged one by
        // one.
        if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p) ||
            (qobject_cast<const QAbstractScrollArea*>(p) && !qobject_cast<const QScrollArea*>(p)))
            return false;
    }
    // Buttons and tab bars count even when they refuse the focus, since they can still be clicked.
    return w.focusPolicy() != Qt::NoFocus || qobject_cast<const QAbstractButton*>(&w) ||
           qobject_cast<const QTabBar*>(&w);
}

// Scrolls every scroll area around `w` (innermost first) to show it.
void bringIntoView(QWidget& w)
{
    // The order matters: an outer area works from the place where the inner one has left `w`. The
    // ancestor test leaves out an area's own scroll bars, which are not part of the widget it
    // scrolls.
    for (QWidget* p = w.parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(p); area && area->widget() && area->widget()->isAncestorOf(&w))
            area->ensureWidgetVisible(&w, 0, 0);
    }
}

// Scrolls first and measures afterwards, so the rectangles describe where the control ends up. It
// moves scroll bars that reachable has to put back.
void checkReach(QWidget& window, QWidget& w, const QRect& screen, QStringList& problems)
{
    bringIntoView(w);
    const QRect inWindow(w.mapTo(&window, QPoint(0, 0)), w.size());
    const QRect global(w.mapToGlobal(QPoint(0, 0)), w.size());
    // A control larger than the view shows at least its centre.
    const bool whole = window.rect().contains(inWindow);
    // The centre decides, because that is where the click would go. A control 900 wide at x 0 in a
    // window 800 wide is not whole, but its centre at 449 still passes.
    const QPoint centre = inWindow.center();
    if (!window.rect().contains(centre)) {
        problems << QStringLiteral("%1: %2 lies outside the window's %3x%4")
                        .arg(widgetPath(w), rectText(inWindow))
                        .arg(window.width())
                        .arg(window.height());
        // With the centre outside the window, the screen and click tests would only repeat the
        // same finding.
        return;
    }
    // A control that fits the window must be on the screen entirely; for a larger one a single
    // pixel at its centre stands in for the rectangle.
    if (!screen.contains(whole ? global : QRect(w.mapToGlobal(w.rect().center()), QSize(1, 1))))
        problems << QStringLiteral("%1: %2 lies outside the screen's %3").arg(widgetPath(w), rectText(global), rectText(screen));
    // A control stacked on purpose may lie under another one.
    if (stacked(w))
        return;
    // childAt gives the innermost visible child at the point, or null. A hit on a part of `w`,
    // such as a spin box's editor, counts as reaching `w`; a hit on a sibling or a parent does
    // not.
    QWidget* hit = window.childAt(centre);
    if (hit != &w && !w.isAncestorOf(hit))
        problems << QStringLiteral("%1: a click at its centre reaches %2").arg(widgetPath(w), hit ? widgetPath(*hit) : QStringLiteral("nothing"));
}

void collectControls(QWidget& w, QList<QWidget*>& controls)
{
    for (QObject* child : w.children()) {
        auto* c = qobject_cast<QWidget*>(child);
        // Qt calls a widget visible even when it is scrolled out of view, so controls further down
        // a scroll area are collected as well.
        if (!c || c->isWindow() || !c->isVisible())
            continue;
        if (isControl(*c))
            controls << c;
        // Goes on below a control too, since a container that takes the focus can hold further
        // controls.
        collectControls(*c, controls);
    }
}

}  // namespace

::testing::AssertionResult reachable(QWidget& window)
{
    if (!window.isVisible())
        return ::testing::AssertionFailure() << widgetPath(window).toStdString() << " is not shown";
    QScreen* screen = window.screen();
    if (!screen)
        return ::testing::AssertionFailure() << widgetPath(window).toStdString() << " is on no screen";
    // The available area leaves out panels and docks where the desktop reports them, and
    // frameGeometry includes the title bar and borders.
    const QRect area = screen->availableGeometry();
    QStringList problems;
    if (!area.contains(window.frameGeometry()))
        problems << QStringLiteral("the window's frame %1 lies outside the screen's %2")
                        .arg(rectText(window.frameGeometry()), rectText(area));
    QList<QWidget*> controls;
    collectControls(window, controls);
    // Has to be noted before the first checkReach, which moves the bars. Nested areas are found as
    // well, and each keeps its own pair of values.
    QList<std::pair<QScrollArea*, QPoint>> scrolled;
    for (QScrollArea* a : window.findChildren<QScrollArea*>())
        scrolled.append({a, QPoint(a->horizontalScrollBar()->value(), a->verticalScrollBar()->value())});
    for (QWidget* w : controls)
        checkReach(window, *w, area, problems);
    for (const auto& [a, at] : scrolled) {
        a->horizontalScrollBar()->setValue(at.x());
        a->verticalScrollBar()->setValue(at.y());
    }
    if (problems.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << widgetPath(window).toStdString() << " is not usable on a "
                                         << area.width() << "x" << area.height() << " screen:\n  "
                                         << problems.join(QStringLiteral("\n  ")).toStdString();
}

void expectReachable(QWidget& window, const char* state)
{
    // `state` is dereferenced, so it must point to a string; an empty one leaves the label out.
    EXPECT_TRUE(reachable(window)) << (*state ? "state: " : "") << state;
}

QString widgetPath(const QWidget& widget)
{
    QStringList parts;
    // Climbs from the widget and prepends each name, ending after the first window. A dialog's
    // path therefore starts at the dialog, not at the window that owns it.
    for (const QWidget* w = &widget; w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget())
        parts.prepend(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    return parts.join(QLatin1Char('/'));
}

::testing::AssertionResult readable(QWidget& window)
{
    // The children of a hidden window are not visible, so walk would pass over them and could
    // report success without having measured them.
    if (!window.isVisible())
        return ::testing::AssertionFailure() << widgetPath(window).toStdString() << " is not shown";
    QStringList problems;
    walk(window, problems);
    if (problems.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << widgetPath(window).toStdString() << " is not readable:\n  "
                                         << problems.join(QStringLiteral("\n  ")).toStdString();
}

void expectReadable(QWidget& window, const char* state)
{
    EXPECT_TRUE(readable(window)) << (*state ? "state: " : "") << state;
}

}  // namespace orv::testing
