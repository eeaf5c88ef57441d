#pragma once

// CMoviePane: the item page of movie items, and the player of the items'
// sounds. Its player plays one file at a time, starting as soon as it is
// given one, whether the pane shows or not; the return button takes the
// file away and goes back to the item grid.
//
// Invariants:
//  (1) Without a working media back end the pane holds no player: PlayFile
//      then does nothing at all, and the right container tells the
//      application that no movie can be played.
//  (2) A file the player cannot open or play is reported once, by the
//      player's own error text in one message box; nothing else changes.

#include <string>

#include <QString>

#include "viewer/panes/panekit.h"

class QAudioOutput;
class QLineEdit;
class QMediaPlayer;
class QPushButton;
class QVideoWidget;

namespace orv::viewer {

class CViewerApp;

class CMoviePane : public Pane {
public:
    enum class Player { Try, None };

    // Player::None makes the pane as it is where no player can be made.
    CMoviePane(QWidget* parent, CViewerApp& app, Player player = Player::Try);

    bool HasPlayer() const { return player_ != nullptr; }
    // `path`: the native path of a movie or sound file.
    void PlayFile(const std::string& path);
    void SetTitle(const QString& title);
    // The return button: the player lets go of its file, the item grid
    // comes back.
    void OnReturn();

    QMediaPlayer* player() const { return player_; }
    QPushButton* returnButton() const { return m_returnButton; }
    QLineEdit* title() const { return m_title; }

private:
    void onError(const QString& text);

    CViewerApp& app_;
    QLineEdit* m_title = nullptr;
    QPushButton* m_returnButton = nullptr;
    QMediaPlayer* player_ = nullptr;
    QVideoWidget* video_ = nullptr;
    QAudioOutput* audio_ = nullptr;
    bool errorShown_ = false;
};

}  // namespace orv::viewer
