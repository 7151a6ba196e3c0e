// The markup component belongs to the text editor's markup module, above the
// canvas whose completion list shows descriptions in one. The module gives
// its makers here at start-up; the canvas asks for them here. Without them
// (the module not registered) there is no markup component to make.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/geometry.h"
#include "zel/zel_types.h"

namespace zel::uikit {

struct MarkupMakers {
  // A new markup component sending "action" with a clicked link's target to
  // the link target; inside a viewport when scrollable. Owned by the caller.
  juce::Component *(*make)(t_object *linkTarget, bool scrollable);
  // Both borders of its hypertext view; lays out and repaints.
  void (*setBorderSize)(juce::Component *markup, int size);
  // The colour it paints behind the text.
  void (*setBackgroundColour)(juce::Component *markup, juce::Colour colour);
  // A new element definition for a layout's element table (a kernel block
  // the table's owner frees with sysmem_freeptr).
  void *(*elementNew)(t_symbol *tag, t_symbol *pattern, t_atom_long islink, t_atom_long bold, t_atom_long italic,
                      t_atom_long underline, const t_jrgba *colour);
};

/** Sets the makers (main thread, at start-up); null takes them away. */
void setMarkupMakers(const MarkupMakers *makers);

/** The makers given, or null. */
const MarkupMakers *markupMakers();

}  // namespace zel::uikit
