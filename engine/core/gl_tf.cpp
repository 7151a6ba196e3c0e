// Transform feedback: a vertex shader runs over a geometry with the
// rasterizer off, its outputs captured into buffer wrappers' GL buffers.
// With the buffers double-buffered each capture reads the previous one's
// output and writes the other half, so a simulation stays on the GPU.
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "engine/core/gl_geometry_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/shading/shading_neighbours_internal.h"
#include "rvx/rvx_global.h"

namespace {

void *g_class = nullptr;
int g_version = -1;  // -1 not tested yet
bool g_version_posted = false;
// 0 until maxBuffers has asked GL; the answer is then kept for all objects.
long g_max_buffers = 0;
bool empty(t_symbol *s) { return !s || !s->s_name[0]; }

// Null if the name is empty, if nothing is registered under it, or if the object is of another
// class. Names are looked up anew at each use, so an object that has gone away is simply not
// found.
t_object *registeredOf(t_symbol *name, const char *classname) {
  if (empty(name)) return nullptr;
  auto *o = static_cast<t_object *>(rvx_object_findregistered(name));
  return o && rvx_object_classname(o) == gensym(classname) ? o : nullptr;
}

// GL names can be deleted only while a context is current. Without one they are just forgotten.
// Zeroed tf_names make rvx_gl_tf_enable create new ones, and primed = 0 makes the next capture
// start from the geometry's own data.
void deleteGl(t_rvx_gl_tf *x) {
  const bool gl = rvx_gl_get_context() != nullptr;
  if (x->tf_names[0] && gl) glDeleteTransformFeedbacks(2, x->tf_names);
  x->tf_names[0] = x->tf_names[1] = 0;
  if (x->query && gl) glDeleteQueries(1, &x->query);
  x->query = 0;
  if (x->vao) {
    // With no context the names are zeroed first, so that rvx_gl_vao_free is handed an object with
    // nothing left to delete in GL.
    if (!gl) x->vao->names[0] = x->vao->names[1] = 0;
    rvx_gl_vao_free(x->vao);
    x->vao = nullptr;
  }
  x->primed = 0;
}

// context_name doubles as the record of being attached, so it is emptied here and a second call
// does nothing.
void detachContext(t_rvx_gl_tf *x) {
  if (!empty(x->context_name)) rvx_object_detach(x->context_name, x);
  x->context_name = vs_empty;
}

// Attaches once: while a context name is held, later binds return at the first line. The
// attachment is what brings the context's messages to rvx_gl_tf_notify.
void attachContext(t_rvx_gl_tf *x) {
  if (!empty(x->context_name)) return;
  if (t_symbol *name = vek::geometry::contextToAttach()) {
    x->context_name = name;
    rvx_object_attach(name, x);
  }
}

// Needs a current context on its first call. The result lies between 1 and kTfMaxBuffers, and is 1
// even if both queries leave their zeros.
long maxBuffers() {
  if (!g_max_buffers) {
    GLint attribs = 0, components = 0;
    glGetIntegerv(GL_MAX_TRANSFORM_FEEDBACK_SEPARATE_ATTRIBS, &attribs);
    glGetIntegerv(GL_MAX_TRANSFORM_FEEDBACK_SEPARATE_COMPONENTS, &components);
    long m = attribs < components ? attribs : components;
    g_max_buffers = m < kTfMaxBuffers ? (m > 0 ? m : 1) : kTfMaxBuffers;
  }
  return g_max_buffers;
}

// The place in the texture list is the unit number. An empty or unknown name leaves its unit alone
// and does not move the later ones up.
void bindNamedTextures(t_rvx_gl_tf *x, t_rvx_gl_state *s, bool bind) {
  if (!s) return;
  for (long i = 0; i < x->texture_count && i < kTfMaxTextures; ++i) {
    t_object *t = registeredOf(x->texture[i], "rvx_gl_texture");
    if (!t) continue;
    if (bind) rvx_gl_state_bind_texture(s, i, t);
    else rvx_gl_state_unbind_texture(s, i);
  }
}

long namedTextureCount(t_rvx_gl_tf *x) {
  long n = 0;
  // Highest named place plus one, not the number of names: names at places 0 and 3 give 4.
  for (long i = 0; i < kTfMaxTextures; ++i)
    if (!empty(x->texture[i])) n = i + 1;
  return n;
}

// Looks at the lists built by the current bind, so it has to be called after they are filled.
bool needsAllocation(const t_rvx_gl_tf *x) {
  for (int i = 0; i < x->output_count; ++i)
    if (x->outputs[i]->needs_allocation) return true;
  for (int i = 0; i < x->input_count; ++i)
    if (x->inputs[i]->needs_allocation) return true;
  return false;
}

// Gives the other half the size and content of the current one. With current_index 0, names[0] is
// copied over names[1]. Buffers that are not doubled or lack a GL name are left alone.
void matchHalves(t_rvx_gl_buffer *b) {
  if (!b->double_buffered || !b->names[0] || !b->names[1]) return;
  const GLuint from = b->current_index ? b->names[1] : b->names[0], to = b->current_index ? b->names[0] : b->names[1];
  GLint size = 0;
  glBindBuffer(GL_COPY_READ_BUFFER, from);
  glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
  glBindBuffer(GL_COPY_WRITE_BUFFER, to);
  glBufferData(GL_COPY_WRITE_BUFFER, size, nullptr, (GLenum)b->usage);
  // An empty buffer still gets its matching empty half, but there is nothing to copy.
  if (size > 0) glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0, size);
  glBindBuffer(GL_COPY_READ_BUFFER, 0);
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

// Starts disabled, with one buffer slot, the primitive query on and initcount 0, which stands for
// all vertices. No GL object is created here, so no context is needed.
void *tfNew() {
  auto *x = static_cast<t_rvx_gl_tf *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  x->numbuffers = 1;
  x->shader = vs_empty;
  for (t_symbol *&b : x->bufnames) b = vs_empty;
  for (t_symbol *&t : x->texture) t = vs_empty;
  x->texture_count = 0;
  x->enable = 0;
  x->vao = nullptr;
  x->tf_names[0] = x->tf_names[1] = 0;
  x->primed = 0;
  x->output_count = x->input_count = 0;
  x->initcount = 0;
  x->query_enabled = 1;
  x->query = 0;
  x->primitives_written = 0;
  x->relink = 0;
  x->context_name = vs_empty;
  x->geometry = nullptr;
  x->geometry_epoch = 0;
  x->name = rvx_symbol_unique();
  rvx_object_register(x, x->name);
  return x;
}

void tfFree(t_rvx_gl_tf *x) {
  if (!empty(x->shader)) object_unsubscribe(vs_ruvex, x->shader, nullptr, x);
  // deleteGl deletes in GL only when a context is current, so the release runs inside
  // withContextOf.
  vek::geometry::withContextOf(x->context_name, [x] {
    detachContext(x);
    deleteGl(x);
  });
  rvx_object_unregister(x);
}

void *mBind(t_rvx_gl_tf *x, t_rvx_gl_geometry *g, t_rvx_gl_state *s) {
  return (void *)(t_ptr_int)rvx_gl_tf_bind(x, g, s);
}
// Answers messages that need no work. A capture is begun and ended within bind, so unbind has
// nothing left to undo.
void *mNothing(t_rvx_gl_tf *) { return nullptr; }
void *mAdd(t_rvx_gl_tf *x, t_object *w, long i) { return (void *)(t_ptr_int)rvx_gl_tf_addbuffer(x, w, i); }
void *mRemove(t_rvx_gl_tf *x, t_object *w, long i) { return (void *)(t_ptr_int)rvx_gl_tf_removebuffer(x, w, i); }
void *mReset(t_rvx_gl_tf *x) { return (void *)(t_ptr_int)rvx_gl_tf_reset(x); }
void *mDestClosing(t_rvx_gl_tf *x) { return (void *)(t_ptr_int)rvx_gl_tf_dest_closing(x); }

t_object *attr(const char *name, const char *type, long flags, method setter, long offset) {
  return static_cast<t_object *>(rvx_object_new(vs_rvx_attr_offset, gensym(name), gensym(type), (void *)flags, nullptr,
                                                (void *)setter, (void *)offset));
}

}  // namespace

namespace vek::geometry {
// Makes the next bind test the GL version again and lets the version error be posted once more.
void forgetTfVersionAnswer() {
  g_version = -1;
  g_version_posted = false;
}
}  // namespace vek::geometry

extern "C" {

t_zel_err rvx_gl_tf_init(void) {
  // The symbols must exist before the class is made, since its name and attributes are given by
  // vs_ pointers.
  vek::symbolsInit();
  if (g_class) return kVekNone;
  using vek::glMethod;
  void *c = rvx_class_new(vs_rvx_gl_tf, glMethod(tfNew), glMethod(tfFree), sizeof(t_rvx_gl_tf), 0L);
  if (!c) return kVekEror;
  rvx_class_addmethod(c, glMethod(mBind), "bind", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mNothing), "unbind", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mNothing), "rvx_gl_buffer", RVX_METHOD_GIMME, 0L);
  rvx_class_addmethod(c, glMethod(mAdd), "addbuffer", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mRemove), "removebuffer", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(rvx_gl_tf_notify), "notify", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mReset), "dest_changed", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDestClosing), "dest_closing", RVX_METHOD_CANT, 0L);
  using T = t_rvx_gl_tf;
  rvx_class_addattr(c, attr("shader", "symbol", RVX_ATTR_FLAGS, glMethod(rvx_gl_tf_setattr_shader), offsetof(T, shader)));
  // The count offset is passed as 0 here, whereas texture passes that of texture_count. Loops over
  // bufnames therefore go by numbuffers.
  rvx_class_addattr(c, static_cast<t_object *>(rvx_object_new(
                           vs_rvx_attr_offset_array, vs_bufnames, vs_symbol, (void *)(long)kTfMaxBuffers,
                           (void *)(long)RVX_ATTR_FLAGS, nullptr, nullptr, (void *)0L, (void *)offsetof(T, bufnames))));
  rvx_class_addattr(c, attr("enable", "long", RVX_ATTR_FLAGS, nullptr, offsetof(T, enable)));
  rvx_class_addattr(c, attr("initcount", "long", RVX_ATTR_FLAGS, nullptr, offsetof(T, initcount)));
  rvx_class_addattr(c, static_cast<t_object *>(
                           rvx_object_new(vs_rvx_attr_offset_array, vs_texture, vs_symbol, (void *)(long)kTfMaxTextures,
                                          (void *)(long)RVX_ATTR_FLAGS, nullptr, nullptr,
                                          (void *)offsetof(T, texture_count), (void *)offsetof(T, texture))));
  rvx_class_addattr(c, attr("name", "symbol", RVX_ATTR_READONLY, nullptr, offsetof(T, name)));
  rvx_class_addattr(c, attr("numbuffers", "long", RVX_ATTR_READONLY, nullptr, offsetof(T, numbuffers)));
  rvx_class_register(c);
  // Set only after registration, so a failed rvx_class_new can be tried again by a later call.
  g_class = c;
  return kVekNone;
}

t_rvx_gl_tf *rvx_gl_tf_new(void) {
  if (!g_class && rvx_gl_tf_init() != kVekNone) return nullptr;
  return static_cast<t_rvx_gl_tf *>(rvx_object_new(vs_rvx_gl_tf));
}

void rvx_gl_tf_free(t_rvx_gl_tf *x) {
  if (x) object_free(x);
}

// Longer messages are cut at 2047 characters. The finished text is passed on through "%s", so a
// percent sign in a buffer name is not read as a format. With enable cleared, the next bind takes
// the switched-off path instead of posting again.
void rvx_gl_tf_posterroranddisable(t_rvx_gl_tf *x, const char *format, ...) {
  char text[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  rvx_gl_object_error(&x->ob, "%s", text);
  x->enable = 0;
}

t_zel_err rvx_gl_tf_addbuffer(t_rvx_gl_tf *x, t_object *w, long i) {
  if (!x || !w || i < 0 || i > 7) return kVekInvp;
  // Only the name is kept, so the wrapper may be freed or replaced without leaving a stale pointer
  // here.
  x->bufnames[i] = object_attr_getsym(w, vs_name);
  rvx_attr_user_touch(x, vs_bufnames);
  return kVekNone;
}

t_zel_err rvx_gl_tf_removebuffer(t_rvx_gl_tf *x, t_object *w, long i) {
  if (!x || !w || i < 0 || i > 7) return kVekInvp;
  // The slot is emptied only if it still holds this wrapper's name, so a late remove does not
  // throw out a wrapper that has taken the place since.
  if (x->bufnames[i] == object_attr_getsym(w, vs_name)) {
    x->bufnames[i] = vs_empty;
    rvx_attr_user_touch(x, vs_bufnames);
  }
  return kVekNone;
}

// The old subscription is dropped before the name is overwritten, as the name is needed to undo
// it. A missing or non-symbol argument clears the shader.
t_zel_err rvx_gl_tf_setattr_shader(t_rvx_gl_tf *x, void *, long argc, t_atom *argv) {
  if (!x) return kVekInvp;
  if (!empty(x->shader)) object_unsubscribe(vs_ruvex, x->shader, nullptr, x);
  x->shader = argc > 0 && argv && atom_gettype(argv) == atomtype_sym ? atom_getsym(argv) : vs_empty;
  if (!empty(x->shader)) object_subscribe(vs_ruvex, x->shader, nullptr, x);
  return kVekNone;
}

// Creates the GL objects if there are none and links the shader for capture. A flag of 0 does
// nothing; switching off is handled in rvx_gl_tf_bind. Needs a current context.
t_zel_err rvx_gl_tf_enable(t_rvx_gl_tf *x, long flag) {
  if (!x || !flag) return kVekNone;
  if (!x->tf_names[0]) {
    glGenTransformFeedbacks(2, x->tf_names);
    x->vao = rvx_gl_vao_new();
    // Two vertex array names are needed, one that reads each half of the buffers.
    if (x->vao) x->vao->double_buffered = 1;
    x->primed = 0;
    if (x->query_enabled) {
      glGenQueries(1, &x->query);
      x->primitives_written = 0;
    }
  }
  if (!empty(x->shader)) {
    x->primed = 0;
    rvx_gl_tf_enable_tf_params(x, x->shader);
  }
  return kVekNone;
}

t_zel_err rvx_gl_tf_enable_tf_params(t_rvx_gl_tf *x, t_symbol *name) {
  t_object *shader = registeredOf(name, "rvx_gl_shader");
  if (!x || !shader) return kVekNone;
  // The textures are bound while the shader records its texture state, and released again before
  // it is compiled. The GL objects are unbound before the names leave the state, because that call
  // walks the textures the state still holds.
  if (t_rvx_gl_state *s = rvx_gl_shader_get_current_state()) {
    bindNamedTextures(x, s, true);
    rvx_gl_state_bind_texture_objects(s);
    object_method(shader, vs_bind_textures);
    rvx_gl_state_update_shader_texstate(s, shader);
    object_method(shader, vs_unbind_textures);
    rvx_gl_state_unbind_texture_objects(s, 0);
    bindNamedTextures(x, s, false);
  }
  object_method(shader, vs_compile);
  object_method(shader, vs_link);
  const GLuint program = rvx_gl_shader_get_glprogram(shader);
  if (!program) return kVekNone;
  std::vector<const char *> outputs;
  // Walks the slots in the same order as rvx_gl_tf_bind does when it lists the outputs, so the
  // k-th varying is meant for the k-th feedback buffer. Changing one loop means changing the
  // other.
  for (long i = 0; i < x->numbuffers && i < kTfMaxBuffers; ++i) {
    t_object *w = registeredOf(x->bufnames[i], "rvx_gl_buffer_wrapper");
    t_symbol *out = w ? object_attr_getsym(w, vs_outname) : nullptr;
    if (!empty(out)) outputs.push_back(out->s_name);
  }
  // Captured varyings take effect only at the next link, hence the second link after the shader's
  // own. Separate mode writes each varying into a buffer of its own.
  glTransformFeedbackVaryings(program, (GLsizei)outputs.size(), outputs.data(), GL_SEPARATE_ATTRIBS);
  rvx_gl_report_error("rvx_gl_geometry: glTransformFeedbackVaryings");
  glLinkProgram(program);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  rvx_gl_report_error("rvx.gl.shader: error linking GLSL program.");
  t_symbol *shaderName = object_attr_getsym(shader, vs_name);
  if (!linked) {
    if (rvx_gl_shader_error_glsl_program(shader, program, shaderName ? shaderName->s_name : "")) {
      rvx_gl_object_error(&x->ob, "rvx.gl.shader: error linking GLSL program in tf_shader.");
      x->enable = 0;
    }
    return kVekEror;
  }
  // Linking again resets uniforms and may move locations, so the shader object has to be told.
  rvx_gl_shader_relinked(shader);
  return kVekNone;
}

// Connects the buffer's first view to the shader input of the same name. A buffer without a view,
// or whose name the shader does not use (location below 0), is passed over.
void rvx_gl_buffer_tf_set(t_rvx_gl_buffer *b, t_rvx_gl_tf *x, t_object *shader) {
  if (!b || b->data.view_count < 1 || !shader || !x->vao) return;
  t_rvx_gl_buffer_view *v = b->data.views[0];
  auto *p = static_cast<t_rvx_gl_shader_param_state *>(object_method(shader, vs_getshaderparamstate, v->name));
  if (!p || p->location < 0) return;
  // Takes over the half chosen by the vertex array, so that the attribute set up below is the one
  // belonging to that half.
  b->current_index = x->vao->current_index;
  rvx_gl_buffer_bind(b);
  if (x->primed) return;
  // The capture draws one point per element, so even per-instance data must advance with each
  // vertex. The divisor is put back afterwards for normal drawing.
  const int32_t divisor = b->data.divisor;
  b->data.divisor = 0;
  rvx_gl_buffer_data_do_set_attribute(b, v, p);
  b->data.divisor = divisor;
}

t_zel_err rvx_gl_tf_dobind(t_rvx_gl_tf *x, t_object *shader) {
  if (!x || !x->tf_names[0] || !x->vao) return kVekNone;
  if (!x->primed) {
    // Both halves of an output start alike: the data was uploaded into
    // its current name only, and the other is read after the first flip.
    for (int i = 0; i < x->output_count; ++i) matchHalves(x->outputs[i]);
    // Prepares both directions once: vertex array i reads half i, and feedback object i writes
    // half i. The feedback object must be bound before glBindBufferBase, because the indexed
    // bindings are stored in the object bound at that moment.
    for (char index = 0; index < 2; ++index) {
      x->vao->current_index = index;
      rvx_gl_vao_bind(x->vao);
      for (int i = 0; i < x->output_count; ++i) rvx_gl_buffer_tf_set(x->outputs[i], x, shader);
      for (int i = 0; i < x->input_count; ++i) rvx_gl_buffer_tf_set(x->inputs[i], x, shader);
      glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, x->tf_names[(int)index]);
      for (int k = 0; k < x->output_count; ++k)
        glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, (GLuint)k, x->outputs[k]->names[(int)index]);
    }
    x->vao->current_index = 0;
  }
  // Reads half c and writes half 1 - c, since a buffer must not be read and captured into at once.
  // With c = 0 the shader reads names[0] and fills names[1]; the next capture goes the other way.
  const int c = x->vao->current_index ? 1 : 0;
  rvx_gl_vao_bind(x->vao);
  glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, x->tf_names[1 - c]);
  return kVekNone;
}

t_zel_err rvx_gl_tf_update(t_rvx_gl_tf *x, t_rvx_gl_geometry *g) {
  if (!x || !g || !x->tf_names[0] || !x->vao) return kVekNone;
  const int c = x->vao->current_index ? 1 : 0;
  const GLsizei instances = (GLsizei)g->list->instance_count;
  // With instances the point count is already known from the geometry, so no query is made.
  const bool query = x->query_enabled && x->query && !instances;
  // Nothing is drawn on screen: the points end after the vertex stage, and only the captured
  // outputs remain.
  glEnable(GL_RASTERIZER_DISCARD);
  if (query) glBeginQuery(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN, x->query);
  glBeginTransformFeedback(GL_POINTS);
  if (instances) {
    glDrawArrays(GL_POINTS, 0, instances);
  } else if (x->primed) {
    // Each captured point is one primitive, so the last count written is also the number of
    // vertices to read. Without a query, GL takes the count from the feedback object that filled
    // half c.
    if (query) glDrawArrays(GL_POINTS, 0, (GLsizei)x->primitives_written);
    else glDrawTransformFeedback(GL_POINTS, x->tf_names[c]);
  } else {
    // First capture: initcount limits the vertices if it lies between 1 and count - 1. With count
    // 1000, an initcount of 100 draws 100, while 0 or 5000 draws all 1000.
    const t_atom_long n = x->initcount > 0 && x->initcount < g->count ? x->initcount : g->count;
    glDrawArrays(GL_POINTS, 0, (GLsizei)n);
  }
  glEndTransformFeedback();
  x->primed = 1;
  if (query) {
    glEndQuery(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN);
    GLuint written = 0;
    // Asking for the result waits until the GPU has finished the capture. That wait is the price
    // of knowing the count on the CPU.
    glGetQueryObjectuiv(x->query, GL_QUERY_RESULT, &written);
    x->primitives_written = written;
  }
  g->draw_count_override = query ? (int64_t)x->primitives_written : 0;
  glDisable(GL_RASTERIZER_DISCARD);
  glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
  glBindVertexArray(0);
  // The flip comes after the capture. The object's vertex array, the geometry and the outputs all
  // move to the half just written, so the geometry draws the new data and the next capture reads
  // it.
  const char next = (char)(1 - c);
  x->vao->current_index = next;
  g->vao->current_index = next;
  for (int i = 0; i < x->output_count; ++i) x->outputs[i]->current_index = next;
  return kVekNone;
}

// One capture per call: checks the version, gathers the buffers, rebuilds the GL objects if
// needed, then binds, captures and unbinds. A current context is required. Failures that switch
// the object off are posted once, as the next bind finds enable cleared.
t_zel_err rvx_gl_tf_bind(t_rvx_gl_tf *x, t_rvx_gl_geometry *g, t_rvx_gl_state *s) {
  if (!x) return kVekInvp;
  t_object *shader = registeredOf(x->shader, "rvx_gl_shader");
  // The answer is kept for all objects until forgetTfVersionAnswer clears it, and the error is
  // posted once for all of them too.
  if (g_version < 0) g_version = vek::geometry::versionAtLeast(4, 0) ? 1 : 0;
  if (!g_version) {
    if (!g_version_posted) {
      g_version_posted = true;
      rvx_gl_object_error(&x->ob, "transform feedback requires a minimum OpenGL Version of 4.0");
    }
    return kVekEror;
  }
  const long max = maxBuffers();
  if (!g) return kVekEror;
  // rvx_gl_tf_enable_tf_params has no state argument and fetches it from the shader module, so it
  // must be set before enabling.
  rvx_gl_shader_set_current_state(s);
  attachContext(x);
  x->output_count = x->input_count = 0;
  for (long i = 0; i < x->numbuffers && i < kTfMaxBuffers; ++i) {
    t_object *w = registeredOf(x->bufnames[i], "rvx_gl_buffer_wrapper");
    if (!w) {
      // While switched off a missing buffer is no news, so the call fails without a message.
      if (!x->enable) return kVekEror;
      if (empty(x->bufnames[i])) rvx_gl_tf_posterroranddisable(x, "no rvx.gl.buffer bound to inlet %ld, disabling", i);
      else rvx_gl_tf_posterroranddisable(x, "error binding rvx.gl.buffer %s, disabling", x->bufnames[i]->s_name);
      return kVekEror;
    }
    // A wrapper with an outname is an output and is captured into; one without is read only as an
    // input.
    const bool output = !empty(object_attr_getsym(w, vs_outname));
    // Set before bindtf is called, so that the buffer is asked for with the doubling this capture
    // needs. Switching off takes the doubling away again.
    if (output) object_attr_setlong(w, vs_doublebuffer, x->enable ? 1 : 0);
    auto *b = static_cast<t_rvx_gl_buffer *>(object_method(w, vs_bindtf, g));
    if (!b) continue;
    if (output && x->output_count < kTfMaxBuffers) x->outputs[x->output_count++] = b;
    else if (!output && x->input_count < kTfMaxInputs) x->inputs[x->input_count++] = b;
  }
  // The surplus outputs are dropped and the rest carry on; the object is not disabled for this.
  if (x->output_count > max) {
    rvx_gl_object_error(&x->ob, "maximum transform feedback buffer count is %ld", max);
    x->output_count = (int16_t)max;
  }
  if (!shader && x->enable) rvx_gl_tf_posterroranddisable(x, "valid shader required, disabling");
  if (x->enable) {
    // New buffer sizes or new GL names of the geometry: the captured
    // outputs are linked and primed again.
    if (needsAllocation(x) || (x->primed && (x->geometry != g || x->geometry_epoch != g->names_epoch))) {
      x->relink = 1;
      rvx_gl_geometry_enable_doublebuffer(g, 0);
    }
    if (x->relink) {
      // This also clears primed, which leads into the enabling step below, where new objects are
      // made.
      deleteGl(x);
      x->relink = 0;
      g->draw_count_override = 0;
    }
    if (!x->primed) {
      // The dictionary is owned here and freed once its values have been set.
      if (auto *d = static_cast<t_dictionary *>(object_method(shader, vs_getparamdict))) {
        object_method(shader, vs_setparamsfromdict, d);
        object_free(d);
      }
      rvx_gl_tf_enable(x, 1);
    }
  }
  // Tested again rather than joined to the block above, because a failed link in rvx_gl_tf_enable
  // or a missing shader clears enable on the way.
  if (!x->enable) {
    // Switched off: a draw count left by a capture or an error no longer
    // holds.
    if (x->primed) {
      deleteGl(x);
      rvx_gl_geometry_enable_doublebuffer(g, 0);
    }
    g->draw_count_override = 0;
    return kVekNone;
  }
  rvx_gl_geometry_enable_doublebuffer(g, 1);
  // Empties GL's error queue, so that the check at the end reports errors raised by this capture
  // and not older ones.
  while (glGetError() != GL_NO_ERROR) {
  }
  bindNamedTextures(x, s, true);
  if (s) rvx_gl_state_bind_texture_objects(s);
  // Counted once, so the bind and unbind calls for the geometry's texture buffers get the same
  // number.
  const long units = namedTextureCount(x);
  rvx_gl_geometry_bind_texture_buffers(g, units);
  // The program must be in use before transform feedback begins and may not be changed while it is
  // active, so the shader's bind and unbind enclose both calls.
  object_method(shader, vs_bind, (void *)1);
  rvx_gl_tf_dobind(x, shader);
  rvx_gl_tf_update(x, g);
  object_method(shader, vs_unbind, (void *)1);
  rvx_gl_geometry_unbind_texture_buffers(g, units);
  // The GL textures are unbound while the state still lists them; only then are the names taken
  // out of the state.
  if (s) rvx_gl_state_unbind_texture_objects(s, 0);
  bindNamedTextures(x, s, false);
  // Remembered for the comparison in the next bind, which decides whether the prepared objects
  // still fit this geometry.
  x->geometry = g;
  x->geometry_epoch = g->names_epoch;
  if (rvx_gl_object_report_error(&x->ob, "rvx_gl_tf bind")) {
    rvx_gl_tf_posterroranddisable(x, "error binding transform feedback, disabling");
    // Stays until the next bind that reaches the switched-off branch, which sets it back to 0.
    g->draw_count_override = -1;
    return kVekEror;
  }
  return kVekNone;
}

// Messages come from the shader and from the context. A change only sets relink, because the
// rebuilding needs GL and is left to the next bind. Closing is acted on at once, as the GL names
// go with the context.
t_zel_err rvx_gl_tf_notify(t_rvx_gl_tf *x, t_symbol *s, t_symbol *msg, void *, void *) {
  if (!x || !s) return kVekNone;
  if (s == x->shader && msg == vs_filechanged && x->enable) x->relink = 1;
  if (!empty(x->context_name) && s == x->context_name) {
    if (msg == vs_dest_closing)
      rvx_gl_tf_dest_closing(x);
    else if (msg == vs_dest_changed && x->enable)
      x->relink = 1;
  }
  return kVekNone;
}

t_zel_err rvx_gl_tf_reset(t_rvx_gl_tf *x) {
  if (x && x->enable) x->relink = 1;
  return kVekNone;
}

// Leaves enable as it was: the next bind attaches to a context again, finds primed cleared and
// creates new GL objects. The captured state starts over from the geometry's data.
t_zel_err rvx_gl_tf_dest_closing(t_rvx_gl_tf *x) {
  if (!x) return kVekInvp;
  deleteGl(x);
  detachContext(x);
  return kVekNone;
}

}  // extern "C"
