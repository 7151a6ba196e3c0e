// Nested values: comparison, output forms, reduced copies and the JSON
// text of arrays.

#include <algorithm>

#include "kernel/sys/sysmem_internal.h"
#include "tests/objects/data/data_testing.h"

namespace zel::test {
namespace {

using Nested = DataTest;

// The four helpers here return an atom by value, so a row of a case table can be written inline.
// This one carries just the pointer, which leaves freeing the object to whoever made it or holds
// it.
t_atom obj(void *o) {
  t_atom a;
  atom_setobj(&a, o);
  return a;
}
t_atom sym(const char *s) {
  t_atom a;
  atom_setsym(&a, gensym(s));
  return a;
}
t_atom num(t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  return a;
}
t_atom real(double v) {
  t_atom a;
  atom_setfloat(&a, v);
  return a;
}

// The number of elements is the number of atoms the text parses to, so "1 2" gives two. The vector
// is gone when the function returns, so the array has to keep its own copies of the atoms.
t_atomarray *arrayOf(const std::string &text) {
  std::vector<t_atom> a = atoms(text);
  return atomarray_new((long)a.size(), a.data());
}

// A result of 0 means equal and 1 means different. The words emptyarray, emptystring and emptydict
// equal an empty object of their kind, and a symbol equals a string object with the same text. The
// integer 1 differs from the float 1.0, while 0.1 + 0.2 equals 0.3 although the two doubles are
// not bit for bit the same; 0.3 and 0.31 stay different.
TEST_F(Nested, ElementComparison) {
  t_atomarray *empty = atomarray_new(0, nullptr);
  t_atomarray *full = arrayOf("1");
  t_string *blank = string_new("");
  t_string *foo = string_new("foo");
  t_dictionary *d = dictionary_new();
  struct Case {
    t_atom a, b;
    long expected;
  } cases[] = {
      {sym("emptyarray"), obj(empty), 0}, {obj(empty), sym("emptyarray"), 0}, {sym("emptyarray"), obj(full), 1},
      {sym("emptystring"), obj(blank), 0}, {sym("emptydict"), obj(d), 0},     {num(1), real(1.0), 1},
      {real(0.1 + 0.2), real(0.3), 0},     {real(0.3), real(0.31), 1},        {sym("foo"), obj(foo), 0},
      {sym("bar"), obj(foo), 1},           {num(2), num(2), 0},              {sym("a"), sym("b"), 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(text(1, &c.a) + " vs " + text(1, &c.b));
    EXPECT_EQ(arrayobj_compare_atoms(&c.a, &c.b), c.expected);
  }
  // Several rows share these objects, so they are freed after the last comparison.
  for (void *o : {(void *)empty, (void *)full, (void *)blank, (void *)foo, (void *)d}) freeobject((t_object *)o);
}

TEST_F(Nested, NamesCompareByTheirValues) {
  t_atomarray *x = arrayOf("1 2"), *y = arrayOf("1 2");
  t_dictionary *d = dictionary_new();
  // The names start as null, so registering has to supply a generated one, which the test reads
  // back below.
  t_symbol *nx = nullptr, *ny = nullptr, *nd = nullptr;
  arrayobj_register((t_object *)x, &nx);
  arrayobj_register((t_object *)y, &ny);
  dictobj_register((t_object *)d, &nd);
  // The space and the name are joined into one symbol, the form in which a registered value
  // travels as a plain atom.
  t_atom a = sym(reg_object_singlesym(gensym("array"), nx)->s_name);
  t_atom b = sym(reg_object_singlesym(gensym("array"), ny)->s_name);
  t_atom c = sym(reg_object_singlesym(gensym("dictionary"), nd)->s_name);
  // The two symbols differ, so the 0 on the next line can come only from looking up both names and
  // comparing the contents, "1 2" with "1 2".
  EXPECT_NE(a.a_w.w_sym, b.a_w.w_sym);
  EXPECT_EQ(arrayobj_compare_atoms_complex(&a, &b), 0);
  EXPECT_EQ(arrayobj_compare_atoms_complex(&a, &c), 1);
  // A symbol that names no registered value takes part too and equals itself.
  t_atom plain = sym("plain");
  EXPECT_EQ(arrayobj_compare_atoms_complex(&plain, &plain), 0);
  for (void *o : {(void *)x, (void *)y, (void *)d}) freeobject((t_object *)o);
}

TEST_F(Nested, OutputFormRegistersAndHoldsAnUnregisteredValue) {
  t_atomarray *nested = arrayOf("3");
  t_atom element = obj(nested), out;
  t_object *held = nullptr;
  // The array has no name yet, so the call registers it and hands back a reference through held,
  // which the test must release.
  ASSERT_EQ(arrayobj_prep_atom_for_output(&element, &out, &held, 0), KERR_NONE);
  ASSERT_EQ(out.a_type, atomtype_sym);
  EXPECT_EQ(std::string(out.a_w.w_sym->s_name).rfind("obj:array:u", 0), 0u);
  EXPECT_EQ(held, (t_object *)nested);
  object_release(held);
  // The name must still lead to the same array after held is released, since the test has yet to
  // free its own array.
  t_symbol *space = nullptr, *name = nullptr;
  t_object *found = nullptr;
  EXPECT_EQ(reg_object_singlesym_split_resolve(out.a_w.w_sym, &space, &name, &found), KERR_NONE);
  EXPECT_EQ(found, (t_object *)nested);
  freeobject((t_object *)nested);
  t_string *s = string_new("hi");
  element = obj(s);
  // With the last argument 1 a string comes out as its text in a symbol, not as a registered name,
  // and null is passed for the holder.
  arrayobj_prep_atom_for_output(&element, &out, nullptr, 1);
  EXPECT_EQ(out.a_w.w_sym, gensym("hi"));
  freeobject((t_object *)s);
}

TEST_F(Nested, AReducedCopyHoldsOnlyPlainAtoms) {
  t_atomarray *x = atomarray_new(0, nullptr);
  atomarray_flags(x, 3);
  t_string *words = string_new("words");
  t_atomarray *inner = arrayOf("1");
  t_object *other = (t_object *)linklist_new();
  // One atom of each kind: three plain ones, a string, an array and an object that is neither. The
  // test frees x at the end and does not free the three objects put into it separately.
  t_atom in[] = {num(1), real(2.5), sym("s"), obj(words), obj(inner), obj(other)};
  atomarray_setatoms(x, 6, in);
  long count = 0;
  t_atom *out = nullptr;
  // The block in out belongs to the caller and goes back through sysmem_freeptr.
  ASSERT_EQ(arrayobj_cloneatoms_reducing(x, &count, &out), KERR_NONE);
  ASSERT_EQ(count, 6);
  EXPECT_EQ(text(4, out), "1 2.5 s words");
  EXPECT_EQ(std::string(out[4].a_w.w_sym->s_name).rfind("obj:array:", 0), 0u);
  EXPECT_EQ(out[5].a_w.w_sym, gensym("<other-object>"));
  t_symbol *space, *name;
  t_object *clone = nullptr;
  ASSERT_EQ(reg_object_singlesym_split_resolve(out[4].a_w.w_sym, &space, &name, &clone), KERR_NONE);
  // The name in the copy leads to a clone and not to inner itself, so the clone is freed here
  // apart from x.
  EXPECT_NE(clone, (t_object *)inner);
  freeobject(clone);
  sysmem_freeptr(out);
  freeobject((t_object *)x);
}

TEST_F(Nested, TextForm) {
  t_object *w = (t_object *)object_new(gensym("nobox"), gensym("arraywrap"), gensym("arraywrap"), (void *)0, (void *)nullptr);
  ASSERT_NE(w, nullptr);
  owned_.push_back(w);
  long count = 1;
  // With count 1 and p aimed at value, the wrapper's atom is written into this local variable.
  t_atom value, *p = &value;
  object_getvalueof(w, &count, &p);
  // This pointer is read again after each parse, so parsing has to refill the same array object
  // and must not replace it.
  auto *array = (t_atomarray *)atom_getobj(&value);
  // The middle row is not JSON: the call reports KERR_GENERIC, yet the array takes the three atoms
  // of the plain text. A single JSON object becomes an array with one dictionary in it.
  struct Case {
    const char *text, *value;
    t_zel_err result;
  } cases[] = {{"[1, \"x\", [2, 3]]", "1 <string> <atomarray>", KERR_NONE},
               {"1 2 3", "1 2 3", KERR_GENERIC},
               {"{}", "<dictionary>", KERR_NONE}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    t_atom t = sym(c.text);
    EXPECT_EQ(arraywrap_parse(w, &t), c.result);
    EXPECT_EQ(arrayText(array), c.value);
  }
  // The last row of the table left a dictionary in the array, so the nested text is parsed again
  // before its inner size is read.
  t_atom t = sym("[1, \"x\", [2, 3]]");
  arraywrap_parse(w, &t);
  t_atom last;
  atomarray_getindex(array, 2, &last);
  EXPECT_EQ(atomarray_getsize((t_atomarray *)atom_getobj(&last)), 2);

  t_atom nested[] = {obj(atomarray_new(0, nullptr))};
  atomarray_setatoms(array, 1, nested);
  t_atom result;
  ASSERT_EQ(arraywrap_stringify(w, &result), KERR_NONE);
  std::string json = string_getptr((t_string *)atom_getobj(&result));
  // Whitespace is removed so that the check does not depend on how the JSON is laid out.
  json.erase(std::remove_if(json.begin(), json.end(), ::isspace), json.end());
  EXPECT_EQ(json, "[[]]");
  freeobject((t_object *)atom_getobj(&result));
}

TEST_F(Nested, OtherJsonValuesAreReportedAndLeaveTheArray) {
  t_object *x = make("array", "4 5");
  // Lines posted while the box was made are dropped, so the count below covers the parse alone.
  console_.take();
  // A blank text gives an error and one console line, and the two elements 4 and 5 stay as they
  // were.
  t_atom t = sym("   ");
  EXPECT_EQ(arrayobj_parse_impl(x, &t, 1), KERR_GENERIC);
  auto lines = console_.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].text.find("could not parse text to arrayobj"), std::string::npos);
  EXPECT_EQ(object_attr_getlong(x, gensym("size")), 2);
}

}  // namespace
}  // namespace zel::test
