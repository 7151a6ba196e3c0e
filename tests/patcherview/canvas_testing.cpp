// See canvas_testing.h.
#include "tests/patcherview/canvas_testing.h"

#include <cstdlib>

#include "kernel/core/object_method_internal.h"
#include "tests/support/json_fixture.h"
#include "tests/support/scratch_kernel.h"
#include "zel/jpatcher_lines.h"

using zel::test::newObjectFromJson;

namespace zel::test::canvas {
namespace {

// The t_jbox comes first, so a TestBox and its t_jbox share one address and the pointer from
// object_alloc can be cast straight to TestBox.
struct TestBox {
  t_jbox box;
};

// Writes one line per message into the shared log. A null view stays visible in the record:
// "patcherview_vis" then becomes "patcherview_vis (no view)".
void boxHeard(t_object *, t_object *view, const char *what) {
  boxLog().push_back(std::string(what) + (view ? "" : " (no view)"));
}

// Builds and registers the class on the first call and returns the same pointer afterwards, so
// SetUp can call it for each test without registering "cvbox" twice.
t_class *testBoxClass() {
  static t_class *c = [] {
    t_class *k = class_new(
        "cvbox", zel::asMethod(+[](t_symbol *s, long argc, t_atom *argv) -> void * {
          // Finds the class by the name it was created with, in the "box" namespace. This works
          // because a box can be made by name only after the class_register call further down has
          // run.
          auto *x = static_cast<TestBox *>(object_alloc(class_findbyname(gensym("box"), s)));
          // On failure the half-built object is freed and null returned, so the caller never
          // receives a box that jbox_new did not finish.
          if (jbox_new(&x->box.ob, 0, argc, argv) != KERR_NONE) {
            freeobject(&x->box.ob);
            return nullptr;
          }
          // Box and object are one and the same here, so the object pointer refers back to the box
          // itself. It is set before jbox_ready announces the box.
          x->box.object = &x->box.ob;
          jbox_ready(&x->box.ob);
          return x;
        }),
        zel::asMethod(+[](TestBox *x) { jbox_free(&x->box.ob); }), sizeof(TestBox), nullptr, atomtype_gimme, 0);
    // Any box flag makes it a box class of its own (flags 0 would be an
    // object box).
    jbox_initclass(k, boxflag_drawfirstin);
    class_addmethod(k, zel::asMethod(+[](t_object *x, t_object *v) { boxHeard(x, v, "newpatcherview"); }),
                    "newpatcherview", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](t_object *x, t_object *v) { boxHeard(x, v, "patcherview_vis"); }),
                    "patcherview_vis", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](t_object *x, t_object *v) { boxHeard(x, v, "boxscreenrectchanged"); }),
                    "boxscreenrectchanged", atomtype_cant, 0);
    // The flag travels as a pointer-sized integer: true comes back as the pointer value 1, false
    // as null.
    class_addmethod(k, zel::asMethod(+[](t_object *) -> void * { return (void *)(t_ptr_int)refuseAutoLock(); }),
                    "noautolockunselected", atomtype_cant, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

t_class *clientClass() {
  static t_class *c = [] {
    // There is no constructor; attachClient allocates a Client directly and fills in its list
    // afterwards.
    t_class *k = class_new("cvclient", nullptr, nullptr, sizeof(Client), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Client *x, t_symbol *, t_symbol *msg, void *sender, void *data) -> t_zel_err {
                      // A null list means the client has been switched off, which TearDown does
                      // just before freeing it.
                      if (!x->heard || !msg) return KERR_NONE;
                      std::string line = msg->s_name;
                      if (msg == gensym("attr_modified") && data) {
                        auto *name = static_cast<t_symbol *>(object_method(data, gensym("getname")));
                        if (name) line += std::string(" ") + name->s_name;
                        // For "hidden" the new value is read back from the sender and added, so
                        // hiding a box gives "attr_modified hidden 1" while other attributes give
                        // just their name.
                        if (name == gensym("hidden") && sender)
                          line += " " + std::to_string((long)object_attr_getlong(sender, name));
                      }
                      x->heard->push_back(line);
                      return KERR_NONE;
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

void startKernel() {
  zel::test::startKernelInScratchHome(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, [] {
    jpatcher_initclass();
    // The host colour table ("freeze_color") lives in the parameters.
    parameter_init();
  });
}

// Formats a JSON array. std::to_string writes six decimals, so 60, 60, 80, 30 becomes
// [60.000000,60.000000,80.000000,30.000000].
std::string rect(double x, double y, double w, double h) {
  return "[" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h) + "]";
}

}  // namespace

std::vector<std::string> &boxLog() {
  static std::vector<std::string> log;
  return log;
}

// Returned by reference so a test can assign to it; the value is shared by all test boxes and put
// back to false in SetUp.
bool &refuseAutoLock() {
  static bool refuse = false;
  return refuse;
}

// The kernel must run before any class is made. The log, the flag and the fade time are
// process-wide, so they are reset here to keep one test's changes out of the next.
void CanvasTest::SetUp() {
  startKernel();
  ui::startGui();
  testBoxClass();
  clientClass();
  zel::patcherview::patcherview_initclass();
  boxLog().clear();
  refuseAutoLock() = false;
  PatcherComponent::s_boxfadetime = 200;
}

// Order matters: the client leaves the view while both exist, the canvas leaves the window before
// the view that holds it is freed, and patchers go after the view that shows them, newest first.
// The last settle runs what these steps posted.
void CanvasTest::TearDown() {
  if (client_) {
    object_detach_byptr(client_, view_);
    client_->heard = nullptr;
    freeobject(&client_->ob);
  }
  if (window_ && view_) window_->removeChildComponent(view_->canvas);
  if (view_) freeobject(&view_->ob);
  window_.reset();
  for (auto it = patchers_.rbegin(); it != patchers_.rend(); ++it) freeobject(*it);
  settle();
}

// Clears whatever is bound to "#P" so that the new patcher is not created under a leftover one.
// TearDown frees the patcher through patchers_.
t_object *CanvasTest::patcher() {
  gensym("#P")->s_thing = nullptr;
  auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  patchers_.push_back(p);
  return p;
}

// The extra text is pasted directly behind the rectangle inside the box entry, so it must begin
// with a comma, as in ,"hidden":1.
t_object *CanvasTest::box(t_object *p, double x, double y, double w, double h, const std::string &extra) {
  return newObjectFromJson(p, R"({"box":{"zelclass":"cvbox","patching_rect":)" + rect(x, y, w, h) + extra + "}}");
}

t_object *CanvasTest::boxOfClass(t_object *p, const char *zelclass, double x, double y, double w, double h,
                                 const std::string &extra) {
  return newObjectFromJson(p, std::string(R"({"box":{"zelclass":")") + zelclass + R"(","patching_rect":)" +
                          rect(x, y, w, h) + extra + "}}");
}

t_object *CanvasTest::placeholder(t_object *p, double x, double y, double w, double h) {
  return newObjectFromJson(p, R"({"box":{"zelclass":"newobj","text":"","patching_rect":)" + rect(x, y, w, h) + "}}");
}

t_object *CanvasTest::connect(t_object *p, t_object *from, t_object *to) {
  return jpatcher_doconnectobj(p, from, 0, to, 0);
}

// view_ and window_ hold one view and one window, and TearDown releases just these, so a test
// should call this once. The window is shown before settling so that the canvas is laid out when
// the caller gets it.
t_patcherview *CanvasTest::view(t_object *p, int width, int height) {
  view_ = zel::patcherview::patcherview_new(p);
  window_ = std::make_unique<juce::Component>();
  window_->setOpaque(true);
  window_->addAndMakeVisible(view_->canvas);
  view_->canvas->setBounds(0, 0, width, height);
  ui::showOnDesktop(*window_, {50, 50, width, height});
  settle();
  return view_;
}

// Needs view() to have run, since the client registers itself with view_. The list is set before
// attaching so that no notification is missed.
void CanvasTest::attachClient() {
  client_ = static_cast<Client *>(object_alloc(clientClass()));
  client_->heard = &heard_;
  object_attach_byptr_register(client_, view_, gensym("nobox"));
}

long CanvasTest::heardCount(const std::string &what) const {
  long n = 0;
  // Each comparison adds 0 or 1. Whole lines are compared, so "attr_modified" does not count
  // "attr_modified hidden 1".
  for (auto &h : heard_) n += h == what;
  return n;
}

// The first pump lets posted work start its animations; without it the wait could end before any
// had begun. The wait gives up at its limit of 5000 rather than hanging.
void CanvasTest::settle() {
  ui::pump(40);
  ui::pumpUntil([] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }, 5000);
  ui::pump(5);
}

void CanvasTest::runBoundsUpdater() { sysqelem_dequeue(); }

void CanvasTest::select(std::vector<t_object *> boxes) {
  std::vector<t_atom> atoms;
  for (auto *b : boxes) atoms.push_back(obj(b));
  canvas().setSelectedBoxes((long)atoms.size(), atoms.data());
}

}  // namespace zel::test::canvas
