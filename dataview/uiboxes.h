// The small interface boxes: "playcircle", "rectbar", "closebutton" and
// "filldemo". Each class registers once; the start-up of the interface
// classes calls the first three, the application's start-up the last.
#pragma once

extern "C" {
void playcircle_initclass(void);
// Also registers the least "caption" class when no other is registered.
void rectbar_initclass(void);
void closebutton_initclass(void);
void filldemo_initclass(void);
}
