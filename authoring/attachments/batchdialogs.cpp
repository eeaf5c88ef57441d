/*
 * Asks the two questions of a batch import in small modal windows. The static ask functions build
 * a dialog on the stack, run it and return the number its buttons stored. A button stores its
 * number and then hides the dialog, which ends exec(). Closing the window stores nothing, so the
 * caller gets 0.
 */
#include "authoring/attachments/batchdialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

#include "authoring/core/windowkit.h"

namespace orv::attachments {

namespace {

// CustomizeWindowHint turns off the default title bar buttons, so the title and the close box have
// to be asked for by name.
constexpr Qt::WindowFlags DialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
    Qt::MSWindowsFixedSizeDialogHint;

QPushButton* button(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    // Inside a QDialog push buttons are auto-default, and Enter could then give an answer by
    // accident.
    b->setAutoDefault(false);
    return b;
}

QLabel* label(QWidget* parent, const char* name, const char* text)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

}  // namespace

// ---------------------------------------------------------------------------

frmBatchOPtion::frmBatchOPtion(QWidget* owner) : QDialog(owner, DialogFlags)
{
    setObjectName("frmBatchOPtion");
    setWindowTitle(QStringLiteral("Batch Imports"));
    auto* question = label(this, "Label1", "Import All or One Image ?");
    cmdAll = button(this, "cmdAll", "All");
    cmdOne = button(this, "cmdOne", "One");
    cmdCancel = button(this, "cmdCancel", "");
    cmdCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    cmdCancel->setToolTip(QStringLiteral("cancel batch"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(question);
    auto* choices = new QHBoxLayout;
    choices->addWidget(cmdAll);
    choices->addWidget(cmdOne);
    layout->addLayout(choices);
    layout->addWidget(cmdCancel, 0, Qt::AlignHCenter);
    core::setFixedSizeTwips(*this, 2325, 2040);

    // The answer is stored before hide(), because hiding lets exec() return and ask reads the
    // field straight afterwards.
    connect(cmdAll, &QPushButton::clicked, this, [this] {
        Response = 2;
        hide();
    });
    connect(cmdOne, &QPushButton::clicked, this, [this] {
        Response = 1;
        hide();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        Response = 0;
        hide();
    });
}

int frmBatchOPtion::ask(QWidget* owner)
{
    frmBatchOPtion dialog(owner);
    dialog.exec();
    return dialog.Response;
}

void frmBatchOPtion::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Ignoring them leaves the window where the user moved it.
    if (!event->spontaneous())
        core::centreOnScreen(*this);
}

// ---------------------------------------------------------------------------

frmBatchRepeatImage::frmBatchRepeatImage(QWidget* owner) : QDialog(owner, DialogFlags)
{
    setObjectName("frmBatchRepeatImage");
    setWindowTitle(QStringLiteral("Batch Processing"));
    auto* warning = label(this, "Label1",
                          "A duplicate record using the image file name is about to be created. You may have "
                          "already batched in this image");
    // Empty until Form_Activate fills it, as ProductName is not known during construction.
    lblPrompt = label(this, "lblPrompt", "");
    auto* ask = label(this, "Label2", "....do you want to....");
    cmdCreateThis = button(this, "cmdCreateThis", "Create new record from this image");
    cmdSkipThis = button(this, "cmdSkipThis", "Skip creating new record from this image");
    cmdCreateAll = button(this, "cmdCreateAll", "Create new record from all images");
    cmdSkipAll = button(this, "cmdSkipAll", "Skip all duplicates");

    auto* layout = new QVBoxLayout(this);
    // A braced list in a range-based for needs one element type, so labels and buttons are each
    // cast to QWidget*.
    for (QWidget* w : {static_cast<QWidget*>(warning), static_cast<QWidget*>(lblPrompt), static_cast<QWidget*>(ask),
                       static_cast<QWidget*>(cmdCreateThis), static_cast<QWidget*>(cmdSkipThis),
                       static_cast<QWidget*>(cmdCreateAll), static_cast<QWidget*>(cmdSkipAll)})
        layout->addWidget(w);
    core::setFixedSizeTwips(*this, 3270, 3255);

    // The numbers do not follow the order on screen: creating is even (2 this, 4 all) and skipping
    // odd (1 this, 3 all). The import compares them by size, with 3 and above holding for the
    // whole run.
    connect(cmdCreateThis, &QPushButton::clicked, this, [this] { answer(2); });
    connect(cmdSkipThis, &QPushButton::clicked, this, [this] { answer(1); });
    connect(cmdCreateAll, &QPushButton::clicked, this, [this] { answer(4); });
    connect(cmdSkipAll, &QPushButton::clicked, this, [this] { answer(3); });
}

void frmBatchRepeatImage::answer(int option)
{
    DuplicateOPtion = option;
    hide();
}

// Clears the answer as well as naming the file, so a dialog closed without a choice yields 0.
void frmBatchRepeatImage::Form_Activate()
{
    DuplicateOPtion = 0;
    lblPrompt->setText(QString::fromStdString(ProductName + " already exists in this range"));
}

int frmBatchRepeatImage::ask(QWidget* owner, const std::string& ProductName)
{
    frmBatchRepeatImage dialog(owner);
    // Must be set before exec(), since the show event builds the prompt from it.
    dialog.ProductName = ProductName;
    dialog.exec();
    return dialog.DuplicateOPtion;
}

void frmBatchRepeatImage::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show must not get here, as Form_Activate would reset the answer.
    if (!event->spontaneous()) {
        Form_Activate();
        core::centreOnScreen(*this);
    }
}

}  // namespace orv::attachments
