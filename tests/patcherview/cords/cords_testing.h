// The world of the cord tests: the gesture tests' canvas, watch taps on
// cords, probe methods on the test boxes (counts the tests choose, calls
// recorded by name) and pixel comparisons.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "graphics/jgraphics_internal.h"
#include "patcher/jpatchline_internal.h"
#include "patcheredit/jpatchercontroller.h"
#include "zel/host/msgdebug.h"
#include "patcherview/PatchlineComponent.h"
#include "patcherview/SignalBubbleComponent.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "tests/patcherview/feedback/feedback_testing.h"
#include "tests/support/scratch_kernel.h"
#include "uikit/theme.h"
#include "zel/jgraphics_color.h"
#include "zel/jpatcher.h"
#include "zel/jpatchline.h"
#include "zel/jpatchline_draw.h"

namespace zel::test::gesture {

namespace nb = zel::patcherview::neighbours;

// What the test boxes' probe methods answer and heard.
struct ProbeWorld {
  t_atom_long startCount = 0;
  t_atom_long channels = 0;
  std::vector<std::string> heard;
};

inline ProbeWorld &probes() {
  static ProbeWorld w;
  return w;
}

// The probe methods of both signal types on the test box class, added
// before any box asks for them.
inline void addProbeMethods() {
  static bool done = false;
  if (done) return;
  done = true;
  t_class *c = class_findbyname(gensym("box"), gensym("gsbox"));
  for (const char *type : {"signal", "multichannelsignal"}) {
    const std::string t(type);
    class_addmethod(c, zel::asMethod(+[](t_object *, long) -> t_atom_long {
                      probes().heard.push_back("startprobe");
                      return probes().startCount;
                    }),
                    (t + "_startprobe").c_str(), atomtype_cant, 0);
    class_addmethod(c, zel::asMethod(+[](t_object *, long) -> t_atom_long {
                      probes().heard.push_back("endprobe");
                      return 0;
                    }),
                    (t + "_endprobe").c_str(), atomtype_cant, 0);
    class_addmethod(c, zel::asMethod(+[](t_object *, long, t_atom_long *result) { *result = probes().channels; }),
                    (t + "_probechannels").c_str(), atomtype_cant, 0);
  }
}

class CordsTest : public FeedbackTest {
 protected:
  void SetUp() override {
    FeedbackTest::SetUp();
    addProbeMethods();
    probes() = ProbeWorld{};
    zel::msgdebug::state().trace.store(1);
  }
  void TearDown() override {
    zel::msgdebug::state().trace.store(0);
    FeedbackTest::TearDown();
    // Bubbles fading out live on as the animator's proxies; they must go
    // while the display is open.
    ui::pumpUntil([] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }, 3000);
  }
  // A watchpoint on the cord with that number and flags.
  static void watch(t_object *cord, t_atom_long id, t_atom_long flags) {
    const t_atom_long info[2] = {id, flags};
    object_attr_setlong_array(cord, gensym("wiretap_info"), 2, info);
  }
  static void setChannels(t_atom_long n) { probes().channels = n; }
  // The pointer to the point, from elsewhere: a move to where the pointer
  // already is makes no event.
  void moveTo(juce::Point<double> p) {
    move(p.x + 40, p.y + 40);
    move(p.x, p.y);
  }
  static void moveBox(t_object *b, double x, double y) {
    const t_pt p{x, y};
    jbox_set_patching_position(b, &p);
  }
  static void pumpPaint() { ui::pump(60); }
  static bool near(juce::Colour a, juce::Colour b, int tolerance = 12) {
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
  }
  // The cord's watchpoint hears a message pass, as its outlet's monitor
  // tells it while tracing is on: the first word is the selector, numbers
  // alone are an "int", a "float" or a "list".
  static void passMessage(t_object *cord, const char *text) {
    t_object *tap = zel::patcher::asPatchline(cord)->wiretap;
    ASSERT_NE(tap, nullptr);
    long n = 0;
    t_atom *atoms = nullptr;
    atom_setparse(&n, &atoms, text);
    t_symbol *selector = n > 0 && atom_gettype(atoms) == atomtype_sym ? atom_getsym(atoms) : nullptr;
    t_atom *args = selector ? atoms + 1 : atoms;
    const long count = selector ? n - 1 : n;
    if (!selector) selector = count > 1 ? gensym("list") : atom_gettype(atoms) == atomtype_float ? gensym("float") : gensym("int");
    object_method(tap, gensym("monitor"), selector, (void *)(t_ptr_int)count, args);
    sysmem_freeptr(atoms);
  }
  // The middle of the cord's straight run between its ends.
  static juce::Point<double> middleOf(t_object *cord) {
    double x1, y1, x2, y2;
    jpatchline_get_startpoint(cord, &x1, &y1);
    jpatchline_get_endpoint(cord, &x2, &y2);
    return {(x1 + x2) / 2, (y1 + y2) / 2};
  }
};

}  // namespace zel::test::gesture
