// The volume object "rvx_gl_volume": a 3-D matrix shown as a stack of
// translucent slices through the unit cube. One instanced draw of six
// generated vertices a slice leaves their placing to the volume shader
// "rvx.gl.volume.rxs"; the cube's edges may be drawn as lines first.
#include <cstring>
#include <string>

#include "engine/core/gl_geometry_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/objects/shapes/surfaces_internal.h"
#include "engine/objects/shapes/surfaceclasses_testing.h"
#include "engine/objects/shapes/volumedraws_testing.h"
#include "engine/shading/shading_neighbours_internal.h"
#include "rvx/rvx_global.h"

// Draws a matrix as translucent slices and looks after the GL objects this takes. A matrix message
// builds a fresh named texture, while the draw message creates whatever vertex array, box geometry
// or shader is still null before using it. A null pointer therefore means "make it at the next
// draw", except for the texture, which waits for the next matrix. The cached uniform locations
// belong to the present shader and are forgotten together with it. Freeing wants the object's own
// context current; failing that, the vertex array and box names are dropped undeleted.
struct t_rvx_gl_volume {
  t_object ob;
  t_rvx_ob3d *ob3d;
  t_atom_long slices;
  t_rvx_gl_vao *vao;
  t_object *shader;
  t_atom_long bounds;
  t_rvx_gl_geometry *bbox;
  t_object *texture;
  float density, intensity, distance;
  GLint loc_instance_count, loc_volume_color, loc_intensity, loc_density;
};

namespace {

using vek::glMethod;

// Set as the last step of rvx_gl_volume_init, so a non-null value means the class is fully
// registered.
void *g_class = nullptr;
constexpr t_zel_err kInob = vekCode("INOB");
const char *const kShaderFile = "rvx.gl.volume.rxs";

// A location of -1 counts as not looked up yet, and draw then asks the program again. This must
// run whenever the shader goes, since a uniform location is valid for one linked program only.
void forgetLocations(t_rvx_gl_volume *x) {
  x->loc_instance_count = x->loc_volume_color = x->loc_intensity = x->loc_density = -1;
}

// The twelve edges of the cube from -0.5 to 0.5: the square at y = -0.5,
// the one at y = 0.5, then the four vertical edges.
void cubeEdges(float out[24 * 3]) {
  // Corners in ring order, so that consecutive entries share an edge of the square.
  const float s[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
  long k = 0;
  // Appends one point; k counts points, not floats, and ends at 24 to fill the 72 floats of out
  // exactly.
  auto put = [&](float px, float py, float pz) {
    out[3 * k] = px;
    out[3 * k + 1] = py;
    out[3 * k + 2] = pz;
    ++k;
  };
  for (float y : {-0.5f, 0.5f})
    for (int e = 0; e < 4; ++e) {
      // Each edge is written as its own pair of points. The modulo closes the ring: for e = 3 the
      // edge runs from (-0.5, 0.5) back to s[0] at (-0.5, -0.5). Two squares of four edges give 16
      // points.
      put(s[e][0], y, s[e][1]);
      put(s[(e + 1) % 4][0], y, s[(e + 1) % 4][1]);
    }
  const float v[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}};
  // Four corners with two points each add the last 8 of the 24 points.
  for (const auto &e : v) {
    put(e[0], -0.5f, e[1]);
    put(e[0], 0.5f, e[1]);
  }
}

// Builds the edge geometry once and keeps it in x->bbox. On failure bbox stays null, so the next
// draw tries again.
t_zel_err setupBoundingBox(t_rvx_gl_volume *x) {
  x->bbox = static_cast<t_rvx_gl_geometry *>(rvx_object_new(vek::surfaces::geometryClass()));
  if (!x->bbox) {
    rvx_object_error(x, "Unable to instantiate rvx.gl.geometry for bounding box.");
    return kInob;
  }
  static const int32_t tags[] = {2, 22, 0};
  float edges[24 * 3];
  cubeEdges(edges);
  t_rvx_gl_buffer_data record{};
  rvx_gl_buffer_data_create_tagged(&record, tags, (int64_t)sizeof edges, edges);
  t_rvx_gl_buffer_data *records[1] = {&record};
  object_method(x->bbox, vs_setdata, (void *)1, records);
  rvx_gl_buffer_data_destroy_tagged(&record);
  // Must equal the number of points cubeEdges writes: 12 edges of two points each.
  object_attr_setlong(x->bbox, vs_count, 24);
  object_attr_setlong(x->bbox, vs_primitive, 1);
  return kVekNone;
}

// Returns null if the shader object cannot be made. A null context is replaced by the empty
// symbol.
t_object *newShader(t_symbol *context) {
  auto *s = static_cast<t_object *>(rvx_object_new(vs_rvx_gl_shader, context ? context : vs_empty));
  if (s) object_attr_setsym(s, vs_file, gensym(kShaderFile));
  return s;
}

// Every pointer freed here is also nulled, which is what lets draw rebuild the objects afterwards
// and makes a second call harmless. The vertex array and the box go only when withContext is true.
void freeGl(t_rvx_gl_volume *x, bool withContext) {
  if (withContext) {
    if (x->vao) rvx_gl_vao_free(x->vao);
    x->vao = nullptr;
    if (x->bbox) rvx_gl_geometry_free(x->bbox);
    x->bbox = nullptr;
  }
  if (x->shader) object_free(x->shader);
  x->shader = nullptr;
  if (x->texture) object_free(x->texture);
  x->texture = nullptr;
  forgetLocations(x);
}

// ---- attributes

t_zel_err slicesSet(t_rvx_gl_volume *x, t_object *, long count, t_atom *atoms) {
  if (!x) return kVekInvp;
  // An empty message leaves the value alone and still counts as success.
  if (count < 1 || !atoms) return kVekNone;
  const t_atom_long v = atom_getlong(atoms);
  // Clamps to 0..750: 900 is stored as 750 and -3 as 0. With 0 the instanced draw has no instances
  // and shows no slices.
  if (v != x->slices) x->slices = v < 0 ? 0 : v > 750 ? 750 : v;
  return kVekNone;
}

// Shared setter of density and intensity. The attribute's name picks the field, so whatever is not
// named density writes intensity.
t_zel_err unitSet(t_rvx_gl_volume *x, t_object *attr, long count, t_atom *atoms) {
  if (!x) return kVekInvp;
  if (count < 1 || !atoms || !attr) return kVekNone;
  float *field = reinterpret_cast<t_attribute *>(attr)->name == vs_density ? &x->density : &x->intensity;
  const float v = (float)atom_getfloat(atoms);
  // Clamps to 0..1, so 1.5 is stored as 1 and -0.2 as 0.
  if (v != *field) *field = v < 0 ? 0.0f : v > 1 ? 1.0f : v;
  return kVekNone;
}

t_zel_err boundsSet(t_rvx_gl_volume *x, t_object *, long count, t_atom *atoms) {
  if (!x) return kVekInvp;
  // Stored unclamped, since draw only tests it for being non-zero.
  if (count > 0 && atoms) x->bounds = atom_getlong(atoms);
  return kVekNone;
}

// ---- messages

void *mMatrix(t_rvx_gl_volume *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !argv || atom_gettype(argv) != atomtype_sym) return nullptr;
  // Lives until the method returns, so the old texture's release and the new upload both happen
  // within its scope.
  vek::surfaces::UploadContext context(&x->ob);
  // Each matrix gets a new texture object. The old one goes first, so if creation fails the
  // pointer is null and the volume is drawn without a texture.
  if (x->texture) object_free(x->texture);
  x->texture = static_cast<t_object *>(rvx_object_new(vs_rvx_gl_texture));
  if (!x->texture) return nullptr;
  // Named, so that the draw finds it among registered objects.
  object_attr_setsym(x->texture, vs_name, rvx_symbol_unique());
  // Only the first atom, the matrix name checked above, is passed on.
  rvx_gl_texture_rvx_matrix(x->texture, vs_rvx_matrix, 1, argv);
  return nullptr;
}

void *mDestChanged(t_rvx_gl_volume *) { return nullptr; }
void *mDestClosing(t_rvx_gl_volume *x) {
  // Drops everything tied to the destination. The next draw makes the vertex array, box and shader
  // anew, but the texture returns only with another matrix message.
  freeGl(x, true);
  return nullptr;
}
void *mRegister(t_rvx_gl_volume *x, t_symbol *name) { return rvx_object_register(x, name); }

t_zel_err draw(t_rvx_gl_volume *x) {
  // The volume itself, wrapped as the argument that shader bind and unbind receive.
  t_atom self;
  atom_setobj(&self, x);
  if (!x->vao) {
    x->vao = rvx_gl_vao_new();
    if (x->vao) rvx_gl_vao_create(x->vao);
  }
  // Usually made in the constructor; this retries after a failure there or after the destination
  // closed.
  if (!x->bbox && setupBoundingBox(x) != kVekNone) return kInob;
  if (!x->shader) {
    // With no destination name there is no context to make the shader for, so the draw ends
    // quietly without an error.
    t_symbol *drawto = object_attr_getsym(x, vs_drawto);
    if (!drawto || !drawto->s_name[0]) return kVekNone;
    x->shader = newShader(drawto);
  }
  t_rvx_gl_state *state = rvx_ob3d_state_get(&x->ob);
  // Checked before any state is entered, so this early return has nothing to undo.
  if (!x->vao || !state) return kVekNone;
  rvx_gl_state_setparams(state);
  rvx_gl_state_enter(state);
  t_symbol *texname = x->texture ? object_attr_getsym(x->texture, vs_name) : nullptr;
  // The box is drawn before the slices and with no active shader, so the volume shader's slice
  // placing cannot affect its lines.
  if (x->bounds && x->bbox) {
    rvx_gl_state_enter(state);
    rvx_gl_state_clear_active_shader(state);
    rvx_gl_geometry_draw(x->bbox, state);
    rvx_gl_state_end();
  }
  rvx_gl_vao_bind(x->vao);
  rvx_gl_state_enter(state);
  // A missing shader is treated like a failed bind: the slices are skipped but the unbinding below
  // still runs.
  const t_zel_err bound = x->shader ? rvx_gl_shader_bind(x->shader, vs_bind, 1, &self) : kVekEror;
  const GLuint program = x->shader ? rvx_gl_shader_get_glprogram(x->shader) : 0;
  if (program) {
    // Looked up once per shader and then kept. A uniform the program lacks stays at -1 and is
    // asked for again at each draw; glUniform calls ignore -1.
    if (x->loc_instance_count < 0) x->loc_instance_count = glGetUniformLocation(program, "instanceCount");
    if (x->loc_volume_color < 0) x->loc_volume_color = glGetUniformLocation(program, "volumeColor");
    if (x->loc_intensity < 0) x->loc_intensity = glGetUniformLocation(program, "intensity");
    if (x->loc_density < 0) x->loc_density = glGetUniformLocation(program, "density");
  }
  if (bound == kVekNone) {
    // The texture is fetched through its registered name, and tex stays null if there is none. The
    // slices are drawn in either case.
    auto *tex = texname && texname->s_name[0] ? static_cast<t_object *>(rvx_object_findregistered(texname)) : nullptr;
    if (tex) object_method(tex, vs_bind, (void *)0);
    float rgb[3];
    vek::surfaces::colourOf(&x->ob, rgb);
    glUniform3fv(x->loc_volume_color, 1, rgb);
    // The shader gets the same count as the instanced call below, as a float, and the two must
    // agree for the slices to be placed evenly over the stack.
    glUniform1f(x->loc_instance_count, (float)x->slices);
    glUniform1f(x->loc_intensity, x->intensity);
    glUniform1f(x->loc_density, x->density);
    // Clipping against the shader's six clip distances is switched on for the slices alone and off
    // again right after, or later draws would be clipped too.
    for (int i = 0; i < 6; ++i) glEnable(GL_CLIP_DISTANCE0 + (GLenum)i);
    // Has to come after the uniforms and clip distances are set and before they are undone,
    // because record reads them back from GL.
    if (vek::surfaces::VolumeDraw *log = vek::surfaces::volumeDraws()) log->record(program, (long)x->slices);
    // Six vertices make two triangles, one quad per instance: 100 slices mean 600 vertices.
    vek::geometry::drawArraysInstanced(GL_TRIANGLES, 0, 6, (GLsizei)x->slices);
    for (int i = 0; i < 6; ++i) glDisable(GL_CLIP_DISTANCE0 + (GLenum)i);
    if (tex) object_method(tex, vs_unbind, (void *)0);
  }
  rvx_gl_vao_unbind(x->vao);
  if (x->shader) rvx_gl_shader_unbind(x->shader, vs_unbind, 1, &self);
  rvx_gl_state_leave(state);
  return kVekNone;
}

void *mDraw(t_rvx_gl_volume *x) { return (void *)(t_ptr_int)draw(x); }

// ---- class

void *rvx_gl_volume_new(t_symbol *context) {
  auto *x = static_cast<t_rvx_gl_volume *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  // Nulled before rvx_ob3d_new, because its failure path frees the object and rvx_gl_volume_free
  // tests these pointers.
  x->vao = nullptr;
  x->shader = nullptr;
  x->bbox = nullptr;
  x->texture = nullptr;
  if (!rvx_ob3d_new(&x->ob, context ? context : vs_empty)) {
    object_free(x);
    return nullptr;
  }
  x->density = x->intensity = 0.5f;
  x->slices = 100;
  x->distance = 0;
  x->bounds = 1;
  forgetLocations(x);
  // The result is ignored on purpose of nothing being lost: a null bbox is tried again in draw.
  setupBoundingBox(x);
  x->shader = newShader(context);
  // The slices are translucent and need blending to show those behind them.
  object_attr_setlong(x, vs_blend_enable, 1);
  object_attr_setlong(x, vs_layer, 999);
  return x;
}

void rvx_gl_volume_free(t_rvx_gl_volume *x) {
  // Remembered so that freeing one volume does not leave the caller in another context.
  t_rvx_gl_context *previous = rvx_gl_get_context();
  const bool current = x->ob3d && rvx_ob3d_set_context(&x->ob) == kVekNone;
  if (!current) {
    // Vertex arrays are not shared between contexts: without our own one
    // current, their names are left to the context's end, not deleted in
    // whichever context happens to be current.
    if (x->bbox) rvx_gl_geometry_forget_names(x->bbox);
    // Name 0 is ignored by GL deletes, so freeGl releases the memory without touching another
    // context's vertex arrays.
    if (x->vao) x->vao->names[0] = x->vao->names[1] = 0;
  }
  freeGl(x, true);
  if (current) rvx_gl_set_context(previous);
  if (x->ob3d) rvx_ob3d_free(&x->ob);
}

// Puts the text in double quotes before it is parsed, so Slices is handed over as "Slices".
void label(t_class *c, const char *name, const char *text) {
  class_attr_addattr_parse(c, name, "label", vs_symbol, 0, (std::string("\"") + text + "\"").c_str());
}
void parse(t_class *c, const char *name, const char *what, const char *type, const char *text) {
  class_attr_addattr_parse(c, name, what, gensym(type), 0, text);
}

void addAttributes(t_class *c) {
  using X = t_rvx_gl_volume;
  class_addattr(c,
                attr_offset_new("slices", vs_long, RVX_ATTR_FLAGS, nullptr, glMethod(slicesSet), offsetof(X, slices)));
  parse(c, "slices", "basic", "long", "1");
  // These limits repeat the clamp in slicesSet, which is what enforces them; change both together.
  parse(c, "slices", "min", "long", "0");
  parse(c, "slices", "max", "long", "750");
  label(c, "slices", "Slices");
  class_addattr(
      c, attr_offset_new("density", vs_float32, RVX_ATTR_FLAGS, nullptr, glMethod(unitSet), offsetof(X, density)));
  parse(c, "density", "basic", "long", "1");
  parse(c, "density", "min", "float32", "0.0");
  parse(c, "density", "max", "float32", "1.0");
  label(c, "density", "Density");
  class_addattr(
      c, attr_offset_new("intensity", vs_float32, RVX_ATTR_FLAGS, nullptr, glMethod(unitSet), offsetof(X, intensity)));
  parse(c, "intensity", "min", "float32", "0.0");
  parse(c, "intensity", "max", "float32", "1.0");
  label(c, "intensity", "Intensity");
  class_addattr(c,
                attr_offset_new("bounds", vs_long, RVX_ATTR_FLAGS, nullptr, glMethod(boundsSet), offsetof(X, bounds)));
  parse(c, "bounds", "style", "symbol", "onoff");
  parse(c, "bounds", "basic", "long", "1");
  label(c, "bounds", "Bounds");
  class_addattr(c, attr_offset_new("distance", vs_float32, RVX_ATTR_FLAGS, nullptr, nullptr, offsetof(X, distance)));
  parse(c, "distance", "obsolete", "long", "1");
  parse(c, "distance", "invisible", "long", "1");
}

}  // namespace

namespace vek::surfaces {

// Returns a reference, so assigning to the result changes the class setupBoundingBox instantiates
// from then on. The default is taken at the first call, after symbolsInit has run in the class
// init.
t_symbol *&geometryClass() {
  // A slot of its own, which a test may point elsewhere.
  static t_symbol *name = vs_rvx_gl_geometry;
  return name;
}

// Gives white unless the color attribute yields at least three values; a fourth value, if present,
// is ignored.
void colourOf(t_object *x, float rgb[3]) {
  rgb[0] = rgb[1] = rgb[2] = 1;
  long n = 0;
  t_atom *a = nullptr;
  if (x && object_attr_getvalueof(x, vs_color, &n, &a) == KERR_NONE && a && n >= 3)
    for (int i = 0; i < 3; ++i) rgb[i] = (float)atom_getfloat(a + i);
  // The attribute call allocated the atoms because it was given a null pointer, so they are
  // released here even when there were too few.
  if (a) sysmem_freeptr(a);
}

// Null by default, which switches recording off. The log belongs to whoever sets the pointer.
VolumeDraw *&volumeDraws() {
  static VolumeDraw *log = nullptr;
  return log;
}

void VolumeDraw::record(unsigned program, long slices) {
  // Zeroed, so a uniform that is not found reads as 0 with its found flag false.
  Call c{};
  c.instances = slices;
  for (int i = 0; i < 6; ++i) c.clip[i] = glIsEnabled(GL_CLIP_DISTANCE0 + (GLenum)i) == GL_TRUE;
  const char *names[4] = {"instanceCount", "volumeColor", "intensity", "density"};
  float *into[4] = {&c.instance_count, c.volume_color, &c.intensity, &c.density};
  for (int k = 0; k < 4; ++k) {
    const GLint at = program ? glGetUniformLocation(program, names[k]) : -1;
    c.found[k] = at >= 0;
    // GL writes as many floats as the uniform has components, hence the three-element array for
    // volumeColor.
    if (at >= 0) glGetUniformfv(program, at, into[k]);
  }
  GLint texture = 0;
  // The binding query answers for the active unit, so unit 0 is selected first.
  glActiveTexture(GL_TEXTURE0);
  glGetIntegerv(GL_TEXTURE_BINDING_3D, &texture);
  c.volume_texture = (unsigned)texture;
  calls.push_back(c);
}

}  // namespace vek::surfaces

extern "C" {

t_zel_err rvx_gl_volume_init(void) {
  vek::symbolsInit();
  // Repeated calls succeed without registering the class twice.
  if (g_class) return kVekNone;
  // The constructor instantiates the geometry class, so that must be registered first.
  if (rvx_gl_geometry_init() != kVekNone) return kVekEror;
  void *c = rvx_class_new(vs_rvx_gl_volume, glMethod(rvx_gl_volume_new), glMethod(rvx_gl_volume_free),
                          sizeof(t_rvx_gl_volume), (long)atomtype_defsym, 0L);
  if (!c) return kVekEror;
  if (!rvx_ob3d_setup(c, offsetof(t_rvx_gl_volume, ob3d), 591642)) return kVekEror;
  rvx_class_addmethod(c, glMethod(mDraw), "ob3d_draw", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDestChanged), "dest_changed", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mDestClosing), "dest_closing", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(mMatrix), "rvx_matrix", RVX_METHOD_GIMME, 0L);
  rvx_class_addmethod(c, glMethod(mRegister), "register", (long)atomtype_sym, 0L);
  addAttributes(static_cast<t_class *>(c));
  rvx_class_register(c);
  // Assigned only after every step succeeded; after a failure it is still null and a later call
  // starts over.
  g_class = c;
  return kVekNone;
}

}  // extern "C"
