// The nobox class "snapshotwindow": the snapshot sidebar. It owns a small
// patcher holding one "snapshotlistview" box, shown through a patcher view
// whose owner is the sidebar, so that the view's toolbars (group
// "snapshots") run the sidebar's commands. It shows the snapshots of the
// single selected box's object in the active window, else (while
// show-patcher-snapshots is on) of that window's top patcher.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "patcheredit/jpatchercontroller.h"
#include "patcherframe/snapshots_internal.h"
#include "zel/host/owner_methods.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/external.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/jmenu.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_script.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_register.h"
#include "zel/patcherview.h"
#include "zel/stringutils.h"
#include "zel/typedmess.h"
#include "zel/defer.h"
#include "zel/sysmem.h"

namespace zel::patcherframe {
namespace {

// Runs the snapshot sidebar as a controller between the document being edited and a list box in a
// private patcher. Notifications from the application, the active view and the snapshot object
// meet in windowNotify, which mostly leads to chooseSnapshotObject; that picks the object, and
// setSnapshotObject hands it to the list, the title and the toolbar state. Commands then act on
// the snapshot object at the index the list reports as selected. Creation goes patcher, list box,
// view, then object, as each step uses the one before, and teardown detaches from everything
// before it frees anything.
struct t_snapshotwindow {
  t_object ob;
  t_object *patcher;
  t_object *view;
  t_object *listview;
  t_object *ownerview;
  t_object *holder;
  t_object *activeview;
  t_object *app;
  t_object *snapshotobject;
  char dragging;
};

t_class *g_class = nullptr;
bool g_showPatcherSnapshots = true;

using zel::asMethod;

// Null targets are passed over here and in detach, so callers can hand in fields unchecked. The
// list box and the snapshot object are registered in the "box" name space, the others in "nobox".
void attach(t_snapshotwindow *x, t_object *target, const char *space = "nobox") {
  if (target) object_attach_byptr_register(x, target, gensym(space));
}
void detach(t_snapshotwindow *x, t_object *target) {
  if (target) object_detach_byptr(x, target);
}

// A view answer given either through a pointer argument or as the result.
t_object *askObject(t_object *o, const char *message) {
  if (!o) return nullptr;
  // Starts as null to tell the two kinds of answer apart: a pointer written here wins, and the
  // method's result is used only when nothing was written.
  t_object *out = nullptr;
  void *r = object_method(o, gensym(message), &out);
  return out ? out : static_cast<t_object *>(r);
}

// The selection lives in the list box, not here, so it is read anew at each call. -1 means no
// selected snapshot or no list.
t_atom_long selectedIndex(t_snapshotwindow *x) {
  return x->listview ? object_attr_getlong(x->listview, ps_selectedsnapshot) : -1;
}

bool ready(t_snapshotwindow *x) { return x->snapshotobject && x->listview; }
bool readyWithSelection(t_snapshotwindow *x) { return ready(x) && selectedIndex(x) >= 0; }

// A UTF-8 text cut to fit size bytes with its terminator, at a character
// boundary.
void copyBounded(char *out, size_t size, const char *in) {
  if (!size) return;
  size_t n = std::strlen(in);
  if (n >= size) {
    // One byte is kept for the terminator, then the cut moves back while it would fall inside a
    // character. With size 4 and the bytes 61 62 C3 A9, n goes from 4 to 3; A9 is a continuation
    // byte, so n becomes 2 and the result is "ab", without half a character.
    n = size - 1;
    while (n > 0 && (static_cast<unsigned char>(in[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(out, in, n);
  out[n] = 0;
}

// Drops a last character whose bytes are not all there (a text cut by
// whoever wrote it).
void trimPartial(char *text) {
  size_t n = std::strlen(text);
  // After the scan, lead - 1 is the position of the last byte that is not a continuation byte,
  // that is, the start of the last character.
  size_t lead = n;
  while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) --lead;
  if (lead == 0) return;
  const unsigned char c = static_cast<unsigned char>(text[lead - 1]);
  // The first byte tells how long the character should be. For 61 E2 82 the last character starts
  // at position 1 and E2 calls for 3 bytes, but only 2 are there, so the text is cut back to 61.
  const size_t want = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  if (n - (lead - 1) < want) text[lead - 1] = 0;
}

// ---- the title

bool ownsMethod(t_object *o, const char *message) {
  // A default "anything" handler answers every name; only a method of that
  // name counts.
  return o && object_mess(o, gensym(message)) != nullptr;
}

void setTitle(t_snapshotwindow *x) {
  if (!x->patcher) return;
  char title[256] = "";
  t_object *o = x->snapshotobject;
  if (!o) {
    copyBounded(title, sizeof title, str_tr("snapshots"));
  } else {
    char name[256] = "";
    // A patcher gets a translated word, an object with a helpname method gives its own name, and
    // anything else goes by its class name.
    if (object_classname(o) == ps_jpatcher) {
      copyBounded(name, sizeof name, str_tr("patcher"));
    } else if (ownsMethod(o, "helpname")) {
      char help[256] = "";
      object_method(o, ps_helpname, help);
      // The object is given a bare buffer without its size, so the text is ended here before any
      // string function reads it.
      help[sizeof help - 1] = 0;
      trimPartial(help);
      copyBounded(name, sizeof name, help);
    } else {
      copyBounded(name, sizeof name, object_classname(o)->s_name);
    }
    // The translated format holds one "%s"; the name is cut to what fits.
    const std::string format = str_tr("%s snapshots");
    const size_t at = format.find("%s");
    // The name is put in by hand rather than through a printf call, so a percent sign in an
    // object's name stays plain text. A translation without "%s" is used as it stands, without the
    // name.
    std::string text = at == std::string::npos ? format : format.substr(0, at) + name + format.substr(at + 2);
    copyBounded(title, sizeof title, text.c_str());
  }
  object_attr_setsym(x->patcher, ps_title, gensym(title));
}

// ---- the snapshot object

void setSnapshotObject(t_snapshotwindow *x, t_object *o) {
  // The attachment changes only with the object, but the steps below run each time. Setting
  // refobject again refreshes the list, which is how a changed snapshot list of the same object
  // comes to be shown.
  if (x->snapshotobject != o) {
    detach(x, x->snapshotobject);
    x->snapshotobject = o;
    attach(x, o, "box");
  }
  if (x->listview) object_attr_setobj(x->listview, ps_refobject, o);
  setTitle(x);
  object_notify(x, ps_updateautosavesnapshotstate, nullptr);
}

// Gives the list box the whole area of the view, from the origin: a view 250 wide and 600 high
// makes the box 0, 0, 250, 600. It runs again whenever the view reports a new rect.
void fitListToView(t_snapshotwindow *x) {
  t_rect r{};
  if (!x->view || !x->listview || patcherview_get_rect(x->view, &r) != KERR_NONE) return;
  const t_rect box{0, 0, r.width, r.height};
  jbox_set_rect_for_view(x->listview, x->view, &box);
}

// Looks the method up before calling it, so an object without cansnapshot counts as a no.
bool canSnapshot(t_object *o) { return o && zgetfn(o, ps_cansnapshot) && object_method(o, ps_cansnapshot); }

// Decides whose snapshots to show. One selected box counts if its object can take snapshots; with
// nothing selected, the top patcher stands in while the shared setting is on. Two or more boxes,
// or one whose object cannot take snapshots, give null and an empty sidebar. A hidden sidebar does
// no work.
void chooseSnapshotObject(t_snapshotwindow *x) {
  if (!x->view || !patcherview_get_visible(x->view)) return;
  // Without an active view (a free-standing sidebar) there is no selection
  // to follow: the sidebar keeps the object it was made for.
  if (!x->activeview) {
    // Setting refobject refreshes the list, so an open rename on the same object is left alone.
    if (x->snapshotobject && x->listview && object_attr_getlong(x->listview, ps_rowtoedit) != -1) return;
    setSnapshotObject(x, x->snapshotobject);
    fitListToView(x);
    return;
  }
  t_object *result = nullptr;
  long count = 0;
  if (x->activeview) {
    t_atom *boxes = nullptr;
    // A failed read is treated as an empty selection, which lets the top patcher be chosen below.
    if (object_attr_getvalueof(x->activeview, ps_selectedboxes, &count, &boxes) != KERR_NONE) count = 0;
    if (count == 1 && boxes && atom_gettype(boxes) == atomtype_obj) {
      t_object *inside = jbox_get_object(static_cast<t_object *>(atom_getobj(boxes)));
      if (canSnapshot(inside)) result = inside;
    }
    // The attribute call allocated the array for us, so it is released here whatever the count
    // was.
    if (boxes) sysmem_freeptr(boxes);
  }
  if (count == 0 && g_showPatcherSnapshots && x->activeview) {
    t_object *root = askObject(x->activeview, "rootpatcherview");
    t_object *p = root ? static_cast<t_object *>(object_attr_getobj(root, ps_patcher)) : nullptr;
    if (p && object_getmethod_object(p, ps_cansnapshot)) result = p;
  }
  // A rename in progress holds off the update only while the object stays the same. With a
  // different object the update goes ahead, and the list's refobject setter then ends the rename.
  if (result == x->snapshotobject && x->listview && object_attr_getlong(x->listview, ps_rowtoedit) != -1) return;
  setSnapshotObject(x, result);
  fitListToView(x);
}

// ---- views and windows

void makeView(t_snapshotwindow *x, long freestanding) {
  // The old view is detached and forgotten before it is freed, so its free notification does not
  // come back to windowNotify.
  if (x->view) {
    t_object *old = x->view;
    detach(x, old);
    x->view = nullptr;
    freeobject(old);
  }
  if (!x->patcher) return;
  // A docked sidebar's view has no window of its own: the document
  // window's drawer shows it.
  t_atom a[2];
  atom_setobj(a, x->patcher);
  atom_setsym(a + 1, ps_);
  // A free-standing view is made from the patcher alone; a docked one is given the second atom as
  // well.
  x->view = static_cast<t_object *>(object_new_typed(ps_nobox, ps_patcherview, freestanding ? 1 : 2, a));
  if (!x->view) return;
  attach(x, x->view);
  // Through this owner the toolbars of the view find the sidebar and its commands.
  object_attr_setobj(x->view, ps_owner, &x->ob);
}

void windowChange(t_snapshotwindow *x, t_object *window) {
  t_object *shown = window ? askObject(window, "getassoc") : nullptr;
  // Clicking into the sidebar's own window must not change what it follows.
  if (shown && shown == x->view) return;
  // Goes on only when the window that became active is the one holding this sidebar and its view
  // has changed. Activating another document's window therefore leaves the sidebar with its
  // object, and a free-standing one, without an ownerview, stops here.
  if (!x->ownerview || (shown && shown == x->activeview) || window != x->holder || !window) return;
  detach(x, x->activeview);
  x->activeview = askObject(x->ownerview, "currenttabpatcherview");
  attach(x, x->activeview);
  chooseSnapshotObject(x);
}

// Builds the private patcher from attribute text: the text is parsed into atoms, the atoms fill a
// dictionary, and the dictionary is the single argument of the new patcher. The atoms and the
// dictionary are temporary and are released here, also when the patcher could not be made.
t_object *newPatcher() {
  char text[512];
  std::snprintf(text, sizeof text,
                "@defrect %.6f %.6f %.6f %.6f @title snapshots @presentation 0 @noedit 1 @toolbarid snapshots", 600.0,
                100.0, 250.0, 600.0);
  long ac = 0;
  t_atom *av = nullptr;
  if (atom_setparse(&ac, &av, text) != KERR_NONE) return nullptr;
  t_dictionary *d = dictionary_new();
  attr_args_dictionary(d, ac, av);
  sysmem_freeptr(av);
  t_atom a;
  atom_setobj(&a, d);
  auto *p = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatcher, 1, &a));
  freeobject(reinterpret_cast<t_object *>(d));
  if (!p) return nullptr;
  jcolor_linkcolor(p, ps_inspector_background, ps_locked_bgcolor);
  // Locked and without scroll bars, the patcher acts as a plain frame: fitListToView keeps its one
  // box as large as the view.
  object_attr_setlong(p, ps_locked, 1);
  object_attr_setlong(p, ps_enablehscroll, 0);
  object_attr_setlong(p, ps_enablevscroll, 0);
  return p;
}

void *windowNew(t_object *first, t_object *ownerview) {
  auto *x = static_cast<t_snapshotwindow *>(object_alloc(g_class));
  if (!x) return nullptr;
  // Cleared before anything can fail, because freeing the half-made sidebar below runs windowFree,
  // which reads these fields.
  x->patcher = x->view = x->listview = x->ownerview = x->holder = x->activeview = x->snapshotobject = nullptr;
  x->dragging = 0;
  x->app = ps_zel->s_thing;
  t_object *front = x->app ? static_cast<t_object *>(object_attr_getobj(x->app, ps_activewindow)) : nullptr;
  x->patcher = newPatcher();
  if (!x->patcher) {
    freeobject(&x->ob);
    return nullptr;
  }
  attach(x, x->patcher);
  x->listview = newobject_sprintf(x->patcher, "@zelclass snapshotlistview @patching_rect %.2f %.2f %.2f %.2f", 600.0,
                                  100.0, 250.0, 600.0);
  if (x->listview) {
    object_attr_setobj(x->listview, ps_owner, &x->ob);
    attach(x, x->listview, "box");
  }
  x->ownerview = ownerview;
  if (ownerview) {
    makeView(x, 0);
    // Needed before the windowChange call at the end, which compares the active window with this
    // holder.
    x->holder = askObject(ownerview, "getholder");
    object_method(ownerview, ps_setdocwindowview, x->view);
  } else {
    makeView(x, 1);
    object_method(x->patcher, ps_vis);
  }
  // Gives the sidebar its starting object. A free-standing one keeps it, while a docked one may
  // replace it right away in windowChange, when its window is the active one.
  setSnapshotObject(x, first);
  fitListToView(x);
  attach(x, x->app);
  windowChange(x, front);
  return x;
}

// Ends all attachments and clears the pointers except x->patcher, which both callers set to null
// themselves. Once this is done, freeing the view or the patcher no longer sends notifications
// here.
void forgetAll(t_snapshotwindow *x) {
  detach(x, x->app);
  detach(x, x->activeview);
  detach(x, x->snapshotobject);
  detach(x, x->listview);
  detach(x, x->view);
  detach(x, x->patcher);
  x->app = x->activeview = x->snapshotobject = x->listview = x->view = nullptr;
}

void windowFree(t_snapshotwindow *x) {
  // Both pointers are saved first because forgetAll clears the view and the line after it clears
  // the patcher.
  t_object *p = x->patcher;
  t_object *v = x->view;
  forgetAll(x);
  x->patcher = nullptr;
  // The view goes with the patcher's window; a window-less one first.
  if (v && !object_isnogood(v)) freeobject(v);
  if (p) freeobject(p);
}

void freeLater(t_snapshotwindow *x, t_symbol *, short, t_atom *) { freeobject(&x->ob); }

t_symbol *attrName(void *data) { return data ? static_cast<t_symbol *>(object_method(data, ps_getname)) : nullptr; }

t_zel_err windowNotify(t_snapshotwindow *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  // Without this, a null sender would match any field that happens to be null.
  if (!sender) return KERR_NONE;
  if (msg == ps_free || msg == ps_willfree) {
    if (sender == x->patcher) {
      forgetAll(x);
      x->patcher = nullptr;
      // The patcher is still in the middle of its own freeing and is notifying us, so the
      // sidebar's end is put off to the low-priority queue. x->patcher is null by then, so
      // windowFree does not free it a second time.
      defer_low(x, asMethod(freeLater), nullptr, 0, nullptr);
    } else if (sender == x->view) {
      detach(x, x->view);
      x->view = nullptr;
    } else if (sender == x->activeview) {
      detach(x, x->activeview);
      x->activeview = nullptr;
    } else if (sender == x->snapshotobject) {
      detach(x, x->snapshotobject);
      x->snapshotobject = nullptr;
      // The list drops its pointer too, so that it does not go on reading an object that is being
      // freed.
      if (x->listview) object_attr_setobj(x->listview, ps_refobject, nullptr);
    } else if (sender == x->listview) {
      detach(x, x->listview);
      x->listview = nullptr;
    } else if (sender == x->app) {
      detach(x, x->app);
      x->app = nullptr;
    } else if (sender == x->ownerview) {
      x->ownerview = nullptr;
      x->holder = nullptr;
    }
    return KERR_NONE;
  }
  if (msg == ps_attr_modified) {
    t_symbol *name = attrName(data);
    if (sender == x->app && name == ps_activewindow) {
      windowChange(x, static_cast<t_object *>(object_attr_getobj(x->app, ps_activewindow)));
    } else if (sender == x->view && name == ps_rect) {
      fitListToView(x);
    } else if (sender == x->activeview && name == ps_selectedboxes) {
      // Selection changes during a drag are passed over; enddrag below makes up for them with a
      // single update.
      if (!x->dragging) chooseSnapshotObject(x);
    } else if (sender == x->snapshotobject && name == ps_snapshotvalid) {
      chooseSnapshotObject(x);
    }
    return KERR_NONE;
  }
  if (sender == x->activeview && msg == ps_startdrag) {
    x->dragging = 1;
  } else if (sender == x->activeview && msg == ps_enddrag) {
    x->dragging = 0;
    chooseSnapshotObject(x);
  } else if (sender == x->snapshotobject && msg == ps_snapshotlistchanged) {
    // The object is usually the same one here. Choosing it again sets the list's refobject once
    // more, and that refreshes the rows.
    chooseSnapshotObject(x);
  }
  return KERR_NONE;
}

// ---- messages

void makepatcherviewMessage(t_snapshotwindow *x, t_atom_long flag) { makeView(x, flag); }

t_atom_long getautosave(t_snapshotwindow *x) {
  // Objects without the attribute read as off.
  if (!x->snapshotobject || !object_attr_get(x->snapshotobject, ps_autosavesnapshot)) return 0;
  return object_attr_getlong(x->snapshotobject, ps_autosavesnapshot);
}

// Prefers the document's controller, so that the change is made as an edit of that document.
// Without an active view or controller, or for an object without a snapshot list, the attribute is
// set directly. The notification follows in both cases, so that listeners can update their check
// box.
void setautosave(t_snapshotwindow *x, t_atom_long v) {
  t_object *o = x->snapshotobject;
  if (!o) return;
  t_object *p = x->activeview ? static_cast<t_object *>(object_attr_getobj(x->activeview, ps_patcher)) : nullptr;
  t_object *controller = p ? jpatcher_get_controller(p) : nullptr;
  // The controller's edit acts only on objects with a snapshot list.
  if (controller && zgetfn(o, ps_snapshotlist))
    jpatchercontroller_autosavesnapshot(controller, o, v ? 1 : 0);
  else
    object_attr_setlong(o, ps_autosavesnapshot, v);
  object_notify(x, ps_updateautosavesnapshotstate, nullptr);
}

// Hides the patcher-snapshots toggle while the object shown is not a patcher; with no object at
// all it stays visible.
t_atom_long toolbarcommandvisible(t_snapshotwindow *x, t_symbol *command, t_atom_long) {
  if (command == ps_sidebarpatchersnapshots && x->snapshotobject && object_classname(x->snapshotobject) != ps_jpatcher)
    return 0;
  return 1;
}

// Claims the command as handled whatever the outcome, and answers with what the command's enabler
// says.
t_atom_long updatecommand(t_snapshotwindow *x, t_symbol *command, t_atom_long *handled) {
  if (handled) *handled = 1;
  return object_commandenabled(x, command);
}

void refreshcommands(t_snapshotwindow *x) {
  if (t_object *v = x->patcher ? jpatcher_get_firstview(x->patcher) : nullptr) object_method(v, ps_commandupdate);
}

void doubleclicked(t_snapshotwindow *x) {
  // This arrives as a plain message and not through a command's enabler, so it tests for a
  // selection itself.
  if (readyWithSelection(x)) snapshotSendLong(x->snapshotobject, "restore", selectedIndex(x));
}

// ---- commands: each action returns -1 when it cannot run, else marks the
// command handled for the view.

using Result = t_atom *;

t_zel_err handled(Result result) {
  if (result) atom_setlong(result, 1);
  return KERR_NONE;
}

t_zel_err closesidebarCmd(t_snapshotwindow *x, t_symbol *, long, t_atom *, Result r) {
  if (x->activeview) object_method(x->activeview, ps_closesidebar);
  return handled(r);
}
t_zel_err titleCmd(t_snapshotwindow *, t_symbol *, long, t_atom *, Result r) { return handled(r); }
t_zel_err patchersnapshotsCmd(t_snapshotwindow *x, t_symbol *, long, t_atom *, Result r) {
  // The setting is shared, but only this sidebar chooses again now; others read the new value the
  // next time they choose.
  g_showPatcherSnapshots = !g_showPatcherSnapshots;
  chooseSnapshotObject(x);
  return handled(r);
}
t_zel_err restoreCmd(t_snapshotwindow *x, t_symbol *, long, t_atom *, Result r) {
  if (!ready(x)) return KERR_GENERIC;
  snapshotSendLong(x->snapshotobject, "restore", selectedIndex(x));
  return handled(r);
}
t_zel_err snapshotCmd(t_snapshotwindow *x, t_symbol *, long, t_atom *, Result r) {
  if (!ready(x)) return KERR_GENERIC;
  const t_atom_long i = selectedIndex(x);
  // Stays open until the function returns, so that taking the snapshot and making it current both
  // fall inside one edit context.
  SnapshotEditContext context(x->snapshotobject);
  snapshotSendLong(x->snapshotobject, "snapshot", i);
  object_method(x->snapshotobject, ps_setcurrentsnapshot, (void *)(intptr_t)i);
  return handled(r);
}
// Adds at the end: indexes count from 0, so with 3 snapshots the new one is sent index 3. The
// proposed name is asked for with the row selected last. Afterwards the list selects whatever the
// object reports as its current snapshot, so the selection follows the object's answer and not the
// index sent.
t_zel_err addCmd(t_snapshotwindow *x, t_symbol *, long, t_atom *, Result r) {
  if (!ready(x)) return KERR_GENERIC;
  t_object *o = x->snapshotobject;
  const t_atom_long last = object_attr_getlong(x->listview, ps_lastselectedrow);
  t_symbol *name = static_cast<t_symbol *>(object_method(o, ps_proposename, (void *)(intptr_t)last));
  const t_atom_long count = snapshotAsk(o, "getnumsnapshots");
  SnapshotEditContext context(o);
  t_atom a[2];
  atom_setlong(a, count);
  atom_setsym(a + 1, name ? name : ps_);
  object_method_typed(o, ps_addsnapshot, 2, a, nullptr);
  if (x->listview) object_attr_setlong(x->listview, ps_selectedsnapshot, snapshotAsk(o, "getcurrentsnapshot"));
  return handled(r);
}
t_zel_err editCmd(t_snapshotwindow *x, t_symbol *, long, t_atom *, Result r) {
  if (!ready(x)) return KERR_GENERIC;
  // Only opens the rename; the list's setter stores the row and refreshes, and the editing happens
  // there.
  object_attr_setlong(x->listview, ps_rowtoedit, selectedIndex(x));
  return handled(r);
}
t_zel_err embedCmd(t_snapshotwindow *x, t_symbol *, long, t_atom *, Result r) {
  if (!ready(x)) return KERR_GENERIC;
  const t_atom_long i = selectedIndex(x);
  t_atom a[2];
  atom_setlong(a, i);
  // Sends the opposite of the present state: an embedded snapshot gets 0, one that is not gets 1.
  atom_setlong(a + 1, snapshotAsk(x->snapshotobject, "getembedsnapshot", i) ? 0 : 1);
  object_method_typed(x->snapshotobject, ps_setembedsnapshot, 2, a, nullptr);
  return handled(r);
}
t_zel_err deleteCmd(t_snapshotwindow *x, t_symbol *, long, t_atom *, Result r) {
  if (!ready(x)) return KERR_GENERIC;
  SnapshotEditContext context(x->snapshotobject);
  snapshotSendLong(x->snapshotobject, "deletesnapshot", selectedIndex(x));
  return handled(r);
}
// The message an object takes: the first of the names it answers, or null.
// An object that cannot export all its snapshots at once exports them one
// by one, each asking for its file; one that cannot import several imports
// one.
const char *firstAnswered(t_object *o, std::initializer_list<const char *> names) {
  // The order of the names is the order of preference, and a null object answers to none of them.
  if (o)
    for (const char *name : names)
      if (zgetfn(o, gensym(name))) return name;
  return nullptr;
}
const char *exportMessage(t_object *o) { return firstAnswered(o, {"exportallsnapshots", "exportsnapshot"}); }
const char *importMessage(t_object *o) { return firstAnswered(o, {"importsnapshots", "importsnapshot"}); }

t_zel_err exportallCmd(t_snapshotwindow *x, t_symbol *, long, t_atom *, Result r) {
  const char *message = ready(x) ? exportMessage(x->snapshotobject) : nullptr;
  if (!message) return KERR_GENERIC;
  // The plural message takes no index and is sent once. The singular one is sent for each index:
  // with 3 snapshots, for 0, 1 and 2.
  if (std::strcmp(message, "exportallsnapshots") == 0) {
    object_method_typed(x->snapshotobject, gensym(message), 0, nullptr, nullptr);
    return handled(r);
  }
  const t_atom_long count = snapshotAsk(x->snapshotobject, "getnumsnapshots");
  for (t_atom_long i = 0; i < count; ++i) snapshotSendLong(x->snapshotobject, message, i);
  return handled(r);
}
t_zel_err exportCmd(t_snapshotwindow *x, t_symbol *, long, t_atom *, Result r) {
  if (!ready(x)) return KERR_GENERIC;
  snapshotSendLong(x->snapshotobject, "exportsnapshot", selectedIndex(x));
  return handled(r);
}
t_zel_err importCmd(t_snapshotwindow *x, t_symbol *, long, t_atom *, Result r) {
  const char *message = ready(x) ? importMessage(x->snapshotobject) : nullptr;
  if (!message) return KERR_GENERIC;
  object_method_typed(x->snapshotobject, gensym(message), 0, nullptr, nullptr);
  return handled(r);
}
// Only marks the command as handled; the state itself is read and changed through getautosave and
// setautosave.
t_zel_err autosaveCmd(t_snapshotwindow *x, t_symbol *, long, t_atom *, Result r) {
  if (!ready(x)) return KERR_GENERIC;
  return handled(r);
}

// Undo and redo belong to the document in the active view, since the snapshot edits are recorded
// there, and not to the sidebar's private patcher.
t_object *activeController(t_snapshotwindow *x) {
  t_object *p = x->activeview ? static_cast<t_object *>(object_attr_getobj(x->activeview, ps_patcher)) : nullptr;
  return p ? jpatcher_get_controller(p) : nullptr;
}

t_zel_err undoCmd(t_snapshotwindow *x, t_symbol *, long, t_atom *, Result r) {
  t_object *c = activeController(x);
  if (!c) return KERR_GENERIC;
  object_method(c, ps_undo);
  return handled(r);
}
t_zel_err redoCmd(t_snapshotwindow *x, t_symbol *, long, t_atom *, Result r) {
  t_object *c = activeController(x);
  if (!c) return KERR_GENERIC;
  object_method(c, ps_redo);
  return handled(r);
}

// ---- enablers

long always(t_snapshotwindow *, t_symbol *) { return 1; }
long titleEnabler(t_snapshotwindow *x, t_symbol *s) {
  // The title is always enabled; its state shows whether the sidebar's view has the focus.
  jmenu_command_setstate(s, x->view && object_method(x->view, ps_hasfocus) ? 1 : 0);
  return 1;
}
long patchersnapshotsEnabler(t_snapshotwindow *, t_symbol *s) {
  jmenu_command_setstate(s, g_showPatcherSnapshots ? 1 : 0);
  return 1;
}
long selectionEnabler(t_snapshotwindow *x, t_symbol *) { return readyWithSelection(x) ? 1 : 0; }
long addEnabler(t_snapshotwindow *x, t_symbol *) { return ready(x) && canSnapshot(x->snapshotobject) ? 1 : 0; }
long exportallEnabler(t_snapshotwindow *x, t_symbol *) {
  return ready(x) && snapshotAsk(x->snapshotobject, "getnumsnapshots") > 0 && exportMessage(x->snapshotobject) ? 1 : 0;
}
long objectEnabler(t_snapshotwindow *x, t_symbol *) { return x->snapshotobject ? 1 : 0; }
long importEnabler(t_snapshotwindow *x, t_symbol *) {
  return importMessage(x->snapshotobject) ? 1 : 0;
}
// Enabled only when the document's next undo step is a snapshot change, so the sidebar does not
// offer to undo an unrelated edit. redoEnabler applies the same test to the redo side.
long undoEnabler(t_snapshotwindow *x, t_symbol *) {
  t_object *c = activeController(x);
  return c && object_method(c, ps_canundo) &&
                 static_cast<t_symbol *>(object_method(c, ps_topundocategory)) == ps_snapshotlist
             ? 1
             : 0;
}
long redoEnabler(t_snapshotwindow *x, t_symbol *) {
  t_object *c = activeController(x);
  return c && object_method(c, ps_canredo) &&
                 static_cast<t_symbol *>(object_method(c, ps_topredocategory)) == ps_snapshotlist
             ? 1
             : 0;
}

}  // namespace

bool snapshots_showpatchersnapshots() { return g_showPatcherSnapshots; }
// Changes the setting alone; a sidebar takes it up the next time it chooses its object.
void snapshots_setshowpatchersnapshots(bool on) { g_showPatcherSnapshots = on; }

}  // namespace zel::patcherframe

using namespace zel::patcherframe;

void snapshotwindow_initclass(void) {
  // The sidebar creates a snapshotlistview box in its patcher, so that class has to be registered
  // as well. The call is harmless when repeated, as it has its own guard.
  snapshotlistview_initclass();
  if (g_class) return;
  t_class *c = class_new("snapshotwindow", asMethod(windowNew), asMethod(windowFree), sizeof(t_snapshotwindow), nullptr,
                         atomtype_cant, 0);
  if (!c) return;
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(windowNotify, "notify");
  cant(makepatcherviewMessage, "makepatcherview");
  cant(getautosave, "getautosavesnapshotstate");
  cant(setautosave, "setautosavesnapshotstate");
  cant(toolbarcommandvisible, "toolbarcommandvisible");
  zel::class_addupdatecommand(c, updatecommand);
  cant(refreshcommands, "refreshcommands");
  class_addmethod(c, asMethod(doubleclicked), "doubleclicked", 0);
  struct Command {
    const char *name;
    method action, enabler;
  };
  // Pairs each command with its action and the enabler that updatecommand consults. Several of
  // these names are also sent by the list box through relay, so renaming one means changing it
  // there too.
  const Command commands[] = {
      {"closesidebar", asMethod(closesidebarCmd), asMethod(always)},
      {"titleenabler", asMethod(titleCmd), asMethod(titleEnabler)},
      {"sidebarpatchersnapshots", asMethod(patchersnapshotsCmd), asMethod(patchersnapshotsEnabler)},
      {"snapshotwindowrestore", asMethod(restoreCmd), asMethod(selectionEnabler)},
      {"snapshotwindowsnapshot", asMethod(snapshotCmd), asMethod(selectionEnabler)},
      {"snapshotwindowaddsnapshot", asMethod(addCmd), asMethod(addEnabler)},
      {"snapshotwindoweditsnapshot", asMethod(editCmd), asMethod(selectionEnabler)},
      {"snapshotwindowtoggleembedsnapshot", asMethod(embedCmd), asMethod(selectionEnabler)},
      {"snapshotwindowdeletesnapshot", asMethod(deleteCmd), asMethod(selectionEnabler)},
      {"exportallsnapshots", asMethod(exportallCmd), asMethod(exportallEnabler)},
      {"exportsnapshot", asMethod(exportCmd), asMethod(selectionEnabler)},
      {"importsnapshots", asMethod(importCmd), asMethod(importEnabler)},
      {"autosavesnapshotenabler", asMethod(autosaveCmd), asMethod(objectEnabler)},
      {"undo", asMethod(undoCmd), asMethod(undoEnabler)},
      {"redo", asMethod(redoCmd), asMethod(redoEnabler)},
  };
  for (const Command &k : commands) class_addcommand(c, k.action, k.enabler, nullptr, k.name);
  // The list box sends this name, without the "snapshotwindow" prefix, and passes an atom for the
  // result. It is therefore registered as a typed method with a return value and shares the action
  // of the delete command.
  class_addmethod(c, asMethod(deleteCmd), "deleteselectedsnapshot", atomtype_gimmeback, 0);
  class_addattr(c,
                attr_offset_new("patcherview", ps_object, 0, nullptr, nullptr, (long)offsetof(t_snapshotwindow, view)));
  class_register(ps_nobox, c);
  g_class = c;
}
