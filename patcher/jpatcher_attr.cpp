// The patcher's attributes: stored fields of the record or computed values,
// with the attribute-attributes the inspector and the document writer read.
// Setters that need atoms refuse too few and change nothing. Texts cut at a
// byte count are cut at a UTF-8 character boundary.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "patcher/jpatcher_internal.h"
#include "patcher/jpatcher_load_internal.h"
#include "patcher/patcher_attr_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "zel/atom.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_document.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/collective.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/path.h"
#include "zel/sysmem.h"

namespace zel::patcher {
namespace {

using zel::asMethod;

// Flag sets for addAttr. kRoPriv is the other two joined: 0x202 | 0x300 = 0x302. The attributes
// registered with kRo or kRoPriv have no setter, except "locked" in a runtime target, whose setter
// refuses by itself.
constexpr long kRo = 0x202;
constexpr long kPriv = 0x300;
constexpr long kRoPriv = 0x302;
// The title keeps at most this many bytes.
constexpr size_t kTitleBytes = 511;

// One colour shared by all patchers, not a field of the record, which is why "boguscolor" has its
// own getter and is registered with offset 0.
t_jrgba g_boguscolor{0.73, 0.62, 0.52, 0.35};

// ---- helpers ----
using namespace zel::patcher::attrs;

// Each cord is told in list order; the list is taken in one walk first (an
// index per cord walks from the head each time).
long linesChanged(Patcher *x) {
  std::vector<t_object *> cords;
  // The unary plus turns the lambda into a plain function pointer, which asMethod needs. The walk
  // passes the cord first and the vector second.
  linklist_funall(
      x->lines, zel::asMethod(+[](void *cord, std::vector<t_object *> *out) { out->push_back(static_cast<t_object *>(cord)); }),
      &cords);
  for (t_object *l : cords) jpatcher_linenotify(&x->ob, l, ps_linechanged);
  return 0;
}

bool toColor(long ac, t_atom *av, t_jrgba &c) {
  if (ac < 3 || !av) return false;
  c = t_jrgba{atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), ac > 3 ? atom_getfloat(av + 3) : 1.};
  return true;
}

// Joins the atoms with single blanks: the symbol gain, the float 0.5 and the integer 3 give "gain
// 0.5 3". Floats are printed with %g, so 3.0 becomes "3" and 1234567.0 becomes "1.23457e+06". An
// atom that is neither symbol nor float is read as an integer.
std::string atomsText(long ac, t_atom *av) {
  std::string text;
  char number[64];
  for (long i = 0; i < ac; ++i) {
    if (i) text += ' ';
    if (av[i].a_type == atomtype_sym) {
      text += atom_getsym(av + i)->s_name;
    } else if (av[i].a_type == atomtype_float) {
      std::snprintf(number, sizeof number, "%g", atom_getfloat(av + i));
      text += number;
    } else {
      std::snprintf(number, sizeof number, "%lld", (long long)atom_getlong(av + i));
      text += number;
    }
  }
  return text;
}

// Callback for jpatcher_traverse_flags, shared by the "noedit" attribute and the "noedit" message.
// It writes the field directly, since the attribute's setter would start another traversal.
long setNoedit(t_object *patcher, void *) {
  if (Patcher *p = asPatcher(patcher)) p->noedit = 1;
  return 0;
}

// The counterpart, reached only through "allowedit".
long clearNoedit(t_object *patcher, void *) {
  if (Patcher *p = asPatcher(patcher)) p->noedit = 0;
  return 0;
}

// The boxes up to the first item that is not one, in one walk.
long boxCount(Patcher *x, int which) {
  // A negative which counts every box; 0 or 1 counts the boxes whose background field has that
  // value. Boxes with background 0, 1, 0 give 3 for -1, 2 for 0 and 1 for 1.
  struct Count {
    int which;
    long n;
  } count{which, 0};
  linklist_funall_break(
      x->boxes, zel::asMethod(+[](void *item, Count *c) -> long {
        Box *b = asBox(static_cast<t_object *>(item));
        // Returning 1 ends the walk, so nothing behind such an item is counted.
        if (!b) return 1;
        if (c->which < 0 || b->background == c->which) ++c->n;
        return 0;
      }),
      &count);
  return count.n;
}

// ---- getters and setters ----
t_zel_err getLocked(Patcher *x, t_object *, long *ac, t_atom **av) { return outLong(ac, av, x->locked); }

// A refused change reports success and leaves the state as it was. A runtime target refuses both
// directions. Elsewhere locking is accepted, but unlocking is refused for a patcher marked noedit
// and for an abstraction not opened for editing. With abstraction 1 and editedabstraction 0, a 0
// changes nothing.
t_zel_err setLocked(Patcher *x, t_object *, long ac, t_atom *av) {
  if (runtimeMode() || ac < 1) return KERR_NONE;
  const long locked = atom_getlong(av) ? 1 : 0;
  if (!locked && (x->noedit || (x->abstraction && !x->editedabstraction))) return KERR_NONE;
  // The views are told before the field changes, so code called from view_set_locked still reads
  // the old state from the patcher.
  if (linklist_getsize(x->views) > 0) {
    for (long i = 0; auto *v = static_cast<t_object *>(linklist_getindex(x->views, i)); ++i)
      view_set_locked(v, locked);
  }
  x->locked = (char)locked;
  return KERR_NONE;
}

// While a view is open the first view's state is the answer; the field counts only without views.
// setPresentation splits its writing the same way.
t_zel_err getPresentation(Patcher *x, t_object *, long *ac, t_atom **av) {
  t_object *first = jpatcher_get_firstview(&x->ob);
  return outLong(ac, av, first ? view_get_presentation(first) : x->presentation);
}

// With views open the value goes to each of them and the field is left alone. Without views it
// goes into the field, where getPresentation then finds it.
t_zel_err setPresentation(Patcher *x, t_object *, long ac, t_atom *av) {
  if (ac < 1) return KERR_GENERIC;
  const long on = atom_getlong(av) ? 1 : 0;
  if (linklist_getsize(x->views) > 0) {
    for (long i = 0; auto *v = static_cast<t_object *>(linklist_getindex(x->views, i)); ++i)
      view_set_presentation(v, on);
  } else {
    x->presentation = (char)on;
  }
  return KERR_NONE;
}

t_zel_err setOpeninpresentation(Patcher *x, t_object *, long ac, t_atom *av) {
  if (ac < 1) return KERR_GENERIC;
  // Stored for the next opening: applyOpening reads it when a patcher is created. Views that are
  // open are not switched here.
  x->openinpresentation = atom_getlong(av) ? 1 : 0;
  jpatcher_patchernotify(&x->ob, ps_redraw);
  return KERR_NONE;
}

// Serves three attributes and tells them apart by name: "fgcount" asks for background 0, "bgcount"
// for background 1, and "count" for both.
t_zel_err getCount(Patcher *x, t_object *attr, long *ac, t_atom **av) {
  t_symbol *name = attrName(attr);
  const int which = name == ps_fgcount ? 0 : name == ps_bgcount ? 1 : -1;
  return outLong(ac, av, boxCount(x, which));
}

// With three views of which one owns a window, "numviews" gives 3 and "numwindowviews" gives 1.
// The walk ends at the first null the list returns.
t_zel_err getNumviews(Patcher *x, t_object *attr, long *ac, t_atom **av) {
  const bool windows = attrName(attr) == ps_numwindowviews;
  long n = 0;
  for (long i = 0; auto *v = static_cast<t_object *>(linklist_getindex(x->views, i)); ++i)
    if (!windows || view_ownswindow(v)) ++n;
  return outLong(ac, av, n);
}

// One getter for four attributes; at most one of the tests matches the name. An empty list leaves
// the pointer null, and null is then the answer.
t_zel_err getEnds(Patcher *x, t_object *attr, long *ac, t_atom **av) {
  t_symbol *name = attrName(attr);
  void *o = nullptr;
  if (name == ps_firstobject) o = linklist_getindex(x->boxes, 0);
  if (name == ps_lastobject) linklist_last(x->boxes, &o);
  if (name == ps_firstline) o = linklist_getindex(x->lines, 0);
  if (name == ps_firstview) o = linklist_getindex(x->views, 0);
  return outObject(ac, av, static_cast<t_object *>(o));
}

// Several atoms become one title, so a title with blanks may arrive as separate words. The length
// is limited before the symbol is made, because a symbol's text is not changed afterwards.
t_zel_err setTitle(Patcher *x, t_object *, long ac, t_atom *av) {
  x->title = gensym(cutUtf8(atomsText(ac, av), kTitleBytes).c_str());
  jpatcher_patchernotify(&x->ob, ps_title);
  return KERR_NONE;
}

// The associated object's text comes first, then the title, then the name. An associated object
// that gives null falls through to the patcher's own texts.
t_zel_err getFulltitle(Patcher *x, t_object *, long *ac, t_atom **av) {
  if (x->assoc && zgetfn(x->assoc, ps_titleassoc)) {
    if (auto *text = static_cast<char *>(object_method(x->assoc, ps_titleassoc))) {
      // The symbol has to be made before the text is freed. The text is the caller's to free; the
      // symbol is not.
      t_symbol *s = gensym(text);
      sysmem_freeptr(text);
      return outSym(ac, av, s);
    }
  }
  return outSym(ac, av, x->title != empty() ? x->title : x->name);
}

// A patcher without a file name answers with its title.
t_zel_err getFilename(Patcher *x, t_object *, long *ac, t_atom **av) {
  return outSym(ac, av, x->filename && x->filename != empty() ? x->filename : x->title);
}

// Gives the full path, or the empty symbol when there is no file name, when path is 0, or when
// path_topathname fails. A path of 0 stands for a patcher without a file of its own, as in
// "allowmod".
t_symbol *filepathOf(Patcher *x) {
  char full[MAX_PATH_CHARS];
  if (!x->filename || x->filename == empty() || !x->path) return empty();
  return path_topathname(x->path, x->filename->s_name, full) == 0 ? gensym(full) : empty();
}

t_zel_err getFilepath(Patcher *x, t_object *, long *ac, t_atom **av) {
  return outSym(ac, av, jpatcher_getfilepath(&x->ob));
}
t_zel_err getVol(Patcher *x, t_object *, long *ac, t_atom **av) { return outLong(ac, av, x->path); }

t_zel_err getSavefilepath(Patcher *x, t_object *, long *ac, t_atom **av) {
  // Climbs from the patcher through the holding boxes until one has a file. A subpatcher inside a
  // saved patcher therefore answers with the file of the outer one. The climb follows boxes only,
  // not the associated object or the creator as parentOf does.
  for (Patcher *p = x; p;) {
    t_symbol *s = filepathOf(p);
    if (s != empty()) return outSym(ac, av, s);
    Box *b = asBox(p->box);
    p = b ? asPatcher(b->patcher) : nullptr;
  }
  return outSym(ac, av, empty());
}

// Computed with the same test that setLocked uses to refuse unlocking. An abstraction not opened
// for editing reads as 1 even though its noedit field is 0.
t_zel_err getNoedit(Patcher *x, t_object *, long *ac, t_atom **av) {
  return outLong(ac, av, x->noedit || (x->abstraction && !x->editedabstraction) ? 1 : 0);
}

// Works in one direction: a 0 is an error and changes nothing. Clearing the mark takes the
// "allowedit" message.
t_zel_err setNoeditAttr(Patcher *x, t_object *, long ac, t_atom *av) {
  if (ac < 1 || !atom_getlong(av)) return KERR_GENERIC;
  jpatcher_traverse_flags(&x->ob, setNoedit, nullptr, nullptr, 0);
  return KERR_NONE;
}

t_zel_err setCollective(Patcher *x, t_object *, long ac, t_atom *av) {
  auto *coll = ac > 0 ? static_cast<t_xpcoll *>(atom_getobj(av)) : nullptr;
  if (!coll) return KERR_GENERIC;
  // The new collective is counted before the old one is released. If both are the same and this
  // patcher holds the last count, the other order would free it while it is being stored. Null is
  // refused, so this setter cannot empty the field.
  xpcoll_reference(coll);
  if (x->collective) xpcoll_dereference(x->collective);
  x->collective = coll;
  return KERR_NONE;
}

t_zel_err setBglocked(Patcher *x, t_object *, long ac, t_atom *av) {
  if (ac < 1) return KERR_GENERIC;
  x->bglocked = atom_getlong(av) ? 1 : 0;
  jpatcher_patchernotify(&x->ob, ps_bglocked);
  return KERR_NONE;
}

// The first view that owns a window, or null when none does or there are no views.
t_object *windowView(Patcher *x) {
  for (long i = 0; auto *v = static_cast<t_object *>(linklist_getindex(x->views, i)); ++i)
    if (view_ownswindow(v)) return v;
  return nullptr;
}

// The rectangle of the window as it is now, if a view owns one and can tell it; otherwise the
// stored defrect. The array r is filled on either path before it is read.
t_zel_err getRect(Patcher *x, t_object *, long *ac, t_atom **av) {
  double r[4];
  t_object *v = windowView(x);
  if (!v || !view_get_rect(v, r)) std::memcpy(r, x->defrect, sizeof r);
  return outDoubles(ac, av, r, 4);
}

t_zel_err setRect(Patcher *x, t_object *, long ac, t_atom *av) {
  if (ac < 4) return KERR_GENERIC;
  double r[4];
  // The four numbers are collected first because they go either to the first view or into defrect.
  // With a view open defrect keeps its value.
  for (int i = 0; i < 4; ++i) r[i] = atom_getfloat(av + i);
  if (t_object *first = jpatcher_get_firstview(&x->ob))
    view_set_rect(first, r);
  else
    std::memcpy(x->defrect, r, sizeof r);
  return KERR_NONE;
}

t_zel_err setOpenrect(Patcher *x, t_object *, long ac, t_atom *av) {
  if (ac < 4) return KERR_GENERIC;
  for (int i = 0; i < 4; ++i) x->openrect[i] = atom_getfloat(av + i);
  // A device size that is in use follows the new rectangle, while a size of 0 stays 0. With
  // devicewidth 320 and deviceheight 0, setting openrect to 0 0 400 300 gives devicewidth 400 and
  // leaves deviceheight at 0.
  if (x->devicewidth != 0) x->devicewidth = x->openrect[2];
  if (x->deviceheight != 0) x->deviceheight = x->openrect[3];
  jpatcher_patchernotify(&x->ob, ps_redraw);
  return KERR_NONE;
}

t_zel_err setDevicewidth(Patcher *x, t_object *, long ac, t_atom *av) {
  if (ac < 1) return KERR_GENERIC;
  x->devicewidth = atom_getfloat(av);
  jpatcher_patchernotify(&x->ob, ps_redraw);
  return KERR_NONE;
}

// For a patcher without a parent, "parentpatcher" gives null but "toppatcher" gives the patcher
// itself, as topOf starts from it.
t_zel_err getParent(Patcher *x, t_object *attr, long *ac, t_atom **av) {
  const bool top = attrName(attr) == ps_toppatcher;
  return outObject(ac, av, top ? topOf(x) : parentOf(x));
}

t_zel_err getClassname(Patcher *x, t_object *, long *ac, t_atom **av) {
  return outSym(ac, av, object_classname(&x->ob));
}

// Without a parent the answer is a null object, not an empty symbol, so a caller has to test for
// null before reading a name.
t_zel_err getParentclass(Patcher *x, t_object *, long *ac, t_atom **av) {
  t_object *p = parentOf(x);
  if (!p) return outObject(ac, av, nullptr);
  return outSym(ac, av, object_classname(p));
}

t_zel_err getFiletype(Patcher *x, t_object *, long *ac, t_atom **av) {
  return outSym(ac, av, jpatcher_getfiletype(&x->ob));
}

// Six attributes share this setter. The colour is checked before anything is written, so too few
// numbers leave the field alone and send no notification.
t_zel_err setColorAttr(Patcher *x, t_object *attr, long ac, t_atom *av) {
  t_symbol *name = attrName(attr);
  t_jrgba c;
  if (!toColor(ac, av, c)) return KERR_GENERIC;
  if (name == ps_default_plcolor) x->default_plcolor = c;
  if (name == ps_default_sigplcolor) x->default_sigplcolor = c;
  if (name == ps_default_matrixplcolor) x->default_matrixplcolor = c;
  if (name == ps_default_multichannelplcolor) x->default_multichannelplcolor = c;
  // Inlet and outlet colours do not concern the cords. They ask for a redraw and return before
  // linesChanged, which would tell every cord.
  if (name == ps_locked_iocolor || name == ps_unlocked_iocolor) {
    (name == ps_locked_iocolor ? x->locked_iocolor : x->unlocked_iocolor) = c;
    jpatcher_patchernotify(&x->ob, ps_redraw);
    return KERR_NONE;
  }
  linesChanged(x);
  return KERR_NONE;
}

t_zel_err getBoguscolor(Patcher *, t_object *, long *ac, t_atom **av) {
  const double v[4] = {g_boguscolor.red, g_boguscolor.green, g_boguscolor.blue, g_boguscolor.alpha};
  return outDoubles(ac, av, v, 4);
}

t_zel_err setBoguscolor(Patcher *x, t_object *, long ac, t_atom *av) {
  // Writes straight into the shared colour; toColor leaves it untouched when it refuses.
  if (!toColor(ac, av, g_boguscolor)) return KERR_GENERIC;
  jpatcher_patchernotify(&x->ob, ps_redraw);
  return KERR_NONE;
}

// One number sets both sides, so 20 gives 20 by 20. A side below 1 is ignored by itself: with a
// grid of 15 by 15, the pair 20 0 gives 20 by 15. Sending the current pair again returns early
// without a notification.
t_zel_err setGridsize(Patcher *x, t_object *, long ac, t_atom *av) {
  if (ac < 1) return KERR_GENERIC;
  const double w = atom_getfloat(av), h = ac > 1 ? atom_getfloat(av + 1) : w;
  if (w == x->gridsize[0] && h == x->gridsize[1]) return KERR_NONE;
  if (w >= 1) x->gridsize[0] = w;
  if (h >= 1) x->gridsize[1] = h;
  jpatcher_patchernotify(&x->ob, ps_snaptogrid);
  return KERR_NONE;
}

// "enablehscroll", "enablevscroll": 0 or 1 and a notification of the same name.
t_zel_err setScroll(Patcher *x, t_object *attr, long ac, t_atom *av) {
  if (ac < 1) return KERR_GENERIC;
  // A name other than "enablehscroll" lands on the vertical field, so this setter fits only these
  // two attributes.
  t_symbol *name = attrName(attr);
  (name == ps_enablehscroll ? x->enablehscroll : x->enablevscroll) = atom_getlong(av) ? 1 : 0;
  jpatcher_patchernotify(&x->ob, name);
  return KERR_NONE;
}

t_zel_err setToolbarvisible(Patcher *x, t_object *, long ac, t_atom *av) {
  if (ac < 1) return KERR_GENERIC;
  // Stored without a notification; the label speaks of the toolbar on opening.
  x->toolbarvisible = atom_getlong(av) ? 1 : 0;
  return KERR_NONE;
}

t_zel_err setTallnewobj(Patcher *x, t_object *, long ac, t_atom *av) {
  if (ac < 1) return KERR_GENERIC;
  x->tallnewobj = atom_getlong(av) ? 1 : 0;
  // No rectangle is written here, but the boxes are told that theirs changed, so whatever depends
  // on their height can be worked out again.
  for (t_object *b : boxObjects(x)) jpatcher_boxnotify(&x->ob, b, ps_patching_rect);
  return KERR_NONE;
}

// Follows the rule of getPresentation: the first view if there is one, else the field.
t_zel_err getZoom(Patcher *x, t_object *, long *ac, t_atom **av) {
  t_object *first = jpatcher_get_firstview(&x->ob);
  const double z = first ? view_get_zoomfactor(first) : x->zoomfactor;
  return outDoubles(ac, av, &z, 1);
}

// Views that are open take the factor and the field stays as it was. The value is passed on
// without a range check.
t_zel_err setZoom(Patcher *x, t_object *, long ac, t_atom *av) {
  if (ac < 1) return KERR_GENERIC;
  const double z = atom_getfloat(av);
  if (linklist_getsize(x->views) > 0) {
    for (long i = 0; auto *v = static_cast<t_object *>(linklist_getindex(x->views, i)); ++i)
      view_set_zoomfactor(v, z);
  } else {
    x->zoomfactor = z;
  }
  return KERR_NONE;
}

// "description" and "tags" also go into the snippet information.
t_zel_err setDescribing(Patcher *x, t_object *attr, long ac, t_atom *av) {
  // Unlike the title, only the first atom counts, and it has to be a symbol: a text with blanks
  // must arrive as one symbol. No atom, or a number first, empties the value.
  t_symbol *name = attrName(attr);
  t_symbol *value = ac > 0 && av[0].a_type == atomtype_sym ? atom_getsym(av) : empty();
  if (name == ps_description) x->description = value;
  if (name == ps_tags) x->tags = value;
  // The attribute's name is the key in the dictionary, so the copy there follows the field.
  if (x->snippetinfo) dictionary_appendsym(x->snippetinfo, name, value);
  return KERR_NONE;
}

// Keeps the field and the global table in step. With no table it fails and the old name stays.
// With an empty name the patcher just gives up the one it had.
t_zel_err setGlobalname(Patcher *x, t_object *, long ac, t_atom *av) {
  t_hashtab *names = globalNames();
  if (!names) return KERR_GENERIC;
  t_object *held = nullptr;
  // The old entry goes first, so sending a patcher its present name again does not meet its own
  // entry when the unique name is looked for. The test on held protects an entry that belongs to
  // another patcher.
  if (x->globalpatchername && x->globalpatchername != empty() &&
      hashtab_lookup(names, x->globalpatchername, &held) == 0 && held == &x->ob)
    hashtab_chuckkey(names, x->globalpatchername);
  x->globalpatchername = empty();
  t_symbol *name = ac > 0 && av[0].a_type == atomtype_sym ? atom_getsym(av) : empty();
  if (name == empty()) return KERR_NONE;
  // The name stored can differ from the one asked for, so callers should read the attribute back.
  t_symbol *unique = jpatcher_uniqueglobalpatchername(&x->ob, name);
  // Held by reference: the table does not own the patcher. forgetNames removes the entry when the
  // patcher is freed.
  hashtab_storeflags(names, unique, &x->ob, ownflag_reference);
  x->globalpatchername = unique;
  return KERR_NONE;
}

t_zel_err setProject(Patcher *x, t_object *, long ac, t_atom *av) {
  // A bare pointer: no count is taken and the patcher does not attach to the project. No atoms
  // clear it.
  x->project = ac > 0 ? static_cast<t_object *>(atom_getobj(av)) : nullptr;
  return KERR_NONE;
}

// ---- registration ----
#define OFF(field) (long)offsetof(Patcher, field)

// Throughout these functions a stored attribute passes the offset of its field, while one that is
// computed entirely passes 0 and a getter. The names given to labelled, saved, flag and hidden
// have to be added first.
void addStructureAttributes(t_class *c) {
  addAttr(c, "box", "object", kRo, nullptr, nullptr, OFF(box));
  // The runtime test is made once, when the class is built; setLocked tests again at each call.
  addAttr(c, "locked", "char", runtimeMode() ? kRo : 0, asMethod(getLocked), asMethod(setLocked), OFF(locked));
  addAttr(c, "presentation", "char", 0, asMethod(getPresentation), asMethod(setPresentation), OFF(presentation));
  addAttr(c, "openinpresentation", "char", 0, nullptr, asMethod(setOpeninpresentation), OFF(openinpresentation));
  labelled(c, "openinpresentation", "View", "Open in Presentation", "onoff");
  flag(c, "openinpresentation", "basic");
  saved(c, "openinpresentation");
  for (const char *n : {"count", "fgcount", "bgcount"}) addAttr(c, n, "long", kRo, asMethod(getCount), nullptr, 0);
  for (const char *n : {"numviews", "numwindowviews"}) addAttr(c, n, "long", kRo, asMethod(getNumviews), nullptr, 0);
  for (const char *n : {"firstobject", "lastobject", "firstline", "firstview"})
    addAttr(c, n, "object", kRo, asMethod(getEnds), nullptr, 0);
  for (const char *n : {"box", "locked", "presentation", "count", "fgcount", "bgcount", "numviews", "numwindowviews",
                        "firstobject", "lastobject", "firstline", "firstview"})
    hidden(c, n);
}

void addFileAttributes(t_class *c) {
  addAttr(c, "title", "symbol", 0, nullptr, asMethod(setTitle), OFF(title));
  labelled(c, "title", "Description", "Title", nullptr);
  saved(c, "title");
  addAttr(c, "fulltitle", "symbol", kRo, asMethod(getFulltitle), nullptr, 0);
  addAttr(c, "name", "symbol", kRo, nullptr, nullptr, OFF(name));
  addAttr(c, "filename", "symbol", kRo, asMethod(getFilename), nullptr, OFF(filename));
  addAttr(c, "abstraction", "char", 0, nullptr, nullptr, OFF(abstraction));
  addAttr(c, "editedabstraction", "char", 0, nullptr, nullptr, OFF(editedabstraction));
  addAttr(c, "filepath", "symbol", kRo, asMethod(getFilepath), nullptr, 0);
  labelled(c, "filepath", "Description", "File Path", nullptr);
  saved(c, "filepath");
  // The name differs from the field: "vol" reads path.
  addAttr(c, "vol", "long", kRo, asMethod(getVol), nullptr, 0);
  addAttr(c, "savefilepath", "symbol", kRo, asMethod(getSavefilepath), nullptr, 0);
  // The same getter as "filepath", so the two give the same answer, but registered with the
  // private flags and hidden.
  addAttr(c, "pathname", "symbol", kRoPriv, asMethod(getFilepath), nullptr, 0);
  addAttr(c, "fileversion", "long", 0, nullptr, nullptr, OFF(fileversion));
  // The offset names the raw field, but reading goes through getNoedit, which also takes unedited
  // abstractions into account.
  addAttr(c, "noedit", "char", 0, asMethod(getNoedit), asMethod(setNoeditAttr), OFF(noedit));
  addAttr(c, "collective", "object", 0, nullptr, asMethod(setCollective), OFF(collective));
  addAttr(c, "cansave", "char", kRo, nullptr, nullptr, OFF(cansave));
  addAttr(c, "bglocked", "char", 0, nullptr, asMethod(setBglocked), OFF(bglocked));
  for (const char *n : {"fulltitle", "name", "filename", "abstraction", "editedabstraction", "vol", "savefilepath",
                        "pathname", "fileversion", "noedit", "collective", "cansave", "bglocked"})
    hidden(c, n);
}

void addGeometryAttributes(t_class *c) {
  // "rect" has no field of its own: it is worked out from the views or defrect, so the offset is
  // 0.
  addArray(c, "rect", 4, 0, asMethod(getRect), asMethod(setRect), 0);
  addArray(c, "defrect", 4, 0, nullptr, nullptr, OFF(defrect));
  addArray(c, "openrect", 4, 0, nullptr, asMethod(setOpenrect), OFF(openrect));
  labelled(c, "openrect", "View", "Fixed Initial Window Location", "rect");
  saved(c, "openrect");
  addAttr(c, "devicewidth", "float64", 0, nullptr, asMethod(setDevicewidth), OFF(devicewidth));
  labelled(c, "devicewidth", "View", "Device Width", nullptr);
  addAttr(c, "deviceheight", "float64", 0, nullptr, nullptr, OFF(deviceheight));
  for (const char *n : {"parentpatcher", "toppatcher"}) addAttr(c, n, "object", kRo, asMethod(getParent), nullptr, 0);
  addAttr(c, "zelclass", "object", kRo, asMethod(getClassname), nullptr, 0);
  addAttr(c, "parentclass", "object", kRo, asMethod(getParentclass), nullptr, 0);
  addAttr(c, "controller", "object", kRo, nullptr, nullptr, OFF(controller));
  addAttr(c, "classnamespace", "symbol", kPriv, nullptr, nullptr, OFF(classnamespace));
  addAttr(c, "filetype", "object", kRo, asMethod(getFiletype), nullptr, 0);
  addAttr(c, "project", "object", 0, nullptr, asMethod(setProject), OFF(project));
  // "openrect" is the one attribute of this group missing here, so it is the one not hidden. It is
  // also the one that is saved.
  for (const char *n : {"rect", "defrect", "devicewidth", "deviceheight", "parentpatcher", "toppatcher", "zelclass",
                        "parentclass", "controller", "classnamespace", "filetype", "project"})
    hidden(c, n);
}

void addColorAttributes(t_class *c) {
  struct Row {
    // The key is the attribute-attribute under which the value text is entered: "default" for the
    // first row and "defaultname" for the others.
    const char *name, *label, *key, *value;
    long offset;
  };
  const Row rows[] = {
      {"default_plcolor", "Default Patchline Color", "default", ".8 .8 .8 .9", OFF(default_plcolor)},
      {"default_sigplcolor", "Default Signal Patchline Color", "defaultname", "0.854 1. 0.514 1.",
       OFF(default_sigplcolor)},
      {"default_matrixplcolor", "Default Matrix Patchline Color", "defaultname", "0.5 0.9 .5 1.",
       OFF(default_matrixplcolor)},
      {"default_multichannelplcolor", "Default Multichannel Patchline Color", "defaultname", "0.43 0.85 1. 1.",
       OFF(default_multichannelplcolor)},
      {"locked_iocolor", "Locked Inlet Outlet Color", "defaultname", ".45 .45 .45 1.", OFF(locked_iocolor)},
      {"unlocked_iocolor", "Unlocked Inlet Outlet Color", "defaultname", ".33 .33 .33 1.", OFF(unlocked_iocolor)},
  };
  // Each row goes through setColorAttr, which picks the field by name. A new row needs a new
  // branch there too, or the number would be accepted and no field would change.
  for (const Row &r : rows) {
    addArray(c, r.name, 4, 0, nullptr, asMethod(setColorAttr), r.offset);
    labelled(c, r.name, "Color", r.label, "rgba");
    class_attr_addattr_parse(c, r.name, r.key, ps_atom, 0, r.value);
    hidden(c, r.name);
  }
  // The two background colours have setters of their own, so they stay out of the table. makeClass
  // later adds "selfsave" to both and needs them to exist by then.
  addArray(c, "locked_bgcolor", 4, 0, nullptr, asMethod(setLockedBgcolor), OFF(locked_bgcolor));
  labelled(c, "locked_bgcolor", "Color", "Locked Background Color", "rgba");
  addArray(c, "editing_bgcolor", 4, 0, nullptr, asMethod(setEditingBgcolor), OFF(editing_bgcolor));
  labelled(c, "editing_bgcolor", "Color", "Unlocked Background Color", "rgba");
  addArray(c, "boguscolor", 4, 0, asMethod(getBoguscolor), asMethod(setBoguscolor), 0);
  labelled(c, "boguscolor", nullptr, "Bogus Object Color", nullptr);
  // Repeats the starting value of g_boguscolor as text; the two have to be changed together.
  class_attr_addattr_parse(c, "boguscolor", "defaultname", ps_atom, 0, "0.73 0.62 0.52 0.35");
  hidden(c, "boguscolor");
}

void addEditingAttributes(t_class *c) {
  addArray(c, "gridsize", 2, 0, nullptr, asMethod(setGridsize), OFF(gridsize));
  labelled(c, "gridsize", "Editing", "Grid Size", nullptr);
  saved(c, "gridsize");
  struct Onoff {
    const char *name, *label;
    long offset;
  };
  for (const Onoff &o : {Onoff{"gridonopen", "Show Grid on Open", OFF(gridonopen)},
                         Onoff{"gridsnaponopen", "Snap to Grid on Open", OFF(gridsnaponopen)},
                         Onoff{"objectsnaponopen", "Snap to Objects on Open", OFF(objectsnaponopen)}}) {
    addAttr(c, o.name, "char", 0, nullptr, nullptr, o.offset);
    labelled(c, o.name, "View", o.label, "onoff");
    saved(c, o.name);
  }
  addAttr(c, "defaultfocusbox", "symbol", 0, nullptr, nullptr, OFF(defaultfocusbox));
  labelled(c, "defaultfocusbox", "View", "Default Focus Box", "text_onesymbol");
  saved(c, "defaultfocusbox");
  addAttr(c, "enablehscroll", "char", 0, nullptr, asMethod(setScroll), OFF(enablehscroll));
  addAttr(c, "enablevscroll", "char", 0, nullptr, asMethod(setScroll), OFF(enablevscroll));
  labelled(c, "enablehscroll", "View", "Show Horizontal Scrollbar", "onoff");
  labelled(c, "enablevscroll", "View", "Show Vertical Scrollbar", "onoff");
  for (const char *n : {"enablehscroll", "enablevscroll"}) {
    flag(c, n, "basic");
    saved(c, n);
  }
  // With no setter, the filter is what keeps the range: 20000 becomes 10000 and -5 becomes 0. The
  // two ones at the end switch on the lower and the upper limit.
  attr_addfilter_clip(addAttr(c, "boxanimatetime", "int32", 0, nullptr, nullptr, OFF(boxanimatetime)), 0, 10000, 1, 1);
  labelled(c, "boxanimatetime", "Editing", "Box Animate Time", nullptr);
  saved(c, "boxanimatetime");
  // The same filter with the range 0 to 1, so a 5 is stored as 1.
  attr_addfilter_clip(addAttr(c, "integercoordinates", "char", 0, nullptr, nullptr, OFF(integercoordinates)), 0, 1,
                      1, 1);
  labelled(c, "integercoordinates", "Editing", "Snap to Pixel", "onoff");
  saved(c, "integercoordinates");
}

void addFontAttributes(t_class *c) {
  addAttr(c, "fontname", "symbol", 0, nullptr, nullptr, OFF(fontname));
  labelled(c, "fontname", "Font", "Default Font Name", "font");
  addAttr(c, "fontface", "int32", 0, nullptr, nullptr, OFF(fontface));
  labelled(c, "fontface", "Font", "Default Font Style", "enumindex");
  // The style is "enumindex", so the number stored is the place in this list, from 0: 3 is "bold
  // italic". The inner quotes keep these two words one entry. Reordering the list would change
  // what saved numbers mean.
  class_attr_addattr_parse(c, "fontface", "enumvals", ps_atom, 0, "regular bold italic \"bold italic\"");
  addAttr(c, "fontsize", "float64", 0, nullptr, nullptr, OFF(fontsize));
  labelled(c, "fontsize", "Font", "Default Font Size", "enum");
  // Here the style is "enum", so the size itself is stored and not its place in the list.
  class_attr_addattr_parse(c, "fontsize", "enumvals", ps_atom, 0, "8 9 10 11 12 13 14 16 18 20 24 30 36 48 64 72");
  for (const char *n : {"fontname", "fontface", "fontsize"}) {
    saved(c, n);
    flag(c, n, "paint");
    flag(c, n, "basic");
  }
}

void addWindowAttributes(t_class *c) {
  addAttr(c, "statusbarvisible", "char", 0, nullptr, nullptr, OFF(statusbarvisible));
  hidden(c, "statusbarvisible");
  addAttr(c, "toolbarvisible", "char", 0, nullptr, asMethod(setToolbarvisible), OFF(toolbarvisible));
  labelled(c, "toolbarvisible", "View", "Show Toolbar on Open", "onoff");
  saved(c, "toolbarvisible");
  flag(c, "toolbarvisible", "basic");
  struct Pin {
    const char *name, *label;
    long offset;
  };
  for (const Pin &p : {Pin{"lefttoolbarpinned", "Pin Left Toolbar on Open", OFF(lefttoolbarpinned)},
                       Pin{"toptoolbarpinned", "Pin Top Toolbar on Open", OFF(toptoolbarpinned)},
                       Pin{"righttoolbarpinned", "Pin Right Toolbar on Open", OFF(righttoolbarpinned)},
                       Pin{"bottomtoolbarpinned", "Pin Bottom Toolbar on Open", OFF(bottomtoolbarpinned)}}) {
    addAttr(c, p.name, "char", 0, nullptr, nullptr, p.offset);
    labelled(c, p.name, "View", p.label, "enumindex");
    // The place in the list is stored: 0 for "last saved", 1 for pin, 2 for unpin. The order
    // therefore has to stay as it is for saved patchers.
    class_attr_addattr_parse(c, p.name, "enumvals", ps_atom, 0, "\"last saved\" pin unpin");
    saved(c, p.name);
  }
  addAttr(c, "toolbars_unpinned_last_save", "char", 0, nullptr, nullptr, OFF(toolbars_unpinned_last_save));
  hidden(c, "toolbars_unpinned_last_save");
  addAttr(c, "tallnewobj", "char", 0, nullptr, asMethod(setTallnewobj), OFF(tallnewobj));
  labelled(c, "tallnewobj", "Editing", "Tall Object Box", "onoff");
  class_attr_addattr_parse(c, "tallnewobj", "default", ps_atom, 0, "0");
  saved(c, "tallnewobj");
  flag(c, "tallnewobj", "basic");
  addAttr(c, "subpatcher_template", "symbol", 0, nullptr, nullptr, OFF(subpatcher_template));
  labelled(c, "subpatcher_template", "Editing", "Subpatcher Template", "enum");
  saved(c, "subpatcher_template");
}

void addViewValueAttributes(t_class *c) {
  // strcmp gives 0 for equal texts, so the first branch is taken when the name is not "importing",
  // that is for "save_frozen_text".
  for (const char *n : {"importing", "save_frozen_text"})
    addAttr(c, n, "char", 0, nullptr, nullptr, std::strcmp(n, "importing") ? OFF(save_frozen_text) : OFF(importing));
  addAttr(c, "zoomfactor", "float64", 0, asMethod(getZoom), asMethod(setZoom), OFF(zoomfactor));
  struct Inlet {
    const char *name, *label;
    long offset;
  };
  // These three carry a label but no category, and are hidden.
  for (const Inlet &i : {Inlet{"inlettargetwidth", "Inlet/Outlet Width", OFF(inlettargetwidth)},
                         Inlet{"inletscaleratio", "Inlet/Outlet Scale Ratio", OFF(inletscaleratio)},
                         Inlet{"inletinset", "Inlet/Outlet Inset", OFF(inletinset)}}) {
    addAttr(c, i.name, "float64", 0, nullptr, nullptr, i.offset);
    labelled(c, i.name, nullptr, i.label, nullptr);
    flag(c, i.name, "paint");
    hidden(c, i.name);
  }
  for (const char *n : {"importing", "save_frozen_text", "zoomfactor"}) hidden(c, n);
}

void addDescriptionAttributes(t_class *c) {
  addAttr(c, "helpsidebarclosed", "char", 0, nullptr, nullptr, OFF(helpsidebarclosed));
  labelled(c, "helpsidebarclosed", "Editing", "Help File Sidebar Closed", "onoff");
  saved(c, "helpsidebarclosed");
  struct Text {
    const char *name, *label;
    long offset;
    // Null for "digest", which is then stored without a copy in the snippet information.
    // setDescribing handles only the other two names and would drop a third.
    method set;
  };
  for (const Text &t : {Text{"description", "Description", OFF(description), asMethod(setDescribing)},
                        Text{"digest", "Digest", OFF(digest), nullptr},
                        Text{"tags", "Tags", OFF(tags), asMethod(setDescribing)}}) {
    addAttr(c, t.name, "symbol", 0, nullptr, t.set, t.offset);
    labelled(c, t.name, "Description", t.label, "text_onesymbol");
    flag(c, t.name, "save");
  }
  addAttr(c, "saver", "object", kPriv, nullptr, nullptr, OFF(saver));
  for (const char *n : {"showcpuusage", "ishelpfile", "lockededit", "newviewdisabled"}) {
    // The last branch takes whatever name is left, now "newviewdisabled". A name added to the list
    // without a test of its own would share that field.
    const long offset = !std::strcmp(n, "showcpuusage") ? OFF(showcpuusage)
                        : !std::strcmp(n, "ishelpfile") ? OFF(ishelpfile)
                        : !std::strcmp(n, "lockededit") ? OFF(lockededit)
                                                        : OFF(newviewdisabled);
    addAttr(c, n, "char", 0, nullptr, nullptr, offset);
    hidden(c, n);
  }
  hidden(c, "saver");
  class_attr_addattr_parse(c, "newviewdisabled", "default", ps_atom, 0, "0");
  // applyOpening sets this field for a moment while it shows a patcher, and then puts the value
  // back.
  addAttr(c, "workspacedisabled", "char", 0, nullptr, nullptr, OFF(workspacedisabled));
  labelled(c, "workspacedisabled", "Editing", "Disable Workspace", "onoff");
  saved(c, "workspacedisabled");
  // Has to go through its setter: writing the field alone would leave the global table with the
  // old name.
  addAttr(c, "globalpatchername", "symbol", 0, nullptr, asMethod(setGlobalname), OFF(globalpatchername));
  labelled(c, "globalpatchername", "Description", "Global Patcher Name", nullptr);
  flag(c, "globalpatchername", "save");
  saved(c, "globalpatchername");
  addAttr(c, "isolateaudio", "char", 0, nullptr, nullptr, OFF(isolateaudio));
  labelled(c, "isolateaudio", "Editing", "Isolate Start and Stop of Patcher Audio", "onoff");
  saved(c, "isolateaudio");
  addAttr(c, "assistshowspatchername", "char", 0, nullptr, nullptr, OFF(assistshowspatchername));
  labelled(c, "assistshowspatchername", "Description", "Assistance Shows Patcher Name", "onoff");
  saved(c, "assistshowspatchername");
  // jpatcher_new copies this from the creator before the contents are read, so subpatchers start
  // with the same prefix.
  addAttr(c, "boxidprefix", "symbol", 0, nullptr, nullptr, OFF(boxidprefix));
  labelled(c, "boxidprefix", "Description", "Box ID Prefix", nullptr);
  hidden(c, "boxidprefix");
}

#undef OFF

// Takes effect only with the one expected word; another argument is ignored without an error.
// Symbols are unique, so comparing the pointers is enough.
void allowedit(Patcher *x, t_symbol *please) {
  if (please == ps_please) jpatcher_traverse_flags(&x->ob, clearNoedit, nullptr, nullptr, 0);
}

// Has the same effect as setting the "noedit" attribute to 1, but takes no argument.
void noeditMessage(Patcher *x) { jpatcher_traverse_flags(&x->ob, setNoedit, nullptr, nullptr, 0); }

}  // namespace

// Called by makeClass before the class is registered. The offsets in these calls are those of
// Patcher, so a class built on another record could not use them.
void addAttributes(t_class *c) {
  addStructureAttributes(c);
  addFileAttributes(c);
  addGeometryAttributes(c);
  addColorAttributes(c);
  addEditingAttributes(c);
  addFontAttributes(c);
  addWindowAttributes(c);
  addViewValueAttributes(c);
  addDescriptionAttributes(c);
  class_addmethod(c, asMethod(noeditMessage), "noedit", atomtype_cant, 0);
  class_addmethod(c, asMethod(allowedit), "allowedit", atomtype_cant, 0);
}

}  // namespace zel::patcher
