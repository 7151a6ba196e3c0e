// Styles and patcher colours in documents: the colour table, the saved
// colour keys, theme defaults, style entries, conflicts and paste marks.

#include "tests/patcher/styles/style_testing.h"

namespace zel::test {
namespace {

using Documents = StyleTest;

// Runs colours and styles through t_dictionary objects in both directions: a test sets up a
// patcher, has it written to or read from a dictionary, then compares keys, values and inherited
// flags, often in a second patcher. The two helpers here flatten a dictionary into vectors so that
// a whole value or key order can be compared at once; a missing key gives an empty vector.
// Dictionaries made in a test are freed by it, once nothing reads from them any more. The global
// style and the conflict entries outlive a single patcher, so tests that touch them reset or free
// them explicitly.
std::vector<double> atomsOf(t_dictionary *d, const char *key) {
  std::vector<double> v;
  long n = 0;
  t_atom *a = nullptr;
  if (dictionary_getatoms(d, gensym(key), &n, &a) == KERR_NONE)
    for (long i = 0; i < n; ++i) v.push_back(atom_getfloat(a + i));
  return v;
}

// Keeps the order that dictionary_getkeys_ordered reports, which is what lets the callers check
// sorting. The names are copied into strings because the key array goes back through
// dictionary_freekeys before the return.
std::vector<std::string> keysOf(t_dictionary *d) {
  long n = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys_ordered(d, &n, &keys);
  std::vector<std::string> out;
  for (long i = 0; i < n; ++i) out.push_back(keys[i]->s_name);
  dictionary_freekeys(d, n, keys);
  return out;
}

TEST_F(Documents, TheColourTableGivesDefaultsAndLabels) {
  t_object *p = empty();
  struct Row {
    const char *name, *label;
    std::vector<double> rgba;
  };
  // Components written over 255 are eight-bit steps, so 74 / 255. is about 0.2902, while the
  // others are plain decimals. The patchline and comment rows have an alpha below 1, so a default
  // that lost its alpha would show up here.
  const Row rows[] = {
      {"bgcolor", "Object Background Color", {74 / 255., 79 / 255., 77 / 255., 1}},
      {"patchlinecolor", "Patchline Color", {0.65, 0.65, 0.65, 0.9}},
      {"locked_bgcolor", "Locked Patcher Background Color", {0.88, 0.88, 0.86, 1}},
      {"selectioncolor", "Object Selection Color", {208 / 255., 219 / 255., 89 / 255., 1}},
      {"clearcolor", "Comment Background Color", {1, 1, 1, 0}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    expectColour(colour(p, r.name), r.rgba);
    // The label hangs on the attribute object, not on the patcher. ASSERT_NE leaves the test on
    // null, before the label is read from it. Labels compare as pointers because gensym gives one
    // symbol for each distinct text.
    t_object *attr = object_attr_get(p, gensym(r.name));
    ASSERT_NE(attr, nullptr);
    EXPECT_EQ(object_attr_getsym(attr, gensym("label")), gensym(r.label));
  }
}

TEST_F(Documents, PatcherColoursUseTheirSavedKeys) {
  t_object *p = empty();
  // The two colours differ in each of red, green and blue, so a mix-up between their keys cannot
  // pass unnoticed.
  setColour(p, "locked_bgcolor", {0.1, 0.2, 0.3, 1});
  setColour(p, "bgcolor", {0.4, 0.5, 0.6, 1});
  t_dictionary *d = dictionary_new();
  jpatcher_stylecolors_appendtodictionary(p, d);
  // Saved keys are shifted against attribute names: locked_bgcolor is stored as "bgcolor", and the
  // patcher's own bgcolor moves to "default_bgcolor". Reading the file key "bgcolor" straight into
  // the attribute bgcolor would therefore swap the meaning of saved documents.
  expectColour(atomsOf(d, "bgcolor"), {0.1, 0.2, 0.3, 1});
  expectColour(atomsOf(d, "default_bgcolor"), {0.4, 0.5, 0.6, 1});
  // The attribute name itself must not appear as a key, or the same colour would be saved twice.
  EXPECT_FALSE(dictionary_hasentry(d, gensym("locked_bgcolor")));
  t_object *q = empty();
  jpatcher_stylecolors_fromdictionary(q, d);
  expectColour(colour(q, "locked_bgcolor"), {0.1, 0.2, 0.3, 1});
  expectColour(colour(q, "bgcolor"), {0.4, 0.5, 0.6, 1});
  // textcolor was never set on the first patcher, so the dictionary has no key for it and the
  // reader must leave it inherited.
  EXPECT_EQ(object_attr_getinherited(q, gensym("textcolor")), 1);
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(Documents, InheritedPatcherColoursWriteNothing) {
  t_object *p = empty();
  // Setting the inherited value keeps it inherited.
  setColour(p, "elementcolor", {96 / 255., 98 / 255., 102 / 255., 1});
  t_dictionary *d = dictionary_new();
  jpatcher_stylecolors_appendtodictionary(p, d);
  // A count of zero covers both the colour just set and the colours nobody touched: a patcher that
  // inherits everything leaves no trace in the document.
  EXPECT_EQ(dictionary_getentrycount(d), 0);
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(Documents, ALegacyTemplateGradientKeepsTheInheritedFill) {
  // These are the default gradient's values rounded to six places: 0.376471 is 96 / 255 and
  // 0.290196 is 74 / 255, with angle 270 and proportion 0.39. The fill is therefore equal to the
  // inherited one up to rounding, and only the template name in the rows below decides how it is
  // taken.
  const std::string fill = R"("bgfillcolor_type":"gradient","bgfillcolor_color1":[0.376471,0.384314,0.4,1.0],)"
                           R"("bgfillcolor_color2":[0.290196,0.309804,0.301961,1.0],"bgfillcolor_angle":270,)"
                           R"("bgfillcolor_proportion":0.39)";
  struct Row {
    const char *templ;
    bool inherited;
  };
  // With a template named, the saved gradient counts as a leftover of the defaults and the fill
  // stays inherited. With an empty name the same gradient becomes the patcher's own fill, although
  // it looks the same.
  for (const Row &r : {Row{"Tmpl", true}, Row{"", false}}) {
    SCOPED_TRACE(r.templ);
    t_object *p = empty();
    t_dictionary *d = dictFrom("{" + fill + R"(,"subpatcher_template":")" + r.templ + "\"}");
    jpatcher_stylecolors_fromdictionary(p, d);
    EXPECT_EQ(object_attr_getinherited(p, gensym("bgfillcolor")), r.inherited ? 1 : 0);
    freeobject(reinterpret_cast<t_object *>(d));
  }
}

TEST_F(Documents, ThemeDefaultsSetTheGlobalGradient) {
  // The theme stores the gradient as flat keys with the prefix "bgfillcolor_". Reading them
  // gathers the parts into one dictionary value under "bgfillcolor", where the keys are plain
  // "angle" and "proportion".
  t_dictionary *d = dictFrom(R"({"bgfillcolor_angle":90,"bgfillcolor_proportion":0.2,)"
                             R"("bgfillcolor_color1":[1,0,0,1],"bgfillcolor_color2":[0,0,1,1],"bgcolor":[0,1,0,1]})");
  style_defaultcolors_fromdictionary(d);
  t_dictionary *fill = nullptr;
  long n = 0;
  t_atom *a = nullptr;
  // A count of 0 with a null pointer asks the call to provide the atom array, which is why it is
  // released with sysmem_freeptr further down. The fill's numbers are read out before that.
  ASSERT_EQ(style_getvalueof(style_getglobal(), gensym("bgfillcolor"), gensym("bgfillcolor"), nullptr, &n, &a,
                             nullptr),
            KERR_NONE);
  fill = zel::styles::singleDictionary(n, a);
  ASSERT_NE(fill, nullptr);
  double angle = 0, proportion = 0;
  dictionary_getfloat(fill, gensym("angle"), &angle);
  dictionary_getfloat(fill, gensym("proportion"), &proportion);
  EXPECT_EQ(angle, 90);
  EXPECT_NEAR(proportion, 0.2, 1e-12);
  sysmem_freeptr(a);
  // This patcher has no colour of its own, so its bgcolor shows that the theme value reaches
  // objects through the global style.
  t_object *p = empty();
  expectColour(colour(p, "bgcolor"), {0, 1, 0, 1});
  // Written back, the theme's keys come out again.
  t_dictionary *out = dictionary_new();
  style_defaultcolors_appendtodictionary(out);
  expectColour(atomsOf(out, "bgcolor"), {0, 1, 0, 1});
  EXPECT_EQ(atomsOf(out, "bgfillcolor_angle"), std::vector<double>{90});
  // The global style is shared by the whole process. Without the reset, later tests that expect 74
  // / 255 for bgcolor would read the green set here.
  style_resetdefault();
  freeobject(reinterpret_cast<t_object *>(out));
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(Documents, AStyleEntryIsWrittenSorted) {
  t_object *s = style_new(gensym("w"));
  // textcolor goes in before bgcolor on purpose: the saved order must come from sorting, not from
  // the order of definition.
  defineColour(s, "textcolor", {0, 0, 0, 1});
  defineColour(s, "bgcolor", {1, 1, 1, 1});
  t_dictionary *fill = dictFrom(R"({"type":"gradient","color":[0,0,0,1],"angle":10})");
  t_atom a;
  // The atom only points at the dictionary. The test frees the dictionary itself at the end, so
  // the style must not take it over.
  atom_setobj(&a, fill);
  style_setvalueof(s, gensym("bgfillcolor"), nullptr, 1, &a);
  // Marks the fill as a value the style itself defines, so it is written with the colours. The
  // style chain test passes 0 as the fourth argument to get the opposite, a level that hands the
  // read on.
  inheritab_setflag(s, gensym("bgfillcolor"), 1, 1, nullptr);
  t_dictionary *d = dictionary_new();
  style_appendtodictionary(s, d);
  // The outer keys have a fixed order that is not alphabetical; sorting applies to the attributes
  // inside "default" and to the keys of a fill.
  EXPECT_EQ(keysOf(d), (std::vector<std::string>{"default", "parentstyle", "name", "multi"}));
  t_object *def = nullptr;
  dictionary_getdictionary(d, gensym("default"), &def);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(keysOf(reinterpret_cast<t_dictionary *>(def)),
            (std::vector<std::string>{"bgcolor", "bgfillcolor", "textcolor"}));
  t_object *savedFill = nullptr;
  dictionary_getdictionary(reinterpret_cast<t_dictionary *>(def), gensym("bgfillcolor"), &savedFill);
  ASSERT_NE(savedFill, nullptr);
  // The fill was parsed as type, color, angle and comes out as angle, color, type, so sorting
  // reaches nested dictionaries too.
  EXPECT_EQ(keysOf(reinterpret_cast<t_dictionary *>(savedFill)), (std::vector<std::string>{"angle", "color", "type"}));
  // Read back, the entry makes an equal style.
  t_object *back = style_fromdictionary(d);
  EXPECT_EQ(zel::styles::asStyle(back)->name, gensym("w"));
  EXPECT_TRUE(style_equal(s, back));
  freeobject(back);
  freeobject(s);
  freeobject(reinterpret_cast<t_object *>(d));
  freeobject(reinterpret_cast<t_object *>(fill));
}

TEST_F(Documents, AnEntryWithoutANameGetsAFreshOne) {
  t_dictionary *d = dictFrom(R"({"default":{"bgcolor":[1,0,0,1]}})");
  // One nameless entry is read twice. Each read must make up a new name, since two styles sharing
  // one would collide in a table keyed by name.
  t_object *a = style_fromdictionary(d), *b = style_fromdictionary(d);
  t_symbol *na = zel::styles::asStyle(a)->name, *nb = zel::styles::asStyle(b)->name;
  EXPECT_NE(na, gensym(""));
  EXPECT_NE(na, nb);
  freeobject(a);
  freeobject(b);
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(Documents, ADocumentStyleNamedLikeAFactoryStyleIsNotAdded) {
  t_object *p = empty();
  toFactory("fstyle", styleWith("fstyle", "bgcolor", {0.5, 0.5, 0.5, 1}));
  // Green differs by 0.3, far more than the 0.0004 in red, so the document's style clearly
  // disagrees with the factory style of the same name.
  t_dictionary *d = dictFrom(R"({"styles":[{"name":"fstyle","default":{"bgcolor":[0.5004,0.2,0.5,1]}}]})");
  long conflict = 0;
  jpatcher_definestylesfromdictionary(p, d, &conflict);
  // The clash is reported through the flag, and the patcher's own table stays empty, so the name
  // goes on meaning the factory style.
  EXPECT_EQ(conflict, 1);
  long n = 0;
  t_symbol **names = nullptr;
  style_getnames(p, &n, &names);
  EXPECT_EQ(n, 0);
  // The document's version is kept aside as a conflict entry. It has to be applied before
  // jpatcher_styleconflicts_free, after which the pointer is no longer used.
  t_dictionary *entry = jpatcher_styleconflict_lookup(gensym("fstyle"));
  ASSERT_NE(entry, nullptr);
  t_object *b = styled(p, R"("style":"fstyle")");
  style_applydifferences(p, b, gensym("fstyle"), entry);
  jpatcher_styleconflicts_free();
  // The whole colour of the entry becomes the box's own value, red 0.5004 included, not just the
  // component that differs most.
  EXPECT_EQ(object_attr_getinherited(b, gensym("bgcolor")), 0);
  expectColour(colour(b, "bgcolor"), {0.5004, 0.2, 0.5, 1});
  // Within the tolerance the box keeps inheriting; the temporary style is gone.
  EXPECT_EQ(object_attr_getinherited(b, gensym("accentcolor")), 1);
  style_getnames(p, &n, &names);
  EXPECT_EQ(n, 0);
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(Documents, APasteDropsTheStylesItBroughtAndNoBoxUses) {
  t_object *p = empty();
  std::vector<std::string> log;
  view(p, &log);
  style_store(p, gensym("before"), styleWith("before", "bgcolor", {1, 0, 0, 1}));
  // Marks the styles present before the paste, so it has to run before the definitions are read.
  // That is how "before" survives the clean-up although no box uses it.
  jpatcher_prepastestyles(p);
  t_dictionary *d = dictFrom(R"({"styles":[{"name":"brought","default":{"bgcolor":[0,1,0,1]}},)"
                             R"({"name":"used","parentstyle":"","default":{"bgcolor":[0,0,1,1]}}]})");
  long conflict = 0;
  jpatcher_definestylesfromdictionary(p, d, &conflict);
  EXPECT_EQ(conflict, 0);
  // The box must exist before the paste is finished, since a box using the style is what keeps
  // "used" in the patcher.
  styled(p, R"("style":"used")");
  // Cleared here so that the dirty notice checked below can only come from finishing the paste.
  log.clear();
  jpatcher_postpastestyles(p);
  long n = 0;
  t_symbol **names = nullptr;
  style_getnames(p, &n, &names);
  std::vector<std::string> left;
  for (long i = 0; i < n; ++i) left.push_back(names[i]->s_name);
  sysmem_freeptr(names);
  EXPECT_EQ(left, (std::vector<std::string>{"before", "used"}));
  EXPECT_TRUE(heard(log, "patchernotify dirty"));
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(Documents, TheStylesArrayHoldsThePatchersOwnStyles) {
  t_object *p = empty();
  // Stored in reverse alphabetical order, so the expected alpha, zeta shows that the array is
  // sorted by name.
  style_store(p, gensym("zeta"), styleWith("zeta", "bgcolor", {1, 0, 0, 1}));
  style_store(p, gensym("alpha"), styleWith("alpha", "bgcolor", {0, 1, 0, 1}));
  t_dictionary *d = dictionary_new();
  jpatcher_boxstyles_appendtodictionary(p, d);
  t_object *arr = nullptr;
  ASSERT_EQ(dictionary_getatomarray(d, gensym("styles"), &arr), KERR_NONE);
  long n = 0;
  t_atom *a = nullptr;
  atomarray_getatoms(reinterpret_cast<t_atomarray *>(arr), &n, &a);
  ASSERT_EQ(n, 2);
  std::vector<std::string> names;
  for (long i = 0; i < n; ++i) {
    auto *e = static_cast<t_dictionary *>(atom_getobj(a + i));
    t_symbol *name = nullptr;
    dictionary_getsym(e, gensym("name"), &name);
    names.push_back(name->s_name);
    // In the styles array an entry starts with "name", whereas style_appendtodictionary on its own
    // starts with "default".
    EXPECT_EQ(keysOf(e).front(), "name");
  }
  EXPECT_EQ(names, (std::vector<std::string>{"alpha", "zeta"}));
  // Read into another patcher, the styles are found there.
  t_object *q = empty();
  long conflict = 0;
  jpatcher_definestylesfromdictionary(q, d, &conflict);
  EXPECT_NE(style_lookup(q, gensym("alpha")), nullptr);
  EXPECT_NE(style_lookup(q, gensym("zeta")), nullptr);
  freeobject(reinterpret_cast<t_object *>(d));
}


TEST_F(Documents, CopiedBoxesCarryOnlyTheStylesTheyUseWithTheirParents) {
  t_object *p = empty();
  style_store(p, gensym("base"), styleWith("base", "bgcolor", {1, 0, 0, 1}));
  t_object *child = styleWith("child", "accentcolor", {0, 1, 0, 1});
  zel::styles::asStyle(child)->parent = gensym("base");
  style_store(p, gensym("child"), child);
  t_object *orphan = styleWith("orphan", "bgcolor", {0, 0, 1, 1});
  // Names a parent that is stored nowhere. The orphan must still be written, just without a parent
  // entry after it.
  zel::styles::asStyle(orphan)->parent = gensym("missing");
  style_store(p, gensym("orphan"), orphan);
  style_store(p, gensym("unused"), styleWith("unused", "bgcolor", {1, 1, 0, 1}));
  t_object *a = styled(p, R"("id":"obj-1","style":"child")");
  t_object *b = styled(p, R"("id":"obj-2","style":"orphan")");
  t_object *plain = styled(p, R"("id":"obj-3")");
  // Returns the style names in written order, or "none" when the key is absent. An empty array
  // would give an empty list instead, so the two cases stay distinguishable.
  auto names = [&](std::vector<t_atom> boxes) {
    t_dictionary *d = dictionary_new();
    jpatcher_relevant_boxstyles_appendtodictionary(p, (long)boxes.size(), boxes.data(), d);
    std::vector<std::string> out;
    t_object *arr = nullptr;
    if (dictionary_getatomarray(d, gensym("styles"), &arr) == KERR_NONE) {
      long n = 0;
      t_atom *e = nullptr;
      atomarray_getatoms(reinterpret_cast<t_atomarray *>(arr), &n, &e);
      for (long i = 0; i < n; ++i) {
        t_symbol *name = nullptr;
        dictionary_getsym(static_cast<t_dictionary *>(atom_getobj(e + i)), gensym("name"), &name);
        out.push_back(name ? name->s_name : "?");
      }
    } else {
      // Tells a key of the wrong type apart from a missing key.
      out.push_back(dictionary_hasentry(d, gensym("styles")) ? "not an array" : "none");
    }
    freeobject(reinterpret_cast<t_object *>(d));
    return out;
  };
  auto obj = [](t_object *o) {
    t_atom at;
    atom_setobj(&at, o);
    return at;
  };
  auto sym = [](const char *s) {
    t_atom at;
    atom_setsym(&at, gensym(s));
    return at;
  };
  // The parent follows its child even though no box names "base" directly, so the copied child can
  // still resolve its values elsewhere.
  EXPECT_EQ(names({obj(a)}), (std::vector<std::string>{"child", "base"}));
  // Boxes may be given by id or by object. obj-2 comes in both ways, yet orphan is listed once,
  // and the order follows the first use: orphan, then child with its base.
  EXPECT_EQ(names({sym("obj-2"), obj(a), obj(b)}), (std::vector<std::string>{"orphan", "child", "base"}));
  EXPECT_EQ(names({obj(plain)}), (std::vector<std::string>{"none"}));
  // An id that matches no box is skipped and leaves no "styles" key behind.
  EXPECT_EQ(names({sym("no-such-box")}), (std::vector<std::string>{"none"}));
}

}  // namespace
}  // namespace zel::test
