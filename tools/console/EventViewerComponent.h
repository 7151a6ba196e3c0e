// The on-screen list of console rows: a variable-height list box whose
// rows the component paints from an event-viewer model (badge, age box,
// bold device and object names, wrapped text), passing clicks, hovering,
// selection and dropped files back to the model. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "dataview/IrregularListBox.h"
#include "tools/console/EventViewerModel.h"

namespace zel::console {

class EventViewerComponent : public juce::Component,
                             public juce::IrregularListBoxModel,
                             public juce::FileDragAndDropTarget,
                             public juce::Timer {
 public:
  explicit EventViewerComponent(EventViewerModel *model);
  ~EventViewerComponent() override;

  void paint(juce::Graphics &) override {}
  void resized() override;

  int getNumRows() override;
  int getLinesForRow(int row) override;
  void paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected) override;
  void listBoxItemClicked(int row, const juce::MouseEvent &e) override;
  void listBoxItemDoubleClicked(int row, const juce::MouseEvent &e) override;
  void listBoxItemMouseMoved(int row, const juce::MouseEvent &e) override;
  void selectedRowsChanged(int lastRowSelected) override;
  void paintBackground(juce::Graphics &g, int x, int y, int width, int height) override;

  bool isInterestedInFileDrag(const juce::StringArray &) override { return true; }
  void filesDropped(const juce::StringArray &files, int x, int y) override;

  void timerCallback() override;

  // After new rows: the last row may have grown.
  void refresh();
  juce::IrregularListBox &getListBox() { return listBox; }
  int getHoveredRow() const { return hoveredRow_; }

  static constexpr int kAgePeriodMs = 15000;

 private:
  void drawTitleColumn(int row, juce::Graphics &g, const juce::String &text, int baseline, const juce::Font &bold,
                       juce::Colour colour, float &x);
  int stripeHeight() const;

  juce::IrregularListBox listBox;
  EventViewerModel *model;
  int hoveredRow_ = -1;
  int mouseX_ = 0, mouseY_ = 0;
};

}  // namespace zel::console
