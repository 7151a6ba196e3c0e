// The array box: shared values by name, sending, element messages and
// their index paths, renaming, and the wrapper's methods.

#include "tests/objects/data/data_testing.h"

namespace zel::test {
namespace {

using ArrayBox = DataTest;

// Checks the array box through its messages, its attributes and the value it holds. Tests send
// text into inlets, then compare what Listeners heard with the array itself, which valueOf fetches
// from the box. Boxes of one name hold the same array object, so a change made through one is read
// back through the other, and pointers can be compared to tell sharing from copying. The last test
// drives the wrapper object directly, without a box around it.
t_atomarray *valueOf(t_object *box) {
  t_atom a;
  long count = 1;
  // A count of 1 and a pointer to a local atom offer the box a buffer to fill, so nothing has to
  // be freed here.
  t_atom *p = &a;
  EXPECT_EQ(object_getvalueof(box, &count, &p), KERR_NONE);
  return static_cast<t_atomarray *>(atom_getobj(&a));
}

t_symbol *nameOf(t_object *box) { return object_attr_getsym(box, gensym("name")); }

TEST_F(ArrayBox, TwoBoxesOfOneNameShareTheValueAndOnlyTheFirstSends) {
  t_object *a = make("array", "@name share_a");
  t_object *b = make("array", "@name share_a");
  Listener &outA = listen(a, 0), &outB = listen(b, 0);
  send(a, 0, "1 2 3");
  EXPECT_EQ(arrayText(valueOf(b)), "1 2 3");
  EXPECT_EQ(outA.take(), std::vector<std::string>{"array share_a"});
  // Storing through a changes the value b shares, yet causes no output from b, which sends when it
  // gets its own bang.
  EXPECT_TRUE(outB.take().empty());
  send(b, 0, "bang");
  EXPECT_EQ(outB.take(), std::vector<std::string>{"array share_a"});
  send(b, 1, "4 5");
  EXPECT_EQ(arrayText(valueOf(a)), "4 5");
  EXPECT_TRUE(outB.take().empty());
  EXPECT_EQ(object_attr_getlong(a, gensym("size")), 2);
}

TEST_F(ArrayBox, GetFollowsIndexPaths) {
  t_object *x = make("array");
  t_symbol *inner = gensym("get_inner");
  t_object *holder = make("array", "@name get_inner");
  send(holder, 1, "7 8");
  send(x, 1, "1 2 3");
  send(x, 0, ("prepend array " + std::string(inner->s_name)).c_str());
  send(x, 0, ("append array " + std::string(inner->s_name)).c_str());
  // arrayText does not descend into nested arrays, so they show as <atomarray>. The array now has
  // five elements, with a nested "7 8" at both ends.
  EXPECT_EQ(arrayText(valueOf(x)), "<atomarray> 1 2 3 <atomarray>");
  Listener &dump = listen(x, 2);
  struct Case {
    const char *message, *heard;
  } cases[] = {{"get -1", "get -1 obj:"}, {"get 1", "get 1 1"}, {"get [-1]", ""},
               {"get [0][1]", "get [0][1] 8"}, {"get [-1][0]", "get [-1][0] 7"}, {"get 9", ""},
               {"get foo", ""}, {"get", ""}};
  // Each pair of brackets goes one level down: "[0][1]" takes the first element, a nested "7 8",
  // and then its 8. Negative indexes count from the end at each level. An empty expectation means
  // no reply at all, as for the out-of-range 9.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    send(x, 0, c.message);
    auto heard = dump.take();
    if (!*c.heard) {
      EXPECT_TRUE(heard.empty());
      continue;
    }
    ASSERT_EQ(heard.size(), 1u);
    // Compares the start of the line, because the name generated for a nested array is not known
    // in advance.
    EXPECT_EQ(heard[0].rfind(c.heard, 0), 0u) << heard[0];
  }
}

TEST_F(ArrayBox, InsertDeleteAndReplace) {
  struct Case {
    const char *start, *message, *after;
  } cases[] = {
      {"1 2 3", "insert 100 9", "1 2 3 9"}, {"1 2 3", "insert -1 9", "1 2 9 3"},
      {"emptyarray", "insert 0 9", "9"},    {"1 2 3", "delete 5", "1 2 3"},
      {"1 2 3", "delete 0", "2 3"},         {"1 2 3", "replace 1 foo", "1 foo 3"},
      {"1 2 3", "replace 7 foo", "1 2 3"},  {"1 2 3", "insert 1", "1 2 3"},
  };
  // Insert clamps an index past the end, so 100 appends. It counts -1 from the last element, so 9
  // lands before the 3. Delete and replace ignore an index out of range, and an insert without a
  // value changes nothing.
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.start) + " / " + c.message);
    t_object *x = make("array");
    Listener &out = listen(x, 0);
    Listener &atomsOut = listen(x, 1);
    send(x, 1, c.start);
    send(x, 0, c.message);
    EXPECT_EQ(arrayText(valueOf(x)), c.after);
    EXPECT_TRUE(out.take().empty());
    EXPECT_TRUE(atomsOut.take().empty());
  }
}

TEST_F(ArrayBox, AtomsSendsThePlainElements) {
  struct Case {
    // The selector depends on the content: a leading symbol becomes the selector itself, a single
    // number is sent as int or float, and several elements starting with a number go out as a
    // list. An empty array sends nothing.
    const char *value, *heard;
  } cases[] = {{"foo 1 2", "foo 1 2"}, {"2.5", "float 2.5"}, {"7", "int 7"}, {"1 2", "list 1 2"},
               {"emptyarray", ""}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value);
    t_object *x = make("array");
    Listener &out = listen(x, 1);
    send(x, 1, c.value);
    send(x, 0, "atoms");
    auto heard = out.take();
    if (!*c.heard) {
      EXPECT_TRUE(heard.empty());
    } else {
      ASSERT_EQ(heard.size(), 1u);
      EXPECT_EQ(heard[0], c.heard);
    }
  }
}

TEST_F(ArrayBox, AtomsNamesNestedArraysUntilTheNextOutput) {
  t_object *x = make("array");
  Listener &out = listen(x, 1);
  // Inside a list, emptyarray stands for a nested empty array, which gives the output something to
  // name.
  send(x, 1, "1 emptyarray");
  send(x, 0, "atoms");
  auto heard = out.take();
  ASSERT_EQ(heard.size(), 1u);
  // The generated name is the last word of the line, after the last space.
  std::string name = heard[0].substr(heard[0].rfind(' ') + 1);
  EXPECT_EQ(name.rfind("obj:array:", 0), 0u);
  EXPECT_NE(object_findregistered(gensym("array"), gensym(name.c_str())), nullptr);
  send(x, 0, "atoms");
  // The second output drops the name published by the first, so a receiver has to use it before
  // then.
  EXPECT_EQ(object_findregistered(gensym("array"), gensym(name.c_str())), nullptr);
}

TEST_F(ArrayBox, RenamingToTheEmptySymbolAndBack) {
  t_object *a = make("array", "@name rename_a");
  t_object *b = make("array", "@name rename_a");
  send(a, 1, "1 2");
  t_atom empty;
  atom_setsym(&empty, gensym(""));
  object_attr_setvalueof(a, gensym("name"), 1, &empty);
  // The box gets a fresh unique name and, with it, an empty value of its own. The old array lives
  // on through b.
  EXPECT_TRUE(symbol_is_unique(nameOf(a)));
  EXPECT_EQ(arrayText(valueOf(a)), "");
  object_attr_setsym(a, gensym("name"), gensym("rename_a"));
  // Equal pointers show that a rejoined b's array and did not get a copy of it.
  EXPECT_EQ(valueOf(a), valueOf(b));
  EXPECT_EQ(arrayText(valueOf(a)), "1 2");
}

TEST_F(ArrayBox, CreationArgumentsAreTheValueUnderAFreshName) {
  t_object *x = make("array", "foo");
  // The argument is taken as an element, not as the name of a shared array.
  EXPECT_TRUE(symbol_is_unique(nameOf(x)));
  EXPECT_EQ(arrayText(valueOf(x)), "foo");
  t_object *y = make("array", "1 2 3");
  EXPECT_EQ(object_attr_getlong(y, gensym("size")), 3);
  EXPECT_EQ(object_attr_getlong(make("array"), gensym("size")), 0);
}

TEST_F(ArrayBox, AppendOfANamedArrayAppendsOneNestedCopy) {
  t_object *b = make("array", "@name append_b");
  send(b, 1, "5 6");
  t_object *x = make("array");
  send(x, 0, "append array append_b");
  t_atomarray *v = valueOf(x);
  ASSERT_EQ(atomarray_getsize(v), 1);
  t_atom first;
  atomarray_getindex(v, 0, &first);
  auto *nested = static_cast<t_atomarray *>(atom_getobj(&first));
  ASSERT_NE(nested, nullptr);
  // The nested element must be a separate object, so later changes to append_b do not reach it.
  EXPECT_NE(nested, valueOf(b));
  EXPECT_EQ(arrayText(nested), "5 6");
}

TEST_F(ArrayBox, WrapperGetAnswersZeroAndSetDropsUndefined) {
  auto *w = static_cast<t_object *>(object_new(gensym("nobox"), gensym("arraywrap"), gensym("arraywrap"), (void *)0, (void *)nullptr));
  ASSERT_NE(w, nullptr);
  // This object does not come from make(), so it has to be added to the list that TearDown frees.
  owned_.push_back(w);
  std::vector<t_atom> in = atoms("1 <undefined> foo");
  t_atom rv;
  atom_setsym(&rv, gensym("none"));
  object_method_typed(w, gensym("set"), (long)in.size(), in.data(), &rv);
  EXPECT_EQ(arrayText(valueOf(w)), "1 foo");
  // Presets a symbol, so that a get which left rv untouched would fail the type check below.
  atom_setsym(&rv, gensym("none"));
  object_method_typed(w, gensym("get"), 0, nullptr, &rv);
  EXPECT_EQ(rv.a_type, atomtype_long);
  EXPECT_EQ(rv.a_w.w_long, 0);
}

}  // namespace
}  // namespace zel::test
