// The animator: waiting for and joining its context's scene graph, the
// per-frame updates in their passes with the scheduler's time, mouse
// events with the focus, key events, its name and the focus contest.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/engine/scene/mouse_testing.h"
#include "tests/support/test_console.h"

namespace {

using mousetest::mouseAt;
using mousetest::newAnimator;
using mousetest::newTarget;
using mousetest::Target;
using scenetest::heardBy;
using scenetest::setText;

// Runs each test on a scheduler of its own whose time is set by hand, so elapsed times come out
// exact. Animators go into owned_, which the base fixture frees, and targets into targets_, freed
// here.
class Animator : public scenetest::Frame {
 protected:
  void SetUp() override {
    scenetest::Frame::SetUp();
    previous_ = scheduler_get();
    clock_ = scheduler_new();
    scheduler_is_run_by_pluginterface(clock_);
    scheduler_settime(clock_, 1000);
    scheduler_set(clock_);
  }
  void TearDown() override {
    // The base goes first because it frees the animators, which must not outlive their targets.
    // The previous scheduler is put back before clock_ is freed, so the current scheduler is never
    // a dead one.
    scenetest::Frame::TearDown();
    for (Target *t : targets_) freeobject(&t->ob);
    scheduler_set(previous_);
    object_free(clock_);
  }
  // A target and its animator (freed before the target).
  std::pair<Target *, t_object *> animated(const char *label, const char *drawto = nullptr) {
    Target *t = newTarget(label);
    targets_.push_back(t);
    t_object *a = newAnimator(t);
    owned_.push_back(a);
    // Without a "drawto" the animator belongs to no context, which several tests rely on.
    if (drawto) object_attr_setsym(a, gensym("drawto"), gensym(drawto));
    return {t, a};
  }
  void frames(int n = 1) {
    for (int i = 0; i < n; ++i) frame();
  }
  void at(double ms) { scheduler_settime(clock_, ms); }
  std::vector<std::string> mouseOf(const char *label) {
    std::vector<std::string> out;
    for (const auto &e : heardBy(label))
      if (e.compare(0, 10, "anim_mouse") == 0) out.push_back(e);
    return out;
  }
  std::vector<std::string> updatesOf(const char *label) {
    std::vector<std::string> out;
    // "update_anim" is 11 characters and a space follows, so substr(12) leaves just the time:
    // "update_anim 0.250" becomes "0.250".
    for (const auto &e : heardBy(label))
      if (e.compare(0, 11, "update_anim") == 0) out.push_back(e.substr(12));
    return out;
  }
  t_scheduler *previous_ = nullptr;
  t_scheduler *clock_ = nullptr;
  std::vector<Target *> targets_;
};

TEST_F(Animator, WithNeitherDrawtoNorTargetnameItWaitsForever) {
  auto [t, a] = animated("idle");
  frames(3);
  EXPECT_TRUE(updatesOf("idle").empty());
  // A null scene graph shows that the animator hasn't joined, not merely that its updates went
  // unheard.
  EXPECT_EQ(object_method(a, gensym("getscenegraph")), nullptr);
  (void)t;
}

TEST_F(Animator, ItJoinsAtTheFirstSetUpAfterItsSceneGraphAppears) {
  // A context name that nothing has created yet, unlike the fixture's own name_.
  const std::string other = name_ + "_later";
  auto [t, a] = animated("late", other.c_str());
  frames(2);
  EXPECT_TRUE(updatesOf("late").empty()) << "no scene graph for its context yet";
  t_object *matrix = vek::test::newMatrix(other.c_str(), 16, 16);
  t_object *render = scenetest::newRender(other.c_str());
  ASSERT_NE(render, nullptr);
  // These three messages make up one frame of the new render. The fixture's frames() drives its
  // own render, not this one.
  for (const char *step : {"erase", "draw", "swap"}) vek::test::call(render, step);
  // The first update reports no elapsed time, so the frames spent waiting aren't counted.
  EXPECT_EQ(updatesOf("late"), (std::vector<std::string>{"0.000"}));
  EXPECT_NE(object_method(a, gensym("getscenegraph")), nullptr);
  object_free(a);
  // Taken out of owned_ because it has just been freed; TearDown would free it again.
  owned_.erase(std::find(owned_.begin(), owned_.end(), a));
  object_free(render);
  object_free(matrix);
  (void)t;
}

TEST_F(Animator, ItFollowsTheContextOfItsTargetname) {
  Target *t = newTarget("follower");
  targets_.push_back(t);
  t_object *a = newAnimator(t);
  owned_.push_back(a);
  scenetest::Rect *thing = rect("thing");
  // Only the rect's name is given. The animator finds the rect by that name and takes the rect's
  // context as its own, which the "drawto" check below confirms.
  object_attr_setsym(a, gensym("targetname"), scenetest::rec(thing)->name);
  frames();
  EXPECT_EQ(object_attr_getsym(a, gensym("drawto")), gensym(name_.c_str()));
  EXPECT_EQ(updatesOf("follower").size(), 1u);
  // Its target object moved elsewhere: the animator waits again.
  setText(thing, "drawto", (name_ + "_gone").c_str());
  // The animator drops its context in this frame without updating, and the next frame leaves the
  // count at 1 too.
  frames();
  EXPECT_EQ(object_attr_getsym(a, gensym("drawto")), gensym(""));
  frames();
  EXPECT_EQ(updatesOf("follower").size(), 1u);
}

TEST_F(Animator, ThePriorityChoosesTheUpdatePass) {
  const struct {
    t_atom_long priority;
    bool pass1, pass2;
  } rows[] = {{0, true, false}, {999, true, false}, {1000, false, true}, {5000, false, true}};
  // Animators of earlier rows stay in the scene, so each row has its own label ("p0", "p999") to
  // tell its updates apart.
  for (const auto &r : rows) {
    SCOPED_TRACE(r.priority);
    auto [t, a] = animated(("p" + std::to_string(r.priority)).c_str(), name_.c_str());
    object_attr_setlong(a, gensym("priority"), r.priority);
    frames();
    const size_t before = updatesOf(t->label).size();
    // A frame runs both passes, and an animator answers exactly one of them, whatever its
    // priority.
    EXPECT_EQ(before, 1u) << "once a frame";
    // The pass number travels in a pointer-sized argument. Priorities 0 and 999 answer pass 1,
    // 1000 and 5000 answer pass 2, and none answers pass 3.
    object_method(a, gensym("update"), (void *)1);
    EXPECT_EQ(updatesOf(t->label).size(), before + (r.pass1 ? 1 : 0));
    object_method(a, gensym("update"), (void *)2);
    EXPECT_EQ(updatesOf(t->label).size(), before + (r.pass1 ? 1 : 0) + (r.pass2 ? 1 : 0));
    object_method(a, gensym("update"), (void *)3);
    EXPECT_EQ(updatesOf(t->label).size(), before + (r.pass1 ? 1 : 0) + (r.pass2 ? 1 : 0));
  }
  EXPECT_TRUE(scene()->priority_animators);
}

TEST_F(Animator, APassTwoAnimatorUpdatesAfterTheRendersNodeMoved) {
  auto [early, a1] = animated("early", name_.c_str());
  auto [late, a2] = animated("late", name_.c_str());
  object_attr_setlong(a2, gensym("priority"), 1000);
  // Both targets watch the render, so their "sees x" events record the position as it stood at the
  // moment of each update.
  early->watch = late->watch = render_;
  frames();
  // The render's animation node moves after the erase; the draw's set-up
  // reads it between the passes.
  auto *node = static_cast<t_object *>(rvx_object_findregistered(scenetest::rec(render_)->anim));
  ASSERT_NE(node, nullptr);
  // Drops the events of the full frame above, in which both animators joined; only the frame
  // driven by hand counts.
  scenetest::events().clear();
  ASSERT_EQ(vek::test::call(render_, "erase"), KERR_NONE);
  // The move falls between the erase and the draw. The early animator has then already updated and
  // saw 0, while the late one updates after the new position is taken over and sees 3.
  setText(node, "position", "3 0 0");
  ASSERT_EQ(vek::test::call(render_, "draw"), KERR_NONE);
  ASSERT_EQ(vek::test::call(render_, "swap"), KERR_NONE);
  std::vector<std::string> seen;
  for (const auto &e : scenetest::events())
    if (e.find("sees") != std::string::npos) seen.push_back(e);
  EXPECT_EQ(seen, (std::vector<std::string>{"early sees x 0", "late sees x 3"}));
  (void)a1;
}

TEST_F(Animator, TheFirstUpdatePassesNoTimeAndLaterOnesTheSchedulersElapsedTime) {
  auto [t, a] = animated("timed", name_.c_str());
  // The clock went from 1000 to 2000 before this frame, yet the first update must still say 0.000.
  at(2000);
  frames();
  at(2250);
  frames();
  // 3000.9 - 2250 is 750.9 ms, and the update says 0.750: the fraction of a millisecond is
  // dropped.
  at(3000.9);
  frames();
  EXPECT_EQ(updatesOf("timed"), (std::vector<std::string>{"0.000", "0.250", "0.750"}));
  (void)a;
  (void)t;
}

TEST_F(Animator, AutomaticOffOrNoTargetMeansNoUpdate) {
  auto [t, a] = animated("manual", name_.c_str());
  object_attr_setlong(a, gensym("automatic"), 0);
  frames(2);
  EXPECT_TRUE(updatesOf("manual").empty());
  // An animator with no target object at all; it must get through a frame and answer an update
  // with null.
  t_object *none = newAnimator(nullptr);
  owned_.push_back(none);
  object_attr_setsym(none, gensym("drawto"), gensym(name_.c_str()));
  frames();
  EXPECT_EQ(object_method(none, gensym("update"), (void *)1), nullptr);
  (void)t;
}

TEST_F(Animator, WithTheFocusHeldElsewhereOnlyOverrideOrNoDrawtoPassesTheMouse) {
  scenetest::Prop *holder = scenetest::newProp("holder");
  const struct {
    const char *what;
    bool drawto;
    t_atom_long override_focus;
    bool heard;
  } rows[] = {{"held elsewhere", true, 0, false}, {"override", true, 1, true}, {"no drawto", false, 0, true}};
  float ray[6] = {0, 0, 1, 0, 0, -1};
  t_rvx_gl_mouse_record m = mouseAt(7, 8, 1);
  for (const auto &r : rows) {
    SCOPED_TRACE(r.what);
    // The row's description doubles as the target's label, so mouseOf() below hears this row's
    // target only.
    auto [t, a] = animated(r.what, r.drawto ? name_.c_str() : nullptr);
    object_attr_setlong(a, gensym("sendmouse"), 1);
    object_attr_setlong(a, gensym("overridefocus"), r.override_focus);
    frames();
    // The holder takes the focus anew in each row, and the release at the end of the row lets the
    // next one start from a free focus.
    ASSERT_EQ(rvx_gl_scenegraph_grab_uifocus(scene(), &holder->ob), &holder->ob);
    object_method(a, gensym("do_ob3d_ui"), ray, &m);
    EXPECT_EQ(mouseOf(r.what), r.heard ? std::vector<std::string>{"anim_mouse 7"} : std::vector<std::string>{});
    EXPECT_EQ(scene()->ui_focus, &holder->ob) << "the holder keeps it";
    rvx_gl_scenegraph_release_uifocus(scene(), &holder->ob);
  }
  // Without "sendmouse" nothing reaches the target.
  auto [quiet, qa] = animated("quiet", name_.c_str());
  // The holder let go of the focus at the end of the last row, so a held focus isn't what keeps
  // this target silent.
  object_method(qa, gensym("do_ob3d_ui"), ray, &m);
  EXPECT_TRUE(mouseOf("quiet").empty());
  freeobject(&holder->ob);
  (void)quiet;
}

TEST_F(Animator, ATargetThatSetsMousedownKeepsTheFocusUntilItLetsGo) {
  auto [t, a] = animated("dragger", name_.c_str());
  auto [other, oa] = animated("other", name_.c_str());
  for (t_object *x : {a, oa}) object_attr_setlong(x, gensym("sendmouse"), 1);
  frames();
  float ray[6] = {0, 0, 1, 0, 0, -1};
  t_rvx_gl_mouse_record m = mouseAt(1, 1, 1);
  // The value the target gives its mousedown once it has handled an event: 1 keeps the focus after
  // the event, 0 lets it go.
  t->mousedown_after = 1;
  object_method(a, gensym("do_ob3d_ui"), ray, &m);
  EXPECT_EQ(scene()->ui_focus, &t->ob);
  object_method(oa, gensym("do_ob3d_ui"), ray, &m);
  EXPECT_TRUE(mouseOf("other").empty()) << "the dragger holds the focus";
  // A second event while dragging reaches the dragger again and leaves the focus where it is.
  object_method(a, gensym("do_ob3d_ui"), ray, &m);
  EXPECT_EQ(scene()->ui_focus, &t->ob);
  t->mousedown_after = 0;
  // The event that ends the drag is still delivered; the focus is released after it. That makes
  // three events for the dragger, and only the last of the other's three tries is heard.
  object_method(a, gensym("do_ob3d_ui"), ray, &m);
  EXPECT_EQ(scene()->ui_focus, nullptr);
  object_method(oa, gensym("do_ob3d_ui"), ray, &m);
  EXPECT_EQ(mouseOf("other"), (std::vector<std::string>{"anim_mouse 1"}));
  EXPECT_EQ(mouseOf("dragger").size(), 3u);
}

TEST_F(Animator, ANameAnotherObjectHoldsIsRefused) {
  auto [t, a] = animated("named");
  scenetest::Prop *other = scenetest::newProp("other");
  // Occupies the name with an object that isn't an animator, so the clash is with any registered
  // object.
  ASSERT_EQ(rvx_object_register(other, gensym("animtest_taken")), other);
  t_symbol *old = object_attr_getsym(a, gensym("name"));
  ASSERT_TRUE(old && old->s_name[0]) << "a unique name by default";
  EXPECT_EQ(rvx_object_findregistered(old), &t->ob) << "its target is registered under it";
  // Made just before the clash, so that the console lines searched below include its error.
  zel::test::TestConsole console;
  t_atom v;
  atom_setsym(&v, gensym("animtest_taken"));
  EXPECT_EQ(object_attr_setvalueof(a, gensym("name"), 1, &v), kVekEror);
  // A refused name leaves the old one, and so the registration, in place.
  EXPECT_EQ(object_attr_getsym(a, gensym("name")), old);
  bool posted = false;
  for (const auto &l : console.lines())
    posted = posted || l.text.find("name animtest_taken already in use. multiple bindings not allowed") !=
                           std::string::npos;
  EXPECT_TRUE(posted);
  // A free name moves the registration and tells the target.
  atom_setsym(&v, gensym("animtest_free"));
  EXPECT_EQ(object_attr_setvalueof(a, gensym("name"), 1, &v), KERR_NONE);
  EXPECT_EQ(rvx_object_findregistered(gensym("animtest_free")), &t->ob);
  // The old name must be given up, or it would still lead to the target and couldn't be used by
  // others.
  EXPECT_EQ(rvx_object_findregistered(old), nullptr);
  EXPECT_EQ(heardBy("named").back(), "set_name animtest_free");
  // Unregistered before it is freed, so that the name never leads to a dead object.
  rvx_object_unregister(other);
  freeobject(&other->ob);
}

// Answers "get_key_info" with a key code, character and modifiers.
struct KeySource {
  t_object ob;
  t_atom_long character;
};
t_class *keySourceClass() {
  static t_class *c = [] {
    t_class *k = class_new("animtest_keysource", nullptr, nullptr, sizeof(KeySource), 0L, 0);
    // The plus turns the captureless lambda into a plain function pointer, which the cast to
    // method needs.
    auto info = +[](KeySource *x, t_symbol *, long, t_atom *, t_atom *rv) -> t_zel_err {
      t_atom out[3];
      atom_setlong(out, 0);
      atom_setlong(out + 1, x->character);
      atom_setlong(out + 2, 0);
      atom_setobj(rv, atomarray_new(3, out));
      return KERR_NONE;
    };
    class_addmethod(k, reinterpret_cast<method>(info), "get_key_info", atomtype_gimmeback, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(Animator, KeysReachTheTargetAsOneCharacterSymbols) {
  auto [t, a] = animated("keys");
  object_attr_setlong(a, gensym("sendkeys"), 1);
  auto *source = static_cast<KeySource *>(object_alloc(keySourceClass()));
  // Only the low byte of the character counts: 0x100 + 'b' gives "b", and 0x100 alone leaves zero,
  // an empty symbol. 0xe9 is beyond ASCII and arrives as the two UTF-8 bytes c3 a9.
  const struct {
    t_atom_long character;
    const char *message, *want;
  } rows[] = {{'a', "keydown", "ui_key [a]"},
              {'a', "keyup", "ui_keyup [a]"},
              {0x100 + 'b', "keydown", "ui_key [b]"},
              {0x100, "keydown", "ui_key []"},
              {0xe9, "keydown", "ui_key [\xc3\xa9]"}};
  for (const auto &r : rows) {
    scenetest::events().clear();
    source->character = r.character;
    // The notification is sent by hand with the key source as its sender; the animator asks that
    // sender for the key.
    object_method(a, gensym("notify"), gensym("nobox"), gensym(r.message), source, nullptr);
    EXPECT_EQ(heardBy("keys"), (std::vector<std::string>{r.want})) << r.character;
  }
  // Other notifications, or keys while "sendkeys" is off, reach nothing.
  scenetest::events().clear();
  object_method(a, gensym("notify"), gensym("nobox"), gensym("free"), source, nullptr);
  object_attr_setlong(a, gensym("sendkeys"), 0);
  object_method(a, gensym("notify"), gensym("nobox"), gensym("keydown"), source, nullptr);
  EXPECT_TRUE(heardBy("keys").empty());
  freeobject(&source->ob);
  (void)t;
}

TEST_F(Animator, EqualPrioritiesSwapTheirUpdateOrderWhenAnotherJoins) {
  auto orderOf = [&] {
    scenetest::events().clear();
    frames();
    std::vector<std::string> out;
    // An event starts with its target's label, so the text up to the first space names who was
    // updated.
    for (const auto &e : scenetest::events())
      if (e.find("update_anim") != std::string::npos) out.push_back(e.substr(0, e.find(' ')));
    return out;
  };
  animated("one", name_.c_str());
  // A frame in between lets "one" join before "two" exists.
  frames();
  animated("two", name_.c_str());
  const std::vector<std::string> first = orderOf();
  ASSERT_EQ(first.size(), 2u);
  auto [t3, a3] = animated("three", name_.c_str());
  // Priority 5 sorts "three" behind the two animators at 0, so only those two can trade places.
  object_attr_setlong(a3, gensym("priority"), 5);
  const std::vector<std::string> second = orderOf();
  ASSERT_EQ(second.size(), 3u);
  // If the first frame ran A, B, then the join of "three" makes the next one run B, A, three.
  EXPECT_EQ(second[0], first[1]);
  EXPECT_EQ(second[1], first[0]);
  EXPECT_EQ(second[2], "three");
  (void)t3;
}

TEST_F(Animator, RemovingTheLastAnimatorOfAnOwnerlessSceneGraphFreesIt) {
  auto [t, a] = animated("orphan");
  t_symbol *name = gensym("animtest_orphan_scene");
  // Asking by name creates the scene graph. No render stands behind it, so its animators are all
  // that keep it.
  t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph(name);
  ASSERT_NE(sg, nullptr);
  // Put into the list directly, because this animator has no "drawto" and would not join by
  // itself.
  linklist_append(sg->animators, a);
  // The scene graph is gone after this call, so sg must not be used again and the check goes by
  // name. The animator survives and is still freed through owned_.
  EXPECT_EQ(rvx_gl_scenegraph_remove_animator(sg, a), KERR_NONE);
  EXPECT_EQ(rvx_gl_scenegraph_getscenegraph_if_exists(name), nullptr);
  (void)t;
}

// The focus changes hands only if the holder has "firstclick" set and the challenger is strictly
// closer. At 5 against 2 it moves; at 2 against 2 the holder keeps it.
TEST_F(Animator, ACloserTargetTakesTheFocusFromAFirstClick) {
  const struct {
    t_atom_long firstclick;
    float holder_distance, own_distance;
    bool takes;
  } rows[] = {{1, 5, 2, true}, {0, 5, 2, false}, {1, 2, 5, false}, {1, 2, 2, false}};
  for (const auto &r : rows) {
    auto [h, ha] = animated("holder", name_.c_str());
    auto [c, ca] = animated("challenger", name_.c_str());
    frames();
    ASSERT_EQ(rvx_gl_scenegraph_grab_uifocus(scene(), &h->ob), &h->ob);
    object_attr_setlong(ha, gensym("firstclick"), r.firstclick);
    object_attr_setfloat(ha, gensym("camdistance"), r.holder_distance);
    object_attr_setfloat(ca, gensym("camdistance"), r.own_distance);
    const bool took = object_method(ca, gensym("grabifcloser"), scene()) != nullptr;
    EXPECT_EQ(took, r.takes) << r.firstclick << " " << r.holder_distance << " " << r.own_distance;
    EXPECT_EQ(scene()->ui_focus, r.takes ? &c->ob : &h->ob);
    // Releases whichever of the two holds the focus now, so the challenger can take it plainly for
    // the last check.
    rvx_gl_scenegraph_release_uifocus(scene(), scene()->ui_focus);
    // Holding the focus already answers 1.
    rvx_gl_scenegraph_grab_uifocus(scene(), &c->ob);
    EXPECT_NE(object_method(ca, gensym("grabifcloser"), scene()), nullptr);
    rvx_gl_scenegraph_release_uifocus(scene(), &c->ob);
  }
}

// Frees the victim when told anything.
struct Killer {
  t_object ob;
};
// A global, since the notify handler is given nothing that leads to the animator it should free.
t_object *g_victim = nullptr;
t_class *killerClass() {
  static t_class *c = [] {
    t_class *k = class_new("animtest_killer", nullptr, nullptr, sizeof(Killer), 0L, 0);
    auto notify = +[](Killer *, t_symbol *, t_symbol *, void *, void *) -> t_zel_err {
      if (t_object *v = g_victim) {
        // Cleared before the free, because freeing can send notifications that enter this handler
        // again.
        g_victim = nullptr;
        object_free(v);
      }
      return KERR_NONE;
    };
    class_addmethod(k, reinterpret_cast<method>(notify), "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(Animator, AWaitingAnimatorFreedWhileTheListIsWalkedIsNotTouched) {
  // The first to join tells its target's observers, one of which frees the
  // next waiting animator.
  auto [t1, a1] = animated("first", name_.c_str());
  auto [t2, a2] = animated("second", name_.c_str());
  auto *killer = static_cast<Killer *>(object_alloc(killerClass()));
  // Makes the killer an observer of the first target, so it is notified from inside the walk, at
  // the moment the first animator joins.
  ASSERT_EQ(object_attach_byptr_register(killer, t1, gensym("nobox")), KERR_NONE);
  g_victim = a2;
  // The killer frees the second animator, so the fixture must no longer own it and its target must
  // no longer point to it.
  owned_.erase(std::find(owned_.begin(), owned_.end(), a2));
  t2->animator = nullptr;
  frames();
  EXPECT_EQ(g_victim, nullptr) << "the victim went during the walk";
  EXPECT_EQ(updatesOf("first").size(), 1u);
  EXPECT_TRUE(updatesOf("second").empty());
  // Detached before it is freed, so that the target doesn't go on notifying a dead observer.
  object_detach_byptr(killer, t1);
  freeobject(&killer->ob);
}

// An object whose "anim" names an object, as an animation node does.
struct Linked {
  t_object ob;
  t_symbol *anim;
};
t_class *linkedClass() {
  static t_class *c = [] {
    t_class *k = class_new("animtest_linked", nullptr, nullptr, sizeof(Linked), 0L, 0);
    class_addattr(k, attr_offset_new("anim", gensym("symbol"), 0, nullptr, nullptr, offsetof(Linked, anim)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(Animator, AnAnimLinkLoopEndsTheSearchWithOneError) {
  // Two objects whose "anim" links name each other.
  auto *a = static_cast<Linked *>(object_alloc(linkedClass()));
  auto *b = static_cast<Linked *>(object_alloc(linkedClass()));
  // Following "anim" from either object leads to the other and back, and never to an object with a
  // drawing context.
  a->anim = gensym("animtest_loop_b");
  b->anim = gensym("animtest_loop_a");
  ASSERT_EQ(rvx_object_register(a, gensym("animtest_loop_a")), a);
  ASSERT_EQ(rvx_object_register(b, gensym("animtest_loop_b")), b);
  auto [t, animator] = animated("looped");
  zel::test::TestConsole console;
  // Set only now, with the links complete and the console listening, so the error is caught
  // whenever the search runs.
  object_attr_setsym(animator, gensym("targetname"), gensym("animtest_loop_a"));
  // Three frames give the search the chance to run again; the error must still appear just once.
  frames(3);
  EXPECT_TRUE(updatesOf("looped").empty()) << "no drawing context was found";
  long loops = 0;
  // Counts each console line that contains "loop". The objects' own names contain it too, so
  // another message naming them would raise the count.
  for (const auto &l : console.lines()) loops += l.text.find("loop") != std::string::npos ? 1 : 0;
  EXPECT_EQ(loops, 1);
  rvx_object_unregister(a);
  rvx_object_unregister(b);
  freeobject(&a->ob);
  freeobject(&b->ob);
  (void)t;
}

}  // namespace
