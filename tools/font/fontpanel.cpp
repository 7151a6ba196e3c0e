// The font panel object: its targets and client, the notifications from the
// application object and the client, and applying a chosen font.

#include "tools/font/fontpanel.h"

#include <algorithm>
#include <map>

#include "zel/host/dataview_fontpanel.h"
#include "tools/font/jucefontpanel.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/jpatchercontroller.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"
#include "patcheredit/jpatchercontroller.h"

namespace zel::font {

namespace {

// Keeps one panel object attached to the objects whose font is being edited and turns a font
// choice into attribute changes on them. Changes arrive in panelNotify: an application attribute
// becomes a call to fontpanel_setattr, while a change in the client's selection refetches the
// targets. Incoming targets, from atoms or from "set", pass through setTargetsFromObjects and
// setTargets, which keep the owned array and the shared role counts in step. Showing goes the
// other way: fontpanel_platform_update summarises the targets and passes the result to the font
// window. The class must be registered before the panel is made, which fontpanel_getinstance sees
// to.
t_class *g_class = nullptr;
// Null until the first fontpanel_getinstance and again after fontpanel_destroy, so a later request
// builds a new panel.
t_fontpanel *g_panel = nullptr;

// Every object the panel is attached to (the client and each target), with
// the number of roles it holds: attached once, detached when the last goes.
std::map<t_object *, int> &holds() {
  static std::map<t_object *, int> h;
  return h;
}

// May be null while no application object exists; panelNew and panelFree test for that.
t_object *application() { return static_cast<t_object *>(ps_zel->s_thing); }

void hold(t_fontpanel *x, t_object *o) {
  if (!o) return;
  // A client that is also one target counts 2 but is attached once. Dropping one role leaves 1 and
  // the attachment stays.
  if (++holds()[o] == 1) object_attach_byptr_register(x, o, ps_nobox);
}

void release(t_fontpanel *x, t_object *o) {
  auto it = holds().find(o);
  // Null, and objects already forgotten because they were freed, have no entry, so callers may
  // release them without a test.
  if (it == holds().end()) return;
  if (--it->second > 0) return;
  holds().erase(it);
  object_detach_byptr(x, o);
}

// A freed object: forget it without touching it again.
void forget(t_object *o) { holds().erase(o); }

// Takes over a new target list unconditionally. The array is owned by the panel and is null when
// the list is empty.
void setTargets(t_fontpanel *x, const std::vector<t_object *> &objects) {
  auto *fresh = objects.empty() ? nullptr
                                : static_cast<t_object **>(sysmem_newptr((long)(objects.size() * sizeof(t_object *))));
  for (size_t i = 0; i < objects.size(); ++i) {
    fresh[i] = objects[i];
    hold(x, objects[i]);
  }
  // The old targets are released only after the new ones are held. An object in both lists goes
  // from 1 to 2 and back to 1, so it is never detached in between.
  for (t_atom_long i = 0; i < x->targetcount; ++i) release(x, x->targets[i]);
  sysmem_freeptr(x->targets);
  x->targets = fresh;
  x->targetcount = (t_atom_long)objects.size();
  // Tells fontpanel_addrecent that the next new font belongs to a new selection and must not
  // replace the latest recent entry.
  x->targetschanged = 1;
}

void clearTargets(t_fontpanel *x) { setTargets(x, {}); }

// Null entries are dropped before the comparison.
void setTargetsFromObjects(t_fontpanel *x, long count, t_object **objects) {
  std::vector<t_object *> list;
  for (long i = 0; objects && i < count; ++i)
    if (objects[i]) list.push_back(objects[i]);
  // The same objects in the same order leave targetschanged alone, so refetching a selection does
  // not start a new recent entry. Order counts: A, B followed by B, A is a replacement, and the
  // first target is the one whose font is shown.
  if (x->targetcount > 0 && (t_atom_long)list.size() == x->targetcount &&
      std::equal(list.begin(), list.end(), x->targets))
    return;
  setTargets(x, list);
}

void fetchTargets(t_fontpanel *x) {
  if (!x->client) return;
  long n = 0;
  t_atom *av = nullptr;
  // A client that cannot answer counts as having no targets, which empties the list rather than
  // keeping stale ones.
  if (object_attr_getvalueof(x->client, ps_fonttarget, &n, &av) != KERR_NONE) n = 0;
  fontpanel_copytargets(x, n, av);
  sysmem_freeptr(av);
  if (x->targetcount > 0) fontpanel_platform_update(x);
}

void sendFontInfoChanged(t_fontpanel *x) {
  // A target may go while it is told; work on a copy.
  std::vector<t_object *> copy(x->targets, x->targets + x->targetcount);
  // A target freed during an earlier call has left the holds through panelNotify, so its pointer
  // in the copy is skipped without being read.
  for (t_object *t : copy)
    if (holds().count(t) && zgetfn(t, ps_fontinfochanged)) object_method(t, ps_fontinfochanged);
}

void applied(t_fontpanel *x, t_symbol *attr, long count, t_atom *values) {
  if (fontpanel_setattr(x, attr, count, values)) sendFontInfoChanged(x);
}

t_zel_err panelNotify(t_fontpanel *x, t_symbol *, t_symbol *msg, t_object *sender, void *data) {
  // The sender is going away, so it is forgotten, not released: release could detach from it. Its
  // entry goes whatever its count was.
  if (msg == ps_free) {
    if (sender && sender == x->client) {
      forget(sender);
      x->client = nullptr;
      // The client may also be a target; it is gone from the holds already.
      std::vector<t_object *> rest;
      for (t_atom_long i = 0; i < x->targetcount; ++i)
        if (x->targets[i] != sender) rest.push_back(x->targets[i]);
      // Without its client the panel keeps no targets. The others are still alive and must give up
      // their role properly.
      for (t_object *t : rest) release(x, t);
      sysmem_freeptr(x->targets);
      x->targets = nullptr;
      x->targetcount = 0;
      x->targetschanged = 1;
    } else if (sender) {
      forget(sender);
      t_atom_long kept = 0;
      // Closes the gap in place: A, B, C with B freed becomes A, C with a count of 2. The array
      // keeps its allocated length.
      for (t_atom_long i = 0; i < x->targetcount; ++i)
        if (x->targets[i] != sender) x->targets[kept++] = x->targets[i];
      if (kept != x->targetcount) x->targetschanged = 1;
      x->targetcount = kept;
    }
    return KERR_NONE;
  }
  t_object *app = application();
  if (msg == ps_attr_modified && data) {
    auto *name = static_cast<t_symbol *>(object_method(data, ps_getname));
    // The application's attributes are the channel by which font choices arrive; each is read back
    // from the application and applied under the target's own attribute name.
    if (sender && sender == app) {
      if (name == ps_activewindow) {
        auto *w = static_cast<t_object *>(object_attr_getobj(app, ps_activewindow));
        // Asked by message: the active window need not be a jwind.
        t_object *assoc = w && zgetfn(w, ps_getassoc) ? static_cast<t_object *>(object_method(w, ps_getassoc)) : nullptr;
        fontpanel_setview(x, assoc, true);
      } else if (name == ps_fontpanelfontname) {
        t_atom a;
        atom_setsym(&a, object_attr_getsym(app, name));
        applied(x, ps_fontname, 1, &a);
      } else if (name == ps_fontpanelfontsize) {
        t_atom a;
        atom_setfloat(&a, object_attr_getfloat(app, name));
        applied(x, ps_fontsize, 1, &a);
      } else if (name == ps_fontpanelfontface) {
        t_atom a;
        atom_setlong(&a, object_attr_getlong(app, name));
        applied(x, ps_fontface, 1, &a);
      } else if (name == ps_fontpanelfontcolor) {
        long n = 0;
        t_atom *av = nullptr;
        if (object_attr_getvalueof(app, name, &n, &av) == KERR_NONE && n > 0) applied(x, ps_textcolor, n, av);
        sysmem_freeptr(av);
      }
    } else if (sender && sender == x->client && !x->dragging &&
               (name == ps_fonttarget || name == ps_selectedboxes || name == ps_editbox)) {
      fetchTargets(x);
    }
    return KERR_NONE;
  }
  if (sender && sender == x->client) {
    if (msg == ps_startdrag) {
      x->dragging = 1;
    } else if (msg == ps_enddrag) {
      x->dragging = 0;
      // Selection changes were ignored during the drag, so the targets are fetched once at its
      // end.
      fetchTargets(x);
    }
  }
  return KERR_NONE;
}

// "set": targets handed by a data view, an inspector or a client window.
void panelSet(t_fontpanel *x, t_atom_long count, t_object **targets, t_object *client) {
  // With an unchanged client the roles stay as they are. A null client is allowed, since hold and
  // release both ignore null.
  if (client != x->client) {
    release(x, x->client);
    x->client = client;
    hold(x, client);
  }
  setTargetsFromObjects(x, (long)count, targets);
  if (x->targetcount > 0) fontpanel_platform_update(x);
}

void panelShow(t_fontpanel *x) {
  // The window is shown first because fontpanel_platform_update returns at once while it is not
  // visible.
  jucefontpanel_show(1);
  if (x->targetcount > 0) fontpanel_platform_update(x);
}

void panelHide(t_fontpanel *) { jucefontpanel_show(0); }

void *panelNew() {
  auto *x = static_cast<t_fontpanel *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->targets = nullptr;
  x->targetcount = 0;
  x->client = nullptr;
  x->recent = nullptr;
  x->fixedrecent = nullptr;
  x->favorites = nullptr;
  x->dragging = 0;
  x->targetschanged = 0;
  // The application is attached outside the role counts, so panelFree detaches it separately.
  if (t_object *app = application()) object_attach_byptr_register(x, app, ps_nobox);
  fontpanel_readlists(x);
  return x;
}

void panelFree(t_fontpanel *x) {
  for (t_atom_long i = 0; i < x->targetcount; ++i) release(x, x->targets[i]);
  sysmem_freeptr(x->targets);
  x->targets = nullptr;
  x->targetcount = 0;
  release(x, x->client);
  x->client = nullptr;
  // Detaches whatever still has a count, so that the map is empty for a panel made later.
  for (auto &[o, n] : holds()) object_detach_byptr(x, o);
  holds().clear();
  if (t_object *app = application()) object_detach_byptr(x, app);
  for (t_dictionary *d : {x->recent, x->fixedrecent, x->favorites})
    if (d) object_free(d);
}

}  // namespace

void fontpanel_copytargets(t_fontpanel *x, long count, t_atom *atoms) {
  std::vector<t_object *> objects;
  // Atoms that are not objects, or hold a null object, are skipped.
  for (long i = 0; atoms && i < count; ++i)
    if (atom_gettype(&atoms[i]) == atomtype_obj && atom_getobj(&atoms[i]))
      objects.push_back(static_cast<t_object *>(atom_getobj(&atoms[i])));
  setTargetsFromObjects(x, (long)objects.size(), objects.data());
}

void fontpanel_setview(t_fontpanel *x, t_object *client, bool fetch) {
  // An unchanged client is not refetched, even when fetch is true.
  if (client == x->client) return;
  if (x->client && client) {
    auto *owner = static_cast<t_object *>(object_attr_getobj(client, ps_owner));
    t_symbol *match = ps_matchinspectees;
    // If the new client's owner answers non-zero for the current targets, both client and targets
    // stay, so moving to that window does not disturb the edit.
    if (owner && zgetfn(owner, match) && object_method(owner, match, (void *)x->targetcount, x->targets)) return;
  }
  release(x, x->client);
  x->client = nullptr;
  if (!client) {
    clearTargets(x);
    return;
  }
  // Any other kind of window leaves the panel without a client but keeps the targets, so a font
  // choice still reaches them.
  if (object_classname(client) != ps_patcherview && !object_attr_getlong(client, ps_fontpanel_isclientwindow)) return;
  x->client = client;
  hold(x, client);
  if (fetch) fetchTargets(x);
}

bool fontpanel_setattr(t_fontpanel *x, t_symbol *attr, long count, t_atom *values) {
  if (!x->targetcount) return false;
  // Each box is edited through its own patcher's controller, so that undo in
  // one document never changes another; other targets are set directly.
  std::vector<std::pair<t_object *, std::vector<t_atom>>> edits;  // controller, changed boxes
  std::vector<t_object *> direct;
  std::vector<t_object *> targets(x->targets, x->targets + x->targetcount);
  for (t_object *t : targets) {
    t_object *controller = nullptr;
    if (object_namespace(t) == ps_box)
      if (t_object *patcher = jbox_get_patcher(t)) controller = jpatcher_get_controller(patcher);
    if (!controller) {
      direct.push_back(t);
      continue;
    }
    long n = 0;
    t_atom *now = nullptr;
    // A box counts as changed when its value cannot be read, has another length or differs in one
    // atom. The loop is reached only with equal counts, so both arrays can be indexed by i.
    bool changed = object_attr_getvalueof(t, attr, &n, &now) != KERR_NONE || n != count;
    for (long i = 0; !changed && i < n; ++i) changed = !atom_equal(&now[i], &values[i]);
    sysmem_freeptr(now);
    // Boxes that already have the value are left out, so a patcher with nothing to change gets no
    // transaction.
    if (!changed) continue;
    // Boxes A and B in one patcher and C in another give two edits, A with B and C alone, hence
    // two transactions.
    auto it = std::find_if(edits.begin(), edits.end(), [&](const auto &e) { return e.first == controller; });
    if (it == edits.end()) it = edits.insert(edits.end(), {controller, {}});
    t_atom a;
    atom_setobj(&a, t);
    it->second.push_back(a);
  }
  for (auto &[controller, boxes] : edits) {
    jpatchercontroller_begintransaction(controller, "");
    jpatchercontroller_setattr(controller, (long)boxes.size(), boxes.data(), attr, 0, count, values);
    jpatchercontroller_endtransaction(controller);
  }
  for (t_object *t : direct)
    if (holds().count(t)) object_attr_setvalueof(t, attr, count, values);
  // Direct targets were not compared with the new value, so having one is enough for true.
  return !edits.empty() || !direct.empty();
}

// The first target supplies the values and the others only set bits in mixed. Arial 12 followed by
// Arial 14 gives the size 12 and mixed 4. Colour and fixed width are not compared.
TargetFontInfo fontpanel_gettargetfontinfo(t_fontpanel *x) {
  TargetFontInfo info;
  if (!x->targetcount) return info;
  t_object *first = x->targets[0];
  info.name = object_attr_getsym(first, ps_fontname);
  info.face = object_attr_getlong(first, ps_fontface);
  info.size = object_attr_getfloat(first, ps_fontsize);
  info.fixedwidth = object_attr_getlong(first, ps_fontpanel_isfixedwidth);
  double c[4] = {0, 0, 0, 1};
  // Unless exactly four components come back, the default colour stays.
  if (object_attr_getdouble_array(first, ps_textcolor, 4, c) == 4) std::copy(c, c + 4, info.color);
  // Stops once mixed is 7, when name, face and size are all known to differ.
  for (t_atom_long i = 1; i < x->targetcount && info.mixed != 7; ++i) {
    t_object *t = x->targets[i];
    if (object_attr_getsym(t, ps_fontname) != info.name) info.mixed |= 1;
    if (object_attr_getlong(t, ps_fontface) != info.face) info.mixed |= 2;
    long n = 0;
    t_atom *av = nullptr;
    const bool number = object_attr_getvalueof(t, ps_fontsize, &n, &av) == KERR_NONE && n > 0 &&
                        (atom_gettype(av) == atomtype_float || atom_gettype(av) == atomtype_long);
    // A size that is missing or not a number counts as different; testing that first also keeps av
    // from being read when it is null.
    if (!number || atom_getfloat(av) != info.size) info.mixed |= 4;
    sysmem_freeptr(av);
  }
  return info;
}

void fontpanel_platform_update(t_fontpanel *x) {
  // Linux has no system font panel: the font window is the only chooser.
  if (!jucefontpanel_isvisible()) return;
  const TargetFontInfo info = fontpanel_gettargetfontinfo(x);
  // Recent fonts are recorded only here, after the visibility test, and take the first target's
  // name even when the names are mixed.
  if (info.name && info.name != ps_) fontpanel_addrecent(x, info.name);
  jucefontpanel_setselection(info.name, nullptr, info.fixedwidth, info.mixed, info.size);
}

void fontpanel_initclass() {
  if (g_class) return;
  t_class *c = class_new("fontpanel", asMethod(panelNew), asMethod(panelFree), sizeof(t_fontpanel), nullptr, 0);
  class_addmethod(c, asMethod(panelNotify), "notify", atomtype_cant, 0);
  class_addmethod(c, asMethod(panelShow), "show", atomtype_cant, 0);
  class_addmethod(c, asMethod(panelHide), "hide", atomtype_cant, 0);
  class_addmethod(c, asMethod(panelSet), "set", atomtype_cant, 0);
  class_register(ps_nobox, c);
  g_class = c;
}

t_fontpanel *fontpanel_getinstance() {
  fontpanel_initclass();
  // Repeated at each request, because the classes it extends may not have existed the last time.
  fontpanel_addclasscommands();
  if (!g_panel) {
    g_panel = static_cast<t_fontpanel *>(panelNew());
    // Data views hand their targets to the panel with "set".
    zel::dataview::links::setFontPanelInstance(&g_panel->ob);
  }
  return g_panel;
}

void fontpanel_destroy() {
  if (!g_panel) return;
  t_fontpanel *x = g_panel;
  // The global and the data views' link are cleared before the object is freed, so neither refers
  // to it while panelFree runs.
  g_panel = nullptr;
  zel::dataview::links::setFontPanelInstance(nullptr);
  object_free(x);
}

// Returns a copy, and makes the panel if there is none yet.
std::vector<t_object *> fontpanel_targets() {
  t_fontpanel *x = fontpanel_getinstance();
  return {x->targets, x->targets + x->targetcount};
}

}  // namespace zel::font

extern "C" void fontpanel_refresh(void) {
  zel::font::t_fontpanel *x = zel::font::fontpanel_getinstance();
  if (x->targetcount > 0) zel::font::fontpanel_platform_update(x);
}
