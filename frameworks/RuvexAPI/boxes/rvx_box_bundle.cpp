// One patcher box class carrying one engine object, built once per box name
// into its own bundle <box name>.zlo: ZEL_BOX_NAME, ZEL_BOX_ENGINE (the
// engine class) and ZEL_BOX_KIND (below) say which. The bundle links the
// framework and nothing of the host; its ext_main loads the framework (and
// through it the engine), then wraps the engine class. A box made with
// "<box name> <context> @attr values..." carries an engine object made with
// that context name; the box's attributes, messages and typed answers are
// the engine object's.
#include <cstddef>
#include <cstdio>

#include "rvx/rvx.h"
#include "zel/zel.h"
#ifdef ZEL_BOX_MODEL
#include "model/model_bundle_internal.h"
#endif

#define ZEL_BOX_KIND_OB3D 1    // a 3D object drawn in a context
#define ZEL_BOX_KIND_RENDER 2  // the render object: "bang" erases, draws and swaps
#define ZEL_BOX_KIND_PLAIN 3   // an engine object without a drawing context
#define ZEL_BOX_KIND_WINDOW 4  // a named window, made once the box is
#define ZEL_BOX_KIND_WORLD 5   // a window and a render of one context name
#define ZEL_BOX_KIND_MATRIX 6  // a framework matrix, sent on by name
#define ZEL_BOX_KIND_ANIMNODE 7  // an animation node; outlet 0 to inlet 0 parents the receiving node
#define ZEL_BOX_KIND_MOP 8       // a matrix operator: a matrix in, "matrix_calc", its output sent on by name

#if !defined(ZEL_BOX_NAME) || !defined(ZEL_BOX_ENGINE) || !defined(ZEL_BOX_KIND)
#error "a box bundle needs its box name, engine class and kind"
#endif

namespace {

template <typename F>
method asMethod(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

struct t_rvxbox {
  t_object ob;
  void *obex;
  t_object *engine;
  t_object *window;  // the world's own window
  void *dumpout;
  void *left;
  t_object *output;  // a matrix operator's output, registered under a unique name
};

t_class *g_class = nullptr;

[[maybe_unused]] t_symbol *contextName(long argc, t_atom *argv) {
  t_symbol *name = nullptr;
  const long plain = zel_rvx_attr_args_offset(argc, argv);
  if (plain > 0 && rvx_atom_arg_getsym(&name, 0, plain, argv) == KERR_NONE && name) return name;
  return gensym("");
}

#if ZEL_BOX_KIND == ZEL_BOX_KIND_RENDER || ZEL_BOX_KIND == ZEL_BOX_KIND_WORLD
void call(t_object *engine, const char *selector) {
  if (engine) rvx_object_method(engine, gensym(selector));
}

// One frame: erase, draw the context's scene, show it.
void boxBang(t_rvxbox *x) {
  call(x->engine, "erase");
  call(x->engine, "draw");
  call(x->engine, "swap");
}
void boxErase(t_rvxbox *x) { call(x->engine, "erase"); }
void boxDraw(t_rvxbox *x) { call(x->engine, "draw"); }
void boxSwap(t_rvxbox *x) { call(x->engine, "swap"); }
void boxDrawswap(t_rvxbox *x) { call(x->engine, "drawswap"); }
#endif

#if ZEL_BOX_KIND == ZEL_BOX_KIND_WINDOW || ZEL_BOX_KIND == ZEL_BOX_KIND_WORLD
// Opened once the patcher making the box is done with it.
void makeWindow(t_rvxbox *x, t_symbol *, short, t_atom *) {
  t_object *window = x->window ? x->window : x->engine;
  if (window && (t_zel_err)(t_ptr_int)rvx_object_method(window, gensym("make")) != KERR_NONE)
    object_error(&x->ob, "%s: could not open the window", ZEL_BOX_NAME);
}
#endif

#if ZEL_BOX_KIND == ZEL_BOX_KIND_MATRIX
// "<box name> [name] [planecount] [type] [dim...]"
t_object *newMatrix(long argc, t_atom *argv) {
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  long at = 0;
  t_symbol *name = nullptr;
  if (at < argc && atom_gettype(argv + at) == atomtype_sym) name = atom_getsym(argv + at++);
  if (at < argc && atom_gettype(argv + at) == atomtype_long) info.planecount = (long)atom_getlong(argv + at++);
  if (at < argc && atom_gettype(argv + at) == atomtype_sym) info.type = atom_getsym(argv + at++);
  long dims = 0;
  while (at < argc && atom_gettype(argv + at) == atomtype_long && dims < RVX_MATRIX_MAX_DIMCOUNT)
    info.dim[dims++] = (long)atom_getlong(argv + at++);
  if (dims == 1) info.dim[1] = 1;
  if (dims > 1) info.dimcount = dims;
  auto *m = static_cast<t_object *>(rvx_object_new(gensym("rvx_matrix"), &info));
  if (!m) return nullptr;
  t_object *named = static_cast<t_object *>(rvx_object_register(m, name ? name : rvx_symbol_unique()));
  return named;
}
#endif

#if ZEL_BOX_KIND == ZEL_BOX_KIND_MOP
void mopSend(t_rvxbox *x) {
  t_symbol *name = x->output ? rvx_object_findregisteredbyptr(x->output) : nullptr;
  if (!name || !x->left) return;
  t_atom a;
  atom_setsym(&a, name);
  outlet_anything(x->left, gensym("rvx_matrix"), 1, &a);
}

// "rvx_matrix <name>": the operator fills the output from that matrix.
void mopMatrixIn(t_rvxbox *x, t_symbol *, long argc, t_atom *argv) {
  t_symbol *name = argc > 0 && atom_gettype(argv) == atomtype_sym ? atom_getsym(argv) : nullptr;
  void *in = name ? rvx_object_findregistered(name) : nullptr;
  if (!in || rvx_object_classname(in) != gensym("rvx_matrix")) {
    object_error(&x->ob, "rvx_matrix: no matrix named %s", name ? name->s_name : "");
    return;
  }
  if ((t_zel_err)(t_ptr_int)rvx_object_method(x->engine, gensym("matrix_calc"), in, x->output) != KERR_NONE) {
    object_error(&x->ob, "%s: could not calculate from %s", ZEL_BOX_NAME, name->s_name);
    return;
  }
  mopSend(x);
}
#endif

#if ZEL_BOX_KIND == ZEL_BOX_KIND_ANIMNODE
t_symbol *nodeName(t_object *box) {
  t_object *node = static_cast<t_object *>(zel_rvx_obex_rvxob_get(box));
  return node ? object_attr_getsym(node, gensym("name")) : nullptr;
}

// A cord from this node's left outlet to another node box's left inlet makes
// that node this one's child; taking the cord away lets it go, while it
// still follows this node.
void animPatchlineupdate(t_rvxbox *x, t_object *, long type, t_object *src, long srcout, t_object *dst, long dstin) {
  if (src != &x->ob || srcout != 0 || dstin != 0 || !dst || object_classname(dst) != gensym(ZEL_BOX_NAME)) return;
  t_object *child = static_cast<t_object *>(zel_rvx_obex_rvxob_get(dst));
  t_symbol *name = nodeName(&x->ob);
  if (!child || !name) return;
  if (type == 1)
    object_attr_setsym(child, gensym("anim"), name);
  else if (type == 0 && object_attr_getsym(child, gensym("anim")) == name)
    object_attr_setsym(child, gensym("anim"), gensym(""));
}
#endif

void *boxNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<t_rvxbox *>(zel_rvx_object_alloc(g_class, ZEL_BOX_ENGINE));
  if (!x) return nullptr;
  x->engine = nullptr;
  x->window = nullptr;
  x->output = nullptr;
  const long plain = zel_rvx_attr_args_offset(argc, argv);
#if ZEL_BOX_KIND == ZEL_BOX_KIND_MATRIX
  x->engine = newMatrix(plain, argv);
#elif ZEL_BOX_KIND == ZEL_BOX_KIND_WINDOW
  t_symbol *name = contextName(argc, argv);
  x->engine = static_cast<t_object *>(rvx_object_new(gensym(ZEL_BOX_ENGINE), name, 0L));
#elif ZEL_BOX_KIND == ZEL_BOX_KIND_WORLD
  t_symbol *name = contextName(argc, argv);
  if (!*name->s_name) name = rvx_symbol_unique();
  x->window = static_cast<t_object *>(rvx_object_new(gensym("rvx_window"), name, 0L));
  if (x->window) x->engine = static_cast<t_object *>(rvx_object_new(gensym(ZEL_BOX_ENGINE), name));
#elif ZEL_BOX_KIND == ZEL_BOX_KIND_MOP
  x->engine = static_cast<t_object *>(rvx_object_new(gensym(ZEL_BOX_ENGINE)));
  if (x->engine) {
    auto *out = static_cast<t_object *>(rvx_object_new(gensym("rvx_matrix"), nullptr));
    x->output = out ? static_cast<t_object *>(rvx_object_register(out, rvx_symbol_unique())) : nullptr;
    if (!x->output) {
      if (out) object_free(out);
      object_free(x->engine);
      x->engine = nullptr;
    }
  }
#else
  x->engine = static_cast<t_object *>(rvx_object_new(gensym(ZEL_BOX_ENGINE), contextName(argc, argv)));
#endif
  (void)plain;
  if (!x->engine) {
    rvx_object_error(&x->ob, "%s: could not allocate object", ZEL_BOX_NAME);
    if (x->window) object_free(x->window);
    x->window = nullptr;
    object_free(&x->ob);
    return nullptr;
  }
  zel_rvx_obex_rvxob_set(&x->ob, x->engine);
  x->dumpout = outlet_new(x, nullptr);
  zel_rvx_obex_dumpout_set(x, x->dumpout);
  x->left = outlet_new(x, nullptr);
  zel_rvx_attr_args(x, argc, argv);
#if ZEL_BOX_KIND == ZEL_BOX_KIND_OB3D || ZEL_BOX_KIND == ZEL_BOX_KIND_RENDER
  zel_rvx_ob3d_attach(x, nullptr);
#endif
#if ZEL_BOX_KIND == ZEL_BOX_KIND_WINDOW || ZEL_BOX_KIND == ZEL_BOX_KIND_WORLD
  defer_low(x, asMethod(makeWindow), nullptr, 0, nullptr);
#endif
  return x;
}

void boxFree(t_rvxbox *x) {
  if (x->engine) object_free(x->engine);
  x->engine = nullptr;
  if (x->output) object_free(x->output);
  x->output = nullptr;
  if (x->window) object_free(x->window);
  x->window = nullptr;
  zel_rvx_object_free(x);
}

void boxAssist(t_rvxbox *, void *, long io, long index, char *text) {
  if (!text) return;
  if (io == 1)
    std::snprintf(text, 256, "%s", index == 0 ? "messages to this object" : "");
  else
    std::snprintf(text, 256, "%s", index == 0 ? ZEL_BOX_NAME " output" : "dumpout");
}

}  // namespace

extern "C" ZEL_API void ext_main(void *) {
  if (g_class) return;
  rvx_init();
#ifdef ZEL_BOX_MODEL
  // The model object creates its loader and animator by class name.
  if (!rvxmodel::registerClasses()) error("%s: could not register the model loader", ZEL_BOX_NAME);
#endif
  void *engine = rvx_class_findbyname(gensym(ZEL_BOX_ENGINE));
  if (!engine) {
    error("%s: engine class %s not found", ZEL_BOX_NAME, ZEL_BOX_ENGINE);
    return;
  }
  t_class *c = class_new(ZEL_BOX_NAME, asMethod(boxNew), asMethod(boxFree), sizeof(t_rvxbox), nullptr, atomtype_gimme, 0);
  if (!c) return;
  zel_rvx_class_obex_setup(c, offsetof(t_rvxbox, obex));
#if ZEL_BOX_KIND == ZEL_BOX_KIND_RENDER || ZEL_BOX_KIND == ZEL_BOX_KIND_WORLD
  class_addmethod(c, asMethod(boxBang), "bang", 0);
  class_addmethod(c, asMethod(boxErase), "erase", 0);
  class_addmethod(c, asMethod(boxDraw), "draw", 0);
  class_addmethod(c, asMethod(boxSwap), "swap", 0);
  class_addmethod(c, asMethod(boxDrawswap), "drawswap", 0);
#endif
#if ZEL_BOX_KIND == ZEL_BOX_KIND_MATRIX
  zel_rvx_class_mop_wrap(c, 0);
#endif
#if ZEL_BOX_KIND == ZEL_BOX_KIND_MOP
  class_addmethod(c, asMethod(mopMatrixIn), "rvx_matrix", atomtype_gimme, 0);
  class_addmethod(c, asMethod(mopSend), "bang", 0);
  class_addmethod(c, asMethod(mopSend), "outputmatrix", 0);
#endif
#if ZEL_BOX_KIND == ZEL_BOX_KIND_ANIMNODE
  class_addmethod(c, asMethod(animPatchlineupdate), "patchlineupdate", atomtype_cant, 0);
#endif
  class_addmethod(c, asMethod(boxAssist), "assist", atomtype_cant, 0);
  zel_rvx_class_wrap_standard(c, engine, 0);
#if ZEL_BOX_KIND == ZEL_BOX_KIND_OB3D || ZEL_BOX_KIND == ZEL_BOX_KIND_RENDER || ZEL_BOX_KIND == ZEL_BOX_KIND_WORLD
  zel_rvx_class_ob3d_wrap(c);
  zel_rvx_class_wrap_ob3d_inletinfo(c, 0);
#endif
  class_register(gensym("box"), c);
  g_class = c;
}
