#pragma once

#include <cstdint>

class QWidget;

namespace orv::mainwindow {

// Back colours that mean a state, as &HBBGGRR values.
// A box into which a new name is being typed (light red).
inline constexpr std::int32_t NewNameColour = 0xC0C0FF;
// The documents panel grpDandDBackgroud: the catalogue level (and a category
// box left without a selection) light red, a selected category light grey.
inline constexpr std::int32_t CatalogueLevelColour = 0xC0C0FF;
inline constexpr std::int32_t CategoryLevelColour = 0xC0C0C0;
// grpDocChecks and grpProgress while a long Publish operation runs (light
// red).
inline constexpr std::int32_t BusyPanelColour = 0x8080FF;

// Paints a box's background in a colour.
void setBackColour(QWidget& box, std::int32_t bgr);
// Gives a box the system's window colour back (its usual background).
void setWindowBackColour(QWidget& box);
// The box's background as &HBBGGRR.
std::int32_t backColour(const QWidget& box);

// A panel's own background (behind its controls, which keep theirs), as
// &HBBGGRR; and the system's panel colour back.
void setPanelColour(QWidget& panel, std::int32_t bgr);
void setSystemPanelColour(QWidget& panel);
std::int32_t panelColour(const QWidget& panel);

}  // namespace orv::mainwindow
