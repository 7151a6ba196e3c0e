// What the engine takes of its neighbours and of its own later pieces.
//
// Functions of the table that later pieces of the engine build: each is a
// stub with the framework's calling form that posts "vek: <name> is not
// available in this build" once and answers 0 or null. A piece that builds
// one removes its line here and defines the function.
//
// Class initialisations of later pieces and of the texture, scene and
// geometry subsystems answer 0 and register nothing until they land (the
// list is the table in vek_classes.cpp, each marked there as a stand-in).
//
// The material-generation Lua modules "Language", "Program2", "Template",
// "codetemplate" and "material_generator" belong to the texture and shader
// subsystem; until it lands each is a module that answers an empty table.
// "GLSL_parser", "GLSL_serializer" and "GLSL_transformer" serve only its
// legacy-shader transform: their functions answer their input unchanged and
// log a line.
//
// The read-back of an off-screen context belongs to the texture subsystem.
// Its least form, "rvx_gl_readback", reads the framebuffer with
// glReadPixels at each swap into the "rvx_matrix" registered under the name
// it is given: "char", 4 planes ARGB, top row first, the matrix reshaped to
// the frame's size first. Every read-back preference ("fbo", "rtt", "ctt")
// uses it.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <vector>

#include "engine/core/gl_internal.h"
#include "engine/core/gl_symbols.h"
#include "rvx/rvx.h"
#include "zel/zel.h"
#include "zel/zel_types.h"

// X(name) for every table function that is still a stub.
#define VEK_STUB_FUNCTIONS(X) \
  X(rvx_gl_bindtexture) \
  X(rvx_gl_texcoord1f) \
  X(rvx_gl_texcoord1fv) \
  X(rvx_gl_texcoord2f) \
  X(rvx_gl_texcoord2fv) \
  X(rvx_gl_texcoord3f) \
  X(rvx_gl_texcoord3fv) \
  X(rvx_gl_unbindtexture) \
  X(rvx_ob3d_init_jpatcher_render)

extern "C" {
#define VEK_DECLARE_STUB(name) void *name(void *, void *, void *, void *, void *, void *);
VEK_STUB_FUNCTIONS(VEK_DECLARE_STUB)
#undef VEK_DECLARE_STUB
}

namespace vek {

struct t_readback {
  t_object ob;
  std::vector<unsigned char> *rows;
};

inline void *readback_class = nullptr;

inline t_object *readbackMatrix(t_symbol *name, long width, long height) {
  auto *m = static_cast<t_object *>(rvx_object_findregistered(name));
  if (!m || rvx_object_classname(m) != vs_rvx_matrix) return nullptr;
  t_rvx_matrix_info info;
  object_method(m, _rvx_sym_getinfo, &info);
  info.type = _rvx_sym_char;
  info.planecount = 4;
  info.dimcount = 2;
  info.dim[0] = width;
  info.dim[1] = height;
  // Reshaped before the copy: a frame larger than the matrix would write past it.
  if ((t_zel_err)(t_ptr_int)object_method(m, _rvx_sym_setinfo, &info) != KERR_NONE) return nullptr;
  object_method(m, _rvx_sym_getinfo, &info);
  return info.dim[0] == width && info.dim[1] == height && info.planecount == 4 && info.type == _rvx_sym_char ? m
                                                                                                             : nullptr;
}

// GL_BGRA with GL_UNSIGNED_INT_8_8_8_8 lays each pixel out as A R G B bytes
// on a little-endian machine; GL rows run bottom-up, the matrix's top-down.
inline t_zel_err readbackToMatrix(t_readback *x, t_symbol *name) {
  t_rvx_gl_context *ctx = rvx_gl_get_context();
  int width = 0, height = 0;
  if (ctx) glplatform::size(ctx->context, &width, &height);
  const long w = width, h = height;
  if (w < 1 || h < 1 || !name) return KERR_GENERIC;
  t_object *m = readbackMatrix(name, w, h);
  if (!m) return KERR_GENERIC;
  t_rvx_matrix_info info;
  object_method(m, _rvx_sym_getinfo, &info);
  char *data = nullptr;
  object_method(m, _rvx_sym_getdata, &data);
  if (!data) return KERR_GENERIC;
  const size_t row = (size_t)w * 4;
  x->rows->resize(row * (size_t)h);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, (GLsizei)w, (GLsizei)h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8, x->rows->data());
  const long locked = (long)(t_ptr_int)object_method(m, _rvx_sym_lock, (void *)1);
  for (long y = 0; y < h; ++y)
    std::memcpy(data + y * info.dimstride[1], x->rows->data() + (size_t)(h - 1 - y) * row, row);
  object_method(m, _rvx_sym_lock, (void *)locked);
  return KERR_NONE;
}

inline void *readbackNewObject() {
  auto *x = static_cast<t_readback *>(rvx_object_alloc(readback_class));
  if (x) x->rows = new std::vector<unsigned char>();
  return x;
}

inline void readbackFree(t_readback *x) { delete x->rows; }

inline void readbackTomatrix(t_readback *x, t_symbol *name) {
  readbackToMatrix(x, name);
  rvx_gl_report_error("error swapping offscreen matrix");
}

inline t_object *readbackNew() {
  if (!readback_class) {
    auto as = [](auto f) { return vek::glMethod(f); };
    void *c = rvx_class_new(vs_rvx_gl_readback, as(readbackNewObject), as(readbackFree), sizeof(t_readback), 0L);
    if (!c) return nullptr;
    rvx_class_addmethod(c, as(readbackTomatrix), "tomatrix", RVX_METHOD_CANT, 0L);
    rvx_class_register(c);
    readback_class = c;
  }
  return static_cast<t_object *>(rvx_object_new(vs_rvx_gl_readback));
}

}  // namespace vek
