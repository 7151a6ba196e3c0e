// The yellow bar under the top toolbar and the find bar that shows a
// patcher's first obtrusive error: the reporting object's class name, the
// message, an optional link, an optional "Don't show again" check box and a
// round clear button at the right end. Main thread only.
#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/zel_types.h"

class CheckBoxToggleButton;
class MessageBarComponent;
class ZelHyperlinkButton;

class MessageBarComponentListener {
 public:
  virtual void messageBarClicked(MessageBarComponent &bar) = 0;
  virtual void messageBarClearButtonClicked(MessageBarComponent &bar) = 0;
  virtual void messageBarLinkButtonClicked(MessageBarComponent &bar, juce::Button *button) = 0;
  virtual ~MessageBarComponentListener() = default;
};

class MessageBarComponent : public juce::Component, public juce::TooltipClient, public juce::Button::Listener {
 public:
  static constexpr int height = 26;

  MessageBarComponent();
  ~MessageBarComponent() override;

  /** Shows the texts; answers whether the bar is to stay hidden: an empty
      message, or a key the user asked not to see again. */
  bool setMessage(const juce::String &title, const juce::String &message, const juce::String &linkText,
                  const juce::String &linkUrl, t_symbol *dontShowAgainKey, const juce::String &checkBoxLabel);
  /** A null key removes the check box; an empty label reads "Don't show again". */
  void setDontShowAgain(t_symbol *key, const juce::String &label);
  void addHyperLink(const juce::String &text, const juce::String &url);
  /** Where the link starts, less 30: the texts' width, at most width − 36. */
  int hyperLinkWidth() const;

  /** Listeners hear of clicks last registered first. */
  void addListener(MessageBarComponentListener *l);
  void removeListener(MessageBarComponentListener *l);

  const juce::String &getTitle() const { return title; }
  const juce::String &getMessage() const { return message; }
  const juce::Font &getFont() const { return font; }
  t_symbol *getDontShowAgainKey() const { return dontShowAgainKey; }
  ZelHyperlinkButton *getLinkButton() const { return linkButton.get(); }
  CheckBoxToggleButton *getCheckBox() const { return checkBox.get(); }
  bool isClearPressed() const { return clearPressed; }
  bool isClearHovered() const { return clearHovered; }
  /** The x the message is drawn at. */
  int messageX() const;

  void mouseDown(const juce::MouseEvent &) override;
  void mouseDrag(const juce::MouseEvent &) override;
  void mouseUp(const juce::MouseEvent &) override;
  void paint(juce::Graphics &) override;
  void resized() override;
  juce::String getTooltip() override { return {}; }
  void buttonClicked(juce::Button *) override;

 private:
  void removeLink();
  juce::Font underlined() const;
  int textsWidth() const;

  juce::Array<MessageBarComponentListener *> listeners;
  juce::String title, message;
  juce::Font font;
  bool clearPressed = false, clearHovered = false;
  std::unique_ptr<juce::URL> linkUrl;
  std::unique_ptr<ZelHyperlinkButton> linkButton;
  std::unique_ptr<CheckBoxToggleButton> checkBox;
  t_symbol *dontShowAgainKey = nullptr;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MessageBarComponent)
};
