// Least form of the slab object "rvx_gl_slab": one shader run over one
// input texture into its own output texture, with the full-frame quad.
// It owns its shader, its output texture and a GL state of its own to
// draw with; the "shader" attribute is kept but the slab always draws with
// its own shader.
#include <cstddef>
#include <string>

#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/shading/shading_neighbours_internal.h"

struct t_rvx_gl_slab {
  t_object ob;
  t_object *shader;
  t_object *output;
  t_object *quad;
  t_rvx_gl_state *state;
  t_symbol *shader_name;
  t_symbol *drawto;
  t_symbol *input;
  t_symbol *out_name;
};

namespace {

void *g_class = nullptr;
long g_made = 0;

void *slabNew(t_symbol *context) {
  auto *x = static_cast<t_rvx_gl_slab *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  t_symbol *ctx = context ? context : vs_empty;
  x->drawto = ctx;
  x->shader_name = x->input = vs_empty;
  x->shader = static_cast<t_object *>(rvx_object_new(vs_rvx_gl_shader, nullptr));
  x->output = static_cast<t_object *>(rvx_object_new(vs_rvx_gl_texture, ctx));
  x->quad = rvx_gl_fs_quad_getgeometry(0);
  x->state = nullptr;
  if (!x->shader || !x->output || !x->quad) {
    object_free(x);
    return nullptr;
  }
  // Quads reach the screen through the state shaders' geometry stage; the
  // slab's shader has none, so its quad is two triangles.
  object_method(x->quad, vs_make_triangle_grid, (void *)2L, (void *)2L);
  // The output is found by its name, like any texture.
  x->out_name = gensym(("u" + std::to_string(++g_made) + "_slab_out").c_str());
  object_attr_setsym(x->output, vs_name, x->out_name);
  return x;
}

void slabFree(t_rvx_gl_slab *x) {
  if (x->shader) object_free(x->shader);
  if (x->output) object_free(x->output);
  if (x->quad) object_free(x->quad);
  if (x->state) rvx_gl_state_destroy(x->state);
}

void *slabGetShader(t_rvx_gl_slab *x) { return x->shader; }
void *slabGetOutput(t_rvx_gl_slab *x) { return x->output; }

t_zel_err slabParam(t_rvx_gl_slab *x, t_symbol *, long argc, t_atom *argv) {
  return (t_zel_err)object_method_typed(x->shader, vs_param, argc, argv, nullptr);
}

t_zel_err slabInput(t_rvx_gl_slab *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !argv || atom_gettype(argv) != atomtype_sym) return kVekInvp;
  x->input = atom_getsym(argv);
  return kVekNone;
}

// "sendoutput" selector values...: the message goes to the output texture.
t_zel_err slabSendOutput(t_rvx_gl_slab *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !argv || atom_gettype(argv) != atomtype_sym) return kVekInvp;
  t_symbol *selector = atom_getsym(argv);
  t_atom *values = argc > 1 ? argv + 1 : nullptr;
  if (object_attr_get(x->output, selector)) return object_attr_setvalueof(x->output, selector, argc - 1, values);
  return (t_zel_err)object_method_typed(x->output, selector, argc - 1, values, nullptr);
}

// The input at unit 0 under the shader, over the whole output. The output
// takes the input's size while its "adapt" is on.
t_zel_err slabDraw(t_rvx_gl_slab *x) {
  if (!rvx_gl_get_context()) return kVekEror;
  auto *in = static_cast<t_object *>(rvx_object_findregistered(x->input));
  if (!in || rvx_object_classname(in) != vs_rvx_gl_texture) return kVekEror;
  if (!x->state && !(x->state = rvx_gl_state_create(&x->ob))) return kVekOmem;
  if (object_attr_getlong(x->output, vs_adapt)) {
    t_atom_long dim[2] = {1, 1};
    object_attr_getlong_array(in, vs_dim, 2, dim);
    object_attr_setlong_array(x->output, vs_dim, 2, dim);
  }
  t_atom_long dim[2] = {1, 1};
  object_attr_getlong_array(x->output, vs_dim, 2, dim);
  t_atom began;
  atom_setlong(&began, 0);
  object_method_typed(x->output, vs_begin_capture, 0, nullptr, &began);
  if (atom_getlong(&began) != kVekNone) return kVekEror;
  rvx_gl_state_set_active_shader(x->state, x->shader);
  object_method(in, vs_bind, (void *)0);
  const t_zel_err err = rvx_gl_fs_quad_draw(x->quad, x->state, (long)dim[0], (long)dim[1]);
  object_method(in, vs_unbind, (void *)0);
  rvx_gl_state_clear_active_shader(x->state);
  object_method_typed(x->output, vs_end_capture, 0, nullptr, nullptr);
  return err;
}

t_zel_err drawtoSet(t_rvx_gl_slab *x, t_object *, long argc, t_atom *argv) {
  x->drawto = argc > 0 && argv && atom_gettype(argv) == atomtype_sym ? atom_getsym(argv) : vs_empty;
  object_attr_setsym(x->output, vs_drawto, x->drawto);
  return kVekNone;
}

}  // namespace

extern "C" {

t_zel_err rvx_gl_slab_init(void) {
  vek::symbolsInit();
  if (g_class) return kVekNone;
  using vek::glMethod;
  void *c = rvx_class_new(vs_rvx_gl_slab, glMethod(slabNew), glMethod(slabFree), sizeof(t_rvx_gl_slab),
                          (long)atomtype_defsym, 0L);
  if (!c) return kVekEror;
  rvx_class_addmethod(c, glMethod(slabGetShader), "get_shader", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(slabGetOutput), "get_output", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(slabParam), "param", RVX_METHOD_GIMME, 0L);
  rvx_class_addmethod(c, glMethod(slabInput), "rvx_gl_texture", RVX_METHOD_GIMME, 0L);
  rvx_class_addmethod(c, glMethod(slabSendOutput), "sendoutput", RVX_METHOD_GIMME, 0L);
  rvx_class_addmethod(c, glMethod(slabDraw), "draw", RVX_METHOD_CANT, 0L);
  rvx_class_addattr(c, vek::offsetAttr("shader", "symbol", RVX_ATTR_FLAGS, nullptr,
                                       offsetof(t_rvx_gl_slab, shader_name)));
  rvx_class_addattr(c, static_cast<t_object *>(rvx_object_new(
                           vs_rvx_attr_offset, vs_drawto, vs_symbol, (void *)(long)RVX_ATTR_FLAGS, nullptr,
                           (void *)glMethod(drawtoSet), (void *)offsetof(t_rvx_gl_slab, drawto))));
  rvx_class_addattr(c, vek::offsetAttr("out_name", "symbol", RVX_ATTR_READONLY, nullptr,
                                       offsetof(t_rvx_gl_slab, out_name)));
  rvx_class_register(c);
  g_class = c;
  return kVekNone;
}

}  // extern "C"
