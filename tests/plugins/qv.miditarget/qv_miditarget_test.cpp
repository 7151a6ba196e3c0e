// "qv.miditarget" loaded from its bundle: the voice each status selects in
// both numberings, long events passed on whole, and its texts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scratch_kernel.h"
#include "zel/zel.h"

namespace {

// Sends "midievent" messages to a qv.miditarget box and compares what leaves its first outlet. The
// suite starts the kernel and loads the bundle once; each test gets a new box with a receiver on
// that outlet. The receiver turns what it hears into strings in g_heard, and send() empties that
// list, calls the box and returns the single message that came out. This works because the output
// arrives before the call returns.
template <typename F>
method fn(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

struct Receiver {
  t_object ob;
};
// One entry for each message heard, the selector first and its arguments after it. Shared by the
// whole suite, so it is cleared before use.
std::vector<std::vector<std::string>> g_heard;
t_class *g_receiver = nullptr;

// A float keeps its decimals, so a float 2 gives "2.000000" and can't pass for the integer "2".
std::string text(const t_atom &a) {
  if (atom_gettype(&a) == atomtype_sym) return atom_getsym(&a)->s_name;
  if (atom_gettype(&a) == atomtype_float) return std::to_string(atom_getfloat(&a));
  return std::to_string(atom_getlong(&a));
}

void receiverAnything(Receiver *, t_symbol *s, long argc, t_atom *argv) {
  std::vector<std::string> m{s->s_name};
  for (long i = 0; i < argc; ++i) m.push_back(text(argv[i]));
  g_heard.push_back(m);
}

class QvMiditarget : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    zel::test::startKernelInScratchHome(0x21);
    // The classes belong to the process, so they are made just once even if the suite is set up
    // again.
    if (!g_receiver) {
      g_receiver = class_new("qvtest_receiver", nullptr, nullptr, sizeof(Receiver), nullptr, 0);
      class_addmethod(g_receiver, fn(receiverAnything), "anything", atomtype_gimme, 0);
      class_register(gensym("nobox"), g_receiver);
    }
    if (!class_findbyname(gensym("box"), gensym("qv.miditarget"))) {
      short path = 0;
      char name[MAX_FILENAME_CHARS];
      ASSERT_EQ(path_frompathname(ZEL_EXTENSIONS_DIR "/qv.miditarget.zlo", &path, name), 0);
      ASSERT_EQ(external_bundleload(name, "qv.miditarget", path), 0);
    }
  }
  void SetUp() override {
    g_heard.clear();
    x_ = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("qv.miditarget"), 0, nullptr));
    // If this fails the receiver stays null, which is why TearDown tests both pointers.
    ASSERT_NE(x_, nullptr);
    receiver_ = static_cast<t_object *>(object_alloc(g_receiver));
    outlet_add(outlet_nth(x_, 0), receiver_);
  }
  void TearDown() override {
    // The box goes before the receiver, so its outlet is not left pointing at a freed object.
    if (x_) object_free(x_);
    if (receiver_) object_free(receiver_);
  }
  std::vector<std::string> send(std::vector<t_atom> atoms) {
    g_heard.clear();
    object_method_typed(x_, gensym("midievent"), (long)atoms.size(), atoms.data(), nullptr);
    // No message and several messages both give an empty list, so a comparison with the expected
    // text also proves that exactly one was sent.
    return g_heard.size() == 1 ? g_heard[0] : std::vector<std::string>{};
  }
  t_object *x_ = nullptr;
  t_object *receiver_ = nullptr;
};

t_atom num(long v) {
  t_atom a;
  atom_setlong(&a, v);
  return a;
}

TEST_F(QvMiditarget, EachStatusSelectsTheVoiceOfItsChannel) {
  struct Case {
    bool mpe;
    long status;
    long voice;
  };
  // From 128 to 239 the expected voice is the low four bits plus one: 159 is 0x9F, giving 15 + 1 =
  // 16. With mpemode on there is no plus one, so 159 gives 15 and 144 gives 0. Statuses outside
  // that range give 0 in both modes.
  const Case cases[] = {
      {false, 144, 1}, {false, 159, 16}, {false, 128, 1},  {false, 239, 16}, {false, 224, 1},
      {false, 240, 0}, {false, 248, 0},  {false, 255, 0},  {false, 127, 0},  {false, 0, 0},
      {true, 144, 0},  {true, 145, 1},   {true, 159, 15},  {true, 240, 0},   {true, 100, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + (c.mpe ? " mpe" : ""));
    // Set for every case because the value stays on the box from one case to the next.
    object_attr_setlong(x_, gensym("mpemode"), c.mpe);
    const std::vector<std::string> expected = {"setvalue", std::to_string(c.voice), "midievent",
                                               std::to_string(c.status), "60", "100"};
    EXPECT_EQ(send({num(c.status), num(60), num(100)}), expected);
  }
}

TEST_F(QvMiditarget, EventsPassOnWholeAtAnyLength) {
  // With no atoms there is no status, so the voice is 0 and "midievent" stands alone. 254, 255 and
  // 300 surround a length of 255.
  for (long n : {0L, 1L, 254L, 255L, 300L, 2000L}) {
    SCOPED_TRACE(n);
    std::vector<t_atom> atoms;
    // Status 145 selects voice 2. The other atoms hold their own position, so a lost or swapped
    // one shows.
    for (long i = 0; i < n; ++i) atoms.push_back(num(i == 0 ? 145 : i));
    std::vector<std::string> expected = {"setvalue", n > 0 ? "2" : "0", "midievent"};
    for (long i = 0; i < n; ++i) expected.push_back(std::to_string(i == 0 ? 145 : i));
    EXPECT_EQ(send(atoms), expected);
  }
}

TEST_F(QvMiditarget, AFloatStatusIsTruncatedAndAttributesComeFromArguments) {
  t_atom f;
  // Truncated, this is 144 and voice 1; rounded, it would be 145 and voice 2.
  atom_setfloat(&f, 144.9);
  const std::vector<std::string> got = send({f});
  // Guards the index below, since send() may return an empty list.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[1], "1");

  t_atom args[2];
  atom_setsym(args, gensym("@mpemode"));
  atom_setlong(args + 1, 1);
  t_object *y = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("qv.miditarget"), 2, args));
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(object_attr_getlong(y, gensym("mpemode")), 1);
  object_free(y);
  // The argument set the attribute on the new box alone; the fixture's box keeps its own value.
  EXPECT_EQ(object_attr_getlong(x_, gensym("mpemode")), 0);
}

TEST_F(QvMiditarget, OnlyTheFirstInletAndOutletAreDescribed) {
  struct Case {
    long io, index;
    const char *text;
  };
  const Case cases[] = {{1, 0, "midievent Message"},
                        {2, 0, "setvalue Index Followed by midievent Message"},
                        {1, 1, ""},
                        {2, 1, ""}};
  for (const Case &c : cases) {
    // Starts empty, so the cases that expect "" also hold when the box writes nothing.
    char text[512] = "";
    // The untyped call passes pointer-sized arguments, so the integers are widened first.
    object_method(x_, gensym("assist"), nullptr, (void *)(t_ptr_int)c.io, (void *)(t_ptr_int)c.index, text);
    EXPECT_STREQ(text, c.text) << c.io << " " << c.index;
  }
}

}  // namespace
