// What a drag on a box's sizing handle or a scaling frame changes: the
// compass codes of the eight handles, clockwise from the top-left corner,
// then the inside of a scaling frame (which moves the boxes), then no
// resize at all. The codes are the handles' positions too, and the hit
// test's detail of a press on a handle.
#pragma once

enum class SizingCode : int {
  TopLeft = 0,
  Top = 1,
  TopRight = 2,
  Right = 3,
  BottomRight = 4,
  Bottom = 5,
  BottomLeft = 6,
  Left = 7,
  Inside = 8,
  None = 9,
};

// A handle number (a hit test's detail) as a code; out of range is None.
inline SizingCode sizingCodeOf(long number) {
  return number >= 0 && number <= 8 ? static_cast<SizingCode>(number) : SizingCode::None;
}
inline int sizingNumber(SizingCode code) { return static_cast<int>(code); }

// The edges a drag with the code moves.
inline bool sizingMovesLeft(SizingCode code) {
  return code == SizingCode::TopLeft || code == SizingCode::BottomLeft || code == SizingCode::Left;
}
inline bool sizingMovesRight(SizingCode code) {
  return code == SizingCode::TopRight || code == SizingCode::Right || code == SizingCode::BottomRight;
}
inline bool sizingMovesTop(SizingCode code) {
  return code == SizingCode::TopLeft || code == SizingCode::Top || code == SizingCode::TopRight;
}
inline bool sizingMovesBottom(SizingCode code) {
  return code == SizingCode::BottomRight || code == SizingCode::Bottom || code == SizingCode::BottomLeft;
}
