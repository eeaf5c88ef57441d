/*
 * Plays one local movie or sound file at a time when Qt offers a working media player. The
 * constructor makes the return button and the title first and stops there if no player can be had,
 * so PlayFile and OnReturn test the player pointer. Playback errors arrive through the player's
 * signal, not as a result of PlayFile.
 */
#include "viewer/panes/moviepane.h"

#include <QAudioOutput>
#include <QLineEdit>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPushButton>
#include <QUrl>
#include <QVideoWidget>

#include "viewer/app/viewerapp.h"
#include "viewer/model/strings.h"

namespace orv::viewer {

CMoviePane::CMoviePane(QWidget* parent, CViewerApp& app, Player player) : Pane(parent, "CMoviePane"), app_(app)
{
    m_returnButton = narrowButton(this, "id1031", 75, 466, 100, 20, viewerText(112));
    m_title = placed<QLineEdit>(this, "id1014", 178, 466, 136, 20);
    m_title->setReadOnly(true);
    m_title->setAlignment(Qt::AlignCenter);
    setWhite(m_title);
    connect(m_returnButton, &QPushButton::clicked, this, [this] { OnReturn(); });

    if (player == Player::None)
        return;
    player_ = new QMediaPlayer(this);
    if (!player_->isAvailable()) {
        // Resetting the pointer is what makes HasPlayer answer false from here on.
        delete player_;
        player_ = nullptr;
        return;
    }
    video_ = new QVideoWidget(this);
    video_->setObjectName(QStringLiteral("id1050"));
    video_->setGeometry(3, 3, 486, 462);
    // Sound only where there is somewhere to send it: the media back end
    // does not survive an audio output without a device.
    if (!QMediaDevices::defaultAudioOutput().isNull()) {
        audio_ = new QAudioOutput(this);
        player_->setAudioOutput(audio_);
    }
    player_->setVideoOutput(video_);
    connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString& text) {
        if (error != QMediaPlayer::NoError)
            onError(text);
    });
}

void CMoviePane::PlayFile(const std::string& path)
{
    if (!player_)
        return;
    // Each new file gets its own chance to report a failure.
    errorShown_ = false;
    player_->stop();
    player_->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
    player_->play();
}

void CMoviePane::onError(const QString& text)
{
    // The back end may report one failure more than once.
    if (errorShown_)
        return;
    errorShown_ = true;
    // The player exists here, because only its own signal leads to this method. Its stored error
    // text stands in when the signal brings none.
    ViewerMessage(text.isEmpty() ? player_->errorString().toStdString() : text.toStdString());
}

void CMoviePane::SetTitle(const QString& title)
{
    m_title->setText(title);
}

void CMoviePane::OnReturn()
{
    if (player_) {
        player_->stop();
        // The empty source releases the file; stopping alone would keep it set.
        player_->setSource(QUrl());
    }
    app_.ReturnToSelection();
}

}  // namespace orv::viewer
