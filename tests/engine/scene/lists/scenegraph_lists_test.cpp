// The object lists of a scene graph: membership and order, the light
// slots and their fallback to parents and the default light, the material
// broadcasts, environments, passes, cameras and the camera under a point,
// shadow capture, bounds, and the root camera and default light of a
// render scene.
#include <algorithm>
#include <functional>
#include <string>

#include "tests/engine/scene/lists/lists_testing.h"
#include "tests/support/test_console.h"

namespace {

using liststest::Standin;
using scenetest::events;
using scenetest::heardBy;
using scenetest::Rect;
using scenetest::rec;
using scenetest::setText;

// A copy of the members in list order, so that whole lists can be compared at once and a failure
// shows both sides.
std::vector<t_object *> listOf(t_linklist *l) { return vek::scene::itemsOf(l); }

class ScenegraphLists : public liststest::Lists {};

TEST_F(ScenegraphLists, MembershipOfEveryList) {
  frame();
  t_rvx_gl_scenegraph *sg = scene();
  using Fn = t_zel_err (*)(t_rvx_gl_scenegraph *, t_object *);
  const struct {
    const char *cls;
    Fn add, remove;
    // A pointer to the field, applied below as sg->*k.list, lets one loop run the same steps over
    // five lists that are separate fields of the scene graph.
    t_linklist *t_rvx_gl_scenegraph::*list;
  } kLists[] = {
      {"liststest_light", rvx_gl_scenegraph_add_light, rvx_gl_scenegraph_remove_light, &t_rvx_gl_scenegraph::lights},
      {"rvx_gl_material", rvx_gl_scenegraph_add_material, rvx_gl_scenegraph_remove_material,
       &t_rvx_gl_scenegraph::materials},
      {"rvx_gl_environment", rvx_gl_scenegraph_add_environment, rvx_gl_scenegraph_remove_environment,
       &t_rvx_gl_scenegraph::environments},
      {"rvx_gl_pass", rvx_gl_scenegraph_add_pass, rvx_gl_scenegraph_remove_pass, &t_rvx_gl_scenegraph::passes},
      {"liststest_camera", rvx_gl_scenegraph_add_camera, rvx_gl_scenegraph_remove_camera, &t_rvx_gl_scenegraph::cameras},
  };
  for (const auto &k : kLists) {
    Standin *a = standin(k.cls, "a");
    Standin *b = standin(k.cls, "b");
    t_linklist *l = sg->*k.list;
    EXPECT_EQ(k.add(sg, &a->ob), KERR_NONE) << k.cls;
    // A repeated add still answers KERR_NONE, so a caller cannot learn from the result whether the
    // object was already there.
    EXPECT_EQ(k.add(sg, &a->ob), KERR_NONE) << k.cls;
    EXPECT_EQ(listOf(l), std::vector<t_object *>{&a->ob}) << k.cls << ": a present member is not added again";
    EXPECT_EQ(k.remove(sg, &b->ob), KERR_NONE) << k.cls;
    EXPECT_EQ(listOf(l), std::vector<t_object *>{&a->ob}) << k.cls << ": removing an absent one changes nothing";
    k.add(sg, &b->ob);
    std::vector<t_object *> both = listOf(l);
    // Only membership is compared here, so both sides are put in address order first. The place a
    // new member takes differs by list and is left to the tests below.
    std::sort(both.begin(), both.end());
    std::vector<t_object *> want{&a->ob, &b->ob};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(both, want) << k.cls;
    // The earlier member goes first, which shows that the object named is removed and not simply
    // the last one added.
    k.remove(sg, &a->ob);
    EXPECT_EQ(listOf(l), std::vector<t_object *>{&b->ob}) << k.cls;
    k.remove(sg, &b->ob);
    EXPECT_TRUE(listOf(l).empty()) << k.cls;
  }
  // Null arguments change nothing either.
  EXPECT_EQ(rvx_gl_scenegraph_add_light(nullptr, nullptr), KERR_NONE);
  EXPECT_EQ(rvx_gl_scenegraph_add_camera(sg, nullptr), KERR_NONE);
  // The frame has already made a root camera, so an empty list also shows that this camera is not
  // a member.
  EXPECT_TRUE(listOf(sg->cameras).empty());
}

TEST_F(ScenegraphLists, LightsSortByLayerAndThenByTheLowerAddress) {
  t_rvx_gl_scenegraph *sg = scene();
  Standin *x = standin("liststest_light", "x");
  Standin *y = standin("liststest_light", "y");
  Standin *z = standin("liststest_light", "z");
  x->layer = y->layer = 1;
  z->layer = 0;
  // Added in falling address order: the sort still puts the lower first.
  Standin *hi = &x->ob < &y->ob ? y : x, *lo = hi == x ? y : x;
  // The higher address joins first and the light of layer 0 last, so the wanted order z, lo, hi
  // cannot come from the order of joining.
  rvx_gl_scenegraph_add_light(sg, &hi->ob);
  rvx_gl_scenegraph_add_light(sg, &lo->ob);
  rvx_gl_scenegraph_add_light(sg, &z->ob);
  EXPECT_EQ(listOf(sg->lights), (std::vector<t_object *>{&z->ob, &lo->ob, &hi->ob}));
  // a lies below b in memory.
  Standin *a = &x->ob < &y->ob ? x : y, *b = a == x ? y : x;
  // a_first is the answer for the pair (a, b) and b_first for (b, a). With equal layers, as in the
  // row 1, 1, the address decides: 1 for (a, b) and 0 when turned round. The row of -3 shows that
  // negative layers follow the same rule.
  const struct {
    t_atom_long la, lb;
    long a_first, b_first;
  } cases[] = {{0, 1, 1, 0}, {1, 0, 0, 1}, {1, 1, 1, 0}, {-3, -3, 1, 0}};
  for (const auto &c : cases) {
    a->layer = c.la;
    b->layer = c.lb;
    // The comparison answers 1 when its first argument belongs in front and 0 otherwise. Since it
    // breaks ties by address, two different lights never count as equal and their slots stay
    // predictable.
    EXPECT_EQ(scenegraph_sort_by_layer(&a->ob, &b->ob), c.a_first) << c.la << " " << c.lb;
    EXPECT_EQ(scenegraph_sort_by_layer(&b->ob, &a->ob), c.b_first) << c.la << " " << c.lb;
  }
  // Passes sort by layer alone.
  x->layer = y->layer = 4;
  // Equal layers answer 0 here, where the comparison for lights would have gone on to the
  // addresses.
  EXPECT_EQ(do_sort_passes(&x->ob, &y->ob), 0);
  y->layer = 5;
  EXPECT_EQ(do_sort_passes(&x->ob, &y->ob), 1);
}

TEST_F(ScenegraphLists, RemovingTheCurrentCameraClearsIt) {
  t_rvx_gl_scenegraph *sg = scene();
  Standin *c = standin("liststest_camera", "c");
  Standin *d = standin("liststest_camera", "d");
  rvx_gl_scenegraph_add_camera(sg, &c->ob);
  rvx_gl_scenegraph_add_camera(sg, &d->ob);
  // Set by hand, as no drawing takes place in this test.
  sg->current_camera = &c->ob;
  rvx_gl_scenegraph_remove_camera(sg, &d->ob);
  // Taking out some other camera must leave the current one alone.
  EXPECT_EQ(sg->current_camera, &c->ob);
  rvx_gl_scenegraph_remove_camera(sg, &c->ob);
  // current_camera is a bare pointer. Left in place, it would point at freed memory once the
  // removed camera is gone.
  EXPECT_EQ(sg->current_camera, nullptr);
}

TEST_F(ScenegraphLists, WithNoLightsAnywhereTheDefaultLightStandsInForEverySlot) {
  frame();
  t_rvx_gl_scenegraph *sg = scene();
  // Made by the frame above; the tests that rely on the default light or the root camera need one
  // frame first.
  ASSERT_NE(sg->default_light, nullptr);
  EXPECT_EQ(rvx_gl_scenegraph_nlights(sg), 1);
  // Even a null scene graph counts one light, whereas setting up the lights of a null one answers
  // 0, as checked below.
  EXPECT_EQ(rvx_gl_scenegraph_nlights(nullptr), 1);
  // The index is not looked at in this state: a slot far past the end gives the same light as slot
  // 0.
  for (long i : {0L, 1L, 7L, 12L}) EXPECT_EQ(rvx_gl_scenegraph_get_light(sg, i), sg->default_light) << i;
  // It loads itself into slot 0 of the state.
  t_rvx_gl_state *state = rvx_gl_scenegraph_get_state(sg);
  ASSERT_NE(state, nullptr);
  setText(sg->default_light, "diffuse", "0.5 0.25 0.125 1");
  EXPECT_EQ(rvx_gl_scenegraph_setup_lights(sg), 1);
  // This points into the state and is no copy, so the check at the end of the test reads what the
  // last frame loaded there.
  const float *diffuse = state->params.lighting.lights[0].diffuse;
  EXPECT_EQ(std::vector<float>(diffuse, diffuse + 4), (std::vector<float>{0.5f, 0.25f, 0.125f, 1}));
  EXPECT_EQ(rvx_gl_scenegraph_setup_lights(nullptr), 0);
  // A frame lights its clients with it.
  rect("r");
  setText(sg->default_light, "diffuse", "0 1 0 1");
  // Nothing sets up the lights by hand this time. The green can reach the state only through the
  // frame, which needs the client added above.
  frame();
  EXPECT_EQ(std::vector<float>(diffuse, diffuse + 4), (std::vector<float>{0, 1, 0, 1}));
}

TEST_F(ScenegraphLists, LightsTakeTheSlotsInLayerOrderAndALayerChangeAtTheNextSetUp) {
  frame();
  t_rvx_gl_scenegraph *sg = scene();
  Standin *two = standin("liststest_light", "two");
  Standin *zero = standin("liststest_light", "zero");
  Standin *one = standin("liststest_light", "one");
  two->layer = 2;
  one->layer = 1;
  // Joined in the order of layers 2, 0, 1, while the slots wanted below run 0, 1, 2.
  for (Standin *l : {two, zero, one}) rvx_gl_scenegraph_add_light(sg, &l->ob);
  events().clear();
  EXPECT_EQ(rvx_gl_scenegraph_setup_lights(sg), 3);
  EXPECT_EQ(events(), (std::vector<std::string>{"zero setup_light 0 " + name_, "one setup_light 1 " + name_,
                                                "two setup_light 2 " + name_}));
  EXPECT_EQ(rvx_gl_scenegraph_nlights(sg), 3);
  EXPECT_EQ(rvx_gl_scenegraph_get_light(sg, 2), &two->ob);
  // Past the last light there is nothing: the default light stands in only where no light is
  // listed at all.
  EXPECT_EQ(rvx_gl_scenegraph_get_light(sg, 3), nullptr);
  // "zero" moves behind the others: its light tells the scene graph, and
  // the order changes with the next set-up.
  zero->layer = 5;
  // This only marks the order as stale. Slot 0 still holds "zero", although its layer of 5 now
  // belongs last.
  rvx_gl_scenegraph_resort_lights(sg);
  EXPECT_EQ(sg->lights_unsorted, 1);
  EXPECT_EQ(rvx_gl_scenegraph_get_light(sg, 0), &zero->ob);
  events().clear();
  // Switching the slots on and off addresses them without a sort.
  EXPECT_EQ(rvx_gl_scenegraph_enable_lights(sg), 3);
  // Switching off has to address the slots the last set-up filled. Had the lights been sorted in
  // between, "zero" would be told slot 2 although it was loaded into slot 0.
  EXPECT_EQ(rvx_gl_scenegraph_disable_lights(sg), 3);
  EXPECT_EQ(events(), (std::vector<std::string>{"zero enable_light 0 " + name_, "one enable_light 1 " + name_,
                                                "two enable_light 2 " + name_, "zero disable_light 0 " + name_,
                                                "one disable_light 1 " + name_, "two disable_light 2 " + name_}));
  // The mark survives both calls, so the pending sort is put off and not lost.
  EXPECT_EQ(sg->lights_unsorted, 1);
  events().clear();
  // The set-up does the sort: layers 1, 2 and 5 put "one" in slot 0, "two" in slot 1 and "zero" in
  // slot 2. Then the mark is cleared.
  rvx_gl_scenegraph_setup_lights(sg);
  EXPECT_EQ(events(), (std::vector<std::string>{"one setup_light 0 " + name_, "two setup_light 1 " + name_,
                                                "zero setup_light 2 " + name_}));
  EXPECT_EQ(sg->lights_unsorted, 0);
}

TEST_F(ScenegraphLists, ANodeWithoutLightsUsesItsParentsUntilOneDrawsToIt) {
  frame();
  t_rvx_gl_scenegraph *sg = scene();
  t_object *n = node();
  t_rvx_gl_scenegraph *q = sceneOfNode(n);
  ASSERT_NE(q, nullptr);
  const std::string inner = q->context_name->s_name;
  Standin *outer = standin("liststest_light", "outer");
  rvx_gl_scenegraph_add_light(sg, &outer->ob);
  // The node's scene has no lights of its own, so the search goes on into the parent.
  EXPECT_EQ(rvx_gl_scenegraph_get_light(q, 0), &outer->ob);
  EXPECT_EQ(rvx_gl_scenegraph_nlights(q), 1);
  events().clear();
  EXPECT_EQ(rvx_gl_scenegraph_setup_lights(q), 1);
  // The light belongs to the outer scene but is told the inner scene graph, since it is the inner
  // one that is being lit.
  EXPECT_EQ(events(), std::vector<std::string>{"outer setup_light 0 " + inner});
  Standin *own = standin("liststest_light", "own", inner.c_str());
  rvx_gl_scenegraph_add_light(q, &own->ob);
  EXPECT_EQ(rvx_gl_scenegraph_get_light(q, 0), &own->ob);
  // The node's own lights replace those of the parent and are not added to them. If they were
  // merged, slot 1 would give "outer".
  EXPECT_EQ(rvx_gl_scenegraph_get_light(q, 1), nullptr);
  events().clear();
  EXPECT_EQ(rvx_gl_scenegraph_setup_lights(q), 1);
  EXPECT_EQ(events(), std::vector<std::string>{"own setup_light 0 " + inner});
  // Without any light up the chain, the root's default light.
  rvx_gl_scenegraph_remove_light(q, &own->ob);
  rvx_gl_scenegraph_remove_light(sg, &outer->ob);
  // With both lists empty the search ends at the root. As there, the index makes no difference:
  // slot 4 gives the default light too.
  EXPECT_EQ(rvx_gl_scenegraph_get_light(q, 4), sg->default_light);
}

TEST_F(ScenegraphLists, ALightChangeRebuildsTheMaterialsOfTheRootAndEveryNodeBelowOnce) {
  frame();
  t_rvx_gl_scenegraph *sg = scene();
  t_object *n = node();
  // Gives a chain of three scene graphs: the render's, the node's, and that of a node drawing into
  // the node.
  t_object *deeper = node(rec(n)->name->s_name);
  t_rvx_gl_scenegraph *q = sceneOfNode(n), *q2 = sceneOfNode(deeper);
  ASSERT_TRUE(q && q2);
  // A scene graph of its own, outside the tree. Its material m3 must appear in none of the wanted
  // lists.
  t_rvx_gl_scenegraph *other = rvx_gl_scenegraph_getscenegraph(gensym((name_ + "_other").c_str()));
  Standin *m0 = standin("rvx_gl_material", "m0");
  Standin *m1 = standin("rvx_gl_material", "m1");
  Standin *m2 = standin("rvx_gl_material", "m2");
  Standin *m3 = standin("rvx_gl_material", "m3");
  rvx_gl_scenegraph_add_material(sg, &m0->ob);
  rvx_gl_scenegraph_add_material(q, &m1->ob);
  rvx_gl_scenegraph_add_material(q2, &m2->ob);
  rvx_gl_scenegraph_add_material(other, &m3->ob);
  Standin *l = standin("liststest_light", "l");
  const std::vector<std::string> once{"m0 rebuild", "m1 rebuild", "m2 rebuild"};
  // The cases run in order on one light: "added again" and "removed again" hear nothing only
  // because the case before each has already done the work. A change made in q2 still rebuilds m0
  // first, so it climbs to the root before walking down, while update_materials starts at the
  // scene graph it is given and leaves m0 out for q.
  const struct {
    const char *what;
    std::function<void()> act;
    std::vector<std::string> want;
  } cases[] = {
      {"a light added deep down", [&] { rvx_gl_scenegraph_add_light(q2, &l->ob); }, once},
      {"added again", [&] { rvx_gl_scenegraph_add_light(q2, &l->ob); }, {}},
      {"changed", [&] { rvx_gl_scenegraph_light_changed(q, &l->ob); }, once},
      {"removed", [&] { rvx_gl_scenegraph_remove_light(q2, &l->ob); }, once},
      {"removed again", [&] { rvx_gl_scenegraph_remove_light(q2, &l->ob); }, {}},
      {"the whole tree", [&] { rvx_gl_scenegraph_update_materials(sg); }, once},
      {"one node down", [&] { rvx_gl_scenegraph_update_materials(q); }, {"m1 rebuild", "m2 rebuild"}},
  };
  for (const auto &c : cases) {
    // Clears what the arranging and the previous case recorded, so each case sees its own events
    // only.
    events().clear();
    c.act();
    EXPECT_EQ(events(), c.want) << c.what;
  }
  // This test does not close the other scene graph and standinFree unlinks nothing, so m3 leaves
  // the list before TearDown frees it.
  rvx_gl_scenegraph_remove_material(other, &m3->ob);
}

TEST_F(ScenegraphLists, DefinitionBroadcastsRebuildOnlyWhereALightOrMaterialOfThatTypeIs) {
  frame();
  t_rvx_gl_scenegraph *a = scene();
  // Not connected with the scene a. The broadcasts take a name and no scene graph, so they have to
  // find both.
  t_rvx_gl_scenegraph *b = rvx_gl_scenegraph_getscenegraph(gensym((name_ + "_b").c_str()));
  Standin *spot = standin("liststest_light", "spot");
  spot->type = gensym("spot");
  Standin *point = standin("liststest_light", "point");
  point->type = gensym("point");
  Standin *ma = standin("rvx_gl_material", "ma");
  ma->type = gensym("mat.plain");
  Standin *mb = standin("rvx_gl_material", "mb");
  mb->type = gensym("mat.phong");
  rvx_gl_scenegraph_add_light(a, &spot->ob);
  rvx_gl_scenegraph_add_light(b, &point->ob);
  rvx_gl_scenegraph_add_material(a, &ma->ob);
  rvx_gl_scenegraph_add_material(b, &mb->ob);
  // For the light broadcast, "spot" is in scene a, so "ma" is rebuilt although its own type is
  // "mat.plain": the light's type picks the scene, and the scene's material hears it. The material
  // broadcast looks at material types only, so there "spot" matches nothing.
  const struct {
    void (*broadcast)(t_symbol *);
    const char *name;
    std::vector<std::string> want;
  } cases[] = {
      {rvx_gl_scenegraph_update_light_definition, "spot", {"ma rebuild"}},
      {rvx_gl_scenegraph_update_light_definition, "point", {"mb rebuild"}},
      {rvx_gl_scenegraph_update_light_definition, "hemisphere", {}},
      {rvx_gl_scenegraph_update_material_definition, "mat.phong", {"mb rebuild"}},
      {rvx_gl_scenegraph_update_material_definition, "mat.plain", {"ma rebuild"}},
      {rvx_gl_scenegraph_update_material_definition, "spot", {}},
      {rvx_gl_scenegraph_update_volume_definition, "spot", {}},
      {rvx_gl_scenegraph_update_volume_definition, "mat.phong", {}},
  };
  for (const auto &c : cases) {
    events().clear();
    c.broadcast(gensym(c.name));
    EXPECT_EQ(events(), c.want) << c.name;
  }
  // The scene graph b is left open by this test, so its two members are taken out before TearDown
  // frees them.
  rvx_gl_scenegraph_remove_light(b, &point->ob);
  rvx_gl_scenegraph_remove_material(b, &mb->ob);
}

TEST_F(ScenegraphLists, TheFirstEnabledEnvironmentIsActiveAndANodeFallsBackToItsParents) {
  frame();
  t_rvx_gl_scenegraph *sg = scene();
  Standin *off = standin("rvx_gl_environment", "off");
  // Listed first but disabled, so the search has to pass over it and not simply take the head of
  // the list.
  off->enable = 0;
  Standin *first = standin("rvx_gl_environment", "first");
  Standin *second = standin("rvx_gl_environment", "second");
  // Unlike lights, environments have no default, and null is the regular answer for none.
  EXPECT_EQ(rvx_gl_scenegraph_get_environment(sg), nullptr);
  for (Standin *e : {off, first, second}) rvx_gl_scenegraph_add_environment(sg, &e->ob);
  EXPECT_EQ(rvx_gl_scenegraph_get_environment(sg), &first->ob);
  rvx_gl_scenegraph_bringtofront_environment(sg, &second->ob);
  // Joined as off, first, second. Bringing the last to the front moves it and keeps the order of
  // the other two.
  EXPECT_EQ(listOf(sg->environments), (std::vector<t_object *>{&second->ob, &off->ob, &first->ob}));
  EXPECT_EQ(rvx_gl_scenegraph_get_environment(sg), &second->ob);
  // One that is not in the list is not brought in.
  Standin *stranger = standin("rvx_gl_environment", "stranger");
  rvx_gl_scenegraph_bringtofront_environment(sg, &stranger->ob);
  EXPECT_EQ(listOf(sg->environments).size(), 3u);
  t_object *n = node();
  t_rvx_gl_scenegraph *q = sceneOfNode(n);
  EXPECT_EQ(rvx_gl_scenegraph_get_environment(q), &second->ob);
  // The same object that could not be brought into the outer list now joins the node's, and from
  // then on hides the parent's environment.
  rvx_gl_scenegraph_add_environment(q, &stranger->ob);
  EXPECT_EQ(rvx_gl_scenegraph_get_environment(q), &stranger->ob);
  // A render's scene has no parent to fall back to.
  rvx_gl_scenegraph_bringtofront_environment(sg, &off->ob);
  // All three in the render's list are now disabled, so being listed is not enough.
  second->enable = first->enable = 0;
  EXPECT_EQ(rvx_gl_scenegraph_get_environment(sg), nullptr);
}

TEST_F(ScenegraphLists, EveryDrawnFrameUpdatesThePassesWithTheirOwnersAndSortsThem) {
  frame();
  t_rvx_gl_scenegraph *sg = scene();
  Standin *late = standin("rvx_gl_pass", "late");
  // The pass with the higher layer joins first, so that sorted and unsorted order differ.
  late->layer = 3;
  Standin *early = standin("rvx_gl_pass", "early");
  early->layer = 1;
  rvx_gl_scenegraph_add_pass(sg, &late->ob);
  rvx_gl_scenegraph_add_pass(sg, &early->ob);
  t_object *n = node();
  t_rvx_gl_scenegraph *q = sceneOfNode(n);
  Standin *inner = standin("rvx_gl_pass", "inner", q->context_name->s_name);
  rvx_gl_scenegraph_add_pass(q, &inner->ob);
  auto updates = [] {
    std::vector<std::string> out;
    // The spaces on both sides make the match fall on the message name, after the label and before
    // the owner's class.
    for (const auto &e : events())
      if (e.find(" update ") != std::string::npos) out.push_back(e);
    return out;
  };
  events().clear();
  ASSERT_EQ(vek::test::call(render_, "erase"), KERR_NONE);
  // Erasing alone updates no pass. The updates recorded below come from the draw and swap that
  // follow.
  EXPECT_TRUE(updates().empty());
  ASSERT_EQ(vek::test::call(render_, "draw"), KERR_NONE);
  ASSERT_EQ(vek::test::call(render_, "swap"), KERR_NONE);
  // In the first frame the passes are updated in the order they joined, with "late" in front. The
  // sort comes after, so the new order is heard in the next frame. Each pass is told the owner of
  // its own scene graph: the render for the outer two, the node for "inner".
  EXPECT_EQ(updates(),
            (std::vector<std::string>{"late update rvx_gl_render", "early update rvx_gl_render", "inner update rvx_gl_node"}));
  EXPECT_EQ(listOf(sg->passes), (std::vector<t_object *>{&early->ob, &late->ob}));
  events().clear();
  frame();
  EXPECT_EQ(updates(),
            (std::vector<std::string>{"early update rvx_gl_render", "late update rvx_gl_render", "inner update rvx_gl_node"}));
}

TEST_F(ScenegraphLists, TheFirstActiveCameraAndItsSearchUpTheNodes) {
  frame();
  t_rvx_gl_scenegraph *sg = scene();
  ASSERT_NE(sg->root_camera, nullptr);
  Standin *off = standin("liststest_camera", "off");
  off->enable = 0;
  off->layer = 2;
  Standin *on = standin("liststest_camera", "on");
  on->layer = 1;
  t_object *n = node();
  t_rvx_gl_scenegraph *q = sceneOfNode(n);
  // The cases add up: "off" is already listed when "on" joins, and both are when current_camera is
  // set.
  struct Case {
    const char *what;
    std::function<void()> arrange;
    t_object *first, *recursed;
  } cases[] = {
      {"no camera: the root camera", [] {}, sg->root_camera, sg->root_camera},
      {"a disabled one only", [&] { rvx_gl_scenegraph_add_camera(sg, &off->ob); }, sg->root_camera, sg->root_camera},
      {"an enabled one", [&] { rvx_gl_scenegraph_add_camera(sg, &on->ob); }, &on->ob, &on->ob},
      {"the current one first", [&] { sg->current_camera = &off->ob; }, &off->ob, &off->ob},
  };
  for (const auto &c : cases) {
    c.arrange();
    // The order of choice is current_camera, then the first enabled camera of the list, then the
    // root camera. The last case shows that the current one is taken without regard to its enable
    // flag, since "off" is disabled.
    EXPECT_EQ(rvx_gl_scenegraph_first_active_camera(sg), c.first) << c.what;
    // The node's scene has none of its own: the search goes on into the parent.
    EXPECT_EQ(rvx_gl_scenegraph_first_active_camera(q), nullptr) << c.what;
    EXPECT_EQ(rvx_gl_scenegraph_first_active_camera_recurse(q), c.recursed) << c.what;
  }
  // Cleared so that the remaining checks rest on the list alone.
  sg->current_camera = nullptr;
  EXPECT_EQ(rvx_gl_scenegraph_first_active_camera(nullptr), nullptr);
  // Counts the disabled camera as well, but not the root camera. The cast undoes the packing of
  // the number into the pointer that object_method returns.
  EXPECT_EQ((long)(t_ptr_int)object_method(sg, gensym("camera_count")), 2);
  EXPECT_EQ((long)(t_ptr_int)object_method(sg, gensym("has_active_camera")), 1);
  on->enable = 0;
  // The root camera does not count as active here, although first_active_camera would still answer
  // with it.
  EXPECT_EQ((long)(t_ptr_int)object_method(sg, gensym("has_active_camera")), 0);
  EXPECT_EQ(rvx_gl_scenegraph_has_active_camera(nullptr), 0);
  // "update_cameras" sorts them by layer.
  EXPECT_EQ(listOf(sg->cameras), (std::vector<t_object *>{&off->ob, &on->ob}));
  EXPECT_EQ(object_method(sg, gensym("update_cameras")), nullptr);
  // "on" has layer 1 and "off" layer 2, so the order of joining is turned round.
  EXPECT_EQ(listOf(sg->cameras), (std::vector<t_object *>{&on->ob, &off->ob}));
  // A root with neither camera nor root camera has none.
  EXPECT_EQ(rvx_gl_scenegraph_first_active_camera(q), nullptr);
}

TEST_F(ScenegraphLists, TheCameraUnderAPoint) {
  frame();
  t_rvx_gl_scenegraph *sg = scene();
  // The clamping cases below are worked out for exactly this size, so a different one has to stop
  // the test.
  ASSERT_EQ(sg->width, 64);
  ASSERT_EQ(sg->height, 48);
  auto viewport = [](Standin *c, long x, long y, long w, long h) {
    c->viewport[0] = x, c->viewport[1] = y, c->viewport[2] = w, c->viewport[3] = h;
  };
  // Left covers x from 0 to 39 and right from 20 to 63, as the far edges are not included. They
  // overlap from 20 to 39.
  Standin *left = standin("liststest_camera", "left");
  viewport(left, 0, 0, 40, 48);
  Standin *right = standin("liststest_camera", "right");
  viewport(right, 20, 0, 44, 48);
  Standin *capturing = standin("liststest_camera", "capturing");
  viewport(capturing, 0, 0, 64, 48);
  capturing->capture = 1;
  // The capturing one comes first in the list.
  for (Standin *c : {capturing, left, right}) rvx_gl_scenegraph_add_camera(sg, &c->ob);
  auto at = [&](long x, long y) { return rvx_gl_scenegraph_get_camera_with_coord(sg, x, y); };
  // The cases add up: once "left" is disabled it stays so. At 10, 10 only "left" and "capturing"
  // hold the point, so with "left" off the capturing camera answers, and with that off as well
  // there is none. The clamped points are -5 to 0, 64 to 63, and 500, 500 to 63, 47.
  const struct {
    const char *what;
    std::function<void()> arrange;
    long x, y;
    Standin *want;
  } cases[] = {
      {"the overlap: the first non-capturing", [] {}, 30, 10, left},
      {"only the second holds it", [] {}, 50, 10, right},
      {"x below 0 is 0", [] {}, -5, 10, left},
      {"x at the width is width - 1", [] {}, 64, 10, right},
      {"far beyond both sizes", [] {}, 500, 500, right},
      {"the first disabled: the second", [&] { left->enable = 0; }, 30, 10, right},
      {"no non-capturing one holds it: the capturing one", [] {}, 10, 10, capturing},
      {"none enabled holds it", [&] { capturing->enable = 0; }, 10, 10, nullptr},
  };
  for (const auto &c : cases) {
    c.arrange();
    EXPECT_EQ(at(c.x, c.y), c.want ? &c.want->ob : nullptr) << c.what;
  }
  // Before a frame has given a size, every point is the origin.
  left->enable = 1;
  sg->width = sg->height = 0;
  // The point 30, 20 lies in both "left" and "right", but at the origin only "left" is still
  // enabled and holds it, as "right" begins at x 20.
  EXPECT_EQ(at(30, 20), &left->ob);
  EXPECT_EQ(at(-3, -3), &left->ob);
  EXPECT_EQ(rvx_gl_scenegraph_get_camera_with_coord(nullptr, 1, 1), nullptr);
}

TEST_F(ScenegraphLists, SetupRenderingNeedsAnOwner) {
  // Made by name alone, without a render or node to prepare it, so it has no owner.
  t_rvx_gl_scenegraph *bare = rvx_gl_scenegraph_getscenegraph(gensym((name_ + "_bare").c_str()));
  zel::test::TestConsole console;
  EXPECT_EQ(rvx_gl_scenegraph_setup_rendering(bare), vekCode("EROR"));
  const auto lines = console.lines();
  // One failed call gives one message.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].text.find("rvx.gl.scenegraph: setup_rendering, invalid owner"), std::string::npos)
      << lines[0].text;
  frame();
  EXPECT_EQ(rvx_gl_scenegraph_setup_rendering(scene()), KERR_NONE);
  // Nothing else in this test owns it, so it is closed here.
  rvx_gl_scenegraph_close(bare);
}

TEST_F(ScenegraphLists, ShadowCastersCaptureOncePerFrameBeforeAnyClientDraws) {
  frame();
  t_rvx_gl_scenegraph *sg = scene();
  Rect *r = rect("r");
  Standin *caster = standin("liststest_light", "caster");
  // The flag alone makes a light a shadow caster; "plain" keeps it at 0 and must never be asked.
  caster->shadows = 1;
  Standin *plain = standin("liststest_light", "plain");
  t_object *n = node();
  t_rvx_gl_scenegraph *q = sceneOfNode(n);
  const std::string inner = q->context_name->s_name;
  Standin *deep = standin("liststest_light", "deep", inner.c_str());
  deep->shadows = 1;
  rvx_gl_scenegraph_add_light(sg, &caster->ob);
  rvx_gl_scenegraph_add_light(sg, &plain->ob);
  rvx_gl_scenegraph_add_light(q, &deep->ob);
  Standin *env = standin("rvx_gl_environment", "env");
  rvx_gl_scenegraph_add_environment(sg, &env->ob);
  events().clear();
  frame();
  std::vector<std::string> seen;
  // Keeps the capture requests and the draw of r in one list, so that their order can be compared.
  // An exact match also shows that no light was asked twice.
  for (const auto &e : events())
    if (e.find("capture_shadowmap") != std::string::npos || e == "r draw") seen.push_back(e);
  // Each light is told its own scene graph. The one in the node captures before the outer client
  // draws too, so the captures of the whole tree come first.
  EXPECT_EQ(seen, (std::vector<std::string>{"caster capture_shadowmap " + name_, "deep capture_shadowmap " + inner,
                                            "r draw"}));
  const auto plain_heard = heardBy("plain");
  EXPECT_TRUE(std::none_of(plain_heard.begin(), plain_heard.end(), [](const std::string &e) {
    return e.find("capture_shadowmap") != std::string::npos;
  }));
  // The walk that asks does not hide the scene from the light.
  const auto caster_heard = heardBy("caster");
  // The light looks both up from within its own message, while the scene graph is still being
  // walked. The guard against node loops must not make these look-ups fail. The camera it finds is
  // the root camera, the environment is "env".
  EXPECT_NE(std::find(caster_heard.begin(), caster_heard.end(), "sees camera yes, environment yes"), caster_heard.end());
  // After the frame no camera may be left set as the current one, or later searches would answer
  // with it first.
  EXPECT_EQ(sg->current_camera, nullptr);
  (void)r;
}

TEST_F(ScenegraphLists, BoundsAreTurnedOnForEveryDrawnClientDownTheNodes) {
  frame();
  Rect *a = rect("a");
  // The flag belongs to the class, so the same rectangle needs a second class name to be one
  // without bounds.
  scenetest::rectClass("scenetest_nobounds_rect", OB3D_SKIP_BOUNDS);
  Rect *without = rect("without", "scenetest_nobounds_rect");
  t_object *n = node();
  Rect *inner = rect("inner", "scenetest_rect", rec(n)->name->s_name);
  // Shows that the value starts at 0, so the 1 read below must come from the call.
  ASSERT_EQ(rec(a)->boundcalc, 0);
  EXPECT_EQ(rvx_gl_scenegraph_setboundcalc(scene()), KERR_NONE);
  EXPECT_EQ(rec(a)->boundcalc, 1);
  // The call was made on the render's scene only, so this one was reached through the node.
  EXPECT_EQ(rec(inner)->boundcalc, 1);
  EXPECT_EQ(rec(without)->boundcalc, 0);
}

TEST_F(ScenegraphLists, TheRootCameraAndDefaultLightComeFromTheRenderObject) {
  // All of this is set before the first frame, while neither root object exists. The render has to
  // keep the values and hand them over when it makes the two.
  setText(render_, "lens_angle", "30");
  setText(render_, "near_clip", "0.25");
  setText(render_, "far_clip", "40");
  setText(render_, "camera", "0 1 5");
  setText(render_, "lookat", "0 0.5 -1");
  setText(render_, "up", "1 0 0");
  setText(render_, "light_ambient", "0.1 0.2 0.3 1");
  setText(render_, "light_diffuse", "0.5 0.5 0.5 1");
  setText(render_, "light_specular", "0.25 0.25 0.25 1");
  setText(render_, "light_position", "1 2 3 0");
  t_rvx_gl_scenegraph *sg = scene();
  EXPECT_EQ(sg->root_camera, nullptr);
  frame();
  t_object *cam = sg->root_camera;
  t_object *light = sg->default_light;
  ASSERT_TRUE(cam && light);
  EXPECT_EQ(object_classname(cam), gensym("rvx_gl_camera"));
  EXPECT_EQ(object_attr_getsym(cam, gensym("drawto")), gensym(name_.c_str()));
  auto floats = [](t_object *o, const char *attr, long n) {
    // Filled with -99, so an element the attribute does not deliver fails the comparison and does
    // not pass as 0.
    std::vector<float> v((size_t)n, -99.f);
    object_attr_getfloat_array(o, gensym(attr), n, v.data());
    return v;
  };
  EXPECT_EQ(object_attr_getlong(cam, gensym("enable")), 0);
  EXPECT_EQ(object_attr_getlong(cam, gensym("rootcam")), 1);
  EXPECT_EQ(object_attr_getlong(cam, gensym("locklook")), 1);
  EXPECT_EQ(object_attr_getlong(cam, gensym("tripod")), 1);
  EXPECT_EQ(object_attr_getlong(cam, gensym("ortho")), 0);
  EXPECT_FLOAT_EQ((float)object_attr_getfloat(cam, gensym("lens_angle")), 30);
  EXPECT_FLOAT_EQ((float)object_attr_getfloat(cam, gensym("near_clip")), 0.25f);
  EXPECT_FLOAT_EQ((float)object_attr_getfloat(cam, gensym("far_clip")), 40);
  EXPECT_EQ(floats(cam, "position", 3), (std::vector<float>{0, 1, 5}));
  EXPECT_EQ(floats(cam, "lookat", 3), (std::vector<float>{0, 0.5f, -1}));
  // The camera's up vector is checked on its animation node, which is found by the name in the
  // camera's "anim".
  auto *node = static_cast<t_object *>(rvx_object_findregistered(object_attr_getsym(cam, gensym("anim"))));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(floats(node, "up", 3), (std::vector<float>{1, 0, 0}));
  EXPECT_EQ(object_classname(light), gensym("rvx_gl_light"));
  EXPECT_EQ(object_attr_getsym(light, gensym("drawto")), gensym(name_.c_str()));
  EXPECT_EQ(object_attr_getlong(light, gensym("enable")), 0);
  EXPECT_EQ(floats(light, "ambient", 4), (std::vector<float>{0.1f, 0.2f, 0.3f, 1}));
  EXPECT_EQ(floats(light, "diffuse", 4), (std::vector<float>{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(floats(light, "specular", 4), (std::vector<float>{0.25f, 0.25f, 0.25f, 1}));
  // A position whose fourth value is 0 describes a direction, as in OpenGL. The light points from
  // there to the origin, so 1, 2, 3 becomes -1, -2, -3 and the type is "directional".
  EXPECT_EQ(floats(light, "direction", 3), (std::vector<float>{-1, -2, -3}));
  EXPECT_EQ(object_attr_getsym(light, gensym("type")), gensym("directional"));
  // Neither is listed: the root camera is held apart, the light is disabled.
  EXPECT_TRUE(listOf(sg->cameras).empty());
  EXPECT_TRUE(listOf(sg->lights).empty());
  // A "drawto" to the root camera changes nothing.
  setText(cam, "drawto", "elsewhere");
  EXPECT_EQ(object_attr_getsym(cam, gensym("drawto")), gensym(name_.c_str()));
  // The refused name must not even have created a scene graph.
  EXPECT_EQ(rvx_gl_scenegraph_getscenegraph_if_exists(gensym("elsewhere")), nullptr);
  // Made once: later frames keep them, and later changes reach them.
  frame();
  EXPECT_EQ(sg->root_camera, cam);
  EXPECT_EQ(sg->default_light, light);
  setText(render_, "lens_angle", "50");
  setText(render_, "camera", "0 0 9");
  setText(render_, "up", "0 1 0");
  setText(render_, "light_diffuse", "1 0 0 1");
  // Read with no frame in between, so a change on the render reaches the objects as it is set.
  EXPECT_FLOAT_EQ((float)object_attr_getfloat(cam, gensym("lens_angle")), 50);
  EXPECT_EQ(floats(cam, "position", 3), (std::vector<float>{0, 0, 9}));
  EXPECT_EQ(floats(node, "up", 3), (std::vector<float>{0, 1, 0}));
  EXPECT_EQ(floats(light, "diffuse", 4), (std::vector<float>{1, 0, 0, 1}));
  // Close frees both (and the scene graph with them).
  t_symbol *cam_name = object_attr_getsym(cam, gensym("name"));
  t_symbol *light_name = object_attr_getsym(light, gensym("name"));
  // Checks that the names can be found now, so that null after the close means the objects are
  // gone. The names were read beforehand because cam and light may not be touched after it.
  ASSERT_EQ(rvx_object_findregistered(cam_name), cam);
  ASSERT_EQ(rvx_object_findregistered(light_name), light);
  rvx_gl_scenegraph_close(sg);
  EXPECT_EQ(rvx_object_findregistered(cam_name), nullptr);
  EXPECT_EQ(rvx_object_findregistered(light_name), nullptr);
  // The close may or may not leave a scene graph findable under this name. If there is one, it
  // must hold no pointer to the freed objects.
  if (t_rvx_gl_scenegraph *after = rvx_gl_scenegraph_getscenegraph_if_exists(gensym(name_.c_str()))) {
    EXPECT_EQ(after->root_camera, nullptr);
    EXPECT_EQ(after->default_light, nullptr);
  }
}

TEST_F(ScenegraphLists, TheDefaultLightOfARenderWithAWorldNodeLightsTheWorld) {
  // A second render with a context of its own, so the fixture's scene is not involved.
  const std::string other = name_ + "_world";
  t_object *matrix = vek::test::newMatrix(other.c_str(), 16, 16);
  t_object *render = scenetest::newRender(other.c_str());
  Standin *world = standin("rvx_gl_environment", "world");
  world->name = gensym((other + "_ctx").c_str());
  // Sent before the set-up and the erase, so the world node is known by the time the light and
  // camera are made.
  object_method(render, gensym("setworldnode"), &world->ob);
  ASSERT_EQ(vek::test::call(render, "setup"), KERR_NONE);
  ASSERT_EQ(vek::test::call(render, "erase"), KERR_NONE);
  t_rvx_gl_scenegraph *sg = scenetest::sceneOf(other.c_str());
  ASSERT_NE(sg, nullptr);
  t_object *light = sg->default_light;
  t_object *cam = sg->root_camera;
  ASSERT_TRUE(light && cam);
  // Only the light is sent to the world's context; the root camera stays in the render's own.
  EXPECT_EQ(object_attr_getsym(light, gensym("drawto")), world->name);
  EXPECT_EQ(object_attr_getsym(cam, gensym("drawto")), gensym(other.c_str()));
  object_free(render);
  object_free(matrix);
}

}  // namespace
