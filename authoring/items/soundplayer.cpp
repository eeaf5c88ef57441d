/*
 * Wires a transport's buttons to a media player made on first use, and turns file paths and
 * failures into what each side expects.
 */
#include "authoring/items/soundplayer.h"

#include <exception>

#include <QHBoxLayout>
#include <QHideEvent>
#include <QMediaPlayer>

#include "authoring/items/mediatransport.h"
#include "platform/paths/paths.h"
#include "platform/ui/prompter.h"

namespace orv::items {

SoundPlayer::SoundPlayer(QWidget* parent) : QWidget(parent)
{
    transport_ = new MediaTransport(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(transport_, 0, Qt::AlignVCenter);
    connect(transport_, &MediaTransport::failed, this,
            [](int, const QString& description) { ui::msgBox(description.toStdString()); });
}

void SoundPlayer::setFileName(const QString& windowsPath)
{
    // Stored before the conversion, so FileName() returns the new path even when this call throws.
    fileName_ = windowsPath;
    if (!player_) {
        player_ = new QMediaPlayer(this);
        transport_->attach(player_);
    }
    QString native;
    try {
        native = QString::fromStdString(paths::toNative(windowsPath.toStdString()));
    } catch (const std::exception&) {
        // The file before must not play in its place.
        transport_->setSource(QString());
        throw;
    }
    transport_->setSource(native);
}

void SoundPlayer::hideEvent(QHideEvent* event)
{
    // Spontaneous hide events come from the window system, as when the window is minimised; the
    // sound then plays on.
    if (!event->spontaneous())
        transport_->stop();
    QWidget::hideEvent(event);
}

}  // namespace orv::items
