// A box class wrapped around an engine class: messages, typed answers and
// attributes of the engine object reached through the box, as a patcher
// reaches them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rvx/rvx.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace {

// Callers are responsible for matching a handler's parameters to the method type they register it
// with, as the cast hides a mismatch from the compiler.
template <typename F>
method m(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

std::string text(long count, t_atom *atoms) {
  std::string out;
  for (long i = 0; i < count; ++i) {
    if (i) out += " ";
    out += atom_gettype(atoms + i) == atomtype_sym ? atom_getsym(atoms + i)->s_name
                                                   : std::to_string(atom_getlong(atoms + i));
  }
  return out;
}

// The engine class: a framework class with a public message, a typed
// answer, and attributes of each kind.
struct Engine {
  t_object ob;
  t_symbol *shape;
  t_atom_long count;
  t_atom_long secret;
  t_atom_long locked;
  t_atom_long sealed;
  // Borrowed from a test. While it is null, engineBump records nothing.
  std::vector<std::string> *heard;
};
void *g_engine = nullptr;

// These starting values show up in expected results: the count of 3 ends the typed answer and is
// what the read-only attribute returns.
void *engineNew() {
  auto *x = static_cast<Engine *>(rvx_object_alloc(g_engine));
  x->shape = gensym("sphere");
  x->count = 3;
  return x;
}
void engineBump(Engine *x, t_symbol *s, long count, t_atom *atoms) {
  if (x->heard) x->heard->push_back(std::string(s->s_name) + " " + text(count, atoms));
}
// Answers through result and not through an outlet: one atom holding an atom array with the shape
// and the count. Turning that into a message is left to the wrapper on the box.
t_zel_err engineAnswer(Engine *x, t_symbol *, long, t_atom *, t_atom *result) {
  t_atom two[2];
  atom_setsym(two, x->shape);
  atom_setlong(two + 1, x->count);
  atom_setobj(result, atomarray_new(2, two));
  return KERR_NONE;
}

// The box class carrying one engine object.
struct Box {
  t_object ob;
  void *obex;
  t_object *engine;
};
t_class *g_box = nullptr;

// The engine object has to be in the store before the attribute arguments are applied, because
// they are set on it. The order also lets a refused argument leave the box standing.
void *boxNew(t_symbol *, long count, t_atom *atoms) {
  auto *x = static_cast<Box *>(object_alloc(g_box));
  x->engine = static_cast<t_object *>(rvx_object_new(gensym("rvxwraptest_engine")));
  zel_rvx_obex_rvxob_set(&x->ob, x->engine);
  zel_rvx_attr_args(x, count, atoms);
  return x;
}
// The null test matters to tests that free the engine object themselves and clear the field.
void boxFree(Box *x) {
  if (x->engine) object_free(x->engine);
}

struct Receiver {
  t_object ob;
  std::vector<std::string> *lines;
};
t_class *g_receiver = nullptr;
void receiverAnything(Receiver *x, t_symbol *s, long count, t_atom *atoms) {
  x->lines->push_back(std::string(s->s_name) + " " + text(count, atoms));
}

// A client of the box, as the inspector is: what it hears.
struct Listener {
  t_object ob;
  std::vector<std::string> *heard;
};
t_class *g_listener = nullptr;
// Keeps only attribute changes that come with an attribute. The line joins the sender's class name
// to the attribute's name, which shows whether the box or the engine object spoke.
void listenerNotify(Listener *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (msg != gensym("attr_modified") || !data) return;
  x->heard->push_back(std::string(object_classname(sender)->s_name) + " " +
                      reinterpret_cast<t_attribute *>(data)->name->s_name);
}

// A fresh box with its engine object and a connected dump outlet is made for each test, on top of
// classes that are registered once.
class RvxBoxWrap : public testing::Test {
 protected:
  void SetUp() override {
    static bool started = [] {
      zel::test::startKernelInScratchHome(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2);
      // The engine class is completed and registered before the box class is wrapped around it,
      // since wrapping builds the box's messages and attributes from what the engine class has.
      g_engine = rvx_class_new(gensym("rvxwraptest_engine"), m(engineNew), nullptr, sizeof(Engine), 0L);
      // The same handler is registered twice with different marks: "bump" should appear on the
      // box, while "code_only" should not.
      rvx_class_addmethod(g_engine, m(engineBump), "bump", RVX_METHOD_PUBLIC, 0L);
      rvx_class_addmethod(g_engine, m(engineBump), "code_only", RVX_METHOD_CANT, 0L);
      rvx_class_addtypedwrapper(g_engine, m(engineAnswer), "answer", RVX_METHOD_GIMMEBACK, 0L);
      auto *ec = static_cast<t_class *>(g_engine);
      class_addattr(
          ec, attr_offset_new("shape", gensym("symbol"), RVX_ATTR_FLAGS, nullptr, nullptr, offsetof(Engine, shape)));
      class_attr_addattr_parse(ec, "shape", "label", gensym("symbol"), 0, "Shape");
      class_attr_addattr_parse(ec, "shape", "style", gensym("symbol"), 0, "enum");
      class_attr_addattr_parse(ec, "shape", "enumvals", gensym("atom"), 0, "sphere torus");
      class_attr_addattr_parse(ec, "shape", "basic", gensym("long"), 0, "1");
      class_addattr(
          ec, attr_offset_new("count", gensym("long"), RVX_ATTR_READONLY, nullptr, nullptr, offsetof(Engine, count)));
      class_addattr(
          ec, attr_offset_new("secret", gensym("long"), RVX_ATTR_HIDDEN, nullptr, nullptr, offsetof(Engine, secret)));
      // The two opaque variants close setting to different degrees. "locked" is closed to users
      // and "sealed" is closed outright, and an attribute argument must be refused by both.
      class_addattr(ec, attr_offset_new("locked", gensym("long"), RVX_ATTR_FLAGS | RVX_ATTR_SET_OPAQUE_USER, nullptr,
                                        nullptr, offsetof(Engine, locked)));
      class_addattr(ec, attr_offset_new("sealed", gensym("long"), RVX_ATTR_FLAGS | RVX_ATTR_SET_OPAQUE, nullptr,
                                        nullptr, offsetof(Engine, sealed)));
      rvx_class_register(g_engine);

      g_box = class_new("rvxwraptest", m(boxNew), m(boxFree), sizeof(Box), nullptr, atomtype_gimme, 0);
      zel_rvx_class_obex_setup(g_box, offsetof(Box, obex));
      EXPECT_EQ(zel_rvx_class_wrap_standard(g_box, g_engine, 0), KERR_NONE);
      class_register(gensym("box"), g_box);
      g_receiver = class_new("rvxwraptest_receiver", nullptr, nullptr, sizeof(Receiver), nullptr, 0);
      class_addmethod(g_receiver, m(receiverAnything), "anything", atomtype_gimme, 0);
      class_register(gensym("nobox"), g_receiver);
      g_listener = class_new("rvxwraptest_listener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
      class_addmethod(g_listener, m(listenerNotify), "notify", atomtype_cant, 0);
      class_register(gensym("nobox"), g_listener);
      return true;
    }();
    (void)started;
    x_ = static_cast<Box *>(object_new_typed(gensym("box"), gensym("rvxwraptest"), 0, nullptr));
    ASSERT_NE(x_, nullptr);
    ASSERT_NE(x_->engine, nullptr);
    receiver_ = static_cast<Receiver *>(object_alloc(g_receiver));
    receiver_->lines = &dumped_;
    // The outlet is added after construction, so nothing the box sends while it is being made
    // reaches dumped_.
    void *outlet = outlet_new(x_, nullptr);
    zel_rvx_obex_dumpout_set(x_, outlet);
    outlet_add(outlet, receiver_);
  }
  // The box goes first, as its outlet is still connected to the receiver.
  void TearDown() override {
    object_free(x_);
    object_free(receiver_);
  }
  // Reads the field anew on each call, so it follows a replaced engine object. It yields null once
  // a test has cleared the field.
  Engine *engine() { return reinterpret_cast<Engine *>(x_->engine); }
  // Parses the argument text into atoms and sends them to the box as one message. atom_setparse
  // allocates the array, so it is freed here. The pointer starts as null and is tested because
  // empty text may leave nothing allocated.
  void send(const char *selector, const char *args) {
    long n = 0;
    t_atom *a = nullptr;
    atom_setparse(&n, &a, args);
    object_method_typed(x_, gensym(selector), n, a, nullptr);
    if (a) sysmem_freeptr(a);
  }
  Box *x_ = nullptr;
  Receiver *receiver_ = nullptr;
  std::vector<std::string> dumped_;
};

TEST_F(RvxBoxWrap, APublicMessageReachesTheEngineObjectWithItsAtoms) {
  std::vector<std::string> heard;
  engine()->heard = &heard;
  send("bump", "1 two 3");
  EXPECT_EQ(heard, std::vector<std::string>{"bump 1 two 3"});
  // Searches the box's own method table, because sending the message would not show whether the
  // wrapper had added it.
  bool wrapped = false;
  for (t_atom_long i = 0; i < g_box->method_count; ++i)
    wrapped = wrapped || g_box->methods[i].selector == gensym("code_only");
  EXPECT_FALSE(wrapped) << "code-only messages stay the engine's";
}

TEST_F(RvxBoxWrap, ATypedAnswerLeavesTheDumpOutletUnderItsSelector) {
  engine()->shape = gensym("torus");
  send("answer", "");
  EXPECT_EQ(dumped_, std::vector<std::string>{"answer torus 3"});
  // Calling the function directly takes the same path as the message and adds a second line. For
  // "bump", which has no typed answer, it must report an error and leave the outlet silent.
  EXPECT_EQ(zel_rvx_obex_gimmeback_dumpout(x_, gensym("answer"), 0, nullptr), KERR_NONE);
  EXPECT_EQ(dumped_.size(), 2u);
  EXPECT_EQ(zel_rvx_obex_gimmeback_dumpout(x_, gensym("bump"), 0, nullptr), KERR_GENERIC) << "no typed answer";
  EXPECT_EQ(dumped_.size(), 2u);
}

TEST_F(RvxBoxWrap, AttributesForwardWithTheirFlagsAndPresentation) {
  EXPECT_EQ(object_attr_setsym(x_, gensym("shape"), gensym("torus")), KERR_NONE);
  EXPECT_EQ(engine()->shape, gensym("torus"));
  EXPECT_EQ(object_attr_getsym(x_, gensym("shape")), gensym("torus"));
  // The reply leaves under "shape", without the prefix of the getter that asked for it.
  send("getshape", "");
  EXPECT_EQ(dumped_, std::vector<std::string>{"shape torus"});
  // Reads an attribute of an attribute, such as the label of "shape", from the box class. The
  // value array is allocated by the callee and freed here after it has been turned into text.
  auto attrText = [](const char *attr, const char *name) {
    long n = 0;
    t_atom *a = nullptr;
    class_attr_attr_getvalueof(g_box, gensym(attr), gensym(name), &n, &a);
    std::string out = text(n, a);
    if (a) sysmem_freeptr(a);
    return out;
  };
  EXPECT_EQ(attrText("shape", "label"), "Shape");
  EXPECT_EQ(attrText("shape", "style"), "enum");
  EXPECT_EQ(attrText("shape", "enumvals"), "sphere torus");
  EXPECT_EQ(attrText("shape", "basic"), "1");
  EXPECT_EQ(attrText("secret", "invisible"), "1");
  // Read-only for patchers: a patcher's set goes nowhere, reading works.
  auto *count = reinterpret_cast<t_attribute *>(class_attr_get(g_box, gensym("count")));
  ASSERT_NE(count, nullptr);
  EXPECT_TRUE(count->flags & attrflag_user_set_closed);
  EXPECT_EQ(object_attr_getlong(x_, gensym("count")), 3);
}

TEST_F(RvxBoxWrap, AttributeArgumentsSetOnlyWhatAPatcherMaySet) {
  zel::test::TestConsole console;
  long n = 0;
  t_atom *a = nullptr;
  atom_setparse(&n, &a, "ctx @shape torus @locked 5 @sealed 6 @nosuch 1");
  // The offset is the number of plain arguments before the first one starting with "@". Here that
  // is just "ctx", so it is 1.
  EXPECT_EQ(zel_rvx_attr_args_offset(n, a), 1);
  auto *y = static_cast<Box *>(object_new_typed(gensym("box"), gensym("rvxwraptest"), n, a));
  sysmem_freeptr(a);
  ASSERT_NE(y, nullptr) << "the box is made all the same";
  auto *e = reinterpret_cast<Engine *>(y->engine);
  EXPECT_EQ(e->shape, gensym("torus"));
  // The field still holds its initial 0 and not the 5 from the arguments, so the refusal happens
  // before the write.
  EXPECT_EQ(e->locked, 0) << "refused, never written";
  EXPECT_EQ(e->sealed, 0) << "refused, never written";
  long errors = 0;
  // Counts a line once for each quoted name found in it. Three refused or unknown names with one
  // report apiece give 3; a silent refusal or a repeated report would change the sum.
  for (const auto &line : console.lines())
    for (const char *name : {"locked", "sealed", "nosuch"})
      if (line.text.find(std::string("\"") + name + "\"") != std::string::npos) ++errors;
  EXPECT_EQ(errors, 3);
  object_free(y);
}

TEST_F(RvxBoxWrap, TheBoxsClientsHearOfChangesTheEngineMakes) {
  std::vector<std::string> heard;
  auto *client = static_cast<Listener *>(object_alloc(g_listener));
  client->heard = &heard;
  // The client subscribes to the box and not to the engine object, so what it hears has to have
  // been passed on by the box.
  ASSERT_EQ(object_attach_byptr_register(client, x_, gensym("nobox")), KERR_NONE);
  // The engine changes its own attribute: the box's client hears it from the
  // box, under the box's attribute.
  ASSERT_EQ(object_attr_setsym(x_->engine, gensym("shape"), gensym("torus")), KERR_NONE);
  EXPECT_EQ(heard, std::vector<std::string>{"rvxwraptest shape"});
  EXPECT_EQ(object_attr_getsym(x_, gensym("shape")), gensym("torus"));
  // A set made through the box is told once, not once more on its way back.
  heard.clear();
  // The set goes from box to engine object, whose own notification then comes back to the box.
  // Without something to stop it, the client would hear the same change twice.
  ASSERT_EQ(object_attr_setsym(x_, gensym("shape"), gensym("sphere")), KERR_NONE);
  EXPECT_EQ(heard, std::vector<std::string>{"rvxwraptest shape"});
  // The engine object taking a name of its own keeps the box listening.
  heard.clear();
  // Registering gives the engine object a new name after the box began to listen. The box's
  // subscription has to survive that.
  ASSERT_EQ(rvx_object_register(x_->engine, gensym("rvxwraptest_renamed")), x_->engine);
  ASSERT_EQ(object_attr_setsym(x_->engine, gensym("shape"), gensym("torus")), KERR_NONE);
  EXPECT_EQ(heard, std::vector<std::string>{"rvxwraptest shape"});
  // Detached before it is freed because the box lives on until TearDown and could otherwise notify
  // a client that is gone.
  object_detach_byptr(client, x_);
  object_free(client);
}

TEST_F(RvxBoxWrap, ABoxWhoseEngineObjectIsFreedElsewhereHasNone) {
  object_free(x_->engine);
  // Keeps boxFree from freeing the object again. The store is not told here: it has to notice the
  // free by itself, which the next check shows.
  x_->engine = nullptr;
  EXPECT_EQ(zel_rvx_obex_rvxob_get(x_), nullptr);
  send("bump", "1");
  send("getshape", "");
  EXPECT_TRUE(dumped_.empty());
  EXPECT_NE(object_attr_setsym(x_, gensym("shape"), gensym("torus")), KERR_NONE);
}

// The registry frees an engine object registered under a name another of
// its class holds: the box carrying it is left without one.
TEST_F(RvxBoxWrap, ABoxWhoseEngineObjectTheRegistryFreesHasNone) {
  ASSERT_EQ(rvx_object_register(x_->engine, gensym("rvxwraptest_taken")), x_->engine);
  auto *y = static_cast<Box *>(object_new_typed(gensym("box"), gensym("rvxwraptest"), 0, nullptr));
  ASSERT_NE(y, nullptr);
  ASSERT_EQ(zel_rvx_obex_rvxob_get(y), y->engine);
  // When the name is taken, registering frees the object passed in and returns the one already
  // holding the name. A caller must go on with the returned pointer. Here y's engine object is
  // gone, so its field is cleared next.
  EXPECT_EQ(rvx_object_register(y->engine, gensym("rvxwraptest_taken")), x_->engine);
  y->engine = nullptr;
  EXPECT_EQ(zel_rvx_obex_rvxob_get(y), nullptr);
  send("bump", "1");
  object_method_typed(y, gensym("bump"), 0, nullptr, nullptr);
  EXPECT_NE(object_attr_setsym(y, gensym("shape"), gensym("torus")), KERR_NONE);
  object_free(y);
  EXPECT_EQ(zel_rvx_obex_rvxob_get(x_), x_->engine) << "the holder's box keeps its own";
}

TEST_F(RvxBoxWrap, ABoxGivenAnotherEngineObjectFollowsThatOne) {
  std::vector<std::string> heard;
  auto *client = static_cast<Listener *>(object_alloc(g_listener));
  client->heard = &heard;
  ASSERT_EQ(object_attach_byptr_register(client, x_, gensym("nobox")), KERR_NONE);
  // Replacing the engine object in the store does not free the old one, so it is kept here and
  // released by the test.
  t_object *first = x_->engine;
  x_->engine = static_cast<t_object *>(rvx_object_new(gensym("rvxwraptest_engine")));
  ASSERT_EQ(zel_rvx_obex_rvxob_set(&x_->ob, x_->engine), KERR_NONE);
  object_attr_setsym(first, gensym("shape"), gensym("torus"));
  EXPECT_TRUE(heard.empty()) << "the former engine object is no longer the box's";
  object_attr_setsym(x_->engine, gensym("shape"), gensym("torus"));
  EXPECT_EQ(heard, std::vector<std::string>{"rvxwraptest shape"});
  object_free(first);
  // Freeing the former object must not empty the store, which already points at its successor.
  EXPECT_EQ(zel_rvx_obex_rvxob_get(x_), x_->engine);
  object_detach_byptr(client, x_);
  object_free(client);
}

// A 3D engine object as the box side sees one: it takes its box and outlet,
// and hears the box's cords.
struct Solid {
  t_object ob;
  t_object *box;
  void *outlet;
  // Borrowed from the test; cords are ignored while it is null.
  std::vector<std::string> *cords;
};
void *g_solid = nullptr;
void *solidNew() { return rvx_object_alloc(g_solid); }
void *solidAttach(Solid *x, t_object *box, void *outlet) {
  x->box = box;
  x->outlet = outlet;
  return nullptr;
}
// The cord itself is the skipped second parameter. The rest is written as type, source, outlet,
// target and inlet, with the source shown as "box" when it is the one received in solidAttach.
// Attaching therefore has to come before the first cord.
void *solidUpdate(Solid *x, t_object *, long type, t_object *src, long srcout, t_object *dst, long dstin) {
  if (x->cords)
    x->cords->push_back(std::to_string(type) + " " + (src == x->box ? "box" : "other") + " " + std::to_string(srcout) +
                     " " + (dst ? "dst" : "none") + " " + std::to_string(dstin));
  return nullptr;
}

struct SolidBox {
  t_object ob;
  void *obex;
  t_object *engine;
  void *dumpout;
  void *left;
};
t_class *g_solidBox = nullptr;
void *solidBoxNew(t_symbol *, long, t_atom *) {
  auto *x = static_cast<SolidBox *>(zel_rvx_object_alloc(g_solidBox, "rvxwraptest_solid"));
  if (!x) return nullptr;
  x->engine = static_cast<t_object *>(rvx_object_new(gensym("rvxwraptest_solid")));
  zel_rvx_obex_rvxob_set(&x->ob, x->engine);
  // Made before the left outlet because outlets are added from right to left. Reversing the two
  // would make the dump outlet number 0, the one handed to the engine object on attaching.
  x->dumpout = outlet_new(x, nullptr);
  zel_rvx_obex_dumpout_set(x, x->dumpout);
  x->left = outlet_new(x, nullptr);
  return x;
}
void solidBoxFree(SolidBox *x) {
  if (x->engine) object_free(x->engine);
  zel_rvx_object_free(x);
}

TEST_F(RvxBoxWrap, A3DBoxGivesItsEngineObjectItsBoxOutletAndCords) {
  static bool made = [] {
    g_solid = rvx_class_new(gensym("rvxwraptest_solid"), m(solidNew), nullptr, sizeof(Solid), 0L);
    rvx_class_addmethod(g_solid, m(solidAttach), "ob3d_attach", RVX_METHOD_CANT, 0L);
    rvx_class_addmethod(g_solid, m(solidUpdate), "patchlineupdate", RVX_METHOD_CANT, 0L);
    rvx_class_register(g_solid);
    g_solidBox = class_new("rvxwraptest_solidbox", m(solidBoxNew), m(solidBoxFree), sizeof(SolidBox), nullptr,
                           atomtype_gimme, 0);
    zel_rvx_class_obex_setup(g_solidBox, offsetof(SolidBox, obex));
    zel_rvx_class_wrap_standard(g_solidBox, g_solid, 0);
    // Adds the 3D part, including "patchlineupdate", on top of the standard wrap. The fixture's
    // ordinary box class lacks this step, which is why attaching x_ fails below.
    EXPECT_EQ(zel_rvx_class_ob3d_wrap(g_solidBox), KERR_NONE);
    class_register(gensym("box"), g_solidBox);
    return true;
  }();
  (void)made;
  auto *y = static_cast<SolidBox *>(object_new_typed(gensym("box"), gensym("rvxwraptest_solidbox"), 0, nullptr));
  ASSERT_NE(y, nullptr);
  auto *solid = reinterpret_cast<Solid *>(y->engine);
  std::vector<std::string> cords;
  solid->cords = &cords;
  ASSERT_EQ(zel_rvx_ob3d_attach(y, nullptr), KERR_NONE);
  EXPECT_EQ(solid->box, &y->ob);
  EXPECT_EQ(solid->outlet, outlet_nth(y, 0)) << "the box's left outlet";
  EXPECT_EQ(solid->outlet, y->left);
  EXPECT_EQ(zel_rvx_ob3d_attach(x_, nullptr), KERR_GENERIC) << "not a 3D object";

  // First a connection from y's outlet 0 to inlet 2 of x_, then a disconnection of a cord from
  // outlet 1 of x_ to y's inlet 0. Unlike a cord count, this message passes on both directions, so
  // two lines are expected. The small integers travel as pointers because the call is untyped.
  object_method(y, gensym("patchlineupdate"), nullptr, (void *)1, y, (void *)0, x_, (void *)2);
  object_method(y, gensym("patchlineupdate"), nullptr, (void *)0, x_, (void *)1, y, (void *)0);
  EXPECT_EQ(cords, (std::vector<std::string>{"1 box 0 dst 2", "0 other 1 dst 0"}));
  object_free(y);
}

// The kernel's drawing and documentation code take the framework's functions
// from the object bound to "ruvex" and call them directly.
TEST_F(RvxBoxWrap, TheRuvexObjectHandsOutTheBoxFunctions) {
  // The fixture's SetUp does not call this, and the object bound to "ruvex" is needed by the next
  // line.
  rvx_init();
  auto *ruvex = gensym("ruvex")->s_thing;
  ASSERT_NE(ruvex, nullptr);
  auto rvxobGet = reinterpret_cast<void *(*)(void *)>(zgetfn(ruvex, gensym("exp_zel_rvx_obex_rvxob_get")));
  ASSERT_NE(rvxobGet, nullptr);
  EXPECT_EQ(rvxobGet(x_), x_->engine);
  auto getMethod = reinterpret_cast<method (*)(void *, t_symbol *)>(zgetfn(ruvex, gensym("exp_rvx_object_getmethod")));
  ASSERT_NE(getMethod, nullptr);
  EXPECT_EQ(getMethod(x_->engine, gensym("bump")), rvx_object_getmethod(x_->engine, gensym("bump")));
  // The equality above would also hold if both lookups had failed and returned the
  // rvx_method_false placeholder, so that case is ruled out separately.
  EXPECT_NE(getMethod(x_->engine, gensym("bump")), reinterpret_cast<method>(rvx_method_false));
  auto find = reinterpret_cast<void *(*)(t_symbol *)>(zgetfn(ruvex, gensym("exp_rvx_object_findregistered")));
  ASSERT_NE(find, nullptr);
  ASSERT_EQ(rvx_object_register(x_->engine, gensym("rvxwraptest_named")), x_->engine);
  // A registered name must lead back to the very same object, and a name nobody registered must
  // give null and not a placeholder.
  EXPECT_EQ(find(gensym("rvxwraptest_named")), x_->engine);
  EXPECT_EQ(find(gensym("rvxwraptest_nosuch")), nullptr);
}

}  // namespace
