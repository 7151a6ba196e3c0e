// Least forms of what the frame uses of parts not built yet: the message
// bar (never shows), the save-by-name bar (never shown), the
// controller's transaction query, the insert-object keys of commands and
// the drag text of toolbar items. The real ones replace these in place.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherframe/PatcherToolbarComponent.h"
#include "zel/zel_types.h"

class PatcherFrameComponent;
struct _jtoolbaritem;

namespace zel::patcherframe {

// The animation the toolbars and bars slide with.
void slideTo(juce::Component &c, juce::Rectangle<int> bounds, int milliseconds);

// Whether the nearest top-level window counts as active for toolbars and
// the divider: active, the active non-floating window, or floating.
bool windowLooksActive(const juce::Component &c);

// least form until the editing controller exports it: no transaction.
bool controllerInsideTransaction(t_object *controller);

// The insert-object key of a command's message (the application's key
// command table), null for none; tests may replace the lookup.
using InsertObjectLookup = t_symbol *(*)(t_symbol *message);
t_symbol *interfaceLookupInsertObj(t_symbol *message);
void setInsertObjectLookup(InsertObjectLookup lookup);

// least form until the drag-and-drop issue: the drag text of a toolbar item
// (its definition's kind and symbol), empty for none.
juce::String toolbarItemDragText(_jtoolbaritem *item);

}  // namespace zel::patcherframe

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

// least form until the save-by-name issue: never shown.
class SaveByNameComponent : public juce::Component {};

// least form until the path-clipped component lands: one content component
// inside a holder, painted and hit only within the clipping path.
class ClippedToPathComponent : public juce::Component {
 public:
  ClippedToPathComponent() {
    holder_.setInterceptsMouseClicks(false, true);
    holder_.setComponentEffect(&clip_);
    addAndMakeVisible(holder_);
  }
  ~ClippedToPathComponent() override { holder_.setComponentEffect(nullptr); }

  // The content (not owned; null empties the holder).
  void setContentComponent(juce::Component *c) {
    if (content_ == c) return;
    if (content_ && content_->getParentComponent() == &holder_) holder_.removeChildComponent(content_);
    content_ = c;
    if (c) {
      holder_.addAndMakeVisible(c);
      c->setBounds(holder_.getLocalBounds());
    }
    repaint();
  }
  juce::Component *getContentComponent() const { return content_; }
  void setClippingPath(const juce::Path &p) {
    clip_.path = p;
    repaint();
  }
  const juce::Path &getClippingPath() const { return clip_.path; }
  bool isComponentContentComponentOrHolderComponent(const juce::Component *c) const {
    return c && (c == &holder_ || (content_ && c == content_));
  }

  void resized() override {
    holder_.setBounds(getLocalBounds());
    if (content_) content_->setBounds(holder_.getLocalBounds());
  }
  bool hitTest(int x, int y) override { return clip_.path.contains((float)x, (float)y); }

 private:
  struct Clip : juce::ImageEffectFilter {
    juce::Path path;
    void applyEffect(juce::Image &image, juce::Graphics &g, float scale, float alpha) override {
      g.saveState();
      g.reduceClipRegion(path, juce::AffineTransform::scale(scale));
      g.setOpacity(alpha);
      g.drawImageAt(image, 0, 0);
      g.restoreState();
    }
  };
  Clip clip_;
  juce::Component holder_;
  juce::Component *content_ = nullptr;
};
