// The "rvx.gl.buffer" plug-in, loaded from its bundle as the program loads
// it, over stand-in engine classes: its name sent on "bang", the
// transform-feedback and mesh boxes at its left outlet, the engine's
// notifications passed on, a failed engine object, and its assistance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rvx/rvx.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace {

template <typename F>
method m(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// Each atom gets a leading space, so the result can follow a selector directly and is empty for no
// atoms.
std::string text(long count, t_atom *atoms) {
  std::string out;
  for (long i = 0; i < count; ++i) {
    out += " ";
    out += atom_gettype(atoms + i) == atomtype_sym ? atom_getsym(atoms + i)->s_name
                                                   : std::to_string(atom_getlong(atoms + i));
  }
  return out;
}

// The engine's buffer, as the box sees it: a name, and a failure on demand.
struct Buffer {
  t_object ob;
  // Read back through the "name" attribute, which is bound to this field by its offset.
  t_symbol *name;
};
void *g_buffer = nullptr;
// Stays in force until the test clears it, so each creation in between fails.
bool g_failNext = false;
long g_made = 0;
void *bufferNew(t_symbol *) {
  if (g_failNext) return nullptr;
  auto *x = static_cast<Buffer *>(rvx_object_alloc(g_buffer));
  // The counter gives each buffer a name of its own, such as rvxbuftest_1 and rvxbuftest_2, so two
  // boxes can't share one.
  x->name = gensym(("rvxbuftest_" + std::to_string(++g_made)).c_str());
  return rvx_object_register(x, x->name);
}

// A transform-feedback engine object: what it is told.
struct Tf {
  t_object ob;
  // Belongs to the test, which must set it before making a cord, because both methods below write
  // through it.
  std::vector<std::string> *heard;
};
void *g_tf = nullptr;
void *tfNew() { return rvx_object_alloc(g_tf); }
// Records the class of the box it is given as well as the inlet, which shows that the box passed
// itself and not its engine object.
void *tfAdd(Tf *x, t_object *box, long inlet) {
  x->heard->push_back("addbuffer " + std::string(object_classname(box)->s_name) + " " + std::to_string(inlet));
  return nullptr;
}
void *tfRemove(Tf *x, t_object *box, long inlet) {
  x->heard->push_back("removebuffer " + std::string(object_classname(box)->s_name) + " " + std::to_string(inlet));
  return nullptr;
}

// Stand-in boxes of the two destination classes.
struct DestBox {
  t_object ob;
  // Filled in through the offset given to zel_rvx_class_obex_setup, so the field must stay in the
  // struct even though no code here names it otherwise.
  void *obex;
  t_object *engine;
};
t_class *g_tfBox = nullptr;
t_class *g_meshBox = nullptr;
void *tfBoxNew() {
  auto *x = static_cast<DestBox *>(object_alloc(g_tfBox));
  x->engine = static_cast<t_object *>(rvx_object_new(gensym("rvxbuftest_tf")));
  // Attaches the engine object to the box, so that it can be found from the box alone.
  zel_rvx_obex_rvxob_set(&x->ob, x->engine);
  return x;
}
void tfBoxFree(DestBox *x) {
  // The box's own rvx data goes first, while the engine object it refers to still exists; the
  // engine object is then freed here.
  zel_rvx_object_free(x);
  if (x->engine) object_free(x->engine);
}
void *meshBoxNew() {
  auto *x = static_cast<DestBox *>(object_alloc(g_meshBox));
  // A mesh box has no engine object: it hears of a buffer through messages at its inlet.
  x->engine = nullptr;
  return x;
}

struct Receiver {
  t_object ob;
  // Points at one of the fixture's lists, chosen by listen().
  std::vector<std::string> *lines;
};
t_class *g_receiver = nullptr;
void receiverAnything(Receiver *x, t_symbol *s, long count, t_atom *atoms) {
  x->lines->push_back(s->s_name + text(count, atoms));
}

class RvxGlBuffer : public testing::Test {
 protected:
  void SetUp() override {
    // A static initialiser runs once per process, which suits classes that can't be registered
    // again for each test.
    static bool started = [] {
      zel::test::startKernelInScratchHome(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2);
      rvx_init();
      g_buffer = rvx_class_new(gensym("rvx_gl_buffer_wrapper"), m(bufferNew), nullptr, sizeof(Buffer),
                               (long)RVX_METHOD_CANT, 0L);
      class_addattr(static_cast<t_class *>(g_buffer),
                    attr_offset_new("name", gensym("symbol"), RVX_ATTR_READONLY, nullptr, nullptr, offsetof(Buffer, name)));
      rvx_class_register(g_buffer);
      g_tf = rvx_class_new(gensym("rvxbuftest_tf"), m(tfNew), nullptr, sizeof(Tf), 0L);
      rvx_class_addmethod(g_tf, m(tfAdd), "addbuffer", RVX_METHOD_CANT, 0L);
      rvx_class_addmethod(g_tf, m(tfRemove), "removebuffer", RVX_METHOD_CANT, 0L);
      rvx_class_register(g_tf);
      g_tfBox = class_new("rvx.gl.tf", m(tfBoxNew), m(tfBoxFree), sizeof(DestBox), nullptr, 0);
      zel_rvx_class_obex_setup(g_tfBox, offsetof(DestBox, obex));
      class_register(gensym("box"), g_tfBox);
      g_meshBox = class_new("rvx.gl.mesh", m(meshBoxNew), nullptr, sizeof(DestBox), nullptr, 0);
      class_register(gensym("box"), g_meshBox);
      g_receiver = class_new("rvxbuftest_receiver", nullptr, nullptr, sizeof(Receiver), nullptr, 0);
      class_addmethod(g_receiver, m(receiverAnything), "anything", atomtype_gimme, 0);
      class_register(gensym("nobox"), g_receiver);
      char name[MAX_FILENAME_CHARS] = "";
      short path = 0;
      // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda returns
      // bool.
      EXPECT_EQ(path_frompathname(ZEL_RVX_BOXES_DIR "/rvx.gl.buffer.zlo", &path, name), 0);
      EXPECT_EQ(external_bundleload(name, "rvx.gl.buffer", path), 0);
      return true;
    }();
    (void)started;
    x_ = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("rvx.gl.buffer"), 0, nullptr));
    ASSERT_NE(x_, nullptr);
    left_ = listen(0);
    dump_ = listen(1);
  }
  void TearDown() override {
    // The box goes before the receivers and destination boxes, so that it never points at freed
    // ones.
    if (x_) object_free(x_);
    for (t_object *o : owned_) object_free(o);
  }
  // Outlet 0 feeds left and any other outlet feeds dumped. The receiver is freed in TearDown,
  // while the lists still exist.
  Receiver *listen(long outlet) {
    auto *r = static_cast<Receiver *>(object_alloc(g_receiver));
    r->lines = outlet == 0 ? &left : &dumped;
    outlet_add(outlet_nth(x_, outlet), r);
    owned_.push_back(&r->ob);
    return r;
  }
  t_object *engine() { return static_cast<t_object *>(zel_rvx_obex_rvxob_get(x_)); }
  std::string name() { return object_attr_getsym(engine(), gensym("name"))->s_name; }
  // Tells the box of a cord without making one: type 1 is a connection and 0 a disconnection.
  // Nothing sent from the outlet reaches dst, so the tests look at the receiver from listen()
  // instead.
  void cord(long type, t_object *src, long srcout, t_object *dst, long dstin) {
    object_method(x_, gensym("patchlineupdate"), nullptr, (void *)(t_ptr_int)type, src, (void *)(t_ptr_int)srcout,
                  dst, (void *)(t_ptr_int)dstin);
  }
  t_object *x_ = nullptr;
  Receiver *left_ = nullptr, *dump_ = nullptr;
  std::vector<std::string> left, dumped;
  std::vector<t_object *> owned_;
};

TEST_F(RvxGlBuffer, BangSendsTheBuffersName) {
  object_method(x_, gensym("bang"));
  // The bang's output is queued, so the queue has to run before the check. The engine's "output"
  // below needs no such step.
  sched_dequeue();
  EXPECT_EQ(left, std::vector<std::string>{"rvx_gl_buffer " + name()});
  // The engine's "output" says the same.
  left.clear();
  object_notify(engine(), gensym("output"), nullptr);
  EXPECT_EQ(left, std::vector<std::string>{"rvx_gl_buffer " + name()});
}

TEST_F(RvxGlBuffer, ATransformFeedbackBoxAtTheLeftOutletIsToldOfTheBuffer) {
  auto *tf = static_cast<DestBox *>(object_new(gensym("box"), gensym("rvx.gl.tf")));
  ASSERT_NE(tf, nullptr);
  owned_.push_back(&tf->ob);
  std::vector<std::string> heard;
  // Set before the first cord, since the engine object writes to it at once.
  reinterpret_cast<Tf *>(tf->engine)->heard = &heard;
  // Inlet 2 must come back in the record, which shows that the destination's inlet is passed on
  // and not the source outlet 0.
  cord(1, x_, 0, &tf->ob, 2);
  cord(0, x_, 0, &tf->ob, 2);
  cord(3, x_, 0, &tf->ob, 2);      // another kind of update
  cord(1, x_, 1, &tf->ob, 0);      // from the dump outlet
  cord(1, &tf->ob, 0, x_, 0);      // into the box
  EXPECT_EQ(heard, (std::vector<std::string>{"addbuffer rvx.gl.buffer 2", "removebuffer rvx.gl.buffer 2"}));
  // A transform-feedback box is told through its engine object, so no name leaves the outlet.
  EXPECT_TRUE(left.empty());
}

TEST_F(RvxGlBuffer, AMeshAtTheLeftOutletLearnsTheNameAtOnce) {
  auto *mesh = static_cast<t_object *>(object_new(gensym("box"), gensym("rvx.gl.mesh")));
  ASSERT_NE(mesh, nullptr);
  owned_.push_back(mesh);
  cord(1, x_, 0, mesh, 0);
  EXPECT_EQ(left, std::vector<std::string>{"rvx_gl_buffer " + name()});
  cord(0, x_, 0, mesh, 0);
  EXPECT_EQ(left.size(), 1u) << "disconnecting sends nothing";
  // Its lines pointer is left unset because no message is meant to reach it.
  auto *other = static_cast<Receiver *>(object_alloc(g_receiver));
  owned_.push_back(&other->ob);
  cord(1, x_, 0, &other->ob, 0);
  EXPECT_EQ(left.size(), 1u) << "any other destination hears nothing";
}

TEST_F(RvxGlBuffer, ATypedMessageOfTheEngineLeavesTheDumpOutletWithAtMostSevenArguments) {
  t_atom ten[10];
  // The first atom becomes the selector and the other nine its arguments, of which 8 and 9 are
  // dropped.
  atom_setsym(ten, gensym("bufferinfo"));
  for (int i = 1; i < 10; ++i) atom_setlong(ten + i, i);
  t_atomarray *aa = atomarray_new(10, ten);
  object_notify(engine(), gensym("typedmess"), aa);
  ASSERT_EQ(dumped.size(), 1u);
  EXPECT_EQ(dumped[0], "bufferinfo 1 2 3 4 5 6 7");
  // The box has used the array within the call, and the test still owns it.
  object_free(aa);
  t_atomarray *none = atomarray_new(0, nullptr);
  // An empty array and a null one are separate cases; neither holds an atom to serve as selector.
  object_notify(engine(), gensym("typedmess"), none);
  object_notify(engine(), gensym("typedmess"), nullptr);
  EXPECT_EQ(dumped.size(), 1u) << "nothing for no atoms";
  object_free(none);
}

TEST_F(RvxGlBuffer, AFailedEngineObjectMakesNoBox) {
  // Made before the failing creation so that it catches the error line.
  zel::test::TestConsole console;
  g_failNext = true;
  void *y = object_new_typed(gensym("box"), gensym("rvx.gl.buffer"), 0, nullptr);
  // Cleared before the checks, so that a failure there can't spoil the boxes of later tests.
  g_failNext = false;
  EXPECT_EQ(y, nullptr);
  bool told = false;
  for (const auto &line : console.lines()) told = told || line.text == "rvx.gl.buffer: could not allocate object";
  EXPECT_TRUE(told);
}

TEST_F(RvxGlBuffer, AssistanceTexts) {
  struct Case {
    long io, index;
    const char *text;
  };
  // The first number is 1 for inlets and 2 for outlets; the second counts from 0. Inlet 1 has no
  // text, so its buffer must stay empty.
  for (const Case &c : {Case{1, 0, "messages to this 3d object"}, Case{1, 1, ""}, Case{2, 0, "rvx.gl.buffer output"},
                        Case{2, 1, "dumpout"}}) {
    char buf[512] = "";
    object_method(x_, gensym("assist"), nullptr, (void *)(t_ptr_int)c.io, (void *)(t_ptr_int)c.index, buf);
    EXPECT_STREQ(buf, c.text) << c.io << " " << c.index;
  }
}

}  // namespace
