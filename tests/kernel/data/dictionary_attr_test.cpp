/*
 * Tests how attribute values travel between an object and a dictionary: storing them, reading them
 * back by key, matching them by shape, filling in class defaults and passing a dictionary to a
 * clipboard object. Each test gets a fresh Owner in x_ and works on the dictionary d_ of the base
 * fixture. The Owner class and its prototype dictionary are shared by the tests, so a test that
 * fills the prototype has to empty it again.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "kernel/data/dictionary_access_internal.h"
#include "tests/kernel/core/attr_testing.h"
#include "tests/kernel/data/dictionary_testing.h"
#include "tests/support/log_capture.h"
#include "zel/host/dictionary_attr.h"

namespace {

using namespace zel::test;

// "dictattrs": an on/off switch, a colour, a size pair, a name, and a fill
// "bgfill" whose parts live in bgfill_color and bgfill_type.
struct Owner {
  // Has to stay the first field, because the tests cast between Owner and t_object pointers.
  t_object ob;
  t_hashtab *store;
  t_atom_long onoff;
  double colour[4];
  // The number of elements of colour in use. The attribute is given the offset of this field, so
  // changing it changes how many values the attribute reports.
  t_atom_long colour_n;
  t_atom_long size[2];
  t_atom_long size_n;
  t_symbol *name;
  double bgfill[4];
  t_atom_long bgfill_n;
  double bgfill_color[4];
  t_atom_long bgfill_color_n;
  t_symbol *bgfill_type;
};

t_class *ownerClass() {
  // The static local runs the lambda once, so the class is built and registered a single time
  // however many tests ask for it.
  static t_class *c = [] {
    t_class *k = class_new("dictattrs", nullptr, nullptr, sizeof(Owner), nullptr, 0);
    class_obexoffset_set(k, offsetof(Owner, store));
    class_addattr(k, attr_offset_new("onoff", gensym("long"), 0, nullptr, nullptr, (long)offsetof(Owner, onoff)));
    class_attr_addattr_parse(k, "onoff", "style", gensym("symbol"), 0, "onoff");
    // Takes the offset of the count before the offset of the data, the same order
    // attr_offset_array_new expects. Swapping them would make the attribute read its count from
    // the values.
    auto doubles = [k](const char *name, size_t countAt, size_t at) {
      class_addattr(k, attr_offset_array_new(name, gensym("float64"), 4, 0, nullptr, nullptr, (long)countAt,
                                             (long)at));
    };
    doubles("colour", offsetof(Owner, colour_n), offsetof(Owner, colour));
    class_attr_addattr_parse(k, "colour", "style", gensym("symbol"), 0, "rgba");
    class_addattr(k, attr_offset_array_new("size", gensym("long"), 2, 0, nullptr, nullptr,
                                           (long)offsetof(Owner, size_n), (long)offsetof(Owner, size)));
    class_addattr(k, attr_offset_new("name", gensym("symbol"), 0, nullptr, nullptr, (long)offsetof(Owner, name)));
    doubles("bgfill", offsetof(Owner, bgfill_n), offsetof(Owner, bgfill));
    // Marks bgfill as a fill, for which applying also sets bgfill_color and bgfill_type.
    class_attr_addattr_parse(k, "bgfill", "fill", gensym("long"), 0, "1");
    doubles("bgfill_color", offsetof(Owner, bgfill_color_n), offsetof(Owner, bgfill_color));
    class_addattr(k, attr_offset_new("bgfill_type", gensym("symbol"), 0, nullptr, nullptr,
                                     (long)offsetof(Owner, bgfill_type)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class DictionaryAttr : public DictionaryTest {
 protected:
  void SetUp() override {
    DictionaryTest::SetUp();
    restoreObjectHooks();
    x_ = static_cast<Owner *>(object_alloc(ownerClass()));
    // The class has no constructor to set these counts, so the arrays are declared full here.
    // bgfill_color_n is left alone, and the fill test sets that array through its attribute.
    x_->colour_n = 4;
    x_->size_n = 2;
    x_->bgfill_n = 4;
    x_->name = gensym("");
    x_->bgfill_type = gensym("");
  }
  void TearDown() override {
    freeobject(&x_->ob);
    DictionaryTest::TearDown();
  }
  t_object *x() { return &x_->ob; }
  Owner *x_ = nullptr;
};

TEST_F(DictionaryAttr, AppendAttributeStoresTheValue) {
  x_->onoff = 1;
  x_->size[0] = 3;
  x_->size[1] = 4;
  // The attribute decides the form of the entry, not the number of values: onoff becomes a bare
  // long, while size becomes an atom array.
  EXPECT_EQ(dictionary_appendattribute(d_, key("on"), gensym("onoff"), x()), 0);
  EXPECT_EQ(dictionary_appendattribute(d_, key("size"), gensym("size"), x()), 0);
  t_atom on;
  ASSERT_EQ(dictionary_getatom(d_, key("on"), &on), 0);
  EXPECT_EQ(on.a_type, atomtype_long) << "one atom of a plain attribute stays one atom";
  EXPECT_EQ(dictionary_entryisatomarray(d_, key("size")), 1);

  // An array attribute holding one element still gives an atom array.
  x_->size_n = 1;
  EXPECT_EQ(dictionary_appendattribute(d_, key("size1"), gensym("size"), x()), 0);
  EXPECT_EQ(dictionary_entryisatomarray(d_, key("size1")), 1);

  // An attribute the object lacks gives -1 and leaves no entry behind under the key.
  EXPECT_EQ(dictionary_appendattribute(d_, key("none"), gensym("nosuch"), x()), -1);
  EXPECT_EQ(dictionary_hasentry(d_, key("none")), 0);
}

TEST_F(DictionaryAttr, AStoredValueIsWholeHoweverLongAndAnObjectInItIsCloned) {
  std::string twenty;
  // Builds "1 2 3" and so on up to 20, with no leading space, so the same string serves as input
  // to the parser and as the expected text.
  for (int i = 1; i <= 20; ++i) twenty += (i > 1 ? " " : "") + std::to_string(i);
  ASSERT_EQ(object_addattr_parse(x(), "many", gensym("long"), 0, twenty.c_str()), 0);
  ASSERT_EQ(object_addattr_parse(x(), "one", gensym("symbol"), 0, "solo"), 0);
  t_dictionary *held = dictionary_new();
  dictionary_appendlong(held, key("inner"), 12);
  // These three attributes are added to this one object, not to the class, so other tests do not
  // see them.
  ASSERT_EQ(object_addattr(x(), attribute_new("held", gensym("object"), 0, nullptr, nullptr)), 0);
  t_atom a;
  atom_setobj(&a, held);
  ASSERT_EQ(object_attr_setvalueof(x(), gensym("held"), 1, &a), 0);
  // Each by the exported call and with the attribute handed on, as a saver
  // walking its class's record stores it.
  for (bool handed : {false, true}) {
    SCOPED_TRACE(handed ? "handed" : "by name");
    // Stores one attribute by the route under test and returns its key. The second pass adds
    // "_handed" to the key, so its checks cannot be met by entries from the first pass.
    auto append = [&](const char *name) {
      t_symbol *k = key(std::string(name) + (handed ? "_handed" : ""));
      t_symbol *attr = gensym(name);
      EXPECT_EQ(handed ? zel::dictionary::appendAttributeOf(d_, k, attr, 0, x(), object_attr_get(x(), attr))
                       : dictionary_appendattribute(d_, k, attr, x()),
                0);
      return k;
    };
    t_symbol *many = append("many");
    long n = 0;
    t_atom *atoms = nullptr;
    EXPECT_EQ(dictionary_entryisatomarray(d_, many), 1);
    ASSERT_EQ(dictionary_getatoms(d_, many, &n, &atoms), 0);
    EXPECT_EQ(textOf(std::vector<t_atom>(atoms, atoms + n)), twenty) << "longer than any room, never cut";
    t_symbol *one = append("one"), *got = nullptr;
    EXPECT_EQ(dictionary_entryisatomarray(d_, one), 0);
    EXPECT_EQ(dictionary_getsym(d_, one, &got), 0);
    EXPECT_EQ(got, gensym("solo"));
    t_object *stored = nullptr;
    ASSERT_EQ(dictionary_getdictionary(d_, append("held"), &stored), 0);
    // A different pointer with the same content, inner = 12, shows that the copy was made by
    // value.
    EXPECT_NE(stored, reinterpret_cast<t_object *>(held)) << "the dictionary holds a clone";
    t_atom_long inner = 0;
    EXPECT_EQ(dictionary_getlong(reinterpret_cast<t_dictionary *>(stored), key("inner"), &inner), 0);
    EXPECT_EQ(inner, 12);
  }
  // The test still owns held, since the dictionary took only a clone.
  freeobject(reinterpret_cast<t_object *>(held));
}

TEST_F(DictionaryAttr, GetAttributeFallsBackToTheClassPrototype) {
  dictionary_appendlong(d_, key("onoff"), 1);
  // The key is in d_ itself, so the prototype is not needed.
  EXPECT_EQ(dictionary_getattribute(d_, key("onoff"), gensym("onoff"), x()), 0);
  EXPECT_EQ(x_->onoff, 1);

  t_dictionary *prototype = dictionary_prototypefromclass(ownerClass());
  dictionary_appendsym(prototype, key("name"), gensym("fromclass"));
  // d_ has no "name" key, so the value comes from the prototype. The next call shows that a null
  // dictionary takes the same path and is no error.
  EXPECT_EQ(dictionary_getattribute(d_, key("name"), gensym("name"), x()), 0);
  EXPECT_EQ(x_->name, gensym("fromclass"));
  EXPECT_EQ(dictionary_getattribute(nullptr, key("name"), gensym("name"), x()), 0);
  // The prototype outlives this test, so the entry is removed before other tests look at the
  // class.
  dictionary_deleteentry(prototype, key("name"));

  // Found in neither the dictionary nor the prototype, the key gives -1. So does a null object,
  // even though the key exists.
  EXPECT_EQ(dictionary_getattribute(d_, key("absent"), gensym("name"), x()), -1);
  EXPECT_EQ(dictionary_getattribute(d_, key("onoff"), gensym("onoff"), nullptr), -1);
}

TEST_F(DictionaryAttr, ApplyTakesTheKeyNamedAfterTheAttribute) {
  t_atom colour[4] = {F(0.1), F(0.2), F(0.3), F(0.4)};
  t_atom other[4] = {F(0.9), F(0.9), F(0.9), F(0.9)};
  // "first" has the right shape too and was added earlier, yet the key with the attribute's own
  // name wins: colour[3] ends as 0.4, not 0.9.
  dictionary_appendatoms(d_, key("first"), 4, other);
  dictionary_appendatoms(d_, key("colour"), 4, colour);
  EXPECT_EQ(dictionary_applyattributes(d_, x(), gensym("colour")), 0);
  // Exact equality holds because the value stays a double all the way. Passing through a 32-bit
  // float would change 0.4.
  EXPECT_EQ(x_->colour[3], 0.4);
}

TEST_F(DictionaryAttr, ApplyFindsAKeyShapedLikeTheValue) {
  // No key here bears its attribute's name, so shape decides. A colour needs four numbers from 0
  // to 1, integers allowed, which rules out 255. The switch takes the integer 1 but neither 2 nor
  // the float 1.0. A size needs two numbers, and a name exactly one symbol, which no key in the
  // last case offers.
  struct Case {
    const char *attribute;
    std::vector<std::pair<const char *, std::vector<t_atom>>> keys;
    t_zel_err result;
  } cases[] = {
      {"colour", {{"word", {S("red")}}, {"big", {L(255), L(0), L(0), L(255)}}, {"c", {F(1), L(0), F(0.5), F(1)}}}, 0},
      {"onoff", {{"two", {L(2)}}, {"f", {F(1)}}, {"yes", {L(1)}}}, 0},
      {"size", {{"one", {L(1)}}, {"words", {S("a"), S("b")}}, {"pair", {F(5.5), L(6)}}}, 0},
      {"name", {{"n", {L(1)}}, {"pair", {S("a"), S("b")}}}, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.attribute);
    // Without this, keys of an earlier case would still be candidates for the next attribute.
    dictionary_clear(d_);
    for (const auto &[name, atoms] : c.keys) dictionary_appendatoms(d_, key(name), (long)atoms.size(), atoms.data());
    EXPECT_EQ(dictionary_applyattributes(d_, x(), gensym(c.attribute)), c.result);
  }
  // The fields can be checked after the loop because each case sets a different attribute.
  EXPECT_EQ(x_->colour[0], 1.0);
  EXPECT_EQ(x_->colour[2], 0.5);
  EXPECT_EQ(x_->onoff, 1);
  // The float 5.5 is accepted for a long attribute and loses its fraction, giving 5.
  EXPECT_EQ(x_->size[0], 5);
  EXPECT_EQ(x_->size[1], 6);
  // The failed case left the name as SetUp made it.
  EXPECT_EQ(x_->name, gensym(""));
}

TEST_F(DictionaryAttr, ApplyToAFillSetsItsPartsFirst) {
  t_atom colour[4] = {F(0.5), F(0.5), F(0.5), F(1)};
  dictionary_appendatoms(d_, key("bgfill_color"), 4, colour);
  dictionary_appendsym(d_, key("bgfill_type"), gensym("gradient"));
  t_atom shaped[4] = {F(0.25), F(0.25), F(0.25), F(0.25)};
  // Also four numbers, but appended after bgfill_color, so the search by shape stops before
  // reaching it: bgfill gets 0.5, not 0.25.
  dictionary_appendatoms(d_, key("shaped"), 4, shaped);
  EXPECT_EQ(dictionary_applyattributes(d_, x(), gensym("bgfill")), 0);
  EXPECT_EQ(x_->bgfill_color[0], 0.5);
  EXPECT_EQ(x_->bgfill_type, gensym("gradient"));
  // No key named bgfill: the first key of the fill's shape (four numbers).
  EXPECT_EQ(x_->bgfill[0], 0.5);
}

TEST_F(DictionaryAttr, CopyUniqueDefaultsAddsOnlyWhatIsMissing) {
  t_dictionary *prototype = dictionary_prototypefromclass(ownerClass());
  // Four defaults, one for each outcome: onoff is missing from d_ and gets added, name is already
  // there and is kept, thing can be cloned, and opaque cannot.
  dictionary_appendlong(prototype, key("onoff"), 1);
  dictionary_appendsym(prototype, key("name"), gensym("dflt"));
  dictionary_appendobject(prototype, key("thing"), ob(newCounted()));
  dictionary_appendobject(prototype, key("opaque"), ob(newOpaque()));
  dictionary_appendsym(d_, key("name"), gensym("mine"));

  // Has to be in place before the copy, which is when the message checked below is logged.
  LogCapture log;
  EXPECT_EQ(dictionary_copyunique_defaults(d_, ownerClass()), 0);
  t_atom_long onoff = 0;
  t_symbol *name = nullptr;
  EXPECT_EQ(dictionary_getlong(d_, key("onoff"), &onoff), 0);
  EXPECT_EQ(onoff, 1);
  EXPECT_EQ(dictionary_getsym(d_, key("name"), &name), 0);
  EXPECT_EQ(name, gensym("mine"));

  t_object *thing = nullptr, *original = nullptr;
  dictionary_getobject(d_, key("thing"), &thing);
  dictionary_getobject(prototype, key("thing"), &original);
  ASSERT_NE(thing, nullptr);
  EXPECT_NE(thing, original) << "objects are cloned";
  // The clone records the id of its source, which shows it was made from the prototype's own
  // object.
  EXPECT_EQ(asCounted(thing)->clonedFrom, asCounted(original)->id);

  // Starts as a non-null pointer, so the null seen below must have been written by the call. An
  // object that cannot be cloned still gets its key, with a null object as value, and the copy as
  // a whole returns 0.
  t_object *opaque = reinterpret_cast<t_object *>(&opaque);
  EXPECT_EQ(dictionary_getobject(d_, key("opaque"), &opaque), 0);
  EXPECT_EQ(opaque, nullptr);
  EXPECT_NE(log.take().find("dictionary_copyunique_defaults_cb: non-clonable entity for key opaque; class is dictattrs"),
            std::string::npos);
  dictionary_clear(prototype);
}

// A loading patcher that overrides the prototype of every class.
struct Loader {
  t_object ob;
  t_dictionary *prototype;
};

// Gives the same dictionary whatever class is asked about. The pointer is only lent: the test made
// the dictionary and frees it itself.
void *loaderOverride(Loader *x, t_class *) { return x->prototype; }

TEST_F(DictionaryAttr, ALoadingPatcherOverridesThePrototype) {
  static t_class *loaderClass = [] {
    t_class *k = class_new("dictloader", nullptr, nullptr, sizeof(Loader), nullptr, 0);
    // Registered as atomtype_cant, so the method receives its C arguments directly and not as
    // atoms.
    class_addmethod(k, zel::asMethod(loaderOverride), "getoverriddenprototype", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  t_dictionary *prototype = dictionary_prototypefromclass(ownerClass());
  // The class default is 1 and the loader's is 0, so the value that reaches d_ tells which
  // prototype was used.
  dictionary_appendlong(prototype, key("onoff"), 1);
  auto *loader = static_cast<Loader *>(object_alloc(loaderClass));
  loader->prototype = dictionary_sprintf("@onoff 0 @size 2 3");
  t_symbol *bound = gensym("#P");
  // Symbols are global, so whatever was bound to #P is kept and put back right after the call.
  // Otherwise #P would go on pointing at the loader after it is freed below.
  t_object *before = bound->s_thing;
  bound->s_thing = &loader->ob;
  EXPECT_EQ(dictionary_copyunique_defaults(d_, ownerClass()), 0);
  bound->s_thing = before;
  // Starts at -1, which neither prototype holds, so a missing entry would not pass for the
  // expected 0.
  t_atom_long onoff = -1;
  dictionary_getlong(d_, key("onoff"), &onoff);
  EXPECT_EQ(onoff, 0);
  // size exists only in the loader's dictionary, and its two values 2 3 arrive as an atom array.
  EXPECT_EQ(dictionary_entryisatomarray(d_, key("size")), 1);
  freeobject(reinterpret_cast<t_object *>(loader->prototype));
  freeobject(&loader->ob);
  dictionary_clear(prototype);
}

// A clipboard that keeps the entry count of what it was given.
struct Clipboard {
  t_object ob;
};

// Stays -1 until a clipboard object receives a dictionary, which keeps "never called" apart from
// an empty dictionary with count 0.
t_atom_long g_clipped = -1;

// Looks the class up by name at each call, because the test creates it in a local variable that
// this function cannot see.
void *clipboardNew() { return object_alloc(class_findbyname(gensym("nobox"), gensym("clipboard"))); }
void *clipboardTake(Clipboard *, t_dictionary *d) {
  // Only the count is kept, not the pointer, so nothing here depends on how long the dictionary
  // lives.
  g_clipped = dictionary_getentrycount(d);
  return nullptr;
}

TEST_F(DictionaryAttr, CopyToClipboardGoesThroughTheClipboardClass) {
  dictionary_appendlong(d_, key("a"), 1);
  // Has to come before the class is registered below, as this half checks the case where none can
  // be found.
  dictionary_copytoclipboard(d_);  // no class yet: nothing happens
  EXPECT_EQ(g_clipped, -1);
  t_class *k = class_new("clipboard", zel::asMethod(clipboardNew), nullptr, sizeof(Clipboard), nullptr, 0);
  class_addmethod(k, zel::asMethod(clipboardTake), "fromdictionary", atomtype_cant, 0);
  class_register(gensym("nobox"), k);
  // This time the copy is asked for by a message to the dictionary, and it ends in the same
  // clipboard method. The one entry "a" gives the count 1.
  object_method(reinterpret_cast<t_object *>(d_), gensym("copytoclipboard"));
  EXPECT_EQ(g_clipped, 1);
}

}  // namespace
