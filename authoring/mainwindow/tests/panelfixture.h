#pragma once

#include "authoring/mainwindow/tests/windowfixture.h"

namespace orv::mainwindow::testing {

// The main window's fixture with the catalogue's published search database
// current (state 2), so the panels' effect on it shows.
class PanelTest : public WindowTest {
protected:
    void SetUp() override;
};

}  // namespace orv::mainwindow::testing
