#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

class QMediaPlayer;
class QVideoWidget;

namespace orv::items {

class MediaTransport;

// The item editor's media player ActiveMovie1: a video area over Qt
// Multimedia with play and stop buttons under it. The player is made when
// the first file is opened, so a window that never plays a movie needs no
// media back end. Without AutoStart a movie starts only at Play; it stops
// at Stop or when the player is hidden. A failure of the open file is
// reported once (Error), however often the back end repeats it.
class MoviePlayer : public QWidget {
    Q_OBJECT
public:
    explicit MoviePlayer(QWidget* parent = nullptr);

    // Opens a file (Windows form) and, with AutoStart, plays it; an empty
    // name releases the file that is open.
    void Open(const QString& fileName);
    const QString& FileName() const { return fileName_; }
    // The open state that means the file is open.
    static constexpr int StateOpen = 4;
    // The picture size of the open movie; empty while none is known.
    QSize ImageSize() const;
    // The player, once a file was opened (nullptr before).
    QMediaPlayer* player() const { return player_; }
    MediaTransport* transport() const { return transport_; }

    bool AllowChangeDisplaySize = true;
    bool EnableContextMenu = true;
    bool AutoStart = true;
    bool AutoRewind = true;

signals:
    // The open state: 0 closed, 1 loading, 4 open.
    void OpenStateChange(int state);
    // A failure to open or play: its number and description.
    void Error(int number, const QString& description);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void makePlayer();

    QMediaPlayer* player_ = nullptr;
    QWidget* screen_ = nullptr;
    QVideoWidget* video_ = nullptr;
    MediaTransport* transport_ = nullptr;
    QString fileName_;
};

}  // namespace orv::items
