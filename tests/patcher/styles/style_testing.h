// The world of the style tests: the patcher test world, a box class whose
// "bgcolor" and "accentcolor" are style-driven colours and "bgfillcolor" a
// fill, one with only a fill, and helpers to make styles and read colours.
#pragma once

#include <string>
#include <vector>

#include "patcher/styles/style_internal.h"
#include "tests/patcher/jbox_testing.h"
#include "zel/jgraphics_color.h"
#include "zel/style.h"

namespace zel::test {

// Gives the style tests a box class with style-driven colours and a fixture for making boxes,
// filling the style tables and reading colours back. styledClass registers one of two classes on
// first request; styled() then makes a box of it inside a patcher. The class's "notify" method
// writes the names of changed attributes to a log shared by the whole process, which SetUp
// empties. Names stored through toLibrary and toFactory are noted per table, and TearDown uses
// those notes to take them out again.
struct StyledBox {
  zel::patcher::Box box;
  double bgcolor[4];
  double accentcolor[4];
  double bgfillcolor[4];
  std::vector<std::string> *heard;
};

// A static inside an inline function is one object across translation units, so both box classes
// and the tests share this log. Entries keep their order and duplicates.
inline std::vector<std::string> &styledHeard() {
  static std::vector<std::string> log;
  return log;
}

// "styledbox" (fill plus two colours) or "fillbox" (only a fill).
inline t_class *styledClass(bool fillOnly) {
  static t_class *classes[2] = {};
  // A reference into the static array: the assignment to slot at the end is what makes the next
  // call return early instead of registering the class twice.
  t_class *&slot = classes[fillOnly ? 1 : 0];
  if (slot) return slot;
  // The plus turns the lambda into a plain function pointer, which works only without captures. So
  // the class is looked up by the name s, and one constructor serves both classes.
  auto make = +[](t_symbol *s, long argc, t_atom *argv) -> void * {
    t_class *c = class_findbyname(gensym("box"), s);
    auto *x = static_cast<StyledBox *>(object_alloc(c));
    if (jbox_new(&x->box.ob, 0, argc, argv) != KERR_NONE) {
      freeobject(&x->box.ob);
      return nullptr;
    }
    x->box.object = &x->box.ob;
    jbox_ready(&x->box.ob);
    return x;
  };
  t_class *c = class_new(fillOnly ? "fillbox" : "styledbox", zel::asMethod(make),
                         zel::asMethod(+[](StyledBox *x) { jbox_free(&x->box.ob); }), sizeof(StyledBox), nullptr,
                         atomtype_gimme, 0);
  jbox_initclass(c, 0);
  class_addmethod(c, zel::asMethod(+[](StyledBox *, t_symbol *, t_symbol *msg, void *, void *data) -> void * {
                    if (msg == gensym("attr_modified") && data)
                      styledHeard().push_back(reinterpret_cast<t_attribute *>(data)->name->s_name);
                    return nullptr;
                  }),
                  "notify", atomtype_cant, 0);
  auto colour = [&](const char *name, long offset) {
    class_addattr(c, attr_offset_array_new(name, gensym("float64"), 4, 0, nullptr,
                                           zel::asMethod(jgraphics_attr_setrgba), 0, offset));
    class_attr_addattr_format(c, name, "style", gensym("symbol"), 0, "s", gensym("rgba"));
    class_attr_setstyle(c, name);
  };
  // Both classes share the StyledBox layout and size; "fillbox" merely leaves these two fields
  // without attributes, so the offsets hold for either.
  if (!fillOnly) {
    colour("bgcolor", offsetof(StyledBox, bgcolor));
    colour("accentcolor", offsetof(StyledBox, accentcolor));
  }
  colour("bgfillcolor", offsetof(StyledBox, bgfillcolor));
  class_attr_setfill(c, "bgfillcolor", 0);
  class_register(gensym("box"), c);
  slot = c;
  return c;
}

class StyleTest : public BoxTest {
 protected:
  void SetUp() override {
    BoxTest::SetUp();
    // Emptied after the base set-up, so notices raised while the world is built don't count in a
    // test.
    styledHeard().clear();
  }
  void TearDown() override {
    BoxTest::TearDown();
    for (t_symbol *n : library_) hashtab_delete(zel::styles::libraryTable(), n);
    for (t_symbol *n : factory_) hashtab_delete(zel::styles::factoryTable(), n);
    for (t_symbol *n : greenroom_) hashtab_delete(zel::styles::greenroomTable(), n);
  }
  // json is the inside of the box's dictionary without its braces, such as "bgcolor":[1,0,0,1].
  // Calling styledClass here registers the class before a box of it is asked for.
  t_object *styled(t_object *p, const std::string &json = "", bool fillOnly = false) {
    return boxOf(styledClass(fillOnly)->name, p, "{" + json + "}");
  }
  // A style of that name holding the colours under "default" (or, for a
  // multi style, under the class).
  static t_object *styleWith(const char *name, const char *attr, std::vector<double> rgba, t_symbol *cls = nullptr) {
    t_object *s = style_new(gensym(name));
    defineColour(s, attr, rgba, cls);
    return s;
  }
  // rgba must hold four values, as the loop reads indexes 0 to 3. With a class given, the style is
  // marked multi before the value is stored under that class.
  static void defineColour(t_object *s, const char *attr, std::vector<double> rgba, t_symbol *cls = nullptr) {
    t_atom a[4];
    for (int i = 0; i < 4; ++i) atom_setfloat(a + i, rgba[(size_t)i]);
    if (cls) zel::styles::asStyle(s)->multi = 1;
    style_setvalueof(s, gensym(attr), cls, 4, a);
    inheritab_setflag(s, gensym(attr), 1, 1, nullptr);
  }
  void toLibrary(const char *name, t_object *s) {
    style_store(nullptr, gensym(name), s);
    library_.push_back(gensym(name));
  }
  void toFactory(const char *name, t_object *s, bool greenroom = false) {
    // The same flag picks the table here and the list below, so TearDown deletes the name from the
    // table that received it.
    hashtab_store(greenroom ? zel::styles::greenroomTable() : zel::styles::factoryTable(), gensym(name), s);
    (greenroom ? greenroom_ : factory_).push_back(gensym(name));
  }
  static std::vector<double> colour(t_object *x, const char *attr) {
    // No colour channel is -1, so a read that fills nothing can't pass for a colour.
    std::vector<double> v(4, -1);
    object_attr_getdouble_array(x, gensym(attr), 4, v.data());
    return v;
  }
  static std::vector<double> fillColour(t_dictionary *d, const char *key) {
    std::vector<double> v(4, -1);
    long n = 0;
    t_atom *a = nullptr;
    dictionary_getatoms(d, gensym(key), &n, &a);
    // An entry with fewer than four atoms leaves the rest at -1: atoms 0.2 0.4 0.6 give {0.2, 0.4,
    // 0.6, -1}. A missing key leaves n at 0, and the null a is not touched.
    for (long i = 0; i < n && i < 4; ++i) v[(size_t)i] = atom_getfloat(a + i);
    return v;
  }
  static void setColour(t_object *x, const char *attr, std::vector<double> rgba) {
    object_attr_setdouble_array(x, gensym(attr), 4, rgba.data());
  }
  // The object's own fill of the attribute, or null.
  static t_dictionary *ownFill(t_object *x, const char *attr) {
    auto *t = zel::styles::inheritabOf(x, false);
    t_object *d = nullptr;
    if (t && t->fills) hashtab_lookup(t->fills, gensym(attr), &d);
    return reinterpret_cast<t_dictionary *>(d);
  }

  std::vector<t_symbol *> library_, factory_, greenroom_;
};

inline void expectColour(const std::vector<double> &got, const std::vector<double> &want, double tol = 1e-9) {
  // A failed ASSERT leaves this helper, which keeps the loop from reading past the shorter vector;
  // the calling test goes on.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << "channel " << i;
}

}  // namespace zel::test
