// The engine plug-in's own parts shared between its files: the published
// entry points, the function table, the class set-up table, the embedded
// Lua modules and the status object.
#pragma once

#include <string>
#include <vector>

#include "zel/zel.h"

extern "C" {
ZEL_API void ext_main(void *bundle);

// The three published entry points, bound to the symbols of their names.
t_zel_err vekstatus_initgl(void);
void *vekstatus_gl_function(t_symbol *name);
t_object *vekstatus_show(long flag);

// Handed out for the one name this engine does not support.
void vek_unsupported_function(...);

t_zel_err rvx_gl_init(void);
long rvx_gl_script_lua_init(void);
long rvx_gl_script_lua_vek_init(void);
void register_rvx_lua_vek_modules(void);

// Accessors of the preference "rvx_glreadback" of "zel".
t_zel_err rvx_preferences_attr_getglreadback(t_object *x, t_object *attr, long *argc, t_atom **argv);
t_zel_err rvx_preferences_attr_setglreadback(t_object *x, t_object *attr, long argc, t_atom *argv);

void *vekstatus_new(t_symbol *s, long argc, t_atom *argv);
void vekstatus_free(t_object *x);
t_zel_err vekstatus_check_externs(void);

// The matrix framework's bundle, from the program's frameworks folder only.
void *framework_load(const char *name);
t_zel_err rvx_link(void *bundle);
}

namespace vek {

// A Lua module's text: lines without their line ends, ended by null.
struct BuiltinModule {
  const char *name;
  const char *const *lines;
};
// The six engine modules, in registration order.
extern const BuiltinModule kLuaModules[];
// The state-shader generator's program ("vek_generator"), loaded into its
// own Lua object rather than registered as a module.
extern const BuiltinModule kGeneratorTexts[];

// One step of the engine's class set-up, in its binding order.
struct ClassInit {
  const char *name;
  t_zel_err (*init)(void);
  // The classes it registers (the first few; null-ended).
  const char *registers[4];
  // The classes whose interface its classes take (null-ended).
  const char *takes[3];
};
const ClassInit *classInits(long *count);
// The steps run so far, by name, in order (for tests and the log).
std::vector<std::string> classInitLog();
// The Lua modules registered so far, by name, in order.
std::vector<std::string> luaModuleLog();

// Sets up the table's symbols (once).
void functionTableInit();
// Posts the stub line for name the first time the stub is reached.
void stubReached(const char *name, bool &posted);

// The status class; made by ext_main.
void statusClassInit();
// The process-wide status object, or null.
t_object *statusInstance();

// The read-back mode kept while the framework could not take it.
t_symbol *pendingReadback();

}  // namespace vek

namespace vek {
// The rectangle the next status window opens at.
t_rect statusDefaultRect();
// The status patcher's dictionary for a title and rectangle; the caller
// frees it.
t_dictionary *statusPatcherDictionary(const char *title, const t_rect &rect);
}  // namespace vek

namespace vek {
// The status object's parts (null while it has none), for tests.
t_object *statusPatcher();
t_object *statusDictionaryView();
t_dictionary *statusDictionaryOf();
}  // namespace vek
