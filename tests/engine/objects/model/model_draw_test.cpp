// The model's mesh records and its draw: the geometry views, chunk cells
// and skinned arrays built from small generated files, the skinning, and
// the draws of the normal, shadow and matrix-output paths seen at each
// group's draw (through the model's draw observer) and in the pixels of a
// 64 x 48 off-screen frame.
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <assimp/scene.h>

#include "engine/core/drawcalls_testing.h"
#include "engine/core/gl_ffp_internal.h"
#include "engine/core/gl_geometry_internal.h"
#include "engine/core/gl_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/objects/model/model_internal.h"
#include "engine/scene/scenegraph_internal.h"
#include "frameworks/RuvexAPI/boxes/model/model_bundle_internal.h"
#include "tests/engine/core/gl_testing.h"
#include "tests/engine/objects/model/model_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_console.h"

namespace {

// What the observer saw at one group's draw.
struct Seen {
  // Borrowed from the model, so it is good for comparing while the model lives.
  t_rvx_gl_model_mesh *mesh;
  // Tells the path the draw came through: 'd' for the normal one, 's' for the shadow pass and 'c'
  // for a chunk sent to matrix output.
  char kind;
  // What the state had bound at units 0 to 2 at that moment.
  t_object *unit[3];
  // This and the material values are copied from g_record, and stay zero when a test has not set
  // it.
  long objectTextures;
  std::array<float, 16> world;
  bool chunkAlone;
  std::array<float, 4> diffuse;
  float shininess;
  std::array<float, 16> modelview, saved;  // the state's, and the record's previous one
};

// Points at the running fixture's vector. Null switches the recording off, so it has to be cleared
// before that fixture is destroyed.
std::vector<Seen> *g_seen = nullptr;
// The 3D object record whose material, texture count and previous modelview are copied at each
// draw. A test that needs them sets it to the model's ob3d.
t_rvx_ob3d *g_record = nullptr;

// Runs in the middle of a group's draw and copies values instead of keeping pointers, because the
// model changes its record and state for the group and puts them back afterwards.
void observe(t_rvx_gl_model *, t_rvx_gl_model_mesh *m, t_rvx_gl_state *state, char kind) {
  if (!g_seen) return;
  Seen s{};
  s.mesh = m;
  s.kind = kind;
  // Matrix output without a GL state comes here with a null state, and the textures and matrices
  // then stay zero.
  if (state) {
    for (int u = 0; u < 3; ++u) s.unit[u] = state->textures[u];
    std::memcpy(s.world.data(), state->params.world.m, sizeof s.world);
    std::memcpy(s.modelview.data(), rvx_gl_state_modelview_matrix(state)->m, sizeof s.modelview);
  }
  if (g_record) {
    s.objectTextures = (long)g_record->texture_count;
    std::memcpy(s.diffuse.data(), g_record->mat_diffuse, sizeof s.diffuse);
    s.shininess = g_record->shininess;
    std::memcpy(s.saved.data(), g_record->saved_modelview, sizeof s.saved);
  }
  // Has to be read during the draw: the chunk is unlinked from its successor just for that time.
  s.chunkAlone = m->chunk && !m->chunk->next_chunk;
  g_seen->push_back(s);
}

std::array<float, 3> at(const float *p) { return {p[0], p[1], p[2]}; }

// Writes a 2 by 2 opaque image of one colour. The channel runs from 0 to 1, so the 1.0 that the
// callers pass is read back from a frame as 255.
void writePng(const zel::test::TempFolder &dir, const char *name, double red) {
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 2, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) jgraphics_image_surface_set_pixel(s, x, y, t_jrgba{red, 0.0, 0.0, 1.0});
  short path = 0;
  char leaf[MAX_FILENAME_CHARS];
  path_frompathname(dir.path().c_str(), &path, leaf);
  jgraphics_image_surface_writepng(s, name, path, 72);
  jgraphics_surface_destroy(s);
}

// Gives each test a recorder on the model's draws, a scratch folder and helpers for making models
// from generated files. Tests that need pixels or a GL state call startFrame() as well, and the
// others run without a context.
class ModelDraw : public testing::Test {
 protected:
  void SetUp() override {
    vek::test::startEngineWithWindows();
    vekstatus_initgl();
    ASSERT_NE(rvx_class_findbyname(gensym("rvx_gl_model")), nullptr);
    // Registers the classes of the framework's side of the model, after the engine's own class
    // exists.
    ASSERT_TRUE(rvxmodel::registerClasses());
    g_seen = &seen_;
    rvx_gl_model_draw_observer = observe;
  }
  void TearDown() override {
    // The observer is switched off first, so that nothing that happens while the objects are freed
    // can reach the recorder.
    rvx_gl_model_draw_observer = nullptr;
    g_seen = nullptr;
    g_record = nullptr;
    vek::geometry::draw_calls = nullptr;
    // Newest first, and all of them before the render and the frame. An object that has to outlive
    // a model must therefore stand in front of it in owned_.
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) object_free(*it);
    if (render_) object_free(render_);
    if (frame_) object_free(frame_);
    // The current scene graph and context are shared by the whole program. Clearing them lets the
    // next test start without either.
    rvx_gl_scenegraph_set_current(nullptr);
    rvx_gl_set_context(nullptr);
  }
  // A 64 x 48 frame drawn by a render of the context `context_`.
  void startFrame() {
    ASSERT_EQ(rvx_gl_available(), 1) << "no GLX display";
    // The matrix takes the name of the context, which is how the render made below finds its
    // destination.
    frame_ = vek::test::newMatrix(context_.c_str(), 64, 48);
    ASSERT_NE(frame_, nullptr);
    render_ = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym(context_.c_str())));
    ASSERT_NE(render_, nullptr);
    // An opaque black background, so a pixel that nothing was drawn on reads 0 0 0.
    const float black[4] = {0, 0, 0, 1};
    rvx_attr_setfloat_array(render_, gensym("erase_color"), 4, black);
    ASSERT_EQ(vek::test::call(render_, "setup"), KERR_NONE);
  }
  // One whole frame. Models made with this context are drawn by the render's "draw", and pixels
  // are read after "swap".
  void frame() {
    ASSERT_EQ(vek::test::call(render_, "erase"), KERR_NONE);
    ASSERT_EQ(vek::test::call(render_, "draw"), KERR_NONE);
    ASSERT_EQ(vek::test::call(render_, "swap"), KERR_NONE);
  }
  // A cell is printed as four numbers with alpha first, so the colour is taken from the second to
  // the fourth.
  std::array<int, 3> rgb(long px, long py) {
    int v[4] = {0, 0, 0, 0};
    std::sscanf(vek::test::cell(frame_, px, py).c_str(), "%d %d %d %d", v, v + 1, v + 2, v + 3);
    return {v[1], v[2], v[3]};
  }
  // The model joins owned_, so TearDown frees it. With the default empty context it belongs to no
  // render, and a test has to call its draw directly.
  t_rvx_gl_model *model(const char *name, const char *context = "") {
    auto *x = static_cast<t_rvx_gl_model *>(rvx_object_new(gensym("rvx_gl_model"), gensym(context)));
    if (!x) return nullptr;
    owned_.push_back(&x->ob);
    object_attr_setsym(x, gensym("name"), gensym(name));
    return x;
  }
  void read(t_rvx_gl_model *x, const std::string &file) {
    t_atom a, rv;
    atom_setsym(&a, gensym(dir_.file(file).c_str()));
    atom_setlong(&rv, 0);
    object_method_typed(x, gensym("read"), 1, &a, &rv);
    // The answer may carry an object, which then belongs to the caller.
    if (atom_gettype(&rv) == atomtype_obj) object_free(atom_getobj(&rv));
  }
  t_rvx_gl_model *gltf(const char *name, const std::string &file, const std::string &json, bool normalize = true,
                       const char *context = "") {
    dir_.write(file, json);
    t_rvx_gl_model *x = model(name, context);
    if (!x) return nullptr;
    // Set before the file is read, so that the first build already sees it. With normalize off the
    // model keeps the coordinates of the file, and tests can expect its plain numbers.
    if (!normalize) object_attr_setlong(x, gensym("normalize"), 0);
    read(x, file);
    return x;
  }
  t_rvx_gl_model *obj(const char *name, int groups, const char *context = "") {
    // The file keeps the name "two_groups" for any number of groups.
    modeltest::writeObj(dir_, "two_groups", groups, groups, false);
    t_rvx_gl_model *x = model(name, context);
    if (x) read(x, "two_groups.obj");
    return x;
  }
  // Parses the text into atoms, so one string can set an attribute of several values: "0.5 0.5
  // 0.5" becomes three atoms.
  static void set(void *x, const char *attr, const char *text) {
    t_atom *atoms = nullptr;
    long n = 0;
    atom_setparse(&n, &atoms, text);
    object_attr_setvalueof(x, gensym(attr), n, atoms);
    sysmem_freeptr(atoms);
  }
  // Nodes are registered under the model's name, an underscore and their own name: "skin_holder"
  // in the model "robot" is "robot_skin_holder". The answer is null without a scene or without
  // such a node.
  static t_rvx_gl_model_node *node(t_rvx_gl_model *x, const char *name) {
    t_object *n = nullptr;
    if (!x->scene.nodetable || hashtab_lookup(x->scene.nodetable, gensym(name), &n) != KERR_NONE) return nullptr;
    return reinterpret_cast<t_rvx_gl_model_node *>(n);
  }
  // Flattens a view to three floats per element, so 100 positions give 300 values. A missing
  // geometry or view gives an empty vector.
  static std::vector<float> view(t_rvx_gl_geometry *g, const char *name) {
    std::vector<float> out;
    vek::geometry::FloatView v;
    if (!g || !vek::geometry::floatView(g, rvx_gl_buffer_list_index_for_symbol(gensym(name)), 3, &v)) return out;
    for (int64_t k = 0; k < v.count; ++k)
      for (int c = 0; c < 3; ++c) out.push_back(v.at(k)[c]);
    return out;
  }
  static int64_t viewBytes(t_rvx_gl_geometry *g, const char *name) {
    t_rvx_gl_buffer_view *v = rvx_gl_buffer_list_get_view(g->list, rvx_gl_buffer_list_index_for_symbol(gensym(name)));
    // The size is that of the whole buffer in bytes, and -1 means that there is no view or no
    // buffer.
    return v && v->buffer ? v->buffer->size : -1;
  }
  // The chunk's cells, 8 floats each.
  static std::vector<std::array<float, 8>> cells(t_rvx_glchunk *c) {
    std::vector<std::array<float, 8>> out;
    if (!c || !c->m_vertex) return out;
    t_rvx_matrix_info info;
    object_method(c->m_vertex, _rvx_sym_getinfo, &info);
    char *data = nullptr;
    object_method(c->m_vertex, _rvx_sym_getdata, &data);
    // Steps by the matrix's own stride, since cells need not lie exactly 32 bytes apart. The tests
    // use floats 0 to 2 as the position and 5 to 7 as the normal.
    for (long i = 0; data && i < info.dim[0]; ++i) {
      std::array<float, 8> cell;
      std::memcpy(cell.data(), data + i * info.dimstride[0], sizeof cell);
      out.push_back(cell);
    }
    return out;
  }
  // Builds the scene again from the kept import (changed in place).
  static void rebuildScene(t_rvx_gl_model *x, const char *newName) {
    // The new name makes the model build its scene again from the import it holds, and the draw
    // carries that out. The result of the draw is ignored, because without a GL state it reports
    // an error anyway. Node and bone names take the new prefix, as in "robot2_ghost".
    object_attr_setsym(x, gensym("name"), gensym(newName));
    rvx_gl_model_draw(x);
  }
  // Named after the running test, so that no two tests share a context, a render or a frame.
  std::string context_ = std::string("modeldraw_") + testing::UnitTest::GetInstance()->current_test_info()->name();
  std::vector<Seen> seen_;
  std::vector<t_object *> owned_;
  t_object *frame_ = nullptr, *render_ = nullptr;
  zel::test::TempFolder dir_;
};

// The loop that runs once makes the three checks a single statement, so the macro can follow an if
// without braces. The first argument is evaluated three times and should have no side effects.
#define EXPECT_VEC3(v, X, Y, Z)   \
  do {                            \
    EXPECT_NEAR((v)[0], X, 1e-5); \
    EXPECT_NEAR((v)[1], Y, 1e-5); \
    EXPECT_NEAR((v)[2], Z, 1e-5); \
  } while (0)

// ---- meshes

TEST_F(ModelDraw, AHundredVertexMeshOfFiftyFacesGivesItsViewsAndChunk) {
  t_rvx_gl_model *x = gltf("hundred", "hundred.gltf", modeltest::indexedMesh(100, 50, true));
  ASSERT_TRUE(x->built);
  ASSERT_EQ(x->scene.numgroups, 1);
  t_rvx_gl_model_mesh *m = x->meshes[0];
  ASSERT_EQ(m->aimesh->mNumVertices, 100u);
  ASSERT_NE(m->geometry, nullptr);
  // 100 vertices of three 4-byte floats.
  EXPECT_EQ(viewBytes(m->geometry, "POSITION"), 1200);
  EXPECT_EQ(view(m->geometry, "POSITION").size(), 300u);
  std::vector<uint32_t> index;
  ASSERT_TRUE(vek::geometry::indexValues(m->geometry, &index));
  // 50 triangles of three corners give 150 indices, and at four bytes each they fill the 600 bytes
  // checked next.
  EXPECT_EQ(index.size(), 150u);
  EXPECT_EQ(viewBytes(m->geometry, "INDEX"), 600);
  // The chunk is not indexed: it holds one cell for each corner of a face, so 150 and not 100.
  EXPECT_EQ(cells(m->chunk).size(), 150u);
  EXPECT_EQ(view(m->geometry, "NORMAL").size(), 300u);
  ASSERT_NE(m->skinnormal, nullptr);
  // Every index names one of the mesh's vertices.
  for (uint32_t i : index) EXPECT_LT(i, 100u);
}

TEST_F(ModelDraw, AMeshWithoutNormalsHasNoNormalViewSkinnedNormalsOrChunkNormals) {
  dir_.write("bare.gltf", modeltest::indexedMesh(6, 4, false));
  t_rvx_gl_model *x = model("bare");
  // Has to be off before the file is read, or the import would supply the normals that the file
  // lacks.
  object_attr_setlong(x, gensym("gen_normals"), 0);
  read(x, "bare.gltf");
  ASSERT_TRUE(x->built);
  t_rvx_gl_model_mesh *m = x->meshes[0];
  ASSERT_EQ(m->aimesh->mNormals, nullptr);
  EXPECT_TRUE(view(m->geometry, "NORMAL").empty());
  EXPECT_FALSE(view(m->geometry, "POSITION").empty());
  EXPECT_EQ(m->skinnormal, nullptr);
  const auto c = cells(m->chunk);
  // Four faces of three corners.
  ASSERT_EQ(c.size(), 12u);
  for (const auto &cell : c)
    for (int p = 5; p < 8; ++p) EXPECT_EQ(cell[p], 0.f) << "as made";
}

TEST_F(ModelDraw, NormalizeMovesTheChunkPositionsButNotTheGeometrys) {
  t_rvx_gl_model *x = gltf("fit", "fit.gltf", modeltest::indexedMesh(20, 10, true));
  ASSERT_TRUE(x->built);
  t_rvx_gl_model_mesh *m = x->meshes[0];
  const float *mx = x->scene.normmatrix;
  ASSERT_NE(mx, nullptr);
  // With a scale of 1 the chunk and the geometry could agree by accident, and the test would prove
  // nothing.
  ASSERT_NE(mx[0], 1.f) << "the fixture needs a real scale";
  const auto positions = view(m->geometry, "POSITION");
  const aiMesh *ai = m->aimesh;
  ASSERT_EQ(positions.size(), ai->mNumVertices * 3u);
  // The geometry keeps the positions of the file, and the chunk checked below has the normalising
  // already applied.
  for (unsigned v = 0; v < ai->mNumVertices; ++v) EXPECT_VEC3(&positions[v * 3], ai->mVertices[v].x, ai->mVertices[v].y, ai->mVertices[v].z);
  const auto c = cells(m->chunk);
  for (unsigned f = 0; f < ai->mNumFaces; ++f)
    for (unsigned k = 0; k < 3; ++k) {
      const aiVector3D p = ai->mVertices[ai->mFaces[f].mIndices[k]];
      // The matrix is stored by columns: the scale stands at 0, 5 and 10 and the offset at 12, 13
      // and 14. The cell of corner k of face f is f * 3 + k, so face 2 starts at cell 6.
      EXPECT_VEC3(c[f * 3 + k].data(), p.x * mx[0] + mx[12], p.y * mx[5] + mx[13], p.z * mx[10] + mx[14]);
    }
}

// The chunks form one list in group order. To send a single group its chunk is cut from the list
// for the time of the draw and linked again afterwards, and both halves are checked.
TEST_F(ModelDraw, TheGroupsChunksAreChainedAndOneGoesOutAlone) {
  t_rvx_gl_model *x = obj("chain", 3);
  ASSERT_EQ(x->scene.numgroups, 3);
  for (int g = 0; g < 3; ++g) ASSERT_NE(x->meshes[g]->chunk, nullptr) << g;
  EXPECT_EQ(x->meshes[0]->chunk->next_chunk, x->meshes[1]->chunk);
  EXPECT_EQ(x->meshes[1]->chunk->next_chunk, x->meshes[2]->chunk);
  EXPECT_EQ(x->meshes[2]->chunk->next_chunk, nullptr);
  rvx_gl_model_mesh_drawchunk(x->meshes[0]);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].mesh, x->meshes[0]);
  EXPECT_TRUE(seen_[0].chunkAlone);
  EXPECT_EQ(x->meshes[0]->chunk->next_chunk, x->meshes[1]->chunk) << "linked again";
}

TEST_F(ModelDraw, ABoneWhoseNodeCannotBeFoundIsDropped) {
  t_rvx_gl_model *x = gltf("robot", "skinned_bar.gltf", modeltest::skinnedBar());
  ASSERT_TRUE(x->built);
  // The test edits the import that the model holds, and the rebuild then reads the changed data.
  aiMesh *ai = const_cast<aiMesh *>(x->meshes[0]->aimesh);
  ASSERT_EQ(ai->mNumBones, 2u);
  const aiString kept = ai->mBones[1]->mName;
  ai->mBones[1]->mName.Set("ghost");
  rebuildScene(x, "robot2");
  ASSERT_TRUE(x->built);
  // Taken from the model again after the rebuild, since an earlier pointer may no longer be
  // current.
  t_rvx_gl_model_mesh *m = x->meshes[0];
  // One of the two bones is left, and the dropped one has no entry in the bone table either.
  EXPECT_EQ(linklist_getsize(m->bonenames), 1);
  EXPECT_NE(hashtab_lookup(m->bones, gensym("robot2_ghost"), nullptr), KERR_NONE);
  ai->mBones[1]->mName = kept;
}

TEST_F(ModelDraw, FacesThatNameMissingVerticesOrTooFewAreSkippedAndLongOnesCut) {
  dir_.write("faces.gltf", modeltest::indexedMesh(8, 4, true));
  t_rvx_gl_model *x = model("faces");
  // Without normalising, the chunk's positions equal the import's exactly, so they can be compared
  // with no tolerance.
  object_attr_setlong(x, gensym("normalize"), 0);
  read(x, "faces.gltf");
  ASSERT_TRUE(x->built);
  aiMesh *ai = const_cast<aiMesh *>(x->meshes[0]->aimesh);
  ASSERT_EQ(ai->mNumFaces, 4u);
  // Face 0 names a vertex far past the eight, face 1 keeps two indices,
  // face 2 gets a fourth.
  const unsigned past = ai->mFaces[0].mIndices[1];
  ai->mFaces[0].mIndices[1] = 100000;
  ai->mFaces[1].mNumIndices = 2;
  // Assimp releases a face's indices with delete[], so the replacement has to come from new[].
  unsigned *four = new unsigned[4];
  for (unsigned k = 0; k < 3; ++k) four[k] = ai->mFaces[2].mIndices[k];
  four[3] = 0;
  delete[] ai->mFaces[2].mIndices;
  ai->mFaces[2].mIndices = four;
  ai->mFaces[2].mNumIndices = 4;
  rebuildScene(x, "faces2");
  t_rvx_gl_model_mesh *m = x->meshes[0];
  std::vector<uint32_t> index;
  ASSERT_TRUE(vek::geometry::indexValues(m->geometry, &index));
  // Face 0 is skipped for its far index and face 1 for having too few. Face 2 is cut to its first
  // three indices and face 3 is taken whole, which leaves six.
  const std::vector<uint32_t> want = {four[0], four[1], four[2], ai->mFaces[3].mIndices[0], ai->mFaces[3].mIndices[1],
                                      ai->mFaces[3].mIndices[2]};
  EXPECT_EQ(index, want);
  const auto c = cells(m->chunk);
  // The chunk keeps room for all four faces, 4 * 3 = 12 cells. The two usable faces fill cells 0
  // to 5 without gaps, and the rest stay zero.
  ASSERT_EQ(c.size(), 12u);
  EXPECT_EQ(at(c[0].data()), at(&ai->mVertices[four[0]].x)) << "the first usable face fills the first cells";
  EXPECT_EQ(at(c[5].data()), at(&ai->mVertices[ai->mFaces[3].mIndices[2]].x));
  for (size_t i = 6; i < c.size(); ++i) EXPECT_EQ(at(c[i].data()), (std::array<float, 3>{0, 0, 0})) << i;
  // Puts the face back as the import made it. Its neighbour's array still holds three indices, so
  // restoring the count is enough there.
  ai->mFaces[0].mIndices[1] = past;
  ai->mFaces[1].mNumIndices = 3;
}

// ---- skinning

TEST_F(ModelDraw, SkinningBlendsTheBoneTransformsByTheirWeights) {
  t_rvx_gl_model *x = gltf("body", "two_bones.gltf", modeltest::twoBoneSkin(), false);
  ASSERT_TRUE(x->built);
  t_rvx_gl_model_mesh *m = x->meshes[0];
  ASSERT_EQ(linklist_getsize(m->bonenames), 2);
  const float *p = m->skinpos;
  ASSERT_NE(p, nullptr);
  rvx_gl_model_mesh_doskinning(m, x->scene.nodetable, nullptr);
  // a moves by (0, 1, 0), b by (2, 0, 0).
  const aiMesh *ai = m->aimesh;
  // Vertices are recognised by their position, so the test does not depend on the order in which
  // the importer stores them.
  for (unsigned v = 0; v < ai->mNumVertices; ++v) {
    const aiVector3D q = ai->mVertices[v];
    std::array<float, 3> want{0, 0, 0};
    // Bone a has a quarter of the weight and carries the vertex to (1, 1, 0), and b has the rest
    // and carries it to (3, 0, 0). That gives x = 0.25 + 2.25 = 2.5 and y = 0.25.
    if (q == aiVector3D(1, 0, 0)) want = {0.25f * 1 + 0.75f * 3, 0.25f * 1, 0};
    if (q == aiVector3D(0, 1, 0)) want = {0, 2, 0};
    if (q == aiVector3D(0, 0, 1)) want = {2, 0, 1};
    EXPECT_VEC3(p + v * 3, want[0], want[1], want[2]);
  }
  EXPECT_EQ(m->skinpos, p) << "made at the build, reused";

  // Without the node of b at skinning time, b's offset matrix alone (here
  // the identity) places its share.
  t_hashtab *onlyA = hashtab_new(0);
  hashtab_flags(onlyA, 0);
  // The table borrows a node that belongs to the model.
  hashtab_store(onlyA, gensym("body_a"), reinterpret_cast<t_object *>(node(x, "body_a")));
  rvx_gl_model_mesh_doskinning(m, onlyA, nullptr);
  for (unsigned v = 0; v < ai->mNumVertices; ++v) {
    const aiVector3D q = ai->mVertices[v];
    // The share of a is 0.25 * (1, 1, 0), and b leaves its share at 0.75 * (1, 0, 0), so the sum
    // is (1, 0.25, 0). The vertex that hangs on b alone does not move.
    if (q == aiVector3D(1, 0, 0)) EXPECT_VEC3(p + v * 3, 1, 0.25f, 0);
    if (q == aiVector3D(0, 0, 1)) EXPECT_VEC3(p + v * 3, 0, 0, 1);
  }
  // Chucking drops the table without freeing what it holds, so the model's node survives.
  hashtab_chuck(onlyA);
}

TEST_F(ModelDraw, AWeightPastTheVerticesIsSkipped) {
  t_rvx_gl_model *x = gltf("body", "two_bones.gltf", modeltest::twoBoneSkin(), false);
  ASSERT_TRUE(x->built);
  t_rvx_gl_model_mesh *m = x->meshes[0];
  ASSERT_EQ(m->aimesh->mNumVertices, 4u);
  aiBone *bone = m->aimesh->mBones[0];
  ASSERT_GE(bone->mNumWeights, 1u);
  const unsigned kept = bone->mWeights[0].mVertexId;
  // Far past the mesh's four vertices: a skinning that trusted the index would write outside its
  // array.
  bone->mWeights[0].mVertexId = 10000;
  rvx_gl_model_mesh_doskinning(m, x->scene.nodetable, nullptr);
  bone->mWeights[0].mVertexId = kept;
  // Four vertices of three floats. The test asks just for finite values, since the share of the
  // redirected weight is missing from its vertex.
  for (int i = 0; i < 12; ++i) EXPECT_TRUE(std::isfinite(m->skinpos[i])) << i;
}

// ---- drawing

TEST_F(ModelDraw, WithoutAStateMatrixOutputSendsTheChunksAndOtherwiseTheDrawFails) {
  // Made without a context, so the draw finds no GL state.
  t_rvx_gl_model *x = obj("nostate", 3);
  ASSERT_TRUE(x->built);
  EXPECT_EQ(rvx_gl_model_draw(x), kVekEror);
  EXPECT_TRUE(seen_.empty());
  object_attr_setlong(x, gensym("matrixoutput"), 1);
  EXPECT_EQ(rvx_gl_model_draw(x), kVekNone);
  ASSERT_EQ(seen_.size(), 3u);
  for (int g = 0; g < 3; ++g) {
    EXPECT_EQ(seen_[g].kind, 'c');
    EXPECT_EQ(seen_[g].mesh, x->meshes[g]);
  }
  seen_.clear();
  // Groups are counted from 1 here, so 2 names meshes[1]. The value 0 stands for all of them.
  object_attr_setlong(x, gensym("drawgroup"), 2);
  EXPECT_EQ(rvx_gl_model_draw(x), kVekNone);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].mesh, x->meshes[1]);
}

TEST_F(ModelDraw, GeometryAndMeshxformWithoutASceneAreNullAndTheIdentity) {
  t_rvx_gl_model *x = model("empty");
  EXPECT_EQ(object_method(x, gensym("get_geometry")), nullptr);
  float m[16];
  // Filled with a value that the identity does not contain, so an answer that left the array
  // untouched would show.
  for (float &f : m) f = 7;
  object_method(x, gensym("get_meshxform"), m);
  // Every fifth element of a 4 by 4 matrix lies on its diagonal.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], i % 5 == 0 ? 1.f : 0.f) << i;

  t_rvx_gl_model *pair = gltf("pair", "shared.gltf", modeltest::sharedMesh(), false);
  ASSERT_TRUE(pair->built);
  EXPECT_EQ(object_method(pair, gensym("get_geometry")), pair->meshes[0]->geometry);
  object_method(pair, gensym("get_meshxform"), m);
  EXPECT_FLOAT_EQ(m[12], -1.f) << "the first instance, at x -1";
  EXPECT_FLOAT_EQ(m[13], 0.f);
}

TEST_F(ModelDraw, GetCacheAnswersTheChosenGroupsTangentCaches) {
  t_rvx_gl_model *x = obj("caches", 3);
  ASSERT_EQ(x->scene.numgroups, 3);
  object_attr_setlong(x, gensym("drawgroup"), 2);
  // The names are accepted in small or capital letters, and one that has no cache answers null.
  const struct {
    const char *name;
    t_rvx_gl_cache *want;
  } kCases[] = {{"tangent", x->meshes[1]->tangentcache},
                {"TANGENT", x->meshes[1]->tangentcache},
                {"bitangent", x->meshes[1]->bitangentcache},
                {"BITANGENT", x->meshes[1]->bitangentcache},
                {"normal", nullptr}};
  for (const auto &c : kCases) {
    // Without this check a group that never made its caches would pass, null being equal to null.
    EXPECT_NE(x->meshes[1]->tangentcache, nullptr);
    EXPECT_EQ(object_method(x, gensym("get_cache"), gensym(c.name)), c.want) << c.name;
  }
  object_attr_setlong(x, gensym("drawgroup"), 0);
  EXPECT_EQ(object_method(x, gensym("get_cache"), gensym("tangent")), x->meshes[0]->tangentcache) << "the first";
}

// Adds the context, render and frame to each test, so these need a display.
class ModelFrame : public ModelDraw {
 protected:
  void SetUp() override {
    ModelDraw::SetUp();
    startFrame();
  }
};

// One choice of group has to hold on three different paths, and the recorded kind shows which path
// each draw took.
TEST_F(ModelFrame, DrawgroupTwoDrawsTheSecondGroupAloneInEveryPath) {
  t_rvx_gl_model *x = obj("three", 3, context_.c_str());
  ASSERT_TRUE(x->built);
  object_attr_setlong(x, gensym("drawgroup"), 2);
  frame();
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].kind, 'd');
  EXPECT_EQ(seen_[0].mesh, x->meshes[1]);

  seen_.clear();
  t_rvx_gl_state *shadow = rvx_gl_state_create(nullptr);
  ASSERT_NE(shadow, nullptr);
  // A shadow pass is imitated by setting the flag and the state on the record and calling the draw
  // directly.
  x->ob3d->shadow_pass = 1;
  x->ob3d->shadow_state = shadow;
  EXPECT_EQ(rvx_gl_model_draw(x), kVekNone);
  // Flag and state are taken off the record before the state is destroyed, or the next frame would
  // draw with a dead one.
  x->ob3d->shadow_pass = 0;
  x->ob3d->shadow_state = nullptr;
  rvx_gl_state_destroy(shadow);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].kind, 's');
  EXPECT_EQ(seen_[0].mesh, x->meshes[1]);

  seen_.clear();
  object_attr_setlong(x, gensym("matrixoutput"), 1);
  frame();
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].kind, 'c');
  EXPECT_EQ(seen_[0].mesh, x->meshes[1]);
}

// A rebuild that is due has to wait for a normal draw. While it waits the shadow pass draws
// nothing but still reports success, and the build counter stays as it was.
TEST_F(ModelFrame, AShadowPassNeverRebuilds) {
  t_rvx_gl_model *x = obj("shade", 2, context_.c_str());
  frame();
  const long builds = x->meshes[0]->builds;
  t_rvx_gl_state *shadow = rvx_gl_state_create(nullptr);
  x->ob3d->shadow_pass = 1;
  x->ob3d->shadow_state = shadow;
  seen_.clear();
  // Set by hand, standing for a change made between two frames.
  x->rebuild = 1;
  EXPECT_EQ(rvx_gl_model_draw(x), kVekNone);
  EXPECT_TRUE(seen_.empty()) << "nothing drawn while a rebuild waits";
  EXPECT_EQ(x->meshes[0]->builds, builds);
  x->rebuild = 0;
  EXPECT_EQ(rvx_gl_model_draw(x), kVekNone);
  ASSERT_EQ(seen_.size(), 2u);
  for (const Seen &s : seen_) EXPECT_EQ(s.kind, 's');
  EXPECT_EQ(x->meshes[0]->builds, builds);
  x->ob3d->shadow_pass = 0;
  x->ob3d->shadow_state = nullptr;
  rvx_gl_state_destroy(shadow);
}

// The mode 5 sets the flag 0x10 and not 0x8, and the attribute then reads back as 2.
TEST_F(ModelFrame, MaterialModeFiveDrawsAsAllAndReadsBackTwo) {
  t_rvx_gl_model *x = obj("five", 2, context_.c_str());
  object_attr_setlong(x, gensym("material_mode"), 5);
  frame();
  EXPECT_TRUE(x->drawflags & 0x10);
  EXPECT_FALSE(x->drawflags & 0x8);
  EXPECT_EQ(object_attr_getlong(x, gensym("material_mode")), 2);
}

TEST_F(ModelFrame, AChangedTexMapRebuildsAtTheNextDrawAndAnUnchangedDrawDoesNot) {
  t_rvx_gl_model *x = obj("texmap", 2, context_.c_str());
  frame();
  // Taken after the first frame, so any building done on the first draw is already counted.
  const long builds = x->meshes[0]->builds;
  frame();
  EXPECT_EQ(x->meshes[0]->builds, builds) << "unchanged";
  object_attr_setlong(x, gensym("tex_map"), 2);
  frame();
  // Exactly one build more, and the request is cleared, so the frame after that would not build
  // again.
  EXPECT_EQ(x->meshes[0]->builds, builds + 1);
  EXPECT_FALSE(x->rebuild);
}

TEST_F(ModelFrame, DiffuseModeShowsEachGroupsDiffuseColour) {
  t_rvx_gl_model *x = obj("paint", 2, context_.c_str());
  set(x, "scale", "0.5 0.5 0.5");
  set(x, "lighting_enable", "1");
  frame();
  // Each of the two points lies on a different group.
  const auto left = rgb(20, 25), right = rgb(40, 25);
  // mat0's red is 0.25, mat1's 0.5; green and blue are alike.
  EXPECT_GT(left[1], 0) << "drawn";
  EXPECT_GT(right[0], left[0]);
  // Light falls on both groups alike, so the ratio of the file's colours has to survive in the
  // pixels: 0.5 against 0.25 is a factor of 2. The tolerance covers rounding to whole levels,
  // which the doubling enlarges.
  EXPECT_NEAR(right[0], 2 * left[0], 6);
  EXPECT_EQ(right[1], left[1]);
  EXPECT_EQ(right[2], left[2]);
  // A corner that the scaled model does not reach, so the background is seen there.
  EXPECT_EQ(rgb(2, 2), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(ModelFrame, MaterialObjectModeDrawsEveryGroup) {
  t_rvx_gl_model *x = obj("rmtl", 2, context_.c_str());
  set(x, "scale", "0.5 0.5 0.5");
  object_attr_setlong(x, gensym("material_mode"), 3);
  frame();
  // The flag that mode 3 sets. The pixels below then show that both groups really arrived in the
  // frame and not just at the observer.
  EXPECT_TRUE(x->drawflags & 0x20);
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_NE(rgb(20, 25), (std::array<int, 3>{0, 0, 0}));
  EXPECT_NE(rgb(40, 25), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(ModelFrame, AGroupTextureReplacesTheObjectsForItsGroupAlone) {
  t_rvx_gl_model *x = obj("tex", 2, context_.c_str());
  auto *objTex = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_texture"), gensym(context_.c_str())));
  auto *groupTex = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_texture"), gensym(context_.c_str())));
  ASSERT_NE(objTex, nullptr);
  ASSERT_NE(groupTex, nullptr);
  // Put at the front, so that the reverse walk in TearDown frees the model before the textures it
  // uses.
  owned_.insert(owned_.begin(), {objTex, groupTex});
  object_attr_setsym(objTex, gensym("name"), gensym("model_object_tex"));
  object_attr_setsym(groupTex, gensym("name"), gensym("model_group_tex"));
  set(x, "texture", "model_object_tex");
  t_atom a[2];
  // Group 1 is the first one, meshes[0].
  atom_setlong(a, 1);
  atom_setsym(a + 1, gensym("model_group_tex"));
  object_method_typed(x, gensym("texgroup"), 2, a, nullptr);
  frame();
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[0].unit[0], groupTex);
  EXPECT_EQ(seen_[1].unit[0], objTex);
  // Mode 2 marks a group with a texture of its own, and mode 1 one that falls back on the
  // object's.
  EXPECT_EQ(x->meshes[0]->texmode, 2);
  EXPECT_EQ(x->meshes[1]->texmode, 1);
}

TEST_F(ModelFrame, ThreeFileTexturesGoToUnitsZeroToTwoWhileTheirGroupDraws) {
  for (const char *png : {"a.png", "b.png", "c.png"}) writePng(dir_, png, 1.0);
  // The three kinds of map in one material give the group three texture names.
  dir_.write("lit.mtl", "newmtl three\nKd 1 1 1\nmap_Kd a.png\nmap_Ks b.png\nmap_Ka c.png\n");
  dir_.write("lit.obj", "mtllib lit.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nusemtl three\nf 1/1 2/2 3/3\n");
  t_rvx_gl_model *x = model("lit", context_.c_str());
  read(x, "lit.obj");
  ASSERT_TRUE(x->built);
  ASSERT_EQ(linklist_getsize(x->meshes[0]->texturenames), 3);
  g_record = x->ob3d;
  frame();
  ASSERT_EQ(seen_.size(), 1u);
  // For the time of the draw the record counts the group's textures as its own. The check after
  // the loop finds it back at 0, since the object has none.
  EXPECT_EQ(seen_[0].objectTextures, 3);
  for (int u = 0; u < 3; ++u) {
    // The place of a name in the list is also its texture unit.
    auto *name = static_cast<t_symbol *>(linklist_getindex(x->meshes[0]->texturenames, u));
    EXPECT_EQ(seen_[0].unit[u], rvx_object_findregistered(name)) << u;
  }
  EXPECT_EQ(x->ob3d->texture_count, 0) << "back to the object's own";
}

TEST_F(ModelFrame, AFileTextureShowsOnItsGroup) {
  writePng(dir_, "red.png", 1.0);
  dir_.write("red.mtl", "newmtl red\nKd 1 1 1\nmap_Kd red.png\n");
  dir_.write("red.obj", "mtllib red.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nusemtl red\nf 1/1 2/2 3/3\n");
  t_rvx_gl_model *x = model("red", context_.c_str());
  // With mode 0 the object's own white is used, so the pixel shows the texture's colour alone.
  object_attr_setlong(x, gensym("material_mode"), 0);
  read(x, "red.obj");
  ASSERT_TRUE(x->built);
  set(x, "scale", "0.5 0.5 0.5");
  set(x, "color", "1 1 1 1");
  frame();
  EXPECT_EQ(x->meshes[0]->texmode, 3);
  // A white object under a red texture.
  EXPECT_EQ(rgb(27, 29), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(rgb(2, 2), (std::array<int, 3>{0, 0, 0}));
}

// A patcher read at load: the model and its texture come before any GL
// context, and the texture shows once the window draws.
TEST_F(ModelDraw, AFileTextureReadBeforeTheWindowShowsOnceItOpens) {
  writePng(dir_, "red.png", 1.0);
  dir_.write("red.mtl", "newmtl red\nKd 1 1 1\nmap_Kd red.png\n");
  dir_.write("red.obj", "mtllib red.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nusemtl red\nf 1/1 2/2 3/3\n");
  // Makes sure that no context is current when the file and its texture are read.
  rvx_gl_set_context(nullptr);
  t_rvx_gl_model *x = model("early", context_.c_str());
  object_attr_setlong(x, gensym("material_mode"), 0);
  read(x, "red.obj");
  ASSERT_EQ(rvx_gl_get_context(), nullptr);
  // The texture object is already made, although nothing could be uploaded for it yet.
  ASSERT_EQ(linklist_getsize(x->textures), 1);
  // The context comes into being here, after the model, and the frame below has to bring the
  // texture along.
  startFrame();
  set(x, "scale", "0.5 0.5 0.5");
  set(x, "color", "1 1 1 1");
  frame();
  EXPECT_EQ(x->meshes[0]->texmode, 3);
  EXPECT_EQ(rgb(27, 29), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(rgb(2, 2), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(ModelFrame, AMeshOfTwoNodesIsDrawnUnderEachNodesTransform) {
  t_rvx_gl_model *x = gltf("pair", "shared.gltf", modeltest::sharedMesh(), false, context_.c_str());
  ASSERT_TRUE(x->built);
  set(x, "position", "0.5 0 0");
  frame();
  ASSERT_EQ(seen_.size(), 2u);
  // One mesh record drawn twice, so the two draws can differ in nothing but their matrices.
  EXPECT_EQ(seen_[0].mesh, seen_[1].mesh);
  // The world matrix of the object (x 0.5) times the node's (y 2) alone.
  t_rvx_mat4 object, node, want;
  std::memcpy(object.m, x->ob3d->model_matrix, sizeof object.m);
  rvx_mat4_translation(&node, 0, 2, 0);
  // The object's matrix stands on the left: the node is placed inside the object, which gives x
  // 0.5 and y 2.
  rvx_mat4_mult(&want, &object, &node);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(seen_[1].world[i], want.m[i], 1e-5) << i;
  EXPECT_NEAR(seen_[1].world[12], 0.5, 1e-5);
  EXPECT_NEAR(seen_[1].world[13], 2, 1e-5);
  // The first node sits at x -1, so 0.5 - 1 = -0.5.
  EXPECT_NEAR(seen_[0].world[12], -0.5, 1e-5);
}

// The previous modelview is kept per mesh and not per node. When a mesh is drawn under two nodes,
// the second draw finds what the first one has just stored.
TEST_F(ModelFrame, WithMaterialObjectsAndKeptMatricesTheInstancesShareOnePreviousModelview) {
  t_rvx_gl_model *x = gltf("pair", "shared.gltf", modeltest::sharedMesh(), false, context_.c_str());
  ASSERT_TRUE(x->built);
  object_attr_setlong(x, gensym("material_mode"), 3);
  g_record = x->ob3d;
  // A normal frame first, so that the direct draws below have a state to work with.
  frame();
  // A pass that keeps the previous matrices (the scene graph sets the flag
  // for each draw of such a pass).
  seen_.clear();
  x->ob3d->keep_matrices = 1;
  EXPECT_EQ(rvx_gl_model_draw(x), kVekNone);
  ASSERT_EQ(seen_.size(), 2u);
  // The flag appears when material objects and kept matrices come together, and is gone again
  // below once keep_matrices is 0.
  EXPECT_TRUE(x->drawflags & 0x400);
  // The second node is handed the first one's modelview, and the mesh keeps the last.
  EXPECT_EQ(seen_[1].saved, seen_[0].modelview);
  EXPECT_NE(seen_[1].modelview, seen_[0].modelview);
  std::array<float, 16> kept;
  std::memcpy(kept.data(), x->meshes[0]->prevmodelview, sizeof kept);
  EXPECT_EQ(kept, seen_[1].modelview);

  // Without the flag nothing is stored or handed over.
  for (float &f : x->meshes[0]->prevmodelview) f = 7;
  for (float &f : x->ob3d->saved_modelview) f = 5;
  seen_.clear();
  x->ob3d->keep_matrices = 0;
  EXPECT_EQ(rvx_gl_model_draw(x), kVekNone);
  EXPECT_FALSE(x->drawflags & 0x400);
  ASSERT_EQ(seen_.size(), 2u);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(x->meshes[0]->prevmodelview[i], 7.f) << i;
    EXPECT_EQ(seen_[1].saved[i], 5.f) << i;
  }
  x->ob3d->keep_matrices = 0;
}

// A skinned mesh is normally placed with the help of its parent's inverse. Scaled by 0 the parent
// has none, and the world matrix expected here is simply the object's times the node's own.
TEST_F(ModelFrame, ASkinnedMeshUnderASingularParentTakesTheNodesWorldMatrix) {
  t_rvx_gl_model *x = gltf("robot", "skinned_bar.gltf", modeltest::skinnedBar(), false, context_.c_str());
  ASSERT_TRUE(x->built);
  t_rvx_gl_model_node *holder = node(x, "robot_skin_holder");
  ASSERT_NE(holder, nullptr);
  ASSERT_NE(holder->parent, nullptr);
  // The root scaled by 0 (kept by the loader's world update).
  for (int i : {0, 5, 10}) holder->parent->localmatrix[i] = 0;
  frame();
  ASSERT_EQ(seen_.size(), 1u);
  t_rvx_mat4 object, world, want;
  std::memcpy(object.m, x->ob3d->model_matrix, sizeof object.m);
  std::memcpy(world.m, holder->worldmatrix, sizeof world.m);
  rvx_mat4_mult(&want, &object, &world);
  for (int i = 0; i < 16; ++i) {
    // Dividing by a zero determinant would show up as infinities or NaN.
    EXPECT_TRUE(std::isfinite(seen_[0].world[i])) << i;
    EXPECT_NEAR(seen_[0].world[i], want.m[i], 1e-5) << i;
  }
}

TEST_F(ModelFrame, TurningABoneBendsTheSkinnedBar) {
  t_rvx_gl_model *x = gltf("robot", "skinned_bar.gltf", modeltest::skinnedBar(), false, context_.c_str());
  ASSERT_TRUE(x->built);
  set(x, "scale", "0.4 0.4 0.4");
  set(x, "position", "-0.2 -0.4 0");
  set(x, "color", "0 1 0 1");
  frame();
  // A copy of three vertices: the skinning writes into the same array again, so a pointer would
  // show the new values.
  const auto before = std::vector<float>(x->meshes[0]->skinpos, x->meshes[0]->skinpos + 9);
  // (0.75, 0.1) of the bar lies inside its first shape only, (0.29, 0.96)
  // inside its bent one only.
  const auto nearBefore = rgb(35, 33), farBefore = rgb(29, 24);
  // Held at 0.5 s: the animation does not run on between the draws.
  t_atom a[2];
  // Animation 0 gets the rate 0. The index in a[0] stays for the next message, and just the second
  // atom changes, from the rate to the time.
  atom_setlong(a, 0);
  atom_setfloat(a + 1, 0);
  object_method_typed(x, gensym("animrate"), 2, a, nullptr);
  atom_setfloat(a + 1, 0.5);
  object_method_typed(x, gensym("animtime"), 2, a, nullptr);
  frame();
  const float *after = x->meshes[0]->skinpos;
  const aiMesh *ai = x->meshes[0]->aimesh;
  for (unsigned v = 0; v < 3; ++v) {
    const aiVector3D q = ai->mVertices[v];
    // The vertex at the origin does not move with the hand, and has to stay where it was.
    if (q == aiVector3D(0, 0, 0)) EXPECT_VEC3(after + v * 3, before[v * 3], before[v * 3 + 1], before[v * 3 + 2]);
    // The hand rises by 1: its vertex all the way, the shared one half.
    if (q == aiVector3D(1, 0, 0)) EXPECT_VEC3(after + v * 3, 1, 1, 0);
    // Shared in equal parts by the moving bone and the resting one, so it rises by 0.5, from 1 to
    // 1.5.
    if (q == aiVector3D(0, 1, 0)) EXPECT_VEC3(after + v * 3, 0, 1.5f, 0);
  }
  // The two points change places: the first goes from green to black and the second from black to
  // green. A bar that merely vanished or grew would fail one of them.
  EXPECT_EQ(nearBefore, (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ(farBefore, (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(rgb(35, 33), (std::array<int, 3>{0, 0, 0})) << "the far end went up";
  EXPECT_EQ(rgb(29, 24), (std::array<int, 3>{0, 255, 0}));
}

TEST_F(ModelFrame, TheSkeletonAndAxesLeaveTheNextFramesColoursAlone) {
  t_rvx_gl_model *x = gltf("robot", "skinned_bar.gltf", modeltest::skinnedBar(), false, context_.c_str());
  ASSERT_TRUE(x->built);
  set(x, "scale", "0.4 0.4 0.4");
  set(x, "position", "-0.2 -0.4 0");
  set(x, "color", "0 1 0 1");
  object_attr_setlong(x, gensym("drawskeleton"), 1);
  object_attr_setlong(x, gensym("nodeaxes"), 1);
  frame();
  // The second frame is the one that counts, since a colour left behind by the bones and axes of
  // the first would tint the bar here.
  frame();
  // Inside the bar, away from the bones' spheres and the axes.
  EXPECT_EQ(rgb(35, 33), (std::array<int, 3>{0, 255, 0}));
}

// The length of a node's axes is 0.75 times its distance from the node drawn before it. In the
// second file the last step goes from (-1, 0, 0) to (0, 2, 0), which is the root of 1 + 4, so
// about 1.68. A lone node gets 0.75.
TEST_F(ModelFrame, NodeAxesDrawOneTripleANodeScaledByTheStepFromTheLast) {
  const struct {
    const char *file;
    std::string json;
    size_t triples;
    double last;  // the length of the last triple drawn
  } kCases[] = {
      {"single.gltf", modeltest::gltf({{"root", {}}}), 1, 0.75},
      // pair at 0, left at x -1, right at y 2: the right one's step is sqrt 5.
      {"shared.gltf", modeltest::sharedMesh(), 3, 0.75 * std::sqrt(5.0)},
  };
  for (const auto &c : kCases) {
    t_rvx_gl_model *x = gltf("axes", c.file, c.json, false, context_.c_str());
    ASSERT_TRUE(x->built) << c.file;
    std::vector<vek::geometry::DrawCall> calls;
    // Drawn once without counting, so that work done on the first draw alone does not enter the
    // comparison.
    frame();
    vek::geometry::draw_calls = &calls;
    frame();
    // The calls of a frame without any helpers, against which the skeleton's are compared.
    const size_t plain = calls.size();
    calls.clear();
    object_attr_setlong(x, gensym("drawskeleton"), 1);
    frame();
    EXPECT_EQ(calls.size(), plain) << c.file << ": no bones, nothing more";
    calls.clear();
    object_attr_setlong(x, gensym("nodeaxes"), 1);
    frame();
    size_t lines = 0;
    // Adds 1 for each call that draws three separate lines, since the comparison yields a bool.
    for (const auto &d : calls) lines += d.mode == GL_LINES && d.count == 6;
    EXPECT_EQ(lines, c.triples) << c.file << ": one triple a node";
    // The recorder belongs to this pass of the loop, so the global pointer has to let go of it
    // before the pass ends.
    vek::geometry::draw_calls = nullptr;
    // The immediate builder still holds the last thing drawn through it, which is the axes of the
    // last node.
    t_rvx_gl_geometry *g = rvx_gl_immediate_getgeometry();
    const auto p = view(g, "POSITION");
    // The geometry taken from the immediate builder is ours.
    if (g) object_free(g);
    // Six vertices of three floats. The ends of the axes are vertices 1, 3 and 5, so the x of the
    // first is at 3, the y of the second at 3 * 3 + 1 = 10 and the z of the third at 5 * 3 + 2 =
    // 17.
    ASSERT_EQ(p.size(), 18u) << c.file;
    EXPECT_NEAR(p[3], c.last, 1e-5) << c.file << ": x axis";
    EXPECT_NEAR(p[10], c.last, 1e-5) << c.file << ": y axis";
    EXPECT_NEAR(p[17], c.last, 1e-5) << c.file << ": z axis";
    object_attr_setlong(x, gensym("nodeaxes"), 0);
    object_attr_setlong(x, gensym("drawskeleton"), 0);
    // Freed here so that the next file starts without this model in the frame. It was the last one
    // added, so the pop removes its entry and TearDown does not free it a second time.
    object_free(&x->ob);
    owned_.pop_back();
  }
}

TEST_F(ModelFrame, MatrixOutputSetsTheGroupColoursWhileItGoesOutAndRestoresThem) {
  t_rvx_gl_model *x = obj("out", 2, context_.c_str());
  object_attr_setlong(x, gensym("matrixoutput"), 1);
  object_attr_setlong(x, gensym("material_mode"), 2);
  set(x, "mat_diffuse", "0.9 0.9 0.9 1");
  set(x, "shininess", "3");
  // Lets the observer copy the record's material while a group goes out, which is when it differs
  // from the object's own.
  g_record = x->ob3d;
  frame();
  ASSERT_EQ(seen_.size(), 2u);
  // The colours and the shininess of 12 come from the file's materials, one per group.
  EXPECT_FLOAT_EQ(seen_[0].diffuse[0], 0.25f);
  EXPECT_FLOAT_EQ(seen_[1].diffuse[0], 0.5f);
  EXPECT_FLOAT_EQ(seen_[0].shininess, 12.f);
  // After the frame the record holds what the attributes set, 0.9 and 3, and nothing of the last
  // group.
  EXPECT_FLOAT_EQ(x->ob3d->mat_diffuse[0], 0.9f);
  EXPECT_FLOAT_EQ(x->ob3d->shininess, 3.f);

  seen_.clear();
  // In mode 1 the group's colour still reaches the diffuse value during the draw, and the object's
  // colour has to be back afterwards.
  object_attr_setlong(x, gensym("material_mode"), 1);
  set(x, "color", "0.1 0.2 0.3 1");
  frame();
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_FLOAT_EQ(seen_[1].diffuse[0], 0.5f) << "color sets the diffuse too";
  EXPECT_FLOAT_EQ(x->ob3d->color[0], 0.1f);
  EXPECT_FLOAT_EQ(x->ob3d->color[2], 0.3f);
}

}  // namespace
