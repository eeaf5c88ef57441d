#pragma once

#include <QString>
#include <QWidget>

class QMediaPlayer;

namespace orv::items {

class MediaTransport;

// The preview's sound player over Qt Multimedia, with its play and stop
// buttons. The player is made when the first file is set, so a window that
// shows no sound needs no media back end. Setting FileName opens the file;
// the sound starts only at Play and stops at Stop or when the player is
// hidden. A file the player cannot open or play is reported once, by the
// player's own words in a message box.
class SoundPlayer : public QWidget {
    Q_OBJECT
public:
    explicit SoundPlayer(QWidget* parent = nullptr);

    void setFileName(const QString& windowsPath);
    const QString& FileName() const { return fileName_; }
    // The player, once a file was set (nullptr before).
    QMediaPlayer* player() const { return player_; }
    MediaTransport* transport() const { return transport_; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QMediaPlayer* player_ = nullptr;
    MediaTransport* transport_ = nullptr;
    QString fileName_;
};

}  // namespace orv::items
