// Subpatchers shown as tabs: the tab list of the window's patcher, its
// order by box position, the root entry, names, look-ups and the saved
// "showontab" value.
#include <string>
#include <vector>

#include "patcheredit/jpatcher_tab.h"
#include "tests/patcheredit/patcheredit_testing.h"
#include "zel/jpatcher_document.h"
#include "zel/jsonwriter.h"

namespace {

using zel::test::EditTest;

const bool g_env = [] {
  ::testing::AddGlobalTestEnvironment(new zel::test::EditEnvironment());
  return true;
}();

class Tabs : public EditTest {
 protected:
  // A "p" box holding a subpatcher with these attributes.
  static std::string sub(const char *id, double x, double y, const std::string &attrs = "") {
    char rect[160];
    std::snprintf(rect, sizeof rect, R"(,"patching_rect":[%g,%g,60,22],"patcher":{%s"boxes":[]})", x, y,
                  attrs.c_str());
    return box("newobj", std::string("p ") + id, id, rect);
  }
  t_object *top(const std::vector<std::string> &boxes, const std::string &attrs = "") {
    std::string joined;
    for (const std::string &b : boxes) joined += (joined.empty() ? "" : ",") + b;
    return make(R"({"patcher":{)" + attrs + R"("boxes":[)" + joined + "]}}");
  }
  static zel::patcher::Patcher *pat(t_object *p) { return zel::patcher::asPatcher(p); }
  static t_object *inner(t_object *p, const char *id) { return jbox_get_object(boxOf(p, id)); }
  // The tab patchers of the list, by name ("root" for the list's own).
  static std::vector<std::string> tabs(t_object *p) {
    std::vector<std::string> names;
    t_linklist *list = jpatcher_get_tablist(p);
    for (long i = 0; list && i < (long)linklist_getsize(list); ++i) {
      auto *t = static_cast<t_object *>(object_attr_getobj(linklist_getindex(list, i), gensym("tabpatcher")));
      names.push_back(t == p ? "root" : jpatcher_get_name(t)->s_name);
    }
    return names;
  }
  static t_symbol *tabname(t_object *p, long i) {
    return object_attr_getsym(linklist_getindex(jpatcher_get_tablist(p), i), gensym("tabname"));
  }
  static long heard(const std::vector<std::string> &log, const std::string &line) {
    long n = 0;
    for (const std::string &l : log) n += l == line;
    return n;
  }
};

TEST_F(Tabs, ASubpatcherOnTabWithTheRootOnGivesTheRootEntryFirst) {
  t_object *p = top({sub("a", 100, 10, R"("showontab":1,)")});
  ASSERT_TRUE(p);
  EXPECT_EQ(tabs(p), (std::vector<std::string>{"root", "a"}));
  EXPECT_EQ(object_method(p, gensym("gettabpatcherbyindex"), (void *)1), inner(p, "a"));
  EXPECT_EQ(object_method(p, gensym("gettabpatcherbyindex"), (void *)5), nullptr);
  // While it shows tabs, the window's own patcher is no tab elsewhere.
  EXPECT_EQ(object_attr_getdisabled(p, gensym("showontab")), 1);
}

TEST_F(Tabs, WithoutTheRootSettingOnlyTheSubpatcherIsListed) {
  t_object *p = top({sub("a", 100, 10, R"("showontab":1,)")}, R"("showrootpatcherontab":0,)");
  EXPECT_EQ(tabs(p), (std::vector<std::string>{"a"}));
  object_attr_setlong(p, gensym("showrootpatcherontab"), 1);
  EXPECT_EQ(tabs(p), (std::vector<std::string>{"root", "a"}));
  object_attr_setlong(p, gensym("showrootpatcherontab"), 0);
  EXPECT_EQ(tabs(p), (std::vector<std::string>{"a"}));
}

TEST_F(Tabs, RemovingTheLastSubpatcherTabFreesTheRootEntryAndTheList) {
  t_object *p = top({sub("a", 100, 10, R"("showontab":1,)")});
  std::vector<std::string> log;
  view(p, &log);
  object_attr_setlong(inner(p, "a"), gensym("showontab"), 0);
  EXPECT_EQ(jpatcher_get_tablist(p), nullptr);
  EXPECT_EQ(pat(p)->tab, nullptr) << "the root entry goes with the list";
  EXPECT_GE(heard(log, "patchernotify tabschanged"), 1);
  EXPECT_EQ(object_attr_getdisabled(p, gensym("showontab")), 0);
  // Shown again, the list comes back with a new root entry.
  object_attr_setlong(inner(p, "a"), gensym("showontab"), 1);
  EXPECT_EQ(tabs(p), (std::vector<std::string>{"root", "a"}));
}

TEST_F(Tabs, DeletingTheBoxOfATabTakesItsEntryAway) {
  t_object *p = top({sub("a", 100, 10, R"("showontab":1,)"), sub("b", 200, 10, R"("showontab":1,)")});
  ASSERT_EQ(tabs(p), (std::vector<std::string>{"root", "a", "b"}));
  jpatcher_deleteobj(p, boxOf(p, "a"));
  EXPECT_EQ(tabs(p), (std::vector<std::string>{"root", "b"}));
  jpatcher_deleteobj(p, boxOf(p, "b"));
  EXPECT_EQ(jpatcher_get_tablist(p), nullptr);
}

// Rows: box positions of a, b and c, and the order of the tabs.
TEST_F(Tabs, TabsFollowTheirBoxesLeftToRightThenTopToBottom) {
  struct Case {
    double ax, ay, bx, by, cx, cy;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {300, 10, 100, 10, 200, 10, {"root", "b", "c", "a"}},
      {100, 90, 100, 10, 100, 50, {"root", "b", "c", "a"}},
      {100, 10, 300, 10, 100, 50, {"root", "a", "c", "b"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.order[1] + c.order[2] + c.order[3]);
    t_object *p = top({sub("a", c.ax, c.ay, R"("showontab":1,)"), sub("b", c.bx, c.by, R"("showontab":1,)"),
                       sub("c", c.cx, c.cy, R"("showontab":1,)")});
    EXPECT_EQ(tabs(p), c.order);
  }
}

TEST_F(Tabs, MovingABoxLeftOfAnotherReordersTheTabsAndTellsTheViews) {
  t_object *p = top({sub("a", 100, 10, R"("showontab":1,)"), sub("b", 200, 10, R"("showontab":1,)")});
  std::vector<std::string> log;
  view(p, &log);
  setrect(p, "b", 150, 10, 60, 22);
  EXPECT_EQ(heard(log, "patchernotify tabschanged"), 0) << "still in order";
  setrect(p, "b", 50, 10, 60, 22);
  EXPECT_EQ(tabs(p), (std::vector<std::string>{"root", "b", "a"}));
  EXPECT_EQ(heard(log, "patchernotify tabschanged"), 1);
}

TEST_F(Tabs, EntriesWithoutBoxesComeBeforeBoxedOnes) {
  t_object *p = top({sub("a", 100, 10)});
  t_object *loose = empty();
  object_attr_setlong(loose, gensym("showrootpatcherontab"), 0);
  // Two free-standing entries: one for the loose patcher, one for "a".
  object_attr_setlong(loose, gensym("showontab"), 1);
  object_attr_setlong(inner(p, "a"), gensym("showontab"), 1);
  t_object *entryLoose = pat(loose)->tab, *entryA = pat(inner(p, "a"))->tab;
  ASSERT_TRUE(entryLoose && entryA);
  EXPECT_EQ(jpatcher_addtab_cmpfun(entryLoose, entryA), 1);
  EXPECT_EQ(jpatcher_addtab_cmpfun(entryA, entryLoose), 0);
  EXPECT_EQ(jpatcher_addtab_cmpfun(entryLoose, entryLoose), 1);
}

TEST_F(Tabs, APatcherWithoutBoxOrOwnerAcceptsShowontabButJoinsNoList) {
  t_object *p = empty();
  EXPECT_EQ(object_attr_setlong(p, gensym("showontab"), 1), KERR_NONE);
  EXPECT_EQ(object_attr_getlong(p, gensym("showontab")), 1);
  EXPECT_EQ(jpatcher_get_tablist(p), nullptr);
  ASSERT_TRUE(pat(p)->tab);
  EXPECT_EQ(object_attr_getobj(pat(p)->tab, gensym("tabpatcher")), p);
}

TEST_F(Tabs, TabNamesMarkTheRootAndNameUntitledSubpatchers) {
  t_object *p = top({sub("a", 100, 10, R"("showontab":1,)")}, R"("title":"Main",)");
  ASSERT_EQ(tabs(p).size(), 2u);
  EXPECT_STREQ(tabname(p, 0)->s_name, "Main (root)");
  EXPECT_STREQ(tabname(p, 1)->s_name, "a");
  // A subpatcher without a name or title.
  pat(inner(p, "a"))->name = gensym("");
  EXPECT_STREQ(tabname(p, 1)->s_name, "unnamed");
  EXPECT_NE(object_attr_setsym(linklist_getindex(jpatcher_get_tablist(p), 1), gensym("tabname"), gensym("x")),
            KERR_NONE);
}

TEST_F(Tabs, RetitlingATabPatcherTellsTheHostsViews) {
  t_object *p = top({sub("a", 100, 10, R"("showontab":1,)")});
  std::vector<std::string> log;
  view(p, &log);
  jpatcher_set_title(inner(p, "a"), gensym("Renamed"));
  drain();
  EXPECT_GE(heard(log, "patchernotify tabschanged"), 1);
  EXPECT_STREQ(tabname(p, 1)->s_name, "Renamed");
}

TEST_F(Tabs, LookUpByNameMatchesTheTitleOrTheNameWhenUntitled) {
  t_object *p = top({sub("a", 100, 10, R"("showontab":1,"title":"Shown",)"), sub("b", 200, 10, R"("showontab":1,)")});
  auto byName = [&](const char *n) {
    return static_cast<t_object *>(object_method(p, gensym("gettabpatcherbyname"), gensym(n)));
  };
  EXPECT_EQ(byName("Shown"), inner(p, "a"));
  EXPECT_EQ(byName("a"), nullptr) << "a titled patcher is found by its title only";
  EXPECT_EQ(byName("b"), inner(p, "b"));
  EXPECT_EQ(byName("none"), nullptr);
}

// Mode 2 puts the tab on the top patcher's window, above the direct parent.
TEST_F(Tabs, ATopLevelTabGoesToTheTopPatcher) {
  t_object *p = top({box("newobj", "p mid", "mid",
                         R"(,"patching_rect":[10,10,60,22],"patcher":{"boxes":[)" +
                             box("newobj", "p deep", "deep",
                                 R"(,"patching_rect":[10,10,60,22],"patcher":{"showontab":2,"boxes":[]})") +
                             "]}")});
  t_object *mid = inner(p, "mid");
  EXPECT_EQ(jpatcher_get_tablist(mid), nullptr);
  EXPECT_EQ(tabs(p), (std::vector<std::string>{"root", "deep"}));
}

// The whole document as JSON text, as the file would hold it.
std::string savedText(t_object *p) {
  t_dictionary *d = dictionary_new();
  EXPECT_EQ(jpatcher_appendtodictionary(p, d), KERR_NONE);
  t_jsonwriter *w = jsonwriter_new();
  jsonwriter_writedictionary(w, d);
  t_handle h = nullptr;
  jsonwriter_getoutput(w, &h);
  std::string text = h && *h ? *h : "";
  freeobject(reinterpret_cast<t_object *>(w));
  freeobject(reinterpret_cast<t_object *>(d));
  return text;
}

TEST_F(Tabs, SavingAndReopeningKeepsTheTabMode) {
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    const std::string attrs = mode ? "\"showontab\":" + std::to_string(mode) + "," : "";
    t_object *p = top({box("newobj", "p mid", "mid",
                           R"(,"patching_rect":[10,10,60,22],"patcher":{"boxes":[)" +
                               sub("a", 100, 10, attrs) + "]}")});
    const std::string text = savedText(p);
    // Only the tab itself: the parent's root entry is no tab shown elsewhere.
    size_t written = 0;
    for (size_t at = text.find("\"showontab\""); at != std::string::npos; at = text.find("\"showontab\"", at + 1))
      ++written;
    EXPECT_EQ(written, mode != 0 ? 1u : 0u) << text;
    t_object *back = make(text);
    ASSERT_TRUE(back);
    t_object *a = inner(inner(back, "mid"), "a");
    ASSERT_TRUE(a);
    EXPECT_EQ(object_attr_getlong(a, gensym("showontab")), mode);
    // A parent tab stays with the parent, a top-level one with the top.
    EXPECT_EQ(tabs(inner(back, "mid")), mode == 1 ? (std::vector<std::string>{"root", "a"}) : std::vector<std::string>{});
    EXPECT_EQ(tabs(back), mode == 2 ? (std::vector<std::string>{"root", "a"}) : std::vector<std::string>{});
  }
}

// An owning object that places its patcher by a box of another patcher.
struct Owner {
  t_object ob;
  t_object *patcher;
  t_object *box;
};

t_class *ownerClass() {
  static t_class *c = [] {
    t_class *k = class_new("tabowner", nullptr, nullptr, sizeof(Owner), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Owner *x) -> void * { return x->patcher; }), "parentpatcher",
                    atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](Owner *x) -> void * { return x->box; }), "parentbox", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// The entry watches the box its owner reports; that box may be freed while
// the entry lives on, and the next sort must not read it (the sanitizer
// build reads freed memory otherwise).
TEST_F(Tabs, AnEntryForgetsABoxFreedBeforeIt) {
  t_object *p = top({cell("spot", 150, 10), sub("b", 200, 10, R"("showontab":1,)")});
  t_object *loose = empty();
  auto *owner = static_cast<Owner *>(object_alloc(ownerClass()));
  owner->patcher = p;
  owner->box = boxOf(p, "spot");
  pat(loose)->assoc = &owner->ob;
  object_attr_setlong(loose, gensym("showontab"), 1);
  ASSERT_EQ(tabs(p).size(), 3u);
  EXPECT_EQ(object_attr_getobj(linklist_getindex(jpatcher_get_tablist(p), 1), gensym("tabpatcher")), loose);
  owner->box = nullptr;
  jpatcher_deleteobj(p, boxOf(p, "spot"));
  // A move makes the entries sort again; the loose entry now has no box.
  setrect(p, "b", 10, 10, 60, 22);
  t_linklist *list = jpatcher_get_tablist(p);
  ASSERT_EQ(linklist_getsize(list), 3);
  EXPECT_EQ(object_attr_getobj(linklist_getindex(list, 2), gensym("tabpatcher")), inner(p, "b"));
  pat(loose)->assoc = nullptr;
  object_attr_setlong(loose, gensym("showontab"), 0);
  freeobject(&owner->ob);
  EXPECT_EQ(tabs(p), (std::vector<std::string>{"root", "b"}));
}

}  // namespace
