// array.concat, .rotate, .reverse, .length, .split, .iter/.foreach,
// .tolist, .thin and .indexof, through their inlets and outlets.

#include "tests/objects/data/array_ops_testing.h"

namespace zel::test {
namespace {

// Checks that the operators which join, reorder, split, iterate or convert an array send the right
// messages from the right outlets. Table rows go through runTable, which builds a box, feeds its
// inlets in the written order and compares the log. The other tests mostly attach a callback that
// runs while a message is being delivered, because that is when a nested value's name has to
// resolve. Such a callback stores what it saw in locals, and the test asserts on them after
// input() returns.
class ArrayJoin : public ArrayOpsTest {};

TEST_F(ArrayJoin, JoiningSplittingIterating) {
  // Steps run in the order written, so a stored operand comes before the trigger: concat takes "3
  // 4" in inlet 1, then "1 2" in inlet 0 sends [1 2 3 4]. Expected lines follow arrival order,
  // which is why split lists outlet 1 before outlet 0. Rotation wraps by the length, so 4 on three
  // elements acts as 1. Split positions are clamped: -5 gives outlet 0 nothing, 10 gives it
  // everything.
  runTable({
      {"array.concat", "", 1, {{1, "3 4"}, {0, "1 2"}}, {"0: [1 2 3 4]"}},
      {"array.rotate", "1", 1, {{0, "1 2 3"}}, {"0: [3 1 2]"}},
      {"array.rotate", "-1", 1, {{0, "1 2 3"}}, {"0: [2 3 1]"}},
      {"array.rotate", "4", 1, {{0, "1 2 3"}}, {"0: [3 1 2]"}},
      {"array.rotate", "5", 1, {{0, ""}}, {"0: []"}},
      {"array.rotate", "", 1, {{1, "-2"}, {0, "1 2 3"}}, {"0: [3 1 2]"}},
      {"array.reverse", "", 1, {{0, "1 [2] foo"}}, {"0: [foo [2] 1]"}},
      {"array.length", "", 1, {{0, ""}}, {"0: int 0"}},
      {"array.length", "", 1, {{0, "a b c"}}, {"0: int 3"}},
      {"array.split", "2", 2, {{0, "1 2 3"}}, {"1: [3]", "0: [1 2]"}},
      {"array.split", "-5", 2, {{0, "1 2 3"}}, {"1: [1 2 3]", "0: []"}},
      {"array.split", "10", 2, {{0, "1 2 3"}}, {"1: []", "0: [1 2 3]"}},
      {"array.foreach", "", 3, {{0, ""}}, {}},
      {"array.foreach", "", 3, {{0, "7 8"}}, {"2: int 0", "1: int 7", "2: int 1", "1: int 8", "0: bang"}},
      {"array.iter", "", 1, {{0, "1 2.5 foo"}}, {"0: int 1", "0: float 2.5", "0: foo"}},
      {"array.iter", "", 1, {{0, ""}}, {}},
      {"array.tolist", "@flatten 1", 1, {{0, "1 [2 [3]]"}}, {"0: list 1 2 3"}},
      {"array.tolist", "", 1, {{0, "foo 1 2"}}, {"0: foo 1 2"}},
      {"array.tolist", "", 1, {{0, "2.5"}}, {"0: float 2.5"}},
      {"array.tolist", "", 1, {{0, ""}}, {}},
      {"array.thin", "", 1, {{0, "1 1. 1"}}, {"0: [1 1.]"}},
      {"array.thin", "", 1, {{0, "0.1 0.1000000001 a a"}}, {"0: [0.1 a]"}},
      {"array.indexof", "", 1, {{1, "1 2 2"}, {0, "2"}}, {"0: int 1"}},
      {"array.indexof", "", 1, {{1, "1 2 2"}, {0, "5"}}, {"0: int -1"}},
      {"array.indexof", "", 1, {{1, ""}, {0, "2"}}, {"0: int -1"}},
  });
}

TEST_F(ArrayJoin, IterSendsANestedValueByANameThatResolvesDuringTheSend) {
  t_object *x = make("array.iter");
  Listener &out = listen(x, 0);
  std::string inside;
  out.onMessage = [&](t_symbol *sel, long count, t_atom *a) {
    // The kernel's outlet may hand a value's name on as "array <name>".
    t_symbol *s = count == 1 && a->a_type == atomtype_sym ? a->a_w.w_sym : sel;
    t_symbol *space = nullptr, *name = nullptr;
    t_object *o = nullptr;
    // The lookup has to happen inside the callback, as the test is about the name resolving during
    // the send. If it fails, inside stays empty and the last comparison reports it.
    if (reg_object_singlesym_split_resolve(s, &space, &name, &o) == KERR_NONE && o)
      inside = std::string(space->s_name) + " " + arrayText(reinterpret_cast<t_atomarray *>(o));
  };
  input(x, 0, "[4 5]");
  std::vector<std::string> lines = out.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("obj:array:"), std::string::npos) << lines[0];
  EXPECT_EQ(inside, "array 4 5");
}

TEST_F(ArrayJoin, ToListNamesANestedArrayUnlessFlattening) {
  t_object *x = make("array.tolist", "@flatten 0");
  Listener &out = listen(x, 0);
  input(x, 0, "1 [2 [3]]");
  std::vector<std::string> lines = out.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("list 1 obj:array:", 0), 0u) << lines[0];
}

// 300 levels: the first 256 nested arrays are walked into, the next one is
// sent by its name, which reaches the rest while the list is delivered.
TEST_F(ArrayJoin, ToListFlattensDownTo256LevelsAndNamesWhatLiesDeeper) {
  t_object *x = make("array.tolist", "@flatten 1");
  long count = 0;
  std::string deeper = "<not found>";
  watch(x, 1, [&](long, t_symbol *, long n, t_atom *a) {
    count = n;
    // The name of the unexpanded remainder can only be the last atom, since each level of the
    // chain holds its number first and its nested array second.
    t_symbol *last = n > 0 && a[n - 1].a_type == atomtype_sym ? a[n - 1].a_w.w_sym : nullptr;
    // The retained reference keeps the array alive while its atoms are read, and is released in
    // the same branch.
    if (t_object *v = last ? arrayobj_findregistered_retain(last) : nullptr) {
      long k = 0;
      t_atom *p = nullptr;
      atomarray_getatoms(reinterpret_cast<t_atomarray *>(v), &k, &p);
      deeper = valueText(k, p);
      arrayobj_release(v);
    }
  });
  input(x, 0, chainText(0, 299));
  std::vector<std::string> lines = heard();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("0: list " + numbersText(0, 256) + " obj:array:", 0), 0u) << lines[0].substr(0, 200);
  // Numbers 0 to 256 make 257 atoms, and the name of the array that starts at 257 is one more.
  EXPECT_EQ(count, 258);
  EXPECT_EQ(deeper, chainText(257, 299));
}

TEST_F(ArrayJoin, ToListSendsANestedTextAsAPlainSymbol) {
  t_object *x = make("array.tolist");
  watch(x, 1);
  t_string *t = string_new("hello there");
  t_atom a[2];
  atom_setsym(&a[0], gensym("say"));
  // The atom holds just a pointer to the string, so the test keeps ownership and frees it after
  // the message returns. An atom still holding the object would be logged as <string>, not as its
  // words.
  atom_setobj(&a[1], t);
  typedmess(x, gensym("list"), 2, a);
  freeobject(reinterpret_cast<t_object *>(t));
  EXPECT_EQ(heard(), std::vector<std::string>{"0: say hello there"});
}

TEST_F(ArrayJoin, ThinKeepsTheNamesItSendsResolvable) {
  t_object *x = make("array.thin");
  Listener &out = listen(x, 0);
  std::vector<std::string> named;
  out.onMessage = [&](t_symbol *, long count, t_atom *a) {
    t_object *v = count == 1 ? arrayobj_findregistered_retain(a->a_w.w_sym) : nullptr;
    if (!v) return;
    auto *arr = reinterpret_cast<t_atomarray *>(v);
    for (t_atom_long i = 0; i < atomarray_getsize(arr); ++i) {
      t_atom e;
      atomarray_getindex(arr, (long)i, &e);
      // Each element is expected to be a symbol naming a nested array. An object atom would print
      // as <atomarray>, which fails the lookup after the send.
      named.push_back(text(1, &e));
    }
    arrayobj_release(v);
  };
  input(x, 0, "[1] [1]");
  ASSERT_EQ(named.size(), 2u);  // two nested values, two objects
  for (const std::string &n : named) {
    // Delivery is over by now, so a name resolves here only if its array outlived the message that
    // carried it.
    t_object *v = arrayobj_findregistered_retain(gensym(n.c_str()));
    EXPECT_NE(v, nullptr) << n;
    if (v) arrayobj_release(v);
  }
}

}  // namespace
}  // namespace zel::test
