#include <gtest/gtest.h>

#include <cmath>

#include "tests/frameworks/RuvexAPI/rvx_testing.h"

namespace {

void *newNode(const char *name) {
  void *n = rvx_object_new(gensym("rvx_anim_node"));
  EXPECT_NE(n, nullptr);
  if (name) EXPECT_EQ(rvx_attr_setsym(n, gensym("name"), gensym(name)), KERR_NONE);
  return n;
}

t_rvx_vec3 worldOf(void *node, t_rvx_vec3 p) {
  t_rvx_mat4 w;
  EXPECT_EQ(rvx_attr_getfloat_array(node, gensym("worldtransform"), 16, w.m), 16);
  t_rvx_vec3 out;
  rvx_mat4_mult_pos(&out, &w, &p);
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
  set3(n, "scale", 2, 2, 2);
  // scale, then turn about z, then move
  expectVec(worldOf(n, {1, 0, 0}), 10, 2, 0);
  expectVec(worldOf(n, {0, 1, 0}), 8, 0, 0);
  float quat[4];
  EXPECT_EQ(rvx_attr_getfloat_array(n, gensym("quat"), 4, quat), 4);
  EXPECT_NEAR(quat[3], std::sqrt(0.5f), 1e-5f);
  rvx_object_free(n);
}

TEST(RvxAnim, FollowsItsParentInModeParentAndIgnoresItInModeLocal) {
  void *parent = newNode("rvxtest_anim_parent");
  void *child = newNode("rvxtest_anim_child");
  set3(parent, "position", 0, 5, 0);
  set3(child, "position", 1, 0, 0);
  rvx_attr_setsym(child, gensym("anim"), gensym("rvxtest_anim_parent"));
  auto *pub = static_cast<t_rvx_anim_node_public *>(child);
  EXPECT_EQ(pub->parentname, gensym("rvxtest_anim_parent"));
  EXPECT_TRUE(pub->flags & RVX_ANIM_PARENT_CHANGED);
  EXPECT_EQ(pub->mode, RVX_ANIM_MODE_PARENT);
  expectVec(worldOf(child, {0, 0, 0}), 1, 5, 0);
  set3(parent, "position", 0, 7, 0);  // a change of the parent reaches the child
  expectVec(worldOf(child, {0, 0, 0}), 1, 7, 0);
  rvx_attr_setsym(child, gensym("animmode"), gensym("local"));
  EXPECT_EQ(pub->mode, RVX_ANIM_MODE_LOCAL);
  EXPECT_EQ(rvx_attr_getsym(child, gensym("animmode")), gensym("local"));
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
  rvx_object_method(a, gensym("clone"), b);
  float pos[3], scale[3], rot[3];
  rvx_attr_getfloat_array(b, gensym("position"), 3, pos);
  rvx_attr_getfloat_array(b, gensym("scale"), 3, scale);
  rvx_attr_getfloat_array(b, gensym("rotatexyz"), 3, rot);
  EXPECT_FLOAT_EQ(pos[2], 3);
  EXPECT_FLOAT_EQ(scale[0], 4);
  EXPECT_FLOAT_EQ(rot[1], 90);
  t_rvx_vec3 wa = worldOf(a, {1, 0, 0}), wb = worldOf(b, {1, 0, 0});
  expectVec(wb, wa.x, wa.y, wa.z);
  rvx_object_free(a);
  rvx_object_free(b);
}

TEST(RvxAnim, ASecondTargetFailsAndKeepsTheFirst) {
  void *n = newNode(nullptr);
  EXPECT_EQ(rvx_attr_setsym(n, gensym("target"), gensym("first")), KERR_NONE);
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
  rvx_object_method_typed(n, gensym("anim_grow"), 3, a, nullptr);
  expectVec(worldOf(n, {1, 0, 0}), 3, 2, 3);
  atom_setfloat(&a[0], 0), atom_setfloat(&a[1], 0), atom_setfloat(&a[2], 90);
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
  EXPECT_NE(rvx_attr_setsym(other, gensym("name"), gensym("rvxtest_anim_named")), KERR_NONE);  // taken
  rvx_object_free(n);
  EXPECT_EQ(rvx_object_findregistered(gensym("rvxtest_anim_named")), nullptr);
  rvx_object_free(other);
}
