// Class prototypes, the colour conversions and the small patcher queries.

#include <gtest/gtest.h>

#include "tests/patcher/patcher_testing.h"
#include "zel/defaults.h"
#include "zel/jpatcher_document.h"

namespace {

using zel::test::PatcherTest;

class JpatcherPrototypes : public PatcherTest {};

// Compares with a small tolerance, since values such as 138/255 have no exact binary form.
bool near(const t_jrgba &c, double r, double g, double b, double a) {
  return std::abs(c.red - r) < 1e-9 && std::abs(c.green - g) < 1e-9 && std::abs(c.blue - b) < 1e-9 &&
         std::abs(c.alpha - a) < 1e-9;
}

TEST_F(JpatcherPrototypes, BoxColourNumbers) {
  struct Row {
    // Numbers 0 and 17 lie just outside 1 to 16 and give the same white as number 1. The table
    // lists components from 0 to 255, and the check divides them.
    long number;
    double r, g, b;
  } rows[] = {{0, 255, 255, 255}, {17, 255, 255, 255}, {1, 255, 255, 255}, {16, 255, 138, 215}, {7, 40, 204, 140}};
  for (const Row &r : rows) {
    t_jrgba c{};
    set_jrgba_from_boxcolor_index(r.number, &c);
    EXPECT_TRUE(near(c, r.r / 255, r.g / 255, r.b / 255, 1)) << r.number;
  }
  t_jrgba c{};
  set_jrgba_from_boxcolor_index(16, &c);
  c.alpha = 0.25;
  // The two directions count differently: the setter starts at 1 and the getter at 0, so colour 16
  // comes back as 15. A colour that is not in the table gives -1.
  EXPECT_EQ(get_boxcolor_index_from_jrgba(&c), 15) << "alpha is ignored";
  t_jrgba other{0.1, 0.2, 0.3, 1};
  EXPECT_EQ(get_boxcolor_index_from_jrgba(&other), -1);
}

TEST_F(JpatcherPrototypes, AtomsAndColours) {
  t_atom a[4];
  atom_setfloat(a, 0.5);
  atom_setfloat(a + 1, 0.25);
  // An integer atom among the floats, to show that it is read as 1.0.
  atom_setlong(a + 2, 1);
  atom_setfloat(a + 3, 0.75);
  t_jrgba c{};
  atomstojrgba(3, a, &c);
  EXPECT_TRUE(near(c, 0.5, 0.25, 1, 1));
  // No atoms at all still writes the colour: opaque black replaces the values left from the call
  // above.
  atomstojrgba(0, a, &c);
  EXPECT_TRUE(near(c, 0, 0, 0, 1));
  t_jrgba kept{0.1, 0.2, 0.3, 0.4};
  // Stricter than atomstojrgba: three atoms are refused and the colour stays untouched, instead of
  // alpha being filled in with 1.
  EXPECT_EQ(jrgba_attr_set(&kept, 3, a), -1);
  EXPECT_TRUE(near(kept, 0.1, 0.2, 0.3, 0.4));
  EXPECT_EQ(jrgba_attr_set(&kept, 4, a), KERR_NONE);
  EXPECT_TRUE(near(kept, 0.5, 0.25, 1, 0.75));
}

TEST_F(JpatcherPrototypes, ColourAttributesNeedFourAtoms) {
  t_object *p = empty();
  // Values no real colour has, so a call that writes nothing can be told from one that does.
  t_jrgba c{9, 9, 9, 9};
  EXPECT_EQ(object_attr_getcolor(p, gensym("default_plcolor"), &c), KERR_NONE);
  EXPECT_TRUE(near(c, .8, .8, .8, .9));
  t_jrgba out{9, 9, 9, 9};
  EXPECT_EQ(object_attr_getcolor(p, gensym("gridsize"), &out), -1) << "two atoms";
  EXPECT_TRUE(near(out, 9, 9, 9, 9));
  EXPECT_EQ(object_attr_getcolor(p, gensym("default_plcolor"), nullptr), -1);
  const t_jrgba grey{0.5, 0.5, 0.5, 1};
  EXPECT_EQ(object_attr_setcolor(p, gensym("default_plcolor"), &grey), KERR_NONE);
  object_attr_getcolor(p, gensym("default_plcolor"), &c);
  EXPECT_TRUE(near(c, 0.5, 0.5, 0.5, 1));
  EXPECT_EQ(object_attr_setcolor(nullptr, gensym("default_plcolor"), &grey), -1);
}

struct Plain {
  t_object ob;
  double level;
};

TEST_F(JpatcherPrototypes, PrototypesHoldTheDefaults) {
  t_class *none = class_new("prototest_none", nullptr, nullptr, sizeof(Plain), nullptr, 0);
  class_register(gensym("nobox"), none);
  EXPECT_EQ(class_buildprototype(none), KERR_NONE);
  // A class without defaults yields an empty dictionary, not null. Each clone belongs to the
  // caller, who frees it.
  t_dictionary *empty = class_cloneprototype(none);
  ASSERT_TRUE(empty);
  EXPECT_EQ(dictionary_getentrycount(empty), 0);
  freeobject(reinterpret_cast<t_object *>(empty));

  t_class *c = class_new("prototest_level", nullptr, nullptr, sizeof(Plain), nullptr, 0);
  class_addattr(c, attr_offset_new("level", gensym("float64"), 0, nullptr, nullptr, offsetof(Plain, level)));
  // The default is attached before class_register, because registering is what builds the
  // prototype.
  class_attr_addattr_parse(c, "level", "default", gensym("float64"), 0, "0.5");
  class_register(gensym("nobox"), c);
  EXPECT_EQ(class_buildprototype(c), KERR_NONE);
  t_dictionary *proto = class_cloneprototype(c);
  double level = 0;
  EXPECT_EQ(dictionary_getfloat(proto, gensym("level"), &level), KERR_NONE);
  EXPECT_EQ(level, 0.5);
  freeobject(reinterpret_cast<t_object *>(proto));
  // A box dictionary without the key takes it from the prototype.
  auto *x = static_cast<Plain *>(object_alloc(c));
  t_dictionary *d = dictionary_new();
  // The dictionary is empty, yet the call succeeds and writes 0.5 into the object: a missing key
  // falls back on the class prototype.
  EXPECT_EQ(dictionary_getattribute(d, gensym("level"), gensym("level"), &x->ob), KERR_NONE);
  EXPECT_EQ(x->level, 0.5);
  freeobject(reinterpret_cast<t_object *>(d));
  freeobject(&x->ob);
}

// Registration alone builds the prototype: nothing here calls the builder.
struct Named {
  t_object ob;
  t_atom_long size, both, quiet, plain, none, blank, broken, brokenname;
};

// A getter that fails without setting the count or the atoms, so code that ignores its result
// would go on to use values nobody wrote.
t_zel_err unreadable(t_object *, t_object *, long *, t_atom **) { return KERR_GENERIC; }

TEST_F(JpatcherPrototypes, RegisteringAClassFillsItsPrototypeAndItsNamedDefaults) {
  t_class *c = class_new("prototest_named", nullptr, nullptr, sizeof(Named), nullptr, 0);
  const std::pair<const char *, size_t> fields[] = {
      {"size", offsetof(Named, size)},   {"both", offsetof(Named, both)},   {"quiet", offsetof(Named, quiet)},
      {"plain", offsetof(Named, plain)}, {"none", offsetof(Named, none)},   {"blank", offsetof(Named, blank)},
      {"broken", offsetof(Named, broken)}, {"brokenname", offsetof(Named, brokenname)}};
  for (const auto &[name, offset] : fields)
    class_addattr(c, attr_offset_new(name, gensym("long"), 0, nullptr, nullptr, (long)offset));
  // All the default attributes have to be in place before the class is registered below; the pairs
  // chosen here match the rows of the table further down.
  class_attr_addattr_parse(c, "size", "defaultname", gensym("long"), 0, "12");
  class_attr_addattr_parse(c, "size", "label", gensym("symbol"), 0, "Size");
  class_attr_addattr_parse(c, "both", "default", gensym("long"), 0, "3");
  class_attr_addattr_parse(c, "both", "defaultname", gensym("long"), 0, "4");
  class_attr_addattr_parse(c, "quiet", "defaultname", gensym("long"), 0, "5");
  class_attr_addattr_parse(c, "quiet", "nodefaultname", gensym("long"), 0, "1");
  class_attr_addattr_parse(c, "plain", "default", gensym("long"), 0, "7");
  class_attr_addattr_atoms(c, "blank", "defaultname", gensym("atom"), 0, 0, nullptr);
  class_attr_addattr(c, gensym("broken"),
                     attribute_new("default", gensym("long"), 0, zel::asMethod(unreadable), nullptr));
  class_attr_addattr(c, gensym("brokenname"),
                     attribute_new("defaultname", gensym("long"), 0, zel::asMethod(unreadable), nullptr));
  ASSERT_EQ(class_register(gensym("nobox"), c), KERR_NONE) << "a default that cannot be read still registers";

  // Registering the class is enough for the defaults object to exist and be bound to "defs"; the
  // test does not create it.
  t_object *defs = gensym("defs")->s_thing;
  ASSERT_NE(defs, nullptr);
  EXPECT_EQ(defs, defaults_getinstance());
  t_dictionary *proto = class_cloneprototype(c);
  ASSERT_NE(proto, nullptr);
  struct Row {
    const char *attr;
    bool inPrototype;
    t_atom_long prototype;
    bool objectDefault;
  } rows[] = {
      {"size", true, 12, true},         // "defaultname" alone: both
      {"both", true, 3, false},         // "default" wins and is no object default
      {"quiet", true, 5, false},        // "nodefaultname" keeps it out of the defaults
      {"plain", true, 7, false},        // "default" alone
      {"none", false, 0, false},        // neither
      {"blank", false, 0, true},        // an empty value is not stored, still a default
      {"broken", false, 0, false},      // nothing stored, no crash
      {"brokenname", false, 0, true},   // nothing stored, still a default
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.attr);
    t_atom_long v = -1;
    // Compares success with the expected flag, so a row fails both when a value is missing and
    // when one is there that should not be.
    EXPECT_EQ(dictionary_getlong(proto, gensym(r.attr), &v) == KERR_NONE, r.inPrototype);
    if (r.inPrototype) {
      EXPECT_EQ(v, r.prototype);
    }
    // An object default is named by class, underscore and attribute, as in prototest_named_size.
    // Looking it up by that name and through defaults_class_attr_get must agree.
    const std::string name = std::string("prototest_named_") + r.attr;
    EXPECT_EQ(object_attr_get(defs, gensym(name.c_str())) != nullptr, r.objectDefault);
    EXPECT_EQ(defaults_class_attr_get(defs, gensym("prototest_named"), gensym(r.attr)) != nullptr, r.objectDefault);
  }
  freeobject(reinterpret_cast<t_object *>(proto));
  EXPECT_EQ(object_attr_getlong(defs, gensym("prototest_named_size")), 12) << "starts at the built-in value";
  t_object *size = defaults_class_attr_get(defs, gensym("prototest_named"), gensym("size"));
  ASSERT_NE(size, nullptr);
  // The label is carried over from the class attribute, while the category was never set above and
  // comes out as the class name.
  EXPECT_EQ(object_attr_getsym(size, gensym("label")), gensym("Size"));
  EXPECT_EQ(object_attr_getsym(size, gensym("category")), gensym("prototest_named"));
  // An object of the class holding the built-in value holds its default.
  auto *x = static_cast<Named *>(object_alloc(c));
  x->size = 12;
  // The result is 1 when the object's value equals the default, here 12, and 0 for the 11 set
  // next.
  EXPECT_EQ(defaults_comparevalue(&x->ob, gensym("size")), 1);
  x->size = 11;
  EXPECT_EQ(defaults_comparevalue(&x->ob, gensym("size")), 0);
  freeobject(&x->ob);
}

// A user-interface box made from its dictionary (a dictionary constructor).
struct Levelled {
  // Must stay first: the constructor returns the whole struct, while the box functions and the
  // object casts use the same address as the box.
  zel::patcher::Box box;
  double level;
};

t_class *levelBoxClass() {
  static t_class *c = [] {
    t_class *k = class_new(
        "prototest_levelbox", zel::asMethod(+[](t_symbol *s, long argc, t_atom *argv) -> void * {
          auto *x = static_cast<Levelled *>(object_alloc(class_findbyname(gensym("box"), s)));
          // Nothing may be set on the box until jbox_new has succeeded; on failure the constructor
          // answers null.
          if (jbox_new(&x->box.ob, boxflag_nogrow, argc, argv) != KERR_NONE) return nullptr;
          // A user-interface box is its own object, so asking the box for its object leads back to
          // this struct. The load test below depends on that for its casts.
          x->box.object = &x->box.ob;
          // Attributes from the saved dictionary are applied before the box is declared ready, so
          // level already has its final value by then.
          attr_dictionary_process(x, reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv)));

          jbox_ready(&x->box.ob);
          return x;
        }),
        zel::asMethod(+[](Levelled *x) { jbox_free(&x->box.ob); }), sizeof(Levelled), nullptr, atomtype_gimme, 0);
    k->flags |= CLASS_FLAG_NEWDICTIONARY;
    // Any box flag: a class without one is held by an object box.
    jbox_initclass(k, boxflag_nogrow);
    class_addattr(k, attr_offset_new("level", gensym("float64"), 0, nullptr, nullptr, offsetof(Levelled, level)));
    class_attr_addattr_parse(k, "level", "default", gensym("float64"), 0, "0.5");
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

TEST_F(JpatcherPrototypes, ALoadedBoxWithoutAKeyTakesTheRegisteredDefault) {
  // Called for its effect alone: the class must be registered before the document naming it is
  // loaded.
  levelBoxClass();
  t_object *p = make(doc(R"({"box":{"zelclass":"prototest_levelbox","id":"obj-1"}},)"
                         R"({"box":{"zelclass":"prototest_levelbox","id":"obj-2","level":0.25}})"));
  ASSERT_NE(p, nullptr);
  auto *plain = reinterpret_cast<Levelled *>(objectOf(p, "obj-1"));
  auto *given = reinterpret_cast<Levelled *>(objectOf(p, "obj-2"));
  ASSERT_TRUE(plain && given);
  // Confirms that the box really holds this class before its level is trusted, since the pointers
  // above were cast without a check.
  ASSERT_EQ(object_classname(&plain->box.ob), gensym("prototest_levelbox"));
  EXPECT_EQ(plain->level, 0.5);
  EXPECT_EQ(given->level, 0.25);
}

TEST_F(JpatcherPrototypes, SmallQueries) {
  t_object *p = empty();
  EXPECT_EQ(jpatcher_is_box_namespace(p), 1);
  EXPECT_EQ(jpatcher_wantsquickref(p), 1);
  // Written straight into the record to reach the branch for other namespaces: "abcde" gives a
  // type with its first three letters in capitals.
  rec(p)->classnamespace = gensym("abcde");
  EXPECT_EQ(jpatcher_is_box_namespace(p), 0);
  EXPECT_EQ(jpatcher_getfiletype(p), gensym("eABC"));
  rec(p)->classnamespace = gensym("box");
  EXPECT_EQ(jpatcher_getfiletype(p), gensym("JSON"));
  // The namespace is "box" again at this point, so this shows that snippet information takes
  // precedence over it. The test does not free the dictionary, which is left to the patcher.
  rec(p)->snippetinfo = dictionary_new();
  EXPECT_EQ(jpatcher_getfiletype(p), gensym("mSnp"));
  EXPECT_EQ(jpatcher_getpathname(p), gensym("")) << "path id 0";
  // The starting number depends on what ran earlier in the program, so only the step of one is
  // checked.
  const t_atom_long first = jpatcher_inc_zelsendcontext();
  EXPECT_EQ(jpatcher_inc_zelsendcontext(), first + 1);
}

}  // namespace
