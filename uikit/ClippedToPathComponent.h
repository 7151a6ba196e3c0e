// Shows a content component inside any path as if it were a window of that
// shape. The content lives in an off-screen holder on the desktop whose
// peer is no native window: each paint renders the holder into an image
// that fills the path, and each mouse event inside the path is fed to the
// holder's peer, so the content sees ordinary events in its own
// coordinates. Focus, repaints and text input go back through the peer to
// this component and its real window. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ClippedToPathComponent;

/** The off-screen holder of the content. */
class PeerHolderComp : public juce::Component {
 public:
  explicit PeerHolderComp(ClippedToPathComponent &owner) : owner_(owner) {}
  juce::ComponentPeer *createNewPeer(int styleFlags, void *nativeWindowToAttachTo) override;
  void mouseWheelMove(const juce::MouseEvent &, const juce::MouseWheelDetails &) override;

 private:
  ClippedToPathComponent &owner_;
};

/** The holder's peer: it stands for the visible component and opens no
    window. */
class ClippedToPathPeer : public juce::ComponentPeer {
 public:
  ClippedToPathPeer(juce::Component &holder, ClippedToPathComponent &owner);

  void *getNativeHandle() const override { return nullptr; }
  void setVisible(bool) override {}
  void setTitle(const juce::String &) override {}
  void setBounds(const juce::Rectangle<int> &, bool) override {}
  juce::Rectangle<int> getBounds() const override;
  juce::Point<float> localToGlobal(juce::Point<float>) override;
  juce::Point<float> globalToLocal(juce::Point<float>) override;
  void setMinimised(bool) override {}
  bool isMinimised() const override { return false; }
  void setFullScreen(bool) override {}
  bool isFullScreen() const override { return false; }
  void setIcon(const juce::Image &) override {}
  bool contains(juce::Point<int>, bool trueIfInAChildWindow) const override;
  OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
  juce::BorderSize<int> getFrameSize() const override { return {}; }
  bool setAlwaysOnTop(bool) override { return false; }
  void toFront(bool) override {}
  void toBehind(juce::ComponentPeer *) override {}
  bool isFocused() const override;
  void grabFocus() override;
  void repaint(const juce::Rectangle<int> &area) override;
  void performAnyPendingRepaintsNow() override {}
  void setAlpha(float) override {}
  juce::StringArray getAvailableRenderingEngines() override;
  double getPlatformScaleFactor() const noexcept override { return 1.0; }
  void textInputRequired(juce::Point<int>, juce::TextInputTarget &) override;

 private:
  ClippedToPathComponent &owner_;
};

class ClippedToPathComponent : public juce::Component {
 public:
  ClippedToPathComponent();
  ~ClippedToPathComponent() override;

  /** Shows this component (null: none) inside the path; the previous one
      is taken out, not deleted. */
  void setContentComponent(juce::Component *content);
  juce::Component *getContentComponent() const { return content_; }
  /** The path in this component's coordinates. */
  void setClippingPath(const juce::Path &path);
  bool isComponentContentComponentOrHolderComponent(const juce::Component *c) const;
  PeerHolderComp &getHolder() const { return *holder_; }

  bool hitTest(int x, int y) override;
  void resized() override;
  void paint(juce::Graphics &) override;
  void mouseDown(const juce::MouseEvent &) override;
  void mouseUp(const juce::MouseEvent &) override;
  void mouseDrag(const juce::MouseEvent &) override;
  void mouseMove(const juce::MouseEvent &) override;
  void mouseEnter(const juce::MouseEvent &) override;
  void mouseExit(const juce::MouseEvent &) override;
  void mouseWheelMove(const juce::MouseEvent &, const juce::MouseWheelDetails &) override;

 private:
  void forward(const juce::MouseEvent &, juce::ModifierKeys mods);

  std::unique_ptr<PeerHolderComp> holder_;
  juce::Component *content_ = nullptr;
  juce::Path path_;
  juce::ComponentPeer *peer_ = nullptr;
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ClippedToPathComponent)
};
