#include "platform/testsupport/readable.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QTabBar>
#include <QWidget>

#include "platform/ui/units.h"

namespace orv::testing {

namespace {

QString sizeText(QSize s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

bool qtInner(const QWidget& w)
{
    return w.objectName().startsWith(QLatin1String("qt_"));
}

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
    QList<const QWidget*> shown;
    for (QObject* child : parent.children()) {
        auto* w = qobject_cast<const QWidget*>(child);
        if (w && !w->isWindow() && w->isVisible() && !qtInner(*w) && !stacked(*w))
            shown << w;
    }
    for (qsizetype i = 0; i < shown.size(); ++i) {
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            const QRect both = shown[i]->geometry().intersected(shown[j]->geometry());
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
    for (QObject* child : w.children()) {
        auto* c = qobject_cast<const QWidget*>(child);
        if (c && !c->isWindow() && c->isVisible())
            walk(*c, problems);
    }
}

}  // namespace

QString widgetPath(const QWidget& widget)
{
    QStringList parts;
    for (const QWidget* w = &widget; w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget())
        parts.prepend(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    return parts.join(QLatin1Char('/'));
}

::testing::AssertionResult readable(QWidget& window)
{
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
