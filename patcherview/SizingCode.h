// What a drag on a box's sizing handle or a scaling frame changes: the
// compass codes of the eight handles, clockwise from the top-left corner,
// then the inside of a scaling frame (which moves the boxes), then no
// resize at all. The codes are the handles' positions too.
#pragma once

enum SizingCode : int {
  SIZE_TOP_LEFT = 0,
  SIZE_TOP = 1,
  SIZE_TOP_RIGHT = 2,
  SIZE_RIGHT = 3,
  SIZE_BOTTOM_RIGHT = 4,
  SIZE_BOTTOM = 5,
  SIZE_BOTTOM_LEFT = 6,
  SIZE_LEFT = 7,
  SIZE_INSIDE = 8,
  SIZE_NONE = 9,
};

// The edges a drag with the code moves.
inline bool sizingMovesLeft(int code) { return code == SIZE_TOP_LEFT || code == SIZE_BOTTOM_LEFT || code == SIZE_LEFT; }
inline bool sizingMovesRight(int code) {
  return code == SIZE_TOP_RIGHT || code == SIZE_RIGHT || code == SIZE_BOTTOM_RIGHT;
}
inline bool sizingMovesTop(int code) { return code == SIZE_TOP_LEFT || code == SIZE_TOP || code == SIZE_TOP_RIGHT; }
inline bool sizingMovesBottom(int code) {
  return code == SIZE_BOTTOM_RIGHT || code == SIZE_BOTTOM || code == SIZE_BOTTOM_LEFT;
}
