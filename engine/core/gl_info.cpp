// The class "rvx_gl_info": the support record of a named context as 72 long
// attributes, the GL strings as 5 symbol attributes, "glget" of the listed
// limits, and the renderer report of the "OpenGL Status" window.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>

#include "engine/core/gl_internal.h"
#include "engine/core/gl_symbols.h"
#include "zel/oldstyle.h"

namespace {

namespace gp = vek::glplatform;

// At most this many distinct renderers are reported.
constexpr int kMaxRenderers = 8;
// Extension names are copied into buffers of this size.
constexpr size_t kExtensionNameBytes = 512;

// The context is kept by name and looked up at each use, so it may appear, vanish or be replaced
// during the life of this object. The support record is owned here and freed by infoFree.
struct t_rvx_gl_info {
  t_object ob;
  t_symbol *context_name;
  t_rvx_gl_support *support;
  // The context that was current before setup, kept for disable to put back.
  t_rvx_gl_context *previous;
  t_atom_long unused;
};

void *g_class = nullptr;
bool g_world_retry_used = false;

// Chooses both the glGet call and the number of atoms answered: two for kTwoInts, one for the
// other kinds.
enum Kind { kTwoInts, kOneFloat, kOneInt };
struct Query {
  GLenum e;
  Kind kind;
};
// The complete list of enums that vek::glgetValues answers. A row added to one of the Limit tables
// below needs its enum here too, or the report leaves it out without a message.
const Query kQueries[] = {
    {GL_POINT_SIZE_RANGE, kTwoInts},
    {GL_LINE_WIDTH_RANGE, kTwoInts},
    {GL_MAX_VIEWPORT_DIMS, kTwoInts},
    {GL_ALIASED_LINE_WIDTH_RANGE, kTwoInts},
    {GL_POINT_SIZE_GRANULARITY, kOneFloat},
    {GL_LINE_WIDTH_GRANULARITY, kOneFloat},
    {GL_MAX_TEXTURE_SIZE, kOneInt},
    {GL_SUBPIXEL_BITS, kOneInt},
    {GL_MAX_3D_TEXTURE_SIZE, kOneInt},
    {GL_MAX_RENDERBUFFER_SIZE, kOneInt},
    {GL_MAX_RECTANGLE_TEXTURE_SIZE, kOneInt},
    {GL_MAX_TEXTURE_LOD_BIAS, kOneInt},
    {GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, kOneInt},
    {GL_MAX_CUBE_MAP_TEXTURE_SIZE, kOneInt},
    {GL_MAX_DRAW_BUFFERS, kOneInt},
    {GL_MAX_VERTEX_ATTRIBS, kOneInt},
    {GL_MAX_TEXTURE_IMAGE_UNITS, kOneInt},
    {GL_MAX_FRAGMENT_UNIFORM_COMPONENTS, kOneInt},
    {GL_MAX_VERTEX_UNIFORM_COMPONENTS, kOneInt},
    {GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, kOneInt},
    {GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, kOneInt},
    {GL_MAX_COLOR_ATTACHMENTS, kOneInt},
};

struct Limit {
  const char *name;
  GLenum e;
};
// The names are the keys written to the report. GL defines the SMOOTH_ names as aliases of the
// older LINE_WIDTH and POINT_SIZE enums, so both spellings ask for the same value.
const Limit kPointsAndLines[] = {{"ALIASED_LINE_WIDTH_RANGE", GL_ALIASED_LINE_WIDTH_RANGE},
                                 {"SMOOTH_LINE_WIDTH_GRANULARITY", GL_LINE_WIDTH_GRANULARITY},
                                 {"SMOOTH_LINE_WIDTH_RANGE", GL_LINE_WIDTH_RANGE},
                                 {"SMOOTH_POINT_SIZE_GRANULARITY", GL_POINT_SIZE_GRANULARITY},
                                 {"SMOOTH_POINT_SIZE_RANGE", GL_POINT_SIZE_RANGE}};
const Limit kTextures[] = {{"MAX_3D_TEXTURE_SIZE", GL_MAX_3D_TEXTURE_SIZE},
                           {"MAX_CUBE_MAP_TEXTURE_SIZE", GL_MAX_CUBE_MAP_TEXTURE_SIZE},
                           {"MAX_RECTANGLE_TEXTURE_SIZE", GL_MAX_RECTANGLE_TEXTURE_SIZE},
                           {"MAX_TEXTURE_SIZE", GL_MAX_TEXTURE_SIZE},
                           {"MAX_TEXTURE_LOD_BIAS", GL_MAX_TEXTURE_LOD_BIAS},
                           {"MAX_TEXTURE_MAX_ANISOTROPY_EXT", GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT}};
const Limit kShaders[] = {{"MAX_COMBINED_TEXTURE_IMAGE_UNITS", GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS},
                          {"MAX_FRAGMENT_UNIFORM_COMPONENTS", GL_MAX_FRAGMENT_UNIFORM_COMPONENTS},
                          {"MAX_TEXTURE_IMAGE_UNITS", GL_MAX_TEXTURE_IMAGE_UNITS},
                          {"MAX_VERTEX_ATTRIBS", GL_MAX_VERTEX_ATTRIBS},
                          {"MAX_VERTEX_TEXTURE_IMAGE_UNITS", GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS},
                          {"MAX_VERTEX_UNIFORM_COMPONENTS", GL_MAX_VERTEX_UNIFORM_COMPONENTS}};

// Null for a missing name as well as for a name that nothing is registered under; callers treat
// both alike.
t_object *namedContext(t_rvx_gl_info *x) {
  return x->context_name ? static_cast<t_object *>(rvx_object_findregistered(x->context_name)) : nullptr;
}

t_zel_err answerOne(long *argc, t_atom **argv, t_atom value) {
  char allocated = 0;
  // atom_alloc supplies room for one atom when the caller brought none. Null pointers are reported
  // as an out-of-memory error too.
  if (!argc || !argv || atom_alloc(argc, argv, &allocated) != KERR_NONE) return KERR_OUTOFMEM;
  **argv = value;
  *argc = 1;
  return KERR_NONE;
}

// One getter serves all the support attributes: the attribute object is asked for its own name,
// and that name selects the field of the record.
t_zel_err supportGet(t_rvx_gl_info *x, t_object *attr, long *argc, t_atom **argv) {
  auto *name = static_cast<t_symbol *>(object_method(attr, vs_getname));
  t_atom a;
  atom_setlong(&a, rvx_gl_support_field_value(x->support, name));
  return answerOne(argc, argv, a);
}

// The GL string of the named context, read with it current.
t_symbol *stringOf(t_rvx_gl_info *x, t_symbol *which) {
  t_object *target = namedContext(x);
  // The GLU version reads as the empty symbol without any context switch, and so does every string
  // when the named context is not found.
  if (!target || which == vs_glu_version) return vs_empty;
  t_rvx_gl_context *previous = rvx_gl_get_context();
  object_method(target, vs_make_current);
  const char *text = nullptr;
  if (which == vs_vendor)
    text = rvx_gl_get_vendor();
  else if (which == vs_renderer)
    text = rvx_gl_get_renderer();
  else if (which == vs_version)
    text = rvx_gl_get_version();
  else if (which == vs_glsl_version)
    text = rvx_gl_get_glsl_version();
  // The text becomes a symbol while its context is still current, so the answer no longer depends
  // on a string held by the driver once the previous context is back.
  t_symbol *answer = gensym(text ? text : "");
  rvx_gl_set_context(previous);
  return answer;
}

t_zel_err stringGet(t_rvx_gl_info *x, t_object *attr, long *argc, t_atom **argv) {
  auto *name = static_cast<t_symbol *>(object_method(attr, vs_getname));
  t_atom a;
  atom_setsym(&a, stringOf(x, name));
  return answerOne(argc, argv, a);
}

void *infoNew(t_symbol *context) {
  auto *x = static_cast<t_rvx_gl_info *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  // The name is not checked here; a context that does not exist yet is found later, when an
  // attribute or setup asks for it.
  x->context_name = context;
  x->support = rvx_gl_support_new();
  x->previous = nullptr;
  x->unused = 0;
  if (!x->support) {
    object_free(x);
    return nullptr;
  }
  return x;
}

void infoFree(t_rvx_gl_info *x) { rvx_gl_support_free(x->support); }

// Fills the support record from the named context's extension list. It must be paired with
// disable, which gives back the context that was current before.
t_zel_err infoSetup(t_rvx_gl_info *x, t_symbol *, long, t_atom *) {
  t_object *target = namedContext(x);
  if (!target) return kVekEror;
  x->previous = rvx_gl_get_context();
  // From here on the named context stays current, even if one of the steps below returns an error.
  object_method(target, vs_make_current);
  char *extensions = rvx_gl_get_extensions();
  if (!extensions) return kVekEror;
  const t_zel_err err = rvx_gl_support_init(x->support, extensions);
  // The extension string is a fresh allocation owned by this function, so it is released whether
  // or not the record could be filled.
  sysmem_freeptr(extensions);
  return err;
}

t_zel_err infoDisable(t_rvx_gl_info *x, t_symbol *, long, t_atom *) {
  rvx_gl_set_context(x->previous);
  return KERR_NONE;
}

// Reads from whichever context is current, not from the named one. An enum outside kQueries, or
// one the driver refuses, leaves rv untouched and still returns no error. GL_MAX_TEXTURE_SIZE
// gives an array of one atom, GL_MAX_VIEWPORT_DIMS an array of two.
t_zel_err infoGlget(t_rvx_gl_info *, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  if (argc < 1 || !argv || !rv) return KERR_NONE;
  t_atom values[2];
  const long n = vek::glgetValues((long)atom_getlong(argv), values);
  if (n == 0) return KERR_NONE;
  t_atomarray *array = atomarray_new(n, values);
  if (array) atom_setobj(rv, array);
  return KERR_NONE;
}

void appendLimits(t_dictionary *into, const char *title, const Limit *limits, size_t count) {
  t_dictionary *d = dictionary_new();
  if (!d) return;
  for (size_t i = 0; i < count; ++i) {
    t_atom values[2];
    const long n = vek::glgetValues((long)limits[i].e, values);
    // A limit the driver does not know is left out, so a reader of the report must expect missing
    // keys.
    if (n == 0) continue;
    if (t_atomarray *array = atomarray_new(n, values))
      dictionary_appendatomarray(d, gensym(limits[i].name), reinterpret_cast<t_object *>(array));
  }
  // The section is handed to the parent dictionary, which is why it is not freed here.
  dictionary_appenddictionary(into, gensym(title), reinterpret_cast<t_object *>(d));
}

// Needs a current context. The names are fetched one by one with glGetStringi, as core profiles no
// longer offer the single GL_EXTENSIONS string.
t_dictionary *extensionsDictionary() {
  t_dictionary *d = dictionary_new();
  if (!d) return nullptr;
  // Starts at 0 so that a failed query gives an empty dictionary instead of a loop over an
  // undefined count.
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const char *name = reinterpret_cast<const char *>(glGetStringi(GL_EXTENSIONS, (GLuint)i));
    if (!name) continue;
    char copy[kExtensionNameBytes];
    // Cuts a name after 511 characters, leaving room for the terminating zero.
    std::snprintf(copy, sizeof copy, "%s", name);
    dictionary_appendstring(d, gensym(copy), "");
  }
  return d;
}

// Works from the platform's renderer record alone, so unlike the limits it needs no current
// context.
void appendProperties(t_dictionary *into, const gp::Renderer &r) {
  t_dictionary *d = dictionary_new();
  if (!d) return;
  // CGL's "OffScreen", "BackingStore", "Window", "Compliant" and
  // "SampleAlpha" have no GLX counterpart and read 0.
  const struct {
    const char *name;
    t_atom_long value;
  } props[] = {{"OffScreen", 0},
               {"RendererID", (t_atom_long)r.id},
               {"Accelerated", r.accelerated},
               {"BackingStore", 0},
               {"Window", 0},
               {"Compliant", 0},
               {"MaxAuxBuffers", r.maxAuxBuffers},
               {"MaxSampleBuffers", r.maxSampleBuffers},
               {"MaxSamples", r.maxSamples},
               {"SampleAlpha", 0},
               {"VideoMemoryMB", r.videoMemoryMB},
               {"TextureMemoryMB", r.textureMemoryMB}};
  for (const auto &p : props) dictionary_appendlong(d, gensym(p.name), p.value);
  dictionary_appenddictionary(into, gensym("Renderer Properties"), reinterpret_cast<t_object *>(d));
}

// Makes a small 16 by 16 context with no owner and no parent window, just to have something to
// query. The caller must destroy it.
t_rvx_gl_context *reportContext() {
  t_rvx_gl_pixelformat *format = rvx_gl_pixelformat_new();
  if (!format) return nullptr;
  format->slot[2] = 24;
  t_rvx_gl_context *ctx = rvx_gl_create_context(nullptr, RVX_GL_CONTEXT_ONSCREEN, format, 16, 16, 0);
  // The format is needed only while the context is created, so it is freed before the result is
  // looked at, on failure as well.
  rvx_gl_pixelformat_free(format);
  return ctx;
}

// One renderer's entry; false when GL_VENDOR had no value.
bool reportRenderer(t_object *info, t_dictionary *d, const gp::Renderer &r) {
  t_rvx_gl_context *ctx = reportContext();
  // A context that could not be made counts like an empty vendor, so it also leads to the retry in
  // rvx_gl_info_query_renderers_osx.
  if (!ctx) return false;
  t_rvx_gl_context *previous = rvx_gl_get_context();
  rvx_gl_set_context(ctx);
  const char *vendor = rvx_gl_get_vendor();
  const bool ok = vendor && *vendor;
  if (ok) {
    t_dictionary *entry = dictionary_new();
    const char *version = rvx_gl_get_version(), *glsl = rvx_gl_get_glsl_version();
    const char *renderer = rvx_gl_get_renderer();
    dictionary_appendsym(entry, gensym("Vendor Name"), gensym(vendor));
    dictionary_appendsym(entry, vs_Version, gensym(version ? version : ""));
    dictionary_appendsym(entry, gensym("GLSL Version"), gensym(glsl ? glsl : ""));
    appendProperties(entry, r);
    rvx_gl_info_append_opengl_limits(info, entry);
    dictionary_appenddictionary(d, gensym(renderer ? renderer : ""), reinterpret_cast<t_object *>(entry));
  }
  // The earlier context is current again before the temporary one is destroyed, so the thread is
  // not left on a destroyed context.
  rvx_gl_set_context(previous);
  rvx_gl_destroy_context(ctx);
  return ok;
}

// GL_VENDOR without a value: a drawn "rvx.world" box has woken the driver
// elsewhere; once per process, and only a line when the class is missing.
bool retryThroughWorld() {
  if (g_world_retry_used) return false;
  // Set before the box is made, so that a failed attempt uses up the single retry as well.
  g_world_retry_used = true;
  auto *box = static_cast<t_object *>(newinstance(vs_rvx_world_dotted, 0, nullptr));
  if (!box) {
    error("rvx_gl_info: the GL implementation gave no vendor, and rvx.world is not available to retry");
    return false;
  }
  object_method(box, vs_draw);
  freeobject(box);
  return true;
}

t_zel_err queryRenderers(t_rvx_gl_info *x, t_dictionary *d) { return rvx_gl_info_query_renderers_osx(&x->ob, d); }

}  // namespace

namespace vek {

// Needs a current context and room for two atoms at out. Returns the number of atoms written, 0
// when the enum is not listed or GL reports an error.
long glgetValues(long glenum, t_atom *out) {
  for (const Query &q : kQueries) {
    if ((long)q.e != glenum) continue;
    // Clears errors left by earlier calls; otherwise the check after the query would blame this
    // enum for them.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Two integers even for kOneInt, since glGetIntegerv writes as many values as the enum has.
    GLint ints[2] = {0, 0};
    GLfloat f = 0;
    if (q.kind == kOneFloat)
      glGetFloatv(q.e, &f);
    else
      glGetIntegerv(q.e, ints);
    if (glGetError() != GL_NO_ERROR) return 0;
    if (q.kind == kOneFloat) return atom_setfloat(out, f), 1;
    atom_setlong(&out[0], ints[0]);
    if (q.kind == kOneInt) return 1;
    atom_setlong(&out[1], ints[1]);
    return 2;
  }
  return 0;
}

}  // namespace vek

extern "C" {

// The values come from the current context; the object argument is not used. If the extension list
// cannot be made, the report merely lacks that section.
t_zel_err rvx_gl_info_append_opengl_limits(t_object *, t_dictionary *d) {
  if (!d) return kVekInvp;
  t_dictionary *limits = dictionary_new();
  if (!limits) return kVekOmem;
  appendLimits(limits, "Points and Lines", kPointsAndLines, sizeof kPointsAndLines / sizeof kPointsAndLines[0]);
  appendLimits(limits, "Textures", kTextures, sizeof kTextures / sizeof kTextures[0]);
  appendLimits(limits, "Shaders", kShaders, sizeof kShaders / sizeof kShaders[0]);
  if (t_dictionary *ext = extensionsDictionary())
    dictionary_appenddictionary(limits, vs_Extensions, reinterpret_cast<t_object *>(ext));
  dictionary_appenddictionary(d, gensym("OpenGL Limits"), reinterpret_cast<t_object *>(limits));
  return KERR_NONE;
}

t_zel_err rvx_gl_info_query_renderers_osx(t_object *info, t_dictionary *d) {
  if (!d) return kVekInvp;
  // Runs at most twice, because retryThroughWorld answers true once per process. If the first pass
  // meets an empty vendor and the retry succeeds, all renderers are reported again into the same
  // dictionary; a second empty vendor then returns "EROR". An empty renderer list counts as
  // success.
  for (;;) {
    bool emptyVendor = false;
    for (const gp::Renderer &r : gp::renderers(kMaxRenderers))
      if (!reportRenderer(info, d, r)) emptyVendor = true;
    if (!emptyVendor || !retryThroughWorld()) return emptyVendor ? kVekEror : kVekNone;
  }
}

t_zel_err rvx_gl_info_init(void) {
  vek::symbolsInit();
  // A repeated call stops here. g_class is assigned only after registration, so an init that
  // failed earlier can be tried again.
  if (g_class) return KERR_NONE;
  using vek::glMethod;
  void *c = rvx_class_new(vs_rvx_gl_info, glMethod(infoNew), glMethod(infoFree), sizeof(t_rvx_gl_info),
                          (long)RVX_METHOD_CANT, 0L);
  if (!c) return kVekEror;
  rvx_class_addmethod(c, glMethod(infoSetup), "setup", RVX_METHOD_PUBLIC, 0L);
  rvx_class_addmethod(c, glMethod(infoDisable), "disable", RVX_METHOD_PUBLIC, 0L);
  // The argument is a raw dictionary pointer, so this method is for calls from code and not for
  // messages typed in a patch.
  rvx_class_addmethod(c, glMethod(queryRenderers), "query_renderers", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(infoGlget), "glget", RVX_METHOD_GIMMEBACK, 0L);
  // The attributes all share this one field as their offset. They are read-only and have getters,
  // so their values never come from it.
  const long unused = offsetof(t_rvx_gl_info, unused);
  for (long i = 0; i < vek::supportFieldCount(); ++i)
    rvx_class_addattr(c, vek::offsetAttr(vek::supportFieldName(i), "long", RVX_ATTR_READONLY, glMethod(supportGet),
                                         unused));
  for (const char *name : {"vendor", "renderer", "version", "glu_version", "glsl_version"})
    rvx_class_addattr(c, vek::offsetAttr(name, "symbol", RVX_ATTR_READONLY, glMethod(stringGet), unused));
  rvx_class_register(c);
  g_class = c;
  return KERR_NONE;
}

}  // extern "C"
