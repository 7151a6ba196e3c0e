// "markup": a box showing a short text in a small tag language (b, i, u,
// font, br, a, link and tags the patch defines) laid out into a hypertext
// view, one MarkupComponent per patcher view. The view owns the component
// it shows and deletes it with itself; the box keeps only the newest view's
// and forgets it when that view goes.
//
// Clicked links run what the patch author wrote into the text: a message
// from the outlet or to the listener, a ";"-receiver message, or (with
// "evaluatehref") an evaluated message text. That happens only on a click
// (the "action" message), never while a text is laid out. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

#include "uikit/HypertextComponent.h"
#include "zel/hashtab.h"
#include "zel/jbox.h"

// A tag the patch defines: bold, italic and underline as set; its text
// becomes a link (the pattern with the text in place of the first "%s")
// or a run, in its own colour or, without one, the link colour.
struct markup_element {
  t_symbol *tag;
  t_symbol *pattern;
  t_atom_long islink;
  t_atom_long bold;
  t_atom_long underline;
  t_atom_long italic;
  t_jrgba color;
  char hascolor;
};

// A hypertext view, in a viewport or not, whose link clicks go to its
// owner object as "action" with the target text.
class MarkupComponent : public juce::Component, public HypertextComponent::Listener {
 public:
  MarkupComponent(t_object *owner, bool withViewport);
  ~MarkupComponent() override;

  void setBorderSize(int size);
  // Stores only; the next paint uses it.
  void setBackgroundColor(juce::Colour c) { background = c; }
  juce::Colour getBackgroundColor() const { return background; }
  HypertextComponent *getLayout() const { return hypertext_.get(); }
  juce::Viewport *getViewport() const { return viewport.get(); }
  int getBorderSize() const { return borderSize; }

  void paint(juce::Graphics &g) override;
  void resized() override;
  void linkClicked(HypertextComponent *view, juce::String &target) override;

 private:
  t_object *owner;
  std::unique_ptr<HypertextComponent> hypertext_;
  int32_t borderSize = 2;
  std::unique_ptr<juce::Viewport> viewport;
  juce::Colour background;
};

struct t_markup {
  t_jbox box;
  MarkupComponent *component;  // the newest view's, not owned; null once that view goes
  void *outlet;
  int32_t border;
  char *text;  // owned, null before the first text
  t_jrgba textcolor;
  t_jrgba linkcolor;
  t_jrgba bgcolor;
  t_object *listener;
  t_symbol *listenermessage;
  int32_t justification;
  char linkunderline;
  char linkbold;
  char preservehref;
  char noviewport;
  char evaluatehref;
  t_hashtab *elements;  // tag -> markup_element (sysmem blocks), owned with its blocks
  t_object *componentview;  // the view that owns component
  struct _string *textobject;  // what the "text" getter hands out, owned
};

extern "C" {

// Registers "markup" (box) and "layout" (nobox).
void markup_initclass(void);
// A new text (sysmem_newptr, the caller frees it) with every "&", "<" and
// ">" written as a numeric reference; *result receives it (null when memory
// runs out).
void markup_escapedtext_util(const char *text, char **result);
// A new definition (sysmem_newptr); it has a colour when any component of
// the colour is not 0. Null when memory runs out.
markup_element *element_new(t_symbol *tag, t_symbol *pattern, t_atom_long islink, t_atom_long bold,
                            t_atom_long italic, t_atom_long underline, const t_jrgba *color);
// Lays the box's text out into its newest view.
void markup_layout(t_markup *x);

}

namespace zel::markup {
// Reads a colour text ("#rrggbb" or "rrggbb"): true with the colour for six
// hexadecimal digits; a text of another length gives opaque black; six
// characters that are not all digits give false (no colour).
bool parseColour(const char *text, t_jrgba *out);
}  // namespace zel::markup
