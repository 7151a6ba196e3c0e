// The console's search rows in real console windows on X (run under Xvfb):
// the boxes a row makes and shows, the two menus (answered through the
// console's chooser hook), the clicks that reach the rows through their
// click areas, and the lines the list shows once the rows are combined.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/zelapp_interfaces.h"
#include "browser/views/svgcolor.h"
#include "kernel/files/files_testing.h"
#include "kernel/files/path_internal.h"
#include "kernel/files/platform_internal.h"
#include "kernel/sys/sched_internal.h"
#include "objects/message/internals.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_console.h"
#include "tests/support/ui_support.h"
#include "tools/console/clickscreen.h"
#include "tools/console/console_links_internal.h"
#include "tools/console/consoleview.h"
#include "tools/console/searchrow.h"
#include "tools/console/zelviewerbox.h"
#include "tools/console/zelwindow.h"
#include "tools/console/zelwindowcontroller.h"
#include "tools/inspector/outside.h"
#include "uikit/jwind_internal.h"
#include "zel/jpatcher_script.h"
#include "zel/loadbang.h"
#include "zel/path.h"
#include "zel/zel.h"

namespace zelapp {
extern zelapp_zelcore_interface zelcore;
}

namespace {

using namespace zel::console;
namespace ui = zel::test::ui;

t_symbol *sym(const char *s) { return gensym(s); }

// Ends the labels that open a menu, the criterion and the value; the "is" label between them goes
// without it.
const std::string kArrow = "  \xE2\x96\xBE";

// ---- posting objects of two classes, held by a patcher through "#P" ----
struct Poster {
  t_object ob;
  // May be an empty symbol, in which case menus show the class without a name.
  t_symbol *postname;
};

// Each N gets its own static class, so filters have two classes to tell apart. Only 0 and 1 are of
// use, since every N but 0 asks for the same class name.
template <int N>
t_class *posterClass() {
  static t_class *c = [] {
    t_class *k = class_new(N == 0 ? "testsearchposter" : "testsearchother", nullptr, nullptr, sizeof(Poster), nullptr, 0);
    // The console calls "postname" as a function of a t_object *.
    class_addmethod(k, zel::asMethod(+[](t_object *x) { return reinterpret_cast<Poster *>(x)->postname; }),
                    "postname", atomtype_cant, 0);
    class_register(sym("nobox"), k);
    return k;
  }();
  return c;
}

// ---- a window's root view whose current tab shows a patcher ----
struct TabView {
  t_object ob;
  // Used when the object plays the root view: the tab now in front. The tabs themselves fill in
  // patcher instead.
  t_object *current;
  t_object *patcher;
};

t_class *tabViewClass() {
  static t_class *c = [] {
    t_class *k = class_new("testsearchtabview", nullptr, nullptr, sizeof(TabView), nullptr, 0);
    // Answers through the out pointer and not by a return value, so the caller's variable is set
    // even when there is no current tab.
    class_addmethod(k, zel::asMethod(+[](TabView *x, t_object **out) { *out = x->current; }), "currenttabpatcherview",
                    atomtype_cant, 0);
    class_addattr(k, attr_offset_new("patcher", sym("object"), 0, nullptr, nullptr, offsetof(TabView, patcher)));
    class_register(sym("nobox"), k);
    return k;
  }();
  return c;
}

class SearchEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The home and data folders are redirected before the kernel starts, so that nothing is read
    // from or written to the user's own.
    setenv("HOME", home_.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home_.path() + "/data").c_str(), 1);
    std::filesystem::create_directories(home_.path() + "/app");
    // An empty file is enough: only its path is used, to make the temporary folder look like the
    // program's.
    std::ofstream(home_.path() + "/app/Zel") << "";
    zel::files::platform::setExecutablePathForTest(home_.path() + "/app/Zel");
    zel_core_init(ZEL_TARGET_EDITOR | 0x20);
    zelcore_set_interface(&zelapp::zelcore);
    // The path calls follow the change of executable path, since the program's folder is worked
    // out from it; the reset drops anything found earlier.
    zel::files::path_reset_for_tests();
    path_initappname();
    path_getappfileref();
    path_init();
    jpatcher_initclass();
    parameter_init();
    m_obj_init();
    jwind_initclass();
    zel::patcherview::patcherview_initclass();
    ui::startGui();
    zel::test::loadProgramColours();
    zel_internals_init();
    loadbang_initclass();
    outside_initclass();
    svgcolor_initclass();
    zelwindow_initclass();
    // The rows' icons are found in the program's interface folder.
    char name[MAX_FILENAME_CHARS] = "";
    short folder = 0;
    // Relative to the working directory. If the folder is not there, the default path stays as it
    // was and the set-up still goes on.
    const std::string icons = std::filesystem::absolute("../resources/interfaces").string();
    if (path_frompathname(icons.c_str(), &folder, name) == 0) path_setdefault(folder, 0);
  }

 private:
  // Held by the environment, so the folder lasts until the test framework has finished with the
  // environment at the end of the run.
  zel::test::TempFolder home_;
};

[[maybe_unused]] auto *const g_environment = ::testing::AddGlobalTestEnvironment(new SearchEnvironment);

void drainMain() {
  // Runs the handlers until a pass asks for nothing more, at most 1000 times, and then lets the
  // window system catch up.
  for (int i = 0; i < 1000 && zel::sched::runMainHandlers(0); ++i) {
  }
  ui::pump(20);
}

// The controller's "searchchanged" counted, then run as the class has it.
int g_searches = 0;
// The method the class had, saved before countedSearch takes its place on one controller, so that
// the real search still runs.
method g_searchchanged = nullptr;
void countedSearch(t_object *x) {
  ++g_searches;
  if (g_searchchanged) zel::invoke(g_searchchanged, x);
}

class SearchRows : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drain first, clear second: lines still queued would otherwise turn up as rows in the middle
    // of the next test.
    drainMain();
    zelwindow_clear(reinterpret_cast<t_zelwindow *>(zelwindow_global()));
    links::popupchooser = nullptr;
  }
  void TearDown() override {
    // The chooser may hold references to this fixture or to a test's locals, so it goes before
    // anything else is taken down.
    links::popupchooser = nullptr;
    for (t_object *v : sidebars_) freeSidebar(v);
    sidebars_.clear();
    // The standalone console goes away some time after its window is closed, hence the wait below
    // before any objects are freed.
    if (t_zelwindowcontroller *x = zelwindowcontroller_standalone())
      if (t_object *w = view::window(x->patcherview)) jwind_close(w);
    drainMain();
    ui::pumpUntil([] { return zelwindowcontroller_standalone() == nullptr; });
    // Newest first, so that posters go before the patchers they were given, provided the test made
    // the patchers first.
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) freeobject(*it);
    owned_.clear();
    drainMain();
    zelwindow_clear(reinterpret_cast<t_zelwindow *>(zelwindow_global()));
  }

  // ---- consoles ----
  t_zelwindowcontroller *standalone() {
    zelwindowcontroller_showstandalone();
    drainMain();
    t_zelwindowcontroller *x = zelwindowcontroller_standalone();
    // Clicks travel through the window, so the list has to be on screen before a test may send
    // them.
    if (x && x->viewer && x->viewer->list) ui::pumpUntil([&] { return x->viewer->list->isShowing(); });
    return x;
  }
  // A console view without a window. Nothing sizes it, so its width and height are set by hand and
  // the layout is run explicitly.
  t_zelwindowcontroller *sidebar(int width = 400, int height = 300) {
    t_object *v = zelwindowcontroller_drawer();
    if (!v) return nullptr;
    // Listed at once, so TearDown frees the view even if the test stops early.
    sidebars_.push_back(v);
    auto *x = reinterpret_cast<t_zelwindowcontroller *>(view::owner(v));
    if (juce::Component *c = view::component(v)) c->setSize(width, height);
    zelwindowcontroller_layout(x);
    return x;
  }
  void freeSidebar(t_object *v) {
    auto *x = reinterpret_cast<t_zelwindowcontroller *>(view::owner(v));
    // Read before the view is freed, because the controller is not touched after that.
    t_object *patcher = x ? x->patcher : nullptr;
    freeobject(v);
    if (patcher) freeobject(patcher);
    drainMain();
  }
  static t_searchrow *row(t_zelwindowcontroller *x, long i) {
    return static_cast<t_searchrow *>(linklist_getindex(x->searchrows, i));
  }
  static long rows(t_zelwindowcontroller *x) { return (long)linklist_getsize(x->searchrows); }
  static void addRow(t_zelwindowcontroller *x) {
    t_atom rv;
    // Sent as a typed message with no arguments, the way a script would ask for a row.
    object_method_typed(&x->ob, sym("addsearchrow"), 0, nullptr, &rv);
  }
  static std::string text(t_object *label) {
    t_symbol *t = label ? object_attr_getsym(label, sym("text")) : nullptr;
    return t ? t->s_name : "";
  }
  static std::vector<double> rect(t_object *box) {
    // Left, top, width and height; all stay zero if the box does not answer.
    double r[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(box, sym("patching_rect"), 4, r);
    return {r[0], r[1], r[2], r[3]};
  }
  static long boxCount(t_object *patcher) {
    long n = 0;
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) ++n;
    return n;
  }
  // The texts of the rows the list shows after filtering, in order. It reads the viewer's own
  // model and not the global one, which keeps every row.
  static std::vector<std::string> shown(t_zelwindowcontroller *x) {
    std::vector<std::string> out;
    for (Postrow *r : x->viewer->model->rows) out.push_back(r->text);
    return out;
  }

  // ---- clicks ----
  // Through the window's peer, so that the canvas dispatches them.
  static void clickThroughWindow(t_zelwindowcontroller *x, t_object *box) {
    // A failed ASSERT in a helper leaves the helper only; the calling test goes on and then fails
    // at its own checks.
    auto *canvas = dynamic_cast<PatcherComponent *>(view::canvas(x->patcherview));
    ASSERT_NE(canvas, nullptr);
    BoxComponent *b = canvas->boxComponentFromBox(box);
    ASSERT_NE(b, nullptr);
    ui::click(*b, b->getLocalBounds().getCentre());
  }
  // The area's own handlers, as the canvas calls them.
  static void press(t_object *area, t_object *view, const char *which = "mousedown") {
    // The area's methods declare their own type: called through invoke.
    method f = zgetfn(area, sym(which));
    // The menus open on "mousedown" while plus and minus act on "mouseup", so a caller names the
    // event that its area handles.
    ASSERT_NE(f, nullptr);
    zel::invoke<t_atom_long>(f, area, view, 0L, 3.0, 3.0);
  }
  // The menu answers the item whose text is given ("" dismisses it).
  std::vector<std::string> menuTexts;
  void answer(const std::string &choice) {
    links::popupchooser = [this, choice](const std::vector<links::MenuItem> &items) {
      menuTexts.clear();
      // Stays 0, which means dismissed, when no item matches. A misspelt choice therefore changes
      // nothing and shows up only in the checks that follow.
      int id = 0;
      for (const auto &item : items) {
        menuTexts.push_back(item.text.toStdString());  // UTF-8
        if (item.text.toStdString() == choice) id = item.id;
      }
      return id;
    };
  }
  // Sets the answer, presses the area directly and drains, because the list is brought up to date
  // after the handler returns. No window is needed, so it works on sidebars.
  void choose(t_zelwindowcontroller *x, t_object *area, const std::string &choice) {
    answer(choice);
    press(area, x->patcherview);
    drainMain();
  }

  // ---- posters ----
  template <int N>
  Poster *poster(const char *name, t_object *patcher) {
    auto *p = static_cast<Poster *>(object_alloc(posterClass<N>()));
    p->postname = sym(name);
    // Rows and menus find the poster's patcher through this entry.
    if (patcher) object_obex_store(p, sym("#P"), patcher);
    owned_.push_back(&p->ob);
    return p;
  }
  // Make patchers before the posters that name them, since the fixture frees in reverse order.
  t_object *namedPatcher(const char *name) {
    auto *p = static_cast<t_object *>(object_new_typed(sym("nobox"), sym("jpatcher"), 0, nullptr));
    object_attr_setsym(p, sym("name"), sym(name));
    owned_.push_back(p);
    return p;
  }
  static void postLine(t_object *from, const char *line) {
    // Passed through "%s", so that a percent sign in the line is not taken as a format.
    object_post(from, "%s", line);
    drainMain();
  }
  void forget(t_object *o) {
    // Taken off the list before it is freed, or TearDown would free it a second time. The drain
    // then lets the console's rows and labels react.
    owned_.erase(std::remove(owned_.begin(), owned_.end(), o), owned_.end());
    freeobject(o);
    drainMain();
  }

  std::vector<t_object *> owned_;
  // The drawer views, not their controllers; freeSidebar gets from one to the other.
  std::vector<t_object *> sidebars_;
};

// ---- a new row ----

TEST_F(SearchRows, ANewRowReadsClassIsAnyAndFiltersNothing) {
  t_zelwindowcontroller *x = standalone();
  ASSERT_NE(x, nullptr);
  const long before = boxCount(x->patcher);
  addRow(x);
  ASSERT_EQ(rows(x), 1);
  t_searchrow *r = row(x, 0);
  EXPECT_EQ(text(r->criterionlabel), "Class" + kArrow);
  EXPECT_EQ(text(r->islabel), "is");
  EXPECT_EQ(text(r->valuelabel), "Any" + kArrow);
  // A row is made of 11 boxes. The deletion test counts on the same number to see that none is
  // left behind.
  EXPECT_EQ(boxCount(x->patcher), before + 11);
  auto &m = *x->viewer->model;
  // An empty list stands for Any and lets every line through, so a fresh row must not put anything
  // into the three lists.
  EXPECT_TRUE(m.classList.empty() && m.patcherList.empty() && m.objectList.empty());
  EXPECT_EQ(rect(&x->viewer->box.ob)[1], kSearchRowHeight) << "the list moves down one row";
  ui::saveSnapshotIfAsked(*view::windowcomponent(x->patcherview), "searchrow_new");
}

TEST_F(SearchRows, TheCriterionColumnIsOneHundredWideAndGrowsToOneHundredFifty) {
  // The measures below hold for the layout used when this is false.
  ASSERT_FALSE(zelwindow_hostversion11());
  const struct {
    int width;
    double least, most;
  } cases[] = {{200, 100, 100}, {400, 100, 150}, {1200, 100, 150}};
  // At 200 the column is pinned to its least width; the wider consoles may give it anything from
  // 100 to 150.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.width);
    t_zelwindowcontroller *x = sidebar(c.width);
    ASSERT_NE(x, nullptr);
    addRow(x);
    t_searchrow *r = row(x, 0);
    const auto criterion = rect(r->criterionlabel), is = rect(r->islabel), value = rect(r->valuelabel);
    EXPECT_EQ(criterion[0], 5);
    EXPECT_EQ(criterion[1], 4);
    EXPECT_EQ(criterion[3], 20);
    EXPECT_GE(criterion[2], c.least);
    EXPECT_LE(criterion[2], c.most);
    // The click area covers its label exactly, so the whole label opens the menu.
    EXPECT_EQ(rect(r->criterionarea), criterion);
    // Items stand 5 apart: with a criterion 100 wide, "is" starts at 110 and, being 12 wide, puts
    // the value at 127.
    EXPECT_EQ(is[0], 5 + criterion[2] + 5);
    EXPECT_EQ(value[0], is[0] + 12 + 5);
    EXPECT_EQ(rect(r->background), (std::vector<double>{0, 0, (double)c.width, 30}));
    // The separator is the last of the row's 30 pixel lines.
    EXPECT_EQ(rect(r->separator), (std::vector<double>{0, 29, (double)c.width, 1}));
    // The plus button ends 5 short of the right edge: at a width of 400 its left plus its 14 comes
    // to about 395.
    const auto plus = rect(r->plusarea);
    EXPECT_EQ(plus[2], 14);
    // Below the items' least sizes (212) the row runs past the view.
    if (c.width - 10 >= 212) EXPECT_NEAR(plus[0] + plus[2], c.width - 5, 0.5);
  }
}

TEST_F(SearchRows, TheCriterionMenuHasThreeItemsAndADismissedMenuChangesNothing) {
  t_zelwindowcontroller *x = sidebar();
  addRow(x);
  t_searchrow *r = row(x, 0);
  // The empty choice matches no item, so the chooser answers 0 and the row keeps its criterion.
  choose(x, r->criterionarea, "");
  EXPECT_EQ(menuTexts, (std::vector<std::string>{"Class", "Patcher", "Object"}));
  EXPECT_EQ(r->criterion, searchcriterion_class);
  EXPECT_EQ(text(r->criterionlabel), "Class" + kArrow);
  choose(x, r->criterionarea, "Object");
  EXPECT_EQ(r->criterion, searchcriterion_object);
  EXPECT_EQ(text(r->criterionlabel), "Object" + kArrow);
  // The old value belonged to another criterion, so a change of criterion starts again from Any.
  EXPECT_EQ(text(r->valuelabel), "Any" + kArrow);
  // Back at 0 after each menu; if it stayed raised, later clicks would open nothing.
  EXPECT_EQ(x->menuguard, 0);
}

// ---- combining rows ----

TEST_F(SearchRows, RowsOfOneCriterionAreAlternativesAndCriteriaAllHold) {
  t_zelwindowcontroller *x = sidebar();
  t_object *p = namedPatcher("synth");
  Poster *a1 = poster<0>("a1", p), *a2 = poster<0>("a2", p);
  Poster *b = poster<1>("b", p);
  // A real print object, whose lines come from its own bang and not from a test class.
  t_object *box = newobject_sprintf(p, "@zelclass newobj @text \"print hello\" @patching_rect 10 10 80 22");
  ASSERT_NE(box, nullptr);
  t_object *printer = jbox_get_object(box);
  postLine(&a1->ob, "from a1");
  postLine(&a2->ob, "from a2");
  postLine(&b->ob, "from b");
  object_method(printer, sym("bang"));
  drainMain();
  // Every line is visible while there are no search rows, which gives the base for the narrowing
  // below.
  ASSERT_EQ(shown(x).size(), 4u);
  addRow(x);
  choose(x, row(x, 0)->valuearea, "testsearchposter");
  EXPECT_EQ(text(row(x, 0)->valuelabel), "testsearchposter" + kArrow);
  EXPECT_EQ(shown(x), (std::vector<std::string>{"from a1", "from a2"}));
  // The plus button adds a row below, whose class joins the first.
  press(row(x, 0)->plusarea, x->patcherview, "mouseup");
  ASSERT_EQ(rows(x), 2);
  choose(x, row(x, 1)->valuearea, "print");
  // Two rows of the class criterion act as alternatives: either class passes, and only the line
  // from b stays hidden.
  EXPECT_EQ(shown(x), (std::vector<std::string>{"from a1", "from a2", "bang"}));
  // An Object row for one object then narrows to that object's lines.
  press(row(x, 1)->plusarea, x->patcherview, "mouseup");
  choose(x, row(x, 2)->criterionarea, "Object");
  // A menu entry gives class, name and patcher to tell objects apart; the label afterwards shows
  // the class alone.
  choose(x, row(x, 2)->valuearea, "testsearchposter a2 (in synth)");
  // Criteria have to hold together. a1 and the print object pass by class but fail by object, so
  // one line is left.
  EXPECT_EQ(shown(x), (std::vector<std::string>{"from a2"}));
  EXPECT_EQ(text(row(x, 2)->valuelabel), "testsearchposter" + kArrow);
  // Freed, the object leaves its row at Any; a1's lines pass again, and
  // the freed object's own lines are hidden while a list is not empty.
  forget(&a2->ob);
  EXPECT_EQ(text(row(x, 2)->valuelabel), "Any" + kArrow);
  // The freed object must leave the filter too and not just the label; otherwise the list would go
  // on matching an object that no longer exists.
  EXPECT_TRUE(x->viewer->model->objectList.empty());
  EXPECT_EQ(shown(x), (std::vector<std::string>{"from a1", "bang"}));
}

TEST_F(SearchRows, TheValueMenuListsLivingEntriesAndPrintObjectsByTheirNames) {
  t_zelwindowcontroller *x = sidebar();
  std::string longName;
  for (int i = 0; i < 200; ++i) longName += "\xC3\xA9";  // 400 bytes of two-byte characters
  t_object *p = namedPatcher("synth");
  t_object *q = namedPatcher(longName.c_str());
  // The poster far has an empty name, so its entry reads class and patcher only; it serves to test
  // the long patcher name.
  Poster *kept = poster<0>("kept", p), *gone = poster<1>("gone", q), *far = poster<0>("", q);
  t_object *box = newobject_sprintf(p, "@zelclass newobj @text \"print hello\" @patching_rect 10 10 80 22");
  ASSERT_NE(box, nullptr);
  postLine(&kept->ob, "k");
  postLine(&gone->ob, "g");
  postLine(&far->ob, "f");
  object_method(jbox_get_object(box), sym("bang"));
  drainMain();
  // Its line is still in the console, but an object that has been freed can no longer be chosen.
  forget(&gone->ob);
  addRow(x);
  choose(x, row(x, 0)->criterionarea, "Object");
  choose(x, row(x, 0)->valuearea, "");
  ASSERT_EQ(menuTexts.size(), 4u) << "Any and three living objects";
  EXPECT_EQ(menuTexts[0], "Any");
  auto has = [&](const std::string &t) { return std::find(menuTexts.begin(), menuTexts.end(), t) != menuTexts.end(); };
  EXPECT_TRUE(has("testsearchposter kept (in synth)"));
  // A print object goes by the name given as its argument, here hello.
  EXPECT_TRUE(has("print hello (in synth)"));
  // Set when an entry for the long name is under 256 bytes and still valid UTF-8. A cut at a fixed
  // byte could split one of the two-byte characters.
  bool cut = false;
  for (const auto &t : menuTexts)
    if (t.rfind("testsearchposter (in \xC3\xA9\xC3\xA9", 0) == 0)
      cut = t.size() < 256 && juce::CharPointer_UTF8::isValidString(t.data(), (int)t.size());
  EXPECT_TRUE(cut) << "a long patcher name is cut between whole characters";
  // The patcher menu skips a patcher that has gone.
  choose(x, row(x, 0)->criterionarea, "Patcher");
  forget(q);
  choose(x, row(x, 0)->valuearea, "");
  EXPECT_EQ(menuTexts, (std::vector<std::string>{"Any", "synth"}));
}

TEST_F(SearchRows, ThisPatcherFollowsTheSidebarsTab) {
  t_zelwindowcontroller *x = sidebar();
  t_object *p1 = namedPatcher("first"), *p2 = namedPatcher("second");
  auto *tab1 = static_cast<TabView *>(object_alloc(tabViewClass()));
  auto *tab2 = static_cast<TabView *>(object_alloc(tabViewClass()));
  auto *root = static_cast<TabView *>(object_alloc(tabViewClass()));
  for (TabView *t : {tab1, tab2, root}) owned_.push_back(&t->ob);
  tab1->patcher = p1;
  tab2->patcher = p2;
  // The root answers with its current tab and the tab gives its patcher; that chain decides what
  // "this patcher" means.
  root->current = &tab1->ob;
  // Set by hand in place of a real window's root view.
  x->rootpatcherview = &root->ob;
  Poster *in1 = poster<0>("one", p1), *in2 = poster<0>("two", p2);
  postLine(&in1->ob, "in first");
  postLine(&in2->ob, "in second");
  addRow(x);
  choose(x, row(x, 0)->criterionarea, "Patcher");
  choose(x, row(x, 0)->valuearea, "first (this patcher)");
  EXPECT_EQ(menuTexts[1], "first (this patcher)");
  EXPECT_EQ(std::count(menuTexts.begin(), menuTexts.end(), "first"), 0) << "the current patcher is listed once";
  // The row remembers that it was set to the current patcher and not to "first" as such, which is
  // why it changes with the tab below.
  EXPECT_EQ(row(x, 0)->followspatcher, 1);
  EXPECT_EQ(shown(x), (std::vector<std::string>{"in first"}));
  g_searches = 0;
  // Has to be fetched before the replacement is added, or countedSearch would find itself and call
  // itself without end.
  g_searchchanged = zgetfn(&x->ob, sym("searchchanged"));
  // Added to this one controller only, so other consoles keep the class's method.
  object_addmethod(&x->ob, zel::asMethod(countedSearch), "searchchanged", atomtype_cant, 0);
  root->current = &tab2->ob;
  // Sent by hand, as the root view would on a change of tab; root->current is updated first
  // because the controller may ask for it.
  object_method(&x->ob, sym("notify"), nullptr, sym("activetabviewchanged"), &root->ob, &tab2->ob);
  // One change of tab gives one search, so the list is not filtered twice.
  EXPECT_EQ(g_searches, 1);
  EXPECT_EQ(text(row(x, 0)->valuelabel), "second" + kArrow);
  EXPECT_EQ(shown(x), (std::vector<std::string>{"in second"}));
  x->rootpatcherview = nullptr;
}

// ---- deleting ----

TEST_F(SearchRows, TheMinusButtonDeletesItsRowAfterTheClick) {
  t_zelwindowcontroller *x = standalone();
  ASSERT_NE(x, nullptr);
  const long before = boxCount(x->patcher);
  addRow(x);
  t_atom rv;
  object_method_typed(&x->ob, sym("addsearchrow"), 0, nullptr, &rv);
  ASSERT_EQ(rows(x), 2);
  drainMain();
  EXPECT_EQ(rect(&x->viewer->box.ob)[1], 2 * kSearchRowHeight);
  ui::saveSnapshotIfAsked(*view::windowcomponent(x->patcherview), "searchrows_two");
  // Kept only to compare with later; after the drain the row it points to is gone.
  t_searchrow *top = row(x, 0);
  clickThroughWindow(x, top->minusarea);
  // The area being clicked is a box of the row, so deleting it now would pull it away from under
  // its own handler. The deletion waits for the queue.
  EXPECT_EQ(rows(x), 2) << "not inside the mouse handler";
  drainMain();
  ASSERT_EQ(rows(x), 1);
  EXPECT_NE(row(x, 0), top);
  EXPECT_EQ(boxCount(x->patcher), before + 11);
  EXPECT_EQ(rect(&x->viewer->box.ob)[1], kSearchRowHeight);
  EXPECT_EQ(rect(row(x, 0)->background)[1], 0) << "the remaining row moves up";
  clickThroughWindow(x, row(x, 0)->minusarea);
  drainMain();
  EXPECT_EQ(rows(x), 0);
  // Back at the count from before any row, so both rows took all their boxes with them.
  EXPECT_EQ(boxCount(x->patcher), before);
  EXPECT_EQ(rect(&x->viewer->box.ob)[1], 0);
  // A row that is no longer in the list is refused with -1 and nothing is deleted.
  EXPECT_EQ((t_ptr_int)object_method(&x->ob, sym("deletesearchrow"), top), -1) << "a row no longer listed";
}

TEST_F(SearchRows, AClickOnTheValueLabelOpensItsMenuThroughTheWindow) {
  t_zelwindowcontroller *x = standalone();
  ASSERT_NE(x, nullptr);
  addRow(x);
  drainMain();
  answer("");
  clickThroughWindow(x, row(x, 0)->valuearea);
  drainMain();
  // The console was cleared in SetUp and nothing has been posted, so there is no class to offer.
  EXPECT_EQ(menuTexts, (std::vector<std::string>{"Any"}));
  // Emptied so that the three items below can only come from the second menu.
  menuTexts.clear();
  clickThroughWindow(x, row(x, 0)->criterionarea);
  drainMain();
  EXPECT_EQ(menuTexts.size(), 3u);
}

TEST_F(SearchRows, ASecondClickWhileAMenuIsOpenDoesNothing) {
  t_zelwindowcontroller *x = sidebar();
  addRow(x);
  t_searchrow *r = row(x, 0);
  int opened = 0;
  // Presses both areas while the menu is still open. Without the guard each press would open
  // another menu from inside this one.
  links::popupchooser = [&](const std::vector<links::MenuItem> &) {
    ++opened;
    press(r->valuearea, x->patcherview);
    press(r->criterionarea, x->patcherview);
    return 0;
  };
  press(r->criterionarea, x->patcherview);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(x->menuguard, 0) << "the guard goes with the menu";
  press(r->valuearea, x->patcherview);
  // Shows that the guard is released and does not block the next click.
  EXPECT_EQ(opened, 2);
}

TEST_F(SearchRows, AMinusClickThenACloseInTheSamePassDeletesNothingLater) {
  t_zelwindowcontroller *x = sidebar();
  addRow(x);
  press(row(x, 0)->minusarea, x->patcherview, "mouseup");
  // The console goes before the queue runs the deletion.
  t_object *v = sidebars_.back();
  // Removed from the list first, since this test frees the sidebar itself and TearDown must not do
  // so again.
  sidebars_.pop_back();
  freeSidebar(v);
  drainMain();
  SUCCEED() << "the deferred deletion found no row";
}

// ---- click areas ----

struct Heard {
  t_object ob;
  // Borrowed from the test. It is touched only when a click arrives, not when the listener is
  // freed.
  std::vector<t_object *> *areas;
};

t_class *heardClass() {
  static t_class *c = [] {
    t_class *k = class_new("testclicklistener", nullptr, nullptr, sizeof(Heard), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Heard *x, t_object *area, t_object *, t_pt, long) { x->areas->push_back(area); }),
                    "clickscreen_mousedown", atomtype_cant, 0);
    // A click also sends a release, which this listener takes and ignores.
    class_addmethod(k, zel::asMethod(+[](Heard *, t_object *, t_object *, t_pt, long) {}), "clickscreen_mouseup",
                    atomtype_cant, 0);
    return k;
  }();
  return c;
}

TEST_F(SearchRows, ClickAreasReachTheirListenerWithTheBoxClicked) {
  t_zelwindowcontroller *x = standalone();
  ASSERT_NE(x, nullptr);
  std::vector<t_object *> areas;
  auto *l = static_cast<Heard *>(object_alloc(heardClass()));
  l->areas = &areas;
  owned_.push_back(&l->ob);
  // Two areas of 40 by 40 with 20 between them, so a click in the middle of one cannot hit the
  // other.
  t_object *a = newobject_sprintf(x->patcher, "@zelclass clickscreen @patching_rect 300 200 40 40");
  t_object *b = newobject_sprintf(x->patcher, "@zelclass clickscreen @patching_rect 360 200 40 40");
  ASSERT_TRUE(a && b);
  object_attr_setobj(a, sym("listener"), &l->ob);
  object_attr_setobj(b, sym("listener"), &l->ob);
  // The list steps aside for the areas.
  const double corner[4] = {0, 0, 100, 100};
  // In its usual place the list would lie over the areas and take their clicks. The attribute call
  // wants a plain pointer, hence the cast.
  object_attr_setdouble_array(&x->viewer->box.ob, sym("patching_rect"), 4, const_cast<double *>(corner));
  drainMain();
  clickThroughWindow(x, b);
  clickThroughWindow(x, a);
  drainMain();
  // The clicks went to b first, so the order shows that the listener is told which area was hit
  // and not merely that one was.
  EXPECT_EQ(areas, (std::vector<t_object *>{b, a}));
  object_attr_setobj(a, sym("listener"), nullptr);
  clickThroughWindow(x, a);
  drainMain();
  EXPECT_EQ(areas.size(), 2u) << "a null listener silences the area";
  // Without a patcher to live in, a click area cannot be made and the result is null.
  EXPECT_EQ(object_new_typed(sym("box"), sym("clickscreen"), 0, nullptr), nullptr);
}

// ---- the row menu's "Filter By This Object" ----

TEST_F(SearchRows, FilteringByAnObjectLeavesOneObjectRow) {
  t_zelwindowcontroller *x = sidebar();
  t_object *p = namedPatcher("synth");
  Poster *a = poster<0>("a", p), *b = poster<1>("b", p);
  postLine(&a->ob, "from a");
  postLine(&b->ob, "from b");
  // Two rows are set up beforehand to show that the filter replaces them and does not add a third.
  addRow(x);
  addRow(x);
  // The call behind the menu item: it drops the present rows and leaves a single Object row
  // already set to b.
  zelwindowcontroller_filter_helper(&x->ob, searchcriterion_object, &b->ob);
  ASSERT_EQ(rows(x), 1);
  EXPECT_EQ(row(x, 0)->criterion, searchcriterion_object);
  EXPECT_EQ(text(row(x, 0)->criterionlabel), "Object" + kArrow);
  EXPECT_EQ(text(row(x, 0)->valuelabel), "testsearchother" + kArrow);
  EXPECT_EQ(shown(x), (std::vector<std::string>{"from b"}));
  // The list moves up as well, to sit under one row and not two.
  EXPECT_EQ(rect(&x->viewer->box.ob)[1], kSearchRowHeight);
}

}  // namespace
