#pragma once

// The item editor offscreen on the lamps catalogue of itemcatalogue.h, with
// a stand-in for the main window that records what the editor asked of it.

#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "authoring/categories/currentrange.h"
#include "authoring/categories/frmcopyright.h"
#include "authoring/categories/frmdates.h"
#include "authoring/core/forms.h"
#include "authoring/items/frmproductaddedit.h"
#include "authoring/items/tests/itemcatalogue.h"
#include "platform/paths/paths.h"
#include "platform/ui/units.h"

namespace orv::items::testing {

// The main window as the editor sees it: what it was asked, in order.
class MainWindowStandIn : public QWidget, public core::MainWindowLink {
public:
    QWidget& window() override { return *this; }
    void ShowWindow() override
    {
        calls.push_back("ShowWindow");
        show();
    }
    void Form_Load() override {}
    bool DbOpen() const override { return true; }
    void SetUpCatlogueTitle(const std::string&) override {}
    void SetUpManuList() override {}
    void ShowStartUpCatalogue() override {}
    void SetKwdCheck() override { calls.push_back("SetKwdCheck"); }
    void DoCancelChecks() override { calls.push_back("DoCancelChecks"); }

    std::vector<std::string> calls;
};

class ItemEditor : public orv::testing::ItemCatalogueTest {
protected:
    ItemEditor() : ItemCatalogueTest(7)
    {
        core::appState().CurrentCatalogue.CatName = "Kitchen World";
        categories::CurrentRange().CurrentRangePath = "C:\\Cat\\Lamps";
        categories::CurrentRange().CurrentRangeID = lamps;
        categories::CurrentRange().TopRangeID = lamps;
        core::setMainWindowFactory([this] {
            main = new MainWindowStandIn;
            return main;
        });
    }
    ~ItemEditor() override
    {
        core::UnloadForm<categories::FrmCopyRight>();
        core::UnloadForm<categories::FrmDates>();
        core::UnloadForm<frmProductAddEdit>();
        core::UnloadMainWindow();
        core::setMainWindowFactory({});
    }

    frmProductAddEdit& editor()
    {
        frmProductAddEdit& w = core::Form<frmProductAddEdit>();
        w.SetUpKinds();
        return w;
    }
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    std::vector<std::string> listed(const QListWidget& l)
    {
        std::vector<std::string> out;
        for (int i = 0; i < l.count(); ++i)
            out.push_back(l.item(i)->text().toStdString());
        return out;
    }
    static std::int32_t colour(const QWidget* box) { return ui::bgrFromColor(box->palette().color(QPalette::Base)); }
    // The system colour for window backgrounds, as a box shows it.
    static std::int32_t windowColour() { return ui::bgrFromColor(QLineEdit().palette().color(QPalette::Base)); }
    // The author types at the end of the box.
    static void typeAtEnd(QLineEdit& box, const QString& typed)
    {
        box.setCursorPosition(static_cast<int>(box.text().size()));
        for (QChar c : typed)
            box.insert(QString(c));
    }
    void unit(std::int32_t id, const std::string& description)
    {
        addRow("tblUnitsForPriceing", {{"UnitsID", id}, {"UnitsDescription", description}});
    }
    void copyright(const std::string& table, const char* key, std::int32_t id, const std::string& text)
    {
        addRow(table, {{key, id}, {"CopyRight", text}});
    }
    // A picture file of the given size under C:\Cat\Lamps ("small\x.jpg").
    static void picture(const std::string& relative, int width, int height)
    {
        const std::string path = "C:\\Cat\\Lamps\\" + relative;
        paths::createDirectories(paths::parentPath(path));
        if (relative.ends_with(".gif")) {
            // A 1 x 1 GIF (the image plugins read GIF but do not write it).
            static const unsigned char gif[] = {
                'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff,
                0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3b};
            paths::writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(gif), sizeof gif));
            return;
        }
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(QString::fromStdString(paths::toNative(path)),
                               relative.ends_with(".bmp") ? "BMP" : "JPEG"));
    }
    static QSize shown(const QLabel* image) { return image->pixmap().size(); }
    static std::int32_t panelColour(const QWidget* w) { return ui::bgrFromColor(w->palette().color(QPalette::Window)); }
    // Selects an entry as the author does (the show runs).
    static void pick(frmProductAddEdit& w, int row) { w.lstProductID->setCurrentRow(row); }

    MainWindowStandIn* main = nullptr;
};

}  // namespace orv::items::testing
