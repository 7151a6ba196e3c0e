// The plug-in's entry: the status class, the function table, the three
// published entry points and the read-back preference of "zel".
#include <chrono>

#include "engine/core/vek_internal.h"
#include "zel/commonsyms.h"
#include "zel/fileformat.h"
#include "zel/object_attr.h"
#include "zel/preferences.h"
#include "zel/zellogger.h"

namespace {

t_symbol *g_pending = nullptr;
t_symbol *g_fbo, *g_rtt, *g_ctt, *g_ruvex, *g_getglreadback, *g_glreadback;

template <typename F>
method asMethod(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

// The framework's answer to "getglreadback", or null without it.
t_symbol *frameworkReadback() {
  t_object *ruvex = g_ruvex->s_thing;
  if (!ruvex) return nullptr;
  return static_cast<t_symbol *>(object_method(ruvex, g_getglreadback));
}

void definePreference() {
  preferences_define("rvx_glreadback", "symbol", "OpenGL Readback", nullptr, "Ruvex", 0,
                     asMethod(rvx_preferences_attr_getglreadback), asMethod(rvx_preferences_attr_setglreadback),
                     PREFERENCES_HIDDEN);
  t_object *zel = gensym("zel")->s_thing;
  if (!zel) return;
  t_class *c = object_class(zel);
  class_attr_addattr_parse(c, "rvx_glreadback", "style", gensym("symbol"), 0, "enum");
  class_attr_addattr_parse(c, "rvx_glreadback", "enumvals", gensym("atom"), 0, "fbo rtt ctt");
}

}  // namespace

namespace vek {

t_symbol *sym_modified = nullptr;
t_symbol *sym_inspectee = nullptr;
t_symbol *sym_set = nullptr;

void readbackInit() {
  g_fbo = gensym("fbo");
  g_rtt = gensym("rtt");
  g_ctt = gensym("ctt");
  g_ruvex = gensym("ruvex");
  g_getglreadback = gensym("getglreadback");
  g_glreadback = gensym("glreadback");
}

t_symbol *pendingReadback() { return g_pending; }

}  // namespace vek

extern "C" {

void ext_main(void *bundle) {
  (void)bundle;
  static bool done = false;
  if (done) return;
  done = true;
  auto start = std::chrono::steady_clock::now();
  (void)common_symbols_gettable();
  vek::statusClassInit();
  vek::sym_modified = gensym("modified");
  vek::sym_inspectee = gensym("inspectee");
  vek::sym_set = gensym("set");
  vek::functionTableInit();
  gensym("vekstatus_initgl")->s_thing = reinterpret_cast<t_object *>(&vekstatus_initgl);
  gensym("vekstatus_show")->s_thing = reinterpret_cast<t_object *>(&vekstatus_show);
  gensym("vekstatus_gl_function")->s_thing = reinterpret_cast<t_object *>(&vekstatus_gl_function);
  vek::readbackInit();
  definePreference();
  // Material description files, so that the file dialogs filter by them.
  fileformat_add(gensym(".rvxmtl"), gensym("Rmtl"), 0, gensym("Ruvex Material"), nullptr);
  auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  zellogger_log(nullptr, 2, "vek: ext_main took %.2f ms", ms);
}

t_zel_err rvx_preferences_attr_getglreadback(t_object *x, t_object *attr, long *argc, t_atom **argv) {
  (void)x;
  (void)attr;
  t_symbol *mode = g_fbo;
  if (g_ruvex->s_thing) mode = frameworkReadback();
  t_symbol *answer;
  if (mode && g_pending) {
    answer = g_pending;
    g_pending = nullptr;
  } else if (mode) {
    answer = mode;
  } else {
    answer = g_pending ? g_pending : g_fbo;
  }
  char allocated = 0;
  if (!argc || !argv || atom_alloc(argc, argv, &allocated) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setsym(*argv, answer);
  *argc = 1;
  return KERR_NONE;
}

t_zel_err rvx_preferences_attr_setglreadback(t_object *x, t_object *attr, long argc, t_atom *argv) {
  (void)x;
  (void)attr;
  if (argc < 1 || !argv) return KERR_NONE;
  t_symbol *mode = atom_getsym(argv);
  t_object *ruvex = g_ruvex->s_thing;
  if (ruvex && frameworkReadback()) {
    object_method(ruvex, g_glreadback, mode);
    return KERR_NONE;
  }
  if (mode == g_fbo || mode == g_rtt || mode == g_ctt) g_pending = mode;
  return KERR_NONE;
}

}  // extern "C"
