// The font window's component: family, typeface and size columns, a size
// field and a size slider, in the theme's tool colours.
#pragma once

#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

namespace zel::font {

// A list model over strings, shown through a display function.
class StringArrayListBoxModel : public juce::ListBoxModel {
 public:
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void onIemSelected(StringArrayListBoxModel *model, const juce::String &text) = 0;
  };

  juce::ListBox *listBox = nullptr;
  juce::StringArray items;
  std::function<juce::String(const juce::String &)> display = [](const juce::String &s) { return s; };
  juce::ListenerList<Listener> listeners;
  juce::Font font;
  bool quiet_ = false;

  int getNumRows() override { return items.size(); }
  void paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected) override;
  void selectedRowsChanged(int lastRowSelected) override;
  // The row a typed text leads to from the last selected row; -1 when empty.
  int findNextRowClosestToString(const juce::String &text) const;
  // Selects the row quietly (none for -1), clearing the others.
  void selectQuietly(int row);
};

// A list that selects rows by typing their first letters.
class FontPanelListBox : public juce::ListBox {
 public:
  FontPanelListBox(const juce::String &name, StringArrayListBoxModel *model);
  bool keyPressed(const juce::KeyPress &key) override;
  void focusGained(FocusChangeType) override;
  void focusLost(FocusChangeType) override;

  // Milliseconds, read at each typed key (tests feed their own times).
  std::function<juce::int64()> clock = [] { return juce::Time::currentTimeMillis(); };
  juce::int64 lastKeyTime = 0;
  juce::String typed;
  StringArrayListBoxModel *stringModel;
};

class FontPanelSlider : public juce::Slider {
 public:
  void paint(juce::Graphics &g) override;
  bool keyPressed(const juce::KeyPress &key) override;
};

// The window's colours, read from the theme.
class FontPanelColorProvider : public juce::DeletedAtShutdown {
 public:
  static FontPanelColorProvider *getInstance();
  void initColors();
  juce::LookAndFeel_V4 lookAndFeel;
  juce::Colour background, header, text, selection;

 private:
  FontPanelColorProvider() { initColors(); }
  ~FontPanelColorProvider() override;
  static FontPanelColorProvider *instance_;
};

class FontPanelComponent : public juce::Component,
                           public StringArrayListBoxModel::Listener,
                           public juce::Slider::Listener,
                           public juce::Label::Listener {
 public:
  FontPanelComponent();
  ~FontPanelComponent() override;

  void paint(juce::Graphics &g) override;
  void resized() override;
  void onIemSelected(StringArrayListBoxModel *model, const juce::String &text) override;
  void sliderValueChanged(juce::Slider *slider) override;
  void labelTextChanged(juce::Label *label) override;
  void editorShown(juce::Label *label, juce::TextEditor &editor) override;

  void setSelection(const juce::String &family, const juce::String &style, bool fixedWidthOnly, float size);
  void handleFontChange(const juce::String &family, const juce::String &style, bool publish, float size);
  void setFixedWidthOnly(bool on);
  void initColors();

  // The size as the field shows it: "" for 0 or less, "12", "12.5".
  static juce::String sizeText(float size);

  StringArrayListBoxModel familyModel, typefaceModel, sizeModel;
  bool fixedWidthOnly = false;
  juce::StringArray allFamilies, fixedWidthFamilies;
  juce::StretchableLayoutManager layout;
  juce::Font panelFont;
  juce::Label familyLabel, typefaceLabel, sizeLabel;
  std::unique_ptr<FontPanelListBox> familyList, typefaceList, sizeList;
  juce::Label sizeField;
  FontPanelSlider slider;
  juce::String currentFamily, currentStyle;
  float currentSize = 0;
};

}  // namespace zel::font
