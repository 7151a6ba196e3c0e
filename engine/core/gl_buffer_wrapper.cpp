// Buffer wrappers: a GL buffer a patch owns by name and fills from a
// matrix. It is lent to geometries as an extra attribute for one draw,
// read by shaders as a texture buffer, captured into by transform feedback
// and copied back into a named matrix after drawing ("map").
#include <cstddef>
#include <cstring>

#include "engine/core/gl_geometry_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/scene/scenegraph_internal.h"
#include "rvx/rvx_global.h"

namespace {

// Set once the class is fully registered, so null means that registration still has to run or has
// failed and can be tried again.
void *g_class = nullptr;
bool empty(t_symbol *s) { return !s || !s->s_name[0]; }

// Deleting needs a GL context; without one the names are just forgotten. Zeroing textures[0] makes
// the next rvx_gl_buffer_wrapper_bind_texbuf generate new textures.
void deleteTextures(t_rvx_gl_buffer_wrapper *x) {
  if ((x->textures[0] || x->textures[1]) && rvx_gl_get_context()) glDeleteTextures(2, x->textures);
  x->textures[0] = x->textures[1] = 0;
  x->texture_format = 0;
}

void destroyBuffer(t_rvx_gl_buffer_wrapper *x) {
  if (!x->buffer) return;
  // Without a context the names cannot be deleted, so they are cleared before the buffer is freed.
  if (!rvx_gl_get_context()) x->buffer->names[0] = x->buffer->names[1] = 0;
  rvx_gl_buffer_free(x->buffer);
  x->buffer = nullptr;
}

void detachContext(t_rvx_gl_buffer_wrapper *x) {
  if (!empty(x->context_name)) rvx_object_detach(x->context_name, x);
  // An empty name means "not attached" and lets the next attachContext attach again.
  x->context_name = vs_empty;
}

// Attaches to the object registered under the current scene graph's root
// name, whose "swap" and "dest_closing" then reach the wrapper.
void attachContext(t_rvx_gl_buffer_wrapper *x) {
  // Each bind comes through here, so an existing attachment is kept until detachContext clears it.
  if (!empty(x->context_name)) return;
  if (t_symbol *name = vek::geometry::contextToAttach()) {
    x->context_name = name;
    rvx_object_attach(name, x);
  }
}

t_rvx_gl_buffer *newBuffer(t_rvx_gl_buffer_wrapper *x) {
  t_rvx_gl_buffer *b = rvx_gl_buffer_new();
  if (!b) return nullptr;
  // The owner marks the buffer as the wrapper's: rvx_gl_buffer_list_free skips buffers that have
  // one. The doublebuffer setting is copied at creation, so a later change needs a new buffer.
  b->owner = &x->ob;
  b->double_buffered = x->doublebuffer ? 1 : 0;
  return b;
}

void *wrapperNew() {
  auto *x = static_cast<t_rvx_gl_buffer_wrapper *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  x->buffer = nullptr;
  // A private matrix holds the bytes that the GL buffer points at, so the sender's matrix can
  // change or go away after the copy.
  x->matrix = static_cast<t_object *>(rvx_object_new(vs_rvx_matrix, nullptr));
  x->matrix_changed = 0;
  x->doublebuffer = x->instanced = x->texbuf = 0;
  x->instance_div = 1;
  x->type = x->outname = x->context_name = x->map = vs_empty;
  // Starts at 1 so that the first bind can map without waiting for a swap.
  x->map_request = 1;
  x->textures[0] = x->textures[1] = 0;
  x->texture_format = 0;
  x->name = rvx_symbol_unique();
  rvx_object_register(x, x->name);
  return x;
}

void wrapperFree(t_rvx_gl_buffer_wrapper *x) {
  // Runs in the wrapper's own context because textures and GL buffers are deleted here.
  vek::geometry::withContextOf(x->context_name, [x] {
    detachContext(x);
    deleteTextures(x);
    destroyBuffer(x);
  });
  rvx_object_unregister(x);
  // Freed after the buffer, whose data pointer leads into this matrix.
  if (x->matrix) object_free(x->matrix);
}

// This and the adapters below widen an error code to the pointer-sized result that a method call
// returns.
void *mMatrix(t_rvx_gl_buffer_wrapper *x, t_symbol *s, long argc, t_atom *argv) {
  return (void *)(t_ptr_int)rvx_gl_buffer_wrapper_rvx_matrix(x, s, argc, argv);
}
void *mBind(t_rvx_gl_buffer_wrapper *x, t_rvx_gl_geometry *g, long tag) {
  return (void *)(t_ptr_int)rvx_gl_buffer_wrapper_bind(x, g, tag);
}
// Nothing to undo on the wrapper's side: a buffer list drops its lent buffers in
// rvx_gl_buffer_list_clear_ext_buffers.
void *mUnbind(t_rvx_gl_buffer_wrapper *) { return nullptr; }
void *mBindTexbuf(t_rvx_gl_buffer_wrapper *x, long format, long unit) {
  return (void *)(t_ptr_int)rvx_gl_buffer_wrapper_bind_texbuf(x, format, unit);
}
void *mUnbindTexbuf(t_rvx_gl_buffer_wrapper *x, long unit) {
  return (void *)(t_ptr_int)rvx_gl_buffer_wrapper_unbind_texbuf(x, unit);
}
void *mMapbuf(t_rvx_gl_buffer_wrapper *x) { return (void *)(t_ptr_int)rvx_gl_buffer_wrapper_mapbuf(x); }
void *mDestClosing(t_rvx_gl_buffer_wrapper *x) { return (void *)(t_ptr_int)rvx_gl_buffer_wrapper_dest_closing(x); }

t_object *attr(const char *name, const char *type, long flags, method setter, long offset) {
  return static_cast<t_object *>(rvx_object_new(vs_rvx_attr_offset, gensym(name), gensym(type), (void *)flags, nullptr,
                                                (void *)setter, (void *)offset));
}

}  // namespace

namespace vek::geometry {

// Prefers the root object's own name attribute and falls back to the scene graph's context name.
// Null comes back unless an object is registered under that name, so a caller has something to
// attach to.
t_symbol *contextToAttach() {
  t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph(nullptr);
  t_object *root = rvx_gl_scenegraph_get_root_owner(sg);
  if (!root) return nullptr;
  t_symbol *name = object_attr_get(root, vs_name) ? object_attr_getsym(root, vs_name) : sg->context_name;
  return !empty(name) && rvx_object_findregistered(name) ? name : nullptr;
}

}  // namespace vek::geometry

extern "C" {

t_zel_err rvx_gl_buffer_wrapper_init(void) {
  // Runs first because the class and attribute names below are such symbols. Calling init again is
  // harmless, as it stops at g_class.
  vek::symbolsInit();
  if (g_class) return kVekNone;
  using vek::glMethod;
  void *c = rvx_class_new(vs_rvx_gl_buffer_wrapper, glMethod(wrapperNew), glMethod(wrapperFree),
                          sizeof(t_rvx_gl_buffer_wrapper), 0L);
  if (!c) return kVekEror;
  rvx_class_addmethod(c, glMethod(mMatrix), "rvx_matrix", RVX_METHOD_GIMME, 0L);
  rvx_class_addmethod(c, glMethod(mBind), "bind", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mUnbind), "unbind", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(rvx_gl_buffer_wrapper_getbuffer), "getbuffer", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(rvx_gl_buffer_wrapper_bindtf), "bindtf", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mBindTexbuf), "bind_texbuf", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mUnbindTexbuf), "unbind_texbuf", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mMapbuf), "mapbuf", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDestClosing), "dest_closing", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(rvx_gl_buffer_wrapper_notify), "notify", RVX_METHOD_CANT, 0L);
  using W = t_rvx_gl_buffer_wrapper;
  rvx_class_addattr(c, attr("type", "symbol", RVX_ATTR_FLAGS, nullptr, offsetof(W, type)));
  rvx_class_addattr(c, attr("outname", "symbol", RVX_ATTR_FLAGS, nullptr, offsetof(W, outname)));
  rvx_class_addattr(c, attr("texbuf", "long", RVX_ATTR_FLAGS, nullptr, offsetof(W, texbuf)));
  rvx_class_addattr(c, attr("instanced", "long", RVX_ATTR_FLAGS, nullptr, offsetof(W, instanced)));
  rvx_class_addattr(c, attr("instance_div", "long", RVX_ATTR_FLAGS, nullptr, offsetof(W, instance_div)));
  // map and doublebuffer have setters because a change must do more than store a value: one asks
  // for a new mapping, the other rebuilds the GL buffer.
  rvx_class_addattr(c, attr("map", "symbol", RVX_ATTR_FLAGS, glMethod(rvx_gl_buffer_wrapper_map_set), offsetof(W, map)));
  rvx_class_addattr(c, attr("name", "symbol", RVX_ATTR_READONLY, nullptr, offsetof(W, name)));
  rvx_class_addattr(c, attr("doublebuffer", "long", RVX_ATTR_HIDDEN, glMethod(rvx_gl_buffer_wrapper_doublebuffer_set),
                            offsetof(W, doublebuffer)));
  rvx_class_register(c);
  g_class = c;
  return kVekNone;
}

t_rvx_gl_buffer_wrapper *rvx_gl_buffer_wrapper_new(void) {
  if (!g_class && rvx_gl_buffer_wrapper_init() != kVekNone) return nullptr;
  return static_cast<t_rvx_gl_buffer_wrapper *>(rvx_object_new(vs_rvx_gl_buffer_wrapper));
}

void rvx_gl_buffer_wrapper_free(t_rvx_gl_buffer_wrapper *x) {
  if (x) object_free(x);
}

// Takes a matrix by registered name or as an object and copies it into the private matrix. The GL
// buffer is filled later, when a bind finds matrix_changed set.
t_zel_err rvx_gl_buffer_wrapper_rvx_matrix(t_rvx_gl_buffer_wrapper *x, t_symbol *, long argc, t_atom *argv) {
  if (!x) return kVekInvp;
  if (argc < 1 || !argv) return kVekNone;
  t_object *m = nullptr;
  if (atom_gettype(argv) == atomtype_sym) m = static_cast<t_object *>(rvx_object_findregistered(atom_getsym(argv)));
  else if (atom_gettype(argv) == atomtype_obj) m = static_cast<t_object *>(atom_getobj(argv));
  if (!m || rvx_object_classname(m) != vs_rvx_matrix) return kVekEror;
  t_rvx_matrix_info info;
  object_method(m, _rvx_sym_getinfo, &info);
  // A layout without a value type (more than four planes, other types) is
  // not vertex data.
  if (!rvx_gl_view_tag_for_minfo(&info)) return kVekNone;
  // Packed rows leave no padding, which rvx_gl_buffer_wrapper_do_setdata relies on when it
  // computes the size as cells times dimstride[0].
  info.flags |= RVX_MATRIX_FLAG_PACKED;
  // The private matrix takes the source's layout first; otherwise the copy would be converted to
  // the old one.
  if ((t_zel_err)(t_ptr_int)object_method(x->matrix, _rvx_sym_setinfo_ex, &info) != KERR_NONE) return kVekEror;
  object_method(x->matrix, _rvx_sym_frommatrix, m, nullptr);
  x->matrix_changed = 1;
  // Sent after the flag is set, so a listener that binds straight away gets the new data.
  object_notify(x, vs_output, nullptr);
  return kVekNone;
}

t_rvx_gl_buffer *rvx_gl_buffer_wrapper_getbuffer(t_rvx_gl_buffer_wrapper *x) {
  if (!x) return nullptr;
  if (!x->buffer) x->buffer = newBuffer(x);
  return x->buffer;
}

// Points an existing buffer at the private matrix's bytes without copying or uploading. A layout
// without a value type, or a matrix without data, leaves the buffer as it was.
void rvx_gl_buffer_wrapper_do_setdata(t_rvx_gl_buffer_wrapper *x, long tag, t_rvx_gl_geometry *g) {
  t_rvx_gl_buffer *b = x ? x->buffer : nullptr;
  if (!b) return;
  t_rvx_matrix_info info;
  char *data = nullptr;
  object_method(x->matrix, _rvx_sym_getinfo, &info);
  object_method(x->matrix, _rvx_sym_getdata, &data);
  const long value = rvx_gl_view_tag_for_minfo(&info);
  if (!value || !data) return;
  int64_t cells = 1;
  for (long d = 0; d < info.dimcount; ++d) cells *= info.dim[d];
  // For a packed 10 by 10 matrix of three float32 planes: 100 cells times 12 bytes gives 1200.
  const int64_t size = cells * info.dimstride[0];
  // Compared before the new size is stored. A request for storage that is still pending is kept
  // even if the sizes match.
  b->needs_allocation = b->data.size != size || b->needs_allocation;
  rvx_gl_buffer_data_create_views(&b->data, 0, nullptr);
  if (tag) {
    const int32_t tags[] = {(int32_t)tag, (int32_t)value, 0};
    rvx_gl_buffer_data_create_tagged(&b->data, tags, size, data);
  } else {
    // Without a tag there are no views, so element_count below ends at 0, but the bytes can still
    // be uploaded, for instance for a texture buffer.
    b->data.size = size;
    b->data.data = data;
    b->data.constant = 0;
    b->data.divisor = 0;
  }
  // The data matrix keeps the bytes; the buffer only points at them.
  b->data.flags = RVX_GL_BUFFER_DATA_NOT_OWNED;
  for (int64_t i = 0; i < b->data.view_count; ++i) b->data.views[i]->buffer = &b->data;
  b->needs_upload = 1;
  const int32_t stride = b->data.view_count > 0 ? b->data.views[0]->stride : 0;
  b->element_count = stride > 0 ? size / stride : 0;
  if (g) object_method(g, vs_setminfo, &info);
}

t_zel_err rvx_gl_buffer_wrapper_bind(t_rvx_gl_buffer_wrapper *x, t_rvx_gl_geometry *g, long tag) {
  if (!x) return kVekInvp;
  rvx_gl_buffer_wrapper_getbuffer(x);
  // The type attribute, when set, overrides the tag the caller passed.
  if (!empty(x->type)) tag = rvx_gl_buffer_wrapper_tag_for_typesym(x->type);
  if (x->matrix_changed) {
    rvx_gl_buffer_wrapper_do_setdata(x, tag, g);
    x->matrix_changed = 0;
  }
  if (!g || !x->buffer) return kVekEror;
  attachContext(x);
  t_rvx_gl_buffer *b = x->buffer;
  // 0 means per vertex. When instanced, the divisor is at least 1: instance_div 0 gives 1, and 3
  // advances the data every third instance. It is set after the data, which may reset it, and
  // before the buffer is lent, when the list reads it to set its instance count.
  b->data.divisor = x->instanced ? (int32_t)(x->instance_div < 2 ? 1 : x->instance_div) : 0;
  b->texture_buffer = x->texbuf ? 1 : 0;
  b->map = x->map_request && !empty(x->map) ? 1 : 0;
  // Clearing the request limits mapping to one bind per swap: if two geometries bind this wrapper
  // in one frame, the second finds map at 0. The swap notification sets the request again.
  x->map_request = 0;
  return rvx_gl_geometry_add_ext_buffer(g, b);
}

// Fills the buffer before testing its views, because the views come from the matrix. The bind
// below then finds matrix_changed at 0 and does not fill it twice. A buffer without views is
// returned without being lent to the geometry.
t_rvx_gl_buffer *rvx_gl_buffer_wrapper_bindtf(t_rvx_gl_buffer_wrapper *x, t_rvx_gl_geometry *g) {
  if (!x) return nullptr;
  const long tag = rvx_gl_buffer_wrapper_tag_for_typesym(empty(x->type) ? nullptr : x->type);
  rvx_gl_buffer_wrapper_getbuffer(x);
  if (x->matrix_changed) {
    rvx_gl_buffer_wrapper_do_setdata(x, tag, g);
    x->matrix_changed = 0;
  }
  attachContext(x);
  if (x->buffer && x->buffer->data.view_count > 0) rvx_gl_buffer_wrapper_bind(x, g, tag);
  return x->buffer;
}

t_zel_err rvx_gl_buffer_wrapper_bind_texbuf(t_rvx_gl_buffer_wrapper *x, long format, long unit) {
  t_rvx_gl_buffer *b = x ? x->buffer : nullptr;
  if (!b) return kVekInvp;
  // The buffer needs a name and current storage before a texture can refer to it.
  if (b->needs_upload || b->needs_allocation || !b->names[0]) rvx_gl_buffer_bind(b);
  // textures[0] reads names[0] and textures[1] reads names[1]; the second pair counts only when
  // double buffered.
  const int current = b->double_buffered && b->current_index ? 1 : 0;
  if (!x->textures[0]) {
    glGenTextures(2, x->textures);
    x->texture_format = 0;
  } else if (format == x->texture_format) {
    // A buffer texture refers to the buffer object and not to a copy, so new contents show without
    // another glTexBuffer. That holds while the names stay the same, which is why the textures are
    // deleted wherever the buffer is destroyed.
    glActiveTexture(GL_TEXTURE0 + (GLenum)unit);
    glBindTexture(GL_TEXTURE_BUFFER, x->textures[current]);
    return kVekNone;
  }
  glBindTexture(GL_TEXTURE_BUFFER, x->textures[0]);
  glTexBuffer(GL_TEXTURE_BUFFER, (GLenum)format, b->names[0]);
  if (b->double_buffered) {
    glBindTexture(GL_TEXTURE_BUFFER, x->textures[1]);
    glTexBuffer(GL_TEXTURE_BUFFER, (GLenum)format, b->names[1]);
  }
  x->texture_format = (int32_t)format;
  glActiveTexture(GL_TEXTURE0 + (GLenum)unit);
  glBindTexture(GL_TEXTURE_BUFFER, x->textures[current]);
  return kVekNone;
}

t_zel_err rvx_gl_buffer_wrapper_unbind_texbuf(t_rvx_gl_buffer_wrapper *x, long unit) {
  if (!x) return kVekInvp;
  glActiveTexture(GL_TEXTURE0 + (GLenum)unit);
  glBindTexture(GL_TEXTURE_BUFFER, 0);
  // Goes back to unit 0, GL's initial active unit, so later texture calls do not land on this one.
  glActiveTexture(GL_TEXTURE0);
  return kVekNone;
}

// Reshapes the named matrix to one row of the first view's type and copies the current GL buffer
// into it. The buffer must already have a view and a GL name.
t_zel_err rvx_gl_buffer_wrapper_mapbuf(t_rvx_gl_buffer_wrapper *x) {
  if (!x) return kVekInvp;
  auto *m = static_cast<t_object *>(rvx_object_findregistered(x->map));
  if (!m || rvx_object_classname(m) != vs_rvx_matrix) {
    rvx_gl_object_error(&x->ob, "error retrieving matrix %s for mapping", x->map ? x->map->s_name : "");
    return kVekEror;
  }
  t_rvx_gl_buffer *b = x->buffer;
  if (!b || b->data.view_count < 1 || !b->names[0]) return kVekEror;
  const t_rvx_gl_buffer_view *v = b->data.views[0];
  // Bytes per cell: three float32 components make 12, so a 1200 byte buffer becomes 100 cells.
  const long element = rvx_gl_buffer_view_data_size(v) * (v->components > 0 ? v->components : 1);
  // Locked while its layout and data change. The previous state is put back at the end, so
  // failures from here on set err instead of returning.
  const long locked = (long)(t_ptr_int)object_method(m, _rvx_sym_lock, (void *)1);
  t_rvx_matrix_info info;
  object_method(m, _rvx_sym_getinfo, &info);
  info.dimcount = 1;
  info.dim[0] = (long)(b->data.size / element);
  info.dim[1] = 1;
  info.planecount = v->components;
  info.type = rvx_gl_view_type_as_symbol(v);
  info.flags = RVX_MATRIX_FLAG_PACKED;
  object_method(m, _rvx_sym_setinfo_ex, &info);
  // Read back because the matrix may not have taken the requested layout exactly; the size check
  // then keeps the memcpy within its storage.
  object_method(m, _rvx_sym_getinfo, &info);
  t_zel_err err = kVekNone;
  if (info.size < b->data.size) {
    rvx_gl_object_error(&x->ob, "error mapping buffer data to matrix");
    err = kVekEror;
  } else {
    const GLenum target = (GLenum)b->target;
    // Reads the half of a double buffer that is in use now.
    glBindBuffer(target, b->double_buffered && b->current_index ? b->names[1] : b->names[0]);
    const void *p = glMapBuffer(target, GL_READ_ONLY);
    char *data = nullptr;
    object_method(m, _rvx_sym_getdata, &data);
    if (!p || !data) {
      rvx_gl_object_error(&x->ob, "error mapping buffer data to matrix");
      err = kVekEror;
    } else {
      std::memcpy(data, p, (size_t)b->data.size);
    }
    // Mapping may have worked even when the matrix had no data, so the unmap depends on p alone.
    if (p) glUnmapBuffer(target);
    glBindBuffer(target, 0);
  }
  object_method(m, _rvx_sym_lock, (void *)locked);
  return err;
}

// GL objects are deleted while their context still exists, and the attachment is dropped after
// that. The private matrix survives, and matrix_changed makes the next bind fill a new buffer from
// it.
t_zel_err rvx_gl_buffer_wrapper_dest_closing(t_rvx_gl_buffer_wrapper *x) {
  if (!x) return kVekInvp;
  deleteTextures(x);
  destroyBuffer(x);
  detachContext(x);
  x->matrix_changed = 1;
  return kVekNone;
}

t_zel_err rvx_gl_buffer_wrapper_notify(t_rvx_gl_buffer_wrapper *x, t_symbol *s, t_symbol *msg, void *, void *) {
  // Just the object attached to counts; a notification from another sender is ignored.
  if (!x || empty(x->context_name) || s != x->context_name) return kVekNone;
  if (msg == vs_swap)
    x->map_request = 1;
  else if (msg == vs_dest_closing)
    rvx_gl_buffer_wrapper_dest_closing(x);
  return kVekNone;
}

t_zel_err rvx_gl_buffer_wrapper_map_set(t_rvx_gl_buffer_wrapper *x, void *, long argc, t_atom *argv) {
  if (!x) return kVekInvp;
  if (argc > 0 && argv && atom_gettype(argv) == atomtype_sym && !empty(atom_getsym(argv))) {
    x->map = atom_getsym(argv);
    // A new target is filled at the next bind without waiting for a swap. An argument that is not
    // a symbol, or none at all, turns mapping off.
    x->map_request = 1;
  } else {
    x->map = vs_empty;
  }
  return kVekNone;
}

// Double buffering is fixed when a buffer is created, so the old one is destroyed along with the
// textures that refer to its names. The next bind attaches to the context again and refills from
// the private matrix.
void do_set_doublebuffer(t_rvx_gl_buffer_wrapper *x, long flag) {
  flag = flag ? 1 : 0;
  deleteTextures(x);
  destroyBuffer(x);
  detachContext(x);
  x->doublebuffer = flag;
  x->buffer = newBuffer(x);
  if (x->buffer) x->buffer->needs_upload = 1;
  x->matrix_changed = 1;
}

t_zel_err rvx_gl_buffer_wrapper_doublebuffer_set(t_rvx_gl_buffer_wrapper *x, void *, long argc, t_atom *argv) {
  if (!x || argc < 1 || !argv) return kVekInvp;
  // Reduced to 0 or 1 before comparing, so sending 2 while it is already on does not rebuild
  // anything.
  const long flag = atom_getlong(argv) ? 1 : 0;
  if (flag != (x->doublebuffer ? 1 : 0)) do_set_doublebuffer(x, flag);
  return kVekNone;
}

}  // extern "C"
