// The colour panel object and the colour proxies (see colorpanel.h).
// Invariant: the current proxy, when there is one, is attached to the panel
// and is the only proxy attached; it hears "paneldetaching" exactly once
// before it stops being current.

#include "tools/colour/colorpanel.h"

#include <juce_events/juce_events.h>

#include <vector>

#include "patcheredit/jpatchercontroller.h"
#include "patcherview/PatcherComponent.h"
#include "zel/host/patcherview_selectionhook.h"
#include "tools/colour/colorpalettes.h"
#include "tools/colour/colourtools_testing.h"
#include "platform/cocoa_utils.h"
#include "tools/colour/swatches.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/jdialog.h"
#include "zel/jpatcher.h"
#include "zel/keystate.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/style.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"


namespace zel::colour {

// Reports the end of a drag through the panel: the panel cannot tell when
// the mouse is released, so the button is asked every 100 ms.
class ColorPanelMouseTrackTimer : public juce::Timer {
 public:
  // The timer keeps only a borrowed panel pointer; panelFree deletes the timer before the panel
  // goes, so a tick never sees a dead panel.
  explicit ColorPanelMouseTrackTimer(t_colorpanel *panel) : panel_(panel) {}
  void timerCallback() override { colorpanel_trackmouse(panel_); }
  t_colorpanel *panel_;
  // Armed by startTracking and cleared by the first tick that finds the button up, so one drag
  // gives one "colormouseup" although the timer may go on ticking.
  t_atom_long active = 0;
};

namespace {

constexpr int kTrackPeriodMs = 100;

t_class *g_panelClass = nullptr;
t_class *g_proxyClass = nullptr;
t_colorpanel *g_panel = nullptr;

t_symbol *ps_colorchanged_ = nullptr;
t_symbol *ps_paneldetaching_ = nullptr;
t_symbol *ps_panelattaching_ = nullptr;
t_symbol *ps_colormouseup_ = nullptr;

// Calls the proxy's "notify" method directly, so the message reaches this one proxy whether or not
// it is attached at that moment.
void tellProxy(t_colorpanel *panel, t_colorproxy *proxy, t_symbol *msg, void *data) {
  object_method(proxy, ps_notify, ps_nobox, msg, panel, data);
}

// The current pointer is cleared before the proxy is told, because the message runs the client's
// callback: if that calls colorpanel_enable with no colour, no current proxy is found and nothing
// is detached twice.
void detachCurrent(t_colorpanel *x) {
  t_colorproxy *proxy = x->current;
  if (!proxy) return;
  x->current = nullptr;
  tellProxy(x, proxy, ps_paneldetaching_, nullptr);
  object_detach_byptr(proxy, x);
}

// ---- the panel ----

void *panelNew() {
  auto *x = static_cast<t_colorpanel *>(object_alloc(g_panelClass));
  if (!x) return nullptr;
  x->current = nullptr;
  x->colour = {0, 0, 0, 1};
  x->visible = 0;
  x->tracking = 0;
  x->timer = nullptr;
  object_register(ps_nobox, symbol_unique(), x);
  return x;
}

// The order matters: the timer is stopped first, then the proxy hears "paneldetaching" while the
// panel is still whole, and only then is the timer deleted.
void panelFree(t_colorpanel *x) {
  colorpanel_stoptracking(x);
  detachCurrent(x);
  delete x->timer;
  x->timer = nullptr;
  if (g_panel == x) g_panel = nullptr;
}

// A picked colour goes one of two ways: to the attached proxy as "colorchanged", or, with no
// proxy, straight to the selection. The notification carries the address of a local copy, so a
// receiver that wants to keep the colour must copy it.
void panelColorChanged(t_colorpanel *x, const t_jrgba *colour) {
  if (!colour) return;
  if (x->current) {
    t_jrgba c = *colour;
    object_notify(x, ps_colorchanged_, &c);
    return;
  }
  colorpanel_apply_to_selection(*colour);
}

// The visible flag makes a second call harmless, for instance a "panelclosing" followed by a
// "free". The detaching proxy still gets the end of an unfinished drag.
void panelClosing(t_colorpanel *x) {
  if (!x->visible) return;
  cocoa_utils_colorpanel_init(nullptr);
  colorpanel_stoptracking(x);
  detachCurrent(x);
  x->visible = 0;
}

t_zel_err panelNotify(t_colorpanel *x, t_symbol *, t_symbol *msg, t_object *, void *) {
  if (msg == ps_free) panelClosing(x);
  return KERR_NONE;
}

// ---- the proxies ----

void startTracking(t_colorpanel *panel) {
  // The timer is made at the first change and reused afterwards; setting active again arms it for
  // the new drag.
  if (!panel->timer) panel->timer = new ColorPanelMouseTrackTimer(panel);
  panel->timer->panel_ = panel;
  panel->timer->active = 1;
  panel->timer->startTimer(kTrackPeriodMs);
  panel->tracking = 1;
}

void proxyCall(t_colorproxy *x, t_atom_long type, const t_jrgba *colour) { x->callback(x->clientdata, type, colour); }

// The state doubles as the change type: idle (1) is sent as begin (1) and changing (2) as change
// (2), so the two enums must keep matching values. Three changes and a release give the callback
// 1, 2, 2 and then 3; the state ends at 3, and the next change sets it back to 1 and begins again.
t_zel_err proxyNotify(t_colorproxy *x, t_symbol *, t_symbol *msg, t_object *sender, void *data) {
  if (msg == ps_panelattaching_) {
    x->state = kProxyIdle;
  } else if (msg == ps_colorchanged_) {
    if (x->state >= kProxyEnded) x->state = kProxyIdle;
    proxyCall(x, x->state, static_cast<const t_jrgba *>(data));
    if (x->state == kProxyIdle) {
      // A sender that is not a colour panel is not cast; the one global panel is used for tracking
      // instead.
      auto *panel =
          sender && object_classname(sender) == ps_colorpanel ? reinterpret_cast<t_colorpanel *>(sender) : g_panel;
      if (panel) startTracking(panel);
      x->state = kProxyChanging;
    }
  } else if (msg == ps_colormouseup_) {
    if (x->state <= kProxyChanging) {
      proxyCall(x, kProxyEnd, nullptr);
      x->state = kProxyEnded;
    }
  } else if (msg == ps_paneldetaching_) {
    // A proxy let go in the middle of a drag gets its end before the detached message, so each
    // begin is closed. Both carry a null colour, which callbacks must expect.
    if (x->state != kProxyIdle && x->state != kProxyEnded) {
      proxyCall(x, kProxyEnd, nullptr);
      x->state = kProxyEnded;
    }
    proxyCall(x, kProxyDetached, nullptr);
  }
  return KERR_NONE;
}

// proxyCall uses the callback without a test, so a proxy without one is refused here.
void *proxyNew(colorproxy_callback callback, t_object *clientdata) {
  if (!callback) return nullptr;
  auto *x = static_cast<t_colorproxy *>(object_alloc(g_proxyClass));
  if (!x) return nullptr;
  x->callback = callback;
  x->clientdata = clientdata;
  x->state = kProxyIdle;
  return x;
}

// Freeing the current proxy still runs its callback through detachCurrent, so the client data must
// be valid until the proxy has been freed.
void proxyFree(t_colorproxy *x) {
  if (!g_panel) return;
  colorpanel_stoptracking(g_panel);
  if (g_panel->current == x) detachCurrent(g_panel);
}

void proxyEnable(t_colorproxy *x, const t_jrgba *colour, t_atom_long show) { colorproxy_enable(x, colour, show); }

// ---- the selection edit ----

t_object *application() { return ps_zel->s_thing; }

// The patcher view that is the command target of the front patcher window.
t_object *frontPatcherView() {
  t_object *app = application();
  t_object *window = app ? static_cast<t_object *>(object_attr_getobj(app, ps_activenonfloatingwindow)) : nullptr;
  if (!window || object_classname(window) != ps_jwind) return nullptr;
  auto *target = static_cast<t_object *>(object_attr_getobj(window, ps_commandtarget));
  return target && object_classname(target) == ps_patcherview ? target : nullptr;
}

// The objects of an attribute as atoms; the block is freed here, once.
std::vector<t_atom> objectsOf(t_object *view, t_symbol *attr) {
  long n = 0;
  t_atom *av = nullptr;
  std::vector<t_atom> out;
  if (object_attr_getvalueof(view, attr, &n, &av) == KERR_NONE)
    for (long i = 0; i < n; ++i)
      if (atom_gettype(&av[i]) == atomtype_obj && atom_getobj(&av[i])) out.push_back(av[i]);
  sysmem_freeptr(av);
  return out;
}

// Takes the object's own "colorattrname", or "color" when that is missing or empty. If the object
// lacks the attribute so named, the name its style map gives for "color" replaces it, provided
// there is one.
t_symbol *colourAttributeOf(t_object *o) {
  t_symbol *name = object_attr_getsym(o, ps_colorattrname);
  if (!name || !name->s_name[0]) name = ps_color;
  if (!object_attr_get(o, name)) {
    t_symbol *mapped = object_attr_attrname_forstylemap(o, ps_color);
    if (mapped && mapped->s_name[0]) name = mapped;
  }
  return name;
}

}  // namespace

t_colorpanel *colorpanel_get() { return g_panel; }

t_colorproxy *colorproxy_new(colorproxy_callback callback, t_object *clientdata) {
  if (!g_proxyClass) return nullptr;
  return static_cast<t_colorproxy *>(proxyNew(callback, clientdata));
}

// Sends no "colormouseup"; panelFree and panelClosing call detachCurrent next, which delivers the
// end still owed to a proxy in mid-drag.
void colorpanel_stoptracking(t_colorpanel *x) {
  if (!x) return;
  if (x->timer) x->timer->stopTimer();
  x->tracking = 0;
}

void colorpanel_trackmouse(t_colorpanel *x) {
  if (!x || !x->timer || !x->timer->active || IsLeftMouseButtonDown()) return;
  x->timer->active = 0;
  object_notify(x, ps_colormouseup_, nullptr);
}

// A null colour releases the proxy only when it is the current one, so a client cannot take the
// panel away from another.
void colorpanel_enable(t_colorproxy *proxy, const t_jrgba *colour, t_atom_long show) {
  t_colorpanel *x = g_panel;
  if (!x || !proxy) return;
  if (!colour) {
    colorpanel_stoptracking(x);
    if (x->current == proxy) detachCurrent(x);
    return;
  }
  // Enabling the proxy that is already current sends no "panelattaching", so its state survives
  // and a colour set during a drag does not start a second begin. For a new proxy the old one is
  // detached first, which keeps a single proxy attached.
  if (x->current != proxy) {
    detachCurrent(x);
    x->current = proxy;
    object_attach_byptr(proxy, x);
    tellProxy(x, proxy, ps_panelattaching_, nullptr);
  }
  // The colour is copied into the panel first, so the pointers passed on below refer to the
  // panel's storage and not to the caller's.
  x->colour = *colour;
  if (!show) {
    cocoa_utils_colorpanel_setcolor(&x->colour);
    return;
  }
  cocoa_utils_colorpanel_init(&x->ob);
  cocoa_utils_colorpanel_show(&x->colour, 1);
  x->visible = 1;
}

void colorproxy_enable(t_colorproxy *proxy, const t_jrgba *colour, t_atom_long show) {
  if (jdialog_getsuppress()) return;
  colorpanel_enable(proxy, colour, show);
}

// Boxes and lines are changed alike inside one transaction: two boxes and one line make three
// attribute changes with the same four atoms. Every early return stands before the first
// "editactive", so the flag raised on the objects is lowered again on each path.
void colorpanel_apply_to_selection(const t_jrgba &colour) {
  t_object *view = frontPatcherView();
  if (!view) return;
  std::vector<t_atom> objects = objectsOf(view, ps_selectedboxes);
  const std::vector<t_atom> lines = objectsOf(view, ps_selectedlines);
  if (objects.empty() && lines.empty()) return;
  objects.insert(objects.end(), lines.begin(), lines.end());
  auto *patcher = static_cast<t_object *>(object_attr_getobj(view, ps_patcher));
  t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr;
  if (!controller) return;
  jpatchercontroller_coalesce_next_transaction(controller);
  t_symbol *editactive = ps_editactive;
  for (t_atom &a : objects) object_attr_setlong(atom_getobj(&a), editactive, 1);
  jpatchercontroller_begintransaction_localized(controller, ps_colorchange);
  t_atom values[4];
  jrgba_to_atoms(&colour, values);
  for (t_atom &a : objects) {
    auto *o = static_cast<t_object *>(atom_getobj(&a));
    jpatchercontroller_setattr(controller, 1, &a, colourAttributeOf(o), 0, 4, values);
  }
  for (t_atom &a : objects) object_attr_setlong(atom_getobj(&a), editactive, 0);
  jpatchercontroller_endtransaction(controller);
}

// A panel held by a proxy is left alone, since it shows that client's colour. A selection without
// a colour leaves the last one standing.
void colorpanel_notify_selection_changed(PatcherComponent *canvas) {
  t_colorpanel *x = g_panel;
  if (!x || !x->visible || x->current || !canvas) return;
  t_jrgba c;
  if (!canvas->getColorOfSelection(&c)) return;
  x->colour = c;
  cocoa_utils_colorpanel_setcolor(&x->colour);
}

}  // namespace zel::colour

using namespace zel::colour;

extern "C" void colorpanel_initclass(void) {
  if (g_panelClass) return;
  t_class *c = class_new("colorpanel", zel::asMethod(panelNew), zel::asMethod(panelFree), sizeof(t_colorpanel),
                         nullptr, 0);
  class_addmethod(c, zel::asMethod(panelColorChanged), "colorchanged", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(panelClosing), "panelclosing", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(panelNotify), "notify", atomtype_cant, 0);
  class_register(ps_nobox, c);
  g_panelClass = c;

  // The proxy class takes raw arguments (atomtype_cant), because proxyNew receives a function
  // pointer and an object rather than atoms.
  t_class *p = class_new("colorproxy", zel::asMethod(proxyNew), zel::asMethod(proxyFree), sizeof(t_colorproxy),
                         nullptr, atomtype_cant, 0);
  class_addmethod(p, zel::asMethod(proxyNotify), "notify", atomtype_cant, 0);
  class_addmethod(p, zel::asMethod(proxyEnable), "enable", atomtype_cant, 0);
  class_register(ps_nobox, p);
  g_proxyClass = p;

  colorselector_initclass();
  // The file kinds of the swatch and palette files, for their dialogs.
  zel::colour::swatches::registerFileFormat();
  colorpopup_registerfileformat();

  // Needs g_panelClass, which panelNew allocates from. The message symbols and the selection hook
  // follow, before the panel has a proxy to talk to.
  g_panel = static_cast<t_colorpanel *>(panelNew());
  ps_colorchanged_ = ps_colorchanged;
  ps_paneldetaching_ = ps_paneldetaching;
  ps_panelattaching_ = ps_panelattaching;
  ps_colormouseup_ = ps_colormouseup;
  zel::patcherview::links::set_colorpanel_selection_hook(colorpanel_notify_selection_changed);
}
