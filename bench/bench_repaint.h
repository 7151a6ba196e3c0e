// A desktop window for benchmarks whose peer paints what was marked dirty
// only when asked, as the X11 peer does on its timer: the dirty area into an
// image of the window's size, clipped to the dirty rectangles. A gesture's
// step and its repaint are timed together, and nothing waits on the X server
// (the blit to the window is left out).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zel_bench {

class PaintOnAskPeer : public juce::ComponentPeer {
 public:
  PaintOnAskPeer(juce::Component &c, int flags) : ComponentPeer(c, flags), bounds_(c.getBounds()) {}

  void performAnyPendingRepaintsNow() override {
    const auto area = dirty_.getBounds();
    if (area.isEmpty()) return;
    if (image_.getWidth() < bounds_.getWidth() || image_.getHeight() < bounds_.getHeight())
      image_ = juce::Image(juce::Image::ARGB, bounds_.getWidth(), bounds_.getHeight(), true);
    for (const auto &r : dirty_) image_.clear(r);
    juce::LowLevelGraphicsSoftwareRenderer context(image_, {}, dirty_);
    dirty_.clear();
    handlePaint(context);
  }
  void repaint(const juce::Rectangle<int> &area) override { dirty_.add(area.getIntersection(bounds_.withZeroOrigin())); }
  /** The dirty area not painted yet, in the window's pixels. */
  const juce::RectangleList<int> &getDirty() const { return dirty_; }

  void *getNativeHandle() const override { return nullptr; }
  void setVisible(bool) override {}
  void setTitle(const juce::String &) override {}
  void setBounds(const juce::Rectangle<int> &r, bool) override { bounds_ = r; }
  juce::Rectangle<int> getBounds() const override { return bounds_; }
  juce::Point<float> localToGlobal(juce::Point<float> p) override { return p + bounds_.getPosition().toFloat(); }
  juce::Point<float> globalToLocal(juce::Point<float> p) override { return p - bounds_.getPosition().toFloat(); }
  using ComponentPeer::globalToLocal;
  using ComponentPeer::localToGlobal;
  void setMinimised(bool) override {}
  bool isMinimised() const override { return false; }
  void setFullScreen(bool) override {}
  bool isFullScreen() const override { return false; }
  void setIcon(const juce::Image &) override {}
  bool contains(juce::Point<int> p, bool) const override { return bounds_.withZeroOrigin().contains(p); }
  OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
  juce::BorderSize<int> getFrameSize() const override { return {}; }
  bool setAlwaysOnTop(bool) override { return false; }
  void toFront(bool) override {}
  void toBehind(juce::ComponentPeer *) override {}
  bool isFocused() const override { return true; }
  void grabFocus() override {}
  void setAlpha(float) override {}
  juce::StringArray getAvailableRenderingEngines() override { return {"Software Renderer"}; }
  void textInputRequired(juce::Point<int>, juce::TextInputTarget &) override {}

  /** A mouse event at p, in the window's pixels, through JUCE's dispatch. */
  void mouse(juce::Point<int> p, juce::ModifierKeys mods) {
    handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, p.toFloat(), mods,
                     juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, ++time_);
  }

 private:
  juce::Rectangle<int> bounds_;
  juce::RectangleList<int> dirty_;
  juce::Image image_;
  juce::int64 time_ = juce::Time::currentTimeMillis();
};

/** The top-level component that gets a PaintOnAskPeer when put on the desktop. */
class PaintOnAskWindow : public juce::Component {
 public:
  PaintOnAskPeer *peer() { return dynamic_cast<PaintOnAskPeer *>(getPeer()); }

 private:
  juce::ComponentPeer *createNewPeer(int flags, void *) override { return new PaintOnAskPeer(*this, flags); }
};

}  // namespace zel_bench
