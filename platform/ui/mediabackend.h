#pragma once
// The media back end of the programs' players (movies, sounds).
//
// Qt Multimedia's FFmpeg back end opens a file in the background, reports a
// movie's picture size as soon as it is open, and reports a file it cannot
// read as an error, with or without a visible video surface; the programs
// and their tests therefore use it. A QT_MEDIA_BACKEND set by the user is
// kept. Must run before the first media object is made (in practice before
// the QApplication).
namespace orv::ui {

void chooseMediaBackend();

}  // namespace orv::ui
