#include "authoring/items/movieplayer.h"

#include <QHideEvent>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QVideoSink>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

#include "authoring/items/mediatransport.h"
#include "platform/paths/paths.h"

namespace orv::items {

MoviePlayer::MoviePlayer(QWidget* parent) : QWidget(parent)
{
    setObjectName("ActiveMovie1");
    // The picture's place, empty until the first movie.
    screen_ = new QWidget(this);
    screen_->setObjectName(QStringLiteral("screen"));
    auto* screenLayout = new QVBoxLayout(screen_);
    screenLayout->setContentsMargins(0, 0, 0, 0);
    transport_ = new MediaTransport(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen_, 1);
    layout->addWidget(transport_);
    connect(transport_, &MediaTransport::failed, this, &MoviePlayer::Error);
}

void MoviePlayer::makePlayer()
{
    if (player_)
        return;
    player_ = new QMediaPlayer(this);
    video_ = new QVideoWidget(screen_);
    screen_->layout()->addWidget(video_);
    player_->setVideoOutput(video_);
    transport_->attach(player_);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        switch (status) {
        case QMediaPlayer::NoMedia: emit OpenStateChange(0); break;
        case QMediaPlayer::LoadingMedia: emit OpenStateChange(1); break;
        case QMediaPlayer::LoadedMedia:
            // Stopping a file reports it loaded again, also on the way to
            // none: only a file that is still the one asked for is open.
            if (!fileName_.isEmpty() && !player_->source().isEmpty())
                emit OpenStateChange(StateOpen);
            break;
        case QMediaPlayer::EndOfMedia:
            if (AutoRewind)
                player_->setPosition(0);
            break;
        default: break;
        }
    });
}

QSize MoviePlayer::ImageSize() const
{
    if (!player_)
        return {};
    // The file's own data, the video track's (where the GStreamer back end
    // puts it), then the frames shown.
    const QList<QMediaMetaData> tracks = player_->videoTracks();
    const int track = player_->activeVideoTrack();
    for (const QMediaMetaData& data :
         {player_->metaData(), track >= 0 && track < tracks.size() ? tracks.at(track) : QMediaMetaData()}) {
        const QSize size = data.value(QMediaMetaData::Resolution).toSize();
        if (size.isValid() && !size.isEmpty())
            return size;
    }
    const QSize shown = video_->videoSink() ? video_->videoSink()->videoSize() : QSize();
    return shown.isValid() ? shown : QSize();
}

void MoviePlayer::Open(const QString& fileName)
{
    fileName_ = fileName;
    if (fileName.isEmpty()) {
        if (player_)
            transport_->setSource(QString());
        return;
    }
    makePlayer();
    try {
        const std::string native = paths::toNative(fileName.toStdString());
        transport_->setSource(QString::fromStdString(native));
    } catch (const std::exception& e) {
        // The movie before must not play in its place.
        transport_->setSource(QString());
        emit Error(-1, QString::fromStdString(e.what()));
        return;
    }
    if (AutoStart)
        transport_->play();
}

void MoviePlayer::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous())
        transport_->stop();
    QWidget::hideEvent(event);
}

}  // namespace orv::items
