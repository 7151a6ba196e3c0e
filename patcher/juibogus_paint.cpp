// Painting of the placeholder user-interface box ("juibogus"): a grey
// outline, diagonal hatching in the placeholder colour and, when it fits,
// the missing class name in brackets.

#include <cstdio>
#include <string>

#include "patcher/jbox_internal.h"
#include "patcher/jpatcher_internal.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/jfont.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_path.h"
#include "zel/jgraphics_pattern.h"
#include "zel/jpatcher_document.h"
#include "zel/jtextlayout.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"

namespace zel::patcher {
namespace {

constexpr double kLargestLabel = 24;
constexpr double kSmallestLabel = 10;
// The share of the box's width and height that the label may take up, used both for choosing the
// size and for laying the text out.
constexpr double kLabelShare = 0.9;
// Centred both ways; the layout keeps to one line.
constexpr int kLabelJustification = 9;
constexpr int kLabelFlags = 3;

}  // namespace

std::string juibogusLabel(t_object *box) {
  // Asks whether the attribute exists before reading it, as a box may lack it. A null or empty
  // name falls back to the placeholder's own name.
  t_symbol *real = object_attr_get(box, ps_realclass) ? object_attr_getsym(box, ps_realclass) : nullptr;
  char label[256];
  // A name too long for the buffer is cut at 255 characters and then loses its closing bracket.
  std::snprintf(label, sizeof label, "(%s)", real && real != empty() ? real->s_name : "juibogus");
  return label;
}

// Tries sizes from 24 down to 10 in steps of 1 and returns the first that fits. In a box of 100 by
// 20 the text must measure less than 90 by 18. The answer 0 means no label: nothing fitted, or a
// font could not be made.
double juibogusLabelSize(const std::string &label, double w, double h) {
  t_symbol *family = systemfontsym();
  for (double size = kLargestLabel; size >= kSmallestLabel; size -= 1) {
    t_jfont *font = jfont_create(family ? family->s_name : "", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_BOLD,
                                 size);
    if (!font) return 0;
    double tw = 0, th = 0;
    jfont_text_measure(font, label.c_str(), &tw, &th);
    jfont_destroy(font);
    if (tw < kLabelShare * w && th < kLabelShare * h) return size;
  }
  return 0;
}

void juibogusPaint(t_object *box, t_object *view) {
  // The view is asked for its graphics context only if it has the method; without a context
  // nothing is painted.
  t_jgraphics *g = view && zgetfn(view, ps_getjgraphics)
                       ? static_cast<t_jgraphics *>(object_method(view, ps_getjgraphics))
                       : nullptr;
  if (!g) return;
  double r[4] = {0, 0, 0, 0};
  jbox_getrect(box, jbox_rectname_for_view(box, view), r);
  // Just the size is used, since drawing starts at (0, 0) of the box.
  const double w = r[2], h = r[3];
  jgraphics_set_source_rgba(g, 0.8, 0.8, 0.8, 1);
  jgraphics_rectangle(g, 0, 0, w, h);
  jgraphics_stroke(g);
  t_jrgba hatch{0.8, 0.3, 0.3, 1};
  jcolor_getcolor(ps_object_bogus_color, &hatch, nullptr);
  // Set after the colour look-up so that the hatching stays translucent whatever alpha the look-up
  // delivers.
  hatch.alpha = 0.6;
  jgraphics_set_source_jrgba(g, &hatch);
  jgraphics_diagonal_line_fill(g, 5, 0, 0, w, h);
  const std::string label = juibogusLabel(box);
  const double size = juibogusLabelSize(label, w, h);
  // The outline and hatching are already drawn at this point, so a box too small for text still
  // shows them.
  if (size <= 0) return;
  t_symbol *family = systemfontsym();
  t_jfont *font = jfont_create(family ? family->s_name : "", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_BOLD, size);
  t_jtextlayout *layout = font ? jtextlayout_create() : nullptr;
  if (layout) {
    const t_jrgba grey{0.4, 0.4, 0.4, 1};
    // The text area starts a tenth in and is nine tenths wide and high, so it ends at the box's
    // right and bottom edges.
    jtextlayout_set(layout, label.c_str(), font, 0.1 * w, 0.1 * h, kLabelShare * w, kLabelShare * h,
                    kLabelJustification, kLabelFlags);
    jtextlayout_settextcolor(layout, &grey);
    jtextlayout_draw(layout, g);
    jtextlayout_destroy(layout);
  }
  // Freed outside the layout's block, so the font is released even when no layout could be made.
  if (font) jfont_destroy(font);
}

}  // namespace zel::patcher
