// The X11 key source: a connection of our own (never JUCE's, so it works
// before the Desktop exists and from any thread, one at a time under the
// key-state lock). Virtual key codes go through one table to X keysyms,
// resolved to keycodes once when the connection opens. The modifiers map
// as everywhere in the program: Command is Ctrl, Option is Alt, Control is
// Super, Shift is Shift. A left-hand modifier code (55, 56, 58, 59) is down
// while either side is held; the right-hand codes only for their side.

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <vector>

#include "platform/keystate_internal.h"

namespace zel::platform {
namespace {

struct KeyRow {
  int vkey;
  KeySym syms[2];
};

// The virtual key table: letters, digits and punctuation of the US layout,
// control keys, function keys, the keypad and the arrows.
const KeyRow kKeyTable[] = {
    {0, {XK_a}},        {1, {XK_s}},          {2, {XK_d}},           {3, {XK_f}},
    {4, {XK_h}},        {5, {XK_g}},          {6, {XK_z}},           {7, {XK_x}},
    {8, {XK_c}},        {9, {XK_v}},          {11, {XK_b}},          {12, {XK_q}},
    {13, {XK_w}},       {14, {XK_e}},         {15, {XK_r}},          {16, {XK_y}},
    {17, {XK_t}},       {18, {XK_1}},         {19, {XK_2}},          {20, {XK_3}},
    {21, {XK_4}},       {22, {XK_6}},         {23, {XK_5}},          {24, {XK_equal}},
    {25, {XK_9}},       {26, {XK_7}},         {27, {XK_minus}},      {28, {XK_8}},
    {29, {XK_0}},       {30, {XK_bracketright}}, {31, {XK_o}},       {32, {XK_u}},
    {33, {XK_bracketleft}}, {34, {XK_i}},     {35, {XK_p}},          {36, {XK_Return}},
    {37, {XK_l}},       {38, {XK_j}},         {39, {XK_apostrophe}}, {40, {XK_k}},
    {41, {XK_semicolon}}, {42, {XK_backslash}}, {43, {XK_comma}},    {44, {XK_slash}},
    {45, {XK_n}},       {46, {XK_m}},         {47, {XK_period}},     {48, {XK_Tab}},
    {49, {XK_space}},   {50, {XK_grave}},     {51, {XK_BackSpace}},  {53, {XK_Escape}},
    {kVkRightCommand, {XK_Control_R}},        {kVkCommand, {XK_Control_L, XK_Control_R}},
    {kVkShift, {XK_Shift_L, XK_Shift_R}},     {kVkOption, {XK_Alt_L, XK_Alt_R}},
    {kVkControl, {XK_Super_L, XK_Super_R}},   {kVkRightShift, {XK_Shift_R}},
    {kVkRightOption, {XK_Alt_R}},             {kVkRightControl, {XK_Super_R}},
    {64, {XK_F17}},     {65, {XK_KP_Decimal}}, {67, {XK_KP_Multiply}}, {69, {XK_KP_Add}},
    {71, {XK_Num_Lock}}, {75, {XK_KP_Divide}}, {76, {XK_KP_Enter}},  {78, {XK_KP_Subtract}},
    {79, {XK_F18}},     {80, {XK_F19}},       {81, {XK_KP_Equal}},   {82, {XK_KP_0, XK_KP_Insert}},
    {83, {XK_KP_1, XK_KP_End}}, {84, {XK_KP_2, XK_KP_Down}}, {85, {XK_KP_3, XK_KP_Next}},
    {86, {XK_KP_4, XK_KP_Left}}, {87, {XK_KP_5, XK_KP_Begin}}, {88, {XK_KP_6, XK_KP_Right}},
    {89, {XK_KP_7, XK_KP_Home}}, {90, {XK_F20}}, {91, {XK_KP_8, XK_KP_Up}}, {92, {XK_KP_9, XK_KP_Prior}},
    {96, {XK_F5}},      {97, {XK_F6}},        {98, {XK_F7}},         {99, {XK_F3}},
    {100, {XK_F8}},     {101, {XK_F9}},       {103, {XK_F11}},       {105, {XK_F13}},
    {106, {XK_F16}},    {107, {XK_F14}},      {109, {XK_F10}},       {111, {XK_F12}},
    {113, {XK_F15}},    {114, {XK_Help, XK_Insert}}, {115, {XK_Home}}, {116, {XK_Prior}},
    {117, {XK_Delete}}, {118, {XK_F4}},       {119, {XK_End}},       {120, {XK_F2}},
    {121, {XK_Next}},   {122, {XK_F1}},       {123, {XK_Left}},      {124, {XK_Right}},
    {125, {XK_Down}},   {126, {XK_Up}},
};

struct KeyCodes {
  int vkey;
  KeyCode codes[2];
};

class X11KeySource final : public KeySource {
 public:
  ~X11KeySource() override {
    if (display_) XCloseDisplay(display_);
  }

  bool read(KeySnapshot &out) override {
    if (!open()) return false;
    char keys[32];
    XQueryKeymap(display_, keys);
    for (const KeyCodes &k : codes_)
      for (KeyCode c : k.codes)
        if (c && (keys[c / 8] >> (c % 8)) & 1) out.down.set(k.vkey);
    out.capsLock = capsLockOn();
    out.leftButton = leftButtonDown();
    return true;
  }

  bool foreground() override {
    if (!open()) return false;
    Window w = activeWindow();
    return w != None && windowPid(w) == (long)getpid();
  }

  bool roundTrip() {
    if (!open()) return false;
    XSync(display_, False);
    return true;
  }

 private:
  bool open() {
    if (display_ || tried_) return display_ != nullptr;
    tried_ = true;
    display_ = XOpenDisplay(nullptr);
    if (!display_) return false;
    for (const KeyRow &row : kKeyTable) {
      KeyCodes k{row.vkey, {0, 0}};
      for (int i = 0; i < 2; ++i)
        if (row.syms[i]) k.codes[i] = XKeysymToKeycode(display_, row.syms[i]);
      codes_.push_back(k);
    }
    capsAtom_ = XInternAtom(display_, "Caps Lock", False);
    activeAtom_ = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    pidAtom_ = XInternAtom(display_, "_NET_WM_PID", False);
    return true;
  }

  bool capsLockOn() {
    Bool on = False;
    if (XkbGetNamedIndicator(display_, capsAtom_, nullptr, &on, nullptr, nullptr)) return on;
    unsigned int state = 0;
    return XkbGetIndicatorState(display_, XkbUseCoreKbd, &state) == Success && (state & 1);
  }

  bool leftButtonDown() {
    Window root, child;
    int rx, ry, wx, wy;
    unsigned int mask = 0;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rx, &ry, &wx, &wy, &mask);
    return mask & Button1Mask;
  }

  // The window manager's active window, else the input focus.
  Window activeWindow() {
    long id = windowProperty(DefaultRootWindow(display_), activeAtom_, XA_WINDOW);
    if (id > 0) return (Window)id;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus == PointerRoot ? None : focus;
  }

  long windowPid(Window w) { return windowProperty(w, pidAtom_, XA_CARDINAL); }

  long windowProperty(Window w, Atom name, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    long value = -1;
    if (XGetWindowProperty(display_, w, name, 0, 1, False, type, &actual, &format, &count, &after, &data) ==
            Success &&
        data && count == 1 && format == 32)
      value = *reinterpret_cast<long *>(data);
    if (data) XFree(data);
    return value;
  }

  Display *display_ = nullptr;
  bool tried_ = false;
  std::vector<KeyCodes> codes_;
  Atom capsAtom_ = None, activeAtom_ = None, pidAtom_ = None;
};

X11KeySource g_x11;

}  // namespace

KeySource &x11KeySource() { return g_x11; }

bool x11RoundTrip() { return g_x11.roundTrip(); }

}  // namespace zel::platform
