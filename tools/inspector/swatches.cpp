// The colour-choice boxes of the colour pop-up. Each takes "colorinfo" (11
// atoms: the base colour, the shown colour, a variation name, a step, an
// amount) and sends a colorinfo message from its outlet when a cell is
// clicked, so that the cords between them carry colours:
//   sw2  a band of the base colour from dark to light up to "brightness";
//   sw3  the shown colour as a field framed by "linewidth";
//   sw4  "count" cells mixing the colour by "transform" from "min" to "max";
//   sw5  a grid of "rows" x "columns" cells of a palette, either form, shown
//        at the opacity its "float" gives in percent; Alt-click stores the
//        current colour into a cell of an editable palette.
// sw4 also sends the mixed colour from its right outlet, and sw5 the chosen
// colour's opacity in percent from its right outlet.
// Notifications carry the colorinfo as an atomarray the box keeps.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/inspector/outside_internal.h"
#include "zel/atomarray.h"
#include "zel/dictionary.h"
#include "zel/host/symbols.h"
#include "zel/jgraphics_color.h"
#include "zel/keycodes.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/outlet.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::inspector {

namespace {

// Four box classes share one colour record, which an incoming colorinfo message fills and which
// painting and clicking read. A message coming in is stored and redrawn but not sent on, so a loop
// of cords dies out; only clicks send from the outlets. A click builds its answer apart from the
// stored record and leaves that record as it was, so repeated clicks start from the same base
// colour. Each class is built by a defaults function that first runs the shared one, and is freed
// by one shared function, which relies on the common fields coming first.
constexpr long kBoxFlags = boxflag_drawfirstin | boxflag_nodrawbox | boxflag_growboth;
constexpr long kInfoAtoms = 11;
constexpr long kBandCells = 16;  // what a click on the band picks among

// The colorinfo message in memory. Its atoms run in this order: 0 to 3 the base colour, 4 to 7 the
// shown colour, 8 the variation, 9 the step, 10 the amount. readInfo and writeInfo both spell this
// order out, so a change to one needs the same change in the other.
struct ColorInfo {
  t_jrgba base{0, 0, 0, 1};
  t_jrgba shown{0, 0, 0, 1};
  t_symbol *variation = nullptr;
  t_atom_long step = 0;
  double amount = 0;
};

// The fields every swatch box has, first in each.
struct t_swatch {
  // Must stay first: the defaults functions cast the object pointer to t_swatch, and swatchFree
  // serves the four classes through the same layout.
  t_jbox box;
  void *outlet;
  ColorInfo info;
  t_atomarray *told;  // the last colorinfo told to the clients
};

struct t_sw2 {
  t_swatch s;
  // On a scale where 0 is black, 0.5 the base colour and 1 white, the point the right end of the
  // band reaches. bandColour clamps it to 0..1.
  double brightness;
};

struct t_sw3 {
  t_swatch s;
  // In pixels; painting takes a negative width as 0.
  double linewidth;
};

struct t_sw4 {
  t_swatch s;
  void *right;
  // May be below 1, in which case nothing is painted and a click sends nothing.
  t_atom_long count;
  // The mixing amounts of the first and last cell. min may be larger than max, which runs the
  // strip the other way.
  double min, max;
  // One of the two symbols of mixBlack and mixWhite; transformSet refuses others, so the colour
  // code tests for white alone.
  t_symbol *transform;
};

struct t_sw5 {
  t_swatch s;
  void *right;
  // Either may be below 1; painting and clicking check this before they divide or clamp by them.
  t_atom_long rows, columns;
  double opacity;  // percent
  // A bare pointer that painting, clicking and getcolorinfo read through, so the dictionary has to
  // stay alive until another palette message replaces it.
  t_dictionary *palette;  // not owned: the pop-up's palette list keeps it
};

// Each is set as the last step of its register function and read by the constructor when a box is
// made.
t_class *g_sw2 = nullptr, *g_sw3 = nullptr, *g_sw4 = nullptr, *g_sw5 = nullptr;

// gensym gives one pointer per name, so these can be compared with ==.
t_symbol *mixBlack() { return gensym("mix with black"); }
t_symbol *mixWhite() { return gensym("mix with white"); }

// ---- colorinfo ----

bool readInfo(long argc, t_atom *argv, ColorInfo &out) {
  // Returns before anything is written, so a message that is too short leaves the caller's record
  // whole. Atoms past the eleventh are ignored.
  if (argc < kInfoAtoms || !argv) return false;
  double v[8];
  for (int i = 0; i < 8; ++i) v[i] = atom_getfloat(argv + i);
  out.base = t_jrgba{v[0], v[1], v[2], v[3]};
  out.shown = t_jrgba{v[4], v[5], v[6], v[7]};
  // An atom that is no symbol becomes ps_, which keeps the field from being null.
  out.variation = argv[8].a_type == atomtype_sym ? atom_getsym(argv + 8) : ps_;
  out.step = atom_getlong(argv + 9);
  out.amount = atom_getfloat(argv + 10);
  return true;
}

// The reverse of readInfo. The caller provides room for kInfoAtoms atoms; a null variation is
// written as ps_.
void writeInfo(const ColorInfo &info, t_atom *out) {
  const double v[8] = {info.base.red,  info.base.green,  info.base.blue,  info.base.alpha,
                       info.shown.red, info.shown.green, info.shown.blue, info.shown.alpha};
  for (int i = 0; i < 8; ++i) atom_setfloat(out + i, v[i]);
  atom_setsym(out + 8, info.variation ? info.variation : ps_);
  atom_setlong(out + 9, info.step);
  atom_setfloat(out + 10, info.amount);
}

// Notifies the clients attached to the box, while send goes through the cords. One array is
// refilled for each notice, so a client that needs the values later has to copy them before the
// next notice.
void tell(t_swatch *x, const char *notice, const ColorInfo &info) {
  t_atom a[kInfoAtoms];
  writeInfo(info, a);
  if (x->told) atomarray_setatoms(x->told, kInfoAtoms, a);
  object_notify(x, gensym(notice), x->told);
}

void send(t_swatch *x, const ColorInfo &info) {
  t_atom a[kInfoAtoms];
  writeInfo(info, a);
  outlet_anything(x->outlet, ps_colorinfo, kInfoAtoms, a);
}

// Moves each channel from a towards b by t, clamped to 0..1: red 0.2 towards 1 at t = 0.5 gives
// 0.6. Alpha is not mixed but taken from a, so the order of the colours matters even at t = 0.5.
t_jrgba mix(const t_jrgba &a, const t_jrgba &b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t_jrgba{a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t,
                 a.alpha};
}

void fillRect(t_jgraphics *g, const t_jrgba &c, double x, double y, double w, double h) {
  jgraphics_set_source_jrgba(g, &c);
  jgraphics_rectangle(g, x, y, w, h);
  jgraphics_fill(g);
}

// Runs first in each class's defaults: it makes the left outlet, and the classes with a second
// outlet append theirs after it.
void defaultsOf(t_swatch *x) {
  x->outlet = outlet_new(&x->box.ob, nullptr);
  x->info = ColorInfo{};
  x->info.variation = ps_;
  x->told = atomarray_new(0, nullptr);
}

// The array goes back before the box itself is torn down. sw5's palette is left alone here because
// the box does not own it.
void swatchFree(t_swatch *x) {
  if (x->told) freeobject(reinterpret_cast<t_object *>(x->told));
  x->told = nullptr;
  jbox_free(&x->box.ob);
}

// Redraws only when the message was complete. It neither sends nor notifies; sw5 has its own
// handler because it does notify.
void swatchColorinfo(t_swatch *x, t_symbol *, long argc, t_atom *argv) {
  if (readInfo(argc, argv, x->info)) jbox_redraw(&x->box.ob);
}

// ---- sw2: the brightness band ----

// Cell i of the band: from black through the base colour to white.
t_jrgba bandColour(const t_sw2 *x, double t) {
  // t is the position along the band, 0 to 1, scaled by brightness. With brightness 1, t = 0.25
  // lies halfway from black to the base colour and t = 0.75 halfway from the base colour to white.
  // With brightness 0.5 the band ends at the base colour.
  const double l = std::clamp(t, 0.0, 1.0) * std::clamp(x->brightness, 0.0, 1.0);
  // Both ends carry the base colour's alpha, since mix keeps the alpha of its first argument and
  // black is the first one in the lower half.
  const t_jrgba black{0, 0, 0, x->s.info.base.alpha}, white{1, 1, 1, x->s.info.base.alpha};
  return l < 0.5 ? mix(black, x->s.info.base, l * 2) : mix(x->s.info.base, white, l * 2 - 1);
}

void sw2Paint(t_sw2 *x, t_object *view) {
  t_jgraphics *g = graphicsOf(view);
  if (!g) return;
  const t_rect r = rectIn(&x->s.box.ob, view);
  const int n = std::max(1, (int)r.width);
  // One strip per pixel, coloured for the middle of that pixel, so the band looks smooth although
  // a click picks among 16 steps.
  for (int i = 0; i < n; ++i) fillRect(g, bandColour(x, (i + 0.5) / n), i, 0, 1, r.height);
}

t_atom_long sw2Mousedown(t_sw2 *x, t_object *view, long, double px, double) {
  const t_rect r = rectIn(&x->s.box.ob, view);
  // A box 160 wide clicked at 45 gives 45 / 160 * 16 = 4.5, so cell 4. The clamp covers a click on
  // the right edge, which would give 16, and the max keeps a box of no width from dividing by
  // zero.
  const long cell = std::clamp<long>((long)(px / std::max(1.0, r.width) * kBandCells), 0, kBandCells - 1);
  ColorInfo out = x->s.info;
  // The middle of the cell: cell 4 gives 4.5 / 16 = 0.28125. The colour is then taken from that
  // same amount, so the two sent values agree.
  out.amount = (cell + 0.5) / kBandCells;
  out.shown = bandColour(x, out.amount);
  out.variation = ps_brightness;
  out.step = cell;
  send(&x->s, out);
  return 1;
}

// ---- sw3: the colour field ----

void sw3Paint(t_sw3 *x, t_object *view) {
  t_jgraphics *g = graphicsOf(view);
  if (!g) return;
  const t_rect r = rectIn(&x->s.box.ob, view);
  const double lw = std::max(0.0, x->linewidth);
  // The frame is a dark rectangle over the whole box with the colour laid on top, so a shown
  // colour with alpha below 1 lets the dark ground through.
  fillRect(g, t_jrgba{0.2, 0.2, 0.2, 1}, 0, 0, r.width, r.height);
  // A 40 x 40 box with linewidth 1 gets a 38 x 38 field at 1, 1. A frame thicker than half the box
  // leaves a field of size 0, not a negative one.
  fillRect(g, x->s.info.shown, lw, lw, std::max(0.0, r.width - 2 * lw), std::max(0.0, r.height - 2 * lw));
}

// Sends the stored record again as it is; the place of the click does not matter.
t_atom_long sw3Mousedown(t_sw3 *x, t_object *, long, double, double) {
  send(&x->s, x->s.info);
  return 1;
}

// ---- sw4: the variation strip ----

double sw4Amount(const t_sw4 *x, long i) {
  // Spreads the cells evenly with both ends included: 8 cells from 0 to 1 give 0, 1/7 and so on up
  // to 1. A single cell takes min, which also avoids dividing by count - 1 = 0.
  return x->count > 1 ? x->min + (x->max - x->min) * (double)i / (double)(x->count - 1) : x->min;
}

t_jrgba sw4Colour(const t_sw4 *x, long i) {
  // The target's alpha has no effect, because mix keeps the base colour's.
  const t_jrgba target = x->transform == mixWhite() ? t_jrgba{1, 1, 1, 1} : t_jrgba{0, 0, 0, 1};
  return mix(x->s.info.base, target, sw4Amount(x, i));
}

void sw4Paint(t_sw4 *x, t_object *view) {
  t_jgraphics *g = graphicsOf(view);
  if (!g || x->count < 1) return;
  const t_rect r = rectIn(&x->s.box.ob, view);
  const double w = r.width / (double)x->count;
  // Both edges are rounded and the width is their difference, so neighbours meet without a seam.
  // With 8 cells in 100 pixels, w is 12.5: cell 0 covers 0 to 13 and cell 1 covers 13 to 25.
  for (long i = 0; i < x->count; ++i)
    fillRect(g, sw4Colour(x, i), std::round(w * i), 0, std::round(w * (i + 1)) - std::round(w * i), r.height);
}

t_atom_long sw4Mousedown(t_sw4 *x, t_object *view, long, double px, double) {
  // Has to come before the clamp below, whose upper bound count - 1 would fall under its lower
  // bound.
  if (x->count < 1) return 1;
  const t_rect r = rectIn(&x->s.box.ob, view);
  const long i = std::clamp<long>((long)(px / std::max(1.0, r.width) * (double)x->count), 0, x->count - 1);
  ColorInfo out = x->s.info;
  out.shown = sw4Colour(x, i);
  out.variation = x->transform;
  out.step = i;
  // The amount goes out as computed, while mix clamps it for the colour: with max = 2 the last
  // cell sends 2 but shows the full target colour.
  out.amount = sw4Amount(x, i);
  send(&x->s, out);
  t_atom a[kInfoAtoms];
  writeInfo(out, a);
  outlet_anything(x->right, ps_colorinfo, kInfoAtoms, a);
  // The clients hear of the choice after both outlets have sent.
  tell(&x->s, "coloredited", out);
  return 1;
}

// The names of the variations, in a block the caller frees.
void sw4Gettransforms(t_sw4 *, long *count, t_symbol ***names) {
  // Nothing is written unless both pointers are given. If the allocation fails, the count is 0 and
  // the names pointer null.
  if (!count || !names) return;
  *names = static_cast<t_symbol **>(sysmem_newptr(2 * (long)sizeof(t_symbol *)));
  *count = *names ? 2 : 0;
  if (!*names) return;
  (*names)[0] = mixBlack();
  (*names)[1] = mixWhite();
}

// Refuses names other than the two known ones and keeps the old transform then.
t_zel_err transformSet(t_sw4 *x, t_object *, long argc, t_atom *argv) {
  t_symbol *s = argc > 0 ? atom_getsym(argv) : nullptr;
  if (s != mixBlack() && s != mixWhite()) return KERR_GENERIC;
  x->transform = s;
  jbox_redraw(&x->s.box.ob);
  return KERR_NONE;
}

// ---- sw5: the palette grid ----

long sw5Cells(const t_sw5 *x) { return std::max<t_atom_long>(0, x->rows) * std::max<t_atom_long>(0, x->columns); }

// The stored colorinfo of a cell: a colour of a colour list, or the
// "colorinfo" of a filled cell dictionary.
bool sw5Cell(const t_sw5 *x, long index, ColorInfo &out) {
  t_dictionary *d = x->palette;
  if (!d || index < 0) return false;
  long n = 0;
  t_atom *atoms = nullptr;
  // The presence of this key decides the form: once it is found, the plain colour list is not
  // consulted, even for an empty cell.
  if (dictionary_getatoms(d, ps_usercolors, &n, &atoms) == KERR_NONE) {
    if (index >= n || atoms[index].a_type != atomtype_obj) return false;
    auto *cell = static_cast<t_dictionary *>(atom_getobj(atoms + index));
    long m = 0;
    t_atom *info = nullptr;
    // A cell whose stored list is missing or shorter than 11 atoms counts as empty, and out stays
    // untouched.
    return cell && dictionary_getatoms(cell, ps_colorinfo, &m, &info) == KERR_NONE && readInfo(m, info, out);
  }
  // The plain form is a flat list of four numbers per cell: cell 2 reads atoms 8 to 11, so it
  // needs n to be at least 12.
  if (dictionary_getatoms(d, ps_colors, &n, &atoms) != KERR_NONE || (index + 1) * 4 > n) return false;
  const t_atom *c = atoms + index * 4;
  // A plain colour has no variation, so it serves as both base and shown colour.
  out.base = out.shown = t_jrgba{atom_getfloat(c), atom_getfloat(c + 1), atom_getfloat(c + 2), atom_getfloat(c + 3)};
  out.variation = ps_;
  out.step = 0;
  out.amount = 0;
  return true;
}

void sw5Paint(t_sw5 *x, t_object *view) {
  t_jgraphics *g = graphicsOf(view);
  if (!g || x->rows < 1 || x->columns < 1) return;
  const t_rect r = rectIn(&x->s.box.ob, view);
  const double w = r.width / (double)x->columns, h = r.height / (double)x->rows;
  const double opacity = std::clamp(x->opacity, 0.0, 100.0) / 100.0;
  for (long i = 0; i < sw5Cells(x); ++i) {
    // Cells run row by row: with 10 columns, i = 12 is column 2 of row 1. In a 200 x 60 box of 3
    // rows that puts its corner at 40, 20.
    const double cx = std::round(w * (double)(i % x->columns)), cy = std::round(h * (double)(i / x->columns));
    const double cw = std::round(w * (double)(i % x->columns + 1)) - cx, ch = std::round(h * (double)(i / x->columns + 1)) - cy;
    ColorInfo info;
    if (sw5Cell(x, i, info)) {
      t_jrgba c = info.shown;
      // The opacity scales the cell's own alpha for display only: 0.8 at 50 percent is drawn with
      // 0.4. The palette and the values a click sends keep 0.8.
      c.alpha *= opacity;
      fillRect(g, c, cx + 1, cy + 1, cw - 2, ch - 2);
    } else {
      // An empty cell shows its outline only.
      const t_jrgba frame{0.5, 0.5, 0.5, opacity};
      jgraphics_set_source_jrgba(g, &frame);
      jgraphics_set_line_width(g, 1);
      // The half pixel centres the one-pixel line on a pixel row, so it stays sharp and its outer
      // edge matches that of a filled cell: for a 20-pixel cell both span 1 to 19.
      jgraphics_rectangle(g, cx + 1.5, cy + 1.5, cw - 3, ch - 3);
      jgraphics_stroke(g);
    }
  }
}

void sw5Float(t_sw5 *x, double percent) {
  x->opacity = std::clamp(percent, 0.0, 100.0);
  jbox_redraw(&x->s.box.ob);
}

// Sets the colour that an Alt-click will store. Choosing a cell does not change it; only this
// message does.
void sw5Colorinfo(t_sw5 *x, t_symbol *, long argc, t_atom *argv) {
  if (!readInfo(argc, argv, x->s.info)) return;
  tell(&x->s, "coloredited", x->s.info);
  jbox_redraw(&x->s.box.ob);
}

void sw5Palette(t_sw5 *x, t_symbol *, long argc, t_atom *argv) {
  t_object *d = argc > 0 && argv[0].a_type == atomtype_obj ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
  // The class name is checked before the cast because the message can carry an object of another
  // kind. Anything but a dictionary clears the palette, and the cells then show as empty.
  x->palette = d && object_classname(d) == ps_dictionary ? reinterpret_cast<t_dictionary *>(d) : nullptr;
  jbox_redraw(&x->s.box.ob);
}

// Stores the current colour in a cell of an editable cell-form palette.
bool sw5Store(t_sw5 *x, long index) {
  t_dictionary *d = x->palette;
  t_atom_long readonly = 0;
  long n = 0;
  t_atom *cells = nullptr;
  // A palette without the readonly key counts as editable.
  if (!d || (dictionary_getlong(d, ps_readonly, &readonly) == KERR_NONE && readonly)) return false;
  // A plain colour list has no cell dictionaries and is refused here.
  if (dictionary_getatoms(d, ps_usercolors, &n, &cells) != KERR_NONE || index >= n) return false;
  auto *cell = cells[index].a_type == atomtype_obj ? static_cast<t_dictionary *>(atom_getobj(cells + index)) : nullptr;
  if (!cell) return false;
  t_atom info[kInfoAtoms];
  writeInfo(x->s.info, info);
  // Writes into the palette's own cell dictionary, so whoever else holds that palette sees the
  // change.
  dictionary_appendatoms(cell, ps_colorinfo, kInfoAtoms, info);
  return true;
}

t_atom_long sw5Mousedown(t_sw5 *x, t_object *view, long modifiers, double px, double py) {
  if (x->rows < 1 || x->columns < 1) return 1;
  const t_rect r = rectIn(&x->s.box.ob, view);
  // In a 200 x 60 box of 3 rows and 10 columns, a click at 45, 25 gives column 2 and row 1, so
  // index 12, the same numbering as in painting.
  const long col = std::clamp<long>((long)(px / std::max(1.0, r.width) * (double)x->columns), 0, x->columns - 1);
  const long row = std::clamp<long>((long)(py / std::max(1.0, r.height) * (double)x->rows), 0, x->rows - 1);
  const long index = row * x->columns + col;
  if (modifiers & ZEL_MODIFIER_OPTION) {
    if (sw5Store(x, index)) {
      // Here the notice's data is the cell index itself cast to a pointer, not an atomarray, and
      // must not be dereferenced.
      object_notify(x, ps_colorstored, reinterpret_cast<void *>((t_ptr_int)index));
      jbox_redraw(&x->s.box.ob);
    }
    // The click ends here even if the store was refused; it does not fall through to choosing the
    // cell.
    return 1;
  }
  ColorInfo info;
  if (!sw5Cell(x, index, info)) return 1;
  // The opacity leaves before the colour, so a receiver has it in hand when the colorinfo arrives.
  // The cast cuts the fraction off: alpha 0.505 gives 50.
  outlet_int(x->right, (t_atom_long)(info.shown.alpha * 100.0));
  send(&x->s, info);
  tell(&x->s, "colorchosen", info);
  return 1;
}

// The cell's stored colorinfo, allocated for the caller; KERR_GENERIC for
// an empty cell or one outside the palette.
t_zel_err sw5Getcolorinfo(t_sw5 *x, t_atom_long index, long *count, t_atom **atoms) {
  ColorInfo info;
  // The pointers are tested before the cell is looked up, and on this failure neither is written.
  if (!count || !atoms || !sw5Cell(x, (long)index, info)) return KERR_GENERIC;
  *atoms = static_cast<t_atom *>(sysmem_newptr(kInfoAtoms * (long)sizeof(t_atom)));
  if (!*atoms) return KERR_OUTOFMEM;
  writeInfo(info, *atoms);
  *count = kInfoAtoms;
  return KERR_NONE;
}

// ---- classes ----

void sw2Defaults(t_object *o) {
  defaultsOf(reinterpret_cast<t_swatch *>(o));
  reinterpret_cast<t_sw2 *>(o)->brightness = 1;
}

void sw3Defaults(t_object *o) {
  defaultsOf(reinterpret_cast<t_swatch *>(o));
  reinterpret_cast<t_sw3 *>(o)->linewidth = 1;
}

void sw4Defaults(t_object *o) {
  defaultsOf(reinterpret_cast<t_swatch *>(o));
  auto *x = reinterpret_cast<t_sw4 *>(o);
  // Appended after the outlet that defaultsOf made, so defaultsOf has to run first.
  x->right = outlet_append(&x->s.box.ob, nullptr, nullptr);
  x->count = 8;
  x->min = 0;
  x->max = 1;
  x->transform = mixBlack();
}

void sw5Defaults(t_object *o) {
  defaultsOf(reinterpret_cast<t_swatch *>(o));
  auto *x = reinterpret_cast<t_sw5 *>(o);
  x->right = outlet_append(&x->s.box.ob, nullptr, nullptr);
  x->rows = 3;
  x->columns = 10;
  x->opacity = 100;
  x->palette = nullptr;
}

// Returns null when a box class of that name is already registered; the register functions then
// stop and leave their class pointer as it was.
t_class *swatchClass(const char *name, method make, long size) {
  if (class_findbyname(ps_box, gensym(name))) return nullptr;
  return boxClass(name, make, asMethod(swatchFree), size, kBoxFlags);
}

void registerSw2() {
  t_class *c = swatchClass("sw2", asMethod(+[](t_symbol *, long argc, t_atom *argv) {
                             return makeBox(g_sw2, kBoxFlags, argc, argv, sw2Defaults);
                           }),
                           sizeof(t_sw2));
  if (!c) return;
  class_addmethod(c, asMethod(sw2Paint), "paint", atomtype_cant, 0);
  class_addmethod(c, asMethod(swatchColorinfo), "colorinfo", atomtype_gimme, 0);
  class_addmethod(c, asMethod(sw2Mousedown), "mousedown", atomtype_cant, 0);
  addDouble(c, "brightness", offsetof(t_sw2, brightness));
  registerBox(c, 160, 20);
  g_sw2 = c;
}

void registerSw3() {
  t_class *c = swatchClass("sw3", asMethod(+[](t_symbol *, long argc, t_atom *argv) {
                             return makeBox(g_sw3, kBoxFlags, argc, argv, sw3Defaults);
                           }),
                           sizeof(t_sw3));
  if (!c) return;
  class_addmethod(c, asMethod(sw3Paint), "paint", atomtype_cant, 0);
  class_addmethod(c, asMethod(swatchColorinfo), "colorinfo", atomtype_gimme, 0);
  class_addmethod(c, asMethod(sw3Mousedown), "mousedown", atomtype_cant, 0);
  addDouble(c, "linewidth", offsetof(t_sw3, linewidth));
  registerBox(c, 40, 40);
  g_sw3 = c;
}

void registerSw4() {
  t_class *c = swatchClass("sw4", asMethod(+[](t_symbol *, long argc, t_atom *argv) {
                             return makeBox(g_sw4, kBoxFlags, argc, argv, sw4Defaults);
                           }),
                           sizeof(t_sw4));
  if (!c) return;
  class_addmethod(c, asMethod(sw4Paint), "paint", atomtype_cant, 0);
  class_addmethod(c, asMethod(swatchColorinfo), "colorinfo", atomtype_gimme, 0);
  class_addmethod(c, asMethod(sw4Mousedown), "mousedown", atomtype_cant, 0);
  class_addmethod(c, asMethod(sw4Gettransforms), "gettransforms", atomtype_cant, 0);
  addLong(c, "count", offsetof(t_sw4, count));
  addDouble(c, "min", offsetof(t_sw4, min));
  addDouble(c, "max", offsetof(t_sw4, max));
  // Goes through a setter, unlike the plain fields above, so that an unknown name cannot reach the
  // field.
  class_addattr(
      c, attr_offset_new("transform", ps_symbol, 0, nullptr, asMethod(transformSet), offsetof(t_sw4, transform)));
  registerBox(c, 160, 20);
  g_sw4 = c;
}

void registerSw5() {
  t_class *c = swatchClass("sw5", asMethod(+[](t_symbol *, long argc, t_atom *argv) {
                             return makeBox(g_sw5, kBoxFlags, argc, argv, sw5Defaults);
                           }),
                           sizeof(t_sw5));
  if (!c) return;
  class_addmethod(c, asMethod(sw5Paint), "paint", atomtype_cant, 0);
  class_addmethod(c, asMethod(sw5Mousedown), "mousedown", atomtype_cant, 0);
  class_addmethod(c, asMethod(sw5Colorinfo), "colorinfo", atomtype_gimme, 0);
  class_addmethod(c, asMethod(sw5Float), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(sw5Palette), "palette", atomtype_gimme, 0);
  class_addmethod(c, asMethod(sw5Getcolorinfo), "getcolorinfo", atomtype_cant, 0);
  addLong(c, "rows", offsetof(t_sw5, rows));
  addLong(c, "columns", offsetof(t_sw5, columns));
  registerBox(c, 200, 60);
  g_sw5 = c;
}

}  // namespace

void swatches_initclass() {
  registerSw2();
  registerSw3();
  registerSw4();
  registerSw5();
}

}  // namespace zel::inspector
