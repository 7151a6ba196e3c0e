// Class defaults for a box of a document made before the modern user
// interface: an attribute's "legacydefault" replaces the prototype's value
// (one atom as it is, several as an atom array), decided by the loaded
// document's "appversion"::"modernui" as the patcher reads it.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "kernel/data/dictionary_access_internal.h"
#include "kernel/files/loader_internal.h"
#include "tests/kernel/data/dictionary_testing.h"
#include "zel/atomarray.h"
#include "zel/jpatcher.h"

namespace {

using namespace zel::test;

// The tests make no instance of this; it supplies the size and the member offsets the attributes
// are declared with. size_n holds how many entries of size are in use.
struct Legacy {
  t_object ob;
  t_atom_long onoff;
  t_atom_long size[2];
  t_atom_long size_n;
  t_symbol *name;
};

// "legacyattrs": onoff (legacy 0), size (legacy 4 5), name (no legacy).
t_class *legacyClass() {
  // Built by the first call and kept for the whole run, so the class is registered once however
  // many tests ask for it.
  static t_class *c = [] {
    t_class *k = class_new("legacyattrs", nullptr, nullptr, sizeof(Legacy), nullptr, 0);
    class_addattr(k, attr_offset_new("onoff", gensym("long"), 0, nullptr, nullptr, (long)offsetof(Legacy, onoff)));
    // Given as text and parsed into a single atom, while the two values of size below are handed
    // over as atoms. Together they cover both forms a legacy default can take.
    class_attr_addattr_parse(k, "onoff", "legacydefault", gensym("long"), 0, "0");
    class_addattr(k, attr_offset_array_new("size", gensym("long"), 2, 0, nullptr, nullptr,
                                           (long)offsetof(Legacy, size_n), (long)offsetof(Legacy, size)));
    t_atom pair[2];
    atom_setlong(&pair[0], 4);
    atom_setlong(&pair[1], 5);
    class_attr_addattr_atoms(k, "size", "legacydefault", gensym("long"), 0, 2, pair);
    class_addattr(k, attr_offset_new("name", gensym("symbol"), 0, nullptr, nullptr, (long)offsetof(Legacy, name)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// The patcher's reading of "modernui", as the patcher library installs it.
class LegacyDefaults : public DictionaryTest {
 protected:
  void SetUp() override {
    DictionaryTest::SetUp();
    zel::files::loader::PatcherServices services{};
    services.dictionarymodernui = jpatcher_dictionary_modernui;
    zel::files::loader::setPatcherServices(&services);
    prototype_ = dictionary_prototypefromclass(legacyClass());
    // The prototype's values 1, "1 2" and dflt differ from the legacy 0 and "4 5", so each result
    // shows which source it came from.
    dictionary_appendlong(prototype_, key("onoff"), 1);
    t_atom pair[2];
    atom_setlong(&pair[0], 1);
    atom_setlong(&pair[1], 2);
    dictionary_appendatoms(prototype_, key("size"), 2, pair);
    dictionary_appendsym(prototype_, key("name"), gensym("dflt"));
  }
  void TearDown() override {
    // The binding sits on a symbol shared by the whole process. Dropping it here also covers a
    // test that a failed assertion ended early, which would otherwise leave its version in force
    // for the next one.
    appversion()->s_thing = nullptr;
    // The prototype is emptied, not freed: it was obtained from the class, which outlives the
    // test, and SetUp fills it again.
    dictionary_clear(prototype_);
    zel::files::loader::setPatcherServices(nullptr);
    DictionaryTest::TearDown();
  }
  static t_symbol *appversion() { return gensym("##loader_appversion##"); }
  std::string sizeOf(t_dictionary *d) {
    long count = 0;
    t_atom *atoms = nullptr;
    // An absent key gives a text no expected list equals, so a failure reads clearly; a present
    // one gives its numbers with spaces between, such as "4 5".
    if (dictionary_getatoms(d, key("size"), &count, &atoms) != 0) return "<none>";
    std::string out;
    for (long i = 0; i < count; ++i) out += (i ? " " : "") + std::to_string((long long)atom_getlong(&atoms[i]));
    return out;
  }
  t_dictionary *prototype_ = nullptr;
};

TEST_F(LegacyDefaults, LegacyDocumentsTakeTheLegacyDefaults) {
  struct Row {
    const char *why;
    const char *version;  // the bound "appversion", null for none
    // An appversion that lacks modernui counts as legacy, but no appversion at all counts as
    // modern.
    bool legacy;
  } rows[] = {
      {"no document being loaded", nullptr, false},
      {"modern document", "@modernui 1", false},
      {"document before the modern interface", "@modernui 0", true},
      {"appversion without modernui", "@major 7", true},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.why);
    // The text goes in as an argument to "%s", so it is never itself taken as a format. A null
    // version leaves the symbol unbound.
    t_dictionary *version = row.version ? dictionary_sprintf("%s", row.version) : nullptr;
    appversion()->s_thing = reinterpret_cast<t_object *>(version);
    // Starts empty, so every value found afterwards was put there by the defaults.
    t_dictionary *d = dictionary_new();
    EXPECT_EQ(dictionary_copyunique_defaults(d, legacyClass()), 0);
    t_atom_long onoff = -1;
    t_symbol *name = nullptr;
    EXPECT_EQ(dictionary_getlong(d, key("onoff"), &onoff), 0);
    EXPECT_EQ(onoff, row.legacy ? 0 : 1);
    EXPECT_EQ(sizeOf(d), row.legacy ? "4 5" : "1 2");
    EXPECT_EQ(dictionary_getsym(d, key("name"), &name), 0);
    EXPECT_EQ(name, gensym("dflt")) << "no legacy default: the prototype's";
    t_object *array = nullptr;
    EXPECT_EQ(dictionary_getatomarray(d, key("size"), &array), 0) << "several atoms are an atom array";
    // Unbound before the version is freed below, so the symbol never points at a freed dictionary.
    appversion()->s_thing = nullptr;
    freeobject(reinterpret_cast<t_object *>(d));
    if (version) freeobject(reinterpret_cast<t_object *>(version));
  }
}

TEST_F(LegacyDefaults, PresentKeysStayAsTheyAre) {
  t_dictionary *version = dictionary_sprintf("@modernui 0");
  appversion()->s_thing = reinterpret_cast<t_object *>(version);
  t_dictionary *d = dictionary_new();
  // 7 is neither the prototype's 1 nor the legacy 0, so being overwritten from either source would
  // show.
  dictionary_appendlong(d, key("onoff"), 7);
  EXPECT_EQ(dictionary_copyunique_defaults(d, legacyClass()), 0);
  t_atom_long onoff = 0;
  EXPECT_EQ(dictionary_getlong(d, key("onoff"), &onoff), 0);
  EXPECT_EQ(onoff, 7);
  // One present key does not stop the others: size was absent and still gets its legacy value.
  EXPECT_EQ(sizeOf(d), "4 5");
  appversion()->s_thing = nullptr;
  freeobject(reinterpret_cast<t_object *>(d));
  freeobject(reinterpret_cast<t_object *>(version));
}

TEST_F(LegacyDefaults, ModernUiOfAGivenPatcherDictionary) {
  struct Row {
    const char *json;
    // For a dictionary that is given, a missing modernui and a missing appversion both read as 0,
    // just like an explicit 0.
    long expected;
  } rows[] = {
      {"{\"appversion\":{\"modernui\":1}}", 1},
      {"{\"appversion\":{\"modernui\":0}}", 0},
      {"{\"appversion\":{}}", 0},
      {"{}", 0},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.json);
    t_dictionary *d = dictionary_fromjson(row.json);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(jpatcher_dictionary_modernui(reinterpret_cast<t_object *>(d)), row.expected);
    freeobject(reinterpret_cast<t_object *>(d));
  }
  // Null is not the same as an empty dictionary, which gave 0 above. The answer 1 counts on no
  // version being bound, which is why the other tests and TearDown clear the symbol.
  EXPECT_EQ(jpatcher_dictionary_modernui(nullptr), 1) << "nothing being loaded";
}

}  // namespace
