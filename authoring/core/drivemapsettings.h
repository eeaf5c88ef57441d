#pragma once

#include <array>
#include <string>
#include <string_view>

namespace orv::core {

class FrmSystemUtils;

// The drive-letter maps on the System Settings window and in the settings.

inline constexpr int DriveLetterCount = 26;

// The local map from the texts of the 26 drive boxes, in index order. Each
// position takes the first character of its box, upper-cased, when that is
// a letter A to Z; a box left empty or starting with anything else keeps the
// letter `currentMap` holds there, so the map always has its 26 letters.
std::string localDriveMapFromBoxes(const std::array<std::string, DriveLetterCount>& boxes,
                                   std::string_view currentMap);

// Sets LocalDriveMap from the window's boxes txtLocal(0)..txtLocal(25) and
// writes both maps as the values LocalView and MasterView of the settings
// key `Subkey`. The map in memory is set first; a settings file that cannot
// be written throws std::runtime_error.
void SaveDriveMaps(FrmSystemUtils& Form, std::string_view Subkey);

// Shows the maps on the window: lblMast(k) holds letter k+1 of
// MasterDriveMap, txtLocal(k) letter k+1 of LocalDriveMap.
void ShowDriveMaps(FrmSystemUtils& Form);

}  // namespace orv::core
