// The "jpopupholder" window class of a patcher view: made by the view by
// class name with the view and an attribute dictionary; its attributes act
// on the JPopupHolderComponent it owns.
#include <cmath>

#include "patcherview/JPopupHolderComponent.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/patcherview.h"

namespace {

using zel::asMethod;

// Record behind one popup window. holderNew fills it, and most attributes and window messages pass
// through comp to the component, which the record owns from holderNew until holderFree. The view
// is borrowed: holderFree leaves it alone. autodismiss is the one setting kept here instead of in
// the component, because it is handed over as an argument each time the window is shown.
struct t_jpopupholder {
  t_object ob;
  t_object *view;
  JPopupHolderComponent *component;
  char autodismiss;
};

// Null until jpopupholder_initclass has registered the class; holderNew allocates from it and
// jpopupholder_component compares against it.
t_class *g_class = nullptr;

// Lets accessors and messages treat a missing record and a missing component alike: getters then
// report a default and setters do nothing, yet still return KERR_NONE.
JPopupHolderComponent *comp(t_jpopupholder *x) { return x ? x->component : nullptr; }

// Makes room for a single result atom before a getter writes through *av. A null ac or av is
// reported as out of memory too, so a getter needs one check and must not touch *av when it fails.
t_zel_err one(long *ac, t_atom **av) {
  char alloc = 0;
  return ac && av && atom_alloc(ac, av, &alloc) == KERR_NONE ? KERR_NONE : KERR_OUTOFMEM;
}

// Takes a number of either atom type, so both 2 and 2.0 set a float attribute. For a symbol, an
// object or an empty list ok becomes false, which lets the caller tell "no number given" from a
// real 0.
double firstFloat(long ac, t_atom *av, bool &ok) {
  ok = ac > 0 && av && (atom_gettype(av) == atomtype_float || atom_gettype(av) == atomtype_long);
  return ok ? atom_getfloat(av) : 0;
}

// ---- accessors

#define BOOL_ATTR(name, field)                                                   \
  t_zel_err get_##name(t_jpopupholder *x, t_object *, long *ac, t_atom **av) {   \
    if (one(ac, av) != KERR_NONE) return KERR_OUTOFMEM;                          \
    atom_setlong(*av, comp(x) && comp(x)->field ? 1 : 0);                        \
    *ac = 1;                                                                     \
    return KERR_NONE;                                                            \
  }                                                                              \
  t_zel_err set_##name(t_jpopupholder *x, t_object *, long ac, t_atom *av) {     \
    if (comp(x) && ac > 0 && av) comp(x)->field = atom_getlong(av) != 0;         \
    return KERR_NONE;                                                            \
  }
// Each use makes a get/set pair for one bool field of the component. Any nonzero number is stored
// as true and read back as 1, so setting 5 reads as 1. An empty argument list keeps the old value.
BOOL_ATTR(followownerview, followOwnerView)
BOOL_ATTR(ignorekeypresses, ignoreKeyPresses)
BOOL_ATTR(positioninsidetoolbar, positionInsideToolbar)
BOOL_ATTR(candragbackground, canDragBackground)
#undef BOOL_ATTR

#define OBJ_ATTR(name, field)                                                                          \
  t_zel_err get_##name(t_jpopupholder *x, t_object *, long *ac, t_atom **av) {                         \
    if (one(ac, av) != KERR_NONE) return KERR_OUTOFMEM;                                                \
    atom_setobj(*av, comp(x) ? comp(x)->field : nullptr);                                              \
    *ac = 1;                                                                                           \
    return KERR_NONE;                                                                                  \
  }                                                                                                    \
  t_zel_err set_##name(t_jpopupholder *x, t_object *, long ac, t_atom *av) {                           \
    if (comp(x))                                                                                       \
      comp(x)->field =                                                                                 \
          ac > 0 && av && atom_gettype(av) == atomtype_obj ? static_cast<t_object *>(atom_getobj(av)) : nullptr; \
    return KERR_NONE;                                                                                  \
  }
OBJ_ATTR(ownerview, ownerView)
OBJ_ATTR(animationlistener, animationListener)
#undef OBJ_ATTR

t_zel_err get_toolbarcmd(t_jpopupholder *x, t_object *, long *ac, t_atom **av) {
  if (one(ac, av) != KERR_NONE) return KERR_OUTOFMEM;
  // The component may hold a null command, but a symbol atom should carry a symbol, so null is
  // reported as ps_.
  atom_setsym(*av, comp(x) && comp(x)->toolbarCommand ? comp(x)->toolbarCommand : ps_);
  *ac = 1;
  return KERR_NONE;
}
t_zel_err set_toolbarcmd(t_jpopupholder *x, t_object *, long ac, t_atom *av) {
  // Anything but a symbol, including an empty list, clears the command to null. This differs from
  // the number attributes, where an empty list changes nothing.
  if (comp(x)) comp(x)->toolbarCommand = ac > 0 && av && atom_gettype(av) == atomtype_sym ? atom_getsym(av) : nullptr;
  return KERR_NONE;
}

t_zel_err get_autodismiss(t_jpopupholder *x, t_object *, long *ac, t_atom **av) {
  if (one(ac, av) != KERR_NONE) return KERR_OUTOFMEM;
  // Reads the record directly, without comp, since the flag lives in the record.
  atom_setlong(*av, x->autodismiss);
  *ac = 1;
  return KERR_NONE;
}
t_zel_err set_autodismiss(t_jpopupholder *x, t_object *, long ac, t_atom *av) {
  // Takes effect the next time holderVis runs, because the flag is passed on there; a popup
  // already shown is not told of the change.
  if (ac > 0 && av) x->autodismiss = atom_getlong(av) ? 1 : 0;
  return KERR_NONE;
}

t_zel_err get_drawarrow(t_jpopupholder *x, t_object *, long *ac, t_atom **av) {
  if (one(ac, av) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setlong(*av, comp(x) && comp(x)->getDrawArrow() ? 1 : 0);
  *ac = 1;
  return KERR_NONE;
}
t_zel_err set_drawarrow(t_jpopupholder *x, t_object *, long ac, t_atom *av) {
  // Goes through the component's setter, not a plain field as the BOOL_ATTR attributes do, so the
  // component learns of the change.
  if (comp(x) && ac > 0 && av) comp(x)->setDrawArrow(atom_getlong(av) != 0);
  return KERR_NONE;
}

t_zel_err get_clickscreen(t_jpopupholder *x, t_object *, long *ac, t_atom **av) {
  if (one(ac, av) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setlong(*av, comp(x) && comp(x)->getClickScreenShouldBlockMouse() ? 1 : 0);
  *ac = 1;
  return KERR_NONE;
}
// Registered under the longer name "clickscreenshouldblockmouse"; the function names are
// shortened.
t_zel_err set_clickscreen(t_jpopupholder *x, t_object *, long ac, t_atom *av) {
  if (comp(x) && ac > 0 && av) comp(x)->setClickScreenShouldBlockMouse(atom_getlong(av) != 0);
  return KERR_NONE;
}

// Like BOOL_ATTR, but for values behind a getter and setter. The component works in float while
// atoms carry double, hence the casts both ways. Input that firstFloat rejects leaves the present
// value alone, so a stray symbol cannot reset a thickness to 0.
#define FLOAT_ATTR(name, getter, setter)                                        \
  t_zel_err get_##name(t_jpopupholder *x, t_object *, long *ac, t_atom **av) {  \
    if (one(ac, av) != KERR_NONE) return KERR_OUTOFMEM;                         \
    atom_setfloat(*av, comp(x) ? (double)comp(x)->getter() : 0.0);              \
    *ac = 1;                                                                    \
    return KERR_NONE;                                                           \
  }                                                                             \
  t_zel_err set_##name(t_jpopupholder *x, t_object *, long ac, t_atom *av) {    \
    bool ok = false;                                                            \
    const double v = firstFloat(ac, av, ok);                                    \
    if (comp(x) && ok) comp(x)->setter((float)v);                               \
    return KERR_NONE;                                                           \
  }
// The name built into get_ and set_ must match the one used in jpopupholder_initclass, where each
// pair is registered by hand.
FLOAT_ATTR(borderthickness, getBorderThickness, setBorderThickness)
FLOAT_ATTR(bordercornersize, getBorderCornerSize, setBorderCornerSize)
FLOAT_ATTR(toolbaroffset, getToolbarOffset, setToolbarOffset)
FLOAT_ATTR(animationtime, getAnimationTime, setAnimationTime)
#undef FLOAT_ATTR

t_zel_err get_animationgrowpos(t_jpopupholder *x, t_object *, long *ac, t_atom **av) {
  if (one(ac, av) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setlong(*av, comp(x) ? comp(x)->animationGrowPosition : 0);
  *ac = 1;
  return KERR_NONE;
}
t_zel_err set_animationgrowpos(t_jpopupholder *x, t_object *, long ac, t_atom *av) {
  if (comp(x) && ac > 0 && av) {
    const t_atom_long v = atom_getlong(av);
    // Values outside 0 to 3 are dropped, not clamped: after 2, setting 7 still leaves 2. The test
    // is made on the wide integer, before the cast to int could cut it down to something in range.
    if (v >= 0 && v <= 3) comp(x)->animationGrowPosition = (int)v;
  }
  return KERR_NONE;
}

t_zel_err get_followedges(t_jpopupholder *x, t_object *, long *ac, t_atom **av) {
  if (one(ac, av) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setlong(*av, comp(x) ? comp(x)->getFollowEdges() : 0);
  *ac = 1;
  return KERR_NONE;
}
t_zel_err set_followedges(t_jpopupholder *x, t_object *, long ac, t_atom *av) {
  // Keeps the low four bits, so the edges are a mask from 0 to 15. For example 19 (binary 10011)
  // is stored as 3, and -1 as 15.
  if (comp(x) && ac > 0 && av) comp(x)->setFollowEdges((int)(atom_getlong(av) & 15));
  return KERR_NONE;
}

t_zel_err get_bordercolor(t_jpopupholder *x, t_object *, long *ac, t_atom **av) {
  // The colour needs four atoms, so it asks for an array instead of using one, and makes its own
  // null check first.
  if (!ac || !av) return KERR_GENERIC;
  char alloc = 0;
  if (atom_alloc_array(4, ac, av, &alloc) != KERR_NONE) return KERR_OUTOFMEM;
  // With no component the default juce::Colour is used, which is transparent black, so all four
  // atoms read 0.
  const juce::Colour c = comp(x) ? comp(x)->getBorderColour() : juce::Colour();
  atom_setfloat(*av, c.getRed() / 255.0);
  atom_setfloat(*av + 1, c.getGreen() / 255.0);
  atom_setfloat(*av + 2, c.getBlue() / 255.0);
  atom_setfloat(*av + 3, c.getAlpha() / 255.0);
  *ac = 4;
  return KERR_NONE;
}
t_zel_err set_bordercolor(t_jpopupholder *x, t_object *, long ac, t_atom *av) {
  // A colour with fewer than four channels is ignored as a whole; there is no default alpha. Atoms
  // after the fourth are not read.
  if (!comp(x) || ac < 4 || !av) return KERR_NONE;
  auto channel = [](double v) {
    // Must come before the clamp: an infinite channel becomes 0 here, whereas the clamp alone
    // would have turned positive infinity into 1.
    if (!std::isfinite(v)) v = 0;
    // Clamps to 0..1 and then rounds to a byte, so the result fits uint8. For example 0.5 gives
    // 127.5, rounded to 128, and get_bordercolor then reports 128 / 255, about 0.502: values do
    // not come back exactly.
    return (juce::uint8)std::lround(std::fmin(std::fmax(v, 0.0), 1.0) * 255.0);
  };
  comp(x)->setBorderColour(juce::Colour(channel(atom_getfloat(av)), channel(atom_getfloat(av + 1)),
                                        channel(atom_getfloat(av + 2)), channel(atom_getfloat(av + 3))));
  return KERR_NONE;
}

// ---- the window-class protocol

void *holderNew(t_symbol *, long argc, t_atom *argv) {
  // The first argument must be a non-null view object. This matches the view constructor in
  // patcherview.cpp, which puts itself in slot 0 of the window's arguments.
  if (argc < 1 || !argv || atom_gettype(argv) != atomtype_obj || !atom_getobj(argv)) return nullptr;
  auto *x = static_cast<t_jpopupholder *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->view = static_cast<t_object *>(atom_getobj(argv));
  x->autodismiss = 0;
  // The component has to exist before the attribute dictionary is processed, because the setters
  // write into it and silently do nothing without it.
  x->component = new JPopupHolderComponent(x->view);
  // The view's rectangle; while the view is being made, the place it gave
  // its canvas.
  t_rect r{0, 0, 0, 0};
  // The negated comparisons also catch NaN sizes, which a plain "<= 0" would let through. The view
  // stores its window pointer only after this constructor has returned, so during creation it
  // cannot yet reach this holder through that pointer.
  if (patcherview_get_rect(x->view, &r) != KERR_NONE || !(r.width > 0) || !(r.height > 0)) {
    const juce::Rectangle<int> b = x->component->getCanvasStartBounds();
    r = {(double)b.getX(), (double)b.getY(), (double)b.getWidth(), (double)b.getHeight()};
  }
  // Comes before the attributes and the toolbar placement, so it gives them a starting rectangle
  // that they may still change.
  x->component->setRect(r.x, r.y, r.width, r.height);
  // The attribute dictionary comes after the view.
  for (long i = argc - 1; i >= 1; --i)
    if (t_object *d = object_dictionaryarg(1, argv + i)) {
      // The search runs from the last argument backwards and stops at the first dictionary found,
      // so with several the last one wins. Index 0 is never tried, since it holds the view.
      attr_dictionary_process(x, reinterpret_cast<t_dictionary *>(d));
      break;
    }
  // Runs last because the toolbar attributes, such as the command and the offset, may have just
  // come from the dictionary.
  x->component->positionNearToolbarButton();
  return x;
}

void holderFree(t_jpopupholder *x) {
  // Setting the component to null below makes comp answer null, so anything sent to the record
  // during the rest of its freeing falls through to the defaults.
  if (!x->component) return;
  x->component->releaseCanvas();
  delete x->component;
  x->component = nullptr;
}

void holderVis(t_jpopupholder *x) {
  if (comp(x)) comp(x)->vis(x->autodismiss != 0);
}

// Saves the popup's rectangle into the patcher's ps_defrect attribute and then hides it. The
// bounds are read before c->invis(), while they are still those of the shown window. A view
// without a patcher is hidden without saving.
void holderInvis(t_jpopupholder *x) {
  JPopupHolderComponent *c = comp(x);
  if (!c) return;
  t_object *patcher = static_cast<t_object *>(object_attr_getobj(x->view, ps_patcher));
  if (patcher) {
    const juce::Rectangle<int> b = c->getBounds();
    const t_rect r{(double)b.getX(), (double)b.getY(), (double)b.getWidth(), (double)b.getHeight()};
    object_attr_set_rect(patcher, ps_defrect, &r);
  }
  c->invis();
}

void holderGetrect(t_jpopupholder *x, t_rect *r) {
  juce::Rectangle<int> b;
  // When there is no canvas rectangle *r is left as it was, so the caller must fill it beforehand.
  if (!r || !comp(x) || !comp(x)->getCanvasRect(b)) return;
  *r = {(double)b.getX(), (double)b.getY(), (double)b.getWidth(), (double)b.getHeight()};
}

void holderSetrect(t_jpopupholder *x, t_rect *r) {
  if (r && comp(x)) comp(x)->setRect(r->x, r->y, r->width, r->height);
}

void holderWillset(t_jpopupholder *x) {
  // The follower is taken down before the window rectangle changes and made again in holderDidset,
  // so it does not react to the move itself.
  if (comp(x)) comp(x)->deleteFollower();
}

void holderDidset(t_jpopupholder *x) {
  if (!comp(x)) return;
  // Deletes once more before making a new one, so a didset without a willset before it does not
  // ask for a second follower on top of the first.
  comp(x)->deleteFollower();
  comp(x)->makeFollower();
}

void holderFocus(t_jpopupholder *, juce::Component **out) {
  // Writes null explicitly, so the caller gets a definite "no default focus" instead of whatever
  // its variable held.
  if (out) *out = nullptr;
}

void holderPeer(t_jpopupholder *x, juce::ComponentPeer **out) {
  // Null without a component. The view constructor asks for this right after creating its window
  // and tags the peer it gets with that window.
  if (out) *out = comp(x) ? comp(x)->getPeer() : nullptr;
}

long holderYes(t_jpopupholder *) { return 1; }

void holderHelpok(t_jpopupholder *, long *out) {
  if (out) *out = 0;
}

long holderNotify(t_jpopupholder *, t_symbol *, t_symbol *, void *, void *) { return 0; }

// Each accessor reads and writes the component; sizes are the accessors' own.
void addAttr(t_class *c, const char *name, t_symbol *type, long, method get, method set) {
  class_addattr(c, attribute_new(name, type, 0, get, set));
}

}  // namespace

namespace zel::patcherview {
JPopupHolderComponent *jpopupholder_component(t_object *holder) {
  // The class comparison guards the cast: an object of another class, a null holder, or a call
  // before the class is registered gives null. The component stays owned by the holder, so the
  // pointer must not be kept past its freeing.
  return holder && g_class && object_class(holder) == g_class ? reinterpret_cast<t_jpopupholder *>(holder)->component
                                                               : nullptr;
}
}  // namespace zel::patcherview

extern "C" {

// Registers the class once. g_class is set at the very end, so a failed class_new leaves it null
// and a later call tries again.
void jpopupholder_initclass(void) {
  if (g_class) return;
  t_class *c = class_new("jpopupholder", asMethod(holderNew), asMethod(holderFree), sizeof(t_jpopupholder), nullptr,
                         atomtype_gimme, 0);
  if (!c) return;
  t_symbol *ch = ps_char, *f32 = ps_float32, *obj = ps_object;
  addAttr(c, "ownerview", obj, 1, asMethod(get_ownerview), asMethod(set_ownerview));
  addAttr(c, "toolbarcmd", ps_symbol, 1, asMethod(get_toolbarcmd), asMethod(set_toolbarcmd));
  addAttr(c, "autodismiss", ch, 1, asMethod(get_autodismiss), asMethod(set_autodismiss));
  addAttr(c, "followownerview", ch, 1, asMethod(get_followownerview), asMethod(set_followownerview));
  addAttr(c, "ignorekeypresses", ch, 1, asMethod(get_ignorekeypresses), asMethod(set_ignorekeypresses));
  addAttr(c, "positioninsidetoolbar", ch, 1, asMethod(get_positioninsidetoolbar), asMethod(set_positioninsidetoolbar));
  addAttr(c, "candragbackground", ch, 1, asMethod(get_candragbackground), asMethod(set_candragbackground));
  addAttr(c, "drawarrow", ch, 1, asMethod(get_drawarrow), asMethod(set_drawarrow));
  addAttr(c, "clickscreenshouldblockmouse", ch, 1, asMethod(get_clickscreen), asMethod(set_clickscreen));
  addAttr(c, "borderthickness", f32, 1, asMethod(get_borderthickness), asMethod(set_borderthickness));
  addAttr(c, "bordercornersize", f32, 1, asMethod(get_bordercornersize), asMethod(set_bordercornersize));
  addAttr(c, "bordercolor", f32, 4, asMethod(get_bordercolor), asMethod(set_bordercolor));
  addAttr(c, "toolbaroffset", f32, 1, asMethod(get_toolbaroffset), asMethod(set_toolbaroffset));
  addAttr(c, "animationtime", f32, 1, asMethod(get_animationtime), asMethod(set_animationtime));
  addAttr(c, "animationgrowpos", ch, 1, asMethod(get_animationgrowpos), asMethod(set_animationgrowpos));
  addAttr(c, "followedges", ch, 1, asMethod(get_followedges), asMethod(set_followedges));
  addAttr(c, "animationlistener", obj, 1, asMethod(get_animationlistener), asMethod(set_animationlistener));
  // Pairs a message name with its handler so that all of them can be registered by one loop.
  struct Row {
    const char *name;
    method fn;
  };
  const Row cant[] = {
      {"vis", asMethod(holderVis)},
      {"invis", asMethod(holderInvis)},
      {"getrect", asMethod(holderGetrect)},
      {"setrect", asMethod(holderSetrect)},
      {"willsetwindowrect", asMethod(holderWillset)},
      {"didsetwindowrect", asMethod(holderDidset)},
      {"getdefaultfocuscomponent", asMethod(holderFocus)},
      {"getcomponentpeer", asMethod(holderPeer)},
      {"paintsbackground", asMethod(holderYes)},
      {"helpok", asMethod(holderHelpok)},
      {"notify", asMethod(holderNotify)},
  };
  // atomtype_cant marks these as untyped messages: arguments arrive as raw C values, with no
  // conversion or checking, so each handler's parameter list must match what its callers pass.
  for (const Row &r : cant) class_addmethod(c, r.fn, r.name, atomtype_cant, 0);
  class_register(ps_nobox, c);
  g_class = c;
}

}  // extern "C"
