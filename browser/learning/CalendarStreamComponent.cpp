/*
 * Shows a calendar stream as a tree, built by regenerateTree from the data model as headers with
 * entry rows beneath them. Rows keep only their category and position and look the entry up again
 * when they paint or are double clicked, so the tree has to be rebuilt when the model's entries
 * change. The model is held by plain pointer and must outlive the nodes. Live components are also
 * kept in a shared set, through which a change of the common row height reaches every tree.
 */
#include "browser/learning/CalendarStreamComponent.h"

#include <cmath>
#include <set>

#include "uikit/theme.h"
#include "zel/filekind.h"
#include "zel/host/jgraphics.h"
#include "zel/jgraphics_surface.h"
#include "zel/symbol.h"

namespace {

// The icon image of a file kind ("file" when the entry has none).
juce::Image iconOf(t_symbol *kind) {
  auto *surface = static_cast<t_jsurface *>(filekind_nametoicon(kind ? kind : gensym("file")));
  if (!surface) return {};
  juce::Image image = jgraphics_image_from_surface(surface);
  // The image is made first, then the surface obtained from filekind_nametoicon is released here.
  jgraphics_surface_destroy(surface);
  return image;
}

// A static inside the function is built at first use, so it exists before any component can insert
// itself.
std::set<CalendarStreamComponent *> &allStreams() {
  static std::set<CalendarStreamComponent *> streams;
  return streams;
}

}  // namespace

// ---- headers ----

CalendarStreamHeaderItem::CalendarStreamHeaderItem(t_calendarstream_datamodel *model, t_symbol *category)
    : model_(model), category_(category) {
  setLinesDrawnForSubItems(false);
}

void CalendarStreamHeaderItem::paintItem(juce::Graphics &g, int width, int height) {
  g.fillAll(zel::uikit::themeColour("inspector_header_background"));
  g.setColour(zel::uikit::themeColour("inspector_headerline"));
  g.fillRect(0, 0, width, 1);
  // The root has a null category and gets no label.
  if (!category_) return;
  const char *label = calendarstream_headername(category_);
  if (!label) return;
  g.setColour(zel::uikit::themeColour("zelwindow_posttext"));
  g.setFont(juce::Font(15.0f, juce::Font::bold));
  // The text starts at 29, right of the triangle, which ends at 18. The max keeps the width from
  // going negative in a very narrow view.
  g.drawText(juce::String::fromUTF8(label), juce::Rectangle<int>(29, 0, std::max(0, width - 29), height - 1),
             juce::Justification::centredLeft, true);
}

void CalendarStreamHeaderItem::paintOpenCloseButton(juce::Graphics &g, const juce::Rectangle<float> &area,
                                                    juce::Colour, bool) {
  g.setColour(zel::uikit::themeColour("inspector_header_background"));
  g.fillRect(area);
  // The vertical middle of the button area: for y 0 and height 24 it is 12. An open header then
  // draws a triangle pointing down from 8 to 16, a closed one a triangle pointing right.
  const float m = area.getHeight() / 2 + area.getY();
  juce::Path p;
  if (isOpen())
    p.addTriangle(9, m - 4, 13.5f, m + 4, 18, m - 4);
  else
    p.addTriangle(10, m - 4.5f, 17, m, 10, m + 4.5f);
  g.setColour(zel::uikit::themeColour("toolbar_enabled_off"));
  g.fillPath(p);
}

void CalendarStreamHeaderItem::itemClicked(const juce::MouseEvent &e) {
  // A click at x 24 still toggles, one at 25 does not.
  if (e.x <= kToggleWidth) setOpen(!isOpen());
}

// ---- entries ----

CalendarItem::CalendarItem(t_calendarstream_datamodel *model, t_symbol *category, int index)
    : model_(model), category_(category), index_(index) {}

// The shared height may be fractional and is rounded to whole pixels, so 18.6 gives 19.
int CalendarItem::getItemHeight() const { return (int)std::lround(calendarstream_rowheight()); }

void CalendarItem::paintItem(juce::Graphics &g, int width, int height) {
  if (isSelected())
    g.fillAll(zel::uikit::themeColour("inspector_selectedrow"));
  else
    g.fillAll(zel::uikit::themeColour(getIndexInParent() % 2 == 1 ? "refbar_stripe2" : "inspector_background"));
  // The model may no longer have an entry at this position; the row then shows just its
  // background.
  const t_datedevent *e = calendarstream_item(model_, category_, index_);
  if (!e) return;
  const juce::Image icon = iconOf(e->filekind);
  if (icon.isValid()) g.drawImageAt(icon, 12, 4);
  g.setColour(zel::uikit::themeColour("zelwindow_posttext"));
  g.setFont(juce::Font(13.0f));
  g.drawText(juce::String::fromUTF8(e->name.substr(0, 2047).c_str()),
             juce::Rectangle<int>(32, 0, std::max(0, width - 32), height), juce::Justification::centredLeft, true);
}

void CalendarItem::itemDoubleClicked(const juce::MouseEvent &) { calendarstream_open(model_, category_, index_); }

// ---- the component ----

CalendarStreamComponent::CalendarStreamComponent(t_object *box, t_object *view, t_calendarstream_datamodel *model)
    : box_(box), view_(view), model_(model), root_(model, nullptr) {
  tree_.setIndentSize(0);
  tree_.setDefaultOpenness(true);
  tree_.setRootItemVisible(false);
  tree_.setMultiSelectEnabled(false);
  tree_.setColour(juce::TreeView::dragAndDropIndicatorColourId, juce::Colour(0xff4682b4));
  tree_.setColour(juce::TreeView::backgroundColourId, juce::Colours::transparentBlack);
  // The tree view does not own its root item; root_ is a member of this component.
  tree_.setRootItem(&root_);
  root_.setOpen(true);
  addAndMakeVisible(tree_);
  regenerateTree();
  allStreams().insert(this);
}

CalendarStreamComponent::~CalendarStreamComponent() {
  allStreams().erase(this);
  // root_ is declared after tree_ and so is destroyed before it. Without this the tree would still
  // point at a destroyed root.
  tree_.setRootItem(nullptr);
}

void CalendarStreamComponent::rowHeightChanged() {
  // Makes each tree ask its rows for their height again; the rows themselves are kept.
  for (CalendarStreamComponent *c : allStreams()) c->root_.treeHasChanged();
}

void CalendarStreamComponent::regenerateTree() {
  // Deletes the old headers along with their rows, so no pointer to an item may be kept across a
  // rebuild. With a null model the tree stays empty.
  root_.clearSubItems();
  for (int i = 0; i < kCalendarCategories && model_; ++i) {
    t_symbol *category = model_->categories[i];
    const long count = calendarstream_numitems(model_, category);
    if (count <= 0) continue;
    auto *header = new CalendarStreamHeaderItem(model_, category);
    root_.addSubItem(header);
    for (long k = 0; k < count; ++k) header->addSubItem(new CalendarItem(model_, category, int(k)));
  }
  tree_.repaint();
}
