// Least forms of the console window's neighbours (see
// console_neighbours_internal.h): search rows, the font panel's client
// window, popup menus, the clipboard, boxes from text and, until i51, the
// patcher view's owner, contained components and window.

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <unordered_map>

#include "kernel/core/object_method_internal.h"
#include "patcherview/BoxComponent.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "tools/console/console_neighbours_internal.h"
#include "tools/console/postrow.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/defer.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_document.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace zel::console::neighbours {

namespace {

t_symbol *sym(const char *s) { return gensym(s); }

template <typename F>
method fn(F f) {
  return zel::asMethod(f);
}

bool hasAttr(t_object *x, const char *name) { return valid(x) && object_attr_get(x, sym(name)) != nullptr; }

}  // namespace

// ---- search rows ----

void searchrow_addcontrollermethods(t_class *c) {
  class_addmethod(c, fn(+[](t_object *) {}), "addsearchrow", atomtype_cant, 0);
  class_addmethod(c, fn(+[](t_object *, t_object *) {}), "insertsearchrow", atomtype_cant, 0);
  class_addmethod(c, fn(+[](t_object *) {}), "searchchanged", atomtype_cant, 0);
  class_addmethod(c, fn(+[](t_object *, t_object *) -> long { return -1; }), "deletesearchrow", atomtype_cant, 0);
}

void searchrow_layout(t_object *, double, double) {}

// ---- font panel ----

namespace {

long g_fontOffset = -1;

FontClient *fontOf(t_object *x) {
  return g_fontOffset < 0 ? nullptr : reinterpret_cast<FontClient *>(reinterpret_cast<char *>(x) + g_fontOffset);
}

t_zel_err fonttargetGet(t_object *x, t_object *, long *argc, t_atom **argv) {
  char made = 0;
  if (!argc || !argv || atom_alloc(argc, argv, &made) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setobj(*argv, x);
  *argc = 1;
  return KERR_NONE;
}

long fontCommand(t_object *, t_symbol *, long, t_atom *, t_atom *) { return 0; }
long fontEnabler(t_object *, t_symbol *) { return 1; }

}  // namespace

void fontpanel_clientwindow_initclass(t_class *c, long offset) {
  g_fontOffset = offset;
  const long closed = attrflag_user_set_closed | attrflag_set_closed;
  class_addattr(c, attribute_new("fonttarget", sym("object"), closed, fn(fonttargetGet), nullptr));
  class_addattr(c, attr_offset_new("fontname", sym("symbol"), 0, nullptr, nullptr,
                                   offset + (long)offsetof(FontClient, fontname)));
  class_addattr(c, attr_offset_new("fontface", sym("long"), 0, nullptr, nullptr,
                                   offset + (long)offsetof(FontClient, fontface)));
  class_addattr(c, attr_offset_new("fontsize", sym("float64"), 0, nullptr, nullptr,
                                   offset + (long)offsetof(FontClient, fontsize)));
  class_addattr(c, attr_offset_array_new("fontcolor", sym("float64"), 4, 0, nullptr, nullptr,
                                         offset + (long)offsetof(FontClient, colorcount),
                                         offset + (long)offsetof(FontClient, fontcolor)));
  class_addattr(c, attr_offset_new("fontpanel_isclientwindow", sym("long"), closed, nullptr, nullptr,
                                   offset + (long)offsetof(FontClient, isclientwindow)));
  class_addattr(c, attr_offset_new("fontpanel_isfixedwidth", sym("long"), 0, nullptr, nullptr,
                                   offset + (long)offsetof(FontClient, isfixedwidth)));
  class_addcommand(c, fn(fontCommand), fn(fontEnabler), nullptr, "showfontpanel");
  class_addcommand(c, fn(fontCommand), fn(fontEnabler), nullptr, "hidefontpanel");
}

void fontpanel_clientwindow_setfontinfo(t_object *x, FontClient *f, t_symbol *name, t_atom_long face, double size) {
  if (!f) f = fontOf(x);
  if (!f) return;
  f->target = x;
  f->isclientwindow = 1;
  if (name) f->fontname = name;
  f->fontface = face;
  if (size > 0) f->fontsize = size;
}

void fontpanel_clientwindow_getfontinfo(const FontClient *f, t_symbol **name, t_atom_long *face, double *size) {
  if (name) *name = f ? f->fontname : nullptr;
  if (face) *face = f ? f->fontface : 0;
  if (size) *size = f ? f->fontsize : 0;
}

// ---- popup menus and the clipboard ----

PopupChooser popupchooser;

void popupmenu_open(const std::vector<MenuItem> &items, juce::Rectangle<int> below, std::function<void(int)> chosen) {
  if (items.empty()) return;
  if (popupchooser) {
    if (const int id = popupchooser(items); id > 0) chosen(id);
    return;
  }
  juce::PopupMenu menu;
  for (const MenuItem &item : items) menu.addItem(item.id, item.text);
  menu.showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea(below), [chosen](int id) {
    if (id > 0) chosen(id);
  });
}

void systemclip_puttext_open(const juce::String &text) { juce::SystemClipboard::copyTextToClipboard(text); }

// ---- boxes from text ----

t_object *newobject_sprintf(t_object *patcher, const char *format, ...) {
  char text[4096];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n < 0 || n >= (int)sizeof text || !patcher) return nullptr;
  t_dictionary *d = dictionary_sprintf("%s", text);
  if (!d) return nullptr;
  t_object *box = newobject_fromdictionary(patcher, d);
  freeobject(reinterpret_cast<t_object *>(d));
  return box;
}

// ---- least form until i51: the patcher view object ----

namespace {

using zel::patcherview::canvasOf;

bool realViews() {
  t_class *c = class_findbyname(sym("nobox"), sym("patcherview"));
  return c && class_getmethod_object(c, sym("setcontainedcomponent")) != nullptr;
}

bool isLeastView(t_object *view) { return valid(view) && object_classname(view) == sym("patcherview") && !realViews(); }

class ContainedComponent;
std::unordered_multimap<t_object *, ContainedComponent *> g_contained;  // by box

// A box's component inside its box view, deleted with that view; the box
// hears "freepatcherview" first.
class ContainedComponent : private juce::ComponentListener {
 public:
  ContainedComponent(BoxComponent &holder, t_object *box, t_object *view, juce::Component *c)
      : holder(holder), box(box), view(view), component(c) {
    g_contained.emplace(box, this);
    holder.setContainedComponent(c);
    holder.addAndMakeVisible(c);
    holder.addComponentListener(this);
    place();
  }

 private:
  void place() {
    const int margin = (int)BoxComponent::kMargin;
    component->setBounds(holder.getLocalBounds().reduced(margin));
  }
  void componentMovedOrResized(juce::Component &, bool, bool) override { place(); }
  void componentBeingDeleted(juce::Component &) override {
    if (valid(box)) object_method(box, sym("freepatcherview"), view);
    release();
  }

 public:
  // Deletes the component (and this) without telling the box.
  void release() {
    auto range = g_contained.equal_range(box);
    for (auto it = range.first; it != range.second; ++it)
      if (it->second == this) {
        g_contained.erase(it);
        break;
      }
    holder.removeComponentListener(this);
    holder.setContainedComponent(nullptr);
    component.reset();
    delete this;
  }

 private:

  BoxComponent &holder;
  t_object *box;
  t_object *view;
  std::unique_ptr<juce::Component> component;
};

// The least view's window: the window object's owner, which shows the
// canvas and closes the view's patcher.
struct WindowHolder {
  t_object ob;
  t_object *view;
  t_object *wind;
  t_symbol *title;
  long rectcount;
  double windowrect[4];
};

t_class *g_holderClass = nullptr;
std::unordered_map<t_object *, t_object *> g_owners;
std::unordered_map<t_object *, WindowHolder *> g_windows;

void holderComponent(WindowHolder *x, juce::Component **out) {
  if (out) *out = valid(x->view) ? canvasOf(x->view) : nullptr;
}

// Frees the window, then the view.
void freeWindowAndView(t_object *view) {
  auto it = g_windows.find(view);
  WindowHolder *x = it == g_windows.end() ? nullptr : it->second;
  g_windows.erase(view);
  g_owners.erase(view);
  if (x && x->wind) {
    object_method(x->wind, sym("invis"));
    freeobject(x->wind);
  }
  if (valid(view)) freeobject(view);
  if (x) freeobject(&x->ob);
}

// The window, the view, then the patcher go once the close is over.
void teardown(WindowHolder *x, t_symbol *, long, t_atom *) {
  t_object *view = x->view;
  t_object *patcher = valid(view) ? reinterpret_cast<t_patcherview *>(view)->patcher : nullptr;
  freeWindowAndView(view);
  if (valid(patcher)) freeobject(patcher);
}

void holderClose(WindowHolder *x) { defer_low(x, fn(teardown), nullptr, 0, nullptr); }

t_class *holderClass() {
  if (g_holderClass) return g_holderClass;
  t_class *c = class_new("zelconsoleviewwindow", nullptr, nullptr, sizeof(WindowHolder), nullptr, 0);
  class_addmethod(c, fn(holderComponent), "getcomponent", atomtype_cant, 0);
  class_addmethod(c, fn(holderClose), "close", atomtype_cant, 0);
  class_addattr(c, attr_offset_new("title", sym("symbol"), 0, nullptr, nullptr, offsetof(WindowHolder, title)));
  class_addattr(c, attr_offset_array_new("windowrect", sym("float64"), 4, 0, nullptr, nullptr,
                                         offsetof(WindowHolder, rectcount), offsetof(WindowHolder, windowrect)));
  class_register(sym("nobox"), c);
  g_holderClass = c;
  return c;
}

WindowHolder *windowOf(t_object *view, bool make) {
  if (auto it = g_windows.find(view); it != g_windows.end()) return it->second;
  if (!make) return nullptr;
  auto *x = static_cast<WindowHolder *>(object_alloc(holderClass()));
  if (!x) return nullptr;
  t_object *patcher = reinterpret_cast<t_patcherview *>(view)->patcher;
  x->view = view;
  x->title = patcher ? object_attr_getsym(patcher, sym("title")) : nullptr;
  double r[4] = {0, 0, 0, 0};
  if (patcher) object_attr_getdouble_array(patcher, sym("rect"), 4, r);
  std::copy(r, r + 4, x->windowrect);
  x->rectcount = 4;
  t_atom a;
  atom_setobj(&a, &x->ob);
  x->wind = static_cast<t_object *>(object_new_typed(sym("nobox"), sym("jwind"), 1, &a));
  if (!x->wind) {
    freeobject(&x->ob);
    return nullptr;
  }
  g_windows[view] = x;
  return x;
}

}  // namespace

t_object *patcherview_make(t_object *patcher, bool sidebar) {
  if (!valid(patcher)) return nullptr;
  if (realViews()) {
    t_atom a[2];
    atom_setobj(a, patcher);
    atom_setsym(a + 1, sym(""));
    return static_cast<t_object *>(object_new_typed(sym("nobox"), sym("patcherview"), sidebar ? 2 : 1, a));
  }
  t_patcherview *v = zel::patcherview::patcherview_new(patcher);
  if (!v) return nullptr;
  // The canvas has told its boxes "newpatcherview" already.
  object_register(sym("nobox"), symbol_unique(), v);
  return &v->ob;
}

void patcherview_setowner(t_object *view, t_object *owner) {
  if (hasAttr(view, "owner"))
    object_attr_setobj(view, sym("owner"), owner);
  else if (view)
    g_owners[view] = owner;
}

t_object *patcherview_getowner(t_object *view) {
  if (hasAttr(view, "owner")) return static_cast<t_object *>(object_attr_getobj(view, sym("owner")));
  auto it = g_owners.find(view);
  return it == g_owners.end() ? nullptr : it->second;
}

void patcherview_setcontainedcomponent(t_object *view, t_object *box, juce::Component *component) {
  if (!component) return;
  if (valid(view) && zgetfn(view, sym("setcontainedcomponent")) && !isLeastView(view)) {
    object_method(view, sym("setcontainedcomponent"), box, component);
    return;
  }
  PatcherComponent *canvas = isLeastView(view) ? canvasOf(view) : nullptr;
  BoxComponent *holder = canvas ? canvas->boxComponentFromBox(box) : nullptr;
  if (!holder) {
    delete component;
    if (valid(box)) object_method(box, sym("freepatcherview"), view);
    return;
  }
  new ContainedComponent(*holder, box, view, component);
}

void patcherview_boxfreed(t_object *box) {
  while (true) {
    auto it = g_contained.find(box);
    if (it == g_contained.end()) return;
    it->second->release();
  }
}

void patcherview_release(t_object *view) {
  if (isLeastView(view)) freeWindowAndView(view);
}

void patcherview_vis(t_object *view) {
  if (!isLeastView(view)) {
    t_object *patcher = patcherview_get_patcher(view);
    if (patcher) object_method(patcher, sym("vis"));
    return;
  }
  if (WindowHolder *w = windowOf(view, true)) object_method(w->wind, sym("vis"));
}

t_object *patcherview_getwind(t_object *view) {
  if (!isLeastView(view))
    return valid(view) && zgetfn(view, sym("getwind")) ? static_cast<t_object *>(object_method(view, sym("getwind")))
                                                        : nullptr;
  WindowHolder *w = windowOf(view, false);
  return w ? w->wind : nullptr;
}

bool patcherview_getrect(t_object *view, double rect[4]) {
  if (!isLeastView(view)) return hasAttr(view, "rect") && object_attr_getdouble_array(view, sym("rect"), 4, rect) == 4;
  PatcherComponent *canvas = canvasOf(view);
  if (!canvas) return false;
  const auto b = canvas->isShowing() ? canvas->getScreenBounds() : canvas->getBounds();
  rect[0] = b.getX();
  rect[1] = b.getY();
  rect[2] = b.getWidth();
  rect[3] = b.getHeight();
  return true;
}

bool patcherview_hasfocus(t_object *view) {
  if (!isLeastView(view)) return hasAttr(view, "hasfocus") && object_attr_getlong(view, sym("hasfocus")) != 0;
  PatcherComponent *canvas = canvasOf(view);
  return canvas && canvas->hasKeyboardFocus(true);
}

t_object *patcherview_get_patcher(t_object *view) {
  if (isLeastView(view)) return reinterpret_cast<t_patcherview *>(view)->patcher;
  return hasAttr(view, "patcher") ? static_cast<t_object *>(object_attr_getobj(view, sym("patcher"))) : nullptr;
}

juce::Component *patcherview_getcomponent(t_object *view) {
  if (isLeastView(view)) return canvasOf(view);
  juce::Component *c = nullptr;
  if (valid(view) && zgetfn(view, sym("getcomponent"))) object_method(view, sym("getcomponent"), &c);
  return c;
}

}  // namespace zel::console::neighbours
