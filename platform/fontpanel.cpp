// The font panel on Linux, a JUCE window of our own since there is no
// shared one: the installed families, a size field and a colour swatch.
// The selection it shows is ours; each change the user makes is reported to
// "zel" as "fontpanelfontname" (precomposed UTF-8), "fontpanelfontsize"
// and "fontpanelfontcolor". Main thread only.
#include "platform/fontpanel_testing.h"

#include <utf8proc.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "graphics/FontFamilies.h"
#include "platform/cocoa_utils.h"
#include "zel/defer.h"
#include "zel/host/symbols.h"
#include "zel/preferences.h"

namespace {

// Holds one selected font and one window, made on demand, that displays it.
// cocoa_utils_fontpanel_setselection stores an installed face and redraws the window; the user's
// clicks come back through change(), which updates the stored font and reports it to the object
// bound to ps_zel. While the window is being redrawn showing_ is raised, so that the redraw is not
// taken for a user's edit. Before the first selection change() returns early and nothing is
// reported.
constexpr const char *kLastResortFont = "Lucida Grande";

struct SelectedFont {
  juce::String name;
  double size = 12;
  t_jrgba colour = {0, 0, 0, 1};
};

// Empty until the first cocoa_utils_fontpanel_setselection; change() and showSelection() do
// nothing while it is.
std::optional<SelectedFont> s_cu_selectedfont;
bool s_cu_fixedwidthonly = false;
bool s_cu_fontpanel_inited = false;
// The two halves of the refresh hook: a function that finds the object and the method to run on
// it. refreshLater() needs both.
t_object *(*s_refreshInstance)() = nullptr;
method s_refresh = nullptr;

// utf8proc_NFC returns a malloc'd string that must go back through free, or null when it can't
// convert the text, in which case the text is returned unchanged.
juce::String nfc(const juce::String &text) {
  auto *out = reinterpret_cast<char *>(utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t *>(text.toRawUTF8())));
  if (!out) return text;
  juce::String s = juce::String::fromUTF8(out);
  std::free(out);
  return s;
}

juce::String precomposed(const juce::String &text) { return nfc(text); }

// Built on the first call and kept for the life of the process, so a font installed later does not
// appear. Names are composed before the duplicate check, so two spellings of one accented name
// give one row. The list box's row numbers are indexes into this array.
const juce::StringArray &installed() {
  static juce::StringArray names = [] {
    juce::StringArray all;
    for (const auto &n : zel::graphics::installedFontFamilies()) all.addIfNotAlreadyThere(precomposed(n));
    all.sort(true);
    return all;
  }();
  return names;
}

bool isInstalled(const juce::String &name) { return installed().contains(precomposed(name)); }

// The face a name stands for on this machine: itself when installed, else
// what the toolkit gives for it (its default sans-serif face).
juce::String installedFaceFor(const juce::String &name) {
  if (isInstalled(name)) return precomposed(name);
  juce::Font font(name, 12.0f, juce::Font::plain);
  if (auto face = font.getTypefacePtr())
    if (isInstalled(face->getName())) return precomposed(face->getName());
  // With no match at all the first family in sorted order stands in; with no families the name
  // itself is returned.
  return installed().isEmpty() ? precomposed(name) : installed()[0];
}

// Sends all three attributes whichever one changed, so a new size also repeats the current name
// and colour.
void report(const SelectedFont &f) {
  t_object *zel = ps_zel->s_thing;
  if (!zel) return;
  object_attr_setsym(zel, ps_fontpanelfontname, gensym(precomposed(f.name).toRawUTF8()));
  object_attr_setfloat(zel, ps_fontpanelfontsize, f.size);
  t_atom rgba[4];
  atom_setfloat(rgba + 0, f.colour.red);
  atom_setfloat(rgba + 1, f.colour.green);
  atom_setfloat(rgba + 2, f.colour.blue);
  atom_setfloat(rgba + 3, f.colour.alpha);
  object_attr_setvalueof(zel, ps_fontpanelfontcolor, 4, rgba);
}

void refreshLater() {
  if (s_refreshInstance && s_refresh)
    if (t_object *x = s_refreshInstance()) defer_low(x, s_refresh, nullptr, 0, nullptr);
}

// Declared early because change() calls it, while its body needs the complete FontPanelWindow.
void showSelection();

// A change from the panel: refused for a proportional face while only
// fixed-width ones may be chosen; either way the font now selected is
// reported.
void change(std::optional<juce::String> family, std::optional<double> size, std::optional<t_jrgba> colour) {
  if (!s_cu_selectedfont) return;
  // Works on a copy, so a refused change leaves the stored font whole.
  SelectedFont next = *s_cu_selectedfont;
  if (family) next.name = precomposed(*family);
  // An empty size field reads as 0 and so keeps the old size.
  if (size && *size > 0) next.size = *size;
  if (colour) next.colour = *colour;
  // Tests the resulting name, not just a new one: if the stored face is itself proportional, a
  // change of size from 12 to 14 is refused as well.
  const bool refused = s_cu_fixedwidthonly && !zel::platform::fontpanel::isFixedPitch(next.name);
  if (!refused) s_cu_selectedfont = next;
  report(*s_cu_selectedfont);
  if (refused) {
    // Puts the list's highlight back on the font that is still selected.
    showSelection();
    refreshLater();
  }
}

class FontPanelWindow;
FontPanelWindow *s_panel = nullptr;

// JUCE deletes the panel when it shuts down, before static objects go.
class FontPanelWindow : public juce::DocumentWindow,
                        public juce::DeletedAtShutdown,
                        private juce::ListBoxModel,
                        private juce::ChangeListener {
 public:
  FontPanelWindow() : juce::DocumentWindow("Fonts", juce::Colours::lightgrey, juce::DocumentWindow::closeButton, true) {
    setUsingNativeTitleBar(true);
    // The height is the sum of the parts with 8-pixel gaps: the list ends at 228, the size field
    // spans 236 to 260, the swatch 268 to 418, and 8 more make 426.
    content_.setSize(320, 426);
    list_.setModel(this);
    list_.setRowHeight(20);
    list_.setName("families");
    size_.setName("size");
    size_.setInputRestrictions(6, "0123456789.");
    size_.onReturnKey = [this] { change({}, size_.getText().getDoubleValue(), {}); };
    size_.onFocusLost = [this] {
      // Leaving the field reports only a number that differs, so pressing Return and then clicking
      // elsewhere does not report the size twice.
      if (s_cu_selectedfont && size_.getText().getDoubleValue() != s_cu_selectedfont->size)
        change({}, size_.getText().getDoubleValue(), {});
    };
    swatch.setName("colour");
    swatch.addChangeListener(this);
    content_.addAndMakeVisible(list_);
    content_.addAndMakeVisible(size_);
    content_.addAndMakeVisible(swatch);
    list_.setBounds(8, 8, 304, 220);
    size_.setBounds(8, 236, 80, 24);
    swatch.setBounds(8, 268, 304, 150);
    setContentNonOwned(&content_, true);
    centreWithSize(320, 426);
  }
  ~FontPanelWindow() override {
    swatch.removeChangeListener(this);
    if (s_panel == this) s_panel = nullptr;
  }

  // Copies a font into the widgets. Selecting a row calls selectedRowsChanged, which showing_
  // mutes; the size field and the swatch are set without notification.
  void show(const SelectedFont &f) {
    showing_ = true;
    const int row = installed().indexOf(precomposed(f.name));
    if (row >= 0) {
      list_.selectRow(row);
      list_.scrollToEnsureRowIsOnscreen(row);
    } else {
      // The stored name may not be in the list, as when no families are installed; no row is then
      // highlighted.
      list_.deselectAllRows();
    }
    size_.setText(juce::String(f.size), juce::dontSendNotification);
    swatch.setCurrentColour(
        juce::Colour::fromFloatRGBA((float)f.colour.red, (float)f.colour.green, (float)f.colour.blue,
                                    (float)f.colour.alpha),
        juce::dontSendNotification);
    showing_ = false;
  }

  void closeButtonPressed() override { setVisible(false); }

  juce::ListBox list_;
  juce::TextEditor size_;
  juce::ColourSelector swatch{juce::ColourSelector::showColourAtTop | juce::ColourSelector::showSliders |
                              juce::ColourSelector::showAlphaChannel};

 private:
  int getNumRows() override { return installed().size(); }
  void paintListBoxItem(int row, juce::Graphics &g, int w, int h, bool selected) override {
    const juce::Colour text = list_.findColour(juce::ListBox::textColourId);
    if (selected) g.fillAll(list_.findColour(juce::TextEditor::highlightColourId).withAlpha(0.8f));
    g.setColour(text);
    g.setFont(juce::Font(14.0f));
    g.drawText(installed()[row], 4, 0, w - 8, h, juce::Justification::centredLeft, true);
  }
  void selectedRowsChanged(int row) override {
    // The row is -1 when the selection was cleared, which names no family.
    if (showing_ || row < 0) return;
    change(installed()[row], {}, {});
  }
  void changeListenerCallback(juce::ChangeBroadcaster *) override {
    if (showing_) return;
    const juce::Colour c = swatch.getCurrentColour();
    change({}, {}, t_jrgba{c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()});
  }

  juce::Component content_;
  bool showing_ = false;
};

void prepare() {
  if (!s_panel) s_panel = new FontPanelWindow();
  s_cu_fontpanel_inited = true;
}

void showSelection() {
  if (s_panel && s_cu_selectedfont) s_panel->show(*s_cu_selectedfont);
}

}  // namespace

namespace zel::platform::fontpanel {

juce::DocumentWindow *window() { return s_panel; }
juce::ListBox *families() { return s_panel ? &s_panel->list_ : nullptr; }
juce::TextEditor *sizeField() { return s_panel ? &s_panel->size_ : nullptr; }
juce::ColourSelector *colour() { return s_panel ? &s_panel->swatch : nullptr; }
const juce::StringArray &familyNames() { return installed(); }
juce::String selectedName() { return s_cu_selectedfont ? s_cu_selectedfont->name : juce::String(); }
double selectedSize() { return s_cu_selectedfont ? s_cu_selectedfont->size : 0; }

juce::String precomposed(const juce::String &name) { return nfc(name); }

// Compares five narrow letters with five wide ones at height 20. Widths of 60 and 60 count as
// fixed pitch, 25 and 95 do not; the 0.01 allows for rounding.
bool isFixedPitch(const juce::String &family) {
  juce::Font font(family, 20.0f, juce::Font::plain);
  return std::abs(font.getStringWidthFloat("iiiii") - font.getStringWidthFloat("WWWWW")) < 0.01f;
}

// Deleting the window clears s_panel through its destructor. The refresh hook stays installed.
void resetForTests() {
  delete s_panel;
  s_cu_selectedfont.reset();
  s_cu_fixedwidthonly = false;
  s_cu_fontpanel_inited = false;
}

void setRefreshHook(t_object *(*instance)(), method refresh) {
  s_refreshInstance = instance;
  s_refresh = refresh;
}

}  // namespace zel::platform::fontpanel

extern "C" {

void cocoa_utils_fontpanel_show(long show) {
  // Runs for hiding too, so s_panel is non-null in both branches; hiding before any show creates a
  // window that stays hidden.
  prepare();
  if (show) {
    showSelection();
    s_panel->setVisible(true);
    s_panel->toFront(true);
  } else {
    s_panel->setVisible(false);
  }
}

long cocoa_utils_fontpanel_isvisible(void) { return s_panel && s_panel->isVisible() ? 1 : 0; }

// Tries the given name, then the preferred default font, then whatever installedFaceFor() finds
// for the last-resort name. A null name counts as empty. The window is made if needed but not
// shown, and nothing is reported back.
void cocoa_utils_fontpanel_setselection(const char *fontname, t_jrgba colour, char fixedwidthonly, char, double size) {
  prepare();
  juce::String name = precomposed(juce::String::fromUTF8(fontname ? fontname : ""));
  if (!isInstalled(name)) {
    t_symbol *fallback = preferences_getdefaultfontname();
    name = fallback && isInstalled(juce::String::fromUTF8(fallback->s_name))
               ? precomposed(juce::String::fromUTF8(fallback->s_name))
               : installedFaceFor(kLastResortFont);
  }
  // A size of 0 or below becomes 12.
  s_cu_selectedfont = SelectedFont{name, size > 0 ? size : 12, colour};
  // Applies to the user's later choices; the name given in this call is not tested for fixed
  // pitch.
  s_cu_fixedwidthonly = fixedwidthonly != 0;
  showSelection();
}

}  // extern "C"
