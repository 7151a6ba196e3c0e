// The "colorselector" box: the colour selector with swatches inside a
// patcher, its colour kept in "color" and every change handed to the colour
// panel object set by "setpanel". The view owns the selector component; the
// box keeps a safe pointer to it, so a view that deletes it leaves the box
// with none.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "tools/colour/ColourSelectorWithSwatches.h"
#include "tools/colour/colorpanel.h"
#include "tools/colour/colourconvert.h"
#include "tools/console/consoleview.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jcolor.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"

namespace zel::colour {

namespace {

// The box options of the selector: alpha channel, preview band, colour
// space and button row; no sliders.
constexpr int kBoxSelectorOptions = 27;

// Declared ahead of its definition because the listener holds a pointer to the box and the box
// reaches the listener through its Peer.
struct t_colorselector;

class ColorSelectorListener : public juce::ChangeListener {
 public:
  explicit ColorSelectorListener(t_colorselector *box) : box_(box) {}
  void changeListenerCallback(juce::ChangeBroadcaster *source) override;

 private:
  t_colorselector *box_;
};

// Kept behind a pointer because the box memory comes from object_alloc, while these C++ members
// need a constructor and destructor run by new and delete.
struct Peer {
  juce::Component::SafePointer<ColourSelectorWithSwatches> selector;
  std::unique_ptr<ColorSelectorListener> listener;
};

struct t_colorselector {
  t_jbox box;
  Peer *peer;  // owned
  t_jrgba color;
  t_object *panel;  // not owned
};

t_class *g_class = nullptr;

bool isNumber(const t_atom &a) { return atom_gettype(&a) == atomtype_long || atom_gettype(&a) == atomtype_float; }

// Does nothing while no view has made a selector; newpatcherview calls it again once there is one.
// The comparison ends the round trip in which a selector change sets the attribute and colourSet
// comes back here. juce::Colour holds eight bits a channel, so a smaller difference leaves the
// selector alone.
void showColour(t_colorselector *x) {
  ColourSelectorWithSwatches *s = x->peer->selector.getComponent();
  if (!s) return;
  const juce::Colour c = toJuce(x->color);
  if (c != s->getCurrentColour()) s->setCurrentColour(c, true);
}

t_zel_err colourSet(t_colorselector *x, t_object *, long argc, t_atom *argv) {
  // Short input changes nothing, as "list" does.
  if (argc < 4 || !argv) return -1;
  // All four are checked before x->color is written, so a bad atom can't leave a half-changed
  // colour.
  for (int i = 0; i < 4; ++i)
    if (!isNumber(argv[i])) return -1;
  x->color = {atom_getfloat(&argv[0]), atom_getfloat(&argv[1]), atom_getfloat(&argv[2]), atom_getfloat(&argv[3])};
  showColour(x);
  return KERR_NONE;
}

// Fills the caller's atoms in the order colourSet reads them, so a value read here can be set
// again unchanged.
t_zel_err colourGet(t_colorselector *x, t_object *, long *argc, t_atom **argv) {
  char alloc = 0;
  if (atom_alloc_array(4, argc, argv, &alloc) != KERR_NONE) return KERR_OUTOFMEM;
  jrgba_to_atoms(&x->color, *argv);
  *argc = 4;
  return KERR_NONE;
}

// Runs for a change in the selector. It goes through the attribute rather than writing x->color,
// so that the setter and notify take part as for a change from outside.
void ColorSelectorListener::changeListenerCallback(juce::ChangeBroadcaster *source) {
  auto *s = dynamic_cast<JColourSelector *>(source);
  if (!s) return;
  const t_jrgba c = fromJuce(s->takenColour(s->getCurrentColour()));
  t_atom values[4];
  jrgba_to_atoms(&c, values);
  object_attr_setvalueof(box_, ps_color, 4, values);
}

// Uses the first four atoms and ignores the rest: 0.2 0.4 0.6 1 9 sets the colour 0.2 0.4 0.6 with
// alpha 1.
void list(t_colorselector *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 4) return;
  for (int i = 0; i < 4; ++i)
    if (!isNumber(argv[i])) return;
  colourSet(x, nullptr, argc, argv);
}

void newpatcherview(t_colorselector *x, t_object *view) {
  juce::Component *unused = nullptr;
  object_method(view, ps_getcomponent, &unused);
  auto *s = new ColourSelectorWithSwatches(kBoxSelectorOptions, 4, 7);
  s->setEmbedded(true);
  s->setVisible(true);
  // The safe pointer is set before the view receives the component. If the view deletes it during
  // the next call, the pointer turns null and the check after it returns before s is used again.
  x->peer->selector = s;
  zel::console::view::setcontainedcomponent(view, &x->box.ob, s);
  if (!x->peer->selector) return;
  // The listener is made once and kept for later views; it lives until the Peer is deleted.
  if (!x->peer->listener) x->peer->listener = std::make_unique<ColorSelectorListener>(x);
  showColour(x);
  s->addChangeListener(x->peer->listener.get());
}

// The broadcaster keeps a plain pointer to the listener, so the listener must be taken off before
// selectorFree deletes the Peer. The component itself is left to the view.
void freepatcherview(t_colorselector *x, t_object *) {
  if (ColourSelectorWithSwatches *s = x->peer->selector.getComponent())
    if (x->peer->listener) s->removeChangeListener(x->peer->listener.get());
  x->peer->selector = nullptr;
}

void nothing(t_colorselector *, t_object *) {}

void setpanel(t_colorselector *x, t_object *panel) { x->panel = panel; }

t_zel_err notify(t_colorselector *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  if (msg == ps_attr_modified && sender == x && data) {
    // data is the attribute object that changed; its name tells a colour change from the others.
    auto *name = static_cast<t_symbol *>(object_method(data, ps_getname));
    if (name == ps_color) {
      // The panel receives a pointer into the box, not a copy of the colour. A colour change ends
      // here and isn't passed to jbox_notify.
      if (x->panel) object_method(x->panel, ps_colorchanged, &x->color);
      return KERR_NONE;
    }
  }
  return jbox_notify(&x->box.ob, s, msg, sender, data);
}

void *selectorNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<t_colorselector *>(object_alloc(g_class));
  if (!x) return nullptr;
  // The Peer must exist before attr_dictionary_process, because a stored "color" runs colourSet,
  // and showColour reads x->peer without a check.
  x->peer = new Peer();
  x->color = {0, 0, 0, 0};
  x->panel = nullptr;
  if (jbox_new(&x->box.ob, 67, argc, argv) != KERR_NONE) {
    delete x->peer;
    // Cleared so that selectorFree stops at its null check and doesn't delete the Peer twice.
    x->peer = nullptr;
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  attr_dictionary_process(x, d);
  jbox_ready(&x->box.ob);
  return x;
}

void selectorFree(t_colorselector *x) {
  jbox_free(&x->box.ob);
  if (!x->peer) return;
  // The view owns the component and deletes it with its box view: only the
  // listener is taken off a selector that is still there.
  freepatcherview(x, nullptr);
  delete x->peer;
  x->peer = nullptr;
}

}  // namespace

void colorselector_initclass() {
  if (g_class) return;
  t_class *c = class_new("colorselector", asMethod(selectorNew), asMethod(selectorFree), sizeof(t_colorselector),
                         nullptr, atomtype_gimme, 0);
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, 0);
  // These methods take raw pointers instead of atoms, so they are registered as atomtype_cant.
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(notify, "notify");
  cant(nothing, "patcherview_vis");
  cant(nothing, "patcherview_invis");
  cant(newpatcherview, "newpatcherview");
  cant(freepatcherview, "freepatcherview");
  cant(setpanel, "setpanel");
  class_addmethod(c, asMethod(list), "list", atomtype_gimme, 0);
  // Own accessors instead of a plain offset, so that setting the attribute also updates a visible
  // selector.
  class_addattr(c, attribute_new("color", ps_float64, 0, asMethod(colourGet), asMethod(colourSet)));
  class_attr_addattr_parse(c, "color", "paint", ps_long, 0, "1");
  class_register(ps_box, c);
  g_class = c;
}

}  // namespace zel::colour
