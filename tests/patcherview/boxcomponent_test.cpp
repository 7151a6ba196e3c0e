// Box views: their rectangle, what they paint and in which order, the
// frame with its inlets and outlets, the layer caches, buffering, the
// contained component, and the mouse, keys and focus handed to operated
// boxes.
#include "graphics/boxlayer_internal.h"
#include <cstring>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "graphics/jgraphics_internal.h"
#include "kernel/core/object_method_internal.h"
#include "patcher/jbox_internal.h"
#include "patcher/jpatcher_internal.h"
#include "patcheredit/jbox_hittest.h"
#include "zel/jmouse.h"
#include "zel/patcherview.h"
#include "zel/attribute.h"
#include "patcherview/BoxComponent.h"
#include "tests/patcherview/canvas_testing.h"
#include "uikit/clue_testing.h"
#include "zel/jcolor.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_path.h"
#include "zel/jgraphics_pattern.h"
#include "zel/usergesture.h"
#include "patcherview/patcherview_links_internal.h"

namespace pvlinks = zel::patcherview::links;

namespace zel::test::canvas {
namespace {

namespace nb = zel::patcherview::neighbours;

// What the test boxes heard, one line per call.
std::vector<std::string> &heard() {
  // A static inside the function is built on first call and lives for the whole process, so lines
  // of one test would still be there in the next. SetUp clears it, and tests clear it again just
  // before the calls they want to look at.
  static std::vector<std::string> lines;
  return lines;
}

// Settings the test boxes read.
struct Behaviour {
  // Returned by "boxcontextmenu". With 1 the press ends there; with 0 the same press goes on and
  // arrives as "mousedown" too, as the ContextClick cases show.
  long contextAnswer = 0;
  bool unlocked = false;
  // One shot: the "mousedown" method clears it before it deletes the box.
  bool freeOnDown = false;
  bool handleKeys = true;
  // When set, "keyfilter" rewrites the key to code 0 and character 127 and returns 1; otherwise it
  // leaves the key as it came and returns 0.
  bool filterToDelete = false;
  long hintDelay = 0;
};
// The box methods are plain functions without captures, so they can reach a test's settings only
// through process-wide state like this. SetUp puts the defaults back, so a test sets what it needs
// in its own body.
Behaviour &behaviour() {
  static Behaviour b;
  return b;
}

// What the test boxes saw of the user gesture: open at mousedown, where
// they subscribe (twice, the same subscriber), and its ends.
struct GestureWatch {
  // Raised only when a gesture is already open as "mousedown" runs, so a value of 1 also proves
  // that the gesture was opened before the box was called.
  int openAtDown = 0;
  int ends = 0;
  // The callback gets the pointer given at subscription and casts it back, so that pointer must be
  // a GestureWatch. A plain static function is needed because the subscriber is passed as a
  // function and a pointer.
  static void ended(void *w) { ++static_cast<GestureWatch *>(w)->ends; }
};
GestureWatch &gestureWatch() {
  static GestureWatch w;
  return w;
}

// The t_jbox has to stay the first member: the tests and methods cast between a t_object pointer,
// a t_jbox pointer and a Box pointer to the same address. Fields of the test class go after it.
struct Box {
  t_jbox box;
  double cornersize;
};

// Both are overwritten at each "paint", so after a snapshot they hold the values of the last box
// painted. The context may only be compared with null afterwards, not drawn into, since it belongs
// to the paint that is over.
t_object *g_paintView = nullptr;
t_jgraphics *g_paintContext = nullptr;

// Tests build their expected lines with this same function, so both sides round alike. For
// example, fmt("mousedown", 16, 10, 5) gives "mousedown 16 10.0 5.0"; one decimal hides tiny
// errors from zoom arithmetic.
std::string fmt(const char *what, long mods, double x, double y) {
  char line[128];
  std::snprintf(line, sizeof line, "%s %ld %.1f %.1f", what, mods, x, y);
  return line;
}

// atomtype_cant registers the function with its own C signature and no argument checking. The
// signature of each lambda must therefore match what the caller of that message passes; the
// compiler can't notice a difference here.
template <typename F>
void add(t_class *c, F fn, const char *name) {
  class_addmethod(c, zel::asMethod(fn), name, atomtype_cant, 0);
}

// Returns 0 so that the mouse methods can record and give their answer in one statement.
t_atom_long mouseLine(const char *what, long mods, double x, double y) {
  heard().push_back(fmt(what, mods, x, y));
  return 0;
}

void addMethods(t_class *k) {
  // Content: a 10 x 10 square in pure red at (2, 2) in box coordinates.
  add(k, +[](Box *, t_object *view) {
    // Kept so a test can check that the box got the view's own object, and that the context exists
    // during painting but is gone afterwards.
    g_paintView = view;
    g_paintContext = patcherview_get_jgraphics(view);
    heard().push_back("paint");
    t_jgraphics *g = g_paintContext;
    const t_jrgba red{1, 0, 0, 1};
    jgraphics_set_source_jrgba(g, &red);
    jgraphics_rectangle(g, 2, 2, 10, 10);
    jgraphics_fill(g);
    // Outside the box: the clip keeps it off the margin.
    jgraphics_rectangle(g, -6, -6, 4, 4);
    // This second square covers -6 to -2 in both directions, wholly in the margin around the box.
    // It reaches the image only if the clip fails.
    jgraphics_fill(g);
  }, "paint");
  add(k, +[](Box *, t_object *view) {
    heard().push_back("paintoverchildren");
    t_jgraphics *g = patcherview_get_jgraphics(view);
    // The blue square covers 4 to 8, inside the red one that covers 2 to 12. So (5, 5) tells
    // whether this ran after "paint", while (10, 10) stays red.
    const t_jrgba blue{0, 0, 1, 1};
    jgraphics_set_source_jrgba(g, &blue);
    jgraphics_rectangle(g, 4, 4, 4, 4);
    jgraphics_fill(g);
  }, "paintoverchildren");
  add(k, +[](Box *x, t_object *, long m, double px, double py) -> t_atom_long {
    mouseLine("mousedown", m, px, py);
    if (usergesture_isopen(1)) {
      ++gestureWatch().openAtDown;
      // The subscriber is added twice on purpose: the tests expect ends to be 1 after the release,
      // so a repeated pair of function and pointer must be told only once.
      usergesture_add_trelo_undo_subscriber(GestureWatch::ended, &gestureWatch());
      usergesture_add_trelo_undo_subscriber(GestureWatch::ended, &gestureWatch());
    }
    if (behaviour().freeOnDown) {
      // Cleared first because the next line destroys the box. After the deletion x must not be
      // read again, so nothing but the return follows.
      behaviour().freeOnDown = false;
      jpatcher_deleteobj(jbox_get_patcher(&x->box.ob), &x->box.ob);
    }
    return 0;
  }, "mousedown");
  add(k, +[](Box *, t_object *, long m, double px, double py) { return mouseLine("mousedrag", m, px, py); },
      "mousedrag");
  add(k, +[](Box *, t_object *, long m, double px, double py) { return mouseLine("mouseup", m, px, py); },
      "mouseup");
  add(k, +[](Box *, t_object *, long m, double px, double py) { return mouseLine("mousedragdelta", m, px, py); },
      "mousedragdelta");
  add(k, +[](Box *, t_object *, long m, double px, double py) -> t_atom_long {
    mouseLine("boxcontextmenu", m, px, py);
    return behaviour().contextAnswer;
  }, "boxcontextmenu");
  add(k, +[](Box *, t_object *, long, double, double) -> t_atom_long { return behaviour().unlocked ? 1 : 0; },
      "wantsunlockedinteraction");
  add(k, +[](Box *, t_object *, long m, double px, double py, double dx, double dy) -> t_atom_long {
    char line[128];
    std::snprintf(line, sizeof line, "mousewheel %ld %.1f %.1f %.2f %.2f", m, px, py, dx, dy);
    heard().push_back(line);
    return 0;
  }, "mousewheel");
  // The three numbers are recorded in the order code, modifiers, character. A return of 0 means
  // the key was not used, which is what lets an Escape hand the focus back.
  add(k, +[](Box *, t_object *, long code, long mods, long character) -> t_atom_long {
    heard().push_back("key " + std::to_string(code) + " " + std::to_string(mods) + " " + std::to_string(character));
    return behaviour().handleKeys ? 1 : 0;
  }, "key");
  add(k, +[](Box *, t_object *, long code, long, long) -> t_atom_long {
    heard().push_back("keyup " + std::to_string(code));
    return 1;
  }, "keyup");
  add(k, +[](Box *, t_object *, long *code, long *, long *character) -> t_atom_long {
    if (!behaviour().filterToDelete) return 0;
    *code = 0;
    *character = 127;
    return 1;
  }, "keyfilter");
  add(k, +[](Box *, t_object *) { heard().push_back("focusgained"); }, "focusgained");
  // Records whether a view came with the message. The second text begins with the first, so
  // counting "notify_locked" by prefix counts both kinds, and a separate count of the longer text
  // shows that none came without a view.
  add(k, +[](Box *, t_object *view) { heard().push_back(view ? "notify_locked" : "notify_locked (no view)"); },
      "patcherview_notify_locked");
  add(k, +[](Box *, t_object *) { heard().push_back("focuslost"); }, "focuslost");
  // The answer goes out through the pointer, not as a return value.
  add(k, +[](Box *, t_atom_long *delay) { *delay = behaviour().hintDelay; }, "gethintdelay");
}

// Builds and registers one box class. The flags decide what the view draws for it, and multitouch
// adds a method of its own for presses. Methods and attributes are added before class_register,
// and the class is returned so the caller can add further ones.
t_class *makeClass(const char *name, t_atom_ulong flags, bool multitouch) {
  t_class *k = class_new(
      name, zel::asMethod(+[](t_symbol *s, long argc, t_atom *argv) -> void * {
        // One constructor serves all these classes, and as it has no captures it can't know which
        // one it was made for. It finds the class by the name the object is being created under,
        // so the class must be registered under that same name in "box".
        t_class *own = class_findbyname(gensym("box"), s);
        auto *x = static_cast<Box *>(object_alloc(own));
        // On failure the half-made object is freed here and null is returned, so the caller never
        // gets a box whose setup did not complete.
        if (jbox_new(&x->box.ob, zel::patcher::boxClassFlags(own), argc, argv) != KERR_NONE) {
          freeobject(&x->box.ob);
          return nullptr;
        }
        x->box.object = &x->box.ob;
        // Only "bxcold" gets an additional inlet. Together with the one the box already has, that
        // makes the two that ColdInletsAreDrawnCool asserts before it compares colours.
        if (s == gensym("bxcold")) inlet_new(&x->box.ob, nullptr);
        outlet_new(&x->box.ob, nullptr);
        // Comes last, after the inlets and the outlet are there, so that the box is complete when
        // it is announced as ready.
        jbox_ready(&x->box.ob);
        return x;
      }),
      zel::asMethod(+[](Box *x) { jbox_free(&x->box.ob); }), sizeof(Box), nullptr, atomtype_gimme, 0);
  jbox_initclass(k, flags);
  // Backed directly by the struct field at its offset, so object_attr_setfloat on "cornersize"
  // changes what the rounded outline test looks at. The type name must agree with the double in
  // Box.
  class_addattr(k, attr_offset_new("cornersize", gensym("float64"), 0, nullptr, nullptr, offsetof(Box, cornersize)));
  addMethods(k);
  if (multitouch) {
    add(k, +[](Box *, t_object *, void *t) -> t_atom_long {
      // Describes the record as it is read here: a 32-bit type, then a 64-bit index aligned to 8
      // bytes, then the point. The cast is valid only as long as the order and sizes agree with
      // what the view sends.
      struct Rec {
        int32_t type;
        int64_t index;
        double x, y;
      };
      auto *r = static_cast<Rec *>(t);
      heard().push_back("mt_mousedown " + std::to_string(r->type) + " " + std::to_string(r->index));
      return 0;
    }, "mt_mousedown");
    // Marks the class as one that takes several input sources at once. Without it a second source
    // is held back while the first has the press.
    class_set_multitouch(k);
  }
  class_register(gensym("box"), k);
  return k;
}

void classes() {
  // The initialiser of a local static runs once per process, so each class is registered once
  // however many tests call this from SetUp.
  static bool done = [] {
    makeClass("bxplain", boxflag_drawfirstin | boxflag_drawbackground, false);
    makeClass("bxlocked", boxflag_drawfirstin | boxflag_drawbackground | boxflag_drawiolocked, false);
    makeClass("bxtouch", boxflag_drawfirstin, true);
    // Two inlets; the right one is cold, as its "inletinfo" says.
    t_class *cold = makeClass("bxcold", boxflag_drawfirstin | boxflag_drawbackground, false);
    // "inletinfo" is answered by the library's stdinletinfo, which treats every inlet but the
    // leftmost as cold. Inlet 0 of this class is therefore hot and inlet 1 cold.
    class_addmethod(cold, zel::asMethod(stdinletinfo), "inletinfo", atomtype_cant, 0);
    class_addmethod(cold, zel::asMethod(+[](Box *, void *, long, long, char *s) { std::strcpy(s, "in"); }), "assist",
                    atomtype_cant, 0);
    return true;
  }();
  (void)done;
}

// A theme colour known to the tests: made when the theme lacks it.
t_jrgba themeColour(const char *name, t_jrgba fallback) {
  // The fallback is used only if the lookup fails; a colour the theme already has is returned as
  // it is. Tests that depend on exact values therefore also call jcolor_setcolor after this.
  t_jrgba c{0, 0, 0, 0}, off{-1, -1, -1, -1};
  if (jcolor_getcolor(gensym(name), &c, &off) != KERR_NONE) {
    jcolor_new(gensym(name), &fallback, nullptr, 0, gensym(name), gensym("test"), gensym("visible"));
    // Read back after it is made, so the caller gets the value that drawing will use and not just
    // the one it passed in.
    jcolor_getcolor(gensym(name), &c, nullptr);
  }
  return c;
}

// A negative alpha means the colour's own alpha is kept; zero or more replaces it. The outline
// tests use this to ask for the selection colour at 0.8 or 0.4.
juce::Colour juceOf(const t_jrgba &c, double alpha = -1) {
  return juce::Colour::fromFloatRGBA((float)c.red, (float)c.green, (float)c.blue,
                                     (float)(alpha < 0 ? c.alpha : alpha));
}

// Channel distance, for anti-aliased and blended pixels.
bool near(juce::Colour a, juce::Colour b, int tolerance = 6) {
  // Each of the four channels must be within the tolerance by itself, on the 0 to 255 scale. The
  // default 6 takes in rounding from blending; tests that sample a pixel partly covered by a curve
  // pass 40.
  return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
         std::abs(a.getBlue() - b.getBlue()) <= tolerance && std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}

std::string hex(juce::Colour c) { return c.toDisplayString(true).toStdString(); }

// Used as a failure message, so a wrong count shows the whole sequence that was heard.
std::string joined() {
  std::string all;
  for (auto &l : heard()) all += l + "; ";
  return all;
}

// Tests on this fixture follow one order: make the patcher and its boxes, set fields in the box
// records, open the view, choose the mode, then take a snapshot or send events. The view of a box
// is looked up by its object with viewOf once the patcher has a view.
class BoxViews : public CanvasTest {
 protected:
  // The recorder, the settings and the paint pointers outlive a test, so they are all reset here
  // after the base has set up. Skipping one would let an earlier test's result satisfy a later
  // one.
  void SetUp() override {
    CanvasTest::SetUp();
    classes();
    heard().clear();
    behaviour() = Behaviour{};
    gestureWatch() = GestureWatch{};
    g_paintView = nullptr;
    g_paintContext = nullptr;
  }

  t_object *make(t_object *p, const char *cls, double x, double y, double w, double h, const std::string &extra = "") {
    // Boxes filled in an opaque light grey, so inlets show against them.
    double *v = zel::patcher::asPatcher(p)->viewvalues;
    // The grey belongs to the patcher and so is written again, unchanged, for each box made in it.
    // It comes out near 0xe5 per channel (0.9 x 255 = 229.5), the fill that BoxMarks mixes its
    // expected colours with. Alpha 1 matters: a see-through fill would blend with what is beneath.
    v[12] = v[13] = v[14] = 0.9;
    v[15] = 1;
    return boxOfClass(p, cls, x, y, w, h, extra);
  }

  // The view in a mode, settled.
  void mode(bool locked, bool presentation = false) {
    // Both settings are written each time, so calling mode(true) also leaves presentation.
    // Settling afterwards lets the view finish its update before a test reads bounds or pixels.
    setLong("locked", locked);
    setLong("presentation", presentation);
    settle();
  }

  // The box view's own pixels.
  juce::Image shot(BoxComponent &v) { return v.createComponentSnapshot(v.getLocalBounds(), true, 1.0f); }

  // A pixel at a point in box coordinates.
  juce::Colour at(BoxComponent &v, const juce::Image &img, double bx, double by) {
    // The image begins at the outer edge of the margin, so a box point is scaled by the zoom and
    // shifted by the margin in pixels. At zoom 2 the margin is 14, and box x 6 reads pixel 14 + 12
    // = 26.
    const double z = canvas().getZoomFactor();
    const int m = v.getMarginForScreen();
    // floor, not a plain cast, matters for points left of or above the box: at zoom 1, x -0.5 must
    // give pixel 6 in the margin, while truncation would give 7, the first pixel of the box.
    return img.getPixelAt(m + (int)std::floor(bx * z), m + (int)std::floor(by * z));
  }

  // Matches the whole line, so modifiers and coordinates must agree as well.
  bool has(const std::string &line) const { return std::find(heard().begin(), heard().end(), line) != heard().end(); }
  // Matches by prefix, so choose it with care: "mousedrag" also counts "mousedragdelta" lines, and
  // "key " is written with its space to leave out "keyup". "mt_mousedown" isn't counted under
  // "mousedown", as it starts differently.
  long count(const std::string &prefix) const {
    return std::count_if(heard().begin(), heard().end(), [&](auto &l) { return l.rfind(prefix, 0) == 0; });
  }

  // The way from box coordinates to a point for events. It rounds to the nearest pixel, where the
  // reading of image pixels rounds down, because an event stands for a point and a pixel for an
  // area.
  juce::Point<int> pixelOf(BoxComponent &v, double bx, double by) {
    const double z = canvas().getZoomFactor();
    return {v.getMarginForScreen() + (int)std::lround(bx * z), v.getMarginForScreen() + (int)std::lround(by * z)};
  }
};

// ---- geometry

TEST_F(BoxViews, CoverTheBoxRectangleWithAMarginAndMapPressesToBoxCoordinates) {
  t_object *p = patcher();
  t_object *b = make(p, "bxplain", 100, 50, 80, 20);
  view(p);
  mode(true);
  BoxComponent *v = viewOf(b);
  ASSERT_NE(v, nullptr);
  double x, y, w, h;
  // The margin is 7 units on each side: 100 - 7 = 93, 50 - 7 = 43, 80 + 14 = 94 and 20 + 14 = 34.
  v->getBoundsCanvasRelative(x, y, w, h);
  EXPECT_EQ(std::vector<double>({x, y, w, h}), std::vector<double>({93, 43, 94, 34}));
  EXPECT_EQ(v->getMarginForScreen(), 7);

  // The press is given in canvas coordinates and converted to the view's own pixels. Canvas (110,
  // 55) lies 10 and 5 units into a box at (100, 50), and the box must hear just that, without the
  // margin.
  ui::mouseDown(*v, v->getLocalPoint(canvas().getContentComponent(), canvas().getZoomController().canvasToContent(110, 55)));
  ui::mouseUp(*v, v->getLocalPoint(canvas().getContentComponent(), canvas().getZoomController().canvasToContent(110, 55)));
  EXPECT_TRUE(has(fmt("mousedown", 16, 10, 5))) << (heard().empty() ? "" : heard()[0]);

  ASSERT_TRUE(canvas().ZoomTo(2.0));
  EXPECT_EQ(v->getMarginForScreen(), 14);
  // The margin is zoomed with the box: (80 + 7 + 7) x 2 = 188.
  EXPECT_EQ(v->getWidth(), 188);
}

TEST_F(BoxViews, InPresentationTheirRectangleIsThePresentationRectangle) {
  t_object *p = patcher();
  // The two rectangles differ in every number, so using the wrong one can't pass. The same 7-unit
  // margin applies: 10 - 7 = 3, 20 - 7 = 13, 30 + 14 = 44, 40 + 14 = 54.
  t_object *b = make(p, "bxplain", 100, 50, 80, 20, R"(,"presentation":1,"presentation_rect":[10,20,30,40])");
  view(p);
  mode(false, true);
  double x, y, w, h;
  viewOf(b)->getBoundsCanvasRelative(x, y, w, h);
  EXPECT_EQ(std::vector<double>({x, y, w, h}), std::vector<double>({3, 13, 44, 54}));
}

// ---- painting

TEST_F(BoxViews, PaintTheContentClippedToTheBoxWithTheViewObjectAndItsContext) {
  t_object *p = patcher();
  t_object *b = make(p, "bxplain", 40, 40, 60, 30);
  view(p);
  mode(true);
  // The pixel checked for the clip is chosen to lie in the outside square at both zooms. At zoom 1
  // it is 7 / 2 - 1 = 2, which is -5 in box units; at zoom 2 it is 14 / 2 - 1 = 6, which is -4.
  // The square covers -6 to -2.
  for (double zoom : {1.0, 2.0}) {
    SCOPED_TRACE(zoom);
    ASSERT_TRUE(canvas().ZoomTo(zoom));
    settle();
    BoxComponent &v = *viewOf(b);
    // Cleared after settling, since settling may already have painted the box and the check below
    // wants the calls of one snapshot only.
    heard().clear();
    const auto img = shot(v);
    EXPECT_EQ(g_paintView, &view_->ob);
    EXPECT_NE(g_paintContext, nullptr);
    EXPECT_EQ(patcherview_get_jgraphics(&view_->ob), nullptr) << "no context outside painting";
    EXPECT_EQ(at(v, img, 6, 6), juce::Colour(0xffff0000));
    // The square drawn at (-6, -6) lies in the margin: clipped away.
    EXPECT_EQ(img.getPixelAt(v.getMarginForScreen() / 2 - 1, v.getMarginForScreen() / 2 - 1).getAlpha(), 0);
    // Without the flag, "paintoverchildren" is not called.
    EXPECT_EQ(std::vector<std::string>(heard()), std::vector<std::string>({"paint"}));
  }
}

TEST_F(BoxViews, PaintOverChildrenOnlyWithTheBoxFlagAndAfterThePaint) {
  t_object *p = patcher();
  t_object *b = make(p, "bxplain", 40, 40, 60, 30);
  // Set in the record before the view is opened, so the view finds it from the start.
  reinterpret_cast<t_jbox *>(b)->paintoverchildren = 1;
  view(p);
  mode(true);
  BoxComponent &v = *viewOf(b);
  auto *child = new juce::Component();  // owned by the view
  v.setContainedComponentOwned(child, true);
  heard().clear();
  const auto img = shot(v);
  EXPECT_EQ(std::vector<std::string>(heard()), std::vector<std::string>({"paint", "paintoverchildren"}));
  // A plain juce::Component draws nothing, so both squares show through the child: (5, 5) lies in
  // the blue one, and (10, 10) only in the red.
  EXPECT_EQ(at(v, img, 5, 5), juce::Colour(0xff0000ff));
  EXPECT_EQ(at(v, img, 10, 10), juce::Colour(0xffff0000));
}

// Which pixel just outside the left edge shows the selection colour.
struct OutlineCase {
  const char *name;
  bool selected, autoLock, frameHover, inspector;
  // Also picks the expected width. The faint outline at 0.4 is the 4-unit one, while 0.8 belongs
  // to the narrow one.
  double alpha;  // 0: no outline
};

void PrintTo(const OutlineCase &c, std::ostream *os) { *os << c.name; }

class BoxOutline : public BoxViews, public ::testing::WithParamInterface<OutlineCase> {};

TEST_P(BoxOutline, ShowsTheOutlineInTheSelectionColour) {
  const auto c = GetParam();
  const t_jrgba sel = themeColour("patcher_box_selection", t_jrgba{0.6, 0.35, 0.9, 1});
  t_object *p = patcher();
  t_object *b = make(p, "bxplain", 40, 40, 60, 30);
  view(p);
  mode(false);
  setLong("autolockunselected", c.autoLock);
  if (c.selected) select({b});
  BoxComponent &v = *viewOf(b);
  v.setInspectorButtonShown(c.inspector);
  if (c.frameHover) {
    // One unit inside the left edge, halfway down, which counts as the frame. The hover state may
    // come later than the event, hence the wait below.
    const auto edge = pixelOf(v, 1, 15);
    ui::mouseMove(v, edge);
    ASSERT_TRUE(ui::pumpUntil([&] { return v.getFrameHover(); }));
  }
  const auto img = shot(v);
  // One unit outside the left edge, and (for the 4-unit outline) three.
  const auto px = at(v, img, -1, 15);
  if (c.alpha == 0) {
    EXPECT_EQ(px.getAlpha(), 0) << hex(px);
  } else {
    EXPECT_TRUE(near(px, juceOf(sel, c.alpha))) << hex(px) << " want " << hex(juceOf(sel, c.alpha));
    const auto far = at(v, img, -3, 15);
    // Three units out tells the widths apart: at alpha 0.4 the wide outline must reach this pixel,
    // and at 0.8 it must be empty.
    EXPECT_EQ(far.getAlpha() != 0, c.alpha < 0.5) << hex(far);
  }
}

// In an unlocked view only selection brings an outline. With autolockunselected on, an unselected
// box shows none until the mouse is on its frame (wide and faint) or its inspector button is shown
// (narrow and strong).
INSTANTIATE_TEST_SUITE_P(
    Cases, BoxOutline,
    ::testing::Values(OutlineCase{"selected", true, false, false, false, 0.8},
                      OutlineCase{"unselected", false, false, false, false, 0},
                      OutlineCase{"autoLockIdle", false, true, false, false, 0},
                      OutlineCase{"autoLockFrameHover", false, true, true, false, 0.4},
                      OutlineCase{"autoLockInspector", false, true, false, true, 0.8}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(BoxViews, ARoundedBoxGetsARoundedOutline) {
  themeColour("patcher_box_selection", t_jrgba{0.6, 0.35, 0.9, 1});
  t_object *p = patcher();
  t_object *square = make(p, "bxplain", 40, 40, 60, 30);
  t_object *round = make(p, "bxplain", 140, 40, 60, 30);
  object_attr_setfloat(round, gensym("cornersize"), 4);
  view(p);
  mode(false);
  select({square, round});
  // The corner one unit outside both edges: on the square outline, off the
  // rounded one (radius 7 leaves the corner empty).
  const auto a = shot(*viewOf(square)), r = shot(*viewOf(round));
  EXPECT_NE(at(*viewOf(square), a, -1, -1).getAlpha(), 0);
  EXPECT_EQ(at(*viewOf(round), r, -1, -1).getAlpha(), 0);
  // The straight part of the left edge must still be outlined. Otherwise the empty corner above
  // could just mean that no outline was drawn.
  EXPECT_NE(at(*viewOf(round), r, -1, 15).getAlpha(), 0);
}

// ---- the frame

// The centre of the box's first inlet circle (7 units, at the placement's
// top-left plus (3.5, 4)) in box coordinates.
juce::Point<double> inletCentre(t_object *b) {
  // Filled by jbox_ioplacement with left, top, width and height, in box coordinates; the index 0
  // and the last argument 0 ask for the first inlet.
  double io[4];
  jbox_ioplacement(b, nullptr, 0, io, nullptr, 0);
  return {io[0] + 3.5, io[1] + 4};
}

// A point inside the box on the cap of the first inlet or outlet.
juce::Point<double> capPoint(t_object *b, bool outlet) {
  // Relative to the circle's centre at 4 units down, an inlet is sampled 1.5 lower and an outlet
  // 1.5 higher. Both move towards the inside of the box, where the cap is drawn over the fill.
  double io[4];
  jbox_ioplacement(b, nullptr, 0, io, nullptr, outlet);
  return {io[0] + 3.5, outlet ? io[1] + 2.5 : io[1] + 5.5};
}

TEST_F(BoxViews, InALockedViewOnlyBoxesMadeToShowThemDrawInletsAndOutlets) {
  t_object *p = patcher();
  t_object *plain = make(p, "bxplain", 40, 40, 60, 30);
  t_object *shown = make(p, "bxlocked", 140, 40, 60, 30);
  view(p);
  mode(true);
  // Just inside the top edge, where the inlet cap lies: the box's fill for
  // the plain box, not for the one that draws them when locked.
  const auto a = shot(*viewOf(plain)), b = shot(*viewOf(shown));
  // The middle of the box, away from the frame and from inlets and outlets, serves as the
  // reference for bare fill.
  const auto fill = hex(at(*viewOf(plain), a, 30, 15));
  for (bool outlet : {false, true}) {
    SCOPED_TRACE(outlet ? "outlet" : "inlet");
    const auto cp = capPoint(plain, outlet);
    // The box is 30 units high, so this keeps the sample at least 1.5 units from the top and
    // bottom edges. On the edge the border's colour would be compared instead of the cap.
    ASSERT_TRUE(cp.y >= 1.5 && cp.y <= 28.5) << cp.y;
    EXPECT_EQ(hex(at(*viewOf(plain), a, cp.x, cp.y)), fill);
    EXPECT_NE(hex(at(*viewOf(shown), b, cp.x, cp.y)), fill);
  }
}

TEST_F(BoxViews, UnlockedBoxesShowConnectedAndUnconnectedCapsInTheirColours) {
  const t_jrgba outColour{0.1, 0.3, 0.9, 1}, inside{0.95, 0.9, 0.2, 1};
  // Two steps are needed: themeColour makes sure that the name exists, and jcolor_setcolor then
  // forces the value, as a colour already in the theme would not take the fallback.
  themeColour("patcher_outlet", outColour);
  themeColour("patcher_io_connected_inside", inside);
  jcolor_setcolor(gensym("patcher_outlet"), &outColour, &outColour);
  jcolor_setcolor(gensym("patcher_io_connected_inside"), &inside, &inside);
  t_object *p = patcher();
  t_object *from = make(p, "bxplain", 40, 40, 60, 30);
  t_object *to = make(p, "bxplain", 40, 140, 60, 30);
  // Only the outlet of the upper box is connected; its inlet stays free. One snapshot of that box
  // therefore shows both kinds of cap.
  connect(p, from, to);
  view(p);
  mode(false);
  BoxComponent &v = *viewOf(from);
  const auto img = shot(v);
  double io[4];
  jbox_ioplacement(from, nullptr, 0, io, nullptr, 1);
  // The connected outlet: the outer ring of its cap in the outlet colour,
  // the middle in the inside colour.
  const auto ring = at(v, img, io[0] + 0.8, io[1] + 3.5), middle = at(v, img, io[0] + 3.5, io[1] + 3);
  // The ring is sampled 0.8 units from the left of the 7-unit circle, where a pixel is only partly
  // covered, hence the wide tolerance.
  EXPECT_TRUE(near(ring, juceOf(outColour), 40)) << hex(ring);
  EXPECT_TRUE(near(middle, juceOf(inside), 40)) << hex(middle);
  // The unconnected inlet's cap differs from the fill.
  const auto cp = capPoint(from, false);
  EXPECT_NE(hex(at(v, img, cp.x, cp.y)), hex(at(v, img, 30, 20)));
}

// The circles don't simply grow with the zoom: at zoom 2 they take up fewer box units, so the same
// points fall on different circles.
struct HiliteCase {
  double zoom;
  bool outerRingAt3;  // the pixel 3 units above the centre is the outer colour
};

void PrintTo(const HiliteCase &c, std::ostream *os) { *os << "zoom " << c.zoom; }

class InletHighlight : public BoxViews, public ::testing::WithParamInterface<HiliteCase> {};

TEST_P(InletHighlight, IsTwoCirclesSizedByTheZoom) {
  const auto c = GetParam();
  // Opaque colours of the test's own for the two circles.
  const t_jrgba inside{0.2, 0.8, 0.2, 1}, hotColour{0.8, 0.2, 0.2, 1};
  themeColour("patcher_io_connected_inside", inside);
  themeColour("patcher_hot_inlet", hotColour);
  jcolor_setcolor(gensym("patcher_io_connected_inside"), &inside, &inside);
  jcolor_setcolor(gensym("patcher_hot_inlet"), &hotColour, &hotColour);
  t_object *p = patcher();
  t_object *b = make(p, "bxplain", 40, 40, 60, 30);
  view(p);
  mode(false);
  ASSERT_TRUE(canvas().ZoomTo(c.zoom));
  settle();
  BoxComponent &v = *viewOf(b);
  v.setHilitedInletOutlet(0, false);
  const auto img = shot(v);
  const auto centre = inletCentre(b);
  // One unit below the centre lies in the inner circle at both zooms.
  EXPECT_TRUE(near(at(v, img, centre.x, centre.y + 1), juceOf(inside))) << hex(at(v, img, centre.x, centre.y + 1));
  const auto ring = at(v, img, centre.x, centre.y - 3);
  // Three units above the centre is still the inner colour at zoom 1, while at zoom 2 the inner
  // circle has ended and the ring shows.
  EXPECT_EQ(!near(ring, juceOf(inside)), c.outerRingAt3) << hex(ring);
  // At zoom 1 the outer circle reaches 5 units up; at zoom 2 only 3.5.
  const auto outer = at(v, img, centre.x, centre.y - 4.8);
  // At 4.8 units up the circle with radius 5 still leaves some colour, while one of 3.5 leaves the
  // pixel fully transparent.
  EXPECT_EQ(outer.getAlpha() != 0, c.zoom < 1.5) << hex(outer);
}

INSTANTIATE_TEST_SUITE_P(Zooms, InletHighlight, ::testing::Values(HiliteCase{1.0, false}, HiliteCase{2.0, true}),
                         [](const auto &info) { return info.param.zoom < 1.5 ? std::string("zoom1") : std::string("zoom2"); });

// An inlet its object calls cold is drawn in the cool colours.
TEST_F(BoxViews, ColdInletsAreDrawnCool) {
  const t_jrgba inside{0.2, 0.8, 0.2, 1}, hotColour{0.8, 0.2, 0.2, 1}, coolColour{0.2, 0.2, 0.85, 1};
  themeColour("patcher_io_connected_inside", inside);
  themeColour("patcher_hot_inlet", hotColour);
  themeColour("patcher_cool_inlet", coolColour);
  jcolor_setcolor(gensym("patcher_io_connected_inside"), &inside, &inside);
  jcolor_setcolor(gensym("patcher_hot_inlet"), &hotColour, &hotColour);
  jcolor_setcolor(gensym("patcher_cool_inlet"), &coolColour, &coolColour);
  t_object *p = patcher();
  t_object *b = make(p, "bxcold", 40, 40, 80, 30);
  view(p);
  mode(false);
  BoxComponent &v = *viewOf(b);
  // Without this check, a class with one inlet would make the second row read a placement for an
  // inlet that doesn't exist.
  ASSERT_EQ(jbox_numinlets(b), 2);
  const struct {
    long inlet;
    t_jrgba ring;
  } rows[] = {{0, hotColour}, {1, coolColour}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.inlet);
    v.setHilitedInletOutlet((int)r.inlet, false);
    const auto img = shot(v);
    double io[4];
    jbox_ioplacement(b, nullptr, r.inlet, io, nullptr, 0);
    // At zoom 1 the outer circle of a highlighted inlet reaches 5 units up.
    const auto ring = at(v, img, io[0] + 3.5, io[1] + 4 - 4.5);
    // The sample lies 4.5 units above the centre, near the rim of the outer circle, so
    // anti-aliasing mixes the colour and the tolerance is raised.
    EXPECT_TRUE(near(ring, juceOf(r.ring), 40)) << hex(ring);
  }
}

// The mouse put on a box by its view finds the box's object under it, and
// the patcher over the empty canvas.
TEST_F(BoxViews, TheMouseNamesTheBoxOrPatcherUnderIt) {
  t_object *p = patcher();
  t_object *b = make(p, "bxplain", 40, 40, 60, 30);
  view(p);
  mode(false);
  t_object *v = canvas().getView();
  BoxComponent &bv = *viewOf(b);
  // Moves the real pointer of the desktop, not just a simulated event. The position is then read
  // back in screen coordinates, and the test stops if it did not land on the box.
  jmouse_setposition_box(v, b, 30, 15);
  ui::pump(30);
  int x = -1, y = -1;
  jmouse_getposition_global(&x, &y);
  ASSERT_TRUE(bv.getScreenBounds().contains(x, y)) << x << "," << y << " " << bv.getScreenBounds().toString();
  // The toolkit learns of the pointer from its events.
  ui::mouseMove(bv, bv.getLocalPoint(nullptr, juce::Point<int>(x, y)));
  EXPECT_EQ(jmouse_getobject(), jbox_get_object(b));
  auto &content = *canvas().getContentComponent();
  // Box coordinates end at canvas (100, 70), so (300, 250) is well clear of the box and its
  // margin.
  const auto empty = canvas().getZoomController().canvasToContent(300, 250);
  ui::mouseMove(content, empty);
  EXPECT_EQ(jmouse_getobject(), p);
}

TEST_F(BoxViews, InPresentationModeNoInletsOutletsOrPresentationFrameAreDrawn) {
  const t_jrgba frame = themeColour("presentation_frame", t_jrgba{0.4, 0.35, 0.8, 1});
  t_object *p = patcher();
  // The presentation rectangle equals the patching one, so the same sample points mean the same
  // places in both snapshots.
  t_object *b = make(p, "bxplain", 40, 40, 60, 30, R"(,"presentation":1,"presentation_rect":[40,40,60,30])");
  view(p);
  mode(false);
  BoxComponent &v = *viewOf(b);
  const auto patching = shot(v);
  // 5-unit frame centred on the edge: 2 units outside shows its colour.
  EXPECT_TRUE(near(at(v, patching, -2, 15), juceOf(frame), 40)) << hex(at(v, patching, -2, 15));
  mode(false, true);
  const auto presenting = shot(v);
  EXPECT_EQ(at(v, presenting, -2, 15).getAlpha(), 0);
  const auto cp = capPoint(b, false);
  EXPECT_EQ(hex(at(v, presenting, cp.x, cp.y)), hex(at(v, presenting, 30, 20)));
  // Shows that the sampled point did carry an inlet while patching. Without it, the match with the
  // fill in presentation would prove nothing.
  EXPECT_NE(hex(at(v, patching, cp.x, cp.y)), hex(at(v, patching, 30, 20)));
}

TEST_F(BoxViews, AnAutoLockedBoxHearsFocusAsItsSelectionChanges) {
  t_object *p = patcher();
  t_object *b = make(p, "bxplain", 40, 40, 60, 30);
  view(p);
  mode(false);
  setLong("autolockunselected", 1);
  BoxComponent &v = *viewOf(b);
  select({b});
  v.getTopLevelComponent()->toFront(true);
  v.grabKeyboardFocus();
  ASSERT_TRUE(ui::pumpUntil([&] { return v.hasKeyboardFocus(false); }));
  // Drops the messages from taking the focus, so only those caused by the two selection changes
  // remain.
  heard().clear();
  // The component keeps the keyboard focus throughout. Losing the selection makes an auto-locked
  // box operable, so its object is told it has focus; selecting it again takes that away. Hence
  // gained first, then lost.
  select({});
  EXPECT_TRUE(v.isFocusMessageSent());
  select({b});
  std::vector<std::string> focus;
  for (auto &l : heard())
    if (l.rfind("focus", 0) == 0) focus.push_back(l);
  EXPECT_EQ(focus, std::vector<std::string>({"focusgained", "focuslost"}));
}

// The marks over the frame, each at a point of its own, over the fill.
struct MarkCase {
  const char *name;
  bool locked, dragover, annotation;
  double bx, by;
  juce::Colour colour;  // 0: the fill shows
  double alpha;
};

void PrintTo(const MarkCase &c, std::ostream *os) { *os << c.name; }

class BoxMarks : public BoxViews, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(BoxMarks, AreDrawnOverTheBoxInTheirColours) {
  const auto c = GetParam();
  t_object *p = patcher();
  t_object *b = make(p, "bxplain", 40, 40, 60, 30);
  auto *rec = reinterpret_cast<t_jbox *>(b);
  rec->dragover = c.dragover;
  if (c.annotation) object_attr_setsym(b, gensym("annotation"), gensym("a note"));
  view(p);
  mode(c.locked);
  BoxComponent &v = *viewOf(b);
  const auto img = shot(v);
  const juce::Colour fill(0xffe5e5e5);  // 0.9 grey
  const auto px = at(v, img, c.bx, c.by);
  // The mark is blended over the fill by its alpha. For the drop target, blue 0x0000cd at 0.25
  // over 229 gives red and green of about 172 and a blue of about 223. With alpha 0 the pixel has
  // to match the middle of the box.
  const auto want = c.alpha == 0 ? at(v, img, 30, 20) : fill.overlaidWith(c.colour.withAlpha((float)c.alpha));
  EXPECT_TRUE(near(px, want, 8)) << hex(px) << " want " << hex(want);
}

// Each mark is sampled where the other doesn't reach: the drop mark by the left edge at (4, 15),
// the annotation mark 6 units from the top and right edges of the 60-unit box.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoxMarks,
    ::testing::Values(MarkCase{"dropTarget", true, true, false, 4, 15, juce::Colour(0xff0000cd), 0.25},
                      MarkCase{"noDrop", true, false, false, 4, 15, {}, 0},
                      MarkCase{"annotationUnlocked", false, false, true, 54, 6, juce::Colour(0xffeee8aa), 0.7},
                      MarkCase{"annotationLocked", true, false, true, 54, 6, {}, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- layers and buffering

TEST_F(BoxViews, LayersAreInvalidatedByResizeLockAndFrameChangesOnly) {
  t_object *p = patcher();
  t_object *b = make(p, "bxplain", 40, 40, 60, 30);
  view(p);
  mode(false);
  BoxComponent &v = *viewOf(b);
  // Painting is what creates and fills the layers, so a snapshot is needed before they can be
  // looked up.
  shot(v);
  auto *frame = zel::graphics::boxlayer_cast(v.getLayer(gensym("#framelayer"), false));
  auto *bg = zel::graphics::boxlayer_cast(v.getLayer(gensym("#bglayer"), false));
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(frame->invalid, 0);
  ASSERT_NE(frame->surface, nullptr);
  // A marked corner pixel survives as long as the layer is not drawn again.
  const t_jrgba mark{1, 0, 1, 1};
  // A cache counts as kept only if the layer is valid, still has a surface and its corner pixel is
  // still magenta. Drawing the layer again wipes the mark, so the test sees redraws without
  // hooking into the painter.
  auto marked = [&] {
    if (frame->invalid || !frame->surface) return false;
    t_jrgba c{};
    jgraphics_image_surface_get_pixel(frame->surface, 0, 0, &c);
    return c.red > 0.9 && c.green < 0.1 && c.blue > 0.9 && c.alpha > 0.9;
  };
  jgraphics_image_surface_set_pixel(frame->surface, 0, 0, mark);
  shot(v);
  EXPECT_TRUE(marked()) << "a second paint reuses the caches";

  struct Step {
    const char *name;
    std::function<void()> run;
  } steps[] = {
      {"resize", [&] { object_attr_setdouble_array(b, gensym("patching_rect"), 4, std::array<double, 4>{40, 40, 80, 30}.data()); }},
      {"lock", [&] { mode(true); }},
      {"presentation", [&] { mode(true, true); }},
      {"zoom", [&] { canvas().ZoomTo(2.0); }},
  };
  // Each round paints first to get a valid layer, plants the mark, makes one change and paints
  // again. The changes add up: the zoom step runs on a box already widened to 80, locked and in
  // presentation. The layer pointer is kept over all rounds, so only the surface may be replaced,
  // not the layer.
  for (auto &s : steps) {
    SCOPED_TRACE(s.name);
    shot(v);
    ASSERT_NE(frame->surface, nullptr);
    jgraphics_image_surface_set_pixel(frame->surface, 0, 0, mark);
    ASSERT_TRUE(marked());
    s.run();
    settle();
    shot(v);
    EXPECT_FALSE(marked());
  }
}

TEST_F(BoxViews, LockingTellsTheObjectAndSetsTheFocusRules) {
  t_object *p = patcher();
  t_object *plain = make(p, "bxplain", 40, 40, 60, 30);
  t_object *hilite = make(p, "bxplain", 140, 40, 60, 30);
  reinterpret_cast<t_jbox *>(hilite)->canhilite = 1;
  view(p);
  mode(false);
  EXPECT_TRUE(viewOf(plain)->getWantsKeyboardFocus());
  heard().clear();
  setLong("locked", 1);
  settle();
  // The prefix also counts lines without a view, so the next check is needed to show that both
  // messages carried one.
  EXPECT_EQ(count("notify_locked"), 2) << "once for each box";
  EXPECT_EQ(count("notify_locked (no view)"), 0);
  EXPECT_FALSE(viewOf(plain)->getWantsKeyboardFocus());
  EXPECT_FALSE(viewOf(plain)->getMouseClickGrabsKeyboardFocus());
  // A box with canhilite set is the exception: it may still take keys in a locked view, while the
  // plain one gives up keyboard focus altogether.
  EXPECT_TRUE(viewOf(hilite)->getWantsKeyboardFocus());
}

TEST_F(BoxViews, ABoxWithoutBorderDrawsItsFrameWithoutALayer) {
  t_object *p = patcher();
  t_object *b = make(p, "bxplain", 40, 40, 60, 30);
  reinterpret_cast<t_jbox *>(b)->drawborder = 0;
  view(p);
  mode(false);
  BoxComponent &v = *viewOf(b);
  const auto img = shot(v);
  // The second argument is false, so the lookup doesn't make the layer it is asked about.
  EXPECT_EQ(v.getLayer(gensym("#framelayer"), false), nullptr);
  // The inlet is still drawn.
  const auto cp = capPoint(b, false);
  EXPECT_NE(hex(at(v, img, cp.x, cp.y)), hex(at(v, img, 30, 20)));
}

TEST_F(BoxViews, BufferingFollowsTheZoomAndTheSizeLimit) {
  t_object *p = patcher();
  t_object *b = make(p, "bxplain", 40, 40, 60, 30);
  view(p);
  mode(true);
  BoxComponent &v = *viewOf(b);
  ASSERT_TRUE(canvas().ZoomTo(5.0));
  settle();
  // Asked for at zoom 5, where no image is made. The request is remembered all the same: once the
  // zoom drops to 4, the cache appears without a second call.
  v.setBufferedToImage(true);
  EXPECT_EQ(v.getCachedComponentImage(), nullptr);
  ASSERT_TRUE(canvas().ZoomTo(4.0));
  settle();
  EXPECT_NE(v.getCachedComponentImage(), nullptr);

  const int old = pvlinks::max_buffer_to_image_size();
  // The limit is set to the view's present width, (60 + 14) x 4 = 296 pixels, and the height is
  // then changed by one to make the view decide again. A side equal to the limit is already too
  // large.
  pvlinks::max_buffer_to_image_size() = v.getWidth();
  v.setSize(v.getWidth(), v.getHeight() + 1);
  EXPECT_EQ(v.getCachedComponentImage(), nullptr) << "as large as the limit";
  // The function returns a reference to a process-wide value, so it has to be put back or later
  // tests would lose their buffering.
  pvlinks::max_buffer_to_image_size() = old;
}

TEST_F(BoxViews, AContainedComponentIsLaidOutInTheBoxAndTakesNoClicksUnlocked) {
  t_object *p = patcher();
  t_object *b = make(p, "bxplain", 40, 40, 60, 30);
  view(p);
  mode(false);
  ASSERT_TRUE(canvas().ZoomTo(2.0));
  settle();
  BoxComponent &v = *viewOf(b);
  auto *c = new juce::Component();
  bool ownClicks = false, ownChildClicks = false;
  // Saved before the component is handed over, because the view switches both off when unlocked
  // and must bring back just these values when locked.
  c->getInterceptsMouseClicks(ownClicks, ownChildClicks);
  v.setContainedComponentOwned(c, true);
  // With true as second argument the child keeps unscaled bounds, margin 7 and size 60 x 30, and a
  // transform doubles them in the parent. With false, further down, the bounds themselves are in
  // zoomed pixels.
  EXPECT_EQ(c->getBounds(), juce::Rectangle<int>(7, 7, 60, 30));
  EXPECT_EQ(c->getBoundsInParent(), juce::Rectangle<int>(14, 14, 120, 60));
  bool self = true, children = true;
  c->getInterceptsMouseClicks(self, children);
  EXPECT_FALSE(self || children);
  mode(true);
  c->getInterceptsMouseClicks(self, children);
  EXPECT_EQ(self, ownClicks);
  EXPECT_EQ(children, ownChildClicks);

  auto *d = new juce::Component();
  v.setContainedComponentOwned(d, false);
  EXPECT_EQ(d->getBounds(), juce::Rectangle<int>(14, 14, 120, 60));
  // The box gave c up when d replaced it, so the test has to delete it. d is owned by the box and
  // is not deleted here.
  delete c;
}

// Counts the deletions of the component it stands for.
struct CountedComponent : juce::Component {
  // Holds a reference to the counter, so the counter must outlive the component. In the tests it
  // is declared first.
  explicit CountedComponent(int &deletions) : deletions_(deletions) {}
  ~CountedComponent() override { ++deletions_; }
  int &deletions_;
};

// Checks the ownership table: the box deletes the component only if it owns it and has not been
// told to forget it. Forgetting clears the pointer and the ownership together.
TEST_F(BoxViews, AContainedComponentIsDeletedOnceWhoeverOwnsIt) {
  const struct {
    const char *name;
    bool owned, forget;
    int deletedByTheBox;
  } rows[] = {
      {"owned", true, false, 1},
      {"owned, then forgotten", true, true, 0},
      {"non-owned", false, false, 0},
      {"non-owned, then forgotten", false, true, 0},
  };
  for (const auto &row : rows) {
    t_object *p = patcher();
    t_object *b = make(p, "bxplain", 40, 40, 60, 30);
    view(p);
    BoxComponent *v = viewOf(b);
    ASSERT_NE(v, nullptr) << row.name;
    int deletions = 0;
    auto *c = new CountedComponent(deletions);
    // Becomes null by itself when the component is deleted. That tells the end of the loop whether
    // a delete is still due, without touching a pointer that may be dead.
    juce::Component::SafePointer<juce::Component> alive(c);
    if (row.owned)
      v->setContainedComponentOwned(c, true);
    else
      v->setContainedComponentNonOwned(c, true);
    EXPECT_EQ(v->getContainedComponent(), c) << row.name;
    EXPECT_EQ(v->ownsContainedComponent(), row.owned) << row.name;
    if (row.forget) {
      v->forgetContainedComponent();
      EXPECT_EQ(v->getContainedComponent(), nullptr) << row.name;
      EXPECT_FALSE(v->ownsContainedComponent()) << row.name;
    }
    jpatcher_deleteobj(p, b);
    settle();
    ASSERT_EQ(viewOf(b), nullptr) << row.name;
    EXPECT_EQ(deletions, row.deletedByTheBox) << row.name;
    // What the box did not delete is the caller's to delete, once.
    if (alive) delete c;
    EXPECT_EQ(deletions, 1) << row.name;
  }
}

TEST_F(BoxViews, AReplacedContainedComponentGoesBackToTheCaller) {
  t_object *p = patcher();
  t_object *b = make(p, "bxplain", 40, 40, 60, 30);
  view(p);
  int first = 0, second = 0;
  auto *a = new CountedComponent(first);
  auto *c = new CountedComponent(second);
  viewOf(b)->setContainedComponentOwned(a, true);
  viewOf(b)->setContainedComponentOwned(c, true);
  jpatcher_deleteobj(p, b);
  settle();
  // Replacing doesn't delete, even though the first component was handed over as owned. Only the
  // one still held when the box goes is deleted with it.
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  delete a;
  EXPECT_EQ(first, 1);
}

TEST_F(BoxViews, AProgressBarFollowsTheCallersValue) {
  t_object *p = patcher();
  t_object *b = make(p, "bxplain", 40, 40, 60, 30);
  view(p);
  BoxComponent &v = *viewOf(b);
  // The bar reads this variable through the pointer while it runs, so it must stay alive until
  // stopProgress.
  double value = 0.25;
  v.startProgress(&value);
  ASSERT_NE(v.getProgressBar(), nullptr);
  EXPECT_EQ(v.getProgressBar()->getBounds(), juce::Rectangle<int>(7, 7, 60, 30));
  value = 0.75;
  // JUCE moves a progress bar towards its value step by step, so time must pass before the picture
  // shows 0.75. Three quarters of 60 units is 45: x 30 and 40 are filled, x 55 is not.
  ui::pump(1200);
  const auto img = shot(v);
  EXPECT_NE(at(v, img, 30, 15), at(v, img, 55, 15)) << "filled to three quarters only";
  EXPECT_EQ(at(v, img, 30, 15), at(v, img, 40, 15));
  v.stopProgress();
  EXPECT_EQ(v.getProgressBar(), nullptr);
}

// ---- mouse

TEST_F(BoxViews, AnOperatedPressOpensAGestureAndTheReleaseClosesIt) {
  t_object *p = patcher();
  t_object *b = make(p, "bxplain", 40, 40, 60, 30);
  view(p);
  mode(true);
  BoxComponent &v = *viewOf(b);
  const auto pt = pixelOf(v, 20, 10);
  ui::mouseDown(v, pt);
  EXPECT_EQ(v.getActiveSourceCount(), 1u);
  // At zoom 1 six pixels are six units, so the drag arrives at x 26.
  ui::mouseDown(v, pt + juce::Point<int>(6, 0));  // the same source again: a drag
  ui::mouseUp(v, pt + juce::Point<int>(6, 0));
  EXPECT_EQ(v.getActiveSourceCount(), 0u);
  EXPECT_TRUE(has(fmt("mousedown", 16, 20, 10)));
  EXPECT_TRUE(has(fmt("mousedrag", 16, 26, 10)));
  EXPECT_EQ(count("mouseup"), 1);
  EXPECT_EQ(gestureWatch().openAtDown, 1);
  // One end although the box subscribed twice in its "mousedown".
  EXPECT_EQ(gestureWatch().ends, 1);
  EXPECT_EQ(usergesture_isopen(1), 0);
}

// A second input source: JUCE on Linux makes pen sources (its touch
// sources need a touch screen), a source of its own beside the mouse.
TEST_F(BoxViews, AReleaseAfterTheViewWasUnlockedStillEndsThePress) {
  t_object *p = patcher();
  t_object *b = make(p, "bxplain", 40, 40, 60, 30);
  view(p);
  mode(true);
  BoxComponent &v = *viewOf(b);
  ui::mouseDown(v, pixelOf(v, 20, 10));
  // The view is unlocked while the button is held. The release must still go to the box that took
  // the press, or its source would stay active and the gesture open.
  setLong("locked", 0);
  ui::mouseUp(v, pixelOf(v, 20, 10));
  EXPECT_EQ(v.getActiveSourceCount(), 0u);
  EXPECT_EQ(gestureWatch().openAtDown, 1);
  EXPECT_EQ(gestureWatch().ends, 1);
  EXPECT_EQ(usergesture_isopen(1), 0);
  EXPECT_EQ(count("mouseup"), 1);
}

TEST_F(BoxViews, ASecondSourceIsNotSentWhileTheFirstHoldsThePress) {
  t_object *p = patcher();
  t_object *b = make(p, "bxplain", 40, 40, 60, 30);
  t_object *t = make(p, "bxtouch", 140, 40, 60, 30);
  view(p);
  mode(true);
  // Sends events straight to the window's peer as a pen, with the left button down or no button at
  // all. The point is first converted from the box view to the peer's component.
  auto pen = [&](BoxComponent &v, juce::Point<int> at, bool down) {
    auto *peer = v.getPeer();
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::pen,
                           peer->getComponent().getLocalPoint(&v, at).toFloat(),
                           down ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(), 1.0f, 0.0f,
                           juce::Time::currentTimeMillis());
  };
  BoxComponent &v = *viewOf(b);
  // JUCE makes the pen source on its first event and drops that event.
  pen(v, pixelOf(v, 30, 10), false);
  ui::mouseDown(v, pixelOf(v, 10, 10));
  pen(v, pixelOf(v, 30, 10), true);
  // Makes sure that JUCE really has two sources down. If the pen press had been lost, the counts
  // below would hold for the wrong reason.
  ASSERT_EQ(juce::Desktop::getInstance().getNumDraggingMouseSources(), 2);
  pen(v, pixelOf(v, 38, 12), true);
  pen(v, pixelOf(v, 38, 12), false);
  ui::mouseUp(v, pixelOf(v, 10, 10));
  // The mouse pressed first and holds the box. The pen's press, drag and release leave no line,
  // and the mouse's own release still arrives.
  EXPECT_EQ(count("mousedown"), 1) << joined();
  EXPECT_EQ(count("mousedrag"), 0);
  EXPECT_EQ(count("mouseup"), 1);
  EXPECT_EQ(v.getActiveSourceCount(), 0u);

  // A multitouch class hears both, each with its record.
  BoxComponent &w = *viewOf(t);
  heard().clear();
  ui::mouseDown(w, pixelOf(w, 10, 10));
  pen(w, pixelOf(w, 30, 10), true);
  EXPECT_EQ(w.getActiveSourceCount(), 2u);
  pen(w, pixelOf(w, 30, 10), false);
  ui::mouseUp(w, pixelOf(w, 10, 10));
  // The records differ by type, 1 for the mouse and 3 for the pen, and each source starts at index
  // 0. Both must be read to tell the presses apart.
  EXPECT_TRUE(has("mt_mousedown 1 0")) << joined();
  EXPECT_TRUE(has("mt_mousedown 3 0")) << joined();
  EXPECT_EQ(w.getActiveSourceCount(), 0u);
}

TEST_F(BoxViews, DragDeltaModeSendsRealMovementAndPutsThePointerBack) {
  t_object *p = patcher();
  t_object *b = make(p, "bxplain", 40, 40, 60, 30);
  reinterpret_cast<t_jbox *>(b)->mousedragdelta = 1;
  view(p);
  mode(true);
  BoxComponent &v = *viewOf(b);
  const auto pt = pixelOf(v, 20, 10);
  // The real pointer is put at the press point, since the last check compares the desktop's
  // position with that point after the release.
  juce::Desktop::setMousePosition(v.localPointToGlobal(pt));
  ui::pump(50);
  ui::mouseDown(v, pt);
  ui::mouseDown(v, pt + juce::Point<int>(8, 0));
  // The same point again gives a movement of (0, 0), which must not be sent. The next event moves
  // only down, so of the four events after the press two become messages: (8, 0) and (0, 5).
  ui::mouseDown(v, pt + juce::Point<int>(8, 0));
  ui::mouseDown(v, pt + juce::Point<int>(8, 5));
  ui::mouseUp(v, pt + juce::Point<int>(8, 5));
  ui::pump(50);
  EXPECT_EQ(count("mousedragdelta"), 2) << "no message without movement";
  EXPECT_TRUE(has(fmt("mousedragdelta", 16, 8, 0)));
  EXPECT_TRUE(has(fmt("mousedragdelta", 16, 0, 5)));
  // A release names the button that went up.
  EXPECT_TRUE(has(fmt("mouseup", 16, 20, 10))) << joined();
  EXPECT_EQ(juce::Desktop::getMousePosition(), v.localPointToGlobal(pt));
}

TEST_F(BoxViews, UnlockedInteractionOperatesTheBoxButNotOnItsInletsOrOutlets) {
  behaviour().unlocked = true;
  t_object *p = patcher();
  t_object *b = make(p, "bxplain", 40, 40, 60, 30);
  view(p);
  mode(false);
  BoxComponent &v = *viewOf(b);
  ui::click(v, pixelOf(v, 30, 15));
  EXPECT_TRUE(has(fmt("mousedown", 16, 30, 15)));
  heard().clear();
  double io[4];
  jbox_ioplacement(b, nullptr, 0, io, nullptr, 0);
  // The middle of the inlet, but at least half a unit below the top edge, since an inlet's
  // placement can reach above the box.
  const juce::Point<double> on{io[0] + io[2] / 2, std::max(0.5, io[1] + io[3] / 2)};
  long area = 0, index = -1;
  jbox_hittest(b, &view_->ob, 0, &area, &index, 40 + on.x, 40 + on.y);
  // Area 2 with this point confirms that the hit test sees an inlet here. Without that, a missing
  // "mousedown" could come from a click that hit nothing.
  ASSERT_EQ(area, 2) << io[0] << " " << io[1] << " " << io[2] << " " << io[3];
  ui::click(v, pixelOf(v, on.x, on.y));
  EXPECT_EQ(count("mousedown"), 0) << "the inlet goes to the canvas";
}

struct ContextCase {
  const char *name;
  bool help;
  juce::ModifierKeys mods;
  long answer;
  bool contextSent, downSent;
};

void PrintTo(const ContextCase &c, std::ostream *os) { *os << c.name; }

class ContextClick : public BoxViews, public ::testing::WithParamInterface<ContextCase> {};

TEST_P(ContextClick, InALockedViewAsksTheBoxFirst) {
  const auto c = GetParam();
  // Static because the preference keeps this address for as long as the program runs. The option
  // is defined once, by the first case, and later cases only change the value behind it.
  static char helpOption = 0;
  static t_object *defined =
      preferences_defineoption("helpinlockedpatchers", "Help In Locked Patchers", "Assistance", &helpOption, nullptr, 0);
  if (c.help && !defined) GTEST_SKIP() << "no preferences in this program";
  helpOption = c.help ? 1 : 0;
  if (defined) {
    ASSERT_EQ(preferences_getlong("helpinlockedpatchers"), c.help ? 1 : 0);
  }
  behaviour().contextAnswer = c.answer;
  t_object *p = patcher();
  t_object *b = make(p, "bxplain", 40, 40, 60, 30);
  view(p);
  mode(true);
  BoxComponent &v = *viewOf(b);
  ui::mouseDown(v, pixelOf(v, 10, 10), c.mods);
  ui::mouseUp(v, pixelOf(v, 10, 10), {});
  EXPECT_EQ(count("boxcontextmenu") == 1, c.contextSent);
  EXPECT_EQ(count("mousedown") == 1, c.downSent);
  EXPECT_EQ(v.getActiveSourceCount(), 0u);
  // Put back because the variable outlives the case.
  helpOption = 0;
}

// In the help case the box would answer 1, yet it isn't asked at all: with the option on, alt and
// the right button go through as a normal press. The left-button case shows that the answer has no
// effect without a context click.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContextClick,
    ::testing::Values(
        ContextCase{"handled", false, juce::ModifierKeys::rightButtonModifier, 1, true, false},
        ContextCase{"notHandled", false, juce::ModifierKeys::rightButtonModifier, 0, true, true},
        ContextCase{"helpWithOption", true,
                    juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::altModifier), 1,
                    false, true},
        ContextCase{"plainPress", false, juce::ModifierKeys::leftButtonModifier, 1, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(BoxViews, AWheelInALockedViewGoesToTheBoxWithBothDeltas) {
  t_object *p = patcher();
  t_object *b = make(p, "bxplain", 40, 40, 60, 30);
  view(p);
  mode(true);
  BoxComponent &v = *viewOf(b);
  // The first two values are the horizontal and vertical deltas. They must reach the box unscaled
  // and with their signs, together with the box point.
  juce::MouseWheelDetails wheel{0.25f, -0.5f, false, false, false};
  v.getPeer()->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse,
                                v.getPeer()->getComponent().getLocalPoint(&v, pixelOf(v, 10, 5)).toFloat(),
                                juce::Time::currentTimeMillis(), wheel);
  EXPECT_TRUE(has("mousewheel 0 10.0 5.0 0.25 -0.50")) << (heard().empty() ? "" : heard().back());
}

TEST_F(BoxViews, ABoxThatFreesItselfInMousedownDoesNotCrashTheView) {
  behaviour().freeOnDown = true;
  t_object *p = patcher();
  t_object *b = make(p, "bxplain", 40, 40, 60, 30);
  reinterpret_cast<t_jbox *>(b)->mousedragdelta = 1;
  view(p);
  mode(true);
  juce::Component::SafePointer<BoxComponent> v(viewOf(b));
  const auto pt = pixelOf(*v, 10, 10);
  // The view is destroyed during the press, so later events can't be sent through it. The
  // top-level component stays, and the point is converted to it while the view still exists.
  auto &top = *v->getTopLevelComponent();
  const auto inTop = top.getLocalPoint(v.getComponent(), pt);
  ui::mouseDown(top, inTop);
  EXPECT_EQ(v.getComponent(), nullptr);
  ui::mouseDown(top, inTop + juce::Point<int>(5, 5));
  ui::mouseUp(top, inTop + juce::Point<int>(5, 5));
  EXPECT_TRUE(canvas().getBoxViews().empty());
  EXPECT_EQ(gestureWatch().openAtDown, 1);
  // The gesture was opened for a box that is now gone. It must still end once, or it would stay
  // open for whatever the user does next.
  EXPECT_EQ(gestureWatch().ends, 1);
  EXPECT_EQ(usergesture_isopen(1), 0);
}

TEST_F(BoxViews, BoxListenersHearEnterPressAndLeaveWithBoxPoints) {
  // The listener's methods have no captures, so they find the test's vector through this static
  // pointer. The listener is removed and freed before the vector goes out of scope.
  static std::vector<std::string> *told = nullptr;
  std::vector<std::string> lines;
  told = &lines;
  static t_class *k = [] {
    t_class *c = class_new("bxlistener", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    for (const char *m : {"boxmouseenter", "boxmouseleave", "boxmousedown"}) {
      class_addmethod(c, zel::asMethod(+[](t_object *, t_object *, t_object *, double *pt, long mods) {
                        char line[64];
                        std::snprintf(line, sizeof line, "%.0f %.0f %ld", pt[0], pt[1], mods);
                        told->push_back(line);
                      }),
                      m, atomtype_cant, 0);
    }
    class_register(gensym("nobox"), c);
    return c;
  }();
  // Each method records the same line; the message is told by the order.
  t_object *listener = static_cast<t_object *>(object_alloc(k));
  t_object *p = patcher();
  t_object *b = make(p, "bxplain", 40, 40, 60, 30);
  pvlinks::jpatcher_addboxlistener(p, listener);
  view(p);
  mode(true);
  BoxComponent &v = *viewOf(b);
  // Two children that split the box at x 30, so that moving from 10 to 40 crosses from one to the
  // other without leaving the box.
  auto *left = new juce::Component(), *right = new juce::Component();
  v.addAndMakeVisible(left);
  v.addAndMakeVisible(right);
  left->setBounds(pixelOf(v, 0, 0).x, pixelOf(v, 0, 0).y, 30, 30);
  right->setBounds(pixelOf(v, 30, 0).x, pixelOf(v, 30, 0).y, 30, 30);
  ui::mouseMove(v, pixelOf(v, 10, 10));
  ui::mouseMove(v, pixelOf(v, 40, 10));
  ui::mouseMove(v, pixelOf(v, 45, 10));
  // Crossing into the second child is neither a leave nor a new enter for the box. The single line
  // has the point where the mouse came in, with no modifiers.
  EXPECT_EQ(lines, std::vector<std::string>({"10 10 0"})) << "one enter, no leave between children";
  ui::mouseDown(v, pixelOf(v, 45, 12));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "45 12 16");
  ui::mouseUp(v, pixelOf(v, 45, 12));
  ui::mouseMove(*v.getTopLevelComponent(), {2, 2});
  EXPECT_EQ(lines.size(), 3u) << "leave at last";
  pvlinks::jpatcher_removeboxlistener(p, listener);
  // The view only shows these children and doesn't own them, so the test deletes them while their
  // parent still exists.
  delete left;
  delete right;
  freeobject(listener);
}

// ---- keys and focus

TEST_F(BoxViews, AKeyFilterCanTakeTheTextCharacterAway) {
  behaviour().filterToDelete = true;
  t_object *p = patcher();
  t_object *b = make(p, "bxplain", 40, 40, 60, 30);
  view(p);
  BoxComponent &v = *viewOf(b);
  juce::KeyPress key('a', juce::ModifierKeys(), 'a');
  EXPECT_TRUE(v.keyPressedFilter(key));
  // The filter answered with character 127 and code 0; the key is left with neither a character
  // nor a code, so a text field that gets it next has nothing to insert.
  EXPECT_EQ(key.getTextCharacter(), 0);
  EXPECT_EQ(key.getKeyCode(), 0);

  behaviour().filterToDelete = false;
  juce::KeyPress kept('b', juce::ModifierKeys::shiftModifier, 'B');
  // When the filter declines, the key must come back whole, with its character and its shift.
  EXPECT_FALSE(v.keyPressedFilter(kept));
  EXPECT_EQ(kept.getTextCharacter(), 'B');
  EXPECT_TRUE(kept.getModifiers().isShiftDown());
}

TEST_F(BoxViews, HeldKeysGetTheirKeyupWhenFocusGoesAndAnUnhandledEscapeReturnsFocus) {
  t_object *p = patcher();
  t_object *b = make(p, "bxplain", 40, 40, 60, 30);
  reinterpret_cast<t_jbox *>(b)->canhilite = 1;
  view(p);
  mode(true);
  BoxComponent &v = *viewOf(b);
  v.notify_canhilite(true);
  v.getTopLevelComponent()->toFront(true);
  v.grabKeyboardFocus();
  ASSERT_TRUE(ui::pumpUntil([&] { return v.hasKeyboardFocus(false); }));
  EXPECT_TRUE(ui::keyPress(v, juce::KeyPress('x', {}, 'x')));
  // The list belongs to the class, not to one view, so a key left in it would carry over to other
  // boxes and tests.
  EXPECT_EQ(BoxComponent::heldKeys().size(), 1u);
  canvas().getContentComponent()->grabKeyboardFocus();
  ui::pump(30);
  // 120 is the code of 'x'. No release was sent: losing the focus alone makes the view deliver the
  // missing "keyup" and empty the list.
  EXPECT_TRUE(has("keyup 120"));
  EXPECT_TRUE(BoxComponent::heldKeys().empty());

  behaviour().handleKeys = false;
  heard().clear();
  v.grabKeyboardFocus();
  ASSERT_TRUE(ui::pumpUntil([&] { return v.hasKeyboardFocus(false); }));
  ui::keyPress(v, juce::KeyPress(juce::KeyPress::escapeKey));
  // The box was offered the Escape first and returned 0; only then does the view give up the
  // focus. The count below shows that it was offered just once.
  EXPECT_FALSE(v.hasKeyboardFocus(false));
  EXPECT_EQ(count("key "), 1);
}

TEST_F(BoxViews, FocusMessagesComeInPairs) {
  t_object *p = patcher();
  t_object *b = make(p, "bxplain", 40, 40, 60, 30);
  reinterpret_cast<t_jbox *>(b)->canhilite = 1;
  view(p);
  mode(true);
  BoxComponent &v = *viewOf(b);
  auto *field = new juce::Component();
  field->setWantsKeyboardFocus(true);
  // The focus goes to a child here, not to the box view itself. The object must hear of it all the
  // same, once for each gain and once for each loss.
  v.setContainedComponentOwned(field, false);
  v.getTopLevelComponent()->toFront(true);
  for (int i = 0; i < 2; ++i) {
    field->grabKeyboardFocus();
    ASSERT_TRUE(ui::pumpUntil([&] { return field->hasKeyboardFocus(false); }));
    canvas().getContentComponent()->grabKeyboardFocus();
    ASSERT_TRUE(ui::pumpUntil([&] { return !field->hasKeyboardFocus(false); }));
  }
  std::vector<std::string> focus;
  for (auto &l : heard())
    if (l.rfind("focus", 0) == 0) focus.push_back(l);
  EXPECT_EQ(focus, std::vector<std::string>({"focusgained", "focuslost", "focusgained", "focuslost"}));
}

// ---- tooltips, annotations, selection query

TEST_F(BoxViews, ATipAtTheBottomOfTheScreenIsMovedUpAndCutToTheArea) {
  t_object *p = patcher();
  t_object *b = make(p, "bxplain", 40, 40, 60, 30);
  object_attr_setsym(b, gensym("hint"), gensym("a hint"));
  behaviour().hintDelay = 250;
  view(p);
  mode(true);
  BoxComponent &v = *viewOf(b);
  EXPECT_EQ(v.getTooltip(), "a hint");
  EXPECT_EQ(v.getDelayBeforeTipAppears(), 250);
  const auto s = v.getScreenBounds();
  struct {
    juce::Rectangle<int> area, tip, want;
  } cases[] = {
      // Room below: centred under the box, half its height below.
      {{0, 0, 1400, 900}, {0, 0, 40, 20}, {s.getCentreX() - 20, s.getBottom() + 10, 40, 20}},
      // The area ends at the box's bottom: moved up into it.
      {{0, 0, 1400, s.getBottom()}, {0, 0, 40, 20}, {s.getCentreX() - 20, s.getBottom() - 20, 40, 20}},
      // Wider than the area: cut to its width, at its left.
      {{s.getX(), 0, 30, 900}, {0, 0, 40, 20}, {s.getX(), s.getBottom() + 10, 30, 20}},
  };
  for (auto &c : cases) {
    // A copy, because the call changes the rectangle in place: the tip's size goes in and its
    // final position and size come out.
    auto bounds = c.tip;
    // In the first case the tip is 20 high, so it sits 10 below the box. In the second that would
    // pass the end of the area, and the tip's bottom is set on it. In the third a 40-wide tip is
    // cut to the area's 30.
    v.updateTooltipBounds("a hint", {}, c.area, bounds);
    EXPECT_EQ(bounds, c.want);
  }
  mode(false);
  EXPECT_EQ(v.getTooltip(), "") << "no tips in an unlocked view";
}

TEST_F(BoxViews, AnnotationTitlesNameTheScriptingNameAndAreCut) {
  t_object *p = patcher();
  t_object *b = make(p, "bxplain", 40, 40, 60, 30);
  object_attr_setsym(b, gensym("annotation"), gensym("what it does"));
  view(p);
  BoxComponent &v = *viewOf(b);
  jbox_setname(b, gensym("knob1"));
  v.showAnnotation();
  EXPECT_EQ(zel::uikit::links::clueShown(), std::make_pair(std::string("bxplain (knob1)"), std::string("what it does")));
  // The full title would be 9 characters of "bxplain (", 2000 of name and a closing bracket, 2010
  // in all; it is cut to 1024.
  jbox_setname(b, gensym(std::string(2000, 'n').c_str()));
  v.showAnnotation();
  EXPECT_EQ(zel::uikit::links::clueShown().first.size(), 1024u);
  v.clearAnnotation();
  EXPECT_EQ(zel::uikit::links::clueShown().first, "");
  EXPECT_FALSE(v.isAnnotationShown());
}

TEST_F(BoxViews, SelectedInViewIsFalseInALockedView) {
  t_object *p = patcher();
  t_object *b = make(p, "bxplain", 40, 40, 60, 30);
  view(p);
  mode(false);
  EXPECT_EQ(jbox_is_selected_in_view(b, &view_->ob), 0);
  select({b});
  EXPECT_EQ(jbox_is_selected_in_view(b, &view_->ob), 1);
  // Only the lock changes here; the test does not deselect the box itself.
  setLong("locked", 1);
  EXPECT_EQ(jbox_is_selected_in_view(b, &view_->ob), 0);
}

// ---- the in-box text editor's operations

TEST(BoxText, RegionsAndInsertedTextStayInsideTheText) {
  // A plain TEST without the fixture, so it has to start the toolkit itself before it can make a
  // juce::TextEditor.
  ui::startGui();
  juce::TextEditor editor;
  editor.setText("hello world");
  // The text has 11 characters. A negative length means up to the end, a length past the end is
  // cut to 11, and a start past it gives an empty region there. A negative start becomes 0 before
  // the length counts, so (-5, 2) selects 0 to 2.
  struct {
    int start, length;
    juce::Range<int> want;
  } cases[] = {{0, 5, {0, 5}}, {6, -1, {6, 11}}, {4, 100, {4, 11}}, {20, 3, {11, 11}}, {-5, 2, {0, 2}}, {3, -1, {3, 11}}};
  for (auto &c : cases) {
    zel::patcherview::select_text_region(editor, c.start, c.length);
    EXPECT_EQ(editor.getHighlightedRegion(), c.want) << c.start << " " << c.length;
  }
  // The last region selected was 3 to 11, yet the text becomes just the new word, so inserting
  // replaces the whole text and not the selection.
  zel::patcherview::insert_editor_text(editor, "caf\xc3\xa9");
  EXPECT_EQ(editor.getText(), juce::String::fromUTF8("caf\xc3\xa9"));
  // Counted in characters: the accented letter takes two bytes but moves the caret by one.
  EXPECT_EQ(editor.getCaretPosition(), 4);
  zel::patcherview::insert_editor_text(editor, "ab\xc3");  // cut inside a sequence
  EXPECT_EQ(editor.getText(), "ab");
  // Bytes that can't be part of UTF-8 are dropped and the rest is kept, just as the unfinished
  // sequence before left only "ab".
  zel::patcherview::insert_editor_text(editor, "x\xff\xfey");
  EXPECT_EQ(editor.getText(), "xy");
}

}  // namespace
}  // namespace zel::test::canvas
