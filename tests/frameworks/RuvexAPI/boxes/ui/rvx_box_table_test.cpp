// Every box name of the engine's table, made in a fresh process (each case
// runs in its own), loads its own bundle: the box class of that name is
// registered, or the bundle says which engine class it lacks and the box
// stays a placeholder. And the application's stand-in at "ruvex" finds
// "rvx.matrix" and from then on forwards to the framework's object.
#include <string>

#include "tests/frameworks/RuvexAPI/boxes/ui/rvx_boxes_testing.h"
#include "tests/support/ui_support.h"

namespace {

using namespace rvxbox::test;

struct Entry {
  const char *box;
  const char *engine;
};
void PrintTo(const Entry &e, std::ostream *os) { *os << e.box; }

const Entry kTable[] = {
    {"rvx.gl.render", "rvx_gl_render"},       {"rvx.gl.node", "rvx_gl_node"},
    {"rvx.gl.mesh", "rvx_gl_mesh"},           {"rvx.gl.camera", "rvx_gl_camera"},
    {"rvx.gl.light", "rvx_gl_light"},         {"rvx.gl.multiple", "rvx_gl_multiple"},
    {"rvx.gl.handle", "rvx_gl_handle"},       {"rvx.gl.picker", "rvx_gl_picker"},
    {"rvx.gl.gridshape", "rvx_gl_gridshape"}, {"rvx.gl.plato", "rvx_gl_plato"},
    {"rvx.gl.videoplane", "rvx_gl_videoplane"}, {"rvx.gl.cornerpin", "rvx_gl_cornerpin"},
    {"rvx.gl.volume", "rvx_gl_volume"},       {"rvx.gl.sketch", "rvx_gl_sketch"},
    {"rvx.gl.path", "rvx_gl_path"},           {"rvx.gl.text", "rvx_gl_text"},
    {"rvx.gl.model", "rvx_gl_model"},         {"rvx.gl.isosurf", "rvx_gl_isosurf"},
    {"rvx.gl.nurbs", "rvx_gl_nurbs"},         {"rvx.window", "rvx_window"},
    {"rvx.gl.tf", "rvx_gl_tf"},               {"rvx.world", "rvx_gl_render"},
    {"rvx.matrix", "rvx_matrix"},           {"rvx.anim.node", "rvx_anim_node"},
    {"rvx.gl.buffer", "rvx_gl_buffer_wrapper"}, {"rvx.path", "rvx_path"},
    // Matrix operators.
    {"rvx.scanwrap", "rvx_scanwrap"},
};

class RvxBoxTable : public testing::TestWithParam<Entry> {
 protected:
  void SetUp() override { start(); }
};

TEST_P(RvxBoxTable, ABoxNameLoadsItsOwnBundle) {
  const Entry e = GetParam();
  zel::test::TestConsole console;
  t_atom a;
  atom_setsym(&a, gensym("tablectx"));
  auto *x = static_cast<t_object *>(object_new_typed(gensym("box"), gensym(e.box), 1, &a));
  const bool engineThere = class_findbyname(gensym("ruvex"), gensym(e.engine)) != nullptr;
  if (engineThere) {
    ASSERT_NE(x, nullptr) << e.box;
    EXPECT_EQ(object_classname(x), gensym(e.box)) << "the box's class is its name";
    EXPECT_NE(engineOf(x), nullptr) << "it carries one engine object";
    object_free(x);
  } else {
    EXPECT_EQ(x, nullptr) << e.box;
    EXPECT_EQ(class_findbyname(gensym("box"), gensym(e.box)), nullptr) << "nothing registered";
    EXPECT_TRUE(has(console, std::string(e.box) + ": engine class " + e.engine + " not found"))
        << testing::PrintToString(texts(console));
  }
  // A window opened by the box closes with it.
  zel::test::ui::pump(20);
}

INSTANTIATE_TEST_SUITE_P(Boxes, RvxBoxTable, testing::ValuesIn(kTable), [](const auto &info) {
  std::string name = info.param.box;
  for (char &c : name)
    if (c == '.') c = '_';
  return name;
});

// The model's clipboard export connects node boxes this way: outlet 0 to
// inlet 0 makes the receiving node a child of the sender.
TEST(RvxAnimNodeBox, ACordFromTheLeftOutletParentsTheReceivingNode) {
  start();
  auto *parent = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("rvx.anim.node"), 0, nullptr));
  auto *child = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("rvx.anim.node"), 0, nullptr));
  ASSERT_NE(parent, nullptr);
  ASSERT_NE(child, nullptr);
  t_symbol *parentName = object_attr_getsym(engineOf(parent), gensym("name"));
  ASSERT_NE(parentName, nullptr);
  auto cord = [&](long type, long outlet, long inlet) {
    object_method(parent, gensym("patchlineupdate"), nullptr, (void *)(t_ptr_int)type, parent,
                  (void *)(t_ptr_int)outlet, child, (void *)(t_ptr_int)inlet);
  };
  cord(1, 1, 0);
  cord(1, 0, 1);
  EXPECT_EQ(object_attr_getsym(child, gensym("anim")), gensym("")) << "other outlets and inlets change nothing";
  cord(1, 0, 0);
  EXPECT_EQ(object_attr_getsym(child, gensym("anim")), parentName);
  cord(0, 0, 0);
  EXPECT_EQ(object_attr_getsym(child, gensym("anim")), gensym(""));
  object_free(child);
  object_free(parent);
}

TEST(RvxRuvexDummy, FindsTheMatrixBundleAndForwardsToTheFramework) {
  start();
  t_object *dummy = gensym("ruvex")->s_thing;
  ASSERT_NE(dummy, nullptr);
  ASSERT_EQ(object_classname(dummy), gensym("ruvexdummy")) << "the framework is not loaded yet";
  EXPECT_EQ(obex_rvx_init(), 0);
  t_atom a;
  atom_setsym(&a, gensym("rtt"));
  typedmess(dummy, gensym("glreadback"), 1, &a);
  t_object *framework = gensym("ruvex")->s_thing;
  ASSERT_NE(framework, dummy) << "loading rvx.matrix loaded the framework";
  EXPECT_EQ(object_classname(framework), gensym("ruvex"));
  EXPECT_EQ(static_cast<t_symbol *>(object_method(framework, gensym("getglreadback"))), gensym("rtt"))
      << "the first message reached the framework";
  atom_setsym(&a, gensym("ctt"));
  typedmess(dummy, gensym("glreadback"), 1, &a);
  EXPECT_EQ(static_cast<t_symbol *>(object_method(framework, gensym("getglreadback"))), gensym("ctt"));
  EXPECT_EQ(obex_rvx_init(), 1);
}

}  // namespace
