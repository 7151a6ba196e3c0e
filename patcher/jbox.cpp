// The box base: class set-up, creation, readiness and freeing, the held
// object, notifications, redraw requests and the small queries. A box is
// linked into its patcher from jbox_new to jbox_free; it is ready (state
// bit 1) only after jbox_ready, and until then it hears none of its own
// attribute changes.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "zel/host/boxtextfield.h"
#include "zel/host/object_attr.h"
#include "zel/host/dispatch.h"
#include "patcher/jbox_internal.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_document.h"
#include "zel/style.h"
#include "zel/atom.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/interface.h"
#include "zel/linklist.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "patcher/jpatcher_internal.h"
#include "patcher/jpatcher_load_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "zel/class_registration.h"
#include "zel/object_register.h"
#include "zel/obex.h"
#include "zel/outlet.h"
#include "zel/textfield.h"
#include "zel/post.h"
#include "zel/qelem.h"
#include "zel/sysmem.h"
#include "zel/zeldebug.h"

namespace zel::patcher {
namespace {

using zel::asMethod;

// Box classes and the flags they were set up with. Classes register once
// at start-up, on the main thread; look-ups follow.
std::unordered_map<t_class *, t_atom_ulong> &boxClasses() {
  // A function-local static is built on first use, so a class registered from another file's
  // static initialiser still finds the map ready.
  static std::unordered_map<t_class *, t_atom_ulong> classes;
  return classes;
}

// Counts the classes set up as box classes: a thread's remembered answer
// from before the last one is asked again.
std::atomic<unsigned> g_classGeneration{0};

// Each box made asks some sixty times whether an object is a box: the last
// answers per thread, a few classes at a time, spare the map's look-up.
constexpr size_t kRememberedClasses = 4;
// An entry counts only when both the class pointer and the generation match. Both answers are
// kept, since "not a box" can turn wrong once that class is registered later.
struct Remembered {
  t_class *c = nullptr;
  unsigned generation = 0;
  bool box = false;
};
thread_local Remembered t_remembered[kRememberedClasses];

}  // namespace

std::atomic<t_class *> detail::g_lastBoxClass{nullptr};

// Out of line, so that the common answer saves no registers.
__attribute__((noinline)) bool detail::isBoxClassAsked(t_class *c) {
  // The generation is read before the map is asked. Should a class register in between, the answer
  // is stored under the older number and the next call asks again instead of trusting it.
  const unsigned generation = g_classGeneration.load(std::memory_order_acquire);
  // Picks a slot from the address: 0x1000 >> 4 is 256, slot 0, and 0x1030 >> 4 is 259, slot 3. Two
  // classes whose addresses differ by a multiple of 64 share a slot and push each other out, which
  // costs a map look-up but gives no wrong answer.
  Remembered &r = t_remembered[(reinterpret_cast<uintptr_t>(c) >> 4) % kRememberedClasses];
  if (r.c == c && r.generation == generation) {
    // Stored only when the answer is yes, so g_lastBoxClass is either null or a class found in the
    // map.
    if (r.box) g_lastBoxClass.store(c, std::memory_order_relaxed);
    return r.box;
  }
  const bool box = boxClasses().count(c) != 0;
  r = Remembered{c, generation, box};
  if (box) g_lastBoxClass.store(c, std::memory_order_relaxed);
  return box;
}

namespace {

t_atom_ulong g_initFlags = 0;  // read by the "jbox" registration hooks
// Raised at the very end of a successful newBoxIn and lowered in jbox_free. A creation that fails
// is not counted, and its null patcher keeps jbox_free from lowering the count.
long g_instances = 0;
// The bytes of live boxes, kept while the debug channel is on.
long long g_bytes = 0;
// The sign is 1 for a new box and -1 for a freed one. The caller changes g_instances first, as the
// value shown here is the count after the event.
void publishCounts(t_object *box, long sign) {
  if (!zeldebug_isenabled()) return;
  g_bytes += sign * (long long)object_class(box)->instance_size;
  zeldebug_setformat(ps_jbox_instances, "x", (long long)g_instances);
  zeldebug_setformat(ps_jbox_bytecount, "x", g_bytes);
}

// Null stands for both a missing argument and one that is not an object, so callers need one test.
// The count is checked before the atom is read.
t_object *argObject(long argc, t_atom *argv, long i) {
  return argc > i && argv[i].a_type == atomtype_obj ? static_cast<t_object *>(atom_getobj(&argv[i])) : nullptr;
}

// ---- creation steps ----

struct Sources {
  Patcher *patcher = nullptr;
  t_dictionary *d = nullptr;
};

// Two argument layouts lead here. A class with CLASS_FLAG_NEWDICTIONARY gets one dictionary that
// holds its patcher under ps_pound_P; other classes get the patcher first and perhaps a dictionary
// second. True means a patcher was found, while out.d may still be null in the second layout.
bool findSources(Box *b, long argc, t_atom *argv, Sources &out) {
  t_class *c = object_class(&b->ob);
  t_object *first = argObject(argc, argv, 0);
  if (c->flags & CLASS_FLAG_NEWDICTIONARY) {
    if (!isDictionary(first)) return false;
    out.d = reinterpret_cast<t_dictionary *>(first);
    t_object *p = nullptr;
    dictionary_getobject(out.d, ps_pound_P, &p);
    out.patcher = asPatcher(p);
    if (!out.patcher) {
      object_error(&b->ob, "no patcher in box dictionary constructor");
      return false;
    }
    return true;
  }
  out.patcher = asPatcher(first);
  t_object *second = argObject(argc, argv, 1);
  if (isDictionary(second)) out.d = reinterpret_cast<t_dictionary *>(second);
  // Without a saved dictionary the class prototype serves as the source, so the steps that follow
  // read it just as they would a saved box.
  if (!out.d) out.d = dictionary_prototypefromclass(c);
  return out.patcher != nullptr;
}

// Expects a box already zeroed by clearBox, since fields not named here keep that zero. It has to
// run before the dictionary is read, or these defaults would overwrite the saved values.
void fillDefaults(Box *b, Patcher *p, t_atom_ulong flags) {
  // The box files itself in its own obex under the key that obexBox looks up; the path code finds
  // boxes this way.
  object_obex_store(&b->ob, ps_pound_B, &b->ob);
  b->patcher = &p->ob;
  b->varname = b->id = b->prototypename = empty();
  b->fontname = jpatcher_get_default_fontname(&p->ob);
  b->fontsize = jpatcher_get_default_fontsize(&p->ob);
  b->fontface = (char)jpatcher_get_default_fontface(&p->ob);
  b->textjustification = p->textjustification;
  b->color = t_jrgba{1, 1, 1, 1};
  b->hidden = p->hiddencreation ? 1 : 0;
  b->drawfirstin = (flags & boxflag_drawfirstin) ? 1 : 0;
  // The one inverted flag of this group: the border is on unless the class asks for none.
  b->drawborder = (flags & boxflag_nodrawbox) ? 0 : 1;
  b->drawinlast = (flags & boxflag_drawinlast) ? 1 : 0;
  b->nogrow = (flags & boxflag_nogrow) ? 1 : 0;
  b->growy = (flags & boxflag_growy) ? 1 : 0;
  b->growboth = (flags & boxflag_growboth) ? 1 : 0;
  b->ignoreclick = (flags & boxflag_ignoreclick) ? 1 : 0;
  // Either source is enough: the class flag, or a class that has the ps_nextfocus attribute.
  b->canhilite = (flags & boxflag_hilite) || object_attr_get(&b->ob, ps_nextfocus) ? 1 : 0;
  b->background = (flags & boxflag_background) ? 1 : 0;
  b->mousedragdelta = (flags & boxflag_mousedragdelta) ? 1 : 0;
  b->drawiolocked = (flags & boxflag_drawiolocked) ? 1 : 0;
  b->drawbackground = (flags & boxflag_drawbackground) ? 1 : 0;
  b->inspectbox = (flags & boxflag_inspectbox) ? 1 : 0;
  b->useimagebuffer = 1;
  if (flags & boxflag_textatoms) b->textatoms = atombuf_new(0, nullptr);
  // With no view showing, layout is put off, and jbox_ready sees this bit and skips
  // jbox_validaterects. The assignment also clears the other state bits, the ready bit among them.
  b->state = p->visibleviews > 0 ? 0 : kStateLayoutDeferred;
}

// The saved id when it is free, else a fresh one (the rename is recorded).
void takeId(Box *b, Patcher *p, t_dictionary *d) {
  t_symbol *saved = nullptr;
  // A missing dictionary, a missing key and an empty id all fall through to a fresh id with no
  // rename recorded, as there is no old name to map from.
  if (d && dictionary_getsym(d, ps_id, &saved) == 0 && saved && saved != empty()) {
    if (!idtaken(p, saved)) {
      b->id = saved;
      return;
    }
    b->id = jpatcher_newobjid(&p->ob);
    // Recorded as old name, then new name: if the saved id is in use, the patcher learns which
    // fresh id took its place in this box.
    jpatcher_appendnamechange(&p->ob, saved, b->id);
    return;
  }
  b->id = jpatcher_newobjid(&p->ob);
}

// Gives 0 for a null dictionary or an absent key, so callers cannot tell absence from a stored 0.
// Those who care test read.holds first.
t_atom_long dictLong(t_dictionary *d, t_symbol *key) {
  t_atom_long v = 0;
  if (d) dictionary_getlong(d, key, &v);
  return v;
}

// The dictionary is read before the box has its text field, so the saved
// text colour, which the field keeps, goes in once the field is there.
void applySavedTextcolor(Box *b, t_dictionary *d) {
  long n = 0;
  t_atom *av = nullptr;
  // A colour needs four components; with fewer, the field keeps the colour it was made with.
  if (b->textfield && d && dictionary_getatoms(d, ps_textcolor, &n, &av) == KERR_NONE && n >= 4)
    object_attr_setvalueof(&b->ob, ps_textcolor, n, av);
}

// `read` tells the text the reading found in d, when it read d itself.
void applyText(Box *b, t_dictionary *d, const BoxReading *read) {
  // Atoms already held by the box win over the dictionary's text, which is then not looked at.
  if (b->textfield && b->textatoms && atombuf_count(b->textatoms) > 0) {
    jbox_updatetextfield(&b->ob);
    return;
  }
  const char *text = nullptr;
  t_symbol *s = nullptr;
  if (read && read->textRead)
    s = read->text;
  else if (!d || dictionary_getsym(d, ps_text, &s) != 0)
    s = nullptr;
  if (d && s) text = s->s_name;
  // Empty text is skipped, so a new box without text does not go through jbox_settext at all.
  if (b->textfield && text && *text) jbox_settext(&b->ob, text);
}

// False when the patcher's list could not grow.
bool link(Box *b, Patcher *p, t_dictionary *d, const BoxReading &read) {
  // Linking comes first because both ordering calls below move a box that is already in the
  // patcher's list.
  if (jpatcher_linkbox(&p->ob, &b->ob) != KERR_NONE) return false;
  t_symbol *before = nullptr;
  if (d && read.holds(BoxKey::kOrderbefore) && dictionary_getsym(d, ps_orderbefore, &before) == 0 && before &&
      before != empty()) {
    // The named neighbour wins over the front flag. If that id is not in the patcher, is the box's
    // own, or the move fails, control falls through to ps_orderfront. Failing to find a place is
    // not an error: the box stays where linking put it.
    t_object *other = jpatcher_getboxfromid(&p->ob, before);
    if (other && other != &b->ob && jbox_orderbefore(&b->ob, other) == 0) return true;
  }
  if (read.holds(BoxKey::kOrderfront) && dictLong(d, ps_orderfront)) jbox_bringtofront(&b->ob);
  return true;
}

// Releases what jbox_new made before it failed; the box is then unusable.
void releaseParts(Box *b) {
  // Each pointer is cleared after it is freed, so no later code reaches a released part through
  // the box. Both the failed creation and jbox_free come through here.
  if (b->textfield) freeobject(b->textfield);
  b->textfield = nullptr;
  atombuf_free(b->textatoms);
  b->textatoms = nullptr;
  sysmem_freeptr(b->annotation);
  sysmem_freeptr(b->hint);
  b->annotation = b->hint = nullptr;
}

void registerName(Box *b) {
  t_symbol *cls = object_classname(&b->ob);
  // Boxes of these three classes are neither registered nor attached to themselves.
  if (cls == ps_newobj || cls == ps_message || cls == ps_comment) return;
  object_register(ps_box, symbol_unique(), &b->ob);
  // The box becomes a client of itself. Its own attribute changes then arrive in jbox_notify,
  // which acts only when the sender is the box.
  if (object_class(&b->ob)->flags & CLASS_FLAG_NEWDICTIONARY) object_attach_byptr(&b->ob, &b->ob);
}

// ---- class messages ----

void boxMessage(Box *b, t_symbol *, long argc, t_atom *argv) {
  // The first atom is the selector and the rest are its arguments: "message foo 1 2" sends foo
  // with 1 and 2 to the held object. A list that does not start with a symbol is dropped.
  t_object *held = jbox_getobject(&b->ob);
  if (argc < 1 || argv[0].a_type != atomtype_sym) return;
  typedmess(held, atom_getsym(&argv[0]), (short)(argc - 1), argv + 1);
}

t_zel_err boxSubpatcher(Box *b, t_symbol *, long argc, t_atom *argv, t_atom *result) {
  long index = argc > 0 ? (long)atom_getlong(&argv[0]) : 0;
  // A box without a separate object is not asked, and the answer is then null. The index goes by
  // address because object_subpatcher takes a pointer to it.
  void *sub = b->object && b->object != &b->ob ? object_subpatcher(b->object, &index, nullptr) : nullptr;
  if (sub)
    atom_setobj(result, sub);
  else
    atom_setobj(result, nullptr);
  return KERR_NONE;
}

// Answers for the held object, not for the box around it. This is the reply that
// jbox_get_understanding reads; a missing or non-symbol argument gives 0.
t_zel_err boxUnderstands(Box *b, t_symbol *, long argc, t_atom *argv, t_atom *result) {
  t_symbol *selector = argc > 0 && argv[0].a_type == atomtype_sym ? atom_getsym(&argv[0]) : nullptr;
  t_object *held = jbox_getobject(&b->ob);
  atom_setlong(result, selector && held && zgetfn(held, selector) ? 1 : 0);
  return KERR_NONE;
}

void boxPupdate(Box *b, void *arg) {
  t_object *held = jbox_getobject(&b->ob);
  // The method is looked up first, so held objects that do not implement the message are passed
  // over.
  if (held && zgetfn(held, ps_pupdate)) object_method(held, ps_pupdate, arg);
}

void boxDump(Box *b) {
  object_post(&b->ob, "jbox: varname=[%s] zelclass=[%s] background=[%d]", b->varname->s_name,
              jbox_getclassname(&b->ob)->s_name, (int)b->background);
}

void boxStartprogress(Box *b, void *arg) {
  if (b->patcher) object_method(b->patcher, ps_startprogress, b, arg);
}

void boxStopprogress(Box *b) {
  if (b->patcher) object_method(b->patcher, ps_stopprogress, b);
}

void addMessages(t_class *c) {
  class_addmethod(c, asMethod(boxMessage), "message", atomtype_gimme, 0);
  class_addmethod(c, asMethod(boxSubpatcher), "subpatcher", atomtype_gimmeback, 0);
  class_addmethod(c, asMethod(boxUnderstands), "understands", atomtype_gimmeback, 0);
  class_addmethod(c, asMethod(boxPupdate), "bpupdate", atomtype_cant, 0);
  class_addmethod(c, asMethod(boxDump), "boxdump", atomtype_cant, 0);
  class_addmethod(c, asMethod(jbox_notify), "notify", atomtype_cant, 0);
  class_addmethod(c, asMethod(boxStartprogress), "startprogress", atomtype_cant, 0);
  class_addmethod(c, asMethod(boxStopprogress), "stopprogress", atomtype_cant, 0);
  addBoxDictionaryMethods(c);
}

// ---- notifications ----

bool attributeHasPaint(Box *b, t_symbol *name) {
  // Reads the "paint" property of the attribute itself, not the attribute's value: nonzero means a
  // change to it must show on screen.
  return name && object_attr_attr_getlong(&b->ob, name, ps_paint) != 0;
}

// Some attributes need more than a repaint. The colour and border branches redraw unconditionally
// and return; the others do their extra work and then fall through to the paint test at the end,
// so they redraw only if the attribute is marked for it.
void attrModified(Box *b, t_object *attr) {
  t_symbol *name = attrName(attr);
  if (!name) return;
  if (name == ps_viewvisibility) {
    notifyPatcher(b, ps_viewvisibilitychanged);
  } else if (name == ps_locked_bgcolor || name == ps_bgmode) {
    // The view hears of the new background before the redraw is requested.
    interface_jboxview_notifybgcolor(&b->ob);
    jbox_redraw(&b->ob);
    return;
  } else if (name == ps_border) {
    notifyPatcher(b, ps_inletoutlet);
    jbox_redraw(&b->ob);
    return;
  } else if (name == ps_enablehscroll || name == ps_enablevscroll) {
    interface_jboxview_updatescrollbars(&b->ob);
  } else if (name == ps_textcolor) {
    // Announced only while the field is being edited; otherwise the paint test below is all a text
    // colour change gets.
    if (b->textfield && object_attr_getlong(b->textfield, ps_isediting)) notifyPatcher(b, ps_textchanged);
  }
  if (attributeHasPaint(b, name)) jbox_redraw(&b->ob);
}

// ---- redraw ----

Patcher *visibilityPatcher(Patcher *p) {
  // Climbs out of nested bpatchers to the patcher whose view count decides visibility. If C sits
  // in a bpatcher of B, and B in a bpatcher of A, the result is A. A holder that is not a bpatcher
  // ends the climb. The depth limit ends the walk even if the holders form a loop.
  for (int depth = 0; p && depth < 4096; ++depth) {
    Box *holder = asBox(p->box);
    if (!holder || !jbox_containsbpatcher(&holder->ob)) break;
    Patcher *up = asPatcher(holder->patcher);
    if (!up) break;
    p = up;
  }
  return p;
}

void requestRedraw(Box *b, char level) {
  // The level is kept even when the request ends early below for want of a visible view.
  b->redrawlevel = level;
  Patcher *own = asPatcher(b->patcher);
  Patcher *top = visibilityPatcher(own);
  if (!top) return;
  if (top->visibleviews < 0) {
    object_error(&b->ob, "patcher visviews negative");
    return;
  }
  if (top->visibleviews == 0) return;
  // This mismatch is reported but does not stop the redraw, unlike the negative count above.
  if (!top->views || linklist_getsize(top->views) == 0) object_error(&b->ob, "patcher visviews positive, but no views");
  // Visibility is judged on the outermost patcher, but the queue used is that of the box's own
  // patcher. The own pointer cannot be null here, because a null start would have made top null.
  // Nothing is painted in this call; the queue element is only set.
  if (own->redrawqueue) qelem_set(static_cast<t_qelem *>(own->redrawqueue));
}

// ---- box path ----

t_object *obexBox(t_object *x) {
  // Both tests matter: the entry must exist and must be a box, otherwise callers get null.
  t_object *box = nullptr;
  return x && object_obex_lookup(x, ps_pound_B, &box) == 0 && asBox(box) ? box : nullptr;
}

// The level that holds patcher p: its box and its name (the box's id, with
// ".N" for instance N of a multi-instance holder). False at the top.
bool holderOf(Patcher *p, Box *&holder, std::string &name) {
  // Tries three routes in turn: an associated object that numbers its instances, the owner of that
  // object, and last the patcher's own box. An associated object already marked as no good counts
  // as none.
  auto *assoc = static_cast<t_object *>(object_method(&p->ob, ps_getassoc));
  if (assoc && object_isnogood(assoc)) assoc = nullptr;
  if (assoc && zgetfn(assoc, ps_getindex)) {
    long index = (long)(t_ptr_int)object_method(assoc, ps_getindex, &p->ob);
    // Only an index above 0 names an instance. Instance 3 held by a box with id "obj-5" gives
    // "obj-5.3"; an index of 0 or less drops to the routes below, which give the plain id.
    if (t_object *box = index > 0 ? obexBox(assoc) : nullptr) {
      holder = asBox(box);
      name = std::string(holder->id->s_name) + "." + std::to_string(index);
      return true;
    }
  }
  t_object *owner = assoc && object_attr_get(assoc, ps_owner)
                        ? static_cast<t_object *>(object_attr_getobj(assoc, ps_owner))
                        : nullptr;
  t_object *box = obexBox(owner);
  if (!box) box = jpatcher_get_box(&p->ob);
  holder = asBox(box);
  if (!holder) return false;
  name = holder->id->s_name;
  return true;
}

}  // namespace

// Gives 0 both for a class that is not a box class and for a box class set up without flags, so it
// cannot serve as a test for box classes.
t_atom_ulong boxClassFlags(t_class *c) {
  auto it = boxClasses().find(c);
  return it == boxClasses().end() ? 0 : it->second;
}

void dropEntry(t_object *x, const char *key) {
  t_object *value = nullptr;
  if (object_obex_lookup(x, sym(key), &value) != 0 || !value) return;
  // The entry is taken out before the object is freed, so a look-up made during the freeing does
  // not find a dying object.
  object_obex_chuck(x, sym(key));
  freeobject(value);
}

void notifyPatcher(Box *b, t_symbol *message) {
  // A null patcher silences the box, which is its condition after jbox_free or a failed creation.
  if (b->patcher) jpatcher_boxnotify(b->patcher, &b->ob, message);
}

void notifyPatcher(Box *b, const char *message) { notifyPatcher(b, sym(message)); }

long boxInstances() { return g_instances; }

}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

// Runs once per box class, before any box of it is made.
t_zel_err jbox_initclass(t_class *c, t_atom_ulong flags) {
  if (!c) return KERR_GENERIC;
  class_set_ui(c);
  if (flags & boxflag_multitouch) class_set_multitouch(c);
  // Tells the kernel where the obex pointer lies. The offset is measured in Box, so a class's own
  // struct must begin with a Box.
  class_obexoffset_set(c, offsetof(Box, obex));
  // The map entry goes in before the generation is raised, so a thread that sees the new number
  // also finds the class in the map.
  boxClasses()[c] = flags;
  g_classGeneration.fetch_add(1, std::memory_order_acq_rel);
  addBoxAttributes(c, flags);
  addMessages(c);
  addOrderMethods(c);
  addIoMethods(c);
  addGeometryMethods(c, flags);
  // Set before the registration run below, because the hooks called there read it.
  g_initFlags = flags;
  run_class_registration_with_name(c, "jbox");
  return KERR_NONE;
}

t_zel_err jbox_new(t_object *box, t_atom_ulong flags, long argc, t_atom *argv) {
  auto *b = reinterpret_cast<Box *>(box);
  if (!b) return KERR_GENERIC;
  // Noted before anything is made, so that newBoxIn can put it back however many objects creation
  // brings forth.
  void *newest = zel::dispatch::newest();
  // Must come before the first way out: a box whose sources are not found then has a null patcher,
  // and jbox_free leaves it alone.
  clearBox(b);
  Sources src;
  if (!findSources(b, argc, argv, src)) return KERR_GENERIC;
  return newBoxIn(b, flags, src.patcher, src.d, newest);
}

}  // extern "C"

namespace zel::patcher {

void clearBox(Box *b) {
  // Clears from the patcher member to the end of Box. The object header in front keeps what the
  // kernel put there, and fields a class adds after its Box are not touched.
  std::memset(reinterpret_cast<char *>(b) + offsetof(Box, patcher), 0, sizeof(Box) - offsetof(Box, patcher));
}

// Builds the box in a fixed order: defaults, style, dictionary, id, text field, text, late
// dictionary values, and last the link into the patcher. A caller may pass in kept a class it has
// already read, and gets the finished reading back in it.
t_zel_err newBoxIn(Box *b, t_atom_ulong flags, Patcher *patcher, t_dictionary *d, void *newest, BoxReading *kept) {
  Sources src;
  src.patcher = patcher;
  src.d = d;
  fillDefaults(b, src.patcher, flags);
  object_style_init(&b->ob);
  object_attr_style_process(&b->ob, src.d);
  t_atom_long fixwidth = 0, linecount = 0, plinecount = 0;
  BoxReading read;
  if (src.d) read = readBoxDictionary(b, src.d, kept && kept->classRead ? kept->zelclass : nullptr);
  t_dictionary *replaced = read.replaced;
  // If reading produced a replacement dictionary, everything after this uses it, and this function
  // frees it on both ways out.
  if (replaced) src.d = replaced;
  if (src.d) {
    // These three are fetched now but applied by applyBoxTextInfo only after the text is in place.
    if (read.holds(BoxKey::kFixwidth)) fixwidth = dictLong(src.d, ps_fixwidth);
    if (read.holds(BoxKey::kLinecount)) linecount = dictLong(src.d, ps_linecount);
    if (read.holds(BoxKey::kPresentationLinecount)) plinecount = dictLong(src.d, ps_presentation_linecount);
  }
  takeId(b, src.patcher, src.d);
  if (flags & boxflag_textfield) {
    t_atom a;
    atom_setobj(&a, b);
    zel::patcher::initTextfieldClass();  // a box may come before the ordered start-up
    static std::atomic<t_class *> fieldClass{nullptr};
    // The field receives the box as its one argument. Its class is looked up through a static
    // cache shared by all boxes.
    b->textfield = static_cast<t_object *>(
        zel::dispatch::newOfClass(registeredClass(&fieldClass, ps_nobox, ps_textfield), 1, &a));
    if (read.holds(BoxKey::kTextcolor)) applySavedTextcolor(b, src.d);
  }
  // Repeats the justification now that the text field exists; fillDefaults and the dictionary
  // could only set the box's own copy.
  setJustification(b, b->textjustification, (flags & boxflag_textfield) != 0);
  // The reading describes the first dictionary, so with a replacement it is withheld and the text
  // is looked up afresh.
  applyText(b, src.d, replaced ? nullptr : &read);
  readBoxDictionaryLate(b, src.d, read);
  applyBoxTextInfo(b, fixwidth, linecount, plinecount);
  if (!link(b, src.patcher, src.d, read)) {
    // Has to come before the patcher pointer is cleared, because notifyPatcher says nothing
    // without it.
    if (b->varname != empty()) notifyPatcher(b, ps_varname_unset);
    releaseParts(b);
    // With the patcher null, a later jbox_free returns at once, so the parts are not released
    // twice and the instance count stays right.
    b->patcher = nullptr;
    zel::dispatch::newestAddress()->store(newest, std::memory_order_relaxed);
    if (replaced) freeobject(reinterpret_cast<t_object *>(replaced));
    return KERR_OUTOFMEM;
  }
  registerName(b);
  if (replaced) freeobject(reinterpret_cast<t_object *>(replaced));
  // After a replacement the reading would not match the caller's dictionary, so kept is then left
  // as it came.
  if (kept && !replaced) {
    *kept = read;
    kept->replaced = nullptr;
  }
  ++g_instances;
  publishCounts(&b->ob, 1);
  // Overwrites whatever making the text field and other parts stored as the newest object.
  zel::dispatch::newestAddress()->store(newest, std::memory_order_relaxed);
  return KERR_NONE;
}

}  // namespace zel::patcher

extern "C" {

// Called once the class's own constructor has finished its set-up, as the steps here use the
// inlets, saved values and text field.
void jbox_ready(t_object *box) {
  Box *b = asBox(box);
  if (!b || !b->patcher) return;
  jbox_io(box);
  readyBoxDictionary(b);
  if (b->textfield) object_attr_setlong(b->textfield, ps_ready, 1);
  object_obex_autostimulate_set(box, 1);
  if (!(b->state & kStateLayoutDeferred)) {
    // The bit is up only for the length of this call, so code reached from jbox_validaterects can
    // tell this first layout from later ones.
    b->state |= kStateRevalidating;
    jbox_validaterects(box);
    b->state &= ~kStateRevalidating;
  }
  notifyPatcher(b, ps_newobject);
  ps_g_zel_newest_box->s_thing = box;
  // Set last: whoever hears ps_newobject above still sees a box that is not ready.
  b->state |= kStateReady;
}

void jbox_free(t_object *box) {
  Box *b = asBox(box);
  // The null patcher is also the mark of a box already freed or never finished, so a second call
  // does nothing.
  if (!b || !b->patcher) return;
  // Sent while the box is still linked and its parts are whole, so listeners can still look at it.
  notifyPatcher(b, ps_free);
  jpatcher_unlinkbox(b->patcher, box);
  // The mirror's lists belong to the held object.
  if (b->object && b->object != box) b->ob.o_inlet = b->ob.o_outlet = nullptr;
  dropEntry(box, "jboxview");
  releaseParts(b);
  // Left in place, the global symbol would point at freed memory.
  if (ps_g_zel_newest_box->s_thing == box) ps_g_zel_newest_box->s_thing = nullptr;
  b->patcher = nullptr;
  --g_instances;
  publishCounts(box, -1);
}

t_zel_err jbox_notify(t_object *box, t_symbol *, t_symbol *msg, void *sender, void *data) {
  Box *b = asBox(box);
  // Messages from other objects the box may be attached to are ignored here; only its own changes
  // count.
  if (!b || sender != box) return KERR_NONE;
  if (msg == ps_attr_modified) {
    attrModified(b, static_cast<t_object *>(data));
  } else if (msg == ps_freecontainedview || msg == ps_rebuildcontainedview) {
    // "free" itself is told by jbox_free, once.
    notifyPatcher(b, msg);
  }
  return KERR_NONE;
}

void jbox_redraw(t_object *box) {
  if (Box *b = asBox(box)) requestRedraw(b, kRedrawBox);
}

void jbox_redrawcontents(t_object *box) {
  if (Box *b = asBox(box)) requestRedraw(b, kRedrawContents);
}

void jbox_redrawpeers(t_object *box) {
  Box *b = asBox(box);
  Patcher *p = b ? asPatcher(b->patcher) : nullptr;
  // A patcher being freed is tearing down its boxes, so its list is not walked.
  if (!p || p->freeing) return;
  eachBox(
      p,
      [](Box *o, void *self) -> long {
        // Peers are boxes of the very same class in the same patcher. The box itself is left out.
        if (&o->ob != self && object_class(&o->ob) == object_class(self)) jbox_redraw(&o->ob);
        return 0;
      },
      box);
}

void jbox_grabfocus(t_object *box) {
  Box *b = asBox(box);
  if (!b || !b->patcher) return;
  // The patcher's "grabfocus" takes the box as a typed argument.
  t_atom target;
  atom_setobj(&target, box);
  object_method_typed(b->patcher, ps_grabfocus, 1, &target, nullptr);
}

void jbox_show_caption(t_object *box) {
  if (Box *b = asBox(box)) notifyPatcher(b, ps_showcaption);
}

void jbox_hide_caption(t_object *box) {
  if (Box *b = asBox(box)) notifyPatcher(b, ps_hidecaption);
}

// The patcher does the swap; it gets the dictionary first and the box to be replaced second.
void jbox_swapme(t_object *box, t_dictionary *d) {
  Box *b = asBox(box);
  if (!b || !b->patcher || !d) return;
  t_atom args[2];
  atom_setobj(args, d);
  atom_setobj(args + 1, box);
  t_atom rv;
  object_method_typed(b->patcher, ps_replace, 2, args, &rv);
}

long jbox_isdefaultattribute(t_object *box, t_symbol *name) {
  return object_isdefaultattribute(box, name);
}

// The caller must not free the view: it stays in the obex until jbox_free drops it.
t_object *jbox_get_jboxview(t_object *box) {
  t_object *view = nullptr;
  return object_obex_lookup(box, ps_jboxview, &view) == 0 ? view : nullptr;
}

t_object *jbox_get_patcher(t_object *box) {
  Box *b = asBox(box);
  return b ? b->patcher : nullptr;
}

t_object *jbox_getobject(t_object *box) {
  Box *b = asBox(box);
  if (!b) return nullptr;
  // A box with no separate object is its own held object, so for a box the result is not null.
  return b->object ? b->object : box;
}

t_symbol *jbox_getclassname(t_object *box) {
  t_object *o = jbox_getobject(box);
  return o ? object_classname(o) : empty();
}

long jbox_get_bogus(t_object *box) {
  Box *b = asBox(box);
  return b ? b->bogus : 0;
}

long jbox_hiddenforview(t_object *box, t_object *view) {
  Box *b = asBox(box);
  if (!b || !view) return 0;
  // Two separate reasons to hide. The hidden flag counts only in a locked view, while a box
  // outside the presentation is missing from a presentation view whether locked or not. A hidden
  // box that is in the presentation thus shows in an unlocked presentation view and vanishes when
  // it is locked.
  if (b->hidden && view_get_locked(view)) return 1;
  return !b->presentation && view_get_presentation(view) ? 1 : 0;
}

long jbox_intersectspt(t_object *box, t_symbol *rectname, double x, double y) {
  Box *b = asBox(box);
  if (!b) return 0;
  const double *r = rectname == ps_patching_rect       ? b->patching_rect
                    : rectname == ps_presentation_rect ? b->presentation_rect
                                                           : nullptr;
  if (!r) return 0;
  // The left and top edges belong to the box, the right and bottom do not. For a rectangle at 10,
  // 20 sized 100 by 50, the point 10, 20 is inside and 110, 20 is outside, so boxes that touch do
  // not both claim a point.
  return x >= r[0] && y >= r[1] && x < r[0] + r[2] && y < r[1] + r[3] ? 1 : 0;
}

void jbox_getdrawparams(t_object *box, t_object *, t_jboxdrawparams *params) {
  Box *b = asBox(box);
  Patcher *p = b ? asPatcher(b->patcher) : nullptr;
  if (!p || !params) return;
  // The values are the patcher's; only the border thickness depends on the box, being 0 when it
  // draws no border. A box without a patcher leaves params untouched.
  const double *v = p->viewvalues;
  params->d_inletheight = (float)v[1];
  params->d_inletvoffset = (float)v[2];
  params->d_outletheight = (float)v[3];
  params->d_outletvoffset = (float)v[4];
  params->d_cornersize = (float)v[5];
  params->d_borderthickness = b->drawborder ? (float)v[6] : 0.f;
  params->d_bordercolor = t_jrgba{v[8], v[9], v[10], v[11]};
  params->d_boxfillcolor = t_jrgba{v[12], v[13], v[14], v[15]};
}

long jbox_containsbpatcher(t_object *box) {
  t_object *o = jbox_getobject(box);
  if (!o) return 0;
  // Two forms count: the held object is itself of class ps_bpatcher, or it is a patcher whose own
  // box is of that class.
  if (object_classname(o) == ps_bpatcher) return 1;
  Patcher *p = asPatcher(o);
  // The holding box's own class: its object is the patcher itself.
  return p && p->box && object_classname(p->box) == ps_bpatcher ? 1 : 0;
}

long jbox_containsvsttilde(t_object *box) { return jbox_getclassname(box) == ps_vst_tilde ? 1 : 0; }

long jbox_containszeltilde(t_object *box) {
  t_symbol *c = jbox_getclassname(box);
  return c == ps_zel_tilde || c == ps_tzdv_tilde ? 1 : 0;
}

t_symbol *jbox_get_boxpath(t_object *box) {
  constexpr size_t kPathBytes = 2048;
  Box *b = asBox(box);
  if (!b) return nullptr;
  std::string path = b->id->s_name;
  Patcher *p = asPatcher(b->patcher);
  Box *holder = nullptr;
  std::string level;
  // Works outwards, putting each holder's name in front. A box "obj-3" in a patcher held by
  // "obj-7" at the top level gives "obj-7::obj-3". The depth limit ends the walk even if the
  // holders form a loop.
  for (int depth = 0; p && depth < 256 && holderOf(p, holder, level); ++depth) {
    path = level + "::" + path;
    p = asPatcher(holder->patcher);
  }
  // Cut to 2047 bytes from the end, so a very long path loses its innermost names first.
  if (path.size() >= kPathBytes) path.resize(kPathBytes - 1);
  return gensym(path.c_str());
}

void jbox_processlegacydefaults(t_object *box, t_dictionary *d, long flags) {
  Box *b = asBox(box);
  // Applies only while a document is being loaded and the modern interface is not in force.
  if (!b || !d || !loader_document() || jpatcher_dictionary_modernui(nullptr)) return;
  t_class *c = object_class(box);
  auto *table = static_cast<t_object *>(class_extra_lookup(c, ps_legacydefaults));
  if (!table) return;
  bool apply = flags & 1;
  long count = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys(d, &count, &keys);
  // Bit 1 of flags forces the defaults. Otherwise one key is enough: an attribute with a legacy
  // default that is not marked as an exception. The loop stops at the first such key.
  for (long i = 0; !apply && i < count; ++i)
    apply = object_attr_attr_get(box, keys[i], ps_legacydefault) &&
            !object_attr_attr_getlong(box, keys[i], ps_legacyexception);
  // The key list is released before the dictionary is handed on to addLegacyDefaults.
  if (keys) dictionary_freekeys(d, count, keys);
  if (apply) addLegacyDefaults(box, table, d);
}

}  // extern "C"
