// The magnifier: a round floating window showing the patcher under the
// mouse (or under itself) two times larger through a window-less view of
// the same patcher, kept in step with the source view. One per program,
// owned by the "magnifier" object (magnifier.cpp). Main thread only.
#pragma once

#include <functional>
#include <utility>

#include <juce_gui_basics/juce_gui_basics.h>

#include "uikit/ClippedToPathComponent.h"
#include "zel/zel_types.h"

class PatcherComponent;

class SettingsButtonComponentListener {
 public:
  virtual void settingsButtonClicked() = 0;
};

// The small triangle that opens the magnifier's settings menu.
class SettingsButtonComponent : public juce::Component {
 public:
  explicit SettingsButtonComponent(SettingsButtonComponentListener *listener) : listener_(listener) {}
  void mouseDown(const juce::MouseEvent &) override {
    if (listener_) listener_->settingsButtonClicked();
  }
  void paint(juce::Graphics &g) override;

 private:
  SettingsButtonComponentListener *listener_;
};

class PatcherMagnifierComponent : public juce::Component, public SettingsButtonComponentListener {
 public:
  explicit PatcherMagnifierComponent(t_object *owner);
  ~PatcherMagnifierComponent() override;

  void toggle();
  void updateWithScreenPosition(juce::Point<int> screen);
  juce::Component *findComponentAt(juce::Point<int> screen);
  void createPatcherview();
  void centerMagnifierOnPosition(juce::Point<int> screen);
  void synchronizeAttr(t_symbol *name, bool towardsMagnifiedView);
  // The views let go: the lens empties. freed is the view being freed
  // already (not freed again), or null.
  void release(t_object *freed = nullptr);

  void mouseMove(const juce::MouseEvent &e) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void paint(juce::Graphics &g) override;
  void resized() override;
  void settingsButtonClicked() override;

  int getMode() const { return mode_; }
  void setMode(int mode) { mode_ = mode; }
  t_object *getSourceView() const { return views_.first; }
  t_object *getMagnifierView() const { return views_.second; }
  PatcherComponent *getCurrentCanvas() const;
  SettingsButtonComponent &getSettingsButton() { return settingsButton_; }
  ClippedToPathComponent &getLens() { return *lens_; }
  const juce::Path &getLensPath() const { return lensPath_; }
  const juce::Path &getHandlePath() const { return handlePath_; }

  // The last screen position of a closed magnifier (class-wide).
  static bool hasLastPosition();
  static juce::Point<int> lastPosition();
  static void forgetLastPosition();

  // Tests answer the settings menu: the chosen item (0 for none).
  using MenuChooser = std::function<int(const juce::PopupMenu &)>;
  static void setMenuChooser(MenuChooser chooser);

 private:
  void takeMode(int chosen);
  juce::Point<int> centreOnScreen() const;

  t_symbol *syncAttrs_[4];
  t_object *owner_;
  int mode_ = 1;
  SettingsButtonComponent settingsButton_;
  std::unique_ptr<ClippedToPathComponent> lens_;
  float ringThickness_ = 5.0f;
  juce::Path handlePath_, lensPath_;
  juce::Point<int> dragStart_;
  juce::Component::SafePointer<juce::Component> currentCanvas_;
  std::pair<t_object *, t_object *> views_{nullptr, nullptr};
  bool dragBlocked_ = true;
  bool menuShowing_ = false;
};

extern "C" {
// The application's "magnifier": opens or closes the one magnifier.
void magnifier_toggle(void);
// The quit task: frees the magnifier and forgets it.
void magnifier_shutdown(void *);
}
namespace zel::patcherview {
// The one magnifier's component, null before the first toggle.
PatcherMagnifierComponent *magnifier_component();
}
