#pragma once

// The Utilities window over a fresh catalogue database (C:\Cat\cat.mdb),
// titled "Kitchen World", with the keyword type tables filled; and the event
// helpers of the folder's window tests.

#include <string>
#include <vector>

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTabBar>

#include "authoring/core/forms.h"
#include "authoring/keywords/keywordlists.h"
#include "authoring/keywords/tests/catalogue.h"
#include "authoring/settings/frmutilities.h"

namespace orv::utilities::testing {

using Texts = std::vector<std::string>;

// Runs the queued events (activations, deferred calls) a few times over.
inline void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// The box loses the focus as when the author tabs away.
inline void leave(QLineEdit& box)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&box, &out);
}

class UtilitiesTest : public orv::testing::CatalogueDbTest {
protected:
    UtilitiesTest()
    {
        orv::testing::fillWordTypeTables();
        core::appState().CurrentCatalogue.CatName = "Kitchen World";
        keywords::WordUseTable() = -1;
    }
    ~UtilitiesTest() override
    {
        core::UnloadForm<FrmUtilities>();
        keywords::WordUseTable() = -1;
    }

    // The window shown and its activation done.
    static FrmUtilities& shownWindow()
    {
        FrmUtilities& w = core::Form<FrmUtilities>();
        w.show();
        settle();
        return w;
    }
    static Texts tabs(const QTabBar& bar)
    {
        Texts out;
        for (int i = 0; i < bar.count(); ++i)
            out.push_back(bar.tabText(i).toStdString());
        return out;
    }
};

}  // namespace orv::utilities::testing
