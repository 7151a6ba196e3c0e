// A tiny X client for clipboard tests: owns CLIPBOARD and serves a PNG file
// as "image/png", a text as UTF8_STRING, or both, until killed.
//   zel_test_clipboard_owner png <file>
//   zel_test_clipboard_owner text <text>
//   zel_test_clipboard_owner both <file> <text>
// Prints "ready" once it owns the selection.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Exit codes tell a failed start apart: 2 too few arguments, 3 an empty or unreadable file, 4 no
// display, 5 the selection not won.
int main(int argc, char **argv) {
  if (argc < 3) return 2;
  const bool both = std::strcmp(argv[1], "both") == 0 && argc == 4;
  const bool png = both || std::strcmp(argv[1], "png") == 0;
  std::vector<unsigned char> data, text;
  if (png) {
    std::ifstream in(argv[2], std::ios::binary);
    data.assign(std::istreambuf_iterator<char>(in), {});
    if (data.empty()) return 3;
  } else {
    data.assign(argv[2], argv[2] + std::strlen(argv[2]));
  }
  if (both) text.assign(argv[3], argv[3] + std::strlen(argv[3]));
  Display *d = XOpenDisplay(nullptr);
  if (!d) return 4;
  // The window is never mapped; it exists to own the selection and to receive the requests for it.
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  const Atom targets = XInternAtom(d, "TARGETS", False);
  // For "both" this is the PNG type and the text goes out separately under utf8; for a text alone
  // it is the same atom as utf8.
  const Atom served = png ? XInternAtom(d, "image/png", False) : XInternAtom(d, "UTF8_STRING", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  XSetSelectionOwner(d, clipboard, w, CurrentTime);
  if (XGetSelectionOwner(d, clipboard) != w) return 5;
  std::printf("ready\n");
  // Standard output to a pipe is buffered in full, so without the flush a parent waiting for the
  // word would block.
  std::fflush(stdout);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type != SelectionRequest) continue;
    XSelectionRequestEvent &r = e.xselectionrequest;
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.requestor = r.requestor;
    reply.selection = r.selection;
    reply.target = r.target;
    reply.time = r.time;
    // A requestor may name no property; by the X convention the reply then uses the target's atom
    // as the property.
    reply.property = r.property == None ? r.target : r.property;
    if (r.target == targets) {
      const Atom list[] = {targets, served, utf8};
      // Format 32 takes an array of longs, which Atom is. The third entry counts only for "both";
      // for a text alone it would repeat served.
      XChangeProperty(d, r.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char *>(list), both ? 3 : 2);
    } else if (r.target == served) {
      XChangeProperty(d, r.requestor, reply.property, served, 8, PropModeReplace, data.data(), (int)data.size());
    } else if (both && r.target == utf8) {
      XChangeProperty(d, r.requestor, reply.property, utf8, 8, PropModeReplace, text.data(), (int)text.size());
    } else {
      // A reply with no property tells the requestor that the conversion was refused.
      reply.property = None;
    }
    // Sent after the property is written, so the data is there when the requestor hears of it.
    XSendEvent(d, r.requestor, False, 0, reinterpret_cast<XEvent *>(&reply));
    XFlush(d);
  }
}
