// See dataview_testing.h.
#include "tests/dataview/dataview_testing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "patcheredit/jpatchercontroller.h"
#include "tests/kernel/sys/sched_testing.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/ui_support.h"
#include "zel/host/method.h"

namespace zel::test::dataview {

const char *const kCustomSort = "bytext";

namespace {

// The client whose sort is running, for its comparison (which gets rows only).
Client *g_sorting = nullptr;

const Row *asRow(void *r) { return static_cast<const Row *>(r); }

// A client with a null log drops the line, which is how the fixture silences a client it is about
// to free.
void say(Client *x, const std::string &line) {
  if (x->log) x->log->push_back(line);
}

const char *name(t_symbol *s) { return s ? s->s_name : "(null)"; }

// Returns 1 when the first row's text sorts before or equals the second's, otherwise 0: "a"
// against "b" gives 1, "b" against "a" gives 0. The log line lets a test prove that this
// comparison was used.
long byText(void *a, void *b) {
  if (g_sorting) say(g_sorting, "compare");
  return asRow(a)->text <= asRow(b)->text;
}

t_class *clientClass() {
  // The static is initialised by the lambda on the first call, so the class is built and
  // registered once however many tests ask for it. The kernel must be running by then.
  static t_class *c = [] {
    t_class *k = class_new("dvclient", nullptr, nullptr, sizeof(Client), nullptr, 0);
    auto add = [&](auto f, const char *n) { class_addmethod(k, zel::asMethod(f), n, atomtype_cant, 0); };
    // Normal text is cut to size - 1 characters and terminated. The kFillsBuffer row instead
    // writes 'x' into all size bytes, so whoever reads the cell must supply the terminator.
    add(+[](Client *, t_symbol *, void *row, char *buf, long size) {
      if (!row || !buf || size <= 0) return;
      if (asRow(row)->text == kFillsBuffer)
        std::memset(buf, 'x', (size_t)size);
      else
        std::snprintf(buf, (size_t)size, "%s", asRow(row)->text.c_str());
    }, "getcelltext");
    // Writes one float, and only when the caller offers room for at least one atom; the count then
    // drops to 1 to say how many were filled.
    add(+[](Client *, t_symbol *, void *row, t_atom_long *count, t_atom *a) {
      if (row && count && *count > 0) atom_setfloat(a, asRow(row)->value), *count = 1;
    }, "getcellvalue");
    add(+[](Client *x, t_symbol *col, void *row) { say(x, std::string("selected ") + name(col) + " " + (row ? asRow(row)->text : "(null)")); },
        "selected");
    // A record sets g_sorting before any rows are compared, and a null clears it, so "compare"
    // lines are logged only between the two calls.
    add(+[](Client *x, t_symbol *col, t_jdv_sortrec *r) {
      say(x, std::string("sortdata ") + name(col) + (r ? " record" : " null"));
      g_sorting = r ? x : nullptr;
      // Starting the second sort from inside this message lets a test have one sort begin while
      // another is under way.
      if (r && x->nestedSortView) jdataview_sort(x->nestedSortView, gensym("name"), 0);
    }, "sortdata");
    // The custom comparison: the method's function itself, called with rows.
    class_addmethod(k, zel::asMethod(byText), kCustomSort, atomtype_cant, 0);
    add(+[](Client *, t_symbol *, void *, t_jrgba *c) { jrgba_set(c, 1, 0, 0, 1); }, "textcolor");
    add(+[](Client *, t_symbol *, void *row, char **t1, char **t2, char *ismsg, char *user) {
      // The caller gets raw pointers into these strings, so they are static to outlive the call.
      // The next clue overwrites them, which makes a pointer good only until then.
      static std::string head, body;
      head = asRow(row)->text;
      // The cast drops the fraction, so 2.7 reads "value 2"; a negative value also sets the
      // message flag below.
      body = "value " + std::to_string((int)asRow(row)->value);
      *t1 = head.data();
      *t2 = body.data();
      *ismsg = asRow(row)->value < 0 ? 1 : 0;
      *user = 1;
    }, "clue");
    // Reports one target, the client itself, in a freshly allocated array handed to the caller.
    // The third value is non-null so that the font panel's log can show it was passed on.
    add(+[](Client *x, t_atom_long *count, t_object ***targets, void **third) {
      *count = 1;
      *targets = static_cast<t_object **>(sysmem_newptr(sizeof(t_object *)));
      (*targets)[0] = &x->ob;
      *third = x;
    }, "getfonttarget");
    add(+[](Client *x, t_symbol *, t_symbol *msg, void *, void *) {
      say(x, std::string("notify ") + name(msg));
      return KERR_NONE;
    }, "notify");
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

t_class *standInViewClass() {
  // Nothing but a bare t_object: it serves as a distinct patcher view pointer for components that
  // are shown without a window.
  static t_class *c = [] {
    t_class *k = class_new("dvstandinview", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

struct FontPanel {
  t_object ob;
  std::vector<std::string> *log;
};

t_class *fontPanelClass() {
  static t_class *c = [] {
    t_class *k = class_new("dvfontpanel", nullptr, nullptr, sizeof(FontPanel), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](FontPanel *p, t_atom_long count, t_object **targets, void *third) {
                      // Pointers are logged only as present or absent, so a call with one target
                      // and a third value reads "panel set 1 targets third".
                      p->log->push_back("panel set " + std::to_string(count) + (targets ? " targets" : "") +
                                        (third ? " third" : ""));
                    }),
                    "set", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](FontPanel *p) { p->log->push_back("panel show"); }), "show",
                    atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Components of stand-in views, which no patcher view owns.
std::vector<std::unique_ptr<DataViewComponent>> &owned() {
  // The list is shared by all tests in the program, so TearDown has to empty it or components
  // would leak into the next test.
  static std::vector<std::unique_ptr<DataViewComponent>> all;
  return all;
}

}  // namespace

// The panel keeps the pointer, not a copy, so the log must outlive it. Freeing the panel is up to
// the caller.
t_object *newFontPanel(std::vector<std::string> *log) {
  auto *p = static_cast<FontPanel *>(object_alloc(fontPanelClass()));
  p->log = log;
  return &p->ob;
}

void startDataViewKernel() {
  // The editing controller registers before the first patcher, as at the
  // program's start-up.
  startKernelInScratchHome(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, [] {
    jpatcher_initclass();
    jpatchercontroller_initclass();
    parameter_init();
    jdataview_initclass();
  });
}

void DataViewTest::SetUp() {
  startDataViewKernel();
  ui::startGui();
  // A failure here leaves SetUp at once with client still null, a case TearDown checks for.
  ASSERT_TRUE(loadProgramColours());
  // Work queued during start-up runs before the client exists, so it can't add lines to this
  // test's log.
  drain();
  client = static_cast<Client *>(object_alloc(clientClass()));
  client->rows = &rows;
  client->log = &log;
}

void DataViewTest::TearDown() {
  // Views go first, while their client and components are still alive; the components follow, then
  // the patcher views they were shown for. The client is freed last, after the queue has run.
  for (t_object *v : views) freeobject(v);
  views.clear();
  owned().clear();
  for (t_object *pv : patcherviews) freeobject(pv);
  drain();
  if (!client) return;
  client->log = nullptr;
  freeobject(&client->ob);
}

t_object *DataViewTest::newView() {
  t_object *v = jdataview_new();
  if (!v) return nullptr;
  jdataview_setclient(v, &client->ob);
  // Attaching the client to the view is what brings the view's notices to the client's "notify"
  // method and so into the log.
  object_attach_byptr_register(&client->ob, v, gensym("nobox"));
  views.push_back(v);
  return v;
}

// The pointer leaves the list before the view is freed, otherwise TearDown would free it a second
// time.
void DataViewTest::freeView(t_object *v) {
  for (auto &k : views)
    if (k == v) k = nullptr;
  views.erase(std::remove(views.begin(), views.end(), nullptr), views.end());
  freeobject(v);
}

Row *DataViewTest::row(const std::string &text, double value) {
  rows.push_back({text, value});
  // Adding at the end of a deque doesn't move its elements, so pointers returned for earlier rows
  // stay valid as more are added.
  return &rows.back();
}

DataViewComponent *DataViewTest::component(t_object *v, t_object *pv) {
  if (!pv) {
    pv = static_cast<t_object *>(object_alloc(standInViewClass()));
    patcherviews.push_back(pv);
  }
  // The new component is taken to be the last in the view's list, so nothing may add another
  // between this call and the lookup below.
  jdataview_patchervis(v, pv, nullptr);
  t_linklist *list = view(v)->components;
  auto *c = static_cast<DataViewComponent *>(linklist_getindex(list, (long)linklist_getsize(list) - 1));
  owned().emplace_back(c);
  c->setSize(300, 200);
  return c;
}

void DataViewTest::destroyComponent(t_object *v, DataViewComponent *c) {
  // The view must let go of the component before it is deleted, or its list would hold a dangling
  // pointer. The caller's own pointer is dead afterwards.
  jdataview_patcherinvis(v, c->getPatcherView());
  auto &all = owned();
  for (auto &k : all)
    if (k.get() == c) k.reset();
  all.erase(std::remove(all.begin(), all.end(), nullptr), all.end());
}

std::vector<std::string> DataViewTest::heardNames(const DataViewComponent *c) {
  std::vector<std::string> out;
  for (const auto &h : c->heard()) out.push_back(h.first);
  return out;
}

long DataViewTest::count(const DataViewComponent *c, const std::string &n) {
  long k = 0;
  for (const auto &h : c->heard()) k += h.first == n;
  return k;
}

void DataViewTest::drain() { zel::test::drainQueues(); }

std::vector<std::string> DataViewTest::texts(t_object *v, t_jdv_section *s) {
  // Without a section, the view's first one is read.
  if (!s) s = jdataview_getnthsection(v, 0);
  std::vector<std::string> out;
  for (t_atom_long i = 0, n = jdataview_section_getnumrows(v, s); i < n; ++i)
    out.push_back(asRow(indexmap_datafromindex(s->rows, i))->text);
  return out;
}

long DataViewTest::logged(const std::string &line) const {
  long k = 0;
  for (const auto &l : log) k += l == line;
  return k;
}

}  // namespace zel::test::dataview
