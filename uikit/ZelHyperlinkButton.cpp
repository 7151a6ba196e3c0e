#include "uikit/ZelHyperlinkButton.h"

#include "uikit/launch.h"

namespace {

juce::URL urlOrText(const juce::String &text, const juce::URL &url) {
  return url.toString(false).isEmpty() ? juce::URL(text) : url;
}

}  // namespace

int (*ZelHyperlinkButton::launch)(const std::string &url) = zel::uikit::launchWebUrl;

ZelHyperlinkButton::ZelHyperlinkButton(const juce::String &text, const juce::URL &url)
    : juce::HyperlinkButton(text, urlOrText(text, url)) {}

void ZelHyperlinkButton::clicked() {
  // System-settings links of other platforms mean nothing here.
  const juce::URL url = getURL();
  const juce::String scheme = url.getScheme();
  if (!scheme.equalsIgnoreCase("http") && !scheme.equalsIgnoreCase("https")) return;
  launch(url.toString(true).toStdString());
}
