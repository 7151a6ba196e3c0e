// The preset box's slot grid: geometry, colours, the hover label, the
// mouse gestures (click recalls, shift-click stores at release,
// shift-option-click clears), its appearance attributes and assistance.

#include <algorithm>
#include <cstdio>
#include <string>

#include "parameters/jpreset_internal.h"
#include "zel/host/graphics_links.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jfont.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_color.h"
#include "zel/jgraphics_path.h"
#include "zel/jgraphics_pattern.h"
#include "zel/jtextlayout.h"
#include "zel/style.h"

namespace zel::presets {

// Draws the preset box as a grid of squares, one per slot, and turns mouse gestures into recalls,
// stores and clears. Painting and hit testing both take their geometry from jpreset_grid, so a
// click is matched against the squares as drawn. The mouse handlers do no drawing: they change the
// pressed, hover, modifiers and storepending fields, from which the paint method picks its
// colours. A store is armed on the press and carried out on the release. jpreset_initdrawing adds
// the methods and appearance attributes to the class.
bool jpreset_storage(t_jpreset *x);

namespace {

// Bits of the modifiers word. They are tested one by one, so other bits that happen to be set make
// no difference.
constexpr long kShift = 2;
constexpr long kOption = 8;

t_jrgba faded(t_jrgba c, double alpha) {
  c.alpha *= alpha;
  return c;
}

// Labels slot n, whose square is at (sx, sy), with its number, or with number and name, as in "3:
// Verse", when a storage object supplies one. A fully transparent text colour switches the label
// off.
void drawLabel(t_jpreset *x, t_jgraphics *g, t_atom_long n, double sx, double sy, double W, double H) {
  t_jrgba text;
  if (object_attr_getjrgba(x, ps_textcolor, &text) != KERR_NONE || text.alpha <= 0) return;
  char label[256];
  std::snprintf(label, sizeof label, "%lld", (long long)n);
  if (x->pattrstorage && x->pattrstorage != ps_) {
    if (jpreset_storage(x) && x->storage && zgetfn(x->storage, ps_slotname_get)) {
      auto *name = static_cast<t_symbol *>(object_method(x->storage, ps_slotname_get, (void *)(t_ptr_int)n));
      if (name && name->s_name[0]) {
        // The text is joined in a separate string because snprintf must not read from the buffer
        // it is writing. A long name is cut to fit the 256 bytes.
        std::string whole = std::string(label) + ": " + name->s_name;
        std::snprintf(label, sizeof label, "%s", whole.c_str());
      }
    }
  } else {
    jpreset_storage(x);
  }
  t_jfont *font = jfont_create(jbox_get_fontname(&x->box.ob)->s_name, jbox_get_font_slant(&x->box.ob),
                               jbox_get_font_weight(&x->box.ob), jbox_get_fontsize(&x->box.ob));
  if (!font) return;
  double tw = 0, th = 0;
  jfont_text_measure(font, label, &tw, &th);
  t_jtextlayout *layout = jtextlayout_withbgcolor(g, &x->bgcolor);
  if (!layout) {
    // The font is ours from here on, so each way out has to destroy it.
    jfont_destroy(font);
    return;
  }
  int flags = 0;
  const t_rect where = jpreset_label_rect(x->bubblesize, x->spacing, sx, sy, W, H, tw, th, &flags);
  const double lx = where.x, ly = where.y, lw = where.width, lh = where.height;
  jtextlayout_set(layout, label, font, lx, ly, lw, lh, 36, flags);
  // The backing contrasts with the text and has 0.4 of its opacity. It is filled before the text
  // is drawn, and reaches 2 units beyond the text rectangle on each side.
  t_jrgba back = jgraphics_jrgba_contrasting(&text, 1.0);
  back.alpha = text.alpha * 0.4;
  jgraphics_set_source_jrgba(g, &back);
  jgraphics_rectangle_rounded(g, lx - 2, ly - 2, lw + 4, lh + 4, 4, 4);
  jgraphics_fill(g);
  jtextlayout_settextcolor(layout, &text);
  jtextlayout_draw(layout, g);
  jtextlayout_destroy(layout);
  jfont_destroy(font);
}

void jpreset_paint(t_jpreset *x, t_object *view) {
  const bool locked = zel::graphics::links::view_locked(view) != 0;
  t_jgraphics *g = zel::graphics::links::view_jgraphics(view);
  if (!g) return;
  t_rect r{};
  jbox_get_rect_for_view(&x->box.ob, view, &r);
  // Modifiers as the last mouse event left them; they decide how the hovered square previews a
  // click.
  const long mods = (long)x->modifiers;
  jgraphics_set_source_jrgba(g, &x->bgcolor);
  jgraphics_rectangle_fill_fast(g, 0, 0, r.width, r.height);
  t_jrgba stored = x->stored1, empty = x->emptycolor, active = x->active1;
  object_attr_getjrgba(x, ps_stored1, &stored);
  object_attr_getjrgba(x, ps_emptycolor, &empty);
  object_attr_getjrgba(x, ps_active1, &active);
  t_jrgba pressed = active;
  jgraphics_jrgba_set_brightness(&pressed, 0.4);
  const Grid grid = jpreset_grid(x, r.width, r.height);
  // The hovered slot is only noted in the loop. Its label is drawn after the last square, since
  // squares drawn later would cover it.
  t_atom_long labelled = 0;
  double labelX = 0, labelY = 0;
  for (long k = 0; k < grid.columns * grid.rows; ++k) {
    const t_atom_long n = k + 1;
    const double sx = grid.margin + (double)(k % grid.columns) * grid.pitch;
    const double sy = grid.margin + (double)(k / grid.columns) * grid.pitch;
    t_preobj *s = jpreset_slot(x, n);
    t_jrgba c;
    // For a stored slot, pressed wins over current, and current over plain stored. An empty slot
    // shows as pressed only while a store is armed on it.
    if (s && s->stored)
      c = n == x->pressed ? pressed : n == x->current ? active : stored;
    else
      c = x->storepending && n == x->pressed ? pressed : empty;
    if (locked && n == x->hover) {
      // With shift and option down the square previews a clear in a faint empty colour; with shift
      // alone it previews a store in a faint active colour.
      t_jrgba shown = c;
      if ((mods & kShift) && (mods & kOption))
        shown = faded(empty, 0.4);
      else if (mods & kShift)
        shown = faded(active, 0.4);
      jgraphics_set_source_jrgba(g, &shown);
      jgraphics_rectangle(g, sx, sy, grid.size, grid.size);
      jgraphics_fill(g);
      // The edge contrasts with the slot's real colour c, not with the preview, so the state stays
      // readable under a modifier.
      t_jrgba edge = jgraphics_jrgba_contrasting(&c, 0.4);
      jgraphics_set_source_jrgba(g, &edge);
      jgraphics_set_line_width(g, 1);
      // Half a unit of inset keeps the one-unit line inside the square.
      jgraphics_rectangle(g, sx + 0.5, sy + 0.5, grid.size - 1, grid.size - 1);
      jgraphics_stroke(g);
      labelled = n;
      labelX = sx;
      labelY = sy;
    } else {
      jgraphics_set_source_jrgba(g, &c);
      jgraphics_rectangle(g, sx, sy, grid.size, grid.size);
      jgraphics_fill(g);
    }
  }
  if (labelled) drawLabel(x, g, labelled, labelX, labelY, r.width, r.height);
}

// Uses the same view rectangle and grid as the paint method. The result is at least 1, because
// jpreset_slot_at clamps to the nearest cell.
t_atom_long slotUnder(t_jpreset *x, t_object *view, t_pt pt) {
  t_rect r{};
  jbox_get_rect_for_view(&x->box.ob, view, &r);
  return jpreset_slot_at(jpreset_grid(x, r.width, r.height), pt.x, pt.y);
}

void jpreset_mousedown(t_jpreset *x, t_object *view, t_pt pt, long modifiers) {
  const t_atom_long n = slotUnder(x, view, pt);
  // A press drops whatever an earlier gesture left armed before it decides what this one does.
  x->storepending = 0;
  x->pressed = 0;
  x->modifiers = modifiers;
  if ((modifiers & kShift) && (modifiers & kOption)) {
    // A large box with small squares can have more cells than kMaxSlots, so the number is checked
    // here.
    if (n > kMaxSlots || x->busy) return;
    jpreset_doclear(x, n);
    // Slots count from 1, so 0 stands for no current slot.
    if (x->current == n) x->current = 0;
    jbox_redraw(&x->box.ob);
  } else if (modifiers & kShift) {
    x->pressed = n;
    // Nothing is stored yet; jpreset_mouseup does that when it finds this flag and a pressed slot.
    x->storepending = 1;
    jbox_redraw(&x->box.ob);
  } else {
    t_preobj *s = jpreset_slot(x, n);
    if (!s || !s->stored) return;
    // The recall is run before its number goes out, so objects connected to the outlet are told
    // afterwards.
    jpreset_execute(x, n);
    outlet_int(x->outlets[kRecallOutlet], n);
    x->pressed = n;
  }
}

// Finishes an armed store. The release point is ignored: a drag away from the square still stores
// the slot that was pressed.
void jpreset_mouseup(t_jpreset *x, t_object *, t_pt, long) {
  x->modifiers = 0;
  if (x->storepending && x->pressed) {
    // Copied so that the store and the outlet use the same number, whatever jpreset_store does to
    // the field.
    const t_atom_long n = x->pressed;
    jpreset_store(x, n);
    outlet_int(x->outlets[kStoreOutlet], n);
    x->storepending = 0;
  }
  if (x->pressed) {
    x->pressed = 0;
    jbox_redraw(&x->box.ob);
  }
}

void jpreset_mousemove(t_jpreset *x, t_object *view, t_pt pt, long modifiers) {
  const t_atom_long n = slotUnder(x, view, pt);
  // Redraws only when the slot or the modifiers change, not for movement within one square.
  if (n != x->hover || modifiers != x->modifiers) {
    x->hover = n;
    x->modifiers = modifiers;
    jbox_redraw(&x->box.ob);
  }
}

void jpreset_mouseleave(t_jpreset *x, t_object *, t_pt, long) {
  x->modifiers = 0;
  if (x->hover) {
    x->hover = 0;
    jbox_redraw(&x->box.ob);
  }
}

void jpreset_assist(t_jpreset *, void *, long io, long index, char *dst) {
  if (io == 1) {
    std::snprintf(dst, 512, "%s", "Store or Recall Presets");
    return;
  }
  static const char *const outlets[] = {
      "Connect to Objects to Include in a Preset", "Preset Number When Recalled",
      "Connect to Objects to Exclude From a Preset", "Preset Number When Stored",
      "Connect to Object to Capture Attributes"};
  if (index >= 0 && index < 5) sprintf_tr(dst, "%s", outlets[index]);
}

// One row per colour attribute; jpreset_initdrawing turns each row into an attribute of the class.
struct Colour {
  const char *name;
  const char *label;
  const char *preview;
  const char *stylemap;  // null: a style attribute itself
  const char *legacy;
  size_t offset;
};

const Colour kColours[] = {
    {"bgcolor", "Background Color", "rect_fill", nullptr, ".94 .94 .94 1.", offsetof(t_jpreset, bgcolor)},
    {"textcolor", "Text Color", "text_number", nullptr, ".5 .5 .5 1.", offsetof(t_jpreset, textcolor)},
    {"stored1", "Stored Color", "rect_fill", "accentcolor", ".412 .412 .412 1.", offsetof(t_jpreset, stored1)},
    {"active1", "Active Color", "rect_fill", "color", ".79 .83 1. 1.", offsetof(t_jpreset, active1)},
    {"emptycolor", "Empty Color", "rect_fill", "elementcolor", ".83 .83 .83 1.", offsetof(t_jpreset, emptycolor)},
};

}  // namespace

// Tries the square itself, then the space beside it. With S 14, spacing 4, sx 6 and W 60, a text
// 30 wide fits on the right (20 + 30 + 5 <= 58) and starts at x 24.
t_rect jpreset_label_rect(double S, double spacing, double sx, double sy, double W, double H, double tw, double th,
                          int *flags) {
  const double right = sx + S;
  const bool roomRight = right + tw + 5 <= W - 2;
  t_rect r{sx, sy, S, S};
  *flags = 0;
  if (S > tw + 1 && S > th + 2) return r;  // centred in the square
  // A label that would run past the bottom is moved up: with sy 50, th 16 and H 60 it starts at
  // 44.
  r.y = sy + th > H ? H - th : sy;
  if (S > tw && S > th) {
    r.x = roomRight ? right + spacing : sx - S - spacing;
    return r;
  }
  r.x = roomRight ? right + spacing : sx - tw - spacing;
  r.width = tw;
  // Neither side holds the whole text, so the wider side is taken and the width cut. In the
  // example above, a text 80 wide gives x 24 and width 34.
  if (r.x < 5) {
    if (W - right > sx) {
      r.x = right + spacing;
      r.width = W - 2 - r.x;
    } else {
      r.x = 2;
      r.width = sx - 2 - spacing;
    }
  }
  r.height = std::max(S, th);
  *flags = 3;
  return r;
}

// Counts whole cells only. With size 14, spacing 2, margin 4 and width 100, the pitch is 16 and
// there are 96 / 16 = 6 columns. A box too small for one cell still gets one column and one row.
Grid jpreset_grid(t_jpreset *x, double width, double height) {
  Grid g;
  g.margin = x->margin;
  g.size = x->bubblesize;
  g.pitch = (double)x->bubblesize + x->spacing;
  g.columns = (long)((width - g.margin) / g.pitch);
  g.rows = (long)((height - g.margin) / g.pitch);
  if (g.columns < 2) g.columns = 1;
  if (g.rows < 2) g.rows = 1;
  return g;
}

// The gap after a square belongs to that square, and points outside go to the nearest edge cell.
// In a grid of 6 columns with pitch 16 and margin 4, the point (40, 25) is column 2, row 1, so
// slot 9. The limit is applied before the cast, so a far-off point cannot overflow the long.
t_atom_long jpreset_slot_at(const Grid &g, double px, double py) {
  const long column = px <= g.margin ? 0 : (long)std::min((px - g.margin) / g.pitch, (double)(g.columns - 1));
  const long row = py <= g.margin ? 0 : (long)std::min((py - g.margin) / g.pitch, (double)(g.rows - 1));
  return (t_atom_long)row * g.columns + column + 1;
}

void jpreset_initdrawing(t_class *c) {
  class_addmethod(c, zel::asMethod(jpreset_paint), "paint", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(jpreset_mousedown), "mousedown", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(jpreset_mouseup), "mouseup", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(jpreset_mousemove), "mousemove", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(jpreset_mouseleave), "mouseleave", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(jpreset_assist), "assist", atomtype_cant, 0);
  // Collects the names of the colour attributes, to be kept with the class under
  // ps_legacydefaults. The attributes are added even if this table could not be made.
  t_hashtab *legacy = hashtab_new(0);
  for (const Colour &k : kColours) {
    // The attribute must exist before the calls below can hang properties on its name. Its four
    // doubles are the t_jrgba at the row's offset.
    class_addattr(c, attr_offset_array_new(k.name, ps_float64, 4, 0, nullptr, zel::asMethod(jgraphics_attr_setrgba),
                                           0, (long)k.offset));
    class_attr_addattr_parse(c, k.name, "style", ps_symbol, 0, "rgba");
    class_attr_addattr_parse(c, k.name, "paint", ps_long, 0, "1");
    class_attr_addattr_parse(c, k.name, "save", ps_long, 0, "1");
    class_attr_addattr_parse(c, k.name, "category", ps_symbol, 0, "Color");
    class_attr_addattr_format(c, k.name, "label", ps_symbol, 0, "s", gensym_tr(k.label));
    class_attr_addattr_parse(c, k.name, "preview", ps_symbol, 0, k.preview);
    class_attr_addattr_parse(c, k.name, "legacydefault", ps_atom, 0, k.legacy);
    // Until a style gives the colour.
    class_attr_addattr_parse(c, k.name, "default", ps_atom, 0, k.legacy);
    // A mapped colour follows a differently named style colour, as stored1 follows accentcolor;
    // the others are style colours under their own names.
    if (k.stylemap)
      class_attr_stylemap(c, k.name, k.stylemap);
    else
      class_attr_setstyle(c, k.name);
    if (legacy) hashtab_storelong(legacy, gensym(k.name), 1);
  }
  class_attr_addattr_parse(c, "bgcolor", "basic", ps_long, 0, "1");
  if (legacy) {
    class_extra_store(c, ps_legacydefaults, reinterpret_cast<t_object *>(legacy));
  }
  t_object *bubble = attr_offset_new("bubblesize", ps_int32, 0, nullptr, nullptr, offsetof(t_jpreset, bubblesize));
  // Clips at a minimum of 2 with no maximum. The size is part of the pitch that jpreset_grid
  // divides by.
  attr_addfilterset_clip(bubble, 2, 0, 1, 0);
  class_addattr(c, bubble);
  class_attr_addattr_parse(c, "bubblesize", "label", ps_symbol, 0, "\"Slot Size\"");
  class_attr_addattr_parse(c, "bubblesize", "category", ps_symbol, 0, "Appearance");
  class_attr_addattr_parse(c, "bubblesize", "save", ps_long, 0, "1");
  class_attr_addattr_parse(c, "bubblesize", "paint", ps_long, 0, "1");
}

}  // namespace zel::presets
