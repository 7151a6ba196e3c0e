// See calendargrid.h. The month arithmetic is the civil calendar's for any
// year; the arrows keep the shown month between January 2009 and the month
// the grid was made in. Arrows act on mouse up, days on mouse down.
#include "browser/learning/calendargrid.h"

#include <cstddef>
#include <cstdio>

#include "browser/learning/boxtext_internal.h"
#include "dataview/uiboxes.h"
#include "uikit/theme.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/host/calendar_links.h"
#include "zel/host/jgraphics.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/jfont.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_color.h"
#include "zel/jgraphics_path.h"
#include "zel/jpopupmenu.h"
#include "zel/jtextlayout.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/patcherview.h"
#include "zel/symbol.h"
#include "zel/systime.h"

namespace {

using zel::asMethod;

// Draws one month as a box and turns mouse presses into messages to a model object, without
// keeping activity data of its own. Painting and clicking both go through calendargrid_getstate,
// which maps a cell number to a date and asks the model for that day's state, so the picture and
// the hit test agree. A press on an active day asks the model for a menu, shows it and sends the
// chosen number back. paintHeader leaves the arrows' rectangles and enabled flags in the object,
// and mouseup tests against those, so an arrow answers only after a first paint.
t_class *g_class = nullptr;

// How far around an arrow a release still counts.
constexpr double kArrowSlop = 4;

// English names, indexed by month - 1; paintHeader passes them through gensym_tr, so they also
// serve as translation keys.
const char *const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

using zel::uikit::themeRgba;

void setColour(t_jgraphics *g, const char *name) {
  const t_jrgba c = themeRgba(name);
  jgraphics_set_source_jrgba(g, &c);
}

void fillRect(t_jgraphics *g, const char *colour, double x, double y, double w, double h) {
  setColour(g, colour);
  jgraphics_rectangle(g, x, y, w, h);
  jgraphics_fill(g);
}

// Numbers months consecutively, so that comparisons work across a year's end: December 2023 gives
// 24287 and January 2024 gives 24288.
long monthIndex(long year, long month) { return year * 12 + month - 1; }

// The comparison is strict, so January 2009 (index 24108) itself has no previous month while
// February 2009 (24109) has one.
bool previousEnabled(const t_calendargrid *x) {
  return x->month > 0 && monthIndex(x->year, x->month) > monthIndex(kCalendarFirstYear, 1);
}

// Compares with the month stored at creation, not with the clock: a grid left open into a new
// month does not gain that month.
bool nextEnabled(const t_calendargrid *x) {
  return monthIndex(x->year, x->month) < monthIndex(x->todayyear, x->todaymonth);
}

// Starts from 0, so a grid without a model, or a model that writes no answer, shows the day as
// having no activity. The numbers are widened to pointer size because the message passes its
// arguments as untyped pointers.
long modelDayState(const t_calendargrid *x, long year, long month, long day) {
  if (!x->model) return 0;
  long state = 0;
  object_method(x->model, gensym("getdaystate"), (void *)(t_ptr_int)year, (void *)(t_ptr_int)month,
                (void *)(t_ptr_int)day, &state);
  return state;
}

// Draws one centred line and, when measuredHeight is given, reports the text's height. A null or
// empty font name falls back to Arial. Font and layout are made and destroyed within each call, so
// the measuring has to come before the destroy calls.
void drawText(t_jgraphics *g, const char *text, t_symbol *font, double size, bool bold, const char *colour,
              double x, double y, double w, double h, double *measuredHeight = nullptr) {
  t_jfont *f = jfont_create(font && font->s_name[0] ? font->s_name : "Arial", JGRAPHICS_FONT_SLANT_NORMAL,
                            bold ? JGRAPHICS_FONT_WEIGHT_BOLD : JGRAPHICS_FONT_WEIGHT_NORMAL, size);
  t_jtextlayout *layout = jtextlayout_create();
  jtextlayout_set(layout, text, f, x, y, w, h, JGRAPHICS_TEXT_JUSTIFICATION_CENTERED, JGRAPHICS_TEXTLAYOUT_NOWRAP);
  const t_jrgba c = themeRgba(colour);
  jtextlayout_settextcolor(layout, &c);
  jtextlayout_draw(layout, g);
  if (measuredHeight) {
    double width = 0;
    t_atom_long lines = 0;
    jtextlayout_measuretext(layout, 0, -1, 1, &width, measuredHeight, &lines);
  }
  jtextlayout_destroy(layout);
  jfont_destroy(f);
}

// r is left, top, width, height. The tip lies halfway down the side the arrow points to, and the
// opposite side is the triangle's upright edge.
void drawArrow(t_jgraphics *g, const double *r, bool left, bool enabled) {
  setColour(g, enabled ? "toolbar_enabled_off" : "toolbar_disabled_active");
  if (left) {
    jgraphics_move_to(g, r[0] + r[2], r[1]);
    jgraphics_line_to(g, r[0], r[1] + r[3] / 2);
    jgraphics_line_to(g, r[0] + r[2], r[1] + r[3]);
  } else {
    jgraphics_move_to(g, r[0], r[1]);
    jgraphics_line_to(g, r[0] + r[2], r[1] + r[3] / 2);
    jgraphics_line_to(g, r[0], r[1] + r[3]);
  }
  jgraphics_close_path(g);
  jgraphics_fill(g);
}

// The title is drawn before the arrows because their top and height come from its measured height.
// With a width of 240, l is 67.5, which puts the previous arrow at 45.5 to 51.5 and the next one
// at 186.5 to 192.5, whatever the length of the month's name.
void paintHeader(t_calendargrid *x, t_jgraphics *g, double w, double ch) {
  fillRect(g, "inspector_header_background", 0, 0, w, ch);
  fillRect(g, "inspector_headerline", 0, 0, w, 1);
  char title[128];
  // A month outside 1 to 12 gives an empty name instead of an index beyond the table.
  const char *name = x->month >= 1 && x->month <= 12 ? gensym_tr(kMonthNames[x->month - 1])->s_name : "";
  std::snprintf(title, sizeof title, "%s %ld", name, x->year);
  double th = 0;
  drawText(g, title, jbox_get_fontname(&x->box.ob), 14, false, "zelwindow_posttext", 0, 0, w, ch, &th);
  const double l = w / 2 - 52.5, t = ch / 2 - th / 2;
  const double prev[4] = {l - 22, t + 3, 6, th - 6}, next[4] = {l + 105 + 14, t + 3, 6, th - 6};
  // Kept for mouseup, which tests a release against the arrows as they were last painted.
  for (int i = 0; i < 4; ++i) x->prevrect[i] = prev[i], x->nextrect[i] = next[i];
  x->prevenabled = previousEnabled(x);
  x->nextenabled = nextEnabled(x);
  drawArrow(g, x->prevrect, true, x->prevenabled);
  drawArrow(g, x->nextrect, false, x->nextenabled);
}

// Row 0 of the seven belongs to the header, hence the + 1. In a 210 by 210 box, where cw and ch
// are 30, cell 16 falls in column 2 and row 3, so its corner is at 60, 90.
void paintCell(t_calendargrid *x, t_jgraphics *g, long i, double cw, double ch) {
  const CalendarCell c = calendargrid_getstate(x, i);
  const double px = double(i % 7) * cw, py = double(i / 7 + 1) * ch;
  // Days of neighbouring months carry state 0 and so get neither fill nor mark. The highlight of
  // an open menu takes precedence over both activity colours.
  if (c.state != 0) {
    const char *fill = i == x->highlighted ? "inspector_selectedrow"
                                           : (c.state == 2 ? "calendar_success" : "calendar_activity");
    fillRect(g, fill, px + 0.5, py + 0.5, cw - 1, cw - 1);
    setColour(g, "toolbar_enabled_off");
    jgraphics_move_to(g, px + 0.4 * cw, py + 0.75 * cw);
    jgraphics_line_to(g, px + 0.6 * cw, py + 0.75 * cw);
    jgraphics_line_to(g, px + 0.5 * cw, py + 0.85 * cw);
    jgraphics_close_path(g);
    jgraphics_fill(g);
  }
  char day[16];
  std::snprintf(day, sizeof day, "%ld", c.day);
  drawText(g, day, jbox_get_fontname(&x->box.ob), 12, c.state != 0,
           c.inMonth ? "zelwindow_posttext" : "toolbar_disabled_active", px, py, cw, cw);
  // Drawn last, so that fill and number do not cover it. A stroke 2 wide on a rectangle inset by 1
  // stays just inside the cell's edge.
  if (c.today) {
    setColour(g, "toolbar_enabled_off");
    jgraphics_set_line_width(g, 2);
    jgraphics_rectangle(g, px + 1, py + 1, cw - 2, cw - 2);
    jgraphics_stroke(g);
  }
}

// Layers from back to front: background, grid lines, header, cells. The vertical lines start below
// the header, and the header's fill covers the horizontal line at the top. Does nothing when there
// is no graphics context or no rectangle for the view.
void calendargridPaint(t_calendargrid *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  t_rect r{0, 0, 0, 0};
  if (!g || jbox_get_rect_for_view(&x->box.ob, view, &r) != KERR_NONE) return;
  const double w = r.width, h = r.height, cw = w / 7, ch = h / 7;
  fillRect(g, "browser_background", 0, 0, w, h);
  setColour(g, "toolbar_enabled_off");
  jgraphics_set_line_width(g, 1);
  for (int k = 0; k <= 6; ++k) {
    jgraphics_move_to(g, k * cw, ch);
    jgraphics_line_to(g, k * cw, h);
    jgraphics_move_to(g, 0, k * ch);
    jgraphics_line_to(g, w, k * ch);
  }
  jgraphics_stroke(g);
  paintHeader(x, g, w, ch);
  for (long i = 0; i < 42; ++i) paintCell(x, g, i, cw, ch);
}

// The edges count as inside. With the slop on both sides, an arrow 6 wide can be hit over a width
// of 14.
bool within(const double *r, double px, double py) {
  return px >= r[0] - kArrowSlop && px <= r[0] + r[2] + kArrowSlop && py >= r[1] - kArrowSlop &&
         py <= r[1] + r[3] + kArrowSlop;
}

// The mouse hooks are called through the box's typed pointer.
t_atom_long mousedown(t_object *self, t_object *view, long, double px, double py) {
  auto *x = reinterpret_cast<t_calendargrid *>(self);
  t_rect r{0, 0, 0, 0};
  // An empty rectangle is turned away here because the cell size derived from it is a divisor
  // below.
  if (jbox_get_rect_for_view(self, view, &r) != KERR_NONE || r.width <= 0 || r.height <= 0) return 1;
  const double cw = r.width / 7, ch = r.height / 7;
  const long row = long(py / ch), column = long(px / cw);
  // Row 0 is the header: a press there is ignored, and its arrows wait for mouseup.
  if (row <= 0 || row > 6 || column < 0 || column > 6) return 1;
  // Reverses paintCell's layout: row 3, column 2 gives 21 + 2 - 7 = 16.
  const long cell = 7 * row + column - 7;
  const CalendarCell c = calendargrid_getstate(x, cell);
  if (!c.inMonth || c.state == 0 || !x->model) return 1;
  t_jpopupmenu *menu = nullptr;
  // The model creates the menu and hands it over through the last argument; from then on it
  // belongs to this function, which destroys it below. It stays null when the model has nothing to
  // list.
  object_method(x->model, gensym("calendarmenu"), (void *)(t_ptr_int)c.year, (void *)(t_ptr_int)c.month,
                (void *)(t_ptr_int)c.day, &menu);
  if (!menu) return 1;
  long sx = 0, sy = 0;
  patcherview_canvas_to_screen(view, r.x + column * cw, r.y + row * ch, &sx, &sy);
  // Set and redrawn before the menu opens, so that the cell shows as selected while the menu is
  // up; it is reset to -1 once the choice has been handled.
  x->highlighted = cell;
  jbox_redraw(self);
  const int chosen = jpopupmenu_popup_belowrect(menu, t_rect{double(sx), double(sy), cw, ch}, 0);
  // 0 means that nothing was chosen. Other numbers mean something only to the model, which
  // recorded them while building this menu, so the result goes back before another menu is
  // requested.
  if (chosen != 0) object_method(x->model, gensym("menuresult"), (void *)(t_ptr_int)chosen);
  jpopupmenu_destroy(menu);
  x->highlighted = -1;
  x->menushown = 1;
  jbox_redraw(self);
  return 1;
}

// The arrows come first. A release elsewhere after a day menu clears menushown and repaints once.
// The flags are those of the last paint, but calendargrid_step checks the limits again before it
// moves.
t_atom_long mouseup(t_object *self, t_object *, long, double px, double py) {
  auto *x = reinterpret_cast<t_calendargrid *>(self);
  if (x->prevenabled && within(x->prevrect, px, py)) {
    calendargrid_step(x, -1);
  } else if (x->nextenabled && within(x->nextrect, px, py)) {
    calendargrid_step(x, 1);
  } else if (x->menushown) {
    x->menushown = 0;
    jbox_redraw(self);
  }
  return 1;
}

// Registered as "notify": notifications that reach the grid are accepted and change nothing.
t_zel_err nothing(t_calendargrid *, t_symbol *, t_symbol *, void *, void *) { return KERR_NONE; }

// Needs the dictionary that the class flag CLASS_FLAG_NEWDICTIONARY provides and answers null
// without it. The defaults are set before attr_dictionary_process, so that attributes given in the
// dictionary win, and jbox_ready comes last, when the object is complete.
void *calendargridNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<t_calendargrid *>(object_alloc(g_class));
  if (!x) return nullptr;
  if (jbox_new(&x->box.ob, 67, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  t_datetime now{};
  systime_datetime(&now);
  x->year = x->todayyear = now.year;
  x->month = x->todaymonth = now.month;
  x->firstweekday = sysdateformat_getfirstweekday() == 2 ? 2 : 1;
  x->highlighted = -1;
  x->menushown = 0;
  x->model = nullptr;
  x->prevenabled = x->nextenabled = 0;
  for (int i = 0; i < 4; ++i) x->prevrect[i] = x->nextrect[i] = 0;
  attr_dictionary_process(x, d);
  jbox_ready(&x->box.ob);
  return x;
}

void calendargridFree(t_calendargrid *x) { jbox_free(&x->box.ob); }

void addColour(t_class *c, const char *name, const char *label, size_t offset) {
  class_addattr(
      c, attr_offset_array_new(name, ps_float64, 4, 0, nullptr, asMethod(jgraphics_attr_setrgba), 0, (long)offset));
  class_attr_addattr_parse(c, name, "style", ps_symbol, 0, "rgba");
  class_attr_addattr_format(c, name, "label", ps_symbol, 0, "s", gensym_tr(label));
  class_attr_addattr_parse(c, name, "paint", ps_long, 0, "1");
}

}  // namespace

// Expects a cell from 0 to 41. Take a 31-day month that begins on a Wednesday (first is 3) after a
// 30-day month. With Sunday first, lead is 3: cells 0 to 2 show 28 to 30, cell 3 shows 1, cell 33
// shows 31 and cell 34 starts the next month. With Monday first, lead is 2 and cell 0 shows 29.
CalendarCell calendargrid_getstate(const t_calendargrid *x, long cell) {
  long first = 0, previous = 0, length = 0;
  calendargrid_firstdayofmonth(x->year, x->month, &first, &previous, &length);
  long lead = first;
  // first counts from Sunday as 0. In a Monday week Sunday is the last column, so 0 becomes 6 and
  // the other days move one to the left.
  if (x->firstweekday == 2) lead = first == 0 ? 6 : first - 1;
  CalendarCell c{x->year, x->month, 0, false, false, 0};
  if (cell < lead) {
    c.day = previous - lead + cell + 1;
    c.month = x->month - 1;
  } else if (cell < lead + length) {
    c.day = cell - lead + 1;
    c.inMonth = true;
  } else {
    c.day = cell - lead - length + 1;
    c.month = x->month + 1;
  }
  if (c.month < 1) c.month = 12, --c.year;
  if (c.month > 12) c.month = 1, ++c.year;
  // Read from the clock on each call, so the outline moves to the new day at the first repaint
  // after midnight.
  t_datetime now{};
  systime_datetime(&now);
  c.today = c.year == now.year && c.month == now.month && c.day == now.day;
  if (c.inMonth) c.state = modelDayState(x, c.year, c.month, c.day);
  return c;
}

// The limits are checked against the month now shown, and the year carries at most once, so by
// must be -1, 0 or 1. From January 2010, -1 gives month 0, which becomes December 2009.
void calendargrid_step(t_calendargrid *x, long by) {
  if (by < 0 && !previousEnabled(x)) return;
  if (by > 0 && !nextEnabled(x)) return;
  x->month += by;
  if (x->month < 1) x->month = 12, --x->year;
  if (x->month > 12) x->month = 1, ++x->year;
  jbox_redraw(&x->box.ob);
}

extern "C" void calendargrid_firstdayofmonth(long year, long month, long *firstweekday, long *previouslength,
                                             long *length) {
  zel::patcherframe::calendar::civil_firstdayofmonth(year, month, firstweekday, previouslength, length);
}

// g_class is set only after registration, so repeated calls return at once and a failed class_new
// leaves the way open for another try.
extern "C" void calendargrid_initclass(void) {
  if (g_class) return;
  t_class *c = class_new("calendargrid", asMethod(calendargridNew), asMethod(calendargridFree), sizeof(t_calendargrid),
                         nullptr, atomtype_gimme, 0);
  if (!c) return;
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, 0);
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(calendargridPaint, "paint");
  cant(mousedown, "mousedown");
  cant(mouseup, "mouseup");
  cant(nothing, "notify");
  addColour(c, "color", "Event 1 Color", offsetof(t_calendargrid, color));
  addColour(c, "elementcolor", "Event 2 Color", offsetof(t_calendargrid, elementcolor));
  addColour(c, "bgcolor", "Background Color", offsetof(t_calendargrid, bgcolor));
  // Plain storage without a setter: the grid borrows the model, and calendargridFree does not
  // release it.
  class_addattr(c, attr_offset_new("model", ps_object, 0, nullptr, nullptr, (long)offsetof(t_calendargrid, model)));
  uibox_setdefaultsize(c, 200, 200);
  class_register(ps_box, c);
  g_class = c;
}
