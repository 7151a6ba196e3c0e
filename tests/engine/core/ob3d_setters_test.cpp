// 3D-object attributes whose setting has effects, the registered name, and
// a node's attributes reaching the objects drawn in its scene.
#include <atomic>
#include <string>
#include <thread>

#include "tests/engine/core/ob3d_testing.h"

namespace {

using vek::test::newThing;
using vek::test::Ob3dThing;
using vek::test::rec;
using vek::test::setText;
using vek::test::valueOf;

// True only when a whole console line equals the text, so a partial match or an added prefix
// counts as not posted.
bool posted(const zel::test::TestConsole &console, const std::string &text) {
  for (const auto &l : console.lines())
    if (l.text == text) return true;
  return false;
}

// Counts "rebuild_geometry" (the texture setter's notice).
long g_rebuilds = 0;
// Bound as a class method, it has no access to the fixture, so the count lives in a global that
// the test resets before use.
void *rebuild(t_object *) {
  ++g_rebuilds;
  return nullptr;
}

// Owns the objects a test creates, so a test that stops early at an ASSERT still has them freed.
class Ob3dSetters : public vek::test::CurrentContext {
 protected:
  void TearDown() override {
    // Objects go in list order, before the base class tears down its context. Anything that must
    // be freed first therefore has to stand nearer the front.
    for (t_object *o : owned_) object_free(o);
    vek::test::CurrentContext::TearDown();
  }
  // Each call makes a new client and puts it at the back of the list, so it is freed after the
  // nodes, which go to the front.
  Ob3dThing *thing(long flags = 0, const char *context = "") {
    Ob3dThing *x = newThing(flags, context);
    owned_.push_back(&x->ob);
    return x;
  }
  // The context may be a plain context name or another node's own name; the second form nests the
  // new node in that node's scene. Inserting at the front means the latest node is freed first, so
  // an inner node goes before its outer one.
  t_object *node(const char *context) {
    auto *n = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_node"), gensym(context)));
    owned_.insert(owned_.begin(), n);
    return n;
  }
  std::vector<t_object *> owned_;
};

// Each step: attribute, text set ("" sets no values), then attribute and
// expected value.
struct Step {
  // An empty set name makes the step a pure read, which lets one setting be checked through
  // several attributes.
  const char *set, *text, *read, *expected;
};

// Each row runs on a new object, and steps within a row build on each other. Missing trailing
// values differ by attribute: "color 1" gives "1 0 0 0", while "blend_mode 5" keeps the default
// second factor and gives "5 7". That pair has no blend name, so blend reads empty. A texzoom of 1
// gives a plane scale of 0.5, and 0 is replaced by 0.5, giving 1.
TEST_F(Ob3dSetters, SettersHaveTheirEffects) {
  const std::vector<std::vector<Step>> cases = {
      {{"color", "1", "color", "1 0 0 0"}, {"", "", "mat_diffuse", "1 0 0 0"}},
      {{"gl_color", "0 1 0 1", "color", "0 1 0 1"}, {"", "", "gl_color", "0 1 0 1"}},
      {{"blend", "add", "blend", "add"}, {"blend_mode", "6 7", "blend", "alphablend"}},
      {{"blend_mode", "5", "blend_mode", "5 7"}, {"", "", "blend", ""}},
      {{"blend_mode", "2 2", "blend", ""}},
      {{"blend", "alphablend", "blend_mode", "6 7"}, {"blend", "alphaadd", "blend_mode", "6 1"}},
      {{"blend_mode", "3 5", "blend", ""}, {"blend", "nosuchblend", "blend", ""}, {"", "", "blend_mode", "3 5"}},
      {{"fog_range", "4", "fog_range", "4 100"}, {"", "", "fog_params", "0.5 0.5 0.5 0 1 4 100"}},
      {{"fog_color", "1 0 1", "fog_color", "1 0 1 0"}, {"fog_density", "0.25", "fog_params", "1 0 1 0 0.25 1 100"}},
      {{"texzoom", "1", "texzoom", "1 0.5"}, {"", "", "tex_plane_s", "0.5 -0 0 0"}},
      {{"texzoom", "0", "texzoom", "0.5 0.5"}, {"", "", "tex_plane_s", "1 -0 0 0"}},
      {{"texrotate", "1.5707963", "tex_plane_t", "1 7.54979e-08 0 0"}},
      {{"texanchor", "0.25 0.75", "tex_plane_t", "0 1 0 0.75"}},
      {{"shader", "myshader", "shader", "myshader"}},
      {{"material", "mymat", "lighting_enable", "1"}, {"", "", "auto_material", "0"}, {"", "", "fog", "1"}},
      {{"bounds", "1 2 3", "bounds", "1 2 3 0 0 0"}},
      {{"boundcalc", "0.5", "boundcalc", "0"}, {"boundcalc", "3", "boundcalc", "1"}},
      {{"shininess", "300", "shininess", "255"}},
      // Setters that need values do nothing without them.
      {{"color", "", "color", "0.5 0.5 0.5 1"},
       {"blend_mode", "", "blend_mode", "6 7"},
       {"fog_range", "", "fog_range", "1 100"},
       {"bounds", "", "bounds", "-1 -1 -1 1 1 1"},
       {"layer", "", "layer", "0"},
       {"name", "", "name", "(unchanged)"}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    Ob3dThing *x = thing();
    // Read before any step runs, because the object's initial name is not known when the table is
    // written; "(unchanged)" stands for it.
    const std::string name = valueOf(x, "name");
    for (const Step &s : cases[i]) {
      SCOPED_TRACE(std::to_string(i) + " " + s.set + " " + s.text);
      if (s.set[0]) {
        // Empty text calls the setter with a count of zero and no atoms, which is a different case
        // from passing an empty symbol.
        if (s.text[0])
          setText(x, s.set, s.text);
        else
          object_attr_setvalueof(x, gensym(s.set), 0, nullptr);
      }
      const std::string want = std::string(s.expected) == "(unchanged)" ? name : s.expected;
      EXPECT_EQ(valueOf(x, s.read), want);
    }
  }
}

TEST_F(Ob3dSetters, ShaderAndMaterialSetTheirSourceBits) {
  Ob3dThing *x = thing();
  // Bit 4 is planted by hand so that the check can show the setter clears it: shader must leave
  // exactly 1.
  rec(x)->shader_source = 4;
  setText(x, "shader", "a_shader");
  EXPECT_EQ(rec(x)->shader_source, 1);
  rec(x)->shader_source = 4;
  setText(x, "material", "a_material");
  // The mask 6 covers bits 2 and 4 together, so a result of 2 proves that material set its own bit
  // and dropped the planted one.
  EXPECT_EQ(rec(x)->shader_source & 6, 2);
  // Setting no values is not ignored here as it is for color or name: it clears bit 2 and empties
  // the material name.
  object_attr_setvalueof(x, gensym("material"), 0, nullptr);
  EXPECT_EQ(rec(x)->shader_source & 2, 0);
  EXPECT_EQ(valueOf(x, "material"), "");
}

TEST_F(Ob3dSetters, TexturingAnUntexturedObjectRebuildsItsGeometry) {
  vek::test::ob3dClass(0, "ob3dtex_rebuild");
  rvx_class_addmethod(vek::test::ob3dClasses()["ob3dtex_rebuild"], vek::glMethod(rebuild), "rebuild_geometry",
                      RVX_METHOD_CANT, 0L);
  vek::test::g_ob3d_making = vek::test::ob3dClasses()["ob3dtex_rebuild"];
  auto *x = static_cast<Ob3dThing *>(rvx_object_new(gensym("ob3dtex_rebuild"), gensym("")));
  // Created without thing(), so it has to be listed by hand to be freed in TearDown.
  owned_.push_back(&x->ob);
  g_rebuilds = 0;
  setText(x, "texture", "ob3d_tex_one");
  EXPECT_EQ(g_rebuilds, 1);
  setText(x, "texture", "ob3d_tex_two");
  // The count stays at 1 because one texture replaced another. Going from none to one, and below
  // from one to two, each add a rebuild.
  EXPECT_EQ(g_rebuilds, 1);
  setText(x, "texture", "ob3d_tex_two ob3d_tex_three");
  EXPECT_EQ(g_rebuilds, 2);
}

TEST_F(Ob3dSetters, ANameHeldByAnotherObjectIsRefusedAndTheOldNameStays) {
  zel::test::TestConsole console;
  Ob3dThing *a = thing();
  Ob3dThing *b = thing();
  setText(a, "name", "ob3d_taken");
  t_symbol *old = rec(b)->name;
  t_atom n;
  atom_setsym(&n, gensym("ob3d_taken"));
  // The refusal must show in three places: the error code, the console line and the registry,
  // where both names still lead to their first holders.
  EXPECT_EQ(rvx_ob3d_name_set(&b->ob, nullptr, 1, &n), kVekEror);
  EXPECT_TRUE(posted(console, "name ob3d_taken already in use. ob3d does not allow multiple bindings"));
  EXPECT_EQ(rec(b)->name, old);
  EXPECT_EQ(rvx_object_findregistered(old), b);
  EXPECT_EQ(rvx_object_findregistered(gensym("ob3d_taken")), a);
}

TEST_F(Ob3dSetters, AFreeNameReRegistersTheObjectAndRetargetsItsNode) {
  Ob3dThing *x = thing();
  t_symbol *old = rec(x)->name;
  setText(x, "name", "ob3d_fresh_name");
  EXPECT_EQ(rvx_object_findregistered(gensym("ob3d_fresh_name")), x);
  // The old name has to leave the registry, or lookups would still find the object under it.
  EXPECT_EQ(rvx_object_findregistered(old), nullptr);
  // The object's internal animation node finds it by name, so its target must follow the rename.
  EXPECT_EQ(object_attr_getsym(rec(x)->anim_internal, gensym("target")), gensym("ob3d_fresh_name"));
}

TEST_F(Ob3dSetters, ANodeColourReachesItsClientsAndNestedNodesButNotCameras) {
  t_object *outer = node("ob3d_prop_ctx");
  // Using the outer node's name as context puts this node in the outer scene, so a colour must
  // pass through two levels to reach the nested client.
  t_object *inner = node(rec(outer)->name->s_name);
  Ob3dThing *direct = thing(0, rec(outer)->name->s_name);
  Ob3dThing *nested = thing(0, rec(inner)->name->s_name);
  auto *camera = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_camera"), rec(outer)->name));
  ASSERT_NE(camera, nullptr);
  // Listed only after the null check, so TearDown never gets a null pointer from here.
  owned_.push_back(camera);
  ASSERT_EQ(setText(outer, "color", "1 0 0 1"), KERR_NONE);
  EXPECT_EQ(valueOf(direct, "color"), "1 0 0 1");
  EXPECT_EQ(valueOf(nested, "color"), "1 0 0 1");
  EXPECT_EQ(valueOf(inner, "color"), "1 0 0 1");
  EXPECT_EQ(valueOf(camera, "color"), "0.5 0.5 0.5 1");
  EXPECT_EQ(rec(outer)->override_mask & 0x1, 0x1);
  EXPECT_EQ(rec(inner)->override_mask & 0x1, 0x1);
  // Without values only the node's bit is cleared.
  object_attr_setvalueof(outer, gensym("color"), 0, nullptr);
  EXPECT_EQ(rec(outer)->override_mask & 0x1, 0);
  // Clearing the override does not bring back the earlier colour; clients keep the last value they
  // received.
  EXPECT_EQ(valueOf(direct, "color"), "1 0 0 1");
  setText(direct, "color", "0 0 1 1");
  // Values travel only downward: the client turned blue, but its node stays red.
  EXPECT_EQ(valueOf(outer, "color"), "1 0 0 1");
  // The fog parts are views of the node's parameters too.
  setText(outer, "fog_range", "3 7");
  EXPECT_EQ(valueOf(direct, "fog_range"), "3 7");
  EXPECT_EQ(rec(outer)->override_mask & 0x800000, 0x800000);
}

TEST_F(Ob3dSetters, NodesDrawingIntoEachOtherAreWalkedOnce) {
  t_object *a = node("ob3d_loop_ctx");
  t_object *b = node(rec(a)->name->s_name);
  // The first node also draws into the second's scene: a loop.
  const std::string names = std::string("ob3d_loop_ctx ") + rec(b)->name->s_name;
  // Now a draws into b's scene while b draws into a's, so a walk that did not remember visited
  // nodes would never end.
  setText(a, "drawto", names.c_str());
  Ob3dThing *x = thing(0, rec(b)->name->s_name);
  ASSERT_EQ(setText(a, "color", "0 0 1 1"), KERR_NONE);
  EXPECT_EQ(valueOf(x, "color"), "0 0 1 1");
  EXPECT_EQ(valueOf(b, "color"), "0 0 1 1");
  // Drawn, the loop ends where it began.
  t_object *m = vek::test::newMatrix("ob3d_loop_ctx", 64, 48);
  auto *render = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym("ob3d_loop_ctx")));
  // The renderer goes to the front to be freed before the nodes, and the matrix it draws into goes
  // to the back.
  owned_.insert(owned_.begin(), render);
  owned_.push_back(m);
  ASSERT_EQ(vek::test::call(render, "erase"), KERR_NONE);
  ASSERT_EQ(vek::test::call(render, "draw"), KERR_NONE);
  // Only a lower bound, so the test requires that the client is drawn but does not fix how often.
  EXPECT_GE(x->draws, 1);
}

TEST_F(Ob3dSetters, AClientJoiningLaterTakesTheOverriddenValuesAtTheNextDraw) {
  t_object *m = vek::test::newMatrix("ob3d_late_ctx", 64, 48);
  owned_.push_back(m);
  auto *render = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym("ob3d_late_ctx")));
  t_object *n = node("ob3d_late_ctx");
  owned_.insert(owned_.begin(), render);
  setText(n, "color", "0 1 0 1");
  setText(n, "line_width", "3");
  Ob3dThing *late = thing(0, rec(n)->name->s_name);
  // Joining the scene alone changes nothing; the client still has its default colour until the
  // draw below.
  EXPECT_EQ(valueOf(late, "color"), "0.5 0.5 0.5 1");
  ASSERT_EQ(vek::test::call(render, "erase"), KERR_NONE);
  ASSERT_EQ(vek::test::call(render, "draw"), KERR_NONE);
  EXPECT_EQ(valueOf(late, "color"), "0 1 0 1");
  EXPECT_EQ(valueOf(late, "line_width"), "3");
  // Once drawn the client is no longer dirty: its own value then holds.
  setText(late, "line_width", "5");
  ASSERT_EQ(vek::test::call(render, "erase"), KERR_NONE);
  ASSERT_EQ(vek::test::call(render, "draw"), KERR_NONE);
  EXPECT_EQ(valueOf(late, "line_width"), "5");
}

// Uses a class whose attributes go through the restore setters: setting a value changes the object
// itself and marks a bit in its mask, and setting none clears that bit.
TEST_F(Ob3dSetters, ACameraRestoreSetterTouchesNoClient) {
  void *c = rvx_class_new(gensym("ob3dtest_restore"), vek::glMethod(vek::test::ob3dThingNew),
                          vek::glMethod(vek::test::ob3dThingFree), sizeof(Ob3dThing), (long)atomtype_defsym, 0L);
  rvx_ob3d_setup(c, offsetof(Ob3dThing, ob3d), 0);
  rvx_ob3d_attr_propagate_init(c, vek::glMethod(rvx_gl_propagate_restore_setattr_ob3d),
                               vek::glMethod(rvx_gl_propagate_restore_setattr_array_ob3d));
  rvx_class_register(c);
  vek::test::g_ob3d_making = c;
  auto *cam = static_cast<Ob3dThing *>(rvx_object_new(gensym("ob3dtest_restore"), gensym("ob3d_restore_ctx")));
  owned_.push_back(&cam->ob);
  setText(cam, "depth_enable", "0");
  EXPECT_EQ(valueOf(cam, "depth_enable"), "0");
  // Compared with the whole mask, so depth_enable must mark 0x40 and nothing else.
  EXPECT_EQ(rec(cam)->override_mask, 0x40);
  object_attr_setvalueof(cam, gensym("depth_enable"), 0, nullptr);
  EXPECT_EQ(rec(cam)->override_mask, 0);
  t_symbol *names[24];
  rec(cam)->override_mask = 0x1 | 0x800000 | 0x1000000;
  // Three set bits give three names. They do not come out in ascending bit order: 0x800000 is the
  // bit that fog_range marks on a node, yet fog_range is last.
  ASSERT_EQ(rvx_gl_attr_names_from_override(&cam->ob, names), 3);
  EXPECT_EQ(names[0], gensym("color"));
  EXPECT_EQ(names[1], gensym("depth_write"));
  EXPECT_EQ(names[2], gensym("fog_range"));
}

// A node's attribute set while another thread walks its scene's clients.
TEST_F(Ob3dSetters, SettingANodeAttributeWhileItsSceneChangesIsSafe) {
  t_object *n = node("ob3d_race_ctx");
  std::vector<Ob3dThing *> clients;
  for (int i = 0; i < 8; ++i) clients.push_back(thing(0, rec(n)->name->s_name));
  t_rvx_gl_scenegraph *own = rvx_gl_scenegraph_getscenegraph_if_exists(rec(n)->name);
  // Checked before the thread starts, since leaving the test with a joinable thread would
  // terminate the program.
  ASSERT_NE(own, nullptr);
  std::atomic<bool> stop{false};
  std::thread walker([&] {
    // As the client pass does: a copy of the list under its lock.
    while (!stop) {
      // The lock is released at the end of each pass, which gives the setter a chance to take it
      // between two changes.
      vek::scene::ClientLock hold(own);
      t_linklist *list = own->clients->draw_list;
      void *first = linklist_getindex(list, 0);
      // Chucking removes the entry without freeing the client. Appending it again rotates the
      // list, so the order keeps changing while the membership is the same whenever the lock is
      // free.
      linklist_chuckindex(list, 0);
      linklist_append(list, first);
    }
  });
  for (int i = 0; i < 200; ++i) setText(n, "point_size", i % 2 ? "3" : "2");
  stop = true;
  // Joined before the clients are read and before TearDown frees them, so the walker cannot touch
  // a freed list.
  walker.join();
  // The last pass has i = 199, which is odd, so each client must end with "3"; one skipped in that
  // pass would still hold "2".
  for (Ob3dThing *c : clients) EXPECT_EQ(valueOf(c, "point_size"), "3");
}

}  // namespace
