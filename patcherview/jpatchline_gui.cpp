// The patch cord's drawing and editing side: jpatchline_register_gui, run
// by the class-registration hook of "jpatchline", adds the attributes, the
// internal methods and the paint methods of the built-in cord types, and
// defines the curved-cords preference. Here also the paint-method registry,
// the cord's type queries and the choice of its paint method.

#include <memory>
#include <new>
#include <unordered_map>

#include "patcherview/jpatchline_gui_internal.h"
#include "zel/host/jgraphics.h"
#include "zel/host/patcher_attr.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/class_registration.h"
#include "zel/host/jpatcher.h"
#include "zel/host/patcher_access.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/object_method.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/outlet.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace zel::patcherview::cords {
namespace {

using zel::asMethod;

// Read-only to everyone: not settable, not settable by the user.
constexpr long kReadOnly = 0x2 | 0x200;

// Records are kept for the process: cords point at them, so registering a
// type again rewrites its record in place.
std::unordered_map<t_symbol *, std::unique_ptr<PaintMethod>> &registry() {
  // Built on first use, so a registration made during static initialisation finds it ready. Each
  // record has its own allocation and keeps its address as the table grows.
  static std::unordered_map<t_symbol *, std::unique_ptr<PaintMethod>> table;
  return table;
}

// The kernel's inlets carry no type symbol, so a cord known only by its
// inlet has no type.
t_symbol *inletType(t_object *) { return nullptr; }

void notify(t_object *x, t_symbol *what) {
  if (model::cordPatcherOf(x)) jpatcher_linenotify(model::cordPatcherOf(x), x, what);
}

// ---- the paint method
void initPaintMethod(t_object *x) {
  // Cleared first because with neither a type nor a default nothing below would replace the old
  // record.
  model::setCordPaintFn(x, nullptr);
  t_symbol *type = jpatchline_gettype(x);
  // The default counts only when the cord has no type at all. A type without a registered method
  // does not fall back to it and leaves the cord with none.
  if (!type) type = model::cordPaintMethodOf(x);
  if (type) model::setCordPaintFn(x, findPaintMethod(type));
}

t_zel_err getDefpaintmethod(t_object *x, t_object *, long *ac, t_atom **av) {
  t_atom *a = model::attrs::out(ac, av, 1);
  if (!a) return KERR_OUTOFMEM;
  atom_setsym(a, model::cordPaintMethodOf(x));
  return KERR_NONE;
}

t_zel_err setDefpaintmethod(t_object *x, t_object *, long ac, t_atom *av) {
  model::setCordPaintMethod(x, ac > 0 && av ? atom_getsym(av) : nullptr);
  // ps_ is stored as null, so that initPaintMethod sees no default instead of a symbol to look up.
  if (model::cordPaintMethodOf(x) == ps_) model::setCordPaintMethod(x, nullptr);
  initPaintMethod(x);
  return KERR_NONE;
}

// ---- attributes
t_zel_err getPaintcolor(t_object *x, t_object *, long *ac, t_atom **av) {
  t_jrgba c{0, 0, 0, 1};
  jpatchline_getcolor(x, &c);
  // A cord with its own colour reports that. Otherwise its resolved paint method, not its outlet,
  // decides whether the patcher's multichannel or signal default replaces the colour found above.
  if (!model::cordOwnColour(x) && model::cordPatcherOf(x)) {
    t_object *p = model::cordPatcherOf(x);
    using model::CordKind;
    if (model::cordPaintFnOf(x) == multichannelMethod() &&
        model::defaultCordColourOf(p, CordKind::multichannel, c)) {
      jpatcher_getdefaultcolor(p, ps_default_multichannelplcolor, &c);
    } else if (model::cordPaintFnOf(x) == signalMethod() &&
               model::defaultCordColourOf(p, CordKind::signal, c)) {
      jpatcher_getdefaultcolor(p, ps_default_sigplcolor, &c);
    }
  }
  const double v[4] = {c.red, c.green, c.blue, c.alpha};
  return model::attrs::outDoubles(ac, av, v, 4);
}

t_zel_err getWiretapInfo(t_object *x, t_object *, long *ac, t_atom **av) {
  t_atom *a = model::attrs::out(ac, av, 2);
  if (!a) return KERR_OUTOFMEM;
  atom_setlong(a, model::cordWatchpointIdOf(x));
  atom_setlong(a + 1, (t_atom_long)model::cordWatchpointFlagsOf(x));
  return KERR_NONE;
}

t_zel_err setWiretapInfo(t_object *x, t_object *, long ac, t_atom *av) {
  if (ac < 2 || !av) return KERR_NONE;
  const t_atom_long id = atom_getlong(av), flags = atom_getlong(av + 1);
  // Only the pair 0 0 removes the wiretap; 3 0 still adds one with id 3. Fewer than two values
  // change nothing and report no error.
  if (id || flags)
    object_method(x, ps_addwiretap, (void *)(t_ptr_int)id, (void *)(t_ptr_int)flags);
  else
    object_method(x, ps_removewiretap);
  return KERR_NONE;
}

void pulsate(t_object *x, t_atom_long on) {
  model::setCordPulsating(x, on != 0);
  notify(x, ps_pulsate);
}

void addAttributes(t_class *c) {
  t_object *tap = attr_offset_array_new("wiretap_info", ps_long, 2, 0, asMethod(getWiretapInfo),
                                        asMethod(setWiretapInfo), 0, 0);
  class_addattr(c, tap);
  class_addattr(c, attribute_new("defpaintmethod", ps_symbol, 0, asMethod(getDefpaintmethod),
                                 asMethod(setDefpaintmethod)));
  class_addattr(c, attr_offset_array_new("paintcolor", ps_atom, 4, kReadOnly, asMethod(getPaintcolor),
                                         nullptr, 0, 0));
}

bool hooked() {
  register_class_registration_hook("jpatchline", jpatchline_register_gui);
  return true;
}

// Its initialiser attaches jpatchline_register_gui to the class's registration; the value itself
// is not read.
[[maybe_unused]] const bool g_hooked = hooked();

}  // namespace

// A null type finds nothing. A record with a null fn counts as unregistered, so registering a type
// with a null function switches it off for later lookups while cords that hold the record keep a
// valid pointer.
PaintMethod *findPaintMethod(t_symbol *type) {
  auto found = type ? registry().find(type) : registry().end();
  return found == registry().end() || !found->second->fn ? nullptr : found->second.get();
}

PaintMethod *signalMethod() { return findPaintMethod(ps_signal); }
PaintMethod *multichannelMethod() { return findPaintMethod(ps_multichannelsignal); }

// A null cord, or a patcher that yields no style, leaves the defaults of DrawParams in place.
DrawParams paramsOf(t_object *x) {
  DrawParams d;
  model::CordStyle style;
  if (x && model::cordStyleOf(model::cordPatcherOf(x), style)) {
    d.outlined = style.outlined;
    d.curve = style.curve;
    d.width = style.width;
    d.outlinewidth = style.outlinewidth;
    d.contrast = style.contrast;
  }
  return d;
}

// JUCE lays black over a bright colour and white over a dark one, with amount as the alpha: 0
// keeps the colour, 1 gives plain black or white.
t_jrgba contrasting(const t_jrgba &c, float amount) {
  return jrgba_from_juce_color(juce_color_from_jrgba(&c).contrasting(amount));
}

}  // namespace zel::patcherview::cords

using namespace zel::patcherview::cords;

extern "C" {

void jpatchline_register_gui(t_class *c) {
  if (!c) return;
  addAttributes(c);
  class_addmethod(c, zel::asMethod(initPaintMethod), "initpaintmethod", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(pulsate), "pulsate", atomtype_long, 0);
  addPathMethods(c);
  addPaintMethods(c);
  addAnimationMethods(c);
  addEditMethods(c);
  addRouteMethods(c);
  addProbeMethods(c);
  for (const char *s : {"default_matrixplcolor", "default_multichannelplcolor", "default_sigplcolor",
                        "watchpoint_flags", "watchpoint_gotmessage", "watchpoint_id"})
    gensym(s);
}

// Cords that already hold the record use the new function and values at once. A cord that found no
// method earlier still has none until initPaintMethod runs on it again.
void jpatchline_addpaintmethod(t_symbol *type, t_jpatchline_paintmethod fn, double value1, double value2) {
  if (!type) return;
  std::unique_ptr<PaintMethod> &record = registry()[type];
  if (!record) record.reset(new (std::nothrow) PaintMethod{});
  if (record) *record = PaintMethod{fn, value1, value2};
}

// The outlet decides when there is one, even if its type is null; the inlet is asked only without
// an outlet.
t_symbol *jpatchline_gettype(t_object *cord) {
  t_object *x = cordOf(cord);
  if (!x) return nullptr;
  if (model::cordOutletOf(x)) return outlet_gets2(model::cordOutletOf(x), nullptr, nullptr);
  if (model::cordInletOf(x)) return inletType(model::cordInletOf(x));
  return nullptr;
}

long jpatchline_istype(t_object *cord, t_symbol *type) {
  t_object *x = cordOf(cord);
  if (!x) return 0;
  if (!model::cordOutletOf(x)) return model::cordInletOf(x) && inletType(model::cordInletOf(x)) == type ? 1 : 0;
  // Walks the outlet's types by index until a null symbol ends the list, so a cord can match
  // several types where jpatchline_gettype names one. The null test comes first, so a null type
  // does not match here.
  for (long n = 0;; ++n) {
    t_object *owner = nullptr;
    t_symbol *s = nullptr;
    long ordinal = 0;
    outlet_gets2_nth(model::cordOutletOf(x), n, &owner, &s, &ordinal, 0);
    if (!s) return 0;
    if (s == type) return 1;
  }
}

long jpatchline_issignaltype(t_object *cord) {
  t_object *x = cordOf(cord);
  void *fn = x ? model::cordPaintFnOf(x) : nullptr;
  // Judged by the resolved record, so a cord without a type whose default is the signal method
  // counts too. The null test matters: an unregistered method is also null and would equal an
  // unresolved cord's.
  return fn && (fn == signalMethod() || fn == multichannelMethod()) ? 1 : 0;
}

long jpatchline_ismultichannelsignal(t_object *cord) {
  t_object *x = cordOf(cord);
  return x && model::cordPaintFnOf(x) && model::cordPaintFnOf(x) == multichannelMethod() ? 1 : 0;
}

}  // extern "C"
