// See jinlet.h. Both classes share one record and one set of methods; the
// kind decides which way the patcher's end points.
#include "patcheredit/jinlet.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "patcheredit/jbox_assist.h"
#include "patcheredit/patcheredit_links_internal.h"
#include "zel/host/jbox.h"
#include "zel/host/patcher_access.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/binbuf.h"
#include "zel/class.h"
#include "zel/host/patcher_links.h"
#include "zel/dictionary.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/inlet.h"
#include "zel/jbox.h"
#include "zel/jcolor.h"
#include "zel/jfont.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_color.h"
#include "zel/jgraphics_path.h"
#include "zel/jgraphics_pattern.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_lines.h"
#include "zel/jtextlayout.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/outlet.h"
#include "zel/patcherview.h"
#include "zel/style.h"
#include "zel/sysmem.h"
#include "zel/zelstring.h"
#include "zel/host/graphics_links.h"

namespace nb = zel::patcheredit::links;

namespace zel::patcheredit {
namespace {

using zel::asMethod;

// The box must stay the first member: the code casts between t_object, t_jbox and this record at
// the same address.
struct InOutBox {
  t_jbox box;
  void *io;            // the patcher's inlet (inlet box) or outlet (outlet box)
  t_string *comment;   // owned
  t_object *patcher;
  // A cached copy that painting and saving refresh. readIndex gives the current number.
  t_atom_long index;   // on the containing box, from 1; 0 without one
  t_jrgba tricolor;
  char cool;           // inlet box only
  void *own;           // the box's own outlet (inlet box) or inlet (outlet box)
};

// Set once by the init functions. Besides holding the classes, they are how isInlet tells the two
// kinds of box apart.
t_class *g_inlet = nullptr, *g_outlet = nullptr;

t_symbol *noImbedKey() { return ps_hashnoimbedinoutlets; }

bool isInlet(const InOutBox *x) { return object_class(const_cast<t_object *>(&x->box.ob)) == g_inlet; }
// The last test keeps an object with a null class from matching while neither class is registered.
bool isInOutBox(t_object *o) {
  return o && (object_class(o) == g_inlet || object_class(o) == g_outlet) && (g_inlet || g_outlet);
}

// The box that contains this patcher, or null for a patcher that sits in no box. Callers must
// handle the null.
t_object *holderOf(const InOutBox *x) { return x->patcher ? jpatcher_get_box(x->patcher) : nullptr; }

// The presence of the key is enough to refuse; its value isn't looked at.
bool refusesIo(t_object *holder) {
  t_object *v = nullptr;
  return holder && object_obex_lookup(holder, noImbedKey(), &v) == KERR_NONE;
}

// Reached from two sides: inoutNew calls it when the box is made inside a patcher that already has
// a holder, and "imbed" calls it with a holder passed in.
void offerTo(InOutBox *x, t_object *holder) {
  if (!holder || !x->io || refusesIo(holder)) return;
  if (isInlet(x))
    jbox_inlet(holder, x->io);
  else
    jbox_outlet(holder, x->io);
}

// Asks the holder each time, because the number depends on the holder's other inlets or outlets
// and can change without this box being touched.
t_atom_long readIndex(const InOutBox *x) {
  t_object *holder = holderOf(x);
  if (!holder || !x->io) return 0;
  return isInlet(x) ? jbox_getinletindex(holder, x->io) : jbox_getoutletindex(holder, x->io);
}

// Never null. The pointer belongs to the comment string, so use it before the comment is changed
// or freed.
const char *commentText(const InOutBox *x) {
  const char *t = x->comment ? string_getptr(x->comment) : nullptr;
  return t ? t : "";
}

// ---- life

void *inoutNew(t_class *c, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d || !c) return nullptr;
  auto *x = static_cast<InOutBox *>(object_alloc(c));
  if (!x) return nullptr;
  // Freeing here runs inoutFree on a box that has no inlet, outlet or comment yet, which is why
  // inoutFree tests each of them.
  if (jbox_new(&x->box.ob, 38, argc, argv) != KERR_NONE || !x->box.patcher) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->patcher = x->box.patcher;
  // The forwarding target has to exist before the inlet that points to it. An inlet box therefore
  // makes its own outlet first, while an outlet box makes the patcher's outlet first.
  if (c == g_inlet) {
    x->own = outlet_new(x, nullptr);
    x->io = inlet4(x->patcher, x->own, nullptr, nullptr);
    inlet_chain(x->io);
  } else {
    x->io = outlet_new(x->patcher, nullptr);
    x->own = inlet4(x, x->io, nullptr, nullptr);
    inlet_chain(x->own);
  }
  x->box.object = &x->box.ob;
  // Must exist before the attributes are processed: commentSet ignores the text when there is no
  // string object, and a saved comment would be lost.
  x->comment = string_new("");
  x->index = 0;
  offerTo(x, holderOf(x));
  // Comes after the inlet and outlet are made, and before jbox_ready, so the box is announced with
  // its saved attributes in place.
  attr_dictionary_process(x, d);
  jbox_ready(&x->box.ob);
  return x;
}

void *inletNew(t_symbol *, long argc, t_atom *argv) { return inoutNew(g_inlet, argc, argv); }
void *outletNew(t_symbol *, long argc, t_atom *argv) { return inoutNew(g_outlet, argc, argv); }

// The patcher's inlet or outlet goes first, while the holder and its parent can still be reached
// through the box, then the box itself, then the comment.
void inoutFree(InOutBox *x) {
  t_object *holder = holderOf(x);
  t_object *parent = holder ? jbox_get_patcher(holder) : nullptr;
  if (x->io) {
    if (parent)
      // Frees the parent's cords there, the inlet (outlet) itself, and lays
      // the holder's inlets and outlets out again.
      jpatcher_freelinesconnectedto(parent, holder, 1, x->io);
    else
      freeobject(static_cast<t_object *>(x->io));
    x->io = nullptr;
  }
  // Asked for after the inlet or outlet is gone, so that peers read their new numbers when they
  // repaint. With the first of three removed, 2 and 3 become 1 and 2.
  jbox_redrawpeers(&x->box.ob);
  jbox_free(&x->box.ob);
  // string_free is only the class destructor: the object goes through freeobject.
  if (x->comment) freeobject(reinterpret_cast<t_object *>(x->comment));
  x->comment = nullptr;
}

// ---- attributes

t_zel_err commentGet(InOutBox *x, t_object *, long *ac, t_atom **av) {
  if (!ac || !av) return KERR_GENERIC;
  if (!x->comment) {
    *ac = 0;
    return KERR_NONE;
  }
  char alloc = 0;
  if (atom_alloc(ac, av, &alloc) != KERR_NONE) return KERR_OUTOFMEM;
  // The whole text is one symbol, so a comment of two words comes back as one atom. An empty
  // comment gives the empty symbol, not zero atoms.
  atom_setsym(*av, gensym(commentText(x)));
  *ac = 1;
  return KERR_NONE;
}

// Only the first atom is used, and no atoms at all clears the comment. The text is replaced inside
// the existing string object, so x->comment itself stays the same.
t_zel_err commentSet(InOutBox *x, t_object *, long ac, t_atom *av) {
  if (!x->comment) return KERR_NONE;
  t_symbol *s = ac > 0 && av ? atom_getsym(av) : ps_;
  object_method(x->comment, ps_setvaluetext, (void *)(s ? s->s_name : ""));
  return KERR_NONE;
}

// ---- saving and arguments

void inoutJsave(InOutBox *x, t_dictionary *d) {
  if (!d) return;
  // Refreshed here because the cached number may be stale if the box hasn't been painted since the
  // holder's inlets or outlets changed.
  x->index = readIndex(x);
  if (x->comment) dictionary_appendsym(d, ps_comment, gensym(commentText(x)));
  dictionary_appendlong(d, ps_index, x->index);
}

t_atom_long inoutGetindex(InOutBox *x) { return readIndex(x); }

// The older text form: x, y and a square size; a comment read with it waits
// under "g_inout_binlet" and is taken once.
long inoutStdargs(t_dictionary *d, t_symbol *, long argc, t_atom *argv) {
  std::string text;
  bool commented = false;
  if (auto *waiting = reinterpret_cast<t_binbuf *>(ps_g_inout_binlet->s_thing)) {
    // Cleared before the text is read, so the waiting comment goes to this box alone. It is used
    // up even when there is no dictionary to put it in.
    ps_g_inout_binlet->s_thing = nullptr;
    // The text is written into a handle, unterminated.
    t_handle h = sysmem_newhandle(0);
    t_ptr_size size = 0;
    if (h && binbuf_totext(waiting, h, &size) == 0 && size > 0) {
      text.assign(*h, size);
      commented = true;
    }
    if (h) sysmem_freehandle(h);
    freeobject(reinterpret_cast<t_object *>(waiting));
  }
  if (d) {
    t_atom r[4];
    // Missing arguments count as 0. The third value serves as width and height: 100 50 15 becomes
    // the rectangle 100 50 15 15.
    for (long i = 0; i < 3; ++i) atom_setfloat(r + i, i < argc && argv ? atom_getfloat(argv + i) : 0);
    r[3] = r[2];
    dictionary_appendatoms(d, ps_patching_rect, 4, r);
    if (commented) dictionary_appendsym(d, ps_comment, gensym(text.c_str()));
  }
  return 0;
}

// ---- painting

void rgbaOf(t_object *o, t_symbol *attr, t_jrgba &c) {
  // The colour is written only when all four values are read, so each caller's preset colour
  // remains as the fallback.
  double v[4] = {0, 0, 0, 1};
  if (o && object_attr_getdouble_array(o, attr, 4, v) == 4) c = {v[0], v[1], v[2], v[3]};
}

void inoutPaint(InOutBox *x, t_object *view) {
  // Painting is also where a changed number is noticed. The new value is stored before the peers
  // are redrawn, so the next paint finds the two equal and asks for no further redraw.
  const t_atom_long now = readIndex(x);
  if (now != x->index) {
    x->index = now;
    jbox_redrawpeers(&x->box.ob);
  }
  t_jgraphics *g = zel::graphics::links::view_jgraphics(view);
  t_rect r{0, 0, 0, 0};
  if (!g || jbox_get_rect_for_view(&x->box.ob, view, &r) != KERR_NONE) return;
  const double w = r.width, h = r.height;
  t_jrgba bg{1, 1, 1, 1}, tri = x->tricolor, text{1, 1, 1, 1};
  rgbaOf(x->patcher, ps_bgcolor, bg);
  rgbaOf(x->patcher, ps_textcolor_inverse, text);
  rgbaOf(&x->box.ob, ps_tricolor, tri);
  const bool inlet = isInlet(x);
  // Applied last, so a cold inlet's colour overrides the box's own "tricolor".
  if (inlet && x->cool) jcolor_getcolor(ps_patcher_cool_inlet, &tri, nullptr);

  jgraphics_set_source_jrgba(g, &bg);
  jgraphics_rectangle(g, 0, 0, w, h);
  jgraphics_fill(g);

  jgraphics_save(g);
  // Maps the box to a unit square, so the triangle follows any size. In a 30 by 30 inlet box it
  // runs from (7.5, 18) and (22.5, 18) down to its tip at (15, 27). The restore below puts the
  // text back into plain coordinates.
  jgraphics_scale(g, w, h);
  // The triangle points down in both kinds. It sits at the bottom of an inlet box and at the top
  // of an outlet box, leaving the other part for the label.
  const double top = inlet ? 0.6 : 0.1, bottom = inlet ? 0.9 : 0.4;
  jgraphics_move_to(g, 0.25, top);
  jgraphics_line_to(g, 0.5, bottom);
  jgraphics_line_to(g, 0.75, top);
  jgraphics_close_path(g);
  jgraphics_set_source_jrgba(g, &tri);
  jgraphics_fill(g);
  jgraphics_restore(g);

  // Narrower boxes show the triangle alone.
  if (w < 14) return;
  char label[32];
  // Index 0 means that no holder shows this inlet or outlet, so a letter stands in for the number.
  if (x->index)
    std::snprintf(label, sizeof label, "%ld", (long)x->index);
  else
    std::snprintf(label, sizeof label, "%s", inlet ? "i" : "o");
  t_symbol *family = object_attr_getsym(x->patcher, ps_fontname);
  t_jfont *font = jfont_create(family && family->s_name[0] ? family->s_name : "Arial", 0, 0, w * 0.4);
  t_jtextlayout *layout = jtextlayout_create();
  if (font && layout) {
    // Everything is measured from the width. At width 30 the font size is 12 and the text area is
    // 18 by 15, starting at x 6 and at y 1.5 for an inlet or 13.5 for an outlet.
    jtextlayout_set(layout, label, font, 0.2 * w, (inlet ? 0.05 : 0.45) * w, 0.6 * w, 0.5 * w,
                    JGRAPHICS_TEXT_JUSTIFICATION_CENTERED, 0);
    jtextlayout_settextcolor(layout, &text);
    jtextlayout_draw(layout, g);
  }
  // Font and layout are released separately, since either one may have failed while the other was
  // made.
  if (layout) jtextlayout_destroy(layout);
  if (font) jfont_destroy(font);
}

// ---- the patcher's box

void inoutImbed(InOutBox *x, t_object *holder) { offerTo(x, holder); }

// Shows the box that holds this patcher, which takes the user up to the parent. Does nothing when
// no box holds it.
void inoutDoubleclick(InOutBox *x) {
  t_object *holder = holderOf(x);
  if (!holder) return;
  t_object *one[1] = {holder};
  zel::patcher::links::object_show(1, one, nullptr);
}

void inoutAssist(InOutBox *x, void *, long, long, char *s) {
  if (!s) return;
  const char *c = commentText(x);
  // The buffer holds ASSIST_STRING_MAX bytes with the terminator.
  if (c[0])
    std::snprintf(s, ASSIST_STRING_MAX, "\"%s\"", c);
  else
    std::snprintf(s, ASSIST_STRING_MAX, "%s",
                  isInlet(x) ? "Outputs Incoming Messages to Patcher" : "Sends Messages Out Patcher's Outlet");
}

// Builds either class from the same methods. The flag decides only the name of the attribute that
// exposes io and whether "cool" is added.
t_class *makeClass(const char *name, void *(*maker)(t_symbol *, long, t_atom *), bool inlet) {
  t_class *c = class_new(name, asMethod(maker), asMethod(inoutFree), sizeof(InOutBox), nullptr, atomtype_gimme, 0);
  if (!c) return nullptr;
  c->flags |= 0x10000004;
  // Has to run before the lines below that refine "patching_rect" and "style", since this class
  // doesn't add those attributes itself.
  jbox_initclass(c, boxflag_fixwidth);

  class_addattr(c, attribute_new("comment", ps_symbol, 0, asMethod(commentGet), asMethod(commentSet)));
  class_attr_addattr_parse(c, "comment", "style", ps_symbol, 0, "text_onesymbol");
  class_attr_addattr_parse(c, "comment", "label", ps_symbol, 0, "Comment");
  class_attr_addattr_parse(c, "comment", "category", ps_symbol, 0, "Behavior");
  class_attr_addattr_parse(c, "comment", "selfsave", ps_long, 0, "1");
  class_attr_addattr_parse(c, "comment", "basic", ps_long, 0, "1");
  class_attr_addattr_parse(c, "comment", "introduced", ps_symbol, 0, "7.0.0");

  const char *io = inlet ? "inlet" : "outlet";
  class_addattr(c, attr_offset_new(io, ps_object, 770, nullptr, nullptr, offsetof(InOutBox, io)));
  class_attr_addattr_parse(c, "patching_rect", "default", ps_atom, 0, "0. 0. 30. 30.");

  class_addattr(c, attr_offset_array_new("tricolor", ps_float64, 4, 0, nullptr, asMethod(jgraphics_attr_setrgba), 0,
                                         offsetof(InOutBox, tricolor)));
  class_attr_addattr_parse(c, "tricolor", "paint", ps_long, 0, "1");
  class_attr_addattr_parse(c, "tricolor", "style", ps_symbol, 0, "rgba");
  class_attr_addattr_parse(c, "tricolor", "label", ps_symbol, 0, "\"Triangle Color\"");
  class_attr_addattr_parse(c, "tricolor", "save", ps_long, 0, "1");
  class_attr_addattr_parse(c, "tricolor", "preview", ps_symbol, 0, "triangle_fill_270");
  class_attr_addattr_parse(c, "tricolor", "introduced", ps_symbol, 0, "7.0.0");
  class_attr_setstyle(c, "tricolor");
  class_attr_stylemap(c, "tricolor", "color");

  // The field exists in both kinds of record, but only an inlet can be set to show as cold.
  if (inlet) {
    class_addattr(c, attr_offset_new("cool", ps_char, 0, nullptr, nullptr, offsetof(InOutBox, cool)));
    class_attr_addattr_parse(c, "cool", "style", ps_symbol, 0, "onoff");
    class_attr_addattr_parse(c, "cool", "label", ps_symbol, 0, "\"Show as Cold\"");
    class_attr_addattr_parse(c, "cool", "default", ps_atom, 0, "0");
    class_attr_addattr_parse(c, "cool", "save", ps_long, 0, "1");
    class_attr_addattr_parse(c, "cool", "paint", ps_long, 0, "1");
    class_attr_addattr_parse(c, "cool", "introduced", ps_symbol, 0, "8.0.2");
  }
  class_attr_addattr_parse(c, "style", "introduced", ps_symbol, 0, "7.0.0");

  class_addmethod(c, asMethod(inoutJsave), "jsave", atomtype_cant, 0);
  class_addmethod(c, asMethod(inoutPaint), "paint", atomtype_cant, 0);
  class_addmethod(c, asMethod(inoutImbed), "imbed", atomtype_cant, 0);
  class_addmethod(c, asMethod(inoutDoubleclick), "mousedoubleclick", atomtype_cant, 0);
  class_addmethod(c, asMethod(inoutDoubleclick), "dblclick", atomtype_cant, 0);
  class_addmethod(c, asMethod(inoutAssist), "assist", atomtype_cant, 0);
  class_addmethod(c, asMethod(inoutStdargs), "stdargs", atomtype_cant, 0);
  class_addmethod(c, asMethod(inoutGetindex), "getindex", atomtype_cant, 0);
  if (t_object *mo = class_getmethod_object(c, ps_dblclick))
    object_addattr_parse(mo, "label", ps_symbol, 0, "\"\\\"Open Parent\\\"\"");
  class_register(ps_box, c);
  return c;
}

}  // namespace

// The outputs are cleared first, so they hold null and 0 on a false return for an unsuitable box.
// The parent is filled in only once the dictionaries have been made.
bool inoutbox_parentcords(t_object *box, t_object **parent, long *count, t_atom **dictionaries) {
  if (parent) *parent = nullptr;
  if (count) *count = 0;
  if (dictionaries) *dictionaries = nullptr;
  if (!isInOutBox(box) || !parent || !count || !dictionaries) return false;
  auto *x = reinterpret_cast<InOutBox *>(box);
  t_object *holder = holderOf(x);
  t_object *outer = holder ? jbox_get_patcher(holder) : nullptr;
  if (!outer || !x->io) return false;
  t_atom one;
  atom_setobj(&one, holder);
  long n = 0;
  t_atom *cords = nullptr;
  // Asks for the cords that touch the holder, which may include ones at its other inlets and
  // outlets, so the loop below has to pick.
  if (jpatcher_getsemiconnectedlines(outer, 1, &one, &n, &cords) != KERR_NONE || n == 0) return false;
  std::vector<t_atom> at;
  for (long i = 0; i < n; ++i) {
    auto *l = static_cast<t_object *>(atom_getobj(cords + i));
    // A cord is kept when either end is this box's inlet or outlet. If the holder has three cords
    // and one of them ends here, one is saved.
    if (zel::patcher::isCord(l) && (zel::patcher::cordInletOf(l) == x->io || zel::patcher::cordOutletOf(l) == x->io))
      at.push_back(cords[i]);
  }
  // Frees the array only. The atoms kept in the vector are copies, and the cords they refer to
  // still belong to the parent patcher.
  sysmem_freeptr(cords);
  if (at.empty()) return false;
  if (nb::linesToDictionaries(outer, (long)at.size(), at.data(), count, dictionaries) != KERR_NONE || *count == 0)
    return false;
  *parent = outer;
  return true;
}

}  // namespace zel::patcheredit

using namespace zel::patcheredit;

extern "C" {

// Further calls do nothing once the class exists. If making it failed, the pointer is still null
// and a later call tries again.
void jinlet_initclass(void) {
  if (!g_inlet) g_inlet = makeClass("inlet", inletNew, true);
}

void joutlet_initclass(void) {
  if (!g_outlet) g_outlet = makeClass("outlet", outletNew, false);
}

}  // extern "C"
