// The code editor with its annotations over it: owns the editor and every
// annotation, and lays them out again when its size or the font changes.
#pragma once

#include <memory>

#include <juce_gui_extra/juce_gui_extra.h>

#include "texteditor/editor/JedCodeAnnotation.h"
#include "texteditor/editor/JedCodeEditorComponent.h"

struct _dictionary;

class JedCodeAnnotationComponent : public juce::Component, public JedCodeEditorComponent::JedListener {
 public:
  JedCodeAnnotationComponent(juce::CodeDocument &document, juce::CodeTokeniser *tokeniser);
  ~JedCodeAnnotationComponent() override;

  JedCodeEditorComponent &getEditor() const { return *editor_; }

  //==============================================================================
  /** Adds an annotation (type 0 error, 1 warning; line from 1, column -1
      when not given); the component keeps it. */
  JedCodeAnnotation *addAnnotation(int type, const juce::String &message, int line, int column);
  void clearAnnotations();
  int getNumAnnotations() const { return annotations_.size(); }
  JedCodeAnnotation *getAnnotation(int index) const { return annotations_[index]; }

  //==============================================================================
  void resized() override;
  void codeEditorFontChanged() override;

 private:
  std::unique_ptr<JedCodeEditorComponent> editor_;
  juce::OwnedArray<JedCodeAnnotation> annotations_;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JedCodeAnnotationComponent)
};

/** Adds the annotation an error dictionary describes: "type" ("warning", else
    an error), "line" (default 1), "col" (default -1), "msg" and
    "description". Null for a null component or dictionary. */
JedCodeAnnotation *annotation_component_add_annotation_to_editor(JedCodeAnnotationComponent *component,
                                                                 struct _dictionary *d);
