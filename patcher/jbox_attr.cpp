// The box attributes, registered by jbox_initclass in their fixed order.
// Every one carries "jboxattr" 1; all but a few also carry attrflag_box so
// the kernel's dictionary pass leaves them to jbox_new. The geometry and
// font accessors live in jbox_geometry.cpp.

#include <cstring>

#include "patcher/jbox_internal.h"
#include "zel/atom.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/host/symbols.h"
#include "zel/interface.h"
#include "zel/linklist.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "patcher/jpatcher_internal.h"
#include "patcher/patcher_attr_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "zel/class.h"
#include "zel/obex.h"
#include "zel/outlet.h"
#include "zel/sysmem.h"

namespace zel::patcher {

// Registers the attributes that every box class shares and supplies the accessors behind those
// that need more than a plain field read or write. addBoxAttributes runs the group functions in
// turn, and each builds attributes through boxAttr, then adds marks such as "save", "default" or a
// label by name. At run time the setters store into the Box and mostly notify its patcher, while
// getters without a field compute their answer on request. The class flags decide which optional
// attributes exist, and the "save" and "default" marks steer what the box later writes to its
// dictionary.
void keepBoxText(char *&field, const char *text) {
  const size_t n = std::strlen(text) + 1;
  // The copy is made before the old text is freed, so text may point into field itself, and a
  // failed allocation leaves the old text in place.
  auto *copy = static_cast<char *>(sysmem_newptr((long)n));
  if (!copy) return;
  std::memcpy(copy, text, n);
  sysmem_freeptr(field);
  field = copy;
}

namespace {

using namespace zel::patcher::attrs;
using zel::asMethod;

// Access codes.
constexpr long kRw = 0;
// Goes with rect, position and size, which register a setter and no getter.
constexpr long kSetOnly = 0x101;
constexpr long kInternalRo = 0x302;
constexpr long kInternal = 0x300;
constexpr long kRo = 0x202;

// The legacy palette, index 0 to 15 (another index gives 0).
t_jrgba paletteEntry(t_atom_long i) { return boxPaletteColor(i < 0 || i > 15 ? 1 : (long)i + 1); }

using Getter = t_zel_err (*)(Box *, t_object *, long *, t_atom **);
using Setter = t_zel_err (*)(Box *, t_object *, long, t_atom *);

// One box attribute: stored at offset when it has one, "jboxattr" 1, and
// attrflag_box unless told otherwise.
t_object *boxAttr(t_class *c, const char *name, const char *type, long access, Getter get, Setter set,
                  long offset = -1, long size = 1, bool boxflag = true) {
  // Callers pass boxflag as false to leave attrflag_box off; the access bits stay as given.
  const long flags = access | (boxflag ? attrflag_box : 0);
  t_object *a = nullptr;
  // An array without a field passes offset 0, which is no real location in the Box. Such an
  // attribute must therefore bring its own setter, and its own getter unless it is set-only, as
  // those registered below do.
  if (size > 1)
    a = attr_offset_array_new(name, gensym(type), size, flags, asMethod(get), asMethod(set), 0,
                              offset < 0 ? 0 : offset);
  else if (offset >= 0)
    a = attr_offset_new(name, gensym(type), flags, asMethod(get), asMethod(set), offset);
  else
    a = attribute_new(name, gensym(type), flags, asMethod(get), asMethod(set));
  // The attribute joins the class before it is marked, because flag finds it there by name.
  class_addattr(c, a);
  flag(c, name, "jboxattr");
  return a;
}

// The value is written as text and parsed into atoms, so "left center right" becomes a list of
// three.
void parsed(t_class *c, const char *attr, const char *which, const char *text) {
  class_attr_addattr_parse(c, attr, which, ps_atom, 0, text);
}

// ---- accessors ----

t_zel_err getClassname(Box *b, t_object *, long *ac, t_atom **av) { return outSym(ac, av, jbox_getclassname(&b->ob)); }
t_zel_err getObject(Box *b, t_object *, long *ac, t_atom **av) { return outObject(ac, av, jbox_getobject(&b->ob)); }

// Any nonzero value is stored as 1. An empty list is refused before anything changes, and the
// patcher is told after the store, so that it can read the new value.
t_zel_err setHidden(Box *b, t_object *, long ac, t_atom *av) {
  if (ac < 1) return KERR_GENERIC;
  b->hidden = atom_getlong(av) ? 1 : 0;
  notifyPatcher(b, ps_hidden);
  return KERR_NONE;
}

// Copied texts: the empty symbol when never set.
t_zel_err outText(long *ac, t_atom **av, const char *text) { return outSym(ac, av, gensym(text ? text : "")); }


t_zel_err getHint(Box *b, t_object *, long *ac, t_atom **av) { return outText(ac, av, b->hint); }

// Anything but a symbol clears the hint instead of failing, and no notification is sent. A cleared
// hint is an empty string, not null, so jbox_appendtodictionary still writes its key.
t_zel_err setHint(Box *b, t_object *, long ac, t_atom *av) {
  keepBoxText(b->hint, ac > 0 && av[0].a_type == atomtype_sym ? atom_getsym(av)->s_name : "");
  return KERR_NONE;
}

t_zel_err getAnnotation(Box *b, t_object *, long *ac, t_atom **av) { return outText(ac, av, b->annotation); }

// Unlike setHint, this refuses an empty list or a non-symbol and keeps the old text; clearing
// takes an explicit empty symbol.
t_zel_err setAnnotation(Box *b, t_object *, long ac, t_atom *av) {
  if (ac < 1 || av[0].a_type != atomtype_sym) return KERR_GENERIC;
  keepBoxText(b->annotation, atom_getsym(av)->s_name);
  notifyPatcher(b, ps_annotation);
  return KERR_NONE;
}

t_zel_err getColor(Box *b, t_object *, long *ac, t_atom **av) {
  const double v[4] = {b->color.red, b->color.green, b->color.blue, b->color.alpha};
  return outDoubles(ac, av, v, 4);
}

// Takes one palette index, or three or four components stored as given, without scaling or
// clamping. No values, or two, is an error that leaves the colour alone and notifies nobody.
t_zel_err setColor(Box *b, t_object *, long ac, t_atom *av) {
  if (ac == 1) {
    // An index outside 0 to 15 falls back to entry 0, so 20 gives the same colour as 0;
    // legacyColor clamps 20 to 15 instead.
    b->color = paletteEntry(atom_getlong(av));
  } else if (ac >= 3) {
    b->color = t_jrgba{atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2),
                       ac > 3 ? atom_getfloat(av + 3) : 1.0};
  } else {
    return KERR_GENERIC;
  }
  notifyPatcher(b, ps_color);
  return KERR_NONE;
}

// The neighbour is looked up in the patcher's box list at each call; a box without a patcher
// answers a null object.
t_zel_err getNext(Box *b, t_object *, long *ac, t_atom **av) {
  Patcher *p = asPatcher(b->patcher);
  return outObject(ac, av, p ? boxlist::next(p, &b->ob) : nullptr);
}

t_zel_err getPrev(Box *b, t_object *, long *ac, t_atom **av) {
  Patcher *p = asPatcher(b->patcher);
  return outObject(ac, av, p ? boxlist::prev(p, &b->ob) : nullptr);
}

// The name goes through jbox_setname rather than straight into the field, and its result is passed
// on. An empty list or a non-symbol removes the name by passing the empty symbol.
t_zel_err setVarname(Box *b, t_object *, long ac, t_atom *av) {
  return jbox_setname(&b->ob, ac > 0 && av[0].a_type == atomtype_sym ? atom_getsym(av) : empty());
}

t_zel_err setBackground(Box *b, t_object *, long ac, t_atom *av) {
  return ac > 0 ? jbox_setbackground(&b->ob, (long)atom_getlong(av)) : KERR_GENERIC;
}

t_zel_err setIgnoreclick(Box *b, t_object *, long ac, t_atom *av) {
  if (ac < 1) return KERR_GENERIC;
  // The old value has to be read before the store, since the test below needs both.
  const char was = b->ignoreclick;
  b->ignoreclick = atom_getlong(av) ? 1 : 0;
  notifyPatcher(b, ps_ignoreclick);
  // Going from 0 to 1 disables the annotation attribute and from 1 to 0 enables it again. A change
  // from 0 to 0 leaves its state alone, so a disabling made elsewhere survives.
  if (was == 1 || b->ignoreclick == 1) object_attr_setdisabled(&b->ob, ps_annotation, b->ignoreclick);
  return KERR_NONE;
}

// The file name comes from the class of the object the box holds, not from the box's own class.
t_zel_err getFilename(Box *b, t_object *, long *ac, t_atom **av) {
  t_class *c = object_class(jbox_getobject(&b->ob));
  return outSym(ac, av, c && c->file_name ? c->file_name : empty());
}

// A flag stored as 0 or 1 that tells the patcher.
template <size_t Offset, const char *Message>
t_zel_err setNotifiedFlag(Box *b, t_object *, long ac, t_atom *av) {
  if (ac < 1) return KERR_GENERIC;
  // Writes a single byte at Offset, so the template fits char fields only.
  reinterpret_cast<char *>(b)[Offset] = atom_getlong(av) ? 1 : 0;
  notifyPatcher(b, Message);
  return KERR_NONE;
}
// A string literal cannot be a template argument, so the message names are arrays with static
// storage.
constexpr char kOpaque[] = "opaque";
constexpr char kUseimagebuffer[] = "useimagebuffer";

t_zel_err getNuminlets(Box *b, t_object *, long *ac, t_atom **av) { return outLong(ac, av, jbox_numinlets(&b->ob)); }
t_zel_err getNumoutlets(Box *b, t_object *, long *ac, t_atom **av) {
  return outLong(ac, av, jbox_numoutlets(&b->ob));
}

t_zel_err getOutlettype(Box *b, t_object *, long *ac, t_atom **av) {
  const long n = jbox_numoutlets(&b->ob);
  // Without outlets the answer is an empty list and success; av is left untouched.
  if (n == 0) {
    *ac = 0;
    return KERR_NONE;
  }
  t_atom *a = out(ac, av, n);
  if (!a) return KERR_OUTOFMEM;
  for (long i = 0; i < n; ++i) {
    t_symbol *type = outlet_gets2(jbox_getoutlet(&b->ob, i), nullptr, nullptr);
    // An outlet without a type still gets an atom, which keeps the list as long as the outlet
    // count.
    atom_setsym(a + i, type ? type : empty());
  }
  return KERR_NONE;
}

t_object *painterOf(Box *b) {
  t_object *painter = nullptr;
  return object_obex_lookup(b, ps_jspainter, &painter) == 0 ? painter : nullptr;
}

// The box keeps no copy of the file name: the painter is asked, so without a painter the attribute
// reads as empty.
t_zel_err getPainterfile(Box *b, t_object *, long *ac, t_atom **av) {
  t_object *painter = painterOf(b);
  return outSym(ac, av, painter ? object_attr_getsym(painter, ps_filename) : empty());
}

// Sets the script engine's globals up once: a "js" object made and freed
// with "#B" and "#P" cleared meanwhile.
void initScriptGlobals() {
  // The symbol's s_thing marks the setup as done. It is not set in this function, so while it
  // stays null each call makes the object again.
  if (ps___JS_INIT_GLOBAL_VARS__->s_thing) return;
  t_object *box = ps_pound_B->s_thing, *patcher = ps_pound_P->s_thing;
  ps_pound_B->s_thing = ps_pound_P->s_thing = nullptr;
  if (auto *js = static_cast<t_object *>(object_new_typed(ps_box, ps_js, 0, nullptr))) freeobject(js);
  // Both bindings come back even when no "js" object could be made, because whoever bound them may
  // still be relying on them.
  ps_pound_B->s_thing = box;
  ps_pound_P->s_thing = patcher;
}

t_zel_err setPainterfile(Box *b, t_object *, long ac, t_atom *av) {
  // The old painter goes first, whatever follows: an empty file name, or a missing painter class,
  // leaves the box without one. It gets resetbox before its entry is dropped, while it can still
  // be reached.
  if (t_object *painter = painterOf(b)) {
    object_method(painter, ps_resetbox);
    dropEntry(&b->ob, "jspainter");
  }
  t_symbol *file = ac > 0 && av[0].a_type == atomtype_sym ? atom_getsym(av) : empty();
  if (file == empty()) return KERR_NONE;
  // Neither class exists here unless a script engine was loaded: the box
  // then keeps no painter and nothing is posted.
  if (!class_findbyname(ps_nobox, ps_jspainter)) return KERR_NONE;
  // Runs only once the painter class is known to exist and a file was named, so clearing a painter
  // never creates a script object.
  initScriptGlobals();
  t_atom args[2];
  atom_setobj(args, b);
  atom_setsym(args + 1, file);
  // The new object is not stored here; painterOf finds it only through the box's "jspainter"
  // entry.
  object_new_typed(ps_nobox, ps_jspainter, 2, args);
  return KERR_NONE;
}

// The old "color" message: a palette index or 0-255 values.
void legacyColor(Box *b, t_symbol *, long ac, t_atom *av) {
  t_jrgba c;
  if (ac == 1) {
    t_atom_long i = atom_getlong(av);
    // Clamps to the nearest end of the palette: -3 becomes 0 and 20 becomes 15.
    c = paletteEntry(i < 0 ? 0 : i > 15 ? 15 : i);
  } else if (ac >= 3) {
    double v[3];
    for (int k = 0; k < 3; ++k) {
      v[k] = atom_getfloat(av + k);
      // Each component is judged alone: 255 becomes 1.0 and 51 becomes 0.2, while 0.5 and 1 stay
      // as they are. Alpha is not scaled.
      if (v[k] > 1) v[k] /= 255.0;
    }
    c = t_jrgba{v[0], v[1], v[2], ac > 3 ? atom_getfloat(av + 3) : 1.0};
  } else {
    return;
  }
  const double v[4] = {c.red, c.green, c.blue, c.alpha};
  // Setting the attribute rather than the field lets setColor store the four values and notify the
  // patcher.
  object_attr_setdouble_array(&b->ob, ps_color, 4, v);
}

// ---- registration groups ----

void addRectAttributes(t_class *c) {
  boxAttr(c, "rect", "float64", kSetOnly, nullptr, geometry::setRectBoth, -1, 4);
  // Carries no "save" mark, because jbox_appendtodictionary writes this rectangle itself when the
  // box is in the presentation.
  boxAttr(c, "presentation_rect", "float64", kRw, geometry::getPresentationRect, geometry::setPresentationRect,
          offsetof(Box, presentation_rect), 4);
  parsed(c, "presentation_rect", "default", "0. 0. 0. 0.");
  labelled(c, "presentation_rect", "Appearance", "Presentation Rectangle", "rect");
  boxAttr(c, "patching_rect", "float64", kRw, nullptr, geometry::setPatchingRect, offsetof(Box, patching_rect), 4);
  flag(c, "patching_rect", "save");
  labelled(c, "patching_rect", "Appearance", "Patching Rectangle", "rect");
  boxAttr(c, "position", "float64", kSetOnly, nullptr, geometry::setPositionBoth, -1, 2);
  boxAttr(c, "presentation_position", "float64", kRw, geometry::getPresentationPosition,
          geometry::setPresentationPosition, -1, 2);
  // The position and size attributes have no storage of their own; the alias names the rectangle
  // they are part of, and that is what gets saved.
  meta(c, "presentation_position", "alias", "presentation_rect");
  boxAttr(c, "patching_position", "float64", kRw, geometry::getPatchingPosition, geometry::setPatchingPosition, -1,
          2);
  meta(c, "patching_position", "alias", "patching_rect");
  boxAttr(c, "size", "float64", kSetOnly, nullptr, geometry::setSizeBoth, -1, 2);
  boxAttr(c, "presentation_size", "float64", kRw, geometry::getPresentationSize, geometry::setPresentationSize, -1,
          2);
  meta(c, "presentation_size", "alias", "presentation_rect");
  boxAttr(c, "patching_size", "float64", kRw, geometry::getPatchingSize, geometry::setPatchingSize, -1, 2);
  meta(c, "patching_size", "alias", "patching_rect");
  class_attr_addattr_parse(c, "patching_size", "min", ps_float64, 0, "10. 10.");
}

void addFontAttributes(t_class *c) {
  boxAttr(c, "fontname", "symbol", kRw, nullptr, geometry::setFontname, offsetof(Box, fontname));
  flag(c, "fontname", "save");
  flag(c, "fontname", "paint");
  labelled(c, "fontname", "Font", "Font Name", "font");
  boxAttr(c, "fontface", "char", kRw, nullptr, geometry::setFontface, offsetof(Box, fontface));
  flag(c, "fontface", "save");
  flag(c, "fontface", "paint");
  // The inner quotes keep "bold italic" together, giving four names for the values 0 to 3.
  parsed(c, "fontface", "enumvals", "regular bold italic \"bold italic\"");
  labelled(c, "fontface", "Font", "Font Style", "enumindex");
  boxAttr(c, "fontsize", "float64", kRw, nullptr, geometry::setFontsizeAttr, offsetof(Box, fontsize));
  flag(c, "fontsize", "save");
  flag(c, "fontsize", "paint");
  parsed(c, "fontsize", "enumvals", "8 9 10 11 12 13 14 16 18 20 24 30 36 48 64 72");
  labelled(c, "fontsize", "Font", "Font Size", "enum");
  boxAttr(c, "textcolor", "float64", kRw, geometry::getTextcolor, geometry::setTextcolor, -1, 4);
  flag(c, "textcolor", "save");
  flag(c, "textcolor", "paint");
  labelled(c, "textcolor", "Color", "Text Color", "rgba");
  boxAttr(c, "boxatoms", "atom", kRo, geometry::getBoxatoms, nullptr);
  hidden(c, "boxatoms");
}

void addNameAttributes(t_class *c, t_atom_ulong flags) {
  boxAttr(c, "zelclass", "symbol", kInternalRo, getClassname, nullptr);
  hidden(c, "zelclass");
  boxAttr(c, "object", "object", kInternalRo, getObject, nullptr);
  hidden(c, "object");
  // With both accessors null, the value is read directly from the field at the offset.
  boxAttr(c, "patcher", "object", kInternalRo, nullptr, nullptr, offsetof(Box, patcher));
  hidden(c, "patcher");
  boxAttr(c, "hidden", "char", kRw, nullptr, setHidden, offsetof(Box, hidden));
  flag(c, "hidden", "save");
  parsed(c, "hidden", "default", "0");
  labelled(c, "hidden", "Appearance", "Hide on Lock", "onoff");
  // Either flag is enough to bring in the whole font group.
  if (flags & (boxflag_textfield | boxflag_fontattr)) addFontAttributes(c);
  if (flags & boxflag_textjustification) {
    boxAttr(c, "textjustification", "char", kRw, nullptr, geometry::setTextjustification,
            offsetof(Box, textjustification));
    flag(c, "textjustification", "save");
    flag(c, "textjustification", "paint");
    parsed(c, "textjustification", "enumvals", "left center right");
    labelled(c, "textjustification", "Font", "Text Justification", "enumindex");
  }
  // hint, varname and annotation have no "save" mark: jbox_appendtodictionary writes them in steps
  // of its own.
  boxAttr(c, "hint", "symbol", kRw, getHint, setHint);
  labelled(c, "hint", "Description", "Hint", "text_large_onesymbol");
  if (flags & boxflag_color) {
    boxAttr(c, "color", "float64", kRw, getColor, setColor, -1, 4);
    flag(c, "color", "save");
    labelled(c, "color", "Color", "Color", "rgba");
  }
  boxAttr(c, "nextobject", "object", kInternalRo, getNext, nullptr);
  hidden(c, "nextobject");
  boxAttr(c, "prevobject", "object", kInternalRo, getPrev, nullptr);
  hidden(c, "prevobject");
  boxAttr(c, "varname", "symbol", kRw, nullptr, setVarname, offsetof(Box, varname));
  flag(c, "varname", "unique");
  meta(c, "varname", "filterval", ".:");
  labelled(c, "varname", "Name", "Scripting Name", "filtertext");
  boxAttr(c, "id", "symbol", kInternalRo, nullptr, nullptr, offsetof(Box, id));
  flag(c, "id", "save");
  hidden(c, "id");
  labelled(c, "id", nullptr, "Object ID", "text");
}

void addFlagAttributes(t_class *c, t_atom_ulong flags) {
  boxAttr(c, "canhilite", "char", kInternalRo, nullptr, nullptr, offsetof(Box, canhilite));
  hidden(c, "canhilite");
  boxAttr(c, "background", "char", kRw, nullptr, setBackground, offsetof(Box, background));
  flag(c, "background", "save");
  parsed(c, "background", "default", "0");
  labelled(c, "background", "Appearance", "Include in Background", "onoff");
  const bool fixed = flags & boxflag_ignoreclick;
  // A class with boxflag_ignoreclick gets the attribute as internal and read-only, with 1 as its
  // default. A value equal to the default is normally left out when the box is saved, so such a
  // box writes the key only when its value differs from 1.
  boxAttr(c, "ignoreclick", "char", fixed ? kInternalRo : kRw, nullptr, setIgnoreclick, offsetof(Box, ignoreclick));
  flag(c, "ignoreclick", "save");
  parsed(c, "ignoreclick", "default", fixed ? "1" : "0");
  labelled(c, "ignoreclick", "Behavior", "Ignore Click", "onoff");
  if (fixed) hidden(c, "ignoreclick");
  boxAttr(c, "zelfilename", "symbol", kInternalRo, getFilename, nullptr);
  hidden(c, "zelfilename");
  const struct {
    const char *name;
    long offset;
  } stored[] = {{"drawfirstin", offsetof(Box, drawfirstin)}, {"growy", offsetof(Box, growy)},
                {"growboth", offsetof(Box, growboth)},       {"nogrow", offsetof(Box, nogrow)},
                {"drawinlast", offsetof(Box, drawinlast)}};
  // Each field in the table must be a char, the type registered for all of them.
  for (const auto &s : stored) {
    boxAttr(c, s.name, "char", kInternalRo, nullptr, nullptr, s.offset);
    hidden(c, s.name);
  }
  boxAttr(c, "mousedragdelta", "char", kInternal, nullptr, nullptr, offsetof(Box, mousedragdelta));
  hidden(c, "mousedragdelta");
  boxAttr(c, "textfield", "object", kInternalRo, nullptr, nullptr, offsetof(Box, textfield));
  hidden(c, "textfield");
}

void addViewAttributes(t_class *c, t_atom_ulong flags) {
  // The final false leaves attrflag_box off this attribute and the four after it.
  boxAttr(c, "opaque", "char", kInternal, nullptr, setNotifiedFlag<offsetof(Box, opaque), kOpaque>,
          offsetof(Box, opaque), 1, false);
  boxAttr(c, "editactive", "char", kInternal, nullptr, nullptr, offsetof(Box, editactive), 1, false);
  boxAttr(c, "useimagebuffer", "char", kInternal, nullptr, setNotifiedFlag<offsetof(Box, useimagebuffer), kUseimagebuffer>,
          offsetof(Box, useimagebuffer), 1, false);
  boxAttr(c, "paintoverchildren", "char", kInternal, nullptr, nullptr, offsetof(Box, paintoverchildren), 1, false);
  boxAttr(c, "prototypename", "symbol", kInternal, nullptr, nullptr, offsetof(Box, prototypename), 1, false);
  for (const char *n : {"opaque", "editactive", "useimagebuffer", "paintoverchildren", "prototypename"}) hidden(c, n);
  boxAttr(c, "presentation", "char", kRw, nullptr, geometry::setPresentation, offsetof(Box, presentation));
  flag(c, "presentation", "save");
  parsed(c, "presentation", "default", "0");
  labelled(c, "presentation", "Appearance", "Include in Presentation", "onoff");
  boxAttr(c, "annotation", "symbol", kRw, getAnnotation, setAnnotation);
  labelled(c, "annotation", "Description", "Annotation", "text_large_onesymbol");
  // Matches what setIgnoreclick does at run time: a box that ignores clicks has its annotation
  // disabled.
  if (flags & boxflag_ignoreclick) flag(c, "annotation", "disabled");
  boxAttr(c, "numinlets", "long", kInternalRo, getNuminlets, nullptr);
  boxAttr(c, "numoutlets", "long", kInternalRo, getNumoutlets, nullptr);
  boxAttr(c, "outlettype", "symbol", kInternalRo, getOutlettype, nullptr);
  // These are computed and read-only, yet marked "save" so that the saved box records its inlets
  // and outlets.
  for (const char *n : {"numinlets", "numoutlets", "outlettype"}) {
    flag(c, n, "save");
    hidden(c, n);
  }
  boxAttr(c, "jspainterfile", "symbol", kRw, getPainterfile, setPainterfile);
  flag(c, "jspainterfile", "paint");
  labelled(c, "jspainterfile", "Appearance", "JS Painter File", "filename");
}

}  // namespace

// The order of these calls is the class's attribute order, which appendClassAttributes follows
// when saving, so moving one also moves its keys in the saved dictionary.
void addBoxAttributes(t_class *c, t_atom_ulong flags) {
  addRectAttributes(c);
  addNameAttributes(c, flags);
  addFlagAttributes(c, flags);
  addViewAttributes(c, flags);
  // The method sets the "color" attribute, which is registered above only under boxflag_color.
  if (flags & boxflag_legacycolor) {
    class_sticky(c, ps_sticky_method, ps_undocumented, attribute_new_parse("undocumented", ps_long, 0, "1"));
    class_addmethod(c, asMethod(legacyColor), "color", atomtype_gimme, 0);
    // The sticky mark applies to every method added while it is set, so it is cleared before the
    // class gets any others.
    class_sticky_clear(c, ps_sticky_method, ps_undocumented);
  }
}

}  // namespace zel::patcher
