/*
 * Holds an editable text for an owner box, measures it in the owner's font, fits the owner's
 * rectangles to it and draws it into a view. The text setters build the buffer and then call
 * textfield_textchanged, which drops the cached measurement, refits the rectangles and tells the
 * views and the owner. Measurements live in the field's layout record and count as current only
 * while that record holds a font. The cache test does not compare the text, so whatever changes
 * the buffer must drop the cache. Until the ready flag is set, a text change does nothing beyond
 * that drop.
 */
#include "tools/textfield.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "zel/host/jbox.h"
#include "zel/host/patcher_access.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/host/boxtextfield.h"
#include "zel/host/method.h"
#include "zel/host/registration.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jcolor.h"
#include "zel/jpatcher.h"
#include "zel/jtextlayout.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/patcherview.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"

namespace {

using zel::asMethod;

// Capacity counts characters without the closing zero: 31 here means a 32-byte buffer, so a text
// of 32 characters is the first to need a new one.
constexpr t_atom_long kFirstCapacity = 31;
// The wrap width of a field that does not wrap: wide enough for any text.
constexpr double kNoWrap = 1000000000;
// The edge a growing box keeps from the visible canvas.
constexpr double kGrowMargin = 5;
constexpr double kRoundSlack = 0.0001;

// Set at the end of textfield_initclass. While it is null, textfield_cast answers null for every
// object, and the public functions built on it do nothing.
t_class *g_class = nullptr;

double roundUp(double v) { return std::ceil(v - kRoundSlack); }

// Each public function enters through this check, so a null, freed or foreign object ends as an
// error or a no-op there.
t_textfield *field(t_object *x) { return textfield_cast(x); }

t_object *patcherOf(t_textfield *x) { return x->owner ? jbox_get_patcher(x->owner) : nullptr; }

// The view's visible canvas, as its attribute gives it; untouched without.
void visibleCanvas(t_object *view, t_rect *rect) {
  // The attribute must deliver all four numbers; with fewer, the caller's rectangle keeps what it
  // held before.
  double r[4] = {0, 0, 0, 0};
  if (object_attr_getdouble_array(view, ps_visiblecanvasrect, 4, r) == 4) *rect = t_rect{r[0], r[1], r[2], r[3]};
}

bool layoutDeferred(t_textfield *x) {
  return zel::patcher::boxLayoutDeferred(x->owner);
}

bool inPresentation(t_textfield *x) {
  return x->owner && object_attr_getlong(x->owner, ps_presentation) != 0;
}

// The box as typed, before its "#" arguments were replaced; null when none.
const char *frozenText(t_textfield *x) {
  // Three things can be missing: the attribute, the object in it, or that object's getptr method.
  // Each gives null, which callers read as "use the field's own text".
  if (!x->owner || !object_attr_get(x->owner, ps_frozen_text)) return nullptr;
  auto *frozen = static_cast<t_object *>(object_attr_getobj(x->owner, ps_frozen_text));
  if (!frozen || !zgetfn(frozen, ps_getptr)) return nullptr;
  return static_cast<const char *>(object_method(frozen, ps_getptr));
}

// The caller owns the font: it must destroy it or, as textfield_getlayoutinfo does, hand it to the
// cache. Null when there is no owner or the owner yields no font.
t_jfont *makeFont(t_textfield *x) {
  t_jfont *font = x->owner ? jbox_createfont(x->owner) : nullptr;
  if (font && x->underline) jfont_set_underline(font, 1);
  return font;
}

// Carriage returns and line feeds at either end add lines the measure
// leaves out; a text of nothing else counts each.
t_atom_long extraLines(const char *text) {
  // Two breaks before "ab" and one after it give 3. An empty text gives 0.
  const size_t n = std::strlen(text);
  auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
  size_t head = 0;
  while (head < n && isBreak(text[head])) ++head;
  // Without this return, a text made only of breaks would be counted from both ends, twice over.
  if (head == n) return (t_atom_long)n;
  size_t tail = 0;
  while (tail < n && isBreak(text[n - 1 - tail])) ++tail;
  return (t_atom_long)(head + tail);
}

// Puts first then second in the buffer. A new buffer of exactly the
// combined length + 1 is made when asked or when the text outgrows the old
// one; the old buffer is freed last, so either part may lie inside it.
t_zel_err rebuild(t_textfield *x, const char *first, const char *second, bool exact) {
  // Both lengths are taken before any byte moves, since the parts may lie in the buffer about to
  // be overwritten.
  const size_t a = std::strlen(first), b = std::strlen(second);
  const size_t room = a + b;
  // Only textfield_settext comes this way, with an empty second part. The move must allow overlap
  // because the new text may be a tail of the present one.
  if (!exact && (t_atom_long)room <= x->capacity) {
    std::memmove(x->text, first, a);
    std::memmove(x->text + a, second, b);
    x->text[room] = 0;
    return KERR_NONE;
  }
  auto *next = static_cast<char *>(sysmem_newptr((long)room + 1));
  // On failure the old buffer, its text and its capacity are all still in place.
  if (!next) return KERR_OUTOFMEM;
  std::memcpy(next, first, a);
  std::memcpy(next + a, second, b);
  next[room] = 0;
  sysmem_freeptr(x->text);
  x->text = next;
  x->capacity = (t_atom_long)room;
  return KERR_NONE;
}

// The owner's rectangle of that name: a box's own accessors, else the
// attribute.
bool getRect(t_textfield *x, t_symbol *name, double r[4]) {
  if (zel::patcher::asBox(x->owner)) return jbox_getrect(x->owner, name, r) == KERR_NONE;
  return object_attr_getdouble_array(x->owner, name, 4, r) == 4;
}

// Chooses between box accessor and attribute by the same test as getRect, so a rectangle is
// written back by the route it was read from.
void setRect(t_textfield *x, t_symbol *name, const double r[4]) {
  if (zel::patcher::asBox(x->owner))
    jbox_setrect(x->owner, name, r[0], r[1], r[2], r[3]);
  else
    object_attr_setdouble_array(x->owner, name, 4, r);
}

void tellViews(t_textfield *x, t_symbol *what) {
  if (t_object *p = patcherOf(x)) jpatcher_boxnotify(p, x->owner, what);
}

// ---- class functions ----

void *fieldNew(t_symbol *, long argc, t_atom *argv) {
  // Arguments are the owner object, which is required, and optionally a dictionary whose text
  // entry gives the first contents.
  t_object *owner = argc > 0 && argv[0].a_type == atomtype_obj ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
  if (!owner) {
    error("textfield_new: first parameter needs to be the owner.");
    return nullptr;
  }
  auto *x = static_cast<t_textfield *>(object_alloc(g_class));
  if (!x) return nullptr;
  // Without its store (memory ran out) the field could not register to
  // hear its own notices.
  if (!x->obex) {
    freeobject(&x->ob);
    return nullptr;
  }
  x->owner = owner;
  x->text = static_cast<char *>(sysmem_newptr(kFirstCapacity + 1));
  if (!x->text) {
    error("textfield_new: can't allocate text buffer.");
    freeobject(&x->ob);
    return nullptr;
  }
  x->text[0] = 0;
  x->capacity = kFirstCapacity;
  // Margins run left, top, right, bottom: elements 0 and 2 are added to widths, 1 and 3 to
  // heights. With these defaults a text 50 wide needs a box 58 wide.
  const double colour[4] = {0, 0, 0, 1}, margins[4] = {4, 3, 4, 3};
  std::memcpy(x->textcolor, colour, sizeof colour);
  std::memcpy(x->textmargins, margins, sizeof margins);
  x->emptytext = ps_;
  x->editonclick = x->selectallonedit = x->wordwrap = x->wantsreturn = x->visible = x->justification = 1;
  // It hears its own notices without attaching to itself; it takes its
  // fresh name only when someone first asks for it (to attach, say), so
  // that the boxes of a patcher keep no registration for their fields.
  zel::registration::registerOnDemand(ps_nobox, x);
  object_obex_autostimulate_set(x, 1);
  if (argc > 1 && argv[1].a_type == atomtype_obj) {
    auto *d = static_cast<t_object *>(atom_getobj(argv + 1));
    t_atom text;
    // The text entry may be a symbol or an object answering getptr; anything else leaves the field
    // empty. This constructor does not set ready, and while that is zero, storing the text neither
    // resizes the owner nor notifies anyone.
    if (d && object_classname(d) == ps_dictionary &&
        dictionary_getatom(reinterpret_cast<t_dictionary *>(d), ps_text, &text) == KERR_NONE) {
      if (text.a_type == atomtype_sym) {
        textfield_settext(&x->ob, atom_getsym(&text)->s_name);
      } else if (text.a_type == atomtype_obj && atom_getobj(&text) &&
                 zgetfn(static_cast<t_object *>(atom_getobj(&text)), ps_getptr)) {
        auto *t = static_cast<const char *>(object_method(static_cast<t_object *>(atom_getobj(&text)), ps_getptr));
        if (t) textfield_settext(&x->ob, t);
      }
    }
  }
  return x;
}

// The field leaves the notification system before its memory goes. The cached font must be dropped
// before the layout record is freed, because the record holds the only pointer to it.
void fieldFree(t_textfield *x) {
  object_detach_byptr(x, x);
  object_unregister(x);
  sysmem_freeptr(x->text);
  x->text = nullptr;
  textfield_dropcache(x);
  sysmem_freeptr(x->layout);
  x->layout = nullptr;
}

// Hands out the live buffer, not a copy. The cache goes first because the caller may write into
// it, up to capacity characters plus the closing zero. The pointer lasts until the buffer is next
// replaced, and an edit made through it is announced only by calling textfield_textchanged.
t_zel_err fieldGettextptr(t_textfield *x, char **text, t_atom_long *capacity) {
  if (!x || !text) return KERR_GENERIC;
  textfield_dropcache(x);
  *text = x->text;
  if (capacity) *capacity = x->capacity;
  return KERR_NONE;
}

// Builds a layout of what this view should show, set to the box's size less the margins. The
// owner's own getptr_forview has precedence over the field's, and emptytext stands in when the
// result is empty. The caller destroys the layout.
t_zel_err fieldNewtextlayout(t_textfield *x, t_object *view, t_jtextlayout **out) {
  const char *text = nullptr;
  method own = x->owner ? zgetfn(x->owner, ps_getptr_forview) : nullptr;
  if (own)
    text = zel::invoke<const char *>(own, x->owner, &x->ob, view);
  else
    text = textfield_getptr_forview(&x->ob, view);
  if (!text || !*text) text = x->emptytext ? x->emptytext->s_name : "";
  if (!out) return KERR_GENERIC;
  t_jgraphics *g = patcherview_get_jgraphics(view);
  *out = g ? jtextlayout_withbgcolor(g, nullptr) : nullptr;
  if (!*out) return KERR_GENERIC;
  t_jfont *font = makeFont(x);
  // By now the layout exists, so an error return can still leave one in the caller's hands;
  // textfield_paint therefore destroys it on either outcome.
  if (!font) return KERR_GENERIC;
  t_rect r{0, 0, 0, 0};
  if (inPresentation(x)) {
    jbox_get_rect_for_view(x->owner, view, &r);
  } else {
    double pr[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(x->owner, ps_patching_rect, 4, pr);
    r = t_rect{pr[0], pr[1], pr[2], pr[3]};
  }
  const double *m = x->textmargins;
  // The ellipsis setting outranks wordwrap: with both on, only the ellipsis flag is passed. No
  // flag at all means the text wraps.
  const int flags = x->useellipsis ? JGRAPHICS_TEXTLAYOUT_USEELLIPSIS : (x->wordwrap ? 0 : JGRAPHICS_TEXTLAYOUT_NOWRAP);
  // With the default margins, a box of 100 by 22 leaves 92 by 16 for the text.
  jtextlayout_set(*out, text, font, 0, 0, r.width - m[0] - m[2], r.height - m[1] - m[3], x->justification, flags);
  jfont_destroy(font);
  return KERR_NONE;
}

t_jfont *fieldCreatefont(t_textfield *x) { return makeFont(x); }

t_zel_err fieldAppendtodictionary(t_textfield *x, t_dictionary *d) {
  if (!d) return KERR_NONE;
  return dictionary_appendstring(d, ps_text, x->text);
}

// Until ready is set, any notice just drops the cache. Afterwards the field reacts only to changes
// of its own attributes, and other senders are ignored.
t_zel_err fieldNotify(t_textfield *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (!x->ready) {
    textfield_dropcache(x);
    return KERR_NONE;
  }
  // Every box's field hears each attribute it loads: look the names up once.
  if (sender != x || msg != ps_attr_modified || !data) return KERR_NONE;
  t_symbol *name = zel::patcher::attrName(static_cast<t_object *>(data));
  if (!name) return KERR_NONE;
  if (!patcherOf(x)) {
    error("textfield_notify: no patcher.");
    return KERR_NONE;
  }
  // These change the layout, so the cache goes too. With wrapping off the wrap width stays at
  // kNoWrap, and the cache test alone would miss a change of margins.
  static t_symbol *const kRelayout[] = {ps_textmargins, ps_wordwrap, ps_useellipsis,
                                        ps_justification};
  // These leave the cached measurement in place and only have the views told.
  static t_symbol *const kRedraw[] = {ps_textcolor,   ps_noactivate, ps_readonly,  ps_autoscroll,
                                      ps_wantsreturn, ps_wantstab,   ps_underline, ps_editonclick};
  for (t_symbol *n : kRelayout)
    if (name == n) {
      textfield_dropcache(x);
      tellViews(x, name);
      return KERR_NONE;
    }
  for (t_symbol *n : kRedraw)
    if (name == n) {
      tellViews(x, name);
      return KERR_NONE;
    }
  return KERR_NONE;
}

// The attributes in the order they are listed.
const char *const kAttributeOrder[] = {
    "owner",       "textcolor",  "textmargins", "editwhenunlocked", "editonclick", "selectallonedit",
    "noactivate",  "readonly",   "wordwrap",    "useellipsis",      "autoscroll",  "wantsreturn",
    "wantstab",    "autofixwidth", "isediting", "editview",         "dontsave",    "visible",
    "ready",       "emptytext",  "underline",   "justification",    "ownertextcolor"};

// The array is newly allocated on each call and not kept here, so it passes to the caller. If
// memory runs out, the count is 0 and the array null.
t_zel_err fieldAttrGetnames(t_textfield *, long *count, t_symbol ***names) {
  // The count follows the table, not the class: an attribute added in addAttributes is listed only
  // once its name is in kAttributeOrder as well.
  constexpr long n = (long)(sizeof kAttributeOrder / sizeof kAttributeOrder[0]);
  *names = static_cast<t_symbol **>(sysmem_newptr(n * (long)sizeof(t_symbol *)));
  *count = *names ? n : 0;
  for (long i = 0; i < *count; ++i) (*names)[i] = gensym(kAttributeOrder[i]);
  return *names ? KERR_NONE : KERR_OUTOFMEM;
}

// Methods of the class that only code calls, with native arguments.
void addMethods(t_class *c) {
  struct Entry {
    const char *name;
    method fn;
  };
  const Entry entries[] = {
      {"newtextlayout", asMethod(fieldNewtextlayout)},
      {"createfont", asMethod(fieldCreatefont)},
      {"paint", asMethod(+[](t_textfield *x, t_object *view) { textfield_paint(&x->ob, view); })},
      {"settext", asMethod(+[](t_textfield *x, const char *t) -> t_zel_err { return textfield_settext(&x->ob, t); })},
      {"appendtext",
       asMethod(+[](t_textfield *x, const char *t) -> t_zel_err { return textfield_appendtext(&x->ob, t); })},
      {"prependtext",
       asMethod(+[](t_textfield *x, const char *t) -> t_zel_err { return textfield_prependtext(&x->ob, t); })},
      {"gettextptr", asMethod(fieldGettextptr)},
      {"getptr", asMethod(+[](t_textfield *x) -> char * { return textfield_getptr(&x->ob); })},
      {"getptr_forview",
       asMethod(+[](t_textfield *x, t_object *view) -> const char * { return textfield_getptr_forview(&x->ob, view); })},
      {"seteditview", asMethod(+[](t_textfield *x, t_object *view) { textfield_seteditview(&x->ob, view); })},
      {"textchanged", asMethod(+[](t_textfield *x) { textfield_textchanged(&x->ob); })},
      {"notify", asMethod(fieldNotify)},
      {"getlayoutinfo", asMethod(+[](t_textfield *x, t_atom_long ws, double *w, double *h, t_atom_long *lines,
                                     double *mw, double *mh) { textfield_getlayoutinfo(&x->ob, (long)ws, w, h, lines, mw, mh); })},
      {"appendtodictionary", asMethod(fieldAppendtodictionary)},
      {"getowner", asMethod(+[](t_textfield *x) -> void * { return x->owner; })},
      {"attr_getnames", asMethod(fieldAttrGetnames)},
  };
  // Registered as untyped, so nothing checks or converts the arguments. A caller must pass exactly
  // the types in the function's signature.
  for (const Entry &e : entries) class_addmethod(c, e.fn, e.name, atomtype_cant, 0);
}

void addAttributes(t_class *c) {
  // Closed to setting by code and by users alike. The attributes marked so are changed by writing
  // the struct, as textfield_seteditview does for editview.
  const long closed = attrflag_set_closed | attrflag_user_set_closed;
  class_addattr(c, attr_offset_new("owner", ps_object, closed, nullptr, nullptr, offsetof(t_textfield, owner)));
  class_addattr(c, attr_offset_array_new("textcolor", ps_float64, 4, 0, nullptr, nullptr, 0,
                                         offsetof(t_textfield, textcolor)));
  class_addattr(c, attr_offset_array_new("textmargins", ps_float64, 4, 0, nullptr, nullptr, 0,
                                         offsetof(t_textfield, textmargins)));
  // Each of these is registered as a single char at its offset, so the struct member must have
  // that size.
  auto flag = [&](const char *name, long offset, long flags = 0) {
    class_addattr(c, attr_offset_new(name, ps_char, flags, nullptr, nullptr, offset));
  };
  flag("editwhenunlocked", offsetof(t_textfield, editwhenunlocked));
  flag("editonclick", offsetof(t_textfield, editonclick));
  flag("selectallonedit", offsetof(t_textfield, selectallonedit));
  flag("noactivate", offsetof(t_textfield, noactivate));
  flag("readonly", offsetof(t_textfield, readonly));
  flag("wordwrap", offsetof(t_textfield, wordwrap));
  flag("useellipsis", offsetof(t_textfield, useellipsis));
  flag("autoscroll", offsetof(t_textfield, autoscroll));
  flag("wantsreturn", offsetof(t_textfield, wantsreturn));
  flag("wantstab", offsetof(t_textfield, wantstab));
  flag("autofixwidth", offsetof(t_textfield, autofixwidth));
  flag("isediting", offsetof(t_textfield, isediting));
  class_addattr(c,
                attr_offset_new("editview", ps_object, closed, nullptr, nullptr, offsetof(t_textfield, editview)));
  flag("dontsave", offsetof(t_textfield, dontsave));
  flag("visible", offsetof(t_textfield, visible));
  flag("ready", offsetof(t_textfield, ready), closed);
  class_addattr(c, attr_offset_new("emptytext", ps_symbol, 0, nullptr, nullptr, offsetof(t_textfield, emptytext)));
  flag("underline", offsetof(t_textfield, underline));
  flag("justification", offsetof(t_textfield, justification));
  flag("ownertextcolor", offsetof(t_textfield, ownertextcolor));
}

// Sizes the box on one rectangle name, the width kept between the current
// width and the limit.
void fitOn(t_textfield *x, const char *name, double limit, bool growing) {
  // Without growing, both limits are the current width, so normally just the height follows the
  // text. When growing, the larger of limit and current width is the maximum, so a box already
  // past the canvas edge is not narrowed by it.
  double r[4] = {0, 0, 0, 0};
  if (!getRect(x, gensym(name), r)) return;
  textfield_sizeboxtofittext(&x->ob, gensym(name), r[2], growing ? std::max(limit, r[2]) : r[2]);
}

}  // namespace

namespace {

// Boxes may be made before the ordered start-up: the box base gets this
// class's registration as soon as the library loads.
[[maybe_unused]] const bool g_handedToBoxes = (zel::patcher::setTextfieldClassInit(textfield_initclass), true);

}  // namespace

void textfield_initclass() {
  // May be called from the early hand-over to the box base and again at start-up; only the first
  // call registers.
  if (g_class) return;
  t_class *c = class_new("textfield", asMethod(fieldNew), asMethod(fieldFree), sizeof(t_textfield), nullptr,
                         atomtype_gimme, 0);
  class_obexoffset_set(c, offsetof(t_textfield, obex));
  addMethods(c);
  addAttributes(c);
  class_register(ps_nobox, c);
  // Set last, so casts succeed only once the methods and attributes are in place.
  g_class = c;
}

// Checks for a freed object before asking for its class, and so yields null instead of a wrong
// pointer.
t_textfield *textfield_cast(t_object *x) {
  return x && g_class && !object_isnogood(x) && object_class(x) == g_class ? reinterpret_cast<t_textfield *>(x)
                                                                            : nullptr;
}

// Invalidates by removing only the font. The record and its numbers stay, so textfield_layout can
// still return the last measurement after a drop.
void textfield_dropcache(t_textfield *x) {
  if (!x->layout) return;
  if (x->layout->font) jfont_destroy(x->layout->font);
  x->layout->font = nullptr;
}

const t_textfield_layout &textfield_layout(const t_textfield *x) {
  // A field never measured gets this shared, zeroed record, so callers always have something to
  // read.
  static const t_textfield_layout none{};
  return x->layout ? *x->layout : none;
}

t_zel_err textfield_settext(t_object *tf, const char *text) {
  t_textfield *x = field(tf);
  if (!x || !text) return KERR_GENERIC;
  // An equal text causes no resizing and no notices. This also holds after an edit made directly
  // in the buffer, which needs its own call to textfield_textchanged.
  if (std::strcmp(x->text, text) == 0) return KERR_NONE;
  if (rebuild(x, text, "", false) != KERR_NONE) {
    error("textfield_settext: out of memory");
    return KERR_OUTOFMEM;
  }
  textfield_textchanged(tf);
  return KERR_NONE;
}

t_zel_err textfield_appendtext(t_object *tf, const char *text) {
  t_textfield *x = field(tf);
  // Always makes a new buffer: "ab" plus "cd" gives 5 bytes and a capacity of 4. Pointers handed
  // out earlier become invalid, and even an empty addition counts as a change.
  if (!x || !text || rebuild(x, x->text, text, true) != KERR_NONE) return KERR_GENERIC;
  textfield_textchanged(tf);
  return KERR_NONE;
}

t_zel_err textfield_prependtext(t_object *tf, const char *text) {
  t_textfield *x = field(tf);
  if (!x || !text || rebuild(x, text, x->text, true) != KERR_NONE) return KERR_GENERIC;
  textfield_textchanged(tf);
  return KERR_NONE;
}

char *textfield_getptr(t_object *tf) {
  t_textfield *x = field(tf);
  if (!x) return nullptr;
  // The pointer is writable, so a measurement made before the call can't be relied on after it.
  textfield_dropcache(x);
  return x->text;
}

const char *textfield_getptr_forview(t_object *tf, t_object *view) {
  t_textfield *x = field(tf);
  if (!x) return nullptr;
  // An unlocked view shows the text as typed, with its "#" arguments; a locked view, or none, gets
  // the field's current text.
  if (view && !patcherview_get_locked(view))
    if (const char *frozen = frozenText(x)) return frozen;
  textfield_dropcache(x);
  return x->text;
}

void textfield_getlayoutinfo(t_object *tf, long whitespace, double *width, double *height, t_atom_long *lines,
                             double *minwidth, double *minheight) {
  // Width and height go both ways: the width passed in sets where the text wraps, and both return
  // the size needed including margins. On an early return they may be left as they were.
  t_textfield *x = field(tf);
  if (!x || !width || !height) return;
  if (!x->layout) x->layout = static_cast<t_textfield_layout *>(sysmem_newptrclear(sizeof(t_textfield_layout)));
  t_textfield_layout *c = x->layout;
  if (!c) return;
  t_jfont *font = makeFont(x);
  if (!font) return;
  const char *text = x->text;
  // The longer of the two texts is measured. The cache can't tell which one it was made from, so
  // this case measures afresh each time.
  if (const char *frozen = frozenText(x); frozen && std::strlen(frozen) > std::strlen(text)) {
    text = frozen;
    textfield_dropcache(x);
  }
  const t_atom_long extra = extraLines(text);
  // The cached font's em is the em of an equal font: measured only anew.
  const bool sameFont = c->font && jfont_isequalto(c->font, font);
  if (!sameFont) {
    double emw = 0, emh = 0;
    jfont_get_em_dimensions(font, &emw, &emh);
    c->emwidth = roundUp(emw);
    c->emheight = roundUp(emh);
  }
  *width = std::max(*width, c->emwidth);
  *height = std::max(*height, c->emheight);
  const double *m = x->textmargins;
  // Uses the width already raised to at least one em. With the default margins, 100 leaves 92 for
  // wrapping.
  const double wrap = x->wordwrap ? *width - m[0] - m[2] : kNoWrap;
  const t_atom_long ws = whitespace ? 1 : 0;
  if (sameFont && c->whitespace == ws && c->wrapwidth == wrap) {
    jfont_destroy(font);
  } else {
    // Releases the previous font before its pointer is replaced below. The em sizes in the record
    // survive this.
    textfield_dropcache(x);
    double w = 0, h = 0;
    t_atom_long n = 0;
    jfont_text_measuretext_wrapped(font, text, wrap, ws, &w, &h, &n);
    w = std::max(w, c->emwidth);
    h = std::max(h, c->emheight);
    // Added to the height only: with a font height of 15, two extra lines add 30, while the line
    // count reported stays the measured one.
    if (extra > 0) {
      t_jgraphics_font_extents e{};
      jfont_extents(font, &e);
      h += (double)extra * e.height;
    }
    // Rounded before the margins are added: a text 50.2 wide becomes 51, then 59 with the default
    // margins.
    c->width = m[0] + m[2] + roundUp(w);
    c->height = m[1] + m[3] + roundUp(h);
    c->minwidth = c->emwidth + m[0] + m[2];
    c->minheight = c->emheight + m[1] + m[3];
    c->lines = n;
    c->wrapwidth = wrap;
    c->whitespace = ws;
    // The cache takes over the font here, which also marks the numbers above as current.
    c->font = font;
  }
  *width = c->width;
  *height = c->height;
  if (lines) *lines = c->lines;
  if (minwidth) *minwidth = c->minwidth;
  if (minheight) *minheight = c->minheight;
}

void textfield_sizeboxtofittext(t_object *tf, t_symbol *rectname, double minwidth, double maxwidth) {
  t_textfield *x = field(tf);
  if (!x || !x->owner || !rectname) return;
  double r[4] = {0, 0, 0, 0};
  if (!getRect(x, rectname, r)) return;
  // Measures at the widest allowed width first, to learn how much of it the text really uses.
  double w = maxwidth, h = r[3], mw = 0, mh = 0;
  t_atom_long lines = 0;
  textfield_getlayoutinfo(tf, 1, &w, &h, &lines, &mw, &mh);
  const double lower = std::max(mw, minwidth);
  const double measured = w;
  // An empty text keeps the box's present width instead of shrinking to the minimum.
  double width = x->text[0] ? measured : r[2];
  if (width < lower)
    width = lower;
  else if (width > maxwidth)
    width = maxwidth;
  // A changed width can change the wrapping, so the height must be measured again. With limits of
  // 60 and 200, a text measuring 130 is taken as it is, while one measuring 40 is widened to 60
  // and remeasured. Both variables are reset first because the call overwrote them.
  if (width != measured) {
    w = width;
    h = r[3];
    textfield_getlayoutinfo(tf, 1, &w, &h, &lines, &mw, &mh);
  }
  r[2] = width;
  // Even an empty text keeps room for one em of height plus the margins.
  r[3] = std::max(h, mh);
  setRect(x, rectname, r);
}

// The order matters: the cache goes first, then the rectangles are fitted, and only then do the
// views and the owner hear of it, so they find the new size. The drop happens even when the rest
// is skipped.
void textfield_textchanged(t_object *tf) {
  t_textfield *x = field(tf);
  if (!x) return;
  textfield_dropcache(x);
  if (!x->ready || layoutDeferred(x)) return;
  if (t_object *patcher = patcherOf(x); patcher && x->editwhenunlocked) {
    t_object *zel = ps_zel->s_thing;
    // Growing needs an edit in progress, the field's own setting and the global one.
    const bool growing = x->isediting && x->autofixwidth && zel && object_attr_getlong(zel, ps_autofixwidth);
    double limit = kNoWrap;
    bool viewInPresentation = false;
    if (growing) {
      t_object *view = x->editview ? x->editview : jpatcher_get_firstview(patcher);
      if (view) {
        t_rect visible{0, 0, 0, 0}, box{0, 0, 0, 0};
        visibleCanvas(view, &visible);
        jbox_get_rect_for_view(x->owner, view, &box);
        // A canvas from 0 to 500 and a box at 120 give 500 - 120 - 5 = 375. If the canvas is
        // unknown the result may be negative, and fitOn then falls back on the current width.
        limit = visible.x + visible.width - box.x - kGrowMargin;
        viewInPresentation = patcherview_get_presentation(view) != 0;
      }
    }
    // Only the rectangle shown in the view being edited may widen; the other one is fitted at its
    // current width.
    if (inPresentation(x)) fitOn(x, "presentation_rect", limit, growing && viewInPresentation);
    fitOn(x, "patching_rect", limit, growing && !viewInPresentation);
  }
  if (patcherOf(x)) tellViews(x, ps_textchanged);
  object_method(x->owner, ps_textchanged);
}

void textfield_paint(t_object *tf, t_object *view) {
  t_textfield *x = field(tf);
  // The view in which the text is being edited is skipped; the other views still draw the field.
  if (!x || !view || view == x->editview) return;
  t_jgraphics *g = patcherview_get_jgraphics(view);
  if (!g) return;
  t_jtextlayout *layout = nullptr;
  if (fieldNewtextlayout(x, view, &layout) == KERR_NONE) {
    t_jrgba colour{0, 0, 0, 1};
    // Tests the field's own text, so an empty field gets the placeholder colour. Otherwise the
    // owner's method decides, then its textcolor attribute, and black if that does not give four
    // numbers.
    if (!x->text[0]) {
      jcolor_getcolor(ps_toolbar_searchbar_emptytext, &colour, nullptr);
    } else if (method own = zgetfn(x->owner, ps_gettextdisplaycolor)) {
      zel::invoke<void>(own, x->owner, &colour);
    } else {
      double c[4] = {0, 0, 0, 1};
      if (object_attr_getdouble_array(x->owner, ps_textcolor, 4, c) == 4) colour = t_jrgba{c[0], c[1], c[2], c[3]};
    }
    jtextlayout_settextcolor(layout, &colour);
    jtextlayout_draw(layout, g);
  }
  jtextlayout_destroy(layout);
}

void textfield_seteditview(t_object *tf, t_object *view) {
  t_textfield *x = field(tf);
  if (!x) return;
  // A null view ends the edit. While one is set, textfield_paint leaves that view alone and
  // textfield_textchanged uses it to find the limit for growing.
  x->editview = view;
  x->isediting = view ? 1 : 0;
}
