// The engine's class set-up: the Lua start-up, then every class
// initialisation in its binding order. A class that takes another's
// interface comes after it, because the framework looks that class up by
// name when the interface is added.
#include <chrono>
#include <mutex>

#include "engine/core/gl_symbols.h"
#include "engine/core/vek_internal.h"
#include "zel/zellogger.h"
#include "zellua.h"

extern "C" {
// Each piece that builds one of these replaces its stand-in below.
// The last column says whether the class is built (BUILT) or still a
// stand-in (STUB). The material entry is a least form: of its three classes
// it registers "rvx_gl_material_shader", the parameter holder, and a least
// "rvx_gl_material"; "rvx_gl_material_param" is still missing.
#define VEK_CLASS_INITS(X)                                                                                   \
  X(rvx_gl_mrt_interface_init, ({"rvx_gl_mrt_interface"}), {}, BUILT)                                            \
  X(rvx_gl_mesh_init, ({"rvx_gl_mesh"}), {}, BUILT)                                                             \
  X(rvx_gl_shader_init, ({"rvx_gl_shader", "rvx_gl_shader_program"}), {}, BUILT)                                \
  X(rvx_gl_info_init, ({"rvx_gl_info"}), {}, BUILT)                                                             \
  X(rvx_gl_material_init, ({"rvx_gl_material", "rvx_gl_material_shader", "rvx_gl_material_param"}), {}, BUILT)   \
  X(rvx_gl_texture_init, ({"rvx_gl_texture"}), {}, BUILT)                                                       \
  X(rvx_gl_vbo_init, ({"rvx_gl_vbo"}), {}, BUILT)                                                               \
  X(rvx_gl_context_view_init, ({"rvx_gl_context_view"}), {}, BUILT)                                             \
  X(rvx_gl_window_init, ({"rvx_gl_window", "rvx_gl_window_impl"}), {"rvx_gl_context_view"}, BUILT)              \
  X(rvx_gl_slab_init, ({"rvx_gl_slab"}), {}, BUILT)                                                             \
  X(rvx_gl_pix_init, ({"rvx_gl_pix"}), {"rvx_gl_slab"}, STUB)                                                   \
  X(rvx_gl_pbo_init, ({"rvx_gl_pbo"}), {}, STUB)                                                                \
  X(rvx_gl_camera_init, ({"rvx_gl_camera"}), {"rvx_gl_mrt_interface"}, BUILT)                                   \
  X(rvx_gl_light_init, ({"rvx_gl_light"}), {}, BUILT)                                                           \
  X(rvx_gl_node_init, ({"rvx_gl_scenegraph", "rvx_gl_node"}), {"rvx_gl_mrt_interface"}, BUILT)                   \
  X(rvx_gl_geometry_init, ({"rvx_gl_geometry"}), {}, BUILT)                                                      \
  X(rvx_gl_vao_init, ({"rvx_gl_vao"}), {}, BUILT)                                                                \
  X(rvx_gl_texture_ex_init, ({"rvx_gl_texture_ex"}), {}, BUILT)                                                 \
  X(rvx_gl_buffer_wrapper_init, ({"rvx_gl_buffer_wrapper"}), {}, BUILT)                                          \
  X(rvx_gl_tf_init, ({"rvx_gl_tf"}), {}, BUILT)                                                                  \
  X(rvx_gl_pbr_init, ({"rvx_gl_pbr"}), {"rvx_gl_material"}, STUB)                                               \
  X(rvx_gl_environment_init, ({"rvx_gl_environment"}), {}, STUB)                                                \
  X(rvx_gl_fbo_texture_init, ({"rvx_gl_fbo_texture"}), {}, STUB)                                                \
  X(rvx_gl_pass_init, ({"rvx_gl_pass"}), {}, STUB)                                                              \
  X(rvx_anim_animator_init, ({"rvx_anim_animator"}), {}, BUILT)                                                 \
  X(rvx_window_init, ({"rvx_window"}), {"rvx_gl_window"}, BUILT)                                                \
  X(rvx_pwindow_init, ({"rvx_pwindow"}), {"rvx_gl_context_view"}, BUILT)                                        \
  X(rvx_gl_render_init, ({"rvx_gl_render"}), {}, BUILT)                                                         \
  X(rvx_gl_gridshape_init, ({"rvx_gl_gridshape"}), {}, BUILT)                                                   \
  X(rvx_gl_handle_init, ({"rvx_gl_handle"}), {"rvx_anim_animator"}, BUILT)                                      \
  X(rvx_gl_videoplane_init, ({"rvx_gl_videoplane"}), {}, BUILT)                                                 \
  X(rvx_gl_cornerpin_init, ({"rvx_gl_cornerpin"}), {}, BUILT)                                                   \
  X(rvx_gl_plato_init, ({"rvx_gl_plato"}), {}, BUILT)                                                           \
  X(rvx_gl_multiple_init, ({"rvx_gl_multiple"}), {}, BUILT)                                                     \
  X(rvx_gl_text_init, ({"rvx_gl_text"}), {}, BUILT)                                                             \
  X(rvx_gl_nurbs_init, ({"rvx_gl_nurbs"}), {}, BUILT)                                                           \
  X(rvx_gl_model_init, ({"rvx_gl_model", "rvx_gl_model_mat", "rvx_gl_model_bone", "rvx_gl_model_colors"}), {}, BUILT) \
  X(rvx_gl_bfg_init, ({"rvx_gl_bfg"}), {"rvx_gl_slab"}, STUB)                                                   \
  X(rvx_gl_isosurf_init, ({"rvx_gl_isosurf"}), {}, BUILT)                                                       \
  X(rvx_gl_picker_init, ({"rvx_gl_picker"}), {"rvx_anim_animator"}, BUILT)                                      \
  X(rvx_gl_cubemap_init, ({"rvx_gl_cubemap"}), {}, STUB)                                                        \
  X(rvx_gl_volume_init, ({"rvx_gl_volume"}), {}, BUILT)                                                         \
  X(rvx_gl_path_init, ({"rvx_gl_path"}), {}, BUILT)                                                             \
  X(rvx_vek_sketch_init, ({"rvx_gl_sketch", "rvx_gl_cmd_elem"}), {}, BUILT)

// Stand-ins: the class is not built yet, so nothing is registered. Built
// ones are defined in their own files.
#define VEK_DEFINE_INIT_STUB(name)                                               \
  t_zel_err name(void) {                                                         \
    zellogger_log(nullptr, 1, "vek: %s registers nothing in this build", #name); \
    return KERR_NONE;                                                            \
  }
// A built class gets a declaration only; its definition is linked in from elsewhere, so marking an
// entry BUILT without one fails at link time.
#define VEK_DEFINE_INIT_BUILT(name) t_zel_err name(void);
// Pastes the last column onto the macro name, so an entry marked STUB picks VEK_DEFINE_INIT_STUB.
// Any other word in that column names no macro and fails to compile.
#define VEK_DEFINE_INIT(name, registers, takes, kind) VEK_DEFINE_INIT_##kind(name)
VEK_CLASS_INITS(VEK_DEFINE_INIT)
#undef VEK_DEFINE_INIT
}

namespace {

// Strips the parentheses around the registers column. They are there because braces do not protect
// commas from the preprocessor: without them {"a", "b"} would split into two macro arguments. The
// takes column has no such wrapping, so it can hold one name at most as written.
#define VEK_UNPAREN(...) __VA_ARGS__
#define VEK_INIT_ENTRY(name, registers, takes, kind) {#name, &name, VEK_UNPAREN registers, takes},
// Made from the same list as the declarations, so the two cannot drift apart. Row order is run
// order: moving a row in the list changes when that class is registered.
const vek::ClassInit kClassInits[] = {VEK_CLASS_INITS(VEK_INIT_ENTRY)};
#undef VEK_INIT_ENTRY
constexpr long kClassInitCount = sizeof kClassInits / sizeof kClassInits[0];
// Catches a row added or lost by accident. The number has to be changed together with the list.
static_assert(kClassInitCount == 44, "one entry per class initialisation");

// Guards both logs below. It is not recursive, so it must not be held while calling code that may
// ask for a log.
std::mutex g_log_mutex;
// Holds the names in the order the steps were started, one entry per step for each run of
// rvx_gl_init.
std::vector<std::string> g_init_log;
std::vector<std::string> g_module_log;

// The material-generation modules of the shader subsystem, as least forms.
const char *const kEmptyModule[] = {"return {}", nullptr};
// Each of these names is registered with the same one-line source, so a script that loads one gets
// an empty table.
const char *const kMaterialModules[] = {"Language", "Program2", "Template", "codetemplate", "material_generator"};

// The source is passed as an array of lines closed by a null pointer, as kEmptyModule shows. A
// failure is posted and skipped, so one bad module does not stop the ones after it.
void registerModule(const char *name, const char *const *lines) {
  t_object *module = static_cast<t_object *>(object_new(vs_nobox, vs_lua_module, gensym(name), lines));
  if (!module) {
    error("vek: could not register the Lua module %s", name);
    return;
  }
  // The registration outlives the object.
  object_free(module);
  // Taken only after the object has been made and freed, so no framework call runs under the lock.
  std::lock_guard<std::mutex> lock(g_log_mutex);
  // Reached only on success, so a name in this log means that a module object was created for it.
  g_module_log.emplace_back(name);
}

}  // namespace

namespace vek {

// Hands out the static table itself, which the caller must not free. The count may be null for a
// caller that does not need it, but the table has no closing entry to stop at.
const ClassInit *classInits(long *count) {
  if (count) *count = kClassInitCount;
  return kClassInits;
}

// Returns a copy made under the lock, so the caller can walk it while set-up is still adding
// names.
std::vector<std::string> classInitLog() {
  std::lock_guard<std::mutex> lock(g_log_mutex);
  return g_init_log;
}

// A copy too, for the same reason; modules that failed to register are absent from it.
std::vector<std::string> luaModuleLog() {
  std::lock_guard<std::mutex> lock(g_log_mutex);
  return g_module_log;
}

}  // namespace vek

extern "C" {

// Starts Lua before registering anything. The other script start-up does the same, so either can
// be called alone, and rvx_gl_init therefore calls zel_lua_init twice.
long rvx_gl_script_lua_init(void) {
  zel_lua_init();
  for (const char *name : kMaterialModules) registerModule(name, kEmptyModule);
  return 0;
}

void register_rvx_lua_vek_modules(void) {
  // The table ends at the entry with a null name. Leaving that entry out would run the loop past
  // the end of the array.
  for (const vek::BuiltinModule *m = vek::kLuaModules; m->name; ++m) registerModule(m->name, m->lines);
}

long rvx_gl_script_lua_vek_init(void) {
  zel_lua_init();
  register_rvx_lua_vek_modules();
  return 0;
}

t_zel_err rvx_gl_init(void) {
  // Comes first because registerModule already needs the interned names vs_nobox and vs_lua_module
  // to create its objects.
  vek::symbolsInit();
  rvx_gl_script_lua_init();
  rvx_gl_script_lua_vek_init();
  t_zel_err result = KERR_NONE;
  // Walks the table from top to bottom, which is what puts rvx_gl_slab before rvx_gl_pix, for
  // example, whose row takes the slab's interface.
  for (const vek::ClassInit &step : kClassInits) {
    {
      // The inner block releases the lock before the step runs. Otherwise an initialisation that
      // asked for the log would wait on its own thread forever.
      std::lock_guard<std::mutex> lock(g_log_mutex);
      // Written before the call, so if a step hangs or crashes, the last name in the log is the
      // one that was running.
      g_init_log.emplace_back(step.name);
    }
    result = step.init();
  }
  return result;
}

// Threads that arrive during the first call wait until it is done and then read the finished
// result. It must not be called from within a class initialisation, because entering call_once
// again on the same flag can deadlock.
t_zel_err vekstatus_initgl(void) {
  // The framework calls it once; a second call answers the first result.
  static std::once_flag once;
  // Static, so the lambda can write it without a capture and later calls can still read it.
  static t_zel_err result = KERR_GENERIC;
  std::call_once(once, [] {
    // The steady clock never jumps back, so a change of the system time during start-up cannot
    // distort the measured span.
    auto start = std::chrono::steady_clock::now();
    result = rvx_gl_init();
    auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    zellogger_log(nullptr, 2, "vek: vekstatus_initgl took %.2f ms", ms);
  });
  return result;
}

}  // extern "C"
