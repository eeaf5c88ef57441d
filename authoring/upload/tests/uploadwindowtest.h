#pragma once

// The upload window's tests: the catalogue of the main window's tests, the
// upload window behind the Publish tab's hand-over, a real FTP server on
// loopback, and a published catalogue for the uploads (offscreen and at a
// real X server alike).

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QListWidget>
#include <QtTest/qtestspontaneevent.h>

#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"
#include "authoring/mainwindow/otherwindows.h"
#include "authoring/mainwindow/tests/windowfixture.h"
#include "authoring/publishing/frmbuildhtml.h"
#include "authoring/schema/params.h"
#include "authoring/upload/frmfiletransfer.h"
#include "authoring/upload/frmrangeselforcopy.h"
#include "authoring/upload/uploadhosts.h"
#include "platform/ftp/tests/ftpserver.h"
#include "platform/paths/paths.h"
#include "platform/settings/settings.h"

namespace orv::upload::windowtest {

namespace fs = std::filesystem;
using orv::testing::FtpTestServer;

class CloseBox : public QCloseEvent {
public:
    CloseBox() { QSpontaneKeyEvent::setSpontaneous(this); }
};

inline void spit(const fs::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

inline std::vector<std::string> children(const QTreeWidgetItem* node, int role = Qt::DisplayRole)
{
    std::vector<std::string> out;
    for (int i = 0; i < node->childCount(); ++i)
        out.push_back(node->child(i)->data(0, role).toString().toStdString());
    return out;
}

inline std::vector<std::string> files(const QListWidget& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i)
        out.push_back(list.item(i)->text().toStdString());
    return out;
}

inline bool on(const QWidget* w)
{
    return !w->testAttribute(Qt::WA_Disabled);
}

// The catalogue of the main window's tests, the upload window behind the
// Publish tab's hand-over, and a real FTP server on loopback.
class UploadWindow : public mainwindow::testing::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        frmFileTransfer::Install();
    }
    void TearDown() override
    {
        core::UnloadForm<frmFileTransfer>();
        core::UnloadForm<frmRangeSelForCopy>();
        core::UnloadForm<publishing::FrmBuildHTML>();
        mainwindow::frmFileTransfer::Install({});
        // Hosts remembered as taking TLS are the user's, not the test's: the
        // next test logs on to the same loopback host without TLS.
        settings::removeKey(TlsHostsKey);
        settings::removeKey(TrustedCertificatesKey);
        WindowTest::TearDown();
    }

    frmFileTransfer& open(const std::string& setName = {}, const std::string& setDir = {})
    {
        mainwindow::frmFileTransfer::Caller() = &shown();
        mainwindow::frmFileTransfer::theDb() = catDb();
        mainwindow::frmFileTransfer::PubSetId() = setName.empty() ? 0 : 1;
        mainwindow::frmFileTransfer::SelectionSetName() = setName;
        mainwindow::frmFileTransfer::CatDataSourceDir() = setDir;
        shown().hide();
        mainwindow::frmFileTransfer::Show();
        settle();
        frmFileTransfer& w = core::Form<frmFileTransfer>();
        EXPECT_TRUE(w.isVisible());
        return w;
    }

    void logOn(frmFileTransfer& w, const FtpTestServer& server, const std::string& password = {})
    {
        w.FtpOptions.port = server.port();
        w.txtHost->setText("127.0.0.1");
        w.txtLogonName->setText(QString::fromStdString(server.setup().user));
        w.txtPwrd->setText(QString::fromStdString(password.empty() ? server.setup().password : password));
        w.cmdConnect->click();
    }

    QTreeWidgetItem* root(frmFileTransfer& w) { return w.TreeView1->topLevelItem(0); }

    // The catalogue's publishing state, stored and in force.
    void setState(std::int16_t state)
    {
        schema::Params(db).write(schema::params::SeekmillState, state);
        core::globals().CurSeekmillState = state;
    }
};

// The published catalogue in C:\Cat as the upload sends it.
inline void publishCatalogue()
{
    const fs::path cat = paths::toNative("C:\\Cat");
    fs::create_directories(cat / "Searches/Ranges");
    spit(cat / "Searches/Ranges/TopRanges.htm", "top");
    spit(cat / "Index.htm", "index");
    spit(cat / "Photo.JPG", "photo");
    fs::create_directories(cat / "_Release_/web");
    fs::create_directories(cat / "_Release_/javahelp");
    spit(cat / "_Release_/ReadMe.txt", "readme");
    spit(cat / "_Release_/web/Page.html", "page");
    spit(cat / "_Release_/javahelp/Help.htm", "help");
    spit(cat / "_Release_/javahelp/Help.htm.bak", "old help");
    fs::create_directories(cat / "Searches1");
    spit(cat / "Searches1/x.htm", "x");
    fs::create_directories(cat / "_TLarge_");
    spit(cat / "_TLarge_/t.jpg", "t");
    fs::create_directories(cat / "Lamps/Small");
    spit(cat / "Lamps/Small/A1.jpg", "a1");
    fs::create_directories(cat / "FlatFileDb");
    spit(cat / "FlatFileDb/tblkeyword.tbl", "keywords");
    spit(cat / "FlatFileDb/old.BAK", "old");
}

}  // namespace orv::upload::windowtest
