// The X server's keyboard description: the rule names the server's XKB
// configuration was made from (the root window's _XKB_RULES_NAMES: rules,
// model, layout, variant, options, NUL-separated). A connection of our own,
// opened and closed for the one read.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/keyboardnames.h"

namespace zel::platform {

bool keyboard_rulenames(std::string names[5]) {
  Display *d = XOpenDisplay(nullptr);
  if (!d) return false;
  bool ok = false;
  Atom prop = XInternAtom(d, "_XKB_RULES_NAMES", True);
  if (prop != None) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(d, DefaultRootWindow(d), prop, 0, 1024, False, XA_STRING, &type, &format, &count, &after,
                           &data) == Success &&
        data && type == XA_STRING && format == 8) {
      const char *p = reinterpret_cast<const char *>(data);
      unsigned long at = 0;
      for (int i = 0; i < 5; ++i) {
        names[i].clear();
        while (at < count && p[at]) names[i] += p[at++];
        ++at;
      }
      ok = !names[0].empty() || !names[2].empty();
    }
    if (data) XFree(data);
  }
  XCloseDisplay(d);
  return ok;
}

}  // namespace zel::platform
