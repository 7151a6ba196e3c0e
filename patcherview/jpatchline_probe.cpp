// What travels along a cord: the value probe and the marching stripes of
// signal cords, the message probe of message cords, the channel count, and
// the cord's watch tap. Method names are built from the outlet's type names
// in bounded buffers.

#include <cstdio>

#include "patcherview/jpatchline_gui_internal.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"
#include "zel/host/wiretap.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/object.h"
#include "zel/object_register.h"
#include "zel/outlet.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"

namespace zel::patcherview::cords {
namespace {

namespace nb = zel::patcherview::neighbours;
using zel::asMethod;

constexpr long kProbePhases = 32;
// Type names and selectors are symbols of at most this many bytes here;
// longer ones cannot name a method and are passed over.
constexpr size_t kNameBuffer = 256;

void announce(t_object *x, t_symbol *what) {
  if (model::cordPatcherOf(x)) jpatcher_linenotify(model::cordPatcherOf(x), x, what);
}

// "<type>_<name>" as a symbol, or null when it does not fit.
t_symbol *joined(t_symbol *type, const char *name) {
  char buf[kNameBuffer];
  const int n = std::snprintf(buf, sizeof buf, "%s_%s", type->s_name, name);
  // snprintf returns the length the full text needs, so 255 characters fit with the closing zero,
  // and 256 are refused rather than looked up cut short.
  return n > 0 && (size_t)n < sizeof buf ? gensym(buf) : nullptr;
}

// The n-th type the cord's outlet presents, its object and ordinal.
struct Presented {
  t_object *owner = nullptr;
  t_symbol *type = nullptr;
  long ordinal = 0;
};

// Callers count n up from 0 and stop at the first false. Clearing p first keeps the previous
// round's type from making an exhausted lookup look like a hit.
bool presented(t_object *x, long n, Presented &p) {
  p = Presented{};
  outlet_gets2_nth(model::cordOutletOf(x), n, &p.owner, &p.type, &p.ordinal, 0);
  // An outlet that feeds no "inlet" object presents itself and names no
  // owner: the owner is then the source box's object.
  if (p.type && !p.owner && model::cordSourceOf(x)) p.owner = jbox_get_object(model::cordSourceOf(x));
  return p.type != nullptr;
}

bool probeable(t_object *x) { return model::cordSourceOf(x) && jbox_get_object(model::cordSourceOf(x)) && model::cordOutletOf(x); }

// ---- value probe

t_atom_long probeDispatch(t_object *x, const char *name) {
  // Walks the outlet's types and calls the joined name on the first owner that has such a method,
  // passing it the ordinal. For a type called signal, startprobe becomes signal_startprobe. Later
  // types are then not asked; with no such method the result is 0.
  if (!probeable(x)) return 0;
  Presented p;
  for (long n = 0; presented(x, n, p); ++n) {
    t_symbol *s = joined(p.type, name);
    method m = s && p.owner ? zgetfn(p.owner, s) : nullptr;
    if (m) return zel::invoke<t_atom_long>(m, p.owner, p.ordinal);
  }
  return 0;
}

void startProbe(t_object *x, t_atom_long *result) {
  // The flag is set whether or not a method answers, so that endProbe still runs its dispatch
  // later.
  model::setCordProbing(x, 1);
  const t_atom_long r = probeDispatch(x, "startprobe");
  if (result) *result = r;
}

void endProbe(t_object *x) {
  // A second call, or one without a start, stops here, so the owner is told of the end once.
  if (!model::cordProbing(x)) return;
  probeDispatch(x, "endprobe");
  model::setCordProbing(x, 0);
}


void getProbeValue(t_object *x, void *, double *value, void *data) {
  if (!value) return;
  *value = 0;
  if (!probeable(x)) return;
  Presented p;
  for (long n = 0; presented(x, n, p); ++n) {
    t_symbol *s = joined(p.type, "probevalue");
    method m = s && p.owner ? zgetfn(p.owner, s) : nullptr;
    if (!m) continue;
    // Starting at -1 means a method that reports nothing counts as failed, and the value given out
    // is then 0.
    long err = -1;
    double v = 0;
    zel::invoke<void>(m, p.owner, -1L, p.ordinal, &err, &v, data);
    *value = err == 0 ? v : 0;
    return;
  }
}

bool stripesApply(t_object *x) {
  return model::cordPaintFnOf(x) && (model::cordPaintFnOf(x) == signalMethod() || model::cordPaintFnOf(x) == multichannelMethod());
}

void showProbe(t_object *x, long *repaint, double value) {
  if (!stripesApply(x)) return;
  // NaN counts as a signal here and moves the stripes. A zero value leaves the counter where it
  // stands, so the stripes stop in place; otherwise it steps on, with 31 followed by 0.
  if (value != 0 || value != value) {
    model::setCordProbeCounter(x, (char)((model::cordProbeCounter(x) + 1) % kProbePhases));
    if (repaint) *repaint = 1;
  } else if (model::cordProbeCounter(x) == 0 && repaint) {
    *repaint = 1;
  }
}

void exitProbe(t_object *x, long *repaint) {
  if (!stripesApply(x)) return;
  model::setCordProbeCounter(x, 0);
  if (repaint) *repaint = 1;
}

// ---- message probe
t_outlet *outletOf(t_object *x) { return static_cast<t_outlet *>(model::cordOutletOf(x)); }

void eventprobeStart(t_object *x) {
  if (t_outlet *o = outletOf(x)) zel::outlet::setCacheListener(o, x);
}

void eventprobeStop(t_object *x) {
  if (t_outlet *o = outletOf(x)) zel::outlet::dropCacheListener(o, x);
}

void setData(t_object *x) { announce(x, ps_watchpoint_gotmessage); }

long eventprobeGetdata(t_object *x, t_symbol **s, t_atom_long *count, t_atom **atoms) {
  if (!s || !count || !atoms) return 0;
  // A caller's block (a count and an array) is filled; otherwise the cache
  // makes one the caller frees.
  const bool own = *count > 0 && *atoms;
  *s = nullptr;
  if (!own) {
    *count = 0;
    *atoms = nullptr;
  }
  if (!model::cordOutletOf(x)) {
    *count = 0;
    return 0;
  }
  t_atom_long serial = 0;
  const long r = outlet_cache_getdata(model::cordOutletOf(x), s, count, atoms, &serial);
  // A message is handed out only when its serial lies above the cord's mark: with a mark of 7,
  // serial 8 passes and 7 is dropped.
  if (serial > model::cordMessageMarkOf(x)) return r;
  // The dropped message's array came from the cache call and the caller gets null, so it has to be
  // freed here or it would leak. A block the caller brought is left to the caller.
  if (!own && *atoms) {
    sysmem_freeptr(*atoms);
    *atoms = nullptr;
  }
  *s = nullptr;
  *count = 0;
  return 0;
}

void eventprobeCleardata(t_object *x) {
  if (model::cordOutletOf(x)) outlet_cache_clear(model::cordOutletOf(x));
}

// ---- channels

void getChannels(t_object *x, t_symbol *name, t_atom_long *result) {
  // On these exits result keeps whatever the caller put in it.
  if (!result || !name || !probeable(x)) return;
  Presented p;
  for (long n = 0; presented(x, n, p); ++n) {
    t_symbol *s = joined(p.type, name->s_name);
    method m = s && p.owner ? zgetfn(p.owner, s) : nullptr;
    if (!m) continue;
    zel::invoke<void>(m, p.owner, p.ordinal, result);
    if (*result != 0) return;
    // A count of 0 means the owner gave none: its multichannel outputs method is then asked, and
    // if that yields 0 too the cord counts as one channel.
    if (method outs = zgetfn(p.owner, ps_multichanneloutputs))
      *result = zel::invoke<t_atom_long>(outs, p.owner, p.ordinal);
    if (*result == 0) *result = 1;
    return;
  }
}

// ---- watch taps
void addWiretap(t_object *x, t_atom_long id, t_atom_long flags) {
  // Flags and id are stored before the checks below, so the cord keeps them even when a box is
  // missing and no tap can be made.
  model::setCordWatchpointFlags(x, (t_atom_ulong)flags);
  model::setCordWatchpointId(x, id);
  if (model::cordWiretapOf(x)) {
    ::wiretap_set_flags(model::cordWiretapOf(x), (long)flags);
    announce(x, ps_linechanged);
    return;
  }
  void *outlet = model::cordOutletOf(x);
  t_object *source = model::cordSourceOf(x), *destination = model::cordDestinationOf(x);
  if (!outlet || !source || !destination) return;
  t_object *tap = ::wiretap_new(outlet, jbox_get_object(source), jbox_get_object(destination), model::cordInletOf(x),
                                  model::cordPatcherOf(x), x, (long)id, (long)flags);
  if (!tap) return;
  model::setCordWiretap(x, tap);
  // The tap's own id replaces the requested one. The announcement waits until the tap is stored
  // and registered, so a listener finds it in place.
  model::setCordWatchpointId(x, ::wiretap_get_id(tap));
  object_attach_byptr_register(x, tap, ps_nobox);
  announce(x, ps_addwiretap);
}

void removeWiretap(t_object *x) {
  model::setCordWatchpointId(x, 0);
  model::setCordWatchpointFlags(x, 0);
  if (t_object *tap = model::cordWiretapOf(x)) {
    // The cord forgets the tap before it is detached and freed, so whatever those calls set off
    // does not reach a dying tap through the cord.
    model::setCordWiretap(x, nullptr);
    object_detach_byptr(x, tap);
    ::wiretap_remove(tap);
    freeobject(tap);
  }
  announce(x, ps_removewiretap);
}

void disableWiretap(t_object *x) {
  // The tap stays, with its flags at 0, and the cord keeps its id, so a later addWiretap takes it
  // up again instead of making another.
  if (model::cordWiretapOf(x)) {
    ::wiretap_set_flags(model::cordWiretapOf(x), 0);
    model::setCordWatchpointFlags(x, 0);
  }
  announce(x, ps_linechanged);
}

void appendWiretap(t_object *x, t_dictionary *d) {
  if (!model::cordWiretapOf(x) || !d) return;
  dictionary_appendlong(d, ps_watchpoint_id, ::wiretap_get_id(model::cordWiretapOf(x)));
  dictionary_appendlong(d, ps_watchpoint_flags, ::wiretap_get_flags(model::cordWiretapOf(x)));
}

}  // namespace

void addProbeMethods(t_class *c) {
  struct Row {
    const char *name;
    // One pointer type holds functions with different arguments, so the compiler cannot check a
    // caller against them; changing a signature means changing whoever calls it by name.
    method fn;
  };
  const Row rows[] = {
      {"startprobe", asMethod(startProbe)},
      {"getprobevalue", asMethod(getProbeValue)},
      {"endprobe", asMethod(endProbe)},
      {"showprobe", asMethod(showProbe)},
      {"exitprobe", asMethod(exitProbe)},
      {"eventprobe_start", asMethod(eventprobeStart)},
      {"eventprobe_stop", asMethod(eventprobeStop)},
      {"setdata", asMethod(setData)},
      {"eventprobe_getdata", asMethod(eventprobeGetdata)},
      {"eventprobe_cleardata", asMethod(eventprobeCleardata)},
      {"getchannels", asMethod(getChannels)},
      {"addwiretap", asMethod(addWiretap)},
      {"removewiretap", asMethod(removeWiretap)},
      {"disablewiretap", asMethod(disableWiretap)},
      {"appendwiretap", asMethod(appendWiretap)},
  };
  for (const Row &r : rows) class_addmethod(c, r.fn, r.name, atomtype_cant, 0);
}

}  // namespace zel::patcherview::cords
