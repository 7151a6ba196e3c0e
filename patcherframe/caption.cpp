// See caption.h. The object owns a caption container; freeing the object
// deletes the container and with it the caption and its timer.
#include "patcherframe/caption.h"

#include <cmath>

#include "patcherframe/ToolbarCaptionComponent.h"
#include "patcherframe/caption_testing.h"

#include "uikit/theme.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/jgraphics.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"

namespace {

// ob must stay the first member, because the object pointer is cast to this struct and back.
struct t_caption {
  t_object ob;
  ToolbarCaptionContainer *container;
};

// Set only after the class is registered, so it also tells whether registration has happened.
// captionNew allocates from it.
t_class *g_class = nullptr;

int truncate(double v) {
  // Converting a NaN, an infinity or a value beyond the int range is undefined in C++. The first
  // two become 0, large values stop at 1e9 either way, and fractions are cut toward zero: -3.7
  // gives -3.
  if (!std::isfinite(v)) return 0;
  return (int)std::fmax(std::fmin(v, 1e9), -1e9);
}

void *captionNew(t_symbol *, long, t_atom *) {
  auto *x = static_cast<t_caption *>(object_alloc(g_class));
  if (x) x->container = new ToolbarCaptionContainer();
  return x;
}

void captionFree(t_caption *x) {
  delete x->container;
  x->container = nullptr;
}

void captionShow(t_caption *x, t_object *owner, const t_rect *rect, const char *text, const t_jrgba *textColour,
                 const t_jrgba *backgroundColour, long side, long sideLines) {
  // The rectangle is required. Owner, text and both colours may be null: the frame is then empty
  // at the origin, the text empty, and the colours come from the theme.
  if (!x->container || !rect) return;
  double w[4] = {0, 0, 0, 0};
  if (owner) object_attr_getdouble_array(owner, ps_windowrect, 4, w);
  const juce::Rectangle<int> frame(truncate(w[0]), truncate(w[1]), truncate(w[2]), truncate(w[3]));
  const juce::Rectangle<int> item(truncate(rect->x), truncate(rect->y), truncate(rect->width), truncate(rect->height));
  auto caption = std::make_unique<ToolbarCaptionComponent>(
      x->container, juce::String::fromUTF8(text ? text : ""), item, (int)side, frame,
      textColour ? zel::uikit::truncatedColour(*textColour) : zel::uikit::truncatedThemeColour("toolbar_enabled_off"),
      backgroundColour ? zel::uikit::truncatedColour(*backgroundColour)
                       : zel::uikit::truncatedThemeColour("toolbar_background_active"),
      sideLines != 0);
  // Taken before the move, which empties the unique_ptr. The container owns the caption from
  // setCaption on, so this pointer is only borrowed for the call to show.
  ToolbarCaptionComponent *shown = caption.get();
  x->container->setCaption(std::move(caption));
  shown->show(false);
}

void captionHide(t_caption *x) {
  if (x->container) x->container->hideCaption();
}

}  // namespace

extern "C" {

void caption_initclass(void) {
  if (g_class) return;
  t_class *c = class_new("caption", zel::asMethod(captionNew), zel::asMethod(captionFree), sizeof(t_caption),
                         nullptr, 0);
  // On failure g_class stays null, so a later call tries again.
  if (!c) return;
  // Both methods take raw arguments rather than atoms, so a sender must pass exactly the types and
  // order of captionShow.
  class_addmethod(c, zel::asMethod(captionShow), "show", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(captionHide), "hide", atomtype_cant, 0);
  class_register(ps_nobox, c);
  g_class = c;
}

}  // extern "C"

ToolbarCaptionComponent *caption_getshown(t_object *caption) {
  // The class is checked before the cast, so null, an object of another class, or a call before
  // registration gives null.
  if (!g_class || !caption || object_class(caption) != g_class) return nullptr;
  auto *x = reinterpret_cast<t_caption *>(caption);
  return x->container ? x->container->getCaption() : nullptr;
}
