#pragma once

#include <QString>
#include <QWidget>

class QAudioOutput;
class QMediaPlayer;

namespace orv::items {

// The preview's sound player over Qt Multimedia. The player and its audio
// output are made when the first file is set, so a window that shows no
// sound needs no media back end. Setting FileName opens the file.
class SoundPlayer : public QWidget {
    Q_OBJECT
public:
    explicit SoundPlayer(QWidget* parent = nullptr);

    void setFileName(const QString& windowsPath);
    const QString& FileName() const { return fileName_; }
    // The player, once a file was set (nullptr before).
    QMediaPlayer* player() const { return player_; }

private:
    QMediaPlayer* player_ = nullptr;
    QAudioOutput* output_ = nullptr;
    QString fileName_;
};

}  // namespace orv::items
