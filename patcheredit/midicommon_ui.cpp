// The port chooser of the MIDI boxes: double-click shows the MIDI layer's
// port menu, and the box's own context-menu entries list the same choices.
// A box whose ports come from a device host's plug interface is left alone.
// Invariant: a bound port always comes with its number (id + 1) and letter,
// and no port with both zero.

#include "zel/host/midicommon.h"
#include "patcheredit/box_ui.h"
#include "zel/host/method.h"

namespace {

using zel::asMethod;
using zel::message::t_midicommon;

// Flags of the MIDI layer's port menus.
constexpr long kNoAll = 1, kOfferNone = 2, kNoneCurrent = 4;
// Context-menu entries before the ports: "-", "None", "-" and, unless raw,
// "All Devices by Channel", "-".
constexpr long kNoneEntry = 1, kAllEntry = 3;
constexpr long kFirstPortRaw = 3, kFirstPort = 5;

void bindPort(t_midicommon *x, t_midiportinfo *p) {
  x->port = p;
  x->pendingname = nullptr;
  x->portnumber = p ? p->id + 1 : 0;
  x->abbreviation = p ? p->abbreviation : 0;
  x->portmode = 0;
}

void unbind(t_midicommon *x, bool all) {
  bindPort(x, nullptr);
  x->portmode = all && !x->raw ? 1 : 0;
}

long dialogFlags(const t_midicommon *x) {
  long flags = kOfferNone;
  if (!x->port && x->portmode == 0) flags |= kNoneCurrent;
  if (x->raw) flags |= kNoAll;
  return flags;
}

long menuFlags(const t_midicommon *x) {
  long flags = x->raw ? (kNoAll | kOfferNone) : kOfferNone;
  if (!x->port && x->portmode == 0) flags |= kNoneCurrent;
  return flags;
}

void midiDblclick(t_midicommon *x) {
  if (x->plug) return;
  // The chooser is a menu: shown from the main thread only.
  if (!systhread_ismainthread()) {
    defer_low(x, asMethod(midiDblclick), nullptr, 0, nullptr);
    return;
  }
  t_midiportinfo *port = x->port;
  t_symbol *cls = object_classname(&x->ob);
  const long answer = x->direction ? sysmidi_inputdialog(cls, dialogFlags(x), &port)
                                   : sysmidi_outputdialog(cls, dialogFlags(x), &port);
  if (answer == 0) return;
  if (port)
    bindPort(x, port);
  else
    unbind(x, answer != -1);
}

void midiEnumerate(t_midicommon *x, long *count, t_symbol ***items) {
  if (count) *count = 0;
  if (items) *items = nullptr;
  if (x->plug || !count || !items) return;
  sysmidi_listportitems(menuFlags(x), x->port, x->direction, count, items);
}

void midiItemchosen(t_midicommon *x, long index) {
  if (x->plug) return;
  if (index == kNoneEntry || (!x->raw && index == kAllEntry)) {
    unbind(x, index == kAllEntry);
    return;
  }
  // The layer answers null for any index outside its list of ports.
  const long first = x->raw ? kFirstPortRaw : kFirstPort;
  bindPort(x, index >= first ? sysmidi_indextoport(index - first, x->direction) : nullptr);
}

}  // namespace

extern "C" void midicommon_ui_initclass(t_class *c) {
  if (!c) return;
  class_replacemethod(c, asMethod(midiDblclick), "dblclick", atomtype_cant, 0);
  class_replacemethod(c, asMethod(midiEnumerate), "objectspecific_enumerate", atomtype_cant, 0);
  class_replacemethod(c, asMethod(midiItemchosen), "objectspecific_itemchosen", atomtype_cant, 0);
}
