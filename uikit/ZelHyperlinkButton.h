// A hyperlink button that opens only web links, through an argument-vector
// launcher: JUCE's own launch goes through "/bin/sh -c" with the URL's text.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

class ZelHyperlinkButton : public juce::HyperlinkButton {
 public:
  /** With an empty URL the button's text is its URL. */
  ZelHyperlinkButton(const juce::String &text, const juce::URL &url);

  /** Opens a web URL; 0 when it started. Tests replace it. */
  static int (*launch)(const std::string &url);

 protected:
  /** Opens the link when its scheme is "http" or "https" (any case). */
  void clicked() override;

 private:
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZelHyperlinkButton)
};
