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
#include "zel/host/jpatcher_record.h"
#include "zel/host/jpatchline_record.h"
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
  static std::unordered_map<t_symbol *, std::unique_ptr<PaintMethod>> table;
  return table;
}

// The kernel's inlets carry no type symbol, so a cord known only by its
// inlet has no type.
t_symbol *inletType(t_object *) { return nullptr; }

void notify(Patchline *x, t_symbol *what) {
  if (x->patcher) jpatcher_linenotify(x->patcher, &x->ob, what);
}

// ---- the paint method
void initPaintMethod(Patchline *x) {
  x->paintfn = nullptr;
  t_symbol *type = jpatchline_gettype(&x->ob);
  if (!type) type = x->paintmethod;
  if (type) x->paintfn = findPaintMethod(type);
}

t_zel_err setDefpaintmethod(Patchline *x, t_object *, long ac, t_atom *av) {
  x->paintmethod = ac > 0 && av ? atom_getsym(av) : nullptr;
  if (x->paintmethod == ps_) x->paintmethod = nullptr;
  initPaintMethod(x);
  return KERR_NONE;
}

// ---- attributes
t_zel_err getPaintcolor(Patchline *x, t_object *, long *ac, t_atom **av) {
  t_jrgba c{0, 0, 0, 1};
  jpatchline_getcolor(&x->ob, &c);
  if (!x->owncolor && x->patcher) {
    Patcher *p = zel::patcher::asPatcher(x->patcher);
    if (p && x->paintfn == multichannelMethod()) {
      c = p->default_multichannelplcolor;
      jpatcher_getdefaultcolor(x->patcher, ps_default_multichannelplcolor, &c);
    } else if (p && x->paintfn == signalMethod()) {
      c = p->default_sigplcolor;
      jpatcher_getdefaultcolor(x->patcher, ps_default_sigplcolor, &c);
    }
  }
  const double v[4] = {c.red, c.green, c.blue, c.alpha};
  return zel::patcher::attrs::outDoubles(ac, av, v, 4);
}

t_zel_err getWiretapInfo(Patchline *x, t_object *, long *ac, t_atom **av) {
  t_atom *a = zel::patcher::attrs::out(ac, av, 2);
  if (!a) return KERR_OUTOFMEM;
  atom_setlong(a, x->wpid);
  atom_setlong(a + 1, (t_atom_long)x->wpflags);
  return KERR_NONE;
}

t_zel_err setWiretapInfo(Patchline *x, t_object *, long ac, t_atom *av) {
  if (ac < 2 || !av) return KERR_NONE;
  const t_atom_long id = atom_getlong(av), flags = atom_getlong(av + 1);
  if (id || flags)
    object_method(&x->ob, ps_addwiretap, (void *)(t_ptr_int)id, (void *)(t_ptr_int)flags);
  else
    object_method(&x->ob, ps_removewiretap);
  return KERR_NONE;
}

void pulsate(Patchline *x, t_atom_long on) {
  x->pulsate = on != 0;
  notify(x, ps_pulsate);
}

void addAttributes(t_class *c) {
  t_object *tap = attr_offset_array_new("wiretap_info", ps_long, 2, 0, asMethod(getWiretapInfo),
                                        asMethod(setWiretapInfo), 0, 0);
  class_addattr(c, tap);
  zel::patcher::attrs::addAttr(c, "defpaintmethod", "symbol", 0, nullptr, asMethod(setDefpaintmethod),
                               (long)offsetof(Patchline, paintmethod));
  class_addattr(c, attr_offset_array_new("paintcolor", ps_atom, 4, kReadOnly, asMethod(getPaintcolor),
                                         nullptr, 0, 0));
}

bool hooked() {
  register_class_registration_hook("jpatchline", jpatchline_register_gui);
  return true;
}

[[maybe_unused]] const bool g_hooked = hooked();

}  // namespace

PaintMethod *findPaintMethod(t_symbol *type) {
  auto found = type ? registry().find(type) : registry().end();
  return found == registry().end() || !found->second->fn ? nullptr : found->second.get();
}

PaintMethod *signalMethod() { return findPaintMethod(ps_signal); }
PaintMethod *multichannelMethod() { return findPaintMethod(ps_multichannelsignal); }

DrawParams paramsOf(const Patchline *x) {
  DrawParams d;
  if (const Patcher *p = x ? zel::patcher::asPatcher(x->patcher) : nullptr) {
    d.outlined = p->outlinedcords != 0;
    d.curve = p->curveamount;
    d.width = p->cordwidth;
    d.outlinewidth = p->outlinewidth;
    d.contrast = p->outlinecontrast;
  }
  return d;
}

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

void jpatchline_addpaintmethod(t_symbol *type, t_jpatchline_paintmethod fn, double value1, double value2) {
  if (!type) return;
  std::unique_ptr<PaintMethod> &record = registry()[type];
  if (!record) record.reset(new (std::nothrow) PaintMethod{});
  if (record) *record = PaintMethod{fn, value1, value2};
}

t_symbol *jpatchline_gettype(t_object *cord) {
  Patchline *x = cordOf(cord);
  if (!x) return nullptr;
  if (x->outlet) return outlet_gets2(x->outlet, nullptr, nullptr);
  if (x->inlet) return inletType(x->inlet);
  return nullptr;
}

long jpatchline_istype(t_object *cord, t_symbol *type) {
  Patchline *x = cordOf(cord);
  if (!x) return 0;
  if (!x->outlet) return x->inlet && inletType(x->inlet) == type ? 1 : 0;
  for (long n = 0;; ++n) {
    t_object *owner = nullptr;
    t_symbol *s = nullptr;
    long ordinal = 0;
    outlet_gets2_nth(x->outlet, n, &owner, &s, &ordinal, 0);
    if (!s) return 0;
    if (s == type) return 1;
  }
}

long jpatchline_issignaltype(t_object *cord) {
  Patchline *x = cordOf(cord);
  return x && x->paintfn && (x->paintfn == signalMethod() || x->paintfn == multichannelMethod()) ? 1 : 0;
}

long jpatchline_ismultichannelsignal(t_object *cord) {
  Patchline *x = cordOf(cord);
  return x && x->paintfn && x->paintfn == multichannelMethod() ? 1 : 0;
}

}  // extern "C"
