// The box side of engine objects: a box class with its extension store,
// extra inlets, dump outlet and low-priority methods, driven as a patcher
// drives it (messages into its inlets, the main thread's queue serviced).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rvx/rvx.h"
#include "tests/support/scratch_kernel.h"
#include "zel/zel.h"

namespace {

// Holds copies of the label and the text, so a record stays readable after the box that produced
// it is freed.
struct Heard {
  std::string box;
  long inlet;
  std::string atoms;
};
std::vector<Heard> g_heard;

struct TestBox {
  t_object ob;
  void *obex;
  // Owned by the box and released in boxFree. Element 0 is the proxy for inlet 1 and element 1 the
  // one for inlet 2.
  void *proxies[2];
  char label[16];
};
t_class *g_box = nullptr;

// The handlers' signatures differ, and this gives them the one pointer type that class_new and the
// method calls take.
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

// The inlet number is asked for when the deferred call runs, long after the message arrived. The
// wrapper therefore has to bring back the inlet of arrival for the call to record the right
// number.
void texture(TestBox *x, t_symbol *, long count, t_atom *atoms) {
  g_heard.push_back({x->label, zel_rvx_obex_inletnumber_get(x), text(count, atoms)});
}

void *boxNew(t_symbol *, long, t_atom *) {
  auto *x = static_cast<TestBox *>(object_alloc(g_box));
  x->proxies[0] = zel_rvx_obex_proxy_new(x, 1);
  x->proxies[1] = zel_rvx_obex_proxy_new(x, 2);
  return x;
}

// Deletes the proxies itself. This box comes from plain object_alloc, in contrast to Carried
// below, whose proxies the wrapper state releases.
void boxFree(TestBox *x) {
  for (void *p : x->proxies)
    if (p) proxy_delete(p);
}

// Hears what a dump outlet sends.
struct Receiver {
  t_object ob;
  std::vector<std::string> *lines;
};
t_class *g_receiver = nullptr;

void receiverAnything(Receiver *x, t_symbol *s, long count, t_atom *atoms) {
  x->lines->push_back(std::string(s->s_name) + " " + text(count, atoms));
}

class RvxBox : public testing::Test {
 protected:
  void SetUp() override {
    static bool started = [] {
      zel::test::startKernelInScratchHome(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2);
      g_box = class_new("rvxboxtest", m(boxNew), m(boxFree), sizeof(TestBox), nullptr, atomtype_gimme, 0);
      zel_rvx_class_obex_setup(g_box, offsetof(TestBox, obex));
      // Registering through the low-priority variant makes "texture" wait for sched_dequeue
      // instead of running inside the message call.
      zel_rvx_class_addmethod_defer_low(g_box, m(texture), "texture");
      class_register(gensym("box"), g_box);
      g_receiver = class_new("rvxboxtest_receiver", nullptr, nullptr, sizeof(Receiver), nullptr, 0);
      class_addmethod(g_receiver, m(receiverAnything), "anything", atomtype_gimme, 0);
      class_register(gensym("nobox"), g_receiver);
      return true;
    }();
    (void)started;
    g_heard.clear();
    sched_dequeue();
  }
  TestBox *box(const char *label) {
    auto *x = static_cast<TestBox *>(object_new_typed(gensym("box"), gensym("rvxboxtest"), 0, nullptr));
    // The label is written after construction, so it is not available in boxNew. snprintf cuts it
    // to 15 characters plus the terminator.
    if (x) std::snprintf(x->label, sizeof x->label, "%s", label);
    return x;
  }
  // The target may be the box, which means the left inlet, or one of its proxies. The atom is a
  // local that is gone once this returns, so a deferred call has to bring its own copy of it.
  static void send(void *to, const char *selector, const char *arg) {
    t_atom a;
    atom_setsym(&a, gensym(arg));
    object_method_typed(to, gensym(selector), 1, &a, nullptr);
  }
};

// The messages go in from inlet 2 down to 0 and must run in that order. An inlet number read from
// the last arrival would give 0 for all three.
TEST_F(RvxBox, ADeferredCallHearsTheInletItArrivedAt) {
  TestBox *x = box("x");
  ASSERT_NE(x, nullptr);
  send(x->proxies[1], "texture", "two");
  send(x->proxies[0], "texture", "one");
  send(x, "texture", "zero");
  EXPECT_TRUE(g_heard.empty()) << "nothing runs before the queue";
  sched_dequeue();
  ASSERT_EQ(g_heard.size(), 3u);
  EXPECT_EQ(g_heard[0].inlet, 2);
  EXPECT_EQ(g_heard[0].atoms, "two");
  EXPECT_EQ(g_heard[1].inlet, 1);
  EXPECT_EQ(g_heard[1].atoms, "one");
  EXPECT_EQ(g_heard[2].inlet, 0);
  EXPECT_EQ(g_heard[2].atoms, "zero");
  object_free(x);
}

TEST_F(RvxBox, ABoxFreedBeforeItsDeferredCallRunsNeverHearsIt) {
  TestBox *gone = box("gone");
  TestBox *kept = box("kept");
  send(gone->proxies[0], "texture", "a");
  send(kept->proxies[1], "texture", "b");
  // Freed while its call is still queued. The queue has to drop that call, or texture would run on
  // released memory.
  object_free(gone);
  sched_dequeue();
  ASSERT_EQ(g_heard.size(), 1u);
  EXPECT_EQ(g_heard[0].box, "kept");
  EXPECT_EQ(g_heard[0].inlet, 2);
  object_free(kept);
}

TEST_F(RvxBox, TheEngineObjectAndTheDumpOutletLiveInTheStore) {
  TestBox *x = box("x");
  EXPECT_EQ(zel_rvx_obex_rvxob_get(x), nullptr);
  t_atom a;
  atom_setlong(&a, 1);
  EXPECT_EQ(zel_rvx_obex_dumpout(x, gensym("dim"), 1, &a), KERR_GENERIC) << "no dump outlet yet";
  // An ordinary receiver object stands in as the engine, since the store just keeps the pointer
  // and hands it back.
  auto *engine = static_cast<t_object *>(object_alloc(g_receiver));
  ASSERT_NE(engine, nullptr);
  ASSERT_EQ(zel_rvx_obex_rvxob_set(&x->ob, engine), KERR_NONE);
  EXPECT_EQ(zel_rvx_obex_rvxob_get(x), engine);
  std::vector<std::string> lines;
  auto *receiver = static_cast<Receiver *>(object_alloc(g_receiver));
  receiver->lines = &lines;
  void *outlet = outlet_new(x, nullptr);
  ASSERT_NE(outlet, nullptr);
  ASSERT_EQ(zel_rvx_obex_dumpout_set(x, outlet), KERR_NONE);
  outlet_add(outlet, receiver);
  t_atom dim[2];
  atom_setlong(dim, 64);
  atom_setlong(dim + 1, 48);
  EXPECT_EQ(zel_rvx_obex_dumpout(x, gensym("dim"), 2, dim), KERR_NONE);
  EXPECT_EQ(lines, std::vector<std::string>{"dim 64 48"});
  // Freeing the box must leave the engine object alive, so the test frees it separately below. A
  // box that creates its engine object has to free it as well.
  object_free(x);
  EXPECT_EQ(object_isnogood(engine), 0) << "the store only points at the engine object";
  object_free(engine);
  object_free(receiver);
}

// A box as the plug-ins make them: allocated for its engine class, its
// inlets and engine object let go of by the wrapper state.
struct Carried {
  t_object ob;
  void *obex;
  t_object *engine;
};
t_class *g_carried = nullptr;
void *g_carriedEngine = nullptr;
void *carriedEngineNew() { return rvx_object_alloc(g_carriedEngine); }

void *carriedNew(t_symbol *, long, t_atom *) {
  auto *x = static_cast<Carried *>(zel_rvx_object_alloc(g_carried, "rvxboxtest_engine"));
  if (!x) return nullptr;
  x->engine = static_cast<t_object *>(rvx_object_new(gensym("rvxboxtest_engine")));
  zel_rvx_obex_rvxob_set(&x->ob, x->engine);
  // Proxies are made from the highest inlet number down. Their pointers are not kept, because the
  // wrapper state tracks them and zel_rvx_object_free deletes them.
  for (long n = 3; n >= 1; --n) zel_rvx_obex_proxy_new(x, n);
  return x;
}
void carriedFree(Carried *x) {
  if (x->engine) object_free(x->engine);
  zel_rvx_object_free(x);
}

TEST_F(RvxBox, TheWrapperStateFreesTheBoxsInletsAndLetsGoOfItsEngineObject) {
  static bool made = [] {
    g_carriedEngine = rvx_class_new(gensym("rvxboxtest_engine"), m(carriedEngineNew), nullptr, sizeof(t_object), 0L);
    rvx_class_register(g_carriedEngine);
    g_carried = class_new("rvxboxtest_carried", m(carriedNew), m(carriedFree), sizeof(Carried), nullptr,
                          atomtype_gimme, 0);
    zel_rvx_class_obex_setup(g_carried, offsetof(Carried, obex));
    class_register(gensym("box"), g_carried);
    return true;
  }();
  (void)made;
  EXPECT_EQ(zel_rvx_object_alloc(g_carried, "rvxboxtest_nosuch"), nullptr) << "no engine class, no box";
  EXPECT_EQ(zel_rvx_object_alloc(nullptr, "rvxboxtest_engine"), nullptr);
  auto *x = static_cast<Carried *>(object_new_typed(gensym("box"), gensym("rvxboxtest_carried"), 0, nullptr));
  ASSERT_NE(x, nullptr);
  ASSERT_NE(x->engine, nullptr);
  EXPECT_EQ(inlet_count(x), 4) << "the left inlet and three proxies";
  object_free(x->engine);
  // Cleared by hand so that carriedFree, which runs in the last object_free, does not free the
  // engine object a second time.
  x->engine = nullptr;
  zel_rvx_object_free(x);
  EXPECT_EQ(inlet_count(x), 1) << "the proxies are gone";
  EXPECT_EQ(zel_rvx_obex_rvxob_get(x), nullptr);
  // Repeating the call has to be harmless, because carriedFree makes it once more when the box
  // itself is freed.
  zel_rvx_object_free(x);
  EXPECT_EQ(inlet_count(x), 1) << "a second call finds nothing left to free";
  object_free(x);
}

}  // namespace
