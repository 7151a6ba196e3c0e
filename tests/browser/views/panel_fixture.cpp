// See panel_fixture.h.
#include "tests/browser/views/panel_fixture.h"

#include <chrono>
#include <cstddef>
#include <thread>

#include "browser/categories/categoryowner.h"
#include "browser/search/browsermodel.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherview/patcherview_internal.h"
#include "tests/support/ui_support.h"
#include "texteditor/markup/markup.h"
#include "tools/inspector/outside_leastforms.h"
#include "zel/host/method.h"
#include "zel/jbox.h"
#include "zel/sched.h"

namespace zel::test::views {

// The owners' methods and the tests share this one plan. SetUp replaces it, so a test changes it
// after SetUp, and sets detailsheight before open because an owner copies that value when it is
// made.
OwnerPlan g_owner;

namespace {

// The object header stays first, because makeOwner returns its address and the methods below take
// the same pointer as a TestOwner. The two strings back the text that filter and makedetails
// produce.
struct TestOwner {
  t_object ob;
  t_symbol *label, *results_classname, *kind, *omnistring;
  t_atom_long detailsheight, rowheight;
  char multiselect;
  std::string display;
  std::string details;
};

// filtertab sends these as labels and oucDictionary sends them back as categories, so a tab's
// index must mean the same entry in both. Index 1, Loops, is the tab that can have subcategories.
const char *const kTabs[] = {"All", "Loops", "Hits", "Pads"};

t_symbol *sym(const std::string &s) { return gensym(s.c_str()); }
void note(const std::string &line) { g_owner.log.push_back(line); }

// Each pair found ends with a space, so tab 1 with its second subcategory gives "category=Loops
// subcategory=Bass " and the tests compare with that trailing space. A null dictionary gives an
// empty string.
std::string extraText(t_dictionary *d) {
  std::string out;
  for (const char *k : {"category", "subcategory"}) {
    t_symbol *s = nullptr;
    if (d && dictionary_getsym(d, gensym(k), &s) == KERR_NONE && s) out += std::string(k) + "=" + s->s_name + " ";
  }
  return out;
}

// Runs no search: out becomes null, and the rows come from results and nthresult whatever the text
// is. The extra options go to lastExtra and the log line holds the text alone, as in "query kick".
void query(TestOwner *, t_symbol *text, t_dictionary *extra, void **out) {
  *out = nullptr;
  g_owner.lastExtra = extraText(extra);
  note(std::string("query ") + text->s_name);
}
void results(TestOwner *, long *rows, long *fields) {
  *rows = (long)g_owner.rows.size();
  *fields = 1;
}
// Lends a pointer into g_owner.rows, which holds until a test replaces the rows. The index is not
// checked, so it must be below the count that results reported.
void nthresult(TestOwner *, long i, char **row) { row[0] = const_cast<char *>(g_owner.rows[i].c_str()); }
// Turns the name in row[0] into what the panel shows: "alpha.wav" becomes "Row alpha.wav". The
// display text lives in the owner and is overwritten by the next call, while the metadata is a new
// dictionary for the caller.
void filter(TestOwner *x, long, long, char **row, t_dictionary *, char **display, char *, t_dictionary **meta,
            t_symbol **kind) {
  const std::string name = row[0] ? row[0] : "";
  x->display = "Row " + name;
  *display = const_cast<char *>(x->display.c_str());
  // A name that starts with "nokind" leaves kind as the caller set it, which is how the drag test
  // gets a row that can't be dragged or inserted.
  if (name.rfind("nokind", 0) != 0) *kind = gensym("file");
  *meta = dictionary_new();
  dictionary_appendsym(*meta, gensym("origin"), gensym("fixture"));
  if (!g_owner.folder.empty()) dictionary_appendsym(*meta, gensym("path"), gensym(g_owner.folder.c_str()));
}
// Builds the details from the row's "filename" entry and logs the same name, so a test can tell
// which row was asked for. Without a dictionary or that entry, both say "none".
void makedetails(TestOwner *x, t_dictionary *result, char **text, char *mustfree) {
  t_symbol *f = nullptr;
  if (result) dictionary_getsym(result, gensym("filename"), &f);
  x->details = std::string("Name: <b>") + (f ? f->s_name : "none") + "</b>";
  note("makedetails " + std::string(f ? f->s_name : "none"));
  // Handed over: the panel frees it.
  *text = static_cast<char *>(sysmem_newptr((t_ptr_size)x->details.size() + 1));
  // The extra byte copies the terminating zero along with the text.
  std::memcpy(*text, x->details.c_str(), x->details.size() + 1);
  *mustfree = 1;
}
void filtertab(TestOwner *, t_dictionary **out) {
  t_atomarray *tabs = atomarray_new(0, nullptr);
  // With this flag the array owns the tab dictionaries appended below, so they are freed along
  // with it.
  atomarray_flags(tabs, ATOMARRAY_FLAG_FREECHILDREN);
  // The second bound keeps the index inside the four labels of kTabs, however many tabs the plan
  // asks for.
  for (long i = 0; i < g_owner.tabs && i < 4; ++i) {
    t_dictionary *tab = dictionary_new();
    dictionary_appendsym(tab, gensym("label"), gensym(kTabs[i]));
    if (i == 1 && g_owner.tabsHaveSubs) {
      t_atom subs[2];
      atom_setsym(subs, gensym("Drums"));
      atom_setsym(subs + 1, gensym("Bass"));
      dictionary_appendatoms(tab, gensym("subcategories"), 2, subs);
    }
    t_atom a;
    atom_setobj(&a, tab);
    atomarray_appendatom(tabs, &a);
  }
  *out = dictionary_new();
  dictionary_appendatomarray(*out, gensym("tabs"), reinterpret_cast<t_object *>(tabs));
}
// Translates a tab and subcategory choice into query options. Tab 1 with sub 0 gives Loops and
// Drums; with tabsHaveSubs off it gives Loops alone, and a tab outside 0 to 3 gives an empty
// dictionary.
void oucDictionary(TestOwner *, long tab, long sub, t_dictionary **out) {
  note("ouc_dictionary " + std::to_string(tab) + " " + std::to_string(sub));
  *out = dictionary_new();
  if (tab >= 0 && tab < 4) dictionary_appendsym(*out, gensym("category"), gensym(kTabs[tab]));
  if (tab == 1 && g_owner.tabsHaveSubs && sub >= 0 && sub < 2)
    dictionary_appendsym(*out, gensym("subcategory"), gensym(sub == 0 ? "Drums" : "Bass"));
}
void submenucount(TestOwner *, long row, long *n) { *n = row == 1 && g_owner.tabsHaveSubs ? 2 : 0; }
void getname(TestOwner *, t_object *, long, t_symbol *filename, t_symbol **out) {
  *out = sym(std::string("drag:") + filename->s_name);
}
void viewcontrol(TestOwner *, t_symbol **grid, t_symbol **list) {
  *grid = gensym("View by Preview");
  *list = gensym("View by Name");
}
// Logs the top of the offered rectangle as a whole number and leaves the rectangle as it is. The
// layout test reads that number back to check where the option area starts.
void optionLayout(TestOwner *, t_object *, t_object *, t_object *, t_rect *r) {
  note("option_layout " + std::to_string((int)r->y));
}
void closeOwner(TestOwner *) { note("close"); }
void customize(TestOwner *, t_object *box) { note(std::string("results_customize ") + object_classname(box)->s_name); }

// Builds one owner class. The two flags decide whether it answers option_layout and viewcontrol,
// so the panel can be tested with and without an option area and a view switch.
t_class *ownerClass(const char *name, bool option, bool both) {
  t_class *c = class_new(name, nullptr, nullptr, sizeof(TestOwner), nullptr, 0);
  auto cant = [c](method m, const char *n) { class_addmethod(c, m, n, atomtype_cant, 0); };
  cant(zel::asMethod(query), "query");
  cant(zel::asMethod(results), "results");
  cant(zel::asMethod(nthresult), "nthresult");
  cant(zel::asMethod(filter), "filter");
  cant(zel::asMethod(makedetails), "makedetails");
  cant(zel::asMethod(filtertab), "filtertab");
  cant(zel::asMethod(oucDictionary), "ouc_dictionary");
  cant(zel::asMethod(submenucount), "submenucount");
  cant(zel::asMethod(getname), "getname");
  cant(zel::asMethod(closeOwner), "close");
  cant(zel::asMethod(customize), "results_customize");
  // This one takes a typed argument list, since it is reached through the panel's detailsaction.
  // It logs the name, the argument count and a leading symbol: "help 1 zel.metro".
  class_addmethod(c, zel::asMethod(+[](TestOwner *, t_symbol *s, long argc, t_atom *argv) {
                    note(std::string(s->s_name) + " " + std::to_string(argc) +
                         (argc > 0 && atom_gettype(argv) == atomtype_sym ? std::string(" ") + atom_getsym(argv)->s_name : ""));
                  }),
                  "help", atomtype_gimme, 0);
  if (option) cant(zel::asMethod(optionLayout), "option_layout");
  if (both) cant(zel::asMethod(viewcontrol), "viewcontrol");
  // The attributes read and write the struct by offset with no getter or setter, so each declared
  // type must match its field: "long" for t_atom_long, "char" for char.
  auto attr = [c](const char *n, t_symbol *type, size_t offset) {
    class_addattr(c, attr_offset_new(n, type, 0, nullptr, nullptr, (long)offset));
  };
  attr("label", gensym("symbol"), offsetof(TestOwner, label));
  attr("results_classname", gensym("symbol"), offsetof(TestOwner, results_classname));
  attr("kind", gensym("symbol"), offsetof(TestOwner, kind));
  attr("omnistring", gensym("symbol"), offsetof(TestOwner, omnistring));
  attr("detailsheight", gensym("long"), offsetof(TestOwner, detailsheight));
  attr("rowheight", gensym("long"), offsetof(TestOwner, rowheight));
  attr("multiselect", gensym("char"), offsetof(TestOwner, multiselect));
  class_register(gensym("nobox"), c);
  return c;
}

template <bool Option, bool Both>
t_object *makeOwner(t_symbol *, t_symbol *) {
  // The static is separate for each pair of template flags, so a class is built and registered on
  // the first use of its pair, although SetUp registers the makers again for each test.
  static t_class *c = ownerClass(Option ? (Both ? "paneltest_owner_ob" : "paneltest_owner_o")
                                        : (Both ? "paneltest_owner_b" : "paneltest_owner"),
                                 Option, Both);
  auto *x = static_cast<TestOwner *>(object_alloc(c));
  // The strings are constructed in place because object_alloc provides storage for a C object and
  // runs no C++ constructors. This must come before a method assigns to them.
  new (&x->display) std::string();
  new (&x->details) std::string();
  x->label = gensym("Tests");
  x->results_classname = gensym("results");
  x->kind = gensym("testfile");
  x->omnistring = gensym("kind:test");
  x->detailsheight = g_owner.detailsheight;
  x->rowheight = 22;
  x->multiselect = 1;
  return &x->ob;
}

}  // namespace

// Resets the plan first, so rows and log lines don't carry over between tests. The row order
// matters: tests address rows by index, with beta.wav as 1 and nokind.wav as 2.
void PanelTest::SetUp() {
  ViewsTest::SetUp();
  g_owner = OwnerPlan{};
  g_owner.rows = {"alpha.wav", "beta.wav", "nokind.wav", "delta.wav"};
  folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
               .getNonexistentChildFile("zel_panel_test", "", false);
  folder.createDirectory();
  for (const std::string &r : g_owner.rows) folder.getChildFile(r).replaceWithText("not a sound");
  g_owner.folder = folder.getFullPathName().toStdString();
  outside_leastforms_initclass();
  markup_initclass();
  browsermodel_initclass();
  patcherbrowser_initclass();
  browsercategories_initclass();
  using zel::categories::categoryowner_register;
  // The maker's flags are option area, then view switch. browser_images also gets a fixture owner
  // with the switch, which the tests of the menu command rely on.
  categoryowner_register(gensym("browser_test"), makeOwner<false, false>);
  categoryowner_register(gensym("browser_test_switch"), makeOwner<false, true>);
  categoryowner_register(gensym("browser_test_option"), makeOwner<true, false>);
  categoryowner_register(gensym("browser_test_both"), makeOwner<true, true>);
  categoryowner_register(gensym("browser_images"), makeOwner<false, true>);
}

// Frees panels a test left open, finding them through the views it showed, then lets deferred work
// run before the base class tears down. The folder goes last, after the panels whose rows point to
// it.
void PanelTest::TearDown() {
  while (zel::views::patcherbrowser_count() > 0) {
    t_patcherbrowser *p = nullptr;
    for (t_object *pv : shown)
      if ((p = zel::views::patcherbrowser_forview(pv))) break;
    // A panel that belongs to none of the shown views can't be found here, so the loop ends
    // instead of running forever.
    if (!p) break;
    freeobject(&p->ob);
  }
  drain();
  ViewsTest::TearDown();
  folder.deleteRecursively();
}

t_object *PanelTest::hostWindow() {
  object_attr_setvalueof(patcher, gensym("rect"), 0, nullptr);
  t_atom r[4];
  atom_setfloat(r, 60);
  atom_setfloat(r + 1, 60);
  atom_setfloat(r + 2, 600);
  atom_setfloat(r + 3, 400);
  object_attr_setvalueof(patcher, gensym("rect"), 4, r);
  host = show(true);
  return host;
}

// A query passes through a timed wait, the scheduler's queue and the message loop, so a round
// serves them in that order. Three rounds give work queued by one round a chance to run in the
// next.
void PanelTest::letResultsArrive() {
  for (int i = 0; i < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    double now = 0;
    clock_getftime(&now);
    sched_takepoll(1, now + 100);
    sched_dequeue();
    settle();
  }
}

// Makes the host window on first use and keeps it for later calls, so a test can close a panel and
// reopen it on the same view. The result can be null, and tests check it.
t_patcherbrowser *PanelTest::open(const char *category) {
  if (!host) hostWindow();
  t_patcherbrowser *p = zel::views::patcherbrowser_open(host, gensym(category));
  settle();
  letResultsArrive();
  return p;
}

// Matches the start of a line, so "query" counts the queries for whatever text, while "makedetails
// beta.wav" counts those for one row.
long PanelTest::ownerLogged(const std::string &prefix) const {
  return (long)std::count_if(g_owner.log.begin(), g_owner.log.end(),
                             [&](const std::string &l) { return l.rfind(prefix, 0) == 0; });
}

t_rect PanelTest::rectOf(t_object *box) const {
  t_rect r{0, 0, 0, 0};
  if (box) jbox_get_patching_rect(box, &r);
  return r;
}

// The same resultsbox holds either the list or the grid, so use this in list view and grid() after
// a switch to the grid. Ask again after switching, since the component belongs to the box shown at
// the time.
ResultsComponent *PanelTest::resultsList(t_patcherbrowser *p) {
  return p && p->resultsbox ? find<ResultsComponent>(boxView(p->view, p->resultsbox)) : nullptr;
}
ResultsComponent *PanelTest::filterList(t_patcherbrowser *p) {
  return p && p->filterlist ? find<ResultsComponent>(boxView(p->view, p->filterlist)) : nullptr;
}
PhotoGrid2Component *PanelTest::grid(t_patcherbrowser *p) {
  return p && p->resultsbox ? find<PhotoGrid2Component>(boxView(p->view, p->resultsbox)) : nullptr;
}

void PanelTest::snapshot(t_object *hostview, const char *name) {
  t_patcherview *v = zel::patcherview::asView(hostview);
  if (v && v->frame) ui::saveSnapshotIfAsked(*v->frame->getTopLevelComponent(), name);
}

}  // namespace zel::test::views
