// The cell base, its mouse listener, and the tree view of a tree data model.
#include "dataview/DataTableComponent.h"

#include <cmath>

#include "dataview/DataViewParts.h"
#include "dataview/DataViewComponent.h"
#include "uikit/theme.h"
#include "zel/host/symbols.h"
#include "zel/object_method.h"
#include "zel/preferences.h"
#include "zel/symbol.h"

namespace {

using namespace zel::dataview::parts;

// A theme colour with its components truncated to bytes; transparent when
// the theme has none.
juce::Colour themeOrClear(const char *name) {
  // A look-up that finds nothing still gives a usable colour, so callers can pass the result
  // straight to setColour().
  if (auto c = zel::uikit::findThemeColour(name)) return *c;
  return juce::Colours::transparentBlack;
}

}  // namespace

// The event goes on unchanged, so its position is relative to the child that raised it, not
// necessarily to the cell.
void DataTableMouseListener::mouseEnter(const juce::MouseEvent &e) { cell_->mouseEnter(e); }
void DataTableMouseListener::mouseExit(const juce::MouseEvent &e) { cell_->mouseExit(e); }

// A null option is stored as ps_, so code that reads option_ after construction need not test for
// null.
DataTableComponent::DataTableComponent(DataViewComponent *owner, long flags, t_symbol *option)
    : owner_(owner),
      flags_(flags),
      mouseListener_(std::make_unique<DataTableMouseListener>(this)),
      option_(option ? option : ps_),
      timeStamp_(juce::Time::getApproximateMillisecondCounter()) {
  // Passing true asks for events from nested children as well. Without it the pointer over a
  // cell's button or slider would go unseen.
  addMouseListener(mouseListener_.get(), true);
}

// The component keeps a bare pointer to the listener. It is removed here in the body, while the
// member that owns the listener still exists.
DataTableComponent::~DataTableComponent() { removeMouseListener(mouseListener_.get()); }

// Both out values are written whatever the result, and either may be null. Use them only when this
// returns true.
bool DataTableComponent::address(t_object **client, t_symbol **column) const {
  *client = owner_ ? owner_->getClient() : nullptr;
  t_jcolumn *c = owner_ ? owner_->getColumn(column_) : nullptr;
  *column = c ? c->name : nullptr;
  // The table refreshes a new cell before its row reference is set.
  return *client && *column && rowRefOrLookUp();
}

// A stored reference wins. Until setRowRef() is called the owner looks the row up by section and
// row number, so setAddress() must have run first.
void *DataTableComponent::rowRefOrLookUp() const {
  return rowRef_ ? rowRef_ : owner_ ? owner_->rowRefOf(section_, row_) : nullptr;
}

// Hover is reported under the address last given by setAddress(), because the table can hand the
// same cell a new row number on a refresh.
void DataTableComponent::mouseEnter(const juce::MouseEvent &e) {
  if (owner_) owner_->mouseEnteredSectionCell(section_, row_, column_, e);
}

void DataTableComponent::mouseExit(const juce::MouseEvent &e) {
  if (owner_) owner_->mouseExitedSectionCell(section_, row_, column_, e);
}

// Fills the lowest pixel row of the cell in whatever colour the context already holds, since none
// is set here. A subclass that overrides paint() must call this to keep the line.
void DataTableComponent::paint(juce::Graphics &g) {
  if (owner_ && owner_->paintsCellSeparator()) g.fillRect(0, getHeight() - 1, getWidth(), 1);
}

void DataTableComponent::notifyClicked() {
  if (owner_) owner_->notifySectionCellClicked(section_, row_, column_);
}

void DataTableComponent::notifyContextualClicked() {
  if (owner_) owner_->notifySectionCellContextualClicked(section_, row_, column_);
}

// All sizes follow the cell's height. At a height of 20 the upper triangle has its base at y 8 and
// its tip at y 4, the lower one its base at 12 and its tip at 16, and both are 5.2 wide.
void DataTableComponent::drawArrows(juce::Graphics &g, int x, int) {
  const float h = (float)getHeight(), cy = 0.5f * h, fx = (float)x;
  g.setColour(themeOrClear("zelwindow_posttext"));
  juce::Path up, down;
  up.addTriangle(fx, cy - 0.1f * h, fx + 0.26f * h, cy - 0.1f * h, fx + 0.13f * h, cy - 0.3f * h);
  down.addTriangle(fx, cy + 0.1f * h, fx + 0.26f * h, cy + 0.1f * h, fx + 0.13f * h, cy + 0.3f * h);
  g.fillPath(up);
  g.fillPath(down);
}

//==============================================================================
DataTreeComponent::DataTreeComponent(t_object *tree, t_object *client)
    : juce::TreeView(juce::String()), tree_(tree), client_(client) {
  // With no indent from the tree view, each item places its own arrow and text, whatever its
  // depth.
  setIndentSize(0);
  setDefaultOpenness(true);
  // The hidden root only holds the others, so its direct children appear as the top level.
  setRootItemVisible(false);
  setMultiSelectEnabled(false);
}

DataTreeComponent::~DataTreeComponent() {
  // A JUCE tree view does not delete its root item. The root is detached first, as the view would
  // otherwise hold a pointer to a deleted item.
  if (juce::TreeViewItem *root = getRootItem()) {
    setRootItem(nullptr);
    delete root;
  }
}

DataTreeItemComponent::DataTreeItemComponent(t_object *item, t_symbol *name, void *data)
    : item_(item), name_(name), data_(data) {}

// The model item frees itself when told; it finds this item already
// forgotten, so it does not delete it again.
DataTreeItemComponent::~DataTreeItemComponent() {
  t_object *item = item_;
  item_ = nullptr;
  if (item) object_method(item, ps_free_cb);
}

// Null while the item is not inside a DataTreeComponent, so every message to the client is sent
// behind a test of this result.
t_object *DataTreeItemComponent::client() const {
  auto *tree = dynamic_cast<DataTreeComponent *>(getOwnerView());
  return tree ? tree->getClient() : nullptr;
}

int DataTreeItemComponent::textX() const {
  const juce::TreeViewItem *parent = getParentItem();
  const juce::TreeView *owner = getOwnerView();
  return parent && owner && parent == owner->getRootItem() ? 22 : 30;
}

void DataTreeItemComponent::paintItem(juce::Graphics &g, int width, int height) {
  // The client fills in the pointer. If there is no client, or it leaves the pointer null, an
  // empty string is drawn.
  const char *text = nullptr;
  if (t_object *cl = client()) object_method(cl, ps_getitemtext, item_, &text);
  g.setColour(themeOrClear(isSelected() ? "patcherbrowser_results_selected" : "patcherbrowser_results_textcolor"));
  t_symbol *face = preferences_getsystemfontname();
  g.setFont(juce::Font(face ? juce::String::fromUTF8(face->s_name) : juce::String(), 13.0f, juce::Font::plain));
  const int x = textX();
  g.drawText(juce::String::fromUTF8(text ? text : ""), x, 0, width - 22, height, juce::Justification::centredLeft,
             true);
}

void DataTreeItemComponent::paintOpenCloseButton(juce::Graphics &g, const juce::Rectangle<float> &area, juce::Colour,
                                                 bool) {
  // Open draws a triangle pointing down, closed one pointing right. For an area 20 high the middle
  // is 10, so the open triangle runs from y 7 to its tip at y 13.
  const float m = 0.5f * area.getHeight();
  juce::Path p;
  if (isOpen())
    p.addTriangle(10.5f, m - 3, 13.5f, m + 3, 16.5f, m - 3);
  else
    p.addTriangle(11, m - 3, 15.5f, m, 11, m + 3);
  g.setColour(themeOrClear("zelwindow_posttext"));
  t_object *cl = client();
  // A nonzero answer from the client gives a filled triangle; a zero answer or no client gives an
  // outline.
  if (cl && object_method(cl, ps_getdisclosurestyle))
    g.fillPath(p);
  else
    g.strokePath(p, juce::PathStrokeType(1.0f));
}

void DataTreeItemComponent::itemClicked(const juce::MouseEvent &e) {
  // Text starts at x 22 or further right, so 21 and below is the arrow's strip. A click there
  // toggles the item and is then still reported to the client as a click.
  if (e.x <= 21) setOpen(!isOpen());
  if (t_object *cl = client()) object_method(cl, ps_onclick, item_, asArg(e.x), asArg(e.y));
}

void DataTreeItemComponent::itemDoubleClicked(const juce::MouseEvent &e) {
  if (t_object *cl = client()) object_method(cl, ps_ondblclick, item_, asArg(e.x), asArg(e.y));
}

void DataTreeItemComponent::itemSelectionChanged(bool selected) {
  // Sent for both directions, with 1 for selected and 0 for deselected.
  if (t_object *cl = client()) object_method(cl, ps_onselect, item_, asArg(selected ? 1 : 0));
}

void DataTreeItemComponent::itemOpennessChanged(bool open) {
  if (t_object *cl = client()) object_method(cl, ps_onopenclose, item_, asArg(open ? 1 : 0));
}
