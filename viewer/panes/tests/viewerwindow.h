#pragma once

// The viewer's main window over a catalogue written into a temporary
// folder, with a scripted prompter for its message boxes and help.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include "platform/testsupport/eventwait.h"
#include "platform/testsupport/readable.h"
#include "platform/ui/scripted_prompter.h"
#include "viewer/app/viewerapp.h"
#include "viewer/model/tests/cataloguefixture.h"
#include "viewer/panes/viewerdlg.h"

namespace orv::viewer::testing {

class ViewerWindow : public ::testing::Test {
protected:
    CViewerDlg& open()
    {
        app = std::make_unique<CViewerApp>(cat.root());
        app->StartUp();
        window = std::make_unique<CViewerDlg>(*app);
        window->OnInitDialog();
        window->show();
        window->repaint();  // the first paint
        QApplication::processEvents();
        return *window;
    }
    void TearDown() override
    {
        if (window)
            for (int k = 0; k < CCategoryPane::Levels; ++k)
                category().levelCombo(k)->hidePopup();
    }

    CCategoryPane& category() const { return *window->leftPane()->m_category; }
    CViewModePane& viewMode() const { return *window->leftPane()->m_viewMode; }
    CItemGridPane& grid() const { return *window->rightPane()->m_itemGrid; }

    // The user picks entry `index` of level box `level`.
    void choose(int level, int index)
    {
        QComboBox* box = category().levelCombo(level);
        box->hidePopup();
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    static void key(QWidget* w, int k)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }
    // The user clicks item tile `n`.
    void clickTile(int n) const
    {
        const QPointF at(40, 40);
        QMouseEvent press(QEvent::MouseButtonPress, at, grid().tile(n)->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid().tile(n), &press);
    }
    std::vector<std::string> visibleLevels() const
    {
        std::vector<std::string> out;
        for (int k = 0; k < CCategoryPane::Levels; ++k)
            if (category().levelCombo(k)->isVisibleTo(&category()))
                out.push_back(std::to_string(k));
        return out;
    }
    int occupiedTiles() const
    {
        int n = 0;
        for (int t = 0; t < CItemGridPane::Tiles; ++t)
            n += grid().tile(t)->caption().isEmpty() ? 0 : 1;
        return n;
    }
    void jpeg(const std::string& relative, int width = 8, int height = 6) const { cat.jpeg(relative, width, height); }
    // A picture of the window to look at, saved as ovview-<name>.png in
    // the folder that ORV_SHOTS names (none where it names none), so that
    // runs beside each other keep their own.
    void shot(const char* name) const
    {
        const char* folder = std::getenv("ORV_SHOTS");
        if (!folder || !*folder)
            return;
        window->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/ovview-%1.png").arg(QLatin1String(name)));
    }

    CatalogueDir cat;
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter usePrompter{prompter};
    std::unique_ptr<CViewerApp> app;
    std::unique_ptr<CViewerDlg> window;
};

using orv::testing::waitFor;

}  // namespace orv::viewer::testing
