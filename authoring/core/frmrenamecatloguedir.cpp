/*
 * Shows a warning about a catalogue directory's name and can rename the directory. The caller sets
 * OldPath, ShowModal runs the window, and Form_Activate splits the path into the parts that
 * cmdRename_Click needs. Either button's handler ends the modal show by hiding the window, and
 * NewPath tells the outcome: empty unless a rename succeeded.
 */
#include "authoring/core/frmrenamecatloguedir.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "authoring/core/cataloguedir.h"
#include "authoring/core/errorinfo.h"
#include "authoring/core/windowkit.h"
#include "platform/ui/prompter.h"
#include "platform/ui/units.h"

namespace orv::core {

namespace {

// Converts a position and size in twips, 1440 to the inch, to window pixels, each value on its
// own.
QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(ui::windowPixels(left), ui::windowPixels(top), ui::windowPixels(width),
                 ui::windowPixels(height));
}

}  // namespace

FrmRenameCatlogueDir::FrmRenameCatlogueDir(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("frmRenameCatlogueDir");
    setWindowTitle(QStringLiteral("Rename catalogue dir"));
    setFixedSizeTwips(*this, 4620, 3330);

    // Laid out in place, as the window is of fixed size and Rename is meant
    // to lie outside it.
    lblMessage = new QLabel(this);
    lblMessage->setObjectName("lblMessage");
    lblMessage->setFrameShape(QFrame::Box);
    lblMessage->setWordWrap(true);
    lblMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblMessage->setGeometry(twipsRect(120, 120, 4380, 2130));

    txtOldPath = new QLineEdit(this);
    txtOldPath->setObjectName("txtOldPath");
    txtOldPath->setGeometry(twipsRect(120, 2400, 4380, 315));

    cmdIgnore = new QPushButton(QStringLiteral("OK"), this);
    cmdIgnore->setObjectName("cmdIgnore");
    // Neither button is auto-default, so Enter in the text box triggers no click.
    cmdIgnore->setAutoDefault(false);
    cmdIgnore->setGeometry(twipsRect(1830, 2820, 960, 375));

    cmdRename = new QPushButton(QStringLiteral("Rename"), this);
    cmdRename->setObjectName("cmdRename");
    cmdRename->setAutoDefault(false);
    // The left edge at 5730 twips is past the window's width of 4620.
    cmdRename->setGeometry(twipsRect(5730, 2820, 960, 375));

    connect(cmdIgnore, &QPushButton::clicked, this, &FrmRenameCatlogueDir::cmdIgnore_Click);
    connect(cmdRename, &QPushButton::clicked, this, &FrmRenameCatlogueDir::cmdRename_Click);

    // Load
    lblMessage->setText(QStringLiteral(
        "The last directory name in the path is used as the directory name to hold the catalogue on the web site.\r\n"
        "It is recomended that you rename this directory\r\n"
        "This directory names should only contain \r\n"
        "a to z A to Z 0 to 9 and \\ / - _ . \r\n"
        "Spaces not allowed in names as they cause troubles on some servers\r\n"
        "\r\n"
        "Exit application and rename directory manually."));
}

void FrmRenameCatlogueDir::ShowModal(QWidget* owner)
{
    owner_ = owner;
    exec();
}

void FrmRenameCatlogueDir::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events, such as a restore, must not reset the name being typed.
    if (!event->spontaneous()) {
        centreOnWindow(*this, owner_);
        Form_Activate();
    }
}

void FrmRenameCatlogueDir::Form_Activate()
{
    NewPath.clear();
    const DirectoryParts parts = splitLastDirectory(OldPath);
    // OldPath is replaced by its split form, so the caller finds it without the trailing
    // separator. For "C:\Data\My Shop\" the text box gets "My Shop".
    OldPath = parts.path;
    parentPath_ = parts.parent;
    txtOldPath->setText(QString::fromStdString(parts.name));
    txtOldPath->setFocus();
}

void FrmRenameCatlogueDir::cmdIgnore_Click()
{
    hide();
}

void FrmRenameCatlogueDir::cmdRename_Click()
{
    const std::string typed = txtOldPath->text().toStdString();
    try {
        // The name part is left empty, as the new name is passed separately. NewPath is assigned
        // only if the call does not throw.
        NewPath = renameCatalogueDirectory(DirectoryParts{OldPath, parentPath_, {}}, typed);
    } catch (const NotWebSafeName& e) {
        // An unsuitable name keeps the window open with the focus in the box, ready for another.
        ui::msgBox(e.what(), ui::mb::OKOnly | ui::mb::Critical, "Rename catalogue directory");
        txtOldPath->setFocus();
        return;
    } catch (const std::exception& e) {
        NewPath.clear();
        ui::msgBox(errorInfoOf(e).numberFirst());
        return;
    }
    hide();
}

}  // namespace orv::core
