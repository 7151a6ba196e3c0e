// The "rvx.gl.model" box as the program has it: its bundle, found on the
// search path, registers the loader and the animator before it wraps the
// engine's model, which then reads files written by the test and plays
// their animations.
#include <string>
#include <vector>

#include "rvx/rvx.h"
#include "tests/engine/objects/model/model_files.h"
#include "tests/frameworks/RuvexAPI/boxes/ui/rvx_boxes_testing.h"
#include "tests/support/temp_folder.h"
// Before the shared helpers, which include X11's headers (its KeyPress
// macro would meet JUCE's class).
#include "tests/support/ui_support.h"

namespace {

using namespace rvxbox::test;

std::vector<std::string> ask(t_object *x, const char *selector, const std::string &arg = "") {
  t_atom a, rv;
  atom_setsym(&a, gensym(arg.c_str()));
  atom_setlong(&rv, 0);
  object_method_typed(x, gensym(selector), arg.empty() ? 0 : 1, arg.empty() ? nullptr : &a, &rv);
  std::vector<std::string> out;
  if (atom_gettype(&rv) != atomtype_obj) return out;
  auto *array = static_cast<t_atomarray *>(atom_getobj(&rv));
  long n = 0;
  t_atom *atoms = nullptr;
  atomarray_getatoms(array, &n, &atoms);
  for (long i = 0; i < n; ++i)
    out.push_back(atom_gettype(atoms + i) == atomtype_sym ? atom_getsym(atoms + i)->s_name
                                                          : std::to_string((long long)atom_getlong(atoms + i)));
  object_free(array);
  return out;
}

class ModelBox : public testing::Test {
 protected:
  void SetUp() override { start(); }
  void TearDown() override {
    if (box_) object_free(box_);
  }
  t_object *engine() {
    t_atom ctx;
    atom_setsym(&ctx, gensym("modelctx"));
    box_ = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("rvx.gl.model"), 1, &ctx));
    return box_ ? engineOf(box_) : nullptr;
  }
  t_object *box_ = nullptr;
  zel::test::TempFolder dir_;
};

TEST_F(ModelBox, ReadsAFileThroughTheBundlesLoader) {
  t_object *x = engine();
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_classname(x), gensym("rvx_gl_model"));
  modeltest::writeObj(dir_, "two_groups", 2, 2, true);
  const std::string file = dir_.file("two_groups.obj");
  EXPECT_EQ(ask(x, "read", file), (std::vector<std::string>{file, "1"}));
  EXPECT_EQ(object_attr_getlong(x, gensym("numgroups")), 2);
  EXPECT_EQ(ask(x, "gettexnames").size(), 1u);
  // The import options are the loader's.
  object_attr_setlong(x, gensym("gen_tangents"), 1);
  EXPECT_EQ(object_attr_getlong(x, gensym("gen_tangents")), 1);
  EXPECT_EQ(object_attr_getlong(x, gensym("gen_normals")), 1);
}

TEST_F(ModelBox, PlaysAnimationsThroughTheBundlesAnimator) {
  t_object *x = engine();
  ASSERT_NE(x, nullptr);
  dir_.write("skinned_bar.gltf", modeltest::skinnedBar());
  ask(x, "read", dir_.file("skinned_bar.gltf"));
  EXPECT_EQ(object_attr_getlong(x, gensym("numanimations")), 1);
  EXPECT_EQ(object_attr_getlong(x, gensym("hasbones")), 1);
  EXPECT_EQ(ask(x, "getanimnames"), std::vector<std::string>{"lift"});
  const auto dict = ask(x, "getanim_dict");
  ASSERT_EQ(dict.size(), 2u);
  EXPECT_EQ(dict[0], "dictionary");
}

// Engine code may make a model before any "rvx.gl.model" box exists (each
// case runs in a process of its own): the model makes one box of that
// class, which loads the bundle and so the loader class.
TEST_F(ModelBox, AModelMadeBeforeAnyModelBoxLoadsTheBundle) {
  t_atom ctx;
  atom_setsym(&ctx, gensym("modelctx"));
  // Another box loads the framework and the engine.
  box_ = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("rvx.gl.gridshape"), 1, &ctx));
  ASSERT_NE(box_, nullptr);
  if (rvx_class_findbyname(gensym("rvx_gl_model_assimp")))
    GTEST_SKIP() << "the model's bundle is loaded in this process";
  auto *x = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_model"), gensym("")));
  ASSERT_NE(x, nullptr);
  EXPECT_NE(rvx_class_findbyname(gensym("rvx_gl_model_assimp")), nullptr);
  EXPECT_NE(rvx_class_findbyname(gensym("rvx_gl_model_animator")), nullptr);
  modeltest::writeObj(dir_, "two_groups", 2, 2, false);
  const std::string file = dir_.file("two_groups.obj");
  EXPECT_EQ(ask(x, "read", file), (std::vector<std::string>{file, "1"}));
  EXPECT_EQ(object_attr_getlong(x, gensym("numgroups")), 2);
  object_free(x);
}

}  // namespace
