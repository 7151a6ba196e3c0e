// The owners of classes and package contents without a window: the
// operator and code-export owners over classes of their name spaces and
// the dictionaries bound beside them, the package owners over clipping
// rows, and the objects owner's packages, tags, tabs and options.
#include <string>
#include <vector>

#include "tests/browser/categories/owners_fixture.h"
#include "tests/support/test_console.h"

namespace zel::test {
namespace {

using Strings = std::vector<std::string>;

// Classes of a name space, registered once for the program.
void registerClasses(const char *space, const std::vector<const char *> &names) {
  for (const char *name : names) {
    // SetUp calls this before every test while the classes stay registered, so names that already
    // exist are skipped.
    if (class_findbyname(gensym(space), gensym(name))) continue;
    t_class *c = class_new(name, nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_register(gensym(space), c);
  }
}

// A symbol's bound object for the length of a test.
class Binding {
 public:
  // The binding takes over the dictionary. Whatever the symbol held before is remembered and put
  // back at the end of the scope, so bindings of one symbol can be nested.
  Binding(const char *name, t_dictionary *d) : sym_(gensym(name)), previous_(sym_->s_thing), d_(d) {
    sym_->s_thing = reinterpret_cast<t_object *>(d);
  }
  ~Binding() {
    // The symbol is restored before the dictionary is freed, so it does not point at a dead object
    // in between.
    sym_->s_thing = previous_;
    if (d_) object_free(d_);
  }

 private:
  t_symbol *sym_;
  t_object *previous_;
  t_dictionary *d_;
};

// Every name space registered here also holds "newobj", which the owners must leave out of their
// rows. The name "quox_r&d" is there to show that details texts escape the ampersand.
class ClassOwners : public OwnerWorld {
 protected:
  void SetUp() override {
    OwnerWorld::SetUp();
    registerClasses("dsp.kel", {"op.mul", "op.add", "newobj", "gen.noise", "filter.lop"});
    registerClasses("rvx.kel", {"rv.blur", "newobj"});
    registerClasses("quox", {"quox_gate", "quox_filter", "quox_r&d", "newobj"});
  }
  static std::string category(t_dictionary *d) {
    t_symbol *s = nullptr;
    if (!d || dictionary_getsym(d, gensym("category"), &s) != KERR_NONE || !s) return "<none>";
    return s->s_name;
  }
  // The metadata becomes part of the row dictionary, so a caller hands it over and does not free
  // it. Leaving out the filename imitates a row without a name.
  static std::string details(t_object *owner, const char *filename, t_dictionary *meta = nullptr,
                             const char *kind = nullptr) {
    t_dictionary *r = dictionary_new();
    if (filename) dictionary_appendsym(r, gensym("filename"), gensym(filename));
    if (kind) dictionary_appendsym(r, gensym("kind"), gensym(kind));
    if (meta) dictionary_appenddictionary(r, gensym("metadata"), reinterpret_cast<t_object *>(meta));
    char *text = nullptr;
    // Starts at 1 so that the check for 0 proves the owner wrote it: the text stays the owner's
    // and is not freed here. It is copied into out before the row dictionary goes.
    char mustfree = 1;
    object_method(owner, gensym("makedetails"), r, &text, &mustfree);
    std::string out = text ? text : "<null>";
    EXPECT_EQ(mustfree, 0);
    object_free(r);
    return out;
  }
  static t_dictionary *categoryExtra(const char *c) {
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("category"), gensym(c));
    return d;
  }
  static Strings names(const Results &r, bool display = false) {
    Strings out;
    for (const Row &row : r.rows) out.push_back(display ? row.displayname : row.filename);
    return out;
  }
  void runIn(const char *category, const char *text, const char *chosen, Results &out) {
    // A null choice sends no options at all, which is not the same as an empty category: the
    // code-export test sends "" and expects no rows.
    t_dictionary *extra = chosen ? categoryExtra(chosen) : nullptr;
    run(category, "box", text, extra, out);
    if (extra) object_free(extra);
  }
  // Object rows: name, package, tags (null: none), status, type.
  static void objectRow(const char *name, const char *package, const char *tags, const char *type = nullptr) {
    t_atom a[5];
    atom_setsym(a, gensym(name));
    atom_setsym(a + 1, gensym(name));
    // A symbol atom cannot carry an SQL NULL, so a missing value travels as the one-character text
    // \x01 and NULLIF turns it into NULL inside the statement. An empty string stays an empty
    // string.
    atom_setsym(a + 2, gensym(package ? package : "\x01"));
    atom_setsym(a + 3, gensym(tags ? tags : "\x01"));
    atom_setsym(a + 4, gensym(type ? type : "\x01"));
    t_atomarray *values = atomarray_new(5, a);
    exec("INSERT INTO _things (_filename, _name, _kind, _package, _tags, _type) VALUES (?, ?, 'object', "
         "NULLIF(?, char(1)), NULLIF(?, char(1)), NULLIF(?, char(1)))",
         values);
    object_free(values);
  }
  // Clipping rows of a package: file name, folder path, package, text.
  static void clippingRow(const char *file, const char *path, const char *package, const char *text,
                          const char *kind = "clipping", const char *name = nullptr, const char *tags = nullptr) {
    t_atom a[7];
    // The order follows the column list of the INSERT below. Without a name of its own a row takes
    // its file name; missing text and tags use the same \x01 marker as objectRow.
    const char *texts[] = {file, path, package, text ? text : "\x01", kind, name ? name : file, tags ? tags : "\x01"};
    for (int i = 0; i < 7; ++i) atom_setsym(a + i, gensym(texts[i]));
    t_atomarray *values = atomarray_new(7, a);
    exec("INSERT INTO _things (_filename, _path, _package, _text, _kind, _name, _tags) VALUES (?, ?, ?, "
         "NULLIF(?, char(1)), ?, ?, NULLIF(?, char(1)))",
         values);
    object_free(values);
  }
};

TEST_F(ClassOwners, OperatorsWithoutTheirDictionaryPostAnErrorAndShowNothing) {
  // The console is created after the base cycle, so the two errors expected below come from asking
  // for the tabs and from running the query.
  t_object *dsp = owner("browsekelop_dsp", freshKey().c_str());
  ASSERT_NE(dsp, nullptr);
  baseCycle("browsekelop_dsp", "box");
  TestConsole console;
  EXPECT_EQ(tabs(dsp), Strings{"All"});
  Results r;
  runIn("browsekelop_dsp", "", nullptr, r);
  EXPECT_TRUE(r.rows.empty());
  Strings errors;
  for (const auto &l : console.lines()) errors.push_back(l.text);
  EXPECT_EQ(errors, (Strings{"kelop_dsp can't get operator dictionary", "kelop_dsp can't get operator dictionary"}));
  t_object *rvx = owner("browsekelop_rvx", "box");
  // Empties the console so that the single line checked next can only come from tabs().
  console.take();
  tabs(rvx);
  ASSERT_EQ(console.lines().size(), 1u);
  EXPECT_EQ(console.lines()[0].text, "kelop_rvx can't get operator dictionary");
}

TEST_F(ClassOwners, OperatorsListTheirNameSpaceOrTheChosenCategory) {
  // The operator dictionary maps a category name to a dictionary whose keys are the operators.
  // Tabs follow the order of insertion after "All", so tab 2 is "gen". The entry "broken" holds a
  // number instead: it still gets a tab but has no operators.
  t_dictionary *ops = dictionary_new();
  t_dictionary *math = dictionary_new();
  dictionary_appendlong(math, gensym("op.mul"), 1);
  dictionary_appendlong(math, gensym("op.add"), 1);
  dictionary_appenddictionary(ops, gensym("math"), reinterpret_cast<t_object *>(math));
  t_dictionary *gen = dictionary_new();
  dictionary_appendlong(gen, gensym("gen.noise"), 1);
  dictionary_appenddictionary(ops, gensym("gen"), reinterpret_cast<t_object *>(gen));
  dictionary_appendlong(ops, gensym("broken"), 3);
  // From here the binding owns ops and, through it, both sub-dictionaries.
  Binding bound("dsp.kel", ops);
  t_object *dsp = owner("browsekelop_dsp", "box");
  baseCycle("browsekelop_dsp", "box");
  EXPECT_EQ(tabs(dsp), (Strings{"All", "math", "gen", "broken"}));
  t_dictionary *o = options(2, dsp);
  EXPECT_EQ(category(o), "gen");
  object_free(o);
  o = options(0, dsp);
  EXPECT_EQ(category(o), "<none>");
  object_free(o);

  // The shown name is the part before the dot, so op.mul and op.add both appear as "op". An
  // unknown category falls back to all operators, and the search text still applies: "ge" leaves
  // only gen.noise.
  struct Case {
    const char *text, *chosen;
    Strings rows, shown;
  } cases[] = {
      // Every class of the name space but "newobj", sorted.
      {"", nullptr, {"filter.lop", "gen.noise", "op.add", "op.mul"}, {"filter", "gen", "op", "op"}},
      // A category's operators in the dictionary's order.
      {"", "math", {"op.mul", "op.add"}, {"op", "op"}},
      {"op.m", "math", {"op.mul"}, {"op"}},
      // A category whose value is no dictionary gives nothing.
      {"", "broken", {}, {}},
      // Not a category: all operators.
      {"ge", "elsewhere", {"gen.noise"}, {"gen"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + (c.chosen ? c.chosen : "(none)"));
    Results r;
    runIn("browsekelop_dsp", c.text, c.chosen, r);
    EXPECT_EQ(names(r), c.rows);
    EXPECT_EQ(names(r, true), c.shown);
    for (const Row &row : r.rows) EXPECT_EQ(row.kind, "object");
  }
  EXPECT_EQ(details(dsp, "op.mul"), "<b>op.mul</b><br />");
}

TEST_F(ClassOwners, OperatorTabsStopAtNinetyNineCategories) {
  t_dictionary *ops = dictionary_new();
  // With 120 categories offered, "All" and the first 99 fit. Label 1 is cat0, so label 99 is
  // cat98, and option 100 lies past the end and names no category.
  for (int i = 0; i < 120; ++i) dictionary_appendlong(ops, gensym(("cat" + std::to_string(i)).c_str()), 0);
  Binding bound("rvx.kel", ops);
  t_object *rvx = owner("browsekelop_rvx", "box");
  const Strings labels = tabs(rvx);
  ASSERT_EQ(labels.size(), 100u);
  EXPECT_EQ(labels[99], "cat98");
  t_dictionary *o = options(99, rvx);
  EXPECT_EQ(category(o), "cat98");
  object_free(o);
  o = options(100, rvx);
  EXPECT_EQ(category(o), "<none>");
  object_free(o);
}

TEST_F(ClassOwners, CodeExportClassesByTheCategoriesOfTheReferenceDictionary) {
  t_object *q = owner("browsequox", "box");
  ASSERT_NE(q, nullptr);
  // Without the reference dictionary: every class under "All".
  baseCycle("browsequox", "box");
  EXPECT_EQ(tabs(q), Strings{"All"});
  Results plain;
  // This owner treats "All" as a category name of its own: option 0 carries it, while the operator
  // owners leave the category out.
  runIn("browsequox", "", "All", plain);
  EXPECT_EQ(names(plain), (Strings{"quox_filter", "quox_gate", "quox_r&d"}));

  t_dictionary *ref = dictionary_new();
  // Adds a class to the reference dictionary. An empty category, as for quox_r&d, makes no tab,
  // and the class is then found only under "All".
  auto entry = [ref](const char *name, const char *cat) {
    t_dictionary *e = dictionary_new();
    if (cat) dictionary_appendsym(e, gensym("category"), gensym(cat));
    dictionary_appenddictionary(ref, gensym(name), reinterpret_cast<t_object *>(e));
  };
  entry("quox_gate", "Dynamic Tools");
  entry("quox_filter", "Dynamic Tools");
  entry("quox_r&d", "");
  {
    Binding bound("##quox_refdict##", ref);
    baseCycle("browsequox", "box");
    // A label containing a blank is quoted for the tab bar, but the option behind it carries the
    // bare name, which is what the query compares.
    EXPECT_EQ(tabs(q), (Strings{"All", "\"Dynamic Tools\""}));
    t_dictionary *o = options(0, q);
    EXPECT_EQ(category(o), "All");
    object_free(o);
    o = options(1, q);
    EXPECT_EQ(category(o), "Dynamic Tools");
    object_free(o);
    // Unlike the operator owners, an unknown category gives no rows here and does not fall back to
    // the whole list. The empty name finds nothing either, although quox_r&d has exactly that
    // category.
    struct Case {
      const char *chosen;
      Strings rows;
    } cases[] = {
        {"Dynamic Tools", {"quox_filter", "quox_gate"}},
        {"All", {"quox_filter", "quox_gate", "quox_r&d"}},
        {"", {}},
        {"Gone", {}},
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(c.chosen);
      Results r;
      runIn("browsequox", "", c.chosen, r);
      EXPECT_EQ(names(r), c.rows);
    }
  }
  // The table is rebuilt at the next base cycle: the category is gone.
  baseCycle("browsequox", "box");
  EXPECT_EQ(tabs(q), Strings{"All"});

  t_dictionary *digests = dictionary_new();
  t_dictionary *d = dictionary_new();
  dictionary_appendsym(d, gensym("digest"), gensym("Research gate"));
  dictionary_appenddictionary(digests, gensym("quox_r&d"), reinterpret_cast<t_object *>(d));
  // A second dictionary, bound to the name space's own symbol, supplies the digests. A class
  // without an entry there keeps the dash with nothing after it.
  Binding bound("quox", digests);
  EXPECT_EQ(details(q, "quox_r&d"), "<b>quox_r&amp;d</b> - Research gate");
  EXPECT_EQ(details(q, "quox_gate"), "<b>quox_gate</b> - ");
  EXPECT_EQ(details(q, nullptr), "");
}

TEST_F(ClassOwners, SynthModulesShowOnlyMrFilesNamedAfterThePrefix) {
  // The rows differ in where "mr." stands and whether the path has a folder. old_mr.chord has the
  // prefix inside its name, "mr." has nothing after it, lead.zelpat lacks it, and mr.pad lies in a
  // path without a slash.
  clippingRow("mr.bass.zelpat", "Modra:/clippings/Bass", "Modra", "## A warm bass ##");
  clippingRow("old_mr.chord.zelpat", "Modra:/clippings/Chords", "Modra", nullptr);
  clippingRow("mr.", "Modra:/clippings/Odd", "Modra", nullptr);
  clippingRow("lead.zelpat", "Modra:/clippings/Lead", "Modra", nullptr);
  clippingRow("mr.pad.zelpat", "nofolder", "Modra", nullptr);
  t_object *m = owner("browsemodra", "box");
  ASSERT_NE(m, nullptr);
  baseCycle("browsemodra", "box");
  // Only names beginning with "mr." and paths with a folder give tabs.
  EXPECT_EQ(tabs(m), (Strings{"All", "Bass", "Odd"}));
  // Searching for "lead" is the sharp case: the text matches the row without the prefix, which
  // still must not appear.
  for (const char *text : {"", "lead", "mr."}) {
    SCOPED_TRACE(text);
    Results r;
    runIn("browsemodra", text, nullptr, r);
    for (const Row &row : r.rows) EXPECT_NE(row.filename, "lead.zelpat");
    if (!*text) {
      EXPECT_EQ(names(r), (Strings{"mr.", "mr.bass.zelpat", "mr.pad.zelpat", "old_mr.chord.zelpat"}));
      // The shown name is what follows "mr.", without the suffix: mr.bass.zelpat becomes "bass",
      // old_mr.chord.zelpat becomes "chord", and "mr." alone leaves an empty name.
      EXPECT_EQ(names(r, true), (Strings{"", "bass", "pad", "chord"}));
      for (const Row &row : r.rows) EXPECT_EQ(row.kind, "clipping");
    }
  }
  Results chosen;
  runIn("browsemodra", "", "Bass", chosen);
  EXPECT_EQ(names(chosen), Strings{"mr.bass.zelpat"});
  t_dictionary *meta = dictionary_new();
  dictionary_appendstring(meta, gensym("description"), "A warm bass");
  // With a description the details show just that text; without one, as in the next check, they
  // fall back to the file name in bold.
  EXPECT_EQ(details(m, "mr.bass.zelpat", meta), "A warm bass");
  EXPECT_EQ(details(m, "old_mr.chord.zelpat"), "<b>old_mr.chord.zelpat</b><br />");
}

TEST_F(ClassOwners, VideoModuleDetailsStripTheirJsonSuffix) {
  // Makes .json a known file suffix before the owner handles look.json.
  fileformat_add(gensym(".json"), gensym("JSON"), 0, gensym("JSON file"), nullptr);
  clippingRow("look.json", "glimmo:/clippings/Looks", "glimmo", "## A look ##");
  clippingRow("wash.zelpat", "glimmo:/clippings/Washes", "glimmo", nullptr);
  t_object *g = owner("browseglimmo", "box");
  baseCycle("browseglimmo", "box");
  EXPECT_EQ(tabs(g), (Strings{"All", "Looks", "Washes"}));
  Results r;
  runIn("browseglimmo", "", nullptr, r);
  // The list drops .zelpat but keeps .json, so the rows read "look.json" and "wash". Only the
  // details text shortens the first to "look"; notes.txt keeps its suffix there too.
  EXPECT_EQ(names(r, true), (Strings{"look.json", "wash"}));
  t_dictionary *meta = dictionary_new();
  dictionary_appendstring(meta, gensym("description"), "A look");
  EXPECT_EQ(details(g, "look.json", meta), "<b>look</b> - A look");
  EXPECT_EQ(details(g, "notes.txt"), "<b>notes.txt</b>");
}

TEST_F(ClassOwners, HostEditionTagRowsAddNoTabs) {
  clippingRow("kick.zelpat", "Trelo:/clippings/Drums", "Zel for Trelo", nullptr);
  // An object row whose file name "Synth" differs from its name "trelo.synth". The results use the
  // name for both the row's file name and its shown text.
  clippingRow("Synth", "Trelo:/objects", "Zel for Trelo", nullptr, "object", "trelo.synth", "Synth,Bass");
  t_object *z = owner("browsezelfortrelo", "box");
  baseCycle("browsezelfortrelo", "box");
  EXPECT_EQ(tabs(z), (Strings{"All", "Drums"}));
  Results r;
  runIn("browsezelfortrelo", "", nullptr, r);
  EXPECT_EQ(names(r), (Strings{"kick.zelpat", "trelo.synth"}));
  EXPECT_EQ(names(r, true), (Strings{"kick", "trelo.synth"}));
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.rows[1].kind, "object");
  Results tagged;
  // The tags give no tab, yet a query for the category "Bass" still finds the row through its tag
  // list.
  runIn("browsezelfortrelo", "", "Bass", tagged);
  EXPECT_EQ(names(tagged), Strings{"trelo.synth"});
  EXPECT_EQ(details(z, "trelo.synth", nullptr, "object"), "<b>trelo.synth</b>");
}

TEST_F(ClassOwners, ObjectPackagesAndTheirTagsMakeTheTabs) {
  // The tag lists mix blanks, letter case and repeats on purpose. The rows of testpackage and of
  // no package must add no tab, and the typed row must not bring its "Files" tag into Ext.
  objectRow("zel.metro", "Zel", "Zel, Zel.ui,audio");
  objectRow("zel.line", "Zel", "audio");
  objectRow("ext.lop", "Ext", "Zel.ui, filters,  Math");
  objectRow("test.thing", "testpackage", "x");
  objectRow("lost", nullptr, "x");
  objectRow("ext.file", "Ext", "Files", "TEXT");  // not an object row
  t_object *o = owner("browser_objects", "box");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(object_attr_getsym(o, gensym("rolename")), gensym("object"));
  EXPECT_EQ(object_attr_getchar(o, gensym("operators")), 0);
  baseCycle("browser_objects", "box");
  EXPECT_EQ(tabs(o), (Strings{"All", "Ext", "Zel"}));
  t_dictionary *d = nullptr;
  object_method(o, gensym("filtertab"), &d);
  ASSERT_NE(d, nullptr);
  long n = 0;
  t_atom *atoms = nullptr;
  // The atoms still belong to d, so subs() may be called only until d is freed below.
  dictionary_getatoms(d, gensym("tabs"), &n, &atoms);
  ASSERT_EQ(n, 3);
  auto subs = [&](long i) {
    Strings out;
    long m = 0;
    t_atom *a = nullptr;
    dictionary_getatoms(static_cast<t_dictionary *>(atom_getobj(atoms + i)), gensym("subcategories"), &m, &a);
    for (long j = 0; j < m; ++j) out.push_back(atom_getsym(a + j)->s_name);
    return out;
  };
  EXPECT_EQ(subs(1), (Strings{"All", "Filters", "Math", "Zel.ui"}));
  // A package's own name is taken off the front of its tags: in Zel, "Zel" becomes an empty label
  // and "Zel.ui" becomes ".ui", while Ext keeps "Zel.ui" whole. First letters turn into capitals,
  // and "audio" from two rows appears once.
  EXPECT_EQ(subs(2), (Strings{"All", "", ".ui", "Audio"}));
  object_free(d);
  for (long tab : {0L, 1L, 2L, 3L}) {
    long count = -1;
    object_method(o, gensym("submenucount"), reinterpret_cast<void *>(tab), &count);
    // The count leaves out the leading "All": four entries give 3. The first tab and the index
    // past the last tab have no submenu. Starting from -1 shows that the owner wrote the value.
    EXPECT_EQ(count, tab == 0 || tab == 3 ? 0 : 3) << tab;
  }
  struct Case {
    long tab, sub;
    const char *category, *subcategory;
  } cases[] = {{0, 0, "All", nullptr}, {1, 0, "Ext", "All"}, {1, 3, "Ext", "Zel.ui"}, {2, 2, "Zel", ".ui"}};
  // Index 0 of a submenu is "All", so {1, 3} reaches the last entry of Ext and {2, 2} reaches
  // ".ui" in Zel. For the first tab no subcategory is set at all, and EXPECT_STREQ accepts two
  // null pointers as equal.
  for (const Case &c : cases) {
    t_dictionary *opt = nullptr;
    object_method(o, gensym("ouc_dictionary"), reinterpret_cast<void *>(c.tab), reinterpret_cast<void *>(c.sub), &opt);
    ASSERT_NE(opt, nullptr);
    EXPECT_EQ(category(opt), c.category);
    t_symbol *s = nullptr;
    dictionary_getsym(opt, gensym("subcategory"), &s);
    EXPECT_STREQ(s ? s->s_name : nullptr, c.subcategory);
    object_free(opt);
  }
  // Without a data tree there is no selection and so no rows.
  Results r;
  runIn("browser_objects", "", nullptr, r);
  EXPECT_TRUE(r.rows.empty());
}

TEST_F(ClassOwners, ALongTagIsCutAtTwoHundredFiftyFiveCharacters) {
  const std::string tag(400, 'q');
  objectRow("long.thing", "Long", tag.c_str());
  t_object *o = owner("browser_objects", "box");
  baseCycle("browser_objects", "box");
  t_dictionary *d = nullptr;
  object_method(o, gensym("filtertab"), &d);
  ASSERT_NE(d, nullptr);
  long n = 0;
  t_atom *atoms = nullptr;
  dictionary_getatoms(d, gensym("tabs"), &n, &atoms);
  ASSERT_EQ(n, 2);
  long m = 0;
  t_atom *a = nullptr;
  dictionary_getatoms(static_cast<t_dictionary *>(atom_getobj(atoms + 1)), gensym("subcategories"), &m, &a);
  ASSERT_EQ(m, 2);
  // The first letter is made a capital, so of the 400 characters one "Q" and 254 "q" remain, 255
  // in all.
  EXPECT_EQ(std::string(atom_getsym(a + 1)->s_name), "Q" + std::string(254, 'q'));
  object_free(d);
}

TEST_F(ClassOwners, ObjectDetailsEscapeTheClassName) {
  t_object *o = owner("browser_objects", "box");
  // Angle brackets and the ampersand have to be escaped, since the name is placed inside markup.
  // With no digest the dash stays; with no file name the text is empty.
  EXPECT_EQ(details(o, "a<b>&c"), "<b>a&lt;b&gt;&amp;c</b> - ");
  EXPECT_EQ(details(o, nullptr), "");
}

}  // namespace
}  // namespace zel::test
