// The font window's object: it owns the component and a floating window,
// answers the window's questions (component, rectangle, title, colour) and
// follows the colour theme.

#include "tools/font/jucefontpanel.h"

#include <cmath>

#include "tools/font/FontPanelComponent.h"
#include "zel/host/owner_methods.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jfont.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/symbol.h"
#include "zel/zel_core.h"

namespace zel::font {

namespace {

// Keeps one panel object that joins a JUCE component to a host window. The object is made on
// demand by instance(), while prepareToShow() adds the component and window only when the panel is
// first shown. From then on the getters answer for rectangle, title and colour out of the live
// component and the colour provider. Attaching to the application lets panelNotify() hear of theme
// changes. jucefontpanel_free() tears everything down and is also installed as the quit task.
struct t_jucefontpanel {
  t_object ob;
  FontPanelComponent *component;
  t_object *window;
};

t_class *g_class = nullptr;
t_jucefontpanel *g_instance = nullptr;

t_object *application() { return static_cast<t_object *>(ps_zel->s_thing); }

// Shared end of the double getters: atom_alloc_array() provides the atoms through ac and av. A
// null pointer gives the same out-of-memory error as a failed allocation.
t_zel_err answerDoubles(long *ac, t_atom **av, const double *v, long n) {
  char made = 0;
  if (!ac || !av || atom_alloc_array(n, ac, av, &made) != KERR_NONE) return KERR_OUTOFMEM;
  *ac = n;
  for (long i = 0; i < n; ++i) atom_setfloat(*av + i, v[i]);
  return KERR_NONE;
}

t_zel_err windowrectGet(t_jucefontpanel *x, t_object *, long *ac, t_atom **av) {
  // Without a component the answer is 100, 100, 400, 300, since the zero origin is replaced below.
  double r[4] = {0, 0, 400, 300};
  if (x->component) {
    const juce::Rectangle<int> b = x->component->isShowing() ? x->component->getScreenBounds()
                                                             : x->component->getBounds();
    r[0] = b.getX();
    r[1] = b.getY();
    r[2] = b.getWidth();
    r[3] = b.getHeight();
    // A hidden component still at 0, 0 is reported at 100, 100 with its size kept. One at 0, 40 is
    // reported as it stands.
    if (!x->component->isShowing() && r[0] == 0) {
      if (r[1] == 0) r[0] = r[1] = 100;
    }
  } else {
    r[0] = r[1] = 100;
  }
  return answerDoubles(ac, av, r, 4);
}

t_zel_err windowrectSet(t_jucefontpanel *x, t_object *, long ac, t_atom *av) {
  if (ac < 4 || !av) return KERR_GENERIC;
  // With no component yet, a valid rectangle is accepted and dropped.
  if (!x->component) return KERR_NONE;
  const double l = atom_getfloat(av), t = atom_getfloat(av + 1);
  const double r = l + atom_getfloat(av + 2), b = t + atom_getfloat(av + 3);
  // Edges are rounded outward so that no part of the rectangle is lost: left 10.5 with width 20.2
  // ends at 30.7, giving x 10 and width 31 - 10 = 21.
  const int x0 = (int)std::floor(l), y0 = (int)std::floor(t);
  x->component->setBounds(x0, y0, (int)std::ceil(r) - x0, (int)std::ceil(b) - y0);
  return KERR_NONE;
}

t_zel_err bgcolorGet(t_jucefontpanel *, t_object *, long *ac, t_atom **av) {
  const juce::Colour c = FontPanelColorProvider::getInstance()->background;
  const double v[4] = {c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()};
  return answerDoubles(ac, av, v, 4);
}

t_zel_err titleGet(t_jucefontpanel *, t_object *, long *ac, t_atom **av) {
  char made = 0;
  if (!ac || !av || atom_alloc(ac, av, &made) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setsym(*av, ps_Fonts);
  *ac = 1;
  return KERR_NONE;
}

// As the setter of bgcolor and title this makes both read-only.
t_zel_err refused(t_jucefontpanel *, t_object *, long, t_atom *) { return KERR_GENERIC; }

// Only lends the pointer: panelFree() still deletes the component.
void getcomponent(t_jucefontpanel *x, juce::Component **out) {
  if (out) *out = x->component;
}

t_zel_err panelNotify(t_jucefontpanel *x, t_symbol *, t_symbol *msg, t_object *sender, void *data) {
  // The sender is compared with the application so that attribute changes of other objects are
  // ignored, and data must be present because it is asked for the attribute's name.
  if (msg == ps_attr_modified && data && sender == application()) {
    auto *name = static_cast<t_symbol *>(object_method(data, ps_getname));
    if (name == ps_colortheme) {
      FontPanelColorProvider::getInstance()->initColors();
      if (x->component) {
        x->component->initColors();
        x->component->repaint();
      }
    }
  }
  return KERR_NONE;
}

long updatecommand(t_jucefontpanel *, t_symbol *command) { return command == ps_close ? 1 : 0; }

void *panelNew() {
  auto *x = static_cast<t_jucefontpanel *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->component = nullptr;
  x->window = nullptr;
  return x;
}

void panelFree(t_jucefontpanel *x) {
  // Detached first, so that no notification arrives while the fields are being taken down.
  if (t_object *app = application()) object_detach_byptr(x, app);
  if (x->window) {
    t_object *w = x->window;
    x->window = nullptr;
    // The window goes before the component, which it may have fetched through getcomponent().
    object_free(w);
  }
  delete x->component;
  x->component = nullptr;
}

void quitTask(void *) { jucefontpanel_free(); }

t_jucefontpanel *instance() {
  jucefontpanel_initclass();
  // Even a query such as jucefontpanel_isvisible() makes the object here, though not its component
  // or window. After jucefontpanel_free() the next call makes a new one.
  if (!g_instance) {
    g_instance = static_cast<t_jucefontpanel *>(panelNew());
    quittask_install(asMethod(quitTask), nullptr);
  }
  return g_instance;
}

void prepareToShow(t_jucefontpanel *x) {
  if (!x->component) x->component = new FontPanelComponent();
  // An existing window means the set-up below was done, so a repeated show adds no second
  // registration or window.
  if (x->window) return;
  object_register(ps_nobox, symbol_unique(), x);
  t_atom owner;
  // The panel is passed as the new window's only argument.
  atom_setobj(&owner, x);
  x->window = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jwind, 1, &owner));
  if (!x->window) return;
  object_attr_setlong(x->window, ps_floating, 1);
  object_method(x->window, ps_retain);
  if (t_object *app = application()) object_attach_byptr_register(x, app, ps_nobox);
}

// The window publishes "<family> <style>", which the platform's matching does
// not take apart (it knows no family of that name, and answers its default
// font): such a name is split at the last blank that leaves an installed
// family with that style.
void splitFontName(t_symbol *name, juce::String &family, juce::String &style) {
  family.clear();
  style.clear();
  if (!name || name == ps_) return;
  const juce::String text = juce::String::fromUTF8(name->s_name);
  t_symbol *f = nullptr, *st = nullptr;
  jfont_normalizefontname(name, &f, &st);
  const juce::String matched = f ? juce::String::fromUTF8(f->s_name) : juce::String();
  // The matcher's family counts only if the name begins with it, ignoring case. A default font
  // answered for an unknown name normally fails this test and leaves the work to the loop.
  if (matched.isNotEmpty() && text.startsWithIgnoreCase(matched)) {
    family = matched;
    style = st ? juce::String::fromUTF8(st->s_name) : juce::String();
    return;
  }
  // Tries the blanks from right to left: "Gill Sans Semi Bold" is tested as "Gill Sans Semi" with
  // "Bold", then as "Gill Sans" with "Semi Bold". A blank at index 0 ends the search, as the
  // family would be empty.
  for (int at = text.lastIndexOfChar(' '); at > 0; at = text.substring(0, at).lastIndexOfChar(' ')) {
    const juce::String candidate = text.substring(0, at), rest = text.substring(at + 1);
    for (const juce::String &known : juce::Font::findAllTypefaceStyles(candidate))
      if (known.equalsIgnoreCase(rest)) {
        family = candidate;
        style = known;
        return;
      }
  }
  // No split fitted, so the matcher's family is used if there is one, otherwise the whole name.
  family = matched.isNotEmpty() ? matched : text;
  style = st ? juce::String::fromUTF8(st->s_name) : juce::String();
}

}  // namespace

void jucefontpanel_initclass() {
  if (g_class) return;
  t_class *c = class_new("jucefontpanel", asMethod(panelNew), asMethod(panelFree), sizeof(t_jucefontpanel), nullptr, 0);
  class_addmethod(c, asMethod(getcomponent), "getcomponent", atomtype_cant, 0);
  class_addmethod(c, asMethod(panelNotify), "notify", atomtype_cant, 0);
  zel::class_addupdatecommand(c, updatecommand);
  class_addattr(c, attribute_new("windowrect", ps_float64, 0, asMethod(windowrectGet), asMethod(windowrectSet)));
  class_addattr(c, attribute_new("bgcolor", ps_float64, 0, asMethod(bgcolorGet), asMethod(refused)));
  class_attr_addattr_parse(c, "bgcolor", "paint", ps_long, 0, "1");
  class_addattr(c, attribute_new("title", ps_symbol, 0, asMethod(titleGet), asMethod(refused)));
  class_attr_addattr_parse(c, "title", "paint", ps_long, 0, "1");
  class_register(ps_nobox, c);
  g_class = c;
}

void jucefontpanel_show(long show) {
  t_jucefontpanel *x = instance();
  if (show) prepareToShow(x);
  // Hiding creates no window, so there may be none to send to.
  if (x->window) object_method(x->window, show ? ps_vis : ps_invis);
}

bool jucefontpanel_isvisible() {
  t_jucefontpanel *x = instance();
  return x->component && x->component->isShowing();
}

void jucefontpanel_setselection(t_symbol *name, void *, t_atom_long fixedwidth, long mixed, double size) {
  t_jucefontpanel *x = instance();
  // Before the first show there is no component, and the selection is dropped, not remembered.
  if (!x->component) return;
  juce::String f, s;
  splitFontName(name, f, s);
  // The bits are applied after the split, which needs the full name. A mixed value of 5 clears
  // family and size but keeps the style.
  if (mixed & 1) f.clear();
  if (mixed & 2) s.clear();
  x->component->setSelection(f, s, fixedwidth != 0, (mixed & 4) ? 0.0f : (float)size);
}

void jucefontpanel_free() {
  if (!g_instance) return;
  t_jucefontpanel *x = g_instance;
  // Cleared before the object is freed, so that a second call, such as the quit task after an
  // explicit free, returns at once.
  g_instance = nullptr;
  object_free(x);
}

t_object *jucefontpanel_instance() { return &instance()->ob; }
// Unlike jucefontpanel_instance(), this and the next function never create the object.
FontPanelComponent *jucefontpanel_component() { return g_instance ? g_instance->component : nullptr; }
t_object *jucefontpanel_window() { return g_instance ? g_instance->window : nullptr; }

}  // namespace zel::font
