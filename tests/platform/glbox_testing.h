// The world of the GL box and device window tests: the kernel with the
// patcher classes and JUCE started once, "jglbox" and "trelowind"
// registered, and box classes that make a jglbox with themselves as owner
// and forward their view messages to it, as the box classes that use it do.
#pragma once

#include <string>
#include <vector>

#include "patcherview/patcherview_internal.h"
#include "tests/support/test_console.h"
#include "tests/support/ui_support.h"
#include "zel/zel.h"

namespace zel::test::glbox {

// The kernel, JUCE and the classes (once).
void startWorld();

// What a test box heard, one line each: "boxscreenrectchanged",
// "patcherview_vis", "patcherview_invis", "boxcontextmenu", with the view and the box.
struct Heard {
  std::string what;
  t_object *view;
  t_object *box;
};
std::vector<Heard> &heard();
long heardCount(const std::string &what);

// A box of the class "glboxtest" (hears everything) or "glboxquiet" (has no
// "boxscreenrectchanged", "patcherview_vis" or "patcherview_invis").
t_object *newBox(t_object *patcher, const char *zelclass, double x, double y, double w, double h,
                 const std::string &extra = "");
// The box's jglbox, and freeing it before the box.
t_object *jglboxOf(t_object *box);
void freeJglboxOf(t_object *box);

t_object *newPatcher(bool locked = false);

// The native window of a jglbox ("nativewindow"), 0 without one.
unsigned long nativeWindowOf(t_object *jglbox);

}  // namespace zel::test::glbox
