// Whether an attribute still holds its default, the attribute attributes a
// box saves under "saved_attribute_attributes" and reads back, and the
// frozen attributes it writes.

#include <cstddef>
#include <string>
#include <vector>

#include "tests/patcher/styles/style_testing.h"
#include "zel/jpatcher_document.h"

namespace zel::test {
namespace {

// A box class of T (a Box first), its own object, not yet registered. Any
// box flag: a class without one is held by an object box.
template <typename T>
t_class *newBoxClass(const char *name) {
  // The unary plus turns the captureless lambda into a plain function pointer, which is what
  // asMethod is handed. The class is looked up by s, the name the object is being made under, so
  // one T can serve several class names, as LateSaveBox does for "latesavebox" and "markedbox".
  auto make = +[](t_symbol *s, long argc, t_atom *argv) -> void * {
    auto *x = static_cast<T *>(object_alloc(class_findbyname(gensym("box"), s)));
    // A box that jbox_new refuses is released here and reported as null, so the tests check for
    // null before they use a new box.
    if (jbox_new(&x->box.ob, boxflag_nogrow, argc, argv) != KERR_NONE) {
      freeobject(&x->box.ob);
      return nullptr;
    }
    // The box names itself as the object it holds, and this is set before jbox_ready is called on
    // it.
    x->box.object = &x->box.ob;
    jbox_ready(&x->box.ob);
    return x;
  };
  // sizeof(T) makes each instance as large as the whole struct, so the long fields behind the Box
  // are part of the allocation. They own nothing, which is why the free method calls jbox_free and
  // no more.
  t_class *k = class_new(name, zel::asMethod(make), zel::asMethod(+[](T *x) { jbox_free(&x->box.ob); }), sizeof(T),
                         nullptr, atomtype_gimme, 0);
  jbox_initclass(k, boxflag_nogrow);
  return k;
}

// "savedattrbox": two attributes whose "label" and "range" are saved when
// they differ from their defaults ("alpha" and "zeta", registered in that
// reverse order), and "plain", which saves none of its attribute attributes.
struct SavedAttrBox {
  // The Box stays first because the t_object pointer is also the start of the struct, and the
  // attribute offsets below are counted from there.
  zel::patcher::Box box;
  t_atom_long alpha, zeta, plain;
};

// The static initializer runs once per process, so the tests that use this class share it. A
// change made to the class itself would carry over into later tests, which is why they change
// attribute attributes on a single box.
t_class *savedAttrClass() {
  static t_class *c = [] {
    t_class *k = newBoxClass<SavedAttrBox>("savedattrbox");
    const std::pair<const char *, size_t> fields[] = {{"zeta", offsetof(SavedAttrBox, zeta)},
                                                      {"alpha", offsetof(SavedAttrBox, alpha)},
                                                      {"plain", offsetof(SavedAttrBox, plain)}};
    for (const auto &[name, offset] : fields) {
      class_addattr(k, attr_offset_new(name, gensym("long"), 0, nullptr, nullptr, (long)offset));
      class_attr_addattr_parse(k, name, "label", gensym("symbol"), 0, "Untitled");
      class_attr_addattr_parse(k, name, "range", gensym("atom"), 0, "0 1");
      // There are three levels here: the box's attribute, its "label" or "range", and the marks on
      // those. The attribute is itself an object and "label" is an attribute of it, so "save" and
      // "default" are added by treating attr as the object and "label" as its attribute. Both must
      // exist before they can be marked.
      t_object *attr = class_attr_get(k, gensym(name));
      object_attr_addattr_parse(attr, "label", "save", gensym("long"), 0, "1");
      object_attr_addattr_parse(attr, "label", "default", gensym("symbol"), 0, "Untitled");
      object_attr_addattr_parse(attr, "range", "save", gensym("long"), 0, "1");
      object_attr_addattr_parse(attr, "range", "default", gensym("atom"), 0, "0 1");
      // "plain" has the same label, range, save marks and defaults as the other two. The missing
      // "attr_attr_save" is the one difference, so a test that sees its label left out knows this
      // mark decided it.
      if (std::string(name) != "plain") class_attr_addattr_parse(k, name, "attr_attr_save", gensym("long"), 0, "1");
    }
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

class ObjectDefaultsTest : public StyleTest {
 protected:
  // The class has to be registered before a test asks for a "savedattrbox" by name. From the
  // second test on, the call just returns the existing class.
  void SetUp() override {
    StyleTest::SetUp();
    savedAttrClass();
  }
  // Parses text into atoms and sets them as the attribute attribute.
  static t_zel_err setAttrAttr(t_object *x, const char *attr, const char *name, const char *text) {
    // A zero count and a null pointer ask atom_setparse to allocate the array, which this method
    // then has to free.
    long n = 0;
    t_atom *atoms = nullptr;
    atom_setparse(&n, &atoms, text);
    // The attribute is made local to the object before it is changed. Without this step the new
    // value could land on the attribute shared through the class, and a fresh box would no longer
    // show "Untitled".
    object_attr_enforcelocal(x, gensym(attr));
    t_zel_err err = object_attr_attr_setvalueof(x, gensym(attr), gensym(name), n, atoms);
    sysmem_freeptr(atoms);
    return err;
  }
  static std::string attrAttrText(t_object *x, const char *attr, const char *name) {
    long n = 0;
    t_atom *atoms = nullptr;
    if (object_attr_attr_getvalueof(x, gensym(attr), gensym(name), &n, &atoms) != KERR_NONE) return "<none>";
    char *text = nullptr;
    long size = 0;
    atom_gettext(n, atoms, &size, &text, 0);
    // The text is copied into the string before its buffer is freed. Several atoms come out
    // separated by spaces, so a range of two longs reads "0 1".
    std::string out = text ? text : "";
    sysmem_freeptr(text);
    sysmem_freeptr(atoms);
    return out;
  }
  static t_dictionary *sub(t_dictionary *d, const char *key) {
    // o stays null when the key is absent, so the result doubles as a test for presence. The
    // dictionary returned still belongs to d and must not be used after d is freed.
    t_object *o = nullptr;
    dictionary_getdictionary(d, gensym(key), &o);
    return reinterpret_cast<t_dictionary *>(o);
  }
  static std::vector<std::string> keys(t_dictionary *d) {
    long n = 0;
    t_symbol **k = nullptr;
    std::vector<std::string> out;
    // A null dictionary or a failed lookup gives an empty list, so a missing dictionary shows up
    // as a key mismatch and not as a crash.
    if (!d || dictionary_getkeys_ordered(d, &n, &k) != KERR_NONE) return out;
    for (long i = 0; i < n; ++i) out.push_back(k[i]->s_name);
    // The names were copied into strings above, so the key array can be released before returning.
    dictionary_freekeys(d, n, k);
    return out;
  }
  static std::string saved(t_object *p) {
    t_handle h = nullptr;
    // EXPECT is used because ASSERT returns without a value and would not compile in a function
    // that returns a string.
    EXPECT_EQ(jpatcher_savetohandle(p, &h), KERR_NONE);
    // The length comes from the size of the handle, which can include terminating zero bytes.
    // These are stripped so that two saves can be compared and the text parsed again.
    std::string s = h ? std::string(*h, (size_t)sysmem_handlesize(h)) : std::string();
    while (!s.empty() && s.back() == 0) s.pop_back();
    if (h) sysmem_freehandle(h);
    return s;
  }
  // Asks one box to write itself, without saving the patcher around it. The caller owns the
  // dictionary and frees it.
  static t_dictionary *boxDictionary(t_object *box) {
    t_dictionary *d = dictionary_new();
    object_method(box, gensym("appendtodictionary"), d);
    return d;
  }
};

TEST_F(ObjectDefaultsTest, TheValueAgainstTheDefaultByCountTypeAndValue) {
  t_object *p = empty();
  t_object *x = styled(p);
  ASSERT_NE(x, nullptr);
  struct Row {
    const char *deflt;  // null: no "default"
    const char *value;
    long isDefault;
  } rows[] = {
      {"0.5", "0", 0},      // a float default against a long of another value
      {"0.5", "0.5", 1},    // the same float
      {"0", "0.", 0},       // a long against a float of the same value
      {"3", "3.0005", 0},   // within the kernel's loose number equality, yet not the default: kept when saved
      {"1 2", "1", 0},      // two atoms against one
      {"1 2", "1 2", 1},    // the same two
      {"1", "1 2", 0},      // one against two
      {"abc", "abc", 1},    // the same symbol
      {"abc", "abd", 0},    // another symbol
      {nullptr, "0", 0},    // no default at all
  };
  // Each row gets an attribute of its own, probe0, probe1 and so on. With a shared name, the
  // default set by an earlier row would still be there for the last row, which needs to have none.
  int i = 0;
  for (const Row &r : rows) {
    const std::string name = "probe" + std::to_string(i++);
    SCOPED_TRACE(name + " default " + (r.deflt ? r.deflt : "none") + " value " + r.value);
    // The type "atom" keeps what was parsed, so "0" stays a long and "0." a float, and a row can
    // hold one atom or two. The attribute must exist before "default" can be put on it.
    ASSERT_EQ(object_addattr_parse(x, name.c_str(), gensym("atom"), 0, r.value), KERR_NONE);
    if (r.deflt) object_attr_addattr_parse(x, name.c_str(), "default", gensym("atom"), 0, r.deflt);
    EXPECT_EQ(object_isdefaultattribute(x, gensym(name.c_str())), r.isDefault);
  }
  // An unknown attribute and a null object both answer 0. "probe0" does exist on x, so in the
  // second call it is the null object that gives the result.
  EXPECT_EQ(object_isdefaultattribute(x, gensym("nosuchattribute")), 0);
  EXPECT_EQ(object_isdefaultattribute(nullptr, gensym("probe0")), 0);
}

TEST_F(ObjectDefaultsTest, AnInheritedStyleAttributeCountsAsDefaultWhateverItsValue) {
  t_object *p = empty();
  t_object *x = styled(p);
  ASSERT_NE(x, nullptr);
  ASSERT_TRUE(object_attr_isstyleattr(x, gensym("bgcolor")));
  // A default that the inherited value does not equal.
  object_attr_addattr_parse(x, "bgcolor", "default", gensym("float64"), 0, "0.125 0.25 0.375 1.");
  // The flag is set by hand while the value differs from the default, so the 1 expected below can
  // only come from the inheritance.
  object_attr_setinherited(x, gensym("bgcolor"), 1, 0);
  ASSERT_EQ(object_attr_getinherited(x, gensym("bgcolor")), 1);
  EXPECT_EQ(object_isdefaultattribute(x, gensym("bgcolor")), 1);
  // An attribute whose style alias is inherited counts as default too.
  ASSERT_EQ(object_addattr_parse(x, "aliased", gensym("atom"), 0, "7"), KERR_NONE);
  // The value 7 differs from the default 8, so the first answer is 0. Adding the alias then turns
  // it into 1 although neither number changed.
  object_attr_addattr_parse(x, "aliased", "default", gensym("atom"), 0, "8");
  EXPECT_EQ(object_isdefaultattribute(x, gensym("aliased")), 0);
  object_attr_addattr_format(x, "aliased", "stylealias", gensym("symbol"), 0, "s", gensym("bgcolor"));
  EXPECT_EQ(object_isdefaultattribute(x, gensym("aliased")), 1);
  // Set on the box itself it is no longer inherited, and compared.
  t_atom c[4];
  // 0.9 in all four components matches none of the first three default components, so once the
  // flag is cleared the comparison has to answer 0.
  for (int k = 0; k < 4; ++k) atom_setfloat(c + k, 0.9);
  object_attr_setvalueof(x, gensym("bgcolor"), 4, c);
  object_attr_setinherited(x, gensym("bgcolor"), 0, 0);
  ASSERT_EQ(object_attr_getinherited(x, gensym("bgcolor")), 0);
  EXPECT_EQ(object_isdefaultattribute(x, gensym("bgcolor")), 0);
  // With "bgcolor" no longer inherited the alias has no effect, and 7 is compared with 8 again.
  EXPECT_EQ(object_isdefaultattribute(x, gensym("aliased")), 0);
}

TEST_F(ObjectDefaultsTest, NothingChangedWritesNoSavedAttributeAttributes) {
  t_object *p = empty();
  t_object *x = boxOf(gensym("savedattrbox"), p, "{}");
  ASSERT_NE(x, nullptr);
  t_dictionary *d = dictionary_new();
  // Checked twice: once by calling the append function directly and once through the box's own
  // save. In both cases the key itself must be absent, not present with an empty dictionary.
  object_append_saved_attr_attributes(x, d);
  EXPECT_FALSE(dictionary_hasentry(d, gensym("saved_attribute_attributes")));
  freeobject(reinterpret_cast<t_object *>(d));
  t_dictionary *written = boxDictionary(x);
  EXPECT_FALSE(dictionary_hasentry(written, gensym("saved_attribute_attributes")));
  freeobject(reinterpret_cast<t_object *>(written));
  // A change under an attribute that does not save its attribute attributes
  // is not written either.
  ASSERT_EQ(setAttrAttr(x, "plain", "label", "Changed"), KERR_NONE);
  written = boxDictionary(x);
  EXPECT_FALSE(dictionary_hasentry(written, gensym("saved_attribute_attributes")));
  freeobject(reinterpret_cast<t_object *>(written));
  freeobject(x);
}

TEST_F(ObjectDefaultsTest, AFrozenAttributeIsWrittenAtItsFrozenValueAndListedOnlyWhenFrozenByHand) {
  t_object *p = empty();
  t_object *x = boxOf(gensym("savedattrbox"), p, "{}");
  ASSERT_NE(x, nullptr);
  // None of the three attributes of this class carries a "save" mark of its own, so a value found
  // in the dictionary below is there because the attribute is frozen. "plain" is set but not
  // frozen, as the control.
  object_attr_setlong(x, gensym("alpha"), 7);
  object_attr_setlong(x, gensym("zeta"), 4);
  object_attr_setlong(x, gensym("plain"), 5);
  ASSERT_EQ(object_attr_freeze(x, gensym("alpha"), 1), KERR_NONE);
  ASSERT_EQ(object_attr_freeze(x, gensym("zeta"), 1), KERR_NONE);
  // The "autofrozen" mark separates the two frozen attributes: "zeta" is still written with its
  // value 4 but is left out of "frozen_box_attributes".
  ASSERT_EQ(object_attr_addattr_parse(x, "zeta", "autofrozen", gensym("long"), 0, "1"), KERR_NONE);
  // Changed after the freeze, so the live value is 9 while the save must still hold 7.
  object_attr_setlong(x, gensym("alpha"), 9);
  struct Row {
    const char *name;
    t_atom_long written;  // -1: not written
  };
  const Row frozen[] = {{"alpha", 7}, {"zeta", 4}, {"plain", -1}};
  // Once thawed, "alpha" is not written at all, not even with its live value 9, while "zeta" stays
  // frozen and keeps its 4.
  const Row thawed[] = {{"alpha", -1}, {"zeta", 4}, {"plain", -1}};
  auto check = [&](const Row(&rows)[3], const std::vector<std::string> &listed) {
    t_dictionary *d = boxDictionary(x);
    for (const Row &r : rows) {
      SCOPED_TRACE(r.name);
      // v keeps -1 unless the key is found. This works as a marker because the values set in this
      // test are all positive.
      t_atom_long v = -1;
      if (dictionary_hasentry(d, gensym(r.name))) dictionary_getlong(d, gensym(r.name), &v);
      EXPECT_EQ(v, r.written);
    }
    long n = 0;
    t_atom *av = nullptr;
    // The list stays empty when "frozen_box_attributes" is absent, so an expected {} means that no
    // names were listed.
    std::vector<std::string> names;
    if (dictionary_getatoms(d, gensym("frozen_box_attributes"), &n, &av) == KERR_NONE)
      for (long i = 0; i < n; ++i) names.push_back(atom_getsym(av + i)->s_name);
    EXPECT_EQ(names, listed);
    freeobject(reinterpret_cast<t_object *>(d));
  };
  {
    SCOPED_TRACE("frozen");
    check(frozen, {"alpha"});
  }
  ASSERT_EQ(object_attr_freeze(x, gensym("alpha"), 0), KERR_NONE);
  {
    SCOPED_TRACE("alpha thawed");
    check(thawed, {});
  }
  freeobject(x);
}

TEST_F(ObjectDefaultsTest, ReadingWithoutSavedAttributeAttributesChangesNothing) {
  t_object *p = empty();
  t_object *x = boxOf(gensym("savedattrbox"), p, "{}");
  ASSERT_NE(x, nullptr);
  // The label is changed first, so that both an unwanted read ("Theirs") and an unwanted reset
  // ("Untitled") would show.
  ASSERT_EQ(setAttrAttr(x, "alpha", "label", "Mine"), KERR_NONE);
  // The dictionary holds "alpha" at the top level and a matching label under another key. Neither
  // may be picked up, because they are not under "saved_attribute_attributes".
  t_dictionary *d = dictFrom(R"({"alpha":5,"other":{"alpha":{"label":"Theirs"}}})");
  EXPECT_EQ(object_process_saved_attr_attributes(x, d), 0);
  EXPECT_EQ(attrAttrText(x, "alpha", "label"), "Mine");
  EXPECT_EQ(object_process_saved_attr_attributes(x, nullptr), 0);
  freeobject(reinterpret_cast<t_object *>(d));
  d = dictFrom(R"({"saved_attribute_attributes":{"alpha":{"label":"Theirs"}}})");
  // The result is 1 when there was something to read and 0 when the key or the dictionary is
  // missing.
  EXPECT_EQ(object_process_saved_attr_attributes(x, d), 1);
  EXPECT_EQ(attrAttrText(x, "alpha", "label"), "Theirs");
  freeobject(reinterpret_cast<t_object *>(d));
  freeobject(x);
}

TEST_F(ObjectDefaultsTest, ChangedAttributeAttributesSurviveASaveAndALoadInNameOrder) {
  t_object *p = make(doc(R"({"box":{"zelclass":"savedattrbox","id":"obj-1"}})"));
  ASSERT_NE(p, nullptr);
  t_object *x = jpatcher_getboxfromid(p, gensym("obj-1"));
  ASSERT_NE(x, nullptr);
  // The changes are made in reverse: "zeta" before "alpha", and "range" before "label". With the
  // class also registering "zeta" first, the sorted order expected below cannot come from the
  // order of changes or of registration.
  ASSERT_EQ(setAttrAttr(x, "zeta", "range", "-5 5"), KERR_NONE);
  ASSERT_EQ(setAttrAttr(x, "zeta", "label", "Last"), KERR_NONE);
  ASSERT_EQ(setAttrAttr(x, "alpha", "label", "First"), KERR_NONE);
  const std::string text = saved(p);
  t_dictionary *doc = dictFrom(text);
  t_object *array = nullptr;
  ASSERT_EQ(dictionary_getatomarray(sub(doc, "patcher"), gensym("boxes"), &array), KERR_NONE);
  long n = 0;
  t_atom *av = nullptr;
  // av points into the array, which belongs to doc, so it is not freed here. The same goes for
  // entry and savedattrs, which end with doc.
  atomarray_getatoms(reinterpret_cast<t_atomarray *>(array), &n, &av);
  ASSERT_EQ(n, 1);
  t_dictionary *entry = sub(static_cast<t_dictionary *>(atom_getobj(av)), "box");
  t_dictionary *savedattrs = sub(entry, "saved_attribute_attributes");
  ASSERT_NE(savedattrs, nullptr) << text;
  EXPECT_EQ(keys(savedattrs), (std::vector<std::string>{"alpha", "zeta"})) << "by attribute name";
  EXPECT_EQ(keys(sub(savedattrs, "alpha")), (std::vector<std::string>{"label"})) << "the default range stays out";
  EXPECT_EQ(keys(sub(savedattrs, "zeta")), (std::vector<std::string>{"label", "range"})) << "then by key";
  freeobject(reinterpret_cast<t_object *>(doc));

  t_object *again = make(text);
  ASSERT_NE(again, nullptr);
  t_object *y = jpatcher_getboxfromid(again, gensym("obj-1"));
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(attrAttrText(y, "alpha", "label"), "First");
  // The default range was not in the saved text, so the loaded box gets "0 1" from its class.
  EXPECT_EQ(attrAttrText(y, "alpha", "range"), "0 1");
  EXPECT_EQ(attrAttrText(y, "zeta", "label"), "Last");
  EXPECT_EQ(attrAttrText(y, "zeta", "range"), "-5 5");
  // The class keeps its own values: only the loaded box changed.
  t_object *fresh = boxOf(gensym("savedattrbox"), again, "{}");
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(attrAttrText(fresh, "zeta", "label"), "Untitled");
  // This box was made in the patcher that is about to be saved, so it has to go before the new
  // text is compared with the old one.
  freeobject(fresh);
  EXPECT_EQ(saved(again), text) << "a second save writes the same document";
}

TEST_F(ObjectDefaultsTest, APatchersOwnSavedAttributeAttributesComeBack) {
  // The patcher class's "title" saves a changed "label" (unchanged, it is
  // never written, so the rest of this program is not affected).
  t_class *c = object_class(empty());
  ASSERT_NE(c, nullptr);
  t_object *title = class_attr_get(c, gensym("title"));
  ASSERT_NE(title, nullptr);
  // The patcher class is shared by the whole program, so the marks are added once, and a repeated
  // run of this test finds them in place. "label" is added to "title" before its own "save" and
  // "default" can be.
  if (!object_attr_get(title, gensym("attr_attr_save"))) {
    class_attr_addattr_parse(c, "title", "attr_attr_save", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "title", "label", gensym("symbol"), 0, "Title");
    object_attr_addattr_parse(title, "label", "save", gensym("long"), 0, "1");
    object_attr_addattr_parse(title, "label", "default", gensym("symbol"), 0, "Title");
  }
  t_object *p = empty();
  // The marks alone write nothing: the label still equals its default "Title".
  EXPECT_EQ(saved(p).find("saved_attribute_attributes"), std::string::npos);
  ASSERT_EQ(setAttrAttr(p, "title", "label", "Heading"), KERR_NONE);
  const std::string text = saved(p);
  ASSERT_NE(text.find("saved_attribute_attributes"), std::string::npos) << text;
  t_object *again = make(text);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(attrAttrText(again, "title", "label"), "Heading");
  EXPECT_EQ(attrAttrText(empty(), "title", "label"), "Title") << "only the loaded patcher changed";
}


// "latesavebox": one saved attribute at registration; the test adds more
// to the class and to a box afterwards.
struct LateSaveBox {
  zel::patcher::Box box;
  // Both fields are part of every box from the start, even when the class has no "second"
  // attribute yet. A box made earlier therefore already has room for it when the attribute is
  // added to the class later.
  t_atom_long first, second;
};

// A class of such boxes under name, "first" saved; with "second" too (not
// saved) when asked.
t_class *firstSavedClass(const char *name, bool withSecond) {
  t_class *k = newBoxClass<LateSaveBox>(name);
  class_addattr(k, attr_offset_new("first", gensym("long"), 0, nullptr, nullptr, (long)offsetof(LateSaveBox, first)));
  if (withSecond)
    class_addattr(k,
                  attr_offset_new("second", gensym("long"), 0, nullptr, nullptr, (long)offsetof(LateSaveBox, second)));
  class_attr_addattr_parse(k, "first", "save", gensym("long"), 0, "1");
  class_register(gensym("box"), k);
  return k;
}

// A class of its own, because its test adds an attribute and removes a save mark, and both changes
// stay on the class for the rest of the program.
t_class *lateSaveClass() {
  static t_class *c = firstSavedClass("latesavebox", false);
  return c;
}

TEST_F(ObjectDefaultsTest, AttributesAndMarksChangedAfterTheFirstSaveAreWrittenAsTheyAreNow) {
  t_class *k = lateSaveClass();
  t_object *p = empty();
  t_object *x = boxOf(gensym("latesavebox"), p, "{}");
  ASSERT_NE(x, nullptr);
  object_attr_setlong(x, gensym("first"), 3);
  // Each row changes the class or the box, then says what a save holds.
  struct Row {
    const char *step;
    // The changes capture nothing, so they convert to plain function pointers and get the class
    // and the box as arguments.
    void (*change)(t_class *, t_object *);
    t_atom_long first, second, third;  // -1: not written
  };
  // The rows build on each other and cannot be reordered: "second" is still 8 in the third row
  // because the second row set it. The box has already been written once before the class changes,
  // so a list of attributes remembered from that first save would fail here.
  const Row rows[] = {
      {"at registration", [](t_class *, t_object *) {}, 3, -1, -1},
      {"a saved attribute added to the class",
       [](t_class *c, t_object *b) {
         class_addattr(c, attr_offset_new("second", gensym("long"), 0, nullptr, nullptr,
                                          (long)offsetof(LateSaveBox, second)));
         class_attr_addattr_parse(c, "second", "save", gensym("long"), 0, "1");
         object_attr_setlong(b, gensym("second"), 8);
       },
       3, 8, -1},
      {"an instance attribute added to the box",
       [](t_class *, t_object *b) {
         // "third" exists on this one box and not in its class. The "instanceattr" mark is what
         // moves it into the "instance_attributes" dictionary.
         object_addattr_parse(b, "third", gensym("long"), 0, "5");
         object_attr_addattr_parse(b, "third", "instanceattr", gensym("long"), 0, "1");
       },
       3, 8, 5},
      {"the class's save mark taken off",
       [](t_class *c, t_object *) { class_attr_addattr_parse(c, "first", "save", gensym("long"), 0, "0"); }, -1, 8,
       5},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.step);
    r.change(k, x);
    t_dictionary *d = boxDictionary(x);
    auto written = [](t_dictionary *in, const char *name) {
      t_atom_long v = -1;
      // in is null as long as the box has no "instance_attributes", and this too counts as not
      // written.
      if (in && dictionary_hasentry(in, gensym(name))) dictionary_getlong(in, gensym(name), &v);
      return v;
    };
    EXPECT_EQ(written(d, "first"), r.first);
    EXPECT_EQ(written(d, "second"), r.second);
    EXPECT_EQ(written(sub(d, "instance_attributes"), "third"), r.third);
    EXPECT_EQ(written(d, "third"), -1) << "an instance attribute is written under instance_attributes only";
    freeobject(reinterpret_cast<t_object *>(d));
  }
  freeobject(x);
}


// Boxes of their own class, so that the marks changed here touch no other test.
t_class *markedBoxClass() {
  static t_class *c = firstSavedClass("markedbox", true);
  return c;
}

TEST_F(ObjectDefaultsTest, MarksGivenOrStrippedAtRunTimeAreSeenByTheNextSaveOfEachBox) {
  t_class *k = markedBoxClass();
  t_object *p = empty();
  t_object *boxes[3] = {boxOf(gensym("markedbox"), p, "{}"), boxOf(gensym("markedbox"), p, "{}"),
                        boxOf(gensym("markedbox"), p, "{}")};
  // The values differ so that a default of 6 matches the third box alone.
  const t_atom_long firsts[3] = {3, 5, 6};
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(boxes[i], nullptr);
    object_attr_setlong(boxes[i], gensym("first"), firsts[i]);
    object_attr_setlong(boxes[i], gensym("second"), 8);
  }
  // Each row changes the class or one box, then says what each box's save
  // holds (-1: not written) and which names the first box lists as frozen.
  struct Row {
    const char *step;
    void (*change)(t_class *, t_object **);
    t_atom_long first[3], second[3];
    const char *frozen;
  };
  // The rows are cumulative. The first box is frozen at 3, so its later 9 is not saved, and it
  // goes on writing 3 even after the class's "first" loses its save mark. The second box stops
  // writing when its own "first" of 4, which has no save mark, takes the place of the class's. The
  // third stops when its 6 becomes the default. At the end only the frozen value is left.
  const Row rows[] = {
      {"as registered", [](t_class *, t_object **) {}, {3, 5, 6}, {-1, -1, -1}, ""},
      {"the class's second given save",
       [](t_class *c, t_object **) { class_attr_addattr_parse(c, "second", "save", gensym("long"), 0, "1"); },
       {3, 5, 6},
       {8, 8, 8},
       ""},
      {"that save set to 0 through the class",
       [](t_class *c, t_object **) {
         // The mark stays on the attribute with the value 0, so a save has to look at its value
         // and not just at its presence. The last row covers the other case, where the mark is
         // deleted.
         t_atom zero;
         atom_setlong(&zero, 0);
         class_attr_attr_setvalueof(c, gensym("second"), gensym("save"), 1, &zero);
       },
       {3, 5, 6},
       {-1, -1, -1},
       ""},
      {"first frozen on the first box, then changed there",
       [](t_class *, t_object **b) {
         object_attr_freeze(b[0], gensym("first"), 1);
         object_attr_setlong(b[0], gensym("first"), 9);
       },
       {3, 5, 6},
       {-1, -1, -1},
       "first"},
      {"the class's first given the third box's value as its default",
       [](t_class *c, t_object **) { class_attr_addattr_parse(c, "first", "default", gensym("long"), 0, "6"); },
       {3, 5, -1},
       {-1, -1, -1},
       "first"},
      {"the second box given an attribute of its own named first",
       [](t_class *, t_object **b) { object_addattr_parse(b[1], "first", gensym("long"), 0, "4"); },
       {3, -1, -1},
       {-1, -1, -1},
       "first"},
      {"save taken off the class's first",
       [](t_class *c, t_object **) { object_deleteattr(class_attr_get(c, gensym("first")), gensym("save")); },
       {3, -1, -1},
       {-1, -1, -1},
       "first"},
  };
  auto written = [](t_dictionary *in, const char *name) {
    t_atom_long v = -1;
    if (in && dictionary_hasentry(in, gensym(name))) dictionary_getlong(in, gensym(name), &v);
    return v;
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.step);
    // The change is applied once and then all three boxes are written, so a change to one box is
    // also checked for not reaching the others.
    r.change(k, boxes);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      t_dictionary *d = boxDictionary(boxes[i]);
      EXPECT_EQ(written(d, "first"), r.first[i]);
      EXPECT_EQ(written(d, "second"), r.second[i]);
      long n = 0;
      t_atom *names = nullptr;
      std::string frozen;
      if (dictionary_getatoms(d, gensym("frozen_box_attributes"), &n, &names) == KERR_NONE)
        for (long j = 0; j < n; ++j) frozen += std::string(j ? " " : "") + atom_getsym(names + j)->s_name;
      // Only the first box is frozen in any row, so the other two must list no names.
      EXPECT_EQ(frozen, i == 0 ? r.frozen : "");
      freeobject(reinterpret_cast<t_object *>(d));
    }
  }
  for (t_object *b : boxes) freeobject(b);
}

}  // namespace
}  // namespace zel::test
