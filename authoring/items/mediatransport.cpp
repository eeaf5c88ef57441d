#include "authoring/items/mediatransport.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QHBoxLayout>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPushButton>
#include <QUrl>

namespace orv::items {

MediaTransport::MediaTransport(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MediaTransport"));
    play_ = new QPushButton(QStringLiteral("Play"), this);
    play_->setObjectName(QStringLiteral("cmdPlay"));
    stop_ = new QPushButton(QStringLiteral("Stop"), this);
    stop_->setObjectName(QStringLiteral("cmdStop"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(play_);
    row->addWidget(stop_);
    row->addStretch(1);
    connect(play_, &QPushButton::clicked, this, &MediaTransport::play);
    connect(stop_, &QPushButton::clicked, this, &MediaTransport::stop);
    updateButtons();
}

void MediaTransport::attach(QMediaPlayer* player)
{
    Q_ASSERT(!player_ && player);
    player_ = player;
    // Sound only where there is somewhere to send it: the media back end
    // does not survive an audio output without a device.
    if (!QMediaDevices::defaultAudioOutput().isNull())
        player_->setAudioOutput(new QAudioOutput(player_));
    connect(player_, &QMediaPlayer::playbackStateChanged, this, &MediaTransport::updateButtons);
    connect(player_, &QMediaPlayer::sourceChanged, this, &MediaTransport::updateButtons);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, &MediaTransport::updateButtons);
    connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString& text) {
        // The back end may report one failure more than once, and again
        // at each try to play the file.
        if (error == QMediaPlayer::NoError || failureReported_)
            return;
        failureReported_ = true;
        stop();
        updateButtons();
        emit failed(static_cast<int>(error), text.isEmpty() ? player_->errorString() : text);
    });
    updateButtons();
}

void MediaTransport::setSource(const QString& nativePath)
{
    Q_ASSERT(player_);
    failureReported_ = false;
    player_->stop();
    // The same file again is opened afresh (a player keeps a source it
    // already has as it is, failure included).
    player_->setSource(QUrl());
    if (!nativePath.isEmpty())
        player_->setSource(QUrl::fromLocalFile(nativePath));
    updateButtons();
}

bool MediaTransport::playable() const
{
    return player_ && !player_->source().isEmpty() && !failureReported_ &&
           player_->mediaStatus() != QMediaPlayer::InvalidMedia;
}

void MediaTransport::play()
{
    if (playable())
        player_->play();
}

void MediaTransport::stop()
{
    if (player_)
        player_->stop();
}

void MediaTransport::updateButtons()
{
    const bool open = playable();
    const QMediaPlayer::PlaybackState state = player_ ? player_->playbackState() : QMediaPlayer::StoppedState;
    play_->setEnabled(open && state != QMediaPlayer::PlayingState);
    stop_->setEnabled(open && state != QMediaPlayer::StoppedState);
}

}  // namespace orv::items
