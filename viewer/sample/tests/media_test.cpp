/*
 * Checks that the film and the sound of a generated sample catalogue load in the Qt media back
 * end. The test builds the catalogue in a temporary folder, finds the film by its extension and
 * the sound by its fixed path, and passes each to a loader that waits and returns a snapshot of
 * the player's state. Playback is not started; only the loaded state is judged.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include <QCoreApplication>
#include <QMediaPlayer>
#include <QThread>
#include <QUrl>

#include "platform/testsupport/tempdir.h"
#include "authoring/app/sample/samplecatalogue.h"

namespace sample = orv::app::sample;
namespace fs = std::filesystem;

namespace {

struct Loaded {
    QMediaPlayer::MediaStatus status;
    QMediaPlayer::Error error;
    bool video;
    bool audio;
    qint64 duration;
};

// What the media back end makes of a file: it is read until it is loaded
// or refused (for at most a minute, for a busy machine).
Loaded load(const fs::path& file)
{
    QMediaPlayer player;
    player.setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    const auto settled = [&] {
        const auto s = player.mediaStatus();
        return s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::InvalidMedia ||
               player.error() != QMediaPlayer::NoError;
    };
    // At the deadline the loop just ends, and an unsettled status then fails the caller's
    // LoadedMedia check.
    while (!settled() && std::chrono::steady_clock::now() < deadline) {
        // The test blocks its thread in this loop, so events queued for the player are delivered
        // by this call.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return {player.mediaStatus(), player.error(), player.hasVideo(), player.hasAudio(), player.duration()};
}

TEST(SampleMedia, TheFilmAndTheSoundPlay)
{
    orv::testing::TempDir dir;
    sample::makeSampleCatalogue(dir.path(), {.items = 40, .seed = 7});
    fs::path film;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
        if (entry.path().extension() == ".avi")
            film = entry.path();
    ASSERT_FALSE(film.empty());

    const Loaded movie = load(film);
    EXPECT_EQ(movie.error, QMediaPlayer::NoError);
    EXPECT_EQ(movie.status, QMediaPlayer::LoadedMedia);
    EXPECT_TRUE(movie.video);
    // 36 / 12 = 3 seconds, and Qt gives the duration in milliseconds.
    EXPECT_EQ(movie.duration, 3000) << "36 frames, 12 a second";

    const Loaded sound = load(dir.path() / "Documents" / "chime.wav");
    EXPECT_EQ(sound.error, QMediaPlayer::NoError);
    EXPECT_EQ(sound.status, QMediaPlayer::LoadedMedia);
    EXPECT_TRUE(sound.audio);
}

}  // namespace
