// The status line under an editor window's text: the line under the pointer,
// the line of the insertion point and, at the right, the owner's error
// status, which underlines on hover when it names a line and, clicked,
// asks the owner to select the line it names.
#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include "zel/zel_types.h"

class JedTextEditor;

class JedLineComponent : public juce::Component, public juce::ChangeListener {
 public:
  static constexpr float fontHeight = 13.0f;

  JedLineComponent(t_object *master, JedTextEditor &editor);

  int getMouseLine() const { return mouseLine_; }
  int getCaretLine() const { return caretLine_; }
  bool isHoveringErrorStatus() const { return hover_; }
  /** The left text as it is drawn ("" when there is none). */
  juce::String getLineText() const;
  /** The owner's error status ("" when none). */
  juce::String getErrorStatus() const;
  int errorStatusWidth(const juce::String &text) const;
  bool mouseOverErrorStatus(const juce::MouseEvent &e) const;
  /** Sends "selectline" with the number after the first "line" of the
      status, when there is one. */
  void selectErrorStatusLine();

  //==============================================================================
  void paint(juce::Graphics &g) override;
  void mouseMove(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void changeListenerCallback(juce::ChangeBroadcaster *) override;

 private:
  void setCaretLine(int line);

  t_object *master_;
  JedTextEditor &editor_;
  int mouseLine_ = -1;
  int caretLine_ = 0;
  bool hover_ = false;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JedLineComponent)
};
