/*
 * Drives the real Qt dialogs of QtPrompter, then checks the conversions of filters, colours and
 * sizes that go with them. A prompter call blocks in the dialog's own event loop, so a test first
 * registers an action with whenShown; that action runs inside the loop, copies what the dialog
 * shows into the test's locals and accepts, rejects or clicks. When the call returns, the test
 * compares its result with those copies. Registering must come before the call, or nothing would
 * close the dialog. Application-wide settings such as font, display name and program title are put
 * back by the tests that change them.
 */
#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "platform/testsupport/tempdir.h"
#include "platform/ui/qt_prompter.h"
#include "platform/ui/units.h"

namespace orv::ui {
namespace {

// Looks among visible top-level windows, so a dialog that exists but is not on screen yet does not
// match and whenShown tries again.
QWidget* findDialog(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

// Runs the action on the named dialog as soon as it shows, from inside the
// dialog's own event loop.
void whenShown(const QString& name, std::function<void(QWidget*)> action, int turnsLeft = 1000)
{
    // A timer of 0 fires when an event loop next runs, so this call returns at once and the test
    // can go on to open the dialog. The lambda outlives the call and therefore copies its values.
    // Each miss arms a new timer with one turn less: starting from 1000 there are at most 1001
    // looks before the failure is reported, instead of endless polling.
    QTimer::singleShot(0, [=] {
        if (QWidget* w = findDialog(name))
            action(w);
        else if (turnsLeft > 0)
            whenShown(name, action, turnsLeft - 1);
        else
            ADD_FAILURE() << name.toStdString() << " never showed";
    });
}

// Holds copies of what the box showed, because the box is closed by the time the test compares
// them.
struct SeenBox {
    QString title, text, defaultButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    bool markedAsOurs = false;
    bool plainText = false;
    int width = 0, titleWidth = 0;  // the box's, and its title's in bold
};

// Shows a message box, reads it and clicks the named button.
Answer showAndClick(QtPrompter& qt, const MessageRequest& request, const QString& click, SeenBox& seen)
{
    // seen is captured by reference, which holds because qt.message() below keeps this frame alive
    // until the box closes.
    whenShown("msgBox", [&seen, click](QWidget* w) {
        auto* box = static_cast<QMessageBox*>(w);
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.defaultButton = box->defaultButton() ? box->defaultButton()->objectName() : QString();
        for (QAbstractButton* b : box->buttons())
            seen.buttons << b->objectName();
        // The order of buttons in a message box depends on the platform's style, so the names are
        // compared sorted.
        seen.buttons.sort();
        seen.markedAsOurs = box->property("orvPrompterDialog").toBool();
        seen.plainText = box->textFormat() == Qt::PlainText;
        QFont bold = box->font();
        bold.setBold(true);
        seen.width = box->width();
        // As the title bar shows it: the program's name after the title.
        seen.titleWidth = QFontMetrics(bold).horizontalAdvance(box->windowTitle() + QStringLiteral(" \u2014 ") +
                                                               QGuiApplication::applicationDisplayName());
        // Must come last: the click ends the box, and everything above reads from it. The name has
        // to be that of a button the box really has.
        box->findChild<QPushButton*>(click)->click();
    });
    // Blocks until the click; the timer armed above fires inside this call.
    return qt.message(request);
}

TEST(QtPrompter, MessageBoxShowsTheRequestAndAnswersTheClickedButton)
{
    struct Case {
        int style;
        const char* title;
        const char* click;
        Answer expected;
        QMessageBox::Icon icon;
        QStringList buttons;  // sorted
        const char* defaultButton;
    };
    // Several rows click a button other than the default (Yes where No is the default), so an
    // answer taken from the default button would be noticed.
    const Case cases[] = {
        {mb::OKOnly, "T", "btnOK", Answer::OK, QMessageBox::NoIcon, {"btnOK"}, "btnOK"},
        {mb::YesNo | mb::Critical | mb::DefaultButton2, "Lost database", "btnYes", Answer::Yes, QMessageBox::Critical,
         {"btnNo", "btnYes"}, "btnNo"},
        {mb::YesNoCancel | mb::Question | mb::DefaultButton3, "Q", "btnCancel", Answer::Cancel, QMessageBox::Question,
         {"btnCancel", "btnNo", "btnYes"}, "btnCancel"},
        {mb::AbortRetryIgnore | mb::Exclamation, "A", "btnIgnore", Answer::Ignore, QMessageBox::Warning,
         {"btnAbort", "btnIgnore", "btnRetry"}, "btnAbort"},
        {mb::RetryCancel | mb::Information | mb::DefaultButton2, "R", "btnRetry", Answer::Retry,
         QMessageBox::Information, {"btnCancel", "btnRetry"}, "btnCancel"},
        {mb::OKCancel, "O", "btnCancel", Answer::Cancel, QMessageBox::NoIcon, {"btnCancel", "btnOK"}, "btnOK"},
    };
    QtPrompter qt;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // A fresh one for each row, since the button names are appended to the list.
        SeenBox seen;
        const Answer a = showAndClick(qt, MessageRequest::fromStyle("Line 1\r\nLine 2 <b>&</b>", c.style, c.title),
                                      c.click, seen);
        EXPECT_EQ(a, c.expected);
        EXPECT_EQ(seen.title, c.title);
        // The CR LF pair becomes a single line feed, and the tags come through literally because
        // the box shows plain text.
        EXPECT_EQ(seen.text, "Line 1\nLine 2 <b>&</b>");
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.buttons, c.buttons);
        EXPECT_EQ(seen.defaultButton, c.defaultButton);
        EXPECT_TRUE(seen.markedAsOurs);
        EXPECT_TRUE(seen.plainText);
    }
}

TEST(QtPrompter, BoxWithoutTitleShowsTheProgramTitle)
{
    QtPrompter qt;
    setProgramTitle("Orvanta Maker");
    SeenBox seen;
    showAndClick(qt, MessageRequest::fromStyle("NOT CORRECT DATABASE TYPE", mb::OKOnly), "btnOK", seen);
    // The title belongs to the whole program, so it is reset before the check to keep it out of
    // later tests.
    setProgramTitle("");
    EXPECT_EQ(seen.title, "Orvanta Maker");
}

// A short text under a long title: the title bar shows the whole title and
// the program's name after it (the box is wider than both), so the question
// is not cut to "COPY TO WE...".
TEST(QtPrompter, ABoxIsAsWideAsItsTitle)
{
    // The display name is application-wide: it is saved here and put back before the checks.
    const QString program = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Orvanta"));
    QtPrompter qt;
    SeenBox seen;
    showAndClick(qt, MessageRequest::fromStyle("Copy Catalogue to /", mb::YesNo, "COPY TO WEBSITE AND CGI SERVER"),
                 "btnNo", seen);
    QGuiApplication::setApplicationDisplayName(program);
    // Guards the next check: a width of 0 would mean the title was never measured.
    EXPECT_GT(seen.titleWidth, 0);
    EXPECT_GE(seen.width, seen.titleWidth + 100);
}

TEST(QtPrompter, InputBoxReturnsTheTypedTextOrCancel)
{
    QtPrompter qt;
    QString shownDefault, shownTitle;
    whenShown("inputBox", [&](QWidget* w) {
        auto* d = static_cast<QInputDialog*>(w);
        shownDefault = d->textValue();
        shownTitle = d->windowTitle();
        // The accents and the typographic apostrophe check that the text comes back as UTF-8,
        // unchanged.
        d->setTextValue(QString::fromUtf8("Lampes d’été"));
        static_cast<QDialog*>(d)->accept();
    });
    EXPECT_EQ(qt.input({"Name", "New catalogue", "Lamps"}), (InputResult{"Lampes d’été", false}));
    EXPECT_EQ(shownDefault, "Lamps");
    EXPECT_EQ(shownTitle, "New catalogue");

    whenShown("inputBox", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    // A cancel drops the offered default "Lamps" and returns empty text with the flag set.
    EXPECT_EQ(qt.input({"Name", "T", "Lamps"}), (InputResult{"", true}));
}

TEST(NameFilters, BecomeCaseBlindQtFiltersShowingOnlyTheDescription)
{
    struct Case {
        const char* filter;
        QStringList expected;
    };
    // Each letter of a pattern becomes a pair, so *.jpg turns into *.[jJ][pP][gG] and matches in
    // either case where matching is case-sensitive. *.* becomes *, which also takes names without
    // a dot. An empty filter still yields one entry that shows all files.
    const Case cases[] = {
        {"Pictures (*.jpg)|*.jpg|All (*.*)|*.*", {"Pictures (*.jpg) (*.[jJ][pP][gG])", "All (*.*) (*)"}},
        {"HTML FILES (*.HTM,*.HTML)| *.HTM;*.HTML;", {"HTML FILES (*.HTM,*.HTML) (*.[hH][tT][mM] *.[hH][tT][mM][lL])"}},
        {"Missing file 00_1A.jpg | *.jpg", {"Missing file 00_1A.jpg (*.[jJ][pP][gG])"}},
        {"", {"(*)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(qtNameFilters(c.filter), c.expected);
    }

    const QStringList filters = qtNameFilters("Pictures (*.jpg)|*.jpg|All (*.*)|*.*");
    EXPECT_EQ(filterIndexOf(filters, filters[0]), 1);
    EXPECT_EQ(filterIndexOf(filters, filters[1]), 2);
    // Indexes count from 1, and a filter that is not in the list counts as the first.
    EXPECT_EQ(filterIndexOf(filters, "something else"), 1);

    // The dialog parses our filters into the patterns we meant and shows only
    // the descriptions.
    QFileDialog d;
    // Qt's own dialog is needed here, because a native one need not follow the filter handling
    // under test.
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setOption(QFileDialog::HideNameFilterDetails);
    d.setNameFilters(filters);
    d.selectNameFilter(filters[0]);
    // With the details hidden the dialog reports the description without its pattern list, so
    // filterIndexOf has to recognise that short form as well as the full one.
    EXPECT_EQ(d.selectedNameFilter(), "Pictures (*.jpg)");
    d.selectNameFilter(filters[1]);
    EXPECT_EQ(filterIndexOf(filters, d.selectedNameFilter()), 2);
    // Matched case-sensitively on purpose: the letter pairs alone must accept PHOTO.JPG and
    // photo.Jpg.
    const auto pattern = QRegularExpression::fromWildcard(u"*.[jJ][pP][gG]", Qt::CaseSensitive);
    EXPECT_TRUE(pattern.match("PHOTO.JPG").hasMatch());
    EXPECT_TRUE(pattern.match("photo.Jpg").hasMatch());
    EXPECT_FALSE(pattern.match("photo.jpeg").hasMatch());
}

class QtFileDialog : public ::testing::Test {
protected:
    orv::testing::TempDir dir;
    QtPrompter qt;
    void SetUp() override
    {
        dir.write("Photo.JPG", "x");
        dir.write("notes.txt", "x");
    }
};

TEST_F(QtFileDialog, ChosenFileComesBackInWindowsForm)
{
    QStringList shownFilters;
    QString shownDir, shownTitle;
    whenShown("fileDialog", [&](QWidget* w) {
        auto* d = static_cast<QFileDialog*>(w);
        shownFilters = d->nameFilters();
        shownDir = d->directory().absolutePath();
        shownTitle = d->windowTitle();
        // Picks the second filter, so that the index 2 expected below must come from the dialog
        // and not from the first entry.
        d->selectNameFilter(d->nameFilters()[1]);
        d->selectFile(QString::fromStdString((dir.path() / "Photo.JPG").string()));
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog*>(d)->accept();
    });
    FileRequest request;
    request.title = "Choose a picture";
    request.initialDir = dir.windowsPath();
    request.filter = "Pictures (*.jpg)|*.jpg|All Files (*.*)|*.*";
    const auto r = qt.file(request);
    ASSERT_TRUE(r);
    // The file was selected by its host path and comes back as a Windows path; the start folder
    // goes the other way, from Windows form to host form.
    EXPECT_EQ(r->fullPath, dir.windowsPath() + "\\Photo.JPG");
    EXPECT_EQ(r->fileTitle, "Photo.JPG");
    EXPECT_EQ(r->filterIndex, 2);
    EXPECT_EQ(shownFilters, qtNameFilters("Pictures (*.jpg)|*.jpg|All Files (*.*)|*.*"));
    EXPECT_EQ(shownDir.toStdString(), dir.path().string());
    EXPECT_EQ(shownTitle, "Choose a picture");
}

// A dialog given no start folder (the viewer's save of a download) starts in
// the user's documents folder or home, never in the folder the program was
// started from; the next one where the last ended.
TEST_F(QtFileDialog, WithoutAStartFolderItStartsInTheUsersFolderThenWhereTheLastEnded)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder counts only when it exists as a folder; otherwise the home folder is
    // used.
    EXPECT_EQ(userFolder(), QFileInfo(documents).isDir() ? documents : QDir::homePath());
    QString shownDir;
    whenShown("fileDialog", [&](QWidget* w) {
        auto* d = static_cast<QFileDialog*>(w);
        shownDir = d->directory().absolutePath();
        // Moves the dialog away from where it opened, so the second dialog can show that the last
        // folder is remembered.
        d->setDirectory(QString::fromStdString(dir.path().string()));
        d->selectFile(QString::fromStdString((dir.path() / "lamp.pdf").string()));
        static_cast<QDialog*>(d)->accept();
    });
    FileRequest save;
    save.kind = FileDialogKind::Save;
    save.fileName = "lamp.pdf";
    const auto saved = qt.file(save);
    ASSERT_TRUE(saved);
    // lamp.pdf was never written: a save dialog accepts a name that does not exist yet.
    EXPECT_EQ(saved->fullPath, dir.windowsPath() + "\\lamp.pdf");
    EXPECT_EQ(shownDir, userFolder());
    // If the tests are started from the home folder, the two may rightly be equal, so the check is
    // left out then.
    if (QDir::currentPath() != QDir::homePath()) {
        EXPECT_NE(shownDir, QDir::currentPath());
    }

    whenShown("fileDialog", [&](QWidget* w) {
        shownDir = static_cast<QFileDialog*>(w)->directory().absolutePath();
        static_cast<QDialog*>(w)->reject();
    });
    // No start folder is given here either, yet the dialog opens in the folder of the save above.
    // Rejecting it gives an empty result.
    EXPECT_FALSE(qt.file({}));
    EXPECT_EQ(shownDir, QString::fromStdString(dir.path().string()));
}

TEST_F(QtFileDialog, CancelIsError32755ForCallers)
{
    // openFileDialog asks the current prompter, so the Qt one has to be installed; the other tests
    // of this fixture call qt directly.
    ScopedPrompter use(qt);
    whenShown("fileDialog", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    try {
        FileRequest request;
        request.filter = "Database Files (*.mdb)|*.mdb";
        openFileDialog(request);
        FAIL() << "no CancelError";
    } catch (const CancelError& e) {
        EXPECT_EQ(e.number(), 32755);
    }
}

TEST_F(QtFileDialog, FolderPickGivesTheFolder)
{
    whenShown("fileDialog", [&](QWidget* w) {
        auto* d = static_cast<QFileDialog*>(w);
        // For a folder request the folder itself is selected. It comes back in Windows form, with
        // its last component as the title.
        d->selectFile(QString::fromStdString(dir.path().string()));
        static_cast<QDialog*>(d)->accept();
    });
    FileRequest request;
    request.kind = FileDialogKind::Folder;
    request.initialDir = dir.windowsPath();
    const auto r = qt.file(request);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->fullPath, dir.windowsPath());
    EXPECT_EQ(r->fileTitle, dir.path().filename().string());
}

TEST(QtPrompter, ColourDialogStartsFromTheGivenOrTheLastColour)
{
    QtPrompter qt;
    QColor shown;
    whenShown("colourDialog", [&](QWidget* w) {
        auto* d = static_cast<QColorDialog*>(w);
        shown = d->currentColor();
        d->setCurrentColor(QColor(0, 0, 255));
        static_cast<QDialog*>(d)->accept();
    });
    // Colours are numbers with red in the lowest byte: 0x0000FF opens the dialog on red, and the
    // blue picked there returns as 0xFF0000.
    EXPECT_EQ(qt.colour({0x0000FF}), 0xFF0000);
    EXPECT_EQ(shown, QColor(255, 0, 0));

    whenShown("colourDialog", [&](QWidget* w) {
        shown = static_cast<QColorDialog*>(w)->currentColor();
        static_cast<QDialog*>(w)->reject();
    });
    // Without a start colour the dialog opens on the blue chosen before; the cancel returns
    // nothing, not that blue.
    EXPECT_EQ(qt.colour({}), std::nullopt);
    EXPECT_EQ(shown, QColor(0, 0, 255));
}

TEST(QtPrompter, LaunchStartsTheProgramOrGoesToTheInstalledLauncher)
{
    orv::testing::TempDir dir;
    QtPrompter qt;
    // No launcher is set yet, so the prompter tries to start the program itself and reports that
    // it could not.
    EXPECT_FALSE(qt.launch({dir.windowsPath() + "\\OvView_Pm.Exe", {}}));  // no such program
    LaunchRequest seen;
    // From here on the launcher's return value is the result. That is why the next launch succeeds
    // although no program is started, and the request must reach the launcher unchanged, arguments
    // included.
    qt.setLauncher([&](const LaunchRequest& r) {
        seen = r;
        return true;
    });
    EXPECT_TRUE(qt.launch({"C:\\Cat\\OvView_Pm.Exe", {"-x"}}));
    EXPECT_EQ(seen, (LaunchRequest{"C:\\Cat\\OvView_Pm.Exe", {"-x"}}));
}

TEST(Units, ColoursAreBlueGreenRed)
{
    struct Case {
        std::int32_t bgr;
        QColor color;
    };
    // The lowest byte is red, the next green, the third blue. 0xFFFFC0 has C0 (192) lowest, which
    // gives QColor(192, 255, 255).
    const Case cases[] = {
        {0x0000FF, QColor(255, 0, 0)},    {0x00FF00, QColor(0, 255, 0)},      {0xFF0000, QColor(0, 0, 255)},
        {0xFFFFC0, QColor(192, 255, 255)}, {0x8080FF, QColor(255, 128, 128)}, {0x000000, QColor(0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bgr);
        EXPECT_EQ(colorFromBgr(c.bgr), c.color);
        EXPECT_EQ(bgrFromColor(c.color), c.bgr);
    }
    const QPalette palette = QGuiApplication::palette();
    // With the top bit set the number names a system colour and is looked up in the palette
    // instead of being split into bytes. The cast is needed because the literal does not fit a
    // signed 32-bit value.
    EXPECT_EQ(colorFromBgr(static_cast<std::int32_t>(0x80000005u)), palette.color(QPalette::Active, QPalette::Base));
    EXPECT_EQ(colorFromBgr(static_cast<std::int32_t>(0x8000000Fu)), palette.color(QPalette::Active, QPalette::Button));
}

TEST(Units, TwipsRoundToThePixelHalvesToEven)
{
    // One pixel is 15 twips, so 4695 gives 313. Halves go to the even neighbour: 7.5 is 0.5 pixels
    // and gives 0, 22.5 is 1.5 and gives 2, 37.5 is 2.5 and also gives 2.
    const std::pair<double, int> cases[] = {{0, 0}, {15, 1}, {4695, 313}, {7.5, 0}, {22.5, 2}, {37.5, 2}, {-22.5, -2}};
    for (const auto& [twips, pixels] : cases)
        EXPECT_EQ(twipsToPixels(twips), pixels) << twips;
    EXPECT_EQ(pixelsToTwips(313), 4695);
}

TEST(Units, WindowScaleFollowsTheFontLikeDialogUnits)
{
    // The font is changed for the whole application, so the old one is kept and restored after the
    // loop.
    const QFont before = QApplication::font();
    struct Row { const char* what; double pointSize; };
    // Must stay in ascending order, because each scale is checked to be larger than the one
    // before.
    const Row rows[] = {{"7 point", 7}, {"9 point", 9}, {"14 point", 14}};
    double previous = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        QFont font = before;
        font.setPointSizeF(r.pointSize);
        QApplication::setFont(font);
        const QFontMetrics metrics(font);
        // The average width of the 52 letters, rounded in whole numbers: dividing by 26 gives
        // twice the average, and adding 1 before halving rounds it. A width of 390 pixels gives
        // 15, then 16 / 2 = 8, for an average of 7.5.
        const int widthUnit =
            (metrics.horizontalAdvance(QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")) / 26 + 1) / 2;
        // The larger of the two ratios wins. A width unit of 8 and a height of 15 give 8 / 6 =
        // 1.33 against 15 / 13 = 1.15, so the scale is 1.33.
        const double want = std::max(widthUnit / 6.0, metrics.height() / 13.0);
        EXPECT_DOUBLE_EQ(windowScale(), want);
        EXPECT_GT(windowScale(), previous);
        previous = windowScale();
        // The scale is applied before rounding: at a scale of 1.5, 4695 twips are 469.5 pixels and
        // round to the even 470.
        EXPECT_EQ(windowPixels(4695), static_cast<int>(std::nearbyint(4695 * want / 15)));
        // One scale for both directions: a square stays square.
        EXPECT_EQ(windowPixels(1500, 1500).width(), windowPixels(1500, 1500).height());
    }
    QApplication::setFont(before);
}

TEST(Units, AKeptWindowGrowsToWhatItsLayoutNeedsAndBack)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* tall = new QWidget(&window);
    // Taller than the design, within the screen (beyond it the window
    // scrolls: screenfit_test.cpp).
    tall->setMinimumSize(10, 600);
    // A hidden widget takes no room in a layout, so the window starts at its design size in spite
    // of the 600 pixel minimum.
    tall->hide();
    column->addWidget(new QPushButton(QStringLiteral("Update"), &window));
    column->addWidget(tall);
    keepFixedSize(window, 1500, 1500);
    window.show();
    // Layout changes are handled through posted events, so the size can be read only after these
    // have run. The same holds after each show and hide below.
    QApplication::processEvents();
    const QSize design = windowPixels(1500, 1500);
    EXPECT_EQ(window.size(), design);
    tall->show();
    QApplication::processEvents();
    // Only the height is short of room, so the width must stay as designed.
    EXPECT_EQ(window.width(), design.width());
    EXPECT_GE(window.height(), 600);
    // Equal limits mean the user still cannot resize the window after it has grown.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    tall->hide();
    QApplication::processEvents();
    // The growth is not kept: once the tall widget is hidden, the window returns to its design
    // size.
    EXPECT_EQ(window.size(), design);
}

}  // namespace
}  // namespace orv::ui

