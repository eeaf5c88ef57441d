/*
 * Asks for the folder that is to receive a download file, using one dialog instance that is kept
 * between uses. ask sets the file name and runs the dialog; showEvent then resets the choice
 * through Form_Activate. Moves in the list come back through lstDocDirs_Change, which keeps SelDir
 * equal to the last allowed folder. Use and Cancel set Result and hide the window, which ends exec
 * and lets ask return.
 */
#include "authoring/items/frmdownloadpath.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "authoring/attachments/attachments.h"
#include "authoring/base/textchecks.h"
#include "authoring/core/forms.h"
#include "authoring/core/windowkit.h"
#include "authoring/items/directorylist.h"
#include "platform/paths/paths.h"
#include "platform/ui/prompter.h"
#include "platform/ui/units.h"

namespace orv::items {

FrmDownloadPath::FrmDownloadPath(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("frmDownloadPath");
    setWindowTitle(QStringLiteral("Select download path"));

    Label1 = new QLabel(QStringLiteral("Download File name"), this);
    Label1->setObjectName("Label1");
    lblFname = new QLabel(this);
    lblFname->setObjectName("lblFname");
    lblDirTitle = new QLabel(QStringLiteral("Copy the file to the download directory or one of its sub-directories, "
                                            "or create a new directory there to hold it."),
                             this);
    lblDirTitle->setObjectName("lblDirTitle");
    lblDirTitle->setWordWrap(true);
    lstDocDirs = new DirectoryList(this);
    lstDocDirs->setObjectName("lstDocDirs");
    txtNewDir = new QLineEdit(this);
    txtNewDir->setObjectName("txtNewDir");
    cmdNewDocDir = new QPushButton(QStringLiteral("Add Directory"), this);
    cmdNewDocDir->setObjectName("cmdNewDocDir");
    cmdUse = new QPushButton(QStringLiteral("Use"), this);
    cmdUse->setObjectName("cmdUse");
    cmdUse->setToolTip(QStringLiteral("Use / Update"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setToolTip(QStringLiteral("Cancel"));
    // Without this, Enter in the name box or the list could press one of the buttons.
    for (QPushButton* b : {cmdNewDocDir, cmdUse, cmdCancel})
        b->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(lblFname);
    layout->addWidget(lblDirTitle);
    layout->addWidget(lstDocDirs);
    auto* add = new QHBoxLayout;
    add->addWidget(txtNewDir);
    add->addWidget(cmdNewDocDir);
    layout->addLayout(add);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdUse);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    // The dialog takes its size from the layout, so the minimum sizes set below decide how large
    // it is.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    lblDirTitle->setMinimumWidth(ui::windowPixels(4500));
    lstDocDirs->setMinimumHeight(ui::windowPixels(2400));

    connect(lstDocDirs, &DirectoryList::changed, this, &FrmDownloadPath::lstDocDirs_Change);
    connect(cmdNewDocDir, &QPushButton::clicked, this, &FrmDownloadPath::cmdNewDocDir_Click);
    connect(cmdUse, &QPushButton::clicked, this, &FrmDownloadPath::cmdUse_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmDownloadPath::cmdCancel_Click);
}

void FrmDownloadPath::ShowModal(QWidget* owner)
{
    // Stored before exec, because showEvent centres on it while exec is starting.
    owner_ = owner;
    exec();
}

std::optional<std::string> FrmDownloadPath::ask(QWidget* owner, const std::string& fileName)
{
    auto& d = core::Form<FrmDownloadPath>();
    // Must precede ShowModal, since Form_Activate copies the name into the label during the
    // showing.
    d.Fname = fileName;
    d.ShowModal(owner);
    if (!d.Result)
        return std::nullopt;
    return d.SelDir;
}

void FrmDownloadPath::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, such as a restore after minimising. Skipping
    // them keeps the author's choice from being reset.
    if (!event->spontaneous()) {
        core::centreOnWindow(*this, owner_);
        Form_Activate();
    }
}

void FrmDownloadPath::reject()
{
    // No close box and no Escape: Use or Cancel decide.
}

void FrmDownloadPath::Form_Activate()
{
    Result = false;
    // Set before setPath below, whose changed() slot compares the path with it.
    root_ = attachments::downloadDirectory();
    paths::createDirectories(root_);
    // Assigned here as well, because setPath signals nothing when the list already stands at the
    // root from the previous showing.
    SelDir = root_;
    lstDocDirs->setPath(root_);
    lblFname->setText(QString::fromStdString(Fname));
}

void FrmDownloadPath::lstDocDirs_Change()
{
    // Opening ".." at the root shows the path taken: the list moves to the parent, keepListInside
    // sends it back, the nested call stores the root in SelDir, and this outer call gets false and
    // leaves it alone.
    if (keepListInside(*lstDocDirs, root_))
        SelDir = lstDocDirs->Path();
}

void FrmDownloadPath::cmdNewDocDir_Click()
{
    addDirectoryFromBox(*lstDocDirs, *txtNewDir);
}

void FrmDownloadPath::cmdUse_Click()
{
    Result = true;
    // Hiding ends the modal loop. reject() does nothing here, so the buttons cannot close through
    // it.
    hide();
}

void FrmDownloadPath::cmdCancel_Click()
{
    Result = false;
    hide();
}

}  // namespace orv::items
