// One error or warning shown on its line of a code editor: a round marker
// in the gutter and a message panel over the line, both kept on top of the
// editor. A click on the marker opens or closes the panel; the panel lets
// clicks through to the text. Both hide while the line is out of view.
#pragma once

#include <memory>

#include <juce_gui_extra/juce_gui_extra.h>

#include "texteditor/editor/JedCodeEditorComponent.h"

class JedCodeAnnotation;
class JedCodeAnnotationComponent;

class JedCodeAnnotationButtonComponent : public juce::Component {
 public:
  explicit JedCodeAnnotationButtonComponent(JedCodeAnnotation &annotation) : annotation_(annotation) {}
  bool isOpen() const { return open_; }
  void paint(juce::Graphics &g) override;
  void mouseUp(const juce::MouseEvent &e) override;

 private:
  JedCodeAnnotation &annotation_;
  bool open_ = true;
};

class JedCodeAnnotationLineComponent : public juce::Component {
 public:
  explicit JedCodeAnnotationLineComponent(JedCodeAnnotation &annotation) : annotation_(annotation) {}
  bool hitTest(int, int) override { return false; }
  void paint(juce::Graphics &g) override;

 private:
  JedCodeAnnotation &annotation_;
};

class JedCodeAnnotation : public JedCodeEditorComponent::JedListener {
 public:
  enum Type { error = 0, warning = 1 };

  JedCodeAnnotation(JedCodeAnnotationComponent &owner, int type, const juce::String &message, int line, int column);
  ~JedCodeAnnotation() override;

  //==============================================================================
  int getType() const { return type_; }
  const juce::String &getMessage() const { return message_; }
  const juce::String &getDescription() const { return description_; }
  bool hasDescription() const { return hasDescription_; }
  void setDescription(const juce::String &d);
  /** Counted from 1. */
  int getLine() const { return line_; }
  int getColumn() const { return column_; }
  JedCodeAnnotationButtonComponent &getMarker() { return *marker_; }
  JedCodeAnnotationLineComponent &getPanel() { return *panel_; }
  JedCodeEditorComponent &getEditor() const;

  /** Shows, places or hides the marker and panel for the editor's view. */
  void updateComponents();

  void codeEditorFirstLineChanged() override { updateComponents(); }
  void codeEditorFontChanged() override { updateComponents(); }

 private:
  void hide();

  JedCodeAnnotationComponent &owner_;
  std::unique_ptr<JedCodeAnnotationButtonComponent> marker_;
  std::unique_ptr<JedCodeAnnotationLineComponent> panel_;
  int type_;
  juce::String message_, description_;
  bool hasDescription_ = false;
  int line_, column_;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JedCodeAnnotation)
};
