// See closebutton.h.
#include "dataview/closebutton.h"

#include <algorithm>
#include <cstddef>

#include "dataview/uiboxes.h"
#include "uikit/theme.h"
#include "zel/host/jgraphics.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/jgraphics_color.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/symbol.h"

namespace {

// Registers the box class and ties each box to a button component made for every view. The box
// holds the colours as attributes, and the button reads them back by name whenever it needs them,
// so no copy has to be kept in step. closebutton_initclass must run first, because it sets the
// class pointer that new boxes are allocated from.
t_class *g_class = nullptr;

using zel::asMethod;

// Components above 1 (or below 0) are painted at the limit.
juce::Colour attributeColour(t_object *box, const char *attr, const char *otherwise) {
  double v[4] = {0, 0, 0, 1};
  // Anything but four stored components gives the theme colour named by the last argument.
  if (object_attr_getdouble_array(box, gensym(attr), 4, v) != 4) return zel::uikit::themeColour(otherwise);
  // Rounds to the nearest step after limiting: 0.5 gives 127.5 and so 128, while 1.7 is cut to 1.0
  // and gives 255.
  auto byte = [](double d) { return (juce::uint8)std::lround(std::clamp(d, 0.0, 1.0) * 255.0); };
  return juce::Colour(byte(v[0]), byte(v[1]), byte(v[2]), byte(v[3]));
}

void *closebuttonNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<t_closebutton *>(object_alloc(g_class));
  if (!x) return nullptr;
  if (jbox_new(&x->box.ob, 67, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  x->component = nullptr;
  jcolor_getcolor(ps_toolbar_enabled_off, &x->bgcolor, nullptr);
  jcolor_getcolor(ps_toolbar_background_active, &x->color, nullptr);
  // Runs after the two theme colours are set, so that values in the dictionary replace them and
  // missing ones keep the theme's.
  attr_dictionary_process(x, d);
  jbox_ready(&x->box.ob);
  return x;
}

void closebuttonFree(t_closebutton *x) { jbox_free(&x->box.ob); }

void newpatcherview(t_closebutton *x, t_object *view) {
  auto *button = new CloseButtonBoxComponent();
  // The component owns this listener, which carries the box pointer used for both clicks and
  // colours.
  button->setBoxListener(std::make_unique<CloseButtonBoxListener>(&x->box.ob));
  button->setVisible(true);
  object_method(view, ps_setcontainedcomponent, &x->box.ob, button);
  x->component = button;
}

// The view owns the component, so the box has nothing to release or update here.
void nothing(t_closebutton *, t_object *) {}

void click(t_closebutton *x) { object_notify(x, ps_mousedown, nullptr); }

void addColour(t_class *c, const char *name, size_t offset) {
  class_addattr(
      c, attr_offset_array_new(name, ps_float64, 4, 0, nullptr, asMethod(jgraphics_attr_setrgba), 0, (long)offset));
  class_attr_addattr_parse(c, name, "paint", ps_long, 0, "1");
}

}  // namespace

void CloseButtonBoxListener::buttonClicked(juce::Button *) {
  if (box) object_method(box, ps_click);
}

CloseButtonBoxComponent::CloseButtonBoxComponent() : CloseButton({}) {
  setWantsKeyboardFocus(false);
  setMouseClickGrabsKeyboardFocus(false);
  setBroughtToFrontOnMouseClick(false);
}

CloseButtonBoxComponent::~CloseButtonBoxComponent() {
  // The base class keeps a raw pointer to the listener and is destroyed after this class's
  // members, so the listener is taken off first.
  if (listener) removeListener(listener.get());
}

void CloseButtonBoxComponent::setBoxListener(std::unique_ptr<CloseButtonBoxListener> l) {
  // Must come before the move, which deletes the old listener while the button would still point
  // to it.
  if (listener) removeListener(listener.get());
  listener = std::move(l);
  if (listener) addListener(listener.get());
}

std::pair<juce::Colour, juce::Colour> CloseButtonBoxComponent::fillAndCross() const {
  t_object *box = listener ? listener->getBox() : nullptr;
  if (!box) return CloseButton::fillAndCross();
  return {attributeColour(box, "bgcolor", "toolbar_enabled_off"),
          attributeColour(box, "color", "toolbar_background_active")};
}

extern "C" void closebutton_initclass(void) {
  if (g_class) return;
  t_class *c = class_new("closebutton", asMethod(closebuttonNew), asMethod(closebuttonFree), sizeof(t_closebutton),
                         nullptr, atomtype_gimme, 0);
  if (!c) return;
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, 0);
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(jbox_notify, "notify");
  cant(newpatcherview, "newpatcherview");
  cant(nothing, "freepatcherview");
  cant(nothing, "patcherview_vis");
  cant(nothing, "patcherview_invis");
  cant(click, "click");
  addColour(c, "bgcolor", offsetof(t_closebutton, bgcolor));
  addColour(c, "color", offsetof(t_closebutton, color));
  uibox_setdefaultsize(c, 13, 13);
  class_register(ps_box, c);
  // Set last, so a failed class_new leaves it null and a later call tries again.
  g_class = c;
}
