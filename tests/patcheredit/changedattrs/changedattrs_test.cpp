// The object box's "Changed Attributes to Arguments": a box's text gains
// the attributes changed on its object, and the new box reads them back.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "tests/patcher/patcher_testing.h"
#include "zel/jpatcher_document.h"
#include "zel/loader.h"
#include "zel/patcherdomain.h"
#include "zel/zelstring.h"

namespace {

// Symbols are compared by pointer in these tests, which works because gensym gives one symbol for
// one text.
t_symbol *s(const char *text) { return gensym(text); }

// The header has to come first, because the code casts between TfCell and t_object pointers. The
// other fields are reached through the offsets given in registerClasses, so a field's C type must
// match the type named there: t_atom_long for long, double for float64.
struct TfCell {
  t_object ob;
  t_atom_long level;
  double gain;
  t_symbol *label;
  t_atom_long hidden;
};

// Holds three attributes for a turn (rotate, rotatexyz, quat) and two for the extent, so that a
// test can change several at once and see which of them reach the text.
struct TfShape {
  t_object ob;
  double rotate[4];
  double rotatexyz[3];
  double quat[4];
  double bounds[6];
  t_atom_long boundcalc;
};

// Registered classes outlast a single test, so the second and later calls return at once. Looking
// for tfcell alone is enough, as both classes are registered in the same call.
void registerClasses() {
  if (class_findbyname(s("box"), s("tfcell"))) return;
  t_class *c = class_new("tfcell", zel::asMethod(+[](t_symbol *, long argc, t_atom *argv) -> void * {
                           auto *x = static_cast<TfCell *>(object_alloc(class_findbyname(s("box"), s("tfcell"))));
                           // These values are the ones the table below treats as unchanged: level
                           // 5, gain 0.5, label none. They are set ahead of attr_args_process so
                           // that an argument typed in the box wins; with "tfcell @gain 0.25" the
                           // gain ends at 0.25.
                           x->level = 5;
                           x->gain = 0.5;
                           x->label = s("none");
                           attr_args_process(x, argc, argv);
                           return x;
                         }),
                         nullptr, sizeof(TfCell), nullptr, atomtype_gimme, 0);
  class_addattr(c, attr_offset_new("level", s("long"), 0, nullptr, nullptr, offsetof(TfCell, level)));
  class_addattr(c, attr_offset_new("gain", s("float64"), 0, nullptr, nullptr, offsetof(TfCell, gain)));
  class_addattr(c, attr_offset_new("label", s("symbol"), 0, nullptr, nullptr, offsetof(TfCell, label)));
  class_addattr(c, attr_offset_new("hidden", s("long"), 0, nullptr, nullptr, offsetof(TfCell, hidden)));
  // Marks the attribute invisible. The case that sets hidden to 1 relies on this to expect plain
  // "tfcell".
  class_attr_addattr_parse(c, "hidden", "invisible", s("long"), 0, "1");
  class_register(s("box"), c);

  t_class *g = class_new("rvx.gl.tfshape", zel::asMethod(+[](t_symbol *, long argc, t_atom *argv) -> void * {
                           auto *x = static_cast<TfShape *>(
                               object_alloc(class_findbyname(s("box"), s("rvx.gl.tfshape"))));
                           // Only the last element of each four-value array is set here; the rest
                           // stay as object_alloc leaves them.
                           x->rotate[3] = 1;
                           x->quat[3] = 1;
                           attr_args_process(x, argc, argv);
                           return x;
                         }),
                         nullptr, sizeof(TfShape), nullptr, atomtype_gimme, 0);
  // The count has to equal the length of the field, here and in the three array attributes below,
  // since the attribute knows the memory only by its offset.
  class_addattr(g, attr_offset_array_new("rotate", s("float64"), 4, 0, nullptr, nullptr, 0, offsetof(TfShape, rotate)));
  class_addattr(g, attr_offset_array_new("rotatexyz", s("float64"), 3, 0, nullptr, nullptr, 0,
                                         offsetof(TfShape, rotatexyz)));
  class_addattr(g, attr_offset_array_new("quat", s("float64"), 4, 0, nullptr, nullptr, 0, offsetof(TfShape, quat)));
  class_addattr(g, attr_offset_array_new("bounds", s("float64"), 6, 0, nullptr, nullptr, 0, offsetof(TfShape, bounds)));
  class_addattr(g, attr_offset_new("boundcalc", s("long"), 0, nullptr, nullptr, offsetof(TfShape, boundcalc)));
  class_register(s("box"), g);
}

class ChangedAttrs : public zel::test::PatcherTest {
 protected:
  void SetUp() override {
    PatcherTest::SetUp();
    registerClasses();
  }
  // Loads a patcher with the single box obj-1 and returns that box, or null when the load fails.
  // The patcher goes into owned_, so the caller borrows the box and must not free it.
  t_object *boxWith(const std::string &text, const char *space = "box") {
    const std::string doc = R"({"patcher":{"boxes":[)" + box("newobj", text, "obj-1") + "]}}";
    // The #P binding is cleared on both sides of the load, so a patcher bound there by one load
    // does not carry over into the next.
    gensym("#P")->s_thing = nullptr;
    t_object *p = jpatcher_load_frombuffer_namespace(nullptr, 0, doc.c_str(), (long)doc.size(), 0, nullptr, s(space));
    gensym("#P")->s_thing = nullptr;
    if (p) owned_.push_back(p);
    return p ? jpatcher_getboxfromid(p, s("obj-1")) : nullptr;
  }
  // Runs the transform and returns the new box text. "(none)" means that no dictionary was given,
  // "(no text)" that it had no text entry, and a "(not newobj) " prefix that the box class is
  // wrong, so one string comparison checks all of it.
  static std::string transformed(t_object *b) {
    t_dictionary *d = nullptr;
    // The first name picks the method; the second is passed to it as an argument, ahead of the
    // address for the result.
    object_method(b, s("transform_changedattrs"), s("transform_changedattrs"), &d);
    if (!d) return "(none)";
    t_symbol *cls = nullptr;
    dictionary_getsym(d, s("zelclass"), &cls);
    t_atom a;
    const char *text = nullptr;
    // The text entry may be a string object or a symbol, and both forms are accepted.
    if (dictionary_getatom(d, s("text"), &a) == KERR_NONE)
      text = atom_gettype(&a) == atomtype_obj ? string_getptr(static_cast<t_string *>(atom_getobj(&a)))
                                               : atom_getsym(&a)->s_name;
    // The text is copied here because the pointer may lead into the dictionary, which is freed
    // next.
    std::string out = (cls == s("newobj") ? "" : "(not newobj) ") + std::string(text ? text : "(no text)");
    freeobject(reinterpret_cast<t_object *>(d));
    return out;
  }
};

TEST_F(ChangedAttrs, TheTextGainsWhatTheUserChanged) {
  struct Case {
    const char *what;
    const char *text;
    // Runs on the finished object, after its typed arguments have been applied.
    void (*change)(t_object *);
    const char *want;
  };
  // The wanted text is compared whole, so an extra attribute fails as surely as a missing one. A
  // typed attribute is replaced, not repeated: "@gain 0.25" changed to 0.75 gives a single "@gain
  // 0.75". A gain of 0.50000001 still counts as 0.5.
  const Case cases[] = {
      {"nothing changed", "tfcell", [](t_object *) {}, "tfcell"},
      {"a changed long", "tfcell", [](t_object *o) { object_attr_setlong(o, s("level"), 6); }, "tfcell @level 6"},
      {"set back to the listed value", "tfcell", [](t_object *o) { object_attr_setlong(o, s("level"), 5); }, "tfcell"},
      {"a float 1e-8 from its listed value", "tfcell",
       [](t_object *o) { object_attr_setfloat(o, s("gain"), 0.5 + 1e-8); }, "tfcell"},
      {"typed in the text and unchanged since", "tfcell @gain 0.25", [](t_object *) {}, "tfcell @gain 0.25"},
      {"typed, then changed", "tfcell @gain 0.25", [](t_object *o) { object_attr_setfloat(o, s("gain"), 0.75); },
       "tfcell @gain 0.75"},
      {"a hidden attribute", "tfcell", [](t_object *o) { object_attr_setlong(o, s("hidden"), 1); }, "tfcell"},
      {"a frozen attribute at its listed value", "tfcell",
       [](t_object *o) {
         // Level gets the value the constructor gives, so only the freeze can bring it into the
         // text.
         object_attr_setlong(o, s("level"), 5);
         object_attr_freeze(o, s("level"), 1);
       },
       "tfcell @level 5"},
      {"a symbol with a blank", "tfcell", [](t_object *o) { object_attr_setsym(o, s("label"), s("two words")); },
       "tfcell @label \"two words\""},
      {"a symbol that reads as a number", "tfcell", [](t_object *o) { object_attr_setsym(o, s("label"), s("12")); },
       "tfcell @label \"12\""},
      {"a symbol with a comma and a dollar", "tfcell",
       [](t_object *o) { object_attr_setsym(o, s("label"), s("a,$1")); }, "tfcell @label a\\,\\$1"},
      {"only rotatexyz of a GL object", "rvx.gl.tfshape",
       [](t_object *o) {
         // All three arrays are changed, yet only rotatexyz is expected; quat and bounds must stay
         // out.
         const double xyz[3] = {10, 20, 30};
         object_attr_setdouble_array(o, s("rotatexyz"), 3, xyz);
         const double q[4] = {0.1, 0.2, 0.3, 0.9};
         object_attr_setdouble_array(o, s("quat"), 4, q);
         const double b[6] = {1, 1, 1, 2, 2, 2};
         object_attr_setdouble_array(o, s("bounds"), 6, b);
       },
       "rvx.gl.tfshape @rotatexyz 10. 20. 30."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    t_object *b = boxWith(c.text);
    // An ASSERT leaves the whole test, so the cases after a box that fails to load are not run,
    // while a wrong text only marks its own case.
    ASSERT_NE(b, nullptr);
    t_object *o = jbox_get_object(b);
    ASSERT_NE(o, nullptr);
    c.change(o);
    EXPECT_EQ(transformed(b), c.want);
  }
}

TEST_F(ChangedAttrs, TheNewTextMakesABoxWithTheSameAttributes) {
  t_object *b = boxWith("tfcell");
  ASSERT_NE(b, nullptr);
  t_object *o = jbox_get_object(b);
  // The label holds a semicolon, a comma, a dollar, quotes and blanks, each of which has a meaning
  // in box text. It comes back whole only if the writing and the reading agree on the escapes.
  object_attr_setsym(o, s("label"), s("a; b, $2 \"q\""));
  object_attr_setlong(o, s("level"), 9);
  t_dictionary *d = nullptr;
  object_method(b, s("transform_changedattrs"), s("transform_changedattrs"), &d);
  ASSERT_NE(d, nullptr);
  t_object *made = newobject_fromdictionary(jbox_get_patcher(b), d);
  // The new box is already made, so the dictionary can go. The box itself sits in the same patcher
  // as the first one.
  freeobject(reinterpret_cast<t_object *>(d));
  ASSERT_NE(made, nullptr);
  t_object *again = jbox_get_object(made);
  ASSERT_NE(again, nullptr) << "the new text is no placeholder";
  EXPECT_EQ(object_classname(again), s("tfcell"));
  EXPECT_EQ(object_attr_getsym(again, s("label")), s("a; b, $2 \"q\""));
  EXPECT_EQ(object_attr_getlong(again, s("level")), 9);
}

TEST_F(ChangedAttrs, ALongTextKeepsEveryAttribute) {
  t_object *b = boxWith("tfcell");
  t_object *o = jbox_get_object(b);
  // The label alone is longer than 2048 bytes, so a text of that limit could not hold both
  // attributes. They are searched for one by one, which leaves their order open.
  const std::string longLabel(3000, 'x');
  object_attr_setsym(o, s("label"), s(longLabel.c_str()));
  object_attr_setlong(o, s("level"), 7);
  const std::string text = transformed(b);
  EXPECT_NE(text.find("@label " + longLabel), std::string::npos);
  EXPECT_NE(text.find("@level 7"), std::string::npos) << "nothing is cut after 2048 bytes";
}

TEST_F(ChangedAttrs, TheTransformIsOfferedOutsideCodeExportPatchers) {
  // Code-export patchers hold object boxes of their own name space.
  patcherdomain_namespace_init(s("quox"), nullptr);
  for (const char *space : {"box", "quox"}) {
    SCOPED_TRACE(space);
    t_object *b = boxWith("tfcell", space);
    ASSERT_NE(b, nullptr);
    // Starts at 7, neither of the two answers, so a method that writes nothing fails in both name
    // spaces.
    char enabled = 7;
    object_method(b, s("transform_changedattrs_enable"), &enabled);
    EXPECT_EQ(enabled, std::string(space) == "quox" ? 0 : 1);
  }
  // The method object carries the label and the name of the enabling method as attributes. The
  // quotes are part of the stored label.
  t_object *mo = object_getmethod_object(boxWith("tfcell"), s("transform_changedattrs"));
  ASSERT_NE(mo, nullptr);
  EXPECT_STREQ(object_attr_getsym(mo, s("transformlabel"))->s_name, "\"Changed Attributes to Arguments\"");
  EXPECT_EQ(object_attr_getsym(mo, s("transformenabler")), s("transform_changedattrs_enable"));
}

TEST_F(ChangedAttrs, ABoxWithoutAnObjectGivesNoDictionary) {
  // No class has this name. The box is still made, but the transform leaves the dictionary pointer
  // null, which reads as "(none)".
  t_object *b = boxWith("tfcellnothere");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(transformed(b), "(none)");
}

}  // namespace
