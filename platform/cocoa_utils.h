// The platform services the application shell calls by name: key and mouse
// state (any thread; each answers 0 or 1) and the modal alert (main thread).
// Not part of the host API.
#pragma once

#include <cstdint>

extern "C" {

int cocoa_utils_optiondown(void);
int cocoa_utils_cmddown(void);
int cocoa_utils_shiftdown(void);
int cocoa_utils_alphalockdown(void);
int cocoa_utils_ctrldown(void);
// 1 only while Command and period are down and this process is in front.
int cocoa_utils_cmdperioddown(void);
// The key of a virtual key code; codes outside the table answer 0.
int cocoa_utils_keydown(short key);
int cocoa_utils_leftmousebuttondown(void);

// 1 when the system prefers scroll bars that stay visible or cannot tell
// (always on Linux), 0 when it prefers overlay bars.
int cocoa_utils_getscrollbarpreference(void);
// Hide and show the mouse pointer in every window of the program (main
// thread; paired).
void cocoa_utils_hidecursor(void);
void cocoa_utils_showcursor(void);

// The alert: a message (required), an explanation or null, the first
// button's title and the second's and third's or null (left out), and one
// enabled flag per button. 1 first, 3 second, 2 third (without a third
// button any answer but the first is 3); 0 for a null message, showing
// nothing. A given native window makes no difference on Linux.
short wind_advise_impl(void *window, const char *message, const char *explanation, const char *b1,
                       const char *b2, const char *b3, char enable1, char enable2, char enable3);

}  // extern "C"
