// The plug-in's entry: the status class, the function table, the three
// published entry points and the read-back preference of "zel".
#include <chrono>

#include "engine/core/gl_method.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/vek_internal.h"
#include "zel/commonsyms.h"
#include "zel/fileformat.h"
#include "zel/object_attr.h"
#include "zel/preferences.h"
#include "zel/zellogger.h"

using vek::glMethod;

namespace {

// Prepares the plug-in at load and keeps the user's OpenGL read-back choice until the matrix
// framework can take it. ext_main fills the symbol table first, because the later steps use those
// symbols, then makes the status class and the function table, binds the entry points and defines
// the preference. The preference's two accessors share this pending choice: the setter stores it
// while the framework gives no mode, and the getter hands it out and clears it once the framework
// answers.
t_symbol *g_pending = nullptr;

// The framework's answer to "getglreadback", or null without it.
t_symbol *frameworkReadback() {
  t_object *ruvex = vs_ruvex->s_thing;
  if (!ruvex) return nullptr;
  return static_cast<t_symbol *>(object_method(ruvex, vs_getglreadback));
}

void definePreference() {
  preferences_define("rvx_glreadback", "symbol", "OpenGL Readback", nullptr, "Ruvex", 0,
                     glMethod(rvx_preferences_attr_getglreadback), glMethod(rvx_preferences_attr_setglreadback),
                     PREFERENCES_HIDDEN);
  t_object *zel = vs_zel->s_thing;
  if (!zel) return;
  t_class *c = object_class(zel);
  class_attr_addattr_parse(c, "rvx_glreadback", "style", vs_symbol, 0, "enum");
  class_attr_addattr_parse(c, "rvx_glreadback", "enumvals", vs_atom, 0, "fbo rtt ctt");
}

}  // namespace

namespace vek {

t_symbol *pendingReadback() { return g_pending; }

}  // namespace vek

extern "C" {

void ext_main(void *bundle) {
  (void)bundle;
  // A repeated call returns early, so the class, the table and the preference are set up once per
  // process.
  static bool done = false;
  if (done) return;
  done = true;
  auto start = std::chrono::steady_clock::now();
  vek::symbolsInit();
  (void)common_symbols_gettable();
  vek::statusClassInit();
  vek::functionTableInit();
  // s_thing carries a plain function address here, so a caller must cast it back and call it, not
  // send it messages.
  vs_vekstatus_initgl->s_thing = reinterpret_cast<t_object *>(&vekstatus_initgl);
  vs_vekstatus_show->s_thing = reinterpret_cast<t_object *>(&vekstatus_show);
  vs_vekstatus_gl_function->s_thing = reinterpret_cast<t_object *>(&vekstatus_gl_function);
  definePreference();
  // Material description files, so that the file dialogs filter by them.
  fileformat_add(vs_dot_rvxmtl, vs_Rmtl, 0, gensym("Ruvex Material"), nullptr);
  auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  zellogger_log(nullptr, 2, "vek: ext_main took %.2f ms", ms);
}

t_zel_err rvx_preferences_attr_getglreadback(t_object *x, t_object *attr, long *argc, t_atom **argv) {
  (void)x;
  (void)attr;
  t_symbol *mode = vs_fbo;
  if (vs_ruvex->s_thing) mode = frameworkReadback();
  t_symbol *answer;
  // Example: with rtt pending and the framework on fbo, this read answers rtt and clears it; the
  // next read answers fbo.
  if (mode && g_pending) {
    answer = g_pending;
    g_pending = nullptr;
  } else if (mode) {
    answer = mode;
  } else {
    answer = g_pending ? g_pending : vs_fbo;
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
  t_object *ruvex = vs_ruvex->s_thing;
  // A framework that reports no mode counts as absent, and the choice is kept below.
  if (ruvex && frameworkReadback()) {
    object_method(ruvex, vs_glreadback, mode);
    return KERR_NONE;
  }
  // An unknown mode is dropped and leaves an earlier pending choice in place.
  if (mode == vs_fbo || mode == vs_rtt || mode == vs_ctt) g_pending = mode;
  return KERR_NONE;
}

}  // extern "C"
