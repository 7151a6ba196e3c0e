// The box record as the rest of the program reads it: the box of an
// object, the rectangle a view shows, its state bits, its text and the box
// flags of its class. Never included by plug-ins. Main thread only.
#pragma once

#include <atomic>
#include <string>

#include "zel/class.h"
#include "zel/host/object.h"
#include "zel/jbox.h"
#include "zel/object.h"

namespace zel::patcher {

// State bits.
constexpr char kStateReady = 1;
constexpr char kStateLayoutDeferred = 2;
constexpr char kStateRevalidating = 4;

// Redraw levels.
constexpr char kRedrawContents = 1;
constexpr char kRedrawBox = 2;

using Box = t_jbox;

namespace detail {
// The box class answered last on any thread: a class once set up as a box
// class stays one, so a match needs no further look.
extern std::atomic<t_class *> g_lastBoxClass;
// Whether the class was set up as a box class, remembered per thread.
bool isBoxClassAsked(t_class *c);
}  // namespace detail

// The box of x when x's class was set up by jbox_initclass, else null.
// Asked some sixty times per box made: inline, the class read in place (null
// for an object without methods).
inline Box *asBox(t_object *x) {
  t_class *c = zel::classOf(x);
  // Every box class is set up as a user-interface class first.
  if (!c || x->o_magic != OBJECT_MAGIC || !(c->flags & CLASS_FLAG_UI)) return nullptr;
  return c == detail::g_lastBoxClass.load(std::memory_order_relaxed) || detail::isBoxClassAsked(c)
             ? reinterpret_cast<Box *>(x)
             : nullptr;
}
inline Box *asBox(void *x) { return asBox(static_cast<t_object *>(x)); }
// The rectangle a view shows of the box, read in place for callers that
// hold the box list's lock; every other caller asks jbox_rectname_for_view.
inline const double *rectShown(const Box *b, bool presentationView) {
  return presentationView && b->presentation ? b->presentation_rect : b->patching_rect;
}
// Box flags given to jbox_initclass for the class (0 for a class that has none).
t_atom_ulong boxClassFlags(t_class *c);

// The text of the box: its text field's, else its text atoms as text.
std::string boxText(Box *b);

}  // namespace zel::patcher
