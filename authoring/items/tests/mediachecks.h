#pragma once
// The play and stop buttons of a media player of the item editor, driven on
// the real media back end.
#include <QMediaPlayer>
#include <QPushButton>

#include <gtest/gtest.h>

#include "authoring/items/mediatransport.h"
#include "platform/testsupport/eventwait.h"

namespace orv::items::testing {

// Waits until the player has opened its file (or failed to); true when it
// opened it without an error.
inline ::testing::AssertionResult opened(QMediaPlayer& media)
{
    const bool settled = orv::testing::waitFor([&] {
        return media.mediaStatus() == QMediaPlayer::LoadedMedia || media.error() != QMediaPlayer::NoError;
    });
    if (!settled)
        return ::testing::AssertionFailure() << "the player never opened its file";
    if (media.error() != QMediaPlayer::NoError)
        return ::testing::AssertionFailure() << media.errorString().toStdString();
    return ::testing::AssertionSuccess();
}

// With a file open and nothing playing: Play plays, Stop stops, and the
// buttons follow; at the end Play is pressed once more, so the player is
// left playing.
inline void expectPlayAndStop(MediaTransport& transport, QMediaPlayer& media)
{
    QPushButton* play = transport.playButton();
    QPushButton* stop = transport.stopButton();
    EXPECT_EQ(media.playbackState(), QMediaPlayer::StoppedState) << "no start without Play";
    EXPECT_TRUE(play->isEnabled());
    EXPECT_FALSE(stop->isEnabled());

    play->click();
    ASSERT_TRUE(orv::testing::waitFor([&] { return media.playbackState() == QMediaPlayer::PlayingState; }));
    EXPECT_FALSE(play->isEnabled());
    EXPECT_TRUE(stop->isEnabled());

    stop->click();
    EXPECT_EQ(media.playbackState(), QMediaPlayer::StoppedState);
    EXPECT_TRUE(play->isEnabled());
    EXPECT_FALSE(stop->isEnabled());

    play->click();
    ASSERT_TRUE(orv::testing::waitFor([&] { return media.playbackState() == QMediaPlayer::PlayingState; }));
}

}  // namespace orv::items::testing
