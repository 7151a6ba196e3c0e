// "trelowind": the window object of a device patcher's view when the
// program runs as the engine behind a host application's devices. The
// host's side sets "nativehandle", "devicerects" and "scalefactor"; "vis"
// shows the view's canvas glued to the host's window (window mode) or
// inside the host's view (view mode).
#include <cmath>

#include "platform/TreloDeviceComponent.h"
#include "platform/jglbox.h"
#include "platform/trelowind_internal.h"
#include "zel/host/method.h"

namespace zel::platform {
namespace {

// Connects a patcher view to the JUCE component that shows it. Creation picks a view or a window
// component and attaches the object to its view and to itself; vis then hands the component the
// host's native handle. Attribute changes come back through notify, which has the component
// refresh its device rectangles. The remaining methods translate geometry or pass requests to the
// component or the view, and the instance list lets iterate reach every live object.
t_class *g_trelowindClass = nullptr;
// Every trelowind, in creation order.
t_linklist *s_trelowind_instances = nullptr;

juce::Component *componentOf(t_trelowind *x) { return x->component; }

void *trelowindNew(t_symbol *, long argc, t_atom *argv) {
  // The first argument must be the view object; an optional second, nonzero integer selects view
  // mode. Anything else is refused before an object is allocated.
  if (argc < 1 || !argv || atom_gettype(argv) != atomtype_obj || !atom_getobj(argv)) return nullptr;
  auto *x = static_cast<t_trelowind *>(object_alloc(g_trelowindClass));
  if (!x) return nullptr;
  // The fields are filled before the object is registered and attached, because notify can run
  // from then on and tests component for null.
  x->component = nullptr;
  x->assoc = static_cast<t_object *>(atom_getobj(argv));
  x->devicerectcount = 0;
  for (auto &v : x->devicerects) v = 0;
  x->scalefactor = 1.0;
  x->nativehandle = nullptr;
  x->viewmode = argc >= 2 && atom_getlong(argv + 1) != 0 ? 1 : 0;
  object_register(gensym("nobox"), symbol_unique(), x);
  object_attach_byptr(x, x->assoc);
  // Attached to itself so that changes to its own attributes arrive in notify, which accepts no
  // other sender.
  object_attach_byptr(x, x);
  if (x->viewmode) {
    x->component = new TreloDeviceViewComponent(x, x->assoc);
    // The view component is made visible at once; a window component waits for vis.
    x->component->setVisible(true);
  } else {
    double r[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(x->assoc, gensym("windowrect"), 4, r);
    x->component = new TreloDeviceWindowComponent(x, x->assoc);
    const int w = std::max(0, (int)std::lround(r[2])), h = std::max(0, (int)std::lround(r[3]));
    // An origin of 0, 0 counts as no position: {0, 0, 400, 300} sets just the size, while {50, 60,
    // 400, 300} also places the window. Negative sizes were raised to 0 above.
    if (r[0] != 0 || r[1] != 0)
      x->component->setBounds((int)std::lround(r[0]), (int)std::lround(r[1]), w, h);
    else
      x->component->setSize(w, h);
  }
  if (!s_trelowind_instances) s_trelowind_instances = linklist_new();
  // Listed last, so iterate meets only objects whose component exists.
  linklist_append(s_trelowind_instances, x);
  return x;
}

void trelowindFree(t_trelowind *x) {
  // Taken off the list and detached before the component is deleted, so neither iterate nor notify
  // can reach an object that is half torn down.
  if (s_trelowind_instances) linklist_chuckobject(s_trelowind_instances, x);
  if (x->assoc) object_detach_byptr(x, x->assoc);
  object_detach_byptr(x, x);
  delete x->component;
  x->component = nullptr;
  object_unregister(x);
}

void vis(t_trelowind *x, void *) {
  // The handle is read at this moment, so the host must set nativehandle before calling vis.
  // notify does not react to a change of that attribute.
  if (x->component) x->component->makeVisible(x->nativehandle);
}

void invis(t_trelowind *x, void *) {
  if (x->component) x->component->makeInvisible();
}

long closeWindow(t_trelowind *x) {
  // The view decides what closing means; nothing is hidden or freed here.
  if (x->assoc) object_method(x->assoc, gensym("close"));
  return 0;
}

void scrollto(t_trelowind *x, void *a, void *b) {
  if (x->assoc) object_method(x->assoc, gensym("scrollto"), a, b);
}

long getrect(t_trelowind *x, t_rect *r) {
  // Answers -1 when the rectangle was filled and 0 when it was left untouched; setrect uses the
  // same two values.
  if (!x->component || !r) return 0;
  const auto b = x->component->getBounds();
  r->x = b.getX();
  r->y = b.getY();
  r->width = b.getWidth();
  r->height = b.getHeight();
  return -1;
}

long setrect(t_trelowind *x, t_rect *r) {
  if (!x->component || !r) return 0;
  // Position and size are rounded separately: x 10.4 with width 20.4 becomes 10 and 20, so the
  // right edge lands on 30 although 30.8 would round to 31.
  const auto b = deviceBounds(std::round(r->x), std::round(r->y), std::round(r->width), std::round(r->height));
  x->component->setBounds(b);
  return -1;
}

t_object *getassoc(t_trelowind *x) { return x->assoc; }

void *getsyswind(t_trelowind *x) {
  // There is no peer until the component, or a parent of it, is on the desktop, so the answer can
  // be null.
  juce::ComponentPeer *peer = x->component ? x->component->getPeer() : nullptr;
  return peer ? peer->getNativeHandle() : nullptr;
}

void getcomponentpeer(t_trelowind *x, juce::ComponentPeer **out) {
  if (out) *out = x->component ? x->component->getPeer() : nullptr;
}

t_object *getwind(t_trelowind *x) { return &x->ob; }

void repaint(t_trelowind *x) {
  if (x->component) x->component->repaint();
}

void screentocanvas(t_trelowind *x, t_atom_long sx, t_atom_long sy, double *cx, double *cy) {
  if (!x->component) return;
  // A null source component means screen coordinates in JUCE. Without a component the outputs keep
  // their old values, so callers should initialise them.
  const auto p = x->component->getLocalPoint(nullptr, juce::Point<int>((int)sx, (int)sy));
  if (cx) *cx = p.x;
  if (cy) *cy = p.y;
}

void canvastoscreen(t_trelowind *x, double cx, double cy, t_atom_long *sx, t_atom_long *sy) {
  if (!x->component) return;
  // The canvas point is rounded to whole units before conversion, so 10.6 is treated as 11.
  const auto p = x->component->localPointToGlobal(juce::Point<int>((int)std::lround(cx), (int)std::lround(cy)));
  if (sx) *sx = p.x;
  if (sy) *sy = p.y;
}

void unselectdevice(t_trelowind *x) {
  if (x->component) x->component->UnselectDevice();
}

using IterateFn = long (*)(t_object *view, void *data, t_object *trelowind);

// Walks every trelowind, not just the one it is called on. The callback gets the view, the
// caller's data and the object, and a nonzero answer ends the walk.
void iterate(t_trelowind *, method fn, void *data) {
  if (!fn || !s_trelowind_instances) return;
  auto call = reinterpret_cast<IterateFn>(reinterpret_cast<void *>(fn));
  // The count is taken once, so objects created by the callback are not visited in this walk.
  const t_atom_long n = linklist_getsize(s_trelowind_instances);
  for (t_atom_long i = 0; i < n; ++i) {
    auto *w = static_cast<t_trelowind *>(linklist_getindex(s_trelowind_instances, (long)i));
    if (!w || !w->assoc) continue;
    if (call(w->assoc, data, &w->ob)) break;
  }
}

t_zel_err notify(t_trelowind *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  // Messages from the view also arrive here, because the object is attached to it too; they are
  // ignored.
  if (msg != gensym("attr_modified") || sender != x || !data || !x->component) return KERR_NONE;
  auto *name = static_cast<t_symbol *>(object_method(data, gensym("getname")));
  if (name == gensym("devicerects") || name == gensym("scalefactor")) x->component->updateDeviceRects();
  return KERR_NONE;
}

}  // namespace

juce::Component *trelowind_component(t_object *x) {
  // The class name is checked before the cast, which works because t_object is the first member of
  // t_trelowind.
  return x && g_trelowindClass && object_classname(x) == gensym("trelowind")
             ? componentOf(reinterpret_cast<t_trelowind *>(x))
             : nullptr;
}

}  // namespace zel::platform

extern "C" void trelowind_initclass(void) {
  using namespace zel::platform;
  using zel::asMethod;
  // Repeated calls keep the first class.
  if (g_trelowindClass) return;
  t_class *c = class_new("trelowind", asMethod(trelowindNew), asMethod(trelowindFree), sizeof(t_trelowind), nullptr,
                         atomtype_gimme, 0);
  class_obexoffset_set(c, offsetof(t_trelowind, obex));
  // Closed to setting because the component was built with this view at creation.
  class_addattr(c, attr_offset_new("assoc", gensym("object"), attrflag_set_closed | attrflag_user_set_closed,
                                   nullptr, nullptr, (long)offsetof(t_trelowind, assoc)));
  class_addattr(c, attr_offset_new("nativehandle", gensym("object"), 0, nullptr, nullptr,
                                   (long)offsetof(t_trelowind, nativehandle)));
  // The number of values set is kept in devicerectcount, so readers can tell how many of the 8
  // slots are filled.
  class_addattr(c, attr_offset_array_new("devicerects", gensym("long"), 8, 0, nullptr, nullptr,
                                         (long)offsetof(t_trelowind, devicerectcount),
                                         (long)offsetof(t_trelowind, devicerects)));
  class_addattr(c, attr_offset_new("scalefactor", gensym("float64"), 0, nullptr, nullptr,
                                   (long)offsetof(t_trelowind, scalefactor)));
  // These methods take raw C arguments with no type checking, so a changed signature must be
  // matched by hand at each caller.
  class_addmethod(c, asMethod(vis), "vis", atomtype_cant, 0);
  class_addmethod(c, asMethod(invis), "invis", atomtype_cant, 0);
  class_addmethod(c, asMethod(closeWindow), "close", atomtype_cant, 0);
  class_addmethod(c, asMethod(scrollto), "scrollto", atomtype_cant, 0);
  class_addmethod(c, asMethod(getrect), "getrect", atomtype_cant, 0);
  class_addmethod(c, asMethod(setrect), "setrect", atomtype_cant, 0);
  class_addmethod(c, asMethod(getassoc), "getassoc", atomtype_cant, 0);
  class_addmethod(c, asMethod(getsyswind), "getsyswind", atomtype_cant, 0);
  class_addmethod(c, asMethod(getcomponentpeer), "getcomponentpeer", atomtype_cant, 0);
  class_addmethod(c, asMethod(getwind), "getwind", atomtype_cant, 0);
  class_addmethod(c, asMethod(repaint), "repaint", atomtype_cant, 0);
  class_addmethod(c, asMethod(screentocanvas), "screentocanvas", atomtype_cant, 0);
  class_addmethod(c, asMethod(canvastoscreen), "canvastoscreen", atomtype_cant, 0);
  class_addmethod(c, asMethod(unselectdevice), "unselectdevice", atomtype_cant, 0);
  class_addmethod(c, asMethod(iterate), "iterate", atomtype_cant, 0);
  class_addmethod(c, asMethod(notify), "notify", atomtype_cant, 0);
  class_register(gensym("nobox"), c);
  g_trelowindClass = c;
}
