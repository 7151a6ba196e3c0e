// The class names an object box offers for a typed text: from the name
// table and the typing history in an ordinary patcher, from the registered
// classes in a patcher of another class name space.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/patcheredit/patcheredit_testing.h"
#include "zel/hashtab.h"
#include "zel/nametab.h"
#include "zel/userhistory.h"

namespace zel::test {
namespace {

// A class of the name in the name space, made once.
void registerIn(const char *space, const char *name) {
  if (class_findbyname(gensym(space), gensym(name))) return;
  t_class *k = class_new(name, zel::asMethod(+[]() -> void * { return nullptr; }), nullptr, sizeof(t_object),
                         nullptr, 0);
  class_register(gensym(space), k);
}

struct Answer {
  std::vector<std::string> names, kinds;
  t_hashtab *history = nullptr;
  long sort = -1;
  ~Answer() {
    if (history) object_free(history);
  }
};

class CompletionQuery : public EditTest {
 protected:
  t_object *objectBox() {
    t_object *p = make(doc(box("newobj", "edcell", "obj-1", R"(,"patching_rect":[10,10,80,20])")));
    return p ? jpatcher_getboxfromid(p, gensym("obj-1")) : nullptr;
  }
  // A box in a patcher whose classes come from the name space "zccode".
  t_object *codeBox() {
    for (const char *n : {"Mzcfilter", "mzcgain", "Zcmix", "zcmeter", "azcmzc", "mzc"}) registerIn("zccode", n);
    t_object *b = objectBox();
    if (b) object_method(jbox_get_patcher(b), gensym("setclassnamespace"), gensym("zccode"));
    return b;
  }
  static void ask(t_object *b, const char *text, long mode, Answer &a) {
    long count = -1;
    t_symbol **names = nullptr, **kinds = nullptr;
    object_method(b, gensym("autocompletion_query"), text, (void *)(t_ptr_int)mode, &count, &names, &kinds,
                  &a.history, &a.sort);
    for (long i = 0; i < count; ++i) {
      a.names.push_back(names[i]->s_name);
      a.kinds.push_back(kinds[i]->s_name);
    }
    if (names) sysmem_freeptr(names);
    if (kinds) sysmem_freeptr(kinds);
  }
  static bool has(const std::vector<std::string> &v, const std::string &s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  }
};

TEST_F(CompletionQuery, TheBoxNamesItselfAsTheObjectToAsk) {
  t_object *b = objectBox();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(jbox_get_autocompletion(b), b);
}

// Mode 0 takes the names beginning with the text, mode 1 those holding it
// later on; two characters at least.
TEST_F(CompletionQuery, TheNameTableGivesBeginningsInModeZeroAndLaterMatchesInModeOne) {
  for (const char *n : {"zqcomp.begin", "zqcomp.other", "in.zqcomp", "unrelatedzq"})
    nametab_add(gensym(n), gensym("zqcompfile"), nullptr, nullptr);
  t_object *b = objectBox();
  ASSERT_NE(b, nullptr);
  const struct {
    const char *text;
    long mode;
    std::vector<std::string> want, never;
  } rows[] = {
      {"zqcomp", 0, {"zqcomp.begin", "zqcomp.other"}, {"in.zqcomp"}},
      {"zqcomp", 1, {"in.zqcomp"}, {"zqcomp.begin", "zqcomp.other"}},
      {"zqcomp", 2, {}, {"zqcomp.begin", "in.zqcomp"}},
      {"z", 0, {}, {"zqcomp.begin", "zqcomp.other", "in.zqcomp"}},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(testing::Message() << row.text << " mode " << row.mode);
    Answer a;
    ask(b, row.text, row.mode, a);
    EXPECT_EQ(a.sort, 1);
    for (const std::string &w : row.want) EXPECT_TRUE(has(a.names, w)) << w;
    for (const std::string &w : row.never) EXPECT_FALSE(has(a.names, w)) << w;
    for (const std::string &k : a.kinds) EXPECT_EQ(k, "object");
  }
}

// The history table gives the recency number of each result that the
// history holds with the typed text in the same case.
TEST_F(CompletionQuery, TheHistoryRanksTheResultsItHoldsWithTheTextInTheSameCase) {
  for (const char *n : {"zqhist.old", "zqhist.new", "zqhist.untyped"})
    nametab_add(gensym(n), gensym("zqhistfile"), nullptr, nullptr);
  for (const char *n : {"zqhist.old", "zqhist.new", "ZQHIST.upper", "zqhist.notanobject"})
    userhistory_add(gensym("newobj"), gensym(n), gensym("object"), nullptr);
  t_object *b = objectBox();
  ASSERT_NE(b, nullptr);
  Answer a;
  ask(b, "zqhist", 0, a);
  EXPECT_TRUE(has(a.names, "zqhist.untyped"));
  ASSERT_NE(a.history, nullptr);
  t_atom_long older = -1, newer = -1, other = -1;
  EXPECT_EQ(hashtab_lookuplong(a.history, gensym("zqhist.old"), &older), 0);
  EXPECT_EQ(hashtab_lookuplong(a.history, gensym("zqhist.new"), &newer), 0);
  EXPECT_GT(newer, older);
  for (const char *n : {"zqhist.untyped", "ZQHIST.upper", "zqhist.notanobject"})
    EXPECT_NE(hashtab_lookuplong(a.history, gensym(n), &other), 0) << n;
  Answer none;
  ask(b, "zqnothingtyped", 0, none);
  EXPECT_EQ(none.history, nullptr);
  EXPECT_TRUE(none.names.empty());
}

TEST_F(CompletionQuery, ANameSpacePatcherListsItsClassesBeginningWithOneCharacter) {
  t_object *b = codeBox();
  ASSERT_NE(b, nullptr);
  Answer a;
  ask(b, "m", 0, a);
  EXPECT_EQ(a.sort, 1);
  EXPECT_EQ(a.history, nullptr);
  // Same case first, each rank in alphabetical order.
  EXPECT_EQ(a.names, (std::vector<std::string>{"mzc", "mzcgain", "Mzcfilter"}));
  for (const std::string &k : a.kinds) EXPECT_EQ(k, "object");
}

TEST_F(CompletionQuery, ANameSpacePatcherRanksTheSameCaseBeforeCaseFreeAndMatchesInsideInModeOne) {
  t_object *b = codeBox();
  ASSERT_NE(b, nullptr);
  const struct {
    const char *text;
    long mode;
    std::vector<std::string> want;
  } rows[] = {
      // "Zcmix" sorts before "zcmeter" but begins with "zc" only ignoring case.
      {"zc", 0, {"zcmeter", "Zcmix"}},
      {"Zc", 0, {"Zcmix", "zcmeter"}},
      {"zc", 1, {"Mzcfilter", "azcmzc", "mzc", "mzcgain"}},
      // One character matches nothing inside names.
      {"z", 1, {}},
      // Without class information nothing is found through digests.
      {"zc", 2, {}},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(testing::Message() << row.text << " mode " << row.mode);
    Answer a;
    ask(b, row.text, row.mode, a);
    EXPECT_EQ(a.names, row.want);
  }
}

}  // namespace
}  // namespace zel::test
