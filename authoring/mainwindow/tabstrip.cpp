#include "authoring/mainwindow/tabstrip.h"

namespace orv::mainwindow {

TabStrip::TabStrip(std::initializer_list<const char*> captions, QWidget* parent) : QTabBar(parent)
{
    setDrawBase(false);
    setExpanding(false);
    for (const char* caption : captions)
        addTab(QString::fromUtf8(caption));
    // Connected once the tabs are there: adding the first tab selects it,
    // which is nobody's pick.
    connect(this, &QTabBar::currentChanged, this, [this](int) { emit clicked(); });
    connect(this, &QTabBar::tabBarClicked, this, [this](int index) {
        // A click on another tab is raised by the change that follows it.
        if (index >= 0 && index == currentIndex())
            emit clicked();
    });
}

void TabStrip::selectTab(int tab)
{
    if (tab < 1 || tab > count())
        return;
    if (tab - 1 == currentIndex())
        emit clicked();
    else
        setCurrentIndex(tab - 1);
}

}  // namespace orv::mainwindow
