// The viewer's main window on the sample catalogue, as tools/view.sh shows
// it: the opening screen, a new user's first search, damaged files, and
// what each pane shows step by step.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QLabel>
#include <QListWidget>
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
#include "viewer/panes/listpanes.h"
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
                    if (const QString folder = qEnvironmentVariable("ORV_SHOTS"); !folder.isEmpty())
                        screen.save(folder + QStringLiteral("/ovview-%1.png").arg(QLatin1String(name)));
                    box->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
                    return;
                }
            ADD_FAILURE() << name << ": no box";
        });
    }

    // The first sub-category's item page (P1.htm) cut inside a record: it
    // keeps 9 of its 20 items.
    std::filesystem::path cutFirstItemPage() const
    {
        const std::filesystem::path page = cat.dir.path() / "Searches/Products/P1.htm";
        std::string bytes;
        {
            std::ifstream in(page, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::ofstream(page, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2 + 7);
        return page;
    }

    CSearchPane& search() const { return *window->leftPane()->m_search; }
    void run(const QString& query) const
    {
        search().queryBox()->setPlainText(query);
        search().searchButton()->click();
    }

    // One step of a customer's and what the panes show after it. The part
    // number, price and download list, where shown, are always the
    // selected item's (checked at each step).
    static constexpr int SomeHits = -1;  // tiles: as many as the count, up to a page
    struct Step {
        const char* what;
        std::function<void()> act;
        bool selected;            // an item selected: its part number, Large image live
        bool downloads;           // the download list in view
        bool fileButtons;         // its view and save buttons live
        bool itemPage;            // the right slot shows the item's page, not the grid
        int tiles;                // tiles that show an item
        std::vector<std::string> boxes;  // the start of each box the step brings
    };
    void play(const std::vector<Step>& steps)
    {
        CGotoRangePane& strip = *viewMode().m_gotoRange;
        CDocumentListPane& list = *viewMode().m_documentList;
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            const std::size_t before = prompter.messages().size();
            step.act();
            QApplication::processEvents();
            const std::vector<std::string> texts = prompter.messageTexts();
            ASSERT_EQ(texts.size() - before, step.boxes.size()) << prompter.transcript();
            for (std::size_t k = 0; k < step.boxes.size(); ++k)
                EXPECT_TRUE(texts[before + k].starts_with(step.boxes[k])) << texts[before + k];

            const CItemRecord* item = app->Navigation().selectedItem;
            EXPECT_EQ(item != nullptr, step.selected);
            EXPECT_EQ(strip.m_partNoText->text().toStdString(), item ? item->PartNo : std::string());
            EXPECT_EQ(strip.m_priceText->text().isEmpty(), !item || !item->hasPrice);
            EXPECT_EQ(viewMode().m_openItemButton->isEnabled(), step.selected);
            EXPECT_EQ(strip.m_gotoButton->isEnabled(),
                      step.selected && app->Navigation().listSource == ListSource::SearchHits);
            EXPECT_EQ(list.isVisibleTo(window.get()), step.downloads);
            if (step.downloads && item) {
                EXPECT_EQ(list.m_fileList->count(), static_cast<int>(item->downloadNames.size()));
            }
            EXPECT_EQ(list.m_openButton->isEnabled() && list.isVisibleTo(window.get()), step.fileButtons);
            EXPECT_EQ(list.m_saveButton->isEnabled() && list.isVisibleTo(window.get()), step.fileButtons);
            EXPECT_EQ(!grid().isVisibleTo(window.get()), step.itemPage);
            const int count = grid().countText()->text().trimmed().toInt();
            if (step.tiles == SomeHits) {
                EXPECT_GT(count, 0);
                EXPECT_EQ(occupiedTiles(), std::min(count, 16));
            } else {
                EXPECT_EQ(occupiedTiles(), step.tiles);
            }
            if (step.tiles == 0) {
                EXPECT_EQ(grid().countText()->text().trimmed(), QString()) << "no count without items";
            }
            expectReadable(*window, step.what);
        }
    }
    // The user double-clicks item tile `n` (pressing it first).
    void doubleClickTile(int n) const
    {
        clickTile(n);
        const QPointF at(40, 40);
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, grid().tile(n)->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid().tile(n), &twice);
    }
    // Names the screenshot of a step.
    std::function<void()> then(std::function<void()> act, const char* name)
    {
        return [this, act = std::move(act), name] {
            act();
            shot(name);
        };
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

// Words chosen by a double click in the refine list answer as the same
// words typed do: "lamp" offers the areas; with "lamp every" in the box a
// double click on one shows that area's lamps, not the list again.
TEST_F(SampleWindow, ADoubleClickedWordAnswersAsTypingIt)
{
    open();
    viewMode().m_searchChoice->click();
    run(QStringLiteral("lamp"));
    QListWidget& areas = *search().areaWords();
    int row = -1;
    for (int r = 0; r < areas.count() && row < 0; ++r)
        if (areas.item(r)->text() != QStringLiteral("all"))
            row = r;
    ASSERT_GE(row, 0) << "an area offered for the lamps";
    const QString area = areas.item(row)->text();
    search().queryBox()->setPlainText(QStringLiteral("lamp every"));
    areas.setCurrentRow(row);
    emit areas.itemDoubleClicked(areas.item(row));
    EXPECT_EQ(search().queryBox()->toPlainText(), area + QStringLiteral(" lamp every"));
    const QString clicked = grid().countText()->text().trimmed();
    const QString clickedLabel = search().resultLabel()->text();
    std::vector<QString> clickedTiles;
    for (int t = 0; t < CItemGridPane::Tiles; ++t)
        clickedTiles.push_back(grid().tile(t)->caption());
    shot("realsample-double-clicked-area");

    run(area + QStringLiteral(" lamp every"));
    ASSERT_GT(grid().countText()->text().trimmed().toInt(), 0) << "typed, the words find lamps";
    EXPECT_EQ(clicked, grid().countText()->text().trimmed());
    EXPECT_EQ(clickedLabel, search().resultLabel()->text());
    for (int t = 0; t < CItemGridPane::Tiles; ++t)
        EXPECT_EQ(clickedTiles[static_cast<std::size_t>(t)], grid().tile(t)->caption()) << "tile " << t;
    expectReadable(*window, "an area's lamps by a double click");

    // A double click with no word chosen empties the box and says what to
    // type, as Search on an empty box does.
    run(QStringLiteral("lamp"));
    areas.clearSelection();
    emit areas.itemDoubleClicked(areas.item(0));
    EXPECT_EQ(search().queryBox()->toPlainText(), QString());
    EXPECT_EQ(search().resultLabel()->text(), QString::fromLatin1(EmptySearchLabel));
    EXPECT_EQ(occupiedTiles(), 0);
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
    const std::filesystem::path page = cutFirstItemPage();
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

// What each pane shows belongs to what is shown: the selected item's part
// number, price and download list go with it, whether it leaves by a new
// search, an empty box or the Categories choice, and an answer without
// items leaves no tile of an earlier one.
TEST_F(SampleWindow, PanesShowOnlyTheSelectedItemAndTheLastAnswer)
{
    open();
    CDocumentListPane& list = *viewMode().m_documentList;
    const auto returnToSelection = [this] {
        window->rightPane()->m_largeItem->findChild<QPushButton*>(QStringLiteral("id1031"))->click();
    };
    const Step steps[] = {
        {"a shelf with a download, its list open, a file in it selected", then([&] {
             choose(0, 0);
             choose(1, 0);
             clickTile(0);
             ASSERT_TRUE(viewMode().m_gotoRange->m_downloadsButton->isEnabled()) << "the first shelf has a download";
             viewMode().m_gotoRange->m_downloadsButton->click();
             list.m_fileList->setCurrentRow(0);
         }, "panes-shelf-download"),
         true, true, true, false, 16, {}},
        {"Large image", [&] { viewMode().m_openItemButton->click(); }, true, true, true, true, 16, {}},
        {"Return to selection", then(returnToSelection, "panes-returned"), true, true, true, false, 16, {}},
        {"Search, before any search", then([&] { viewMode().m_searchChoice->click(); }, "panes-search-chosen"),
         false, false, false, false, 0, {}},
        {"all every lamp", [&] { run(QStringLiteral("all every lamp")); }, false, false, false, false, SomeHits, {}},
        {"a lamp selected", [&] { clickTile(1); }, true, false, false, false, SomeHits, {}},
        {"a search answered by refine words", then([&] { run(QStringLiteral("lamp")); }, "panes-refine-words"),
         false, false, false, false, 0, {}},
        {"all every lamp again, a lamp selected", [&] {
             run(QStringLiteral("all every lamp"));
             clickTile(1);
         }, true, false, false, false, SomeHits, {}},
        {"Search on an empty box", then([&] { run(QString()); }, "panes-empty-box"), false, false, false, false, 0,
         {}},
        {"Categories, then Search again", [&] {
             viewMode().m_categoriesChoice->click();
             viewMode().m_searchChoice->click();
         }, false, false, false, false, 0, {}},
    };
    play({std::begin(steps), std::end(steps)});
    EXPECT_EQ(search().resultLabel()->text(), QString::fromLatin1(EmptySearchLabel));
    EXPECT_TRUE(search().helpBox()->isVisibleTo(&search()));
}

// A page cut short shows the items it kept and lost items' tiles, its damage
// told as the page is shown; a click on a lost item's tile or on an empty
// one selects nothing, says nothing, and neither opens nor offers the item
// selected before.
TEST_F(SampleWindow, ACellWithoutAnItemSelectsNothing)
{
    const std::filesystem::path page = cutFirstItemPage();
    const std::string damaged = "Damaged catalogue file\r\n" + page.string() + ": ";
    open();
    int found = -1;
    const auto rightClick = [this](int n) {
        grid().tile(n)->OnRightButtonUp({10, 10});
        EXPECT_FALSE(grid().tile(n)->menu()->isVisible()) << "no Print or Email for tile " << n;
        grid().tile(n)->menu()->hide();
    };
    const Step steps[] = {
        // The two lost with the cut page are neither counted nor shown.
        {"the lanterns found, two of them lost with the page", then([&] {
             viewMode().m_searchChoice->click();
             run(QStringLiteral("all every lantern"));
             found = grid().countText()->text().trimmed().toInt();
             EXPECT_EQ(found, occupiedTiles()) << "the count is what is shown";
             EXPECT_EQ(search().resultLabel()->text(), QString::number(found) + QStringLiteral(" items found"));
         }, "panes-lost-lanterns"),
         false, false, false, false, 2, {damaged}},
        {"a lantern selected", [&] { clickTile(0); }, true, false, false, false, 2, {}},
        {"the cell after the lanterns clicked", then([&] {
             ASSERT_EQ(found, 2) << "the count is what is shown";
             clickTile(found);
         }, "panes-lost-clicked"),
         false, false, false, false, 2, {}},
        {"the cell after the lanterns double-clicked, right-clicked", [&] {
             clickTile(0);
             doubleClickTile(found);
             rightClick(found);
         }, false, false, false, false, 2, {}},
        {"an empty cell double-clicked after a lantern", [&] {
             clickTile(1);
             doubleClickTile(9);
             rightClick(9);
         }, false, false, false, false, 2, {}},
        {"the page's category: its kept items", [&] {
             viewMode().m_categoriesChoice->click();
             choose(0, 0);
             choose(1, 0);
             clickTile(0);
         }, true, false, false, false, 9, {damaged}},
        {"an empty cell of the category clicked", then([&] { doubleClickTile(12); }, "panes-empty-cell"), false, false,
         false, false, 9, {}},
    };
    play({std::begin(steps), std::end(steps)});
}

}  // namespace
}  // namespace orv::viewer
