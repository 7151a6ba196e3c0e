// Button texts a person can read: in the alert, the file dialogs and a
// patcher window, on a light and on a dark background, every button's text
// as painted stands at least 4.5:1 against what the button is drawn on
// (disabled buttons are faint on purpose).

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/app/lookandfeel/lookandfeel_testing.h"
#include "uikit/contrast.h"
#include "uikit/lookandfeels.h"

namespace {

using namespace zel::test::lookandfeel;
namespace ui = zel::test::ui;

const juce::Colour kLight(0xffececec), kDark(0xff33363b);
// The console's text colour of the shipped theme, and a dark one.
const juce::Colour kShippedText(0xffe6e6e6), kDarkText(0xff404040);

std::vector<juce::TextButton *> buttonsIn(juce::Component &c) {
  std::vector<juce::TextButton *> out;
  for (juce::Component *child : c.getChildren()) {
    if (auto *b = dynamic_cast<juce::TextButton *>(child); b && b->isVisible() && b->getWidth() > 20)
      out.push_back(b);
    for (juce::TextButton *inner : buttonsIn(*child)) out.push_back(inner);
  }
  return out;
}

// The best contrast any pixel of the button's middle reaches against the
// backdrop, read from the host's own picture.
double textContrast(const juce::Image &shot, juce::Component &host, juce::TextButton &b, juce::Colour backdrop) {
  const juce::Rectangle<int> r = host.getLocalArea(&b, b.getLocalBounds());
  double best = 1;
  for (int y = r.getY() + r.getHeight() / 4; y < r.getBottom() - r.getHeight() / 4; ++y)
    for (int x = r.getX() + r.getWidth() / 5; x < r.getRight() - r.getWidth() / 5; ++x)
      best = std::max(best, zel::uikit::contrastRatio(shot.getPixelAt(x, y).withAlpha(1.f), backdrop));
  return best;
}

struct Host {
  const char *name;
  std::function<std::unique_ptr<juce::Component>(juce::Colour background)> make;
};

std::unique_ptr<juce::Component> alert(juce::Colour background) {
  auto w = std::make_unique<juce::AlertWindow>("Save changes to a.zelpat before closing?", "",
                                               juce::MessageBoxIconType::NoIcon);
  w->setColour(juce::AlertWindow::backgroundColourId, background);
  for (const char *text : {"Save", "Cancel", "Don't Save"}) w->addButton(text, 1);
  return w;
}

// The file dialog as the save and open dialogs build it: a browser in a
// dialog box filled with the alert's colour.
struct FileDialog : public juce::Component {
  explicit FileDialog(juce::Colour background)
      : browser(juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                juce::File::getSpecialLocation(juce::File::tempDirectory), nullptr, nullptr),
        box("Save", "", browser, false, background) {}
  juce::FileBrowserComponent browser;
  juce::FileChooserDialogBox box;
};

std::unique_ptr<juce::Component> fileDialog(juce::Colour background) {
  auto d = std::make_unique<FileDialog>(background);
  return std::unique_ptr<juce::Component>(std::move(d));
}

// A patcher window: a document window in the patcher look-and-feel, filled
// with the patcher's background.
struct PatcherWindow : public juce::DocumentWindow {
  explicit PatcherWindow(juce::Colour background)
      : juce::DocumentWindow("patcher", background, juce::DocumentWindow::allButtons, false) {
    setLookAndFeel(&zel::uikit::patcherLookAndFeel());
    content.setSize(300, 120);
    for (auto *b : {&save, &cancel}) {
      b->setSize(90, 24);
      content.addAndMakeVisible(*b);
    }
    save.setTopLeftPosition(20, 40);
    cancel.setTopLeftPosition(140, 40);
    setContentNonOwned(&content, true);
  }
  ~PatcherWindow() override { setLookAndFeel(nullptr); }
  juce::Component content;
  juce::TextButton save{"Save"}, cancel{"Cancel"};
};

class ButtonContrast : public LookAndFeelTest {};

TEST_F(ButtonContrast, EveryButtonTextReadsOnItsBackgroundInLightAndDarkThemes) {
  const Host hosts[] = {
      {"alert", alert},
      {"file dialog", fileDialog},
      {"patcher window", [](juce::Colour bg) { return std::make_unique<PatcherWindow>(bg); }},
  };
  struct Theme {
    const char *name;
    juce::Colour background, text;
  } themes[] = {{"light", kLight, kShippedText}, {"dark", kDark, kDarkText}};
  for (const Theme &theme : themes) {
    setThemeColour("zelwindow_posttext", theme.text);
    for (const Host &host : hosts) {
      SCOPED_TRACE(std::string(theme.name) + " " + host.name);
      std::unique_ptr<juce::Component> made = host.make(theme.background);
      juce::Component *window = made.get();
      if (auto *d = dynamic_cast<FileDialog *>(window)) window = &d->box;
      if (window->getWidth() < 200 || window->getHeight() < 100) window->setSize(600, 500);
      ui::showOnDesktop(*window, {100, 100, window->getWidth(), window->getHeight()});
      const juce::Image shot = ui::snapshot(*window);
      const std::vector<juce::TextButton *> buttons = buttonsIn(*window);
      ASSERT_FALSE(buttons.empty());
      for (juce::TextButton *b : buttons) {
        SCOPED_TRACE(b->getButtonText().toStdString());
        // A disabled button is drawn faint on purpose (and needs no contrast).
        if (!b->isEnabled()) continue;
        // What the button shows behind its text, read from the picture
        // inside its outline, beside the text.
        const juce::Rectangle<int> r = window->getLocalArea(b, b->getLocalBounds());
        const juce::Colour fill = shot.getPixelAt(r.getX() + 6, r.getCentreY()).withAlpha(1.f);
        EXPECT_GE(textContrast(shot, *window, *b, fill), 4.5) << fill.toDisplayString(false).toStdString();
      }
      window->removeFromDesktop();
    }
  }
}

// A check box a person can find: the outline of an unticked box stands at
// least 3:1 against the window it is drawn on (the open panel's "Show
// Package Contents" box was a faint line on the panel's grey).
TEST_F(ButtonContrast, AnUntickedCheckBoxsOutlineStandsOutInEveryWindow) {
  const juce::Colour panel =
      juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId);
  for (juce::Colour background : {panel, kLight, kDark}) {
    SCOPED_TRACE(background.toDisplayString(false).toStdString());
    juce::DialogWindow window("panel", background, false, false);
    juce::Component content;
    content.setSize(300, 60);
    juce::ToggleButton box("Show Package Contents");
    box.setBounds(10, 18, 200, 24);
    content.addAndMakeVisible(box);
    window.setContentNonOwned(&content, true);
    ui::showOnDesktop(window, {100, 100, window.getWidth(), window.getHeight()});
    const juce::Image shot = ui::snapshot(window);
    // The box's square lies left of the text, at most as high as the button.
    const juce::Rectangle<int> r = window.getLocalArea(&box, juce::Rectangle<int>(0, 0, 24, box.getHeight()));
    double best = 1;
    for (int y = r.getY(); y < r.getBottom(); ++y)
      for (int x = r.getX(); x < r.getRight(); ++x)
        best = std::max(best, zel::uikit::contrastRatio(shot.getPixelAt(x, y).withAlpha(1.f), background));
    EXPECT_GE(best, 3.0);
    window.removeFromDesktop();
  }
}

TEST(ContrastRatio, FollowsTheRelativeLuminance) {
  struct Row {
    juce::Colour a, b;
    double expected;
  } rows[] = {
      {juce::Colours::black, juce::Colours::white, 21.0},
      {juce::Colours::white, juce::Colours::white, 1.0},
      {juce::Colour(0xffe7e7e7), juce::Colour(0xffececec), 1.05},
      {juce::Colour(0xff767676), juce::Colours::white, 4.54},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(describe(r.a) + " on " + describe(r.b));
    EXPECT_NEAR(zel::uikit::contrastRatio(r.a, r.b), r.expected, 0.02);
    EXPECT_NEAR(zel::uikit::contrastRatio(r.b, r.a), r.expected, 0.02);
  }
  // A wanted colour that reads is kept; one that does not becomes black or
  // white, whichever reads on the background.
  EXPECT_EQ(zel::uikit::readableOn(juce::Colours::black, kLight), juce::Colours::black);
  EXPECT_EQ(zel::uikit::readableOn(kShippedText, kLight), juce::Colours::black);
  EXPECT_EQ(zel::uikit::readableOn(kDarkText, kDark), juce::Colours::white);
}

}  // namespace
