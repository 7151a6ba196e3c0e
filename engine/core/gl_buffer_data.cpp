// Buffer data: a block of vertex bytes with named views, built from tag
// lists (pairs of attribute tag and value type ended by tag 0) or from a
// matrix's planes; GL buffers that upload one record; and the vertex
// attributes a shader input takes from a view.
#include <cstring>

#include "engine/core/attribpointers_testing.h"
#include "engine/core/gl_buffer_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_symbols.h"
#include "rvx/rvx_global.h"

namespace {

// Describes blocks of vertex bytes by views, uploads them to GL buffers and points shader inputs
// at them. A tag list, given or looked up by a matrix's plane count, becomes one view per pair
// with running offsets and a common stride. A record owns its views, and its bytes too unless
// flagged as not owned; copying, allocating and destroying depend on that flag. Binding a buffer
// makes its GL names on first use and uploads while needs_upload is set. Array attributes pass
// offsets into the bound buffer, so binding comes first.
struct ValueType {
  GLenum type;
  int32_t components;
  int64_t bytes;
};

// For the listed codes, bytes covers the whole value, not one component: code 22 is three floats,
// 12 bytes.
ValueType valueType(int32_t code) {
  switch (code) {
    case 16: return {GL_UNSIGNED_BYTE, 1, 1};
    case 17: return {GL_INT, 1, 4};
    case 18: return {GL_UNSIGNED_INT, 1, 4};
    case 19: return {GL_FLOAT, 1, 4};
    case 20: return {GL_DOUBLE, 1, 8};
    case 21: return {GL_FLOAT, 2, 8};
    case 22: return {GL_FLOAT, 3, 12};
    case 23: return {GL_FLOAT, 4, 16};
    case 24: return {GL_DOUBLE, 2, 16};
    case 25: return {GL_DOUBLE, 3, 24};
    case 26: return {GL_DOUBLE, 4, 32};
    default: return {GL_FLOAT, 1, 1};
  }
}

// A tag that is not listed leaves the view without a name, though the value still takes its room
// in the layout.
t_symbol *nameForTag(int32_t tag) {
  switch (tag) {
    case 1:
      return vs_IGNORE;
    case 2:
      return vs_POSITION;
    case 3:
      return vs_TEXCOORD;
    case 4:
      return vs_NORMAL;
    case 5:
      return vs_COLOR;
    case 6:
      return vs_INDEX;
    case 9:
      return vs_TANGENT;
    case 10:
      return vs_VERTEX_ATTR;
    case 11:
      return vs_VERTEX_ATTR0;
    case 12:
      return vs_VERTEX_ATTR1;
    case 13:
      return vs_VERTEX_ATTR2;
    case 14:
      return vs_VERTEX_ATTR3;
    default: return nullptr;
  }
}

// The plane layouts of geometry matrices.
const int32_t kPlanes1[] = {2, 19, 0};
const int32_t kPlanes2[] = {2, 21, 0};
const int32_t kPlanes3[] = {2, 22, 0};
// Tag 1 is padding: the fourth float gets a view and widens the stride, but nameBit has no bit for
// it.
const int32_t kPlanes4[] = {2, 22, 1, 19, 0};
const int32_t kPlanes5[] = {2, 22, 3, 21, 0};
const int32_t kPlanes6[] = {2, 22, 3, 21, 1, 19, 0};
const int32_t kPlanes7[] = {2, 22, 3, 21, 1, 21, 0};
const int32_t kPlanes8[] = {2, 22, 3, 21, 4, 22, 0};
const int32_t kPlanes9[] = {2, 22, 3, 21, 4, 22, 1, 19, 0};
const int32_t kPlanes10[] = {2, 22, 3, 21, 4, 22, 1, 21, 0};
const int32_t kPlanes11[] = {2, 22, 3, 21, 4, 22, 5, 22, 0};
// The floats of a list must add up to its plane count, here 3 + 2 + 3 + 4 = 12, because the stride
// comes from the list and the block's size from the planes.
const int32_t kPlanes12[] = {2, 22, 3, 21, 4, 22, 5, 23, 0};
const int32_t kPlanes13[] = {2, 22, 3, 21, 4, 22, 5, 23, 1, 19, 0};
const int32_t *const kPlaneTags[] = {kPlanes1, kPlanes2,  kPlanes3,  kPlanes4,  kPlanes5,  kPlanes6, kPlanes7,
                                     kPlanes8, kPlanes9, kPlanes10, kPlanes11, kPlanes12, kPlanes13};

// Leaves the record empty, so a second call does nothing.
void freeViews(t_rvx_gl_buffer_data *r) {
  for (int64_t i = 0; i < r->view_count; ++i) sysmem_freeptr(r->views[i]);
  if (r->views) sysmem_freeptr(r->views);
  r->views = nullptr;
  r->view_count = 0;
}

// Without room for every view the record has none.
bool allocViews(t_rvx_gl_buffer_data *r, int64_t count) {
  r->view_count = 0;
  r->views = static_cast<t_rvx_gl_buffer_view **>(sysmem_newptrclear((t_ptr_size)count * sizeof(void *)));
  if (!r->views) return false;
  for (int64_t i = 0; i < count; ++i) {
    r->views[i] = static_cast<t_rvx_gl_buffer_view *>(sysmem_newptrclear(sizeof(t_rvx_gl_buffer_view)));
    if (!r->views[i]) {
      // Lets freeViews free just the views made so far: a failure on the third of five frees two.
      r->view_count = i;
      freeViews(r);
      return false;
    }
  }
  r->view_count = count;
  return true;
}

// Bytes of one value of a GL type.
int64_t typeBytes(GLenum type) {
  switch (type) {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE: return 1;
    case GL_DOUBLE: return 8;
    default: return 4;
  }
}

bool divisorSupported() {
  static int supported = -1;
  // Asked once, and the answer then serves for the rest of the run; -1 means not asked yet.
  if (supported < 0) supported = rvx_gl_is_min_version(3, 3, 0) ? 1 : 0;
  return supported == 1;
}

GLint maxVertexAttribs() {
  static GLint max = 0;
  if (max == 0) glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &max);
  // While GL gives no answer, max stays 0 and the next call asks again; 16 is the least a GL 3
  // implementation offers.
  return max > 0 ? max : 16;
}

}  // namespace

namespace vek::buffer {

// Forgets borrowed bytes once they are uploaded, without freeing them. While an upload is pending
// the pointer stays, since rvx_gl_buffer_bind still has to read it.
void releaseLent(t_rvx_gl_buffer *b) {
  if (b && (b->data.flags & RVX_GL_BUFFER_DATA_NOT_OWNED) && !b->needs_upload) b->data.data = nullptr;
}

int64_t nameBit(t_symbol *name) {
  // Filled at the first call, so the symbols must exist by then. Its order must match that of bits
  // below.
  static t_symbol *const names[] = {vs_POSITION,     vs_TEXCOORD, vs_NORMAL,       vs_COLOR,        vs_TANGENT,
                                    vs_INDEX,        vs_IDATA1,   vs_VERTEX_ATTR0, vs_VERTEX_ATTR1, vs_VERTEX_ATTR2,
                                    vs_VERTEX_ATTR3, vs_IDATA5,   vs_VERTEX_ATTR};
  // The last entry gives VERTEX_ATTR the same bit as VERTEX_ATTR0, 128, so a mask cannot tell the
  // two apart.
  static const int64_t bits[] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 128};
  for (size_t i = 0; i < sizeof bits / sizeof bits[0]; ++i)
    if (names[i] == name) return bits[i];
  return 0;
}

}  // namespace vek::buffer

extern "C" {

// Fills in one view and returns its byte count, which the caller adds to the offset for the next
// pair. The stride is not set here, as it is known only after the last pair.
int64_t process_view_tags(const int32_t *pair, int64_t offset, int64_t *size, t_rvx_gl_buffer_view *view) {
  const ValueType t = valueType(pair[1]);
  view->name = nameForTag(pair[0]);
  view->type = (int32_t)t.type;
  view->components = t.components;
  view->normalized = 0;
  view->offset = offset;
  view->attached = 0;
  view->buffer = nullptr;
  if (size) *size = t.bytes;
  return t.bytes;
}

// The record must hold no views when it comes in, because the pointer to them is overwritten, not
// freed. An empty list or a failed allocation returns before the data fields are touched.
void rvx_gl_buffer_data_create_tagged(t_rvx_gl_buffer_data *r, const int32_t *tags, int64_t size, void *data) {
  if (!r || !tags) return;
  int64_t pairs = 0;
  while (tags[pairs * 2] != 0) ++pairs;
  if (pairs == 0 || !allocViews(r, pairs)) return;
  int64_t offset = 0;
  // For the tags 2, 22, 3, 21, 0 the position lies at offset 0 and the texture coordinate at 12;
  // the sum, 20, becomes the stride of both.
  for (int64_t j = 0; j < pairs; ++j) offset += process_view_tags(tags + j * 2, offset, nullptr, r->views[j]);
  for (int64_t j = 0; j < pairs; ++j) r->views[j]->stride = (int32_t)offset;
  r->constant = 0;
  // Flags of 0 mark the bytes as owned, so rvx_gl_buffer_data_destroy would free them. For bytes
  // that belong to someone else, use rvx_gl_buffer_data_destroy_tagged, which frees the views
  // alone.
  r->flags = 0;
  r->size = size;
  r->data = data;
  r->divisor = 0;
}

void rvx_gl_buffer_data_destroy_tagged(t_rvx_gl_buffer_data *r) {
  if (r) freeViews(r);
}

const int32_t *rvx_gl_buffer_data_tags_for_planes(long planes) {
  return planes >= 1 && planes <= 13 ? kPlaneTags[planes - 1] : nullptr;
}

// Answers 1 once a layout exists for the plane count, and 0 otherwise. The matrix's type and
// strides are not looked at: the data is taken as packed 32-bit floats.
long rvx_gl_buffer_data_create_from_matrix_data(t_rvx_gl_buffer_data *r, const t_rvx_matrix_info *info,
                                                void *data) {
  if (!r || !info) return 0;
  const int32_t *tags = rvx_gl_buffer_data_tags_for_planes(info->planecount);
  if (!tags) return 0;
  // A matrix without dimensions has 0 cells, not the 1 that an empty product would give.
  int64_t cells = info->dimcount > 0 ? 1 : 0;
  for (long d = 0; d < info->dimcount; ++d) cells *= info->dim[d];
  // A 10 by 20 matrix with 5 planes has 200 cells and so 4000 bytes.
  rvx_gl_buffer_data_create_tagged(r, tags, cells * info->planecount * (int64_t)sizeof(float), data);
  return 1;
}

void rvx_gl_buffer_data_create_views(t_rvx_gl_buffer_data *r, int64_t count, t_rvx_gl_buffer_view *const *views) {
  if (!r) return;
  // The old views go before the new ones are read, so the views passed in must not be the record's
  // own.
  freeViews(r);
  if (count < 1 || !allocViews(r, count)) return;
  for (int64_t i = 0; i < count; ++i) {
    // A null entry, or no array at all, leaves the view zeroed.
    if (views && views[i]) *r->views[i] = *views[i];
    r->views[i]->attached = 0;
    r->views[i]->buffer = nullptr;
  }
}

void rvx_gl_buffer_data_copy(t_rvx_gl_buffer_data *d, const t_rvx_gl_buffer_data *s) {
  if (!d || !s) return;
  // With equal counts the existing views are reused and merely overwritten.
  if (d->view_count != s->view_count) {
    freeViews(d);
    if (s->view_count > 0) allocViews(d, s->view_count);
  }
  // Runs to the destination's count, which is 0 when the allocation failed.
  for (int64_t i = 0; i < d->view_count; ++i) {
    // attached and buffer belong to the destination's own use of the view, so they are saved
    // across the copy of the whole struct.
    const int64_t attached = d->views[i]->attached;
    t_rvx_gl_buffer_data *owner = d->views[i]->buffer;
    *d->views[i] = *s->views[i];
    d->views[i]->attached = attached;
    d->views[i]->buffer = owner;
  }
  d->constant = s->constant;
  d->divisor = s->divisor;
  if (d->flags & RVX_GL_BUFFER_DATA_NOT_OWNED) {
    // Both already share the same borrowed bytes, so only the size can differ.
    if (d->data == s->data) {
      d->size = s->size;
      return;
    }
    // Other borrowed bytes are dropped, not freed; from here on whatever the destination holds is
    // its own.
    d->data = nullptr;
    d->size = 0;
    d->flags = 0;
  }
  if (s->flags & RVX_GL_BUFFER_DATA_NOT_OWNED) {
    if (d->data) sysmem_freeptr(d->data);
    // The destination borrows the same pointer, so the lender's bytes must outlast both records.
    d->data = s->data;
    d->size = s->size;
    d->flags = RVX_GL_BUFFER_DATA_NOT_OWNED;
    return;
  }
  // A block of the right size is kept, which saves an allocation when equal records are copied
  // again and again.
  if (d->size != s->size || !d->data) rvx_gl_buffer_data_allocate(d, s->size);
  if (d->data && s->data && s->size > 0) std::memcpy(d->data, s->data, (size_t)s->size);
}

// Old contents are lost and the new bytes are not cleared. A size of 0 or less, or a failed
// allocation, gives null data and size 0, so size never promises bytes that are not there.
void rvx_gl_buffer_data_allocate(t_rvx_gl_buffer_data *b, int64_t size) {
  if (!b) return;
  if (b->data && !(b->flags & RVX_GL_BUFFER_DATA_NOT_OWNED)) sysmem_freeptr(b->data);
  b->flags = 0;
  b->data = size > 0 ? sysmem_newptr((t_ptr_size)size) : nullptr;
  b->size = b->data ? size : 0;
}

void rvx_gl_buffer_data_destroy(t_rvx_gl_buffer_data *r) {
  if (!r) return;
  freeViews(r);
  if (r->data && !(r->flags & RVX_GL_BUFFER_DATA_NOT_OWNED)) sysmem_freeptr(r->data);
  r->data = nullptr;
  r->size = 0;
}

// Views named POSITION and NORMAL give 1 | 4 = 5; names without a bit add nothing.
int64_t rvx_gl_buffer_data_get_mask(const t_rvx_gl_buffer_data *r) {
  int64_t mask = 0;
  if (!r) return 0;
  for (int64_t i = 0; i < r->view_count; ++i) mask |= vek::buffer::nameBit(r->views[i]->name);
  return mask;
}

t_rvx_gl_buffer *rvx_gl_buffer_new(void) {
  auto *b = static_cast<t_rvx_gl_buffer *>(sysmem_newptrclear(sizeof(t_rvx_gl_buffer)));
  if (!b) return nullptr;
  b->target = GL_ARRAY_BUFFER;
  b->usage = GL_DYNAMIC_DRAW;
  // The first upload must create the storage, because glBufferSubData cannot. needs_upload stays 0
  // until someone sets it along with the data.
  b->needs_allocation = 1;
  return b;
}

void rvx_gl_buffer_free(t_rvx_gl_buffer *b) {
  if (!b) return;
  rvx_gl_buffer_data_destroy(&b->data);
  // glDeleteBuffers ignores a name of 0, so a buffer with a single name can pass both.
  if (b->names[0] || b->names[1]) glDeleteBuffers(2, b->names);
  sysmem_freeptr(b);
}

// Without data (lent data already dropped) nothing is uploaded and the GL
// copy stays.
void rvx_gl_buffer_bind(t_rvx_gl_buffer *b) {
  if (!b) return;
  if (!b->names[0]) {
    glGenBuffers(b->double_buffered ? 2 : 1, b->names);
    b->needs_allocation = 1;
  } else if (b->double_buffered && !b->names[1]) {
    // Double buffering switched on after the first name was made adds just the second.
    glGenBuffers(1, &b->names[1]);
    b->needs_allocation = 1;
  }
  const GLuint name = b->double_buffered && b->current_index ? b->names[1] : b->names[0];
  // Bound even when there is nothing to upload, as the attribute calls that follow refer to the
  // bound buffer.
  glBindBuffer((GLenum)b->target, name);
  if (!b->needs_upload || !b->data.data) return;
  if (b->needs_allocation) {
    glBufferData((GLenum)b->target, (GLsizeiptr)b->data.size, b->data.data, (GLenum)b->usage);
    b->needs_allocation = 0;
  } else {
    // This cannot enlarge the storage, so whoever makes data.size larger must also set
    // needs_allocation.
    glBufferSubData((GLenum)b->target, 0, (GLsizeiptr)b->data.size, b->data.data);
  }
  // Cleared only after a real upload, which lets releaseLent drop borrowed bytes from then on.
  b->needs_upload = 0;
}

t_rvx_gl_buffer *rvx_gl_buffer_from_view(t_rvx_gl_buffer_view *v) {
  // The cast holds only for a record that is the data member of a t_rvx_gl_buffer, with that
  // member first in the struct. A record standing alone must not come through here.
  return v ? reinterpret_cast<t_rvx_gl_buffer *>(v->buffer) : nullptr;
}

// Points into the record's bytes in memory, not the GL copy, so it is null once lent data has been
// dropped.
void *rvx_gl_buffer_view_ptr(t_rvx_gl_buffer_view *v) {
  if (!v || !v->buffer || !v->buffer->data) return nullptr;
  return static_cast<char *>(v->buffer->data) + v->offset;
}

// Does not touch buffer; the callers that want it null clear it themselves.
static void describe(t_rvx_gl_buffer_view *v, const char *name, GLenum type, int32_t components, int32_t stride,
                     int64_t offset) {
  v->name = gensym(name);
  v->type = (int32_t)type;
  v->components = components;
  v->normalized = 0;
  v->stride = stride;
  v->offset = offset;
  v->attached = 0;
}

void rvx_gl_buffer_view_as_position(t_rvx_gl_buffer_view *v, int32_t stride, int64_t offset) {
  if (v) describe(v, "POSITION", GL_FLOAT, 3, stride, offset);
}
void rvx_gl_buffer_view_as_texcoord(t_rvx_gl_buffer_view *v, int32_t stride, int64_t offset) {
  if (v) describe(v, "TEXCOORD", GL_FLOAT, 2, stride, offset);
}
void rvx_gl_buffer_view_as_normal(t_rvx_gl_buffer_view *v, int32_t stride, int64_t offset) {
  if (!v) return;
  describe(v, "NORMAL", GL_FLOAT, 3, stride, offset);
  v->buffer = nullptr;
}
void rvx_gl_buffer_view_as_rgba(t_rvx_gl_buffer_view *v, int32_t stride, int64_t offset) {
  if (!v) return;
  describe(v, "COLOR", GL_FLOAT, 4, stride, offset);
  v->buffer = nullptr;
}
void rvx_gl_buffer_view_as_index(t_rvx_gl_buffer_view *v) {
  if (!v) return;
  // Indices are packed unsigned ints, hence the fixed stride of 4.
  describe(v, "INDEX", GL_UNSIGNED_INT, 1, 4, 0);
  v->buffer = nullptr;
}

// Gives the value codes that valueType reads: three planes of float64 give 25, three doubles.
// Combinations without a code give 0; char and long are taken with one plane only.
long rvx_gl_view_tag_for_minfo(const t_rvx_matrix_info *info) {
  if (!info) return 0;
  t_symbol *t = info->type;
  switch (info->planecount) {
    case 1:
      if (t == _rvx_sym_float32) return 19;
      if (t == _rvx_sym_char) return 16;
      if (t == _rvx_sym_float64) return 20;
      if (t == _rvx_sym_long) return 17;
      return 0;
    case 2: return t == _rvx_sym_float32 ? 21 : t == _rvx_sym_float64 ? 24 : 0;
    case 3: return t == _rvx_sym_float32 ? 22 : t == _rvx_sym_float64 ? 25 : 0;
    case 4: return t == _rvx_sym_float32 ? 23 : t == _rvx_sym_float64 ? 26 : 0;
    default: return 0;
  }
}

t_symbol *rvx_gl_view_type_as_symbol(const t_rvx_gl_buffer_view *v) {
  // A null view reads as type 0 and falls through to float32.
  switch (v ? v->type : 0) {
    case GL_UNSIGNED_BYTE:
      return vs_char;
    case GL_INT:
    case GL_UNSIGNED_INT:
      return vs_long;
    case GL_DOUBLE:
      return vs_float64;
    default:
      return vs_float32;
  }
}

// The size of one component, not of the view's whole value: three floats still answer 4. A null
// view answers 1.
long rvx_gl_buffer_view_data_size(const t_rvx_gl_buffer_view *v) {
  switch (v ? v->type : 0) {
    case GL_INT:
    case GL_UNSIGNED_INT:
    case GL_FLOAT: return 4;
    case GL_DOUBLE: return 8;
    default: return 1;
  }
}

// Names are compared exactly, case included. A null or unknown name gives 10, the general vertex
// attribute, so the result is always a tag that nameForTag knows.
long rvx_gl_buffer_wrapper_tag_for_typesym(t_symbol *s) {
  if (!s) return 10;
  const char *n = s->s_name;
  struct Tag {
    const char *name;
    long tag;
  };
  static const Tag kTags[] = {{"vertex", 2},      {"position", 2},      {"texcoord", 3},      {"normal", 4},
                              {"color", 5},       {"tangent", 9},       {"edgeflag", 10},     {"bitangent", 10},
                              {"vertex_attr", 10}, {"vertex_attr0", 11}, {"vertex_attr1", 12}, {"vertex_attr2", 13},
                              {"vertex_attr3", 14}};
  for (const Tag &t : kTags)
    if (!std::strcmp(n, t.name)) return t.tag;
  return 10;
}

// A constant attribute reads its components straight from the data, so the
// data must hold them all.
static bool holdsConstant(const t_rvx_gl_buffer *b, const t_rvx_gl_buffer_view *v) {
  // Four floats at offset 12 need 12 + 16 = 28 bytes. Null data, as after releaseLent, or a
  // negative offset fails as well.
  return b->data.data && v->offset >= 0 &&
         v->offset + typeBytes((GLenum)v->type) * v->components <= b->data.size;
}

void rvx_gl_buffer_data_set_constant_attribute4(t_rvx_gl_buffer *b, t_rvx_gl_buffer_view *v,
                                                t_rvx_gl_shader_param_state *p) {
  const GLuint at = (GLuint)p->location;
  const char *d = static_cast<const char *>(b->data.data) + v->offset;
  switch (v->type) {
    case GL_BYTE: glVertexAttribI4bv(at, reinterpret_cast<const GLbyte *>(d)); break;
    case GL_UNSIGNED_BYTE: glVertexAttribI4ubv(at, reinterpret_cast<const GLubyte *>(d)); break;
    case GL_INT: glVertexAttribI4iv(at, reinterpret_cast<const GLint *>(d)); break;
    case GL_UNSIGNED_INT: glVertexAttribI4uiv(at, reinterpret_cast<const GLuint *>(d)); break;
    case GL_FLOAT: glVertexAttrib4fv(at, reinterpret_cast<const GLfloat *>(d)); break;
    case GL_DOUBLE: glVertexAttrib4dv(at, reinterpret_cast<const GLdouble *>(d)); break;
    default: break;
  }
}

void rvx_gl_buffer_data_set_constant_attribute(t_rvx_gl_buffer *b, t_rvx_gl_buffer_view *v,
                                               t_rvx_gl_shader_param_state *p) {
  if (!b || !v || !p || p->location < 0) return;
  if (!holdsConstant(b, v)) return;
  const GLuint at = (GLuint)p->location;
  // GL uses the constant value only while the array at that location is disabled.
  glDisableVertexAttribArray(at);
  const void *d = static_cast<const char *>(b->data.data) + v->offset;
  const auto *i = static_cast<const GLint *>(d);
  const auto *u = static_cast<const GLuint *>(d);
  const auto *f = static_cast<const GLfloat *>(d);
  const auto *g = static_cast<const GLdouble *>(d);
  // GL has the integer byte forms for four components only, so byte views with one to three set
  // nothing here.
  switch (v->components) {
    case 3:
      if (v->type == GL_INT) glVertexAttribI3iv(at, i);
      if (v->type == GL_UNSIGNED_INT) glVertexAttribI3uiv(at, u);
      if (v->type == GL_FLOAT) glVertexAttrib3fv(at, f);
      if (v->type == GL_DOUBLE) glVertexAttrib3dv(at, g);
      break;
    case 2:
      if (v->type == GL_INT) glVertexAttribI2iv(at, i);
      if (v->type == GL_UNSIGNED_INT) glVertexAttribI2uiv(at, u);
      if (v->type == GL_FLOAT) glVertexAttrib2fv(at, f);
      if (v->type == GL_DOUBLE) glVertexAttrib2dv(at, g);
      break;
    case 1:
      if (v->type == GL_INT) glVertexAttribI1iv(at, i);
      if (v->type == GL_UNSIGNED_INT) glVertexAttribI1uiv(at, u);
      if (v->type == GL_FLOAT) glVertexAttrib1fv(at, f);
      if (v->type == GL_DOUBLE) glVertexAttrib1dv(at, g);
      break;
    default: rvx_gl_buffer_data_set_constant_attribute4(b, v, p); break;
  }
}

void rvx_gl_buffer_data_set_array_attribute(t_rvx_gl_buffer *b, t_rvx_gl_buffer_view *v,
                                            t_rvx_gl_shader_param_state *p) {
  if (!b || !v || !p || p->location < 0) return;
  GLint column = 0;
  // With a divisor set, the IDATA names stand for columns of a matrix input, which takes one
  // location per column. IDATA6 is index 5, column 5 % 4 = 1, so with a base location of 3 it goes
  // to 4.
  if (b->data.divisor) {
    static t_symbol *const cols[8] = {vs_IDATA1, vs_IDATA2, vs_IDATA3, vs_IDATA4,
                                      vs_IDATA5, vs_IDATA6, vs_IDATA7, vs_IDATA8};
    for (int c = 0; c < 8; ++c)
      if (v->name == cols[c]) column = c % 4;
  }
  const GLint at = p->location + column;
  // A location past the limit would make the GL calls below fail with an error.
  if (at >= maxVertexAttribs()) return;
  glEnableVertexAttribArray((GLuint)at);
  vek::buffer::attrib_pointer_calls += 1;
  // The last argument is a byte offset into the buffer bound to GL_ARRAY_BUFFER, so
  // rvx_gl_buffer_bind has to run for this buffer first.
  glVertexAttribPointer((GLuint)at, v->components, (GLenum)v->type, v->normalized, v->stride,
                        reinterpret_cast<const void *>((intptr_t)v->offset));
  // Set even when it is 0, which clears a divisor left at this location by an earlier per-instance
  // buffer.
  if (divisorSupported()) glVertexAttribDivisor((GLuint)at, (GLuint)b->data.divisor);
}

// Picks one value for all vertices or an array of them by the record's constant flag. A null view
// or parameter is caught in either function called.
void rvx_gl_buffer_data_do_set_attribute(t_rvx_gl_buffer *b, t_rvx_gl_buffer_view *v,
                                         t_rvx_gl_shader_param_state *p) {
  if (!b) return;
  if (b->data.constant)
    rvx_gl_buffer_data_set_constant_attribute(b, v, p);
  else
    rvx_gl_buffer_data_set_array_attribute(b, v, p);
}

}  // extern "C"
