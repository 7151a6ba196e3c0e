// The scriptable drawing object: drawing calls as messages, over the
// context an owning box gets for each paint or over an image surface of its
// own, with an optional centred, y-up coordinate system one unit per half
// height. Its companions carry patterns, paths and SVG images as objects.

#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "graphics/jgraphics_internal.h"
#include "graphics/mgraphics_internal.h"
#include "graphics/sketch_image_internal.h"
#include "zel/atomarray.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/host/graphics_links.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jfont.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_path.h"
#include "zel/jgraphics_pattern.h"
#include "zel/jgraphics_surface.h"
#include "zel/jsvg.h"
#include "zel/jtextlayout.h"
#include "zel/locatefile.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"
#include "zel/zelstring.h"

namespace {

// Filled in by registerClasses; object_alloc and the class checks below depend on
// mgraphics_initclass having run first.
t_class *g_mgraphics, *g_pattern, *g_path, *g_svg;
t_symbol *s_mgraphics_pattern, *s_mgraphics_path, *s_mgraphics_svg, *s_get_image_surface, *s_rvx_matrix, *s_ruvex,
    *s_sketch_image, *s_visible, *s_paint, *s_newpatcherview;

// 2 to the power 30, so a clamped dimension still fits the int that the surface call takes.
constexpr t_atom_long kHugeDimension = 1 << 30;

// Turns NaN and the infinities into 0, so script arithmetic gone wrong does not reach the drawing
// calls as such.
double finite(double v) { return std::isfinite(v) ? v : 0; }
// The default stands in for a missing argument only; one that is present but not finite becomes 0,
// even where the default is 1.
double numberAt(long i, long argc, t_atom *argv, double dflt = 0) {
  return i < argc ? finite(atom_getfloat(argv + i)) : dflt;
}

// ---- relative coordinates

double half(const t_mgraphics *x) { return x->size[1] / 2.0; }
// Maps a centred, y-up point to pixels in place. On a 200 by 100 surface (0, 0) becomes (100, 50)
// and (1, 1) becomes (150, 0); x therefore runs from -2 to 2 there, while y runs from -1 to 1.
void toPosition(const t_mgraphics *x, double *v) {
  const double W = (double)x->size[0], H = (double)x->size[1];
  v[0] = (v[0] + W / H) * H / 2;
  v[1] = (1 - v[1]) * H / 2;
}
// Converts the one value pointed at, so callers step the pointer for each length. At height 100 a
// length of 0.5 is 25 pixels, across as well as down.
void toLength(const t_mgraphics *x, double *v) { v[0] *= half(x); }
// An offset has no origin to add, only the scale and the turned y axis: at height 100, (0.5, 0.5)
// becomes (25, -25).
void toDisplacement(const t_mgraphics *x, double *v) {
  v[0] *= half(x);
  v[1] *= -half(x);
}
// The inverse of toPosition: on 200 by 100, pixel (150, 0) gives back (1, 1).
void fromPosition(const t_mgraphics *x, double *px, double *py) {
  const double W = (double)x->size[0], H = (double)x->size[1];
  *px = (2 * *px - W) / H;
  *py = 1 - 2 * *py / H;
}

// Rewrites a message's numbers in place before the drawing call; each converter must match the
// argument order of the function it is paired with in buildTable.
typedef void (*Converter)(const t_mgraphics *x, double *v);
void convLength(const t_mgraphics *x, double *v) { toLength(x, v); }
void convPosition(const t_mgraphics *x, double *v) { toPosition(x, v); }
void convDisplacement(const t_mgraphics *x, double *v) { toDisplacement(x, v); }
// Unlike convDisplacement this keeps the sign of y, in line with how matrixOf scales a matrix's
// offsets.
void convTranslate(const t_mgraphics *x, double *v) { v[0] *= half(x), v[1] *= half(x); }
// Corner first, then two lengths. On 200 by 100, (-1, 0.5, 1, 0.5) becomes x 50, y 25, width 50,
// height 25.
void convRect(const t_mgraphics *x, double *v) {
  toPosition(x, v);
  toLength(x, v + 2);
  toLength(x, v + 3);
}
// Converts the centre and the radius; the two angles in v[3] and v[4] stay as they are.
void convArc(const t_mgraphics *x, double *v) {
  toPosition(x, v);
  toLength(x, v + 2);
}
// Here v[3] is a second radius and the angles move to v[4] and v[5], which stay untouched.
void convOvalarc(const t_mgraphics *x, double *v) {
  convArc(x, v);
  toLength(x, v + 3);
}
// Three points of two numbers each, all absolute positions.
void convCurve(const t_mgraphics *x, double *v) {
  for (int i = 0; i < 6; i += 2) toPosition(x, v + i);
}
// The same three pairs as offsets, so they are scaled and flipped without the shift to the centre.
void convRelCurve(const t_mgraphics *x, double *v) {
  for (int i = 0; i < 6; i += 2) toDisplacement(x, v + i);
}
// Width, height and the two corner measures in v[2] to v[5] are all plain lengths.
void convRectRounded(const t_mgraphics *x, double *v) {
  toPosition(x, v);
  for (int i = 2; i < 6; ++i) toLength(x, v + i);
}

// ---- the message table

typedef void (*Handler)(t_mgraphics *x, long argc, t_atom *argv);

// One drawing message. Either fn is set and takes exactly count doubles after the context,
// optionally run through conv, or handler is set and reads the atoms itself. In both cases count
// is the fewest arguments accepted.
struct Record {
  t_symbol *selector;
  void *fn;
  Converter conv;
  Handler handler;
  int count;
  bool autofill;
};

// Keyed by symbol address, which works because gensym returns the same symbol for the same name.
// Built once by buildTable and only read afterwards.
std::unordered_map<t_symbol *, Record> *g_methods;

// Casts the untyped pointer back to the signature that count implies. The count given in
// buildTable must therefore equal the function's real number of doubles, or the call has undefined
// behaviour; a seventh argument would need a new case here and a larger array in the dispatcher.
void call(const Record &r, t_jgraphics *g, const double *v) {
  switch (r.count) {
    case 0: reinterpret_cast<void (*)(t_jgraphics *)>(r.fn)(g); break;
    case 1: reinterpret_cast<void (*)(t_jgraphics *, double)>(r.fn)(g, v[0]); break;
    case 2: reinterpret_cast<void (*)(t_jgraphics *, double, double)>(r.fn)(g, v[0], v[1]); break;
    case 3: reinterpret_cast<void (*)(t_jgraphics *, double, double, double)>(r.fn)(g, v[0], v[1], v[2]); break;
    case 4:
      reinterpret_cast<void (*)(t_jgraphics *, double, double, double, double)>(r.fn)(g, v[0], v[1], v[2], v[3]);
      break;
    case 5:
      reinterpret_cast<void (*)(t_jgraphics *, double, double, double, double, double)>(r.fn)(g, v[0], v[1], v[2],
                                                                                              v[3], v[4]);
      break;
    case 6:
      reinterpret_cast<void (*)(t_jgraphics *, double, double, double, double, double, double)>(r.fn)(
          g, v[0], v[1], v[2], v[3], v[4], v[5]);
      break;
  }
}

// Handles all the messages in the table: it finds the record by selector, checks the argument
// count and the context, then runs the handler or the plain drawing call. Surplus arguments to a
// plain call are ignored.
void mgraphics_dispatch(t_mgraphics *x, t_symbol *s, long argc, t_atom *argv) {
  auto it = g_methods->find(s);
  if (it == g_methods->end()) {
    error("mgraphics: %s is an unrecognized method", s ? s->s_name : "");
    return;
  }
  const Record &r = it->second;
  if (argc < r.count) {
    error("mgraphics: not enough arguments for %s", s->s_name);
    return;
  }
  // Handlers rely on this check and on the count check above, and use x->g and their first
  // required arguments without testing them again.
  if (!x->g) {
    error("mgraphics: no jgraphics context");
    return;
  }
  if (r.handler) {
    r.handler(x, argc, argv);
  } else if (r.fn) {
    // Six slots match the largest count of a plain call in the table; conv also works within them.
    double v[6];
    for (int i = 0; i < r.count; ++i) v[i] = finite(atom_getfloat(argv + i));
    if (x->relative_coords && r.conv) r.conv(x, v);
    call(r, x->g, v);
  }
  // Runs after the shape has been added to the path, and only for records marked for it:
  // rectangle, ellipse and rectangle_rounded.
  if (r.autofill && x->autofill) jgraphics_fill(x->g);
}

// ---- image sources

// The surface named by an image argument, with what has to be released.
struct ImageSource {
  // Stays null when the argument names no image; callers test this before drawing.
  t_jsurface *surface = nullptr;
  t_object *temporary = nullptr;  // a pixel image made for a file name
  bool ownsSurface = false;       // a matrix object's surface is ours to destroy
  long used = 0;                  // arguments taken, a skipped "rvx_matrix" included
  ~ImageSource() {
    if (ownsSurface && surface) jgraphics_surface_destroy(surface);
    if (temporary) freeobject(temporary);
  }
};

// Accepts a registered matrix name, the word rvx_matrix followed by such a name, an image file
// name, or an object. An rvx_matrix without a symbol after it returns early, leaving the surface
// null and no arguments used.
void imageFromArgs(ImageSource &out, long argc, t_atom *argv) {
  if (argc <= 0) return;
  long i = 0;
  t_object *o = nullptr;
  if (atom_gettype(argv) == atomtype_sym) {
    t_symbol *name = atom_getsym(argv);
    if (name == s_rvx_matrix) {
      if (argc < 2 || atom_gettype(argv + 1) != atomtype_sym) return;
      name = atom_getsym(argv + 1);
      i = 1;
    }
    // A registered matrix wins over an image file of the same name. Its surface is marked as ours,
    // so the destructor destroys it.
    if ((o = static_cast<t_object *>(object_findregistered(s_ruvex, name)))) {
      out.ownsSurface = true;
    } else {
      // The name is handed to a temporary image object. Its surface is not marked as ours: the
      // destructor frees the object and leaves the surface to it.
      t_atom a;
      atom_setsym(&a, name);
      out.temporary = static_cast<t_object *>(object_new_typed(ps_nobox, s_sketch_image, 1, &a));
      o = out.temporary;
    }
  } else if (atom_gettype(argv) == atomtype_obj) {
    // An object passed in directly still belongs to the caller, so neither it nor its surface is
    // released here.
    o = static_cast<t_object *>(atom_getobj(argv));
  }
  // Tells callers where the numbers start: 1 after a name or an object, 2 after rvx_matrix and a
  // name.
  out.used = i + 1;
  if (o) out.surface = static_cast<t_jsurface *>(object_method(o, s_get_image_surface));
}

// ---- handlers of the table's own

void hShowText(t_mgraphics *x, long argc, t_atom *argv) {
  if (argc > 0 && atom_gettype(argv) == atomtype_sym) jgraphics_show_text(x->g, atom_getsym(argv)->s_name);
}
void hTextPath(t_mgraphics *x, long argc, t_atom *argv) {
  if (argc > 0 && atom_gettype(argv) == atomtype_sym) jgraphics_text_path(x->g, atom_getsym(argv)->s_name);
}
// Writes the six numbers through a pointer to the first field, which relies on the matrix being
// six doubles in a row from xx. In relative mode only the offsets x0 and y0 are lengths and get
// scaled; the other four are ratios.
t_jgraphics_matrix matrixOf(t_mgraphics *x, long argc, t_atom *argv) {
  t_jgraphics_matrix m;
  double *f = &m.xx;
  for (int i = 0; i < 6; ++i) f[i] = numberAt(i, argc, argv);
  if (x->relative_coords) m.x0 *= half(x), m.y0 *= half(x);
  return m;
}
void hTransform(t_mgraphics *x, long argc, t_atom *argv) {
  const t_jgraphics_matrix m = matrixOf(x, argc, argv);
  jgraphics_transform(x->g, &m);
}
void hSetMatrix(t_mgraphics *x, long argc, t_atom *argv) {
  const t_jgraphics_matrix m = matrixOf(x, argc, argv);
  jgraphics_set_matrix(x->g, &m);
}
// The cast is made only once the class name matches, so a wrong object or a plain number yields
// null and the caller skips the message.
template <class T>
T *objectOf(const t_atom *a, t_symbol *cls) {
  if (atom_gettype(a) != atomtype_obj) return nullptr;
  auto *o = static_cast<t_object *>(atom_getobj(a));
  return o && object_classname(o) == cls ? reinterpret_cast<T *>(o) : nullptr;
}
// Anything but a pattern object holding a pattern leaves the current source as it was.
void hSetSource(t_mgraphics *x, long, t_atom *argv) {
  if (auto *p = objectOf<t_mgraphics_pattern>(argv, s_mgraphics_pattern))
    if (p->pattern) jgraphics_set_source(x->g, p->pattern);
}
void hSetSourceSurface(t_mgraphics *x, long argc, t_atom *argv) {
  ImageSource im;
  imageFromArgs(im, argc, argv);
  if (!im.surface) return;
  // The two offsets follow the image and default to 0. For "rvx_matrix name 10 20" used is 2, so
  // 10 and 20 are read from arguments 2 and 3.
  jgraphics_set_source_surface(x->g, im.surface, numberAt(im.used, argc, argv), numberAt(im.used + 1, argc, argv));
}
// The codes are indexes into the name list of mgraphics_get_line_cap, so the two must change
// together; an unknown word falls back to 0, butt.
int capOf(t_symbol *s) {
  if (s == ps_round) return 1;
  if (s == ps_square) return 2;
  return 0;
}
// Paired in the same way with the list in mgraphics_get_line_join; an unknown word means miter.
int joinOf(t_symbol *s) {
  if (s == ps_round) return 1;
  if (s == ps_bevel) return 2;
  return 0;
}
void hSetLineCap(t_mgraphics *x, long, t_atom *argv) { jgraphics_set_line_cap(x->g, capOf(atom_getsym(argv))); }
void hSetLineJoin(t_mgraphics *x, long, t_atom *argv) { jgraphics_set_line_join(x->g, joinOf(atom_getsym(argv))); }
void hSetDash(t_mgraphics *x, long, t_atom *argv) {
  const double d[2] = {finite(atom_getfloat(argv)), finite(atom_getfloat(argv + 1))};
  // A dash of 0 on and 0 off has no length to repeat, so it is taken as the request for a solid
  // line.
  if (d[0] == 0 && d[1] == 0)
    jgraphics_set_dash(x->g, nullptr, 0, 0);
  else
    jgraphics_set_dash(x->g, d, 2, 0);
}

// Needs g_mgraphics already set, because each entry is also added to that class as a method.
void buildTable() {
  g_methods = new std::unordered_map<t_symbol *, Record>;
  auto add = [](const char *name, void *fn, int n, Converter conv = nullptr, bool fill = false,
                Handler h = nullptr) {
    t_symbol *s = gensym(name);
    (*g_methods)[s] = Record{s, fn, conv, h, n, fill};
    // The shared dispatcher is registered under each name and finds the record again from the
    // selector it receives.
    class_addmethod(g_mgraphics, (method)mgraphics_dispatch, name, atomtype_gimme, 0);
  };
// Drops the function's type so that differing signatures fit one table; the count beside it is
// what lets call() restore the type.
#define FN(f) reinterpret_cast<void *>(&jgraphics_##f)
  add("new_path", FN(new_path), 0);
  add("close_path", FN(close_path), 0);
  add("identity_matrix", FN(identity_matrix), 0);
  add("save", FN(save), 0);
  add("restore", FN(restore), 0);
  add("push_group", FN(push_group), 0);
  add("pop_group_to_source", FN(pop_group_to_source), 0);
  add("fill", FN(fill), 0);
  add("fill_preserve", FN(fill_preserve), 0);
  add("paint", FN(paint), 0);
  add("stroke", FN(stroke), 0);
  add("stroke_preserve", FN(stroke_preserve), 0);
  add("path_roundcorners", FN(path_roundcorners), 1, convLength);
  add("set_font_size", FN(set_font_size), 1);
  // An angle, like the scale factors, alphas and colours in this table, has no unit of length and
  // so gets no converter.
  add("rotate", FN(rotate), 1);
  add("set_line_width", FN(set_line_width), 1, convLength);
  add("fill_with_alpha", FN(fill_with_alpha), 1);
  add("fill_preserve_with_alpha", FN(fill_preserve_with_alpha), 1);
  add("paint_with_alpha", FN(paint_with_alpha), 1);
  add("stroke_with_alpha", FN(stroke_with_alpha), 1);
  add("stroke_preserve_with_alpha", FN(stroke_preserve_with_alpha), 1);
  add("move_to", FN(move_to), 2, convPosition);
  add("line_to", FN(line_to), 2, convPosition);
  add("rel_move_to", FN(rel_move_to), 2, convDisplacement);
  add("rel_line_to", FN(rel_line_to), 2, convDisplacement);
  add("translate", FN(translate), 2, convTranslate);
  add("scale", FN(scale), 2);
  add("set_source_rgb", FN(set_source_rgb), 3);
  // The final true marks a closed shape that autofill paints as soon as it is added.
  add("rectangle", FN(rectangle), 4, convRect, true);
  add("ellipse", FN(ellipse), 4, convRect, true);
  add("set_source_rgba", FN(set_source_rgba), 4);
  add("scale_source_rgba", FN(scale_source_rgba), 4);
  add("translate_source_rgba", FN(translate_source_rgba), 4);
  add("arc", FN(arc), 5, convArc);
  add("arc_negative", FN(arc_negative), 5, convArc);
  add("ovalarc", FN(ovalarc), 6, convOvalarc);
  add("curve_to", FN(curve_to), 6, convCurve);
  add("rel_curve_to", FN(rel_curve_to), 6, convRelCurve);
  add("rectangle_rounded", FN(rectangle_rounded), 6, convRectRounded, true);
#undef FN
  // Entries from here on have no plain function: their arguments are symbols, objects or matrices,
  // or need a decision first. Their count is still enforced by the dispatcher.
  add("show_text", nullptr, 1, nullptr, false, hShowText);
  add("text_path", nullptr, 1, nullptr, false, hTextPath);
  add("transform", nullptr, 6, nullptr, false, hTransform);
  add("set_matrix", nullptr, 6, nullptr, false, hSetMatrix);
  add("set_source", nullptr, 1, nullptr, false, hSetSource);
  add("set_source_surface", nullptr, 1, nullptr, false, hSetSourceSurface);
  add("set_line_cap", nullptr, 1, nullptr, false, hSetLineCap);
  add("set_line_join", nullptr, 1, nullptr, false, hSetLineJoin);
  add("set_dash", nullptr, 2, nullptr, false, hSetDash);
}

// ---- results

void answerNumbers(t_atom *rv, const double *v, int n) {
  if (!rv) return;
  // Room for eight numbers; the callers here pass at most six, for a matrix.
  t_atom a[8];
  for (int i = 0; i < n; ++i) atom_setfloat(a + i, v[i]);
  atom_setobj(rv, atomarray_new(n, a));
}

// Takes ownership of the pattern: it ends up in the new object, which destroys it in pattern_free,
// or is destroyed at once if no object can be made. Null passes through, so a failed creation call
// can be wrapped directly.
t_object *newPattern(t_jpattern *p) {
  if (!p) return nullptr;
  auto *o = static_cast<t_mgraphics_pattern *>(object_alloc(g_pattern));
  if (!o) {
    jgraphics_pattern_destroy(p);
    return nullptr;
  }
  o->pattern = p;
  return &o->ob;
}

// Turns a null object into an error return, which lets callers pass on the result of newPattern
// without a test of their own.
t_zel_err answerObject(t_atom *rv, t_object *o) {
  if (!o || !rv) return KERR_GENERIC;
  atom_setobj(rv, o);
  return KERR_NONE;
}

// ---- mgraphics

void *mgraphics_new(t_symbol *, long argc, t_atom *argv);

void mgraphics_free(t_mgraphics *x) {
  // With an owner, the context is only lent to this object, so nothing is destroyed. Otherwise the
  // context goes first, since it draws on the surface.
  if (x->owner) return;
  if (x->g) jgraphics_destroy(x->g);
  if (x->surface) jgraphics_surface_destroy(x->surface);
}

// Reverses the two settings mgraphics_new starts with, where autosketch is 1 and autopaint is 0.
void mgraphics_init(t_mgraphics *x) {
  x->autosketch = 0;
  x->autopaint = 1;
}

t_zel_err mgraphics_copy_path(t_mgraphics *x, t_symbol *, long, t_atom *, t_atom *rv) {
  if (!x->g) return KERR_GENERIC;
  t_jpath *p = jgraphics_copy_path(x->g);
  if (!p) return KERR_GENERIC;
  // The copied path belongs to the new object from here on and is destroyed by path_free; if the
  // object cannot be made it has to be destroyed here.
  auto *o = static_cast<t_mgraphics_path *>(object_alloc(g_path));
  if (!o) {
    jgraphics_path_destroy(p);
    return KERR_GENERIC;
  }
  o->path = p;
  return answerObject(rv, &o->ob);
}

// Only a path object as made by copy_path is accepted; other arguments leave the current path
// alone.
void mgraphics_append_path(t_mgraphics *x, t_symbol *, long argc, t_atom *argv) {
  if (!x->g || argc < 1) return;
  if (auto *p = objectOf<t_mgraphics_path>(argv, s_mgraphics_path))
    if (p->path) jgraphics_append_path(x->g, p->path);
}

t_zel_err mgraphics_get_current_point(t_mgraphics *x, t_symbol *, long, t_atom *, t_atom *rv) {
  if (!x->g) return KERR_GENERIC;
  double v[2] = {0, 0};
  jgraphics_get_current_point(x->g, v, v + 1);
  // Undoes the conversion done for move_to and line_to, so a script reads back the coordinates it
  // works in.
  if (x->relative_coords) fromPosition(x, v, v + 1);
  answerNumbers(rv, v, 2);
  return KERR_NONE;
}

void mgraphics_select_font_face(t_mgraphics *x, t_symbol *, long argc, t_atom *argv) {
  if (!x->g || argc < 1 || atom_gettype(argv) != atomtype_sym) return;
  bool italic = false, bold = false;
  // Slant and weight may come in either order in the two words after the name: "bold italic"
  // equals "italic bold". Other words are ignored and mean normal.
  for (long i = 1; i < argc && i < 3; ++i) {
    t_symbol *s = atom_getsym(argv + i);
    italic = italic || s == ps_italic;
    bold = bold || s == ps_bold;
  }
  jgraphics_select_font_face(x->g, atom_getsym(argv)->s_name, italic ? JGRAPHICS_FONT_SLANT_ITALIC : 0,
                             bold ? JGRAPHICS_FONT_WEIGHT_BOLD : 0);
}

t_zel_err mgraphics_font_extents(t_mgraphics *x, t_symbol *, long, t_atom *, t_atom *rv) {
  if (!x->g) return KERR_GENERIC;
  // Zeroed first, so the answer is made of zeros should the call fill nothing in.
  t_jgraphics_font_extents e{};
  jgraphics_font_extents(x->g, &e);
  const double v[3] = {e.ascent, e.descent, e.height};
  answerNumbers(rv, v, 3);
  return KERR_NONE;
}

t_zel_err mgraphics_text_measure(t_mgraphics *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  if (!x->g) return KERR_GENERIC;
  double v[2] = {0, 0};
  // Text that is missing or not a symbol is measured as an empty string, so the script still gets
  // its pair of numbers.
  const char *text = argc > 0 && atom_gettype(argv) == atomtype_sym ? atom_getsym(argv)->s_name : "";
  jgraphics_text_measure(x->g, text, v, v + 1);
  answerNumbers(rv, v, 2);
  return KERR_NONE;
}

t_zel_err mgraphics_getfontlist(t_mgraphics *, t_symbol *, long, t_atom *, t_atom *rv) {
  t_atom_long count = 0;
  t_symbol **names = nullptr;
  jfont_getfontlist(&count, &names);
  if (count <= 0 || !names) {
    error("no fonts available");
    // The array of names is ours to free on both ways out; the symbols in it are not.
    if (names) sysmem_freeptr(names);
    return KERR_GENERIC;
  }
  std::vector<t_atom> a((size_t)count);
  for (t_atom_long i = 0; i < count; ++i) atom_setsym(&a[(size_t)i], names[i]);
  sysmem_freeptr(names);
  if (rv) atom_setobj(rv, atomarray_new((long)count, a.data()));
  return KERR_NONE;
}

// One argument is enough: missing colour parts are 0 and a missing alpha is 1, so a lone 0.5 gives
// an opaque half red.
t_zel_err mgraphics_pattern_create_rgba(t_mgraphics *, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  if (argc < 1) return KERR_GENERIC;
  return answerObject(rv, newPattern(jgraphics_pattern_create_rgba(numberAt(0, argc, argv), numberAt(1, argc, argv),
                                                                   numberAt(2, argc, argv),
                                                                   numberAt(3, argc, argv, 1))));
}

t_zel_err mgraphics_pattern_create_for_surface(t_mgraphics *, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  ImageSource im;
  imageFromArgs(im, argc, argv);
  if (!im.surface) return KERR_GENERIC;
  // The pattern is made while im still holds the surface; im releases what it owns when the
  // function returns.
  return answerObject(rv, newPattern(jgraphics_pattern_create_for_surface(im.surface)));
}

t_zel_err mgraphics_pattern_create_linear(t_mgraphics *, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  if (argc < 1) return KERR_GENERIC;
  return answerObject(rv, newPattern(jgraphics_pattern_create_linear(numberAt(0, argc, argv), numberAt(1, argc, argv),
                                                                     numberAt(2, argc, argv),
                                                                     numberAt(3, argc, argv))));
}

t_zel_err mgraphics_pattern_create_radial(t_mgraphics *, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  if (argc < 1) return KERR_GENERIC;
  double v[6];
  // Passed on in the order given, with 0 for those missing.
  for (int i = 0; i < 6; ++i) v[i] = numberAt(i, argc, argv);
  return answerObject(rv, newPattern(jgraphics_pattern_create_radial(v[0], v[1], v[2], v[3], v[4], v[5])));
}

t_zel_err mgraphics_get_matrix(t_mgraphics *x, t_symbol *, long, t_atom *, t_atom *rv) {
  if (!x->g) return KERR_GENERIC;
  t_jgraphics_matrix m;
  jgraphics_get_matrix(x->g, &m);
  // The reverse of the scaling in matrixOf, so a matrix read here can be sent back with
  // set_matrix: at height 100 an offset of 25 pixels is reported as 0.5. The height test avoids a
  // division by zero.
  if (x->relative_coords && x->size[1] > 0) m.x0 *= 2.0 / x->size[1], m.y0 *= 2.0 / x->size[1];
  answerNumbers(rv, &m.xx, 6);
  return KERR_NONE;
}

// Converts the point given by the first two arguments.
t_zel_err convertPoint(t_mgraphics *x, long argc, t_atom *argv, t_atom *rv, void (*f)(t_jgraphics *, double *,
                                                                                     double *)) {
  if (!x->g) return KERR_GENERIC;
  double v[2] = {numberAt(0, argc, argv), numberAt(1, argc, argv)};
  // The graphics calls work in pixels, so in relative mode the point is converted on the way in
  // and back on the way out, in both directions of the conversion.
  if (x->relative_coords) toPosition(x, v);
  f(x->g, v, v + 1);
  if (x->relative_coords) fromPosition(x, v, v + 1);
  answerNumbers(rv, v, 2);
  return KERR_NONE;
}
t_zel_err mgraphics_user_to_device(t_mgraphics *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  return convertPoint(x, argc, argv, rv, jgraphics_user_to_device);
}
t_zel_err mgraphics_device_to_user(t_mgraphics *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  return convertPoint(x, argc, argv, rv, jgraphics_device_to_user);
}

t_jsurface *mgraphics_get_surface_private(t_mgraphics *x) { return x->g ? jgraphics_get_target(x->g) : nullptr; }

t_zel_err mgraphics_pop_group(t_mgraphics *x, t_symbol *, long, t_atom *, t_atom *rv) {
  if (!x->g) return KERR_GENERIC;
  // The group comes off the context's stack and lives on in a pattern object that the script
  // holds.
  return answerObject(rv, newPattern(jgraphics_pop_group(x->g)));
}

t_zel_err answerSymbol(t_atom *rv, const char *name) {
  if (rv) atom_setsym(rv, gensym(name));
  return KERR_NONE;
}
t_zel_err mgraphics_get_line_cap(t_mgraphics *x, t_symbol *, long, t_atom *, t_atom *rv) {
  static const char *const names[] = {"butt", "round", "square"};
  const int v = x->g ? jgraphics_get_line_cap(x->g) : 0;
  // The codes of capOf index this list; a value outside it reads as butt, and so does an object
  // without a context, which is no error here.
  return answerSymbol(rv, names[v >= 0 && v <= 2 ? v : 0]);
}
t_zel_err mgraphics_get_line_join(t_mgraphics *x, t_symbol *, long, t_atom *, t_atom *rv) {
  static const char *const names[] = {"miter", "round", "bevel"};
  const int v = x->g ? jgraphics_get_line_join(x->g) : 0;
  // Same scheme with the codes of joinOf, falling back to miter.
  return answerSymbol(rv, names[v >= 0 && v <= 2 ? v : 0]);
}
t_zel_err mgraphics_get_line_width(t_mgraphics *x, t_symbol *, long, t_atom *, t_atom *rv) {
  if (!x->g) return KERR_GENERIC;
  if (rv) atom_setfloat(rv, jgraphics_get_line_width(x->g));
  return KERR_NONE;
}

void mgraphics_image_surface_draw(t_mgraphics *x, t_symbol *, long argc, t_atom *argv) {
  if (!x->g) return;
  ImageSource im;
  imageFromArgs(im, argc, argv);
  if (!im.surface) return;
  // From here on the numbers are counted after the image, whichever form it was named in.
  const long rest = argc - im.used;
  t_atom *nums = argv + im.used;
  const double w = jgraphics_image_surface_get_width(im.surface), h = jgraphics_image_surface_get_height(im.surface);
  t_rect src = {0, 0, w, h}, dst = {0, 0, w, h};
  // Eight numbers are a source and then a destination rectangle, four serve as both, and fewer
  // leave the whole image at its own size. So "0 0 10 10 50 50 20 20" draws the top left 10 by 10
  // pixels at (50, 50), doubled in size.
  if (rest >= 8) {
    src = {numberAt(0, rest, nums), numberAt(1, rest, nums), numberAt(2, rest, nums), numberAt(3, rest, nums)};
    dst = {numberAt(4, rest, nums), numberAt(5, rest, nums), numberAt(6, rest, nums), numberAt(7, rest, nums)};
  } else if (rest >= 4) {
    src = dst = {numberAt(0, rest, nums), numberAt(1, rest, nums), numberAt(2, rest, nums), numberAt(3, rest, nums)};
  }
  // Only the destination lies in the drawing's coordinates; the source stays in pixels of the
  // image.
  if (x->relative_coords) {
    double v[4] = {dst.x, dst.y, dst.width, dst.height};
    convRect(x, v);
    dst = {v[0], v[1], v[2], v[3]};
  }
  jgraphics_image_surface_draw(x->g, im.surface, src, dst);
}

void mgraphics_image_surface_draw_fast(t_mgraphics *x, t_symbol *, long argc, t_atom *argv) {
  if (!x->g) return;
  ImageSource im;
  imageFromArgs(im, argc, argv);
  if (im.surface) jgraphics_image_surface_draw_fast(x->g, im.surface);
}

// Declared ahead because svg_render loads temporary SVGs with it.
t_zel_err svg_setsvg(t_mgraphics_svg *x, t_symbol *, long argc, t_atom *argv, t_atom *rv);

// Shared by the three ways svg_render gets its SVG. Argument 0 is the SVG itself, so the rectangle
// is arguments 1 to 4 and the alpha argument 5, opaque if missing. With an incomplete rectangle
// the SVG is rendered without one.
void drawSvg(t_mgraphics *x, t_jsvg *svg, long argc, t_atom *argv) {
  if (argc < 5) {
    jsvg_render(svg, x->g);
    return;
  }
  t_rect r = {numberAt(1, argc, argv), numberAt(2, argc, argv), numberAt(3, argc, argv), numberAt(4, argc, argv)};
  jgraphics_draw_jsvg(x->g, svg, &r, 0, numberAt(5, argc, argv, 1.0));
}

void mgraphics_svg_render(t_mgraphics *x, t_symbol *, long argc, t_atom *argv) {
  if (!x->g || argc < 1) return;
  if (auto *s = objectOf<t_mgraphics_svg>(argv, s_mgraphics_svg)) {
    if (!s->svg) return;
    // Colour mappings never alter the stored SVG: performing them yields a recoloured copy, which
    // is ours and lives only for this one drawing.
    if (s->remap) {
      t_jsvg *copy = nullptr;
      jsvg_remap_perform(s->remap, &copy);
      if (copy) {
        drawSvg(x, copy, argc, argv);
        jsvg_destroy(copy);
      }
    } else {
      drawSvg(x, s->svg, argc, argv);
    }
    return;
  }
  // Any other argument is treated as a file name, XML text or string object and loaded into a
  // temporary SVG object. This repeats the loading on each call, so a script that draws often does
  // better to keep an SVG object.
  auto *temp = static_cast<t_mgraphics_svg *>(object_alloc(g_svg));
  if (!temp) return;
  t_atom result;
  // Passes just the first argument, as the rest are the rectangle and alpha meant for drawSvg.
  svg_setsvg(temp, nullptr, 1, argv, &result);
  if (temp->svg) drawSvg(x, temp->svg, argc, argv);
  // Releases the SVG as well, through svg_free.
  freeobject(&temp->ob);
}

// Answers 1 inside and 0 outside; -1 together with an error return means the question could not be
// asked, for want of arguments or of a context.
t_zel_err mgraphics_in_fill(t_mgraphics *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  if (argc < 2) {
    error("mgraphics: in_fill needs x and y args");
    if (rv) atom_setlong(rv, -1);
    return KERR_GENERIC;
  }
  if (!x->g) {
    if (rv) atom_setlong(rv, -1);
    return KERR_GENERIC;
  }
  double v[2] = {numberAt(0, argc, argv), numberAt(1, argc, argv)};
  if (x->relative_coords) toPosition(x, v);
  if (rv) atom_setlong(rv, jgraphics_in_fill(x->g, v[0], v[1]) ? 1 : 0);
  return KERR_NONE;
}

t_zel_err mgraphics_fill_extents(t_mgraphics *x, t_symbol *, long, t_atom *, t_atom *rv) {
  if (!x->g) return KERR_GENERIC;
  double v[4] = {0, 0, 0, 0};
  jgraphics_fill_extents(x->g, v, v + 1, v + 2, v + 3);
  // The extents are two corners, not a corner and a size, so both are converted as positions. On
  // 200 by 100 the corners (0, 0) and (200, 100) become (-2, 1) and (2, -1): the first corner then
  // has the larger y.
  if (x->relative_coords) {
    fromPosition(x, v, v + 1);
    fromPosition(x, v + 2, v + 3);
  }
  answerNumbers(rv, v, 4);
  return KERR_NONE;
}

void mgraphics_redraw(t_mgraphics *x) {
  // Without an owning box there is nothing on screen to refresh.
  if (x->owner) zel::graphics::links::box_redraw(x->owner);
}

// Draws the owner's own class painting into the current context, and needs an owner, a context and
// a view together.
void mgraphics_parentpaint(t_mgraphics *x) {
  if (!x->owner || !x->g || !x->view) return;
  t_class *c = object_class(x->owner);
  // Classes with a newpatcherview method are left out.
  if (!c || class_mess(c, s_newpatcherview)) return;
  t_messlist *m = class_mess(c, s_paint);
  method paint = m ? m->function : nullptr;
  // Whatever the paint method does to the graphics state is undone afterwards, so the script's
  // settings survive.
  jgraphics_save(x->g);
  if (paint) zel::invoke(paint, x->owner, x->view);
  jgraphics_restore(x->g);
}

// The first argument names one of the owner's attributes to fill with. The rectangle defaults to
// the whole drawing and is replaced only when all four of its numbers are given.
void mgraphics_attr_setfill(t_mgraphics *x, t_symbol *, long argc, t_atom *argv) {
  if (!x->owner || !x->g || argc < 1 || atom_gettype(argv) != atomtype_sym) return;
  t_rect r = {0, 0, (double)x->size[0], (double)x->size[1]};
  if (argc >= 5) r = {numberAt(1, argc, argv), numberAt(2, argc, argv), numberAt(3, argc, argv), numberAt(4, argc, argv)};
  jgraphics_attr_setfill(x->owner, x->g, atom_getsym(argv), &r);
}

void mgraphics_clear_surface(t_mgraphics *x) {
  // Reaches only a surface of the object's own; with an owner the surface is null and nothing
  // happens.
  if (x->surface) jgraphics_image_surface_clear(x->surface, 0, 0, (int)x->size[0], (int)x->size[1]);
}

t_zel_err mgraphics_textfieldvisible_get(t_mgraphics *x, t_object *, long *argc, t_atom **argv) {
  if (!argc || !argv) return KERR_GENERIC;
  char alloc = 0;
  if (atom_alloc(argc, argv, &alloc) != KERR_NONE) return KERR_GENERIC;
  t_object *tf = x->owner ? zel::graphics::links::box_textfield(x->owner) : nullptr;
  // Reads as 0 when there is no owner or the owner has no text field.
  atom_setlong(*argv, tf ? object_attr_getlong(tf, s_visible) : 0);
  *argc = 1;
  return KERR_NONE;
}

t_zel_err mgraphics_textfieldvisible_set(t_mgraphics *x, t_object *, long argc, t_atom *argv) {
  t_object *tf = x->owner ? zel::graphics::links::box_textfield(x->owner) : nullptr;
  if (!tf || argc < 1) return KERR_NONE;
  const t_atom_long v = atom_getlong(argv);
  // Written and redrawn only on a real change, so setting the same value again, for instance from
  // within a paint, does not ask for another redraw.
  if (object_attr_getlong(tf, s_visible) != v) {
    object_attr_setlong(tf, s_visible, v);
    zel::graphics::links::box_redraw(x->owner);
  }
  return KERR_NONE;
}

// ---- mgraphics_pattern

void pattern_free(t_mgraphics_pattern *x) {
  if (x->pattern) jgraphics_pattern_destroy(x->pattern);
}

void pattern_add_color_stop_rgba(t_mgraphics_pattern *x, t_symbol *, long argc, t_atom *argv) {
  if (!x->pattern || argc < 1) return;
  // In order: the stop's place, red, green, blue and alpha. Only the alpha is 1 when missing, the
  // others 0.
  jgraphics_pattern_add_color_stop_rgba(x->pattern, numberAt(0, argc, argv), numberAt(1, argc, argv),
                                        numberAt(2, argc, argv), numberAt(3, argc, argv), numberAt(4, argc, argv, 1));
}

t_zel_err pattern_get_type(t_mgraphics_pattern *x, t_symbol *, long, t_atom *, t_atom *rv) {
  static const char *const names[] = {"solid", "surface", "linear", "radial"};
  const int v = x->pattern ? jgraphics_pattern_get_type(x->pattern) : 0;
  // The pattern's type code is the index into the list; an object without a pattern answers solid.
  return answerSymbol(rv, names[v >= 0 && v <= 3 ? v : 0]);
}

// Used in both directions: pattern_set_extend turns a word into its index and pattern_get_extend
// turns the index back, so the order has to follow the codes of the pattern calls.
const char *const kExtends[] = {"none", "repeat", "reflect", "pad"};

void pattern_set_extend(t_mgraphics_pattern *x, t_symbol *, long argc, t_atom *argv) {
  if (!x->pattern) return;
  t_symbol *s = argc > 0 ? atom_getsym(argv) : nullptr;
  // A missing or unknown word keeps 0 and so sets none, not the previous mode.
  int v = 0;
  for (int i = 0; i < 4; ++i)
    if (s == gensym(kExtends[i])) v = i;
  jgraphics_pattern_set_extend(x->pattern, v);
}

t_zel_err pattern_get_extend(t_mgraphics_pattern *x, t_symbol *, long, t_atom *, t_atom *rv) {
  const int v = x->pattern ? jgraphics_pattern_get_extend(x->pattern) : 0;
  return answerSymbol(rv, kExtends[v >= 0 && v <= 3 ? v : 0]);
}

void pattern_set_matrix(t_mgraphics_pattern *x, t_symbol *, long argc, t_atom *argv) {
  if (!x->pattern) return;
  // Starts from the identity, so a short list changes only what it names: a single 2 doubles xx
  // and leaves the rest neutral.
  t_jgraphics_matrix m = {1, 0, 0, 1, 0, 0};
  double *f = &m.xx;
  for (long i = 0; i < 6 && i < argc; ++i) f[i] = numberAt(i, argc, argv);
  jgraphics_pattern_set_matrix(x->pattern, &m);
}

t_zel_err pattern_get_matrix(t_mgraphics_pattern *x, t_symbol *, long, t_atom *, t_atom *rv) {
  if (!x->pattern) return KERR_GENERIC;
  t_jgraphics_matrix m;
  jgraphics_pattern_get_matrix(x->pattern, &m);
  answerNumbers(rv, &m.xx, 6);
  return KERR_NONE;
}

void pattern_translate(t_mgraphics_pattern *x, t_symbol *, long argc, t_atom *argv) {
  if (x->pattern) jgraphics_pattern_translate(x->pattern, numberAt(0, argc, argv), numberAt(1, argc, argv));
}
void pattern_scale(t_mgraphics_pattern *x, t_symbol *, long argc, t_atom *argv) {
  // Missing factors are 1, so "scale 2" stretches x alone; a default of 0 would flatten the
  // pattern.
  if (x->pattern) jgraphics_pattern_scale(x->pattern, numberAt(0, argc, argv, 1), numberAt(1, argc, argv, 1));
}
void pattern_rotate(t_mgraphics_pattern *x, t_symbol *, long argc, t_atom *argv) {
  if (x->pattern) jgraphics_pattern_rotate(x->pattern, numberAt(0, argc, argv));
}
void pattern_identity_matrix(t_mgraphics_pattern *x, t_symbol *, long, t_atom *) {
  if (!x->pattern) return;
  const t_jgraphics_matrix m = {1, 0, 0, 1, 0, 0};
  jgraphics_pattern_set_matrix(x->pattern, &m);
}
t_jsurface *pattern_get_surface_private(t_mgraphics_pattern *x) {
  return x->pattern ? jgraphics_pattern_get_surface(x->pattern) : nullptr;
}

// ---- mgraphics_path

void path_free(t_mgraphics_path *x) {
  if (x->path) jgraphics_path_destroy(x->path);
}

// ---- mgraphics_svg

void svg_drop(t_mgraphics_svg *x) {
  // A colour map refers to the SVG it was made over.
  if (x->remap) jsvg_remap_destroy(x->remap);
  // Both pointers are nulled after release, because svg_setsvg drops before each load and svg_free
  // drops once more at the end.
  x->remap = nullptr;
  if (x->svg) jsvg_destroy(x->svg);
  x->svg = nullptr;
  x->loaded = 0;
}

// Replaces the content from a symbol or a string object. The old SVG and its colour map go first,
// so after a failed load the object is empty, and a map made from the old drawing cannot be drawn
// in place of the new one.
t_zel_err svg_setsvg(t_mgraphics_svg *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  svg_drop(x);
  const char *text = nullptr;
  if (argc > 0 && atom_gettype(argv) == atomtype_sym)
    text = atom_getsym(argv)->s_name;
  else if (argc > 0 && atom_gettype(argv) == atomtype_obj && atom_getobj(argv) &&
           object_classname(atom_getobj(argv)) == ps_string)
    text = string_getptr(static_cast<t_string *>(atom_getobj(argv)));
  if (text) {
    // Tells XML from a file name by an opening svg tag in lower or upper case, or by any closing
    // tag.
    if (std::strstr(text, "<svg") || std::strstr(text, "<SVG") || std::strstr(text, "</")) {
      x->svg = jsvg_create_from_xmlstring(text);
      if (!x->svg) error("could not create svg object from XML string");
    } else {
      // The search gets a writable copy, since the symbol's text is shared by all users of that
      // name. Names are cut to 2047 characters.
      char name[2048];
      std::snprintf(name, sizeof name, "%s", text);
      short path = 0;
      t_fourcc type = 0;
      if (locatefile_extended(name, &path, &type, nullptr, 0) != 0) {
        error("could not locate svg file: %s", text);
      } else {
        x->svg = jsvg_create_from_file(name, path);
        if (!x->svg) error("could not create svg object for file: %s", text);
      }
    }
  }
  // Failure is reported through this value and the answer, 1 or 0, while the return code is no
  // error in either case.
  x->loaded = x->svg ? 1 : 0;
  if (rv) atom_setlong(rv, x->loaded);
  return KERR_NONE;
}

void *svg_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<t_mgraphics_svg *>(object_alloc(g_svg));
  if (!x) return nullptr;
  // Must be cleared before svg_setsvg, whose first step releases whatever these pointers hold.
  x->svg = nullptr;
  x->remap = nullptr;
  x->loaded = 0;
  if (argc > 0) {
    t_atom rv;
    svg_setsvg(x, nullptr, argc, argv, &rv);
  }
  return x;
}

void svg_free(t_mgraphics_svg *x) { svg_drop(x); }

void svg_mapcolor(t_mgraphics_svg *x, t_symbol *, long argc, t_atom *argv) {
  // Needs four numbers for the colour to replace and four for its replacement; an incomplete set
  // is ignored.
  if (argc < 8 || !x->svg) return;
  // The map is made with the first colour, and later calls add to it. From then on svg_render
  // draws the recoloured copy.
  if (!x->remap) x->remap = jsvg_remap_create(x->svg);
  if (!x->remap) return;
  const t_jrgba from = {numberAt(0, argc, argv), numberAt(1, argc, argv), numberAt(2, argc, argv),
                        numberAt(3, argc, argv)};
  const t_jrgba to = {numberAt(4, argc, argv), numberAt(5, argc, argv), numberAt(6, argc, argv),
                      numberAt(7, argc, argv)};
  jsvg_remap_addcolor(x->remap, &from, &to);
}

void svg_mapreset(t_mgraphics_svg *x) {
  // With the map gone, svg_render draws the stored SVG in its own colours again.
  if (x->remap) jsvg_remap_destroy(x->remap);
  x->remap = nullptr;
}

t_zel_err svg_size_get(t_mgraphics_svg *x, t_object *, long *argc, t_atom **argv) {
  if (!argc || !argv) return KERR_GENERIC;
  char alloc = 0;
  if (atom_alloc_array(2, argc, argv, &alloc) != KERR_NONE) return KERR_GENERIC;
  // Without an SVG the size reads as 0 by 0, still as two values.
  double w = 0, h = 0;
  if (x->svg) jsvg_get_size(x->svg, &w, &h);
  atom_setfloat(*argv, w);
  atom_setfloat(*argv + 1, h);
  *argc = 2;
  return KERR_NONE;
}

// Runs once, from mgraphics_initclass. Symbols come first, then the classes; the handlers compare
// against these symbols and allocate from these classes.
void registerClasses() {
  s_mgraphics_pattern = ps_mgraphics_pattern;
  s_mgraphics_path = ps_mgraphics_path;
  s_mgraphics_svg = ps_mgraphics_svg;
  s_get_image_surface = ps_get_image_surface;
  s_rvx_matrix = gensym("rvx_matrix");
  s_ruvex = ps_ruvex;
  s_sketch_image = ps_sketch_image;
  s_visible = ps_visible;
  s_paint = ps_paint;
  s_newpatcherview = ps_newpatcherview;
  sketch_image_init();

  t_class *c = class_new("mgraphics", (method)mgraphics_new, (method)mgraphics_free, sizeof(t_mgraphics), nullptr,
                         atomtype_gimme, 0);
  // Stored before buildTable is called, since that adds its methods through this global.
  g_mgraphics = c;
  t_symbol *longType = ps_long, *objType = ps_object;
  class_addattr(c, attr_offset_new("autosketch", longType, 0, nullptr, nullptr, offsetof(t_mgraphics, autosketch)));
  class_addattr(c, attr_offset_new("autopaint", longType, 0, nullptr, nullptr, offsetof(t_mgraphics, autopaint)));
  class_addattr(c, attr_offset_new("autofill", longType, 0, nullptr, nullptr, offsetof(t_mgraphics, autofill)));
  class_addattr(c, attr_offset_new("relative_coords", longType, 0, nullptr, nullptr,
                                   offsetof(t_mgraphics, relative_coords)));
  class_addattr(c, attr_offset_new("jgraphics", objType, 768, nullptr, nullptr, offsetof(t_mgraphics, g)));
  class_addattr(c, attr_offset_array_new("size", longType, 2, 0, nullptr, nullptr, 0, offsetof(t_mgraphics, size)));
  class_addattr(c, attr_offset_new("view", objType, 768, nullptr, nullptr, offsetof(t_mgraphics, view)));
  // Goes through functions, as the value lives in the owner's text field and not in a field of
  // this object.
  class_addattr(c, attribute_new("textfieldvisible", longType, 0, (method)mgraphics_textfieldvisible_get,
                                 (method)mgraphics_textfieldvisible_set));
  buildTable();
  // Names outside the table also arrive at the dispatcher this way, which reports them as
  // unrecognized.
  class_addmethod(c, (method)mgraphics_dispatch, "anything", atomtype_gimme, 0);
  class_addmethod(c, (method)mgraphics_init, "init", atomtype_nothing, 0);
  // The methods that give a result: each takes a final atom to answer into, hence the one shared
  // argument type below.
  struct {
    const char *name;
    method fn;
  } const back[] = {
      {"copy_path", (method)mgraphics_copy_path},
      {"get_current_point", (method)mgraphics_get_current_point},
      {"font_extents", (method)mgraphics_font_extents},
      {"text_measure", (method)mgraphics_text_measure},
      {"getfontlist", (method)mgraphics_getfontlist},
      {"pattern_create_rgba", (method)mgraphics_pattern_create_rgba},
      {"pattern_create_for_surface", (method)mgraphics_pattern_create_for_surface},
      {"pattern_create_linear", (method)mgraphics_pattern_create_linear},
      {"pattern_create_radial", (method)mgraphics_pattern_create_radial},
      {"get_matrix", (method)mgraphics_get_matrix},
      {"user_to_device", (method)mgraphics_user_to_device},
      {"device_to_user", (method)mgraphics_device_to_user},
      {"pop_group", (method)mgraphics_pop_group},
      {"get_line_cap", (method)mgraphics_get_line_cap},
      {"get_line_join", (method)mgraphics_get_line_join},
      {"get_line_width", (method)mgraphics_get_line_width},
      {"in_fill", (method)mgraphics_in_fill},
      {"fill_extents", (method)mgraphics_fill_extents},
  };
  for (const auto &m : back) class_addmethod(c, m.fn, m.name, atomtype_gimmeback, 0);
  class_addmethod(c, (method)mgraphics_append_path, "append_path", atomtype_gimme, 0);
  class_addmethod(c, (method)mgraphics_select_font_face, "select_font_face", atomtype_gimme, 0);
  class_addmethod(c, (method)mgraphics_image_surface_draw, "image_surface_draw", atomtype_gimme, 0);
  class_addmethod(c, (method)mgraphics_image_surface_draw_fast, "image_surface_draw_fast", atomtype_gimme, 0);
  class_addmethod(c, (method)mgraphics_svg_render, "svg_render", atomtype_gimme, 0);
  class_addmethod(c, (method)mgraphics_attr_setfill, "attr_setfill", atomtype_gimme, 0);
  class_addmethod(c, (method)mgraphics_get_surface_private, "get_surface_private", atomtype_cant, 0);
  class_addmethod(c, (method)mgraphics_redraw, "redraw", atomtype_nothing, 0);
  class_addmethod(c, (method)mgraphics_parentpaint, "parentpaint", atomtype_nothing, 0);
  class_addmethod(c, (method)mgraphics_clear_surface, "clear_surface", atomtype_nothing, 0);
  class_register(ps_nobox, c);

  // Has no constructor, as these objects are made by newPattern, which fills in the pattern
  // itself.
  t_class *p = class_new("mgraphics_pattern", nullptr, (method)pattern_free, sizeof(t_mgraphics_pattern), nullptr,
                         atomtype_cant, 0);
  class_addmethod(p, (method)pattern_add_color_stop_rgba, "add_color_stop_rgba", atomtype_gimme, 0);
  class_addmethod(p, (method)pattern_get_type, "get_type", atomtype_gimmeback, 0);
  class_addmethod(p, (method)pattern_set_extend, "set_extend", atomtype_gimme, 0);
  class_addmethod(p, (method)pattern_get_extend, "get_extend", atomtype_gimmeback, 0);
  class_addmethod(p, (method)pattern_set_matrix, "set_matrix", atomtype_gimme, 0);
  class_addmethod(p, (method)pattern_get_matrix, "get_matrix", atomtype_gimmeback, 0);
  class_addmethod(p, (method)pattern_translate, "translate", atomtype_gimme, 0);
  class_addmethod(p, (method)pattern_scale, "scale", atomtype_gimme, 0);
  class_addmethod(p, (method)pattern_rotate, "rotate", atomtype_gimme, 0);
  class_addmethod(p, (method)pattern_identity_matrix, "identity_matrix", atomtype_gimme, 0);
  class_addmethod(p, (method)pattern_get_surface_private, "get_surface_private", atomtype_cant, 0);
  class_register(ps_nobox, p);
  g_pattern = p;

  // Likewise without a constructor: mgraphics_copy_path allocates the object and sets its path.
  t_class *pa = class_new("mgraphics_path", nullptr, (method)path_free, sizeof(t_mgraphics_path), nullptr,
                          atomtype_cant, 0);
  class_register(ps_nobox, pa);
  g_path = pa;

  t_class *s = class_new("mgraphics_svg", (method)svg_new, (method)svg_free, sizeof(t_mgraphics_svg), nullptr,
                         atomtype_gimme, 0);
  class_addattr(s, attr_offset_new("loaded", longType, 0, nullptr, nullptr, offsetof(t_mgraphics_svg, loaded)));
  class_addattr(s, attribute_new("size", ps_float64, 514, (method)svg_size_get, nullptr));
  class_addmethod(s, (method)svg_setsvg, "setsvg", atomtype_gimmeback, 0);
  class_addmethod(s, (method)svg_mapcolor, "mapcolor", atomtype_gimme, 0);
  class_addmethod(s, (method)svg_mapreset, "mapreset", atomtype_nothing, 0);
  class_register(ps_nobox, s);
  g_svg = s;
}

// Takes either an owning object or a width and height. The class set-up is run first, so the first
// object made can also be what registers the classes.
void *mgraphics_new(t_symbol *, long argc, t_atom *argv) {
  mgraphics_initclass();
  auto *x = static_cast<t_mgraphics *>(object_alloc(g_mgraphics));
  if (!x) return nullptr;
  x->autosketch = 1;
  x->autopaint = x->autofill = x->relative_coords = 0;
  x->g = nullptr;
  x->surface = nullptr;
  x->owner = nullptr;
  x->view = nullptr;
  x->size[0] = x->size[1] = 64;
  // With an owner no surface is made and the context stays null, so drawing messages report a
  // missing context until one is set.
  if (argc > 0 && atom_gettype(argv) == atomtype_obj && atom_getobj(argv)) {
    x->owner = static_cast<t_object *>(atom_getobj(argv));
    return x;
  }
  if (argc > 0 && atom_gettype(argv) != atomtype_obj) {
    // Brings a size into 1 to 2^30 and cuts off the fraction: 0 and NaN give 1, 100.9 gives 100.
    // The clamp comes before the cast, as casting a double too large for the integer is undefined.
    auto dim = [](double v) {
      return std::isfinite(v) ? (t_atom_long)std::clamp(v, 1.0, (double)kHugeDimension) : (t_atom_long)1;
    };
    x->size[0] = dim(atom_getfloat(argv));
    // A single number makes a square, so "300" is 300 by 300.
    x->size[1] = argc > 1 ? dim(atom_getfloat(argv + 1)) : x->size[0];
  }
  // Too large a size leaves the object without a surface.
  x->surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, (int)x->size[0], (int)x->size[1]);
  // Without a surface the context stays null too, and the null checks in the methods then take
  // over.
  if (x->surface) x->g = jgraphics_create(x->surface);
  return x;
}

}  // namespace

// May be called repeatedly and from several threads: the once flag lets one call register the
// classes while others wait for it to finish.
extern "C" void mgraphics_initclass(void) {
  static std::once_flag once;
  std::call_once(once, registerClasses);
}
