// "rvx.pwindow": the user-interface box of the engine's software window. It
// carries an "rvx_pwindow" engine object; "size" sizes the box and the
// engine object's frame, and "rvx_matrix" name paints that char matrix
// (planes alpha, red, green, blue) scaled into the box.
#include <cstddef>
#include <cstring>

#include "rvx/rvx.h"
#include "zel/zel.h"

namespace {

// Shows a named char matrix in a patcher box and holds an engine object of class rvx_pwindow for
// it. ext_main registers the box class, and pwindowNew then builds each box and attaches its
// engine object, which engineOf fetches again later. An incoming matrix is converted pixel by
// pixel into a surface kept in the box; that step only requests a redraw, and pwindowPaint later
// draws the stored surface. Setting "size" goes through sizeSet, which keeps the field, the engine
// object and the box rectangle in step.
template <typename F>
method asMethod(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// The box must stay the first member: ext_main passes an obex offset measured within t_jbox for
// the whole struct.
struct t_pwindowbox {
  t_jbox box;
  t_atom_long size[2];
  // Owned by the box and null until a matrix has been accepted, which pwindowPaint shows as black.
  t_jsurface *image;  // the last matrix shown
};

t_class *g_class = nullptr;

t_object *engineOf(void *x) { return static_cast<t_object *>(zel_rvx_obex_rvxob_get(x)); }

t_zel_err sizeSet(t_pwindowbox *x, t_object *, long argc, t_atom *argv) {
  if (argc < 2 || !argv) return KERR_GENERIC;
  const t_atom_long w = atom_getlong(argv), h = atom_getlong(argv + 1);
  // Both values are checked before anything is stored, so a refused size such as 0 240 leaves the
  // old one whole.
  if (w < 1 || h < 1) return KERR_GENERIC;
  x->size[0] = w;
  x->size[1] = h;
  if (t_object *engine = engineOf(x)) object_attr_setlong_array(engine, gensym("size"), 2, x->size);
  const t_pt size = {(double)w, (double)h};
  jbox_set_size(&x->box.ob, &size);
  return KERR_NONE;
}

// A char matrix of four planes (alpha, red, green, blue), two dimensions.
void pwindowMatrix(t_pwindowbox *x, t_symbol *, long argc, t_atom *argv) {
  t_symbol *name = argc > 0 && atom_gettype(argv) == atomtype_sym ? atom_getsym(argv) : nullptr;
  void *m = name ? rvx_object_findregistered(name) : nullptr;
  if (!m || object_classname(m) != gensym("rvx_matrix")) {
    object_error(&x->box.ob, "rvx_matrix: no matrix named %s", name ? name->s_name : "");
    return;
  }
  t_rvx_matrix_info info;
  char *data = nullptr;
  rvx_object_method(m, gensym("getinfo"), &info);
  rvx_object_method(m, gensym("getdata"), &data);
  // The pixel loop reads cell[0] to cell[3] as bytes and uses two strides, so any other layout has
  // to be turned away here. Dimensions past the second are accepted, but only their first slice is
  // shown.
  if (!data || info.type != gensym("char") || info.planecount != 4 || info.dimcount < 2) {
    object_error(&x->box.ob, "rvx_matrix: %s is not a 4-plane char matrix", name->s_name);
    return;
  }
  const int w = (int)info.dim[0], h = (int)info.dim[1];
  // The surface is reused while the dimensions match; going from 320x240 to 640x480 replaces it.
  if (x->image && (jgraphics_image_surface_get_width(x->image) != w || jgraphics_image_surface_get_height(x->image) != h)) {
    jgraphics_surface_destroy(x->image);
    x->image = nullptr;
  }
  if (!x->image) x->image = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, w, h);
  if (!x->image) return;
  for (int y = 0; y < h; ++y) {
    const auto *row = reinterpret_cast<const unsigned char *>(data + y * info.dimstride[1]);
    for (int i = 0; i < w; ++i) {
      const unsigned char *cell = row + i * info.dimstride[0];
      // The matrix stores alpha first while t_jrgba takes it last: bytes 255, 51, 0, 102 become
      // red 0.2, green 0, blue 0.4, alpha 1.
      const t_jrgba c = {cell[1] / 255.0, cell[2] / 255.0, cell[3] / 255.0, cell[0] / 255.0};
      jgraphics_image_surface_set_pixel(x->image, i, y, c);
    }
  }
  jbox_redraw(&x->box.ob);
}

void pwindowPaint(t_pwindowbox *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  if (!g) return;
  t_rect r = {0, 0, 0, 0};
  // Only the width and height are used below, since drawing starts at the box's own corner 0, 0.
  if (jbox_get_rect_for_view(&x->box.ob, view, &r) != KERR_NONE) jbox_get_patching_rect(&x->box.ob, &r);
  if (!x->image) {
    t_jrgba black = {0, 0, 0, 1};
    jgraphics_set_source_jrgba(g, &black);
    jgraphics_rectangle(g, 0, 0, r.width, r.height);
    jgraphics_fill(g);
    return;
  }
  const t_rect src = {0, 0, (double)jgraphics_image_surface_get_width(x->image),
                      (double)jgraphics_image_surface_get_height(x->image)};
  // The whole image is stretched to the box, so its proportions change when the two shapes differ.
  jgraphics_image_surface_draw(g, x->image, src, t_rect{0, 0, r.width, r.height});
}

void *pwindowNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<t_pwindowbox *>(zel_rvx_object_alloc(g_class, "rvx_pwindow"));
  if (!x) return nullptr;
  // Cleared before the first step that can fail, because object_free on those paths runs
  // pwindowFree, which tests this pointer.
  x->image = nullptr;
  x->size[0] = 320;
  x->size[1] = 240;
  if (jbox_new(&x->box.ob, 0, argc, argv) != KERR_NONE) {
    object_free(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  void *engine = rvx_object_new(gensym("rvx_pwindow"), rvx_symbol_unique());
  if (!engine) {
    rvx_object_error(&x->box.ob, "rvx.pwindow: could not allocate object");
    object_free(&x->box.ob);
    return nullptr;
  }
  // The engine object is attached before the dictionary is processed, so that a saved "size"
  // reaches it through sizeSet.
  zel_rvx_obex_rvxob_set(&x->box.ob, engine);
  attr_dictionary_process(x, d);
  jbox_ready(&x->box.ob);
  return x;
}

void pwindowFree(t_pwindowbox *x) {
  // Fetched through the obex, so this has to come before zel_rvx_object_free.
  if (t_object *engine = engineOf(x)) object_free(engine);
  zel_rvx_object_free(x);
  if (x->image) jgraphics_surface_destroy(x->image);
  x->image = nullptr;
  jbox_free(&x->box.ob);
}

}  // namespace

extern "C" ZEL_API void ext_main(void *) {
  if (g_class) return;
  rvx_init();
  if (!rvx_class_findbyname(gensym("rvx_pwindow"))) {
    error("rvx.pwindow: engine class rvx_pwindow not found");
    return;
  }
  t_class *c = class_new("rvx.pwindow", asMethod(pwindowNew), asMethod(pwindowFree), sizeof(t_pwindowbox), nullptr,
                         atomtype_gimme, 0);
  if (!c) return;
  // Makes creation pass a dictionary, without which pwindowNew returns null.
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, 0);
  zel_rvx_class_obex_setup(c, offsetof(t_jbox, obex));
  class_addmethod(c, asMethod(pwindowPaint), "paint", atomtype_cant, 0);
  class_addmethod(c, asMethod(pwindowMatrix), "rvx_matrix", atomtype_gimme, 0);
  class_addmethod(c, asMethod(jbox_notify), "notify", atomtype_cant, 0);
  class_addattr(c, attr_offset_array_new("size", gensym("long"), 2, 0, nullptr, asMethod(sizeSet), 0,
                                         offsetof(t_pwindowbox, size)));
  class_attr_addattr_parse(c, "size", "save", gensym("long"), 0, "1");
  class_attr_addattr_parse(c, "size", "label", gensym("symbol"), 0, "Size");
  class_register(gensym("box"), c);
  // Set last, so a load that stopped early can be tried again.
  g_class = c;
}
