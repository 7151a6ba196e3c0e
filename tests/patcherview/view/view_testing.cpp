// See view_testing.h.
#include "tests/patcherview/view/view_testing.h"

#include <algorithm>
#include <cstdlib>
#include <cstddef>

#include "kernel/core/object_method_internal.h"
#include "patcheredit/jpatchercontroller.h"
#include "tests/support/json_fixture.h"
#include "tests/support/scratch_kernel.h"
#include "zel/jpatcher_lines.h"

using zel::test::newObjectFromJson;

namespace zel::test::view {
namespace {

// The t_jbox must stay first: the same pointer is used as the kernel object, the box and the
// TestBox. The two symbols are reached by offset through the attributes registered below.
struct TestBox {
  t_jbox box;
  t_symbol *nextfocus;
  t_symbol *prevfocus;
};

// The function-local static builds and registers the class on the first call; later calls, one per
// test, return the same pointer.
t_class *testBoxClass() {
  static t_class *c = [] {
    t_class *k = class_new(
        "pvbox", zel::asMethod(+[](t_symbol *s, long argc, t_atom *argv) -> void * {
          auto *x = static_cast<TestBox *>(object_alloc(class_findbyname(gensym("box"), s)));
          // Set before jbox_new, so both attributes already hold a symbol while the box is being
          // built from its arguments.
          x->nextfocus = x->prevfocus = gensym("");
          if (jbox_new(&x->box.ob, 0, argc, argv) != KERR_NONE) {
            freeobject(&x->box.ob);
            return nullptr;
          }
          x->box.object = &x->box.ob;
          jbox_ready(&x->box.ob);
          return x;
        }),
        zel::asMethod(+[](TestBox *x) { jbox_free(&x->box.ob); }), sizeof(TestBox), nullptr, atomtype_gimme, 0);
    jbox_initclass(k, boxflag_drawfirstin);
    class_addattr(k, attr_offset_new("nextfocus", gensym("symbol"), 0, nullptr, nullptr, offsetof(TestBox, nextfocus)));
    class_addattr(k, attr_offset_new("prevfocus", gensym("symbol"), 0, nullptr, nullptr, offsetof(TestBox, prevfocus)));
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

// Appends text such as "mousedown 10 20.5" for the point (10, 20.5). %g drops trailing zeros and
// keeps six significant digits, and expected strings must be written the same way because
// heardCount() compares whole lines.
void record(Client *x, const char *what, t_pt p) {
  if (!x->heard) return;
  char line[128];
  std::snprintf(line, sizeof line, "%s %g %g", what, p.x, p.y);
  x->heard->push_back(line);
}

// The class has no constructor or destructor: ViewTest::client() allocates the object directly and
// fills in heard itself.
t_class *clientClass() {
  static t_class *c = [] {
    t_class *k = class_new("pvclient", nullptr, nullptr, sizeof(Client), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Client *x, t_symbol *, t_symbol *msg, void *, void *data) -> t_zel_err {
                      if (!x->heard || !msg) return KERR_NONE;
                      std::string line = msg->s_name;
                      // For this message data is the attribute object, which is asked for its
                      // name, giving a line like "attr_modified nextfocus". Without data or a name
                      // the bare message is recorded.
                      if (msg == gensym("attr_modified") && data)
                        if (auto *name = static_cast<t_symbol *>(object_method(data, gensym("getname"))))
                          line += std::string(" ") + name->s_name;
                      x->heard->push_back(line);
                      return KERR_NONE;
                    }),
                    "notify", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](Client *x, t_object *, t_pt p, long) { record(x, "mousedown", p); }),
                    "mousedown", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](Client *x, t_object *, t_pt p, long) { record(x, "mouseup", p); }),
                    "mouseup", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// The log is optional; the counters in the window's methods go up whether or not one is set.
void windowLog(TestWindow *w, const char *what) {
  if (w->log) w->log->push_back(what);
}

t_class *windowClass() {
  static t_class *c = [] {
    t_class *k = class_new(
        "pvwind", zel::asMethod(+[](t_symbol *, long argc, t_atom *argv) -> void * {
          // Only view, focusonvis and hasgrow are set here; the counters, assoc and log depend on
          // object_alloc for their starting values.
          auto *w = static_cast<TestWindow *>(object_alloc(class_findbyname(gensym("nobox"), gensym("pvwind"))));
          w->view = argc > 0 ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
          w->focusonvis = 1;
          w->hasgrow = 1;
          return w;
        }),
        nullptr, sizeof(TestWindow), nullptr, atomtype_gimme, 0);
    // Tells the kernel where this struct keeps its obex pointer, so the offset has to follow any
    // change to the TestWindow layout.
    class_obexoffset_set(k, offsetof(TestWindow, obex));
    class_addmethod(k, zel::asMethod(+[](TestWindow *w) { ++w->retains; }), "retain", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](TestWindow *w, t_object *) { ++w->vises, windowLog(w, "vis"); }), "vis",
                    atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](TestWindow *w, t_object *) { ++w->invises, windowLog(w, "invis"); }),
                    "invis", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](TestWindow *w) -> long { return (long)w->focusonvis; }), "focusonvis",
                    atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](TestWindow *w) -> void * { return w; }), "getwind", atomtype_cant, 0);
    // Logs "window" with the first atom and the view's re-creation mark.
    class_addmethod(k, zel::asMethod(+[](TestWindow *w, t_symbol *, long argc, t_atom *argv) {
                      if (!w->log || argc < 1) return;
                      // The mark is read while the message is being handled, so the log shows its
                      // state at that moment: "window size rebuild" if set, "window size" if not.
                      auto *view = reinterpret_cast<t_patcherview *>(w->view);
                      w->log->push_back(std::string("window ") + atom_getsym(argv)->s_name +
                                        (view && view->windowrebuild ? " rebuild" : ""));
                    }),
                    "window", atomtype_gimme, 0);
    // Places what its view shows, as a real window places its content.
    class_addmethod(k, zel::asMethod(+[](TestWindow *w, t_rect *r) {
                      // Stays null if the view supplies no component, and then the message does
                      // nothing. Each of the four values is rounded on its own: x 10.4 and width
                      // 20.6 become 10 and 21.
                      juce::Component *shown = nullptr;
                      if (w->view && r) object_method(w->view, gensym("getcomponent"), &shown);
                      if (shown)
                        shown->setBounds(juce::roundToInt(r->x), juce::roundToInt(r->y), juce::roundToInt(r->width),
                                         juce::roundToInt(r->height));
                    }),
                    "setrect", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](TestWindow *w) -> void * { return w->assoc; }), "getassoc", atomtype_cant,
                    0);
    // Returns the count after the increment, so the first close already answers 1, not 0.
    class_addmethod(k, zel::asMethod(+[](TestWindow *w) -> long { return (long)++w->closes; }), "close",
                    atomtype_cant, 0);
    class_addattr(k, attr_offset_new("hasgrow", gensym("long"), 0, nullptr, nullptr, offsetof(TestWindow, hasgrow)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

void startKernel() {
  // The editing controller registers before the first patcher, as at the
  // program's start-up: a patcher made earlier would get the stand-in.
  zel::test::startKernelInScratchHome(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, [] {
    jpatcher_initclass();
    jpatchercontroller_initclass();
    parameter_init();
  });
}

// Builds a JSON array to splice into a box's text. std::to_string writes six decimals, so 10
// becomes 10.000000 and finer fractions are lost.
std::string rect(double x, double y, double w, double h) {
  return "[" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h) + "]";
}

}  // namespace

// Runs before each test. The kernel comes first because the class registrations after it need its
// symbols and class table.
void ViewTest::SetUp() {
  startKernel();
  ui::startGui();
  jwind_initclass();
  testBoxClass();
  clientClass();
  windowClass();
  patcherview_initjuce();
  zel::patcherview::patcherview_initclass();
  // This is a static shared by all tests; setting it here undoes a value left by an earlier test.
  PatcherComponent::s_boxfadetime = 0;
}

// Takes things down from the outside in: clients leave their views, views go before the patchers
// they show, and windows go last.
void ViewTest::TearDown() {
  for (auto [c, v] : clients_) {
    // forget() removes a view from views_ but not from clients_, so a client's view may be gone by
    // now; the detach is then skipped.
    if (!object_isnogood(v)) object_detach_byptr(c, v);
    // Cut off before the free, so nothing sent to the client while it is being freed reaches
    // heard_.
    c->heard = nullptr;
    freeobject(&c->ob);
  }
  for (auto it = views_.rbegin(); it != views_.rend(); ++it)
    if (!object_isnogood(*it)) freeobject(&(*it)->ob);
  // Unlike views, patchers and windows are freed without a check, so a test must not free one
  // obtained from this fixture.
  for (auto it = patchers_.rbegin(); it != patchers_.rend(); ++it) freeobject(*it);
  for (t_object *w : windows_) freeobject(w);
  settle();
}

t_object *ViewTest::patcher(t_object *creator) {
  // The new patcher finds its creator through the symbol #P. It is cleared right after, so objects
  // made later do not pick up the same creator.
  gensym("#P")->s_thing = creator;
  auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  gensym("#P")->s_thing = nullptr;
  patchers_.push_back(p);
  return p;
}

// The extra text follows the rectangle directly, so it must begin with its own comma, as in
// ,"nextfocus":"b".
t_object *ViewTest::box(t_object *p, double x, double y, double w, double h, const std::string &extra) {
  return newObjectFromJson(p, R"({"box":{"zelclass":"pvbox","patching_rect":)" + rect(x, y, w, h) + extra + "}}");
}

t_object *ViewTest::placeholder(t_object *p, double x, double y, double w, double h) {
  return newObjectFromJson(p, R"({"box":{"zelclass":"newobj","text":"","patching_rect":)" + rect(x, y, w, h) + "}}");
}

t_object *ViewTest::connect(t_object *p, t_object *from, t_object *to) {
  return jpatcher_doconnectobj(p, from, 0, to, 0);
}

// Without ZEL_TEST_FIXTURES the path is relative to the working directory, so the tests must start
// where tests/fixtures exists. Returns null if the path cannot be resolved or the file does not
// load; only a loaded patcher is kept for TearDown().
t_object *ViewTest::load(const char *file) {
  const char *fixtures = std::getenv("ZEL_TEST_FIXTURES");
  std::string full = std::string(fixtures ? fixtures : "tests/fixtures") + "/patchers/" + file;
  short path = 0;
  char name[MAX_FILENAME_CHARS] = "";
  if (path_frompathname(full.c_str(), &path, name) != 0) return nullptr;
  auto *p = static_cast<t_object *>(fileload(name, path));
  if (p) patchers_.push_back(p);
  return p;
}

// The patcher is always the first creation atom and the caller's atoms follow it. A failed
// creation returns null and is not kept.
t_patcherview *ViewTest::make(t_object *p, std::vector<t_atom> more) {
  std::vector<t_atom> atoms{obj(p)};
  atoms.insert(atoms.end(), more.begin(), more.end());
  auto *v = static_cast<t_patcherview *>(
      object_new_typed(gensym("nobox"), gensym("patcherview"), (long)atoms.size(), atoms.data()));
  if (v) views_.push_back(v);
  return v;
}

// Settles before returning, so the caller sees the view after the work started by "vis" has had
// time to run.
t_patcherview *ViewTest::shown(t_object *p) {
  t_patcherview *v = make(p);
  if (!v) return nullptr;
  object_method(&v->ob, gensym("vis"));
  settle();
  return v;
}

Client *ViewTest::client(t_patcherview *v) {
  auto *c = static_cast<Client *>(object_alloc(clientClass()));
  // Set before attaching, so a notification sent during the attach is recorded too. All clients
  // share heard_: with two on one view, each notification is counted twice.
  c->heard = &heard_;
  object_attach_byptr_register(c, v, gensym("nobox"));
  clients_.push_back({c, v});
  return c;
}

// Made with a null view; a test that needs a view or a log sets those fields on the returned
// window.
TestWindow *ViewTest::testWindow() {
  t_atom a = obj(nullptr);
  auto *w = static_cast<TestWindow *>(object_new_typed(gensym("nobox"), gensym("pvwind"), 1, &a));
  windows_.push_back(&w->ob);
  return w;
}

// Counts exact matches only: "attr_modified" does not count a line that also carries an attribute
// name.
long ViewTest::heardCount(const std::string &what) const {
  long n = 0;
  for (auto &h : heard_) n += h == what;
  return n;
}

// For a view the test frees itself: once dropped from views_, TearDown() no longer touches it
// through that list.
void ViewTest::forget(t_patcherview *v) {
  for (auto &x : views_)
    if (x == v) x = nullptr;
  views_.erase(std::remove(views_.begin(), views_.end(), nullptr), views_.end());
}

// The first pump lets queued work start its animations, the second waits for them to end, and the
// last handles what their final step posted. The wait is bounded and its result is not checked, so
// a longer animation may still be running on return.
void ViewTest::settle() {
  ui::pump(40);
  ui::pumpUntil([] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }, 5000);
  ui::pump(5);
}

}  // namespace zel::test::view
