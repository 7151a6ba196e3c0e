// Least forms of what the frame uses of parts not built yet: the four
// toolbars (no items, so each stays hidden and 0 thick), the message bar
// (never shows), the find bar, the save-by-name bar (never shown), the
// window-activity queries and the controller's transaction query. The real
// ones replace these in place.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/zel_types.h"

class PatcherFrameComponent;

namespace zel::patcherframe {

// The animation the toolbars and bars slide with.
void slideTo(juce::Component &c, juce::Rectangle<int> bounds, int milliseconds);

// least form until the toolbar issue: whether a top-level window counts as
// active for toolbars and the divider (active, the active non-floating
// window, or floating).
bool windowLooksActive(const juce::Component &c);

// least form until the editing controller exports it: no transaction.
bool controllerInsideTransaction(t_object *controller);

}  // namespace zel::patcherframe

// least form until the toolbar issue: keeps its progress value only.
class ToolbarProgressComponent : public juce::Component {
 public:
  ToolbarProgressComponent(juce::Component &owner, const char *colourName) : owner(owner), colourName(colourName) {}
  void setProgress(float p) { progress = p; }
  float getProgress() const { return progress; }
  const juce::String &getColourName() const { return colourName; }
  juce::Component &getOwner() const { return owner; }

 private:
  juce::Component &owner;
  juce::String colourName;
  float progress = 0.0f;
};

// least form until the toolbar issue: a 34-pixel toolbar whose init adds no
// item. The frame-side operations (toolbarChanged, updateTimer,
// addProgressBar) are real and live in PatcherToolbarComponent_frame.cpp.
class PatcherToolbarComponent : public juce::Toolbar {
 public:
  enum Position { bottomPosition = 0, topPosition = 1, leftPosition = 2, rightPosition = 3 };
  enum PatcherToolbarMode { toolbarsOff = 0, toolbarsFixed = 1, toolbarsPinnable = 2 };
  static constexpr int thickness = 34;

  PatcherToolbarComponent(PatcherFrameComponent &frame, Position position);
  ~PatcherToolbarComponent() override;

  Position getPosition() const { return position; }
  bool isVerticalPosition() const { return position == leftPosition || position == rightPosition; }
  t_symbol *getToolbarId() const { return toolbarId; }
  bool isPinned() const { return pinned; }
  void setPinned(bool p) { pinned = p; }
  bool isRevealed() const { return revealed; }
  void setRevealed(bool r) { revealed = r; }
  int getHoldCount() const { return holdCount; }
  void setHoldCount(int c) { holdCount = c; }
  ToolbarProgressComponent *getProgressComponent() const { return progress.get(); }

  /** Fills the toolbar from its toolbar id: no items until the factory exists. */
  void init();
  /** Where the toolbar lies in its current revealed state. */
  juce::Rectangle<int> getBoundsForDynamicLayout() const;
  /** Unreveals it and slides it to its hidden place. */
  void hideDynamicToolbar();

  void toolbarChanged();
  void updateTimer();
  void addProgressBar();
  /** How often the items were refreshed (the item factory's update). */
  int getItemRefreshCount() const { return itemRefreshes; }

 private:
  t_object *deciderView() const;

  PatcherFrameComponent &frame;
  Position position;
  t_symbol *toolbarId = nullptr;
  bool pinned = true, revealed = true;
  int holdCount = 0;
  int itemRefreshes = 0;
  std::unique_ptr<ToolbarProgressComponent> progress;
};

// least form until the message bar issue: 26 pixels high; it stores its
// texts and answers that it stays hidden.
class MessageBarComponentListener {
 public:
  virtual void messageBarClicked() = 0;
  virtual void messageBarClearButtonClicked() = 0;
  virtual void messageBarLinkButtonClicked() = 0;

 protected:
  ~MessageBarComponentListener() = default;
};

class MessageBarComponent : public juce::Component {
 public:
  static constexpr int height = 26;
  MessageBarComponent() { setSize(0, height); }
  /** Stores the texts; answers whether the bar is to show (never yet). */
  bool setMessage(const juce::String &t, const juce::String &m) {
    title = t;
    message = m;
    return false;
  }
  void addListener(MessageBarComponentListener *l) { listeners.add(l); }
  void removeListener(MessageBarComponentListener *l) { listeners.remove(l); }
  int getNumListeners() const { return listeners.size(); }
  const juce::String &getTitle() const { return title; }
  const juce::String &getMessage() const { return message; }

 private:
  juce::String title, message;
  juce::ListenerList<MessageBarComponentListener> listeners;
};

// least form until the dialogs issue: a 26-pixel find bar with a text field
// that takes the focus when the find is activated.
class FindComponent : public juce::Component {
 public:
  static constexpr int height = 26;
  explicit FindComponent(bool selectAllVisible) : selectAll(selectAllVisible) {
    setSize(0, height);
    addAndMakeVisible(field);
  }
  void setSelectAllVisible(bool v) { selectAll = v; }
  bool isSelectAllVisible() const { return selectAll; }
  void activateFind(bool on) {
    active = on;
    if (on && field.isShowing()) {
      field.grabKeyboardFocus();
      field.selectAll();
    }
  }
  bool isFindActive() const { return active; }
  juce::TextEditor &getField() { return field; }
  void resized() override { field.setBounds(getLocalBounds().reduced(4, 3)); }
  void paint(juce::Graphics &g) override { g.fillAll(juce::Colour(0xffe8e8e8)); }

 private:
  juce::TextEditor field;
  bool selectAll;
  bool active = false;
};

// least form until the save-by-name issue: never shown.
class SaveByNameComponent : public juce::Component {};
