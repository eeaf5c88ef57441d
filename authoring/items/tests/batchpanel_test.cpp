// The item editor's batch image panel and the batch import behind it,
// offscreen, on the lamps catalogue with real JPEG files, the real image
// engine and the editor's own save.

#include "authoring/items/frmproductaddedit.h"

#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "authoring/attachments/batchdialogs.h"
#include "authoring/categories/frmcopyright.h"
#include "authoring/categories/frmdates.h"
#include "authoring/core/forms.h"
#include "authoring/core/imageparams.h"
#include "authoring/core/listfill.h"
#include "authoring/items/directorylist.h"
#include "authoring/items/tests/itemcatalogue.h"
#include "authoring/items/tests/whenmodal.h"
#include "platform/image/photrimview.h"
#include "platform/image/tests/cmykjpeg.h"
#include "platform/image/tests/testimages.h"
#include "platform/testsupport/readable.h"

namespace orv::items {
namespace {

using attachments::frmBatchOPtion;
using attachments::frmBatchRepeatImage;
using items::testing::whenNestedModal;
using image::testing::cornerColours;
using image::testing::quartersJpeg;

constexpr const char* Photos = "C:\\Photos";

class BatchPanel : public orv::testing::ItemCatalogueTest {
protected:
    BatchPanel() : ItemCatalogueTest(0)
    {
        makeLampsCurrent();
        paths::createDirectory(Photos);
    }
    ~BatchPanel() override
    {
        core::UnloadForm<categories::FrmCopyRight>();
        core::UnloadForm<categories::FrmDates>();
        core::UnloadForm<frmProductAddEdit>();
    }

    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    // The editor with the batch panel open on a folder; `kind` selected
    // unless it is 0.
    frmProductAddEdit& panel(const std::string& folder, int kind = 6)
    {
        frmProductAddEdit& w = core::Form<frmProductAddEdit>();
        w.SetUpKinds();
        w.Show();
        settle();
        w.cmbKindSelect->onShowPopup = [this] { ++popups; };
        w.cmdBatch->click();
        if (kind != 0)
            w.cmbKindSelect->setCurrentIndex(core::findItemData(*w.cmbKindSelect, kind));
        w.Dir1->setPath(folder);
        settle();
        return w;
    }
    static void jpeg(const std::string& name, int width, int height, const std::string& folder = Photos)
    {
        paths::writeFileAtomically(paths::join(folder, name), quartersJpeg(width, height));
    }
    static QListWidgetItem* file(frmProductAddEdit& w, int row) { return w.JpgFileListView->item(row); }
    static void selectOnly(frmProductAddEdit& w, std::initializer_list<int> rows)
    {
        w.JpgFileListView->clearSelection();
        for (int row : rows) {
            w.JpgFileListView->setCurrentRow(row, QItemSelectionModel::Select);
        }
    }
    static int tag(frmProductAddEdit& w, int row)
    {
        return file(w, row)->data(frmProductAddEdit::BatchTagRole).toInt();
    }
    // The ImageList1 picture (1-8) a file shows; 0 for none.
    static int picture(frmProductAddEdit& w, int row)
    {
        const QIcon icon = file(w, row)->icon();
        if (icon.isNull())
            return 0;
        const QImage shown = icon.pixmap(16, 16).toImage();
        for (int i = 0; i < 8; ++i)
            if (w.ImageList1[static_cast<std::size_t>(i)].pixmap(16, 16).toImage() == shown)
                return i + 1;
        return -1;
    }
    static bool turnButtonsEnabled(frmProductAddEdit& w, bool enabled)
    {
        for (QPushButton* b : {w.cmdNoRotates, w.cmdVmirror, w.cmdHmirror, w.cmdRightRotate, w.cmdLeftRotate,
                               w.cmdInvert})
            if (b->isEnabled() != enabled)
                return false;
        return true;
    }
    static std::vector<std::string> lines(const QListWidget& list)
    {
        std::vector<std::string> out;
        for (int i = 0; i < list.count(); ++i)
            out.push_back(list.item(i)->text().toStdString());
        return out;
    }
    // The items of the category by DbName order: DbName, PartNo, short and
    // long description.
    struct Item {
        std::string dbName, partNo, shortText, longText;
    };
    std::vector<Item> items()
    {
        auto rs = db.openRecordset(
            "SELECT tblProduct.DbName, tblProduct.PartNo, tblProduct.ShortDescription, "
            "tblLongDescription.LongDescription FROM tblProduct LEFT JOIN tblLongDescription "
            "ON tblProduct.ProductID = tblLongDescription.ProductID WHERE tblProduct.RangeID = ? "
            "ORDER BY tblProduct.ProductID",
            {dao::Value(lamps)}, dao::RecordsetType::Snapshot);
        std::vector<Item> out;
        const auto text = [&](const char* name) { return rs.isNull(name) ? std::string() : rs.field(name).toText(); };
        for (; !rs.eof(); rs.moveNext())
            out.push_back({text("DbName"), text("PartNo"), text("ShortDescription"), text("LongDescription")});
        return out;
    }
    static QSize sizeOf(const std::string& path)
    {
        return QImage(QString::fromStdString(paths::toNative(path))).size();
    }
    static QImage imageOf(const std::string& path) { return QImage(QString::fromStdString(paths::toNative(path))); }

    int popups = 0;
};

// The list of a directory, the orientation buttons' state machine, the
// codes and pictures they record, the preview and a new listing.
TEST_F(BatchPanel, FileListAndOrientation)
{
    jpeg("b.jpg", 64, 48);
    jpeg("A.JPG", 64, 48);
    jpeg("c.jpg", 48, 64);
    paths::writeFileAtomically("C:\\Photos\\notes.txt", "not a picture");
    paths::createDirectory("C:\\Photos\\empty");
    frmProductAddEdit& w = panel(Photos);
    ASSERT_FALSE(w.grpBatch->isHidden());
    EXPECT_TRUE(w.BatchPanelOpen);
    orv::testing::expectReadable(w, "batch panel, nothing selected");

    ASSERT_EQ(w.JpgFileListView->count(), 3);
    const char* names[] = {"A.JPG", "b.jpg", "c.jpg"};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(file(w, row)->text().toStdString(), names[row]);
        EXPECT_EQ(file(w, row)->data(frmProductAddEdit::BatchKeyRole).toString(), QStringLiteral("P%1").arg(row));
        EXPECT_EQ(tag(w, row), 0);
        EXPECT_EQ(picture(w, row), 0);
    }
    EXPECT_FALSE(w.cmdImport->isEnabled());
    EXPECT_TRUE(turnButtonsEnabled(w, false));

    selectOnly(w, {1});
    EXPECT_TRUE(w.cmdImport->isEnabled());
    EXPECT_TRUE(turnButtonsEnabled(w, true));
    const std::pair<int, int> leftTurns[] = {{4, 4}, {3, 3}, {8, 2}, {0, 0}};
    for (const auto& [code, pic] : leftTurns) {
        w.cmdLeftRotate->click();
        EXPECT_EQ(tag(w, 1), code);
        EXPECT_EQ(picture(w, 1), pic);
    }
    w.cmdVmirror->click();
    w.cmdLeftRotate->click();
    EXPECT_EQ(tag(w, 1), 9);
    EXPECT_EQ(picture(w, 1), 6);
    w.cmdInvert->click();
    EXPECT_EQ(tag(w, 1), 5);
    EXPECT_EQ(picture(w, 1), 8);
    // 7 (a quarter turn with both mirrors) has no picture of its own: the
    // file keeps the one it showed.
    w.cmdHmirror->click();
    EXPECT_EQ(tag(w, 1), 7);
    EXPECT_EQ(picture(w, 1), 8);

    // The preview shows a file in its recorded orientation.
    w.cmdNoRotates->click();
    w.cmdVmirror->click();
    w.cmdLeftRotate->click();
    ASSERT_EQ(tag(w, 1), 9);
    emit w.JpgFileListView->itemDoubleClicked(file(w, 1));
    EXPECT_EQ(w.lblImageFile->text().toStdString(), "b.jpg 64 * 48");
    EXPECT_EQ(w.Photrim1->GetRotations(), 9);
    EXPECT_EQ(cornerColours(w.Photrim1->shownImage()), "YGBR");
    orv::testing::expectReadable(w, "batch panel, preview");

    // Another file's code changes, the preview stays.
    selectOnly(w, {2});
    w.cmdRightRotate->click();
    EXPECT_EQ(tag(w, 2), 8);
    EXPECT_EQ(w.Photrim1->GetRotations(), 9);

    selectOnly(w, {0, 2});
    EXPECT_TRUE(w.cmdImport->isEnabled());
    EXPECT_TRUE(turnButtonsEnabled(w, false));
    orv::testing::expectReadable(w, "batch panel, two selected");

    // Nothing selected: a click and a double click do nothing.
    w.JpgFileListView->clearSelection();
    w.JpgFileListView_Click();
    w.JpgFileListView_DblClick();
    EXPECT_FALSE(w.cmdImport->isEnabled());
    EXPECT_EQ(w.lblImageFile->text().toStdString(), "b.jpg 64 * 48");

    // A new listing resets every code and clears the preview.
    w.Dir1->setPath("C:\\Photos\\empty");
    EXPECT_EQ(w.JpgFileListView->count(), 0);
    EXPECT_FALSE(w.cmdImport->isEnabled());
    EXPECT_TRUE(w.lblImageFile->text().isEmpty());
    EXPECT_FALSE(w.Photrim1->holdsImage());
    w.JpgFileListView_Click();
    w.JpgFileListView_DblClick();
    w.Dir1->setPath(Photos);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(tag(w, row), 0);
        EXPECT_EQ(picture(w, row), 0);
    }

    w.cmdExitBatch->click();
    EXPECT_TRUE(w.grpBatch->isHidden());
    EXPECT_FALSE(w.BatchPanelOpen);
    EXPECT_EQ(prompter.unscriptedCount(), 0) << prompter.transcript();
}

TEST_F(BatchPanel, ImportWithoutAKindIsRefused)
{
    jpeg("a.jpg", 600, 400);
    frmProductAddEdit& w = panel(Photos, 0);
    ASSERT_LT(w.cmbKindSelect->currentIndex(), 0);
    const int before = popups;
    prompter.answerMessage(ui::Answer::OK);
    w.cmdImport_Click();
    EXPECT_EQ(prompter.lastMessage().text, "Select an item type First");
    EXPECT_EQ(prompter.lastMessage().title, "Batch Import");
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Critical);
    EXPECT_EQ(popups, before + 1);
    EXPECT_TRUE(items().empty());
    EXPECT_EQ(prompter.unscriptedCount(), 0) << prompter.transcript();
}

// Every listed file of a folder without a selection: the size classes, the
// captions, consecutive DbNames, the lines of the run and the panel left
// open on them.
TEST_F(BatchPanel, ImportWithDefaults)
{
    paths::writeFileAtomically("C:\\Photos\\0broken.jpg", "no picture here");
    jpeg("1wide.jpg", 600, 400);
    jpeg("2square.jpg", 530, 530);
    jpeg("3tiny.jpg", 110, 110);
    jpeg("4strip.jpg", 111, 50);
    const std::string longName = "5a name of thirty characte.jpg";
    ASSERT_EQ(longName.size(), 30u);
    jpeg(longName, 800, 600);
    frmProductAddEdit& w = panel(Photos);
    // The long one is turned a quarter to the left.
    selectOnly(w, {5});
    w.cmdLeftRotate->click();
    w.JpgFileListView->selectAll();

    w.cmdImport->click();
    EXPECT_FALSE(w.InBatcImport);
    EXPECT_TRUE(w.JpgBatchCancel);
    EXPECT_EQ(lines(*w.lstErrors), (std::vector<std::string>{"0broken.jpg Read Failed: C:\\Photos\\0broken.jpg: not a JPEG picture",
                                                             "2square.jpg Too small for use as XL image",
                                                             "3tiny.jpg Too small for use as XL image",
                                                             "4strip.jpg Too small for use as XL image"}));
    EXPECT_FALSE(w.grpBatch->isHidden());
    EXPECT_FALSE(w.lstErrors->isHidden());
    EXPECT_TRUE(w.lstErrors->isEnabled());
    EXPECT_TRUE(w.grpJpgImage->isHidden());
    EXPECT_TRUE(w.cmdExitBatch->isEnabled());
    EXPECT_FALSE(w.cmdCancelJpgBatch->isEnabled());
    EXPECT_TRUE(w.cmbKindSelect->isEnabled());
    orv::testing::expectReadable(w, "batch panel, error lines");

    const std::vector<Item> made = items();
    ASSERT_EQ(made.size(), 5u);
    EXPECT_EQ(w.lstProductID->count(), 5) << "the item list shows the run's items";
    // Consecutive DbNames from the counter of a new catalogue ("0001").
    for (std::size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(made[i].dbName, "00_000" + std::to_string(i + 1));
    const std::string categoryDir = "C:\\Cat\\Lamps\\";
    const auto in = [&](const char* folder, const Item& item) { return categoryDir + folder + "\\" + item.dbName + ".jpg"; };
    struct Row {
        const char* what;
        QSize extraLarge, large, small;  // 0 x 0: no file
    };
    const Row rows[] = {
        {"600 x 400: extra-large with a made large image", {600, 400}, {480, 320}, {90, 60}},
        {"530 x 530: itself the large image", {0, 0}, {530, 530}, {90, 90}},
        {"110 x 110: itself the small image", {0, 0}, {110, 110}, {110, 110}},
        {"111 x 50: a made thumbnail", {0, 0}, {111, 50}, {90, 41}},
        {"800 x 600 turned left", {600, 800}, {360, 480}, {68, 90}},
    };
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(rows[i].what);
        EXPECT_EQ(sizeOf(in("ExtraLge", made[i])), rows[i].extraLarge);
        EXPECT_EQ(sizeOf(in("large", made[i])), rows[i].large);
        EXPECT_EQ(sizeOf(in("small", made[i])), rows[i].small);
    }
    // The turned photograph's pictures all show the turn.
    EXPECT_EQ(cornerColours(imageOf(in("ExtraLge", made[4]))), "GYRB");
    EXPECT_EQ(cornerColours(imageOf(in("large", made[4]))), "GYRB");
    EXPECT_EQ(cornerColours(imageOf(in("small", made[4]))), "GYRB");

    EXPECT_EQ(made[0].partNo, "1wide.jpg");
    EXPECT_EQ(made[0].shortText, "1wide.jpg");
    EXPECT_EQ(made[0].longText, "1wide.jpg");
    EXPECT_EQ(made[4].shortText, longName.substr(0, 20));
    EXPECT_EQ(made[4].partNo, longName.substr(0, 15));
    EXPECT_EQ(made[4].longText, longName);
    EXPECT_EQ(prompter.unscriptedCount(), 0) << prompter.transcript();
}

// Photographs as cameras and print work keep them: landscape pixels with
// the EXIF orientation tag 6 or 8 (big- and little-endian TIFF data), CMYK
// and YCCK files with and without Adobe's marker, small ones given on as
// they are. Every picture made (extra-large, large, small) is upright and
// in colour, at the sizes the classes give; a photograph whose picture data
// is damaged is named with its cause.
TEST_F(BatchPanel, PhotographsUprightAndInColour)
{
    using image::testing::InkFile;
    using image::testing::quartersInkJpeg;
    using image::testing::withExifOrientation;
    const auto put = [](const std::string& name, const std::string& bytes) {
        paths::writeFileAtomically(paths::join(Photos, name), bytes);
    };
    put("1tag6.jpg", withExifOrientation(quartersJpeg(1024, 683), 6, true));
    put("2tag8.jpg", withExifOrientation(quartersJpeg(1024, 683), 8, false));
    put("3ycck.jpg", quartersInkJpeg(800, 600, InkFile::Ycck));
    put("4adobe.jpg", withExifOrientation(quartersInkJpeg(300, 200, InkFile::AdobeCmyk), 3, false));
    put("5plain.jpg", withExifOrientation(quartersInkJpeg(100, 80, InkFile::PlainCmyk), 6, true));
    put("6damaged.jpg", image::testing::damagedInside(quartersJpeg(800, 600)));
    frmProductAddEdit& w = panel(Photos);

    // The panel shows a photograph upright, with its upright size.
    selectOnly(w, {0});
    emit w.JpgFileListView->itemDoubleClicked(file(w, 0));
    EXPECT_EQ(w.lblImageFile->text().toStdString(), "1tag6.jpg 683 * 1024");
    EXPECT_EQ(cornerColours(w.Photrim1->shownImage()), "BRYG");

    w.JpgFileListView->selectAll();
    prompter.answerMessage(ui::Answer::OK);  // the damaged photograph's extra-large picture
    w.cmdImport->click();
    const std::string damaged = std::string(Photos) + "\\6damaged.jpg: ";
    const std::vector<std::string> said = lines(*w.lstErrors);
    ASSERT_EQ(said.size(), 5u) << ::testing::PrintToString(said);
    EXPECT_EQ(said[0], "4adobe.jpg Too small for use as XL image");
    EXPECT_EQ(said[1], "5plain.jpg Too small for use as XL image");
    EXPECT_EQ(said[2].rfind("6damaged.jpg Create Large Failed: " + damaged, 0), 0u) << said[2];
    EXPECT_GT(said[2].size(), std::string("6damaged.jpg Create Large Failed: ").size() + damaged.size())
        << "the decoder's cause follows the file";
    EXPECT_EQ(said[3], "6damaged.jpg Lost Image");
    // Its extra-large picture was not stored: the item is not told as made.
    EXPECT_EQ(said[4], "6damaged.jpg Create Item Failed");
    EXPECT_EQ(prompter.lastMessage().text.rfind("Failed to compress and save extralarge image\r\n" + damaged, 0), 0u)
        << prompter.lastMessage().text;

    const std::vector<Item> made = items();
    ASSERT_GE(made.size(), 5u);
    const auto in = [&](const char* folder, const Item& item) {
        return std::string("C:\\Cat\\Lamps\\") + folder + "\\" + item.dbName + ".jpg";
    };
    struct Row {
        const char* what;
        QSize extraLarge, large, small;  // 0 x 0: no file
        const char* corners;
    };
    const Row rows[] = {
        {"1024 x 683 with tag 6", {683, 1024}, {320, 480}, {60, 90}, "BRYG"},
        {"1024 x 683 with tag 8", {683, 1024}, {320, 480}, {60, 90}, "GYRB"},
        {"800 x 600 YCCK", {800, 600}, {480, 360}, {90, 68}, "RGBY"},
        {"300 x 200 Adobe CMYK with tag 3", {0, 0}, {300, 200}, {90, 60}, "YBGR"},
        {"100 x 80 plain CMYK with tag 6", {0, 0}, {80, 100}, {80, 100}, "BRYG"},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].what);
        EXPECT_EQ(sizeOf(in("ExtraLge", made[i])), rows[i].extraLarge);
        EXPECT_EQ(sizeOf(in("large", made[i])), rows[i].large);
        EXPECT_EQ(sizeOf(in("small", made[i])), rows[i].small);
        for (const char* folder : {"ExtraLge", "large", "small"}) {
            if (const QImage picture = imageOf(in(folder, made[i])); !picture.isNull()) {
                EXPECT_EQ(cornerColours(picture), rows[i].corners) << folder;
            }
        }
    }
    EXPECT_EQ(prompter.unscriptedCount(), 0) << prompter.transcript();
}

// The same folder twice: the duplicate question, asked again when closed
// without an answer, then "Skip all duplicates" for the rest without
// asking; a run without lines closes the panel.
TEST_F(BatchPanel, SameFolderTwice)
{
    jpeg("a.jpg", 600, 400);
    jpeg("b.jpg", 640, 480);
    frmProductAddEdit& w = panel(Photos);
    w.JpgFileListView->selectAll();
    w.cmdImport->click();
    EXPECT_EQ(w.lstErrors->count(), 0);
    EXPECT_FALSE(w.JpgBatchCancel);
    EXPECT_TRUE(w.grpBatch->isHidden()) << "a clean run closes the panel";
    EXPECT_FALSE(w.BatchPanelOpen);
    EXPECT_EQ(w.lstProductID->count(), 2);
    ASSERT_EQ(items().size(), 2u);

    w.cmdBatch->click();
    w.Dir1->setPath("C:\\");
    w.Dir1->setPath(Photos);
    w.JpgFileListView->selectAll();
    int asked = 0;
    std::string prompt;
    whenNestedModal<frmBatchRepeatImage>([&](frmBatchRepeatImage& d) {
        ++asked;
        EXPECT_EQ(d.windowTitle().toStdString(), "Batch Processing");
        orv::testing::expectReadable(d, "duplicate question");
        whenNestedModal<frmBatchRepeatImage>([&](frmBatchRepeatImage& again) {
            ++asked;
            EXPECT_TRUE(again.isVisible());
            prompt = again.lblPrompt->text().toStdString();
            again.cmdSkipAll->click();
        });
        d.close();
    });
    w.cmdImport->click();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(prompt, "a.jpg already exists in this range");
    EXPECT_EQ(lines(*w.lstErrors),
              (std::vector<std::string>{"a.jpg already in this range", "b.jpg already in this range"}));
    EXPECT_EQ(items().size(), 2u);
    EXPECT_FALSE(w.lstErrors->isHidden());
    EXPECT_EQ(prompter.unscriptedCount(), 0) << prompter.transcript();
}

// One selected file asks all or one; Cancel during a run stops it before
// its next item.
TEST_F(BatchPanel, OneSelectedAndCancel)
{
    jpeg("a.jpg", 600, 400);
    jpeg("b.jpg", 600, 400);
    jpeg("c.jpg", 600, 400);
    frmProductAddEdit& w = panel(Photos);

    selectOnly(w, {1});
    whenNestedModal<frmBatchOPtion>([](frmBatchOPtion& d) {
        orv::testing::expectReadable(d, "all or one");
        d.cmdCancel->click();
    });
    w.cmdImport->click();
    EXPECT_TRUE(w.JpgBatchCancel);
    EXPECT_TRUE(items().empty());

    selectOnly(w, {1});
    whenNestedModal<frmBatchOPtion>([](frmBatchOPtion& d) { d.cmdOne->click(); });
    w.cmdImport->click();
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(items()[0].longText, "b.jpg");

    // All three again: b asks, and Cancel pressed meanwhile stops the run
    // before b's item (a was made before it).
    w.cmdBatch->click();
    w.Dir1->setPath("C:\\");
    w.Dir1->setPath(Photos);
    whenNestedModal<frmBatchRepeatImage>([&w](frmBatchRepeatImage& d) {
        EXPECT_TRUE(w.cmdCancelJpgBatch->isEnabled());
        EXPECT_FALSE(w.cmdExitBatch->isEnabled());
        EXPECT_FALSE(w.JpgFileListView->isEnabled());
        w.cmdCancelJpgBatch->click();
        d.cmdCreateThis->click();
    });
    w.JpgFileListView->selectAll();
    w.cmdImport->click();
    EXPECT_FALSE(w.InBatcImport);
    EXPECT_TRUE(w.JpgBatchCancel);
    const std::vector<Item> made = items();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1].longText, "a.jpg");
    EXPECT_FALSE(w.grpBatch->isHidden());
    EXPECT_EQ(prompter.unscriptedCount(), 0) << prompter.transcript();
}

}  // namespace
}  // namespace orv::items
