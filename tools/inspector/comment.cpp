// "comment": a text label. Its text lives in the box's text field, which
// measures, wraps and draws it like any box's text; the box paints only its
// background. "setwithtruncation" shows the longest whole-character prefix
// that fits a width together with a suffix (the suffix is the mark of the
// cut; no ellipsis is added).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tools/inspector/outside_internal.h"
#include "zel/atom.h"
#include "zel/host/symbols.h"
#include "zel/jfont.h"
#include "zel/jgraphics_color.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/textfield.h"

namespace zel::inspector {

namespace {

constexpr long kBoxFlags =
    boxflag_drawfirstin | boxflag_nodrawbox | boxflag_growboth | boxflag_textfield | boxflag_textjustification;
constexpr double kMargin = 2;

struct t_comment {
  t_jbox box;
  t_jrgba bgcolor;
  t_atom_long fixwidth;
};

t_class *g_class = nullptr;

void showText(t_comment *x, const char *text) {
  if (x->box.textfield) object_method(x->box.textfield, ps_settext, text ? text : "");
  jbox_redraw(&x->box.ob);
}

std::string atomsText(long argc, t_atom *argv) {
  if (argc < 1 || !argv) return "";
  long size = 0;
  char *text = nullptr;
  if (atom_gettext(argc, argv, &size, &text, atomtext_rawsymbols) != KERR_NONE || !text) return "";
  std::string out = text;
  sysmem_freeptr(text);
  return out;
}

void commentSet(t_comment *x, t_symbol *, long argc, t_atom *argv) { showText(x, atomsText(argc, argv).c_str()); }

t_zel_err textGet(t_comment *x, t_object *, long *argc, t_atom **argv) {
  char *text = nullptr;
  long size = 0;
  if (x->box.textfield) object_method(x->box.textfield, ps_gettextptr, &text, &size);
  t_atom a;
  atom_setsym(&a, gensym(text ? text : ""));
  return giveAtoms(argc, argv, &a, 1);
}

t_zel_err textSet(t_comment *x, t_object *, long argc, t_atom *argv) {
  showText(x, atomsText(argc, argv).c_str());
  return KERR_NONE;
}

// The offsets where whole UTF-8 characters of the text end.
std::vector<size_t> characterEnds(const std::string &text) {
  std::vector<size_t> ends;
  for (size_t i = 1; i <= text.size(); ++i)
    if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ends.push_back(i);
  return ends;
}

double widthOf(t_jfont *font, const std::string &text) {
  double w = 0, h = 0;
  if (font && !text.empty()) jfont_text_measure(font, text.c_str(), &w, &h);
  return w;
}

}  // namespace

// The longest whole-character prefix of text that fits width with suffix;
// the suffix alone when even none does.
std::string comment_truncated(t_jfont *font, const std::string &text, double width, const std::string &suffix) {
  width = std::max(0.0, width);
  if (widthOf(font, text + suffix) <= width) return text + suffix;
  const std::vector<size_t> ends = characterEnds(text);
  // Wider prefixes never measure narrower: a binary search over the ends.
  size_t lo = 0, hi = ends.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (widthOf(font, text.substr(0, ends[mid]) + suffix) <= width)
      lo = mid + 1;
    else
      hi = mid;
  }
  return (lo == 0 ? std::string() : text.substr(0, ends[lo - 1])) + suffix;
}

namespace {

void setwithtruncation(t_comment *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 3) return;
  const std::string text = atomsText(1, argv);
  const std::string suffix = atomsText(1, argv + 2);
  t_jfont *font = jbox_createfont(&x->box.ob);
  const std::string shown = comment_truncated(font, text, atom_getfloat(argv + 1), suffix);
  if (font) jfont_destroy(font);
  // One line by design: the field must not wrap what was cut to fit.
  if (x->box.textfield) textfield_set_wordwrap(x->box.textfield, 0);
  showText(x, shown.c_str());
}

void commentPaint(t_comment *x, t_object *view) {
  t_jgraphics *g = graphicsOf(view);
  if (!g || x->bgcolor.alpha <= 0) return;
  const t_rect r = rectIn(&x->box.ob, view);
  jgraphics_set_source_jrgba(g, &x->bgcolor);
  jgraphics_rectangle(g, 0, 0, r.width, r.height);
  jgraphics_fill(g);
}

void defaults(t_object *o) {
  auto *x = reinterpret_cast<t_comment *>(o);
  jrgba_set(&x->bgcolor, 0, 0, 0, 0);
  x->fixwidth = 0;
  if (t_object *field = x->box.textfield) {
    textfield_set_textmargins(field, kMargin, kMargin, kMargin, kMargin);
    textfield_set_editonclick(field, 0);
    textfield_set_readonly(field, 1);
  }
}

void *commentNew(t_symbol *, long argc, t_atom *argv) { return makeBox(g_class, kBoxFlags, argc, argv, defaults); }

}  // namespace

void comment_initclass() {
  if (g_class || class_findbyname(ps_box, ps_comment)) return;
  t_class *c = boxClass("comment", asMethod(commentNew), asMethod(freeBox), sizeof(t_comment), kBoxFlags);
  if (!c) return;
  class_addmethod(c, asMethod(commentPaint), "paint", atomtype_cant, 0);
  class_addmethod(c, asMethod(commentSet), "set", atomtype_gimme, 0);
  class_addmethod(c, asMethod(setwithtruncation), "setwithtruncation", atomtype_gimme, 0);
  class_addattr(c, attribute_new("text", ps_symbol, 0, asMethod(textGet), asMethod(textSet)));
  addColour(c, "bgcolor", offsetof(t_comment, bgcolor));
  addLong(c, "fixwidth", offsetof(t_comment, fixwidth));
  registerBox(c, 100, 20);
  g_class = c;
}

}  // namespace zel::inspector
