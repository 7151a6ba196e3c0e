// The least patcher: boxes made from a "patcher" dictionary, look-up by
// scripting name, traversal orders, renaming notifications, the
// extension-store prototype of the next patcher, and the queue links.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/core/obex_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/files/loader_internal.h"
#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace {

class Jpatcher : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(obex_init(), KERR_NONE);
    jpatcher_initclass();
    zel::files::loadbang::resetForTests();
  }
  void TearDown() override {
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) freeobject(*it);
    zel::files::loadbang::resetForTests();
  }
  t_object *load(const std::string &text) {
    t_object *p = jpatcher_load_frombuffer(nullptr, 0, text.c_str(), (long)text.size(), 0, nullptr);
    if (p) owned_.push_back(p);
    return p;
  }
  // Three levels: top holds "a" and "b", "a" holds "c".
  t_object *tree() {
    return load(R"({"patcher":{"boxes":[)"
                R"({"box":{"zelclass":"newobj","text":"p a","varname":"a","patcher":{"boxes":[)"
                R"({"box":{"zelclass":"newobj","text":"p c","varname":"c","patcher":{"boxes":[]}}}]}}},)"
                R"({"box":{"zelclass":"newobj","text":"p b","varname":"b","patcher":{"boxes":[]}}}]}})");
  }
  std::string nameOf(t_object *top, t_object *p) {
    if (p == top) return "top";
    for (const char *n : {"a", "b"})
      if (jbox_get_object(jpatcher_getnamedbox(top, gensym(n))) == p) return n;
    t_object *a = jbox_get_object(jpatcher_getnamedbox(top, gensym("a")));
    return jbox_get_object(jpatcher_getnamedbox(a, gensym("c"))) == p ? "c" : "?";
  }
  std::vector<t_object *> owned_;
  zel::test::TestConsole console_;
};

struct Walk {
  Jpatcher *test;
  t_object *top;
  std::vector<t_object *> seen;
  t_object *stopAt;
};

long record(t_object *p, void *arg) {
  auto *w = static_cast<Walk *>(arg);
  w->seen.push_back(p);
  return p == w->stopAt ? 1 : 0;
}

TEST_F(Jpatcher, TraversalVisitsParentsFirstOrLast) {
  t_object *top = tree();
  ASSERT_NE(top, nullptr);
  t_object *a = jbox_get_object(jpatcher_getnamedbox(top, gensym("a")));
  t_object *b = jbox_get_object(jpatcher_getnamedbox(top, gensym("b")));
  t_object *c = jbox_get_object(jpatcher_getnamedbox(a, gensym("c")));
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(object_attr_getobj(c, gensym("toppatcher")), top);
  EXPECT_EQ(object_attr_getobj(c, gensym("patcher")), a);
  EXPECT_EQ(object_method(c, gensym("getparent")), a);
  EXPECT_EQ(object_method(c, gensym("getvnewobj")), jpatcher_getnamedbox(a, gensym("c")));
  EXPECT_EQ(object_method(top, gensym("getvnewobj")), nullptr);

  struct Case {
    long flags;
    std::vector<t_object *> order;
  };
  for (const Case &k : {Case{0, {top, a, c, b}}, Case{2, {c, a, b, top}}}) {
    SCOPED_TRACE(k.flags);
    Walk w{this, top, {}, nullptr};
    t_object *stopped = top;
    EXPECT_EQ(jpatcher_traverse_flags(top, record, &w, &stopped, k.flags), KERR_NONE);
    EXPECT_EQ(w.seen, k.order);
    EXPECT_EQ(stopped, nullptr);
  }
  Walk w{this, top, {}, a};
  t_object *stopped = nullptr;
  jpatcher_traverse_flags(top, record, &w, &stopped, 2);
  EXPECT_EQ(w.seen, (std::vector<t_object *>{c, a}));
  EXPECT_EQ(stopped, a);
  EXPECT_EQ(jpatcher_traverse_flags(nullptr, record, &w, &stopped, 0), KERR_GENERIC);
}

// Records the patcher notifications it hears.
struct Listener {
  t_object ob;
  std::vector<std::string> *heard;
};

TEST_F(Jpatcher, RenamingABoxTellsThePatchersClients) {
  t_object *top = tree();
  static t_class *c = [] {
    t_class *k = class_new("jpatchertest_listener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Listener *x, t_symbol *, t_symbol *msg, void *, void *data) {
                      x->heard->push_back(std::string(msg->s_name) + " " +
                                          jbox_get_varname(static_cast<t_object *>(data))->s_name);
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  std::vector<std::string> heard;
  auto *l = static_cast<Listener *>(object_alloc(c));
  l->heard = &heard;
  owned_.insert(owned_.begin(), &l->ob);
  ASSERT_EQ(object_attach_byptr_register(l, top, gensym("nobox")), KERR_NONE);
  t_object *box = jpatcher_getnamedbox(top, gensym("b"));
  jbox_set_varname(box, gensym("renamed"));
  jbox_set_varname(box, gensym("renamed"));
  jbox_set_varname(box, gensym(""));
  EXPECT_EQ(heard, (std::vector<std::string>{"varname_unset b", "varname_set renamed", "varname_unset renamed"}));
  EXPECT_EQ(jpatcher_getnamedbox(top, gensym("b")), nullptr);
  EXPECT_EQ(jpatcher_getnamedbox(top, gensym("")), nullptr) << "the empty name names no box";
  object_detach_byptr(l, top);
}

TEST_F(Jpatcher, NextPatcherTakesThePrototypeOnce) {
  t_hashtab *table = hashtab_new(0);
  hashtab_storeflags(table, gensym("mark"), reinterpret_cast<t_object *>(table), ownflag_reference);
  t_object *previous = jpatcher_setnextobexprototype(reinterpret_cast<t_object *>(table));
  t_object *first = tree();
  t_object *second = load(R"({"patcher":{"boxes":[]}})");
  jpatcher_setnextobexprototype(previous);
  t_object *value = nullptr;
  EXPECT_EQ(object_obex_lookup(first, gensym("mark"), &value), KERR_NONE);
  EXPECT_EQ(value, reinterpret_cast<t_object *>(table));
  value = nullptr;
  object_obex_lookup(jbox_get_object(jpatcher_getnamedbox(first, gensym("a"))), gensym("mark"), &value);
  EXPECT_EQ(value, nullptr) << "patchers inside are not the next patcher";
  value = nullptr;
  object_obex_lookup(second, gensym("mark"), &value);
  EXPECT_EQ(value, nullptr);
  freeobject(reinterpret_cast<t_object *>(table));
}

TEST_F(Jpatcher, EveryPatcherIsQueuedNewestFirst) {
  t_object *top = tree();
  t_object *next = nullptr;
  object_method(top, gensym("getnextloadbang"), &next);
  // Made last, so queued last: its link leads to the sub-patcher made before it.
  EXPECT_EQ(next, jbox_get_object(jpatcher_getnamedbox(top, gensym("b"))));
  EXPECT_EQ(jpatcher_getboxcount(top), 2);
  EXPECT_EQ(jpatcher_getbox(top, 2), nullptr);
}

}  // namespace

namespace {

struct Made {
  t_object ob;
};

t_class *madeClass() {
  static t_class *c = [] {
    t_class *k = class_new("jpatchertest_made", zel::asMethod(+[]() -> void * {
                             return object_alloc(class_findbyname(gensym("box"), gensym("jpatchertest_made")));
                           }),
                           nullptr, sizeof(Made), nullptr, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

TEST_F(Jpatcher, BoxesAreMadeByTheirZelclassAndUnknownOnesStayAsPlaceholders) {
  t_class *made = madeClass();
  t_object *top = load(R"({"patcher":{"boxes":[)"
                       R"({"box":{"id":"obj-1","zelclass":"jpatchertest_made","varname":"known"}},)"
                       R"({"box":{"id":"obj-2","zelclass":"jpatchertest_nosuch","varname":"unknown",)"
                       R"("patching_rect":[10.0,20.0,30.0,22.0]}}]}})");
  ASSERT_NE(top, nullptr);
  ASSERT_EQ(jpatcher_getboxcount(top), 2);
  t_object *known = jpatcher_getnamedbox(top, gensym("known"));
  t_object *unknown = jpatcher_getnamedbox(top, gensym("unknown"));
  ASSERT_TRUE(known && unknown);
  ASSERT_NE(jbox_get_object(known), nullptr);
  EXPECT_EQ(object_class(jbox_get_object(known)), made);
  EXPECT_EQ(jbox_get_bogus(known), 0);
  EXPECT_EQ(jbox_get_saveddictionary(known), nullptr);

  EXPECT_EQ(jbox_get_object(unknown), nullptr);
  EXPECT_NE(jbox_get_bogus(unknown), 0);
  t_dictionary *saved = jbox_get_saveddictionary(unknown);
  ASSERT_NE(saved, nullptr);
  t_symbol *cls = nullptr;
  EXPECT_EQ(dictionary_getsym(saved, gensym("zelclass"), &cls), KERR_NONE);
  EXPECT_EQ(cls, gensym("jpatchertest_nosuch"));
  long n = 0;
  t_atom *rect = nullptr;
  ASSERT_EQ(dictionary_getatoms(saved, gensym("patching_rect"), &n, &rect), KERR_NONE);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(atom_getfloat(&rect[1]), 20.0);

  bool said = false;
  for (const auto &line : console_.lines())
    if (line.kind == postkind_error && line.source == unknown &&
        line.text.find("jpatchertest_nosuch") != std::string::npos)
      said = true;
  EXPECT_TRUE(said) << "the placeholder says which class is missing";
}

}  // namespace
