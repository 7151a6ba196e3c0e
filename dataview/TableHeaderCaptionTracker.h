// Short help of a data view: the full caption of the column header under
// the mouse in a small window above the header, and the small "i" of a cell
// whose bubble shows the cell's help text. Both own their desktop windows
// and delete them with themselves. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "dataview/jdataview_internal.h"
#include "uikit/MyBubbleMessageComponent.h"

class DataViewComponent;

class TableHeaderCaptionComponent : public juce::Component {
 public:
  explicit TableHeaderCaptionComponent(const juce::String &text) : text_(text) {}
  void paint(juce::Graphics &) override;
  const juce::String &getText() const { return text_; }

 private:
  juce::String text_;
};

class TableHeaderCaptionTracker : public juce::MouseListener, public juce::ComponentListener {
 public:
  TableHeaderCaptionTracker(DataViewComponent *owner, juce::Component *header);
  ~TableHeaderCaptionTracker() override;

  void mouseEnter(const juce::MouseEvent &) override;
  void mouseMove(const juce::MouseEvent &) override;
  void mouseExit(const juce::MouseEvent &) override;
  void componentBeingDeleted(juce::Component &) override;

  void showCaption();
  juce::Rectangle<int> determineCaptionPosition(juce::Rectangle<int> header, const juce::String &text) const;

  TableHeaderCaptionComponent *getCaption() const { return caption_.get(); }
  int getColumnId() const { return columnId_; }

 private:
  int columnAt(const juce::MouseEvent &e) const;
  void hideCaption();

  DataViewComponent *owner_;
  juce::Component *header_;
  int columnId_ = 0;
  std::unique_ptr<TableHeaderCaptionComponent> caption_;
};

class InfoButtonComponent : public juce::Component, public juce::Timer {
 public:
  InfoButtonComponent(DataViewComponent *owner, juce::Rectangle<int> bounds, juce::Colour circle, juce::Colour letter);
  ~InfoButtonComponent() override;

  void setCell(t_jdv_section *s, t_atom_long row, int columnId) {
    section_ = s;
    row_ = row;
    column_ = columnId;
  }
  bool isForCell(t_jdv_section *s, t_atom_long row, int columnId) const {
    return section_ == s && row_ == row && column_ == columnId;
  }

  void mouseEnter(const juce::MouseEvent &) override;
  void mouseExit(const juce::MouseEvent &) override;
  void paint(juce::Graphics &) override;
  void timerCallback() override;
  void showBubble();

  MyBubbleMessageComponent *getBubble() const { return bubble_.get(); }

 private:
  DataViewComponent *owner_;
  juce::Colour circle_, letter_;
  t_jdv_section *section_ = nullptr;
  t_atom_long row_ = -1;
  int column_ = 0;
  std::unique_ptr<MyBubbleMessageComponent> bubble_;
};
