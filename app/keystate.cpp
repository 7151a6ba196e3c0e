// The exported cursor calls, the Examples menu's filter and opener, and
// one-copy loading (the key and mouse queries are the platform layer's).

#include <cstdarg>
#include <cstring>

#include "app/app_neighbours_internal.h"
#include "zel/jmouse.h"
#include "zel/host/symbols.h"
#include "zel/keystate.h"

namespace {

// The cursors of the old cursor call, numbered from 1.
const char *const kCursorNames[] = {"arrowcursor", "waitcursor",  "editcursor",     "handcursor",
                                    "crosscursor", "pencilcursor", "blankcursor",   "fourgrowcursor",
                                    "twogrowcursor", "diaggrowcursor"};

// The characters "fold" packed with the first in the highest byte, the form examples_filter
// compares file types in.
constexpr t_fourcc kFolderType = ('f' << 24) | ('o' << 16) | ('l' << 8) | 'd';

// A null name contains nothing, so callers need no test of their own.
bool contains(const char *name, const char *part) { return name && std::strstr(name, part); }

// Loads the file or finds the copy already open, then sends ps_vis to whichever came back; null
// when the load gave nothing.
t_object *openOnce(const char *name, short path) {
  auto *x = static_cast<t_object *>(fileload_unique(name, path, 0, 1));
  if (x) object_method(x, ps_vis);
  return x;
}

}  // namespace

extern "C" {

void movecursor(t_atom_long point) {
  // Each half is read back as a signed 16-bit number, so positions left of or above the origin
  // survive: 0xFFF60014 gives x -10 and y 20.
  auto x = static_cast<int16_t>((point >> 16) & 0xffff), y = static_cast<int16_t>(point & 0xffff);
  ::jmouse_setposition_global(x, y);
}

void wind_setcursor(short number, ...) {
  // The range test keeps number - 1 inside the ten names; any other number does nothing.
  if (number >= 1 && number <= 10) bug("%s: not supported", kCursorNames[number - 1]);
}

// Nonzero for the folder "lib" and for files whose names hold none of the three endings. A null
// name gives 0 for a folder and 1 for a file.
short examples_filter(t_fourcc type, const char *name) {
  if (type == kFolderType) return name && std::strcmp(name, "lib") == 0;
  return !(contains(name, ".zelpat") || contains(name, ".zelhelp") || contains(name, ".tzdv"));
}

void examples_openfile(const char *name, short path) {
  t_object *x = openOnce(name, path);
  // A failed load or an object that is not a patcher stops here, before its view is asked for.
  if (!x || object_classname(x) != ps_jpatcher) return;
  if (auto *view = static_cast<t_object *>(object_attr_getobj(x, ps_firstview)))
    object_attr_setlong(view, ps_listwindow, 0);
}

t_object *onecopy_fileload(const char *name, short path) { return openOnce(name, path); }

}  // extern "C"
