// The least forms of dataview_neighbours_internal.h.
#include "dataview/dataview_neighbours_internal.h"

#include <algorithm>
#include <cmath>

#include "dataview/jdataview.h"
#include "uikit/uikit_neighbours_internal.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"

namespace {

t_jcolumn *columnArg(void *data) { return static_cast<t_jcolumn *>(data); }

template <typename F>
void eachSection(t_jdataview *x, F f) {
  for (long i = 0, n = (long)linklist_getsize(x->sections); i < n; ++i)
    f(static_cast<t_jdv_section *>(linklist_getindex(x->sections, i)));
}

t_atom_long rowsOf(t_jdv_section *s) { return s->rows ? indexmap_getsize(s->rows) : 0; }

}  // namespace

DataViewComponent::DataViewComponent(t_object *dataview) : dataview_(dataview) {}

DataViewComponent::~DataViewComponent() = default;

void DataViewComponent::patchervis(t_object *patcherview) {
  patcherview_ = patcherview;
  if (patcherview && zgetfn(patcherview, gensym("patchercomponent")))
    object_method(patcherview, gensym("patchercomponent"), &canvas_);
}

void DataViewComponent::handleNotification(t_object *dataview, t_symbol *name, void *data) {
  heard_.emplace_back(name ? name->s_name : "", data);
  const std::string n = name ? name->s_name : "";
  if (n == "update" || n == "init") initializeTable();
  if (n == "columnadded" || n == "columnadded_hidden") addColumn(columnArg(data));
  if (n == "columndeleted") {
    if (int i = headerIndexOf(columnArg(data)->id); i >= 0) header_.erase(header_.begin() + i);
    if (sortColumnId_ == columnArg(data)->id) sortColumnId_ = 0;
  }
  if (n == "columnmoved") {
    t_jcolumn *c = columnArg(data);
    if (int i = headerIndexOf(c->id); i >= 0) {
      HeaderColumn moved = header_[(size_t)i];
      header_.erase(header_.begin() + i);
      t_jcolumn *before = c->insertbefore ? jdataview_getnamedcolumn(dataview_, c->insertbefore) : nullptr;
      int at = before ? headerIndexOf(before->id) : -1;
      header_.insert(at < 0 ? header_.end() : header_.begin() + at, moved);
    }
  }
  if (n == "visibilitychanged")
    if (int i = headerIndexOf(columnArg(data)->id); i >= 0) header_[(size_t)i].visible = !columnArg(data)->hidden;
  if (n == "showallcolumns")
    for (auto &h : header_)
      if (t_jcolumn *c = jdataview_id2column(dataview_, h.id)) c->hidden = 0, h.visible = true;
  if (n == "sortcolumn") sortColumn(columnArg(data)->id, columnArg(data)->sortdirection == 1);
  if (n == "resort" || n == "init") resort();
  if (n == "selectcell") {
    auto *d = static_cast<t_celldesc *>(data);
    selectRowInSection(d->section, d->row, true);
  }
  if (n == "showrow") {
    t_jdv_section *s = nullptr;
    t_atom_long row = jdataview_row2id(dataview_, data, &s);
    if (s) scrollToEnsureRowIsOnscreen(sectionAndRowToRow(s, row));
  }
  if (n == "numrowschanged") clampSelection();
  repaint();
  object_notify(dataview, name, data);
}

//==============================================================================
int DataViewComponent::getNumListRows() const {
  int n = 0;
  eachSection(view(), [&](t_jdv_section *s) { n += (s->headervisible ? 1 : 0) + (s->open ? (int)rowsOf(s) : 0); });
  return n;
}

int DataViewComponent::getNumRowsOnScreen() const {
  const double h = view()->rowheight > 0 ? view()->rowheight : 1;
  return (int)std::floor(std::max(0, getHeight() - (int)view()->columnheaderheight) / h);
}

int DataViewComponent::sectionAndRowToRow(t_jdv_section *target, t_atom_long row) const {
  int at = 0, found = -1;
  bool done = false;
  eachSection(view(), [&](t_jdv_section *s) {
    if (done) return;
    const int header = s->headervisible ? 1 : 0, shown = s->open ? (int)rowsOf(s) : 0;
    if (s == target) {
      done = true;
      if (row < 0) found = header ? at : -1;
      else if (row < shown) found = at + header + (int)row;
      return;
    }
    at += header + shown;
  });
  return found;
}

bool DataViewComponent::listRowToSectionAndRow(int listRow, t_jdv_section **out, t_atom_long *row) const {
  int at = 0;
  bool found = false;
  eachSection(view(), [&](t_jdv_section *s) {
    if (found) return;
    const int header = s->headervisible ? 1 : 0, shown = s->open ? (int)rowsOf(s) : 0;
    if (listRow < at + header + shown) {
      *out = s;
      *row = listRow - at - header;  // -1 for the header
      found = true;
    }
    at += header + shown;
  });
  return found;
}

void **DataViewComponent::getSelection() const {
  std::vector<void *> rows;
  for (int listRow : selected_) {
    t_jdv_section *s = nullptr;
    t_atom_long row = -1;
    if (listRowToSectionAndRow(listRow, &s, &row) && row >= 0)
      if (void *r = indexmap_datafromindex(s->rows, row)) rows.push_back(r);
  }
  if (rows.empty()) return nullptr;
  auto **out = static_cast<void **>(sysmem_newptrclear((t_ptr_size)(rows.size() + 1) * sizeof(void *)));
  if (out) std::copy(rows.begin(), rows.end(), out);
  return out;
}

void DataViewComponent::selectListRow(int row, bool deselectOthers) {
  if (deselectOthers) selected_.clear();
  if (row >= 0 && row < getNumListRows()) selected_.insert(row);
}

void DataViewComponent::selectRowInSection(t_jdv_section *s, t_atom_long row, bool deselectOthers) {
  const int listRow = sectionAndRowToRow(s, row);
  if (listRow < 0) return;
  selectListRow(listRow, deselectOthers);
  scrollToEnsureRowIsOnscreen(listRow);
}

void DataViewComponent::clampSelection() {
  const int n = getNumListRows();
  for (auto it = selected_.begin(); it != selected_.end();) it = *it >= n ? selected_.erase(it) : std::next(it);
}

//==============================================================================
int DataViewComponent::headerIndexOf(int id) const {
  for (size_t i = 0; i < header_.size(); ++i)
    if (header_[i].id == id) return (int)i;
  return -1;
}

void DataViewComponent::addColumn(t_jcolumn *c) {
  if (!c || headerIndexOf(c->id) >= 0) return;
  t_jcolumn *before = c->insertbefore ? jdataview_getnamedcolumn(dataview_, c->insertbefore) : nullptr;
  const int at = before && before != c ? headerIndexOf(before->id) : -1;
  header_.insert(at < 0 ? header_.end() : header_.begin() + at, HeaderColumn{c->id, !c->hidden});
}

void DataViewComponent::initializeTable() {
  for (long i = 0, n = (long)linklist_getsize(view()->columns); i < n; ++i)
    addColumn(static_cast<t_jcolumn *>(linklist_getindex(view()->columns, i)));
}

int DataViewComponent::getColumnIdOfIndex(int index) const {
  return index >= 0 && index < (int)header_.size() ? header_[(size_t)index].id : 0;
}

int DataViewComponent::getVisibleIndexOfColumnId(int id) const {
  int visible = 0;
  for (const auto &h : header_) {
    if (h.id == id) return h.visible ? visible : -1;
    visible += h.visible ? 1 : 0;
  }
  return -1;
}

void DataViewComponent::appendColumnInfo(t_dictionary *d) const {
  for (const auto &h : header_)
    if (t_jcolumn *c = jdataview_id2column(dataview_, h.id)) dictionary_appendlong(d, c->name, h.visible ? c->width : 0);
}

void DataViewComponent::sortColumn(int id, bool forwards) {
  sortColumnId_ = id;
  sortForwards_ = forwards;
  resort();
}

// The header's sort reaches the model as the real table's does.
void DataViewComponent::resort() {
  if (t_jcolumn *c = sortColumnId_ ? jdataview_id2column(dataview_, sortColumnId_) : nullptr)
    jdataview_sort(dataview_, c->name, sortForwards_ ? 1 : 0);
}

//==============================================================================
void DataViewComponent::getScrollValues(bool vertical, double out[4]) const {
  double total = 0;
  if (vertical) {
    total = getNumListRows() * view()->rowheight;
  } else {
    for (const auto &h : header_)
      if (t_jcolumn *c = jdataview_id2column(dataview_, h.id); c && h.visible) total += (double)c->width;
  }
  const double size = vertical ? vSize_ : hSize_;
  out[0] = 0;
  out[1] = total;
  out[2] = vertical ? vStart_ : hStart_;
  out[3] = size >= 0 ? size : (vertical ? getHeight() : getWidth());
}

void DataViewComponent::setVisibleRange(bool vertical, double start, double size) {
  (vertical ? vStart_ : hStart_) = start;
  (vertical ? vSize_ : hSize_) = size;
}

void DataViewComponent::setScrollBarsShown(bool vertical, bool horizontal) {
  showVert_ = vertical;
  showHoriz_ = horizontal;
}

//==============================================================================
// Rows in the row colours and the cells' texts, so that a window shows what
// the model holds.
void DataViewComponent::paint(juce::Graphics &g) {
  t_jdataview *x = view();
  auto colour = [](const t_jrgba &c) {
    return juce::Colour::fromFloatRGBA((float)c.red, (float)c.green, (float)c.blue, (float)c.alpha);
  };
  g.fillAll(colour(x->rowcolor2));
  const int h = std::max(1, (int)x->rowheight);
  g.setFont((float)x->fontsize);
  for (int listRow = 0, n = getNumListRows(); listRow < n && listRow * h < getHeight(); ++listRow) {
    t_jdv_section *s = nullptr;
    t_atom_long row = -1;
    if (!listRowToSectionAndRow(listRow, &s, &row)) break;
    const bool sel = selected_.count(listRow) > 0;
    g.setColour(sel ? colour(x->selectcolor) : colour(listRow % 2 ? x->rowcolor1 : x->rowcolor2));
    g.fillRect(0, listRow * h, getWidth(), h);
    if (row < 0) {
      g.setColour(colour(x->headertextcolor).withAlpha(1.0f));
      g.drawText(s->name->s_name, 4, listRow * h, getWidth() - 8, h, juce::Justification::centredLeft);
      continue;
    }
    void *ref = indexmap_datafromindex(s->rows, row);
    int left = 0;
    for (const auto &hc : header_) {
      t_jcolumn *c = jdataview_id2column(dataview_, hc.id);
      if (!c || !hc.visible) continue;
      char text[2048] = "";
      if (x->client && ref) object_method(x->client, gensym("getcelltext"), c->name, ref, text, (void *)(long)sizeof text);
      text[sizeof text - 1] = 0;
      t_jrgba ink{};
      jdataview_getcelltextcolor(dataview_, c->name, ref, &ink);
      g.setColour(colour(ink));
      g.drawText(text, left + 4, listRow * h, (int)c->width - 8, h, juce::Justification::centredLeft);
      left += (int)c->width;
    }
  }
}

//==============================================================================
namespace zel::dataview::neighbours {
namespace {
t_object *g_fontpanel = nullptr;
}

t_object *fontpanel_getinstance() { return g_fontpanel; }
void setFontPanelInstance(t_object *panel) { g_fontpanel = panel; }

void jclue_writemessage(const char *category, const char *key) {
  t_symbol *title = nullptr, *text = nullptr;
  if (zel::uikit::neighbours::jclue_getmessage(gensym(category), gensym(key), &title, &text))
    zel::uikit::neighbours::jclue_writetext(0, title ? title->s_name : "", text ? text->s_name : "");
}

void jclue_writetext(long usertext, const char *title, const char *text) {
  zel::uikit::neighbours::jclue_writetext(usertext, title, text);
}
}  // namespace zel::dataview::neighbours
