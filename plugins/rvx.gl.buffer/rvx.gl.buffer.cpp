// "rvx.gl.buffer": a box carrying one GL buffer of the engine. It announces
// the buffer by name from its left outlet ("rvx_gl_buffer" name), to a mesh
// connected there at once, and registers itself with transform-feedback
// boxes connected there.
#include <cstddef>
#include <cstdio>

#include "rvx/rvx.h"
#include "zel/zel.h"

namespace {

// The step through void (*)() lets a function of whatever signature be stored as the generic
// method type; whoever calls it must still use the real signature.
template <typename F>
method asMethod(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// Limit on arguments passed on from one typed message, its selector not counted: ten atoms are one
// selector and nine arguments, of which the first seven go out.
constexpr long kMaxArguments = 7;

// ob has to stay first, because the box is handed around both as a t_buffer and as a t_object. The
// offset of obex is given to the class setup in ext_main.
struct t_buffer {
  t_object ob;
  void *obex;
  void *left;
};

t_class *g_class = nullptr;
// The wrapper's own "notify" (the engine's attribute changes reach the box's
// clients), which ours passes everything else on to.
method g_wrapperNotify = nullptr;

// Takes void * because it is asked for the engine of other boxes too, as in bufferPatchlineupdate,
// not just of this one.
t_object *engineOf(void *x) { return static_cast<t_object *>(zel_rvx_obex_rvxob_get(x)); }

// A missing engine or name yields the empty symbol, never null, so callers pass the result on
// untested.
t_symbol *nameOf(t_object *engine) {
  t_symbol *name = engine ? object_attr_getsym(engine, gensym("name")) : nullptr;
  return name ? name : gensym("");
}

// The left outlet is null until the last step of bufferNew, so an announcement triggered while the
// box is being built is dropped here.
void sendName(t_buffer *x, t_symbol *name) {
  if (!x->left) return;
  t_atom a;
  atom_setsym(&a, name);
  outlet_anything(x->left, gensym("rvx_gl_buffer"), 1, &a);
}

// Has the parameter list that defer calls with. The name is looked up when this runs, so a name
// changed after the bang is the one sent.
void output(t_buffer *x, t_symbol *, short, t_atom *) { sendName(x, nameOf(engineOf(x))); }

void bufferBang(t_buffer *x) { defer(x, asMethod(output), nullptr, 0, nullptr); }

// Builds in a fixed order: engine, dump outlet, attributes, attachment, left outlet. Outlets are
// added from right to left, so the dump outlet made first ends up as index 1 and the one made last
// as index 0.
void *bufferNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<t_buffer *>(zel_rvx_object_alloc(g_class, "rvx_gl_buffer_wrapper"));
  if (!x) return nullptr;
  x->left = nullptr;
  t_symbol *context = gensym("");
  const long plain = zel_rvx_attr_args_offset(argc, argv);
  if (plain > 0) rvx_atom_arg_getsym(&context, 0, plain, argv);
  void *engine = rvx_object_new(gensym("rvx_gl_buffer_wrapper"), context);
  // At this point the box has no engine set, one reason why bufferFree tests for it before
  // detaching.
  if (!engine) {
    rvx_object_error(&x->ob, "rvx.gl.buffer: could not allocate object");
    object_free(&x->ob);
    return nullptr;
  }
  zel_rvx_obex_rvxob_set(&x->ob, engine);
  zel_rvx_obex_dumpout_set(x, outlet_new(x, nullptr));
  // Attributes come before the attachment below, which uses the engine's name as it stands after
  // they have been applied.
  zel_rvx_attr_args(x, argc, argv);
  // The engine object tells the box of its output and its typed messages.
  rvx_object_attach(nameOf(static_cast<t_object *>(engine)), x);
  x->left = outlet_new(x, "rvx_gl_buffer");
  return x;
}

// The engine's name is needed for detaching, so the detach comes before the engine is freed, and
// the box's own part goes last.
void bufferFree(t_buffer *x) {
  t_object *engine = engineOf(x);
  if (engine) {
    rvx_object_detach(nameOf(engine), x);
    object_free(engine);
  }
  zel_rvx_object_free(x);
}

void bufferAssist(t_buffer *, void *, long io, long index, char *text) {
  if (!text) return;
  if (io == 1) {
    if (index == 0) std::snprintf(text, 256, "%s", "messages to this 3d object");
    return;
  }
  std::snprintf(text, 256, "%s", index == 0 ? "rvx.gl.buffer output" : "dumpout");
}

#if defined(__clang__)
// Clang's function sanitizer compares a called function's type with the pointer's type. The
// wrapper's handler is stored as a generic method and cast back, so the check is turned off for
// this function alone.
__attribute__((no_sanitize("function")))
#endif
void passOn(t_buffer *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  using Notify = void (*)(t_buffer *, t_symbol *, t_symbol *, void *, void *);
  if (g_wrapperNotify) reinterpret_cast<Notify>(reinterpret_cast<void (*)()>(g_wrapperNotify))(x, s, msg, sender, data);
}

// Handles two messages itself and hands all others to the handler it replaced; without that, the
// wrapper would no longer hear of its engine's changes.
void bufferNotify(t_buffer *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  if (msg != gensym("output") && msg != gensym("typedmess")) {
    passOn(x, s, msg, sender, data);
    return;
  }
  if (msg == gensym("output")) {
    sendName(x, nameOf(static_cast<t_object *>(sender)));
    return;
  }
  if (msg != gensym("typedmess") || !data) return;
  long count = 0;
  t_atom *atoms = nullptr;
  // With count and atoms empty on entry, the call allocates the array, and this function has to
  // free it, even when count comes back as 0.
  if (object_getvalueof(static_cast<t_object *>(data), &count, &atoms) != KERR_NONE) return;
  if (count > 0 && atoms) {
    const long args = count - 1 < kMaxArguments ? count - 1 : kMaxArguments;
    zel_rvx_obex_dumpout(x, atom_getsym(atoms), args, atoms + 1);
  }
  if (atoms) sysmem_freeptr(atoms);
}

// Type 1 is a new connection and type 0 a removed one. Lines from the dump outlet, or lines where
// this box is the receiver, are ignored.
void bufferPatchlineupdate(t_buffer *x, t_object *, long type, t_object *src, long srcout, t_object *dst,
                           long dstin) {
  if (src != &x->ob || srcout != 0 || !dst) return;
  t_symbol *cls = object_classname(dst);
  if (cls == gensym("rvx.gl.tf")) {
    if (type != 0 && type != 1) return;
    if (t_object *tf = engineOf(dst))
      rvx_object_method(tf, gensym(type == 1 ? "addbuffer" : "removebuffer"), x, (void *)(t_ptr_int)dstin);
  } else if (cls == gensym("rvx.gl.mesh") && type == 1) {
    sendName(x, nameOf(engineOf(x)));
  }
}

}  // namespace

extern "C" ZEL_API void ext_main(void *) {
  if (g_class) return;
  rvx_init();
  t_class *c = class_new("rvx.gl.buffer", asMethod(bufferNew), asMethod(bufferFree), sizeof(t_buffer), nullptr,
                         atomtype_gimme, 0);
  if (!c) return;
  zel_rvx_class_obex_setup(c, offsetof(t_buffer, obex));
  class_addmethod(c, asMethod(bufferBang), "bang", 0);
  class_addmethod(c, asMethod(bufferAssist), "assist", atomtype_cant, 0);
  class_addmethod(c, asMethod(bufferPatchlineupdate), "patchlineupdate", atomtype_cant, 0);
  if (void *engine = rvx_class_findbyname(gensym("rvx_gl_buffer_wrapper"))) zel_rvx_class_wrap_standard(c, engine, 0);
  // Has to follow the wrapping, which may install a notify of its own. The pointer is saved before
  // the replacement, since afterwards the class would return bufferNotify and passOn would call
  // itself without end.
  g_wrapperNotify = class_method(c, gensym("notify"));
  if (g_wrapperNotify)
    class_replacemethod(c, asMethod(bufferNotify), "notify", atomtype_cant, 0);
  else
    class_addmethod(c, asMethod(bufferNotify), "notify", atomtype_cant, 0);
  class_register(gensym("box"), c);
  g_class = c;
}
