// Box geometry and text layout: the one path through which both rectangles
// change (jbox_setrect) and its size rules, the attributes that address the
// rectangles in pieces, and the fitting of a text box to its text. The text
// is laid out by the box's text field; this file only asks it for sizes.
// While layout is deferred (state bit 2) no size rule or fitting runs.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "zel/style.h"
#include "zel/host/object_attr.h"
#include "patcher/jbox_internal.h"
#include "zel/dictionary.h"
#include "zel/fontinfo.h"
#include "zel/dictionary_access.h"
#include "zel/host/symbols.h"
#include "zel/linklist.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "patcher/jpatcher_internal.h"
#include "patcher/patcher_attr_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "zel/atom.h"
#include "zel/critical.h"
#include "zel/defer.h"
#include "zel/interface.h"
#include "zel/obex.h"
#include "zel/sched.h"
#include "zel/sysmem.h"
#include "zel/systhread.h"

namespace zel::patcher {
namespace {

using namespace zel::patcher::attrs;
using zel::asMethod;

// The widest a reline search goes, and the widest fit without a view.
constexpr double kMaxRelineWidth = 4800;
constexpr double kDefaultMaxFitWidth = 1200;
// A trial width for jbox_reline with a count of 0: so wide that ordinary text does not wrap, and
// the layout reports the width the text takes by itself.
constexpr double kOneLineWidth = 40000;
// Text that already fills more lines than this gets no width search, as each step of the search is
// a full layout call.
constexpr long kMaxRelineLines = 30;

// Returns a pointer into the box, not a copy, so a caller that keeps it across jbox_setrect reads
// the new values afterwards; boxFontfixwidth relies on that. Any other name gives null, which
// callers must test unless they pass one of the two names themselves.
double *rectOf(Box *b, t_symbol *name) {
  if (name == ps_patching_rect) return b->patching_rect;
  if (name == ps_presentation_rect) return b->presentation_rect;
  return nullptr;
}

// The text field's answer for one trial size. The width and height start as the trial and end as
// what the field measured.
struct Layout {
  double width = 0, height = 0;
  long lines = 0;
  double minwidth = 0, minheight = 0;
};

// Tries a size without storing anything in the box. The box must have a text field; the callers
// check that first.
Layout layout(Box *b, double w, double h) {
  Layout l;
  l.width = w;
  l.height = h;
  interface_textfield_getlayoutinfo(b->textfield, 1, &l.width, &l.height, &l.lines, &l.minwidth, &l.minheight);
  return l;
}

// Reads a limit kept as an attribute of the patching size attribute; jbox_checksize applies it to
// the presentation rectangle too. False means no usable limit, and the output is then left alone.
bool sizeLimit(Box *b, const char *which, double out[2]) {
  long n = 0;
  t_atom *av = nullptr;
  if (object_attr_attr_getvalueof(&b->ob, ps_patching_size, sym(which), &n, &av) != KERR_NONE) return false;
  const bool ok = n >= 2;
  if (ok) {
    out[0] = atom_getfloat(av);
    out[1] = atom_getfloat(av + 1);
  }
  // The getter allocated the atoms because av went in as null, so they are freed here even when
  // there were too few of them.
  sysmem_freeptr(av);
  return ok;
}

bool useEllipsis(Box *b) { return object_attr_getlong(b->textfield, ps_useellipsis) != 0; }
bool isEditing(Box *b) { return b->textfield && object_attr_getlong(b->textfield, ps_isediting) != 0; }

// ---- attribute accessors helpers ----

t_zel_err fromAtoms(Box *b, t_symbol *name, long first, long max, long ac, t_atom *av) {
  // The current values are copied first and then partly overwritten, so a short list keeps the
  // rest and the rectangle changes in one step. With first 2 and max 2, the atoms 80 22 turn {10,
  // 20, 50, 15} into {10, 20, 80, 22}.
  double *r = rectOf(b, name);
  double next[4] = {r[0], r[1], r[2], r[3]};
  for (long i = 0; i < std::min(ac, max); ++i) next[first + i] = atom_getfloat(av + i);
  jbox_setrect(&b->ob, name, next[0], next[1], next[2], next[3]);
  return KERR_NONE;
}

void touched(Box *b, t_symbol *attr) { object_attr_touch(&b->ob, attr); }

// ---- the font-change protocol ----

struct Measurements {
  // Index 0 is the patching rectangle, index 1 the presentation rectangle.
  long lines[2] = {0, 0};
  // Measured text width divided by the rectangle's width, as boxMeasuretext works it out.
  double ratio[2] = {0, 0};
  // True once index 1 has been filled; the refit must not use that entry otherwise.
  bool presentation = false;
};

// The measurements live on the stack for the one font change they serve.
bool prepareForFontChanges(Box *b, Measurements &m) {
  // A box still being made, or one whose class has no "measuretext", is not measured, and the
  // caller must then skip the refit.
  if (!(b->state & kStateReady) || !zgetfn(&b->ob, ps_measuretext)) return false;
  object_method(&b->ob, ps_measuretext, ps_patching_rect, &m.lines[0], &m.ratio[0]);
  if (b->presentation) {
    object_method(&b->ob, ps_measuretext, ps_presentation_rect, &m.lines[1], &m.ratio[1]);
    m.presentation = true;
  }
  return true;
}

void updateSizeAfterFontChanges(Box *b, const Measurements &m) {
  // The line count travels as a pointer-sized integer, since the message passes its arguments
  // untyped; the ratio goes by address.
  object_method(&b->ob, ps_fontfixwidth, ps_patching_rect, (void *)(t_ptr_int)m.lines[0], &m.ratio[0]);
  if (m.presentation)
    object_method(&b->ob, ps_fontfixwidth, ps_presentation_rect, (void *)(t_ptr_int)m.lines[1], &m.ratio[1]);
}

// Runs a font change: measure, store, refit, tell.
template <typename Store>
void fontChange(Box *b, t_symbol *attr, Store store) {
  // The order matters: the line count and ratio have to be taken before store() changes the font,
  // because the refit afterwards tries to bring exactly these back.
  Measurements m;
  const bool measured = prepareForFontChanges(b, m);
  store();
  ::object_attr_setinherited(&b->ob, attr, 0, 0);
  if (measured) updateSizeAfterFontChanges(b, m);
  // Runs for unmeasured boxes as well, so they still get their redraw and, unless layout is
  // deferred, their size check.
  jbox_fontchanged(&b->ob, attr);
}

// ---- text field refresh from any thread ----

struct TextHandOver {
  t_object *box;
  char *text;
};

// Callers free the text as soon as this returns, so the pointer is good for the length of the call
// and no longer.
void giveText(Box *b, const char *text) {
  if (!b->textfield) return;
  object_method(b->textfield, ps_settext, text);
  if (b->useimagebuffer) jbox_redraw(&b->ob);
}

// The deferred half of jbox_updatetextfield_lock. It owns the text carried in the atom and frees
// it even if the object turns out not to be a box.
void textOnMain(t_object *box, t_symbol *, short argc, t_atom *argv) {
  auto *text = argc > 0 ? static_cast<char *>(atom_getobj(argv)) : nullptr;
  if (Box *b = asBox(box)) giveText(b, text ? text : "");
  sysmem_freeptr(text);
}

// The caller owns the result and frees it with sysmem_freeptr; null means memory ran out. The box
// must have textatoms.
char *printAtoms(Box *b) {
  t_handle h = sysmem_newhandle(0);
  t_ptr_size size = 0;
  if (!h) return nullptr;
  atombuf_totext(b->textatoms, h, &size);
  auto *text = static_cast<char *>(sysmem_newptr((long)size + 1));
  if (text) {
    std::memcpy(text, *h, size);
    // The copy takes exactly size bytes, so the terminator goes into the extra byte allocated
    // above.
    text[size] = 0;
  }
  sysmem_freehandle(h);
  return text;
}

// ---- messages ----

void boxReline(Box *b, t_symbol *name, long lines) { jbox_reline(&b->ob, name, lines); }
void boxSettext(Box *b, t_symbol *text) { jbox_settext(&b->ob, text ? text->s_name : ""); }
void boxFontchanged(Box *b, t_symbol *attr) { jbox_fontchanged(&b->ob, attr); }

// A number without a font name, or a size of 0 or less, keeps the current value, so either half
// can be changed alone. The change is announced as a message, so a class with its own
// "fontchanged" gets to handle it.
void boxBfont(Box *b, long size, long number) {
  t_symbol *name = fontinfo_getname((short)number);
  if (name && name != empty()) b->fontname = name;
  if (size > 0) b->fontsize = size;
  object_method(&b->ob, ps_fontchanged, ps_fontsize);
}

// First half of the font-change pair with boxFontfixwidth. Without a text field the outputs are
// not written, so callers start them at zero. Text measuring 80 in a rectangle 100 wide gives a
// ratio of 0.8.
void boxMeasuretext(Box *b, t_symbol *name, long *lines, double *ratio) {
  double *r = rectOf(b, name);
  if (!b->textfield || !r) return;
  Layout l = layout(b, r[2], r[3]);
  if (lines) *lines = l.lines;
  if (ratio) *ratio = r[2] > 0 ? l.width / r[2] : 0;
}

// Second half of the pair: brings back the old line count, then sets the width so that the text
// fills the same share of the box as before.
void boxFontfixwidth(Box *b, t_symbol *name, long lines, double *ratio) {
  double *r = rectOf(b, name);
  if (!b->textfield || !r) return;
  jbox_reline(&b->ob, name, lines);
  // Measured again because jbox_reline may just have changed the rectangle that r points into.
  Layout l = layout(b, r[2], r[3]);
  double width = r[2];
  // With a ratio of 0.8 and text now measuring 88, the width becomes 110. A ratio of 0 means
  // nothing was measured, and the width stays as the reline left it.
  if (ratio && *ratio != 0) width = std::ceil(l.width / *ratio);
  if (isEditing(b)) object_method(b->textfield, ps_textchanged);
  jbox_setrect(&b->ob, name, r[0], r[1], width, r[3]);
}

// The rectangle and view that "bfixwidth" and "set to default size" act on.
t_symbol *chosenRect(Box *b, long argc, t_atom *argv, t_object **view) {
  *view = nullptr;
  if (argc < 1) return ps_patching_rect;
  // The symbol is passed on unchecked and may name neither rectangle, so callers must test what
  // rectOf returns for it.
  if (argv[0].a_type == atomtype_sym) return atom_getsym(argv);
  if (argv[0].a_type == atomtype_obj) {
    auto *v = static_cast<t_object *>(atom_getobj(argv));
    // An object counts as a view if it answers "patchernotify"; anything else falls through to the
    // patching rectangle.
    if (v && zgetfn(v, ps_patchernotify)) {
      *view = v;
      return jbox_rectname_for_view(&b->ob, v);
    }
  }
  return ps_patching_rect;
}

// Takes the size from the class prototype, trying the named rectangle, then the patching one, then
// the plain "rect" entry. The box keeps its position, and without a prototype entry it keeps its
// size too.
void setToDefaultSize(Box *b, t_symbol *, long argc, t_atom *argv) {
  t_object *view = nullptr;
  t_symbol *name = chosenRect(b, argc, argv, &view);
  t_dictionary *proto = dictionary_prototypefromclass(object_class(&b->ob));
  t_rect r{0, 0, 0, 0};
  // A presentation rectangle with no width or no height counts as missing, so the box does not
  // shrink to nothing and the patching size is tried instead.
  bool found = proto && dictionary_gettrect(proto, name, &r) == 0 &&
               !(name == ps_presentation_rect && (r.width == 0 || r.height == 0));
  if (!found) found = proto && dictionary_gettrect(proto, ps_patching_rect, &r) == 0;
  if (!found) found = proto && dictionary_gettrect(proto, ps_rect, &r) == 0;
  if (!found) return;
  const double *cur = rectOf(b, name);
  if (cur) jbox_setrect(&b->ob, name, cur[0], cur[1], r.width, r.height);
}

// An inlet or outlet box that moved inside a subpatcher re-sorts its inlet
// (outlet) among those of the box holding the subpatcher.
void resortIoBox(Box *b) {
  // The class symbol does double duty: it tells inlet from outlet here, and below it is the name
  // of the attribute that holds the inlet or outlet object.
  t_symbol *cls = object_classname(&b->ob);
  const bool in = cls == ps_inlet, out = cls == ps_outlet;
  Patcher *p = asPatcher(b->patcher);
  if ((!in && !out) || !p) return;
  // Without a box around the patcher, as in a top-level one, there is no inlet order to update.
  t_object *holder = jpatcher_get_box(&p->ob);
  if (!asBox(holder)) return;
  if (object_attr_get(&b->ob, cls)) {
    long n = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(&b->ob, cls, &n, &av) == KERR_NONE && n == 1 && av[0].a_type == atomtype_obj) {
      if (in)
        jbox_moveinlet(holder, atom_getobj(av));
      else
        jbox_moveoutlet(holder, atom_getobj(av));
    }
    // The atom array is ours to free; the object it refers to is not.
    sysmem_freeptr(av);
  }
  jbox_redraw(&b->ob);
  // Peers are left alone while the patcher is being torn down.
  if (!p->freeing) jbox_redrawpeers(&b->ob);
}

}  // namespace

// ---- attribute accessors ----
namespace geometry {

t_zel_err setRectBoth(Box *b, t_object *, long ac, t_atom *av) {
  fromAtoms(b, ps_presentation_rect, 0, 4, ac, av);
  // One call changes two rectangles, so each one's own attribute is touched for those who watch
  // it.
  touched(b, ps_presentation_rect);
  fromAtoms(b, ps_patching_rect, 0, 4, ac, av);
  touched(b, ps_patching_rect);
  return KERR_NONE;
}

// Outside presentation the stored rectangle may be all zeros, so the patching rectangle is
// reported in its place. The setter makes no such switch and writes the presentation rectangle
// itself.
t_zel_err getPresentationRect(Box *b, t_object *, long *ac, t_atom **av) {
  return outDoubles(ac, av, b->presentation ? b->presentation_rect : b->patching_rect, 4);
}
t_zel_err setPresentationRect(Box *b, t_object *, long ac, t_atom *av) {
  return fromAtoms(b, ps_presentation_rect, 0, 4, ac, av);
}
t_zel_err getPatchingRect(Box *b, t_object *, long *ac, t_atom **av) { return outDoubles(ac, av, b->patching_rect, 4); }
t_zel_err setPatchingRect(Box *b, t_object *, long ac, t_atom *av) { return fromAtoms(b, ps_patching_rect, 0, 4, ac, av); }

// The positions are the first two values of their rectangles.
t_zel_err getPresentationPosition(Box *b, t_object *, long *ac, t_atom **av) {
  return outDoubles(ac, av, b->presentation ? b->presentation_rect : b->patching_rect, 2);
}
t_zel_err getPatchingPosition(Box *b, t_object *, long *ac, t_atom **av) {
  return outDoubles(ac, av, b->patching_rect, 2);
}
t_zel_err setPositionBoth(Box *b, t_object *, long ac, t_atom *av) {
  fromAtoms(b, ps_presentation_rect, 0, 2, ac, av);
  return fromAtoms(b, ps_patching_rect, 0, 2, ac, av);
}
t_zel_err setPresentationPosition(Box *b, t_object *, long ac, t_atom *av) {
  return fromAtoms(b, ps_presentation_rect, 0, 2, ac, av);
}
t_zel_err setPatchingPosition(Box *b, t_object *, long ac, t_atom *av) {
  return fromAtoms(b, ps_patching_rect, 0, 2, ac, av);
}

t_zel_err setSizeBoth(Box *b, t_object *, long ac, t_atom *av) {
  // A size needs exactly two values, whereas the position and rectangle setters accept a shorter
  // list and keep the rest.
  if (ac != 2) return KERR_GENERIC;
  fromAtoms(b, ps_presentation_rect, 2, 2, ac, av);
  return fromAtoms(b, ps_patching_rect, 2, 2, ac, av);
}
t_zel_err getPresentationSize(Box *b, t_object *, long *ac, t_atom **av) {
  // Skipping the first two values leaves width and height.
  return outDoubles(ac, av, (b->presentation ? b->presentation_rect : b->patching_rect) + 2, 2);
}
t_zel_err setPresentationSize(Box *b, t_object *, long ac, t_atom *av) {
  return ac == 2 ? fromAtoms(b, ps_presentation_rect, 2, 2, ac, av) : KERR_GENERIC;
}
t_zel_err getPatchingSize(Box *b, t_object *, long *ac, t_atom **av) { return outDoubles(ac, av, b->patching_rect + 2, 2); }
t_zel_err setPatchingSize(Box *b, t_object *, long ac, t_atom *av) {
  return ac == 2 ? fromAtoms(b, ps_patching_rect, 2, 2, ac, av) : KERR_GENERIC;
}

t_zel_err setPresentation(Box *b, t_object *, long ac, t_atom *av) {
  if (ac < 1) return KERR_GENERIC;
  jbox_setpresentation(&b->ob, (long)atom_getlong(av));
  return KERR_NONE;
}

t_zel_err setFontname(Box *b, t_object *, long ac, t_atom *av) {
  if (ac < 1 || av[0].a_type != atomtype_sym) return KERR_GENERIC;
  // fontChange runs this store between its measuring and its refit, so the field must not be set
  // any earlier.
  fontChange(b, ps_fontname, [&] { b->fontname = atom_getsym(av); });
  return KERR_NONE;
}

t_zel_err setFontface(Box *b, t_object *, long ac, t_atom *av) {
  if (ac < 1) return KERR_GENERIC;
  // Bold is 1 and italic 2, so both together make 3. Any other symbol gives the plain face, 0.
  char face = 0;
  if (av[0].a_type == atomtype_sym) {
    t_symbol *s = atom_getsym(av);
    face = s == ps_bold ? 1 : s == ps_italic ? 2 : s == ps_bold_italic ? 3 : 0;
  } else if (av[0].a_type == atomtype_long) {
    face = (char)atom_getlong(av);
  } else {
    // Other atom types, floats included, are ignored without an error and leave the font alone.
    return KERR_NONE;
  }
  fontChange(b, ps_fontface, [&] { b->fontface = face; });
  return KERR_NONE;
}

t_zel_err setFontsizeAttr(Box *b, t_object *, long ac, t_atom *av) {
  if (ac < 1) return KERR_GENERIC;
  jbox_setfontsize(&b->ob, atom_getfloat(av));
  return KERR_NONE;
}

t_zel_err getTextcolor(Box *b, t_object *, long *ac, t_atom **av) {
  // No text field means no colour to report: an empty list, but still a success.
  if (!b->textfield) {
    *ac = 0;
    return KERR_NONE;
  }
  double v[4] = {0, 0, 0, 1};
  object_attr_getdouble_array(b->textfield, ps_textcolor, 4, v);
  return outDoubles(ac, av, v, 4);
}

t_zel_err setTextcolor(Box *b, t_object *, long ac, t_atom *av) {
  // A list that is too short, or a box without a text field, is ignored silently.
  if (ac < 4 || !b->textfield) return KERR_NONE;
  const double v[4] = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
  object_attr_setdouble_array(b->textfield, ps_textcolor, 4, v);
  return KERR_NONE;
}

// Turns the special atom types into plain symbols, so the caller gets a list it can print or
// store; ordinary atoms are copied as they are.
t_zel_err getBoxatoms(Box *b, t_object *, long *ac, t_atom **av) {
  if (!b->textatoms) return KERR_GENERIC;
  const long n = (long)atombuf_count(b->textatoms);
  if (n == 0) {
    *ac = 0;
    return KERR_NONE;
  }
  t_atom *a = out(ac, av, n);
  if (!a) return KERR_OUTOFMEM;
  char text[64];
  for (long i = 0; i < n; ++i) {
    const t_atom &src = b->textatoms->a_argv[i];
    switch (src.a_type) {
      case atomtype_semi: atom_setsym(a + i, ps_semicolon); break;
      case atomtype_comma: atom_setsym(a + i, ps_comma); break;
      case atomtype_dollar:
        // Argument number 1 becomes the symbol "$1 ", trailing space included.
        std::snprintf(text, sizeof text, "$%ld ", (long)src.a_w.w_long);
        atom_setsym(a + i, gensym(text));
        break;
      case atomtype_dollsym: {
        std::string t = std::string("$") + src.a_w.w_sym->s_name;
        atom_setsym(a + i, gensym(t.c_str()));
        break;
      }
      default: a[i] = src;
    }
  }
  return KERR_NONE;
}

t_zel_err setTextjustification(Box *b, t_object *, long ac, t_atom *av) {
  if (ac < 1 || av[0].a_type != atomtype_long) return KERR_GENERIC;
  jbox_settextjustification(&b->ob, (long)atom_getlong(av));
  return KERR_NONE;
}

}  // namespace geometry

// Values outside 0 to 2 become 0. The box's own copy is set even without a text field;
// jbox_fontchanged can hand it on later.
void setJustification(Box *b, long value, bool freshField) {
  b->textjustification = (char)(value >= 0 && value <= 2 ? value : 0);
  if (!b->textfield) return;
  // Indexed by the box's value: 0 gives bit 1, 1 gives bit 4 and 2 gives bit 2, so the two
  // numberings must not be mixed.
  static const long kBits[3] = {1, 4, 2};
  // Only the low three bits are replaced. A field value of 9 with a justification of 1 becomes 8 |
  // 4 = 12, which keeps the 8.
  const long j = (long)object_attr_getlong(b->textfield, ps_justification);
  // Every box sets it as it is made, mostly to the value the field has.
  const long want = (j & ~7L) | kBits[(int)b->textjustification];
  if (want != j) object_attr_setlong(b->textfield, ps_justification, want);
  // A field just made for the box is not being edited yet.
  if (!freshField && isEditing(b)) object_method(b->textfield, ps_textchanged);
}

// Prefers the text field's current text and prints the atoms if there is no field. The result is a
// copy, so it stays valid when the field changes.
std::string boxText(Box *b) {
  if (b->textfield) {
    const char *text = static_cast<const char *>(object_method(b->textfield, ps_getptr));
    return text ? text : "";
  }
  if (!b->textatoms) return std::string();
  char *text = printAtoms(b);
  std::string s = text ? text : "";
  sysmem_freeptr(text);
  return s;
}

// Applies the text hints of a box, where 0 means not given. While layout is deferred they are
// stored instead, since neither fitting nor relining may run yet.
void applyBoxTextInfo(Box *b, t_atom_long fixwidth, t_atom_long linecount, t_atom_long plinecount) {
  if (b->state & kStateLayoutDeferred) {
    if (fixwidth || linecount || plinecount) {
      const t_atom_long values[3] = {fixwidth, linecount, plinecount};
      boxtextinfo_store(&b->ob, values);
    }
    return;
  }
  // The fit comes first so that a line count, if given, has the last word on the width.
  if (fixwidth) jbox_bfixwidth(&b->ob, nullptr, 0, nullptr);
  if (b->growboth) return;
  if (linecount) jbox_reline(&b->ob, ps_patching_rect, (long)linecount);
  if (b->presentation && plinecount) jbox_reline(&b->ob, ps_presentation_rect, (long)plinecount);
}

// Both kinds of box can answer "bfixwidth", but differently: one with a text field fits itself to
// its text, one without goes back to its class's default size.
void addGeometryMethods(t_class *c, t_atom_ulong flags) {
  if (flags & boxflag_textfield) {
    class_addmethod(c, asMethod(boxReline), "reline", atomtype_cant, 0);
    class_addmethod(c, asMethod(boxSettext), "settext", atomtype_cant, 0);
    class_addmethod(c, asMethod(boxBfont), "bfont", atomtype_cant, 0);
    class_addmethod(c, asMethod(boxFontchanged), "fontchanged", atomtype_cant, 0);
    class_addmethod(c, asMethod(boxMeasuretext), "measuretext", atomtype_cant, 0);
    class_addmethod(c, asMethod(boxFontfixwidth), "fontfixwidth", atomtype_cant, 0);
    if (flags & boxflag_fixwidth) class_addmethod(c, asMethod(jbox_bfixwidth), "bfixwidth", atomtype_gimme, 0);
  } else if (flags & boxflag_fixwidth) {
    class_addmethod(c, asMethod(setToDefaultSize), "bfixwidth", atomtype_gimme, 0);
  }
}

}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

// Corrects the proposed rectangle r in place and leaves the stored one alone. The class's own
// check comes first, then the limits, then the text, so the text's needs can push a size past the
// maximum.
void jbox_checksize(t_object *box, t_symbol *name, double r[4]) {
  Box *b = asBox(box);
  const double *stored = b ? rectOf(b, name) : nullptr;
  if (!stored || (b->state & kStateLayoutDeferred)) return;
  // A ready box that merely moves keeps its checked size and costs no layout. The revalidating bit
  // turns this shortcut off, since then the same size has to be checked again.
  if ((b->state & kStateReady) && !(b->state & kStateRevalidating) && stored[2] > 0 && stored[3] > 0 &&
      stored[2] == r[2] && stored[3] == r[3])
    return;
  // Zero by zero is how a box outside presentation is stored; the minimum size must not blow it
  // up.
  if (name == ps_presentation_rect && !b->presentation && r[2] == 0 && r[3] == 0) return;
  // The class gets r itself and may change it. If it answers 0, its values stand and no further
  // rule runs.
  if (zgetfn(box, ps_oksize) && !object_method(box, ps_oksize, r, name)) return;
  double limit[2];
  if (sizeLimit(b, "min", limit)) {
    r[2] = std::max(r[2], limit[0]);
    r[3] = std::max(r[3], limit[1]);
  }
  // Applied after the minimum, so the maximum wins when they clash: a minimum of 50 and a maximum
  // of 40 give 40.
  if (sizeLimit(b, "max", limit)) {
    r[2] = std::min(r[2], limit[0]);
    r[3] = std::min(r[3], limit[1]);
  }
  if (!b->textfield || b->growboth) return;
  Layout l = layout(b, r[2], r[3]);
  if (l.minwidth > r[2]) {
    r[2] = l.minwidth;
    // A wider box can wrap differently, so the height has to be measured again.
    l = layout(b, r[2], r[3]);
  }
  // The text decides the height, not the caller. A request for 30 by 50 with a minimum width of
  // 40, where the second layout reports a height of 34 and a minimum of 20, ends as 40 by 34.
  r[3] = std::max(l.height, l.minheight);
}

// Returns 1 if the stored rectangle changed and 0 if not, also for an unknown name; the 1 is not
// an error code.
t_zel_err jbox_setrect(t_object *box, t_symbol *name, double x, double y, double width, double height) {
  Box *b = asBox(box);
  double *stored = b ? rectOf(b, name) : nullptr;
  if (!stored) return 0;
  double r[4] = {x, y, width, height};
  jbox_checksize(box, name, r);
  // Compared after the size rules, so a request they turn back into the present rectangle causes
  // no notification.
  if (std::memcmp(r, stored, sizeof r) == 0) return 0;
  // Stored before the calls below, so that whoever they reach reads the new rectangle.
  std::memcpy(stored, r, sizeof r);
  if (stored == b->patching_rect) jbox_io(box);
  notifyPatcher(b, name);
  if (stored == b->patching_rect) resortIoBox(b);
  return 1;
}

t_zel_err jbox_getrect(t_object *box, t_symbol *name, double rect[4]) {
  Box *b = asBox(box);
  const double *stored = b ? rectOf(b, name) : nullptr;
  if (!stored || !rect) return KERR_GENERIC;
  std::memcpy(rect, stored, 4 * sizeof(double));
  return KERR_NONE;
}

// A short list keeps the remaining values. Success means the name was valid, not that anything
// changed.
t_zel_err jbox_setrect_fromatoms(t_object *box, t_symbol *name, long argc, t_atom *argv) {
  Box *b = asBox(box);
  if (!b || !rectOf(b, name)) return KERR_GENERIC;
  return fromAtoms(b, name, 0, 4, argc, argv);
}

// Resizes a text box by scaling its font with the height. A box without a text field, or one with
// growboth set, just takes the new rectangle.
void jbox_setrect_scalefontsize(t_object *box, t_symbol *name, const double rect[4]) {
  Box *b = asBox(box);
  const double *r = b ? rectOf(b, name) : nullptr;
  if (!r || !rect) return;
  if (!b->textfield || b->growboth) {
    jbox_setrect(box, name, rect[0], rect[1], rect[2], rect[3]);
    return;
  }
  // Counted before the font changes, because the count is what the last step restores.
  const long lines = layout(b, r[2], r[3]).lines;
  // Going from a height of 20 to 30 takes a 12 point font to 18. An old height of 0 gives no
  // scale, so the font stays.
  if (r[3] > 0) jbox_setfontsize(box, b->fontsize * rect[3] / r[3]);
  jbox_setrect(box, name, rect[0], rect[1], rect[2], rect[3]);
  jbox_reline(box, name, lines);
}

// Sends each rectangle through jbox_setrect unchanged, so the size rules run again and correct it
// where needed.
void jbox_validaterects(t_object *box) {
  Box *b = asBox(box);
  if (!b || (b->state & kStateLayoutDeferred)) return;
  const char was = b->state;
  b->state |= kStateRevalidating;
  const double *r = b->patching_rect;
  jbox_setrect(box, ps_patching_rect, r[0], r[1], r[2], r[3]);
  if (b->presentation) {
    r = b->presentation_rect;
    jbox_setrect(box, ps_presentation_rect, r[0], r[1], r[2], r[3]);
  }
  // Puts back just the revalidating bit as it was, so a nested call does not end the outer one's
  // pass and other state bits changed meanwhile survive.
  b->state = (char)((b->state & ~kStateRevalidating) | (was & kStateRevalidating));
}

// Entering presentation starts from the patching rectangle. Leaving it zeroes the presentation
// rectangle, so the next entry starts afresh.
void jbox_setpresentation(t_object *box, long on) {
  Box *b = asBox(box);
  if (!b || (on ? 1 : 0) == b->presentation) return;
  b->presentation = on ? 1 : 0;
  if (on) {
    const double *r = b->patching_rect;
    jbox_setrect(box, ps_presentation_rect, r[0], r[1], r[2], r[3]);
  } else {
    // Written directly rather than through jbox_setrect, so no size rule runs; the patcher hears
    // of it through the notification below.
    std::memset(b->presentation_rect, 0, sizeof b->presentation_rect);
  }
  notifyPatcher(b, ps_presentation);
}

void jbox_settext(t_object *box, const char *text) {
  if (Box *b = asBox(box)) giveText(b, text ? text : "");
}

// Prints the box's atoms and gives the result to the text field. With lock set, the printing is
// guarded by the given mutex or, without one, by the critical region of the box's scheduler.
void jbox_updatetextfield_lock(t_object *box, long lock, void *mutex) {
  Box *b = asBox(box);
  if (!b || !b->textatoms) return;
  char *text = nullptr;
  if (!lock) {
    text = printAtoms(b);
  } else if (mutex) {
    systhread_mutex_lock(static_cast<t_systhread_mutex>(mutex));
    // The lock covers the printing alone and is released before the text field is called.
    text = printAtoms(b);
    systhread_mutex_unlock(static_cast<t_systhread_mutex>(mutex));
  } else {
    t_scheduler *s = scheduler_fromobject(box);
    t_critical region = s ? scheduler_get_timer_critical(s) : nullptr;
    critical_enter(region);
    text = printAtoms(b);
    critical_exit(region);
  }
  if (!text) return;
  if (systhread_ismainthread()) {
    giveText(b, text);
    sysmem_freeptr(text);
    return;
  }
  // The text field belongs to the main thread: hand the text over.
  t_atom a;
  atom_setobj(&a, text);
  // Ownership of the text passes to textOnMain with this call, so it is not freed here.
  defer(box, asMethod(textOnMain), nullptr, 1, &a);
}

void jbox_updatetextfield(t_object *box) { jbox_updatetextfield_lock(box, 0, nullptr); }
void jbox_updatetextfield_lockmutex(t_object *box, void *mutex) { jbox_updatetextfield_lock(box, 1, mutex); }
void jbox_updatetextfield_safe(t_object *box, long lock) { jbox_updatetextfield_lock(box, lock, nullptr); }

void jbox_settextjustification(t_object *box, long value) {
  if (Box *b = asBox(box)) zel::patcher::setJustification(b, value, false);
}

// Patchers with file version 0 have the size converted by the font's height ratio: 12 with a ratio
// of 1.25 becomes about 12.8. If the font cannot be made, the size is used as given.
void jbox_setfontsize(t_object *box, double size) {
  Box *b = asBox(box);
  if (!b) return;
  Patcher *p = asPatcher(b->patcher);
  if (p && p->fileversion == 0) {
    if (void *font = interface_jfont_create(b->fontname->s_name, 0, 0, size)) {
      const double ratio = interface_jfont_get_heighttocharheightratio(font);
      interface_jfont_destroy(font);
      if (ratio > 0) size = size * 1.333333333333 / ratio;
    }
  }
  // The floor comes after the conversion, so a converted size cannot end up below 4 either.
  size = std::max(size, 4.0);
  fontChange(b, ps_fontsize, [&] { b->fontsize = size; });
}

void jbox_fontchanged(t_object *box, t_symbol *attrname) {
  Box *b = asBox(box);
  if (!b) return;
  if (!(b->state & kStateLayoutDeferred)) jbox_validaterects(box);
  if (attrname == ps_textjustification) jbox_settextjustification(box, b->textjustification);
  jbox_redraw(box);
}

// Works out the allowed width range and leaves the sizing to the text field, which is told which
// rectangle to fit.
void jbox_bfixwidth(t_object *box, t_symbol *, long argc, t_atom *argv) {
  Box *b = asBox(box);
  if (!b || !b->textfield) return;
  t_object *view = nullptr;
  t_symbol *name = chosenRect(b, argc, argv, &view);
  const double *r = rectOf(b, name);
  if (!r || (name == ps_presentation_rect && !b->presentation && (r[2] == 0 || r[3] == 0))) return;
  Patcher *p = asPatcher(b->patcher);
  double minw = 0;
  if (p) {
    // The side with more connections sets the minimum width.
    const double n = std::max(jbox_numinlets(box), jbox_numoutlets(box));
    const double t = p->inlettargetwidth, i = p->inletinset;
    // An inset at both ends, a target for each connection and half a target between neighbours.
    // Three inlets with a target width of 10 and an inset of 5 need 10 + 30 + 10 = 50.
    minw = 2 * i + n * t + 0.5 * t * (n - 1);
  }
  double maxw = kDefaultMaxFitWidth;
  double span[4];
  // Lets the box reach the view's right edge and no further: a span starting at 0 and 800 wide
  // leaves 500 for a box at x 300.
  if (view && object_attr_getdouble_array(view, ps_viewspan, 4, span) == 4) maxw = span[0] + span[2] - r[0];
  interface_textfield_sizeboxtofittext(b->textfield, name, minw, maxw);
  notifyPatcher(b, ps_textchanged);
}

// Looks for a width at which the text takes n lines. An n of 0 asks for a single line, but only if
// that does not make the box much wider.
void jbox_reline(t_object *box, t_symbol *name, long n) {
  Box *b = asBox(box);
  const double *r = b ? rectOf(b, name) : nullptr;
  if (!r || !b->textfield || useEllipsis(b)) return;
  const long target = n ? n : 1;
  const double x = r[0], y = r[1], w = r[2], h = r[3];
  Layout l = layout(b, w, h);
  if (l.lines <= kMaxRelineLines && l.lines != target && l.lines != 0) {
    if (n != 0) {
      // More lines than wanted means widening, fewer means narrowing, 2 units at a time. The first
      // width that gives the target count is taken.
      const double step = l.lines > target ? 2 : -2;
      double o = std::max(l.minwidth, w), width = w;
      Layout last = l;
      for (;;) {
        o += step;
        last = layout(b, o, h);
        if (last.lines == target) {
          width = o;
          break;
        }
        if (o > kMaxRelineWidth || o < last.minwidth) {
          // No width gave the wanted count, so the box keeps its old width, or the text's minimum
          // if that is larger.
          width = std::max(last.minwidth, w);
          break;
        }
      }
      jbox_setrect(box, name, x, y, width, last.height);
      notifyPatcher(b, ps_textchanged);
    } else {
      Layout one = layout(b, kOneLineWidth, h);
      // A box 100 wide accepts a single line below 220: text 180 wide is put on one line, text 300
      // wide leaves the box as it is.
      if (1.2 * w + 100 > one.width) jbox_setrect(box, name, x, y, one.width, h);
    }
    return;
  }
  // With no search to do, the box can still grow to hold its text, but this step does not ask for
  // a smaller one.
  if (l.width > w)
    jbox_setrect(box, name, x, y, l.width, std::max(l.height, h));
  else if (l.height > h)
    jbox_setrect(box, name, x, y, w, l.height);
}

}  // extern "C"
