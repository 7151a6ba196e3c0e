// "dictwrap": dictionary values as objects with atom results.

#include "tests/objects/data/dict_testing.h"
#include "tests/support/temp_folder.h"

namespace zel::test {
namespace {

// Wrappers are made outside any patcher box, so make() does not serve here. They go into owned_
// all the same, and TearDown frees them with the boxes.
class Dictwrap : public DictTest {
 protected:
  t_object *wrap(const std::string &args = "") {
    std::vector<t_atom> a = atoms(args);
    auto *w = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("dictwrap"), (long)a.size(), a.data()));
    // TearDown frees whatever is in owned_, so a failed creation is kept out of it.
    if (w) owned_.push_back(w);
    return w;
  }
  // Calls a method with the atoms of the text; the method's result code.
  long call(t_object *w, const char *selector, const std::string &args, t_atom *rv) {
    std::vector<t_atom> a = atoms(args);
    // rv is often reused, so the last result is cleared first. A method that sets nothing then
    // leaves no old object behind for drop() to free a second time.
    rv->a_type = atomtype_nothing;
    rv->a_w.w_long = 0;
    return (long)object_method_typed(w, gensym(selector), (long)a.size(), a.data(), rv);
  }
  // Frees an object a method handed back.
  void drop(t_atom *rv) {
    // Only for objects that are the caller's. The text object from the stringify methods stays
    // with the wrapper and must not be passed here.
    if (rv->a_type == atomtype_obj && rv->a_w.w_obj) freeobject((t_object *)rv->a_w.w_obj);
  }
};

TEST_F(Dictwrap, NamedWrappersShareAndTextArgumentsParse) {
  t_object *box = make("dict", "wrap_shared");
  t_object *w = wrap("wrap_shared");
  t_atom rv;
  // Written through the wrapper and read through the box: both use the one dictionary registered
  // as wrap_shared.
  call(w, "set", "k 5", &rv);
  Listener &value = listen(box, 1);
  send(box, 0, "get k");
  EXPECT_EQ(value.take(), std::vector<std::string>{"k 5"});
  // The first argument is the name; the rest is read as dictionary text.
  t_object *parsed = wrap("wrap_parsed name : joe");
  EXPECT_EQ(valuesOf(dictNamed("wrap_parsed"), "name"), "joe");
  (void)parsed;
}

TEST_F(Dictwrap, GetGivesCopiesArraysAndElements) {
  t_object *w = wrap("wrap_get");
  t_atom rv;
  call(w, "set", "l 1 2 3", &rv);
  // The :: steps into a nested dictionary, and replace makes n because it is not there yet.
  call(w, "replace", "n::k 1", &rv);
  ASSERT_EQ(call(w, "get", "n", &rv), 0);
  auto *inner = (t_object *)atom_getobj(&rv);
  ASSERT_EQ(object_classname(inner), gensym("dictwrap"));
  t_atom ignored;
  // Changes k in the wrapper that get returned. The stored dictionary must still say 1, or get
  // would have handed out the original.
  call(inner, "set", "k 2", &ignored);
  t_object *n = nullptr;
  dictionary_getdictionary(dictNamed("wrap_get"), gensym("n"), &n);
  EXPECT_EQ(valuesOf((t_dictionary *)n, "k"), "1");
  drop(&rv);
  ASSERT_EQ(call(w, "get", "l", &rv), 0);
  ASSERT_EQ(object_classname(atom_getobj(&rv)), gensym("atomarray"));
  EXPECT_EQ(arrayText((t_atomarray *)atom_getobj(&rv)), "1 2 3");
  // Elements count from 0: l holds 1 2 3, so l[1] is 2 and l[3] is one past the end, which fails
  // with -1.
  ASSERT_EQ(call(w, "get", "l[1]", &rv), 0);
  EXPECT_EQ(text(1, &rv), "2");
  EXPECT_EQ(call(w, "get", "l[3]", &rv), -1);
  EXPECT_EQ(call(w, "get", "missing", &rv), -1);
}

TEST_F(Dictwrap, Queries) {
  t_object *w = wrap();
  t_atom rv;
  EXPECT_EQ(call(w, "getkeys", "", &rv), -1);
  call(w, "set", "b 1", &rv);
  call(w, "set", "a 1.5", &rv);
  // b was set before a, so the answer "a b" shows that the argument 1 asks for sorted keys.
  ASSERT_EQ(call(w, "getkeys", "1", &rv), 0);
  EXPECT_EQ(arrayText((t_atomarray *)atom_getobj(&rv)), "a b");
  drop(&rv);
  call(w, "contains", "a", &rv);
  EXPECT_EQ(text(1, &rv), "1");
  // A path whose first part is missing is answered with 0; it is not an error.
  call(w, "contains", "x::y", &rv);
  EXPECT_EQ(text(1, &rv), "0");
  call(w, "getsize", "b", &rv);
  EXPECT_EQ(text(1, &rv), "1");
  call(w, "gettype", "a", &rv);
  EXPECT_EQ(text(1, &rv), "float");
  // For a missing key the answer is the number 0 in place of a type name.
  call(w, "gettype", "none", &rv);
  EXPECT_EQ(text(1, &rv), "0");
  EXPECT_TRUE(console_.take().empty());
}

TEST_F(Dictwrap, Stringify) {
  t_object *w = wrap();
  t_atom rv;
  call(w, "set", "a 1", &rv);
  call(w, "set", "b x y", &rv);
  ASSERT_EQ(call(w, "stringify_unformatted", "", &rv), 0);
  auto *cache = (t_object *)atom_getobj(&rv);
  // Copied now, because the later stringify call rewrites the text of this same object.
  std::string one = string_getptr((t_string *)cache);
  EXPECT_EQ(one.find('\n'), std::string::npos) << one;
  t_dictionary *back = nullptr;
  ASSERT_EQ(dictobj_dictionaryfromstring(&back, one.c_str(), 1, nullptr), KERR_NONE);
  EXPECT_EQ(valuesOf(back, "b"), "x y");
  freeobject((t_object *)back);
  ASSERT_EQ(call(w, "stringify", "", &rv), 0);
  EXPECT_EQ(atom_getobj(&rv), cache);  // the wrapper keeps one text
  EXPECT_NE(std::string(string_getptr((t_string *)cache)).find('\n'), std::string::npos);
  long length = 0;
  char *textOut = nullptr;
  ASSERT_EQ((long)object_method(w, gensym("getvaluetext"), &length, &textOut), 0);
  // This message gives the one-line form, with its length, in a block that the caller frees.
  EXPECT_EQ(std::string(textOut, (size_t)length), one);
  sysmem_freeptr(textOut);
}

TEST_F(Dictwrap, CompressedTextParsesBack) {
  t_object *w = wrap();
  t_atom rv;
  call(w, "set", "k 1 2", &rv);
  call(w, "replace", "n::m word", &rv);
  ASSERT_EQ(call(w, "stringify_compressed", "", &rv), 0);
  std::string packed = string_getptr((t_string *)atom_getobj(&rv));
  // No brace at all means that this is not plain JSON, so parse has to recognise the packed form
  // by itself.
  EXPECT_EQ(packed.find('{'), std::string::npos) << packed;
  t_object *other = wrap();
  t_atom text;
  atom_setsym(&text, gensym(packed.c_str()));
  object_method_typed(other, gensym("parse"), 1, &text, &rv);
  // Both wrappers were made without a name, so it is read from the attribute. The clones belong to
  // the test and are freed below.
  auto *a = (t_dictionary *)dictobj_findregistered_clone(object_attr_getsym(w, gensym("name")));
  auto *b = (t_dictionary *)dictobj_findregistered_clone(object_attr_getsym(other, gensym("name")));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(dictionary_compare(a, b, 0), 0);
  freeobject((t_object *)a);
  freeobject((t_object *)b);
}

TEST_F(Dictwrap, ExportYamlWithoutSuffixWritesJson) {
  TempFolder folder;
  t_object *w = wrap();
  t_atom rv;
  call(w, "set", "k 1", &rv);
  EXPECT_EQ(call(w, "export_yaml", folder.file("data"), &rv), 0);
  ASSERT_TRUE(folder.exists("data.json"));
  EXPECT_EQ(folder.read("data.json").find('{'), 0u);
  t_object *other = wrap();
  // The same path without a suffix is used for reading, so import_json has to add .json just as
  // the export did.
  call(other, "import_json", folder.file("data"), &rv);
  EXPECT_EQ(call(other, "getsize", "k", &rv), 0);
  EXPECT_EQ(text(1, &rv), "1");
}

}  // namespace
}  // namespace zel::test
