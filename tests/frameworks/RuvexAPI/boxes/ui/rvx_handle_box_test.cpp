// The handle's box follows the cords leaving its left outlet: while none
// does, the handle picks and moves objects itself; a cord hands the moving
// to what it reaches.
#include "tests/frameworks/RuvexAPI/boxes/ui/rvx_boxes_testing.h"

namespace {

using namespace rvxbox::test;

TEST(RvxHandleBox, CordsFromTheLeftOutletTurnAutoHandleOffUntilTheUserSetsIt) {
  start();
  auto *handle = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("rvx.gl.handle"), 0, nullptr));
  auto *shape = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("rvx.gl.gridshape"), 0, nullptr));
  ASSERT_NE(handle, nullptr);
  ASSERT_NE(shape, nullptr);
  t_object *engine = engineOf(handle);
  ASSERT_NE(engine, nullptr);
  int cords[2];
  auto cord = [&](long type, int which, long outlet = 0) {
    object_method(handle, gensym("patchlineupdate"), &cords[which], (void *)(t_ptr_int)type, handle,
                  (void *)(t_ptr_int)outlet, shape, (void *)0);
  };
  auto automatic = [&] { return object_attr_getlong(engine, gensym("auto_handle")); };
  EXPECT_EQ(automatic(), 0);
  cord(1, 0);
  cord(0, 0);
  EXPECT_EQ(automatic(), 1) << "the last cord went";
  cord(1, 0);
  cord(1, 1);
  cord(0, 0);
  EXPECT_EQ(automatic(), 0) << "one cord is left";
  cord(0, 1, 1);
  EXPECT_EQ(automatic(), 0) << "another outlet's cord counts for nothing";
  object_attr_setlong(engine, gensym("auto_handle"), 0);
  cord(0, 1);
  EXPECT_EQ(automatic(), 0) << "the user's value stays";
  object_free(shape);
  object_free(handle);
}

}  // namespace
