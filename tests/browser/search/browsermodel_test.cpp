// The browser model with a test owner: the 10 ms wait and its moves, the
// base-query cycle, the rows it builds, and query kinds.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "browser/categories/categoryowner.h"
#include "browser/search/browsermodel.h"
#include "tests/browser/search/search_fixture.h"
#include "zel/host/method.h"

namespace zel::test {
namespace {

using namespace zel::search;
using zel::asMethod;
using zel::categories::Selection;
using Strings = std::vector<std::string>;

// What the test owner does, and what it was asked.
struct OwnerPlan {
  // Selections of "query" and of the base passes; empty text: none.
  std::string query;
  // Bound to the "?" marks of query in order; each is sent as a symbol, even one made of digits.
  std::vector<std::string> queryValues;
  // The index is the pass number. The first pass past the end gets no selection, and that ends the
  // cycle.
  std::vector<std::string> passes;
  // Own rows when "query" gives no selection.
  std::vector<std::string> ownRows;
  // Makes ownerFilter set only its skip flag and leave display, kind and metadata untouched.
  bool skipAll = false;
  bool hasFilter = true;
  // One line per logged call, in order, so a test can compare the whole sequence at once.
  // ownerResults, ownerNthresult and ownerFilter don't write here.
  Strings calls;
  // One entry per filter call, added before skipAll is looked at, so skipped rows count too.
  std::vector<long> fieldCounts;
};
// Global because the owner methods are plain functions and the owner object is a bare t_object
// with no room for state. SetUp resets it, so nothing leaks from one test into the next.
OwnerPlan g_plan;

// Returns a heap object that is handed out through the owner's out pointer. Nothing on this side
// keeps it or deletes it.
Selection *selectionOf(const std::string &text, const std::vector<std::string> &values) {
  auto *s = new Selection;
  s->add(text.c_str());
  for (const std::string &v : values) {
    t_atom a;
    atom_setsym(&a, gensym(v.c_str()));
    s->values.push_back(a);
  }
  return s;
}

// The flag tells the two ends of a base cycle apart: 0 comes before the first pass, 1 after the
// last.
void ownerFinalize(t_object *, long flag) { g_plan.calls.push_back("finalize " + std::to_string(flag)); }
void ownerBasequery(t_object *, long pass, Selection **out) {
  g_plan.calls.push_back("basequery " + std::to_string(pass));
  *out = pass < static_cast<long>(g_plan.passes.size()) ? selectionOf(g_plan.passes[pass], {}) : nullptr;
}
// count is the number of columns, not of rows: a pass with two rows of one column logs 1 on both.
// A null field is spelled out, since appending a null char pointer to a string is undefined.
void ownerBaseresult(t_object *, long pass, long row, long count, char **fields) {
  g_plan.calls.push_back("baseresult " + std::to_string(pass) + " " + std::to_string(row) + " " +
                         std::to_string(count) + " " + (fields[0] ? fields[0] : "<null>"));
}
// With an empty plan text the selection is null, and the rows then come from ownerResults and
// ownerNthresult.
void ownerQuery(t_object *, t_symbol *text, t_dictionary *, Selection **out) {
  g_plan.calls.push_back(std::string("query ") + text->s_name);
  *out = g_plan.query.empty() ? nullptr : selectionOf(g_plan.query, g_plan.queryValues);
}
void ownerResults(t_object *, long *rows, long *fields) {
  *rows = static_cast<long>(g_plan.ownRows.size());
  *fields = 1;
}
// Hands out a pointer into g_plan.ownRows without copying, so a test must not change ownRows while
// rows are being built. The index isn't checked; it has to stay below the row count that
// ownerResults gave.
void ownerNthresult(t_object *, long index, char **row) { row[0] = const_cast<char *>(g_plan.ownRows[index].c_str()); }
// Outlives the ownerFilter call, because display gets a pointer into it. The next unskipped row
// overwrites the text, so it must be used before then.
std::string g_display;
void ownerFilter(t_object *, long, long count, char **row, t_dictionary *, char **display, char *skip,
                 t_dictionary **meta, t_symbol **kind) {
  g_plan.fieldCounts.push_back(count);
  if (g_plan.skipAll) {
    *skip = 1;
    return;
  }
  g_display = std::string("shown ") + (row[0] ? row[0] : "");
  *display = const_cast<char *>(g_display.c_str());
  *kind = gensym("testkind");
  *meta = dictionary_new();
  dictionary_appendlong(*meta, gensym("fields"), count);
}

// The class is built once, by the initializer of the static, and each later call only allocates
// another object from it.
t_object *makeTestOwner(t_symbol *, t_symbol *) {
  static t_class *c = [] {
    t_class *k = class_new("modeltest_owner", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    // atomtype_cant marks methods that take raw C arguments, such as char ** or Selection **,
    // which can't be sent as atoms from a patch.
    class_addmethod(k, asMethod(ownerFinalize), "finalize", atomtype_cant, 0);
    class_addmethod(k, asMethod(ownerBasequery), "basequery", atomtype_cant, 0);
    class_addmethod(k, asMethod(ownerBaseresult), "baseresult", atomtype_cant, 0);
    class_addmethod(k, asMethod(ownerQuery), "query", atomtype_cant, 0);
    class_addmethod(k, asMethod(ownerResults), "results", atomtype_cant, 0);
    class_addmethod(k, asMethod(ownerNthresult), "nthresult", atomtype_cant, 0);
    class_addmethod(k, asMethod(ownerFilter), "filter", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return static_cast<t_object *>(object_alloc(c));
}

// Shares its row functions with the full test owner but has no filter, finalize or base pass
// methods, so the model has to manage without them.
t_object *makeFilterlessOwner(t_symbol *, t_symbol *) {
  static t_class *c = [] {
    t_class *k = class_new("modeltest_filterless", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(k, asMethod(ownerQuery), "query", atomtype_cant, 0);
    class_addmethod(k, asMethod(ownerResults), "results", atomtype_cant, 0);
    class_addmethod(k, asMethod(ownerNthresult), "nthresult", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return static_cast<t_object *>(object_alloc(c));
}

// The t_object must stay the first member, because the object calls treat a Listener pointer as
// one. heard is a pointer since object_alloc runs no C++ constructors, and a vector held by value
// would never be constructed.
struct Listener {
  t_object ob;
  std::vector<t_dictionary *> *heard;
};

// Clones the dictionary because the tests read it after the notification has returned. The clones
// belong to the fixture's heard list.
void listenerNotify(Listener *x, t_symbol *, t_symbol *msg, void *, void *data) {
  if (msg == gensym("results")) x->heard->push_back(dictionary_clone(static_cast<t_dictionary *>(data)));
}

class BrowserModel : public SearchWorld {
 protected:
  void SetUp() override {
    SearchWorld::SetUp();
    browsermodel_initclass();
    querykind_initclass();
    zel::categories::categoryowner_register(gensym("modeltest"), makeTestOwner);
    zel::categories::categoryowner_register(gensym("modeltest_filterless"), makeFilterlessOwner);
    g_plan = OwnerPlan();
    static t_class *lc = [] {
      t_class *k = class_new("modeltest_listener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
      class_addmethod(k, asMethod(listenerNotify), "notify", atomtype_cant, 0);
      class_register(gensym("nobox"), k);
      return k;
    }();
    model = browsermodel_new();
    ASSERT_NE(model, nullptr);
    listener = static_cast<Listener *>(object_alloc(lc));
    // Set before attaching, so that a notification can't find the pointer unset.
    listener->heard = &heard;
    ASSERT_EQ(object_attach_byptr(listener, model), 0);
  }
  void TearDown() override {
    // Detaching comes first, so the model can't notify a listener that is already freed.
    object_detach_byptr(listener, model);
    object_free(listener);
    object_free(model);
    for (t_dictionary *d : heard) object_free(d);
    SearchWorld::TearDown();
  }

  static t_dictionary *queryFor(const char *category, const char *text) {
    t_dictionary *q = dictionary_new();
    dictionary_appendsym(q, gensym("category"), gensym(category));
    dictionary_appendsym(q, gensym("text"), gensym(text));
    dictionary_appendsym(q, gensym("classnamespace"), gensym("box"));
    return q;
  }
  void send(const char *category, const char *text) {
    t_dictionary *q = queryFor(category, text);
    // The query dictionary is freed as soon as the message returns, while the run comes later, so
    // the model can't rely on this dictionary still existing then.
    object_method(model, gensym("query"), q);
    object_free(q);
  }
  // Lets the clock fire and the deferred step run.
  static void letTimePass() {
    double now = 0;
    clock_getftime(&now);
    // A time 100 ms ahead lies well past the 10 ms wait, so the test needn't sleep through it.
    sched_takepoll(1, now + 100);
    // Must follow the poll: the deferred step is only in the queue once the clock has fired.
    sched_dequeue();
  }
  // Gives -1 when there is no "results" entry, so a missing list can't pass for an empty one,
  // which gives 0.
  static long resultCount(t_dictionary *d) {
    long n = -1;
    t_atom *atoms = nullptr;
    if (dictionary_getatoms(d, gensym("results"), &n, &atoms) != 0) return -1;
    return n;
  }
  // The row is borrowed from the clone in heard and must not be freed on its own. An index past
  // the end gives null.
  static t_dictionary *rowOf(t_dictionary *d, long i) {
    long n = 0;
    t_atom *atoms = nullptr;
    dictionary_getatoms(d, gensym("results"), &n, &atoms);
    return i < n ? static_cast<t_dictionary *>(atom_getobj(&atoms[i])) : nullptr;
  }

  t_browsermodel *model = nullptr;
  Listener *listener = nullptr;
  std::vector<t_dictionary *> heard;
};

TEST_F(BrowserModel, ASecondQueryWithinTheWaitMovesTheRun) {
  g_plan.ownRows = {"one"};
  send("modeltest", "first");
  // Half of the 10 ms wait, so the first query is still pending when the second arrives.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  send("modeltest", "second");
  EXPECT_TRUE(heard.empty()) << "nothing before the wait";
  letTimePass();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(g_plan.calls, (Strings{"query second"}));
  letTimePass();
  EXPECT_EQ(heard.size(), 1u) << "one step per query";
}

TEST_F(BrowserModel, CloseQueryRightAfterQueryGivesNoNotification) {
  g_plan.ownRows = {"one"};
  send("modeltest", "x");
  object_method(model, gensym("closequery"));
  letTimePass();
  EXPECT_TRUE(heard.empty());
  // A step that finds the model closed does nothing either.
  browsermodel_results(model);
  EXPECT_TRUE(heard.empty());
}

TEST_F(BrowserModel, TheBaseQueryCycle) {
  // The second pass fails: a pass with no rows.
  g_plan.passes = {"SELECT 'a' UNION ALL SELECT 'b'", "SELECT broken FROM nowhere",
                   "SELECT _filename, _kind FROM _things WHERE _kind = 'json' ORDER BY _filename"};
  object_method(model, gensym("basequery"), gensym("modeltest"), gensym("box"));
  // "baseresult 0 1 1 b" reads as pass 0, row 1, one column, value b. Pass 1 fails and gives no
  // rows, yet pass 2 is still asked for; basequery 3 finds the list used up and finalize 1 closes
  // the cycle.
  EXPECT_EQ(g_plan.calls, (Strings{"finalize 0", "basequery 0", "baseresult 0 0 1 a", "baseresult 0 1 1 b",
                                   "basequery 1", "basequery 2", "baseresult 2 0 2 100%.txt",
                                   "baseresult 2 1 2 100X.txt", "basequery 3", "finalize 1"}));
  EXPECT_TRUE(heard.empty());
  g_plan.calls.clear();
  // No owner is registered under this name, so not even finalize is called.
  object_method(model, gensym("basequery"), gensym("nobody"), gensym("box"));
  EXPECT_TRUE(g_plan.calls.empty());
}

TEST_F(BrowserModel, RowsFromASelection) {
  g_plan.query = "SELECT ? AS f, ? AS k UNION ALL SELECT ?, ?";
  // Two values per row: 12345 and x fill the first, my file.txt and y the second.
  g_plan.queryValues = {"12345", "x", "my file.txt", "y"};
  send("modeltest", "");
  // Runs the step directly instead of waiting for the clock.
  browsermodel_results(model);
  ASSERT_EQ(heard.size(), 1u);
  ASSERT_EQ(resultCount(heard[0]), 2);
  t_dictionary *first = rowOf(heard[0], 0);
  long n = 0;
  t_atom *a = nullptr;
  ASSERT_EQ(dictionary_getatoms(first, gensym("filename"), &n, &a), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(atom_gettype(a), atomtype_long) << "a name of digits is a number";
  EXPECT_EQ(atom_getlong(a), 12345);
  t_symbol *s = nullptr;
  dictionary_getsym(first, gensym("kind"), &s);
  // The kind comes from the owner's filter, not from the second column, which holds x here.
  EXPECT_STREQ(s->s_name, "testkind");
  dictionary_getsym(first, gensym("displayname"), &s);
  EXPECT_STREQ(s->s_name, "shown 12345");
  t_object *meta = nullptr;
  EXPECT_EQ(dictionary_getdictionary(first, gensym("metadata"), &meta), 0);
  // The space doesn't split the name: it comes back as a single symbol.
  dictionary_getsym(rowOf(heard[0], 1), gensym("filename"), &s);
  EXPECT_STREQ(s->s_name, "my file.txt");
}

TEST_F(BrowserModel, LongNamesAndQuotesStayWhole) {
  const std::string longName(5000, 'n');
  // The second name has quotes, spaces and an @ word that could be taken for syntax; the third
  // begins like a number but must remain text.
  g_plan.ownRows = {longName, "say \"hi\" @kind x", "1e3x"};
  send("modeltest", "");
  browsermodel_results(model);
  ASSERT_EQ(heard.size(), 1u);
  ASSERT_EQ(resultCount(heard[0]), 3);
  for (long i = 0; i < 3; ++i) {
    t_symbol *s = nullptr;
    ASSERT_EQ(dictionary_getsym(rowOf(heard[0], i), gensym("filename"), &s), 0);
    EXPECT_EQ(std::string(s->s_name), g_plan.ownRows[i]);
  }
}

TEST_F(BrowserModel, RecordsAreCutToOneHundredFields) {
  std::string select = "SELECT 'f0'";
  // Starts at 1 because f0 is already there, which makes 130 columns, f0 to f129. The single row
  // means a single filter call, hence one entry of 100.
  for (int i = 1; i < 130; ++i) select += ", 'f" + std::to_string(i) + "'";
  g_plan.query = select;
  send("modeltest", "");
  browsermodel_results(model);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(g_plan.fieldCounts, (std::vector<long>{100}));
}

TEST_F(BrowserModel, EmptyResults) {
  struct Case {
    const char *what;
    std::string query;
    std::vector<std::string> own;
    bool skipAll;
  } cases[] = {
      {"every row skipped", "SELECT 'a' UNION ALL SELECT 'b'", {}, true},
      {"a failed selection", "SELECT nothing FROM nowhere", {}, false},
      {"no own rows", "", {}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // heard holds raw pointers, so clearing it alone would leak the clones.
    for (t_dictionary *d : heard) object_free(d);
    heard.clear();
    g_plan.query = c.query;
    g_plan.ownRows = c.own;
    g_plan.skipAll = c.skipAll;
    send("modeltest", "");
    browsermodel_results(model);
    ASSERT_EQ(heard.size(), 1u) << "notified all the same";
    EXPECT_EQ(resultCount(heard[0]), 0);
  }
}

TEST_F(BrowserModel, NoOwnerNoNotification) {
  send("modeltest_nobody", "");
  browsermodel_results(model);
  EXPECT_TRUE(heard.empty());
}

TEST_F(BrowserModel, AnOwnerWithoutFilterShowsItsRowsByName) {
  g_plan.ownRows = {"a.txt"};
  send("modeltest_filterless", "");
  browsermodel_results(model);
  ASSERT_EQ(heard.size(), 1u);
  ASSERT_EQ(resultCount(heard[0]), 1);
  t_symbol *s = nullptr;
  dictionary_getsym(rowOf(heard[0], 0), gensym("displayname"), &s);
  // Without a filter the display name is the file name itself, with no "shown " in front.
  EXPECT_STREQ(s->s_name, "a.txt");
}

// ---- query kinds

long kindsCallback(t_querykind *, t_db_result **result) {
  // The first column becomes the name and the second the label.
  return db_query_direct(seam().db, result,
                         "SELECT _filename, _name FROM _things WHERE _kind = 'xmlfile' ORDER BY _filename");
}
long failingCallback(t_querykind *, t_db_result **) { return -1; }

TEST_F(BrowserModel, QueryKinds) {
  t_querykind *none = querykind_new(gensym("c"), gensym("Nothing"), nullptr, nullptr);
  long count = 9;
  // Junk start values, like the 9 in count, so the checks below prove that execute overwrites all
  // three even with no callback.
  t_symbol **names = reinterpret_cast<t_symbol **>(1), **labels = reinterpret_cast<t_symbol **>(1);
  object_method(none, gensym("execute"), &count, &names, &labels);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(names, nullptr);
  EXPECT_EQ(labels, nullptr);
  t_symbol *label = nullptr;
  object_method(none, gensym("getlabel"), &label);
  EXPECT_STREQ(label->s_name, "Nothing");
  object_free(none);

  t_querykind *failing = querykind_new(gensym("c"), gensym("F"), failingCallback, nullptr);
  querykind_execute(failing, &count, &names, nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(names, nullptr);
  object_free(failing);

  t_querykind *kinds = querykind_new(gensym("c"), gensym("XML"), kindsCallback, nullptr);
  querykind_execute(kinds, &count, &names, &labels);
  ASSERT_EQ(count, 2);
  // In byte order X sorts before the underscore, so myXfile.txt comes first.
  EXPECT_STREQ(names[0]->s_name, "myXfile.txt");
  EXPECT_STREQ(labels[0]->s_name, "myXfile");
  EXPECT_STREQ(names[1]->s_name, "my_file.txt");
  EXPECT_STREQ(labels[1]->s_name, "my_file");
  // The caller frees both arrays, but not the symbols in them, which live in the symbol table.
  sysmem_freeptr(names);
  sysmem_freeptr(labels);
  querykind_execute(kinds, &count, &names, nullptr);
  EXPECT_EQ(count, 2) << "labels need not be asked for";
  sysmem_freeptr(names);
  object_free(kinds);
}

}  // namespace
}  // namespace zel::test
