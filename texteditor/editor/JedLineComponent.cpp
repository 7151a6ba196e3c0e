/*
 * Keeps two line numbers and a hover flag and repaints when one of them changes. Mouse events
 * arrive from two places, this component itself and the code editor it listens to, and the
 * handlers tell them apart by the event's component. The error status is not stored: it is asked
 * of the master anew for each paint, hover test and click.
 */
#include "texteditor/editor/JedLineComponent.h"

#include <cstdio>
#include <string>

#include "texteditor/editor/CodeColourScheme.h"
#include "texteditor/editor/JedTextEditor.h"
#include "uikit/theme.h"
#include "zel/atom.h"
#include "zel/host/symbols.h"
#include "zel/object_method.h"
#include "zel/symbol.h"

namespace {

juce::Font statusFont() { return zel::uikit::interfaceFont(JedLineComponent::fontHeight); }

void sendLine(t_object *master, int line) {
  t_atom a;
  atom_setlong(&a, line);
  object_method_typed(master, ps_selectline, 1, &a, nullptr);
}

}  // namespace

JedLineComponent::JedLineComponent(t_object *master, JedTextEditor &editor)
    : master_(master), editor_(editor), caretLine_(editor.getCodeEditor().getCaretLine()) {}

juce::String JedLineComponent::getLineText() const {
  juce::String text;
  // Lines count from 0 inside and from 1 on screen; -1 stands for no line and leaves its part out.
  if (mouseLine_ != -1) text << juce::translate("Cursor Line") << ": " << (mouseLine_ + 1) << "   ";
  if (caretLine_ != -1) text << juce::translate("Insertion Point Line") << ": " << (caretLine_ + 1);
  return text;
}

juce::String JedLineComponent::getErrorStatus() const {
  if (!master_) return {};
  const char *status = nullptr;
  object_method(master_, ps_geterrorstatus, &status);
  return status ? juce::String::fromUTF8(status) : juce::String();
}

int JedLineComponent::errorStatusWidth(const juce::String &text) const {
  // The 15 is the blank margin at the right edge. A status that would pass half the width takes
  // all of it: at a width of 400, a text of 190 gives 205, more than 200, so 400 is returned.
  const int width = juce::roundToInt(statusFont().getStringWidthFloat(text)) + 15;
  return width > getWidth() / 2 ? getWidth() : width;
}

bool JedLineComponent::mouseOverErrorStatus(const juce::MouseEvent &e) const {
  const juce::String status = getErrorStatus();
  return status.containsIgnoreCase("line") && e.x > getWidth() - errorStatusWidth(status);
}

void JedLineComponent::selectErrorStatusLine() {
  const std::string status = getErrorStatus().toStdString();
  const size_t word = status.find("line");
  // The number starts five characters on; a status ending in "line" has none.
  if (word == std::string::npos || word + 5 > status.size()) return;
  int line = 0;
  if (std::sscanf(status.c_str() + word + 5, "%d", &line) == 1 && master_)
    sendLine(master_, line);
}

void JedLineComponent::paint(juce::Graphics &g) {
  const int w = getWidth(), h = getHeight();
  g.fillAll(zel::jed::toolbarBackgroundFor(*this));
  g.setColour(zel::uikit::truncatedThemeColour("jed_linenumber_text", true));
  juce::Font font = statusFont();
  g.setFont(font);
  const juce::String left = getLineText();
  if (left.isNotEmpty())
    g.drawText(left, 10, 0, juce::roundToInt(font.getStringWidthFloat(left)) + 5, h,
               juce::Justification::centredLeft, true);
  const juce::String status = getErrorStatus();
  if (status.isEmpty()) return;
  const int s = errorStatusWidth(status);
  g.drawText(status, w - s, 0, s - 15, h, juce::Justification::centredRight, true);
  // The underline is drawn here: JUCE's cached text layouts came out without
  // it on this status line.
  if (!hover_) return;
  // The text box runs from w - s to w - 15 and the text is flush right in it, so the underline
  // ends at w - 15 and is never wider than the box.
  const float width = juce::jmin(font.getStringWidthFloat(status), (float)(s - 15));
  const float baseline = ((float)h - font.getHeight()) * 0.5f + font.getAscent();
  g.fillRect(juce::Rectangle<float>((float)(w - 15) - width, baseline + 1.0f, width, 1.0f));
}

void JedLineComponent::mouseMove(const juce::MouseEvent &e) {
  if (e.eventComponent == this) {
    const bool over = mouseOverErrorStatus(e);
    setMouseCursor(over ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    if (over != hover_) {
      hover_ = over;
      repaint();
    }
    return;
  }
  JedCodeEditorComponent &code = editor_.getCodeEditor();
  // The event is converted to the code editor's coordinates before the editor is asked which line
  // lies there.
  const auto local = e.getEventRelativeTo(&code).getPosition();
  const int line = code.getPositionAt(local.x, local.y).getLineNumber();
  if (line != mouseLine_) {
    mouseLine_ = line;
    repaint();
  }
}

void JedLineComponent::mouseExit(const juce::MouseEvent &) {
  if (hover_) {
    hover_ = false;
    repaint();
  }
  if (mouseLine_ != -1) {
    mouseLine_ = -1;
    repaint();
  }
}

void JedLineComponent::mouseUp(const juce::MouseEvent &e) {
  if (e.eventComponent == this) {
    if (hover_) selectErrorStatusLine();
    return;
  }
  // A click in the text moves the caret without a key, and the editor broadcasts only for keys, so
  // the caret line is read here too.
  setCaretLine(editor_.getCodeEditor().getCaretLine());
}

void JedLineComponent::changeListenerCallback(juce::ChangeBroadcaster *) {
  setCaretLine(editor_.getCodeEditor().getCaretLine());
}

void JedLineComponent::setCaretLine(int line) {
  if (line == caretLine_) return;
  caretLine_ = line;
  repaint();
}
