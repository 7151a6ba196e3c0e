// The iso-surface object: its setters and flags, the fields it takes, the
// rows its polygonisation writes into the chunk and the vertices it hands
// to the geometry, the consistency of its marching tables, and one
// surface drawn into a 64 x 48 off-screen frame.
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/objects/shapes/isosurf_internal.h"
#include "engine/scene/scenegraph_internal.h"
#include "tests/engine/objects/shapes/gridshape_testing.h"
#include "tests/support/test_console.h"

namespace {

using gridtest::geometryOf;
using gridtest::getText;
using gridtest::send;
using gridtest::setText;
using gridtest::viewsOf;

using Fill = std::function<float(long, long, long)>;

// Corner offsets (x, y, z) in the object's corner order.
const int kCorner[8][3] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {1, 0, 0}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0}};

// Feeds small scalar fields to the iso-surface object and checks the triangles it extracts from
// them. The fixture makes a named field, hands its name to the object, draws once, and reads back
// the rows of the chunk or the views of the geometry. Two flags run through the setter tests:
// `dirty` asks for a new march, and `setup` asks for the sampled grid to be made again as well.
// The table tests need no object; they derive the crossed edges from the corner numbers and
// compare them with the stored tables. The last test draws a surface through a render object into
// a small matrix and reads its pixels.
struct Row {
  float v[kIsosurfPlanes];
};

class Isosurf : public gridtest::OwningTest<t_rvx_gl_isosurf> {
 protected:
  void SetUp() override {
    vek::test::startGl();
    ASSERT_EQ(rvx_gl_isosurf_init(), KERR_NONE);
  }
  t_rvx_gl_isosurf *surface(const char *context = "") { return make("rvx_gl_isosurf", context); }
  // A one-plane field of dx x dy x dz cells, registered under `name`.
  t_object *field(const char *name, long dx, long dy, long dz, const Fill &f, t_symbol *type = _rvx_sym_float32) {
    t_rvx_matrix_info info;
    rvx_matrix_info_default(&info);
    info.type = type;
    info.planecount = 1;
    info.dimcount = 3;
    info.dim[0] = dx;
    info.dim[1] = dy;
    info.dim[2] = dz;
    auto *m = static_cast<t_object *>(rvx_object_new(gensym("rvx_matrix"), &info));
    if (!m) return nullptr;
    // Registering may return another object than the one passed in, so only the returned pointer
    // is used and owned from here on.
    m = static_cast<t_object *>(rvx_object_register(m, gensym(name)));
    // TearDown frees from the back of the list, so a field put at the front goes after all the
    // surfaces that may still refer to it.
    owned_.insert(owned_.begin(), m);
    // The strides are known only once the matrix exists, so the info is read again before any cell
    // is addressed.
    object_method(m, _rvx_sym_getinfo, &info);
    char *data = nullptr;
    object_method(m, _rvx_sym_getdata, &data);
    for (long i = 0; i < dx; ++i)
      for (long j = 0; j < dy; ++j)
        for (long k = 0; k < dz; ++k) {
          char *cell = data + i * info.dimstride[0] + j * info.dimstride[1] + k * info.dimstride[2];
          const float v = f(i, j, k);
          if (type == _rvx_sym_float32)
            std::memcpy(cell, &v, sizeof v);
          else
            *reinterpret_cast<unsigned char *>(cell) = (unsigned char)v;
        }
    return m;
  }
  // Hands over the field by its registered name, as a message with one symbol, and not as a
  // pointer.
  void give(t_rvx_gl_isosurf *x, const char *name) {
    t_atom a;
    atom_setsym(&a, gensym(name));
    object_method_typed(x, gensym("rvx_matrix"), 1, &a, nullptr);
  }
  // The rows the last polygonisation wrote.
  std::vector<Row> rows(t_rvx_gl_isosurf *x) {
    std::vector<Row> out;
    t_rvx_matrix_info info;
    object_method(x->chunk->m_vertex, _rvx_sym_getinfo, &info);
    char *data = nullptr;
    object_method(x->chunk->m_vertex, _rvx_sym_getdata, &data);
    // `trianglecount` counts vertices, one for each row, so it is the right bound here without a
    // factor of three. The rows beyond it in the chunk are not read.
    for (t_atom_long r = 0; r < x->trianglecount; ++r) {
      Row row;
      std::memcpy(row.v, data + r * info.dimstride[1], sizeof row.v);
      out.push_back(row);
    }
    return out;
  }
  long chunkRows(t_rvx_gl_isosurf *x) {
    t_rvx_matrix_info info;
    object_method(x->chunk->m_vertex, _rvx_sym_getinfo, &info);
    // The number of vertices the chunk has room for, whether or not a march has filled them.
    return info.dim[0] * info.dim[1];
  }
  // A 2 x 2 x 2 field polygonised in one cube: corner c low (0) when bit c
  // of `low` is set, else 1, at level 0.5.
  std::vector<Row> oneCube(int low, const char *mode = "cubes") {
    // The name carries the case and the mode, because one test makes several of these fields and
    // they all stay registered until its end.
    const std::string name = "iso_cube_" + std::to_string(low) + mode;
    field(name.c_str(), 2, 2, 2, [&](long i, long j, long k) {
      // Corner numbers do not follow from the coordinates by counting in binary (corner 2 is (0,
      // 1, 1)), so the number is looked up in kCorner.
      for (int c = 0; c < 8; ++c)
        if (kCorner[c][0] == i && kCorner[c][1] == j && kCorner[c][2] == k) return (low >> c) & 1 ? 0.f : 1.f;
      return 1.f;
    });
    t_rvx_gl_isosurf *x = surface();
    setText(x, "dim", "1 1 1");
    setText(x, "mode", mode);
    setText(x, "isolevel", "0.5");
    give(x, name.c_str());
    send(x, "ob3d_draw");
    return rows(x);
  }
};

// ---- setters and flags

TEST_F(Isosurf, ANewObjectWithoutAFieldDrawsNothing) {
  t_rvx_gl_isosurf *x = surface();
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(getText(x, "mode"), "cubes");
  EXPECT_EQ(getText(x, "autocolor"), "none");
  EXPECT_EQ(getText(x, "autonormals"), "1");
  EXPECT_EQ(getText(x, "isolevel"), "1");
  EXPECT_EQ(getText(x, "epsilon"), "0.12");
  EXPECT_EQ(getText(x, "dim"), "20 20 20");
  // 15 rows for each cube hold five triangles, the longest case in the cube table: 120000 rows for
  // 8000 cubes, reserved before any field is given.
  EXPECT_EQ(chunkRows(x), 15 * 20 * 20 * 20);
  send(x, "ob3d_draw");
  EXPECT_EQ(getText(x, "trianglecount"), "0");
  EXPECT_EQ(geometryOf(x), nullptr);
}

TEST_F(Isosurf, DimChangesOnlyTheAxesAboveZeroAndTheSameValuesRaiseNothing) {
  t_rvx_gl_isosurf *x = surface();
  // Cleared by hand, so that a flag seen afterwards can only come from the setter.
  x->dirty = x->setup = 0;
  setText(x, "dim", "8 0 -3");
  EXPECT_EQ(getText(x, "dim"), "8 20 20");
  // The edge of one cube when the axis is cut into that many: 1 / 8 and 1 / 20.
  EXPECT_FLOAT_EQ(x->cube_size[0], 0.125f);
  EXPECT_FLOAT_EQ(x->cube_size[1], 0.05f);
  EXPECT_EQ(chunkRows(x), 15 * 8 * 20 * 20);
  EXPECT_TRUE(x->dirty && x->setup);
  x->dirty = x->setup = 0;
  t_rvx_glchunk *chunk = x->chunk;
  // Both spellings come to 8 20 20, the first because values of 0 and below leave their axis
  // alone. Neither may raise a flag or replace the chunk.
  setText(x, "dim", "8 0 -3");
  setText(x, "dim", "8 20 20");
  EXPECT_FALSE(x->dirty || x->setup);
  EXPECT_EQ(x->chunk, chunk) << "no new chunk";
}

TEST_F(Isosurf, TetraModeRemakesTheChunkWithThirtySixRowsACube) {
  t_rvx_gl_isosurf *x = surface();
  setText(x, "mode", "tetra");
  // 36 rows leave room for six tetrahedra with two triangles each, 288000 rows at this size.
  EXPECT_EQ(chunkRows(x), 36 * 20 * 20 * 20);
  setText(x, "mode", "cubes");
  EXPECT_EQ(chunkRows(x), 15 * 20 * 20 * 20);
  // A mode it does not know keeps the chunk's size and writes nothing.
  setText(x, "mode", "spheres");
  EXPECT_EQ(chunkRows(x), 15 * 20 * 20 * 20);
}

TEST_F(Isosurf, DimsWhoseChunkCannotBeMadeAreRefusedAndTheOldOnesKept) {
  t_rvx_gl_isosurf *x = surface();
  setText(x, "dim", "4 4 4");
  // The first is simply too large at 15,000,000 rows. The other two overflow 64 bits: the cube of
  // 2^32 wraps to 0, and 2^63 - 1 times 4 wraps to -4, so a check made only on the finished
  // product could miss them.
  for (const char *dims : {"100 100 100", "4294967296 4294967296 4294967296", "9223372036854775807 2 2"}) {
    SCOPED_TRACE(dims);
    zel::test::TestConsole console;
    t_rvx_glchunk *chunk = x->chunk;
    setText(x, "dim", dims);
    EXPECT_EQ(getText(x, "dim"), "4 4 4");
    // The same pointer shows that the old chunk was kept, not freed and made again at the old
    // size.
    EXPECT_EQ(x->chunk, chunk);
    EXPECT_EQ(chunkRows(x), 15 * 4 * 4 * 4);
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_NE(console.lines()[0].text.find("rvx.gl.isosurf: dim"), std::string::npos);
  }
  // Tetra mode at a dim whose cubes fit but whose tetrahedra do not.
  setText(x, "dim", "40 40 40");
  // 64000 cubes need 960,000 rows at 15 each but 2,304,000 at 36. The switch to tetra is refused
  // as a whole, so the mode reads back as "cubes" and still agrees with the chunk.
  ASSERT_EQ(chunkRows(x), 15 * 40 * 40 * 40);
  zel::test::TestConsole console;
  setText(x, "mode", "tetra");
  EXPECT_EQ(getText(x, "mode"), "cubes");
  EXPECT_EQ(chunkRows(x), 15 * 40 * 40 * 40);
  EXPECT_EQ(console.lines().size(), 1u);
}

TEST_F(Isosurf, AutonormalsChoosesTwelveOrNineFloatVertices) {
  // The value equals the x index, 0 or 1, so the level 0.5 cuts the field in a plane across x.
  field("iso_plane_n", 2, 2, 2, [](long i, long, long) { return (float)i; });
  for (int on : {0, 1}) {
    SCOPED_TRACE(on);
    t_rvx_gl_isosurf *x = surface();
    setText(x, "dim", "2 2 2");
    setText(x, "isolevel", "0.5");
    setText(x, "autonormals", std::to_string(on).c_str());
    give(x, "iso_plane_n");
    send(x, "ob3d_draw");
    ASSERT_GT(x->trianglecount, 0);
    // Position, texture coordinate and colour take 3 + 2 + 4 = 9 floats, and a normal adds 3: 36
    // or 48 bytes a vertex.
    EXPECT_EQ(x->buffer_size, x->trianglecount * (on ? 12 : 9) * (long)sizeof(float));
    const gridtest::Views v = viewsOf(geometryOf(x));
    EXPECT_EQ(v.vertices(), x->trianglecount);
    EXPECT_EQ(v.normal.empty(), on == 0);
    EXPECT_EQ((long)v.color.size(), x->trianglecount * 4);
  }
}

TEST_F(Isosurf, IsolevelAndAutocolorKeepTheGridEpsilonAndANewFieldRebuildIt) {
  auto sphere = [](long i, long j, long k) {
    const float d[3] = {(i + 0.5f) / 8 - 0.5f, (j + 0.5f) / 8 - 0.5f, (k + 0.5f) / 8 - 0.5f};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  };
  field("iso_keep", 8, 8, 8, sphere);
  t_rvx_gl_isosurf *x = surface();
  setText(x, "dim", "8 8 8");
  // A step over more than one cell: no normal near the surface is (0, 0, 0),
  // which would read as not yet computed.
  setText(x, "epsilon", "0.2");
  setText(x, "isolevel", "0.3");
  give(x, "iso_keep");
  send(x, "ob3d_draw");
  ASSERT_GT(x->trianglecount, 0);
  // The count must have moved at all, or finding it unchanged later would prove nothing.
  ASSERT_GT(x->normal_computations, 0);
  // Kept to show that the later marches work on the same grid of points.
  rvx_gl_isosurf_point *points = x->points;
  // The same level again polygonises nothing new; a new level re-marches
  // the same grid, and going back to the first level needs no normal that
  // was not computed for it already.
  setText(x, "isolevel", "0.3");
  EXPECT_FALSE(x->dirty);
  setText(x, "isolevel", "0.25");
  EXPECT_TRUE(x->dirty);
  EXPECT_FALSE(x->setup);
  send(x, "ob3d_draw");
  // Taken after both levels have been marched, so it covers the normals of both. Going back to 0.3
  // and then changing the colour mode must add none.
  const long first = x->normal_computations;
  setText(x, "isolevel", "0.3");
  send(x, "ob3d_draw");
  setText(x, "autocolor", "normal");
  send(x, "ob3d_draw");
  EXPECT_EQ(x->normal_computations, first) << "the cached normals were used";
  EXPECT_EQ(x->points, points);
  // The normals depend on the step, so a new epsilon has to drop the cached ones; a new level or
  // colour mode does not.
  setText(x, "epsilon", "0.3");
  EXPECT_TRUE(x->setup);
  send(x, "ob3d_draw");
  const long afterEpsilon = x->normal_computations;
  EXPECT_GT(afterEpsilon, first) << "a new epsilon computes the normals again";
  // The same name given again still counts as a new field, because the cells behind the name may
  // have changed.
  give(x, "iso_keep");
  EXPECT_TRUE(x->setup);
  send(x, "ob3d_draw");
  EXPECT_GT(x->normal_computations, afterEpsilon) << "a new field computes them again";
}

// ---- fields

TEST_F(Isosurf, ANameWithNoMatrixPostsAndKeepsTheOldField) {
  field("iso_old", 2, 2, 2, [](long i, long, long) { return (float)i; });
  t_rvx_gl_isosurf *x = surface();
  give(x, "iso_old");
  // The pointer the object holds, remembered so that the failed lookup can be shown to leave it in
  // place.
  t_object *old = x->field;
  ASSERT_NE(old, nullptr);
  zel::test::TestConsole console;
  give(x, "iso_nothing_registered_here");
  EXPECT_EQ(gridtest::consoleTexts(console), std::vector<std::string>{"rvx.gl.isosurf: couldn't get matrix object!"});
  EXPECT_EQ(x->field, old);
}

TEST_F(Isosurf, ACharFieldIsPolygonisedAsAFloatCopyAndTheSenderStaysAsItWas) {
  // Char cells read 0..1 in the copy: 255 reads 1.
  t_object *m = field("iso_char", 2, 2, 2, [](long i, long, long) { return i ? 255.f : 0.f; }, gensym("char"));
  ASSERT_NE(m, nullptr);
  for (long lockedBefore : {0L, 1L}) {
    SCOPED_TRACE(lockedBefore);
    // Puts the sender's lock into a known state. Both states are tried because an object that
    // merely unlocked at the end would pass with the first one alone.
    object_method(m, _rvx_sym_lock, (void *)(t_ptr_int)lockedBefore);
    t_rvx_gl_isosurf *x = surface();
    setText(x, "dim", "1 1 1");
    setText(x, "isolevel", "0.5");
    give(x, "iso_char");
    // The lock message returns the state before the call, so this reads what the object left
    // behind. It also unlocks the matrix for the next round.
    EXPECT_EQ((long)(t_ptr_int)object_method(m, _rvx_sym_lock, (void *)0), lockedBefore);
    EXPECT_EQ(vek::test::infoOf(m).type, gensym("char"));
    ASSERT_NE(x->field, nullptr);
    // The object keeps a float32 field of its own, while the sender's type must still read char.
    EXPECT_EQ(vek::test::infoOf(x->field).type, _rvx_sym_float32);
    send(x, "ob3d_draw");
    // Corners 0-3 (x = 0) below, 4-7 above: the square across x = 0.5.
    const std::vector<Row> r = rows(x);
    ASSERT_EQ(r.size(), 6u);
    for (const Row &row : r) EXPECT_FLOAT_EQ(row.v[0], 0.5f);
  }
}

TEST_F(Isosurf, AFieldAllOnOneSideWritesNoVertex) {
  // Below, exactly on and above the level of 0.5. Cells equal to the level must all fall on the
  // same side, or a flat field would give triangles without any extent.
  for (float value : {0.f, 0.5f, 2.f}) {
    SCOPED_TRACE(value);
    const std::string name = "iso_flat_" + std::to_string(value);
    field(name.c_str(), 4, 4, 4, [&](long, long, long) { return value; });
    for (const char *mode : {"cubes", "tetra"}) {
      t_rvx_gl_isosurf *x = surface();
      setText(x, "mode", mode);
      setText(x, "dim", "4 4 4");
      setText(x, "isolevel", "0.5");
      give(x, name.c_str());
      send(x, "ob3d_draw");
      EXPECT_EQ(x->trianglecount, 0) << mode;
    }
  }
}

TEST_F(Isosurf, OneCornerAcrossTheLevelWritesOneTriangleOnItsEdges) {
  for (int c = 0; c < 8; ++c) {
    SCOPED_TRACE(c);
    // The corner alone below the level, then alone above it: for corner 0 the masks are 1 and 254.
    // Both cut the same three edges, so the same positions are expected.
    for (int low : {1 << c, 255 & ~(1 << c)}) {
      const std::vector<Row> r = oneCube(low);
      ASSERT_EQ(r.size(), 3u);
      // Each vertex halfway along an edge from corner c: one coordinate 0.5,
      // the others those of the corner.
      for (const Row &row : r) {
        int halves = 0;
        for (int a = 0; a < 3; ++a) {
          // With values 0 and 1 and the level at 0.5, the crossing lies exactly halfway along the
          // edge, so exact comparison works.
          if (row.v[a] == 0.5f)
            ++halves;
          else
            EXPECT_EQ(row.v[a], (float)kCorner[c][a]);
        }
        EXPECT_EQ(halves, 1);
      }
    }
  }
}

TEST_F(Isosurf, TheAlternatingCasesWriteFourTriangles) {
  // 85 has bits 0, 2, 4 and 6 set. In this corner order those are two edges along x, at (y, z) =
  // (0, 0) and (1, 1); 170 takes the other two. Four triangles of three rows make the twelve.
  for (int low : {85, 170}) {
    SCOPED_TRACE(low);
    EXPECT_EQ(oneCube(low).size(), 12u);
  }
}

TEST_F(Isosurf, TrianglecountCountsVertices) {
  // A plane across x in each of 10 x 10 cubes: two triangles each.
  field("iso_count", 2, 2, 2, [](long i, long, long) { return (float)i; });
  t_rvx_gl_isosurf *x = surface();
  setText(x, "dim", "10 10 10");
  setText(x, "isolevel", "0.5");
  give(x, "iso_count");
  send(x, "ob3d_draw");
  // 100 cubes with two triangles of three vertices each.
  EXPECT_EQ(getText(x, "trianglecount"), "600");
  EXPECT_EQ(viewsOf(geometryOf(x)).vertices(), 600);
  // The attribute accepts the message but must not take the value, since the readers of the chunk
  // use the count as their bound.
  setText(x, "trianglecount", "5");
  EXPECT_EQ(getText(x, "trianglecount"), "600") << "read-only";
}

TEST_F(Isosurf, TetraModeWritesEdgeNumbersAsTextureCoordinates) {
  const std::vector<Row> cubes = oneCube(1);
  const std::vector<Row> r = oneCube(1, "tetra");
  EXPECT_GT(r.size(), cubes.size()) << "more, smaller triangles";
  std::vector<bool> seen(6, false);
  for (const Row &row : r) {
    EXPECT_EQ(row.v[3], row.v[4]);
    EXPECT_EQ(row.v[3], std::floor(row.v[3]));
    // The range is asserted before the value is used as an index into `seen`, which has one entry
    // for each of the six edges.
    ASSERT_GE(row.v[3], 0.f);
    ASSERT_LE(row.v[3], 5.f);
    seen[(size_t)row.v[3]] = true;
  }
  for (const Row &row : cubes) {
    EXPECT_EQ(row.v[3], row.v[0]) << "cubes take s = x";
    EXPECT_EQ(row.v[4], row.v[1]) << "and t = y";
  }
  EXPECT_TRUE(seen[0] || seen[2] || seen[3]) << "an edge from the low corner";
}

// A field along z alone, 3 cells deep: dim 1 1 2 samples the three cells at
// z = 0, 0.5 and 1, and an epsilon of 0.5 steps one cell.
struct ZCase {
  // The cells from z = 0 upwards, either falling or rising.
  float values[3];
  // Lies between the first two values, so the surface passes through the first of the two cubes
  // only.
  float level;
  // The colour expected in the "normal" mode, alpha included.
  std::array<float, 4> normalColor;
};

TEST_F(Isosurf, AutocolorNormalSampleAndNone) {
  // The two colours are not mirror images: the normal towards +z gives (0, 0, 1), the one towards
  // -z gives (0.5, 0.5, 0). Testing a single direction would leave the other unchecked.
  const ZCase cases[] = {{{2, 1, 0}, 1.5f, {0, 0, 1, 1}}, {{0, 1, 2}, 0.5f, {0.5f, 0.5f, 0, 1}}};
  int n = 0;
  for (const ZCase &c : cases) {
    const std::string name = "iso_z" + std::to_string(n++);
    field(name.c_str(), 1, 1, 3, [&](long, long, long k) { return c.values[k]; });
    for (const char *color : {"normal", "sample", "none"}) {
      SCOPED_TRACE(name + " " + color);
      t_rvx_gl_isosurf *x = surface();
      setText(x, "dim", "1 1 2");
      setText(x, "epsilon", "0.5");
      setText(x, "isolevel", std::to_string(c.level).c_str());
      setText(x, "autocolor", color);
      setText(x, "color", "0.2 0.4 0.6 0.8");
      give(x, name.c_str());
      send(x, "ob3d_draw");
      const std::vector<Row> r = rows(x);
      // One of the two cubes is crossed, by a flat square made of two triangles.
      ASSERT_EQ(r.size(), 6u);
      const gridtest::Views v = viewsOf(geometryOf(x));
      ASSERT_EQ(v.color.size(), 24u);
      for (size_t k = 0; k < r.size(); ++k) {
        const Row &row = r[k];
        // The field changes along z alone. When it falls from 2 to 0 the lower values lie towards
        // +z, so the normal's z is 1; for the rising field it is -1.
        EXPECT_EQ(row.v[7], c.values[0] > c.values[2] ? 1.f : -1.f) << "towards lower values";
        std::array<float, 4> chunk{row.v[8], row.v[9], row.v[10], row.v[11]};
        std::array<float, 4> drawn{v.color[k * 4], v.color[k * 4 + 1], v.color[k * 4 + 2], v.color[k * 4 + 3]};
        if (std::string(color) == "normal") {
          EXPECT_EQ(chunk, c.normalColor);
          EXPECT_EQ(drawn, c.normalColor);
        } else if (std::string(color) == "sample") {
          // The vertex lies in the first half: it samples the first cell.
          const float s = c.values[0];
          // The sample goes into all four components, alpha included, without clamping: the
          // falling field gives 2, 2, 2, 2.
          EXPECT_EQ(chunk, (std::array<float, 4>{s, s, s, s}));
          EXPECT_EQ(drawn, chunk);
        } else {
          // The chunk holds a fixed black while the geometry gets the object's own colour, so this
          // mode is the one in which the two differ.
          EXPECT_EQ(chunk, (std::array<float, 4>{0, 0, 0, 1}));
          EXPECT_EQ(drawn, (std::array<float, 4>{0.2f, 0.4f, 0.6f, 0.8f}));
        }
      }
    }
  }
}

TEST_F(Isosurf, ASphereDistanceFieldGivesASphereWithInwardNormals) {
  const float radius = 0.3f;
  // Cell c holds the distance of its middle from the centre: the grid
  // point samples the cell below it.
  field("iso_sphere", 16, 16, 16, [](long i, long j, long k) {
    const float d[3] = {(i + 0.5f) / 15 - 0.5f, (j + 0.5f) / 15 - 0.5f, (k + 0.5f) / 15 - 0.5f};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  });
  for (const char *mode : {"cubes", "tetra"}) {
    SCOPED_TRACE(mode);
    t_rvx_gl_isosurf *x = surface();
    setText(x, "mode", mode);
    setText(x, "dim", "16 16 16");
    setText(x, "isolevel", std::to_string(radius).c_str());
    give(x, "iso_sphere");
    send(x, "ob3d_draw");
    const std::vector<Row> r = rows(x);
    ASSERT_GT(r.size(), 100u);
    for (const Row &row : r) {
      const float d[3] = {row.v[0] - 0.5f, row.v[1] - 0.5f, row.v[2] - 0.5f};
      const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      // The field is sampled at whole cells and not blended between them, so a vertex may lie off
      // the true radius. One cube's edge, 1 / 16, is the allowance.
      ASSERT_NEAR(len, radius, 1.0 / 16);
      // The part of the normal that points away from the centre. Distances grow outwards and
      // normals point to lower values, so it must be negative.
      const float outward = (d[0] * row.v[5] + d[1] * row.v[6] + d[2] * row.v[7]) / len;
      EXPECT_LT(outward, 0.f);
    }
    // The geometry holds the surface centred on the origin.
    const gridtest::Views v = viewsOf(geometryOf(x));
    ASSERT_EQ(v.vertices(), (long)r.size());
    // The chunk counts from 0 to 1 along each axis and the geometry from -0.5 to 0.5.
    EXPECT_FLOAT_EQ(v.position[0], r[0].v[0] - 0.5f);
  }
}

// ---- the tables

TEST(IsosurfTables, EveryCubeCaseUsesExactlyTheEdgesItsCornersCross) {
  for (int c = 0; c < 256; ++c) {
    SCOPED_TRACE(c);
    int64_t mask = 0;
    for (int e = 0; e < 12; ++e) {
      const int64_t a = rvx_gl_isosurf_cube_connects[e][0], b = rvx_gl_isosurf_cube_connects[e][1];
      // An edge is crossed when exactly one of its two corners has its bit set in the case number.
      // Case 1 sets corner 0 alone and crosses the edges that meet there.
      if (((c >> a) & 1) != ((c >> b) & 1)) mask |= int64_t{1} << e;
    }
    EXPECT_EQ(rvx_gl_isosurf_cube_edgebits[c], mask);
    int64_t used = 0;
    int t = 0;
    // A negative entry ends the list. The bound comes first in the condition, so a row without
    // that entry would not be read past its end.
    for (; t < 16 && rvx_gl_isosurf_tri_connects[c][t] >= 0; ++t) {
      const int64_t e = rvx_gl_isosurf_tri_connects[c][t];
      ASSERT_LT(e, 12);
      EXPECT_TRUE(mask & (int64_t{1} << e)) << "edge " << e;
      used |= int64_t{1} << e;
    }
    EXPECT_EQ(t % 3, 0);
    // Five triangles at most, which is what the 15 rows reserved for each cube rest on.
    EXPECT_LE(t, 15);
    // The loop proves that no uncrossed edge is used; this proves the converse, that no crossed
    // edge is left out and the surface has no hole there.
    EXPECT_EQ(used, mask) << "every crossed edge carries a vertex";
  }
}

TEST(IsosurfTables, EveryTetrahedronCaseUsesExactlyTheEdgesItsCornersCross) {
  for (int c = 0; c < 16; ++c) {
    SCOPED_TRACE(c);
    int64_t mask = 0;
    for (int e = 0; e < 6; ++e) {
      const int64_t a = rvx_gl_isosurf_tetra_connects[e][0], b = rvx_gl_isosurf_tetra_connects[e][1];
      if (((c >> a) & 1) != ((c >> b) & 1)) mask |= int64_t{1} << e;
    }
    EXPECT_EQ(rvx_gl_isosurf_tetra_edgebits[c], mask);
    int64_t used = 0;
    int t = 0;
    // At most two triangles, so six entries and the negative one that ends them. One corner apart
    // from the rest crosses three edges, two against two cross four.
    for (; t < 7 && rvx_gl_isosurf_tetra_tri[c][t] >= 0; ++t) {
      const int64_t e = rvx_gl_isosurf_tetra_tri[c][t];
      ASSERT_LT(e, 6);
      EXPECT_TRUE(mask & (int64_t{1} << e)) << "edge " << e;
      used |= int64_t{1} << e;
    }
    EXPECT_EQ(t % 3, 0);
    EXPECT_EQ(used, mask);
  }
}

// Within a case the triangles meet edge to edge with one orientation: an
// edge shared by two triangles runs opposite ways in them.
TEST(IsosurfTables, TheTrianglesOfACubeCaseAreOrientedAlike) {
  for (int c = 0; c < 256; ++c) {
    SCOPED_TRACE(c);
    // Each triangle side is kept as an ordered pair. Neighbours that wind alike run along a shared
    // edge as a-b and b-a, so the same ordered pair seen twice means that one of them is flipped.
    std::vector<std::pair<int64_t, int64_t>> directed;
    const int64_t *row = rvx_gl_isosurf_tri_connects[c];
    for (int t = 0; t < 15 && row[t] >= 0; t += 3)
      for (int k = 0; k < 3; ++k) {
        // The remainder closes the triangle: for k = 2 the side runs from the third entry back to
        // the first.
        const std::pair<int64_t, int64_t> e{row[t + k], row[t + (k + 1) % 3]};
        for (const auto &d : directed) EXPECT_NE(d, e) << "edge " << e.first << "-" << e.second << " twice";
        directed.push_back(e);
      }
  }
}

// ---- the obsolete attribute

TEST_F(Isosurf, DisplaylistWarnsAndReadsNothing) {
  t_rvx_gl_isosurf *x = surface();
  zel::test::TestConsole console;
  // The setter reports success although nothing is stored; the one console line is the only sign.
  EXPECT_EQ(setText(x, "displaylist", "1"), KERR_NONE);
  EXPECT_EQ(gridtest::consoleTexts(console), std::vector<std::string>{"displaylist is obsolete when using the glcore engine"});
  EXPECT_EQ(getText(x, "displaylist"), "");
}

// ---- a frame

TEST_F(Isosurf, ASphereSurfaceCoversTheMiddleOfTheFrame) {
  // The matrix, the render object and the surface find each other through this one name, so all
  // three must be made with it.
  const std::string name = "isoframe";
  t_object *matrix = vek::test::newMatrix(name.c_str(), 64, 48);
  ASSERT_NE(matrix, nullptr);
  auto *render = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym(name.c_str())));
  ASSERT_NE(render, nullptr);
  setText(render, "erase_color", "0 0 0 1");
  // Must succeed before the first erase, since the drawing needs a context to go to.
  ASSERT_EQ(vek::test::call(render, "setup"), KERR_NONE);
  field("iso_frame_field", 16, 16, 16, [](long i, long j, long k) {
    const float d[3] = {(i + 0.5f) / 15 - 0.5f, (j + 0.5f) / 15 - 0.5f, (k + 0.5f) / 15 - 0.5f};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  });
  auto *x = static_cast<t_rvx_gl_isosurf *>(rvx_object_new(gensym("rvx_gl_isosurf"), gensym(name.c_str())));
  ASSERT_NE(x, nullptr);
  setText(x, "dim", "16 16 16");
  setText(x, "isolevel", "0.4");
  setText(x, "color", "0 1 0 1");
  setText(x, "position", "0 0 1");
  give(x, "iso_frame_field");
  ASSERT_EQ(vek::test::call(render, "erase"), KERR_NONE);
  ASSERT_EQ(vek::test::call(render, "draw"), KERR_NONE);
  ASSERT_EQ(vek::test::call(render, "swap"), KERR_NONE);
  auto rgb = [&](long px, long py) {
    int v[4] = {0, 0, 0, 0};
    std::sscanf(vek::test::cell(matrix, px, py).c_str(), "%d %d %d %d", v, v + 1, v + 2, v + 3);
    // The first of the four planes is alpha, so the colour starts at the second.
    return std::array<int, 3>{v[1], v[2], v[3]};
  };
  // A sphere of radius 0.4 one unit from the camera: 0.4 / tan(22.5)
  // of the half height, some 23 pixels, around the middle.
  EXPECT_EQ(rgb(32, 24), (std::array<int, 3>{0, 255, 0}));
  // 15 pixels from the middle is still inside the radius of about 23, while (2, 2) in the corner
  // is far outside.
  EXPECT_EQ(rgb(32 + 15, 24), (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ(rgb(2, 2), (std::array<int, 3>{0, 0, 0}));
  // These three were made without the fixture's make(), so they are not in `owned_` and the test
  // has to free them, the surface before the render object it draws with.
  object_free(&x->ob);
  object_free(render);
  object_free(matrix);
  // The current scene graph and context outlive the objects as global state, so they are cleared
  // to keep later tests from picking them up.
  rvx_gl_scenegraph_set_current(nullptr);
  rvx_gl_set_context(nullptr);
}

}  // namespace
