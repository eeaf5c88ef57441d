#pragma once

#include <initializer_list>

#include <QTabBar>

namespace orv::mainwindow {

// A tab strip whose tabs are counted from 1. It raises clicked() once for
// every pick: when the author clicks a tab (also the one already selected)
// and when code selects a tab with selectTab (also the one already
// selected), so code that selects a tab runs the same handler as the
// author's click.
class TabStrip : public QTabBar {
    Q_OBJECT
public:
    TabStrip(std::initializer_list<const char*> captions, QWidget* parent = nullptr);

    // The selected tab, from 1.
    int selectedTab() const { return currentIndex() + 1; }
    // Selects a tab (from 1) and raises clicked(). A number outside the
    // tabs changes nothing.
    void selectTab(int tab);

signals:
    void clicked();
};

}  // namespace orv::mainwindow
