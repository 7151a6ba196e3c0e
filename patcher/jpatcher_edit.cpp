// The patcher's operations that make, connect, remove, order and move boxes
// and cords. Everything changes the model only; views hear of it through
// the patcher's notifications. Main thread only.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "patcher/jbox_internal.h"
#include "patcher/jpatcher_internal.h"
#include "patcher/jpatcher_load_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/host/binding.h"
#include "zel/host/dispatch.h"
#include "zel/host/msgdebug.h"
#include "zel/host/symbols.h"
#include "zel/interface.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatchline.h"
#include "zel/loadbang.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/outlet.h"
#include "zel/path.h"
#include "zel/post.h"
#include "zel/sysmem.h"

namespace zel::patcher {
namespace {

using zel::asMethod;

// Folds a failed lookup and a stored null into one answer, nullptr, so callers need only a single
// test.
t_symbol *dictSym(t_dictionary *d, t_symbol *key) {
  t_symbol *s = nullptr;
  return dictionary_getsym(d, key, &s) == 0 && s ? s : nullptr;
}

// ---- "#P", the default path and loadbangs around a box's making ----
class MakingScope {
 public:
  // The old binding, path and read count are captured before anything is changed, so scopes can
  // nest and each puts back what it found. A patcher with neither a path nor a creating patcher
  // resolves files against the application's folder.
  explicit MakingScope(Patcher *x)
      : was_(ps_pound_P->s_thing), path_(path_getdefault()), suspends_(documentReads() == 0) {
    ps_pound_P->s_thing = &x->ob;
    if (x->path || x->creatorpatcher)
      path_setdefault(x->path, 0);
    else
      path_setdefault(path_getapppath(), 0);
    // While a document read is counted in documentReads(), this scope leaves loadbangs alone. The
    // choice is kept in suspends_ so that suspend and resume stay paired even if the count changes
    // before the scope ends.
    if (suspends_) loadbang_suspend();
  }
  // Resuming comes first, so whatever it triggers still finds this patcher in "#P" and its folder
  // as the default path. The destructor also covers the early error returns in jpatcher_newobject.
  ~MakingScope() {
    if (suspends_) loadbang_resume();
    ps_pound_P->s_thing = was_;
    path_setdefault(path_, 0);
  }
  MakingScope(const MakingScope &) = delete;
  MakingScope &operator=(const MakingScope &) = delete;

 private:
  t_object *was_;
  short path_;
  bool suspends_;
};


// Puts back what a dictionary constructor replaced ("#1"-style arguments).
void restoreReplacedArgs(t_dictionary *d) {
  // The saved values sit in a sub-dictionary of d under ps_replaced_args. If it is absent or not a
  // dictionary, nothing was replaced and d stays as it is.
  t_object *replaced = nullptr;
  if (dictionary_getdictionary(d, ps_replaced_args, &replaced) != 0 || !isDictionary(replaced)) return;
  auto *r = reinterpret_cast<t_dictionary *>(replaced);
  long count = 0;
  t_symbol **keys = nullptr;
  if (dictionary_getkeys(r, &count, &keys) == KERR_NONE) {
    for (long i = 0; i < count; ++i) {
      long n = 0;
      t_atom *av = nullptr;
      if (dictionary_getatoms(r, keys[i], &n, &av) != KERR_NONE) continue;
      // The current value goes before the saved one is appended, so the key ends up holding only
      // the saved value. A single atom is put back as a plain atom and two or more as an array,
      // which keeps the entry's original shape.
      dictionary_deleteentry(d, keys[i]);
      if (n == 1)
        dictionary_appendatom(d, keys[i], av);
      else
        dictionary_appendatoms(d, keys[i], n, av);
    }
    dictionary_freekeys(r, count, keys);
  }
  // This comes last because the loop reads its keys and atoms out of that sub-dictionary. Removing
  // it also keeps the bookkeeping entry from staying in the box's dictionary.
  dictionary_deleteentry(d, ps_replaced_args);
}

// Picks one of four ways to construct the box, according to its class, and falls back to a
// placeholder when no class is found or the constructor fails. Only a dictionary without a class
// name gives nullptr straight away.
t_object *boxFromDictionary(Patcher *x, t_dictionary *d) {
  t_symbol *zelclass = dictSym(d, ps_zelclass);
  if (!zelclass) return nullptr;
  // Constructors read their saved state from the box being made.
  zel::Binding boxDict(ps_pound_D, reinterpret_cast<t_object *>(d));
  // A namespace set by setclassnamespace replaces the usual box namespace for the lookup. It also
  // rules out the newObjectBox branch below, which applies to ps_box alone.
  t_symbol *space = x->classnamespace ? x->classnamespace : ps_box;
  t_class *c = class_findbyname_casefree(space, zelclass);
  t_object *made = nullptr;
  // A class of its own box is a box class even with no box flags.
  const bool plain = c && !(c->flags & CLASS_FLAG_UI) && boxClassFlags(c) == 0;
  if (space == ps_box && (c == boxClass() || plain)) {
    // The look-up box_new would make again ends at an object box here.
    made = newObjectBox(x, d, zelclass);
  } else if (c == boxClass() || plain) {
    made = box_new(x, d);
  } else if (c && (c->flags & CLASS_FLAG_NEWDICTIONARY)) {
    // Constructors with this flag take the dictionary as their only argument, so the patcher
    // travels inside it under "#P" for the length of the call. The entry is then removed with
    // chuckentry, which does not free the value; deleting it would free the patcher itself.
    dictionary_appendobject(d, ps_pound_P, &x->ob);
    t_atom a;
    atom_setobj(&a, d);
    made = static_cast<t_object *>(object_new_typed(space, c->name, 1, &a));
    dictionary_chuckentry(d, ps_pound_P);
    restoreReplacedArgs(d);
  } else if (c) {
    // Other box classes take two arguments, the patcher first and the dictionary second.
    t_atom a[2];
    atom_setobj(a, &x->ob);
    atom_setobj(a + 1, d);
    made = static_cast<t_object *>(object_new_typed(space, c->name, 2, a));
  }
  if (!made) {
    // The placeholder needs a rectangle, and older data may hold only a position. A position of
    // 30, 40 becomes the rectangle 30, 40, 100, 20. An existing rectangle is kept, and a position
    // with fewer than two numbers is ignored.
    if (!dictionary_hasentry(d, ps_patching_rect)) {
      long n = 0;
      t_atom *pos = nullptr;
      if (dictionary_getatoms(d, ps_patching_position, &n, &pos) == KERR_NONE && n >= 2) {
        t_atom r[4];
        atom_setfloat(r, atom_getfloat(pos));
        atom_setfloat(r + 1, atom_getfloat(pos + 1));
        atom_setfloat(r + 2, 100);
        atom_setfloat(r + 3, 20);
        dictionary_appendatoms(d, ps_patching_rect, 4, r);
      }
    }
    // The placeholder is given the wanted class name and the full dictionary, so the box's
    // description is not dropped when its class can't be made.
    made = jpatcher_makejuibogus(&x->ob, zelclass, d);
  }
  if (made) jpatcher_offsetobject(&x->ob, made);
  return made;
}

// Shared last step for a new box: it fills the caller's result if one was asked for, logs the
// creation, and hides the box when the patcher is in hidden creation.
void recordNew(Patcher *x, t_object *made, t_atom *rv) {
  if (rv) atom_setobj(rv, made);
  logNewObject(x, made);
  if (x->hiddencreation && asBox(made)) object_attr_setlong(made, ps_hidden, 1);
}

t_zel_err patcherNewobject(Patcher *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  return jpatcher_newobject(&x->ob, argc, argv, rv);
}

t_zel_err patcherNewpatchline(Patcher *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  return jpatcher_newpatchline(&x->ob, argc, argv, rv);
}

// ---- box references ----
t_object *boxFromMoniker(Patcher *x, t_dictionary *d) {
  t_symbol *type = dictSym(d, ps_type);
  t_symbol *id = dictSym(d, ps_id);
  // Only a reference whose type is ps_jbox and which carries an id can be resolved.
  if (type != ps_jbox || !id) return nullptr;
  t_object *box = getboxfromid(x, id);
  // With a non-zero isfirstin the answer is the object held inside the box, not the box itself.
  // Callers that need a box have to check again, as resolveBoxes does.
  t_atom_long first = 0;
  if (box && dictionary_getlong(d, ps_isfirstin, &first) == 0 && first && asBox(box)->object)
    return asBox(box)->object;
  return box;
}

// Accepts three kinds of reference: a symbol is a box id, a dictionary is a type-and-id
// description, and any other object must be a box of this patcher. Numbers are refused here;
// connectEnd handles those as list indexes.
t_object *resolveBox(Patcher *x, const t_atom *a) {
  if (a->a_type == atomtype_sym) return getboxfromid(x, atom_getsym(a));
  if (a->a_type != atomtype_obj) return nullptr;
  auto *o = static_cast<t_object *>(atom_getobj(a));
  if (!o || object_isnogood(o)) return nullptr;
  if (isDictionary(o)) return boxFromMoniker(x, reinterpret_cast<t_dictionary *>(o));
  Box *b = asBox(o);
  return b && b->patcher == &x->ob ? o : nullptr;
}

// References that don't resolve to a box of this patcher are dropped silently, so the result can
// be shorter than argc or empty. Order and duplicates are kept.
std::vector<t_object *> resolveBoxes(Patcher *x, long argc, t_atom *argv) {
  std::vector<t_object *> boxes;
  for (long i = 0; i < argc; ++i)
    if (t_object *b = resolveBox(x, argv + i); b && asBox(b) && asBox(b)->patcher == &x->ob) boxes.push_back(b);
  return boxes;
}

// ---- temporary marks ----
t_atom_long openMark(Patcher *x) {
  // Each open mark gets its own bit, so nested uses don't disturb one another: the first gets 1,
  // one opened inside it gets 2. The bit is then cleared on the boxes, since an earlier use may
  // have left it set.
  x->markmask = x->markmask ? x->markmask * 2 : 1;
  const t_atom_long bit = x->markmask;
  eachBox(
      x,
      [](Box *b, void *arg) -> long {
        b->marks &= ~*static_cast<t_atom_long *>(arg);
        return 0;
      },
      const_cast<t_atom_long *>(&bit));
  return bit;
}

// Gives back the newest bit, 2 to 1 and 1 to 0. Marks must therefore be closed in the reverse of
// the order they were opened.
void closeMark(Patcher *x) { x->markmask /= 2; }

// Copies the box pointers out, so that callers can reorder the patcher's own list while going
// through the copy.
std::vector<Box *> boxList(Patcher *x) {
  std::vector<Box *> all;
  eachBox(
      x,
      [](Box *b, void *arg) -> long {
        static_cast<std::vector<Box *> *>(arg)->push_back(b);
        return 0;
      },
      &all);
  return all;
}

// Acts on the marked boxes, front-ward or back-ward.
t_zel_err markedOrder(Patcher *x, long argc, t_atom *argv, bool forward, void (*act)(t_object *)) {
  // The boxes are taken in the patcher's order and not in the order the caller named them. The
  // mark also makes a box that was named twice count once.
  std::vector<t_object *> given = resolveBoxes(x, argc, argv);
  const t_atom_long bit = openMark(x);
  for (t_object *b : given) asBox(b)->marks |= bit;
  std::vector<Box *> all = boxList(x);
  // The direction matters because each action shifts the stack: bringing A and then B to the front
  // leaves B above A. Sending back runs the opposite way for the same reason.
  if (!forward) std::reverse(all.begin(), all.end());
  for (Box *b : all) {
    if (!(b->marks & bit)) continue;
    // The bit is cleared before acting, so no mark from this call is left on the box when its
    // order changes.
    b->marks &= ~bit;
    act(&b->ob);
  }
  closeMark(x);
  return KERR_NONE;
}

t_zel_err patcherBringtofront(Patcher *x, t_symbol *, long ac, t_atom *av) {
  return markedOrder(x, ac, av, true, [](t_object *b) { jbox_bringtofront(b); });
}
t_zel_err patcherBringforward(Patcher *x, t_symbol *, long ac, t_atom *av) {
  return markedOrder(x, ac, av, true, [](t_object *b) { jbox_bringforward(b); });
}
t_zel_err patcherSendtoback(Patcher *x, t_symbol *, long ac, t_atom *av) {
  return markedOrder(x, ac, av, false, [](t_object *b) { jbox_sendtoback(b); });
}
t_zel_err patcherSendbackward(Patcher *x, t_symbol *, long ac, t_atom *av) {
  return markedOrder(x, ac, av, false, [](t_object *b) { jbox_sendbackward(b); });
}
t_zel_err patcherIncludebg(Patcher *x, t_symbol *, long ac, t_atom *av) {
  return markedOrder(x, ac, av, false, [](t_object *b) { jbox_setbackground(b, 1); });
}
t_zel_err patcherExcludebg(Patcher *x, t_symbol *, long ac, t_atom *av) {
  return markedOrder(x, ac, av, false, [](t_object *b) { jbox_setbackground(b, 0); });
}

// ---- cords ----
// One walk of the list: reading it by index would walk it again per cord.
std::vector<Patchline *> lineList(Patcher *x) {
  std::vector<Patchline *> all;
  // A patcher without a cord list gives an empty vector. The vector is a snapshot, which lets
  // removeBoxes free cords as it goes without walking a list that is changing under it.
  if (!x->lines) return all;
  all.reserve((size_t)linklist_getsize(x->lines));
  linklist_funall(
      x->lines, zel::asMethod(+[](void *cord, std::vector<Patchline *> *out) {
        if (Patchline *l = asPatchline(cord)) out->push_back(l);
      }),
      &all);
  return all;
}

Patchline *findLine(Patcher *x, t_object *source, long outlet, t_object *destination, long inlet) {
  t_object *l = jpatcher_getpatchline(&x->ob, source, outlet, destination, inlet);
  return l ? asPatchline(l) : nullptr;
}

void setCordColor(Patchline *l, const t_jrgba &c) { jpatchline_set_color(&l->ob, &c); }

// The debugger stepping through a trace holds edits that would change it.
bool debuggerStepping() { return zel::msgdebug::state().stepping.load() != 0; }

// An object atom goes through resolveBox, while a number is an index into the patcher's box list.
// A negative index gives nullptr, which connectBoxes then refuses.
t_object *connectEnd(Patcher *x, const t_atom *a) {
  if (a->a_type == atomtype_obj) return resolveBox(x, a);
  const long index = (long)atom_getlong(a);
  return index >= 0 ? static_cast<t_object *>(linklist_getindex(x->boxes, index)) : nullptr;
}

// Reads argv[0] to argv[3] unconditionally, so the caller must have checked argc >= 4. Each end
// may be an object or an index; outlet, inlet and the optional fifth value must be whole numbers.
bool connectTypes(long argc, t_atom *argv) {
  const bool ends = (argv[0].a_type == atomtype_obj || argv[0].a_type == atomtype_long) &&
                    (argv[2].a_type == atomtype_obj || argv[2].a_type == atomtype_long);
  return ends && argv[1].a_type == atomtype_long && argv[3].a_type == atomtype_long &&
         (argc < 5 || argv[4].a_type == atomtype_long);
}

// A plain message, so that old text documents can send it through "#P";
// code reads the answer as the method's result (object_method).
t_zel_err patcherConnect(Patcher *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 4) return KERR_GENERIC;
  if (!connectTypes(argc, argv)) {
    object_error(&x->ob, "patcher: connect: invalid arguments");
    return KERR_GENERIC;
  }
  t_object *line = connectBoxes(x, connectEnd(x, argv), (long)atom_getlong(argv + 1), connectEnd(x, argv + 2),
                                (long)atom_getlong(argv + 3));
  if (!line) return KERR_GENERIC;
  Patchline *l = asPatchline(line);
  // Remembered only on success, so that later lcolor messages, and patcherFasten, act on the cord
  // just made.
  x->lastline = line;
  // With four arguments the patcher's hidden-creation state decides. A fifth value takes over from
  // it: negative hides the cord, 0 leaves it as made, and a positive one picks a colour, so 3 uses
  // legacyBoxColor(2).
  if (argc == 4) {
    if (x->hiddencreation) jpatchline_set_hidden(line, 1);
  } else if (const long n = (long)atom_getlong(argv + 4); n < 0) {
    jpatchline_set_hidden(line, 1);
  } else if (n > 0) {
    setCordColor(l, legacyBoxColor(n - 1));
  }
  return KERR_NONE;
}

void patcherFasten(Patcher *x, t_symbol *s, long argc, t_atom *argv) {
  // Cleared first so that a failed connect can't put the midpoints on the previous cord. After
  // such a failure lastline stays null, and a following lcolor does nothing.
  x->lastline = nullptr;
  // At most four arguments are passed on, because here the fifth is a coordinate and
  // patcherConnect would read it as a colour.
  patcherConnect(x, s, argc < 4 ? argc : 4, argv);
  Patchline *l = asPatchline(x->lastline);
  if (!l || argc <= 4) return;
  // The legacy form gives whole numbers.
  std::vector<t_atom> points((size_t)((argc - 4) & ~1L));
  // The count was rounded down to an even number so that coordinates come in x, y pairs. With argc
  // 9 there are five numbers after the ends; four are used and the last is dropped.
  for (size_t i = 0; i < points.size(); ++i) atom_setfloat(&points[i], (double)atom_getlong(argv + 4 + i));
  object_attr_setvalueof(&l->ob, ps_midpoints, (long)points.size(), points.data());
}

// Colours the cord remembered by the last connect or fasten. 1 is a fixed grey, zero and below use
// the patcher's default cord colour, and 2 upward go to the legacy colours.
void patcherLcolor(Patcher *x, t_atom_long n) {
  Patchline *l = asPatchline(x->lastline);
  if (!l) return;
  if (n == 1)
    setCordColor(l, t_jrgba{0.6667, 0.6667, 0.6667, 1});
  else if (n <= 0)
    setCordColor(l, x->default_plcolor);
  else
    setCordColor(l, legacyBoxColor(n));
}

// With fewer than four arguments the outputs are left untouched, so callers initialise them.
// Success means that both ends resolved; whether a cord runs between them is for findLine to tell.
bool fourEnds(Patcher *x, long argc, t_atom *argv, t_object **s, long *o, t_object **d, long *i) {
  if (argc < 4) return false;
  *s = resolveBox(x, argv);
  *d = resolveBox(x, argv + 2);
  *o = (long)atom_getlong(argv + 1);
  *i = (long)atom_getlong(argv + 3);
  return *s && *d;
}

t_zel_err patcherDisconnect(Patcher *x, t_symbol *, long argc, t_atom *argv) {
  t_object *s = nullptr, *d = nullptr;
  long o = 0, i = 0;
  // The debugger is asked before anything is resolved or freed, so a held edit leaves the patcher
  // unchanged and reports an error.
  if (debuggerStepping() || !fourEnds(x, argc, argv, &s, &o, &d, &i)) return KERR_GENERIC;
  Patchline *l = findLine(x, s, o, d, i);
  if (!l) return KERR_GENERIC;
  freeobject(&l->ob);
  return KERR_NONE;
}

t_zel_err patcherSendpatchline(Patcher *x, t_symbol *, long argc, t_atom *argv) {
  t_object *s = nullptr, *d = nullptr;
  long o = 0, i = 0;
  if (argc < 5 || debuggerStepping() || !fourEnds(x, argc, argv, &s, &o, &d, &i)) return KERR_GENERIC;
  Patchline *l = findLine(x, s, o, d, i);
  if (!l || argv[4].a_type != atomtype_sym) return KERR_GENERIC;
  // The first four atoms name the cord, the fifth is the message and the rest are its arguments:
  // argc 7 sends two, from argv + 5. What the message itself answers is not passed back.
  object_method_typed(&l->ob, atom_getsym(argv + 4), argc - 5, argv + 5, nullptr);
  return KERR_NONE;
}

t_zel_err patcherRemove(Patcher *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || debuggerStepping()) return KERR_GENERIC;
  // Success is reported even if none of the references resolved; removeBoxes returns at once on an
  // empty list.
  removeBoxes(x, resolveBoxes(x, argc, argv));
  return KERR_NONE;
}

void patcherDeleteobj(Patcher *x, t_object *box) { jpatcher_deleteobj(&x->ob, box); }

// ---- moves ----
t_zel_err moveOrSize(Patcher *x, long argc, t_atom *argv, bool move) {
  if (argc < 4 || argv[0].a_type != atomtype_sym) return KERR_GENERIC;
  t_symbol *name = atom_getsym(argv);
  const double dx = atom_getfloat(argv + 1), dy = atom_getfloat(argv + 2);
  std::vector<t_object *> moved = resolveBoxes(x, argc - 3, argv + 3);
  for (t_object *box : moved) {
    double r[4];
    if (jbox_getrect(box, name, r) != KERR_NONE) continue;
    if (move)
      jbox_setrect(box, name, r[0] + dx, r[1] + dy, r[2], r[3]);
    else
      jbox_setrect(box, name, r[0], r[1], r[2] + dx, r[3] + dy);
  }
  // Bends in a cord are shifted only if both its ends moved, so the cord keeps its shape along
  // with the group. With one end moved they stay where they are. Changes to other rectangles, and
  // sizing, leave them alone.
  if (move && name == ps_patching_rect) {
    for (Patchline *l : lineList(x)) {
      const bool both = std::find(moved.begin(), moved.end(), l->box1) != moved.end() &&
                        std::find(moved.begin(), moved.end(), l->box2) != moved.end();
      if (both) jpatchline_offsetmidpoints(&l->ob, dx, dy);
    }
  }
  return KERR_NONE;
}

t_zel_err patcherMoveboxes(Patcher *x, t_symbol *, long ac, t_atom *av) {
  return moveOrSize(x, ac, av, true);
}
t_zel_err patcherSizeboxes(Patcher *x, t_symbol *, long ac, t_atom *av) {
  return moveOrSize(x, ac, av, false);
}

// ---- small messages ----
void patcherBackground(Patcher *x) {
  // Affects just the box at index 0 of the list; an empty patcher is left as it is.
  if (auto *box = static_cast<t_object *>(linklist_getindex(x->boxes, 0))) jbox_setbackground(box, 1);
}

void patcherNoclick(Patcher *x) {
  // Acts on the patcher's last new box. removeBoxes clears that pointer when it frees the box, so
  // this message can't reach a freed one.
  if (x->lastnewobject && asBox(x->lastnewobject)) object_attr_setlong(x->lastnewobject, ps_ignoreclick, 1);
}

void patcherSetclassnamespace(Patcher *x, t_symbol *space) {
  // A null or empty name keeps the current namespace. The new one applies to boxes made from
  // dictionaries afterwards.
  if (space && space != empty()) x->classnamespace = space;
}

void patcherSnaptogrid(Patcher *x) { jpatcher_patchernotify(&x->ob, ps_snaptogrid); }

t_object *patcherLinefromobjects(Patcher *x, t_object *source, t_object *destination, long outlet, long inlet) {
  for (Patchline *l : lineList(x)) {
    Box *s = asBox(l->box1), *d = asBox(l->box2);
    // Either end may be given as the box or as the object inside it, so callers holding only the
    // inner object can still find the cord.
    const bool holdsS = s && (s->object == source || &s->ob == source);
    const bool holdsD = d && (d->object == destination || &d->ob == destination);
    if (holdsS && holdsD && l->outletnum == outlet && l->inletnum == inlet) return &l->ob;
  }
  return nullptr;
}

t_object *patcherGetnamedbox(Patcher *x, t_symbol *name) { return jpatcher_getnamedbox(&x->ob, name); }

t_zel_err patcherGetboxnames(Patcher *x, long *count, t_symbol ***names) {
  // The outputs are cleared before the table is consulted, so a patcher without named boxes
  // answers success with a count of 0.
  if (!count || !names) return KERR_GENERIC;
  *count = 0;
  *names = nullptr;
  return x->boxnames ? hashtab_getkeys(x->boxnames, count, names) : KERR_NONE;
}

t_zel_err patcherGrabfocus(Patcher *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || argv[0].a_type != atomtype_obj) return KERR_GENERIC;
  jpatcher_boxnotify(&x->ob, static_cast<t_object *>(atom_getobj(argv)), ps_grabfocus);
  return KERR_NONE;
}

}  // namespace

// Returns a reference so that callers can raise and lower the one shared count. MakingScope reads
// it to decide whether to suspend loadbangs.
long &documentReads() {
  static long reads = 0;
  return reads;
}

t_object *connectBoxes(Patcher *x, t_object *source, long outlet, t_object *destination, long inlet) {
  // Takes the unchecked results of connectEnd, so missing ends and objects that are not boxes are
  // turned away here.
  if (!source || !destination || !asBox(source) || !asBox(destination)) return nullptr;
  return jpatcher_doconnectobj(&x->ob, source, outlet, destination, inlet);
}

t_object *lineBetween(Patcher *x, t_object *source, long outlet, t_object *destination, long inlet) {
  return jpatcher_getpatchline(&x->ob, source, outlet, destination, inlet);
}

void removeBox(Patcher *x, t_object *box) { removeBoxes(x, {box}); }

// The cords of all the boxes go in one walk of the cord list, then the
// boxes: removing many boxes stays linear.
void removeBoxes(Patcher *x, const std::vector<t_object *> &boxes) {
  if (boxes.empty()) return;
  // A set makes the test for each cord end constant-time, and erasing from it in the second loop
  // marks a box as already dealt with.
  std::unordered_set<t_object *> doomed(boxes.begin(), boxes.end());
  for (Patchline *l : lineList(x))
    if (doomed.count(l->box1) || doomed.count(l->box2)) freeobject(&l->ob);
  for (t_object *box : boxes) {
    // A box named twice is freed once.
    if (!doomed.erase(box) || object_isnogood(box)) continue;
    // The pointer must be dropped before the box is freed, or patcherNoclick would later use a
    // dangling one.
    if (x->lastnewobject == box) x->lastnewobject = nullptr;
    freeobject(box);
  }
}

void addEditMethods(t_class *c) {
  struct Back {
    const char *name;
    method fn;
  };
  const Back backs[] = {
      {"newobject", asMethod(patcherNewobject)},
      {"newpatchline", asMethod(patcherNewpatchline)},
  };
  // These two write their answer into a result atom, hence gimmeback; their functions take the
  // extra last parameter for it.
  for (const Back &b : backs) class_addmethod(c, b.fn, b.name, atomtype_gimmeback, 0);
  // Plain messages, so that old text documents reach them through "#P";
  // code reads the answer as the method's result (zel::dispatch::gimmeResult).
  const Back plain[] = {
      {"disconnect", asMethod(patcherDisconnect)},     {"sendpatchline", asMethod(patcherSendpatchline)},
      {"remove", asMethod(patcherRemove)},             {"bringtofront", asMethod(patcherBringtofront)},
      {"sendtoback", asMethod(patcherSendtoback)},     {"bringforward", asMethod(patcherBringforward)},
      {"sendbackward", asMethod(patcherSendbackward)}, {"includebg", asMethod(patcherIncludebg)},
      {"excludebg", asMethod(patcherExcludebg)},       {"moveboxes", asMethod(patcherMoveboxes)},
      {"sizeboxes", asMethod(patcherSizeboxes)},       {"grabfocus", asMethod(patcherGrabfocus)},
  };
  for (const Back &b : plain) class_addmethod(c, b.fn, b.name, atomtype_gimme, 0);
  class_addmethod(c, asMethod(patcherConnect), "connect", atomtype_gimme, 0);
  class_addmethod(c, asMethod(patcherFasten), "fasten", atomtype_gimme, 0);
  class_addmethod(c, asMethod(patcherLcolor), "lcolor", atomtype_long, 0);
  class_addmethod(c, asMethod(patcherBackground), "background", 0);
  class_addmethod(c, asMethod(patcherNoclick), "noclick", 0);
  class_addmethod(c, asMethod(patcherSetclassnamespace), "setclassnamespace", atomtype_sym, 0);
  // Methods registered as "cant" have no type checking of arguments and are meant for calls from
  // code, so callers must match the C signature exactly.
  class_addmethod(c, asMethod(patcherSnaptogrid), "snaptogrid_notify", atomtype_cant, 0);
  class_addmethod(c, asMethod(patcherDeleteobj), "deleteobj", atomtype_cant, 0);
  class_addmethod(c, asMethod(patcherLinefromobjects), "linefromobjects", atomtype_cant, 0);
  class_addmethod(c, asMethod(patcherGetnamedbox), "getnamedbox", atomtype_cant, 0);
  class_addmethod(c, asMethod(patcherGetboxnames), "getboxnames", atomtype_cant, 0);
  addScriptMethods(c);
  addReplaceMethod(c);
}

// Caches a class lookup in the caller's atomic. Once that is filled, space and name are no longer
// looked at, so each atomic must serve a single class. A failed lookup is not stored, and the next
// call tries again.
t_class *registeredClass(std::atomic<t_class *> *kept, t_symbol *space, t_symbol *name) {
  if (t_class *c = kept->load(std::memory_order_acquire)) return c;
  // Racing threads find the same class.
  t_class *c = class_findbyname(space, name);
  if (c) kept->store(c, std::memory_order_release);
  return c;
}

}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

t_zel_err jpatcher_newobject(t_object *patcher, long argc, t_atom *argv, t_atom *result) {
  Patcher *x = asPatcher(patcher);
  if (!x || argc < 1) return KERR_GENERIC;
  t_object *made = nullptr;
  {
    // The inner block ends the scope before interface_jpatcher_workspace_recoveredits runs, so by
    // then "#P" and the default path are back to what they were.
    MakingScope scope(x);
    if (argv[0].a_type == atomtype_obj) {
      auto *d = static_cast<t_object *>(atom_getobj(argv));
      if (!isDictionary(d)) return KERR_GENERIC;
      // The description may be wrapped in an outer dictionary under the ps_box key or given bare;
      // both forms reach boxFromDictionary as the bare one.
      t_object *inner = nullptr;
      if (dictionary_getdictionary(reinterpret_cast<t_dictionary *>(d), ps_box, &inner) == 0 && isDictionary(inner))
        d = inner;
      made = boxFromDictionary(x, reinterpret_cast<t_dictionary *>(d));
    } else if (argv[0].a_type == atomtype_sym) {
      t_symbol *message = atom_getsym(argv);
      // The two kinds of handler answer differently: jpatcher_newinstance returns the box as its
      // return value, while other methods are read through a result atom. That atom starts as a
      // null object, so a method that sets nothing counts as having made nothing.
      if (zgetfn(patcher, message) == asMethod(jpatcher_newinstance)) {
        // The legacy creation messages answer with the box they made.
        made = static_cast<t_object *>(typedmess(patcher, message, (short)(argc - 1), argv + 1));
      } else {
        t_atom rv;
        atom_setobj(&rv, nullptr);
        object_method_typed(patcher, message, argc - 1, argv + 1, &rv);
        if (rv.a_type == atomtype_obj) made = static_cast<t_object *>(atom_getobj(&rv));
      }
      // A message can answer with anything, so only a live box belonging to this very patcher is
      // accepted; otherwise the call fails and nothing is recorded.
      if (made && (object_isnogood(made) || !asBox(made) || asBox(made)->patcher != patcher)) made = nullptr;
    }
    if (!made) return KERR_GENERIC;
    recordNew(x, made, result);
  }
  interface_jpatcher_workspace_recoveredits(made);
  return KERR_NONE;
}

t_zel_err jpatcher_newpatchline(t_object *patcher, long argc, t_atom *argv, t_atom *result) {
  // The status is KERR_NONE even when no cord was made, so callers have to look at the result. It
  // is set to null first to make that test reliable on each early return.
  if (result) atom_setobj(result, nullptr);
  if (!asPatcher(patcher) || argc < 1 || !argv || argv[0].a_type != atomtype_obj) return KERR_NONE;
  auto *d = static_cast<t_object *>(atom_getobj(argv));
  t_object *entry = nullptr;
  if (!isDictionary(d) ||
      dictionary_getdictionary(reinterpret_cast<t_dictionary *>(d), ps_patchline, &entry) != KERR_NONE ||
      !isDictionary(entry))
    return KERR_NONE;
  // The cord's constructor takes the patcher and the inner cord dictionary, not the wrapper that
  // was passed in.
  t_atom a[2];
  atom_setobj(a, patcher);
  atom_setobj(a + 1, entry);
  static std::atomic<t_class *> cordClass{nullptr};
  t_class *c = registeredClass(&cordClass, ps_nobox, ps_jpatchline);
  auto *cord = static_cast<t_object *>(zel::dispatch::newOfClass(c, 2, a));
  if (result) atom_setobj(result, cord);
  return KERR_NONE;
}

void jpatcher_deleteobj(t_object *patcher, t_object *box) {
  Patcher *x = asPatcher(patcher);
  if (!x || !box || !asBox(box)) return;
  // Listeners are told while the box and its cords still exist; removeBox then frees the cords
  // before the box.
  jpatcher_boxnotify(patcher, box, ps_free);
  removeBox(x, box);
}

}  // extern "C"
