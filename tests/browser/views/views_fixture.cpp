// See views_fixture.h.
#include "tests/browser/views/views_fixture.h"

#include <algorithm>
#include <cstring>

#include "browser/views/views_neighbours_internal.h"
#include "browser/views/viewhooks_testing.h"
#include "zel/host/method.h"
#include "zel/sysmem.h"
#include "zel/zel.h"

namespace zel::test::views {
namespace {

// The position in this array is the template argument P of the functions below, so the order must
// match the numbers given to addVerbs.
const char *const kPrefixes[] = {"results", "filtertab"};

template <typename F>
method fn(F f) {
  return zel::asMethod(f);
}

// Writes lines such as "results_getitem 0". Tests compare whole lines, so changing the format
// breaks their counts.
void note(Controller *x, int p, const char *verb, long row) {
  x->state->log.push_back(std::string(kPrefixes[p]) + "_" + verb + " " + std::to_string(row));
}

template <int P>
void count(Controller *x, long *n) {
  // This question has no row, so -1 stands in its place.
  note(x, P, "count", -1);
  *n = (long)x->state->rows.size();
}
template <int P>
void getitem(Controller *x, long row, long, char **text, void *, char **second, char *mustFree) {
  // Logged before the range check, so a question for a row that doesn't exist is seen too; it then
  // leaves `text` as it was.
  note(x, P, "getitem", row);
  if (second && !x->state->dbl.empty()) *second = const_cast<char *>(x->state->dbl.c_str());
  if (row < 0 || row >= (long)x->state->rows.size()) return;
  if (x->state->handOver) {
    const std::string &s = x->state->rows[row];
    *text = static_cast<char *>(sysmem_newptr((t_ptr_size)s.size() + 1));
    // The copied length includes the closing zero, which the block has one extra byte for.
    std::memcpy(*text, s.c_str(), s.size() + 1);
    *mustFree = 1;
  } else {
    // The pointer handed out stays good only until the next such question, which overwrites this
    // string.
    x->state->kept = x->state->rows[row];
    *text = const_cast<char *>(x->state->kept.c_str());
    *mustFree = 0;
  }
}
template <int P>
void itemcolors(Controller *x, long row, long selected, t_jrgba *bg, t_jrgba *sel, t_jrgba *text) {
  note(x, P, "itemcolors", row);
  *bg = x->state->bg;
  *sel = selected ? x->state->selection : t_jrgba{0, 0, 0, 0};
  *text = x->state->text;
}
template <int P>
void submenucount(Controller *x, long row, long *n) {
  // Leaves no line in the log; a row without an entry has no sub-menu.
  auto it = x->state->submenus.find((int)row);
  *n = it == x->state->submenus.end() ? 0 : it->second;
}
template <int P>
void submenupopup(Controller *x, long row, double *rect) {
  // Logs the width and height of the rectangle but not its position.
  x->state->log.push_back(std::string(kPrefixes[P]) + "_itemsubmenupopup " + std::to_string(row) + " " +
                          std::to_string((int)rect[2]) + "x" + std::to_string((int)rect[3]));
}
template <int P>
void previewcomponent(Controller *x, long row, juce::Component **out) {
  note(x, P, "previewcomponent", row);
  *out = x->state->preview;
  // Whoever asked now has the component. Clearing the pointer keeps a second row from getting it
  // and TearDown from deleting it.
  x->state->preview = nullptr;
}
template <int P>
void itemselected(Controller *x, long row) {
  note(x, P, "itemselected", row);
}
template <int P>
void itemdblclick(Controller *x, long row) {
  note(x, P, "itemdblclick", row);
}
template <int P>
void displayinfo(Controller *x, long row) {
  note(x, P, "displayinfo", row);
}
template <int P>
void getdrag(Controller *x, long row, t_object **out) {
  note(x, P, "getdrag", row);
  auto it = x->state->drags.find((int)row);
  *out = it == x->state->drags.end() ? nullptr : it->second;
}
template <int P>
void getcontextmenu(Controller *x, long row, long *n, t_symbol ***entries) {
  // The entries point into the state's own vector, so they hold only while the menu isn't changed.
  note(x, P, "getcontextmenu", row);
  *n = (long)x->state->menu.size();
  *entries = x->state->menu.data();
}
template <int P>
void contextmenu(Controller *x, long row, long id) {
  x->state->log.push_back(std::string(kPrefixes[P]) + "_contextmenu " + std::to_string(row) + " " + std::to_string(id));
}
void *nthresult(Controller *x, long i) {
  x->state->log.push_back("getnthresult " + std::to_string(i));
  return i >= 0 && i < (long)x->state->results.size() ? x->state->results[i] : nullptr;
}
void enableclickscreen(Controller *x, long on) {
  x->state->log.push_back("enableclickscreen " + std::to_string(on));
}
// A method isn't told which selector called it, so each prefix gets its own copy of every
// function, with P saying what to log.
template <int P>
void addVerbs(t_class *c) {
  const std::string p = kPrefixes[P];
  auto add = [&](method m, const char *verb) { class_addmethod(c, m, (p + "_" + verb).c_str(), atomtype_cant, 0); };
  add(fn(count<P>), "count");
  add(fn(getitem<P>), "getitem");
  add(fn(itemcolors<P>), "itemcolors");
  add(fn(submenucount<P>), "itemsubmenucount");
  add(fn(submenupopup<P>), "itemsubmenupopup");
  add(fn(previewcomponent<P>), "previewcomponent");
  add(fn(itemselected<P>), "itemselected");
  add(fn(itemdblclick<P>), "itemdblclick");
  add(fn(displayinfo<P>), "displayinfo");
  add(fn(getdrag<P>), "getdrag");
  add(fn(getcontextmenu<P>), "getcontextmenu");
  add(fn(contextmenu<P>), "contextmenu");
}

t_class *controllerClass() {
  // The class is made on first use and shared by all controllers after that.
  static t_class *c = [] {
    t_class *k = class_new("viewstestcontroller", nullptr, nullptr, sizeof(Controller), nullptr, 0);
    addVerbs<0>(k);
    addVerbs<1>(k);
    class_addmethod(k, fn(nthresult), "getnthresult", atomtype_cant, 0);
    class_addmethod(k, fn(enableclickscreen), "enableclickscreen", atomtype_cant, 0);
    return k;
  }();
  return c;
}

}  // namespace

void ViewsTest::SetUp() {
  UiBoxesTest::SetUp();
  results_initclass();
  svgcolor_initclass();
  photogrid2_initclass();
}

void ViewsTest::TearDown() {
  // The hooks go first, as they may refer to variables of a test that has ended.
  zel::views::setDragSourceHook(nullptr);
  zel::views::setMenuHook(nullptr);
  UiBoxesTest::TearDown();
  Photo2ComponentCache::shutdown();
  for (t_object *c : controllers) {
    // Unbinds a name only if it still leads to this controller. A name used in a test but absent
    // from this list would stay bound to a freed object.
    for (const char *name : {"rc", "rc2", "gc"})
      if (gensym(name)->s_thing == c) gensym(name)->s_thing = nullptr;
    freeobject(c);
  }
  controllers.clear();
  for (t_dictionary *d : state.results) freeobject(reinterpret_cast<t_object *>(d));
  state.results.clear();
  // Null if a row took the preview, and deleting null does nothing.
  delete state.preview;
}

t_object *ViewsTest::controller(const char *name) {
  auto *c = static_cast<Controller *>(object_alloc(controllerClass()));
  c->state = &state;
  // Boxes find the controller through the symbol they are given as "controllername", so it should
  // be bound before they are made.
  gensym(name)->s_thing = &c->ob;
  controllers.push_back(&c->ob);
  return &c->ob;
}

long ViewsTest::logged(const std::string &line) const { return (long)std::count(state.log.begin(), state.log.end(), line); }

long ViewsTest::loggedPrefix(const std::string &prefix) const {
  // Searching backwards from position 0 can match only at the start, which makes this a "starts
  // with" test.
  return (long)std::count_if(state.log.begin(), state.log.end(),
                             [&](const std::string &l) { return l.rfind(prefix, 0) == 0; });
}

}  // namespace zel::test::views
