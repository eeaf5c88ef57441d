// The viewer's main window on the sample catalogue, as tools/view.sh shows
// it: the opening screen, and a new user's first search.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QMenu>
#include <QProcess>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "authoring/app/sample/samplecatalogue.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/qt_prompter.h"
#include "viewer/app/searchtext.h"
#include "viewer/panes/sheetprinter.h"
#include "viewer/panes/tests/viewerwindow.h"

namespace orv::viewer {
namespace {

using namespace testing;
using orv::testing::expectReadable;

class SampleWindow : public ViewerWindow {
protected:
    void SetUp() override { app::sample::makeSampleCatalogue(cat.dir.path(), {.items = 120, .seed = 11}); }

    // Once the next box is up: its text kept in `seen`, the box checked
    // readable and on a 1366 x 768 screen, a picture of it over the window
    // saved (under ORV_SHOTS, else /tmp), and OK pressed. The real box
    // needs the real prompter in place.
    void readAndClose(const char* name, std::vector<QString>& seen)
    {
        QTimer::singleShot(0, [this, &seen, name] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    seen.push_back(box->text());
                    expectReadable(*box, name);
                    EXPECT_LE(box->frameGeometry().width(), 1366) << name;
                    EXPECT_LE(box->frameGeometry().height(), 768) << name;
                    QPixmap screen = window->grab();
                    {
                        QPainter paint(&screen);
                        const QPixmap shown = box->grab();
                        paint.drawPixmap((screen.width() - shown.width()) / 2, (screen.height() - shown.height()) / 2,
                                         shown);
                    }
                    const QString folder = qEnvironmentVariable("ORV_SHOTS", QStringLiteral("/tmp"));
                    screen.save(folder + QStringLiteral("/ovview-%1.png").arg(QLatin1String(name)));
                    box->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
                    return;
                }
            ADD_FAILURE() << name << ": no box";
        });
    }

    CSearchPane& search() const { return *window->leftPane()->m_search; }
    void run(const QString& query) const
    {
        search().queryBox()->setPlainText(query);
        search().searchButton()->click();
    }
};

// "lamp" asks for a refinement; "all every lamp" fills the grid with lamps
// (the film of the sample is a lamp too).
TEST_F(SampleWindow, FirstSearchForALampShowsLamps)
{
    open();
    expectReadable(*window, "the sample opened");
    shot("realsample-opened");
    ASSERT_TRUE(viewMode().m_searchChoice->isEnabled());
    viewMode().m_searchChoice->click();

    run(QStringLiteral("lamp"));
    EXPECT_EQ(occupiedTiles(), 0);
    expectReadable(*window, "refine list for lamp");

    run(QStringLiteral("all every lamp"));
    const int hits = grid().countText()->text().toInt();
    ASSERT_GT(hits, 0);
    EXPECT_EQ(occupiedTiles(), std::min(hits, 16));
    for (int n = 0; n < occupiedTiles(); ++n)
        EXPECT_TRUE(grid().tile(n)->caption().endsWith(QStringLiteral(" lamp"))) << grid().tile(n)->caption().toStdString();
    expectReadable(*window, "lamps found");
    shot("realsample-lamps");
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();
}

// The sample's film has no still picture: its sheet, printed to a PDF file,
// says so in its box and holds the film's texts from the top of the page;
// when the box is up the file is already whole (no print job waits on the
// box, so a viewer closed at the box leaves no empty file).
TEST_F(SampleWindow, SheetOfTheFilmPrintsItsTexts)
{
    open();
    QtSheetPrinter printer;
    app->SetSheetPrinter(&printer);
    viewMode().m_searchChoice->click();
    run(QStringLiteral("all every lamp"));
    int film = -1;
    for (int n = 0; n < occupiedTiles() && film < 0; ++n)
        if (grid().tile(n)->caption().startsWith(QStringLiteral("Film: ")))
            film = n;
    ASSERT_GE(film, 0) << "the film is among the first lamps";
    const QString title = grid().tile(film)->caption();

    orv::testing::TempDir out;
    const std::string pdf = (out.path() / "film.pdf").string();
    printer.PrintToPdf(pdf);
    std::uintmax_t sizeAtTheBox = 0;
    prompter.onCall([&](const ui::ScriptedPrompter::Call&) {
        sizeAtTheBox = std::filesystem::exists(pdf) ? std::filesystem::file_size(pdf) : 0;
    });
    grid().tile(film)->OnRightButtonUp({10, 10});
    QMenu* menu = grid().tile(film)->menu();
    ASSERT_TRUE(menu->isVisible());
    menu->actions().at(0)->trigger();
    menu->hide();
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{"No Image Found"});
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(sizeAtTheBox, std::filesystem::file_size(pdf)) << "the file was whole when the box came up";
    EXPECT_GT(std::filesystem::file_size(pdf), 0u);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QString::fromStdString(pdf), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(-1));
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(words.contains(title)) << words.toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("Catalogue Number : "))) << words.toStdString();
    QProcess page;
    page.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"),
                                            QStringLiteral("-singlefile"), QString::fromStdString(pdf),
                                            QStringLiteral("/tmp/ovview-realsample-film-sheet")});
    EXPECT_TRUE(page.waitForFinished(-1));
}

// The boxes of a damaged file as a customer sees them: the real box, its
// text whole and readable, and a picture of it where ORV_SHOTS names a
// folder (else under /tmp).
TEST_F(SampleWindow, DamagedFilesAreToldInReadableBoxes)
{
    // The first sub-category's item page cut inside a record, the lamps'
    // search table emptied.
    const std::filesystem::path page = cat.dir.path() / "Searches/Products/P1.htm";
    std::string bytes;
    {
        std::ifstream in(page, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::ofstream(page, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2 + 7);
    std::ofstream(cat.dir.path() / "FlatFileDb/tblsearchlamp.tbl", std::ios::binary | std::ios::trunc);

    ui::QtPrompter qt;
    ui::ScopedPrompter useQt{qt};
    std::vector<QString> seen;
    open();
    // P1.htm belongs to the first sub-category of the first top category.
    choose(0, 0);
    readAndClose("damaged-page-box", seen);
    choose(1, 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].startsWith(QStringLiteral("Damaged catalogue file\n") + QString::fromStdString(page.string()) +
                                   QStringLiteral(": ")))
        << seen[0].toStdString();
    EXPECT_TRUE(seen[0].endsWith(QStringLiteral(" items (the file is cut short)"))) << seen[0].toStdString();

    viewMode().m_searchChoice->click();
    readAndClose("damaged-search-box", seen);
    run(QStringLiteral("all every lamp"));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], QStringLiteral("Damaged catalogue file\n") +
                           QString::fromStdString((cat.dir.path() / "FlatFileDb/tblsearchlamp.tbl").string()) +
                           QStringLiteral(": the file is empty"));
    EXPECT_EQ(grid().countText()->text().trimmed(), QString()) << "no count of lamps";
    EXPECT_EQ(occupiedTiles(), 0);
    expectReadable(*window, "after a damaged search file");

    // The keyword file cut to half, under the open viewer.
    const std::filesystem::path keywords = cat.dir.path() / "FlatFileDb/tblkeyword.tbl";
    const std::uintmax_t size = std::filesystem::file_size(keywords);
    std::filesystem::resize_file(keywords, size / 2);
    readAndClose("damaged-keywords-box", seen);
    run(QStringLiteral("all every lamp"));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[2].startsWith(QStringLiteral("Damaged catalogue file\n") + QString::fromStdString(keywords.string()) +
                                   QStringLiteral(": ")))
        << seen[2].toStdString();
    EXPECT_TRUE(seen[2].endsWith(QStringLiteral(" of %1 keywords (the file is cut short)").arg(size / 58)))
        << seen[2].toStdString();
    EXPECT_EQ(occupiedTiles(), 0);
}

// The lamps found: their count in the search pane, as the help page says.
// Then the files the lamps are shown through, damaged under the open
// viewer: the price table cut at a record's end (the lamps past it lose
// their prices, which their list page gives) and the category page table
// emptied; each is named in a readable box, and no count and no tile of a
// lost item is shown.
TEST_F(SampleWindow, TheCountIsInThePaneAndDamagedPriceAndCategoryTablesAreTold)
{
    open();
    viewMode().m_searchChoice->click();
    run(QStringLiteral("all every lamp price < 100000"));
    const QString lamps = grid().countText()->text();
    ASSERT_GT(lamps.toInt(), 1);
    EXPECT_EQ(search().resultLabel()->text(), lamps + QStringLiteral(" items found"));
    EXPECT_TRUE(search().resultLabel()->isVisibleTo(&search()));
    expectReadable(*window, "lamps counted in the pane");
    shot("realsample-lamps-counted");
    EXPECT_EQ(prompter.messages().size(), 0u) << prompter.transcript();

    // Enter on an empty box says what to type.
    search().queryBox()->setPlainText(QString());
    search().searchButton()->click();
    EXPECT_EQ(search().resultLabel()->text(), QString::fromLatin1(EmptySearchLabel));
    EXPECT_TRUE(search().helpBox()->isVisibleTo(&search()));
    expectReadable(*window, "an empty box told what to type");
    shot("realsample-empty-box");

    ui::QtPrompter qt;
    ui::ScopedPrompter useQt{qt};
    std::vector<QString> seen;
    // The price table cut to its first record: its publish record tells
    // it (the bytes left show no damage of their own).
    const std::filesystem::path prices = cat.dir.path() / "FlatFileDb/tblProductPrice.tbl";
    const std::uintmax_t published = std::filesystem::file_size(prices);
    std::filesystem::resize_file(prices, 20);
    readAndClose("damaged-price-box", seen);
    run(QStringLiteral("all every lamp price < 100000"));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], QStringLiteral("Damaged catalogue file\n") + QString::fromStdString(prices.string()) +
                           QStringLiteral(": changed since the catalogue was published (20 bytes where the publish "
                                          "wrote ") +
                           QString::number(published) + QStringLiteral(")"))
        << seen[0].toStdString();
    EXPECT_EQ(grid().countText()->text().trimmed(), QString()) << "no count of lamps";
    EXPECT_EQ(occupiedTiles(), 0);
    expectReadable(*window, "after a price table cut short");

    const std::filesystem::path pages = cat.dir.path() / "FlatFileDb/tblrangetableforkwdsearch.tbl";
    std::ofstream(pages, std::ios::binary | std::ios::trunc);
    readAndClose("damaged-category-table-box", seen);
    run(QStringLiteral("all every lamp"));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], QStringLiteral("Damaged catalogue file\n") + QString::fromStdString(pages.string()) +
                           QStringLiteral(": the file is empty"));
    EXPECT_EQ(grid().countText()->text().trimmed(), QString());
    EXPECT_EQ(occupiedTiles(), 0) << "no tile of a lost item";
    expectReadable(*window, "after an emptied category table");
}

}  // namespace
}  // namespace orv::viewer
