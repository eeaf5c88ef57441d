// The item editor on the screen it is given (the tests run on a desktop
// screen and again on laptop screens): in every item kind, browsing, new
// and in edit, every control lies within the screen and can be clicked and
// the window is readable; where the design fits, the window keeps it.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <gtest/gtest.h>

#include "authoring/core/listfill.h"
#include "authoring/attachments/attachments.h"
#include "authoring/core/forms.h"
#include "authoring/items/frmextralargeanddocs.h"
#include "authoring/items/frmproductaddedit.h"
#include "authoring/items/tests/itemeditorfixture.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/readable.h"
#include "platform/ui/units.h"

namespace orv::items {
namespace {

using orv::testing::expectReachable;
using orv::testing::expectReadable;
using testing::ItemEditor;

class ItemEditorOnScreen : public ItemEditor {
protected:
    // Checks a state: usable on the screen and readable; its grab is kept
    // where ORV_SHOTS names a folder.
    void check(QWidget& w, const std::string& state)
    {
        settle();
        expectReachable(w, state.c_str());
        expectReadable(w, state.c_str());
        if (qEnvironmentVariableIsSet("ORV_SHOTS")) {
            const QSize screen = w.screen()->size();
            QString name = QString::fromStdString(state);
            name.replace(QLatin1Char(' '), QLatin1Char('_'));
            w.grab().save(QStringLiteral("%1/items_%2x%3_%4.png")
                              .arg(qEnvironmentVariable("ORV_SHOTS"))
                              .arg(screen.width())
                              .arg(screen.height())
                              .arg(name));
        }
    }
};

TEST_F(ItemEditorOnScreen, EveryKindBrowsingNewAndInEditIsUsable)
{
    // Lamps three levels down: the category caption has three lines.
    const std::int32_t home = category("Home and garden", "0B");
    const std::int32_t lighting = category("Lighting for every room", "0C", home);
    {
        auto rs = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {dao::Value(lamps)});
        rs.edit();
        rs.setField("ParentID", lighting);
        rs.update();
    }
    // The Kind each item kind is stored with.
    const int storedKind[] = {1, 100, 3, 0, 1000, 2000, 3000};
    for (int kind = 1; kind <= 7; ++kind)
        stored(std::to_string(kind) + " item of kind " + std::to_string(kind), "KW000" + std::to_string(kind),
               storedKind[kind - 1]);

    frmProductAddEdit& w = editor();
    w.cmbKindSelect->onShowPopup = [] {};
    w.Show();
    settle();
    const QSize design = ui::windowPixels(12255, 10290);
    if (design.height() <= ui::screenRoom(w).height() && design.width() <= ui::screenRoom(w).width()) {
        EXPECT_EQ(w.size(), design) << "a screen with room keeps the design";
        EXPECT_EQ(w.findChild<QScrollArea*>(ui::ScreenFitAreaName), nullptr);
    }
    ASSERT_EQ(w.lstProductID->count(), 7);
    // The kind box shows every kind's description whole.
    ASSERT_EQ(w.cmbKindSelect->count(), 7);
    for (int i = 0; i < w.cmbKindSelect->count(); ++i) {
        QStyleOptionComboBox option;
        option.initFrom(w.cmbKindSelect);
        option.editable = false;
        option.currentText = w.cmbKindSelect->itemText(i);
        const QRect field = w.cmbKindSelect->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                                     QStyle::SC_ComboBoxEditField, w.cmbKindSelect);
        EXPECT_LE(w.cmbKindSelect->fontMetrics().horizontalAdvance(option.currentText), field.width())
            << option.currentText.toStdString();
    }
    for (int kind = 1; kind <= 7; ++kind) {
        SCOPED_TRACE(kind);
        const std::string suffix = " kind " + std::to_string(kind);
        // After a cancelled new item the list may already stand on the row
        // without showing it: a pick of another row first.
        if (w.lstProductID->currentRow() == kind - 1)
            pick(w, kind % 7);
        pick(w, kind - 1);
        settle();
        EXPECT_EQ(w.TypeSel, kind);
        check(w, "browsing" + suffix);
        w.chkEdit->click();
        check(w, "editing" + suffix);
        w.cmdCancel->click();
        settle();
        w.cmbKindSelect->setCurrentIndex(core::findItemData(*w.cmbKindSelect, kind));
        w.chkNew->click();
        check(w, "new" + suffix);
        w.cmdCancel->click();
        settle();
    }
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// The document preview as adding an HTML document shows it (the folder
// panel beside the page) and as viewing one shows it: loaded for the screen
// it is on, it fits there with every control usable.
TEST_F(ItemEditorOnScreen, DocumentPreviewIsUsable)
{
    const std::string docs = attachments::documentsDirectory();
    paths::createDirectories(docs);
    const std::string page = paths::join(docs, "about.htm");
    paths::writeFileAtomically(page, "<html><body><h1>About the lamps</h1><p>Brass and oak.</p></body></html>");
    auto& preview = core::Form<frmExtraLargeAndDocs>();
    for (const bool adding : {true, false}) {
        SCOPED_TRACE(adding ? "adding" : "viewing");
        preview.Fname = page;
        preview.ViewOnly = !adding;
        preview.Document = adding;
        preview.show();
        settle();
        EXPECT_TRUE(preview.grpDirectory->isVisible() == adding);
        check(preview, adding ? "document being added" : "document viewed");
        preview.hide();
    }
    core::UnloadForm<frmExtraLargeAndDocs>();
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

}  // namespace
}  // namespace orv::items
