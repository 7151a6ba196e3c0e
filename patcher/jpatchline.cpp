// The patch cord class "jpatchline": making a cord from a saved entry or
// from atoms, plugging it into the kernel and out again, disabling, the
// colour rule and the saved "patchline" entry. The cord lies in its
// patcher's cord list from the end of its making until it is freed, and is
// announced to the views only once it is there, so a cord that fails while
// it is made is never told to views that never saw it.

#include "patcher/jpatchline_internal.h"
#include "patcher/jpatcher_load_internal.h"

#include <cstring>

#include "patcher/jbox_internal.h"
#include "patcher/jpatcher_internal.h"
#include "patcher/patcher_attr_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/class_registration.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/eventcontext.h"
#include "zel/external.h"
#include "zel/host/dictionary.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_path.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/outlet.h"
#include "zel/post.h"
#include "zel/sysmem.h"
#include "zel/zelcore_interface.h"

namespace zel::patcher {
namespace {

using zel::asMethod;

// Stays null until the end of jpatchline_initclass, so asPatchline answers null for every object
// before then. allocate makes its cords from it.
t_class *g_class = nullptr;

// Beyond the documented record: set once the cord is in the cord list and
// the views heard "newobject".
struct Announced {
  // Has to stay the first member: a pointer to the cord is cast to Announced and back, which holds
  // only while both start at the same address.
  Patchline line;
  char linked;
};

// The cast is good only for cords of this class, since class_new is given sizeof(Announced) rather
// than sizeof(Patchline).
bool announced(Patchline *x) { return reinterpret_cast<Announced *>(x)->linked != 0; }

// A cord without a patcher has no one to tell, so the change is dropped silently.
void notify(Patchline *x, t_symbol *change) {
  if (x->patcher) jpatcher_linenotify(x->patcher, &x->ob, change);
}
void notify(Patchline *x, const char *change) { notify(x, sym(change)); }

// Sends a message that the view layer may add to the class; nothing when
// no class answers it. The method found is called as object_method would
// call it, without looking it up a second time.
void *maybeSend(Patchline *x, t_symbol *s, void *a = nullptr, void *b = nullptr) {
  // A null result means either that no method was found or that the method returned null. A caller
  // that must tell the two apart, as patchlineNew does for completeconnection, looks the method up
  // itself.
  method f = zgetfn(&x->ob, s);
  return f ? zel::invoke(f, &x->ob, a, b) : nullptr;
}
void *maybeSend(Patchline *x, const char *selector, void *a = nullptr, void *b = nullptr) {
  return maybeSend(x, sym(selector), a, b);
}

// Sent to every cord made and to every cord plugged in: looked up once.
t_symbol *initpaintName() {
  return ps_initpaintmethod;
}

// ---- ends ----
t_symbol *renamed(Patcher *p, t_symbol *id) { return jpatcher_getnamechange(&p->ob, id); }

// Finds the box an end refers to. A symbol goes through the patcher's name changes first and is
// then tried as a box id before it is tried as a box name. An object is taken only if it is a good
// box lying in this same patcher, so a cord cannot reach across patchers. Other atom types give
// null.
t_object *endBox(Patcher *p, const t_atom *a) {
  if (a->a_type == atomtype_sym) {
    t_symbol *id = renamed(p, atom_getsym(a));
    if (t_object *box = jpatcher_getboxfromid(&p->ob, id)) return box;
    return jpatcher_getnamedbox(&p->ob, id);
  }
  if (a->a_type != atomtype_obj) return nullptr;
  auto *o = static_cast<t_object *>(atom_getobj(a));
  Box *b = o && !object_isnogood(o) ? asBox(o) : nullptr;
  return b && b->patcher == &p->ob ? o : nullptr;
}

// A null box means that the end was not given or not found; the index then has no meaning.
struct End {
  t_object *box = nullptr;
  t_atom_long index = 0;
};

// An end is a pair of atoms, box then zero-based index. With fewer than two atoms the end comes
// back empty, which is how a cord made from atoms can have one end only.
End readEnd(Patcher *p, long n, const t_atom *av) {
  End e;
  if (n < 2 || !av) return e;
  e.box = endBox(p, av);
  e.index = atom_getlong(av + 1);
  return e;
}

// A placeholder grows what a saved cord asks for, up to a bound.
bool outOfRange(const End &e, bool outlet) {
  // The box must not be null. Indices count from zero, so a box with 2 outlets takes 0 and 1 and
  // index 2 is out of range. Negative indices pass here and are turned away later in patchlineNew.
  if (jbox_get_bogus(e.box)) return e.index >= kMaxPlaceholderIndex;
  return e.index >= (outlet ? jbox_numoutlets(e.box) : jbox_numinlets(e.box));
}

void postOutOfRange(t_object *box, const char *which) {
  object_error(box, "%s", str_tr(which));
}

// ---- making ----
Patchline *allocate(Patcher *p, const End &src, const End &dst, bool outletRange) {
  // Fills in what is known about both ends without connecting anything: connected is not set here,
  // and the kernel connection is left to jpatchline_plugin. Either end may be empty.
  auto *x = static_cast<Patchline *>(object_alloc(g_class));
  if (!x) return nullptr;
  // Marks the order as not yet known, so the first real order found by a type 2 update counts as a
  // change.
  x->order = -1;
  x->straightthresh = 6.0;
  x->patcher = &p->ob;
  x->box1 = src.box;
  x->outletnum = src.index;
  x->box2 = dst.box;
  x->inletnum = dst.index;
  // An outlet already found out of range is not looked up, so x->outlet is left unset for it.
  if (src.box && !outletRange) x->outlet = jbox_getoutlet(src.box, (long)src.index);
  if (dst.box) x->inlet = static_cast<t_object *>(jbox_getinlet(dst.box, (long)dst.index));
  // A cord follows its patcher's colour until it has its own, and the
  // patcher's colour is a walk through the styles: it is read when needed.
  // Most cords never have mid points: their block is made by the first.
  return x;
}

// A walk of the few keys costs less than the table's count of its slots.
long countEntry(t_dictionary_entry *, void *count) {
  ++*static_cast<long *>(count);
  return 0;
}

// Most saved cords hold their two ends and nothing else; then only a class
// prototype can give the values readSaved reads.
bool onlyEnds(t_dictionary *d, bool endsRead) {
  // Both ends must have been read before the count says anything: two entries are then exactly the
  // source and the destination. A third key, such as hidden, makes the count 3 and the full
  // reading goes ahead.
  if (!endsRead) return false;
  long count = 0;
  zel::dictionary::eachEntryReading(d, countEntry, &count);
  return count == 2;
}

// Only a good dictionary stored under the class's prototype entry counts; anything else there is
// treated as no prototype.
bool hasPrototype(Patchline *x) {
  t_class *c = object_class(&x->ob);
  auto *proto = c ? static_cast<t_object *>(class_extra_lookup(c, ps_prototype)) : nullptr;
  return proto && !object_isnogood(proto) && object_classname(proto) == ps_dictionary;
}

// Runs after the cord was completed, so a saved disabled value meets a cord whose ends are already
// set up. The short way out is taken only when neither the entry nor a prototype can supply a
// value.
void readSaved(Patchline *x, t_dictionary *d, bool onlyEnds) {
  if (onlyEnds && !hasPrototype(x)) return;
  dictionary_getattribute(d, ps_hidden, ps_hidden, &x->ob);
  // The saved key and the attribute have different names here: the entry says color, the attribute
  // is patchlinecolor. jpatchline_appendtodictionary writes the same pair.
  dictionary_getattribute(d, ps_color, ps_patchlinecolor, &x->ob);
  dictionary_getattribute(d, ps_midpoints, ps_midpoints, &x->ob);
  dictionary_getattribute(d, ps_disabled, ps_disabled, &x->ob);
}

// Both the id and the flags must be present; with one missing no wiretap is asked for. The numbers
// travel as pointer-sized arguments because maybeSend passes pointers.
void readWatchpoint(Patchline *x, t_dictionary *d) {
  t_atom_long id = 0, flags = 0;
  if (dictionary_getlong(d, ps_watchpoint_id, &id) != 0 || dictionary_getlong(d, ps_watchpoint_flags, &flags) != 0)
    return;
  maybeSend(x, "addwiretap", (void *)(t_ptr_int)id, (void *)(t_ptr_int)flags);
}

bool isDictionary(const t_atom &a) {
  auto *o = a.a_type == atomtype_obj ? static_cast<t_object *>(atom_getobj(&a)) : nullptr;
  return o && object_classname(o) == ps_dictionary;
}

// Takes the patcher followed by either a saved dictionary or loose atoms: source box, outlet, and
// optionally destination box, inlet. With 5 atoms the source is read from 1 and 2 and the
// destination from 3 and 4; with 3 atoms the cord is pending, having a source only. Null is
// returned for every failure, and a cord already allocated is freed first.
void *patchlineNew(t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return nullptr;
  Patcher *p = argv[0].a_type == atomtype_obj ? asPatcher(static_cast<t_object *>(atom_getobj(argv))) : nullptr;
  if (!p) {
    object_error(nullptr, "jpatchline_new: missing patcher");
    return nullptr;
  }
  const bool saved = argc >= 2 && isDictionary(argv[1]);
  t_dictionary *d = saved ? static_cast<t_dictionary *>(atom_getobj(argv + 1)) : nullptr;
  End src, dst;
  bool ends = false;
  if (saved) {
    long n = 0;
    t_atom *av = nullptr;
    const bool hasSource = dictionary_getatoms(d, ps_source, &n, &av) == 0;
    // The source is taken out of av before the next dictionary_getatoms call, which reuses both n
    // and av.
    if (hasSource) src = readEnd(p, n, av);
    const bool hasDestination = dictionary_getatoms(d, ps_destination, &n, &av) == 0;
    if (hasDestination) dst = readEnd(p, n, av);
    ends = onlyEnds(d, hasSource && hasDestination);
  } else {
    src = readEnd(p, argc - 1, argv + 1);
    if (argc >= 5) dst = readEnd(p, 2, argv + 3);
  }
  // An outlet out of range is reported but does not end the making here. The cord goes on without
  // an outlet looked up, and with both ends present it is the completion step that accepts or
  // refuses it.
  const bool outletRange = src.box && outOfRange(src, true);
  if (outletRange) postOutOfRange(src.box, "patchcord outlet out of range: deleting patchcord");
  if (!src.box && !dst.box) return nullptr;
  // A saved cord needs both ends, unlike one made from atoms. The error is posted on the end that
  // was found, so the user can see which box lost its cord.
  if (saved && !src.box) {
    object_error(dst.box, "patchcord source not found: deleting patchcord");
    return nullptr;
  }
  if (saved && !dst.box) {
    object_error(src.box, "patchcord destination not found: deleting patchcord");
    return nullptr;
  }
  // Only the index of an end that exists is checked; the index of an empty end is not looked at.
  if ((src.box && src.index < 0) || (dst.box && dst.index < 0)) return nullptr;

  Patchline *x = allocate(p, src, dst, outletRange);
  if (!x) return nullptr;
  // Does something only if allocate found an outlet and the patcher is in the quox namespace.
  jpatchline_disableoutlet(&x->ob);
  if (x->box1 && x->box2) {
    // Asked only when both ends are there; a pending cord skips it. No method at all counts as
    // refusal, and so does any non-null result, so success must be KERR_NONE. completeConnection
    // returning -1 therefore frees the cord.
    method complete = zgetfn(&x->ob, ps_completeconnection);
    const bool refused = !complete || zel::invoke(complete, &x->ob, nullptr, nullptr) != nullptr;
    if (refused) {
      // The cord is not in the list yet and linked is unset, so patchlineFree sends no free
      // message and does not unlink it.
      freeobject(&x->ob);
      return nullptr;
    }
  }
  if (saved) readSaved(x, d, ends);
  maybeSend(x, initpaintName());
  // Joining the list can fail after the cord was plugged in. The cord is then connected but not
  // announced, and patchlineFree unplugs it without unlinking it.
  if (!linkline(p, &x->ob)) {
    freeobject(&x->ob);
    return nullptr;
  }
  // Set before the views are told, so that from this moment on freeing the cord also sends free
  // and takes it out of the list.
  reinterpret_cast<Announced *>(x)->linked = 1;
  notify(x, ps_newobject);
  // An entry with only its two ends cannot hold watchpoint keys, so the lookups are skipped for
  // it.
  if (saved && !ends) readWatchpoint(x, d);
  // Starts the mark at the outlet's present counter, so what the outlet counted before the cord
  // was finished is not taken as news for this cord.
  if (x->outlet) x->messagemark = static_cast<t_outlet *>(x->outlet)->counter;
  return x;
}

// Takes the cord apart in the reverse of its making. Animations and probes are stopped while the
// ends are still in place, then the cord is unplugged, then the views hear free while it is still
// in the list, and only then is it unlinked and its memory given back.
void patchlineFree(Patchline *x) {
  maybeSend(x, "cancelanimations");
  maybeSend(x, "eventprobe_stop");
  if (x->connected && x->box1 && x->box2) {
    // Has to come before the unplugging, which clears the outlet and inlet.
    maybeSend(x, "endprobe");
    jpatchline_unplug(&x->ob);
  }
  if (announced(x)) {
    notify(x, ps_free);
    if (Patcher *p = asPatcher(x->patcher)) unlinkline(p, &x->ob);
  }
  freeTrail(x);
  // The paths hang off x->drawing, so they must be destroyed before the block itself is freed.
  jpatchline_freepath(&x->ob);
  if (x->drawing) {
    sysmem_freeptr(x->drawing);
    x->drawing = nullptr;
  }
  if (x->wiretap) freeobject(x->wiretap);
  x->wiretap = nullptr;
}

// The model's own completion until the patcher view adds its own: checks
// the destination inlet, then plugs the cord in.
t_atom_long completeConnection(Patchline *x, t_object *box, long) {
  // Called with a null box when both ends are already known, which is the only case handled here.
  // A call that brings a box is refused.
  if (box) return -1;
  if (!x->box2) return -1;
  const bool placeholder = jbox_get_bogus(x->box2) != 0;
  // A placeholder is only held to the bound, because growInlet can make a missing inlet later. Any
  // other box must already have it: with 3 inlets, inletnum 3 is refused, and 2 passes only if
  // jbox_getinlet returns something.
  const bool missing = placeholder ? x->inletnum >= kMaxPlaceholderIndex
                                   : x->inletnum >= jbox_numinlets(x->box2) || !jbox_getinlet(x->box2, (long)x->inletnum);
  if (missing) {
    postOutOfRange(x->box2, "patchcord inlet out of range: deleting patchcord");
    return -1;
  }
  return jpatchline_plugin(&x->ob);
}

// The patcher view's own completion, when its hook ran first, stays.
void addCompletion(t_class *c) {
  if (class_getmethod_object(c, ps_completeconnection)) return;
  class_addmethod(c, asMethod(completeConnection), "completeconnection", atomtype_cant, 0);
}

// The hook is in the table before any class is set up.
const bool g_hooked = [] {
  register_class_registration_hook("jpatchline", addCompletion);
  return true;
}();

// ---- plugging ----
void callEnd(t_object *end, Patchline *x, long type) {
  // Tells the object at one end about a change: type 0 for disconnected, 1 for connected, 2 for a
  // new order. Objects without a patchlineupdate method are passed over. Both ends get the same
  // arguments, so an object can work out which side it is on.
  method m = end ? zgetfn(end, ps_patchlineupdate) : nullptr;
  if (!m) return;
  zel::invoke<void>(m, end, &x->ob, type, jbox_getobject(x->box1), (long)x->outletnum, jbox_getobject(x->box2),
                    (long)x->inletnum);
}

void refuseConnection(Patchline *x) {
  t_object *dst = jbox_getobject(x->box2);
  // The numbers are raised by one for the reader: outlet 0 is reported as outlet 1.
  object_error(jbox_getobject(x->box1), str_tr("error connecting outlet %d to %s inlet %d"), (int)x->outletnum + 1,
               dst ? object_classname(dst)->s_name : "", (int)x->inletnum + 1);
}

// Returns the existing outlet if there is one and makes one only on a placeholder within the
// bound. Null means that the cord cannot be plugged in.
void *growOutlet(Patchline *x) {
  void *o = jbox_getoutlet(x->box1, (long)x->outletnum);
  if (!o && jbox_get_bogus(x->box1) && x->outletnum < kMaxPlaceholderIndex)
    o = jbogus_makeoutlet(x->box1, (long)x->outletnum);
  return o;
}

t_object *growInlet(Patchline *x) {
  void *i = jbox_getinlet(x->box2, (long)x->inletnum);
  if (!i && jbox_get_bogus(x->box2) && x->inletnum < kMaxPlaceholderIndex)
    i = jbogus_makeinlet(x->box2, (long)x->inletnum);
  return static_cast<t_object *>(i);
}

bool inQuox(Patchline *x) {
  Patcher *p = asPatcher(x->patcher);
  return p && p->classnamespace == ps_quox;
}

// ---- attributes ----
using zel::patcher::attrs::outDoubles;
using zel::patcher::attrs::outLong;
using zel::patcher::attrs::outObject;
using zel::patcher::attrs::outSym;

// No atoms means 0. The views are told even when the value stays the same.
t_zel_err setHidden(Patchline *x, t_object *, long ac, t_atom *av) {
  x->hidden = ac > 0 && av && atom_getlong(av) != 0 ? 1 : 0;
  notify(x, ps_hidden);
  return KERR_NONE;
}

// Gives the colour the cord shows, which is the patcher's while the cord has none of its own.
t_zel_err getColor(Patchline *x, t_object *, long *ac, t_atom **av) {
  t_jrgba c;
  jpatchline_getcolor(&x->ob, &c);
  const double v[4] = {c.red, c.green, c.blue, c.alpha};
  return outDoubles(ac, av, v, 4);
}

// Needs at least three components; a missing alpha counts as 1.0.
t_zel_err setColor(Patchline *x, t_object *, long ac, t_atom *av) {
  if (ac < 3 || !av) return KERR_GENERIC;
  const t_jrgba c{atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), ac > 3 ? atom_getfloat(av + 3) : 1.0};
  const t_jrgba pc = patcherCordColor(x->patcher);
  x->color = c;
  // The cord gets its own colour only if some component differs exactly from the patcher's. With a
  // patcher colour of 0.5 0.5 0.5 1, setting 0.5 0.5 0.5 leaves owncolor at 0, and the cord goes
  // on following later changes of the patcher.
  x->owncolor = c.red != pc.red || c.green != pc.green || c.blue != pc.blue || c.alpha != pc.alpha ? 1 : 0;
  notify(x, ps_color);
  return KERR_NONE;
}

// A disabled cord keeps its outlet and inlet and only its kernel connection is taken out, so
// enabling an attached cord just adds that connection again. An unchanged value does nothing,
// which keeps the connection from being added or removed twice.
t_zel_err setDisabled(Patchline *x, t_object *, long ac, t_atom *av) {
  const char value = ac > 0 && av && atom_getlong(av) != 0 ? 1 : 0;
  if (value == x->disabled) return KERR_NONE;
  // Stored before the branches, because jpatchline_plugin reads it to decide whether to connect.
  x->disabled = value;
  const bool attached = x->outlet && x->inlet;
  if (value) {
    if (attached) outlet_rm(x->outlet, x->inlet);
    jpatchline_patchlineupdate(&x->ob, 0);
  } else if (attached) {
    outlet_add(x->outlet, x->inlet);
    jpatchline_patchlineupdate(&x->ob, 1);
  } else {
    // Enabled without known ends, the cord goes through the whole plugging, which sends its own
    // connected update. A pending cord fails there and stays unplugged.
    jpatchline_plugin(&x->ob);
  }
  notify(x, ps_linechanged);
  return KERR_NONE;
}

t_zel_err setEditactive(Patchline *x, t_object *, long ac, t_atom *av) {
  // Kept as a char rather than reduced to 0 or 1, so different non-zero values stay distinct
  // within that width.
  const char value = ac > 0 && av ? (char)atom_getlong(av) : 0;
  if (value == x->editactive) return KERR_NONE;
  x->editactive = value;
  notify(x, ps_color);
  return KERR_NONE;
}

t_zel_err getBox1(Patchline *x, t_object *, long *ac, t_atom **av) { return outObject(ac, av, x->box1); }
t_zel_err getBox2(Patchline *x, t_object *, long *ac, t_atom **av) { return outObject(ac, av, x->box2); }
t_zel_err getPending(Patchline *x, t_object *, long *ac, t_atom **av) { return outLong(ac, av, x->box2 ? 0 : 1); }
t_zel_err getOutlet(Patchline *x, t_object *, long *ac, t_atom **av) {
  return outObject(ac, av, static_cast<t_object *>(x->outlet));
}
t_zel_err getColorattrname(Patchline *, t_object *, long *ac, t_atom **av) {
  return outSym(ac, av, ps_patchlinecolor);
}

t_zel_err getNextline(Patchline *x, t_object *, long *ac, t_atom **av) {
  Patcher *p = asPatcher(x->patcher);
  return outObject(ac, av, p ? linelist::next(p, &x->ob) : nullptr);
}

t_zel_err getChannels(Patchline *x, t_object *, long *ac, t_atom **av) {
  // One channel is the answer unless a class method writes another number through the pointer.
  long count = 1;
  maybeSend(x, "getchannels", ps_probechannels, &count);
  return outLong(ac, av, count);
}

constexpr long kReadOnly = attrflag_set_closed | attrflag_user_set_closed;

// An attribute given an offset and no function is read from or written to that field directly.
// hidden, disabled and editactive are read from the field but set through a function, because
// setting them also has to tell the views. The colour goes through functions both ways, since it
// may belong to the patcher.
void addCordAttributes(t_class *c) {
  using attrs::addAttr;
  const auto at = [](size_t offset) { return (long)offset; };
  addAttr(c, "box1", "object", kReadOnly, asMethod(getBox1), nullptr, 0);
  addAttr(c, "outletnum", "long", kReadOnly, nullptr, nullptr, at(offsetof(Patchline, outletnum)));
  addAttr(c, "box2", "object", kReadOnly, asMethod(getBox2), nullptr, 0);
  addAttr(c, "inletnum", "long", kReadOnly, nullptr, nullptr, at(offsetof(Patchline, inletnum)));
  addAttr(c, "pending", "char", kReadOnly, asMethod(getPending), nullptr, 0);
  addAttr(c, "hidden", "char", 0, nullptr, asMethod(setHidden), at(offsetof(Patchline, hidden)));
  attrs::addArray(c, "patchlinecolor", 4, 0, asMethod(getColor), asMethod(setColor), 0);
  attrs::meta(c, "patchlinecolor", "style", "rgba");
  attrs::meta(c, "patchlinecolor", "label", str_tr("Color"));
  attrs::flag(c, "patchlinecolor", "defaultattr");
  attrs::meta(c, "patchlinecolor", "dynamiccolor_default", "patchlinecolor");
  zelcore_class_attr_dynamiccolor_init(c, "patchlinecolor", 0);
  addAttr(c, "straightthresh", "float64", 0, nullptr, nullptr, at(offsetof(Patchline, straightthresh)));
  addAttr(c, "straightstart", "char", 0, nullptr, nullptr, at(offsetof(Patchline, straightstart)));
  addAttr(c, "straightend", "char", 0, nullptr, nullptr, at(offsetof(Patchline, straightend)));
  addAttr(c, "nextline", "object", kReadOnly, asMethod(getNextline), nullptr, 0);
  addAttr(c, "wiretap", "object", kReadOnly, nullptr, nullptr, at(offsetof(Patchline, wiretap)));
  addAttr(c, "inlet", "object", kReadOnly, nullptr, nullptr, at(offsetof(Patchline, inlet)));
  addAttr(c, "outlet", "object", kReadOnly, asMethod(getOutlet), nullptr, 0);
  addAttr(c, "colorattrname", "symbol", kReadOnly, asMethod(getColorattrname), nullptr, 0);
  addAttr(c, "disabled", "char", 0, nullptr, asMethod(setDisabled), at(offsetof(Patchline, disabled)));
  addAttr(c, "editactive", "char", 0, nullptr, asMethod(setEditactive), at(offsetof(Patchline, editactive)));
  addAttr(c, "channels", "atom", kReadOnly, asMethod(getChannels), nullptr, 0);
  addAttr(c, "patcher", "object", kReadOnly, nullptr, nullptr, at(offsetof(Patchline, patcher)));
}

// ---- messages ----
t_zel_err appendMessage(Patchline *x, t_dictionary *d) { return jpatchline_appendtodictionary(&x->ob, d); }

// Passes on only one event: a modified attribute named lastmessage, sent by the cord itself or by
// its wiretap. The data object is checked for a getname method before it is asked for its name.
t_zel_err notifyMessage(Patchline *x, t_symbol *, t_symbol *msg, t_object *sender, t_object *data) {
  if ((sender == &x->ob || (sender && sender == x->wiretap)) && msg == ps_attr_modified && data &&
      zgetfn(data, ps_getname) && object_method(data, ps_getname) == ps_lastmessage)
    notify(x, "watchpoint_gotmessage");
  return KERR_NONE;
}

long defaultattrMessage(Patchline *x, t_symbol *name) { return jpatchline_defaultattr(&x->ob, name); }
void setdefaultattrMessage(Patchline *x, t_symbol *name, long isdefault, long redraw) {
  jpatchline_setdefaultattr(&x->ob, name, isdefault, redraw);
}
t_zel_err pluginMessage(Patchline *x) { return jpatchline_plugin(&x->ob); }
t_zel_err unplugMessage(Patchline *x) { return jpatchline_unplug(&x->ob); }

void addMessages(t_class *c) {
  class_addmethod(c, asMethod(appendMessage), "appendtodictionary", atomtype_cant, 0);
  class_addmethod(c, asMethod(notifyMessage), "notify", atomtype_cant, 0);
  class_addmethod(c, asMethod(defaultattrMessage), "defaultattr", atomtype_cant, 0);
  class_addmethod(c, asMethod(setdefaultattrMessage), "setdefaultattr", atomtype_cant, 0);
  class_addmethod(c, asMethod(pluginMessage), "plugin", atomtype_cant, 0);
  class_addmethod(c, asMethod(unplugMessage), "unplug", atomtype_cant, 0);
}

void appendEnd(t_dictionary *d, const char *key, t_object *box, t_atom_long index) {
  t_atom a[2];
  t_symbol *id = jbox_get_id(box);
  // A box without an id still gives two atoms, so the entry keeps the box and index pair that
  // readEnd expects.
  atom_setsym(a, id ? id : empty());
  atom_setlong(a + 1, index);
  dictionary_appendatoms(d, sym(key), 2, a);
}

// The order is written only when the outlet has several connections; a lone cord gets order 0 and
// no key. That lets a plain cord's entry hold its two ends only, the case onlyEnds looks for.
// Saving thus also renews x->order, which later type 2 updates compare against.
void appendOrder(Patchline *x, t_dictionary *d) {
  if (!x->outlet || !outlet_hasmultipleconnections(x->outlet)) {
    x->order = 0;
    return;
  }
  x->order = outlet_getorder(x->outlet, x->inlet);
  if (x->order >= 0) dictionary_appendlong(d, ps_order, x->order);
}

}  // namespace

t_class *patchlineClass() { return g_class; }

// The guard in front of the calls below that take a t_object: it accepts only a good object whose
// class is exactly this one, so the cast cannot be applied to another kind of object.
Patchline *asPatchline(t_object *x) {
  return x && g_class && !object_isnogood(x) && object_class(x) == g_class ? reinterpret_cast<Patchline *>(x) : nullptr;
}

// Cords that have no drawing block share one empty record, so reading never allocates. Use
// drawingFor when something is to be stored.
const CordDrawing &drawingOf(const Patchline *x) {
  static const CordDrawing none{};
  return x->drawing ? *x->drawing : none;
}

CordDrawing *drawingFor(Patchline *x) {
  // Made on first use and cleared, because jpatchline_freepath takes a non-null path as one to
  // destroy. The result is null if memory runs out.
  if (!x->drawing) x->drawing = static_cast<CordDrawing *>(sysmem_newptrclear(sizeof(CordDrawing)));
  return x->drawing;
}

// Prefers the patcher's patchlinecolor attribute, and only if it yields exactly four components.
// Otherwise the patcher's stored default is used, and opaque black when there is no patcher.
t_jrgba patcherCordColor(t_object *patcher) {
  t_jrgba c{0, 0, 0, 1};
  double v[4];
  if (patcher && object_attr_get(patcher, ps_patchlinecolor) &&
      object_attr_getdouble_array(patcher, ps_patchlinecolor, 4, v) == 4)
    return t_jrgba{v[0], v[1], v[2], v[3]};
  if (Patcher *p = asPatcher(patcher)) c = p->default_plcolor;
  return c;
}

}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

void jpatchline_initclass(void) {
  if (g_class) return;
  t_class *c = class_new("jpatchline", asMethod(patchlineNew), asMethod(patchlineFree), sizeof(Announced), nullptr,
                         atomtype_gimme, 0);
  if (!c) return;
  addCordAttributes(c);
  addGeometryMessages(c);
  addMessages(c);
  // Runs the registration hooks, addCompletion among them, after the class has its own messages
  // and before it is registered.
  run_class_registration(c);
  class_register(ps_nobox, c);
  g_class = c;
  for (const char *s : {"destination", "patchlineupdate", "watchpoint_gotmessage", "watchpoint_id", "watchpoint_flags",
                        "patchlinecolor", "lineconnected", "linedisconnected", "addwiretap", "appendwiretap",
                        "cancelanimations", "eventprobe_stop", "endprobe", "getchannels"})
    gensym(s);
}

// Connects both ends, growing placeholders where needed, and returns -1 on failure, which
// completeConnection passes on as a refusal.
t_zel_err jpatchline_plugin(t_object *cord) {
  Patchline *x = asPatchline(cord);
  if (!x || !x->box1 || !x->box2) return -1;
  // Cleared first and set again only after success, so a failed attempt leaves no stale ends
  // behind.
  x->outlet = nullptr;
  x->inlet = nullptr;
  void *o = growOutlet(x);
  if (!o) return -1;
  t_object *i = growInlet(x);
  if (!i) return -1;
  // A disabled cord skips the kernel connection but goes through the rest: it counts as connected
  // and has its ends, ready for setDisabled to add the connection.
  if (!x->disabled && outlet_add(o, i) != 0) {
    refuseConnection(x);
    return -1;
  }
  x->connected = 1;
  x->outlet = o;
  x->inlet = i;
  maybeSend(x, initpaintName());
  if (inQuox(x)) outlet_enable(o, 0);
  jbox_sort_outlet(x->box1, o);
  // The ends are straightened before the change is announced, since jpatchline_notifychanged drops
  // the cached paths and the views should then see the final shape.
  jpatchline_straightenends(cord);
  jpatchline_notifychanged(cord);
  // Sent once outlet, inlet and connected are all set, because the objects at both ends may look
  // at the cord while they are told.
  jpatchline_patchlineupdate(cord, 1);
  x->messagemark = static_cast<t_outlet *>(o)->counter;
  return KERR_NONE;
}

t_zel_err jpatchline_unplug(t_object *cord) {
  Patchline *x = asPatchline(cord);
  if (!x) return KERR_NONE;
  if (x->outlet && x->inlet) {
    x->connected = 0;
    // The ends are told while outlet and inlet are still set and before the kernel connection
    // goes. setDisabled tells them after it has gone, so a receiver cannot rely on either order.
    jpatchline_patchlineupdate(cord, 0);
    // A disabled cord has no kernel connection left to remove; setDisabled already took it out.
    if (!x->disabled) outlet_rm(x->outlet, x->inlet);
    x->outlet = nullptr;
    x->inlet = nullptr;
  }
  jpatchline_notifychanged(cord);
  return KERR_NONE;
}

void jpatchline_disableoutlet(t_object *cord) {
  Patchline *x = asPatchline(cord);
  if (x && x->outlet && inQuox(x)) outlet_enable(x->outlet, 0);
}

t_zel_err jpatchline_patchlineupdate(t_object *cord, long type) {
  Patchline *x = asPatchline(cord);
  if (!x || !x->box1 || !x->box2) return -1;
  // A type 2 update goes out only if the order really changed: going from 0 to 1 is stored and
  // sent, while finding 1 again returns at once.
  if (type == 2 && x->outlet) {
    const t_atom_long order = outlet_getorder(x->outlet, x->inlet);
    if (order == x->order) return KERR_NONE;
    x->order = order;
  }
  callEnd(jbox_getobject(x->box1), x, type);
  callEnd(jbox_getobject(x->box2), x, type);
  if (type == 0) notify(x, ps_linedisconnected);
  if (type == 1) {
    notify(x, ps_lineconnected);
    // Non-zero flags mean the cord carries a watchpoint, so its wiretap is asked for again at each
    // connection.
    if (x->wpflags && zgetfn(cord, ps_addwiretap))
      object_method(cord, ps_addwiretap, (void *)(t_ptr_int)x->wpid, (void *)(t_ptr_int)x->wpflags);
  }
  // The outlet is told about connects and disconnects, but not about order changes and not while
  // classes are loading.
  if ((type == 0 || type == 1) && !eventcontext_insideclass(EVENTCONTEXT_CLASS_LOADING))
    if (void *o = jbox_getoutlet(x->box1, (long)x->outletnum)) outlet_notify(o);
  return KERR_NONE;
}

// The inlet pointer is what identifies the end, and the number is worked out from it again. If a
// new inlet appears before the one at 1, the loop finds it at 2 and stores 2. An unconnected cord
// is left alone, and if the pointer is not found the old number stays and an error is posted.
void jpatchline_updateinletnum(t_object *cord, long notify) {
  Patchline *x = asPatchline(cord);
  if (!x || !x->connected || !x->box2) return;
  const long n = jbox_numinlets(x->box2);
  for (long i = 0; i < n; ++i) {
    if (jbox_getinlet(x->box2, i) != x->inlet) continue;
    x->inletnum = i;
    if (notify) jpatchline_notifychanged(cord);
    return;
  }
  object_error(cord, "jpatchline_updateinletnum: inlet not found");
}

// Does the same for the source side, looking for the stored outlet among those of box1.
void jpatchline_updateoutletnum(t_object *cord, long notify) {
  Patchline *x = asPatchline(cord);
  if (!x || !x->connected || !x->box1) return;
  const long n = jbox_numoutlets(x->box1);
  for (long i = 0; i < n; ++i) {
    if (jbox_getoutlet(x->box1, i) != x->outlet) continue;
    x->outletnum = i;
    if (notify) jpatchline_notifychanged(cord);
    return;
  }
  object_error(cord, "jpatchline_updateoutletnum: outlet not found");
}

// A pending cord writes nothing, as a saved entry needs both ends to be read back. Values at their
// defaults are left out to keep the entry small.
t_zel_err jpatchline_appendtodictionary(t_object *cord, t_dictionary *d) {
  Patchline *x = asPatchline(cord);
  if (!x || !x->box1 || !x->box2 || !d) return KERR_NONE;
  appendEnd(d, "source", x->box1, x->outletnum);
  appendEnd(d, "destination", x->box2, x->inletnum);
  if (x->hidden) dictionary_appendlong(d, ps_hidden, 1);
  if (object_attr_getchar(x->patcher, ps_imprint) || x->owncolor)
    dictionary_appendattribute(d, ps_color, ps_patchlinecolor, cord);
  if (x->trail && x->trail->count > 0) dictionary_appendattribute(d, ps_midpoints, ps_midpoints, cord);
  maybeSend(x, "appendwiretap", d);
  if (x->disabled) dictionary_appendlong(d, ps_disabled, 1);
  appendOrder(x, d);
  return KERR_NONE;
}

t_zel_err jpatchline_getcolor(t_object *cord, t_jrgba *color) {
  Patchline *x = asPatchline(cord);
  if (!x || !color) return KERR_GENERIC;
  *color = x->owncolor ? x->color : patcherCordColor(x->patcher);
  return KERR_NONE;
}

// The colour is included only if it is the cord's own, while disabled and hidden are written even
// when 0, so that applying the formatting can also switch them off. The new dictionary is not kept
// here and is the caller's to release.
t_dictionary *jpatchline_getformatting(t_object *cord) {
  Patchline *x = asPatchline(cord);
  t_dictionary *d = x ? dictionary_new() : nullptr;
  if (!d) return nullptr;
  if (x->owncolor) dictionary_appendjrgba(d, ps_patchlinecolor, &x->color);
  dictionary_appendlong(d, ps_disabled, x->disabled);
  dictionary_appendlong(d, ps_hidden, x->hidden);
  return d;
}

// Here the colour's key is patchlinecolor, not the color of a saved entry. It is set through the
// attribute, so the comparison with the patcher's colour in setColor applies. Without the key the
// cord keeps the colour it has.
void jpatchline_applyformatting(t_object *cord, t_dictionary *d) {
  if (!asPatchline(cord) || !d) return;
  if (dictionary_hasentry(d, ps_patchlinecolor)) {
    long n = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, ps_patchlinecolor, &n, &av) == 0) object_attr_setvalueof(cord, ps_patchlinecolor, n, av);
  }
  dictionary_getattribute(d, ps_hidden, ps_hidden, cord);
  dictionary_getattribute(d, ps_disabled, ps_disabled, cord);
}

void jpatchline_notifychanged(t_object *cord) {
  Patchline *x = asPatchline(cord);
  if (!x) return;
  // The cached paths go before the views are told, so a redraw cannot pick up the old shape.
  jpatchline_freepath(cord);
  notify(x, ps_linechanged);
}

// Empties the paths but keeps the drawing block for later use; patchlineFree releases the block.
// Calling it again is harmless, as each pointer is set to null.
void jpatchline_freepath(t_object *cord) {
  Patchline *x = asPatchline(cord);
  if (!x || !x->drawing) return;
  for (void *&path : x->drawing->paths) {
    if (path) jgraphics_path_destroy(static_cast<t_jpath *>(path));
    path = nullptr;
  }
}

// The name is not looked at: the answer is about the colour alone, 1 while the cord follows its
// patcher.
long jpatchline_defaultattr(t_object *cord, t_symbol *) {
  Patchline *x = asPatchline(cord);
  return x && !x->owncolor ? 1 : 0;
}

void jpatchline_setdefaultattr(t_object *cord, t_symbol *, long isdefault, long redraw) {
  Patchline *x = asPatchline(cord);
  if (!x) return;
  // Made local, the cord keeps the colour it showed.
  if (!isdefault && !x->owncolor) x->color = patcherCordColor(x->patcher);
  // Going back to default leaves x->color as it was, but nothing shows it: the next change to
  // local first overwrites it with the patcher's colour.
  x->owncolor = isdefault ? 0 : 1;
  if (redraw) jpatchline_notifychanged(cord);
}

}  // extern "C"
