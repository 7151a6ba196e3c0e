// Matrix-operator groups and 3D inlets of wrapped box classes, the cords a
// handle counts, the box an animator's target keeps, and what the object
// bound to "ruvex" hands the kernel's drawing and documentation code.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rvx/rvx.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace {

// Erases a handler's real signature so that handlers with different parameter lists can fill the
// same method slots. Nothing checks the signature afterwards: the parameters must fit the argument
// type named when the handler is registered, or the call reads the wrong arguments.
template <typename F>
method m(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// Joins atoms with single spaces so that a whole message can be compared as one string. Symbols
// appear by name and every other atom goes through atom_getlong, so expected strings hold
// integers. With a count of 0 the result is empty and atoms is not touched.
std::string text(long count, t_atom *atoms) {
  std::string out;
  for (long i = 0; i < count; ++i) {
    if (i) out += " ";
    out += atom_gettype(atoms + i) == atomtype_sym ? atom_getsym(atoms + i)->s_name
                                                   : std::to_string(atom_getlong(atoms + i));
  }
  return out;
}

// Its lines pointer is borrowed. It has to be set before a message arrives, since receiverAnything
// follows it without a null test.
struct Receiver {
  t_object ob;
  std::vector<std::string> *lines;
};
t_class *g_receiver = nullptr;
// The separating space is added only when atoms follow, so a bare selector is recorded without a
// trailing space. sinkAnything below differs here.
void receiverAnything(Receiver *x, t_symbol *s, long count, t_atom *atoms) {
  x->lines->push_back(std::string(s->s_name) + (count ? " " + text(count, atoms) : ""));
}

// A box carrying a framework matrix, its groups chosen by the class.
struct MatrixBox {
  // The object header has to stay the first member, because the kernel and the casts in this code
  // treat a pointer to the box as a pointer to its t_object.
  t_object ob;
  // Slot for the extension store. makeMatrixBox passes its offset to zel_rvx_class_obex_setup, so
  // the wrapper reaches it by position in the struct.
  void *obex;
  // Owned by the box: matrixBoxFree releases it. The extension store holds a second pointer to the
  // same object.
  t_object *engine;
  void *left;
};
t_class *g_matrixBox = nullptr;  // every group
t_class *g_bareBox = nullptr;    // none (ZEL_RVX_MOP_NO_ALL)
t_class *g_noBangBox = nullptr;  // all but "bang"

// One constructor serves the three matrix box classes and picks the class by the name the box was
// created under. Comparing pointers is enough because gensym returns the same symbol for the same
// text. A name that is neither of the two special ones falls through to g_matrixBox.
void *matrixBoxNew(t_symbol *s, long, t_atom *) {
  t_class *c = s == gensym("rvxmoptest_bare") ? g_bareBox : s == gensym("rvxmoptest_nobang") ? g_noBangBox : g_matrixBox;
  // The second argument names the engine class the box is meant to carry. A null result is passed
  // on, so no half-built box is returned.
  auto *x = static_cast<MatrixBox *>(zel_rvx_object_alloc(c, "rvx_matrix"));
  if (!x) return nullptr;
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  x->engine = static_cast<t_object *>(rvx_object_new(gensym("rvx_matrix"), &info));
  // The struct field lets the free routine find the engine object, while this call is what lets
  // the wrapper find it when a message or attribute comes to the box. Both must name the same
  // object.
  zel_rvx_obex_rvxob_set(&x->ob, x->engine);
  x->left = outlet_new(x, nullptr);
  return x;
}
// The engine object goes first and the wrapper's state for the box after it. The engine needs its
// own object_free because the box created it.
void matrixBoxFree(MatrixBox *x) {
  if (x->engine) object_free(x->engine);
  zel_rvx_object_free(x);
}

// Builds one class in a fixed order: create, place the extension store, add the matrix-operator
// groups, register. The wrap result is checked with EXPECT because gtest's ASSERT macros return
// without a value and cannot be used in a function that returns a class.
t_class *makeMatrixBox(const char *name, long flags) {
  t_class *c = class_new(name, m(matrixBoxNew), m(matrixBoxFree), sizeof(MatrixBox), nullptr, atomtype_gimme, 0);
  zel_rvx_class_obex_setup(c, offsetof(MatrixBox, obex));
  EXPECT_EQ(zel_rvx_class_mop_wrap(c, flags), KERR_NONE);
  class_register(gensym("box"), c);
  return c;
}

// A stand-in handle: it answers "patchlineupdate_ah" and, through its
// animator, "setmaxobj".
struct Handle {
  t_object ob;
  t_object *box;
  // Borrowed from the test that wants the counts. While it is null, handleCount drops what it
  // hears.
  std::vector<long> *counts;
  // Set by the "setmaxobj" message, separately from box, which "ob3d_attach" sets. That keeps the
  // two routes by which the box arrives distinguishable.
  t_object *maxobj;
};
void *g_handle = nullptr;
void *handleNew() { return rvx_object_alloc(g_handle); }
void *handleAttach(Handle *x, t_object *box, void *) {
  x->box = box;
  return nullptr;
}
// Keeps the first atom, the number of cords, and ignores a call without atoms. handleNew sets no
// field, so the null test on counts relies on rvx_object_alloc returning zeroed memory.
void handleCount(Handle *x, t_symbol *, long count, t_atom *atoms) {
  if (x->counts && count > 0) x->counts->push_back((long)atom_getlong(atoms));
}
void *handleMaxobj(Handle *x, t_object *box) {
  x->maxobj = box;
  return nullptr;
}

struct HandleBox {
  t_object ob;
  void *obex;
  t_object *engine;
  void *left;
};
t_class *g_handleBox = nullptr;
// Outlets are created from right to left: the first outlet_new makes outlet 1 and the second makes
// outlet 0, the one kept in left. Swapping the two calls would swap the indexes the cord test
// uses.
void *handleBoxNew(t_symbol *, long, t_atom *) {
  auto *x = static_cast<HandleBox *>(zel_rvx_object_alloc(g_handleBox, "rvxmoptest_handle"));
  if (!x) return nullptr;
  x->engine = static_cast<t_object *>(rvx_object_new(gensym("rvxmoptest_handle")));
  zel_rvx_obex_rvxob_set(&x->ob, x->engine);
  outlet_new(x, nullptr);
  x->left = outlet_new(x, nullptr);
  return x;
}
void handleBoxFree(HandleBox *x) {
  if (x->engine) object_free(x->engine);
  zel_rvx_object_free(x);
}

// What a usurping call delivers.
struct Sink {
  t_object ob;
  std::vector<std::string> *heard;
};
t_class *g_sink = nullptr;
// Puts a space after the selector even when no atoms follow, so a call of "other" without
// arguments is recorded as "other " with a trailing space.
void sinkAnything(Sink *x, t_symbol *s, long count, t_atom *atoms) {
  x->heard->push_back(std::string(s->s_name) + " " + text(count, atoms));
}

// The kernel and the classes are set up once for the process, while the receiver, the boxes and
// the recorded lines belong to a single test.
class RvxBoxMop : public testing::Test {
 protected:
  void SetUp() override {
    // A function-local static runs its initialiser once, however many tests call SetUp. Class
    // names are registered with the kernel for the whole process, so repeating this block for each
    // test would register them again.
    static bool started = [] {
      // The kernel has to be running before rvx_init, and both must come before the first class is
      // created.
      zel::test::startKernelInScratchHome(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2);
      rvx_init();
      g_matrixBox = makeMatrixBox("rvxmoptest", 0);
      g_bareBox = makeMatrixBox("rvxmoptest_bare", ZEL_RVX_MOP_NO_ALL);
      g_noBangBox = makeMatrixBox("rvxmoptest_nobang", ZEL_RVX_MOP_NO_BANG);
      g_receiver = class_new("rvxmoptest_receiver", nullptr, nullptr, sizeof(Receiver), nullptr, 0);
      class_addmethod(g_receiver, m(receiverAnything), "anything", atomtype_gimme, 0);
      // The "nobox" namespace holds classes that are not patcher boxes. The tests make these
      // objects with object_alloc rather than by name.
      class_register(gensym("nobox"), g_receiver);
      g_sink = class_new("rvxmoptest_sink", nullptr, nullptr, sizeof(Sink), nullptr, 0);
      class_addmethod(g_sink, m(sinkAnything), "anything", atomtype_gimme, 0);
      class_register(gensym("nobox"), g_sink);

      g_handle = rvx_class_new(gensym("rvxmoptest_handle"), m(handleNew), nullptr, sizeof(Handle), 0L);
      // Methods marked CANT take plain C arguments, as the signatures of handleAttach and
      // handleMaxobj show, while the GIMME one takes a selector, a count and atoms. The marks and
      // the handlers have to change together.
      rvx_class_addmethod(g_handle, m(handleAttach), "ob3d_attach", RVX_METHOD_CANT, 0L);
      rvx_class_addmethod(g_handle, m(handleCount), "patchlineupdate_ah", RVX_METHOD_GIMME, 0L);
      rvx_class_addmethod(g_handle, m(handleMaxobj), "setmaxobj", RVX_METHOD_CANT, 0L);
      rvx_class_register(g_handle);
      g_handleBox = class_new("rvxmoptest_handlebox", m(handleBoxNew), m(handleBoxFree), sizeof(HandleBox), nullptr,
                              atomtype_gimme, 0);
      zel_rvx_class_obex_setup(g_handleBox, offsetof(HandleBox, obex));
      // The engine class is registered above before the box class is wrapped around it, and the 3D
      // wrap comes on top of the standard one.
      zel_rvx_class_wrap_standard(g_handleBox, g_handle, 0);
      zel_rvx_class_ob3d_wrap(g_handleBox);
      // Bit n of the mask stands for inlet n + 1. The value 0x2 has bit 1 set and bit 0 clear, so
      // inlet 2 is hot and inlet 1 is cold. The left inlet needs no bit.
      EXPECT_EQ(zel_rvx_class_wrap_ob3d_inletinfo(g_handleBox, 0x2), KERR_NONE);
      class_register(gensym("box"), g_handleBox);
      return true;
    }();
    (void)started;
    receiver_ = static_cast<Receiver *>(object_alloc(g_receiver));
    receiver_->lines = &out_;
  }
  // Boxes go before the receiver, because their outlets are still connected to it.
  void TearDown() override {
    for (t_object *b : made_) object_free(b);
    object_free(receiver_);
  }
  // Creates a box by class name, as a patcher would, and connects its left outlet to the receiver.
  // The fixture owns the box from then on through made_, so a test must not free it. The result is
  // null if creation fails, which callers check.
  MatrixBox *make(const char *cls) {
    auto *b = static_cast<MatrixBox *>(object_new_typed(gensym("box"), gensym(cls), 0, nullptr));
    if (b) {
      made_.push_back(&b->ob);
      outlet_add(b->left, receiver_);
    }
    return b;
  }
  std::vector<std::string> out_;
  std::vector<t_object *> made_;
  Receiver *receiver_ = nullptr;
};

// The struct is not initialised here; "getinfo" fills it. The argument therefore has to be a live
// matrix that answers that message.
t_rvx_matrix_info infoOf(void *matrix) {
  t_rvx_matrix_info info;
  rvx_object_method(matrix, gensym("getinfo"), &info);
  return info;
}

// The outgoing message carries the name of the matrix and not its cells, so the engine matrix is
// registered under a known name first. Both selectors must give the same line.
TEST_F(RvxBoxMop, BangSendsTheMatrixByName) {
  MatrixBox *b = make("rvxmoptest");
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(rvx_object_register(b->engine, gensym("rvxmoptest_m1")), b->engine);
  object_method(b, gensym("bang"));
  object_method(b, gensym("outputmatrix"));
  EXPECT_EQ(out_, (std::vector<std::string>{"rvx_matrix rvxmoptest_m1", "rvx_matrix rvxmoptest_m1"}));
}

TEST_F(RvxBoxMop, AMatrixInputIsCopiedByTheAdaptModeAndSentOn) {
  MatrixBox *b = make("rvxmoptest");
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(rvx_object_register(b->engine, gensym("rvxmoptest_dst")), b->engine);
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  info.dim[0] = 3;
  info.dim[1] = 2;
  info.planecount = 1;
  // The name is how the box finds its input, since the incoming message holds just a symbol.
  // Registering returns the object itself when the name is free.
  void *src = rvx_object_register(rvx_object_new(gensym("rvx_matrix"), &info), gensym("rvxmoptest_src"));
  ASSERT_NE(src, nullptr);
  char *data = nullptr;
  rvx_object_method(src, gensym("getdata"), &data);
  ASSERT_NE(data, nullptr);
  // Rows are dimstride[1] bytes apart, which can be more than the three cells in use, so the
  // offset goes through the stride. With one plane of char cells, x is already a byte offset. The
  // rows become 1 2 3 and 4 5 6.
  for (long y = 0; y < 2; ++y)
    for (long x = 0; x < 3; ++x) data[y * info.dimstride[1] + x] = (char)(1 + x + 3 * y);

  t_atom a;
  atom_setsym(&a, gensym("rvxmoptest_src"));
  object_method_typed(b, gensym("rvx_matrix"), 1, &a, nullptr);
  // With adapt left at its default, the engine matrix is expected to take over the size and plane
  // count of the source before the cells are copied.
  t_rvx_matrix_info got = infoOf(b->engine);
  EXPECT_EQ(got.dim[0], 3);
  EXPECT_EQ(got.dim[1], 2);
  EXPECT_EQ(got.planecount, 1);
  char *copied = nullptr;
  rvx_object_method(b->engine, gensym("getdata"), &copied);
  ASSERT_NE(copied, nullptr);
  // Column 2 of row 1 was filled with 1 + 2 + 3 * 1 = 6. The destination's own stride is used, as
  // it need not equal the source's.
  EXPECT_EQ(copied[got.dimstride[1] + 2], 6);
  EXPECT_EQ(out_, std::vector<std::string>{"rvx_matrix rvxmoptest_dst"});

  // Without adapting, the box's matrix keeps its size and takes the common region.
  object_attr_setlong(b, gensym("adapt"), 0);
  EXPECT_EQ(object_attr_getlong(b, gensym("adapt")), 0);
  t_rvx_matrix_info small;
  rvx_matrix_info_default(&small);
  small.dim[0] = small.dim[1] = 2;
  small.planecount = 1;
  // The matrix is shrunk by hand to 2 by 2 while the source stays 3 by 2, so a copy that still
  // adapted would show up as a width of 3.
  rvx_object_method(b->engine, gensym("setinfo"), &small);
  object_method_typed(b, gensym("rvx_matrix"), 1, &a, nullptr);
  got = infoOf(b->engine);
  EXPECT_EQ(got.dim[0], 2);
  EXPECT_EQ(got.dim[1], 2);
  // The data pointer is asked for again because "setinfo" changed the matrix, and the earlier
  // address may no longer be its storage.
  rvx_object_method(b->engine, gensym("getdata"), &copied);
  // Column 1 of row 1 in the source is 1 + 1 + 3 * 1 = 5, the last cell of the region both
  // matrices share.
  EXPECT_EQ(copied[got.dimstride[1] + 1], 5);

  zel::test::TestConsole console;
  atom_setsym(&a, gensym("rvxmoptest_nosuch"));
  object_method_typed(b, gensym("rvx_matrix"), 1, &a, nullptr);
  bool told = false;
  for (const auto &line : console.lines()) told = told || line.text.find("no matrix named rvxmoptest_nosuch") != std::string::npos;
  EXPECT_TRUE(told);
  // The two lines come from the two successful inputs above, so a third would mean that the box
  // had sent its old matrix on after the failed lookup.
  EXPECT_EQ(out_.size(), 2u) << "nothing sent for a missing matrix";
  object_free(src);
}

// Reads back through the pointer taken before the message, so "clear" has to zero the cells in
// place and not swap in new storage.
TEST_F(RvxBoxMop, ClearEmptiesTheEngineMatrix) {
  MatrixBox *b = make("rvxmoptest");
  ASSERT_NE(b, nullptr);
  char *data = nullptr;
  rvx_object_method(b->engine, gensym("getdata"), &data);
  ASSERT_NE(data, nullptr);
  data[0] = 9;
  object_method(b, gensym("clear"));
  EXPECT_EQ(data[0], 0);
}

// Looks at the class tables, not at a box, so it shows what wrapping added. "bang" and
// "outputmatrix" do the same thing but are left out separately: the no-bang class keeps the
// second.
TEST_F(RvxBoxMop, ASetBitLeavesItsGroupOut) {
  auto hasMethod = [](t_class *c, const char *s) { return class_getmethod_object(c, gensym(s)) != nullptr; };
  for (const char *s : {"bang", "outputmatrix", "rvx_matrix", "clear"}) {
    EXPECT_TRUE(hasMethod(g_matrixBox, s)) << s;
    EXPECT_FALSE(hasMethod(g_bareBox, s)) << s;
  }
  EXPECT_NE(class_attr_get(g_matrixBox, gensym("adapt")), nullptr);
  EXPECT_EQ(class_attr_get(g_bareBox, gensym("adapt")), nullptr);
  EXPECT_FALSE(hasMethod(g_noBangBox, "bang"));
  EXPECT_TRUE(hasMethod(g_noBangBox, "outputmatrix"));
  ASSERT_NE(zel_rvx_classex_get(g_bareBox), nullptr);
  EXPECT_EQ(zel_rvx_classex_get(g_bareBox)->mop_flags, ZEL_RVX_MOP_NO_ALL);
  EXPECT_EQ(zel_rvx_classex_get(g_receiver), nullptr) << "no wrapper saw that class";
}

TEST_F(RvxBoxMop, IoprocsAreNamed) {
  // Functions are recognised by address. rvx_init is passed below as an address that belongs to
  // none of the copy routines.
  EXPECT_EQ(rvx_mop_ioproc_tosym(reinterpret_cast<void *>(&rvx_mop_ioproc_copy_adapt)), gensym("adapt"));
  EXPECT_EQ(rvx_mop_ioproc_tosym(reinterpret_cast<void *>(&rvx_mop_ioproc_copy_trunc)), gensym("trunc"));
  EXPECT_EQ(rvx_mop_ioproc_tosym(reinterpret_cast<void *>(&rvx_mop_ioproc_copy_trunc_zero)), gensym("trunc_zero"));
  EXPECT_EQ(rvx_mop_ioproc_tosym(reinterpret_cast<void *>(&rvx_init)), gensym(""));
  EXPECT_EQ(rvx_mop_ioproc_copy_adapt(nullptr, nullptr), KERR_BADPTR);
}

// The wrapped class answers "inletinfo" by setting a byte to 1 for a cold inlet and 0 for a hot
// one.
TEST_F(RvxBoxMop, A3DBoxsInletsAreColdButTheHotOnesAsked) {
  auto *h = static_cast<HandleBox *>(object_new_typed(gensym("box"), gensym("rvxmoptest_handlebox"), 0, nullptr));
  ASSERT_NE(h, nullptr);
  made_.push_back(&h->ob);
  ASSERT_NE(zgetfn(&h->ob, gensym("inletinfo")), nullptr);
  // As the patcher asks it.
  auto info = [&](void *x, void *, long index, char *cold) {
    // The index is widened to pointer size before the cast, because an untyped object_method call
    // passes its arguments as pointers.
    object_method(x, gensym("inletinfo"), nullptr, (void *)(t_ptr_int)index, cold);
  };
  struct Case {
    long index;
    char cold;
  };
  // Inlet 0 is hot without a bit and inlet 2 through bit 1 of 0x2. Inlets 1 and 3 have their bits
  // clear. Inlet 40 would need bit 39, which a 32-bit mask does not have, and must come out cold.
  for (const Case &c : {Case{0, 0}, Case{1, 1}, Case{2, 0}, Case{3, 1}, Case{40, 1}}) {
    char cold = 0;
    info(h, nullptr, c.index, &cold);
    EXPECT_EQ(cold, c.cold) << "inlet " << c.index;
  }
}

TEST_F(RvxBoxMop, AHandleHearsHowManyCordsLeaveItsBox) {
  auto *h = static_cast<HandleBox *>(object_new_typed(gensym("box"), gensym("rvxmoptest_handlebox"), 0, nullptr));
  ASSERT_NE(h, nullptr);
  made_.push_back(&h->ob);
  auto *handle = reinterpret_cast<Handle *>(h->engine);
  std::vector<long> counts;
  // Has to be set before the first cord is reported, or handleCount would discard the number.
  handle->counts = &counts;
  ASSERT_EQ(zel_rvx_ob3d_attach(h, nullptr), KERR_NONE);
  EXPECT_EQ(handle->maxobj, &h->ob) << "the animator's target keeps its box";

  // Plays the patcher's part in reporting a cord. The id takes the place of the cord's pointer and
  // is a bare number, so the wrapper may compare it but must not follow it. Type 1 connects and
  // type 0 disconnects; the far end is the receiver's inlet 0.
  auto cord = [&](long id, long type, t_object *src, long outlet) {
    object_method(h, gensym("patchlineupdate"), (void *)(t_ptr_int)id, (void *)(t_ptr_int)type, src,
                  (void *)(t_ptr_int)outlet, receiver_, (void *)0);
  };
  cord(100, 1, &h->ob, 0);
  cord(101, 1, &h->ob, 0);
  cord(101, 1, &h->ob, 0);        // told twice, one cord
  cord(102, 1, &h->ob, 1);        // the dump outlet's
  cord(103, 1, &receiver_->ob, 0);  // a cord into the box
  cord(100, 0, &h->ob, 0);
  cord(101, 2, &h->ob, 0);  // neither connect nor disconnect
  // Cord 100 gives 1 and cord 101 gives 2. Repeating 101 reports 2 again because the cord is
  // already counted. The cords from outlet 1 and into the box report nothing. Removing 100 gives
  // 1, and type 2 is ignored.
  EXPECT_EQ(counts, (std::vector<long>{1, 2, 2, 1}));
}

// Calls are merged by target and selector while they wait. The second "frame" replaces the atoms
// of the first, so it runs once with 2, while "other" keeps a place of its own. Nothing runs until
// the queue is serviced.
TEST_F(RvxBoxMop, AUsurpingCallRunsOnceWithTheNewestAtoms) {
  std::vector<std::string> heard;
  auto *sink = static_cast<Sink *>(object_alloc(g_sink));
  sink->heard = &heard;
  t_atom a;
  atom_setlong(&a, 1);
  zel_rvx_usurp_method(sink, gensym("frame"), 1, &a);
  atom_setlong(&a, 2);
  zel_rvx_usurp_method(sink, gensym("frame"), 1, &a);
  zel_rvx_usurp_method(sink, gensym("other"), 0, nullptr);
  EXPECT_TRUE(heard.empty());
  sched_dequeue();
  EXPECT_EQ(heard, (std::vector<std::string>{"frame 2", "other "}));
  atom_setlong(&a, 3);
  zel_rvx_usurp_method(sink, gensym("frame"), 1, &a);
  sched_dequeue();
  EXPECT_EQ(heard.back(), "frame 3") << "queued again once run";
  // Deferring differs from usurping: called on the main thread it runs at once, so no
  // sched_dequeue is needed before the check.
  zel_defer_method(sink, gensym("now"), 1, &a);
  EXPECT_EQ(heard.back(), "now 3") << "on the main thread at once";
  object_free(sink);
}

TEST_F(RvxBoxMop, TheRuvexObjectAnswersAllElevenAndTheKernelBindsThem) {
  // The object is found through the symbol's s_thing pointer, the way kernel code without a link
  // to the framework can reach it.
  t_object *ruvex = gensym("ruvex")->s_thing;
  ASSERT_NE(ruvex, nullptr);
  for (const char *s :
       {"exp_rvx_object_getmethod", "exp_rvx_object_findregistered", "exp_zel_rvx_obex_rvxob_get",
        "exp_zel_rvx_method_is_attr", "exp_zel_rvx_method_is_undocumented", "exp_zel_rvx_method_is_groupreference",
        "exp_zel_rvx_obex_attrlist_get", "exp_rvx_mop_ioproc_tosym", "exp_zel_rvx_classex_get",
        "exp_zel_defer_method", "exp_zel_rvx_usurp_method"})
    EXPECT_NE(zgetfn(ruvex, gensym(s)), nullptr) << s;
  EXPECT_EQ(obex_rvx_init(), 1);

  // zgetfn returns an untyped method pointer. The cast must match the function's real signature,
  // because the compiler cannot check it.
  auto isAttr = reinterpret_cast<long (*)(void *, t_symbol *)>(zgetfn(ruvex, gensym("exp_zel_rvx_method_is_attr")));
  MatrixBox *b = make("rvxmoptest");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(isAttr(b, gensym("dim")), 1) << "the engine matrix's attribute";
  // The getter form counts as the attribute too: "getplanecount" without its prefix is
  // "planecount". A bare "get" leaves no name behind and is refused below.
  EXPECT_EQ(isAttr(b, gensym("getplanecount")), 1);
  EXPECT_EQ(isAttr(b, gensym("bang")), 0);
  EXPECT_EQ(isAttr(b, gensym("get")), 0);
  EXPECT_EQ(zel_rvx_method_is_undocumented(b, gensym("getdata")), 1) << "code-only";
  EXPECT_EQ(zel_rvx_method_is_undocumented(b, gensym("clear")), 0);
  long count = 0;
  t_symbol **names = nullptr;
  ASSERT_EQ(zel_rvx_obex_attrlist_get(b, &count, &names), KERR_NONE);
  std::vector<std::string> listed;
  for (long i = 0; i < count; ++i) listed.push_back(names[i]->s_name);
  // The caller frees the array of names but not the symbols in it, which belong to the kernel's
  // symbol table.
  sysmem_freeptr(names);
  EXPECT_NE(std::find(listed.begin(), listed.end(), "planecount"), listed.end());
}

void *g_marked = nullptr;
void *markedNew() { return rvx_object_alloc(g_marked); }

TEST_F(RvxBoxMop, GroupedAndUndocumentedMarksOfEngineMethodsAreRead) {
  static void *c = [] {
    // g_marked is set in the same statement because markedNew allocates from it. The size is that
    // of Handle because the borrowed handleCount expects that layout, although these methods are
    // looked up here and not called.
    void *k = g_marked = rvx_class_new(gensym("rvxmoptest_marked"), m(markedNew), nullptr, sizeof(Handle), 0L);
    auto *kc = static_cast<t_class *>(k);
    // A sticky attribute is attached to methods added after it, until it is cleared. "drawn"
    // therefore takes groupreference and "hidden" takes undocumented. Without the clear between
    // them "hidden" would carry both marks, and without the second clear "plain" would be marked
    // as well.
    class_sticky(kc, gensym("sticky_method"), gensym("groupreference"),
                 attribute_new_parse("groupreference", gensym("long"), 0, "1"));
    rvx_class_addmethod(k, m(handleCount), "drawn", RVX_METHOD_PUBLIC, 0L);
    class_sticky_clear(kc, gensym("sticky_method"), nullptr);
    class_sticky(kc, gensym("sticky_method"), gensym("undocumented"),
                 attribute_new_parse("undocumented", gensym("long"), 0, "1"));
    rvx_class_addmethod(k, m(handleCount), "hidden", RVX_METHOD_PUBLIC, 0L);
    class_sticky_clear(kc, gensym("sticky_method"), nullptr);
    rvx_class_addmethod(k, m(handleCount), "plain", RVX_METHOD_PUBLIC, 0L);
    rvx_class_register(k);
    return k;
  }();
  ASSERT_NE(c, nullptr);
  auto *o = static_cast<t_object *>(rvx_object_new(gensym("rvxmoptest_marked")));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(zel_rvx_method_is_groupreference(o, gensym("drawn")), 1);
  EXPECT_EQ(zel_rvx_method_is_groupreference(o, gensym("plain")), 0);
  EXPECT_EQ(zel_rvx_method_is_undocumented(o, gensym("hidden")), 1);
  EXPECT_EQ(zel_rvx_method_is_undocumented(o, gensym("plain")), 0);
  object_free(o);
}

}  // namespace

namespace {

// An engine class answering through an interface object it holds, as a
// named window answers for its GL window.
struct Inner {
  t_object ob;
  t_atom_long size;
  std::vector<std::string> *heard;
};
void *g_inner = nullptr;
void innerTell(Inner *x, t_symbol *s, long count, t_atom *atoms) {
  if (x->heard) x->heard->push_back(std::string(s->s_name) + " " + text(count, atoms));
}
struct Outer {
  t_object ob;
  Inner *inner;
};
void *g_outer = nullptr;
void *outerNew() {
  auto *x = static_cast<Outer *>(rvx_object_alloc(g_outer));
  // Allocated straight from the class, since the inner class is registered without a constructor.
  // That is why its fields are filled in here.
  x->inner = static_cast<Inner *>(rvx_object_alloc(g_inner));
  // Differs from the 640 the test passes as an argument, so a set that went nowhere would be
  // visible.
  x->inner->size = 7;
  x->inner->heard = nullptr;
  return x;
}
// Releases just the interface object, which outerNew created. The memory of the outer object
// itself is the business of the object_free call that led here.
void outerFree(Outer *x) { object_free(x->inner); }

struct OuterBox {
  t_object ob;
  void *obex;
  t_object *engine;
};
t_class *g_outerBox = nullptr;
void *outerBoxNew(t_symbol *, long count, t_atom *atoms) {
  auto *x = static_cast<OuterBox *>(zel_rvx_object_alloc(g_outerBox, "rvxmoptest_outer"));
  x->engine = static_cast<t_object *>(rvx_object_new(gensym("rvxmoptest_outer")));
  zel_rvx_obex_rvxob_set(&x->ob, x->engine);
  // Comes after the engine object is stored, because attribute arguments such as "@size 640" are
  // forwarded to it and would have no target earlier.
  zel_rvx_attr_args(x, count, atoms);
  return x;
}
void outerBoxFree(OuterBox *x) {
  object_free(x->engine);
  zel_rvx_object_free(x);
}

TEST_F(RvxBoxMop, AnInterfacesAttributesAndMessagesAreTheBoxsToo) {
  static bool made = [] {
    g_inner = rvx_class_new(gensym("rvxmoptest_inner"), nullptr, nullptr, sizeof(Inner), 0L);
    rvx_class_addmethod(g_inner, m(innerTell), "tell", RVX_METHOD_PUBLIC, 0L);
    class_addattr(static_cast<t_class *>(g_inner),
                  attr_offset_new("size", gensym("long"), RVX_ATTR_FLAGS, nullptr, nullptr, offsetof(Inner, size)));
    rvx_class_register(g_inner);
    g_outer = rvx_class_new(gensym("rvxmoptest_outer"), m(outerNew), m(outerFree), sizeof(Outer), 0L);
    // The offset tells the framework where in an Outer the pointer to the interface object lies.
    // The interface is named by symbol, so the inner class is registered first.
    rvx_class_addinterface(g_outer, gensym("rvxmoptest_inner"), offsetof(Outer, inner), 0);
    rvx_class_register(g_outer);
    g_outerBox = class_new("rvxmoptest_outerbox", m(outerBoxNew), m(outerBoxFree), sizeof(OuterBox), nullptr,
                           atomtype_gimme, 0);
    zel_rvx_class_obex_setup(g_outerBox, offsetof(OuterBox, obex));
    zel_rvx_class_wrap_standard(g_outerBox, g_outer, 0);
    class_register(gensym("box"), g_outerBox);
    return true;
  }();
  (void)made;
  t_atom args[2];
  atom_setsym(args, gensym("@size"));
  atom_setlong(args + 1, 640);
  auto *b = static_cast<OuterBox *>(object_new_typed(gensym("box"), gensym("rvxmoptest_outerbox"), 2, args));
  ASSERT_NE(b, nullptr);
  made_.push_back(&b->ob);
  // Goes past the box and the outer object to the field itself, so the check does not depend on
  // the attribute lookup it is testing.
  Inner *inner = reinterpret_cast<Outer *>(b->engine)->inner;
  EXPECT_EQ(inner->size, 640) << "an attribute argument reaches the interface object";
  EXPECT_EQ(object_attr_getlong(b, gensym("size")), 640);
  std::vector<std::string> heard;
  inner->heard = &heard;
  // The argument array is reused with a count of 1, so the old 640 in the second atom is not sent.
  atom_setlong(args, 3);
  object_method_typed(b, gensym("tell"), 1, args, nullptr);
  EXPECT_EQ(heard, std::vector<std::string>{"tell 3"});
}

}  // namespace
