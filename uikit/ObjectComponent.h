// What a component of a higher layer tells the toolkit about the kernel
// object it shows, so that the mouse can name the box or patcher under the
// pointer without knowing the view's classes; and the other way, the view
// of a box, which the patcher views name when asked "boxcomponent".
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/zel_types.h"

namespace zel::uikit {

/** A component that stands for a kernel object: a box's view answers the box's
    object, a canvas's content its patcher. */
class ObjectComponent {
 public:
  virtual ~ObjectComponent() = default;
  /** The object shown; null while there is none. */
  virtual t_object *getShownObject() const = 0;
};

/** The object of the innermost ObjectComponent holding c (c itself
    included), or null. */
t_object *shownObjectAt(juce::Component *c);

/** The view of the box in the patcher view (null: in its patcher's first
    view), or null when the box shows in none. */
juce::Component *boxComponentOf(t_object *box, t_object *view);

}  // namespace zel::uikit
