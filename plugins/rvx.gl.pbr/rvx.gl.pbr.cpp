// "rvx.gl.pbr": a box carrying the engine's physically based material. Eight
// texture inputs, each passed on with the number of the inlet it came in at;
// connected from its left outlet to a GL object, it becomes that object's
// material. Made only while the preferred GL engine is "vek". Also the
// hidden class "pbrcontroller", which links a materials browser's editor to
// GL objects.
#include <cstddef>
#include <cstdio>
#include <vector>

#include "rvx/rvx.h"
#include "zel/zel.h"

namespace {

template <typename F>
method asMethod(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// One texture input per inlet, numbered 0 to 7; kInputNames is indexed by the same numbers.
constexpr long kInputs = 8;
// Most targets sent to the editor in one call. The list itself may grow longer; attachToEditor
// sends the first 128.
constexpr long kMaxTargets = 128;
const char *const kInputNames[kInputs] = {"albedo / diffuse", "normal",   "roughness", "metallic",
                                          "ambient occlusion", "height", "emission",  "environment"};

// ob stays first so that the box can be used as a t_object; left stays null until pbrNew has made
// the outlet.
struct t_pbr {
  t_object ob;
  void *obex;
  void *left;
};

t_class *g_class = nullptr;

t_object *engineOf(void *x) { return static_cast<t_object *>(zel_rvx_obex_rvxob_get(x)); }

// Falls back to the empty symbol, so the result can be stored in an attribute without a null test.
t_symbol *nameOf(t_object *engine) {
  t_symbol *name = engine ? object_attr_getsym(engine, gensym("name")) : nullptr;
  return name ? name : gensym("");
}

// The engine preference is tested before anything is allocated, so a refusal has nothing to undo.
// The later steps need the engine in place: attributes are applied to a box that has one, and the
// attachment to the GL context comes after them.
void *pbrNew(t_symbol *, long argc, t_atom *argv) {
  if (preferences_getsym("glengine") != gensym("vek")) {
    object_warn(nullptr, "rvx.gl.pbr only supported in glcore engine, using rvx.gl.material instead");
    return nullptr;
  }
  auto *x = static_cast<t_pbr *>(zel_rvx_object_alloc(g_class, "rvx_gl_pbr"));
  if (!x) {
    rvx_object_error(nullptr, "rvx.gl.pbr: could not allocate object");
    return nullptr;
  }
  x->left = nullptr;
  t_symbol *context = gensym("");
  const long plain = zel_rvx_attr_args_offset(argc, argv);
  if (plain > 0) rvx_atom_arg_getsym(&context, 0, plain, argv);
  void *engine = rvx_object_new(gensym("rvx_gl_pbr"), context);
  if (!engine) {
    rvx_object_error(&x->ob, "rvx.gl.pbr: could not allocate object");
    object_free(&x->ob);
    return nullptr;
  }
  zel_rvx_obex_rvxob_set(&x->ob, engine);
  // The box's own inlet is number 0, so only 7 down to 1 need proxies. They are made from right to
  // left, as the outlets below are: dump outlet first, left outlet last.
  for (long n = kInputs - 1; n >= 1; --n) zel_rvx_obex_proxy_new(x, n);
  zel_rvx_obex_dumpout_set(x, outlet_new(x, nullptr));
  x->left = outlet_new(x, nullptr);
  zel_rvx_attr_args(x, argc, argv);
  zel_rvx_ob3d_attach(x, nullptr);
  return x;
}

void pbrFree(t_pbr *x) {
  if (t_object *engine = engineOf(x)) object_free(engine);
  zel_rvx_object_free(x);
}

// Runs on the main thread at low priority, with the inlet the message came
// in at.
void pbrInput(t_pbr *x, t_symbol *s, long argc, t_atom *argv) {
  t_object *engine = engineOf(x);
  if (!engine) return;
  // The message itself doesn't say which input it is for, so the inlet number is set first and the
  // message sent right after. A texture arriving at the third inlet sets activeinput to 2. Keep
  // the two calls together and in this order.
  object_attr_setlong(engine, gensym("activeinput"), zel_rvx_obex_inletnumber_get(x));
  rvx_object_method_typed(engine, s, argc, argv, nullptr);
}

void pbrAnswer(t_pbr *x, t_symbol *s, long argc, t_atom *argv) { zel_rvx_obex_gimmeback_dumpout(x, s, argc, argv); }

void pbrAssist(t_pbr *, void *, long io, long index, char *text) {
  if (!text) return;
  constexpr size_t kSize = 500;
  if (io == 1) {
    // An index outside the table gives an empty name instead of a read past its end. Inlet 2 reads
    // "(texture/matrix) roughness ".
    const char *input = index >= 0 && index < kInputs ? kInputNames[index] : "";
    std::snprintf(text, kSize, index == 0 ? "messages / (texture/matrix) %s " : "(texture/matrix) %s ", input);
    return;
  }
  std::snprintf(text, kSize, "%s", index == 0 ? "connect to 3d objects to set material attribute to this" : "dumpout");
}

// The presence of a "drawto" attribute is what marks the other box as a GL object. Only lines
// leaving this box's left outlet count.
void pbrPatchlineupdate(t_pbr *x, t_object *, long type, t_object *src, long srcout, t_object *dst, long) {
  if (src != &x->ob || srcout != 0 || !dst || !rvx_object_attr_get(dst, gensym("drawto"))) return;
  t_symbol *name = nameOf(engineOf(x));
  if (type == 1) {
    // The link is by name: the target stores the material's name, not a pointer to this box. On
    // disconnection it is cleared only if it still holds this name, so a material assigned in the
    // meantime stays.
    object_attr_setsym(dst, gensym("material"), name);
  } else if (type == 0 && object_attr_getsym(dst, gensym("material")) == name) {
    object_attr_setsym(dst, gensym("material"), gensym(""));
  }
}

void pbrFileusage(t_pbr *, void *w) {
  fileusage_addpackage(static_cast<t_binbuf *>(w), "Ruvex Tools", nullptr);
  fileusage_addpackage(static_cast<t_binbuf *>(w), "vek", nullptr);
}

// ---- "pbrcontroller"

struct t_pbrcontroller {
  t_object ob;
  // Targets belong to others. The list is flagged to hold them as plain data, and the controller
  // learns of their end through its attachment to each.
  t_linklist *targets;
  t_object *app;
  // When this object is freed the targets are dropped, but the controller lives on.
  t_object *watched;
  // When this object is freed the controller ends too.
  t_object *window;
  long watching;
  t_object *editor;
  bool going;  // freed later: every later notification is ignored
};

t_class *g_controller = nullptr;

// Starts with no window, editor or watched object; these are handed over later through the setter
// methods.
void *controllerNew() {
  auto *x = static_cast<t_pbrcontroller *>(object_alloc(g_controller));
  if (!x) return nullptr;
  x->targets = linklist_new();
  if (x->targets) linklist_flags(x->targets, ownflag_data);
  x->app = gensym("zel")->s_thing;
  x->watched = x->window = x->editor = nullptr;
  x->watching = 0;
  x->going = false;
  if (x->app) object_attach_byptr(x, x->app);
  return x;
}

// The editor's engine object takes the targets for its material; false
// without one.
bool callEditor(t_pbrcontroller *x, const std::vector<t_object *> &targets) {
  t_object *engine = x->editor ? engineOf(x->editor) : nullptr;
  if (!engine) return false;
  // One atom more than there are targets, for the leading message name: two targets make three
  // atoms. An empty list sends the name alone, which the removal functions do before they let go
  // of targets.
  std::vector<t_atom> atoms(targets.size() + 1);
  atom_setsym(&atoms[0], gensym("set_target_material"));
  for (size_t i = 0; i < targets.size(); ++i) atom_setobj(&atoms[i + 1], targets[i]);
  object_method_typed(engine, gensym("call"), (long)atoms.size(), atoms.data(), nullptr);
  return true;
}

// Ends the notifications but leaves the list as it is; the callers free it straight afterwards.
void detachAll(t_pbrcontroller *x) {
  if (!x->targets) return;
  for (long i = 0; i < (long)linklist_getsize(x->targets); ++i)
    if (void *t = linklist_getindex(x->targets, i)) object_detach_byptr(x, t);
}

// The editor is told first, while the targets are still listed and attached. A new empty list then
// replaces the old one, so targets can be added again.
void removeAllTargets(t_pbrcontroller *x) {
  if (x->editor && x->targets && linklist_getsize(x->targets) > 0) callEditor(x, {});
  detachAll(x);
  if (x->targets) object_free(x->targets);
  x->targets = linklist_new();
  if (x->targets) linklist_flags(x->targets, ownflag_data);
}

// Sends the whole current set each time, not just the change. Without an editor it does nothing,
// and the targets wait in the list until controllerSetEditor calls this again.
void attachToEditor(t_pbrcontroller *x) {
  if (!x->editor) return;
  std::vector<t_object *> targets;
  for (long i = 0; x->targets && i < (long)linklist_getsize(x->targets) && i < kMaxTargets; ++i)
    targets.push_back(static_cast<t_object *>(linklist_getindex(x->targets, i)));
  if (!callEditor(x, targets)) {
    object_error(&x->ob, "invalid material editor in the Materials Browser");
    if (x->window) object_method(x->window, gensym("wclose"));
  }
}

// Expects a list to exist, which controllerNotify checks first. The editor gets an empty set, then
// the targets that remain: removing one of three sends none, then two.
void removeTarget(t_pbrcontroller *x, t_object *target) {
  if (x->editor && linklist_getsize(x->targets) > 0) callEditor(x, {});
  // Chucking takes the entry out of the list without freeing the object.
  linklist_chuckobject(x->targets, target);
  object_detach_byptr(x, target);
  attachToEditor(x);
}

void controllerDoFree(t_pbrcontroller *x, t_symbol *, short, t_atom *) { object_free(&x->ob); }

// The sender decides the case: the window ends the controller, the watched object empties it, and
// a freed target leaves the list. Anything after the window's end is ignored.
void controllerNotify(t_pbrcontroller *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (x->going || !sender) return;
  if (sender == x->window) {
    if (msg != gensym("free")) return;
    // Set before the clean-up, so that notifications it may cause return at the top.
    x->going = true;
    removeAllTargets(x);
    // Cleared so that controllerFree, which runs later, does not send "wclose" to a window that no
    // longer exists.
    x->window = nullptr;
    x->editor = nullptr;
    if (x->watched) object_detach_byptr(x, x->watched);
    x->watched = nullptr;
    // The controller is still inside its own notification here, so its memory must outlive this
    // call; the free is queued instead.
    defer_low(x, asMethod(controllerDoFree), nullptr, 0, nullptr);
    return;
  }
  if (sender == x->app) {
    if (data) object_method(data, gensym("getname"));
    return;
  }
  if (sender == x->watched) {
    if (msg == gensym("free")) {
      removeAllTargets(x);
      x->watched = nullptr;
      x->watching = 0;
    }
    return;
  }
  if (msg == gensym("free") && x->targets && linklist_objptr2index(x->targets, sender) >= 0)
    removeTarget(x, static_cast<t_object *>(sender));
}

// A window is still held only if the controller is freed other than by the window's end, since
// that path clears the pointer first.
void controllerFree(t_pbrcontroller *x) {
  if (x->window) object_method(x->window, gensym("wclose"));
  detachAll(x);
  if (x->targets) object_free(x->targets);
  x->targets = nullptr;
  if (x->watched) object_detach_byptr(x, x->watched);
  if (x->app) object_detach_byptr(x, x->app);
}

// What the materials browser hands the controller (code only): its window,
// the editor box, the object it watches and the GL objects to set.
void controllerSetWindow(t_pbrcontroller *x, t_object *window) {
  // Letting go of the former window first means that only the current one can end the controller.
  // Null just releases it.
  if (x->window) object_detach_byptr(x, x->window);
  x->window = window;
  if (window) object_attach_byptr(x, window);
}
// Sends the targets collected so far at once, so editor and targets may be handed over in either
// order.
void controllerSetEditor(t_pbrcontroller *x, t_object *editor) {
  x->editor = editor;
  attachToEditor(x);
}
void controllerSetWatched(t_pbrcontroller *x, t_object *watched) {
  if (x->watched) object_detach_byptr(x, x->watched);
  x->watched = watched;
  x->watching = watched ? 1 : 0;
  if (watched) object_attach_byptr(x, watched);
}
void controllerAddTarget(t_pbrcontroller *x, t_object *target) {
  // A target already listed is skipped, so each has one entry and one attachment, and a single
  // removal and detach undo both.
  if (!target || !x->targets || linklist_objptr2index(x->targets, target) >= 0) return;
  linklist_append(x->targets, target);
  object_attach_byptr(x, target);
  attachToEditor(x);
}

}  // namespace

extern "C" ZEL_API void ext_main(void *) {
  if (g_class) return;
  rvx_init();
  t_class *c = class_new("rvx.gl.pbr", asMethod(pbrNew), asMethod(pbrFree), sizeof(t_pbr), nullptr, atomtype_gimme, 0);
  if (!c) return;
  zel_rvx_class_obex_setup(c, offsetof(t_pbr, obex));
  // The engine class may come later (the box then needs it when made):
  // the matrix groups and inlets are the box's own.
  zel_rvx_class_mop_wrap(c, ZEL_RVX_MOP_NO_ALL);
  zel_rvx_class_wrap_ob3d_inletinfo(c, 0);
  for (const char *s : {"rvx_matrix", "rvx_gl_texture", "clear"}) zel_rvx_class_addmethod_defer_low(c, asMethod(pbrInput), s);
  for (const char *s : {"getparamlist", "getparamtype", "getparamval", "getparamdefault"})
    zel_rvx_class_addmethod_defer_low(c, asMethod(pbrAnswer), s);
  class_addmethod(c, asMethod(pbrAssist), "assist", atomtype_cant, 0);
  class_addmethod(c, asMethod(pbrPatchlineupdate), "patchlineupdate", atomtype_cant, 0);
  class_addmethod(c, asMethod(pbrFileusage), "fileusage", atomtype_cant, 0);
  zel_rvx_class_ob3d_wrap(c);
  class_register(gensym("box"), c);
  g_class = c;

  // The box class is registered by now and works even if this one fails. This class goes to
  // "nobox", and its methods are marked atomtype_cant because they take raw object pointers that a
  // typed message could not supply.
  t_class *k = class_new("pbrcontroller", asMethod(controllerNew), asMethod(controllerFree),
                         sizeof(t_pbrcontroller), nullptr, 0);
  if (!k) return;
  class_addmethod(k, asMethod(controllerNotify), "notify", atomtype_cant, 0);
  class_addmethod(k, asMethod(controllerSetWindow), "setwindow", atomtype_cant, 0);
  class_addmethod(k, asMethod(controllerSetEditor), "seteditor", atomtype_cant, 0);
  class_addmethod(k, asMethod(controllerSetWatched), "setwatched", atomtype_cant, 0);
  class_addmethod(k, asMethod(controllerAddTarget), "addtarget", atomtype_cant, 0);
  class_register(gensym("nobox"), k);
  g_controller = k;
}
