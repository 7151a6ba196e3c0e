// Where 3D objects draw: drawto contexts and their scene graphs, the
// waiting list, animation nodes, box binding, freeing and the node class.
#include <chrono>
#include <string>
#include <thread>

#include "engine/core/freelistclock_testing.h"
#include "tests/engine/core/ob3d_testing.h"

namespace {

using vek::test::inScene;
using vek::test::newThing;
using vek::test::Ob3dThing;
using vek::test::rec;
using vek::test::setText;
using vek::test::valueOf;

// Checks which scene graph an object belongs to, and which animation node drives it, as its
// attributes change. An object with a drawto name is a client of that name's scene graph, and one
// without waits in a list until the periodic check gives it a default context. Animation node
// requests are only stored when set and take effect in ob3d_update_from_anim_node, so the tests
// call it before looking at the node in use. Scene graphs are found through symbols starting with
// "rvx_r3nd3r_", whose s_thing is null once the last client has left. Later tests use a node as
// the context of other objects and check what it draws.
bool posted(const zel::test::TestConsole &console, const std::string &text) {
  for (const auto &l : console.lines())
    if (l.text == text) return true;
  return false;
}
// Counts exact matches, for the tests where the number of reports matters and not only that there
// was one.
long countPosted(const zel::test::TestConsole &console, const std::string &text) {
  long n = 0;
  for (const auto &l : console.lines())
    if (l.text == text) ++n;
  return n;
}

class Ob3dScene : public vek::test::CurrentContext {
 protected:
  void TearDown() override {
    // The default context and the current patcher are shared by the whole program. They are
    // cleared even after a failed test, so that later objects do not pick them up.
    preferences_setsym("defaultglcontext", gensym(""));
    gensym("#P")->s_thing = nullptr;
    vek::test::CurrentContext::TearDown();
  }
};

TEST_F(Ob3dScene, AnObjectWithoutAContextWaitsWithAnImplicitContext) {
  Ob3dThing *x = newThing(0);
  EXPECT_TRUE(vek::ob3d::isWaiting(&x->ob));
  EXPECT_EQ(valueOf(x, "implicit_context"), "1");
  Ob3dThing *y = newThing(0, "ob3dscene_ctx");
  EXPECT_FALSE(vek::ob3d::isWaiting(&y->ob));
  // Only an object that was given no name has an implicit context.
  EXPECT_EQ(valueOf(y, "implicit_context"), "0");
  EXPECT_TRUE(inScene("ob3dscene_ctx", y));
  object_free(x);
  object_free(y);
  EXPECT_FALSE(vek::ob3d::isWaiting(&x->ob));
}

TEST_F(Ob3dScene, DrawtoWithThreeNamesJoinsThreeSceneGraphsAndOneNameLeavesTwo) {
  Ob3dThing *x = newThing(0);
  ASSERT_EQ(setText(x, "drawto", "ob3d_a ob3d_b ob3d_c"), KERR_NONE);
  EXPECT_EQ(rec(x)->drawto_count, 3);
  EXPECT_EQ(valueOf(x, "drawto"), "ob3d_a ob3d_b ob3d_c");
  for (const char *c : {"ob3d_a", "ob3d_b", "ob3d_c"}) EXPECT_TRUE(inScene(c, x)) << c;
  // The record's binding follows the first name alone, however many names there are.
  EXPECT_EQ(rec(x)->binding, gensym("rvx_r3nd3r_ob3d_a"));
  EXPECT_FALSE(vek::ob3d::isWaiting(&x->ob));
  ASSERT_EQ(setText(x, "drawto", "ob3d_a"), KERR_NONE);
  EXPECT_EQ(rec(x)->drawto_count, 1);
  EXPECT_TRUE(inScene("ob3d_a", x));
  // Left empty, the other two scene graphs went with their bindings.
  EXPECT_EQ(gensym("rvx_r3nd3r_ob3d_b")->s_thing, nullptr);
  EXPECT_EQ(gensym("rvx_r3nd3r_ob3d_c")->s_thing, nullptr);
  object_free(x);
  // The last slot left with the object, so no scene graph may stay behind under this name.
  EXPECT_EQ(gensym("rvx_r3nd3r_ob3d_a")->s_thing, nullptr);
}

TEST_F(Ob3dScene, TheSameFirstNameAgainChangesOnlyTheFurtherSlots) {
  Ob3dThing *x = newThing(0, "ob3d_same");
  t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph_if_exists(gensym("ob3d_same"));
  ASSERT_NE(sg, nullptr);
  // Both flags are cleared by hand, so that anything found set after the next line was set by it.
  rec(x)->dirty = 0;
  sg->clients->order_dirty = 0;
  ASSERT_EQ(setText(x, "drawto", "ob3d_same ob3d_more"), KERR_NONE);
  EXPECT_EQ(rec(x)->dirty, 0);
  EXPECT_EQ(sg->clients->order_dirty, 0);
  // The same pointer shows that the scene graph was kept, not freed and made again on the way.
  EXPECT_EQ(rvx_gl_scenegraph_getscenegraph_if_exists(gensym("ob3d_same")), sg);
  EXPECT_TRUE(inScene("ob3d_more", x));
  object_free(x);
}

TEST_F(Ob3dScene, DrawtoTakesAtMostThirtyTwoNames) {
  Ob3dThing *x = newThing(0);
  std::string names;
  // Makes ob3d_many0 to ob3d_many39. With 32 names kept, number 31 is the last one used and number
  // 32 the first one dropped.
  for (int i = 0; i < 40; ++i) names += "ob3d_many" + std::to_string(i) + " ";
  ASSERT_EQ(setText(x, "drawto", names.c_str()), KERR_NONE);
  EXPECT_EQ(rec(x)->drawto_count, 32);
  EXPECT_TRUE(inScene("ob3d_many31", x));
  EXPECT_FALSE(inScene("ob3d_many32", x));
  // Dropped names must not leave an empty scene graph behind either.
  EXPECT_EQ(gensym("rvx_r3nd3r_ob3d_many35")->s_thing, nullptr);
  object_free(x);
  EXPECT_EQ(gensym("rvx_r3nd3r_ob3d_many31")->s_thing, nullptr);
}

TEST_F(Ob3dScene, ANameGivenTwiceMakesTheObjectOneClient) {
  Ob3dThing *x = newThing(0);
  ASSERT_EQ(setText(x, "drawto", "ob3d_twice ob3d_twice ob3d_other ob3d_other"), KERR_NONE);
  // Repeated names still take up a slot each, so four are counted, while each of the two scene
  // graphs lists the object once.
  EXPECT_EQ(rec(x)->drawto_count, 4);
  for (const char *c : {"ob3d_twice", "ob3d_other"}) {
    t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph_if_exists(gensym(c));
    ASSERT_NE(sg, nullptr) << c;
    EXPECT_EQ(vek::scene::clientsOf(sg).size(), 1u) << c;
  }
  // Dropping one of the two slots keeps the object a client of the other.
  ASSERT_EQ(setText(x, "drawto", "ob3d_twice ob3d_twice ob3d_other"), KERR_NONE);
  EXPECT_TRUE(inScene("ob3d_other", x));
  object_free(x);
  // Freeing has to cope with the repeated slot too: the object leaves a scene graph once although
  // two slots name it.
  EXPECT_EQ(gensym("rvx_r3nd3r_ob3d_twice")->s_thing, nullptr);
  EXPECT_EQ(gensym("rvx_r3nd3r_ob3d_other")->s_thing, nullptr);
}

TEST_F(Ob3dScene, AContextNameTooLongForTheBindingIsRefused) {
  Ob3dThing *x = newThing(0, "ob3d_short");
  // Already 260 characters before the binding's prefix is added.
  const std::string longName(260, 'n');
  zel::test::TestConsole console;
  t_atom a;
  atom_setsym(&a, gensym(longName.c_str()));
  EXPECT_NE(object_attr_setvalueof(x, gensym("drawto"), 1, &a), KERR_NONE);
  // One line for the refusal, not one for each step that fails after it.
  EXPECT_EQ(console.lines().size(), 1u);
  // The refusal comes before the old context is left, so the object goes on drawing where it was.
  EXPECT_EQ(rec(x)->drawto[0], gensym("ob3d_short"));
  EXPECT_TRUE(inScene("ob3d_short", x));
  object_free(x);
}

TEST_F(Ob3dScene, EnableTakesAWaitingObjectOffTheListAndBack) {
  Ob3dThing *x = newThing(0);
  ASSERT_EQ(setText(x, "enable", "0"), KERR_NONE);
  EXPECT_FALSE(vek::ob3d::isWaiting(&x->ob));
  ASSERT_EQ(setText(x, "enable", "1"), KERR_NONE);
  EXPECT_TRUE(vek::ob3d::isWaiting(&x->ob));
  // With a context, switching enable off and on must not put the object into the waiting list.
  ASSERT_EQ(setText(x, "drawto", "ob3d_enable"), KERR_NONE);
  ASSERT_EQ(setText(x, "enable", "0"), KERR_NONE);
  ASSERT_EQ(setText(x, "enable", "1"), KERR_NONE);
  EXPECT_FALSE(vek::ob3d::isWaiting(&x->ob));
  object_free(x);
}

TEST_F(Ob3dScene, TheCheckGivesWaitingObjectsTheDefaultContextAtMostOnceASecond) {
  // Stands in for a patcher by its address. It is static so that the address stays valid as long
  // as "#P" or a record may hold it.
  static t_object patcher;
  gensym("#P")->s_thing = &patcher;
  preferences_setsym("defaultglcontext", gensym("ob3d_default"));
  // The patcher is picked up from "#P" at creation, so x has one, while orphan, made after the
  // symbol is cleared, has none.
  Ob3dThing *x = newThing(0);
  gensym("#P")->s_thing = nullptr;
  Ob3dThing *orphan = newThing(0);
  EXPECT_EQ(rec(x)->patcher, &patcher);
  // Forgets earlier checks, so that the next one is not held back by one an earlier test made.
  rvx_gl_ob3d_freelist_reset_clock();
  rvx_gl_ob3d_freelist_check();
  EXPECT_EQ(valueOf(x, "drawto"), "ob3d_default");
  // The context was given and not chosen, so it still counts as implicit. That is what lets
  // "release_implicit" take it back.
  EXPECT_EQ(valueOf(x, "implicit_context"), "1");
  EXPECT_TRUE(inScene("ob3d_default", x));
  EXPECT_FALSE(vek::ob3d::isWaiting(&x->ob));
  // Without a patcher there is no context to give.
  EXPECT_TRUE(vek::ob3d::isWaiting(&orphan->ob));
  // "release_implicit" takes the given context back.
  object_method(x, gensym("release_implicit"));
  EXPECT_EQ(valueOf(x, "drawto"), "");
  EXPECT_TRUE(vek::ob3d::isWaiting(&x->ob));
  // At once again: nothing; after 15 ms the second check; then once a second.
  rvx_gl_ob3d_freelist_check();
  EXPECT_TRUE(vek::ob3d::isWaiting(&x->ob));
  // 20 ms is past the 15 ms that hold back the second check.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  rvx_gl_ob3d_freelist_check();
  EXPECT_FALSE(vek::ob3d::isWaiting(&x->ob));
  object_method(x, gensym("release_implicit"));
  // The same 20 ms is too short this time, since from the second check on a full second has to
  // pass. The object therefore stays in the list.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  rvx_gl_ob3d_freelist_check();
  EXPECT_TRUE(vek::ob3d::isWaiting(&x->ob));
  object_free(x);
  object_free(orphan);
}

TEST_F(Ob3dScene, AnObjectFreedDuringTheCheckIsRemovedAfterTheWalk) {
  static t_object patcher;
  gensym("#P")->s_thing = &patcher;
  preferences_setsym("defaultglcontext", gensym("ob3d_freeing"));
  Ob3dThing *first = newThing(0);
  Ob3dThing *victim = newThing(0);
  Ob3dThing *last = newThing(0);
  // The first one's drawto setter frees the one after it.
  first->victim = &victim->ob;
  // Taken as a starting count because other objects may be waiting as well, so only the difference
  // is meaningful.
  const long before = vek::ob3d::waitingCount();
  rvx_gl_ob3d_freelist_reset_clock();
  rvx_gl_ob3d_freelist_check();
  // The setter clears this field when it frees the victim, so a null here shows that the free
  // really happened during the walk.
  EXPECT_EQ(first->victim, nullptr);
  EXPECT_TRUE(inScene("ob3d_freeing", first));
  // The walk went on past the freed entry and reached the object behind it.
  EXPECT_TRUE(inScene("ob3d_freeing", last));
  EXPECT_FALSE(vek::ob3d::isWaiting(&victim->ob));
  // Three fewer: two objects were given a context and one was freed.
  EXPECT_EQ(vek::ob3d::waitingCount(), before - 3);
  // The victim is already gone, so only the other two are freed here.
  object_free(first);
  object_free(last);
}

TEST_F(Ob3dScene, EachRecordOwnsAnInternalNodeDrivingIt) {
  Ob3dThing *x = newThing(0);
  t_rvx_ob3d *r = rec(x);
  ASSERT_NE(r->anim_internal, nullptr);
  EXPECT_EQ(object_classname(r->anim_internal), gensym("rvx_anim_node"));
  // A node finds what it drives by name, so the internal node's target is the name of the record.
  EXPECT_EQ(object_attr_getsym(r->anim_internal, gensym("target")), r->name);
  // With no node requested, the record's anim is the name of its own internal node.
  EXPECT_EQ(r->anim, object_attr_getsym(r->anim_internal, gensym("name")));
  EXPECT_EQ(valueOf(x, "animmode"), "parent");
  object_free(x);
  auto *camera = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_camera"), gensym("")));
  ASSERT_NE(camera, nullptr);
  // A camera starts in another mode than the plain object above, so the default depends on the
  // class.
  EXPECT_EQ(valueOf(camera, "animmode"), "local");
  object_free(camera);
}

TEST_F(Ob3dScene, AnUnknownNodeIsReportedAtEachUpdateUntilItExistsOrIsCleared) {
  Ob3dThing *x = newThing(0);
  zel::test::TestConsole console;
  ASSERT_EQ(setText(x, "anim", "ob3d_later"), KERR_NONE);
  EXPECT_EQ(valueOf(x, "anim"), "ob3d_later");
  // Setting the attribute only stores the name. The lookup, and the report when it fails, happen
  // in each update, so two updates give two lines.
  ob3d_update_from_anim_node(rec(x), nullptr, 0);
  ob3d_update_from_anim_node(rec(x), nullptr, 0);
  EXPECT_EQ(countPosted(console, "rvx.anim.node ob3d_later not found"), 2);
  // Still drawing with the internal node meanwhile.
  EXPECT_EQ(vek::ob3d::nodeInUse(rec(x)), rec(x)->anim_internal);
  auto *node = static_cast<t_object *>(rvx_object_new(gensym("rvx_anim_node")));
  ASSERT_EQ(object_attr_setsym(node, gensym("name"), gensym("ob3d_later")), KERR_NONE);
  ob3d_update_from_anim_node(rec(x), nullptr, 0);
  // Still two: the third update finds the node and reports nothing.
  EXPECT_EQ(countPosted(console, "rvx.anim.node ob3d_later not found"), 2);
  EXPECT_EQ(vek::ob3d::nodeInUse(rec(x)), node);
  EXPECT_EQ(object_attr_getsym(node, gensym("target")), rec(x)->name);
  // Clearing hands the transform back to the internal node.
  ASSERT_EQ(setText(x, "position", "1 2 3"), KERR_NONE);
  EXPECT_EQ(valueOf(node, "position"), "1 2 3");
  t_atom none;
  atom_setsym(&none, gensym(""));
  object_attr_setvalueof(x, gensym("anim"), 1, &none);
  EXPECT_EQ(vek::ob3d::nodeInUse(rec(x)), rec(x)->anim_internal);
  EXPECT_EQ(object_attr_getsym(node, gensym("target")), gensym(""));
  // The position was set while the user's node was in use. Reading it from the internal node shows
  // that the transform was handed over, so the object does not jump when the name is cleared.
  EXPECT_EQ(valueOf(rec(x)->anim_internal, "position"), "1 2 3");
  EXPECT_EQ(object_attr_getsym(rec(x)->anim_internal, gensym("target")), rec(x)->name);
  // A request cleared before it exists is never reported again.
  ASSERT_EQ(setText(x, "anim", "ob3d_never"), KERR_NONE);
  // Cleared before any update ran, so the name was never looked up.
  object_attr_setvalueof(x, gensym("anim"), 1, &none);
  ob3d_update_from_anim_node(rec(x), nullptr, 0);
  EXPECT_FALSE(posted(console, "rvx.anim.node ob3d_never not found"));
  object_free(x);
  object_free(node);
}

TEST_F(Ob3dScene, ANodeOfAnotherClassIsReportedOnceAndTheInternalNodeStays) {
  Ob3dThing *x = newThing(0);
  Ob3dThing *other = newThing(0);
  zel::test::TestConsole console;
  t_atom a;
  // The name of an ordinary object: the lookup succeeds but finds something that is not an
  // animation node.
  atom_setsym(&a, rec(other)->name);
  object_attr_setvalueof(x, gensym("anim"), 1, &a);
  ob3d_update_from_anim_node(rec(x), nullptr, 0);
  ob3d_update_from_anim_node(rec(x), nullptr, 0);
  EXPECT_EQ(countPosted(console, std::string(rec(other)->name->s_name) + " exists and is not an rvx.anim.node"), 1);
  EXPECT_EQ(vek::ob3d::nodeInUse(rec(x)), rec(x)->anim_internal);
  // The request is dropped after the report, which is why the second update posts nothing and the
  // count stays at 1.
  EXPECT_EQ(rec(x)->anim_request, gensym(""));
  object_free(x);
  object_free(other);
}

TEST_F(Ob3dScene, ASecondObjectNamingTheSameNodeIsRefused) {
  Ob3dThing *a = newThing(0);
  Ob3dThing *b = newThing(0);
  auto *node = static_cast<t_object *>(rvx_object_new(gensym("rvx_anim_node")));
  object_attr_setsym(node, gensym("name"), gensym("ob3d_shared_node"));
  setText(a, "anim", "ob3d_shared_node");
  setText(b, "anim", "ob3d_shared_node");
  zel::test::TestConsole console;
  // The order of the updates decides who gets the node, not the order in which the names were set:
  // a attaches first and b is turned away.
  ob3d_update_from_anim_node(rec(a), nullptr, 0);
  ob3d_update_from_anim_node(rec(b), nullptr, 0);
  EXPECT_TRUE(posted(console, "rvx.anim.node does not allow multiple ob3d attachments"));
  EXPECT_EQ(vek::ob3d::nodeInUse(rec(a)), node);
  EXPECT_EQ(vek::ob3d::nodeInUse(rec(b)), rec(b)->anim_internal);
  // The refused object is still driven by its own node, so the failed attempt must not have
  // detached it.
  EXPECT_EQ(object_attr_getsym(rec(b)->anim_internal, gensym("target")), rec(b)->name);
  // Freeing the first clears the user node's target; the node stays.
  object_free(a);
  EXPECT_EQ(object_attr_getsym(node, gensym("target")), gensym(""));
  object_free(b);
  object_free(node);
}

TEST_F(Ob3dScene, TheModelMatrixFollowsTheNodesWorldTransform) {
  Ob3dThing *x = newThing(0);
  ASSERT_EQ(setText(x, "position", "1 2 3"), KERR_NONE);
  ASSERT_EQ(ob3d_update_from_anim_node(rec(x), nullptr, 1), KERR_NONE);
  // Elements 12 to 14 hold the translation in OpenGL's column order, so the position 1 2 3 shows
  // up there unchanged.
  EXPECT_EQ(rec(x)->model_matrix[12], 1.f);
  EXPECT_EQ(rec(x)->model_matrix[13], 2.f);
  EXPECT_EQ(rec(x)->model_matrix[14], 3.f);
  object_free(x);
}

TEST_F(Ob3dScene, AnimMessagesReachTheNodeWithTheObjectsMode) {
  Ob3dThing *x = newThing(0);
  // Set on the object only. The node is expected to have this mode after the message, so the
  // object passes it on along with the move.
  setText(x, "animmode", "world");
  t_atom v[3];
  atom_setfloat(v, 1);
  atom_setfloat(v + 1, 0);
  atom_setfloat(v + 2, 0);
  object_method_typed(x, gensym("anim_move"), 3, v, nullptr);
  EXPECT_EQ(valueOf(rec(x)->anim_internal, "animmode"), "world");
  EXPECT_EQ(valueOf(x, "position"), "1 0 0");
  object_free(x);
}

TEST_F(Ob3dScene, ResetToInternalReturnsToTheInternalNodeAndKeepsTheRequest) {
  Ob3dThing *x = newThing(0);
  auto *node = static_cast<t_object *>(rvx_object_new(gensym("rvx_anim_node")));
  object_attr_setsym(node, gensym("name"), gensym("ob3d_reset_node"));
  setText(x, "anim", "ob3d_reset_node");
  ob3d_update_from_anim_node(rec(x), nullptr, 0);
  ASSERT_EQ(vek::ob3d::nodeInUse(rec(x)), node);
  object_method(x, gensym("anim_resettointernal"));
  EXPECT_EQ(vek::ob3d::nodeInUse(rec(x)), rec(x)->anim_internal);
  // Unlike clearing the attribute, this message leaves the requested name in the record.
  EXPECT_EQ(rec(x)->anim_request, gensym("ob3d_reset_node"));
  object_free(x);
  object_free(node);
}

TEST_F(Ob3dScene, AttachRegistersBindsTheBoxAndKeepsBoxAndOutlet) {
  Ob3dThing *x = newThing(0);
  // Any object will do as the box, since only its pointer is compared.
  Ob3dThing *box = newThing(0);
  int outlet = 0;
  object_method(x, gensym("ob3d_attach"), box, &outlet);
  EXPECT_EQ(ob3d_zelob_get(rec(x)), &box->ob);
  EXPECT_EQ(ob3d_outlet_get(rec(x)), &outlet);
  // The object can be found under its record's name after attaching, which is what nodes and
  // clients that refer to it by name need.
  EXPECT_EQ(rvx_object_findregistered(rec(x)->name), x);
  int a = 1, b = 2;
  object_method(x, gensym("do_ob3d_ui"), &a, &b);
  // The record keeps the two pointers as passed, not the numbers they point to.
  EXPECT_EQ(rec(x)->ui_values[0], &a);
  EXPECT_EQ(rec(x)->ui_values[1], &b);
  object_free(x);
  object_free(box);
}

TEST_F(Ob3dScene, FreeingLeavesEverySceneGraphAndTheWaitingList) {
  // A second client of ob3d_free_b, so that one of the three scene graphs has a reason to stay
  // when x goes.
  Ob3dThing *keep = newThing(0, "ob3d_free_b");
  Ob3dThing *x = newThing(0);
  setText(x, "drawto", "ob3d_free_a ob3d_free_b ob3d_free_c");
  t_object *internal = rec(x)->anim_internal;
  // Read while the node still exists, because the name is needed after the free to show that it is
  // no longer registered.
  t_symbol *internalName = object_attr_getsym(internal, gensym("name"));
  EXPECT_EQ(rvx_object_findregistered(internalName), internal);
  object_free(x);
  EXPECT_EQ(gensym("rvx_r3nd3r_ob3d_free_a")->s_thing, nullptr);
  EXPECT_EQ(gensym("rvx_r3nd3r_ob3d_free_c")->s_thing, nullptr);
  ASSERT_NE(gensym("rvx_r3nd3r_ob3d_free_b")->s_thing, nullptr);
  EXPECT_FALSE(inScene("ob3d_free_b", x));
  EXPECT_TRUE(inScene("ob3d_free_b", keep));
  EXPECT_EQ(rvx_object_findregistered(internalName), nullptr);
  Ob3dThing *waiting = newThing(0);
  object_free(waiting);
  EXPECT_FALSE(vek::ob3d::isWaiting(&waiting->ob));
  object_free(keep);
}

TEST_F(Ob3dScene, SetContextMakesTheRenderObjectsContextCurrent) {
  Ob3dThing *x = newThing(0);
  // There is no render object yet and so no context to make current, which answers an error.
  EXPECT_EQ(rvx_ob3d_set_context(&x->ob), kVekEror);
  t_object *m = vek::test::newMatrix("ob3d_setctx", 8, 8);
  auto *render = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym("ob3d_setctx")));
  object_method(x, gensym("render_ptr"), render);
  EXPECT_EQ(object_method(x, gensym("get_render_ptr")), render);
  // Cleared first, so that the context found afterwards can only have been set by the call under
  // test.
  rvx_gl_set_context(nullptr);
  EXPECT_EQ(rvx_ob3d_set_context(&x->ob), KERR_NONE);
  EXPECT_EQ(rvx_gl_get_context(), object_method(render, gensym("getcontext")));
  object_free(x);
  object_free(render);
  object_free(m);
}

// ---- the node class

t_object *newNode(const char *context) {
  return static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_node"), gensym(context)));
}

TEST_F(Ob3dScene, EnablemrtRaisesCaptureAndNeverLowersIt) {
  t_object *node = newNode("ob3d_mrt");
  ASSERT_NE(node, nullptr);
  // Pairs of the value sent and the capture expected. A lower value changes nothing (0 after 1
  // stays 1, 1 after 3 stays 3), and 5 is cut to 3, the highest count.
  const std::pair<long, const char *> steps[] = {{0, "0"}, {1, "1"}, {0, "1"}, {2, "2"}, {5, "3"}, {1, "3"}};
  for (const auto &s : steps) {
    object_method(node, gensym("enablemrt"), (void *)s.first);
    EXPECT_EQ(valueOf(node, "capture"), s.second) << s.first;
  }
  setText(node, "out_name", "ob3d_tex_a ob3d_tex_b");
  // Targets count from 1, so 1 answers the first output name and 0 answers the empty symbol.
  EXPECT_EQ(static_cast<t_symbol *>(object_method(node, gensym("gettarget"), (void *)1)), gensym("ob3d_tex_a"));
  EXPECT_EQ(static_cast<t_symbol *>(object_method(node, gensym("gettarget"), (void *)0)), gensym(""));
  object_free(node);
}

TEST_F(Ob3dScene, ANodeDrawsItsClientsWithItsStateParentedToItsParents) {
  t_object *m = vek::test::newMatrix("ob3d_node_ctx", 64, 48);
  auto *render = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym("ob3d_node_ctx")));
  t_object *node = newNode("ob3d_node_ctx");
  ASSERT_NE(node, nullptr);
  setText(node, "position", "0 0 -1");
  Ob3dThing *client = newThing(0);
  t_atom a;
  // The node's own name serves as a context name: drawing to it makes the object a client of the
  // node's scene graph.
  atom_setsym(&a, rec(node)->name);
  ASSERT_EQ(object_attr_setvalueof(client, gensym("drawto"), 1, &a), KERR_NONE);
  // Drawn straight into the context beside the node, for comparison with the client inside it.
  Ob3dThing *direct = newThing(0, "ob3d_node_ctx");
  ASSERT_EQ(vek::test::call(render, "erase"), KERR_NONE);
  ASSERT_EQ(vek::test::call(render, "draw"), KERR_NONE);
  // Drawn straight into the context, an object's node keeps no parent.
  EXPECT_EQ(direct->draws, 1);
  EXPECT_EQ(object_attr_getsym(rec(direct)->anim_internal, gensym("anim")), gensym(""));
  EXPECT_EQ(ob3d_render_ptr_get(rec(direct)), render);
  t_rvx_gl_scenegraph *own = rvx_gl_scenegraph_getscenegraph_if_exists(rec(node)->name);
  t_rvx_gl_scenegraph *parent = rvx_gl_scenegraph_getscenegraph_if_exists(gensym("ob3d_node_ctx"));
  ASSERT_NE(own, nullptr);
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(client->draws, 1);
  // The client is drawn with the node's scene graph as the current one, not that of the context.
  EXPECT_EQ(client->drawn_in, own);
  // The node's state took the parent's modelview (the client drew in it
  // with its own model matrix applied), and was popped afterwards.
  auto *ps = static_cast<t_rvx_gl_state *>(parent->state);
  auto *qs = static_cast<t_rvx_gl_state *>(own->state);
  ASSERT_NE(ps, nullptr);
  ASSERT_NE(qs, nullptr);
  // The render object's default view looks from 0 0 2 at the origin.
  const float *model = rec(client)->model_matrix;
  // The node sits at z = -1 and the view moves everything by -2, so the client is drawn at -1 - 2
  // = -3.
  EXPECT_FLOAT_EQ(client->drawn_modelview[14], model[14] - 2);
  EXPECT_FLOAT_EQ(client->drawn_modelview[0], 1);
  EXPECT_FLOAT_EQ(client->drawn_modelview[10], 1);
  // One entry is left, so whatever was pushed for drawing was popped again. Otherwise the stack
  // would grow with every frame.
  EXPECT_EQ(linklist_getsize(qs->modelview_stack), 1);
  // The client's node hangs below the node's own.
  EXPECT_EQ(object_attr_getsym(rec(client)->anim_internal, gensym("anim")),
            object_attr_getsym(rec(node)->anim_internal, gensym("name")));
  // The client has no position of its own, so this -1 comes from the node it hangs below.
  EXPECT_EQ(rec(client)->model_matrix[14], -1.f);
  // A capturing node draws its clients in the capture pass only, once.
  object_method(node, gensym("enablemrt"), (void *)1);
  ASSERT_EQ(vek::test::call(render, "erase"), KERR_NONE);
  ASSERT_EQ(vek::test::call(render, "draw"), KERR_NONE);
  // One more than after the first frame. Drawing in the capture pass and again in the normal pass
  // would give 3.
  EXPECT_EQ(client->draws, 2);
  // Clients go before the node they draw in, then the render object, then the matrix.
  object_free(direct);
  object_free(client);
  object_free(node);
  object_free(render);
  object_free(m);
}

TEST_F(Ob3dScene, AMissingNodeInTheChainIsReportedWhileDrawing) {
  t_object *m = vek::test::newMatrix("ob3d_chain_ctx", 8, 8);
  auto *render = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym("ob3d_chain_ctx")));
  t_object *node = newNode("ob3d_chain_ctx");
  Ob3dThing *client = newThing(0);
  t_atom a;
  atom_setsym(&a, rec(node)->name);
  object_attr_setvalueof(client, gensym("drawto"), 1, &a);
  // Force a parent name no node holds.
  reinterpret_cast<t_rvx_anim_node_public *>(rec(client)->anim_internal)->parentname = gensym("ob3d_gone_node");
  zel::test::TestConsole console;
  vek::test::call(render, "erase");
  vek::test::call(render, "draw");
  EXPECT_TRUE(posted(console, "ob3d_draw_preamble: invalid node pointer"));
  // The broken chain is reported, but the object is still drawn.
  EXPECT_EQ(client->draws, 1);
  // The name was written straight into the struct, past the attribute setter, so it is put back
  // the same way before the node is freed.
  reinterpret_cast<t_rvx_anim_node_public *>(rec(client)->anim_internal)->parentname = gensym("");
  object_free(client);
  object_free(node);
  object_free(render);
  object_free(m);
}

TEST_F(Ob3dScene, NodeMessagesAnswerWithoutTheirParts) {
  t_object *node = newNode("ob3d_lonely");
  // Renaming a node changes the engine's contexts.
  const long dirty = rvx_gl_context_dirty_count();
  setText(node, "name", "ob3d_lonely_node");
  EXPECT_GT(rvx_gl_context_dirty_count(), dirty);
  EXPECT_EQ(rvx_object_findregistered(gensym("ob3d_lonely_node")), node);
  // With nothing drawing under this context name there is no scene to describe, so the answer is
  // null.
  EXPECT_EQ(object_method(node, gensym("getscene_dict"), (void *)0, (void *)nullptr, (void *)nullptr), nullptr);
  EXPECT_EQ((t_zel_err)(t_ptr_int)object_method(node, gensym("force_draw")), kVekEror);
  EXPECT_EQ((t_zel_err)(t_ptr_int)object_method(node, gensym("setup")), kVekInvp);
  EXPECT_EQ(object_method(node, gensym("is_valid")), nullptr);
  // ctxname is the node's own name, the one its clients draw to, and not the context the node
  // itself draws to.
  EXPECT_EQ(valueOf(node, "ctxname"), rec(node)->name->s_name);
  object_free(node);
}

TEST_F(Ob3dScene, AnAdaptingNodeDefersItsSizeFromTheRootAtTheScaleAndDrawsNothing) {
  auto *view = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_context_view")));
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(object_attr_setfloat(view, gensym("scalefactor"), 2), KERR_NONE);
  t_rvx_gl_context *scaled = rvx_gl_create_context(view, RVX_GL_CONTEXT_ONSCREEN, nullptr, 64, 48, 0);
  ASSERT_NE(scaled, nullptr);
  rvx_gl_set_context(scaled);
  // A precondition: the sizes expected below only make sense if the scale is in effect for the
  // current context.
  ASSERT_EQ(rvx_gl_get_current_scalefactor(), 2);
  t_object *node = newNode("ob3d_adapt_ctx");
  t_rvx_gl_scenegraph *root = rvx_gl_scenegraph_getscenegraph_if_exists(gensym("ob3d_adapt_ctx"));
  ASSERT_NE(root, nullptr);
  // Set by hand, as the size from which the node has to work out its own.
  root->width = 800;
  root->height = 600;
  // The clients draw for the render object of the root.
  auto *render = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym("ob3d_adapt_ctx")));
  rvx_gl_scenegraph_prepare(root, render, gensym("ob3d_adapt_ctx"));
  Ob3dThing *client = newThing(0);
  t_atom a;
  atom_setsym(&a, rec(node)->name);
  object_attr_setvalueof(client, gensym("drawto"), 1, &a);
  object_method(node, gensym("enablemrt"), (void *)1);
  EXPECT_EQ(rvx_gl_node_capture(node, &root->ob), KERR_NONE);
  // The first capture finds that the size has to change. It answers no error, draws nothing and
  // leaves the change to the scheduler, so the node still has its old 256 by 256.
  EXPECT_EQ(client->draws, 0);
  EXPECT_EQ(valueOf(node, "dim"), "256 256");
  sched_dequeue();
  // The deferred change has run: 800 by 600 at a scale of 2 gives 1600 by 1200.
  EXPECT_EQ(valueOf(node, "dim"), "1600 1200");
  // At its size the capture pass draws the clients once.
  EXPECT_EQ(rvx_gl_node_capture(node, &root->ob), KERR_NONE);
  EXPECT_EQ(client->draws, 1);
  object_free(client);
  object_free(node);
  object_free(render);
  // The fixture's own context is made current again before the scaled one is destroyed, so that
  // the current context never points to a destroyed one.
  rvx_gl_set_context(ctx_);
  rvx_gl_destroy_context(scaled);
  object_free(view);
}

// A drawto target that answers "is_valid" as told.
struct Validity {
  // The object header has to come first, because the framework treats a pointer to this struct as
  // a pointer to t_object.
  t_object ob;
  long valid;
};
void *validityIsValid(Validity *x) { return (void *)(t_ptr_int)x->valid; }

TEST_F(Ob3dScene, IsValidFollowsTheDrawtoObjectsAnswer) {
  // The class is registered once and kept for the whole run, so repeating the test in one process
  // does not register it again.
  static void *cls = nullptr;
  if (!cls) {
    cls = rvx_class_new(gensym("ob3dtest_validity"), nullptr, nullptr, sizeof(Validity), 0L);
    rvx_class_addmethod(cls, vek::glMethod(validityIsValid), "is_valid", RVX_METHOD_CANT, 0L);
    rvx_class_register(cls);
  }
  auto *v = static_cast<Validity *>(rvx_object_alloc(cls));
  // The class has no constructor, so the field is set before the node can ask.
  v->valid = 0;
  // The name the node will draw to leads to this object, so the node puts its own question on to
  // it.
  rvx_object_register(v, gensym("ob3d_validity"));
  t_object *node = newNode("ob3d_validity");
  EXPECT_EQ(object_method(node, gensym("is_valid")), nullptr);
  v->valid = 1;
  EXPECT_EQ(object_method(node, gensym("is_valid")), (void *)1);
  object_free(node);
  object_free(v);
}

TEST_F(Ob3dScene, TheContextViewIsFoundThroughTheDrawtoName) {
  auto *view = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_context_view")));
  ASSERT_NE(view, nullptr);
  rvx_object_register(view, gensym("ob3d_view"));
  Ob3dThing *direct = newThing(0, "ob3d_view");
  EXPECT_EQ(rvx_ob3d_get_contextview(&direct->ob), view);
  t_object *node = newNode("ob3d_view");
  Ob3dThing *inside = newThing(0);
  t_atom a;
  atom_setsym(&a, rec(node)->name);
  object_attr_setvalueof(inside, gensym("drawto"), 1, &a);
  // The client draws to the node and the node to the view, so the search has to go through the
  // node to the end of the chain.
  EXPECT_EQ(rvx_ob3d_get_contextview(&inside->ob), view);
  Ob3dThing *other = newThing(0);
  // The name of a plain object, which is neither a view nor a node. The search ends there with
  // null although that object itself draws to a view.
  atom_setsym(&a, rec(direct)->name);
  object_attr_setvalueof(other, gensym("drawto"), 1, &a);
  EXPECT_EQ(rvx_ob3d_get_contextview(&other->ob), nullptr);
  // Freed in the reverse order of creation, so nothing loses the object it draws to while it still
  // exists.
  object_free(other);
  object_free(inside);
  object_free(node);
  object_free(direct);
  object_free(view);
}

}  // namespace
