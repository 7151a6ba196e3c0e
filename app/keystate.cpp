// The exported key, mouse and cursor queries over the platform layer's key
// state, the Examples menu's filter and opener, and one-copy loading.

#include <cstdarg>
#include <cstring>

#include "app/app_neighbours_internal.h"
#include "platform/cocoa_utils.h"
#include "zel/jmouse.h"
#include "zel/host/symbols.h"
#include "zel/keystate.h"

namespace {

// The modifier bits of CurrentOptionKeysDown.
constexpr short kCommandBit = 0x100, kShiftBit = 0x200, kCapsBit = 0x400, kOptionBit = 0x800, kControlBit = 0x1000;

// The cursors of the old cursor call, numbered from 1.
const char *const kCursorNames[] = {"arrowcursor", "waitcursor",  "editcursor",     "handcursor",
                                    "crosscursor", "pencilcursor", "blankcursor",   "fourgrowcursor",
                                    "twogrowcursor", "diaggrowcursor"};

constexpr t_fourcc kFolderType = ('f' << 24) | ('o' << 16) | ('l' << 8) | 'd';

bool contains(const char *name, const char *part) { return name && std::strstr(name, part); }

t_object *openOnce(const char *name, short path) {
  auto *x = static_cast<t_object *>(fileload_unique(name, path, 0, 1));
  if (x) object_method(x, ps_vis);
  return x;
}

}  // namespace

extern "C" {

short CmdPeriodDown(void) { return (short)cocoa_utils_cmdperioddown(); }
short OptionKeyDown(void) { return (short)cocoa_utils_optiondown(); }
short ShiftKeyDown(void) { return (short)cocoa_utils_shiftdown(); }
short CmdKeyDown(void) { return (short)cocoa_utils_cmddown(); }
short AlphaLockDown(void) { return (short)cocoa_utils_alphalockdown(); }
short CtrlKeyDown(void) { return (short)cocoa_utils_ctrldown(); }
t_atom_long AnyKeyDown(void) { return 0; }
short IsKeyDown(short key) { return (short)cocoa_utils_keydown(key); }
int IsLeftMouseButtonDown(void) { return cocoa_utils_leftmousebuttondown(); }

short CurrentOptionKeysDown(void) {
  short bits = 0;
  if (CmdKeyDown()) bits |= kCommandBit;
  if (ShiftKeyDown()) bits |= kShiftBit;
  if (AlphaLockDown()) bits |= kCapsBit;
  if (OptionKeyDown()) bits |= kOptionBit;
  if (CtrlKeyDown()) bits |= kControlBit;
  return bits;
}

void movecursor(t_atom_long point) {
  auto x = static_cast<int16_t>((point >> 16) & 0xffff), y = static_cast<int16_t>(point & 0xffff);
  ::jmouse_setposition_global(x, y);
}

void wind_setcursor(short number, ...) {
  if (number >= 1 && number <= 10) bug("%s: not supported", kCursorNames[number - 1]);
}

short examples_filter(t_fourcc type, const char *name) {
  if (type == kFolderType) return name && std::strcmp(name, "lib") == 0;
  return !(contains(name, ".zelpat") || contains(name, ".zelhelp") || contains(name, ".tzdv"));
}

void examples_openfile(const char *name, short path) {
  t_object *x = openOnce(name, path);
  if (!x || object_classname(x) != ps_jpatcher) return;
  if (auto *view = static_cast<t_object *>(object_attr_getobj(x, ps_firstview)))
    object_attr_setlong(view, ps_listwindow, 0);
}

t_object *onecopy_fileload(const char *name, short path) { return openOnce(name, path); }

}  // extern "C"
