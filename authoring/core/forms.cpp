#include "authoring/core/forms.h"

#include <stdexcept>

namespace orv::core {

namespace {

struct MainWindowSlot {
    MainWindowFactory factory;
    MainWindowLink* link = nullptr;
    QPointer<QWidget> widget;  // tells whether the window still exists
};

MainWindowSlot& slot()
{
    static MainWindowSlot s;
    return s;
}

}  // namespace

void setMainWindowFactory(MainWindowFactory factory)
{
    slot().factory = std::move(factory);
}

MainWindowLink* LoadedMainWindow()
{
    MainWindowSlot& s = slot();
    if (s.link && s.widget)
        return s.link;
    s.link = nullptr;
    return nullptr;
}

MainWindowLink& MainWindow()
{
    if (MainWindowLink* loaded = LoadedMainWindow())
        return *loaded;
    MainWindowSlot& s = slot();
    if (!s.factory)
        throw std::logic_error("the main window is not available in this program");
    // Registered before its load routine runs, so that what the load shows
    // (the first catalogue settings) can reach the window.
    s.link = s.factory();
    s.widget = &s.link->window();
    s.link->Form_Load();
    return *s.link;
}

void UnloadMainWindow()
{
    MainWindowSlot& s = slot();
    if (s.widget)
        delete s.widget.data();
    s.link = nullptr;
    s.widget = nullptr;
}

void HideLoadedMainWindow()
{
    if (MainWindowLink* main = LoadedMainWindow())
        main->window().hide();
}

void ShowLoadedMainWindow()
{
    if (MainWindowLink* main = LoadedMainWindow())
        main->ShowWindow();
}

void CancelMainWindowChecks()
{
    if (MainWindowLink* main = LoadedMainWindow())
        main->DoCancelChecks();
}

}  // namespace orv::core
