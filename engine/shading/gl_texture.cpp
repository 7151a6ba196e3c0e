// Least form of the texture object: one GL texture, bound and unbound at a
// unit, filled from a matrix of four planes.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "engine/core/gl_symbols.h"
#include "engine/shading/shading_neighbours_internal.h"
#include "rvx/rvx_global.h"

// What an upload is: the GL target and formats of a matrix, its size, and
// its planes for the channel swizzle.
struct t_rvx_gl_texture_upload {
  GLenum target;
  GLint internal;
  GLenum format, type;
  long w, h, d;
  long planes;
  bool isFloat;
};

// A matrix kept to be uploaded when a context is current: its description
// and its cells, tight.
struct t_rvx_gl_texture_pending {
  t_rvx_gl_texture_upload u;
  std::vector<char> pixels;
};

struct t_rvx_gl_texture {
  t_object ob;
  t_object *owner;
  GLuint glid;
  t_atom_long flip;
  t_atom_long autoscale;
  t_atom_long rectangle;
  t_atom_long dim[2];
  t_atom_long target;
  t_atom_long captured;
  t_symbol *name;
  t_symbol *drawto;
  t_atom_long adapt;
  t_symbol *type;
  float erase_color[4];
  // Sampling: edge mode, border colour, anisotropy, filter, and the image
  // named to stand in before content arrives (kept, not drawn).
  t_symbol *wrap;
  float bordercolor[4];
  float anisotropy;
  t_symbol *filter;
  t_symbol *defaultimage;
  // The render target of a capture: a framebuffer with a depth buffer, and
  // the size and type the texture's storage was made with.
  GLuint fbo, depth;
  t_atom_long storage[2];
  t_symbol *storage_type;
  // What a capture replaced, given back at its end.
  GLint previous_fbo;
  GLint previous_viewport[4];
  char capturing;
  // Depth of a volume (1 otherwise), the colour mode, and what the last
  // matrix upload made, so that one of the same size only replaces texels.
  t_atom_long volume_depth;
  t_symbol *colormode;
  t_atom_long upload_target;
  GLint upload_internal;
  t_atom_long upload_dim[3];
  // A matrix given while no context was current, uploaded at the next bind
  // with one; and sampling set then, handed to the GL at the same time.
  t_rvx_gl_texture_pending *pending;
  char sampling_stale;
};

namespace {

void *g_class = nullptr;

GLenum targetOf(const t_rvx_gl_texture *x) { return x->rectangle ? GL_TEXTURE_RECTANGLE : GL_TEXTURE_2D; }

// The GL names of "wrap" and "filter"; anything else repeats and filters
// linearly.
GLint wrapOf(t_symbol *wrap) {
  static const struct {
    const char *name;
    GLint mode;
  } kModes[] = {{"clampborder", GL_CLAMP_TO_BORDER}, {"clamp", GL_CLAMP_TO_EDGE}, {"clampedge", GL_CLAMP_TO_EDGE},
                {"mirroredrepeat", GL_MIRRORED_REPEAT}, {"repeat", GL_REPEAT}};
  for (const auto &m : kModes)
    if (wrap && !std::strcmp(wrap->s_name, m.name)) return m.mode;
  return GL_REPEAT;
}
GLint filterOf(t_symbol *filter) {
  return filter && !std::strcmp(filter->s_name, "nearest") ? GL_NEAREST : GL_LINEAR;
}

// Hands the sampling attributes to the GL texture, when there is one and a
// context to do it in. A rectangle texture takes no repeating edge.
void applySampling(t_rvx_gl_texture *x) {
  if (!x->glid) return;
  if (!rvx_gl_get_context()) {
    x->sampling_stale = 1;
    return;
  }
  x->sampling_stale = 0;
  const GLenum target = (GLenum)x->target;
  glBindTexture(target, x->glid);
  GLint wrap = wrapOf(x->wrap);
  if (target == GL_TEXTURE_RECTANGLE && (wrap == GL_REPEAT || wrap == GL_MIRRORED_REPEAT)) wrap = GL_CLAMP_TO_EDGE;
  glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
  if (target == GL_TEXTURE_3D) glTexParameteri(target, GL_TEXTURE_WRAP_R, wrap);
  glTexParameterfv(target, GL_TEXTURE_BORDER_COLOR, x->bordercolor);
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filterOf(x->filter));
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filterOf(x->filter));
  GLfloat most = 0;
  glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
  if (most >= 1 && target == GL_TEXTURE_2D)
    glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::clamp(x->anisotropy, 1.0f, most));
  glBindTexture(target, 0);
}

t_zel_err samplingSet(t_rvx_gl_texture *x, t_object *attr, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return kVekNone;
  t_symbol *name = attr ? reinterpret_cast<t_attribute *>(attr)->name : vs_empty;
  if (name == vs_wrap)
    x->wrap = atom_getsym(argv);
  else if (name == vs_filter)
    x->filter = atom_getsym(argv);
  else if (name == vs_anisotropy)
    x->anisotropy = (float)atom_getfloat(argv);
  else if (name == vs_bordercolor)
    for (long i = 0; i < argc && i < 4; ++i) x->bordercolor[i] = (float)atom_getfloat(argv + i);
  applySampling(x);
  return kVekNone;
}

// Made by class name with the drawing context's name, or with none.
void *textureNew(t_symbol *context) {
  auto *x = static_cast<t_rvx_gl_texture *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  x->owner = nullptr;
  x->dim[0] = x->dim[1] = 1;
  x->target = GL_TEXTURE_2D;
  x->name = vs_empty;
  x->drawto = context ? context : vs_empty;
  x->adapt = 1;
  x->type = vs_char;
  x->erase_color[3] = 1;
  x->storage_type = vs_empty;
  x->wrap = vs_repeat;
  x->filter = vs_linear;
  x->anisotropy = 1;
  x->defaultimage = vs_empty;
  x->volume_depth = 1;
  x->colormode = vs_argb;
  return x;
}

void dropPending(t_rvx_gl_texture *x);
t_zel_err flushPending(t_rvx_gl_texture *x);

void textureFree(t_rvx_gl_texture *x) {
  dropPending(x);
  if (x->name && x->name->s_name[0] && rvx_object_findregistered(x->name) == x) rvx_object_unregister(x);
  // Deleted only with a context current; without one the names are left
  // to the shared root context's end.
  if (!rvx_gl_get_context()) return;
  if (x->glid) glDeleteTextures(1, &x->glid);
  if (x->fbo) glDeleteFramebuffers(1, &x->fbo);
  if (x->depth) glDeleteRenderbuffers(1, &x->depth);
}

t_zel_err nameSet(t_rvx_gl_texture *x, t_object *, long argc, t_atom *argv) {
  t_symbol *n = argc > 0 && argv && atom_gettype(argv) == atomtype_sym ? atom_getsym(argv) : vs_empty;
  if (n == x->name) return kVekNone;
  if (x->name && x->name->s_name[0] && rvx_object_findregistered(x->name) == x) rvx_object_unregister(x);
  x->name = n;
  if (n->s_name[0]) rvx_object_register(x, n);
  return kVekNone;
}

// The storage of a render target: 8 bits a channel for "char", half or
// full floats for "float16" and "float32".
GLenum internalFormatOf(t_symbol *type) {
  if (type == vs_float16 || type == vs_half) return GL_RGBA16F;
  if (type == vs_float32 || type == vs_float) return GL_RGBA32F;
  return GL_RGBA8;
}

// Binds the texture as the render target of a capture: its storage and
// framebuffer are (re)made at its size and type, the viewport becomes its
// size and colour and depth are cleared to its erase colour.
t_zel_err textureBeginCapture(t_rvx_gl_texture *x, t_symbol *, long, t_atom *) {
  if (!rvx_gl_get_context()) return kVekInob;
  if (x->capturing) return kVekEror;
  // What the capture draws replaces a matrix still kept.
  dropPending(x);
  const GLsizei w = (GLsizei)(x->dim[0] > 0 ? x->dim[0] : 1), h = (GLsizei)(x->dim[1] > 0 ? x->dim[1] : 1);
  const bool remake = !x->glid || !x->fbo || x->rectangle || x->storage[0] != w || x->storage[1] != h ||
                      x->storage_type != x->type;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &x->previous_fbo);
  glGetIntegerv(GL_VIEWPORT, x->previous_viewport);
  if (remake) {
    x->rectangle = 0;
    x->upload_target = 0;
    if (x->glid && x->target != GL_TEXTURE_2D) {
      glDeleteTextures(1, &x->glid);
      x->glid = 0;
    }
    x->target = GL_TEXTURE_2D;
    if (!x->glid) glGenTextures(1, &x->glid);
    glBindTexture(GL_TEXTURE_2D, x->glid);
    glTexImage2D(GL_TEXTURE_2D, 0, (GLint)internalFormatOf(x->type), w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    const GLint rgba[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, rgba);
    // Out of memory leaves the level without its size.
    GLint made = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &made);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (made != w) {
      x->storage[0] = x->storage[1] = 0;
      rvx_object_error(x, "rvx.gl.texture: cannot capture into a texture of %ld x %ld", (long)w, (long)h);
      return kVekEror;
    }
    applySampling(x);
    if (!x->depth) glGenRenderbuffers(1, &x->depth);
    glBindRenderbuffer(GL_RENDERBUFFER, x->depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (!x->fbo) glGenFramebuffers(1, &x->fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, x->fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, x->glid, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, x->depth);
    x->storage[0] = w;
    x->storage[1] = h;
    x->storage_type = x->type;
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, x->fbo);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)x->previous_fbo);
    rvx_object_error(x, "rvx.gl.texture: cannot capture into a texture of %ld x %ld", (long)w, (long)h);
    return kVekEror;
  }
  x->capturing = 1;
  glViewport(0, 0, w, h);
  glClearColor(x->erase_color[0], x->erase_color[1], x->erase_color[2], x->erase_color[3]);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  return rvx_gl_report_error("rvx.gl.texture: begin_capture") ? kVekEror : kVekNone;
}

t_zel_err textureEndCapture(t_rvx_gl_texture *x, t_symbol *, long, t_atom *) {
  if (!x->capturing) return kVekNone;
  x->capturing = 0;
  if (!rvx_gl_get_context()) return kVekInob;
  glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)x->previous_fbo);
  glViewport(x->previous_viewport[0], x->previous_viewport[1], x->previous_viewport[2], x->previous_viewport[3]);
  x->captured = 1;
  return kVekNone;
}

// As messages they also write their code into the caller's result atom:
// a message's own return value does not reach the caller.
t_zel_err beginCaptureMessage(t_rvx_gl_texture *x, t_symbol *s, long argc, t_atom *argv, t_atom *rv) {
  const t_zel_err err = textureBeginCapture(x, s, argc, argv);
  if (rv) atom_setlong(rv, err);
  return err;
}
t_zel_err endCaptureMessage(t_rvx_gl_texture *x, t_symbol *s, long argc, t_atom *argv, t_atom *rv) {
  const t_zel_err err = textureEndCapture(x, s, argc, argv);
  if (rv) atom_setlong(rv, err);
  return err;
}

t_zel_err textureBind(t_rvx_gl_texture *x, long unit) {
  if (unit < 0 || unit >= 32) return kVekInvp;
  if (!rvx_gl_get_context()) return kVekInob;
  glActiveTexture(GL_TEXTURE0 + (GLenum)unit);
  // The upload binds and unbinds on this unit, before it is bound here.
  const t_zel_err err = flushPending(x);
  glBindTexture((GLenum)x->target, x->glid);
  return err;
}

t_zel_err textureUnbind(t_rvx_gl_texture *x, long unit) {
  if (unit < 0 || unit >= 32) return kVekInvp;
  if (!rvx_gl_get_context()) return kVekInob;
  glActiveTexture(GL_TEXTURE0 + (GLenum)unit);
  glBindTexture((GLenum)x->target, 0);
  glActiveTexture(GL_TEXTURE0);
  return kVekNone;
}

t_zel_err textureMipmaps(t_rvx_gl_texture *x) {
  if (!x->glid || x->target != GL_TEXTURE_2D || !rvx_gl_get_context()) return kVekNone;
  glBindTexture(GL_TEXTURE_2D, x->glid);
  glGenerateMipmap(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  return kVekNone;
}

using Upload = t_rvx_gl_texture_upload;

// The largest texture the GL takes on the target, or 0 when it cannot say.
GLint largestFor(GLenum target) {
  GLint most = 0;
  glGetIntegerv(target == GL_TEXTURE_3D          ? GL_MAX_3D_TEXTURE_SIZE
                : target == GL_TEXTURE_RECTANGLE ? GL_MAX_RECTANGLE_TEXTURE_SIZE
                                                 : GL_MAX_TEXTURE_SIZE,
                &most);
  return most;
}

void dropPending(t_rvx_gl_texture *x) {
  delete x->pending;
  x->pending = nullptr;
}

// Sends cells described by `u` to the GL texture, reusing its storage when
// the last upload made the same kind and size. A row length and image
// height of 0 mean tight cells. Needs a current context.
t_zel_err uploadNow(t_rvx_gl_texture *x, const Upload &u, const char *pixels, GLint rowLength, GLint imageHeight) {
  const GLint most = largestFor(u.target);
  if (most > 0 && (u.w > most || u.h > most || u.d > most)) {
    rvx_object_error(x, "rvx.gl.texture: a matrix of %ld x %ld x %ld is larger than the largest texture, %ld", u.w,
                     u.h, u.d, (long)most);
    return kVekEror;
  }
  const bool reuse = x->glid && x->upload_target == (t_atom_long)u.target && x->upload_internal == u.internal &&
                     x->upload_dim[0] == u.w && x->upload_dim[1] == u.h && x->upload_dim[2] == u.d;
  // A GL texture keeps the kind it was first bound as.
  if (x->glid && (GLenum)x->target != u.target) {
    glDeleteTextures(1, &x->glid);
    x->glid = 0;
  }
  x->target = u.target;
  if (!x->glid) glGenTextures(1, &x->glid);
  const GLsizei w = (GLsizei)u.w, h = (GLsizei)u.h, d = (GLsizei)u.d;
  glBindTexture(u.target, x->glid);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
  glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, imageHeight);
  if (u.target == GL_TEXTURE_3D) {
    if (reuse)
      glTexSubImage3D(u.target, 0, 0, 0, 0, w, h, d, u.format, u.type, pixels);
    else
      glTexImage3D(u.target, 0, u.internal, w, h, d, 0, u.format, u.type, pixels);
  } else if (reuse) {
    glTexSubImage2D(u.target, 0, 0, 0, w, h, u.format, u.type, pixels);
  } else {
    glTexImage2D(u.target, 0, u.internal, w, h, 0, u.format, u.type, pixels);
  }
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
  if (!reuse) {
    // Float planes come as A R G B in R G B A; one plane is grey.
    const GLint argb[4] = {GL_GREEN, GL_BLUE, GL_ALPHA, GL_RED}, rgba[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA},
                grey[4] = {GL_RED, GL_RED, GL_RED, GL_RED};
    glTexParameteriv(u.target, GL_TEXTURE_SWIZZLE_RGBA, u.planes == 1 ? grey : (u.isFloat ? argb : rgba));
    x->upload_target = (t_atom_long)u.target;
    x->upload_internal = u.internal;
    x->upload_dim[0] = u.w;
    x->upload_dim[1] = u.h;
    x->upload_dim[2] = u.d;
    glBindTexture(u.target, 0);
    applySampling(x);
  } else {
    glBindTexture(u.target, 0);
  }
  return rvx_gl_report_error("rvx.gl.texture: rvx_matrix") ? kVekEror : kVekNone;
}

// Uploads what was kept while no context was current, once, and hands
// over sampling set meanwhile. Needs a current context.
t_zel_err flushPending(t_rvx_gl_texture *x) {
  t_zel_err err = kVekNone;
  if (x->pending) {
    t_rvx_gl_texture_pending *p = x->pending;
    x->pending = nullptr;
    err = uploadNow(x, p->u, p->pixels.data(), 0, 0);
    delete p;
  }
  if (x->sampling_stale) applySampling(x);
  return err;
}

// "char" planes are A R G B bytes, "float32" planes the same order; a
// single plane is read as grey with the same alpha. In "uyvy" the four
// bytes of a cell are two pixels, so the texture reports twice the width.
// One dimension is one row, three a volume. Without a current context the
// cells are kept and uploaded at the next bind.
t_zel_err textureMatrix(t_rvx_gl_texture *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return kVekInvp;
  auto *m = static_cast<t_object *>(atom_getobj(argv));
  if (atom_gettype(argv) == atomtype_sym) m = static_cast<t_object *>(rvx_object_findregistered(atom_getsym(argv)));
  if (!m || rvx_object_classname(m) != vs_rvx_matrix) return kVekInvp;
  t_rvx_matrix_info info;
  object_method(m, _rvx_sym_getinfo, &info);
  const bool isChar = info.type == _rvx_sym_char, isFloat = info.type == _rvx_sym_float32;
  if ((info.planecount != 4 && info.planecount != 1) || info.dimcount < 1 || info.dimcount > 3 ||
      (!isChar && !isFloat)) {
    rvx_object_error(x, "rvx.gl.texture: needs a char or float32 matrix of 1 or 4 planes and 1 to 3 dimensions");
    return kVekEror;
  }
  char *data = nullptr;
  object_method(m, _rvx_sym_getdata, &data);
  if (!data) return kVekEror;
  const long w = info.dim[0], h = info.dimcount > 1 ? info.dim[1] : 1, d = info.dimcount > 2 ? info.dim[2] : 1;
  if (w < 1 || h < 1 || d < 1) return kVekEror;
  const bool uyvy = x->colormode == vs_uyvy && isChar && info.planecount == 4;
  Upload u{};
  u.target = info.dimcount > 2 ? GL_TEXTURE_3D : x->rectangle ? GL_TEXTURE_RECTANGLE : GL_TEXTURE_2D;
  u.w = w;
  u.h = h;
  u.d = d;
  u.planes = info.planecount;
  u.isFloat = isFloat;
  if (info.planecount == 4) {
    u.internal = isChar ? GL_RGBA8 : GL_RGBA32F;
    u.format = isChar && !uyvy ? GL_BGRA : GL_RGBA;
    u.type = isChar ? (uyvy ? GL_UNSIGNED_BYTE : GL_UNSIGNED_INT_8_8_8_8) : GL_FLOAT;
  } else {
    u.internal = isChar ? GL_R8 : GL_R32F;
    u.format = GL_RED;
    u.type = isChar ? GL_UNSIGNED_BYTE : GL_FLOAT;
  }
  const bool current = rvx_gl_get_context() != nullptr;
  const long cell = info.planecount * (isChar ? 1 : 4);
  // Padded rows are passed as a row length when they hold whole cells;
  // anything else, and anything kept for later, is copied tight.
  const long rowStride = info.dimcount > 1 ? info.dimstride[1] : w * cell;
  const long planeStride = info.dimcount > 2 ? info.dimstride[2] : rowStride * h;
  const bool direct =
      current && rowStride % cell == 0 && planeStride % rowStride == 0 && info.dimstride[0] == cell;
  std::vector<char> tight;
  const char *pixels = data;
  if (!direct) {
    tight.resize((size_t)(w * h * d * cell));
    for (long z = 0; z < d; ++z)
      for (long y = 0; y < h; ++y)
        for (long k = 0; k < w; ++k)
          std::memcpy(&tight[(size_t)(((z * h + y) * w + k) * cell)],
                      data + z * planeStride + y * rowStride + k * info.dimstride[0], (size_t)cell);
    pixels = tight.data();
  }
  x->dim[0] = uyvy ? 2 * w : w;
  x->dim[1] = h;
  x->volume_depth = d;
  // The newest matrix wins over one still kept.
  dropPending(x);
  if (!current) {
    x->pending = new t_rvx_gl_texture_pending{u, std::move(tight)};
    return kVekNone;
  }
  return uploadNow(x, u, pixels, direct ? (GLint)(rowStride / cell) : 0,
                   direct ? (GLint)(planeStride / rowStride) : 0);
}

t_zel_err rectangleSet(t_rvx_gl_texture *x, t_object *, long argc, t_atom *argv) {
  if (argc > 0 && argv) x->rectangle = atom_getlong(argv) ? 1 : 0;
  // A volume stays one; a plane texture changes kind at its next upload.
  if (x->target != GL_TEXTURE_3D && !x->glid) x->target = targetOf(x);
  return kVekNone;
}

}  // namespace

extern "C" {

t_zel_err rvx_gl_texture_init(void) {
  vek::symbolsInit();
  if (g_class) return kVekNone;
  using vek::glMethod;
  void *c = rvx_class_new(vs_rvx_gl_texture, glMethod(textureNew), glMethod(textureFree), sizeof(t_rvx_gl_texture),
                          (long)RVX_METHOD_CANT, 0L);
  if (!c) return kVekEror;
  rvx_class_addmethod(c, glMethod(textureBind), "bind", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(textureUnbind), "unbind", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(textureMipmaps), "generate_image_mipmaps", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(textureMatrix), "rvx_matrix", RVX_METHOD_GIMME, 0L);
  rvx_class_addattr(c, vek::offsetAttr("flip", "long", RVX_ATTR_FLAGS, nullptr, offsetof(t_rvx_gl_texture, flip)));
  rvx_class_addattr(c, vek::offsetAttr("autoscale", "long", RVX_ATTR_FLAGS, nullptr,
                                       offsetof(t_rvx_gl_texture, autoscale)));
  rvx_class_addattr(c, static_cast<t_object *>(rvx_object_new(
                           vs_rvx_attr_offset, vs_rectangle, vs_long, (void *)(long)RVX_ATTR_FLAGS, nullptr,
                           (void *)glMethod(rectangleSet), (void *)offsetof(t_rvx_gl_texture, rectangle))));
  rvx_class_addattr(c, vek::arrayAttr("dim", "long", 2, offsetof(t_rvx_gl_texture, dim)));
  rvx_class_addattr(c, vek::offsetAttr("target", "long", RVX_ATTR_READONLY, nullptr,
                                       offsetof(t_rvx_gl_texture, target)));
  rvx_class_addattr(c, static_cast<t_object *>(
                           rvx_object_new(vs_rvx_attr_offset, vs_name, vs_symbol, (void *)(long)RVX_ATTR_FLAGS, nullptr,
                                          (void *)glMethod(nameSet), (void *)offsetof(t_rvx_gl_texture, name))));
  rvx_class_addattr(c, vek::offsetAttr("drawto", "symbol", RVX_ATTR_FLAGS, nullptr, offsetof(t_rvx_gl_texture, drawto)));
  rvx_class_addattr(c, vek::offsetAttr("adapt", "long", RVX_ATTR_FLAGS, nullptr, offsetof(t_rvx_gl_texture, adapt)));
  rvx_class_addattr(c, vek::offsetAttr("type", "symbol", RVX_ATTR_FLAGS, nullptr, offsetof(t_rvx_gl_texture, type)));
  rvx_class_addattr(c, vek::arrayAttr("erase_color", "float32", 4, offsetof(t_rvx_gl_texture, erase_color)));
  auto sampling = [&](const char *name, const char *type, long size, long offset) {
    rvx_class_addattr(
        c, size > 1 ? static_cast<t_object *>(rvx_object_new(vs_rvx_attr_offset_array, gensym(name), gensym(type),
                                                             (void *)size, (void *)(long)RVX_ATTR_FLAGS, nullptr,
                                                             (void *)glMethod(samplingSet), (void *)0L, (void *)offset))
                    : static_cast<t_object *>(rvx_object_new(vs_rvx_attr_offset, gensym(name), gensym(type),
                                                             (void *)(long)RVX_ATTR_FLAGS, nullptr,
                                                             (void *)glMethod(samplingSet), (void *)offset)));
  };
  sampling("wrap", "symbol", 1, offsetof(t_rvx_gl_texture, wrap));
  sampling("filter", "symbol", 1, offsetof(t_rvx_gl_texture, filter));
  sampling("anisotropy", "float32", 1, offsetof(t_rvx_gl_texture, anisotropy));
  sampling("bordercolor", "float32", 4, offsetof(t_rvx_gl_texture, bordercolor));
  rvx_class_addattr(c, vek::offsetAttr("colormode", "symbol", RVX_ATTR_FLAGS, nullptr,
                                       offsetof(t_rvx_gl_texture, colormode)));
  rvx_class_addattr(c, vek::offsetAttr("defaultimage", "symbol", RVX_ATTR_FLAGS, nullptr,
                                       offsetof(t_rvx_gl_texture, defaultimage)));
  rvx_class_addmethod(c, glMethod(beginCaptureMessage), "begin_capture", RVX_METHOD_GIMME, 0L);
  rvx_class_addmethod(c, glMethod(endCaptureMessage), "end_capture", RVX_METHOD_GIMME, 0L);
  rvx_class_register(c);
  g_class = c;
  return kVekNone;
}

long rvx_gl_texture_get_captured(t_object *texture) {
  if (!texture || rvx_object_classname(texture) != vs_rvx_gl_texture) return 0;
  return (long)reinterpret_cast<t_rvx_gl_texture *>(texture)->captured;
}

void rvx_gl_texture_set_captured(t_object *texture, long captured) {
  if (texture && rvx_object_classname(texture) == vs_rvx_gl_texture)
    reinterpret_cast<t_rvx_gl_texture *>(texture)->captured = captured ? 1 : 0;
}

t_zel_err rvx_gl_texture_rvx_matrix(t_object *texture, t_symbol *s, long count, t_atom *atoms) {
  if (!texture || rvx_object_classname(texture) != vs_rvx_gl_texture) return kVekInvp;
  return textureMatrix(reinterpret_cast<t_rvx_gl_texture *>(texture), s, count, atoms);
}

GLuint rvx_gl_texture_get_glid(t_object *texture) {
  if (!texture || rvx_object_classname(texture) != vs_rvx_gl_texture) return 0;
  auto *x = reinterpret_cast<t_rvx_gl_texture *>(texture);
  if (rvx_gl_get_context()) flushPending(x);
  return x->glid;
}

// Resets the unit's texture matrix, then scales and flips it by the
// texture's kind.
t_zel_err rvx_gl_texture_ex_set_transform(t_object *texture, t_rvx_gl_state *state, long unit) {
  if (!texture) return kVekInvp;
  if (!state) state = rvx_gl_state_get_current();
  if (!state || unit < 0 || unit >= 32) return kVekInvp;
  rvx_gl_state_load_identity_texture_matrix(state, unit);
  const bool flip = object_attr_getlong(texture, vs_flip) != 0;
  const float flipScale[3] = {1, -1, 1}, down[3] = {0, -1, 0};
  if (object_attr_getlong(texture, vs_rectangle)) {
    t_atom_long dim[2] = {1, 1};
    rvx_attr_getlong_array(texture, vs_dim, 2, dim);
    const float s[3] = {(float)dim[0], flip ? -(float)dim[1] : (float)dim[1], 1};
    rvx_gl_state_scale_texture_matrix(state, unit, s);
    if (flip) rvx_gl_state_translate_texture_matrix(state, unit, down);
  } else if (flip) {
    rvx_gl_state_scale_texture_matrix(state, unit, flipScale);
    rvx_gl_state_translate_texture_matrix(state, unit, down);
  }
  return kVekNone;
}

}  // extern "C"
