#include "authoring/items/soundplayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

#include "platform/paths/paths.h"

namespace orv::items {

SoundPlayer::SoundPlayer(QWidget* parent) : QWidget(parent) {}

void SoundPlayer::setFileName(const QString& windowsPath)
{
    fileName_ = windowsPath;
    if (!player_) {
        player_ = new QMediaPlayer(this);
        output_ = new QAudioOutput(this);
        player_->setAudioOutput(output_);
    }
    player_->setSource(QUrl::fromLocalFile(QString::fromStdString(paths::toNative(windowsPath.toStdString()))));
}

}  // namespace orv::items
