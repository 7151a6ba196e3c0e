// The patcher library's three start-up steps and the legacy creators of the
// object-creation object "#N". Each step is timed and logged at level 0. At
// program load a static initialiser hands the "#N" hook to the kernel, which
// runs it when it registers "#N", before any of the steps.

#include <cstdio>

#include "patcher/jpatcher_load_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "zel/host/jpreset.h"
#include "zel/thispatcher.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/style.h"
#include "zel/atom.h"
#include "zel/binbuf.h"
#include "zel/class.h"
#include "zel/class_registration.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/loadbang.h"
#include "zel/loader.h"
#include "zel/object.h"
#include "zel/parameter.h"
#include "zel/systimer.h"
#include "zel/zellogger.h"

namespace zel::patcher {
namespace {

constexpr long kStepLevel = 0;

void timed(const char *name, void (*run)()) {
  const double start = systimer_gettime();
  zellogger_log(nullptr, kStepLevel, "-> %s(%s)", name, "");
  run();
  zellogger_log(nullptr, kStepLevel, "<- %s(%s): %0.3f\n", name, "", systimer_gettime() - start);
}

// "anything": an object of the class the message names.
void *qnewAnything(t_symbol *s, long argc, t_atom *argv) { return newload(s, (short)argc, argv); }

// The comment the next inlet or outlet box made from legacy text takes.
t_binbuf *&inoutComment() {
  static t_binbuf *comment = nullptr;
  return comment;
}

bool g_hookRegistered = false;

struct HookInstaller {
  HookInstaller() {
    register_class_registration_hook("#N", qnew_register_zelpatcher);
    g_hookRegistered = true;
  }
};
const HookInstaller g_hookInstaller;

}  // namespace
}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

void qnew_register_zelpatcher(t_class *c) {
  if (!c) return;
  class_addmethod(c, zel::asMethod(qnewAnything), "anything", atomtype_gimme, 0);
  class_addmethod(c, zel::asMethod(vpatcher_new), "vpatcher", atomtype_long, atomtype_long, atomtype_long,
                  atomtype_long, 0);
  class_addmethod(c, zel::asMethod(zel::presets::vpreset_new), "vpreset", atomtype_deflong, 0);
  class_addmethod(c, zel::asMethod(qpicture_new), "picture", atomtype_gimme, 0);
  class_addmethod(c, zel::asMethod(comlet_new), "comlet", atomtype_gimme, 0);
  class_addmethod(c, zel::asMethod(opened_new), "opened", atomtype_defsym, atomtype_defsym, 0);
  class_addmethod(c, zel::asMethod(vtable_new), "vtable", atomtype_gimme, 0);
}

void *vpatcher_new(t_atom_long left, t_atom_long top, t_atom_long right, t_atom_long bottom) {
  t_symbol *into = ps_pound_PO;
  if (t_object *existing = into->s_thing; asPatcher(existing)) {
    into->s_thing = nullptr;
    return existing;
  }
  t_atom a[6];
  atom_setfloat(a, (float)left);
  atom_setfloat(a + 1, (float)top);
  atom_setfloat(a + 2, (float)right - (float)left);
  atom_setfloat(a + 3, (float)bottom - (float)top);
  atom_setlong(a + 4, 1);
  atom_setlong(a + 5, 0);
  return object_new_typed(ps_nobox, ps_jpatcher, 6, a);
}

void *qpicture_new(t_symbol *, long, t_atom *) {
  if (!class_findbyname(ps_nobox, ps_picture)) return nullptr;
  return object_new_typed(ps_nobox, ps_picture, 0, nullptr);
}

void *comlet_new(t_symbol *, long argc, t_atom *argv) {
  t_binbuf *&comment = inoutComment();
  if (!comment) comment = binbuf_new();
  if (!comment) return nullptr;
  ps_g_inout_binlet->s_thing = reinterpret_cast<t_object *>(comment);
  binbuf_set(comment, nullptr, argc, argv);
  return nullptr;
}

void *vtable_new(t_symbol *, long argc, t_atom *argv) { return newload(ps_table, (short)argc, argv); }

void zel_patcher_early_init(void) {
  // Always true: referring to it keeps this unit and its hook linked in.
  if (!g_hookRegistered) return;
  if (neighbours::safemode()) zellogger_log(nullptr, 2, "Zel: safemode enabled");
  timed("parameter_init", parameter_init);
}

void zel_patcher_init(void) {
  timed("style_initclass", style_initclass);
  timed("jpatcher_initclass", jpatcher_initclass);
}

void zel_patcher_internals_init(void) {
  timed("jbogus_initclass", jbogus_initclass);
  timed("jcolor_initclass", jcolor_initclass);
  timed("jcolorlistener_initclass", jcolorlistener_initclass);
  timed("loadbang_initclass", loadbang_initclass);
  timed("pvar_initclass", pvar_initclass);
  timed("thispatcher_initclass", thispatcher_initclass);
}

}  // extern "C"
