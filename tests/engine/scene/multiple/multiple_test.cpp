// The multiple object: its attributes, matrix input, the instance grid and
// resampling, its targets, the per-instance data and buffer records, the
// texture groups, what it draws on screen and its refusals.
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/glversion_testing.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/engine/scene/multiple/multiple_testing.h"

namespace {

using multipletest::nearFloats;
using multipletest::send;
using multipletest::setText;
using multipletest::symbols;
using multipletest::Target;

// Fixture for the tests of the object without textures; MultipleTextures builds on it. Multiples,
// targets and matrices come from the base, which also gathers the instanced draw calls that
// instancedCalls() reads back.
class MultipleObject : public multipletest::Multiples {
 protected:
  // A draw of the multiple alone after a frame, with or without the motion flag.
  void drawWithMotion(t_rvx_gl_multiple *x, bool motion) {
    // keep_matrices is the motion flag, and the draw reads it from the object's record, so it is
    // set there directly. The draw is checked with EXPECT, which does not leave the function, so
    // the flag is back at 0 even after a failed draw and cannot leak into the next one.
    t_rvx_ob3d *r = scenetest::rec(x);
    r->keep_matrices = motion ? 1 : 0;
    EXPECT_EQ(rvx_gl_multiple_draw(x), KERR_NONE);
    r->keep_matrices = 0;
  }
};

// The glparams attribute reads back all ten names, the unused ones as empty strings, so an
// expected list has to be filled up before comparing. {"scale"} with n = 10 becomes "scale"
// followed by nine empty strings; a list longer than n would be cut.
std::vector<std::string> padded(std::vector<std::string> v, size_t n) {
  v.resize(n, "");
  return v;
}

// The number of names and the number of slots in use are separate: four names can be read on a new
// object while numattribs is 2, so only position and scale take input until glparams is set.
TEST_F(MultipleObject, ANewMultipleReadsFourParamsAndUsesTwoSlots) {
  auto *x = multiple();
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(symbols(x, "glparams"), padded({"position", "scale", "rotate", "color"}, 10));
  EXPECT_EQ(object_attr_getlong(x, gensym("numattribs")), 2);
  EXPECT_EQ(std::string(object_attr_getsym(x, gensym("dimparam"))->s_name), "");
  // Each slot's matrix is registered under its own name.
  for (const auto &s : x->slots) EXPECT_EQ(rvx_object_findregistered(s.name), s.matrix);
}

// The steps run on one object, so the result of a step also shows what the step before left
// behind. Dimparam becomes "position" whenever that name is in the list, wherever it stands, and
// is emptied when it is not: "scale" clears it and "scale position rotate" brings it back. A list
// of twelve names is cut to the first ten, and ten slots count as used.
TEST_F(MultipleObject, GlparamsKeepDimparamAmongThem) {
  auto *x = multiple();
  const struct {
    const char *glparams;
    std::vector<std::string> reads;
    long used;
    const char *dimparam;
  } steps[] = {
      {"color position", {"color", "position"}, 2, "position"},
      {"scale", {"scale"}, 1, ""},
      {"scale position rotate", {"scale", "position", "rotate"}, 3, "position"},
      {"position scale", {"position", "scale"}, 2, "position"},
      {"", {}, 0, ""},
      {"a b c d e f g h i j k l", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}, 10, ""},
  };
  for (const auto &s : steps) {
    setText(x, "glparams", s.glparams);
    EXPECT_EQ(symbols(x, "glparams"), padded(s.reads, 10)) << s.glparams;
    EXPECT_EQ(object_attr_getlong(x, gensym("numattribs")), s.used) << s.glparams;
    EXPECT_STREQ(object_attr_getsym(x, gensym("dimparam"))->s_name, s.dimparam) << s.glparams;
  }
  // color_flag follows the presence of "color" in the list in both directions, so a later list
  // without it has to clear the flag.
  setText(x, "glparams", "color scale");
  EXPECT_EQ(x->color_flag, 1);
  setText(x, "glparams", "scale");
  EXPECT_EQ(x->color_flag, 0);
}

// A refused name does not leave the old choice in place: dimparam goes from "scale" to empty,
// which is the state where the grid is chosen by default.
TEST_F(MultipleObject, ADimparamNotInGlparamsIsRefused) {
  auto *x = multiple();
  setText(x, "glparams", "position scale");
  setText(x, "dimparam", "scale");
  EXPECT_STREQ(object_attr_getsym(x, gensym("dimparam"))->s_name, "scale");
  zel::test::TestConsole console;
  setText(x, "dimparam", "rotate");
  EXPECT_EQ(multipletest::countOf(console, "rvx.gl.multiple: dimparam rotate is not present in glparams!"), 1);
  EXPECT_STREQ(object_attr_getsym(x, gensym("dimparam"))->s_name, "");
  // "rotate" is among the ten names but past the two in use.
  setText(x, "glparams", "position scale rotate");
  setText(x, "glparams", "position scale");
  setText(x, "dimparam", "rotate");
  EXPECT_STREQ(object_attr_getsym(x, gensym("dimparam"))->s_name, "");
}

// The inlet is clamped to 0 to 10, not to 9: the value 10 is kept although the ten slots have the
// indices 0 to 9. Code that uses the inlet as an index must therefore compare it with the slots in
// use first.
TEST_F(MultipleObject, InletIsClampedAndTextureKeepsUpTo256Names) {
  auto *x = multiple();
  const struct {
    long set, reads;
  } inlets[] = {{-3, 0}, {0, 0}, {1, 1}, {5, 5}, {9, 9}, {10, 10}, {12, 10}};
  for (const auto &i : inlets) {
    object_attr_setlong(x, gensym("inlet"), i.set);
    EXPECT_EQ(object_attr_getlong(x, gensym("inlet")), i.reads) << i.set;
  }
  // The slots in use stay within the ten.
  for (const auto &n : {std::pair<long, long>{-1, 0}, {4, 4}, {11, 10}}) {
    object_attr_setlong(x, gensym("numattribs"), n.first);
    EXPECT_EQ(object_attr_getlong(x, gensym("numattribs")), n.second) << n.first;
  }
  // Of the 300 names the first 256 are kept in order, so t255 is the last one and t256 to t299 are
  // dropped.
  std::string names;
  for (int i = 0; i < 300; ++i) names += "t" + std::to_string(i) + " ";
  setText(x, "texture", names.c_str());
  const auto got = symbols(x, "texture");
  ASSERT_EQ(got.size(), 256u);
  EXPECT_EQ(got[0], "t0");
  EXPECT_EQ(got[255], "t255");
  // A shorter list must also clear what the longer one left: entry 2 held "t2" before and has to
  // be the empty symbol now, or a key of 2 would still find a name.
  setText(x, "texture", "a b");
  EXPECT_EQ(symbols(x, "texture"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(x->texture[2], gensym(""));
}

// The part of the message before "_matrix" is looked up in glparams, and the slot with that index
// is filled. Here "scale" is index 1, and the message also moves "inlet" to 1, which decides where
// a later plain "rvx_matrix" goes.
TEST_F(MultipleObject, NamedMatrixMessagesFillTheirSlotOrNothing) {
  auto *x = multiple();
  matrix("s", _rvx_sym_float32, 1, {3, 2}, [](long c, long) { return c + 0.5; });
  ASSERT_EQ(send(x, "scale_matrix", nameOf("s")), KERR_NONE);
  t_rvx_matrix_info info = vek::test::infoOf(x->slots[1].matrix);
  EXPECT_EQ(info.planecount, 1);
  EXPECT_EQ(info.dim[0], 3);
  EXPECT_EQ(info.dim[1], 2);
  EXPECT_EQ(object_attr_getlong(x, gensym("inlet")), 1);
  // Without a "scale" slot nothing is filled, and "inlet" points past the
  // slots, so a plain "rvx_matrix" is ignored too.
  setText(x, "glparams", "position");
  // The matrix "s" has one plane and is three cells wide, so comparing the plane count and the
  // first dimension before and after is enough to notice if it had been taken into slot 0.
  const t_rvx_matrix_info before = vek::test::infoOf(x->slots[0].matrix);
  ASSERT_EQ(send(x, "scale_matrix", nameOf("s")), KERR_NONE);
  EXPECT_EQ(object_attr_getlong(x, gensym("inlet")), 1);
  ASSERT_EQ(send(x, "rvx_matrix", nameOf("s")), KERR_NONE);
  const t_rvx_matrix_info after = vek::test::infoOf(x->slots[0].matrix);
  EXPECT_EQ(after.planecount, before.planecount);
  EXPECT_EQ(after.dim[0], before.dim[0]);
  // Once "inlet" is set again, "rvx_matrix" fills that slot.
  object_attr_setlong(x, gensym("inlet"), 0);
  ASSERT_EQ(send(x, "rvx_matrix", nameOf("s")), KERR_NONE);
  EXPECT_EQ(vek::test::infoOf(x->slots[0].matrix).dim[0], 3);
}

// Both failures return the error code, so a caller can tell a bad name from an ignored message: a
// name without a slot, as in the test before, returns KERR_NONE.
TEST_F(MultipleObject, AnUnknownMatrixNameFailsWithAMessage) {
  auto *x = multiple();
  zel::test::TestConsole console;
  EXPECT_EQ(send(x, "position_matrix", "multipletest_nobody"), vekCode("EROR"));
  EXPECT_EQ(multipletest::countOf(console, "rvx.gl.multiple: couldn't get matrix object!"), 1);
  // A registered object that is no matrix is refused the same way.
  Target *t = target(nameOf("t"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(send(x, "position_matrix", nameOf("t")), vekCode("EROR"));
  // No name: nothing happens.
  EXPECT_EQ(rvx_gl_multiple_rvx_matrix(x, gensym("rvx_matrix"), 0, nullptr), KERR_NONE);
}

// The position input sets a grid of 10 x 10, and the scale input of 2 x 2 is brought to that size
// by repeating its cells, not by blending them. The four scale values are 1, 2, 3 and 4. Instance
// 37 is column 7, row 3, so it takes column 1, row 1 of the scale, which is 4, and sits at (7, 3,
// 0).
TEST_F(MultipleObject, ASmallInputIsResampledToTheGridAndLocksComeBack) {
  auto *x = multiple();
  Target *t = target(nameOf("t"));
  setText(x, "targetname", nameOf("t").c_str());
  matrix("p", _rvx_sym_float32, 3, {10, 10}, [](long c, long p) { return p == 0 ? c % 10 : p == 1 ? c / 10 : 0; });
  matrix("s", _rvx_sym_float32, 3, {2, 2}, [](long c, long) { return c + 1; });
  ASSERT_EQ(send(x, "position_matrix", nameOf("p")), KERR_NONE);
  ASSERT_EQ(send(x, "scale_matrix", nameOf("s")), KERR_NONE);
  // The position slot is held by this thread already; the scale slot is not.
  object_method(x->slots[0].matrix, _rvx_sym_lock, (void *)1);
  frame();
  EXPECT_EQ(instancedCalls(), (std::vector<long>{100}));
  ASSERT_EQ(t->seen->size(), 1u);
  EXPECT_EQ((*t->seen)[0].instances, 100);
  // The input at grid size lives in a matrix of its own beside the slot's matrix, so the 2 x 2
  // input stays as it was sent and can be resampled again for another grid.
  t_rvx_matrix_info r = vek::test::infoOf(x->slots[1].resampled);
  EXPECT_EQ(r.dim[0], 10);
  EXPECT_EQ(r.dim[1], 10);
  // Cell (c, r) takes scale cell (c mod 2, r mod 2): 1 + c%2 + 2*(r%2).
  for (long i : {0L, 1L, 10L, 11L, 37L, 99L}) {
    const float s = (float)(1 + (i % 10) % 2 + 2 * ((i / 10) % 2));
    const float *m = x->transforms + i * 16;
    EXPECT_TRUE(nearFloats(m, {s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, (float)(i % 10), (float)(i / 10), 0, 1})) << i;
  }
  // The lock message returns the state from before the call, so it serves as the query. Slot 0
  // must still report 1, since the draw may not release a lock that its caller holds, and this
  // call also releases it. Slot 1 must report 0; asking with 1 has just locked it, so the line
  // after unlocks it again.
  EXPECT_EQ((long)(t_ptr_int)object_method(x->slots[0].matrix, _rvx_sym_lock, (void *)0), 1);
  EXPECT_EQ((long)(t_ptr_int)object_method(x->slots[1].matrix, _rvx_sym_lock, (void *)1), 0);
  object_method(x->slots[1].matrix, _rvx_sym_lock, (void *)0);
}

// The two inputs have 4 and 6 cells, so the number of instances tells which slot gave the grid.
// With an empty dimparam the position slot decides, just as when it is named.
TEST_F(MultipleObject, DimparamChoosesTheGrid) {
  auto *x = multiple();
  target(nameOf("t"));
  setText(x, "targetname", nameOf("t").c_str());
  matrix("p", _rvx_sym_float32, 3, {4, 1}, [](long, long) { return 0; });
  matrix("s", _rvx_sym_float32, 3, {3, 2}, [](long, long) { return 1; });
  send(x, "position_matrix", nameOf("p"));
  send(x, "scale_matrix", nameOf("s"));
  const struct {
    const char *dimparam;
    long instances;
  } cases[] = {{"", 4}, {"scale", 6}, {"position", 4}};
  for (const auto &c : cases) {
    setText(x, "dimparam", c.dimparam);
    // The recorded calls pile up over frames, so they are emptied first and the check sees the
    // draws of this case alone.
    calls_.clear();
    frame();
    EXPECT_EQ(instancedCalls(), (std::vector<long>{c.instances})) << c.dimparam;
  }
  // Without "position" and without "dimparam", slot 0 decides.
  setText(x, "glparams", "scale position");
  // Setting glparams to a list that holds "position" also sets dimparam to it, so it has to be
  // emptied afterwards, not before. The two names have changed places as well, and the matrices
  // are sent again so that slot 0 holds the scale input of 3 x 2 cells.
  setText(x, "dimparam", "");
  send(x, "scale_matrix", nameOf("s"));
  send(x, "position_matrix", nameOf("p"));
  setText(x, "glparams", "scale");
  calls_.clear();
  frame();
  EXPECT_EQ(instancedCalls(), (std::vector<long>{6}));
}

// The refusal is not remembered: two frames give two messages. A new target name ends it at once,
// with the count staying at 2 and the new target drawn in the very next frame.
TEST_F(MultipleObject, ANonDrawableTargetIsRefusedAtEveryDraw) {
  auto *x = multiple();
  scenetest::Prop *prop = scenetest::newProp("prop");
  rvx_object_register(prop, gensym(nameOf("prop").c_str()));
  setText(x, "targetname", nameOf("prop").c_str());
  zel::test::TestConsole console;
  frame();
  frame();
  EXPECT_EQ(multipletest::countOf(console, nameOf("prop") + " exists and is not an ob3d"), 2);
  Target *t = target(nameOf("t"));
  setText(x, "targetname", nameOf("t").c_str());
  frame();
  EXPECT_EQ(multipletest::countOf(console, "exists and is not an ob3d"), 2);
  EXPECT_EQ(t->seen->size(), 1u);
  object_free(prop);
}

// The flag is set on the target before it is named, and it reads 0 after the frame, so a user's
// setting on a target does not outlast its use by a multiple.
TEST_F(MultipleObject, TheTargetCastsNoShadowOfItsOwn) {
  auto *x = multiple();
  Target *t = target(nameOf("t"));
  setText(t, "shadow_caster", "1");
  setText(x, "targetname", nameOf("t").c_str());
  frame();
  EXPECT_EQ(object_attr_getlong(t, gensym("shadow_caster")), 0);
}

// The check has to follow the whole chain of targets, not just compare a multiple with its own
// target: a names b and b names a, and neither names itself. At least one message is asked for
// rather than an exact number, because both multiples take part in the second case.
TEST_F(MultipleObject, TargetsThatLeadBackAreRefusedAsACycle) {
  auto *a = multiple();
  auto *b = multiple();
  rvx_object_register(a, gensym(nameOf("a").c_str()));
  rvx_object_register(b, gensym(nameOf("b").c_str()));
  zel::test::TestConsole console;
  // Itself, then a chain a -> b -> a.
  setText(a, "targetname", nameOf("a").c_str());
  frame();
  EXPECT_GE(multipletest::countOf(console, "draws this multiple again"), 1);
  // The first case's message is taken out here, otherwise it alone would satisfy the second check.
  console.take();
  setText(a, "targetname", nameOf("b").c_str());
  setText(b, "targetname", nameOf("a").c_str());
  frame();
  EXPECT_GE(multipletest::countOf(console, "draws this multiple again"), 1);
}

// A node cannot be drawn with one instanced call, so it is moved and drawn again for each cell,
// which gives three plain draws and no instanced one. The moves write to the node's own position
// attribute, and the value it had must be put back after the last cell.
TEST_F(MultipleObject, ANodeTargetIsDrawnOncePerCellAndKeepsItsPosition) {
  auto *x = multiple();
  auto *node = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_node"), gensym(name_.c_str())));
  ASSERT_NE(node, nullptr);
  owned_.push_back(node);
  setText(node, "automatic", "0");
  setText(node, "position", "0.25 0.5 0");
  // The inner target is created with the node's name as its context, so it is drawn as part of the
  // node. Its watch pointer makes it note the node's position at every draw, which is the only way
  // to see the values in between.
  auto *inner = static_cast<multipletest::Target *>(
      rvx_object_new(gensym("multipletest_target"), scenetest::rec(node)->name));
  ASSERT_NE(inner, nullptr);
  owned_.push_back(&inner->ob);
  inner->watch = node;
  setText(x, "targetname", scenetest::rec(node)->name->s_name);
  setText(x, "glparams", "position");
  // The cells lie at x = 1, 2 and 3, none of them equal to the node's own 0.25, so a position that
  // was not set or not restored shows up.
  matrix("p", _rvx_sym_float32, 3, {3}, [](long c, long p) { return p == 0 ? c + 1 : 0; });
  send(x, "position_matrix", nameOf("p"));
  frame();
  ASSERT_EQ(inner->seen->size(), 3u);
  for (long i = 0; i < 3; ++i) EXPECT_TRUE(nearFloats((*inner->seen)[(size_t)i].watched, {(float)(i + 1), 0, 0}));
  std::vector<float> after(3);
  object_attr_getfloat_array(node, gensym("position"), 3, after.data());
  EXPECT_EQ(after, (std::vector<float>{0.25f, 0.5f, 0}));
  EXPECT_EQ(instancedCalls(), std::vector<long>{});
}

// Two frames of the same scene differ only in targetmode: the first gives the modelview without
// the target's transform, the second with it, and the wanted matrix is computed from the first.
TEST_F(MultipleObject, TargetModeZeroAddsTheTargetsOwnTransform) {
  auto *x = multiple();
  Target *t = target(nameOf("t"));
  setText(t, "position", "0.5 0 0");
  setText(x, "targetname", nameOf("t").c_str());
  setText(x, "glparams", "position");
  matrix("p", _rvx_sym_float32, 3, {1}, [](long, long) { return 0; });
  send(x, "position_matrix", nameOf("p"));
  setText(x, "targetmode", "1");
  frame();
  setText(x, "targetmode", "0");
  frame();
  ASSERT_EQ(t->seen->size(), 2u);
  const float *own = (*t->seen)[0].modelview, *framed = (*t->seen)[1].modelview;
  // The frame with the target's own translation by 0.5 along x.
  std::vector<float> want(own, own + 16);
  // Matrices are stored by columns, so the translation is in elements 12 to 15 and the x axis in 0
  // to 3. Multiplying by a translation of 0.5 along x on the right adds half of the x column to
  // the last one; with own[0] = 1, element 12 grows by 0.5.
  for (int r = 0; r < 4; ++r) want[(size_t)(12 + r)] = own[12 + r] + 0.5f * own[r];
  EXPECT_TRUE(nearFloats(framed, want));
  EXPECT_FALSE(nearFloats(own, want));
  // The draw may change the target's apply_transform while it works, but after mode 1 and mode 0
  // alike the target must be left with it on for its own draws.
  EXPECT_EQ(scenetest::rec(t)->apply_transform, 1);
}

// ---- per-instance data

struct Product {
  // Printed when a case fails, to tell which product was wrong.
  const char *what;
  const char *glparams;
  std::vector<float> want;  // transform of instance 0
};

// The GL state bound around the multiple's draw (the enclosing object's)
// is bound again afterwards, with instancing and vertex colours off.
TEST_F(MultipleObject, TheStateBoundBeforeIsBoundAfter) {
  auto *x = multiple();
  target(nameOf("t"));
  setText(x, "targetname", nameOf("t").c_str());
  setText(x, "glparams", "position color");
  setText(x, "targetmode", "1");
  matrix("p", _rvx_sym_float32, 3, {2}, [](long, long) { return 0; });
  // The colour input gives the draw per-instance colours to switch on, so finding them off
  // afterwards says something about the restoring.
  matrix("c", _rvx_sym_float32, 3, {2}, [](long, long) { return 1; });
  send(x, "position_matrix", nameOf("p"));
  send(x, "color_matrix", nameOf("c"));
  frame();
  t_rvx_gl_state *state = rvx_gl_scenegraph_get_state(scene());
  // The draw is called directly inside a begin and end pair, as if an enclosing object were
  // drawing. The state must be current again when the draw returns, or the end call would close
  // the wrong one.
  rvx_gl_state_begin(state);
  EXPECT_EQ(rvx_gl_multiple_draw(x), KERR_NONE);
  EXPECT_EQ(rvx_gl_state_get_current(), state);
  EXPECT_FALSE(state->instancing);
  EXPECT_EQ(state->color_vao, 0);
  rvx_gl_state_end();
}

TEST_F(MultipleObject, TheOrderOfGlparamsIsTheOrderOfTheProducts) {
  // The transform is the product of the parameters from left to right, so the last one acts on the
  // target's points first. With a position of (1, 0, 0) and a scale of 2, "position scale" leaves
  // the translation at 1, while "scale position" doubles it to 2. In "rotate position" the quarter
  // turn about z carries the offset from (1, 0, 0) to (0, 1, 0). The matrices are written by
  // columns, with the translation in the last four numbers.
  const Product cases[] = {
      {"translate then scale", "position scale", {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 0, 0, 1}},
      {"scale then translate", "scale position", {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 0, 0, 1}},
      {"rotate about z then translate", "rotate position", {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1}},
      {"rotatexyz 90 about x", "rotatexyz", {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}},
  };
  int index = 0;
  for (const auto &c : cases) {
    // Nothing in the loop frees the objects of the earlier cases, so each case needs its own names
    // for target and matrices.
    const std::string tag = std::to_string(index++);
    auto *x = multiple();
    target(nameOf("t" + tag));
    setText(x, "targetname", nameOf("t" + tag).c_str());
    setText(x, "glparams", c.glparams);
    matrix("p" + tag, _rvx_sym_float32, 3, {1}, [](long, long p) { return p == 0 ? 1 : 0; });
    matrix("s" + tag, _rvx_sym_float32, 3, {1}, [](long, long) { return 2; });
    matrix("r" + tag, _rvx_sym_float32, 4, {1},
           [](long, long p) { return p == 0 ? 90 : p == 3 ? 1 : 0; });
    matrix("e" + tag, _rvx_sym_float32, 3, {1}, [](long, long p) { return p == 0 ? 90 : 0; });
    // All four inputs are sent in every case; those whose name is not in the case's glparams find
    // no slot and are ignored, so the list alone decides the product.
    send(x, "position_matrix", nameOf("p" + tag));
    send(x, "scale_matrix", nameOf("s" + tag));
    send(x, "rotate_matrix", nameOf("r" + tag));
    send(x, "rotatexyz_matrix", nameOf("e" + tag));
    frame();
    ASSERT_NE(x->transforms, nullptr) << c.what;
    EXPECT_TRUE(nearFloats(x->transforms, c.want)) << c.what;
  }
}

// Planes that a scale input does not have count as 0, not as 1 and not as a copy of the first.
// Cell 5 holds 0.5 + 5 = 5.5, which goes to x alone, and y and z collapse to 0.
TEST_F(MultipleObject, AGridOfTwelveWithOnePlaneScales) {
  auto *x = multiple();
  target(nameOf("t"));
  setText(x, "targetname", nameOf("t").c_str());
  matrix("p", _rvx_sym_float32, 3, {4, 3}, [](long c, long p) { return p == 0 ? c % 4 : p == 1 ? c / 4 : 7; });
  matrix("s", _rvx_sym_float32, 1, {4, 3}, [](long c, long) { return 0.5 + c; });
  send(x, "position_matrix", nameOf("p"));
  send(x, "scale_matrix", nameOf("s"));
  frame();
  EXPECT_EQ(instancedCalls(), (std::vector<long>{12}));
  EXPECT_EQ(x->count, 12);
  // Instance 5: column 1 of row 1, scaled by (s, 0, 0).
  EXPECT_TRUE(nearFloats(x->transforms + 5 * 16, {5.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 7, 1}));
}

TEST_F(MultipleObject, AGridOfThreeDimensionsIsWalkedFirstDimensionFastest) {
  auto *x = multiple();
  target(nameOf("t"));
  setText(x, "targetname", nameOf("t").c_str());
  setText(x, "glparams", "position scale");
  // The cell number is split into its three coordinates, the first running fastest. Instance 7 of
  // the 2 x 3 x 2 grid is x = 7 % 2 = 1, y = (7 / 2) % 3 = 0 and z = 7 / 6 = 1, and its wrapped
  // scale is 1 + 1 = 2.
  matrix("p", _rvx_sym_float32, 3, {2, 3, 2}, [](long c, long p) {
    return p == 0 ? c % 2 : p == 1 ? (c / 2) % 3 : c / 6;
  });
  // A one-dimensional scale of two is wrapped along the first dimension.
  matrix("s", _rvx_sym_float32, 1, {2}, [](long c, long) { return c + 1; });
  send(x, "position_matrix", nameOf("p"));
  send(x, "scale_matrix", nameOf("s"));
  frame();
  EXPECT_EQ(instancedCalls(), (std::vector<long>{12}));
  for (long i = 0; i < 12; ++i) {
    const float *m = x->transforms + i * 16;
    EXPECT_TRUE(nearFloats(m + 12, {(float)(i % 2), (float)((i / 2) % 3), (float)(i / 6), 1})) << i;
    EXPECT_FLOAT_EQ(m[0], (float)(i % 2 + 1)) << i;
  }
}

// Unlike a scale, where missing planes are 0, a missing alpha has to become 1. The planes go to
// red, green, blue in order: instance 2 gets 0.5, 0.75, 1 and alpha 1.
TEST_F(MultipleObject, AThreePlaneColourHasAlphaOne) {
  auto *x = multiple();
  target(nameOf("t"));
  setText(x, "targetname", nameOf("t").c_str());
  setText(x, "glparams", "position color");
  matrix("p", _rvx_sym_float32, 3, {3}, [](long, long) { return 0; });
  matrix("c", _rvx_sym_float32, 3, {3}, [](long c, long p) { return 0.25 * (double)(p + c); });
  send(x, "position_matrix", nameOf("p"));
  send(x, "color_matrix", nameOf("c"));
  frame();
  ASSERT_NE(x->colors, nullptr);
  for (long i = 0; i < 3; ++i)
    EXPECT_TRUE(nearFloats(x->colors + i * 4, {0.25f * (float)i, 0.25f * (float)(i + 1), 0.25f * (float)(i + 2), 1}));
  // Four planes keep their alpha.
  matrix("c4", _rvx_sym_float32, 4, {3}, [](long, long p) { return p == 3 ? 0.5 : 0; });
  send(x, "color_matrix", nameOf("c4"));
  frame();
  EXPECT_FLOAT_EQ(x->colors[3], 0.5f);
}

// A record describes one array for the vertex setup: kind 0 the transforms, kind 1 the colours,
// kind 2 the previous transforms. A transform is split into four views of four floats, since a
// vertex attribute holds at most four components, so a transform takes 64 bytes and a colour 16.
// For the six instances that makes 384 and 96 bytes.
TEST_F(MultipleObject, TheRecordsBorrowTheArraysAsInstancedViews) {
  const struct {
    bool motion;
  } cases[] = {{false}, {true}};
  for (const auto &c : cases) {
    auto *x = multiple();
    const std::string t = nameOf(c.motion ? "tm" : "t");
    target(t);
    setText(x, "targetname", t.c_str());
    setText(x, "glparams", "position color");
    matrix(c.motion ? "pm" : "p", _rvx_sym_float32, 3, {2, 3}, [](long, long) { return 0; });
    matrix(c.motion ? "cm" : "c", _rvx_sym_float32, 4, {2, 3}, [](long, long) { return 1; });
    send(x, "position_matrix", nameOf(c.motion ? "pm" : "p"));
    send(x, "color_matrix", nameOf(c.motion ? "cm" : "c"));
    setText(x, "targetmode", "1");
    frame();
    // The scene graph sets the motion flag for its captures; here it is set
    // around a draw of the multiple's own.
    drawWithMotion(x, c.motion);
    const int64_t n = 6;
    const struct {
      int kind;
      std::vector<std::string> names;
      int32_t stride;
      float *data;
    } want[] = {{0, {"IDATA1", "IDATA2", "IDATA3", "IDATA4"}, 64, x->transforms},
                {1, {"COLOR"}, 16, x->colors},
                {2, {"IDATA5", "IDATA6", "IDATA7", "IDATA8"}, 64, x->prev}};
    for (const auto &w : want) {
      // The previous transforms are recorded only while the motion flag is set; without it the
      // flag for record 2 must be 0, and its contents are not looked at.
      const bool present = w.kind != 2 || c.motion;
      ASSERT_EQ(x->has_record[w.kind] != 0, present) << w.kind << " motion " << c.motion;
      if (!present) continue;
      const t_rvx_gl_buffer_data &r = x->records[w.kind];
      ASSERT_EQ(r.view_count, (int64_t)w.names.size());
      EXPECT_EQ(r.size, n * w.stride);
      EXPECT_EQ(r.data, w.data);
      // The record points straight into the multiple's array, and this flag tells whoever frees
      // the record to leave the data alone. It also means that the pointer must be renewed
      // whenever the array is allocated anew.
      EXPECT_NE(r.flags & RVX_GL_BUFFER_DATA_NOT_OWNED, 0);
      // A divisor of 1 makes the attribute advance once per instance instead of once per vertex.
      EXPECT_EQ(r.divisor, 1);
      for (size_t v = 0; v < w.names.size(); ++v) {
        EXPECT_EQ(std::string(r.views[v]->name->s_name), w.names[v]);
        // The views of a transform follow each other at 16 bytes, one column each, and share the
        // stride of the whole matrix: view 2 starts at byte 32.
        EXPECT_EQ(r.views[v]->offset, (int64_t)(16 * v));
        EXPECT_EQ(r.views[v]->stride, w.stride);
        EXPECT_EQ(r.views[v]->components, 4);
        EXPECT_EQ(r.views[v]->type, 5126);
        EXPECT_EQ(r.views[v]->normalized, 0);
      }
    }
  }
}

// Two draws with the flag are needed: the first stores its matrices, and the second builds the
// previous transforms from what the first stored.
TEST_F(MultipleObject, MotionKeepsThePreviousTransforms) {
  auto *x = multiple();
  target(nameOf("t"));
  setText(x, "targetname", nameOf("t").c_str());
  setText(x, "glparams", "position");
  matrix("p", _rvx_sym_float32, 3, {2}, [](long c, long p) { return p == 0 ? c : 0; });
  send(x, "position_matrix", nameOf("p"));
  setText(x, "targetmode", "1");
  frame();
  drawWithMotion(x, true);
  ASSERT_NE(x->prev, nullptr);
  // Copied before the next draw, because the object keeps just one such matrix and the draw may
  // store its own there.
  const std::vector<float> pv(x->prev_pv, x->prev_pv + 16);
  // The new positions lie along y at 3 and 4, so previous transforms built by mistake from the
  // current input would not match the expected shift along x.
  matrix("q", _rvx_sym_float32, 3, {2}, [](long c, long p) { return p == 1 ? c + 3 : 0; });
  send(x, "position_matrix", nameOf("q"));
  drawWithMotion(x, true);
  // Previous transform 1: the stored projection-times-view times the
  // transform of the frame before (a translation by 1 along x).
  t_rvx_mat4 a, b, out;
  std::memcpy(a.m, pv.data(), sizeof a.m);
  rvx_mat4_identity(&b);
  b.m[12] = 1;
  rvx_mat4_mult(&out, &a, &b);
  EXPECT_TRUE(nearFloats(x->prev + 16, std::vector<float>(out.m, out.m + 16), 1e-3f));
  // Without the motion flag the array goes.
  drawWithMotion(x, false);
  EXPECT_EQ(x->prev, nullptr);
  EXPECT_EQ(x->has_record[2], 0);
}

// ---- texture groups

class MultipleTextures : public MultipleObject {
 protected:
  // Creates a texture in the test's context and registers it under the name that the texture
  // attribute will use. Returns null if it cannot be created; otherwise owned_ takes it, and the
  // pointer can be compared with what the target saw bound.
  t_object *texture(const std::string &name) {
    auto *t = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_texture"), gensym(name_.c_str())));
    if (!t) return nullptr;
    owned_.push_back(t);
    rvx_object_register(t, gensym(nameOf(name).c_str()));
    return t;
  }
  // Sets up a multiple with a position and a texture input over the same grid, without drawing it.
  // The value in plane p of a key is an index into the texture names, and p is the texture unit.
  // The three names are listed whether or not a test creates the textures. Each instance has its
  // cell number as x, so element 12 of a transform tells which cell it came from after the groups
  // have reordered the arrays.
  t_rvx_gl_multiple *textured(std::vector<long> dims, long planes, const std::function<double(long, long)> &key) {
    auto *x = multiple();
    t_ = target(nameOf("t"));
    setText(x, "targetname", nameOf("t").c_str());
    setText(x, "glparams", "position texture");
    std::string names;
    for (const char *n : {"tex0", "tex1", "tex2"}) names += nameOf(n) + " ";
    setText(x, "texture", names.c_str());
    // The matrix names carry the grid size, such as "6_1" for {6} and "10_10" for {10, 10}.
    const std::string tag = std::to_string(dims[0]) + "_" + std::to_string(dims.size() > 1 ? dims[1] : 1);
    matrix("p" + tag, _rvx_sym_float32, 3, dims, [](long c, long p) { return p == 0 ? c : 0; });
    matrix("k" + tag, _rvx_sym_char, planes, dims, key);
    send(x, "position_matrix", nameOf("p" + tag));
    send(x, "texture_matrix", nameOf("k" + tag));
    return x;
  }
  // The target of the last textured() call, for reading what was bound at each draw; null before
  // that call.
  multipletest::Target *t_ = nullptr;
};

TEST_F(MultipleTextures, TwoKeysFormTwoGroupsWithTheirUnits) {
  t_object *t0 = texture("tex0"), *t1 = texture("tex1");
  texture("tex2");
  ASSERT_NE(t0, nullptr);
  // Cell 0 has the key (0, 1) and cell 1 has (1, 0): the same two textures with their units
  // exchanged. They must not be merged, since the order of the planes is part of the key.
  auto *x = textured({2}, 2, [](long c, long p) { return c == 0 ? p : 1 - p; });
  frame();
  EXPECT_EQ(instancedCalls(), (std::vector<long>{1, 1}));
  ASSERT_EQ(t_->seen->size(), 2u);
  EXPECT_EQ((*t_->seen)[0].textures[0], t0);
  EXPECT_EQ((*t_->seen)[0].textures[1], t1);
  EXPECT_EQ((*t_->seen)[1].textures[0], t1);
  EXPECT_EQ((*t_->seen)[1].textures[1], t0);
  ASSERT_EQ(x->lists->groups.size(), 2u);
  // Each group owns its range of the arrays: instance 0 (key 0 1) first.
  EXPECT_FLOAT_EQ(x->transforms[12], 0);
  EXPECT_FLOAT_EQ(x->transforms[16 + 12], 1);
  // The second group's record starts one transform, 16 floats, into the shared array, so its draw
  // counts its instances from 0 and still reads the right ones.
  EXPECT_EQ(x->lists->groups[1].records[0].data, x->transforms + 16);
  // The units are free again after each group.
  EXPECT_EQ(rvx_gl_scenegraph_get_state(scene())->textures[0], nullptr);
}

TEST_F(MultipleTextures, EqualKeysShareOneDraw) {
  texture("tex0");
  texture("tex1");
  // Keys 1 0 1 0 1 0: two groups of three, sorted by key.
  auto *x = textured({6}, 1, [](long c, long) { return (c + 1) % 2; });
  frame();
  EXPECT_EQ(instancedCalls(), (std::vector<long>{3, 3}));
  // Key 0 (instances 1, 3, 5) comes first.
  const float want[] = {1, 3, 5, 0, 2, 4};
  // Grouping is stable: within a key the instances keep their cell order, 1, 3, 5 and then 0, 2,
  // 4. Colours and transforms of one instance have to be moved together for this to hold up on
  // screen.
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(x->transforms[i * 16 + 12], want[i]) << i;
  // Another frame without a change keeps the groups and their order.
  calls_.clear();
  frame();
  EXPECT_EQ(instancedCalls(), (std::vector<long>{3, 3}));
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(x->transforms[i * 16 + 12], want[i]) << i;
}

// A material stand-in of our own name recording what the groups tell it.
struct Material {
  t_object ob;
  // Borrowed from the test, which must keep the list alive as long as the material can receive
  // messages.
  std::vector<std::string> *heard;
};
// Notes the message name and its first argument as one line, such as "activeinput 0". A symbol is
// written by its name and anything else as a whole number; further arguments are dropped.
void materialHeard(Material *x, t_symbol *s, long argc, t_atom *argv) {
  std::string line = s->s_name;
  if (argc > 0) line += " " + std::string(atom_gettype(argv) == atomtype_sym ? atom_getsym(argv)->s_name
                                                                            : std::to_string(atom_getlong(argv)));
  x->heard->push_back(line);
}
t_class *materialClass() {
  // The class is registered once, on first use, and the static keeps it for later calls.
  static t_class *c = [] {
    t_class *k = class_new("multipletest_material", nullptr, nullptr, sizeof(Material), nullptr, 0L);
    for (const char *m : {"activeinput", "rvx_gl_texture"})
      class_addmethod(k, vek::glMethod(materialHeard), m, atomtype_gimme, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(MultipleTextures, TheMaterialHearsEachGroupsTextures) {
  texture("tex0");
  texture("tex1");
  std::vector<std::string> heard;
  auto *m = static_cast<Material *>(object_alloc(materialClass()));
  // The class has no constructor, so the list has to be set before the material is registered and
  // can be found by the multiple.
  m->heard = &heard;
  rvx_object_register(m, gensym(nameOf("mat").c_str()));
  auto *x = textured({2}, 2, [](long c, long p) { return c == 0 ? p : 1 - p; });
  setText(x, "material", nameOf("mat").c_str());
  frame();
  const std::string t0 = nameOf("tex0"), t1 = nameOf("tex1");
  // For each group the unit is selected first and the texture named after it, because the texture
  // message carries no unit of its own. The second group repeats both units with the names
  // exchanged.
  EXPECT_EQ(heard, (std::vector<std::string>{"activeinput 0", "rvx_gl_texture " + t0, "activeinput 1",
                                             "rvx_gl_texture " + t1, "activeinput 0", "rvx_gl_texture " + t1,
                                             "activeinput 1", "rvx_gl_texture " + t0}));
  // The target takes the multiple's material.
  EXPECT_EQ(object_attr_getsym(t_, gensym("material")), gensym(nameOf("mat").c_str()));
  object_free(m);
}

// Key value 7 has no entry among the three names. That leaves unit 0 empty without stopping the
// draw, and unit 1 still gets its texture.
TEST_F(MultipleTextures, AKeyPastTheNamesBindsNothing) {
  t_object *t1 = texture("tex1");
  texture("tex0");
  textured({1}, 2, [](long, long p) { return p == 0 ? 7 : 1; });
  frame();
  ASSERT_EQ(t_->seen->size(), 1u);
  EXPECT_EQ((*t_->seen)[0].textures[0], nullptr);
  EXPECT_EQ((*t_->seen)[0].textures[1], t1);
}

// Textures do not matter for depth, so a shadow pass needs no groups: the two draws of two
// instances become one of four, with nothing bound.
TEST_F(MultipleTextures, AShadowPassDrawsEveryInstanceAtOnce) {
  texture("tex0");
  texture("tex1");
  auto *x = textured({4}, 1, [](long c, long) { return c % 2; });
  frame();
  EXPECT_EQ(instancedCalls(), (std::vector<long>{2, 2}));
  t_rvx_gl_state *state = rvx_gl_scenegraph_get_state(scene());
  t_rvx_ob3d *r = scenetest::rec(x);
  // The shadow fields are set by hand to run a pass outside a frame, and cleared right after the
  // draw so that later draws are ordinary ones. The draw is checked with EXPECT, so the clearing
  // is reached even when it fails.
  r->shadow_pass = 1;
  r->shadow_state = state;
  // The frame before left two entries, one per group; without this the count of 1 below could not
  // hold.
  t_->seen->clear();
  EXPECT_EQ(rvx_gl_multiple_draw(x), KERR_NONE);
  r->shadow_pass = 0;
  r->shadow_state = nullptr;
  ASSERT_EQ(t_->seen->size(), 1u);
  EXPECT_TRUE((*t_->seen)[0].shadow);
  EXPECT_EQ((*t_->seen)[0].instances, 4);
  EXPECT_EQ((*t_->seen)[0].textures[0], nullptr);
}

TEST_F(MultipleTextures, ShrinkingTheGridRebuildsEverything) {
  texture("tex0");
  texture("tex1");
  auto *x = textured({10, 10}, 1, [](long c, long) { return c % 2; });
  frame();
  EXPECT_EQ(instancedCalls(), (std::vector<long>{50, 50}));
  matrix("p5", _rvx_sym_float32, 3, {5, 5}, [](long c, long p) { return p == 0 ? c : 0; });
  // The first five of the 25 cells have key 1 and the other twenty key 0. Groups are sorted by
  // key, so the twenty come first and the second group starts at transform 20.
  matrix("k5", _rvx_sym_char, 1, {5, 5}, [](long c, long) { return c < 5 ? 1 : 0; });
  send(x, "position_matrix", nameOf("p5"));
  send(x, "texture_matrix", nameOf("k5"));
  calls_.clear();
  frame();
  EXPECT_EQ(instancedCalls(), (std::vector<long>{20, 5}));
  // The arrays follow the grid downwards too, instead of keeping room for the former 100; stale
  // keys or ranges would otherwise point past the 25 instances.
  EXPECT_EQ(x->capacity, 25);
  EXPECT_EQ(x->lists->keys.size(), 25u);
  EXPECT_EQ(x->lists->groups[1].records[0].data, x->transforms + 20 * 16);
  EXPECT_EQ(x->lists->groups[1].records[0].size, 5 * 64);
}

// The keys of the former input must go with it: the new grid has three cells, and grouping it by
// the four old keys would split the draw.
TEST_F(MultipleTextures, DroppingTheTextureInputDrawsOneGroup) {
  texture("tex0");
  texture("tex1");
  auto *x = textured({4}, 1, [](long c, long) { return c % 2; });
  frame();
  setText(x, "glparams", "position");
  matrix("p3", _rvx_sym_float32, 3, {3}, [](long, long) { return 0; });
  send(x, "position_matrix", nameOf("p3"));
  calls_.clear();
  frame();
  EXPECT_EQ(instancedCalls(), (std::vector<long>{3}));
  EXPECT_FALSE(x->lists->has_keys);
}

TEST_F(MultipleTextures, AKeyOfMoreThan32PlanesUsesTheFirst32) {
  // The two keys differ in plane 31 alone, the last of the 32, so getting two groups shows that
  // the comparison reaches the end of the key. No texture is created here: the groups depend on
  // the key values, not on the textures being found.
  auto *x = textured({2}, 32, [](long c, long p) { return p == 31 ? c : 0; });
  frame();
  ASSERT_EQ(x->lists->keys.size(), 2u);
  EXPECT_EQ(x->lists->keys[0].length, 32);
  EXPECT_EQ(instancedCalls(), (std::vector<long>{1, 1}));
}

// ---- refusals

TEST_F(MultipleObject, BelowOpenGL33NothingIsDrawnAndOneMessageIsPosted) {
  // Unlike a target that cannot be drawn, which is reported at every draw, the lack of instancing
  // is reported once over the two frames, and the target is not drawn in any other way instead.
  auto *x = multiple();
  Target *t = target(nameOf("t"));
  setText(x, "targetname", nameOf("t").c_str());
  vek::geometry::setVersionForTests(3, 2);
  zel::test::TestConsole console;
  frame();
  frame();
  EXPECT_EQ(multipletest::countOf(console, "instanced rendering requires a minimum OpenGL Version of 3.3"), 1);
  EXPECT_EQ(t->seen->size(), 0u);
  EXPECT_EQ(instancedCalls(), std::vector<long>{});
}

TEST_F(MultipleObject, TooManyInstancesAreRefusedKeepingTheLastArrays) {
  auto *x = multiple();
  target(nameOf("t"));
  setText(x, "targetname", nameOf("t").c_str());
  setText(x, "glparams", "position");
  matrix("p", _rvx_sym_float32, 3, {2, 2}, [](long, long) { return 0; });
  send(x, "position_matrix", nameOf("p"));
  frame();
  // The pointer itself is kept, as the refusal has to come before the old array is released or
  // replaced.
  float *kept = x->transforms;
  ASSERT_NE(kept, nullptr);
  // 6000 x 6000 cells ask for 2.3 GB of transforms.
  matrix("huge", _rvx_sym_char, 1, {6000, 6000}, [](long, long) { return 0; });
  send(x, "position_matrix", nameOf("huge"));
  zel::test::TestConsole console;
  calls_.clear();
  frame();
  EXPECT_EQ(multipletest::countOf(console, "too many instances"), 1);
  EXPECT_EQ(x->transforms, kept);
  EXPECT_EQ(x->count, 4);
  EXPECT_EQ(instancedCalls(), std::vector<long>{});
  int64_t n = 0;
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  info.dimcount = 3;
  // Three dimensions of 2 to the 20th give 2 to the 60th cells. That number still fits in 64 bits,
  // but 64 bytes for each would not, so the count has to be refused before any size is computed
  // from it.
  info.dim[0] = info.dim[1] = info.dim[2] = 1048576;
  EXPECT_FALSE(vek::multiple::instanceCount(info, &n));
}

// Each allocation of a draw after a change of count fails in turn: a
// refused draw keeps the arrays and records it had, and the records never
// point past their arrays.
TEST_F(MultipleObject, AFailedAllocationKeepsTheLastArrays) {
  auto *x = multiple();
  target(nameOf("t"));
  setText(x, "targetname", nameOf("t").c_str());
  setText(x, "glparams", "position color");
  setText(x, "targetmode", "1");
  matrix("p2", _rvx_sym_float32, 3, {2, 2}, [](long, long) { return 0; });
  matrix("p3", _rvx_sym_float32, 3, {3, 3}, [](long, long) { return 0; });
  matrix("c3", _rvx_sym_float32, 4, {3, 3}, [](long, long) { return 1; });
  send(x, "color_matrix", nameOf("c3"));
  long failures = 0;
  // In pass number skip, that many allocations succeed and the next one fails, so the failure
  // moves one step further through the draw each time. The 200 is only an upper bound; the loop
  // ends at the first draw that gets through.
  for (int skip = 0; skip < 200; ++skip) {
    // Every pass starts again from four instances drawn without failure, so the switch to nine has
    // to allocate again, whatever the pass before left.
    send(x, "position_matrix", nameOf("p2"));
    frame();
    ASSERT_EQ(x->capacity, 4);
    send(x, "position_matrix", nameOf("p3"));
    zel::sysmem::failAllocationAfter(skip);
    // Called directly instead of through a frame, so that the allocations counted are those of the
    // draw and not those of the scene. Its result is not checked, since it may fail or succeed
    // here.
    rvx_gl_multiple_draw(x);
    // Passing -1 disarms the failure and returns what was left of the counter; -1 means that it
    // had been used up, so an allocation did fail. Any other value means that the draw needed no
    // more than skip allocations.
    const bool failed = zel::sysmem::failAllocationAfter(-1) == -1;
    SCOPED_TRACE(skip);
    EXPECT_EQ(x->capacity, x->count);
    EXPECT_TRUE(x->capacity == 4 || x->capacity == 9);
    for (int k = 0; k < 3; ++k) {
      if (!x->has_record[k]) continue;
      const float *a = k == 0 ? x->transforms : k == 1 ? x->colors : x->prev;
      // Whether the draw was refused at four or completed at nine, a record must match its array
      // in address and length: 4 instances make 256 bytes of transforms, 9 make 576.
      EXPECT_EQ(x->records[k].data, a) << k;
      EXPECT_EQ(x->records[k].size, x->capacity * (k == 1 ? 16 : 64)) << k;
    }
    if (!failed) break;
    ++failures;
  }
  // Guards against a loop that ends in its first pass without having tested a single failure.
  EXPECT_GT(failures, 0);
  // With memory again the next frame draws the nine.
  calls_.clear();
  frame();
  EXPECT_EQ(instancedCalls(), (std::vector<long>{9}));
}

TEST_F(MultipleObject, TheGridMayChangeOnEveryFrame) {
  auto *x = multiple();
  target(nameOf("t"));
  setText(x, "targetname", nameOf("t").c_str());
  setText(x, "glparams", "position color");
  // The sides go up and down, so the arrays have to grow and shrink: 100 instances, then 9, 49, 1,
  // 144, 4 and 144.
  const long sizes[] = {10, 3, 7, 1, 12, 2, 12};
  for (long n : sizes) {
    const std::string tag = std::to_string(n) + "_" + std::to_string(calls_.size());
    matrix("p" + tag, _rvx_sym_float32, 3, {n, n}, [](long c, long) { return c; });
    matrix("c" + tag, _rvx_sym_float32, 4, {n, n}, [](long, long) { return 1; });
    send(x, "position_matrix", nameOf("p" + tag));
    send(x, "color_matrix", nameOf("c" + tag));
    calls_.clear();
    frame();
    EXPECT_EQ(instancedCalls(), (std::vector<long>{n * n})) << n;
    EXPECT_EQ(x->capacity, n * n);
    // The last instance is the one that a short or stale array would get wrong; for n = 12 it is
    // number 143 and has x = 143.
    EXPECT_FLOAT_EQ(x->transforms[(n * n - 1) * 16 + 12], (float)(n * n - 1));
  }
}

// ---- on screen

TEST_F(MultipleObject, AGridOfQuadsInOneCallColouredPerInstance) {
  auto *x = multiple();
  auto *plane = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_gridshape"), gensym(name_.c_str())));
  ASSERT_NE(plane, nullptr);
  owned_.push_back(plane);
  setText(plane, "shape", "plane");
  setText(plane, "automatic", "0");
  setText(plane, "dim", "2 2");
  rvx_object_register(plane, gensym(nameOf("plane").c_str()));
  setText(x, "targetname", nameOf("plane").c_str());
  setText(x, "glparams", "position scale color");
  const float xs[] = {-0.6f, -0.2f, 0.2f, 0.6f}, ys[] = {0.4f, 0.f, -0.4f};
  // Columns go from left to right and rows from top to bottom, since ys starts at 0.4 and falls.
  // Cell 5 is column 1, row 1, at (-0.2, 0).
  matrix("p", _rvx_sym_float32, 3, {4, 3},
         [&](long c, long p) { return p == 0 ? xs[c % 4] : p == 1 ? ys[c / 4] : 0; });
  matrix("s", _rvx_sym_float32, 3, {4, 3}, [](long, long) { return 0.08; });
  matrix("c", _rvx_sym_float32, 3, {4, 3},
         [](long c, long p) { return p == 0 ? (double)(c % 4) / 3 : p == 1 ? (double)(c / 4) / 2 : 1; });
  send(x, "position_matrix", nameOf("p"));
  send(x, "scale_matrix", nameOf("s"));
  send(x, "color_matrix", nameOf("c"));
  frame();
  keep("grid");
  EXPECT_EQ(instancedCalls(), (std::vector<long>{12}));
  // The default camera at z 2 with a 45 degree lens: 48 rows span 2 tan(22.5).
  const float perUnit = 48.f / (2.f * 2.f * std::tan(22.5f * 3.14159265f / 180.f));
  for (long c = 0; c < 12; ++c) {
    // The centre of the image is (32, 24), and y is subtracted because pixel rows count downwards.
    // Cell 0 at (-0.6, 0.4) lands on pixel (14, 12).
    const long px = (long)(32 + xs[c % 4] * perUnit), py = (long)(24 - ys[c / 4] * perUnit);
    // Red rises with the column and green with the row, blue being full. Cell 5 gives 255 / 3 = 85
    // for red and 127.5, rounded to 128, for green.
    const int r = (int)((c % 4) * 255 / 3 + 0.5), g = (int)((c / 4) * 255 / 2 + 0.5);
    EXPECT_TRUE(near(px, py, 255, r, g, 255)) << c;
  }
  // Between the quads: the erase colour.
  EXPECT_TRUE(near(32, 17, 255, 0, 0, 0));
}

}  // namespace
