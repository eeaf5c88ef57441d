#pragma once

// The play and stop buttons of the item editor's media players (the sound
// player of the preview window and the movie area ActiveMovie1). A player
// never starts by itself: only Play starts it.
//
// Invariants:
//  (1) Play is enabled while a file is open and the player is not playing;
//      Stop while it plays or is paused. Without a player both are disabled.
//  (2) A failure of the open file is passed on once (failed), however often
//      the back end reports it, and the file is not played again; opening a
//      file (setSource) rearms both.

#include <QString>
#include <QWidget>

class QMediaPlayer;
class QPushButton;

namespace orv::items {

class MediaTransport : public QWidget {
    Q_OBJECT
public:
    explicit MediaTransport(QWidget* parent = nullptr);

    // The player the buttons drive; set once, when it is made. It gets an
    // audio output where the machine has a sound device.
    void attach(QMediaPlayer* player);
    // A new file (native path; empty: none) for the attached player,
    // stopped. A failure of this file is reported again.
    void setSource(const QString& nativePath);
    // Plays the open file; nothing without one or when it failed.
    void play();
    void stop();

    QPushButton* playButton() const { return play_; }
    QPushButton* stopButton() const { return stop_; }

signals:
    // The back end's number and its own description of the failure.
    void failed(int number, const QString& description);

private:
    bool playable() const;
    void updateButtons();

    QMediaPlayer* player_ = nullptr;
    QPushButton* play_ = nullptr;
    QPushButton* stop_ = nullptr;
    bool failureReported_ = false;
};

}  // namespace orv::items
