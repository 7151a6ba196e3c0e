/*
 * Drives a dict.compare box through both inlets and checks the numbers its outlet sends to a
 * recording receiver. The fixture builds the box and registers dictionaries under names, since a
 * name is what travels to an inlet. A name sent right is only stored, while a name sent left, or a
 * bang, produces the 1 or 0. Reading calls() also empties the record, so each expectation lists
 * only what came since the last read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/kernel/core/outlet_testing.h"
#include "zel/zel.h"

namespace {

using namespace zel::test;

// A dict.compare box whose outlet goes to a recording receiver, and named
// dictionaries to send it.
class DictCompareBox : public OutletTest {
 protected:
  void SetUp() override {
    OutletTest::SetUp();
    string_initclass();
    dictionary_initclass();
    box_ = make({});
    ASSERT_NE(box_, nullptr);
  }
  void TearDown() override {
    // The fixture owns these dictionaries. Each is unregistered before it is freed, so its name
    // cannot lead to freed memory.
    for (t_dictionary *d : named_) {
      object_unregister(d);
      freeobject(reinterpret_cast<t_object *>(d));
    }
    OutletTest::TearDown();
  }
  t_object *make(std::vector<t_atom> args) {
    auto *x = static_cast<t_object *>(
        object_new_typed(gensym("box"), gensym("dict.compare"), (long)args.size(), args.data()));
    // A null result goes back to the caller, which has to assert on it before sending anything.
    if (!x) return nullptr;
    own(x);
    outlet_add(outlet_nth(x, 0), recv("out"));
    return x;
  }
  // A dictionary registered under the name, holding "list" = the numbers.
  t_symbol *named(const char *name, std::vector<t_atom_long> numbers) {
    t_dictionary *d = dictionary_new();
    std::vector<t_atom> atoms;
    for (t_atom_long n : numbers) atoms.push_back(L(n));
    dictionary_appendatoms(d, gensym("list"), (long)atoms.size(), atoms.data());
    object_register(gensym("dictionary"), gensym(name), d);
    named_.push_back(d);
    return gensym(name);
  }
  void toLeft(t_object *x, t_symbol *name) { object_method(x, gensym("dictionary"), name); }
  void toRight(t_object *x, t_symbol *name) {
    // What the right inlet's proxy does with a message.
    t_atom a;
    atom_setsym(&a, name);
    // Inlet 1 is reached by wiring a temporary outlet to it, so the message arrives as from a
    // patch cord. The cord is removed afterwards.
    void *in = inlet_nth(x, 1);
    ASSERT_NE(in, nullptr);
    void *src = outlet_new(recv("src"), nullptr);
    ASSERT_EQ(outlet_add(src, in), 0);
    outlet_anything(src, gensym("dictionary"), 1, &a);
    outlet_rm(src, in);
  }

  t_object *box_ = nullptr;
  std::vector<t_dictionary *> named_;
};

TEST_F(DictCompareBox, RightInletStoresSilentlyAndLeftInletCompares) {
  t_symbol *a = named("dc_a", {1, 2, 3});
  t_symbol *b = named("dc_b", {1, 2, 3});
  t_symbol *c = named("dc_c", {3, 2, 1});
  toRight(box_, b);
  EXPECT_TRUE(calls().empty()) << "the right inlet only stores";
  toLeft(box_, a);
  EXPECT_EQ(calls(), (std::vector<std::string>{"out int 1"}));
  // The same numbers in another order, 3 2 1 against 1 2 3, count as different while unordered is
  // off.
  toLeft(box_, c);
  EXPECT_EQ(calls(), (std::vector<std::string>{"out int 0"}));
  // A bang compares the last pair again, here dc_c with dc_b.
  object_method(box_, gensym("bang"));
  EXPECT_EQ(calls(), (std::vector<std::string>{"out int 0"}));
}

TEST_F(DictCompareBox, TheBoxKeepsCopiesNotTheDictionariesSent) {
  t_symbol *a = named("dc_a", {1});
  toRight(box_, a);
  toLeft(box_, a);
  EXPECT_EQ(calls(), (std::vector<std::string>{"out int 1"}));
  // A change to the sender's dictionary after sending does not reach the box.
  dictionary_appendlong(named_[0], gensym("later"), 1);
  object_method(box_, gensym("bang"));
  EXPECT_EQ(calls(), (std::vector<std::string>{"out int 1"}));
}

TEST_F(DictCompareBox, UnorderedAttributeFromArguments) {
  t_atom args[2] = {S("@unordered"), L(1)};
  // This second box shares the "out" receiver with box_, but only x is sent anything, so one call
  // is recorded.
  t_object *x = make({args[0], args[1]});
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_attr_getlong(x, gensym("unordered")), 1);
  toRight(x, named("dc_a", {1, 2, 3}));
  toLeft(x, named("dc_b", {3, 1, 2}));
  EXPECT_EQ(calls(), (std::vector<std::string>{"out int 1"}));
}

TEST_F(DictCompareBox, UnknownNamesAreIgnored) {
  toLeft(box_, gensym("dc_nobody"));
  toRight(box_, gensym("dc_nobody"));
  EXPECT_TRUE(calls().empty());
  // Neither unknown name stored anything, so both sides are still empty and compare as equal.
  object_method(box_, gensym("bang"));
  EXPECT_EQ(calls(), (std::vector<std::string>{"out int 1"})) << "two empty dictionaries";
}

TEST_F(DictCompareBox, AssistTexts) {
  struct Case {
    long message, index;
    const char *text;
  } cases[] = {
      {2, 0, "1 if equivalent, 0 if different"},
      {1, 0, "dictionary to compare with dictionary at right inlet"},
      {1, 1, "dictionary to compare with dictionary at left inlet"},
  };
  for (const Case &c : cases) {
    // Emptied for each case, so a text left by the previous one cannot match.
    char text[512] = "";
    object_method(box_, gensym("assist"), nullptr, (void *)(t_ptr_int)c.message, (void *)(t_ptr_int)c.index, text);
    EXPECT_STREQ(text, c.text);
  }
}

}  // namespace
