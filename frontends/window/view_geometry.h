// Where the 720x400 picture goes in the window: whole multiples of it for square, sharp
// dots, or the 4:3 shape a VGA monitor gave it; always centred, the rest black.
#pragma once

namespace frontends::window {

struct Size {
  int width = 0, height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

// The picture at scale 1: 720x400 dots, or 720x540 stretched to 4:3.
Size PictureSize(bool four_by_three);

// The largest whole n for which n times `picture` fits in `space`; 0 when not even once.
int WholeScale(Size space, Size picture);

// The picture's place in an output of `output` pixels. Square dots: the largest whole
// multiple that fits, or the largest rectangle of the picture's shape when 720x400 does not
// fit. 4:3: the largest 4:3 rectangle. Empty for an empty output.
Rect ViewRect(Size output, bool four_by_three);

// The scale the window starts at: `scale`, lowered to the largest whole multiple of the
// picture that fits in `desktop` when it is larger, and for scale 0 that largest multiple;
// at least 1.
int FittingScale(Size desktop, int scale, bool four_by_three);

// The window's size at start: FittingScale times the picture.
Size InitialWindowSize(Size desktop, int scale, bool four_by_three);

// A view that is no whole multiple of 720x400 is drawn in two steps: the dots are first
// repeated up to this size (the next whole multiple at or above the view, per axis), then
// smoothly scaled down to the view, so that every dot keeps an equal, sharp-edged share.
Size PrescaledSize(Rect view);

// Whether the view is a whole multiple of 720x400 with square dots (one step, nearest dot).
bool IsWholeMultiple(Rect view);

}  // namespace frontends::window
