// See caption_leastform.h.
#include "dataview/caption_leastform.h"

#include "zel/host/jgraphics.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/symbol.h"

namespace {

// Registers a class without a box whose objects each own a container for one floating caption.
// "show" drops the caption on display and puts a new one in its place, and "hide" drops it.
// g_class stays null when another "caption" class was found first, and caption_leastform_shown
// then answers null for whatever object it is given.
t_class *g_class = nullptr;

void *captionNew(t_symbol *, long, t_atom *) {
  auto *x = static_cast<t_captionleast *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->container = new ToolbarCaptionContainer();
  return x;
}

void captionFree(t_captionleast *x) {
  delete x->container;
  x->container = nullptr;
}

// A given colour wins; null falls back to the named theme colour.
juce::Colour colourOr(const t_jrgba *given, const char *theme) {
  if (given) return juce_color_from_jrgba(given);
  juce::Colour c;
  jcolor_getjucecolor(gensym(theme), c);
  return c;
}

void captionShow(t_captionleast *x, t_object *, const t_rect *r, t_symbol *text, const t_jrgba *textcolour,
                 const t_jrgba *background, t_atom_long position, t_atom_long atOnce) {
  // Without a rectangle the call does nothing, and a caption already showing stays.
  if (!x->container || !r) return;
  x->container->hideCaption();
  const juce::Rectangle<int> item((int)r->x, (int)r->y, (int)r->width, (int)r->height);
  const auto *display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(item);
  // The caption is kept to the usable area of the item's display; if no display is found, the
  // item's own rectangle stands in.
  const juce::Rectangle<int> frame = display ? display->userArea : item;
  auto caption = std::make_unique<ToolbarCaptionComponent>(
      x->container, juce::String::fromUTF8(text ? text->s_name : ""), item, (int)position, frame,
      colourOr(textcolour, "toolbar_enabled_off"), colourOr(background, "toolbar_background_active"), false);
  // The plain pointer is taken before the move empties the unique_ptr. The container owns the
  // caption by the time it is shown.
  ToolbarCaptionComponent *shown = caption.get();
  x->container->setCaption(std::move(caption));
  shown->show(atOnce != 0);
}

void captionHide(t_captionleast *x) {
  if (x->container) x->container->hideCaption();
}

}  // namespace

void caption_leastform_initclass() {
  if (g_class || class_findbyname(ps_nobox, ps_caption)) return;
  t_class *c = class_new("caption", zel::asMethod(captionNew), zel::asMethod(captionFree), sizeof(t_captionleast),
                         nullptr, atomtype_gimme, 0);
  if (!c) return;
  class_addmethod(c, zel::asMethod(captionShow), "show", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(captionHide), "hide", 0);
  class_register(ps_nobox, c);
  g_class = c;
}

ToolbarCaptionComponent *caption_leastform_shown(t_object *caption) {
  // The class is checked before the cast, since the caller may hand over an object of another
  // class.
  if (!g_class || !caption || object_class(caption) != g_class) return nullptr;
  auto *x = reinterpret_cast<t_captionleast *>(caption);
  return x->container ? x->container->getCaption() : nullptr;
}
