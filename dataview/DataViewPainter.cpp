/*
 * Turns list rows into pixels: a row is mapped to its section and row, its reference is looked up,
 * and the client is asked for the colours, text, style and indent to draw with. The cell font is
 * the state shared by drawing and measuring, so a change to it alters both the painted text and
 * the automatic column widths. Where the client paints for itself, the JUCE context is wrapped in
 * a temporary graphics object that the patcher view holds for the length of the call. Answers are
 * preset before the client is asked, so one that writes nothing still leaves a defined value.
 */
#include "dataview/DataViewPainter.h"

#include <algorithm>
#include <cmath>

#include "dataview/DataViewParts.h"
#include "dataview/DataViewComponent.h"
#include "dataview/TableHeaderCaptionTracker.h"
#include "dataview/jdataview.h"
#include "patcherview/ZoomableComponent.h"
#include "zel/host/jgraphics.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jgraphics.h"
#include "zel/object_method.h"
#include "zel/patcherview.h"
#include "zel/symbol.h"

namespace {

using namespace zel::dataview::parts;

using Answers = DataViewClientAnswers;

// Client texts: the buffer preset empty, the terminator always ours.
void askText(t_object *client, t_symbol *col, void *row, char *buf, long size) {
  buf[0] = 0;
  if (client && col && row) object_method(client, ps_getcelltext, col, row, buf, asArg(size));
  // A client that fills the whole buffer loses its last byte here: with 2048 bytes, 2047 of text
  // remain. The size must be at least 1.
  buf[size - 1] = 0;
}

// The style is a set of bits, 1 bold, 2 italic, 4 underlined, so 5 gives bold and underlined.
// Other bits are ignored.
juce::Font styled(const juce::Font &f, long style) {
  if (!style) return f;
  return f.withStyle((style & 1 ? juce::Font::bold : 0) | (style & 2 ? juce::Font::italic : 0) |
                     (style & 4 ? juce::Font::underlined : 0));
}

// The zoom of the view's canvas when it is a zoomable component, else none.
juce::AffineTransform viewZoom(t_object *patcherview) {
  // The message writes its answer through this pointer. It stays null when there is no patcher
  // view or no such method, and the cast of null then fails, which leads to the identity
  // transform.
  juce::Component *comp = nullptr;
  if (patcherview && zgetfn(patcherview, ps_getcomponent)) object_method(patcherview, ps_getcomponent, &comp);
  if (auto *z = dynamic_cast<ZoomableComponent *>(comp)) return z->getZoomController().getTransform();
  return {};
}

}  // namespace

// Setting the name also builds the font, so there is a usable one before a caller has set a name
// or a size.
DataViewPainter::DataViewPainter(DataViewComponent &owner) : owner_(owner) { resetFontName(); }

// Null when the component has no data view. The row, cell and background entry points test for
// that before the helpers below read its fields.
t_jdataview *DataViewPainter::view() const { return reinterpret_cast<t_jdataview *>(owner_.getDataView()); }

// Name, size and the meaning of the size combine only here, so a setter that skips this call
// leaves the old font in use.
void DataViewPainter::rebuildFont() {
  const juce::String name = fontName_ ? fontName_->s_name : "";
  font_ = juce::Font(name, fontSize_, juce::Font::plain);
  // The constructor took the number as the full font height; this reads the same number as a point
  // size instead.
  if (!sizeIsFontHeight_) font_ = font_.withPointHeight(fontSize_);
}

void DataViewPainter::resetFontName() { setFontName(systemfontsym()); }

// A null name is accepted and becomes an empty font name. No repaint is asked for here.
void DataViewPainter::setFontName(t_symbol *name) {
  fontName_ = name;
  rebuildFont();
}

void DataViewPainter::setFontSize(float size) {
  fontSize_ = size;
  rebuildFont();
}

// Taken at the next font change.
void DataViewPainter::useCharHeight() { sizeIsFontHeight_ = false; }

// Stripes go by the parity of the list row: row 0 takes rowcolor2, row 1 rowcolor1. The row
// reference may be null, as when empty space or a gradient is coloured, and the client is asked
// even then. The data view must exist.
juce::Colour DataViewPainter::rowColour(void *row, int listRow) {
  t_jdataview *x = view();
  if (t_object *cl = owner_.getClient(); cl && owner_.clientAnswers(Answers::getRowColour)) {
    // The client receives the stripe colour already filled in, so leaving it alone keeps the
    // stripe.
    t_jrgba c = (listRow & 1) ? x->rowcolor1 : x->rowcolor2;
    object_method(cl, ps_getrowcolor, row, asArg(listRow & 1), &c);
    return colourOf(c);
  }
  return colourOf((listRow & 1) ? x->rowcolor1 : x->rowcolor2);
}

// Continues the stripes through the empty space below the last row, down to the bottom edge.
void DataViewPainter::paintBackground(juce::Graphics &g, int width, int height) {
  juce::TableListBox *table = owner_.getTable();
  if (!view() || !table) return;
  const int n = owner_.getNumListRows();
  // At least one pixel, since the loop below advances by this amount and would not end with 0.
  const int rh = std::max(1, (int)std::lround(rowHeight_));
  // Ten rows of 18 under a header of 24 start the filling at 204. The total is rounded once, so a
  // fractional row height does not add up an error per row.
  int y = (int)(std::lround(rowHeight_ * n) + table->getHeaderHeight());
  juce::Graphics::ScopedSaveState save(g);
  g.reduceClipRegion(0, 0, width, height);
  t_jdataview *x = view();
  // Counting on from the number of rows keeps the alternation unbroken where the real rows stop.
  for (int k = n; y <= height; ++k, y += rh) {
    if (x->usegradient) {
      g.setGradientFill(juce::ColourGradient(rowColour(nullptr, 0), 0, (float)y, rowColour(nullptr, 1), 0,
                                             (float)(y + rh), false));
    } else {
      g.setColour(rowColour(nullptr, k));
    }
    g.fillRect(0, y, width, rh);
  }
}

void DataViewPainter::paintRowBackground(juce::Graphics &g, int listRow, int width, int height, bool selected) {
  if (!view()) return;
  t_jdv_section *s = nullptr;
  t_atom_long row = -1;
  // A list row that belongs to no section is left unpainted; a negative row within a section means
  // its header.
  if (!owner_.rowToSectionAndRow(listRow, &s, &row)) return;
  if (row < 0) paintSectionHeader(g, s, width, height);
  else paintSectionRowBackground(g, s, row, listRow, width, height, selected);
}

void DataViewPainter::paintSectionHeader(juce::Graphics &g, t_jdv_section *s, int width, int height) {
  t_jdataview *x = view();
  g.setColour(colourOf(x->headerbgcolor));
  g.fillRect(0, 0, width, height);
  g.setColour(colourOf(x->headerlinecolor));
  if (x->drawheadertopline) g.fillRect(0, 0, width, 1);
  if (x->drawheaderbottomline) g.fillRect(0, height - 1, width, 1);
  g.setColour(colourOf(x->headertextcolor));
  // A fixed size in the system font, so changing the cell font does not affect section headers.
  g.setFont(juce::Font(systemfontsym()->s_name, 15.0f, juce::Font::plain));
  g.drawText(s->name ? s->name->s_name : "", 4, 0, width - 8, height, juce::Justification::centredLeft, true);
}

// Three ways to fill, tried in order: the selection colour, a colour for each cell from the
// client, then the gradient or stripe. The first two return early, so the order decides which one
// wins.
void DataViewPainter::paintSectionRowBackground(juce::Graphics &g, t_jdv_section *s, t_atom_long row, int listRow,
                                                int width, int height, bool selected) {
  t_jdataview *x = view();
  const int top = (int)x->rowinsettop, bottom = (int)x->rowinsetbottom;
  // The insets leave strips above and below the fill: a height of 18 with insets of 1 and 1 fills
  // 16 pixels from y = 1.
  const int fillH = height - top - bottom;
  // With customselectcolor set, a selected row falls through to the ordinary fills and gets no
  // highlight here.
  if (selected && !x->customselectcolor) {
    juce::Colour c = colourOf(x->selectcolor);
    // The highlight fades to half strength when neither the component nor a child of it has the
    // keyboard focus.
    if (!owner_.hasKeyboardFocus(true)) c = c.withMultipliedAlpha(0.5f);
    if (x->usegradient) g.setGradientFill(juce::ColourGradient(c.brighter(0.5f), 0, 0, c, 0, (float)height, false));
    else g.setColour(c);
    g.fillRect(0, top, width, fillH);
    return;
  }
  void *ref = owner_.rowRefOf(s, row);
  // Marks the outer edge of each inset that exists with a one-pixel white line, over a given
  // horizontal run. It changes the current colour, so a later fill must set its own.
  auto lines = [&](int lx, int lw) {
    g.setColour(juce::Colours::white);
    if (top > 0) g.fillRect(lx, 0, lw, 1);
    if (bottom > 0) g.fillRect(lx, height - 1, lw, 1);
  };
  const juce::Colour rc = rowColour(ref, listRow);
  if (t_object *cl = owner_.getClient(); cl && owner_.clientAnswers(Answers::getCellColour)) {
    auto &header = owner_.getTable()->getHeader();
    int right = 0;
    // Only visible columns are walked, in their displayed order, so the fills follow columns the
    // user has moved or hidden.
    for (int i = 0, n = header.getNumColumns(true); i < n; ++i) {
      const int id = header.getColumnIdOfIndex(i, true);
      const auto r = header.getColumnPosition(i);
      t_jcolumn *c = owner_.getColumn(id);
      // Preset to the row colour: a client that answers without filling
      // it must not paint whatever the stack held.
      t_jrgba colour{rc.getFloatRed(), rc.getFloatGreen(), rc.getFloatBlue(), rc.getFloatAlpha()};
      // Without a row reference the client is not asked and the cell keeps the row colour.
      if (ref) object_method(cl, ps_getcellcolor, c ? c->name : nullptr, ref, asArg(listRow & 1), &colour);
      g.setColour(colourOf(colour));
      g.fillRect(r.getX(), top, r.getWidth(), fillH);
      lines(r.getX(), r.getWidth());
      g.setColour(colourOf(colour));
      right = r.getRight();
    }
    // Covers what the columns do not reach: columns ending at 180 in a row 300 wide leave 120
    // pixels to fill with the row colour.
    if (right < width) {
      g.setColour(rc);
      g.fillRect(right, top, width - right, fillH);
      lines(right, width - right);
    }
    return;
  }
  if (x->usegradient) {
    // The gradient runs between the colours of stripes 0 and 1, so neighbouring rows look alike
    // and the row's own colour is not used.
    g.setGradientFill(
        juce::ColourGradient(rowColour(nullptr, 0), 0, 0, rowColour(nullptr, 1), 0, (float)height, false));
  } else {
    g.setColour(rc);
  }
  g.fillRect(0, top, width, fillH);
  lines(0, width);
}

void DataViewPainter::paintCell(juce::Graphics &g, int listRow, int columnId, int width, int height) {
  if (!view()) return;
  t_jdv_section *s = nullptr;
  t_atom_long row = -1;
  // A section header has no cells to paint here; its text comes with the row background.
  if (!owner_.rowToSectionAndRow(listRow, &s, &row) || row < 0) return;
  paintSectionCell(g, s, row, owner_.getColumn(columnId), width, height);
}

void DataViewPainter::paintSectionCell(juce::Graphics &g, t_jdv_section *s, t_atom_long row, t_jcolumn *c,
                                       int width, int height) {
  t_jdataview *x = view();
  void *ref = owner_.rowRefOf(s, row);
  t_object *cl = owner_.getClient();
  // A column with a custom paint message gets no text from here, even if the client turns out not
  // to implement the message.
  if (c && c->custompaint) {
    customPaint(c->custompaint, g, s, row, c->id, width, height, owner_.isSectionRowSelected(s, row));
  } else if (c && ref && cl) {
    char text[2048];
    askText(cl, c->name, ref, text, (long)sizeof text);
    juce::Colour ink;
    cellTextColour(s, row, c->id, ink);
    const long style = cellTextStyle(s, row, c->id);
    const double indent = cellIndent(s, row, c->id);
    InfoButtonComponent *info = owner_.getInfoButton();
    const bool infoHere = info && info->isForCell(s, row, c->id);
    // The indent moves the start and shortens the width by the same amount, so the right edge of
    // the text area stays put.
    drawTextInCell(g, ink, text, indent, width - indent, height, style, infoHere);
  }
  // Grid and separator lines come after the content and so lie on top of custom painting too.
  if (x->drawgrid) {
    g.setColour(juce::Colours::white.withAlpha(0.2f));
    g.fillRect(width - 1, 0, 1, height);
  }
  if (x->paintcellseparator) {
    g.setColour(juce::Colours::black.withAlpha(0.2f));
    g.fillRect(0, height - 1, width, 1);
  }
}

void DataViewPainter::cellTextColour(t_jdv_section *s, t_atom_long row, int columnId, juce::Colour &out) {
  t_jcolumn *c = owner_.getColumn(columnId);
  t_jrgba ink{};
  jdataview_getcelltextcolor(owner_.getDataView(), c ? c->name : nullptr, owner_.rowRefOf(s, row), &ink);
  out = colourOf(ink);
}

long DataViewPainter::cellTextStyle(t_jdv_section *s, t_atom_long row, int columnId) {
  t_jcolumn *c = owner_.getColumn(columnId);
  void *ref = owner_.rowRefOf(s, row);
  t_object *cl = owner_.getClient();
  if (!c || !ref || !cl || !c->celltextstylemsg || !owner_.clientAnswers(c->celltextstylemsg)) return 0;
  // The client is handed room for two results; the second is received but not used.
  t_atom_long st = 0, second = 0;
  object_method(cl, c->celltextstylemsg, c->name, ref, &st, &second);
  return (long)st;
}

double DataViewPainter::cellIndent(t_jdv_section *s, t_atom_long row, int columnId) {
  t_jcolumn *c = owner_.getColumn(columnId);
  void *ref = owner_.rowRefOf(s, row);
  t_object *cl = owner_.getClient();
  if (!c || c->indentspacing == 0 || !ref || !cl) return 0;
  // The level comes back as the message's return value: a spacing of 12 at level 2 indents by 24.
  return c->indentspacing * (double)(intptr_t)object_method(cl, ps_getcellindentlevel, c->name, ref);
}

// Returns the width of the whole text rounded up, even when the drawn text was shortened to fit.
int DataViewPainter::drawTextInCell(juce::Graphics &g, const juce::Colour &colour, const char *text, double x,
                                    double width, double height, long style, bool roomForInfoButton) const {
  const juce::Font f = styled(font_, style);
  // At a height of 18 the gap is 16, so a width of 100 leaves 80 for text after the 4 pixel
  // margin.
  const double gap = roomForInfoButton ? 0.5 * height + 7 : 0;
  const juce::String t = juce::String::fromUTF8(text ? text : "");
  g.setFont(f);
  g.setColour(colour);
  g.drawText(t, (int)std::lround(x) + 4, 0, (int)std::lround(width - gap - 4), (int)std::lround(height),
             juce::Justification::centredLeft, true);
  return (int)std::ceil(f.getStringWidthFloat(t));
}

void DataViewPainter::customPaint(t_symbol *message, juce::Graphics &g, t_jdv_section *s, t_atom_long row,
                                  int columnId, int width, int height, bool selected) {
  t_jcolumn *c = owner_.getColumn(columnId);
  void *ref = owner_.rowRefOf(s, row);
  t_object *cl = owner_.getClient();
  t_object *pv = owner_.getPatcherView();
  if (!message || !c || !ref || !cl || !pv) return;
  // The method is looked up and called with typed arguments, so the width and height travel as
  // doubles.
  method m = object_method_direct_getmethod(cl, message);
  if (!m) return;
  auto *target = static_cast<t_object *>(object_method_direct_getobject(cl, message));
  t_jgraphics *jg = jgraphics_create_internal(g, viewZoom(pv), width, height);
  if (!jg) return;
  patcherview_set_jgraphics(pv, jg);
  // The object found for the message may differ from the client and then receives the call;
  // otherwise the client does.
  zel::invoke<void>(m, target ? target : cl, pv, c->name, ref, selected ? 1L : 0L, (long)row, (double)width,
                    (double)height);
  // The patcher view must let go of the context before it is destroyed, or it would keep a
  // dangling pointer.
  patcherview_set_jgraphics(pv, nullptr);
  jgraphics_destroy(jg);
}

void DataViewPainter::paintCellIcon(juce::Graphics &g, t_symbol *col, void *row, int width, int height) {
  t_object *cl = owner_.getClient();
  if (!cl || !col || !row) return;
  t_jsurface *icon = nullptr;
  object_method(cl, ps_getcellicon, col, row, &icon);
  if (!icon) return;
  t_jgraphics *jg = jgraphics_create_internal(g, viewZoom(owner_.getPatcherView()), width, height);
  if (!jg) return;
  const double w = jgraphics_image_surface_get_width(icon), h = jgraphics_image_surface_get_height(icon);
  // Drawn at its own size, one pixel in from the top left, not scaled to the cell. The surface is
  // borrowed from the client and not released here.
  jgraphics_image_surface_draw(jg, icon, t_rect{0, 0, w, h}, t_rect{1, 1, w, h});
  jgraphics_destroy(jg);
}

void DataViewPainter::paintOverChildren(juce::Graphics &g, int width, int height) {
  t_object *cl = owner_.getClient();
  t_object *pv = owner_.getPatcherView();
  if (!cl || !pv || !owner_.clientAnswers(Answers::hasPaintOverChildren)) return;
  // Implementing the message is not enough: the client must also answer nonzero at this moment
  // before a context is made.
  if (!object_method(cl, ps_haspaintoverchildren)) return;
  t_jgraphics *jg = jgraphics_create_internal(g, juce::AffineTransform(), width, height);
  if (!jg) return;
  patcherview_set_jgraphics(pv, jg);
  object_method(cl, ps_performpaintoverchildren, pv);
  patcherview_set_jgraphics(pv, nullptr);
  jgraphics_destroy(jg);
}

float DataViewPainter::cellTextWidth(t_jdv_section *s, t_atom_long row, int columnId) {
  t_jcolumn *c = owner_.getColumn(columnId);
  char text[1024];
  askText(owner_.getClient(), c ? c->name : nullptr, owner_.rowRefOf(s, row), text, (long)sizeof text);
  return styled(font_, cellTextStyle(s, row, columnId)).getStringWidthFloat(juce::String::fromUTF8(text));
}

// The widest of a 32 pixel minimum, the caption and the section's texts, plus 8 of padding. The
// client is asked about each row, so the cost grows with the section.
int DataViewPainter::autoSizeWidth(t_jdv_section *s, int columnId) {
  t_jcolumn *c = owner_.getColumn(columnId);
  if (!c) return 100;
  // A column that does not size itself keeps its set width, or 100 when that is zero.
  if (!c->autosize) return c->width ? (int)c->width : 100;
  float m = std::max(32.0f, font_.getStringWidthFloat(juce::String::fromUTF8(captionOf(c))));
  t_object *cl = owner_.getClient();
  for (t_atom_long r = 0, n = rowsOf(s); cl && r < n; ++r) {
    void *ref = owner_.rowRefOf(s, r);
    char text[2048];
    askText(cl, c->name, ref, text, (long)sizeof text);
    t_atom_long type = 0, flags = 0;
    t_symbol *option = ps_;
    if (c->rowcomponentmsg && ref) object_method(cl, c->rowcomponentmsg, c->name, ref, &type, &flags, &option);
    // Component type 5 needs 20 more pixels: a text of 60.3 counts as 80.3 and yields 81 + 8 = 89.
    // An empty text adds nothing, whatever its type.
    if (text[0]) m = std::max(m, font_.getStringWidthFloat(juce::String::fromUTF8(text)) + (type == 5 ? 20.0f : 0.0f));
  }
  return (int)std::ceil(m) + 8;
}
