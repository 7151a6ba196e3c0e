// Scene graphs found by context name: look-ups, sharing, roots, owners,
// close and release, lifetime and the patcher map.
#include <string>

#include "tests/engine/scene/scenegraph_testing.h"
#include "tests/support/log_capture.h"

namespace {

using scenetest::events;
using scenetest::heardBy;
using scenetest::newProp;
using scenetest::newRect;
using scenetest::newRender;
using scenetest::Prop;
using scenetest::Rect;
using scenetest::rec;
using scenetest::sceneOf;
using scenetest::setText;

// The event list and the console-wide symbols outlive a test, so each test here starts with an
// empty list and uses context names of its own. The look-ups go through interned symbols: a scene
// graph counts as alive while its bound symbol's s_thing points at it, and as gone once s_thing is
// null.
class ScenegraphRegistry : public testing::Test {
 protected:
  void SetUp() override {
    vek::test::startGl();
    events().clear();
  }
  // Current scene graph and current context are process state too. Clearing both keeps a later
  // test's null look-up from answering something this test has already freed.
  void TearDown() override {
    rvx_gl_scenegraph_set_current(nullptr);
    rvx_gl_set_context(nullptr);
  }
};

// The plain look-up makes a scene graph on first use of a name and finds it afterwards; the
// _if_exists form only finds.
TEST_F(ScenegraphRegistry, LookUpsByName) {
  t_rvx_gl_scenegraph *made = rvx_gl_scenegraph_getscenegraph(gensym("registry_a"));
  ASSERT_NE(made, nullptr);
  // Made current by hand so that the null look-up in the table below has something to answer.
  rvx_gl_scenegraph_set_current(made);
  // Every look-up runs while the array is initialised, top to bottom, so the loop after it only
  // compares stored pointers. Rows that depend on each other must keep their order.
  struct Case {
    const char *what;
    t_rvx_gl_scenegraph *got;
    t_rvx_gl_scenegraph *want;
  } cases[] = {
      {"empty symbol", rvx_gl_scenegraph_getscenegraph(gensym("")), nullptr},
      {"null: the current one", rvx_gl_scenegraph_getscenegraph(nullptr), made},
      {"the same name again", rvx_gl_scenegraph_getscenegraph(gensym("registry_a")), made},
      {"the published name", rvx_gl_getscenegraph(gensym("registry_a")), made},
      {"if_exists of a known name", rvx_gl_scenegraph_getscenegraph_if_exists(gensym("registry_a")), made},
      {"if_exists of an unknown name", rvx_gl_scenegraph_getscenegraph_if_exists(gensym("registry_none")), nullptr},
      {"if_exists of the empty symbol", rvx_gl_scenegraph_getscenegraph_if_exists(gensym("")), nullptr},
  };
  for (const auto &c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  // _if_exists never made one.
  EXPECT_EQ(gensym("rvx_r3nd3r_registry_none")->s_thing, nullptr);
  EXPECT_EQ(made->context_name, gensym("registry_a"));
  // The binding symbol is the context name behind a fixed prefix: "registry_a" becomes
  // "rvx_r3nd3r_registry_a". Its s_thing holds the address of the embedded object, so the test
  // compares with &made->ob.
  EXPECT_EQ(made->bound_symbol, gensym("rvx_r3nd3r_registry_a"));
  EXPECT_EQ(gensym("rvx_r3nd3r_registry_a")->s_thing, &made->ob);
  // A new scene graph starts with the flag raised; later tests lower it by hand to see who raises
  // it again.
  EXPECT_EQ(made->dest_changed_pending, 1);
  EXPECT_EQ(rvx_gl_scenegraph_getscenegraph_sym(gensym("")), nullptr);
  t_rvx_gl_scenegraph *other = rvx_gl_scenegraph_getscenegraph(gensym("registry_b"));
  EXPECT_NE(other, made);
  // Dropped before the close, since the close frees the scene graph and the current pointer must
  // not be left to it.
  rvx_gl_scenegraph_set_current(nullptr);
  // With no clients and no animators left, close also ends the scene graph's life, which the null
  // s_thing below shows. made must not be read after this.
  rvx_gl_scenegraph_close(made);
  rvx_gl_scenegraph_close(other);
  EXPECT_EQ(gensym("rvx_r3nd3r_registry_a")->s_thing, nullptr);
}

// These messages are sent by selector through object_method, whose answer is a pointer. Error
// codes and counts therefore come back as pointer values, and a zero reads as nullptr.
TEST_F(ScenegraphRegistry, TheClassAnswersItsCodeOnlyMessages) {
  t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph(gensym("registry_methods"));
  t_object *render = newRender("registry_methods");
  // KERR_NONE is zero, so a successful prepare compares equal to nullptr.
  ASSERT_EQ(object_method(sg, gensym("prepare"), render, gensym("registry_methods")), nullptr);
  EXPECT_EQ(object_method(sg, gensym("get_owner")), render);
  EXPECT_EQ(object_method(sg, gensym("get_root_owner")), render);
  EXPECT_EQ(object_method(sg, gensym("getstate")), sg->state);
  // A count of zero cameras, seen as a null pointer.
  EXPECT_EQ(object_method(sg, gensym("camera_count")), nullptr);
  EXPECT_EQ(object_method(sg, gensym("has_active_camera")), nullptr);
  // Mouse dispatch, the focus and animators by their selectors.
  auto code = [&](const char *s, void *a = nullptr, void *b = nullptr) {
    // The answer is narrowed in two steps, pointer to pointer-sized integer to error type, because
    // a direct cast from a pointer to a smaller integer does not compile.
    return (t_zel_err)(t_ptr_int)object_method(sg, gensym(s), a, b);
  };
  EXPECT_EQ(code("do_ui"), vekCode("EROR")) << "no record";
  EXPECT_EQ(code("add_animator"), vekCode("EROR")) << "no animator";
  EXPECT_EQ(code("remove_animator"), vekCode("EROR")) << "no animator";
  EXPECT_EQ(code("dirty_ui"), KERR_NONE);
  // Grabbing answers the object that now holds the focus. The order of the next lines matters: sg
  // is refused because render holds the focus, and only then does render give it up.
  EXPECT_EQ(object_method(sg, gensym("grab_uifocus"), render), render);
  EXPECT_EQ(code("release_uifocus", sg), vekCode("EROR")) << "not the holder";
  EXPECT_EQ(code("release_uifocus", render), KERR_NONE);
  EXPECT_EQ(object_method(sg, gensym("get_uicam")), nullptr);
  float ray[6] = {0, 0, 1, 0, 0, -1};
  EXPECT_EQ(object_method(sg, gensym("raytest_closest"), ray), nullptr) << "nothing drawn";
  // The scene description holds the name alone.
  t_dictionary *d = rvx_gl_scenegraph_getscenedict(sg, 0, nullptr);
  ASSERT_NE(d, nullptr);
  t_symbol *name = nullptr;
  EXPECT_EQ(dictionary_getsym(d, gensym("name"), &name), KERR_NONE);
  EXPECT_EQ(name, gensym("registry_methods"));
  EXPECT_EQ(dictionary_getentrycount(d), 1);
  // The caller owns the dictionary it was given and frees it.
  object_free(d);
  // Nobody calls close here: freeing the render, with no clients present, is enough to unbind the
  // name.
  object_free(render);
  EXPECT_EQ(gensym("rvx_r3nd3r_registry_methods")->s_thing, nullptr);
}

// Sharing goes by context name alone. Both renders named "registry_shared" resolve to one scene
// graph, while "registry_alone" gets its own, and a drawable finds the one it draws into through
// its record.
TEST_F(ScenegraphRegistry, TwoRenderObjectsOfOneNameShareOneSceneGraph) {
  t_object *a = newRender("registry_shared");
  t_object *b = newRender("registry_shared");
  t_object *c = newRender("registry_alone");
  Rect *x = newRect("registry_shared", "x");
  Rect *y = newRect("registry_alone", "y");
  EXPECT_EQ(rvx_gl_scenegraph_getscenegraph_fromptr(&x->ob), sceneOf("registry_shared"));
  EXPECT_EQ(rvx_gl_scenegraph_getscenegraph_fromptr(&y->ob), sceneOf("registry_alone"));
  EXPECT_NE(sceneOf("registry_shared"), sceneOf("registry_alone"));
  // Both renders find the one scene graph of their name.
  EXPECT_EQ(rvx_gl_scenegraph_getscenegraph_fromptr(a), rvx_gl_scenegraph_getscenegraph_fromptr(b));
  // An object without a record or without a name has none.
  Prop *plain = newProp("plain");
  EXPECT_EQ(rvx_gl_scenegraph_getscenegraph_fromptr(&plain->ob), nullptr);
  // This one does have a record, unlike the plain object above, but its context is the empty
  // symbol, for which the look-up makes nothing.
  Rect *none = newRect("", "none");
  EXPECT_EQ(rvx_gl_scenegraph_getscenegraph_fromptr(&none->ob), nullptr);
  // Drawables go before the renders. Once both the clients and the renders of a name are gone, its
  // symbol is unbound.
  for (t_object *o : {&none->ob, &plain->ob, &x->ob, &y->ob, a, b, c}) object_free(o);
  EXPECT_EQ(gensym("rvx_r3nd3r_registry_shared")->s_thing, nullptr);
}

// The length that counts is that of the prefixed symbol. The prefix takes 11 characters, so a name
// of 243 gives a symbol of 254, which is accepted, while the 301 characters of base plus a digit
// are refused.
TEST_F(ScenegraphRegistry, ANameTooLongForItsSymbolIsRefusedWithOneError) {
  const std::string base(300, 'n');
  zel::test::TestConsole console;
  EXPECT_EQ(rvx_gl_scenegraph_getscenegraph(gensym((base + "1").c_str())), nullptr);
  // Taken before the further look-ups, so the single line belongs to the first refusal alone.
  const auto lines = console.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].text.find("is too long"), std::string::npos) << lines[0].text;
  // Two long names sharing their first 243 characters never share one.
  EXPECT_EQ(rvx_gl_scenegraph_getscenegraph_sym(gensym((base + "2").c_str())), nullptr);
  EXPECT_EQ(rvx_gl_scenegraph_getscenegraph_if_exists(gensym((base + "2").c_str())), nullptr);
  // 243 characters still fit.
  const std::string fits(243, 'f');
  t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph(gensym(fits.c_str()));
  ASSERT_NE(sg, nullptr);
  EXPECT_EQ(std::string(sg->bound_symbol->s_name), "rvx_r3nd3r_" + fits);
  rvx_gl_scenegraph_close(sg);
}

// A node plays two parts: it draws into the context given at creation, and its own record name is
// a context that others draw into. The root is found by going from a scene graph to its owner, and
// from a node to the context it draws into, until a render is reached.
TEST_F(ScenegraphRegistry, ANodeDrawingIntoARendersContextHasTheRendersSceneGraphAsRoot) {
  t_object *render = newRender("registry_root");
  auto *node = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_node"), gensym("registry_root")));
  ASSERT_NE(node, nullptr);
  // Drawing into the node's name is what brings the node's scene graph into being. Without this
  // client the find-only sceneOf below would have nothing to rely on.
  Rect *inner = newRect(rec(node)->name->s_name, "inner");
  t_rvx_gl_scenegraph *top = rvx_gl_scenegraph_getscenegraph(gensym("registry_root"));
  rvx_gl_scenegraph_prepare(top, render, gensym("registry_root"));
  t_rvx_gl_scenegraph *own = sceneOf(rec(node)->name->s_name);
  ASSERT_NE(own, nullptr);
  // The link from own to top runs through the owner, so prepare must have recorded the node here
  // and the render above before any root is asked for.
  rvx_gl_scenegraph_prepare(own, node, rec(node)->name);
  EXPECT_EQ(own->owner_kind, SCENEGRAPH_OWNER_NODE);
  EXPECT_EQ(top->owner_kind, SCENEGRAPH_OWNER_RENDER);
  EXPECT_EQ(rvx_gl_scenegraph_get_root(own), top);
  EXPECT_EQ(rvx_gl_scenegraph_get_root_owner(own), render);
  EXPECT_EQ(rvx_gl_scenegraph_get_root_fromptr(&inner->ob), top);
  EXPECT_EQ(rvx_gl_scenegraph_get_owner(own), node);
  EXPECT_EQ(vek::scene::parentOf(own), top);
  // A node drawing into its own name is a root of its own.
  setText(node, "drawto", rec(node)->name->s_name);
  EXPECT_EQ(rvx_gl_scenegraph_get_root(own), own);
  EXPECT_EQ(rvx_gl_scenegraph_get_root_owner(own), node);
  for (t_object *o : {&inner->ob, node, render}) object_free(o);
}

// prepare classifies the owner by its class: a plain test object gives OTHER, a render gives
// RENDER, and a second call replaces the first owner. The second half follows an update from the
// render to each client.
TEST_F(ScenegraphRegistry, PrepareTakesTheKindFromTheOwnersClassAndUpdateTellsTheClients) {
  t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph(gensym("registry_prepare"));
  Prop *other = newProp("other");
  EXPECT_EQ(rvx_gl_scenegraph_prepare(sg, &other->ob, gensym("registry_prepare")), KERR_NONE);
  EXPECT_EQ(sg->owner_kind, SCENEGRAPH_OWNER_OTHER);
  t_object *render = newRender("registry_prepare");
  EXPECT_EQ(rvx_gl_scenegraph_prepare(sg, render, gensym("registry_prepare")), KERR_NONE);
  EXPECT_EQ(sg->owner_kind, SCENEGRAPH_OWNER_RENDER);
  // A null owner changes nothing else.
  EXPECT_EQ(rvx_gl_scenegraph_prepare(sg, nullptr, gensym("elsewhere")), KERR_NONE);
  EXPECT_EQ(sg->owner, nullptr);
  EXPECT_EQ(sg->context_name, gensym("registry_prepare"));
  EXPECT_EQ(sg->owner_kind, SCENEGRAPH_OWNER_RENDER);
  Rect *a = newRect("registry_prepare", "a");
  Rect *b = newRect("registry_prepare", "b");
  // Capturing puts b on the capture list, so the update below has one client on each list to
  // reach.
  setText(b, "capture", "registry_target");
  EXPECT_NE(linklist_objptr2index(sg->clients->capture_list, b), -1);
  // Written directly, with values unlike the usual 64 x 48, so a client can answer 31 and 17 only
  // if the update passed them on.
  sg->width = 31;
  sg->height = 17;
  events().clear();
  // "updateclients" of the render sends its scene graph "update".
  EXPECT_EQ(vek::test::call(render, "updateclients"), KERR_NONE);
  for (Rect *x : {a, b}) {
    t_atom_long w = 0, h = 0;
    ob3d_dest_dim_get(rec(x), (long *)&w, (long *)&h);
    EXPECT_EQ(w, 31) << x->label;
    EXPECT_EQ(h, 17) << x->label;
    EXPECT_EQ(heardBy(x->label), std::vector<std::string>{"render_ptr set"}) << x->label;
    // The test rectangle stores the pointer in its record when it hears "render_ptr", so this
    // checks the value sent and not only that a message came.
    EXPECT_EQ(ob3d_render_ptr_get(rec(x)), render);
  }
  // The draw list first, then the capture list.
  EXPECT_EQ(events(), (std::vector<std::string>{"a render_ptr set", "b render_ptr set"}));
  for (t_object *o : {&a->ob, &b->ob, render, &other->ob}) object_free(o);
}

// The set-up gives close one of each thing it must deal with: a drawn and a captured client, an
// animator, root objects, an axis geometry and a foreign current context. Flags are first set to
// the opposite of what close should leave.
TEST_F(ScenegraphRegistry, CloseTellsEverythingInOrderAndKeepsAnAnimatorsSceneGraphBound) {
  t_object *m = vek::test::newMatrix("registry_close", 64, 48);
  t_object *render = newRender("registry_close");
  ASSERT_EQ(vek::test::call(render, "setup"), KERR_NONE);
  t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph(gensym("registry_close"));
  rvx_gl_scenegraph_prepare(sg, render, gensym("registry_close"));
  Rect *a = newRect("registry_close", "a");
  Rect *b = newRect("registry_close", "b");
  setText(b, "capture", "registry_close_target");
  // A new object may already be dirty. Lowering the flag makes the later 1 the work of close.
  ob3d_dirty_set(rec(a), 0);
  Prop *animator = newProp("animator");
  Prop *camera = newProp("camera");
  Prop *light = newProp("light");
  // The scene graph lists the animator but does not own it: close sends it a message, and the test
  // frees it itself.
  linklist_append(sg->animators, animator);
  // Root camera and default light are owned by the scene graph, so close frees them and the test
  // must not. The camera is also the current one, yet "camera freed" may appear only once.
  sg->root_camera = &camera->ob;
  sg->default_light = &light->ob;
  sg->current_camera = &camera->ob;
  auto *axis = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_geometry")));
  ASSERT_NE(axis, nullptr);
  sg->state->axis_geometry[1] = axis;
  sg->drawing_disabled = 1;
  sg->dest_changed_pending = 0;
  // The remembered context is current again at the end.
  t_rvx_gl_context *elsewhere = rvx_gl_create_context(nullptr, RVX_GL_CONTEXT_ONSCREEN, nullptr, 8, 8, 0);
  rvx_gl_set_context(elsewhere);
  events().clear();
  EXPECT_EQ(rvx_gl_scenegraph_close(sg), KERR_NONE);
  EXPECT_EQ(rvx_gl_get_context(), elsewhere);
  // Each step finishes for both clients before the next begins: dest_closing, then the loss of the
  // render pointer, then the animators, and the root objects last.
  EXPECT_EQ(events(), (std::vector<std::string>{"a dest_closing", "b dest_closing", "a render_ptr none",
                                                "b render_ptr none", "animator scenegraph_closing", "camera freed",
                                                "light freed"}));
  EXPECT_EQ(ob3d_dirty_get(rec(a)), 1);
  // sg may still be read after close because its clients and the animator keep it alive.
  EXPECT_EQ(sg->dest_changed_pending, 1);
  EXPECT_EQ(sg->state->axis_geometry[1], nullptr);
  EXPECT_EQ(sg->root_camera, nullptr);
  EXPECT_EQ(sg->default_light, nullptr);
  EXPECT_EQ(sg->current_camera, nullptr);
  EXPECT_EQ(sg->owner, nullptr);
  EXPECT_EQ(sg->owner_kind, 0);
  EXPECT_EQ(sg->drawing_disabled, 0);
  EXPECT_EQ(sg->closing, 0);
  // Its clients gone, the animator still keeps it bound.
  object_free(a);
  object_free(b);
  EXPECT_EQ(gensym("rvx_r3nd3r_registry_close")->s_thing, &sg->ob);
  // chuckobject takes the animator off the list without freeing it, so object_free must follow.
  // Only now is the list empty, and the second close can end the scene graph.
  linklist_chuckobject(sg->animators, animator);
  object_free(animator);
  rvx_gl_scenegraph_close(sg);
  EXPECT_EQ(gensym("rvx_r3nd3r_registry_close")->s_thing, nullptr);
  // Made not current before it is destroyed, as it was restored by the close above.
  rvx_gl_set_context(nullptr);
  rvx_gl_destroy_context(elsewhere);
  object_free(render);
  object_free(m);
}

// Close has two outcomes: with a root owner the clients are told, without one they hear nothing.
// Clearing the root objects and the owner happens in both.
TEST_F(ScenegraphRegistry, CloseWithoutARootOwnerAnswersErrorAndStillFreesTheRootObjects) {
  t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph(gensym("registry_ownerless"));
  Rect *a = newRect("registry_ownerless", "a");
  Prop *camera = newProp("camera");
  sg->root_camera = &camera->ob;
  Prop *owner = newProp("owner");
  // An owner that is not a render and draws nowhere: no root owner.
  sg->owner = &owner->ob;
  events().clear();
  EXPECT_EQ(rvx_gl_scenegraph_close(sg), vekCode("EROR"));
  // The exact list matters: "a" is a client and yet has no entry.
  EXPECT_EQ(events(), std::vector<std::string>{"camera freed"});
  EXPECT_EQ(sg->root_camera, nullptr);
  EXPECT_EQ(sg->owner, nullptr);
  // The failed close left "a" as the last client, so freeing it takes the scene graph along. The
  // owner, already forgotten, is freed by the test.
  object_free(a);
  EXPECT_EQ(gensym("rvx_r3nd3r_registry_ownerless")->s_thing, nullptr);
  object_free(owner);
}

TEST_F(ScenegraphRegistry, ReleaseImplicitAndNodeReleaseTellTheClientsAndEndWithTheEmptyCheck) {
  t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph(gensym("registry_release"));
  Rect *a = newRect("registry_release", "a");
  t_object *render = newRender("registry_release");
  rvx_gl_scenegraph_prepare(sg, render, gensym("registry_release"));
  events().clear();
  // Unlike close, this sends no dest_closing and no render_ptr message; the one entry below shows
  // it. The owner is dropped, but the remaining client keeps the name bound.
  rvx_gl_scenegraph_release_implicit(sg);
  EXPECT_EQ(events(), std::vector<std::string>{"a release_implicit"});
  EXPECT_EQ(sg->owner, nullptr);
  EXPECT_EQ(gensym("rvx_r3nd3r_registry_release")->s_thing, &sg->ob);
  // The render of that name still exists here, but it no longer owns the scene graph, so the last
  // client decides.
  object_free(a);
  EXPECT_EQ(gensym("rvx_r3nd3r_registry_release")->s_thing, nullptr);

  // A node's scene graph: its animators hear the close, its clients lose
  // their render pointer, and it goes once nothing is left.
  auto *node = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_node"), gensym("registry_release")));
  Rect *inner = newRect(rec(node)->name->s_name, "inner");
  t_rvx_gl_scenegraph *own = sceneOf(rec(node)->name->s_name);
  Prop *animator = newProp("animator");
  linklist_append(own->animators, animator);
  rvx_gl_scenegraph_prepare(own, node, rec(node)->name);
  own->dest_changed_pending = 0;
  events().clear();
  rvx_gl_scenegraph_node_release(own);
  EXPECT_EQ(heardBy("animator"), std::vector<std::string>{"scenegraph_closing"});
  EXPECT_EQ(heardBy("inner").back(), "release_implicit");
  EXPECT_NE(std::find(heardBy("inner").begin(), heardBy("inner").end(), "render_ptr none"), heardBy("inner").end());
  EXPECT_EQ(own->owner, nullptr);
  EXPECT_EQ(own->dest_changed_pending, 1);
  // The animator has to leave the list first. Otherwise freeing the last client below would not
  // empty the scene graph.
  linklist_chuckobject(own->animators, animator);
  object_free(animator);
  // Saved while own is alive, since own goes with its last client. The symbol itself stays valid.
  t_symbol *bound = own->bound_symbol;
  object_free(inner);
  EXPECT_EQ(bound->s_thing, nullptr);
  object_free(node);
  object_free(render);
}

TEST_F(ScenegraphRegistry, ANameWhoseOnlyClientLeavesIsFreedAndLookedUpAfreshLater) {
  t_rvx_gl_scenegraph *first = rvx_gl_scenegraph_getscenegraph(gensym("registry_life"));
  Rect *a = newRect("registry_life", "a");
  // The new scene graph may land at the same address as the freed one, so comparing pointers would
  // prove nothing. A flag lowered here and raised again in the second one does.
  first->dest_changed_pending = 0;
  rvx_gl_scenegraph_set_current(first);
  object_free(a);
  EXPECT_EQ(gensym("rvx_r3nd3r_registry_life")->s_thing, nullptr);
  // Nothing points at the freed one any more.
  EXPECT_EQ(rvx_gl_scenegraph_getscenegraph(nullptr), nullptr);
  // first is only compared as an address here; what it pointed to is gone.
  EXPECT_EQ(linklist_objptr2index(g_scenegraphs, first), -1);
  t_rvx_gl_scenegraph *again = rvx_gl_scenegraph_getscenegraph(gensym("registry_life"));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->dest_changed_pending, 1);
  EXPECT_EQ(rvx_gl_scenegraph_getscenegraph_if_exists(gensym("registry_life")), again);
  rvx_gl_scenegraph_close(again);
}

// The patcher map: a render in a subpatcher registers its top patcher.
class ScenegraphPatcherMap : public scenetest::Frame {
 protected:
  // Builds the chain deeper_ to sub_ to top_ through "parentpatcher" and places the render in the
  // middle, so the map has to climb from sub_ to top_. The base SetUp comes first because it makes
  // render_.
  void SetUp() override {
    scenetest::Frame::SetUp();
    top_ = newProp("top");
    sub_ = newProp("sub");
    deeper_ = newProp("deeper");
    object_attr_setobj(sub_, gensym("parentpatcher"), top_);
    object_attr_setobj(deeper_, gensym("parentpatcher"), sub_);
    rec(render_)->patcher = &sub_->ob;
  }
  void TearDown() override {
    // The patchers are freed after the render, and the render must not go through its own release
    // with a patcher set by the test. Hence this order: unhook, base TearDown, then the patchers
    // from the innermost out.
    rec(render_)->patcher = nullptr;
    scenetest::Frame::TearDown();
    for (Prop *p : {deeper_, sub_, top_}) freeobject(&p->ob);
  }
  Prop *top_ = nullptr, *sub_ = nullptr, *deeper_ = nullptr;
};

TEST_F(ScenegraphPatcherMap, TheFirstSetUpRegistersTheTopPatcherForEverySubpatcher) {
  // The map is shared by the whole process, so the test counts from whatever is there instead of
  // from zero.
  const long before = vek::scene::patcherMapCount();
  frame();
  EXPECT_EQ(vek::scene::patcherMapCount(), before + 1);
  // A patcher is looked up by its topmost parent: deeper_ climbs through sub_ to top_, and top_ is
  // found as it is. All three give the render's context name.
  for (Prop *p : {top_, sub_, deeper_}) EXPECT_EQ(rvx_gl_scenegraph_checkscenegraphmap(&p->ob), gensym(name_.c_str()));
  Prop *stranger = newProp("stranger");
  EXPECT_EQ(rvx_gl_scenegraph_checkscenegraphmap(&stranger->ob), nullptr);
  freeobject(&stranger->ob);
  // Further frames make no second entry; close drops it.
  frame();
  EXPECT_EQ(vek::scene::patcherMapCount(), before + 1);
  rvx_gl_scenegraph_close(scene());
  EXPECT_EQ(vek::scene::patcherMapCount(), before);
  EXPECT_EQ(rvx_gl_scenegraph_checkscenegraphmap(&sub_->ob), nullptr);
}

TEST_F(ScenegraphPatcherMap, HideImplicitMakesNoEntry) {
  ASSERT_EQ(object_attr_setlong(render_, gensym("hide_implicit"), 1), KERR_NONE);
  EXPECT_EQ(object_attr_getlong(render_, gensym("hide_implicit")), 1);
  frame();
  EXPECT_EQ(rvx_gl_scenegraph_checkscenegraphmap(&sub_->ob), nullptr);
  // The key stays the empty symbol, which marks a scene graph with no entry in the map.
  EXPECT_EQ(scene()->patcher_key, gensym(""));
}

// With a world node set, the map answers the node's name, the context in which new objects should
// appear, in place of the render's own.
TEST_F(ScenegraphPatcherMap, AWorldNodesSceneGraphIsReported) {
  EXPECT_EQ(object_method(render_, gensym("getworldnode")), nullptr);
  auto *world = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_node"), gensym(name_.c_str())));
  // The fixture frees owned_ before the render, so the world node goes first; the test therefore
  // takes it off the render at its end.
  owned_.push_back(world);
  object_method(render_, gensym("setworldnode"), world);
  EXPECT_EQ(object_method(render_, gensym("getworldnode")), world);
  frame();
  EXPECT_EQ(rvx_gl_scenegraph_checkscenegraphmap(&deeper_->ob), rec(world)->name);
  object_method(render_, gensym("setworldnode"), nullptr);
}

TEST_F(ScenegraphPatcherMap, AFreedSceneGraphIsNeverReported) {
  t_object *other = newRender("patchermap_world_scene");
  // Made by the look-up alone. The plain object below stands for the world node and needs only a
  // name leading here.
  t_rvx_gl_scenegraph *reported = rvx_gl_scenegraph_getscenegraph(gensym("patchermap_world"));
  Prop *world = newProp("world");
  world->name = gensym("patchermap_world");
  object_method(render_, gensym("setworldnode"), world);
  frame();
  EXPECT_EQ(rvx_gl_scenegraph_checkscenegraphmap(&sub_->ob), gensym("patchermap_world"));
  // The render's default light lights the world: as a client of the world's
  // scene graph it would keep it. It moves to the render's own context.
  ASSERT_NE(scene()->default_light, nullptr);
  // The watcher remembers whether its object was freed, so the test can ask without touching
  // reported, which is about to go.
  t_object *watcher = objectdeletionwatcher_new(&reported->ob);
  setText(scene()->default_light, "drawto", name_.c_str());
  // Its last client gone, the reported scene graph goes: its entry no longer
  // names it.
  EXPECT_TRUE(objectdeletionwatcher_wasobjectdeleted(watcher));
  objectdeletionwatcher_free(watcher);
  EXPECT_EQ(gensym("rvx_r3nd3r_patchermap_world")->s_thing, nullptr);
  EXPECT_EQ(rvx_gl_scenegraph_checkscenegraphmap(&sub_->ob), nullptr);
  // world is freed next, so the render must let go of it first.
  object_method(render_, gensym("setworldnode"), nullptr);
  freeobject(&world->ob);
  object_free(other);
}

}  // namespace
