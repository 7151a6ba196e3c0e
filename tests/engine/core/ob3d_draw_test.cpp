// The draw sequence of 3D objects seen in frames of a render object on a
// 64 x 48 off-screen context: a test class draws a quad through its base.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/gl_geometry_internal.h"
#include "zel/jpatcher_script.h"
#include "tests/engine/core/gl_geometry_testing.h"
#include "tests/engine/core/ob3d_testing.h"

namespace {

using vek::test::rec;
using vek::test::setText;
using vek::test::valueOf;

// The 3D object under test. quadDraw copies parts of the render state into the fields below while
// the draw is running, because a test only gets to look after the frame, when the state has moved
// on. Read them only after a draw.
struct Quad {
  t_object ob;
  t_rvx_ob3d *ob3d;
  t_rvx_gl_geometry *geometry;
  long draws;
  // Drawn instead of the quad when set (a geometry of the test's own).
  t_object *other;
  // What the state held while the class drew.
  t_object *texture0;
  t_atom_long shade_model;
  float color[4];
  float fog_start, fog_end, fog_density;
  // The flags word as seen while drawing, or -1 when no class record could be reached.
  long class_flags;
};

// Makes a GL error while drawing when set.
bool g_quad_glerror = false;

// Set by the first SetUp and kept for the whole process, since classes are registered once. It
// also guards the registration of the fake geometry and camera classes.
void *g_quad_class = nullptr;

// A quad of half size h at depth z, facing +z.
void fillQuad(t_rvx_gl_geometry *g, float h, float z) {
  // Two triangles that share the diagonal, counter-clockwise when seen from +z. With h = 0.5 the
  // first runs (-0.5, -0.5), (0.5, -0.5), (0.5, 0.5). The winding matters: the culling tests rely
  // on this side being the front.
  float p[18] = {-h, -h, z, h, -h, z, h, h, z, -h, -h, z, h, h, z, -h, h, z};
  float n[18];
  for (int i = 0; i < 6; ++i) {
    n[i * 3] = 0;
    n[i * 3 + 1] = 0;
    n[i * 3 + 2] = 1;
  }
  // Six vertices: p and n hold three floats for each, so both arrays need 18 entries.
  rvx_gl_geometry_build_from_data(g, 6, p, nullptr, n);
}

// Builds the geometry before the object joins its context, and turns a missing context into the
// empty symbol so that rvx_ob3d_new gets a symbol in either case. The half size of 0.5 is what the
// tests' scales build on: a scale of 2 gives the square from -1 to 1.
void *quadNew(t_symbol *context) {
  auto *x = static_cast<Quad *>(rvx_object_alloc(g_quad_class));
  x->ob3d = nullptr;
  x->draws = 0;
  x->other = nullptr;
  x->texture0 = nullptr;
  x->geometry = rvx_gl_geometry_new();
  fillQuad(x->geometry, 0.5f, 0);
  rvx_ob3d_new(&x->ob, context ? context : gensym(""));
  return x;
}
// Leaves the 3D base first and frees the geometry afterwards. "other" is left alone on purpose: it
// belongs to the test, and TearDown may already have freed it.
void quadFree(Quad *x) {
  rvx_ob3d_free(&x->ob);
  if (x->geometry) rvx_gl_geometry_free(x->geometry);
}
// The class's "ob3d_draw" handler: counts, takes the snapshot of the state, then draws. The count
// goes up before anything can fail, so "draws" says that the handler was reached, not that pixels
// appeared.
void *quadDraw(Quad *x) {
  ++x->draws;
  // Without a state the snapshot fields keep what the previous draw left in them.
  if (t_rvx_gl_state *s = rvx_ob3d_state_get(&x->ob)) {
    x->texture0 = s->textures[0];
    x->shade_model = s->shade_model;
    for (int i = 0; i < 4; ++i) x->color[i] = s->params.color[i];
    x->fog_start = s->params.fog.start;
    x->fog_end = s->params.fog.end;
    x->fog_density = s->params.fog.density;
  }
  x->class_flags = x->ob3d && x->ob3d->class_record ? (long)x->ob3d->class_record->flags : -1;
  const t_zel_err err = rvx_ob3d_draw_geometry(x->ob3d, x->other ? x->other : &x->geometry->ob);
  // After the geometry, which reports its own.
  if (g_quad_glerror) glEnable(0x1234);
  // The error code travels back in the pointer-sized return value of an object method.
  return (void *)(t_ptr_int)err;
}

// A geometry of the test's own: "dirty", "get_bounds" over a box it is
// given, and "draw" counted.
struct FakeGeometry {
  t_object ob;
  // Starts at 1 and is exposed as an attribute, so whoever asks sees a geometry that has changed.
  t_atom_long dirty;
  float box[6];
  long draws;
  t_symbol *name;
  // Borrowed: the test that sets it also frees it through owned_. Null means there is no matrix to
  // give.
  t_object *matrix;
};
void *g_fake_class = nullptr;
void *fakeNew() {
  auto *x = static_cast<FakeGeometry *>(rvx_object_alloc(g_fake_class));
  x->dirty = 1;
  // The minimum corner -3 -3 -3, then the maximum 3 3 3. This is larger than the -1 to 1 a quad
  // reports before any calculation, so recomputed bounds can be told from the old ones.
  for (int i = 0; i < 6; ++i) x->box[i] = i < 3 ? -3.f : 3.f;
  x->draws = 0;
  x->name = gensym("ob3ddraw_geometry_matrix");
  x->matrix = nullptr;
  return x;
}
// It stands for its own matrix wrapper: "tomatrix" answers itself, with
// "name", and "getmatrix" the matrix it was given.
void *fakeTomatrix(FakeGeometry *x) { return x; }
void *fakeGetmatrix(FakeGeometry *x) { return x->matrix; }
// Comes out as the last atom of the message that the matrix output test expects at the outlet.
void *fakePrimitive(FakeGeometry *) { return gensym("tri_grid"); }
// The caller's buffer must have room for six floats, minimum corner first.
void *fakeBounds(FakeGeometry *x, float *bounds) {
  for (int i = 0; i < 6; ++i) bounds[i] = x->box[i];
  return nullptr;
}
// Puts nothing on the screen, so tests using this geometry go by the count and not by pixels.
void *fakeDraw(FakeGeometry *x, void *) {
  ++x->draws;
  return nullptr;
}

// A camera of the test's own: it sets an identity view, counts its calls
// and answers the projections with fixed points.
struct Camera {
  t_object ob;
  t_rvx_ob3d *ob3d;
  long projections;
};
void *g_camera_class = nullptr;
// Made like a quad, in the scene named by its context. Entering the scene graph's camera list is
// left to the test.
void *cameraNew(t_symbol *context) {
  auto *x = static_cast<Camera *>(rvx_object_alloc(g_camera_class));
  x->ob3d = nullptr;
  x->projections = 0;
  rvx_ob3d_new(&x->ob, context ? context : gensym(""));
  return x;
}
void cameraFree(Camera *x) { rvx_ob3d_free(&x->ob); }
// Loads the identity here as cameraModelview does, so nothing is moved or put in perspective. The
// matrix mode must be chosen before the load, which acts on the current mode's matrix.
void *cameraProjection(Camera *x, t_rvx_gl_state *s) {
  ++x->projections;
  rvx_gl_state_matrix_mode(s, RVX_GL_PROJECTION);
  rvx_gl_state_load_identity(s);
  return nullptr;
}
void *cameraModelview(Camera *, t_rvx_gl_state *s) {
  rvx_gl_state_matrix_mode(s, RVX_GL_MODELVIEW);
  rvx_gl_state_load_identity(s);
  return nullptr;
}
// Ignores the point it is given. The fixed 1, 2, 3 lets a test recognise that the answer came from
// this camera.
void *cameraWorldToScreen(Camera *, const float *, float *out) {
  out[0] = 1;
  out[1] = 2;
  out[2] = 3;
  return nullptr;
}
void *cameraDraw(Camera *) { return nullptr; }

// What reaches an outlet or a message-taking stand-in: "selector atoms".
struct Receiver {
  t_object ob;
  std::vector<std::string> *heard;
};
t_class *g_receiver_class = nullptr;
// The list is made with new because object_alloc runs no C++ constructors; receiverFree deletes it
// again.
void *receiverNew() {
  auto *x = static_cast<Receiver *>(object_alloc(g_receiver_class));
  x->heard = new std::vector<std::string>();
  return x;
}
void receiverFree(Receiver *x) { delete x->heard; }
// Writes a message as one line of text: the selector "position" with the atoms 1, 2 and 3 becomes
// "position 1 2 3".
void receiverAnything(Receiver *x, t_symbol *s, long count, t_atom *atoms) {
  std::string text = s->s_name;
  for (long i = 0; i < count; ++i) {
    char b[64];
    // Symbols are copied as they are, up to 62 characters after the space; other atoms go through
    // atom_getfloat and %g, so an integer 30 and a float 30.0 both read "30".
    if (atom_gettype(atoms + i) == atomtype_sym)
      std::snprintf(b, sizeof b, " %s", atom_getsym(atoms + i)->s_name);
    else
      std::snprintf(b, sizeof b, " %g", atom_getfloat(atoms + i));
    text += b;
  }
  x->heard->push_back(text);
}
// Registers the class on first use, then makes an instance. The caller frees it with freeobject,
// after detaching it from whatever sends to it.
Receiver *newReceiver() {
  if (!g_receiver_class) {
    g_receiver_class = class_new("ob3dtest_receiver", vek::glMethod(receiverNew), vek::glMethod(receiverFree),
                                 sizeof(Receiver), nullptr, 0);
    class_addmethod(g_receiver_class, vek::glMethod(receiverAnything), "anything", atomtype_gimme, 0);
    class_register(gensym("nobox"), g_receiver_class);
  }
  return static_cast<Receiver *>(object_new(gensym("nobox"), gensym("ob3dtest_receiver")));
}

// A default light of the test's own: its attributes only.
struct Light {
  t_object ob;
  t_symbol *type;
  float position[3], direction[3], diffuse[4];
  t_symbol *anim;
};
void *g_light_class = nullptr;
// Starts as a "point" light with zeros throughout, so a "directional" type or a non-zero vector
// read back later must have come from the render object.
void *lightNew() {
  auto *x = static_cast<Light *>(rvx_object_alloc(g_light_class));
  x->type = gensym("point");
  for (int i = 0; i < 3; ++i) x->position[i] = x->direction[i] = 0;
  for (float &d : x->diffuse) d = 0;
  x->anim = gensym("");
  return x;
}
// Registers the class on first use. The attributes are its whole interface: the render object's
// light settings arrive here under the names type, position, direction and diffuse.
Light *newLight() {
  if (!g_light_class) {
    void *c = rvx_class_new(gensym("ob3dtest_light"), vek::glMethod(lightNew), nullptr, sizeof(Light), 0L);
    rvx_class_addattr(c, vek::offsetAttr("type", "symbol", RVX_ATTR_FLAGS, nullptr, offsetof(Light, type)));
    rvx_class_addattr(c, vek::offsetAttr("anim", "symbol", RVX_ATTR_FLAGS, nullptr, offsetof(Light, anim)));
    rvx_class_addattr(c, vek::arrayAttr("position", "float32", 3, offsetof(Light, position)));
    rvx_class_addattr(c, vek::arrayAttr("direction", "float32", 3, offsetof(Light, direction)));
    rvx_class_addattr(c, vek::arrayAttr("diffuse", "float32", 4, offsetof(Light, diffuse)));
    rvx_class_register(c);
    g_light_class = c;
  }
  return static_cast<Light *>(rvx_object_new(gensym("ob3dtest_light")));
}

// The passes' GL switches, recorded.
std::vector<std::string> g_calls;
// The recorders stand in for the GL calls and do not pass them on. Switching on GL_DEPTH_TEST, for
// one, is noted as "enable 2929".
void recEnable(GLenum cap, bool on) { g_calls.push_back((on ? "enable " : "disable ") + std::to_string(cap)); }
void recBlend(GLenum s, GLenum d) { g_calls.push_back("blend " + std::to_string(s) + " " + std::to_string(d)); }
void recDepthMask(bool on) { g_calls.push_back(std::string("depthmask ") + (on ? "1" : "0")); }
// %g gives "pointsize 0.001", where std::to_string would give "pointsize 0.001000" and miss the
// expected text.
void recPointSize(float size) {
  char b[64];
  std::snprintf(b, sizeof b, "pointsize %g", size);
  g_calls.push_back(b);
}
void recClear(GLbitfield bits) { g_calls.push_back("clear " + std::to_string(bits)); }
// Hints are swallowed without a note, so comparisons of g_calls need not account for them.
void recHint(GLenum, GLenum) {}

// True when an entry equals c in full, wherever it stands in the record and however often. Tests
// that care about order or number compare g_calls itself.
bool called(const std::string &c) {
  for (const auto &s : g_calls)
    if (s == c) return true;
  return false;
}

// Gives a test a render object drawing into a 64 x 48 matrix, both under a name made from the
// test's own. Quads made by quad() join that scene by the same name; frame() runs a frame and at()
// reads the result.
class Ob3dDraw : public testing::Test {
 protected:
  void SetUp() override {
    vek::test::startGl();
    ASSERT_EQ(rvx_gl_geometry_init(), KERR_NONE);
    // One check covers three classes, quad, fake geometry and camera, so a class added here is
    // registered with them on the first run only.
    if (!g_quad_class) {
      void *c = rvx_class_new(gensym("ob3dtest_quad"), vek::glMethod(quadNew), vek::glMethod(quadFree), sizeof(Quad),
                              (long)atomtype_defsym, 0L);
      // Tells the base where in a Quad its record pointer sits. It has to come before the class is
      // registered, as do the methods and attributes.
      rvx_ob3d_setup(c, offsetof(Quad, ob3d), 0);
      rvx_class_addmethod(c, vek::glMethod(quadDraw), "ob3d_draw", RVX_METHOD_CANT, 0L);
      rvx_class_register(c);
      g_quad_class = c;
      void *f = rvx_class_new(gensym("ob3dtest_geometry"), vek::glMethod(fakeNew), nullptr, sizeof(FakeGeometry), 0L);
      rvx_class_addmethod(f, vek::glMethod(fakeBounds), "get_bounds", RVX_METHOD_CANT, 0L);
      rvx_class_addmethod(f, vek::glMethod(fakeDraw), "draw", RVX_METHOD_CANT, 0L);
      rvx_class_addattr(f, vek::offsetAttr("dirty", "long", RVX_ATTR_FLAGS, nullptr, offsetof(FakeGeometry, dirty)));
      rvx_class_addattr(f, vek::offsetAttr("name", "symbol", RVX_ATTR_FLAGS, nullptr, offsetof(FakeGeometry, name)));
      rvx_class_addmethod(f, vek::glMethod(fakeTomatrix), "tomatrix", RVX_METHOD_CANT, 0L);
      rvx_class_addmethod(f, vek::glMethod(fakeGetmatrix), "getmatrix", RVX_METHOD_CANT, 0L);
      rvx_class_addmethod(f, vek::glMethod(fakePrimitive), "get_primitive_sym", RVX_METHOD_CANT, 0L);
      rvx_class_register(f);
      g_fake_class = f;
      // A recording camera of a name of its own: the engine has its camera class.
      void *k = rvx_class_new(gensym("ob3dtest_camera"), vek::glMethod(cameraNew), vek::glMethod(cameraFree),
                              sizeof(Camera), (long)atomtype_defsym, 0L);
      rvx_ob3d_setup(k, offsetof(Camera, ob3d), 0);
      rvx_ob3d_attr_propagate_init(k, vek::glMethod(rvx_gl_propagate_restore_setattr_ob3d),
                                   vek::glMethod(rvx_gl_propagate_restore_setattr_array_ob3d));
      rvx_class_addmethod(k, vek::glMethod(cameraProjection), "set_projection", RVX_METHOD_CANT, 0L);
      rvx_class_addmethod(k, vek::glMethod(cameraModelview), "set_modelview", RVX_METHOD_CANT, 0L);
      rvx_class_addmethod(k, vek::glMethod(cameraWorldToScreen), "world_to_screen", RVX_METHOD_CANT, 0L);
      rvx_class_addmethod(k, vek::glMethod(cameraDraw), "ob3d_draw", RVX_METHOD_CANT, 0L);
      rvx_class_register(k);
      g_camera_class = k;
    }
    // A global that outlives a test, so it is reset here as well as in TearDown; left on, it would
    // put GL errors into unrelated draws.
    g_quad_glerror = false;
    // For example "ob3ddraw_ViewAlignIgnoresRotate". Matrix, render object and 3D objects find one
    // another by this name, and a name per test keeps scenes from mixing.
    name_ = std::string("ob3ddraw_") + testing::UnitTest::GetInstance()->current_test_info()->name();
    frame_ = vek::test::newMatrix(name_.c_str(), 64, 48);
    render_ = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym(name_.c_str())));
    ASSERT_NE(render_, nullptr);
    ASSERT_EQ(vek::test::call(render_, "setup"), KERR_NONE);
    // Taken before a test can install recorders, since glCalls() hands out a reference to a table
    // shared by the tests.
    saved_ = vek::ob3d::glCalls();
  }
  // Puts the GL calls back before freeing objects, then clears the shared globals. Scene objects
  // go before the render object, and that goes before its matrix.
  void TearDown() override {
    g_quad_glerror = false;
    vek::ob3d::glCalls() = saved_;
    // Newest first, because a later object may depend on an earlier one, as a quad drawn to a node
    // does. A fake geometry made after its quad therefore goes before the quad, which is why
    // quadFree must not touch "other".
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) object_free(*it);
    // GoogleTest calls TearDown even after a fatal failure in SetUp, so either pointer may still
    // be null.
    if (render_) object_free(render_);
    if (frame_) object_free(frame_);
    // The current scene graph, the context and the error object are process-wide; left set, they
    // would point at objects freed above.
    rvx_gl_scenegraph_set_current(nullptr);
    rvx_gl_set_context(nullptr);
    zel_rvx_ob3d_seterrorob(nullptr);
  }
  // The quad belongs to owned_ from here on, so a test must not free it itself.
  Quad *quad() {
    auto *q = static_cast<Quad *>(rvx_object_new(gensym("ob3dtest_quad"), gensym(name_.c_str())));
    owned_.push_back(&q->ob);
    return q;
  }
  // One whole frame, with the steps in the order the render object needs. The ASSERTs return from
  // this helper only: a failed step marks the test as failed, but the test body carries on.
  void frame() {
    ASSERT_EQ(vek::test::call(render_, "erase"), KERR_NONE);
    ASSERT_EQ(vek::test::call(render_, "draw"), KERR_NONE);
    ASSERT_EQ(vek::test::call(render_, "swap"), KERR_NONE);
  }
  // Empties the record and swaps in the recorders. From here on these switches are noted instead
  // of made, so a recording test should judge by g_calls and not by pixels.
  void record() {
    g_calls.clear();
    vek::ob3d::glCalls() = {recEnable, recBlend, recDepthMask, recPointSize, recClear, recHint};
  }
  // The ARGB cell at x, y (row 0 at the top).
  std::string at(long x, long y) { return vek::test::cell(frame_, x, y); }
  // The read-back as a PNG-ready PPM for a person to look at.
  void keep(const std::string &what) {
    // The test's name keeps pictures of different tests apart, and "what" those of one test:
    // "ob3ddraw_ViewAlignIgnoresRotate_viewalign.ppm".
    const std::string path = std::string(::testing::TempDir()) + name_ + "_" + what + ".ppm";
    t_rvx_matrix_info info = vek::test::infoOf(frame_);
    std::FILE *f = std::fopen(path.c_str(), "wb");
    // The picture is only an aid, so a file that cannot be opened does not fail the test.
    if (!f) return;
    std::fprintf(f, "P6\n%ld %ld\n255\n", info.dim[0], info.dim[1]);
    char *data = nullptr;
    object_method(frame_, _rvx_sym_getdata, &data);
    // A cell is four bytes, alpha first; skipping one byte leaves the three that PPM wants. Rows
    // are stepped by dimstride, which may be more than the 64 * 4 = 256 bytes of visible cells.
    for (long y = 0; y < info.dim[1]; ++y)
      for (long x = 0; x < info.dim[0]; ++x) std::fwrite(data + y * info.dimstride[1] + x * 4 + 1, 1, 3, f);
    std::fclose(f);
  }
  // Looked up by name on each call. It can be null, so tests that go on to use the state check it
  // first.
  t_rvx_gl_state *state() {
    return static_cast<t_rvx_gl_state *>(
        rvx_gl_scenegraph_get_state(rvx_gl_scenegraph_getscenegraph_if_exists(gensym(name_.c_str()))));
  }
  std::string name_;
  t_object *frame_ = nullptr;
  t_object *render_ = nullptr;
  // What TearDown frees. An object that a test frees itself, such as a Receiver or a Light, must
  // stay out of it.
  std::vector<t_object *> owned_;
  vek::ob3d::GlCalls saved_;
};

// Counts whole-line matches, so a longer message that merely contains the text does not count.
long countPosted(const zel::test::TestConsole &console, const std::string &text) {
  long n = 0;
  for (const auto &l : console.lines())
    if (l.text == text) ++n;
  return n;
}

TEST_F(Ob3dDraw, DrawrawAndANodesDrawimmediateRunNoBeginOrEnd) {
  Quad *q = quad();
  frame();
  t_rvx_gl_state *s = state();
  ASSERT_NE(s, nullptr);
  // Cleared by hand: a begin would set it to the record being drawn, so finding it still null
  // after the call shows that none ran.
  s->current_ob3d = nullptr;
  EXPECT_EQ(vek::test::call(q, "drawraw"), KERR_NONE);
  // One draw from frame() and one from "drawraw".
  EXPECT_EQ(q->draws, 2);
  EXPECT_EQ(s->current_ob3d, nullptr);
  auto *n = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_node"), gensym(name_.c_str())));
  owned_.push_back(n);
  frame();
  // The second frame may have set it again, so the marker is cleared once more before the node is
  // tried.
  s->current_ob3d = nullptr;
  EXPECT_EQ(vek::test::call(n, "drawimmediate"), KERR_NONE);
  EXPECT_EQ(s->current_ob3d, nullptr);
  // A plain object's drawimmediate begins: it is the record being drawn.
  EXPECT_EQ(vek::test::call(q, "drawimmediate"), KERR_NONE);
  EXPECT_EQ(s->current_ob3d, rec(q));
  // A single entry left shows that the matrix pushes and pops of the draws balanced out.
  EXPECT_EQ(linklist_getsize(s->modelview_stack), 1);
}

TEST_F(Ob3dDraw, GlErrorsAreReportedFromTheSecondDrawOn) {
  Quad *q = quad();
  frame();
  // Drains errors left from earlier calls, which glGetError hands out one at a time; otherwise the
  // next check would report those instead of the quad's.
  while (glGetError() != GL_NO_ERROR) {
  }
  zel::test::TestConsole console;
  // The frame above has already drawn the quad, so the mark is taken back to make the next
  // "drawraw" count as the first.
  rec(q)->drawn_once = 0;
  g_quad_glerror = true;
  EXPECT_EQ(vek::test::call(q, "drawraw"), KERR_NONE);
  // The first draw raises the error but stays silent; the same call repeated just below posts
  // exactly one line.
  EXPECT_EQ(countPosted(console, "rvx_ob3d_drawraw: GL Error: Invalid enumeration"), 0);
  EXPECT_EQ(vek::test::call(q, "drawraw"), KERR_NONE);
  EXPECT_EQ(countPosted(console, "rvx_ob3d_drawraw: GL Error: Invalid enumeration"), 1);
  // A frame reports under the steps of the sequence.
  frame();
  EXPECT_EQ(countPosted(console, "rvx_ob3d_drawimmediate: GL Error: Invalid enumeration"), 1);
}

TEST_F(Ob3dDraw, SmoothShadingOffGivesFlatShading) {
  Quad *q = quad();
  frame();
  // Nothing has been set on the quad yet, so this is the default.
  EXPECT_EQ(q->shade_model, RVX_GL_FLAT);
  setText(q, "smooth_shading", "1");
  frame();
  EXPECT_EQ(q->shade_model, RVX_GL_SMOOTH);
}

TEST_F(Ob3dDraw, ABoundTextureIsOnUnitZeroWhileDrawingOnly) {
  auto *tex = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_texture"), nullptr));
  ASSERT_NE(tex, nullptr);
  owned_.push_back(tex);
  // The quad's "texture" attribute holds a name, so the texture must be registered under one to be
  // found.
  rvx_object_register(tex, gensym("ob3ddraw_texture"));
  Quad *q = quad();
  setText(q, "texture", "ob3ddraw_texture");
  frame();
  // The value quadDraw saw in mid-draw; the next line reads the live state, where the unit has
  // been emptied again.
  EXPECT_EQ(q->texture0, tex);
  EXPECT_EQ(state()->textures[0], nullptr);
}

TEST_F(Ob3dDraw, ViewAlignIgnoresRotate) {
  Quad *q = quad();
  setText(q, "color", "1 1 1 1");
  // The quad now reaches 1 unit sideways and 0.25 up from the centre; a quarter turn about z swaps
  // the two. The cell (32, 10) lies straight above the centre (32, 24) and (55, 24) to its right,
  // so just one of them is covered at a time.
  setText(q, "scale", "2 0.5 1");
  setText(q, "rotate", "90 0 0 1");
  frame();
  // Turned a quarter: tall and narrow.
  EXPECT_EQ(at(32, 10), "255 255 255 255");
  EXPECT_EQ(at(55, 24), "255 0 0 0");
  setText(q, "viewalign", "1");
  frame();
  keep("viewalign");
  EXPECT_EQ(at(32, 10), "255 0 0 0");
  EXPECT_EQ(at(55, 24), "255 255 255 255");
}

TEST_F(Ob3dDraw, ANodesOverriddenFogRangeReachesAClientWithTwoNames) {
  auto *n = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_node"), gensym(name_.c_str())));
  owned_.push_back(n);
  Quad *q = quad();
  // Two destinations in one attribute: the node's own name, and another that the node has no part
  // in.
  const std::string names = std::string(rec(n)->name->s_name) + " ob3ddraw_elsewhere";
  setText(q, "drawto", names.c_str());
  setText(n, "fog_range", "3 9");
  setText(q, "fog", "1");
  setText(q, "fog_density", "0.5");
  frame();
  // Once drawn the client keeps its own range; the node's still wins.
  setText(q, "fog_range", "1 2");
  frame();
  // The quad's attribute still reads its own 1 2, while the state held 3 9 during the draw: the
  // override acts on the drawing and does not overwrite the client's value.
  EXPECT_EQ(valueOf(q, "fog_range"), "1 2");
  EXPECT_GE(q->draws, 1);
  EXPECT_FLOAT_EQ(q->fog_start, 3);
  EXPECT_FLOAT_EQ(q->fog_end, 9);
  // The node set only the range, so the density is still the quad's own.
  EXPECT_FLOAT_EQ(q->fog_density, 0.5f);
}

TEST_F(Ob3dDraw, BoundcalcRecomputesTheBoundsOfAChangedGeometry) {
  Quad *q = quad();
  auto *g = static_cast<FakeGeometry *>(rvx_object_new(gensym("ob3dtest_geometry")));
  owned_.push_back(&g->ob);
  // From here quadDraw hands this geometry to the base in place of the quad's own.
  q->other = &g->ob;
  frame();
  // With "boundcalc" not yet set, the box of -3 to 3 is not taken over, though the geometry is
  // drawn and says it is dirty.
  EXPECT_EQ(valueOf(q, "bounds"), "-1 -1 -1 1 1 1");
  EXPECT_EQ(g->draws, 1);
  setText(q, "boundcalc", "1");
  frame();
  EXPECT_EQ(valueOf(q, "bounds"), "-3 -3 -3 3 3 3");
  // Matrix output draws nothing (this geometry has no matrix to give).
  setText(q, "matrixoutput", "1");
  frame();
  // The two earlier frames made these two draws; the matrix output frame added none.
  EXPECT_EQ(g->draws, 2);
}

TEST_F(Ob3dDraw, MatrixOutputSendsTheGeometrysMatrixFromTheOutlet) {
  Quad *q = quad();
  auto *g = static_cast<FakeGeometry *>(rvx_object_new(gensym("ob3dtest_geometry")));
  owned_.push_back(&g->ob);
  q->other = &g->ob;
  Receiver *heard = newReceiver();
  // An outlet without an owner, connected by hand to the receiver, since this quad has no patcher
  // box to provide one.
  void *outlet = outlet_new(nullptr, nullptr);
  ASSERT_EQ(outlet_add(outlet, heard), 0);
  rec(q)->outlet = outlet;
  setText(q, "matrixoutput", "1");
  frame();
  // The selector, then the fake geometry's "name" attribute, then the answer of its
  // "get_primitive_sym".
  EXPECT_EQ(*heard->heard, std::vector<std::string>{"rvx_matrix ob3ddraw_geometry_matrix tri_grid"});
  EXPECT_EQ(g->draws, 0);
  // The quad lives on until TearDown, so its record must let go of the outlet before the outlet is
  // freed here.
  rec(q)->outlet = nullptr;
  freeobject(static_cast<t_object *>(outlet));
  freeobject(&heard->ob);
}

TEST_F(Ob3dDraw, MatrixOutputWithTransformKeepsItsNamesFromPassToPass) {
  Quad *q = quad();
  auto *g = static_cast<FakeGeometry *>(rvx_object_new(gensym("ob3dtest_geometry")));
  owned_.push_back(&g->ob);
  // A cell's value is its column plus its plane, so cell 1 holds 1 in plane 0. Moved by the
  // position 10 0 0 it must read 1 + 10 = 11, which is checked after both frames.
  g->matrix = vek::test::floatMatrix(3, 4, 0, [](long c, long p) { return (float)(c + p); });
  owned_.push_back(g->matrix);
  q->other = &g->ob;
  setText(q, "matrixoutput", "2");
  setText(q, "position", "10 0 0");
  frame();
  // The chunk belongs to the record and is replaced by the next pass, so this pointer is good only
  // until the next frame. The name symbol outlasts it and is kept for the comparison.
  auto *out = static_cast<t_rvx_glchunk *>(rec(q)->transformed_chunk);
  ASSERT_NE(out, nullptr);
  t_symbol *name = out->m_vertex_name;
  ASSERT_TRUE(name && name->s_name[0]);
  EXPECT_EQ(rvx_object_findregistered(name), out->m_vertex);
  EXPECT_FLOAT_EQ(vek::test::floatCell(out->m_vertex, 1)[0], 11);
  frame();
  out = static_cast<t_rvx_glchunk *>(rec(q)->transformed_chunk);
  ASSERT_NE(out, nullptr);
  // The copy of this pass holds the same name; the last one went with its chunk.
  EXPECT_EQ(out->m_vertex_name, name);
  EXPECT_EQ(rvx_object_findregistered(name), out->m_vertex);
  EXPECT_FLOAT_EQ(vek::test::floatCell(out->m_vertex, 1)[0], 11);
  EXPECT_EQ(g->draws, 0);
  void *answered = nullptr;
  // The chunk comes back through the pointer argument, while the null return value stands for no
  // error.
  EXPECT_EQ(object_method(q, gensym("get_chunk"), &answered), nullptr);
  EXPECT_EQ(answered, out);
}

TEST_F(Ob3dDraw, CameraAndLightAttributesDriveTheScenesDefaults) {
  frame();
  t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph_if_exists(gensym(name_.c_str()));
  ASSERT_NE(sg, nullptr);
  Receiver *camera = newReceiver();
  // The receiver takes the camera's place so that the messages sent to it can be read as text. The
  // scene graph only borrows it and is reset to null before the receiver is freed.
  sg->root_camera = &camera->ob;
  setText(render_, "camera", "1 2 3");
  setText(render_, "lens_angle", "30");
  // The render object's "camera" reaches the camera as "position"; "lens_angle" keeps its name.
  // The order follows the two settings above.
  EXPECT_EQ(*camera->heard, (std::vector<std::string>{"position 1 2 3", "lens_angle 30"}));
  EXPECT_EQ(valueOf(render_, "camera"), "1 2 3");
  // Without values nothing is sent or stored.
  object_attr_setvalueof(render_, gensym("camera"), 0, nullptr);
  EXPECT_EQ(camera->heard->size(), 2u);
  sg->root_camera = nullptr;
  freeobject(&camera->ob);
  // A light position without a positive fourth value is a direction, negated.
  Light *light = newLight();
  // Borrowed like the camera, and reset before the light is freed at the end.
  sg->default_light = &light->ob;
  setText(render_, "light_position", "1 2 3 0");
  EXPECT_EQ(valueOf(light, "type"), "directional");
  EXPECT_EQ(valueOf(light, "direction"), "-1 -2 -3");
  setText(render_, "light_position", "4 5 6 1");
  EXPECT_EQ(valueOf(light, "type"), "point");
  EXPECT_EQ(valueOf(light, "position"), "4 5 6");
  setText(render_, "light_diffuse", "0.25 0.5 0.75 1");
  EXPECT_EQ(valueOf(light, "diffuse"), "0.25 0.5 0.75 1");
  // The render object also keeps the value as it was given, fourth number included.
  EXPECT_EQ(valueOf(render_, "light_position"), "4 5 6 1");
  sg->default_light = nullptr;
  object_free(light);
}

// The framework's box of a render object, as far as the search needs it.
t_class *g_render_box_class = nullptr;
// A bare object without state. The test attaches the render object to it afterwards, under
// "rvxob".
void *renderBoxNew(t_symbol *, long, t_atom *) { return object_alloc(g_render_box_class); }

TEST_F(Ob3dDraw, TheRenderObjectIsFoundThroughItsBoxInThePatcher) {
  if (!g_render_box_class) {
    g_render_box_class = class_new("rvx.gl.render", vek::glMethod(renderBoxNew), nullptr, sizeof(t_object), nullptr,
                                   atomtype_gimme, 0);
    class_register(gensym("box"), g_render_box_class);
  }
  // "#P" names the patcher that new objects are being made in; cleared, it cannot lend the new
  // patcher a parent.
  gensym("#P")->s_thing = nullptr;
  auto *patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  ASSERT_NE(patcher, nullptr);
  Quad *q = quad();
  rec(q)->patcher = patcher;
  // Without a stored render object the answer has to come from the search through the patcher.
  rec(q)->render_ptr = nullptr;
  // No render box in the patcher: nothing found.
  EXPECT_EQ(rvx_gl_ob3d_activate_renderer(&q->ob), 0);
  t_object *box = newobject_fromboxtext(patcher, "rvx.gl.render");
  ASSERT_NE(box, nullptr);
  t_object *boxed = jbox_get_object(box);
  ASSERT_NE(boxed, nullptr);
  // The box holds the render object without owning it.
  object_obex_storeflags(boxed, gensym("rvxob"), render_, 2);
  frame();
  // The frame may have filled the pointer in, so it is emptied again; otherwise the search would
  // not be what is tested.
  rec(q)->render_ptr = nullptr;
  EXPECT_EQ(rvx_gl_ob3d_activate_renderer(&q->ob), 1);
  EXPECT_EQ(rec(q)->render_ptr, render_);
  // The quad outlives the patcher, so its record drops the pointer first.
  rec(q)->patcher = nullptr;
  freeobject(patcher);
}

TEST_F(Ob3dDraw, AnActiveCameraSetsTheViewAndOverridesTheColour) {
  auto *camera = static_cast<Camera *>(rvx_object_new(gensym("ob3dtest_camera"), gensym(name_.c_str())));
  owned_.push_back(&camera->ob);
  setText(camera, "color", "1 0 0 1");
  // The scene graph's camera list, as the camera would join it.
  t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph_if_exists(gensym(name_.c_str()));
  ASSERT_NE(sg, nullptr);
  // The list does not take over the camera: linklist_chuckobject removes it at the end without
  // freeing it, and owned_ does the freeing.
  linklist_append(sg->cameras, camera);
  Quad *q = quad();
  setText(q, "color", "0 0 1 1");
  // The frame draws through the camera too; one draw of its own sets it once.
  frame();
  // Drops what the frame counted, so that the 1 expected below belongs to the single "draw".
  camera->projections = 0;
  ASSERT_EQ(vek::test::call(q, "draw"), KERR_NONE);
  EXPECT_EQ(camera->projections, 1);
  // The camera flag of this draw is its own: the class's word stays as set up.
  EXPECT_EQ(q->class_flags, 0);
  // The quad's own colour is 0 0 1; the red 1 and blue 0 seen while drawing are the camera's.
  EXPECT_FLOAT_EQ(q->color[0], 1);
  EXPECT_FLOAT_EQ(q->color[2], 0);
  const float p[3] = {0, 0, 0};
  float out[3] = {0, 0, 0};
  EXPECT_EQ(rvx_gl_worldtoscreen(&q->ob, p, out), KERR_NONE);
  // The second of the camera's fixed values, whatever point was asked for.
  EXPECT_EQ(out[1], 2);
  linklist_chuckobject(sg->cameras, camera);
}

TEST_F(Ob3dDraw, AFlippedFullScreenQuadTurnsItsTextureCoordinates) {
  t_object *plain = rvx_gl_fs_quad_getgeometry(0);
  t_object *flipped = rvx_gl_fs_quad_getgeometry(1);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(flipped, nullptr);
  auto *pg = reinterpret_cast<t_rvx_gl_geometry *>(plain);
  auto *fg = reinterpret_cast<t_rvx_gl_geometry *>(flipped);
  long slot = 0;
  t_rvx_gl_buffer_view *pv = rvx_gl_buffer_list_find_view(pg->list, gensym("TEXCOORD"), &slot);
  t_rvx_gl_buffer_view *fv = rvx_gl_buffer_list_find_view(fg->list, gensym("TEXCOORD"), &slot);
  ASSERT_NE(pv, nullptr);
  ASSERT_NE(fv, nullptr);
  const float *pt = static_cast<const float *>(rvx_gl_buffer_view_ptr(pv));
  const float *ft = static_cast<const float *>(rvx_gl_buffer_view_ptr(fv));
  ASSERT_NE(pt, nullptr);
  ASSERT_NE(ft, nullptr);
  // Index 1 is the second coordinate of the first vertex: 0 on the plain quad and 1 on the flipped
  // one.
  EXPECT_EQ(pt[1], 0);
  EXPECT_EQ(ft[1], 1);
  // The test owns both geometries it was given and frees them itself.
  object_free(plain);
  object_free(flipped);
}

TEST_F(Ob3dDraw, AFrameDrawsAQuadInItsColourAtItsPosition) {
  Quad *q = quad();
  setText(q, "color", "1 0 0 1");
  // Half a unit left and up. Row 0 is the top row, so the quad should cover (16, 12) and not the
  // mirrored cells.
  setText(q, "position", "-0.5 0.5 0");
  frame();
  keep("position");
  EXPECT_EQ(q->draws, 1);
  // Upper left quarter red; the other corners black.
  EXPECT_EQ(at(16, 12), "255 255 0 0");
  // Opposite corner, then upper right: these catch a quad that was flipped or not moved at all.
  EXPECT_EQ(at(48, 36), "255 0 0 0");
  EXPECT_EQ(at(48, 12), "255 0 0 0");
}

TEST_F(Ob3dDraw, TheMainRoadLightsTheQuadByTheLightingFormula) {
  Quad *q = quad();
  setText(q, "color", "0.8 0.4 0.2 1");
  setText(q, "lighting_enable", "1");
  // Half-strength light halves the colour: 0.8 * 0.5 * 255 = 102, 0.4 gives 51, and 0.2 gives
  // 25.5, which comes out as 26.
  setText(render_, "light_diffuse", "0.5 0.5 0.5 1");
  // Without ambient light, only the diffuse term is left in the expected values.
  setText(render_, "light_ambient", "0 0 0 1");
  // The fourth value 0 makes this a direction. It lies along the quad's +z normal, so the angle
  // takes nothing off the light.
  setText(render_, "light_position", "0 0 1 0");
  frame();
  keep("lit");
  // A light along the normal: colour times the light's diffuse.
  EXPECT_EQ(at(32, 24), "255 102 51 26") << at(32, 24);
  // Without auto_material the quad is lit in "mat_diffuse".
  setText(q, "auto_material", "0");
  setText(q, "mat_diffuse", "0 1 0 1");
  setText(q, "mat_ambient", "0 0 0 1");
  setText(q, "mat_specular", "0 0 0 1");
  frame();
  // 1 * 0.5 * 255 = 127.5 in green, rounded to 128; the quad's own colour no longer shows.
  EXPECT_EQ(at(32, 24), "255 0 128 0") << at(32, 24);
}

TEST_F(Ob3dDraw, DrawMethodsFollowEnableRendererAndRawRules) {
  Quad *q = quad();
  setText(q, "enable", "0");
  EXPECT_EQ(vek::test::call(q, "draw"), KERR_NONE);
  // A disabled object answers "draw" without an error but never reaches the class's handler.
  EXPECT_EQ(q->draws, 0);
  setText(q, "enable", "1");
  EXPECT_EQ(vek::test::call(q, "drawraw"), KERR_NONE);
  EXPECT_EQ(q->draws, 1);
  // A renderer's own "draw" is not the 3D one; a drawing object needs the
  // render object its scene hands it.
  EXPECT_EQ(rvx_ob3d_draw(render_), KERR_NONE);
  // No frame has run yet, so the quad has not been handed its render object and "draw" fails.
  // After the frame below the same call succeeds.
  EXPECT_EQ(vek::test::call(q, "draw"), kVekEror);
  frame();
  // The raw draw above plus one from the frame; the failed "draw" did not count.
  EXPECT_EQ(q->draws, 2);
  EXPECT_EQ(vek::test::call(q, "draw"), KERR_NONE);
  EXPECT_EQ(q->draws, 3);
}

TEST_F(Ob3dDraw, AnObjectWithoutASceneGraphIsReported) {
  zel::test::TestConsole console;
  Quad *q = quad();
  object_attr_setsym(q, gensym("drawto"), gensym(""));
  // Set by hand so that a missing render object is not what stops the begin; what is left to fail
  // is the scene graph, taken away by the empty "drawto".
  rvx_ob3d_get_ob3d(&q->ob)->render_ptr = render_;
  EXPECT_EQ(ob3d_draw_begin(rec(q), 0), kVekEror);
  bool seen = false;
  for (const auto &l : console.lines()) seen = seen || l.text == "ob3d has no scenegraph";
  EXPECT_TRUE(seen);
}

TEST_F(Ob3dDraw, InheritAllSkipsEveryPass) {
  Quad *q = quad();
  setText(q, "inherit_all", "1");
  setText(q, "blend_enable", "1");
  frame();
  // Started after the frame, so that the render object's own set-up calls stay out of the record.
  record();
  EXPECT_EQ(vek::test::call(q, "drawimmediate"), KERR_NONE);
  EXPECT_TRUE(g_calls.empty()) << g_calls.size();
}

TEST_F(Ob3dDraw, ThePassesMakeTheirGlCalls) {
  Quad *q = quad();
  setText(q, "blend_enable", "1");
  setText(q, "blend_mode", "6 10");
  setText(q, "point_size", "0");
  setText(q, "depth_clear", "1");
  setText(q, "line_width", "-1");
  // Started before the frame here, because the calls made during the frame are what is checked.
  record();
  frame();
  EXPECT_TRUE(called("blend " + std::to_string(GL_SRC_ALPHA) + " " + std::to_string(GL_ONE_MINUS_DST_ALPHA)));
  EXPECT_TRUE(called("pointsize 0.001"));
  EXPECT_TRUE(called("clear " + std::to_string(GL_DEPTH_BUFFER_BIT)));
  auto *s = static_cast<t_rvx_gl_state *>(rvx_gl_scenegraph_get_state(
      rvx_gl_scenegraph_getscenegraph_if_exists(gensym(name_.c_str()))));
  ASSERT_NE(s, nullptr);
  // The negative width of -1 reaches the state as 0, much as the point size of 0 was raised to
  // 0.001.
  EXPECT_EQ(s->params.line_width, 0);
  setText(q, "cull_face", "3");
  frame();
  EXPECT_EQ(s->cull_face, RVX_GL_CULL_BOTH);
  setText(q, "cull_face", "2");
  frame();
  EXPECT_EQ(s->cull_face, RVX_GL_FRONT);
}

TEST_F(Ob3dDraw, CullingFrontFacesHidesTheQuad) {
  Quad *q = quad();
  setText(q, "color", "0 0 1 1");
  // The quad's counter-clockwise side faces the viewer, so 2, which removes front faces, leaves
  // the background; 1 lets the blue through.
  setText(q, "cull_face", "2");
  frame();
  EXPECT_EQ(at(32, 24), "255 0 0 0");
  setText(q, "cull_face", "1");
  frame();
  EXPECT_EQ(at(32, 24), "255 0 0 255");
}

// The off-screen matrix context has no depth buffer: the switches are
// checked through the recorder, the covering by pixels.
TEST_F(Ob3dDraw, DepthOffLetsAFartherQuadDrawnLaterCoverANearerOne) {
  Quad *nearer = quad();
  Quad *farther = quad();
  setText(nearer, "color", "1 0 0 1");
  setText(farther, "color", "0 1 0 1");
  setText(farther, "position", "0 0 -1");
  // Places this quad after the nearer one, which stays on its default layer, so it is the last to
  // write the shared pixels.
  setText(farther, "layer", "1");
  setText(farther, "depth_enable", "0");
  setText(farther, "depth_write", "0");
  g_calls.clear();
  vek::ob3d::glCalls() = saved_;
  // Only the depth mask is recorded. The other calls stay real, so this test can check pixels as
  // well as the record.
  vek::ob3d::glCalls().depthMask = recDepthMask;
  frame();
  keep("depth_off");
  EXPECT_EQ(at(32, 24), "255 0 255 0");
  // The render object's own set-ups (erase and draw), then the two quads.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"depthmask 1", "depthmask 1", "depthmask 1", "depthmask 0"}));
}

TEST_F(Ob3dDraw, TransformResetTwoDrawsInTheUnitSquare) {
  Quad *q = quad();
  setText(q, "color", "1 1 1 1");
  // A half size of 0.5 times 2 fills the square from -1 to 1.
  setText(q, "scale", "2 2 1");
  setText(q, "transform_reset", "2");
  frame();
  keep("reset2");
  // The -1..1 square covers the whole frame whatever the aspect.
  EXPECT_EQ(at(1, 1), "255 255 255 255");
  EXPECT_EQ(at(62, 46), "255 255 255 255");
}

// A texture of the test's own with a size.
struct Sized {
  t_object ob;
  t_atom_long dim[2];
};
void *g_sized_class = nullptr;
void *sizedNew() {
  auto *x = static_cast<Sized *>(rvx_object_alloc(g_sized_class));
  x->dim[0] = 64;
  // No height: a width-to-height ratio would divide by zero, which is the case the test is about.
  x->dim[1] = 0;
  return x;
}

TEST_F(Ob3dDraw, TransformResetFiveWithATextureOfNoHeightKeepsTheScales) {
  if (!g_sized_class) {
    void *c = rvx_class_new(gensym("ob3dtest_sized"), vek::glMethod(sizedNew), nullptr, sizeof(Sized), 0L);
    rvx_class_addattr(c, vek::arrayAttr("dim", "long", 2, offsetof(Sized, dim)));
    rvx_class_register(c);
    g_sized_class = c;
  }
  auto *tex = static_cast<t_object *>(rvx_object_new(gensym("ob3dtest_sized")));
  owned_.push_back(tex);
  rvx_object_register(tex, gensym("ob3ddraw_flat_texture"));
  Quad *q = quad();
  setText(q, "color", "1 1 1 1");
  setText(q, "transform_reset", "1");
  frame();
  std::vector<std::string> one;
  // Sixteen samples along the middle row keep the outline of "transform_reset" 1 as the reference
  // for mode 5.
  for (long x = 0; x < 64; x += 4) one.push_back(at(x, 24));
  // Named for the reset only: with the internal material's bit the texture
  // pass leaves it unbound, so the quad is drawn untextured.
  rec(q)->texture[0] = gensym("ob3ddraw_flat_texture");
  rec(q)->texture_count = 1;
  rec(q)->shader_source = 4;
  setText(q, "transform_reset", "5");
  frame();
  std::vector<std::string> five;
  for (long x = 0; x < 64; x += 4) five.push_back(at(x, 24));
  // With no usable ratio, mode 5 has to draw the same outline as mode 1.
  EXPECT_EQ(five, one);
  // With a height the ratio of 2 narrows nothing at an aspect of 4:3 but
  // scales y by aspect over ratio.
  t_atom_long dim[2] = {128, 64};
  object_attr_setlong_array(tex, gensym("dim"), 2, dim);
  frame();
  EXPECT_EQ(at(32, 24), "255 255 255 255");
}

TEST_F(Ob3dDraw, TransformResetWithItsOwnProjectionLeavesTheNextFrameAlone) {
  Quad *q = quad();
  Quad *other = quad();
  setText(q, "transform_reset", "3");
  setText(q, "apply_transform", "2");
  setText(other, "color", "1 1 0 1");
  setText(other, "layer", "1");
  frame();
  // Taken from the first frame. If the quad's own projection stayed behind, the second quad would
  // be drawn through it in the next frame and this pixel could change.
  const std::string before = at(32, 24);
  frame();
  EXPECT_EQ(at(32, 24), before);
  auto *s = static_cast<t_rvx_gl_state *>(rvx_gl_scenegraph_get_state(
      rvx_gl_scenegraph_getscenegraph_if_exists(gensym(name_.c_str()))));
  ASSERT_NE(s, nullptr);
  // One matrix left on both stacks shows that what the reset pushed was popped again.
  EXPECT_EQ(linklist_getsize(s->projection_stack), 1);
  EXPECT_EQ(linklist_getsize(s->modelview_stack), 1);
}

TEST_F(Ob3dDraw, TheRenderObjectsCameraSetsTheView) {
  Quad *q = quad();
  setText(q, "color", "1 1 1 1");
  // Looking from the side along x: the quad is seen edge on.
  setText(render_, "camera", "2 0 0");
  frame();
  EXPECT_EQ(at(16, 24), "255 0 0 0");
  setText(render_, "camera", "0 0 2");
  // At distance 2, half of a 10 degree lens takes in 2 * tan(5 degrees), about 0.17 units, well
  // inside the quad's half size of 0.5.
  setText(render_, "lens_angle", "10");
  frame();
  // A narrow lens fills the frame with the quad.
  EXPECT_EQ(at(2, 2), "255 255 255 255");
}

TEST_F(Ob3dDraw, FogDrawsTheQuadTowardTheFogColour) {
  Quad *q = quad();
  // A black quad on a black background: white at the centre can only come from the fog.
  setText(q, "color", "0 0 0 1");
  setText(q, "fog", "1");
  setText(q, "fog_params", "1 1 1 1 1 0 1");
  frame();
  keep("fog");
  // At distance 2, past the fog end of 1: wholly fog-coloured.
  EXPECT_EQ(at(32, 24), "255 255 255 255");
}

TEST_F(Ob3dDraw, BoundsFromAChunkHoldTheOrigin) {
  Quad *q = quad();
  // The cells hold only 1 and 2, so a box around the points alone would start at 1. The expected
  // minimum of 0 comes from counting the origin in.
  t_object *m = vek::test::floatMatrix(3, 4, 0, [](long c, long p) { return 1.f + (float)((c + p) % 2); });
  owned_.push_back(m);
  t_rvx_glchunk *chunk = rvx_glchunk_new_frommatrix(gensym("tri_grid"), m, nullptr);
  ASSERT_NE(chunk, nullptr);
  ASSERT_EQ(rvx_ob3d_calcbounds(rec(q), chunk, nullptr), KERR_NONE);
  EXPECT_EQ(valueOf(q, "bounds"), "0 0 0 2 2 2");
  // The test deletes the chunk itself, while the matrix it was made from stays with owned_.
  rvx_glchunk_delete(chunk);
  // "aabb" follows the model matrix.
  setText(q, "boundcalc", "1");
  setText(q, "bounds", "-1 -1 -1 1 1 1");
  // Moves the box from -1..1 to 2..4 in x and leaves y and z as they were.
  setText(q, "position", "3 0 0");
  frame();
  EXPECT_EQ(valueOf(q, "aabb"), "2 -1 -1 4 1 1");
}

TEST_F(Ob3dDraw, ProjectionOfTheOriginLandsInTheViewportsCentre) {
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const long viewport[4] = {0, 0, 64, 48};
  const float origin[3] = {0, 0, 0};
  float out[3];
  ASSERT_EQ(rvx_ob3d_project(origin, out, identity, identity, viewport), KERR_NONE);
  // With identity matrices the origin maps to the middle of the ranges: (0 + 1) / 2 * 64 = 32,
  // likewise 24 for the height of 48, and a depth of 0.5.
  EXPECT_FLOAT_EQ(out[0], 32);
  EXPECT_FLOAT_EQ(out[1], 24);
  EXPECT_FLOAT_EQ(out[2], 0.5f);
  // A projection of zeros gives w = 0, so there is nothing to divide by and the call must fail.
  float zero[16] = {};
  EXPECT_EQ(rvx_ob3d_project(origin, out, identity, zero, viewport), kVekEror);
  // Unprojecting through a singular matrix gives a zero point and EROR.
  out[0] = out[1] = out[2] = 7;
  EXPECT_EQ(rvx_ob3d_unproject(origin, out, identity, zero, viewport), kVekEror);
  EXPECT_EQ(out[0], 0);
  // Through an object's scene the method still answers 0, with 0 0 0.
  Quad *q = quad();
  frame();
  auto *s = state();
  ASSERT_NE(s, nullptr);
  // The scene graph is made current and its projection set to zeros, so the object's method meets
  // the same singular matrix as the direct call above.
  rvx_gl_scenegraph_set_current(rvx_gl_scenegraph_getscenegraph_if_exists(gensym(name_.c_str())));
  rvx_gl_state_matrix_mode(s, RVX_GL_PROJECTION);
  t_rvx_mat4 z = {};
  rvx_gl_state_load_matrix(s, &z);
  // Filled with 7 so that zeros written by the call can be told from values it left untouched.
  out[0] = out[1] = out[2] = 7;
  EXPECT_EQ(rvx_ob3d_screen_to_world(&q->ob, origin, out), KERR_NONE);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[2], 0);
  // Puts a usable projection and the modelview mode back, because the state belongs to the scene
  // and is still needed at TearDown.
  rvx_gl_state_load_identity(s);
  rvx_gl_state_matrix_mode(s, RVX_GL_MODELVIEW);
  ASSERT_EQ(rvx_ob3d_unproject(std::vector<float>{32, 24, 0.5f}.data(), out, identity, identity, viewport),
            KERR_NONE);
  EXPECT_NEAR(out[0], 0, 1e-5);
}

TEST_F(Ob3dDraw, WorldToScreenNeedsASceneGraph) {
  Quad *q = quad();
  object_attr_setsym(q, gensym("drawto"), gensym(""));
  // The empty "drawto" removes the object's own scene graph and this the current one, so neither
  // can serve the calls below.
  rvx_gl_scenegraph_set_current(nullptr);
  const float p[3] = {0, 0, 0};
  float out[3];
  EXPECT_EQ(rvx_ob3d_world_to_screen(&q->ob, p, out), kVekEror);
  EXPECT_EQ(rvx_gl_worldtoscreen(&q->ob, p, out), kVekEror);
}

TEST_F(Ob3dDraw, TheFullScreenQuadCoversTheViewport) {
  // The frame is left open between "draw" and "swap" so that the quad drawn by hand lands in it
  // before it is read back.
  ASSERT_EQ(vek::test::call(render_, "erase"), KERR_NONE);
  ASSERT_EQ(vek::test::call(render_, "draw"), KERR_NONE);
  t_rvx_gl_state *s = rvx_gl_state_create(nullptr);
  t_object *g = rvx_gl_fs_quad_getgeometry(0);
  ASSERT_NE(g, nullptr);
  const float green[4] = {0, 1, 0, 1};
  rvx_gl_state_colorf(s, green);
  // Keeps depth values already in the buffer from hiding parts of the quad.
  glDisable(GL_DEPTH_TEST);
  EXPECT_EQ(rvx_gl_fs_quad_draw(g, s, 64, 48), KERR_NONE);
  ASSERT_EQ(vek::test::call(render_, "swap"), KERR_NONE);
  keep("fsquad");
  EXPECT_EQ(vek::test::allCells(frame_, "255 255 255 255"), "255 255 255 255");
  object_free(g);
  rvx_gl_state_destroy(s);
}

TEST_F(Ob3dDraw, AxesDrawThreeColouredLines) {
  Quad *q = quad();
  // A black quad, so that pure red or green can only come from the axes.
  setText(q, "color", "0 0 0 0");
  setText(q, "axes", "1");
  setText(q, "scale", "20 20 20");
  // The axes lie in the quad's plane; without the depth test they are
  // drawn over it.
  setText(q, "depth_enable", "0");
  frame();
  keep("axes");
  bool red = false, green = false;
  // Searches the whole frame, since the exact cells a thin line covers depend on rasterisation.
  // The z axis points at the viewer, so its colour is not looked for.
  for (long x = 0; x < 64; ++x)
    for (long y = 0; y < 48; ++y) {
      const std::string c = at(x, y);
      red = red || c == "255 255 0 0";
      green = green || c == "255 0 255 0";
    }
  EXPECT_TRUE(red);
  EXPECT_TRUE(green);
}

}  // namespace
