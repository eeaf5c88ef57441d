/*
 * Moves the 26 drive letters between the System Settings boxes, the maps held for the process and
 * the settings. Saving gathers the box texts first, merges them with the local map in memory and
 * then stores both maps; showing copies the maps back to the window. The master map is stored and
 * shown here but not changed.
 */
#include "authoring/core/drivemapsettings.h"

#include <QLabel>
#include <QLineEdit>

#include "authoring/core/frmsystemutils.h"
#include "authoring/core/storedpaths.h"
#include "platform/settings/settings.h"

namespace orv::core {

std::string localDriveMapFromBoxes(const std::array<std::string, DriveLetterCount>& boxes,
                                   std::string_view currentMap)
{
    // Starting from the identity map leaves a letter at a position that neither the box nor a
    // short `currentMap` fills. A third box holding "f:" gives F there.
    std::string map(IdentityDriveMap);
    for (int k = 0; k < DriveLetterCount; ++k) {
        const std::string& box = boxes[static_cast<std::size_t>(k)];
        const char c = box.empty() ? '\0' : box.front();
        if (c >= 'a' && c <= 'z')
            map[k] = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            map[k] = c;
        else if (static_cast<std::size_t>(k) < currentMap.size())
            map[k] = currentMap[static_cast<std::size_t>(k)];
    }
    return map;
}

void SaveDriveMaps(FrmSystemUtils& Form, std::string_view Subkey)
{
    std::array<std::string, DriveLetterCount> boxes;
    for (int k = 0; k < DriveLetterCount; ++k)
        boxes[static_cast<std::size_t>(k)] = Form.txtLocal[static_cast<std::size_t>(k)]->text().toStdString();
    DriveMaps& maps = processDriveMaps();
    maps.LocalDriveMap = localDriveMapFromBoxes(boxes, maps.LocalDriveMap);
    settings::setValue(Subkey, "LocalView", maps.LocalDriveMap);
    settings::setValue(Subkey, "MasterView", maps.MasterDriveMap);
}

void ShowDriveMaps(FrmSystemUtils& Form)
{
    const DriveMaps& maps = processDriveMaps();
    auto letter = [](const std::string& map, int k) {
        // A map shorter than 26 letters shows empty texts for the missing positions instead of
        // being read past its end.
        return static_cast<std::size_t>(k) < map.size() ? QString(QChar(map[static_cast<std::size_t>(k)]))
                                                        : QString();
    };
    for (int k = 0; k < DriveLetterCount; ++k)
        Form.lblMast[static_cast<std::size_t>(k)]->setText(letter(maps.MasterDriveMap, k));
    for (int k = 0; k < DriveLetterCount; ++k)
        Form.txtLocal[static_cast<std::size_t>(k)]->setText(letter(maps.LocalDriveMap, k));
}

}  // namespace orv::core
