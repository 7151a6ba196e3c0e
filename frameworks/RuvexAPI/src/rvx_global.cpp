// The framework's process-wide parts: its one-time set-up (pre-made symbols
// and its own classes), the object bound to "ruvex", loading the engine
// plug-in "vek" and its table of functions, and the box calls.
#include <dlfcn.h>

#include <climits>
#include <cstring>
#include <mutex>
#include <string>

#include "rvx/rvx_box.h"
#include "rvx_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/external.h"
#include "zel/linklist.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/path.h"
#include "zel/post.h"
#include "zel/symbol.h"

extern "C" {
// Null until makeSymbols fills them during setup, so code that compares against them has to run
// after it.
t_symbol *_rvx_sym_nothing, *_rvx_sym_notexture, *_rvx_sym_char, *_rvx_sym_long, *_rvx_sym_float32,
    *_rvx_sym_float64, *_rvx_sym_name, *_rvx_sym_dim, *_rvx_sym_type, *_rvx_sym_planecount, *_rvx_sym_lock,
    *_rvx_sym_getinfo, *_rvx_sym_setinfo, *_rvx_sym_setinfo_ex, *_rvx_sym_getdata, *_rvx_sym_frommatrix,
    *_rvx_sym_clear, *_rvx_sym_getmatrix, *_rvx_sym_free, *_rvx_sym_modified, *_rvx_sym_attr_modified,
    *_rvx_sym_update, *_rvx_sym_dirty, *_rvx_sym_clone, *_rvx_sym_target, *_rvx_sym_anim, *_rvx_sym_animmode,
    *_rvx_sym_worldtransform, *_rvx_sym_position, *_rvx_sym_rotate, *_rvx_sym_rotatexyz, *_rvx_sym_quat,
    *_rvx_sym_scale, *_rvx_sym_anchor;
}

namespace {

// The engine's function names, in the order the engine tests them.
const char *const kProcNames[RVX_GL_PROC_COUNT] = {
    "_rvx_gl_get_proctable", "rvx_gl_available", "rvx_gl_begincapture", "rvx_gl_bindtexture",
    "rvx_gl_cache_append", "rvx_gl_cache_buffer_destroy", "rvx_gl_cache_clear", "rvx_gl_cache_compare",
    "rvx_gl_cache_datasize_from_datatype", "rvx_gl_cache_datatype_from_symbol", "rvx_gl_cache_destroy",
    "rvx_gl_cache_free", "rvx_gl_cache_grow", "rvx_gl_cache_new", "rvx_gl_cache_replace",
    "rvx_gl_cache_reset", "rvx_gl_cache_resize", "rvx_gl_cache_weld", "rvx_gl_configure",
    "rvx_gl_context_swap_buffers", "rvx_gl_create_context", "rvx_gl_destroy_context",
    "rvx_gl_drawinfo_active_textures", "rvx_gl_drawinfo_setup", "rvx_gl_endcapture", "rvx_gl_get_blend_mode",
    "rvx_gl_get_context", "rvx_gl_get_datasize_from_datatype", "rvx_gl_get_extensions",
    "rvx_gl_get_glsl_version", "rvx_gl_get_glu_version", "rvx_gl_get_renderer", "rvx_gl_get_support",
    "rvx_gl_get_vendor", "rvx_gl_get_version", "rvx_gl_getscenegraph", "rvx_gl_is_extension_supported",
    "rvx_gl_is_min_version", "rvx_gl_object_report_error", "rvx_gl_pixelformat_create_attributes",
    "rvx_gl_pixelformat_create_native", "rvx_gl_pixelformat_create_native_from_attributes",
    "rvx_gl_pixelformat_destroy_native", "rvx_gl_pixelformat_free", "rvx_gl_pixelformat_new",
    "rvx_gl_pixelformat_reset", "rvx_gl_plane_from_format", "rvx_gl_report_error", "rvx_gl_screentoworld",
    "rvx_gl_set_context", "rvx_gl_set_swap_interval", "rvx_gl_support_field_value", "rvx_gl_support_free",
    "rvx_gl_support_new", "rvx_gl_texcoord1f", "rvx_gl_texcoord1fv", "rvx_gl_texcoord2f",
    "rvx_gl_texcoord2fv", "rvx_gl_texcoord3f", "rvx_gl_texcoord3fv", "rvx_gl_unbindtexture",
    "rvx_gl_update_context", "rvx_gl_worldtoscreen", "rvx_glchunk_copy", "rvx_glchunk_delete",
    "rvx_glchunk_grid_new", "rvx_glchunk_new", "rvx_ob3d_init_jpatcher_render", "rvx_ob3d_draw_chunk",
    "rvx_ob3d_free", "rvx_ob3d_get", "rvx_ob3d_new", "rvx_ob3d_set", "rvx_ob3d_set_context",
    "rvx_ob3d_setup", "ob3d_auto_get", "ob3d_dest_dim_get", "ob3d_dest_dim_set", "ob3d_dirty_get",
    "ob3d_dirty_set", "ob3d_draw_begin", "ob3d_draw_end", "ob3d_draw_preamble", "ob3d_enable_get",
    "ob3d_get_color", "ob3d_zelob_get", "ob3d_rvxob_get", "ob3d_outlet_get", "ob3d_patcher_get",
    "ob3d_render_ptr_get", "ob3d_render_ptr_set", "ob3d_set_color", "ob3d_texture_count", "ob3d_ui_get",
    "rvx_gl_vbo_create", "rvx_gl_vbo_submit", "rvx_gl_materialf", "rvx_gl_materialfv", "rvx_gl_lightf",
    "rvx_gl_lightfv", "rvx_gl_light_modeli", "rvx_gl_light_modelfv", "rvx_gl_enable", "rvx_gl_disable",
    "rvx_gl_polygon_mode", "rvx_gl_cull_face", "rvx_gl_shade_model", "rvx_gl_colorfv", "rvx_gl_colorf",
    "rvx_gl_color", "rvx_gl_color_material", "rvx_gl_fogi", "rvx_gl_fogf", "rvx_gl_fogfv",
    "rvx_gl_matrix_mode", "rvx_gl_get_matrix", "rvx_gl_get_modelview_matrix", "rvx_gl_get_projection_matrix",
    "rvx_gl_push_matrix", "rvx_gl_pop_matrix", "rvx_gl_load_identity", "rvx_gl_load_matrix",
    "rvx_gl_translate", "rvx_gl_rotate", "rvx_gl_scale", "rvx_gl_ortho", "rvx_gl_perspective",
    "rvx_gl_look_at", "rvx_gl_line_width", "rvx_gl_set_shader", "rvx_gl_bind_texture",
    "rvx_gl_unbind_texture", "rvx_gl_immediate_begin", "rvx_gl_immediate_end", "rvx_gl_immediate_vertex2f",
    "rvx_gl_immediate_vertex3f", "rvx_gl_immediate_texcoord2f", "rvx_gl_immediate_texcoord3f",
    "rvx_gl_immediate_normal3f", "rvx_gl_immediate_color3f", "rvx_gl_immediate_color4f",
    "rvx_gl_immediate_getgeometry", "rvx_gl_immediate_get_begin", "rvx_ob3d_state_begin",
    "rvx_ob3d_state_end", "rvx_ob3d_state_get", "rvx_ob3d_project", "rvx_ob3d_unproject",
    "rvx_gl_state_bind_texture", "rvx_gl_state_unbind_texture", "rvx_gl_fs_quad_getgeometry",
    "rvx_gl_fs_quad_draw",
};

constexpr char kEngineFile[] = "vek.zlo";
constexpr char kEngineMissing[] = "ruvex: could not load the GL engine vek";

// Built without a constructor: bindRuvex fills the fields right after allocation. The object
// header stays first, since the kernel handles the whole struct through a pointer to it.
struct t_ruvex {
  t_object ob;
  // One of the symbols fbo, rtt or ctt; setReadback lets nothing else in.
  t_symbol *readback;
  // What the engine's show function last answered, or null before the first glstatus message that
  // reached the engine.
  t_object *status;
};

// Set once inside setup and only read afterwards, so readers take no lock.
t_symbol *g_ruvex_space = nullptr;
t_symbol *g_nobox = nullptr;
t_class *g_ruvex_class = nullptr;
// The single instance, made by bindRuvex. It stays null if the class or the object could not be
// made.
t_ruvex *g_ruvex = nullptr;
t_object *g_errorob = nullptr;
// Names are in place from the start, while the function slots stay null until loadEngine fills
// them. A name and its function share the same index.
t_rvx_gl_proctable g_procs = {RVX_GL_PROC_COUNT, kProcNames, {}};

// Slot and text sit side by side in one table, so a new symbol needs its definition above and one
// entry here.
void makeSymbols() {
  struct Entry {
    t_symbol **slot;
    const char *text;
  };
  const Entry entries[] = {
      {&_rvx_sym_nothing, ""},         {&_rvx_sym_notexture, "__rvx_notexture__"},
      {&_rvx_sym_char, "char"},        {&_rvx_sym_long, "long"},
      {&_rvx_sym_float32, "float32"},  {&_rvx_sym_float64, "float64"},
      {&_rvx_sym_name, "name"},        {&_rvx_sym_dim, "dim"},
      {&_rvx_sym_type, "type"},        {&_rvx_sym_planecount, "planecount"},
      {&_rvx_sym_lock, "lock"},        {&_rvx_sym_getinfo, "getinfo"},
      {&_rvx_sym_setinfo, "setinfo"},  {&_rvx_sym_setinfo_ex, "setinfo_ex"},
      {&_rvx_sym_getdata, "getdata"},  {&_rvx_sym_frommatrix, "frommatrix"},
      {&_rvx_sym_clear, "clear"},      {&_rvx_sym_getmatrix, "getmatrix"},
      {&_rvx_sym_free, "free"},        {&_rvx_sym_modified, "modified"},
      {&_rvx_sym_attr_modified, "attr_modified"}, {&_rvx_sym_update, "update"},
      {&_rvx_sym_dirty, "dirty"},      {&_rvx_sym_clone, "clone"},
      {&_rvx_sym_target, "target"},    {&_rvx_sym_anim, "anim"},
      {&_rvx_sym_animmode, "animmode"}, {&_rvx_sym_worldtransform, "worldtransform"},
      {&_rvx_sym_position, "position"}, {&_rvx_sym_rotate, "rotate"},
      {&_rvx_sym_rotatexyz, "rotatexyz"}, {&_rvx_sym_quat, "quat"},
      {&_rvx_sym_scale, "scale"},      {&_rvx_sym_anchor, "anchor"},
  };
  // The same text gives the same symbol each time, which is why the rest of the code can compare
  // symbols by pointer instead of by string.
  for (const Entry &e : entries) *e.slot = gensym(e.text);
}

// The "ruvex" object's methods.
void *getReadback(t_ruvex *x) { return x->readback; }

// Symbols are compared by pointer, so a null mode matches none of the three and ends in the
// warning, printed as an empty name. An unknown mode leaves the current one in force.
void setReadback(t_ruvex *x, t_symbol *mode) {
  if (mode == gensym("fbo") || mode == gensym("rtt") || mode == gensym("ctt")) {
    x->readback = mode;
    return;
  }
  object_warn(&x->ob, "glreadback: unknown mode %s (fbo, rtt or ctt)", mode ? mode->s_name : "");
}

// Without an argument, or with one other than "copy", the status window is shown. With "copy" the
// message goes on to the status object, which is fetched first if it is not known yet.
void glstatus(t_ruvex *x, t_symbol *, long count, t_atom *atoms) {
  t_symbol *what = count > 0 ? atom_getsym(atoms) : nullptr;
  // Looked up again on each message, because the engine publishes this function through the symbol
  // only once it is loaded; before that the pointer is null and the branches below report it.
  auto show = reinterpret_cast<t_object *(*)(long)>(gensym("vekstatus_show")->s_thing);
  if (what == gensym("copy")) {
    // The status object of a window opened elsewhere: showing with a
    // non-zero flag answers it and leaves an open window as it is.
    if (!x->status && show) x->status = show(1);
    // Still null when the engine is not loaded or when show answered nothing; both cases end in
    // the same error.
    if (x->status)
      object_method(x->status, gensym("copy"));
    else
      object_error(&x->ob, "glstatus: the GL engine is not loaded");
    return;
  }
  if (!show) {
    object_error(&x->ob, "glstatus: the GL engine is not loaded");
    return;
  }
  // The answer replaces the stored pointer each time, so a later "copy" goes to the object shown
  // last.
  x->status = show(0);
}

// Needs g_ruvex_space to be set, because the class is registered there. If class_new fails,
// g_ruvex_class stays null and bindRuvex then leaves the "ruvex" symbol untouched.
void makeRuvexClass() {
  t_class *c = class_new("ruvex", nullptr, nullptr, sizeof(t_ruvex), nullptr, 0L);
  if (!c) return;
  // Registered as atomtype_cant because it answers a raw pointer and is meant for C callers, not
  // for messages typed in a patcher.
  class_addmethod(c, rvx::asMethod(getReadback), "getglreadback", atomtype_cant, 0L);
  class_addmethod(c, rvx::asMethod(setReadback), "glreadback", atomtype_sym, 0L);
  class_addmethod(c, rvx::asMethod(glstatus), "glstatus", atomtype_gimme, 0L);
  // The kernel's drawing and documentation code take these functions from
  // the object and call them directly, never through the object.
  class_addmethod(c, rvx::asMethod(rvx_object_getmethod), "exp_rvx_object_getmethod", atomtype_cant, 0L);
  // The name strings are what other code looks these functions up by, so renaming one of the C
  // functions must leave its string as it is.
  class_addmethod(c, rvx::asMethod(rvx_object_findregistered), "exp_rvx_object_findregistered", atomtype_cant, 0L);
  class_addmethod(c, rvx::asMethod(zel_rvx_obex_rvxob_get), "exp_zel_rvx_obex_rvxob_get", atomtype_cant, 0L);
  class_addmethod(c, rvx::asMethod(zel_rvx_method_is_attr), "exp_zel_rvx_method_is_attr", atomtype_cant, 0L);
  class_addmethod(c, rvx::asMethod(zel_rvx_method_is_undocumented), "exp_zel_rvx_method_is_undocumented",
                  atomtype_cant, 0L);
  class_addmethod(c, rvx::asMethod(zel_rvx_method_is_groupreference), "exp_zel_rvx_method_is_groupreference",
                  atomtype_cant, 0L);
  class_addmethod(c, rvx::asMethod(zel_rvx_obex_attrlist_get), "exp_zel_rvx_obex_attrlist_get", atomtype_cant, 0L);
  class_addmethod(c, rvx::asMethod(rvx_mop_ioproc_tosym), "exp_rvx_mop_ioproc_tosym", atomtype_cant, 0L);
  class_addmethod(c, rvx::asMethod(zel_rvx_classex_get), "exp_zel_rvx_classex_get", atomtype_cant, 0L);
  class_addmethod(c, rvx::asMethod(zel_defer_method), "exp_zel_defer_method", atomtype_cant, 0L);
  class_addmethod(c, rvx::asMethod(zel_rvx_usurp_method), "exp_zel_rvx_usurp_method", atomtype_cant, 0L);
  class_register(g_ruvex_space, c);
  g_ruvex_class = c;
}

// The object bound to "ruvex" takes over from the application's stand-in,
// which forwards to whatever is bound there.
void bindRuvex() {
  // Allocates only once, so a second call would merely bind the same object again.
  if (!g_ruvex && g_ruvex_class) {
    g_ruvex = static_cast<t_ruvex *>(object_alloc(g_ruvex_class));
    if (g_ruvex) {
      // With no constructor in the class, these two assignments are what gives the object a valid
      // state; fbo is the starting mode.
      g_ruvex->readback = gensym("fbo");
      g_ruvex->status = nullptr;
    }
  }
  // Bound last, so whoever finds the object through the symbol sees its fields already filled.
  if (g_ruvex) gensym("ruvex")->s_thing = &g_ruvex->ob;
}

// The frameworks folder is the one holding this framework's bundle:
// <folder>/RuvexAPI.framework/Contents/Linux/RuvexAPI.so.
std::string frameworksFolder() {
  Dl_info info = {};
  // dladdr names the shared object that contains the given address. Using a function of this
  // framework therefore finds this bundle, wherever the host application was started from.
  if (!dladdr(reinterpret_cast<void *>(&rvx_init), &info) || !info.dli_fname) return "";
  std::string path = info.dli_fname;
  // Each round cuts one trailing part. For /opt/fw/RuvexAPI.framework/Contents/Linux/RuvexAPI.so
  // the cuts remove RuvexAPI.so, Linux, Contents and RuvexAPI.framework, which leaves /opt/fw.
  for (int up = 0; up < 4; ++up) {
    size_t slash = path.find_last_of('/');
    // A path with too few folders, or one that would shrink to the root, gives an empty string,
    // and loadEngine takes that as failure.
    if (slash == std::string::npos || slash == 0) return "";
    path.erase(slash);
  }
  return path;
}

// Finds the bundle beside this framework, loads it, starts its GL part and then collects its
// functions. Any step that fails returns false, and the function slots stay null because they are
// filled last.
bool loadEngine() {
  std::string folder = frameworksFolder();
  if (folder.empty()) return false;
  std::string file = folder + "/" + kEngineFile;
  // Checked before the path is handed to the kernel's path call, whose buffers have fixed sizes.
  if (file.size() >= MAX_PATH_CHARS) return false;
  char name[MAX_FILENAME_CHARS] = "";
  short path = 0;
  // Success alone is not enough: the file name that comes back must still be the engine's, since
  // name and path are passed on as a pair to the loader.
  if (path_frompathname(file.c_str(), &path, name) != 0 || std::strcmp(name, kEngineFile) != 0) return false;
  if (external_bundleload(name, "vek", path) != 0) return false;
  // These symbols are read only after the bundle is loaded, because loading is what gives the
  // engine the chance to put its functions there.
  auto initgl = reinterpret_cast<t_zel_err (*)(void)>(gensym("vekstatus_initgl")->s_thing);
  auto function = reinterpret_cast<void *(*)(t_symbol *)>(gensym("vekstatus_gl_function")->s_thing);
  // The show function is not called here, but glstatus depends on it, so an engine without it
  // counts as not loaded.
  if (!initgl || !function || !gensym("vekstatus_show")->s_thing) return false;
  if (initgl() != KERR_NONE) return false;
  // Each function goes into the slot with its name's index, the pairing rvx_gl_proc_byname relies
  // on.
  for (long i = 0; i < RVX_GL_PROC_COUNT; ++i) g_procs.procs[i] = function(gensym(kProcNames[i]));
  return true;
}

}  // namespace

namespace rvx {

t_symbol *spaceRuvex() { return g_ruvex_space; }
t_symbol *spaceNobox() { return g_nobox; }

// Concurrent callers wait until the first one has finished, so after the return the symbols and
// classes are there. Nothing run inside may call setup again, since re-entering the same once_flag
// would hang; that rules out rvx_class_new and rvx_class_findbyname. makeRuvexClass and
// linklistInit call the kernel's class_new directly.
void setup() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Both name spaces come before the class set-ups, because makeRuvexClass and linklistInit
    // register into g_ruvex_space.
    g_ruvex_space = gensym("ruvex");
    g_nobox = gensym("nobox");
    makeSymbols();
    attrOffsetInit();
    matrixInit();
    scanwrapInit();
    animInit();
    pathInit();
    linklistInit();
    makeRuvexClass();
  });
}

}  // namespace rvx

extern "C" {

// The work is done once and its result kept: a failed engine load is reported a single time, and
// later calls return the same error without trying again.
t_zel_err rvx_init(void) {
  static std::once_flag once;
  static t_zel_err result = KERR_GENERIC;
  std::call_once(once, [] {
    rvx::setup();
    // Comes before the engine load and does not depend on it, so "ruvex" answers messages even
    // when the engine is missing, and glstatus can then say so.
    bindRuvex();
    if (loadEngine()) {
      result = KERR_NONE;
      return;
    }
    error("%s", kEngineMissing);
  });
  return result;
}

// The address is valid at any time and stays the same, but the function slots in the table are
// null until rvx_init has loaded the engine.
t_rvx_gl_proctable *_rvx_gl_get_proctable(void) { return &g_procs; }

// Compares text along the whole table, so callers that need a function often should keep the
// pointer. Null means an unknown name or an engine that is not loaded.
void *rvx_gl_proc_byname(const char *name) {
  if (!name) return nullptr;
  for (long i = 0; i < RVX_GL_PROC_COUNT; ++i)
    if (std::strcmp(kProcNames[i], name) == 0) return g_procs.procs[i];
  return nullptr;
}

// Only the pointer is kept, without ownership; the caller has to set it back to null before the
// box goes away.
void zel_rvx_ob3d_seterrorob(t_object *box) { g_errorob = box; }

t_object *zel_rvx_ob3d_geterrorob(void) { return g_errorob; }

t_zel_err zel_rvx_obex_rvxob_set(t_object *box, void *rvxob) {
  if (!box) return KERR_BADPTR;
  // The old engine object has to be read before the store below overwrites it, since
  // boxEngineChanged needs both to move the box from one to the other.
  t_object *old = nullptr;
  // A failed lookup simply means there was no engine object so far, so old is put back to null in
  // case the call wrote to it.
  if (object_obex_lookup(box, gensym("rvxob"), &old) != KERR_NONE) old = nullptr;
  // The box only points at its engine object; the box's wrapper frees it.
  t_zel_err result = object_obex_storeflags(box, gensym("rvxob"), static_cast<t_object *>(rvxob), ownflag_data);
  // Told only after a successful store; otherwise the box would listen to an object it does not
  // hold.
  if (result == KERR_NONE) rvx::boxEngineChanged(box, old, static_cast<t_object *>(rvxob));
  return result;
}

}  // extern "C"
