// The read-back preference "rvx_glreadback" that the engine adds to "zel".
#include <string>

#include "tests/engine/core/vek_testing.h"
#include "zel/attribute.h"
#include "zel/preferences.h"

namespace {

// Joins the atoms of an attribute's attribute with single blanks, so enumvals with three symbols
// reads "fbo rtt ctt". A missing attribute or a failed read gives the empty text. Atoms that are
// not symbols go through atom_getlong, so a float would lose its fraction.
std::string attrAttrText(t_object *attr, const char *name) {
  long count = 0;
  t_atom *atoms = nullptr;
  if (!object_attr_get(attr, gensym(name)) || object_attr_getvalueof(attr, gensym(name), &count, &atoms) != 0)
    return "";
  std::string text;
  for (long i = 0; i < count; ++i) {
    if (i) text += " ";
    if (atom_gettype(atoms + i) == atomtype_sym)
      text += atom_getsym(atoms + i)->s_name;
    else
      text += std::to_string(atom_getlong(atoms + i));
  }
  // The getter was handed a null pointer and a zero count, so it allocated the array and the
  // caller has to release it.
  sysmem_freeptr(atoms);
  return text;
}

// A stand-in for the framework's global object: it answers
// "getglreadback" with its mode and takes "glreadback".
struct t_fakeruvex {
  // The object header has to stay the first member, because the fixture casts between t_object and
  // this type.
  t_object ob;
  t_symbol *mode;
  // Counts the "glreadback" messages received, which lets a test tell a value that was forwarded
  // from one that was merely answered.
  long sets;
};

// GCC exempts the type void (*)(void) from its warning about casts between function types, hence
// the two casts in a row.
template <typename F>
method asMethod(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

t_class *fakeClass() {
  // The static initialiser registers the class on the first call, and later calls return the same
  // pointer.
  static t_class *c = [] {
    // No constructor is given, so the fields are filled by bindFramework after object_alloc.
    t_class *k = class_new("vektestruvex", nullptr, nullptr, sizeof(t_fakeruvex), nullptr, 0);
    // The unary plus turns the captureless lambda into a plain function pointer, which the casts
    // in asMethod need.
    class_addmethod(k, asMethod(+[](t_fakeruvex *x) -> void * { return x->mode; }),
                    "getglreadback", atomtype_cant, 0);
    class_addmethod(k, asMethod(+[](t_fakeruvex *x, t_symbol *s) {
                      x->mode = s;
                      ++x->sets;
                    }),
                    "glreadback", atomtype_sym, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class VekReadback : public testing::Test {
 protected:
  void SetUp() override {
    vek::test::startEngine();
    zel_ = gensym("zel")->s_thing;
    ASSERT_NE(zel_, nullptr);
    // The framework is unbound before the read, so the read meets the engine's own value and not a
    // framework object.
    gensym("ruvex")->s_thing = nullptr;
    // No value is left pending from an earlier test.
    (void)read();
  }
  void TearDown() override {
    // The binding goes before the object does, so that the symbol does not point at freed memory.
    gensym("ruvex")->s_thing = nullptr;
    if (fake_) object_free(fake_);
  }
  t_symbol *read() { return object_attr_getsym(zel_, gensym("rvx_glreadback")); }
  void write(const char *mode) { object_attr_setsym(zel_, gensym("rvx_glreadback"), gensym(mode)); }
  // Call this once per test: the fixture keeps one pointer for TearDown to free. The fields are
  // set before the object is bound to the symbol, since from then on the engine may ask it for its
  // mode.
  t_fakeruvex *bindFramework(const char *mode) {
    fake_ = static_cast<t_object *>(object_alloc(fakeClass()));
    auto *x = reinterpret_cast<t_fakeruvex *>(fake_);
    x->mode = gensym(mode);
    x->sets = 0;
    gensym("ruvex")->s_thing = fake_;
    return x;
  }
  t_object *zel_ = nullptr;
  t_object *fake_ = nullptr;
};

TEST_F(VekReadback, IsAHiddenSavedSymbolPreferenceWithTheThreeModes) {
  t_object *attr = object_attr_get(zel_, gensym("rvx_glreadback"));
  ASSERT_NE(attr, nullptr);
  EXPECT_EQ(reinterpret_cast<t_attribute *>(attr)->type, gensym("symbol"));
  // The label is the text itself: its quotes belong to its text form only.
  EXPECT_EQ(attrAttrText(attr, "label"), "OpenGL Readback");
  EXPECT_EQ(attrAttrText(attr, "category"), "Ruvex");
  EXPECT_EQ(attrAttrText(attr, "style"), "enum");
  EXPECT_EQ(attrAttrText(attr, "enumvals"), "fbo rtt ctt");
  EXPECT_EQ(object_attr_getlong(attr, gensym("invisible")), 1);
  EXPECT_EQ(object_attr_getlong(attr, gensym("save")), 1);
}

TEST_F(VekReadback, WithoutTheFrameworkAModeIsKeptAndAnythingElseIgnored) {
  struct Case {
    const char *set;
    const char *expected;
  };
  // The rows run in order on the same preference. The unknown "pbuffer" and the empty text follow
  // a row that set and read fbo, and both still read fbo.
  const Case cases[] = {{"rtt", "rtt"}, {"ctt", "ctt"}, {"fbo", "fbo"}, {"pbuffer", "fbo"}, {"", "fbo"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.set);
    write(c.set);
    EXPECT_EQ(read(), gensym(c.expected));
  }
}

// The mode is written before the framework is bound, so it waits in the engine. The first read
// hands out rtt and uses it up, and the second one asks the framework and gets its ctt.
TEST_F(VekReadback, APendingModeIsAnsweredOnceThenTheFrameworksValue) {
  write("rtt");
  t_fakeruvex *framework = bindFramework("ctt");
  EXPECT_EQ(read(), gensym("rtt"));
  EXPECT_EQ(read(), gensym("ctt"));
  // Handing out the waiting mode sends nothing to the framework.
  EXPECT_EQ(framework->sets, 0);
}

// With the framework bound a write becomes a "glreadback" message, so the mode changes in the
// framework's object and the next read comes from there.
TEST_F(VekReadback, WithTheFrameworkAValueGoesToIt) {
  t_fakeruvex *framework = bindFramework("fbo");
  write("ctt");
  EXPECT_EQ(framework->sets, 1);
  EXPECT_EQ(framework->mode, gensym("ctt"));
  EXPECT_EQ(read(), gensym("ctt"));
}

}  // namespace
