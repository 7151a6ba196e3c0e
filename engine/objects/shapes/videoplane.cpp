// The video-plane object "rvx_gl_videoplane": a texture or a matrix shown on
// a flat rectangle. A hidden grid shape set to "plane" supplies the
// geometry and draws it under the video plane's own state; an owned texture
// with a unique name receives the matrices and texture messages.
#include <cstring>
#include <string>

#include "engine/core/gl_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/objects/shapes/surfaces_internal.h"
#include "rvx/rvx_global.h"

// Presents a picture through two objects it owns, a grid shape and a texture. A matrix arriving in
// mMatrix is passed to the texture, whose name is then put on both this object and the plane;
// drawing, geometry and attach requests are handed to the plane. Attribute filters keep the
// companions in step: drawto reaches both, color and matrixoutput reach the plane. Either
// companion may be null when it could not be made, so the handlers test the pointer before use.
struct t_rvx_gl_videoplane {
  t_object ob;
  t_rvx_ob3d *ob3d;
  t_object *plane;
  unsigned char preserve_aspect;
  t_atom_long saved_transform;
  t_object *texture;
  t_symbol *texturename;
  t_atom_long interp;
  t_atom_long rect_tex;
  t_symbol *colormode;
};

namespace {

using vek::glMethod;

void *g_class = nullptr;

// ---- attributes

t_zel_err dimSet(t_rvx_gl_videoplane *x, t_object *, long count, t_atom *atoms) {
  if (!x->plane || count < 1 || !atoms) return kVekNone;
  t_atom d[2];
  for (long i = 0; i < 2; ++i) {
    // Each value is raised to at least 2, and values past the second are ignored: 1 40 becomes 2
    // 40. A single value fills both entries, but a count of 1 is then passed on, so the plane is
    // given just the first.
    const t_atom_long v = atom_getlong(atoms + (i < count ? i : count - 1));
    atom_setlong(d + i, v < 2 ? 2 : v);
  }
  return object_attr_setvalueof(x->plane, vs_dim, count < 2 ? 1 : 2, d);
}

// Asks the plane for its size, since no copy is kept here; without a plane the answer is 20 by 20.
// The count is written as 2 only once there is room for both atoms.
t_zel_err dimGet(t_rvx_gl_videoplane *x, t_object *, long *count, t_atom **atoms) {
  t_atom_long d[2] = {20, 20};
  if (x->plane) rvx_attr_getlong_array(x->plane, vs_dim, 2, d);
  char alloc = 0;
  if (atom_alloc_array(2, count, atoms, &alloc) != KERR_NONE) return kVekEror;
  atom_setlong(*atoms, d[0]);
  atom_setlong(*atoms + 1, d[1]);
  *count = 2;
  return kVekNone;
}

t_zel_err preserveAspectSet(t_rvx_gl_videoplane *x, t_object *, long count, t_atom *atoms) {
  if (count < 1 || !atoms) return kVekNone;
  const bool was = x->preserve_aspect != 0;
  x->preserve_aspect = (unsigned char)(atom_getlong(atoms) & 0xff);
  if (x->preserve_aspect) {
    // The old reset must be read before 5 is written over it, or there would be nothing to give
    // back when the attribute is switched off.
    x->saved_transform = object_attr_getlong(x, vs_transform_reset);
    object_attr_setlong(x, vs_transform_reset, 5);
  } else if (was) {
    // Only switching off gives a remembered value back: off on a plane that
    // never had it on would lose the transform reset it was given.
    object_attr_setlong(x, vs_transform_reset, x->saved_transform);
  }
  return kVekNone;
}

// The companions draw in the same context.
t_zel_err drawtoFilter(t_rvx_gl_videoplane *x, t_object *, long count, t_atom *atoms) {
  if (count < 1 || !atoms) return kVekNone;
  if (x->plane) object_attr_setvalueof(x->plane, vs_drawto, 1, atoms);
  if (x->texture) object_attr_setvalueof(x->texture, vs_drawto, 1, atoms);
  return kVekNone;
}

// "color" and "matrixoutput" reach the plane, which draws the geometry.
t_zel_err gshapeAttrFilter(t_rvx_gl_videoplane *x, t_object *attr, long count, t_atom *atoms) {
  if (!x->plane || !attr || count < 1 || !atoms) return kVekNone;
  // The name comes from the attribute being set, so one filter serves both color and matrixoutput.
  object_attr_setvalueof(x->plane, reinterpret_cast<t_attribute *>(attr)->name, count, atoms);
  return kVekNone;
}

// ---- messages

void *mMatrix(t_rvx_gl_videoplane *x, t_symbol *s, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return nullptr;
  t_symbol *name = atom_getsym(argv);
  // An empty name skips the lookup and goes on to the texture; a name that is not registered stops
  // here, before any GL context is touched.
  if (name != vs_empty && !rvx_object_findregistered(name)) {
    rvx_object_error(x, "rvx.gl.videoplane: couldn't get matrix object!");
    return nullptr;
  }
  if (!x->texture) return nullptr;
  {
    // The block bounds the life of this object: the upload runs inside it, and a context it
    // switched is given back before the attributes below are set.
    vek::surfaces::UploadContext context(&x->ob);
    object_method_typed(x->texture, s ? s : vs_rvx_matrix, argc, argv, nullptr);
  }
  // Set again after each matrix, so a texture attribute that was pointed elsewhere returns to the
  // owned texture.
  object_attr_setsym(x, vs_texture, x->texturename);
  if (x->plane) object_attr_setsym(x->plane, vs_texture, x->texturename);
  return nullptr;
}

// The first atom is the message and the rest are its arguments: sendtexture filter linear sends
// filter with one atom. A message alone goes with a count of 0 and a null pointer. The reply is
// discarded.
void *mSendtexture(t_rvx_gl_videoplane *x, t_symbol *, long argc, t_atom *argv) {
  if (!x->texture || argc < 1 || !argv || atom_gettype(argv) != atomtype_sym) return nullptr;
  t_atom result;
  atom_setlong(&result, 0);
  object_method_typed(x->texture, atom_getsym(argv), argc - 1, argc > 1 ? argv + 1 : nullptr, &result);
  return nullptr;
}

// Goes through the preserve_aspect setter, so transform_reset becomes 5 as well.
void *mMakeLayer(t_rvx_gl_videoplane *x) {
  object_attr_setlong(x, vs_preserve_aspect, 1);
  object_attr_setlong(x, vs_blend_enable, 1);
  object_attr_setlong(x, vs_depth_enable, 0);
  return nullptr;
}

void *mGetGeometry(t_rvx_gl_videoplane *x) { return x->plane ? object_method(x->plane, vs_get_geometry) : nullptr; }

// The constructor turns the plane's automatic off, so the plane is drawn from here, when this
// object's own draw message comes.
void *mDraw(t_rvx_gl_videoplane *x) {
  if (x->plane) object_method(x->plane, vs_drawraw);
  return nullptr;
}

void *mRegister(t_rvx_gl_videoplane *x, t_symbol *name) { return rvx_object_register(x, name); }

void *mAttach(t_rvx_gl_videoplane *x, void *a, void *b) {
  return x->plane ? object_method(x->plane, vs_ob3d_attach, a, b) : nullptr;
}

// ---- class

void *rvx_gl_videoplane_new(t_symbol *context) {
  auto *x = static_cast<t_rvx_gl_videoplane *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  x->plane = nullptr;
  x->texture = nullptr;
  x->texturename = vs_empty;
  x->colormode = vs_argb;
  x->interp = 1;
  x->rect_tex = 1;
  x->preserve_aspect = 0;
  x->saved_transform = 0;
  if (!rvx_ob3d_new(&x->ob, context ? context : vs_empty)) {
    object_free(x);
    return nullptr;
  }
  t_symbol *drawto = object_attr_getsym(x, vs_drawto);
  x->plane = static_cast<t_object *>(rvx_object_new(vs_rvx_gl_gridshape, drawto ? drawto : vs_empty));
  if (x->plane) {
    object_attr_setlong(x->plane, vs_automatic, 0);
    object_attr_setsym(x->plane, vs_shape, vs_plane);
  }
  t_atom white[4];
  for (t_atom &a : white) atom_setfloat(&a, 1);
  // Done after the plane exists, because the color filter passes the white on to it; without a
  // plane the filter would drop it.
  object_attr_setvalueof(x, vs_color, 4, white);
  // rect_tex must hold its default by now, as its value is handed over here. On failure
  // texturename stays the empty symbol, the object is still returned, and mMatrix then leaves
  // matrices unused.
  x->texture = vek::surfaces::newSurfaceTexture(&x->ob, drawto, x->rect_tex, &x->texturename);
  if (x->texture) {
    if (x->plane) object_attr_setsym(x->plane, vs_texture, x->texturename);
  } else {
    rvx_object_error(x, "rvx.gl.videoplane: could not create texture");
  }
  return x;
}

// The companions go before the ob3d part, and each pointer is cleared at once so that a handler
// called later in the teardown skips it.
void rvx_gl_videoplane_free(t_rvx_gl_videoplane *x) {
  if (x->plane) object_free(x->plane);
  x->plane = nullptr;
  if (x->texture) object_free(x->texture);
  x->texture = nullptr;
  if (x->ob3d) rvx_ob3d_free(&x->ob);
}

// The added quotes keep a label of several words, such as Preserve Aspect Ratio of Input, together
// as one symbol when the text is parsed.
void label(t_class *c, const char *name, const char *text) {
  class_attr_addattr_parse(c, name, "label", vs_symbol, 0, (std::string("\"") + text + "\"").c_str());
}
void onoff(t_class *c, const char *name) { class_attr_addattr_parse(c, name, "style", vs_symbol, 0, "onoff"); }

void addAttributes(t_class *c) {
  // Both accessors are given because the plane holds the values: the offset is that of the plane
  // pointer, which is not storage for two longs.
  t_object *dim = attr_offset_array_new("dim", vs_long, 2, RVX_ATTR_FLAGS, glMethod(dimGet), glMethod(dimSet), 0,
                                        offsetof(t_rvx_gl_videoplane, plane));
  class_addattr(c, dim);
  class_addattr(c, attr_offset_new("preserve_aspect", vs_char, RVX_ATTR_FLAGS, nullptr, glMethod(preserveAspectSet),
                                   offsetof(t_rvx_gl_videoplane, preserve_aspect)));
  onoff(c, "preserve_aspect");
  label(c, "preserve_aspect", "Preserve Aspect Ratio of Input");
  class_addattr(c, attr_offset_new("interp", vs_long, RVX_ATTR_FLAGS, nullptr,
                                   glMethod(vek::surfaces::interpSet<t_rvx_gl_videoplane>),
                                   offsetof(t_rvx_gl_videoplane, interp)));
  onoff(c, "interp");
  label(c, "interp", "Interp");
  class_addattr(c, attr_offset_new("rect_tex", vs_long, RVX_ATTR_FLAGS, nullptr,
                                   glMethod(vek::surfaces::rectTexSet<t_rvx_gl_videoplane>),
                                   offsetof(t_rvx_gl_videoplane, rect_tex)));
  label(c, "rect_tex", "Rect Tex");
  class_addattr(c, attr_offset_new("colormode", vs_symbol, RVX_ATTR_FLAGS, nullptr,
                                   glMethod(vek::surfaces::colormodeSet<t_rvx_gl_videoplane>),
                                   offsetof(t_rvx_gl_videoplane, colormode)));
  class_attr_addattr_parse(c, "colormode", "style", vs_symbol, 0, "enum");
  class_attr_addattr_parse(c, "colormode", "enumvals", vs_atom, 0, "argb uyvy");
  label(c, "colormode", "Colormode");
  class_addattr(c, attr_offset_new("texturename", vs_symbol, RVX_ATTR_FLAGS, nullptr,
                                   glMethod(vek::surfaces::texturenameSet<t_rvx_gl_videoplane>),
                                   offsetof(t_rvx_gl_videoplane, texturename)));
  label(c, "texturename", "Texture Name");
  // This attribute and the two below are not added here; they come with rvx_ob3d_setup, which must
  // therefore run before this function. One that is not found is skipped.
  if (t_object *drawto = class_attr_get(c, vs_drawto)) rvx_attr_addfilterset_proc(drawto, glMethod(drawtoFilter));
  for (const char *name : {"color", "matrixoutput"})
    if (t_object *a = class_attr_get(c, gensym(name))) rvx_attr_addfilterset_proc(a, glMethod(gshapeAttrFilter));
}

}  // namespace

extern "C" {

t_zel_err rvx_gl_videoplane_init(void) {
  vek::symbolsInit();
  if (g_class) return kVekNone;
  void *c = rvx_class_new(vs_rvx_gl_videoplane, glMethod(rvx_gl_videoplane_new), glMethod(rvx_gl_videoplane_free),
                          sizeof(t_rvx_gl_videoplane), (long)atomtype_defsym, 0L);
  if (!c) return kVekEror;
  if (!rvx_ob3d_setup(c, offsetof(t_rvx_gl_videoplane, ob3d), 0)) return kVekEror;
  rvx_class_addmethod(c, glMethod(mMatrix), "rvx_matrix", RVX_METHOD_DEFER_LOW, 0L);
  rvx_class_addmethod(c, glMethod(mSendtexture), "sendtexture", RVX_METHOD_PUBLIC, 0L);
  rvx_class_addmethod(c, glMethod(mMakeLayer), "make_layer", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mGetGeometry), "get_geometry", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDraw), "ob3d_draw", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mRegister), "register", (long)atomtype_sym, 0L);
  rvx_class_addmethod(c, glMethod(mAttach), "ob3d_attach", RVX_METHOD_CANT, 0L);
  addAttributes(static_cast<t_class *>(c));
  rvx_class_register(c);
  // Stored last, so a call that failed earlier leaves it null and can be repeated, while a call
  // after success returns at once.
  g_class = c;
  return kVekNone;
}

}  // extern "C"
