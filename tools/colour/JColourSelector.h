// The colour selector: a saturation-and-brightness field, a hue strip,
// optional red, green, blue and alpha sliders, a preview the colour can be
// dragged out of, a row of text buttons and a grid of swatches. Its only
// output is a change message. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class JColourSelector;

/** The saturation-and-brightness field; its ring marker ignores the mouse. */
class JColourSpaceView : public juce::Component {
 public:
  JColourSpaceView(JColourSelector &owner, float &h, float &s, float &v, int edge);
  ~JColourSpaceView() override;

  void paint(juce::Graphics &) override;
  void mouseDown(const juce::MouseEvent &) override;
  void mouseDrag(const juce::MouseEvent &) override;
  /** Repaints when the hue is not the one last drawn; places the marker. */
  void updateIfNeeded();
  void resized() override;

 private:
  class Marker;
  JColourSelector &owner_;
  float &h_, &s_, &v_;
  float lastHue_ = 0.0f;
  std::unique_ptr<Marker> marker_;
  int edge_;
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JColourSpaceView)
};

/** The hue strip, with its two arrow marks. */
class JHueSelectorComp : public juce::Component {
 public:
  JHueSelectorComp(JColourSelector &owner, float &h, float &s, float &v, int edge);
  ~JHueSelectorComp() override;

  void paint(juce::Graphics &) override;
  void resized() override;
  void mouseDown(const juce::MouseEvent &) override;
  void mouseDrag(const juce::MouseEvent &) override;
  void updateIfNeeded() { resized(); }

 private:
  class Marker;
  JColourSelector &owner_;
  float &h_, &s_, &v_;
  std::unique_ptr<Marker> marker_;
  int edge_;
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JHueSelectorComp)
};

/** One component slider, 0 to 255 in steps of 1, shown in the selector's
    display mode. */
class JColourComponentSlider : public juce::Slider {
 public:
  JColourComponentSlider(JColourSelector &owner, const juce::String &name);
  juce::String getTextFromValue(double value) override;
  double getValueFromText(const juce::String &text) override;

 private:
  JColourSelector &owner_;
};

/** A text button with an id and the selector's button font. */
class ColourTextButton : public juce::TextButton {
 public:
  ColourTextButton(int id, const juce::String &text);
  ~ColourTextButton() override;
  int getId() const { return id_; }

  /** The application look for text buttons, with the interface font at 11
      in bold. */
  class ColourTextButtonLookAndFeel : public juce::LookAndFeel_V4 {
   public:
    ColourTextButtonLookAndFeel();
    ~ColourTextButtonLookAndFeel() override;
    juce::Font getTextButtonFont(juce::TextButton &, int buttonHeight) override;
    void drawButtonBackground(juce::Graphics &, juce::Button &, const juce::Colour &background, bool highlighted,
                              bool down) override;

   private:
    std::unique_ptr<juce::LookAndFeel> application_;
  };

 private:
  int id_;
  std::unique_ptr<ColourTextButtonLookAndFeel> look_;
};

/** The preview band; dragging it drags the colour out. */
class ColourDisplayComp : public juce::Component {
 public:
  explicit ColourDisplayComp(JColourSelector &owner) : owner_(owner) {}
  void paint(juce::Graphics &) override;
  void mouseDrag(const juce::MouseEvent &) override;

 private:
  JColourSelector &owner_;
};

/** One swatch of the grid. */
class SwatchComponent : public juce::Component {
 public:
  SwatchComponent(JColourSelector &owner, int index) : owner_(owner), index_(index) {}
  void paint(juce::Graphics &) override;
  void mouseDown(const juce::MouseEvent &) override;
  void mouseEnter(const juce::MouseEvent &) override;
  void mouseExit(const juce::MouseEvent &) override;
  int getIndex() const { return index_; }

 private:
  JColourSelector &owner_;
  int index_;
  bool hover_ = false;
};

class JColourSelector : public juce::Component,
                        public juce::ChangeBroadcaster,
                        public juce::Slider::Listener,
                        public juce::Button::Listener {
 public:
  enum Options {
    showAlphaChannel = 1,
    showPreview = 2,
    showSliders = 4,
    showColourSpace = 8,
    showButtonRow = 16,
  };
  enum ButtonIds { range255 = 1, range01 = 2, hex = 3, store = 4, load = 5, save = 6 };

  /** Builds the children the options ask for; the gap is the edge size of
      the colour space and the hue strip. */
  JColourSelector(int options, int edgeGap, int gap);
  ~JColourSelector() override;

  juce::Colour getCurrentColour() const { return colour_; }
  /** Takes the colour when it differs (opaque without the alpha channel);
      with suppress the update sends no change message. */
  void setCurrentColour(juce::Colour c, bool suppressChange = false);
  int getOptions() const { return options_; }
  int getDisplayMode() const { return displayMode_; }
  bool isInStoreMode() const { return storeMode_; }
  void setEmbedded(bool embedded) { embedded_ = embedded; }
  bool isEmbedded() const { return embedded_; }
  float getHue() const { return h_; }
  float getSaturation() const { return s_; }
  float getBrightness() const { return v_; }
  int getTopSpace() const { return topSpace_; }

  /** The colour as the selector hands it out: opaque without the alpha
      channel. */
  juce::Colour takenColour(juce::Colour c) const;

  virtual int getNumSwatches() const { return 0; }
  virtual juce::Colour getSwatchColour(int) const { return juce::Colours::black; }
  virtual void setSwatchColour(int, const juce::Colour &) {}

  void update();
  void resized() override;
  void paint(juce::Graphics &) override;
  void sliderValueChanged(juce::Slider *) override;
  void buttonClicked(juce::Button *) override;
  void buttonStateChanged(juce::Button *) override {}
  void mouseDown(const juce::MouseEvent &) override;
  void mouseDrag(const juce::MouseEvent &) override;
  void mouseUp(const juce::MouseEvent &) override {}

  /** Children by role, for the owner and tests; null when not built. */
  JColourSpaceView *colourSpace() const { return colourSpace_; }
  JHueSelectorComp *hueSelector() const { return hueSelector_; }
  ColourDisplayComp *previewComponent() const { return preview_; }
  JColourComponentSlider *slider(int i) const { return sliders_[i]; }
  ColourTextButton *button(int id) const { return id >= 1 && id <= 6 ? buttons_[id - 1] : nullptr; }
  const juce::OwnedArray<SwatchComponent> &swatchComponents() const { return swatchComponents_; }

  // Used by the children.
  void setHueSaturationBrightness(float h, float s, float v);
  void swatchPressed(SwatchComponent &swatch);

  /** The program-wide display mode, which new selectors start in. */
  static int sharedDisplayMode();

 protected:
  /** The swatch store's load and save dialogs (selectors with swatches). */
  virtual void loadSwatches() {}
  virtual void saveSwatches() {}

 private:
  friend class JColourComponentSlider;
  void setColourFromHsv();
  int layoutSwatches(int y, int numSwatches);

  juce::Colour colour_;
  float h_ = 0, s_ = 0, v_ = 0;
  JColourComponentSlider *sliders_[4] = {};
  ColourTextButton *buttons_[6] = {};
  JColourSpaceView *colourSpace_ = nullptr;
  JHueSelectorComp *hueSelector_ = nullptr;
  ColourDisplayComp *preview_ = nullptr;
  juce::OwnedArray<SwatchComponent> swatchComponents_;
  juce::Point<int> dragOrigin_;
  int options_;
  int topSpace_ = 0;
  int edgeGap_;
  int displayMode_;
  bool storeMode_ = false;
  bool embedded_ = false;
  bool suppressChange_ = false;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JColourSelector)
};
