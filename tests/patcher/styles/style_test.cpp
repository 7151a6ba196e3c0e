// Named styles: the chain a styled read walks, setting and inheriting,
// look-up and merging, values of multi styles and the global style.

#include <thread>

#include "tests/patcher/styles/style_testing.h"

namespace zel::test {
namespace {

// Follows a styled value from the box to the global style, and checks what setting, choosing,
// merging and looking up styles do to that path. Most tests make a patcher and a styled box, store
// styles in the patcher, library or factory tables, then compare the colour read, the inherited
// flag or the notices heard. The environment registered here sets up the kernel before the first
// test runs; GoogleTest owns it and deletes it. Values set from another thread only count after
// the queue is drained.
const auto *const g_env =
    ::testing::AddGlobalTestEnvironment(new KernelEnvironment(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2));

// The red parts run from 0.1 to 0.6, so a colour that is read back tells which level supplied it.
const std::vector<double> kA{0.1, 0, 0, 1}, kB{0.2, 0, 0, 1}, kC{0.3, 0, 0, 1}, kD{0.4, 0, 0, 1},
    kE{0.5, 0, 0, 1}, kF{0.6, 0, 0, 1};
const std::vector<double> kGlobalBg{74 / 255., 79 / 255., 77 / 255., 1};

using Styles = StyleTest;

TEST_F(Styles, TheChainOneLevelAtATime) {
  t_object *p = empty();
  // The box's style and its parent; the parent lives in the library, where
  // a style's parents are looked up.
  t_object *bs = styleWith("bs", "bgcolor", kB);
  // The parent is stored as a name, not a pointer, and is found when the value is read.
  zel::styles::asStyle(bs)->parent = gensym("bp");
  style_store(p, gensym("bs"), bs);
  t_object *bp = styleWith("bp", "bgcolor", kC);
  toLibrary("bp", bp);
  t_object *ps = styleWith("ps", "bgcolor", kE);
  style_store(p, gensym("ps"), ps);
  // The patcher's style is chosen before its own colour is set. The other way round, choosing the
  // style would reset bgcolor to inherited and the patcher level would be lost.
  object_attr_setsym(p, gensym("style"), gensym("ps"));
  setColour(p, "bgcolor", kD);
  t_object *over = styleWith("override", "bgcolor", kF);
  // A plain pointer that the test owns. The last row clears it before the style is freed at the
  // end.
  rec(p)->styleoverride = over;
  t_object *b = styled(p, R"("style":"bs")");
  // Set after the box has been made with its style, so that the own value stands in front of the
  // whole chain.
  setColour(b, "bgcolor", kA);

  struct Row {
    const char *level;
    std::function<void()> before;
    std::vector<double> want;
  };
  // Each step switches off the level that answered before it, and the effects add up, so the rows
  // only work in this order. After the third step, for instance, the box, its style and the
  // parent's turn is next: kC is read from bp because bs now passes the read on.
  const std::vector<Row> rows = {
      {"own value", [] {}, kA},
      {"named style", [&] { object_attr_setinherited(b, gensym("bgcolor"), 1, 0); }, kB},
      {"parent style", [&] { inheritab_setflag(bs, gensym("bgcolor"), 1, 0, nullptr); }, kC},
      {"patcher", [&] { inheritab_setflag(bp, gensym("bgcolor"), 1, 0, nullptr); }, kD},
      {"patcher's style", [&] { object_attr_setinherited(p, gensym("bgcolor"), 1, 0); }, kE},
      {"style override", [&] { inheritab_setflag(ps, gensym("bgcolor"), 1, 0, nullptr); }, kF},
      {"global", [&] { rec(p)->styleoverride = nullptr; }, kGlobalBg},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.level);
    r.before();
    expectColour(colour(b, "bgcolor"), r.want);
  }
  freeobject(over);
}

TEST_F(Styles, SettingTheInheritedValueKeepsItInherited) {
  t_object *p = empty();
  t_object *b = styled(p);
  // Drops the notices from building the box, so the final count covers just the two sets.
  styledHeard().clear();
  // Equal to the global colour, so no local value is made. A later change of the default would
  // still reach this box.
  setColour(b, "bgcolor", kGlobalBg);
  EXPECT_EQ(object_attr_getinherited(b, gensym("bgcolor")), 1);
  setColour(b, "bgcolor", kA);
  EXPECT_EQ(object_attr_getinherited(b, gensym("bgcolor")), 0);
  expectColour(colour(b, "bgcolor"), kA);
  // Only the attribute path's own notice per set: becoming local adds none.
  EXPECT_EQ(styledHeard(), (std::vector<std::string>{"bgcolor", "bgcolor"}));
}

TEST_F(Styles, ChoosingAStyleResetsTheStyleAttributes) {
  t_object *p = empty();
  style_store(p, gensym("s1"), styleWith("s1", "accentcolor", kB));
  t_object *b = styled(p);
  setColour(b, "bgcolor", kA);
  // The new style defines accentcolor but not bgcolor. Setting both first shows that the reset
  // covers the attributes the style says nothing about, too.
  setColour(b, "accentcolor", kA);
  styledHeard().clear();
  object_attr_setsym(b, gensym("style"), gensym("s1"));
  EXPECT_EQ(object_attr_getinherited(b, gensym("bgcolor")), 1);
  EXPECT_EQ(object_attr_getinherited(b, gensym("accentcolor")), 1);
  expectColour(colour(b, "accentcolor"), kB);
  std::vector<std::string> heard = styledHeard();
  // One notice for each attribute, including bgfillcolor, which was inherited all along. More than
  // one would mean redundant updates.
  for (const char *n : {"accentcolor", "bgcolor", "bgfillcolor", "style"})
    EXPECT_EQ(std::count(heard.begin(), heard.end(), n), 1) << n;
}

TEST_F(Styles, AnEmptyStyleOnAnObjectWithoutOneChangesNothing) {
  t_object *p = empty();
  t_object *b = styled(p);
  setColour(b, "bgcolor", kA);
  styledHeard().clear();
  // The box has no style, so an empty name is no change. Treating it as a choice would wipe the
  // own bgcolor, as in the previous test.
  object_attr_setsym(b, gensym("style"), gensym(""));
  EXPECT_TRUE(styledHeard().empty());
  EXPECT_EQ(object_attr_getinherited(b, gensym("bgcolor")), 0);
}

TEST_F(Styles, ASetterOnAWorkerThreadTakesEffectOnTheMainThread) {
  t_object *p = empty();
  t_object *b = styled(p);
  // The setter is called off the main thread with a solid fill. It must return without touching
  // the box and leave the change for the main thread.
  std::thread worker([&] {
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("type"), gensym("color"));
    t_atom c[4];
    for (int i = 0; i < 4; ++i) atom_setfloat(c + i, kC[(size_t)i]);
    dictionary_appendatoms(d, gensym("color"), 4, c);
    t_atom a;
    atom_setobj(&a, d);
    object_attr_setvalueof(b, gensym("bgfillcolor"), 1, &a);
    // The caller may free its dictionary at once: the setter took a copy.
    freeobject(reinterpret_cast<t_object *>(d));
  });
  worker.join();
  // The worker has finished, yet the box has no fill of its own: joining is not enough, and only
  // drain brings the queued change into effect.
  EXPECT_EQ(ownFill(b, "bgfillcolor"), nullptr);
  drain();
  ASSERT_NE(ownFill(b, "bgfillcolor"), nullptr);
  expectColour(fillColour(ownFill(b, "bgfillcolor"), "color"), kC);
}

TEST_F(Styles, ABoxWithoutAPatcherTableFindsOnlyFactoryStyles) {
  t_object *p = empty();
  t_object *b = styled(p);
  toLibrary("lib1", styleWith("lib1", "bgcolor", kA));
  toFactory("fac1", styleWith("fac1", "bgcolor", kB));
  toFactory("gr1", styleWith("gr1", "bgcolor", kC), true);
  // Asked through a box, the search leaves the library out but still reaches both factory tables.
  // A null object, as in the last check, does search the library.
  EXPECT_EQ(style_lookup(b, gensym("lib1")), nullptr);
  EXPECT_NE(style_lookup(b, gensym("fac1")), nullptr);
  EXPECT_NE(style_lookup(b, gensym("gr1")), nullptr);
  EXPECT_NE(style_lookup(nullptr, gensym("lib1")), nullptr);
}

TEST_F(Styles, ALibraryStyleIsReachedAfterMergingIntoThePatcher) {
  t_object *p = empty();
  toLibrary("lib2", styleWith("lib2", "bgcolor", kA));
  // A patcher does not see library styles by itself. Merging copies the style into the patcher,
  // and only then can its boxes use it.
  EXPECT_EQ(style_lookup(p, gensym("lib2")), nullptr);
  t_symbol *name = gensym("lib2");
  style_merge(p, &name);
  // The name is passed by address because merging may change it. Here the patcher has no style of
  // that name, so it stays.
  EXPECT_EQ(name, gensym("lib2"));
  t_object *local = style_lookup(p, gensym("lib2"));
  ASSERT_NE(local, nullptr);
  // The patcher holds its own copy, so the two can change independently.
  EXPECT_NE(local, style_lookup(nullptr, gensym("lib2")));
  t_object *b = styled(p, R"("style":"lib2")");
  expectColour(colour(b, "bgcolor"), kA);
}

TEST_F(Styles, MergingOverADifferentStyleNumbersTheCopies) {
  t_object *p = empty();
  toLibrary("lib3", styleWith("lib3", "bgcolor", kA));
  // Same name but another colour, so merging may not replace it and has to use a numbered name
  // instead.
  style_store(p, gensym("lib3"), styleWith("lib3", "bgcolor", kB));
  t_symbol *name = gensym("lib3");
  style_merge(p, &name);
  EXPECT_EQ(name, gensym("lib3-1"));
  name = gensym("lib3");
  style_merge(p, &name);
  // The second merge makes another copy although lib3-1 already holds the same colour; the
  // comparison that avoids a copy is with the style of the requested name.
  EXPECT_EQ(name, gensym("lib3-2"));
  long n = 0;
  t_symbol **names = nullptr;
  style_getnames(p, &n, &names);
  // The three are lib3, lib3-1 and lib3-2.
  EXPECT_EQ(n, 3);
  sysmem_freeptr(names);
  // An equal style copies nothing.
  name = gensym("lib3-1");
  // The patcher's lib3-1 was copied from a style with kA, so this library style equals it. Name
  // and count must both stay as they are.
  toLibrary("lib3-1", styleWith("lib3-1", "bgcolor", kA));
  style_merge(p, &name);
  EXPECT_EQ(name, gensym("lib3-1"));
  style_getnames(p, &n, &names);
  EXPECT_EQ(n, 3);
  sysmem_freeptr(names);
}

TEST_F(Styles, AMultiStyleHoldsValuesOnlyForItsClasses) {
  t_object *p = empty();
  style_store(p, gensym("m"), styleWith("m", "bgcolor", kA, gensym("otherclass")));
  style_store(p, gensym("m2"), styleWith("m2", "bgcolor", kB, gensym("styledbox")));
  style_store(p, gensym("plain"), styleWith("plain", "bgcolor", kC));
  struct Row {
    const char *style;
    std::vector<double> want;
  };
  // The boxes are of class styledbox. The style for otherclass holds nothing for them, so the read
  // falls through to the global colour; m2 names their class, and plain is not tied to one.
  for (const Row &r : {Row{"m", kGlobalBg}, Row{"m2", kB}, Row{"plain", kC}}) {
    SCOPED_TRACE(r.style);
    t_object *b = styled(p, std::string(R"("style":")") + r.style + "\"");
    expectColour(colour(b, "bgcolor"), r.want);
  }
}

TEST_F(Styles, AFillReadThroughAColourGetterGivesItsColour) {
  t_object *p = empty();
  t_object *b = styled(p);
  // Room for exactly four atoms marks a caller that expects a colour. It must get components
  // rather than one atom holding a dictionary.
  t_atom buf[4];
  t_atom *atoms = buf;
  long n = 4;
  ASSERT_EQ(object_attr_getvalueof(b, gensym("bgfillcolor"), &n, &atoms), KERR_NONE);
  ASSERT_EQ(n, 4);
  // The caller's own array was filled and not replaced, so there is nothing to free.
  ASSERT_EQ(atoms, buf);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(atom_getfloat(buf + i), kGlobalBg[(size_t)i], 1e-9);
}

TEST_F(Styles, TheGlobalStyleAnswersOnlyDefinedAttributes) {
  t_atom a[4];
  for (int i = 0; i < 4; ++i) atom_setfloat(a + i, 0.5);
  // gradientcolor is not among the attributes the global style defines. Setting a default for it
  // does not add it, and the read fails with KERR_GENERIC.
  style_setdefaultvalue(gensym("gradientcolor"), 4, a);
  long n = 0;
  t_atom *out = nullptr;
  EXPECT_EQ(style_getvalueof(style_getglobal(), gensym("gradientcolor"), gensym("gradientcolor"), nullptr, &n, &out,
                             nullptr),
            KERR_GENERIC);
  style_setdefaultvalue(gensym("bgcolor"), 4, a);
  EXPECT_EQ(style_getvalueof(style_getglobal(), gensym("bgcolor"), gensym("bgcolor"), nullptr, &n, &out, nullptr),
            KERR_NONE);
  EXPECT_NEAR(atom_getfloat(out), 0.5, 1e-9);
  sysmem_freeptr(out);
  // Puts the shared global style back, so that the grey 0.5 does not leak into other tests.
  style_resetdefault();
}

TEST_F(Styles, ANewPatcherNeverSeesTheStylesOfAFreedOne) {
  // A freed patcher's address may be handed out again. Several rounds make such reuse likely, so a
  // table left behind under the old address would show up as a style in a new patcher.
  for (int round = 0; round < 8; ++round) {
    // Created directly because the test frees each patcher itself within the round.
    t_object *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(p, nullptr);
    long n = 0;
    t_symbol **names = nullptr;
    style_getnames(p, &n, &names);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(style_lookup(p, gensym("left-behind")), nullptr);
    // Stored after the checks, so a style found in the next round can only have come from the
    // freed patcher.
    style_store(p, gensym("left-behind"), styleWith("left-behind", "bgcolor", kA));
    freeobject(p);
  }
}

TEST_F(Styles, StylenamesListTheStyleDrivenAttributes) {
  auto *names = static_cast<t_hashtab *>(class_extra_lookup(styledClass(false), gensym("stylenames")));
  ASSERT_NE(names, nullptr);
  t_atom_long v = 0;
  for (const char *n : {"bgcolor", "accentcolor", "bgfillcolor"})
    EXPECT_EQ(hashtab_lookuplong(names, gensym(n), &v), KERR_NONE) << n;
  // The style attribute selects the others and is not driven by a style itself, so it stays off
  // the list, as does plain geometry such as patching_rect.
  EXPECT_NE(hashtab_lookuplong(names, gensym("style"), &v), KERR_NONE);
  EXPECT_NE(hashtab_lookuplong(names, gensym("patching_rect"), &v), KERR_NONE);
}

TEST_F(Styles, DumpcolorsRefusesPathsAndWritesLongLines) {
  t_object *p = empty();
  // Gives the patcher one styled box, which supplies the "styledbox," line looked for below.
  styled(p);
  // A name containing a folder separator is refused, whether it climbs out with ".." or goes into
  // a subfolder. The empty name is accepted and sends the output to the console.
  EXPECT_NE(style_dumpcolors(p, gensym("../escape.txt")), KERR_NONE);
  EXPECT_NE(style_dumpcolors(p, gensym("sub/escape.txt")), KERR_NONE);
  EXPECT_EQ(style_dumpcolors(p, gensym("")), KERR_NONE);
  bool listed = false;
  // rfind with position 0 matches only at the start of the line, so this is a prefix check.
  for (const auto &line : console_.take()) listed |= line.text.rfind("styledbox,", 0) == 0;
  EXPECT_TRUE(listed);
}

}  // namespace
}  // namespace zel::test
