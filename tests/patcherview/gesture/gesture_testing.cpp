// See gesture_testing.h.
#include "tests/patcherview/gesture/gesture_testing.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "app/zelobj_internal.h"
#include "kernel/core/object_method_internal.h"
#include "patcher/jbox_internal.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcherview/TextfieldComponent.h"
#include "tests/support/json_fixture.h"
#include "tests/support/scratch_kernel.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatchline.h"
#include "zel/patcherview.h"

using zel::test::newObjectFromJson;

namespace zel::test::gesture {
namespace {

// The jbox comes first so that a pointer to a TestBox is also a pointer to its box object, which
// is how the kernel gets it back from the constructor.
struct TestBox {
  t_jbox box;
  // On for boxes that stand for parameters.
  t_atom_long parameter_enable;
};

// Box constructors receive just a class name and atoms, so box() passes the port counts and outlet
// type through these statics: set before the creation, put back to the defaults after it.
int &nextInlets() {
  static int n = 1;
  return n;
}
int &nextOutlets() {
  static int n = 1;
  return n;
}
const char *&nextOutletType() {
  static const char *type = nullptr;
  return type;
}

template <typename F>
void add(t_class *c, F fn, const char *name) {
  // Callers put a plus before each lambda, which turns it into the plain function pointer that
  // asMethod is given.
  class_addmethod(c, zel::asMethod(fn), name, atomtype_cant, 0);
}

// "gsbox", "gsfontbox" with the font attributes, and "gsdroptarget" whose
// object answers "testdragoverfeedback" with 1.
t_class *makeTestBoxClass(const char *name, long flags, bool dropTarget = false) {
  {
    t_class *k = class_new(
        name, zel::asMethod(+[](t_symbol *s, long argc, t_atom *argv) -> void * {
          // One captureless constructor serves several classes, so it finds its own class by the
          // name it was called with. This relies on the registration under "box" further down.
          t_class *own = class_findbyname(gensym("box"), s);
          auto *x = static_cast<TestBox *>(object_alloc(own));
          if (jbox_new(&x->box.ob, zel::patcher::boxClassFlags(own), argc, argv) != KERR_NONE) {
            // A half-built box is freed here, and the null result tells the caller that no box was
            // made.
            freeobject(&x->box.ob);
            return nullptr;
          }
          // The box has no separate object inside it, so it stands as its own.
          x->box.object = &x->box.ob;
          // Counting starts at 1 because the first inlet isn't made by this loop: a value of 2
          // adds one inlet, while 2 outlets take two calls below.
          for (int i = 1; i < nextInlets(); ++i) inlet_new(&x->box.ob, nullptr);
          for (int i = 0; i < nextOutlets(); ++i) outlet_new(&x->box.ob, nextOutletType());
          // Comes last, once the ports exist.
          jbox_ready(&x->box.ob);
          return x;
        }),
        zel::asMethod(+[](TestBox *x) { jbox_free(&x->box.ob); }), sizeof(TestBox), nullptr, atomtype_gimme, 0);
    jbox_initclass(k, flags);
    class_addattr(k, attr_offset_new("parameter_enable", gensym("long"), 0, nullptr, nullptr,
                                     offsetof(TestBox, parameter_enable)));
    if (dropTarget) add(k, +[](TestBox *, t_object *) -> t_atom_long { return 1; }, "testdragoverfeedback");
    // Each mouse method records its own name.
    add(k, +[](TestBox *, t_object *, long, double, double) -> t_atom_long {
      // All test boxes write to the same log, so names appear in call order whichever box was hit.
      objectLog().push_back("mousedown");
      return 0;
    }, "mousedown");
    add(k, +[](TestBox *, t_object *, long, double, double) -> t_atom_long {
      objectLog().push_back("mouseup");
      return 0;
    }, "mouseup");
    class_register(gensym("box"), k);
    return k;
  }
}

t_class *testBoxClass() {
  // A function static registers the class once per process, however many tests run. The first call
  // must come after startKernel().
  static t_class *c = makeTestBoxClass("gsbox", boxflag_drawfirstin);
  return c;
}

t_class *dropTargetClass() {
  // Unlike "gsbox", this class isn't registered in SetUp() but on the first call of
  // dropTargetBox().
  static t_class *c = makeTestBoxClass("gsdroptarget", boxflag_drawfirstin, true);
  return c;
}

t_class *fontBoxClass(bool textOnly) {
  // Both classes are registered on the first call, whichever is asked for. They differ only in
  // boxflag_textfield.
  static t_class *c = makeTestBoxClass("gsfontbox", boxflag_drawfirstin | boxflag_fontattr);
  static t_class *text = makeTestBoxClass("gstextonly", boxflag_drawfirstin | boxflag_fontattr | boxflag_textfield);
  return textOnly ? text : c;
}

// Text boxes: "gstext", and "gstextdbl" that wants double clicks.
t_class *textBoxClass(bool wantsDoubleClicks) {
  auto make = [](const char *name, bool dbl) {
    t_class *k = class_new(
        name, zel::asMethod(+[](t_symbol *s, long argc, t_atom *argv) -> void * {
          t_class *own = class_findbyname(gensym("box"), s);
          auto *x = static_cast<TestBox *>(object_alloc(own));
          if (jbox_new(&x->box.ob, zel::patcher::boxClassFlags(own), argc, argv) != KERR_NONE) {
            freeobject(&x->box.ob);
            return nullptr;
          }
          x->box.object = &x->box.ob;
          // No ports are added here, so nextInlets() and nextOutlets() have no effect on text
          // boxes.
          jbox_ready(&x->box.ob);
          return x;
        }),
        zel::asMethod(+[](TestBox *x) { jbox_free(&x->box.ob); }), sizeof(TestBox), nullptr, atomtype_gimme, 0);
    // Sized freely: these tests have no text measuring to fit them.
    jbox_initclass(k, boxflag_textfield | boxflag_growboth);
    add(k, +[](TestBox *) -> void * { return (void *)1; }, "noautolockunselected");
    // The method is left out of "gstext" altogether, so the two classes differ in whether they
    // have it, not in what it answers.
    if (dbl)
      add(k, +[](TestBox *, t_object *, long, double, double) -> t_atom_long {
            objectLog().push_back("mousedoubleclick");
            return 0;
          }, "mousedoubleclick");
    class_register(gensym("box"), k);
    return k;
  };
  static t_class *plain = make("gstext", false);
  static t_class *dbl = make("gstextdbl", true);
  return wantsDoubleClicks ? dbl : plain;
}

// A listener object that notes the name of each notification it gets. The class has no
// constructor, so show() allocates the object directly and fills in heard itself.
t_class *clientClass() {
  static t_class *c = [] {
    t_class *k = class_new("gsclient", nullptr, nullptr, sizeof(Client), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Client *x, t_symbol *, t_symbol *msg, void *, void *) -> t_zel_err {
                      // TearDown() sets heard to null before freeing the client, and a
                      // notification after that is dropped.
                      if (x->heard && msg) x->heard->push_back(msg->s_name);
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
    jpatchercontroller_initclass();
    // The application object holds the preferences a gesture reads.
    m_obj_init();
    parameter_init();
  });
}

}  // namespace

std::vector<std::string> &objectLog() {
  static std::vector<std::string> log;
  return log;
}

// The kernel starts before any class is registered, and the view class comes after the GUI is up.
// The settings at the end live outside the fixture, so they are put back for each test and one
// test's changes don't reach the next.
void GestureTest::SetUp() {
  startKernel();
  ui::startGui();
  jwind_initclass();
  testBoxClass();
  clientClass();
  patcherview_initjuce();
  zel::patcherview::patcherview_initclass();
  // With no fade time, tests needn't wait for boxes to fade.
  PatcherComponent::s_boxfadetime = 0;
  objectLog().clear();
  preferences_setlong("segpatchcords", 0);
  preferences_setlong("selecttextonclick_patching", 0);
}

// Takes things down in reverse: the client is detached while the view still exists, then the view
// goes before the patcher it shows. The null checks matter for tests that never call show() and so
// have neither view nor client.
void GestureTest::TearDown() {
  juce::ModifierKeys::currentModifiers = {};
  if (client_) {
    object_detach_byptr(client_, view_);
    client_->heard = nullptr;
    freeobject(&client_->ob);
  }
  if (view_) freeobject(&view_->ob);
  if (patcher_) freeobject(patcher_);
  // Lets messages queued by the teardown run now instead of during the next test.
  ui::pump(20);
}

// Call this at most once per test, and before any box: patcher_ holds one patcher, and TearDown()
// frees only that one. The box makers and show() call it when none exists yet.
t_object *GestureTest::patcher() {
  // Drops any patcher still bound to this symbol, so the new one isn't created under it.
  gensym("#P")->s_thing = nullptr;
  patcher_ = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  return patcher_;
}

// Builds the box from JSON, as a loaded patcher would. The text in extra is spliced in right after
// the rectangle, so it must be empty or start with a comma, as in ,"parameter_enable":1.
t_object *GestureTest::box(double x, double y, double w, double h, int inlets, int outlets, const std::string &extra) {
  if (!patcher_) patcher();
  nextInlets() = inlets;
  nextOutlets() = outlets;
  nextOutletType() = outletType;
  const std::string r = "[" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
                        std::to_string(h) + "]";
  t_object *b = newObjectFromJson(patcher_, R"({"box":{"zelclass":"gsbox","patching_rect":)" + r + extra + "}}");
  // Back to the defaults, so that these counts don't leak into a box created some other way.
  nextInlets() = nextOutlets() = 1;
  nextOutletType() = nullptr;
  return b;
}

t_object *GestureTest::dropTargetBox(double x, double y, double w, double h) {
  if (!patcher_) patcher();
  // The JSON below refers to the class by name, so it has to be registered first.
  dropTargetClass();
  nextInlets() = nextOutlets() = 1;
  const std::string r = "[" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
                        std::to_string(h) + "]";
  return newObjectFromJson(patcher_, R"({"box":{"zelclass":"gsdroptarget","patching_rect":)" + r + "}}");
}

t_object *GestureTest::fontBox(double x, double y, double w, double h, double fontsize, bool textOnly) {
  if (!patcher_) patcher();
  t_class *c = fontBoxClass(textOnly);
  nextInlets() = nextOutlets() = 1;
  const std::string r = "[" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
                        std::to_string(h) + "]";
  t_object *b = newObjectFromJson(patcher_, std::string(R"({"box":{"zelclass":")") + c->name->s_name +
                                                R"(","text":"hello","patching_rect":)" + r + "}}");
  // Set after creation rather than in the JSON, and skipped when the box could not be made.
  if (b) jbox_set_fontsize(b, fontsize);
  return b;
}

// The height is fixed at 20; only position and width vary.
t_object *GestureTest::textBox(double x, double y, double w, bool wantsDoubleClicks) {
  if (!patcher_) patcher();
  t_class *c = textBoxClass(wantsDoubleClicks);
  t_object *b = newObjectFromJson(patcher_, std::string(R"({"box":{"zelclass":")") + c->name->s_name +
                                                R"(","text":"hello","patching_rect":[)" + std::to_string(x) + "," +
                                                std::to_string(y) + "," + std::to_string(w) + ",20]}}");
  // Lets the text be edited while the patcher is unlocked, which is how show() opens it unless
  // told otherwise.
  if (b && jbox_get_textfield(b)) object_attr_setlong(jbox_get_textfield(b), gensym("editwhenunlocked"), 1);
  return b;
}

// False also when the box has no view or its view has no text field.
bool GestureTest::editing(t_object *b) {
  auto *tf = viewOf(b) ? viewOf(b)->getTextField() : nullptr;
  return tf && tf->isEditing();
}

// Connects in the patcher directly, without a gesture. Ports count from 0.
t_object *GestureTest::connect(t_object *from, long outlet, t_object *to, long inlet) {
  return jpatcher_doconnectobj(patcher_, from, outlet, to, inlet);
}

// Opens the view and waits for its canvas before anything uses it. The client and the listener are
// attached last, so what they record starts after the opening and the locking.
void GestureTest::show(bool locked) {
  if (!patcher_) patcher();
  t_atom a;
  atom_setobj(&a, patcher_);
  view_ = static_cast<t_patcherview *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a));
  ASSERT_NE(view_, nullptr);
  object_method(&view_->ob, gensym("vis"));
  // The canvas may not exist until messages have run, hence the null check inside the wait.
  ui::pumpUntil([&] { return view_->canvas && view_->canvas->isShowing(); }, 5000);
  ui::pump(50);
  object_attr_setlong(&view_->ob, gensym("locked"), locked ? 1 : 0);
  ui::pump(20);
  client_ = static_cast<Client *>(object_alloc(clientClass()));
  // Set before attaching, so the first notification already has a place to go.
  client_->heard = &heard_;
  object_attach_byptr_register(client_, view_, gensym("nobox"));
  canvas().addListener(std::make_unique<RecordingListener>(told_, ""));
  ui::pump(20);
}

t_object *GestureTest::controller() { return jpatcher_get_controller(patcher_); }

// Gesture methods take canvas coordinates and pass through here, so tests needn't know the zoom or
// scroll position.
juce::Point<int> GestureTest::px(double x, double y) { return canvas().getZoomController().canvasToContent(x, y); }

// Gives the point to press for an inlet or outlet, in canvas coordinates. For a box at y 80 with
// height 20, an outlet placed at 18 with height 4 has its centre at 80 + 18 + 2 = 100, which is
// clamped to 98. The box must be at least 4 high, or the clamp's limits cross.
juce::Point<double> GestureTest::ioCentre(t_object *b, long index, bool outlet) {
  double r[4] = {0, 0, 0, 0};
  jbox_ioplacement(b, viewObject(), index, r, nullptr, outlet ? 1 : 0);
  t_rect br{};
  jbox_get_rect_for_view(b, viewObject(), &br);
  // Placements are in box coordinates and reach past the box's edge; the
  // point is kept 2 units inside it, where a press hits the box.
  const double y = std::clamp(br.y + r[1] + r[3] / 2, br.y + 2, br.y + br.height - 2);
  return {br.x + r[0] + r[2] / 2, y};
}

// JUCE takes the keys of an event from the current modifiers and only the
// buttons from the peer's event.
void keys(juce::ModifierKeys m) { juce::ModifierKeys::currentModifiers = m.withoutMouseButtons(); }

void GestureTest::move(double x, double y, juce::ModifierKeys m) {
  keys(m);
  ui::mouseMove(content(), px(x, y), m);
}
// Moves there first with no button held, as a real pointer arrives before it presses.
void GestureTest::press(double x, double y, juce::ModifierKeys m) {
  move(x, y, m.withoutMouseButtons());
  keys(m);
  ui::mouseDown(content(), px(x, y), m);
}
// Sends another down event: with the button already held, JUCE takes it as a drag. It therefore
// needs a press() before it, and m must still hold the button.
void GestureTest::drag(double x, double y, juce::ModifierKeys m) {
  keys(m);
  ui::mouseDown(content(), px(x, y), m);
}
void GestureTest::release(double x, double y, juce::ModifierKeys m) {
  keys(m);
  ui::mouseUp(content(), px(x, y), m);
}
// The left button is added for the press only; the release carries m as given.
void GestureTest::click(double x, double y, juce::ModifierKeys m) {
  press(x, y, m.withFlags(LEFT));
  release(x, y, m);
}

// Speaks to the peer directly, because a touch needs its own source type and finger index. Use the
// same index for the down, the moves and the lift of one finger; down = false lifts it.
void GestureTest::touch(int index, double x, double y, bool down) {
  auto *peer = content().getPeer();
  ASSERT_NE(peer, nullptr);
  // The peer expects positions relative to its own component, which need not be the content.
  const auto at = peer->getComponent().getLocalPoint(&content(), px(x, y)).toFloat();
  const auto mods = down ? juce::ModifierKeys(LEFT) : juce::ModifierKeys();
  peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::touch, at, mods, 1.0f,
                         juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis(), {}, index);
}

// Sends evenly spaced drags, leaving out the start and ending exactly on the end point. From (20,
// 20) to (300, 220) in 6 steps, the first lands near (66.7, 53.3). Pressing and releasing are up
// to the caller.
void GestureTest::dragPath(double x0, double y0, double x1, double y1, int steps, juce::ModifierKeys m) {
  for (int i = 1; i <= steps; ++i) drag(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, m);
}

// Orders by address, which means nothing in itself but lets two selections be compared whatever
// order they come in.
std::vector<t_object *> sorted(std::vector<t_object *> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Keeps the order the view reports. The pointers are copied out before the array is freed; the
// boxes themselves stay owned by the patcher.
std::vector<t_object *> GestureTest::selectedBoxes() {
  long n = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(viewObject(), gensym("selectedboxes"), &n, &av);
  std::vector<t_object *> out;
  for (long i = 0; i < n; ++i) out.push_back(static_cast<t_object *>(atom_getobj(av + i)));
  sysmem_freeptr(av);
  return out;
}

std::vector<t_object *> GestureTest::selectedLines() {
  long n = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(viewObject(), gensym("selectedlines"), &n, &av);
  std::vector<t_object *> out;
  for (long i = 0; i < n; ++i) out.push_back(static_cast<t_object *>(atom_getobj(av + i)));
  sysmem_freeptr(av);
  return out;
}

// Counts a cord only when both ends are attached, so one with a loose end is left out.
std::vector<t_object *> GestureTest::cords() {
  std::vector<t_object *> out;
  for (t_object *c = jpatcher_get_firstline(patcher_); c; c = jpatchline_get_nextline(c))
    if (jpatchline_get_box1(c) && jpatchline_get_box2(c)) out.push_back(c);
  return out;
}

std::string GestureTest::undoName() {
  const char *n = jpatchercontroller_topundoname(controller());
  // A null name becomes an empty string, since a std::string can't be built from null.
  return n ? n : "";
}

// Counts exact matches; each true comparison adds 1.
long GestureTest::heardCount(const std::string &what) const {
  long n = 0;
  for (auto &h : heard_) n += h == what;
  return n;
}

// Waits until no cord has a loose end, the very ones cords() skips, for at most 8 seconds.
void GestureTest::settle() {
  ui::pump(30);
  ui::pumpUntil([&] {
    // The retraction runs on the patcher animator's main-thread clock.
    sched_poll(1);
    // Each round of the wait also drives the scheduler and its queue by hand, so the retraction
    // can advance while the test blocks here.
    sched_dequeue();
    long n = 0;
    for (t_object *c = jpatcher_get_firstline(patcher_); c; c = jpatchline_get_nextline(c))
      if (!jpatchline_get_box1(c) || !jpatchline_get_box2(c)) ++n;
    return n == 0;
  }, 8000);
  ui::pump(10);
}

}  // namespace zel::test::gesture
