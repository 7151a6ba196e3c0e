// Reference pages and class documentation: the page names of classes and
// objects, the code-export test, the method flags of references, the
// look-ups that find nothing here and the class-information provider.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser/learning/learning_testing.h"
#include "browser/learning/refpage.h"
#include "tests/support/scratch_kernel.h"
#include "zel/host/method.h"
#include "zel/host/refpage_hooks.h"
#include "zel/host/symbols.h"
#include "zel/nametab.h"
#include "zel/zel.h"

namespace zel::test {
namespace {

// Objects that name their page, their help name, or nothing.
struct Probe {
  // The object header comes first because one pointer serves both ways: object_alloc's result is
  // cast to Probe, and &x->ob is what the tests hand to the functions that call the methods back.
  t_object ob;
  const char *page;  // null: writes nothing
  const char *help;
};

// Copies without a bound, so the caller's buffer must hold the whole page name. With a null page
// the buffer stays as it came, which lets a test tell "cleared by the caller" from "written by the
// method".
void probeRefpagename(Probe *x, char *buffer) {
  if (x->page) std::strcpy(buffer, x->page);
}
void probeHelpname(Probe *x, char *buffer) {
  if (x->help) std::strcpy(buffer, x->help);
}

// A class made with a flag off lacks that method altogether, which is a different case from having
// the method and writing nothing. Each call registers the name again, so the tests keep the result
// in a static and call this once per class.
t_class *probeClass(const char *name, bool refpage, bool help) {
  t_class *c = class_new(name, nullptr, nullptr, sizeof(Probe), nullptr, 0);
  if (refpage) class_addmethod(c, asMethod(probeRefpagename), "refpagename", atomtype_cant, 0);
  if (help) class_addmethod(c, asMethod(probeHelpname), "helpname", atomtype_cant, 0);
  class_register(gensym("nobox"), c);
  return c;
}

// Only the two pointers are stored, so the strings must live as long as the probe is in use. The
// test that calls this also frees the result with object_free.
Probe *makeProbe(t_class *c, const char *page, const char *help) {
  auto *x = static_cast<Probe *>(object_alloc(c));
  x->page = page;
  x->help = help;
  return x;
}

class Refpage : public ::testing::Test {
 protected:
  void SetUp() override {
    startKernelInScratchHome(ZEL_TARGET_EDITOR);
    // SetUp runs before each test, but the static initializer adds the name-table rows only on the
    // first run, after the kernel has been started.
    static bool once = [] {
      // The test name table: help names, and "qv." classes filed with the
      // multichannel wrapper.
      nametab_add(gensym("rptest.metro"), gensym("rptest.metro"), gensym("rptest.timer"), nullptr);
      // This row and the next share the help name "rptest.cyclehelp", the next under
      // "qv.wrapper~". The look-up therefore goes from "qv.rptest.cycle~" to the help name, finds
      // the wrapper there and answers "qv.rptest.cyclehelp".
      nametab_add(gensym("qv.rptest.cycle~"), gensym("qv.rptest.cycle~"), gensym("rptest.cyclehelp"), nullptr);
      nametab_add(gensym("rptest.wrap1"), gensym("qv.wrapper~"), gensym("rptest.cyclehelp"), nullptr);
      // The wrapper is filed for this help name too, but the name already starts with "qv.";
      // putting the prefix on again would give "qv.qv.rptest.gainhelp".
      nametab_add(gensym("qv.rptest.gain~"), gensym("qv.rptest.gain~"), gensym("qv.rptest.gainhelp"), nullptr);
      nametab_add(gensym("rptest.wrap2"), gensym("qv.wrapper~"), gensym("qv.rptest.gainhelp"), nullptr);
      // Has a help name but no second row under "qv.wrapper~", so it shows that the wrapper row,
      // not the "qv." prefix alone, decides the result.
      nametab_add(gensym("qv.rptest.plain~"), gensym("qv.rptest.plain~"), gensym("rptest.plainhelp"), nullptr);
      // Begins with "qvs.", which does not match "qv." because the third character is followed by
      // other text, so the ordinary rule applies and the help name is the page.
      nametab_add(gensym("qvs.rptest.seq"), gensym("qvs.rptest.seq"), gensym("rptest.seqhelp"), nullptr);
      nametab_add(gensym("rvx.qt.movie"), gensym("rvx.qt.movie"), gensym("rptest.moviehelp"), nullptr);
      return true;
    }();
    (void)once;
  }
};

TEST_F(Refpage, ClassNamesGiveTheirPageNames) {
  struct Case {
    const char *classname, *page;
  } cases[] = {
      {"rptest.unknown", "rptest.unknown"},
      {"jpatcher", "patcher"},
      {"rvx.qt.grab", "rvx.qt.grab"},
      {"rvx.qt.record", "rvx.qt.record"},
      {"rptest.metro", "rptest.timer"},
      // Listed, though the movie grabber's own rule comes first.
      {"rvx.qt.movie", "rvx.qt.movie"},
      // The wrapper is filed under the help name: "qv." and the help name.
      {"qv.rptest.cycle~", "qv.rptest.cyclehelp"},
      // A help name that begins with "qv." already: the class itself.
      {"qv.rptest.gain~", "qv.rptest.gain~"},
      // No wrapper under the help name: the class itself.
      {"qv.rptest.plain~", "qv.rptest.plain~"},
      {"qvs.rptest.seq", "rptest.seqhelp"},
  };
  // The page is checked for null before its s_name is read, and the names are compared as text so
  // that a failure prints both of them.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.classname);
    t_symbol *page = object_refpage_objname2objname(gensym(c.classname));
    ASSERT_NE(page, nullptr);
    EXPECT_STREQ(page->s_name, c.page);
  }
}

TEST_F(Refpage, AnObjectsPageNameFillsTheBufferOnlyWhenItHasTheMethod) {
  // Two classes and three probes give the three cases: a method that writes a name, no method at
  // all, and a method that writes nothing.
  static t_class *named = probeClass("rptest_named", true, false);
  static t_class *silent = probeClass("rptest_silent", false, false);
  Probe *a = makeProbe(named, "rptest.page", nullptr);
  Probe *b = makeProbe(silent, nullptr, nullptr);
  Probe *c = makeProbe(named, nullptr, nullptr);
  char buffer[MAX_FILENAME_CHARS];
  std::strcpy(buffer, "kept");
  // This class has no "refpagename" method, so the earlier contents must survive.
  object_getrefpagefilename(&b->ob, buffer);
  EXPECT_STREQ(buffer, "kept");
  object_getrefpagefilename(&a->ob, buffer);
  EXPECT_STREQ(buffer, "rptest.page");
  // The method that writes nothing still clears the buffer.
  std::strcpy(buffer, "kept");
  object_getrefpagefilename_ext(&c->ob, nullptr, buffer);
  EXPECT_STREQ(buffer, "");
  for (Probe *p : {a, b, c}) object_free(p);
}

TEST_F(Refpage, CodeExportClassesAreTheQuoxPrefixedOnes) {
  struct Case {
    const char *space, *classname;
    long quox;
    const char *rest;
  } cases[] = {
      {"box", "quox_filter", 0, nullptr}, {"box", "metro", 0, nullptr},  {nullptr, "quox_filter", 1, "filter"},
      {nullptr, "metro", 0, nullptr},     {"quox", "quox_gate", 1, "gate"}, {"quox", "gate", 0, nullptr},
      {nullptr, "quox", 0, nullptr},
  };
  // The third argument starts as a marker symbol. Rows that expect no match must leave it alone,
  // while a match replaces it with the text after "quox_", as "quox_filter" gives "filter". The
  // prefix counts only without a name space or in "quox", and "quox" without the underscore is no
  // match.
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.space ? c.space : "(none)") + " " + c.classname);
    t_symbol *rest = gensym("untouched");
    EXPECT_EQ(object_classname_isquox(c.space ? gensym(c.space) : nullptr, gensym(c.classname), &rest), c.quox);
    EXPECT_STREQ(rest->s_name, c.rest ? c.rest : "untouched");
  }
  // Neither a null class name nor a null result pointer may be followed; the second call still has
  // to answer 1.
  EXPECT_EQ(object_classname_isquox(nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(object_classname_isquox(nullptr, gensym("quox_x"), nullptr), 1);
}

// A class whose methods carry the attributes references read.
t_class *flaggedClass() {
  // Built once and shared by the tests below. A sticky attribute goes to the methods added while
  // it is set, so the order is fixed: set it, add one method, clear it. Without the clear, "old"
  // would also carry "undocumented" from "hidden" and no longer test "obsolete" by itself.
  static t_class *c = [] {
    t_class *k = class_new("rptest_flagged", nullptr, nullptr, sizeof(Probe), nullptr, 0);
    auto sticky = [k](const char *name, t_symbol *type, const char *value) {
      class_sticky(k, ps_sticky_method, gensym(name), attribute_new_parse(name, type, 0, value));
    };
    // Needed under this exact name, because "undocumentedfor" is compared with the help name the
    // object itself reports. This method and "plain" are added before any sticky attribute is set,
    // so they carry none.
    class_addmethod(k, asMethod(probeHelpname), "helpname", atomtype_cant, 0);
    class_addmethod(k, asMethod(probeHelpname), "plain", atomtype_cant, 0);
    sticky("undocumented", ps_long, "1");
    class_addmethod(k, asMethod(probeHelpname), "hidden", atomtype_cant, 0);
    class_sticky_clear(k, ps_sticky_method, nullptr);
    sticky("obsolete", ps_long, "1");
    class_addmethod(k, asMethod(probeHelpname), "old", atomtype_cant, 0);
    class_sticky_clear(k, ps_sticky_method, nullptr);
    sticky("qvwrappermethod", ps_long, "1");
    class_addmethod(k, asMethod(probeHelpname), "wrapped", atomtype_cant, 0);
    class_sticky_clear(k, ps_sticky_method, nullptr);
    sticky("snapshot", ps_long, "1");
    class_addmethod(k, asMethod(probeHelpname), "snap", atomtype_cant, 0);
    class_sticky_clear(k, ps_sticky_method, nullptr);
    // One symbol holds the whole list, with the help names separated by spaces.
    sticky("undocumentedfor", ps_symbol, "rptest.one rptest.two");
    class_addmethod(k, asMethod(probeHelpname), "notforsome", atomtype_cant, 0);
    class_sticky_clear(k, ps_sticky_method, nullptr);
    sticky("groupreference", ps_long, "1");
    class_addmethod(k, asMethod(probeHelpname), "group", atomtype_cant, 0);
    class_sticky_clear(k, ps_sticky_method, nullptr);
    // A list of 40 help names, the one wanted past the 32nd.
    std::string many;
    // Numbering starts at 0, so "rptest.many31" is the 32nd name and "rptest.many32" the 33rd. The
    // cases below expect a match for the former and none for the latter: the comparison stops
    // after 32 names.
    for (int i = 0; i < 40; ++i) many += "rptest.many" + std::to_string(i) + " ";
    sticky("undocumentedfor", ps_symbol, many.c_str());
    class_addmethod(k, asMethod(probeHelpname), "long", atomtype_cant, 0);
    class_sticky_clear(k, ps_sticky_method, nullptr);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(Refpage, UndocumentedMethodsFollowTheirAttributesAndTheFlags) {
  t_class *c = flaggedClass();
  // The flags lift single reasons. With 0x200 a "qvwrappermethod" counts as documented, with 0x400
  // a "snapshot" does, and neither affects the other's attribute. "hidden" and "old" stay
  // undocumented even with 0x600, which sets both bits.
  struct Case {
    const char *method, *help;
    long flags, undocumented;
  } cases[] = {
      {"plain", "rptest.one", 0, 0},
      {"hidden", nullptr, 0x600, 1},
      {"old", nullptr, 0x600, 1},
      {"wrapped", nullptr, 0, 1},
      {"wrapped", nullptr, 0x200, 0},
      {"wrapped", nullptr, 0x400, 1},
      {"snap", nullptr, 0, 1},
      {"snap", nullptr, 0x400, 0},
      {"snap", nullptr, 0x200, 1},
      {"notforsome", "rptest.two", 0, 1},
      {"notforsome", "rptest.three", 0, 0},
      {"notforsome", "", 0, 0},
      {"notforsome", nullptr, 0, 0},
      {"long", "rptest.many31", 0, 1},
      {"long", "rptest.many32", 0, 0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(std::string(k.method) + " " + (k.help ? k.help : "(no help name)") + " " + std::to_string(k.flags));
    // The case's help name goes into the probe, and the "helpname" method hands it on. A null one
    // writes nothing, so the list in "undocumentedfor" has no name to match.
    Probe *x = makeProbe(c, nullptr, k.help);
    // The attributes sit on the method's own object, not on the class, so this object is what the
    // question is asked about.
    t_object *mo = class_getmethod_object(c, gensym(k.method));
    ASSERT_NE(mo, nullptr);
    EXPECT_EQ(object_refpage_method_is_undocumented(&x->ob, mo, k.flags), k.undocumented);
    object_free(x);
  }
  EXPECT_EQ(object_refpage_method_is_undocumented(nullptr, nullptr, 0), 0);
}

TEST_F(Refpage, AHelpNameLongerThanItsBufferIsCutBeforeTheComparison) {
  t_class *c = flaggedClass();
  // Declared before the probe, which keeps only a pointer into it. The 400 letters exceed the 255
  // that are compared.
  const std::string longName(400, 'h');
  Probe *x = makeProbe(c, nullptr, longName.c_str());
  // The cut name is not in the list; the long one is not read past 255.
  EXPECT_EQ(object_refpage_method_is_undocumented(&x->ob, class_getmethod_object(c, gensym("notforsome")), 0), 0);
  object_free(x);
}

TEST_F(Refpage, GroupReferenceIsTheMethodsAttribute) {
  t_class *c = flaggedClass();
  // The object may be null here because the answer comes from the method object alone; "plain" has
  // no attributes and gives 0.
  EXPECT_EQ(object_refpage_method_is_groupreference(nullptr, class_getmethod_object(c, gensym("group"))), 1);
  EXPECT_EQ(object_refpage_method_is_groupreference(nullptr, class_getmethod_object(c, gensym("plain"))), 0);
}

TEST_F(Refpage, TheLookupsFindNothingAndLeaveBuffersAlone) {
  // The class has both methods and the probe has both names, so the empty answers below do not
  // come from missing methods.
  static t_class *named = probeClass("rptest_lookups", true, true);
  Probe *x = makeProbe(named, "page", "help");
  EXPECT_EQ(object_refpage_get_class_info_fromclassname(gensym("metro")), nullptr);
  EXPECT_EQ(object_refpage_get_class_info_fromclassname_ex(gensym("box"), gensym("metro")), nullptr);
  EXPECT_EQ(object_refpage_get_class_info(&x->ob, gensym("metro")), nullptr);
  EXPECT_EQ(object_refpage_get_fallback_dictionary_item(&x->ob, gensym("digest")), nullptr);
  EXPECT_EQ(object_gethelpfiletab(&x->ob), gensym(""));
  char buffer[64] = "kept";
  // The probe would write "help" if its method were called; the unchanged "kept" shows that it is
  // not.
  object_gethelpfilename(&x->ob, buffer);
  EXPECT_STREQ(buffer, "kept");
  object_free(x);
}

// The application object's stand-in: it records "killjargon".
int g_killjargon = 0;
void recordKilljargon(t_object *) { ++g_killjargon; }

TEST_F(Refpage, TheProviderEmptiesItsCacheLaterOnAnUpdateAndShutDownSendsKilljargon) {
  static t_class *app = [] {
    t_class *k = class_new("rptest_app", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(k, asMethod(recordKilljargon), "killjargon", 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  // Creates the provider that the rest of the test uses; the matching object_refpage_free at the
  // end takes it away again.
  object_refpage_init();
  t_object *provider = classinfo_provider_get();
  ASSERT_NE(provider, nullptr);
  EXPECT_EQ(object_classname(provider), gensym("classinfo_provider"));
  zel::learning::classinfo_provider_fill(provider, gensym("metro"), reinterpret_cast<t_object *>(dictionary_new()), 3,
                          reinterpret_cast<t_object *>(dictionary_new()));
  EXPECT_EQ(zel::learning::classinfo_provider_cachecount(provider), 1);
  EXPECT_EQ(zel::learning::classinfo_provider_collectioncount(provider), 1);
  // A notification with data, or another message, changes nothing.
  object_method(provider, ps_notify, gensym("x"), gensym("update"), nullptr, provider);
  object_method(provider, ps_notify, gensym("x"), gensym("other"), nullptr, nullptr);
  // Runs work that has been put off, so a clearing wrongly queued by either message above would
  // show in the next count.
  sched_dequeue();
  EXPECT_EQ(zel::learning::classinfo_provider_cachecount(provider), 1);
  // With null data "update" does count, but only queues the clearing: the entry is still there
  // right after the call and gone once the scheduler has run.
  object_method(provider, ps_notify, gensym("x"), gensym("update"), nullptr, nullptr);
  EXPECT_EQ(zel::learning::classinfo_provider_cachecount(provider), 1) << "not inside the notification";
  sched_dequeue();
  EXPECT_EQ(zel::learning::classinfo_provider_cachecount(provider), 0);
  EXPECT_EQ(zel::learning::classinfo_provider_collectioncount(provider), 0);

  // Direct invalidation, as the application's "invalidaterefcache".
  zel::learning::classinfo_provider_fill(provider, gensym("line"), reinterpret_cast<t_object *>(dictionary_new()), 7,
                          reinterpret_cast<t_object *>(dictionary_new()));
  // Clears at once, so unlike the notification it needs no sched_dequeue before the counts are
  // read.
  classinfo_provider_invalidate(provider);
  EXPECT_EQ(zel::learning::classinfo_provider_cachecount(provider), 0);
  EXPECT_EQ(zel::learning::classinfo_provider_collectioncount(provider), 0);

  t_object *probe = static_cast<t_object *>(object_alloc(app));
  // The shut-down message goes to whatever object ps_zel is bound to. The former binding is put
  // back before the probe is freed, so the symbol never points at a freed object.
  t_object *previous = ps_zel->s_thing;
  ps_zel->s_thing = probe;
  g_killjargon = 0;
  object_refpage_free();
  ps_zel->s_thing = previous;
  EXPECT_EQ(g_killjargon, 1);
  EXPECT_EQ(classinfo_provider_get(), nullptr);
  object_free(probe);
}

TEST_F(Refpage, TheLayersBelowReachTheFunctionsOnlyWhileTheyAreBound) {
  static t_class *named = probeClass("rptest_bound", true, false);
  Probe *x = makeProbe(named, "rptest.boundpage", nullptr);
  char buffer[MAX_FILENAME_CHARS] = "kept";
  // Nothing is bound before object_refpage_init: the file hook answers false and the name hook
  // returns its argument unchanged. This needs earlier tests to have paired their init with a
  // free.
  EXPECT_FALSE(zel::refpagehooks::refpageFile(&x->ob, buffer));
  EXPECT_EQ(zel::refpagehooks::pageName(gensym("rptest.metro")), gensym("rptest.metro"));
  object_refpage_init();
  EXPECT_TRUE(zel::refpagehooks::refpageFile(&x->ob, buffer));
  EXPECT_STREQ(buffer, "rptest.boundpage");
  // The same call as before the init now goes through the name table, where "rptest.metro" has the
  // help name "rptest.timer".
  EXPECT_EQ(zel::refpagehooks::pageName(gensym("rptest.metro")), gensym("rptest.timer"));
  EXPECT_EQ(zel::refpagehooks::classInfo(gensym("box"), gensym("rptest.metro")), nullptr);
  std::strcpy(buffer, "kept");
  // True means that the function is bound, not that a help file was found; the buffer keeps its
  // old text.
  EXPECT_TRUE(zel::refpagehooks::helpFile(&x->ob, buffer));
  EXPECT_STREQ(buffer, "kept");
  // Unbinds the functions again, which the next line checks and later tests rely on.
  object_refpage_free();
  EXPECT_FALSE(zel::refpagehooks::helpFile(&x->ob, buffer));
  object_free(x);
}

}  // namespace
}  // namespace zel::test
