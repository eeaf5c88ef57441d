/*
 * Builds a fixed-size modal dialog with a title panel, a framed column of notices and two buttons
 * that open the web site. The constructor makes the widgets, lays them out from top to bottom and
 * connects the buttons, which leaves only the centring for the time of showing. Each widget has a
 * parent, so all of them are destroyed with the dialog. The back button ends the dialog through
 * reject, while the help button opens its topic without closing it.
 */
#include "authoring/core/frmabout.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "authoring/core/helpviewer.h"
#include "authoring/core/windowkit.h"
#include "platform/process/process.h"
#include "platform/ui/units.h"

namespace orv::core {

namespace {

// Word wrap lets a long notice grow downwards within the fixed width of the window.
QLabel* textLine(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

}  // namespace

FrmAbout::FrmAbout(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("frmAbout");
    setWindowTitle(QStringLiteral("About Orvanta"));
    setModal(true);
    setFixedSizeTwips(*this, 4575, 9975);

    // Title panel: back at the left, help at the right, the caption between.
    grpAboutTitle = new QLabel(this);
    grpAboutTitle->setObjectName("grpAboutTitle");
    grpAboutTitle->setAlignment(Qt::AlignCenter);
    grpAboutTitle->setFrameShape(QFrame::Panel);
    grpAboutTitle->setFrameShadow(QFrame::Raised);
    grpAboutTitle->setMinimumHeight(ui::windowPixels(600));
    QFont titleFont = grpAboutTitle->font();
    titleFont.setBold(true);
    grpAboutTitle->setFont(titleFont);

    cmdBack = new QToolButton(grpAboutTitle);
    cmdBack->setObjectName("cmdBack");
    cmdBack->setToolTip(QStringLiteral("Back"));
    cmdBack->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    cmdHelpAbout = new QToolButton(grpAboutTitle);
    cmdHelpAbout->setObjectName("cmdHelpAbout");
    cmdHelpAbout->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    // The layout sits on the label itself, so the buttons lie over the panel while its own centred
    // text is drawn between them.
    auto* titleRow = new QHBoxLayout(grpAboutTitle);
    titleRow->setContentsMargins(4, 4, 4, 4);
    titleRow->addWidget(cmdBack);
    titleRow->addStretch(1);
    titleRow->addWidget(cmdHelpAbout);

    // The notices.
    auto* notices = new QFrame(this);
    notices->setObjectName("fraNotices");
    notices->setFrameShape(QFrame::Box);
    auto* noticeLines = new QVBoxLayout(notices);
    noticeLines->addWidget(textLine(QStringLiteral(" for Windows 95,98, NT4, 2000, XP"), notices));
    noticeLines->addWidget(textLine(QStringLiteral("This program is protected by copyright law. Copying or "
                                                   "distributing it, or any part of it, without permission "
                                                   "is not allowed."),
                                    notices));
    noticeLines->addWidget(
        textLine(QStringLiteral("This software is based in part on the work of the Independent Jpeg Group"), notices));
    noticeLines->addWidget(textLine(QStringLiteral("Orvanta is made and looked after by the Orvanta developers."), notices));
    auto* emblem = new QLabel(notices);
    emblem->setObjectName("imgEmblem");
    emblem->setPixmap(orvantaEmblem(ui::windowPixels(480)));
    emblem->setToolTip(QString::fromLatin1(SiteAddress1));
    // The alignment keeps the label at its own size, so the tooltip belongs to the picture and not
    // to the whole row.
    noticeLines->addWidget(emblem, 0, Qt::AlignHCenter);

    // The web site.
    cmdOurSite1 = new QPushButton(QString::fromLatin1(SiteAddress1), this);
    cmdOurSite1->setObjectName("cmdOurSite1");
    auto* lblOr = new QLabel(QStringLiteral("or"), this);
    lblOr->setObjectName("lblOr");
    lblOr->setAlignment(Qt::AlignHCenter);
    cmdOurSite = new QPushButton(QString::fromLatin1(SiteAddress), this);
    cmdOurSite->setObjectName("cmdOurSite");

    auto* column = new QVBoxLayout(this);
    column->addWidget(grpAboutTitle);
    // Stretch 1 gives the notices the height that the other rows leave over.
    column->addWidget(notices, 1);
    column->addWidget(cmdOurSite1);
    column->addWidget(lblOr);
    column->addWidget(cmdOurSite);

    connect(cmdBack, &QToolButton::clicked, this, &FrmAbout::cmdBack_Click);
    connect(cmdHelpAbout, &QToolButton::clicked, this, &FrmAbout::cmdHelpAbout_Click);
    // With `this` as context, the connection ends when the dialog is destroyed. The lambda needs
    // no capture because the address is a static constant.
    connect(cmdOurSite1, &QPushButton::clicked, this, [] { process::openAddress(SiteAddress1); });
    connect(cmdOurSite, &QPushButton::clicked, this, [] { process::openAddress(SiteAddress); });

    grpAboutTitle->setText(QStringLiteral("Orvanta Halvern"));
}

void FrmAbout::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centring is done at each showing and not in the constructor, so it follows where the owner
    // is at that moment.
    centreOnWindow(*this, parentWidget());
}

void FrmAbout::cmdBack_Click()
{
    // Makes exec() return Rejected, the same result as the Escape key gives.
    reject();
}

void FrmAbout::cmdHelpAbout_Click()
{
    ShowHelpTopic(888);
}

}  // namespace orv::core
