// The base of every interactive cell of a data view's table, the listener
// that watches a cell and its children, and the tree view that shows a tree
// data model. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

#include "dataview/jdataview_internal.h"
#include "zel/zel_types.h"

class DataViewComponent;
class DataTableComponent;

// Tells the cell when the mouse enters or leaves it or any of its children.
class DataTableMouseListener : public juce::MouseListener {
 public:
  explicit DataTableMouseListener(DataTableComponent *cell) : cell_(cell) {}
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;

 private:
  DataTableComponent *cell_;
};

class DataTableComponent : public juce::Component {
 public:
  DataTableComponent(DataViewComponent *owner, long flags, t_symbol *option);
  ~DataTableComponent() override;

  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void paint(juce::Graphics &g) override;
  void resized() override {}

  /** Called once the address, the state and the row reference are set. */
  virtual void initialize() {}
  /** Reads the cell's value from the client and shows it. */
  virtual void setState() = 0;
  virtual void notifyClicked();
  /** A press on the cell is held. */
  virtual void notifyDrag() {}
  virtual void notifyContextualClicked();
  /** Return on the cell's row: true when the cell used the key. */
  virtual bool returnKeyPressed() { return false; }
  virtual void setRowRef(void *row) { rowRef_ = row; }
  virtual void *getRowRef() const { return rowRef_; }
  virtual void changeValue(const juce::String &) {}
  virtual void edit() {}
  virtual bool isEditing() const { return false; }
  virtual bool shouldNotPaint() const { return false; }
  /** The owner goes away (true) or is hidden (false). */
  virtual void ownerClosing(bool) {}

  /** The small up-and-down mark of value menus, at x. */
  void drawArrows(juce::Graphics &g, int x, int);

  void setAddress(t_jdv_section *s, t_atom_long row, int column) {
    section_ = s;
    row_ = (int32_t)row;
    column_ = column;
  }
  DataViewComponent *getOwner() const { return owner_; }
  t_jdv_section *getSection() const { return section_; }
  int getRow() const { return row_; }
  int getColumn() const { return column_; }
  long getFlags() const { return flags_; }
  t_symbol *getOption() const { return option_; }
  uint32_t getTimeStamp() const { return timeStamp_; }
  void setTimeStamp(uint32_t t) { timeStamp_ = t; }

 protected:
  /** The client, the column name and the row reference, all present; else false. */
  bool address(t_object **client, t_symbol **column) const;
  /** The row reference, or the section's entry for the cell's row while none is set. */
  void *rowRefOrLookUp() const;

  DataViewComponent *owner_;
  t_jdv_section *section_ = nullptr;
  int32_t row_ = -1;
  int32_t column_ = 0;
  void *rowRef_ = nullptr;
  long flags_;
  std::unique_ptr<DataTableMouseListener> mouseListener_;
  t_symbol *option_;
  uint32_t timeStamp_;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DataTableComponent)
};

//==============================================================================
// A tree data model as a tree view: every item asks the tree's client for
// its text and reports clicks, selection and opening to it.
class DataTreeComponent : public juce::TreeView {
 public:
  DataTreeComponent(t_object *tree, t_object *client);
  ~DataTreeComponent() override;

  t_object *getTree() const { return tree_; }
  t_object *getClient() const { return client_; }

 private:
  t_object *tree_;
  t_object *client_;
};

class DataTreeItemComponent : public juce::TreeViewItem {
 public:
  /** For a model item; the model item owns this component. */
  DataTreeItemComponent(t_object *item, t_symbol *name, void *data);
  ~DataTreeItemComponent() override;

  bool mightContainSubItems() override { return getNumSubItems() > 0; }
  void itemOpennessChanged(bool isNowOpen) override;
  void paintItem(juce::Graphics &g, int width, int height) override;
  void paintOpenCloseButton(juce::Graphics &, const juce::Rectangle<float> &area, juce::Colour backgroundColour,
                            bool isMouseOver) override;
  void itemClicked(const juce::MouseEvent &e) override;
  void itemDoubleClicked(const juce::MouseEvent &e) override;
  void itemSelectionChanged(bool isNowSelected) override;

  t_object *getModelItem() const { return item_; }
  /** The model item is going away on its own: no free_cb from here. */
  void forgetModelItem() { item_ = nullptr; }
  t_symbol *getName() const { return name_; }
  void *getData() const { return data_; }
  /** Where the text starts: 22 under the root, 30 deeper. */
  int textX() const;

 private:
  t_object *client() const;

  t_object *item_;
  t_symbol *name_;
  void *data_;
};
