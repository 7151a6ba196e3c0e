/*
 * Sets transform attributes on "rvx_anim_node" objects and checks the local and world transforms
 * that come out. Nodes find their parent by registered name, so the tests that link them give them
 * names of their own and free them at the end, which also frees the names. The helpers read and
 * write attributes as float arrays, and expected points are compared within a small tolerance. The
 * cases run from one node through parents, loops, cloning and animation messages to looking,
 * inheriting and refused parents.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/frameworks/RuvexAPI/rvx_testing.h"

namespace {

// A null name leaves the node unnamed, so it cannot be found as a parent. The caller frees the
// node.
void *newNode(const char *name) {
  void *n = rvx_object_new(gensym("rvx_anim_node"));
  EXPECT_NE(n, nullptr);
  if (name) {
    EXPECT_EQ(rvx_attr_setsym(n, gensym("name"), gensym(name)), KERR_NONE);
  }
  return n;
}

// Sends p through the node's world transform as a position, so translation counts too. Passing the
// origin therefore gives the node's world position.
t_rvx_vec3 worldOf(void *node, t_rvx_vec3 p) {
  t_rvx_mat4 w;
  EXPECT_EQ(rvx_attr_getfloat_array(node, gensym("worldtransform"), 16, w.m), 16);
  t_rvx_vec3 out;
  rvx_mat4_mult_vec3_pos(&out, &w, &p);
  return out;
}

void set3(void *node, const char *attr, float x, float y, float z) {
  const float v[3] = {x, y, z};
  EXPECT_EQ(rvx_attr_setfloat_array(node, gensym(attr), 3, v), KERR_NONE);
}

void expectVec(const t_rvx_vec3 &v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-4f);
  EXPECT_NEAR(v.y, y, 1e-4f);
  EXPECT_NEAR(v.z, z, 1e-4f);
}

}  // namespace

TEST(RvxAnim, PositionRotateAndScaleComposeIntoWorldTransform) {
  void *n = newNode(nullptr);
  expectVec(worldOf(n, {1, 0, 0}), 1, 0, 0);
  set3(n, "position", 10, 0, 0);
  const float rotate[4] = {90, 0, 0, 1};
  rvx_attr_setfloat_array(n, gensym("rotate"), 4, rotate);
  // (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0), then (10, 2, 0). (0, 1, 0) becomes (0, 2, 0),
  // then (-2, 0, 0), then (8, 0, 0). Any other order would give different points.
  set3(n, "scale", 2, 2, 2);
  // scale, then turn about z, then move
  expectVec(worldOf(n, {1, 0, 0}), 10, 2, 0);
  expectVec(worldOf(n, {0, 1, 0}), 8, 0, 0);
  float quat[4];
  EXPECT_EQ(rvx_attr_getfloat_array(n, gensym("quat"), 4, quat), 4);
  // The fourth component is w, the cosine of half the angle: cos 45° is the root of one half.
  EXPECT_NEAR(quat[3], std::sqrt(0.5f), 1e-5f);
  rvx_object_free(n);
}

TEST(RvxAnim, FollowsItsParentInModeParentAndIgnoresItInModeLocal) {
  void *parent = newNode("rvxtest_anim_parent");
  void *child = newNode("rvxtest_anim_child");
  set3(parent, "position", 0, 5, 0);
  set3(child, "position", 1, 0, 0);
  rvx_attr_setsym(child, gensym("anim"), gensym("rvxtest_anim_parent"));
  // The node begins with its public struct, so the fields can be read through a cast without going
  // through attributes.
  auto *pub = static_cast<t_rvx_anim_node_public *>(child);
  EXPECT_EQ(pub->parentname, gensym("rvxtest_anim_parent"));
  // The flag stays set through the reads and the mode change below, until "update" clears it.
  EXPECT_TRUE(pub->flags & RVX_ANIM_PARENT_CHANGED);
  EXPECT_EQ(pub->mode, RVX_ANIM_MODE_PARENT);
  expectVec(worldOf(child, {0, 0, 0}), 1, 5, 0);
  set3(parent, "position", 0, 7, 0);  // a change of the parent reaches the child
  expectVec(worldOf(child, {0, 0, 0}), 1, 7, 0);
  rvx_attr_setsym(child, gensym("animmode"), gensym("local"));
  EXPECT_EQ(pub->mode, RVX_ANIM_MODE_LOCAL);
  EXPECT_EQ(rvx_attr_getsym(child, gensym("animmode")), gensym("local"));
  // The parent is still named, but local mode leaves its offset of 7 out.
  expectVec(worldOf(child, {0, 0, 0}), 1, 0, 0);
  rvx_object_method(child, gensym("update"), (void *)1);
  EXPECT_FALSE(pub->flags & RVX_ANIM_PARENT_CHANGED);
  rvx_object_free(child);
  rvx_object_free(parent);
}

TEST(RvxAnim, ParentLoopsStopInsteadOfRecursingForever) {
  void *a = newNode("rvxtest_anim_loop_a");
  void *b = newNode("rvxtest_anim_loop_b");
  rvx_attr_setsym(a, gensym("anim"), gensym("rvxtest_anim_loop_b"));
  // This link would close the loop. The test does not check whether it is accepted; it asks just
  // that the world transform returns with a finite value.
  rvx_attr_setsym(b, gensym("anim"), gensym("rvxtest_anim_loop_a"));
  set3(a, "position", 1, 0, 0);
  t_rvx_vec3 p = worldOf(a, {0, 0, 0});
  EXPECT_TRUE(std::isfinite(p.x));
  rvx_object_free(a);
  rvx_object_free(b);
}

TEST(RvxAnim, CloneCopiesTheTransformState) {
  void *a = newNode(nullptr);
  void *b = newNode(nullptr);
  set3(a, "position", 1, 2, 3);
  set3(a, "scale", 4, 4, 4);
  set3(a, "rotatexyz", 0, 90, 0);
  // The argument is the destination: a's state is written into b, which must already exist.
  rvx_object_method(a, gensym("clone"), b);
  float pos[3], scale[3], rot[3];
  rvx_attr_getfloat_array(b, gensym("position"), 3, pos);
  rvx_attr_getfloat_array(b, gensym("scale"), 3, scale);
  rvx_attr_getfloat_array(b, gensym("rotatexyz"), 3, rot);
  EXPECT_FLOAT_EQ(pos[2], 3);
  EXPECT_FLOAT_EQ(scale[0], 4);
  EXPECT_FLOAT_EQ(rot[1], 90);
  // Comparing a transformed point as well shows that the copied parts also give b the same matrix.
  t_rvx_vec3 wa = worldOf(a, {1, 0, 0}), wb = worldOf(b, {1, 0, 0});
  expectVec(wb, wa.x, wa.y, wa.z);
  rvx_object_free(a);
  rvx_object_free(b);
}

TEST(RvxAnim, ASecondTargetFailsAndKeepsTheFirst) {
  void *n = newNode(nullptr);
  EXPECT_EQ(rvx_attr_setsym(n, gensym("target"), gensym("first")), KERR_NONE);
  // A node holds one target at a time. To change it, the old one has to be let go with an empty
  // name first.
  EXPECT_NE(rvx_attr_setsym(n, gensym("target"), gensym("second")), KERR_NONE);
  EXPECT_EQ(rvx_attr_getsym(n, gensym("target")), gensym("first"));
  EXPECT_EQ(rvx_attr_setsym(n, gensym("target"), gensym("")), KERR_NONE);  // letting go is allowed
  EXPECT_EQ(rvx_attr_setsym(n, gensym("target"), gensym("second")), KERR_NONE);
  rvx_object_free(n);
}

TEST(RvxAnim, AnimationMessagesMoveTurnGrowAndReset) {
  void *n = newNode(nullptr);
  t_atom a[3];
  atom_setfloat(&a[0], 1), atom_setfloat(&a[1], 2), atom_setfloat(&a[2], 3);
  rvx_object_method_typed(n, gensym("anim_move"), 3, a, nullptr);
  expectVec(worldOf(n, {0, 0, 0}), 1, 2, 3);
  atom_setfloat(&a[0], 2), atom_setfloat(&a[1], 2), atom_setfloat(&a[2], 2);
  // Growing multiplies the scale: 1 * 2 is 2, so (1, 0, 0) lands at (2, 0, 0) + (1, 2, 3) = (3, 2,
  // 3).
  rvx_object_method_typed(n, gensym("anim_grow"), 3, a, nullptr);
  expectVec(worldOf(n, {1, 0, 0}), 3, 2, 3);
  atom_setfloat(&a[0], 0), atom_setfloat(&a[1], 0), atom_setfloat(&a[2], 90);
  // The angles are degrees about x, y and z. The scaled point (2, 0, 0) turns to (0, 2, 0), and
  // the move, still applied last, gives (1, 4, 3).
  rvx_object_method_typed(n, gensym("anim_turn"), 3, a, nullptr);
  expectVec(worldOf(n, {1, 0, 0}), 1, 4, 3);
  rvx_object_method_typed(n, gensym("anim_reset"), 0, nullptr, nullptr);
  expectVec(worldOf(n, {1, 0, 0}), 1, 0, 0);
  rvx_object_free(n);
}

TEST(RvxAnim, NodesAreRegisteredUnderTheirName) {
  void *n = newNode("rvxtest_anim_named");
  EXPECT_EQ(rvx_object_findregistered(gensym("rvxtest_anim_named")), n);
  void *other = newNode(nullptr);
  // The failed rename leaves the first owner registered, and freeing that owner must remove the
  // name.
  EXPECT_NE(rvx_attr_setsym(other, gensym("name"), gensym("rvxtest_anim_named")), KERR_NONE);  // taken
  rvx_object_free(n);
  EXPECT_EQ(rvx_object_findregistered(gensym("rvxtest_anim_named")), nullptr);
  rvx_object_free(other);
}

namespace {

t_rvx_vec3 get3(void *node, const char *attr) {
  // NaN is near no number, so a read that fills too little fails the later comparison instead of
  // passing on leftover values.
  float v[3] = {NAN, NAN, NAN};
  EXPECT_EQ(rvx_attr_getfloat_array(node, gensym(attr), 3, v), 3) << attr;
  return {v[0], v[1], v[2]};
}

t_rvx_quat quatOf(void *node, const char *attr) {
  float v[4] = {NAN, NAN, NAN, NAN};
  EXPECT_EQ(rvx_attr_getfloat_array(node, gensym(attr), 4, v), 4) << attr;
  return {v[0], v[1], v[2], v[3]};
}

// The node's axes in its parent's space, from its orientation.
t_rvx_vec3 axisOf(void *node, int which) {
  // Matrices are stored by column, so axis `which` is the three floats from index which * 4.
  t_rvx_quat q = quatOf(node, "quat");
  t_rvx_mat4 r;
  rvx_quat_to_mat4(&r, &q);
  return {r.m[which * 4], r.m[which * 4 + 1], r.m[which * 4 + 2]};
}

// q and -q are the same rotation, so the absolute value of the dot product is compared with 1.
void expectSameTurn(const t_rvx_quat &a, const t_rvx_quat &b) {
  EXPECT_NEAR(std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w), 1.f, 1e-5f);
}

}  // namespace

// The lookat point is the position plus the direction times the look distance. Setting a direction
// keeps the distance, while setting lookat changes both, and each step below depends on the
// distance left by the one before.
TEST(RvxAnim, DirectionAndLookatTurnTheNodeAndFollowEachOther) {
  void *n = newNode(nullptr);
  expectVec(get3(n, "direction"), 0, 0, -1);
  expectVec(get3(n, "lookat"), 0, 0, -1);  // look distance 1 at first
  set3(n, "position", 1, 2, 3);
  set3(n, "direction", 0, 0, -1);
  expectVec(get3(n, "lookat"), 1, 2, 2);
  // The length 2 is dropped and does not become the look distance, so the point is (1, 2, 3) + (1,
  // 0, 0).
  set3(n, "direction", 2, 0, 0);  // kept as a unit vector
  expectVec(get3(n, "direction"), 1, 0, 0);
  expectVec(get3(n, "lookat"), 2, 2, 3);
  t_rvx_vec3 z = axisOf(n, 2);
  expectVec(z, -1, 0, 0);  // the node faces along -z
  // From (1, 2, 3) to (1, 2, 7) is 4 along +z.
  set3(n, "lookat", 1, 2, 7);
  expectVec(get3(n, "direction"), 0, 0, 1);
  set3(n, "direction", 0, 1, 0);  // the look distance is now 4
  expectVec(get3(n, "lookat"), 1, 6, 3);
  // "rotate" replaces the orientation instead of adding to it. A quarter turn about y takes the
  // resting direction -z to -x, and 4 along that from (1, 2, 3) is (-3, 2, 3).
  const float rotate[4] = {90, 0, 1, 0};  // a turn by attribute moves both
  rvx_attr_setfloat_array(n, gensym("rotate"), 4, rotate);
  expectVec(get3(n, "direction"), -1, 0, 0);
  expectVec(get3(n, "lookat"), -3, 2, 3);
  rvx_object_free(n);
}

TEST(RvxAnim, LocklookKeepsFacingTheLookatPointWhenMoving) {
  void *n = newNode(nullptr);
  set3(n, "position", 0, 0, 5);
  set3(n, "lookat", 0, 0, 0);
  // From here on the point stays fixed and each change of position turns the node towards it.
  rvx_attr_setlong(n, gensym("locklook"), 1);
  set3(n, "position", 5, 0, 0);
  expectVec(get3(n, "lookat"), 0, 0, 0);
  expectVec(get3(n, "direction"), -1, 0, 0);
  t_atom by[3];
  atom_setfloat(&by[0], 0), atom_setfloat(&by[1], 5), atom_setfloat(&by[2], -5);
  // Moving by message has to re-aim just as setting the position does. The node is now at (5, 5,
  // -5), so the way to the origin is (-5, -5, 5), or (-s, -s, s) as a unit vector.
  rvx_object_method_typed(n, gensym("anim_move"), 3, by, nullptr);
  const float s = std::sqrt(1.f / 3.f);
  expectVec(get3(n, "direction"), -s, -s, s);
  // Without it the point moves with the node.
  rvx_attr_setlong(n, gensym("locklook"), 0);
  set3(n, "position", 10, 10, 10);
  t_rvx_vec3 d = get3(n, "direction"), l = get3(n, "lookat");
  // The look distance is still that from (5, 5, -5) to the origin, the root of 25 + 25 + 25, and
  // is measured from the new position along the unchanged direction.
  const float dist = std::sqrt(75.f);
  expectVec(l, 10 + d.x * dist, 10 + d.y * dist, 10 + d.z * dist);
  rvx_object_free(n);
}

TEST(RvxAnim, TripodKeepsUpWhileTurning) {
  const t_rvx_vec3 looks[] = {{1, 0, 0}, {1, 1, 1}, {0, -0.5f, -1}, {-3, 2, 0.5f}};
  // The same turns are made free and with the tripod. The free run shows that these directions do
  // cause roll, without which the tripod checks would prove little.
  for (long tripod : {0L, 1L}) {
    void *n = newNode(nullptr);
    rvx_attr_setlong(n, gensym("tripod"), tripod);
    set3(n, "up", 0, 1, 0);
    bool rolled = false;
    for (const auto &dir : looks) {
      SCOPED_TRACE(dir.x * 100 + dir.y * 10 + dir.z);
      set3(n, "direction", dir.x, dir.y, dir.z);
      t_rvx_vec3 side = axisOf(n, 0), top = axisOf(n, 1);
      // A node has rolled when its x axis is not level or its y axis points down.
      rolled = rolled || std::fabs(side.y) > 1e-4f || top.y <= 0;
      if (tripod) {
        EXPECT_NEAR(side.y, 0, 1e-5f);  // no roll: the x axis is level
        EXPECT_GT(top.y, 0);            // and y stays on the side of up
      }
    }
    if (!tripod) {
      EXPECT_TRUE(rolled);  // free turns drift from up
    }
    rvx_object_free(n);
  }
}

// The child at (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0) and moved to (0, 12, 0) by
// its parent. Each later case turns one switch off and expects just that part to come from the
// child.
TEST(RvxAnim, InheritSwitchesTakeThatPartFromTheNodeAlone) {
  void *parent = newNode("rvxtest_anim_inherit_parent");
  void *child = newNode(nullptr);
  set3(parent, "position", 0, 10, 0);
  const float turn[4] = {90, 0, 0, 1};
  rvx_attr_setfloat_array(parent, gensym("rotate"), 4, turn);
  set3(parent, "scale", 2, 2, 2);
  rvx_attr_setsym(child, gensym("anim"), gensym("rvxtest_anim_inherit_parent"));
  set3(child, "position", 1, 0, 0);
  const struct {
    const char *attr;
    t_rvx_vec3 pos;
    float angle;  // about z, world
    // The position is still placed by the whole parent when rotation or scale is not inherited:
    // those rows keep (0, 12, 0) and differ in angle or scale alone.
    float scale;
  } cases[] = {{nullptr, {0, 12, 0}, 90, 2},
               {"inherit_rotate", {0, 12, 0}, 0, 2},
               {"inherit_position", {1, 0, 0}, 90, 2},
               {"inherit_scale", {0, 12, 0}, 90, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.attr ? c.attr : "all");
    // All three switches are written for every case, so the one turned off by the case before is
    // on again.
    for (const char *a : {"inherit_position", "inherit_rotate", "inherit_scale"})
      rvx_attr_setlong(child, gensym(a), c.attr && std::string(a) == c.attr ? 0 : 1);
    expectVec(get3(child, "worldpos"), c.pos.x, c.pos.y, c.pos.z);
    t_rvx_quat want;
    rvx_quat_from_axisangle(&want, c.angle * 3.14159265f / 180.f, 0, 0, 1);
    expectSameTurn(quatOf(child, "worldquat"), want);
    expectVec(get3(child, "worldscale"), c.scale, c.scale, c.scale);
  }
  rvx_object_free(child);
  rvx_object_free(parent);
}

TEST(RvxAnim, WorldPartsOfAChainOfThreeAreTheProductOfTheLocalTransforms) {
  void *a = newNode("rvxtest_anim_chain_a");
  void *b = newNode("rvxtest_anim_chain_b");
  void *c = newNode(nullptr);
  rvx_attr_setsym(b, gensym("anim"), gensym("rvxtest_anim_chain_a"));
  rvx_attr_setsym(c, gensym("anim"), gensym("rvxtest_anim_chain_b"));
  // Listed from the root down, because the loop below multiplies in this order.
  const struct {
    void *node;
    t_rvx_vec3 pos;
    float angle, ax, ay, az, scale;
  } locals[] = {{a, {1, 2, 3}, 30, 0, 0, 1, 2}, {b, {0, 1, 0}, 45, 1, 0, 0, 0.5f}, {c, {4, 0, -1}, 60, 0, 1, 0, 3}};
  t_rvx_mat4 product;
  rvx_mat4_identity(&product);
  t_rvx_quat q = {0, 0, 0, 1};
  // One number is enough for the scale because each node scales evenly, which commutes with the
  // turns. The result is 2 * 0.5 * 3 = 3.
  float scale = 1;
  for (const auto &l : locals) {
    set3(l.node, "position", l.pos.x, l.pos.y, l.pos.z);
    const float r[4] = {l.angle, l.ax, l.ay, l.az};
    rvx_attr_setfloat_array(l.node, gensym("rotate"), 4, r);
    set3(l.node, "scale", l.scale, l.scale, l.scale);
    t_rvx_mat4 t, rot, s;
    rvx_mat4_identity(&t);
    rvx_mat4_set_translation(&t, l.pos.x, l.pos.y, l.pos.z);
    rvx_mat4_from_axisangle(&rot, l.angle * 3.14159265f / 180.f, l.ax, l.ay, l.az);
    rvx_mat4_identity(&s);
    rvx_mat4_set_scale(&s, l.scale, l.scale, l.scale);
    // Translation, rotation, then scale are multiplied on the right, so a point meets scale first
    // and the root's move last. The result is written over the left operand each time.
    rvx_mat4_mult(&product, &product, &t);
    rvx_mat4_mult(&product, &product, &rot);
    rvx_mat4_mult(&product, &product, &s);
    t_rvx_quat lq;
    rvx_quat_from_axisangle(&lq, l.angle * 3.14159265f / 180.f, l.ax, l.ay, l.az);
    // The turns multiply in the same order as the matrices, parent on the left.
    rvx_quat_mult(&q, &q, &lq);
    scale *= l.scale;
  }
  // Elements 12 to 14 are the fourth column, the translation of the whole chain.
  expectVec(get3(c, "worldpos"), product.m[12], product.m[13], product.m[14]);
  expectSameTurn(quatOf(c, "worldquat"), q);
  expectVec(get3(c, "worldscale"), scale, scale, scale);
  float w[16];
  rvx_attr_getfloat_array(c, gensym("worldtransform"), 16, w);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(w[i], product.m[i], 1e-4f) << i;
  rvx_object_free(c);
  rvx_object_free(b);
  rvx_object_free(a);
}

TEST(RvxAnim, AParentThatIsItselfOrADescendantIsRefusedAndTheOldKept) {
  zel::test::TestConsole console;
  void *a = newNode("rvxtest_anim_cycle_a");
  void *b = newNode("rvxtest_anim_cycle_b");
  void *c = newNode("rvxtest_anim_cycle_c");
  void *other = newNode("rvxtest_anim_cycle_other");
  // The chain is c under b under a, with a under `other`, which is the parent that must survive
  // the refusals.
  rvx_attr_setsym(b, gensym("anim"), gensym("rvxtest_anim_cycle_a"));
  rvx_attr_setsym(c, gensym("anim"), gensym("rvxtest_anim_cycle_b"));
  rvx_attr_setsym(a, gensym("anim"), gensym("rvxtest_anim_cycle_other"));
  // The node itself, its child and its grandchild, so the check has to follow the whole chain.
  const char *refused[] = {"rvxtest_anim_cycle_a", "rvxtest_anim_cycle_b", "rvxtest_anim_cycle_c"};
  for (const char *p : refused) {
    SCOPED_TRACE(p);
    EXPECT_NE(rvx_attr_setsym(a, gensym("anim"), gensym(p)), KERR_NONE);
    EXPECT_EQ(rvx_attr_getsym(a, gensym("anim")), gensym("rvxtest_anim_cycle_other"));
  }
  EXPECT_TRUE(rvxtest::consoleHas(console, "rvxtest_anim_cycle_c is this node or one of its children"));
  // A rename that would close a loop is refused too.
  rvx_object_free(other);
  // Now a waits for a parent whose name nobody has yet. If its grandchild c took that name, c
  // would become a's parent and close the loop.
  rvx_attr_setsym(a, gensym("anim"), gensym("rvxtest_anim_cycle_later"));
  EXPECT_NE(rvx_attr_setsym(c, gensym("name"), gensym("rvxtest_anim_cycle_later")), KERR_NONE);
  // The refused rename must leave c registered under its old name.
  EXPECT_EQ(rvx_object_findregistered(gensym("rvxtest_anim_cycle_c")), c);
  set3(c, "position", 1, 0, 0);
  // With a and b unmoved, c's world position is its own, which also shows that walking up the
  // chain still ends.
  expectVec(get3(c, "worldpos"), 1, 0, 0);
  rvx_object_free(c);
  rvx_object_free(b);
  rvx_object_free(a);
}
