/*
 * Builds a borderless window of fixed size in its constructor, with the emblem beside a column of
 * three labels, and centres it each time a show event arrives. The widgets and layouts hang on the
 * window through Qt's parent chain, which deletes them with it.
 */
#include "authoring/core/frmsplash.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "authoring/core/windowkit.h"
#include "platform/ui/units.h"

namespace orv::core {

FrmSplash::FrmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName("FrmSplash");
    setFixedSizeTwips(*this, 4635, 1410);
    setAutoFillBackground(true);

    auto* picture = new QLabel(this);
    picture->setObjectName("imgEmblem");
    const int pictureSize = ui::windowPixels(525);
    picture->setPixmap(orvantaEmblem(pictureSize));
    picture->setFixedSize(pictureSize, pictureSize);

    QFont font = this->font();
    font.setPointSizeF(9.75);

    lblVersion = new QLabel(this);
    lblVersion->setObjectName("lblVersion");
    QFont bold = font;
    bold.setBold(true);
    lblVersion->setFont(bold);

    auto* lblCopyright = new QLabel(QStringLiteral("\u00A9 The Orvanta developers"), this);
    lblCopyright->setObjectName("lblCopyright");
    lblCopyright->setFont(font);
    auto* lblRights = new QLabel(QStringLiteral("All rights reserved."), this);
    lblRights->setObjectName("lblRights");
    lblRights->setFont(font);

    // The column gets no parent here; addLayout below puts it into the row, which takes over its
    // ownership.
    auto* lines = new QVBoxLayout;
    lines->addWidget(lblVersion);
    lines->addWidget(lblCopyright);
    lines->addWidget(lblRights);
    auto* row = new QHBoxLayout(this);
    row->addWidget(picture, 0, Qt::AlignVCenter);
    row->addSpacing(ui::windowPixels(180));
    row->addLayout(lines, 1);

    lblVersion->setText(QStringLiteral("Orvanta Halvern"));
}

void FrmSplash::showEvent(QShowEvent* event)
{
    // Centring waits for the show event rather than the constructor, so a window hidden and shown
    // again goes back to the middle.
    QWidget::showEvent(event);
    centreOnScreen(*this);
}

}  // namespace orv::core
