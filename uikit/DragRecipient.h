// The base of every component that accepts drops: it turns JUCE's internal,
// file and text drag callbacks into drag messages to a receiver object that
// the subclass names ("acceptsdrag", "couldacceptdrag", "dragenter",
// "dragmove", "dragexit", "dragdrop", "dragfail"), with the shared drag
// object and the subclass's reference. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/jdrag.h"
#include "zel/zel_types.h"

class DragRecipient : public juce::DragAndDropTarget,
                      public juce::FileDragAndDropTarget,
                      public juce::TextDragAndDropTarget,
                      public juce::Timer {
 public:
  explicit DragRecipient(juce::Component *component);
  ~DragRecipient() override;

  bool isInterestedInDragSource(const SourceDetails &details) override;
  void itemDragEnter(const SourceDetails &details) override;
  void itemDragMove(const SourceDetails &details) override;
  void itemDragExit(const SourceDetails &details) override;
  void itemDropped(const SourceDetails &details) override;
  // Which object receives the drag messages and which value travels with
  // them as the reference.
  virtual t_object *getDragReceiver() = 0;
  virtual t_object *getDragReference() = 0;

  bool isInterestedInFileDrag(const juce::StringArray &files) override;
  void fileDragEnter(const juce::StringArray &files, int x, int y) override;
  void fileDragMove(const juce::StringArray &files, int x, int y) override;
  void fileDragExit(const juce::StringArray &files) override;
  void filesDropped(const juce::StringArray &files, int x, int y) override;

  bool isInterestedInTextDrag(const juce::String &text) override;
  void textDragEnter(const juce::String &text, int x, int y) override;
  void textDragMove(const juce::String &text, int x, int y) override;
  void textDragExit(const juce::String &text) override;
  void textDropped(const juce::String &text, int x, int y) override;

  void timerCallback() override;

  // The drag a description names, once the receiver is known; null without
  // a receiver or for a description that is not the shared drag's token.
  _jdrag *getDrag(const juce::String &description);
  // Whether a hover (a drag over the component without actions) runs.
  bool isHovering() const { return hoverDrag_ != nullptr; }
  // Whether a drag of this program, or files or text, is over the component
  // (from its enter to its exit or drop).
  bool isDragOver() const { return dragOver_; }

  // The token of a text dragged in from another program.
  static juce::String interpretText(const juce::String &text);

 protected:
  // The screen point of a drop position as the callbacks were given it
  // (the component's coordinates unless a subclass converts them first).
  virtual juce::Point<int> dropPointToGlobal(juce::Point<int> p);

 private:
  // Looks the receiver up once and reads the reference; false without one.
  bool knowReceiver();
  // The shared drag set up for the files: kept while they are the same.
  _jdrag *fileDrag(const juce::StringArray &files, bool &fresh);
  void moveStep(_jdrag *drag, juce::Component *source, juce::Point<int> p);
  void startHover(_jdrag *drag, juce::Component *source);
  void endHover();

  t_object *receiver_ = nullptr;
  t_object *reference_ = nullptr;
  juce::Component *component_ = nullptr;
  _jdrag *hoverDrag_ = nullptr;
  juce::WeakReference<juce::Component> hoverSource_;
  bool hoverHadSource_ = false;
  bool dragOver_ = false;
};
