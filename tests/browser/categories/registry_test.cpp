// The owner registry, the membership tests, and the helpers every owner
// shares: sorting, membership walks, clipping descriptions and in-memory
// matching.
#include <string>
#include <vector>

#include "tests/browser/categories/owners_fixture.h"

namespace zel::test {
namespace {

using namespace zel::categories;

class Registry : public OwnerWorld {};

// The count runs on across tests, so each test compares it with the value it had before.
int g_made = 0;
// It ignores both names and returns a bare object, so a test learns just whether the registry
// called a creator and how often.
t_object *makeProbeOwner(t_symbol *, t_symbol *) {
  ++g_made;
  static t_class *c = [] {
    t_class *k = class_new("registrytest_owner", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return static_cast<t_object *>(object_alloc(c));
}

TEST_F(Registry, OneOwnerPerCategoryAndSubkey) {
  // Registrations last for the whole process, so each test uses a category name of its own.
  categoryowner_register(gensym("registrytest_pairs"), makeProbeOwner);
  const int before = g_made;
  t_object *box = owner("registrytest_pairs", "box");
  t_object *dsp = owner("registrytest_pairs", "dsp.kel");
  ASSERT_NE(box, nullptr);
  ASSERT_NE(dsp, nullptr);
  EXPECT_NE(box, dsp);
  EXPECT_EQ(owner("registrytest_pairs", "box"), box);
  EXPECT_EQ(g_made - before, 2);
}

TEST_F(Registry, ACategoryWithoutCreatorGivesNullAndStoresNothing) {
  // A non-null start value shows that the failed lookup itself writes the null.
  t_object *got = reinterpret_cast<t_object *>(1);
  EXPECT_NE(categoryowner_lookup(gensym("registrytest_late"), gensym("box"), &got), 0);
  EXPECT_EQ(got, nullptr);
  // Had the failure stored anything, the creator registered now would not run.
  categoryowner_register(gensym("registrytest_late"), makeProbeOwner);
  const int before = g_made;
  EXPECT_NE(owner("registrytest_late", "box"), nullptr);
  EXPECT_EQ(g_made - before, 1);
}

TEST_F(Registry, TheFirstLookupBuildsTheMembershipTestsEvenWhenItFails) {
  saveCollection("Pics", {"photo.png"});
  // Dropping them returns the registry to its unbuilt state, so the lookup below has to read the
  // saved collection from disk.
  categoryowner_dropcollections();
  ASSERT_EQ(categoryowner_collectionsinited(), 0);
  t_object *got = nullptr;
  categoryowner_lookup(gensym("registrytest_nobody"), gensym("box"), &got);
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(categoryowner_collectionsinited(), 1);
  t_object *test = nullptr;
  // Each collection's name leads to a dictionary whose keys are the names of its files.
  ASSERT_EQ(hashtab_lookup(categoryowner_colltesters(), gensym("Pics"), &test), 0);
  EXPECT_TRUE(dictionary_hasentry(reinterpret_cast<t_dictionary *>(test), gensym("photo.png")));
}

TEST_F(Registry, AFileInTwoCollectionsAddsEachNameOnce) {
  saveCollection("Alpha", {"shared.png", "a.png"});
  saveCollection("Beta", {"shared.png"});
  saveCollection("Gamma", {"other.png"});
  categoryowner_dropcollections();
  categoryowner_setupcollections();
  t_linklist *list = linklist_new();
  // The list holds symbols, which belong to the kernel's symbol table and must not be freed with
  // it.
  linklist_flags(list, ownflag_data);
  categoryowner_memberwalk(gensym("shared.png"), list);
  // The second walk with the same list must add nothing, which shows that names already present
  // are skipped.
  categoryowner_memberwalk(gensym("shared.png"), list);
  // The order in which a walk meets the collections isn't part of the check, so the names are
  // sorted first.
  linklist_sort(list, categoryowner_symsort);
  std::vector<std::string> names;
  for (long i = 0; i < linklist_getsize(list); ++i)
    names.emplace_back(static_cast<t_symbol *>(linklist_getindex(list, i))->s_name);
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Beta"}));
  object_free(list);
}

TEST_F(Registry, SymbolListsSortInByteOrder) {
  t_linklist *list = linklist_new();
  linklist_flags(list, ownflag_data);
  for (const char *s : {"beta", "Zulu", "alpha", "_x", "Alpha", "beta"}) linklist_append(list, gensym(s));
  linklist_sort(list, categoryowner_symsort);
  std::vector<std::string> names;
  for (long i = 0; i < linklist_getsize(list); ++i)
    names.emplace_back(static_cast<t_symbol *>(linklist_getindex(list, i))->s_name);
  // In byte order capitals come before the underscore and the underscore before small letters.
  // Sorting drops no duplicates, so "beta" stays twice.
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Zulu", "_x", "alpha", "beta", "beta"}));
  // Equal symbols compare as true, so this is "not after" rather than "before". std::sort needs a
  // strict order and must not be given this function.
  EXPECT_TRUE(categoryowner_symsort(gensym("same"), gensym("same")));
  EXPECT_FALSE(categoryowner_symsort(gensym("b"), gensym("a")));
  object_free(list);
}

// The text between two "##" markers is stored, less one blank at each end: two leading blanks
// leave one. Without a closing marker nothing is stored, and 600 characters are cut to 510.
TEST_F(Registry, ClippingDescriptions) {
  const std::string long600(600, 'w');
  struct Case {
    std::string text;
    bool stored;
    std::string description;
  } cases[] = {
      {"clip ##  two words ## tail", true, " two words"},
      {"##one##", true, "one"},
      {"## words but no end", false, ""},
      {"no markers at all", false, ""},
      {"## " + long600 + " ##", true, std::string(510, 'w')},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    t_dictionary *d = dictionary_new();
    categoryowner_append_description(c.text.c_str(), d);
    const char *got = nullptr;
    const bool stored = dictionary_getstring(d, gensym("description"), &got) == 0;
    EXPECT_EQ(stored, c.stored);
    if (stored) EXPECT_EQ(std::string(got), c.description);
    object_free(d);
  }
  // Null text must return before the dictionary is used, which is null here as well.
  categoryowner_append_description(nullptr, nullptr);
}

// A search of one or two characters must begin the name: "ss" finds "ssb", but "s" doesn't find
// "bass". Three match anywhere, so "syn" finds "easy synth". An empty search matches.
TEST_F(Registry, InMemoryMatching) {
  struct Case {
    const char *search, *name;
    bool matches;
  } cases[] = {
      {"", "anything", true},      {"sy", "synth", true},   {"sy", "easy", false},
      {"syn", "easy synth", true}, {"syn", "synth", true},  {"syn", "sy", false},
      {"s", "bass", false},        {"ss", "ssb", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.search) + " / " + c.name);
    EXPECT_EQ(categoryowner_matches(c.search, c.name), c.matches);
  }
}

}  // namespace
}  // namespace zel::test
