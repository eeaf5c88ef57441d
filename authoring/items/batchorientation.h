#pragma once

namespace orv::items {

// The orientation a file of the batch panel is given before its import, as
// a code of 0 to 11: a quarter turn (code And 12: 4 to the left, 8 to the
// right) followed by a mirror (code And 3: 1 top to bottom, 2 left to
// right, 3 both, a half turn). Codes 5 and 10, 6 and 9, 7 and 8, 11 and 4
// give the same picture; the turning buttons answer in the canonical form.

enum class OrientationButton { NoRotates, Vmirror, Hmirror, RightRotate, LeftRotate, Invert };

// The code after one press of a button. A code outside 0-11 counts as 0.
int nextOrientation(int code, OrientationButton button);

// The picture of ImageList1 (1-8) that shows a code; 0 for code 0 (no
// picture); -1 for codes 7 and 11, for which the file keeps the picture it
// had.
int orientationPicture(int code);

}  // namespace orv::items
