#pragma once

// The viewer's string table: every text the viewer loads by number, in one
// place, and the one way the viewer shows a message box.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv::viewer {

// The numbers the code uses by name.
namespace sid {
inline constexpr int OleFailed = 100;
inline constexpr int CouldntOpenCatalogue = 111;
inline constexpr int NoWord = 141;           // "no", "image", "found": a picture that does not decode
inline constexpr int ImageWord = 142;
inline constexpr int FoundWord = 143;
inline constexpr int FailedToOpenSearch = 149;
inline constexpr int LostWord = 150;         // "lost", "item", "information": an item that cannot be found
inline constexpr int ItemWord = 151;
inline constexpr int InformationWord = 152;
inline constexpr int NoMediaPlayer = 154;
inline constexpr int NoBrowser = 155;
inline constexpr int AppTitle = 173;
}  // namespace sid

// The text of a string number (100-211); empty for a number the table does
// not hold.
std::string_view LoadViewerString(int id);

// A message box titled with the application title (string 173). `style` is
// the classic button and icon value (platform/ui/prompter.h, mb::); plain
// OK boxes for file and format faults, mb::Exclamation for faults met while
// navigating.
void ViewerMessage(std::string_view text, int style = 0);

// While one lives, ViewerMessage keeps its boxes back, in their order, and
// shows them when it goes (or at show()): so that the work that raises
// them (the tiles of a search) is done before what stands behind them (the
// search's count) is shown. One at a time (the viewer's one thread).
class HeldMessages {
public:
    HeldMessages();
    ~HeldMessages();
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;
    // The boxes kept so far, shown now; later ones are shown at once.
    void show();

private:
    std::vector<std::pair<std::string, int>> held_;
    bool holding_ = true;
    friend void ViewerMessage(std::string_view, int);
};

}  // namespace orv::viewer
