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

void announce(Patchline *x, t_symbol *what) {
  if (x->patcher) jpatcher_linenotify(x->patcher, &x->ob, what);
}

// "<type>_<name>" as a symbol, or null when it does not fit.
t_symbol *joined(t_symbol *type, const char *name) {
  char buf[kNameBuffer];
  const int n = std::snprintf(buf, sizeof buf, "%s_%s", type->s_name, name);
  return n > 0 && (size_t)n < sizeof buf ? gensym(buf) : nullptr;
}

// The n-th type the cord's outlet presents, its object and ordinal.
struct Presented {
  t_object *owner = nullptr;
  t_symbol *type = nullptr;
  long ordinal = 0;
};

bool presented(Patchline *x, long n, Presented &p) {
  p = Presented{};
  outlet_gets2_nth(x->outlet, n, &p.owner, &p.type, &p.ordinal, 0);
  // An outlet that feeds no "inlet" object presents itself and names no
  // owner: the owner is then the source box's object.
  if (p.type && !p.owner && x->box1) p.owner = jbox_get_object(x->box1);
  return p.type != nullptr;
}

bool probeable(Patchline *x) { return x->box1 && jbox_get_object(x->box1) && x->outlet; }

// ---- value probe

t_atom_long probeDispatch(Patchline *x, const char *name) {
  if (!probeable(x)) return 0;
  Presented p;
  for (long n = 0; presented(x, n, p); ++n) {
    t_symbol *s = joined(p.type, name);
    method m = s && p.owner ? zgetfn(p.owner, s) : nullptr;
    if (m) return zel::invoke<t_atom_long>(m, p.owner, p.ordinal);
  }
  return 0;
}

void startProbe(Patchline *x, t_atom_long *result) {
  x->probing = 1;
  const t_atom_long r = probeDispatch(x, "startprobe");
  if (result) *result = r;
}

void endProbe(Patchline *x) {
  if (!x->probing) return;
  probeDispatch(x, "endprobe");
  x->probing = 0;
}


void getProbeValue(Patchline *x, void *, double *value, void *data) {
  if (!value) return;
  *value = 0;
  if (!probeable(x)) return;
  Presented p;
  for (long n = 0; presented(x, n, p); ++n) {
    t_symbol *s = joined(p.type, "probevalue");
    method m = s && p.owner ? zgetfn(p.owner, s) : nullptr;
    if (!m) continue;
    long err = -1;
    double v = 0;
    zel::invoke<void>(m, p.owner, -1L, p.ordinal, &err, &v, data);
    *value = err == 0 ? v : 0;
    return;
  }
}

bool stripesApply(Patchline *x) {
  return x->paintfn && (x->paintfn == signalMethod() || x->paintfn == multichannelMethod());
}

void showProbe(Patchline *x, long *repaint, double value) {
  if (!stripesApply(x)) return;
  if (value != 0 || value != value) {
    x->probecounter = (char)((x->probecounter + 1) % kProbePhases);
    if (repaint) *repaint = 1;
  } else if (x->probecounter == 0 && repaint) {
    *repaint = 1;
  }
}

void exitProbe(Patchline *x, long *repaint) {
  if (!stripesApply(x)) return;
  x->probecounter = 0;
  if (repaint) *repaint = 1;
}

// ---- message probe
t_outlet *outletOf(Patchline *x) { return static_cast<t_outlet *>(x->outlet); }

void eventprobeStart(Patchline *x) {
  if (t_outlet *o = outletOf(x)) zel::outlet::setCacheListener(o, &x->ob);
}

void eventprobeStop(Patchline *x) {
  if (t_outlet *o = outletOf(x)) zel::outlet::dropCacheListener(o, &x->ob);
}

void setData(Patchline *x) { announce(x, ps_watchpoint_gotmessage); }

long eventprobeGetdata(Patchline *x, t_symbol **s, t_atom_long *count, t_atom **atoms) {
  if (!s || !count || !atoms) return 0;
  // A caller's block (a count and an array) is filled; otherwise the cache
  // makes one the caller frees.
  const bool own = *count > 0 && *atoms;
  *s = nullptr;
  if (!own) {
    *count = 0;
    *atoms = nullptr;
  }
  if (!x->outlet) {
    *count = 0;
    return 0;
  }
  t_atom_long serial = 0;
  const long r = outlet_cache_getdata(x->outlet, s, count, atoms, &serial);
  if (serial > x->messagemark) return r;
  if (!own && *atoms) {
    sysmem_freeptr(*atoms);
    *atoms = nullptr;
  }
  *s = nullptr;
  *count = 0;
  return 0;
}

void eventprobeCleardata(Patchline *x) {
  if (x->outlet) outlet_cache_clear(x->outlet);
}

// ---- channels

void getChannels(Patchline *x, t_symbol *name, t_atom_long *result) {
  if (!result || !name || !probeable(x)) return;
  Presented p;
  for (long n = 0; presented(x, n, p); ++n) {
    t_symbol *s = joined(p.type, name->s_name);
    method m = s && p.owner ? zgetfn(p.owner, s) : nullptr;
    if (!m) continue;
    zel::invoke<void>(m, p.owner, p.ordinal, result);
    if (*result != 0) return;
    if (method outs = zgetfn(p.owner, ps_multichanneloutputs))
      *result = zel::invoke<t_atom_long>(outs, p.owner, p.ordinal);
    if (*result == 0) *result = 1;
    return;
  }
}

// ---- watch taps
void addWiretap(Patchline *x, t_atom_long id, t_atom_long flags) {
  x->wpflags = (t_atom_ulong)flags;
  x->wpid = id;
  if (x->wiretap) {
    ::wiretap_set_flags(x->wiretap, (long)flags);
    announce(x, ps_linechanged);
    return;
  }
  if (!x->outlet || !x->box1 || !x->box2) return;
  t_object *tap = ::wiretap_new(x->outlet, jbox_get_object(x->box1), jbox_get_object(x->box2), x->inlet,
                                  x->patcher, &x->ob, (long)id, (long)flags);
  if (!tap) return;
  x->wiretap = tap;
  x->wpid = ::wiretap_get_id(tap);
  object_attach_byptr_register(&x->ob, tap, ps_nobox);
  announce(x, ps_addwiretap);
}

void removeWiretap(Patchline *x) {
  x->wpid = 0;
  x->wpflags = 0;
  if (t_object *tap = x->wiretap) {
    x->wiretap = nullptr;
    object_detach_byptr(&x->ob, tap);
    ::wiretap_remove(tap);
    freeobject(tap);
  }
  announce(x, ps_removewiretap);
}

void disableWiretap(Patchline *x) {
  if (x->wiretap) {
    ::wiretap_set_flags(x->wiretap, 0);
    x->wpflags = 0;
  }
  announce(x, ps_linechanged);
}

void appendWiretap(Patchline *x, t_dictionary *d) {
  if (!x->wiretap || !d) return;
  dictionary_appendlong(d, ps_watchpoint_id, ::wiretap_get_id(x->wiretap));
  dictionary_appendlong(d, ps_watchpoint_flags, ::wiretap_get_flags(x->wiretap));
}

}  // namespace

void addProbeMethods(t_class *c) {
  struct Row {
    const char *name;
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
