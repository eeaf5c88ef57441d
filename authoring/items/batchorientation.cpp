/*
 * Works out a picture's next orientation code from tables for turns and bit flips for mirrors, and
 * looks up the sample picture for a code.
 */
#include "authoring/items/batchorientation.h"

namespace orv::items {

namespace {

// The code of the picture turned once more, for each code before.
constexpr int LeftTurn[12] = {4, 9, 10, 8, 3, 1, 2, 0, 0, 2, 1, 3};
// Four presses lead back to the start: 0, 8, 3, 4, 0.
constexpr int RightTurn[12] = {8, 5, 6, 4, 0, 2, 1, 3, 3, 1, 2, 0};
constexpr int HalfTurn[12] = {3, 2, 1, 0, 8, 9, 10, 4, 4, 5, 6, 8};

constexpr int Pictures[12] = {0, 7, 5, 3, 4, 8, 6, -1, 2, 6, 8, -1};

}  // namespace

int nextOrientation(int code, OrientationButton button)
{
    if (code < 0 || code > 11)
        code = 0;
    switch (button) {
    case OrientationButton::NoRotates: return 0;
    // The mirror is applied last, so flipping its bit works after any turn: 4 becomes 5, then 4
    // again.
    case OrientationButton::Vmirror: return code ^ 1;
    case OrientationButton::Hmirror: return code ^ 2;
    case OrientationButton::RightRotate: return RightTurn[code];
    case OrientationButton::LeftRotate: return LeftTurn[code];
    case OrientationButton::Invert: return HalfTurn[code];
    }
    return code;
}

int orientationPicture(int code)
{
    if (code < 0 || code > 11)
        return -1;
    return Pictures[code];
}

}  // namespace orv::items
