#include "uikit/lookandfeels.h"

#include "zel/host/jfont.h"

namespace zel::uikit {
namespace {

LookAndFeelFactory g_application = nullptr;
LookAndFeelFactory g_patcher = nullptr;

// A look-and-feel takes JUCE's typeface hook, so the stand-in still asks
// the program's resolver which installed face draws a font.
class StandInLookAndFeel : public juce::LookAndFeel_V4 {
 public:
  juce::Typeface::Ptr getTypefaceForFont(const juce::Font &font) override {
    return zel::graphics::typefaceForFont(font);
  }
};

class StandInPatcherLookAndFeel : public StandInLookAndFeel, public juce::DeletedAtShutdown {};

PopupMenuLookFactory g_popupLook = nullptr;

// The popup look without the shell: the same fields, JUCE's drawing; the
// font, the item height and the fixed width still apply.
class StandInPopupMenuLook : public StandInLookAndFeel, public PopupMenuLook {
 public:
  juce::LookAndFeel &lookAndFeel() override { return *this; }
  double lineHeightFactor() const override { return factor_; }
  void setLineHeightFactor(double f) override { factor_ = f; }
  int horizontalMargin() const override { return margin_; }
  void setHorizontalMargin(int m) override { margin_ = m; }
  int menuStyle() const override { return style_; }
  void setMenuStyle(int s) override { style_ = s; }
  juce::Font menuFont() const override { return font_; }
  void setMenuFont(const juce::Font &f) override { font_ = f; }
  int fixedWidth() const override { return fixedWidth_; }
  void setFixedWidth(int w) override { fixedWidth_ = w; }

  juce::Font getPopupMenuFont() override { return font_; }
  void getIdealPopupMenuItemSize(const juce::String &text, bool isSeparator, int standardHeight, int &idealWidth,
                                 int &idealHeight) override {
    if (isSeparator) {
      idealWidth = 50;
      idealHeight = standardHeight >= 1 ? standardHeight / 2 : 10;
    } else {
      idealHeight = standardHeight >= 1 ? standardHeight : juce::roundToInt(font_.getHeight() * factor_);
      const int margin = margin_ != 0 ? margin_ : idealHeight;
      idealWidth = font_.getStringWidth(text) + 2 * margin;
    }
    if (fixedWidth_ != 0 && fixedWidth_ > idealWidth) idealWidth = fixedWidth_;
  }

 private:
  double factor_ = 1.5;
  int margin_ = 0, style_ = 1, fixedWidth_ = 0;
  juce::Font font_{14.f, juce::Font::bold};
};

}  // namespace

void setLookAndFeelFactories(LookAndFeelFactory application, LookAndFeelFactory patcher) {
  g_application = application;
  g_patcher = patcher;
}

juce::LookAndFeel *newApplicationLookAndFeel() {
  return g_application ? g_application() : new StandInLookAndFeel();
}

juce::LookAndFeel &patcherLookAndFeel() {
  // The instance is a DeletedAtShutdown; the weak reference sees it go, so
  // a later start of JUCE makes a new one.
  static juce::WeakReference<juce::LookAndFeel> shared;
  if (!shared) shared = g_patcher ? g_patcher() : new StandInPatcherLookAndFeel();
  return *shared;
}

void setPopupMenuLookFactory(PopupMenuLookFactory factory) { g_popupLook = factory; }
PopupMenuLookFactory popupMenuLookFactory() { return g_popupLook; }

std::unique_ptr<PopupMenuLook> newPopupMenuLook() {
  return std::unique_ptr<PopupMenuLook>(g_popupLook ? g_popupLook() : new StandInPopupMenuLook());
}

}  // namespace zel::uikit
