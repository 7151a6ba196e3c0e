// The search field control: a clearable field 22 pixels high across the
// item, in the search field's theme colours. Every change of its text is a
// live search when the window's owner searches for itself; Return always
// searches (the owner, else the unified browser).
#pragma once

#include "patcherframe/ToolbarControlComponent.h"
#include "uikit/ClearableTextEditor.h"

/** The "toolbarsearchbar" object. */
struct t_toolbarsearchbar {
  t_toolbarcontrol base;
  double dummycolor[4];  // set by the linked theme colours; only recolours
};

class ToolbarSearchBarComponent : public ToolbarControlComponent,
                                  public juce::TextEditor::Listener,
                                  public ClearableTextEditorListener {
 public:
  static constexpr int fieldHeight = 22;

  ToolbarSearchBarComponent(PatcherToolbarItemComponent *item, t_object *control, _jcontrol *definition);
  ~ToolbarSearchBarComponent() override;

  /** The theme's search field colours, then a repaint. */
  void updateColors();
  ClearableTextEditor &getField() { return field; }
  juce::TextEditor &getEditor() const { return field.getEditor(); }

  void resized() override;
  void enablementChanged() override { updateColors(); }
  void textEditorTextChanged(juce::TextEditor &) override;
  void textEditorReturnKeyPressed(juce::TextEditor &) override;
  void textEditorEscapeKeyPressed(juce::TextEditor &) override {}
  void textEditorFocusLost(juce::TextEditor &) override {}

 private:
  void search();
  ClearableTextEditor field{true};

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToolbarSearchBarComponent)
};
