// The text cell of a data view's table: an editable label with an optional
// icon, side button (choose, set/clear, view, edit, scan), number with a
// unit and a unit menu, value menu, and numbers changed by dragging.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "dataview/DataTableComponent.h"

class LabelCustomComponent;

class BoxyLabelLookAndFeel : public juce::LookAndFeel_V4 {
 public:
  void drawLabel(juce::Graphics &, juce::Label &) override;
};

class BoxyLabel : public juce::Label, public juce::Timer {
 public:
  // Takes out the characters it holds from whatever is typed or pasted.
  class DisallowedCharactersInputFilter : public juce::TextEditor::InputFilter {
   public:
    explicit DisallowedCharactersInputFilter(const juce::String &chars) : chars_(chars) {}
    juce::String filterNewText(juce::TextEditor &, const juce::String &newInput) override;

   private:
    juce::String chars_;
  };

  explicit BoxyLabel(LabelCustomComponent *owner);
  ~BoxyLabel() override;

  void mouseDown(const juce::MouseEvent &) override;
  void mouseDrag(const juce::MouseEvent &) override;
  void mouseUp(const juce::MouseEvent &) override;
  void mouseDoubleClick(const juce::MouseEvent &) override;
  void paint(juce::Graphics &) override;
  void inputAttemptWhenModal() override;
  void timerCallback() override;

  /** Opens the in-place editor when the label is enabled and the client allows editing. */
  void openEditor();
  void closeEditor(bool discard);

  void setDragEnabled(bool enabled, bool real) {
    dragEnabled_ = enabled;
    dragReal_ = real;
  }
  bool isDragging() const { return dragging_; }
  /** The step of a real drag that starts at this x in the label. */
  double determineIncrement(float x) const;
  /** A finished edit: the owning cell sends it. */
  void textWasEdited() override;

 protected:
  juce::TextEditor *createEditorComponent() override;
  void editorShown(juce::TextEditor *) override;
  void editorAboutToBeHidden(juce::TextEditor *) override;

 private:
  void beginDrag(const juce::MouseEvent &);

  LabelCustomComponent *owner_;
  std::unique_ptr<BoxyLabelLookAndFeel> look_;
  juce::MouseCursor savedCursor_;
  bool dragEnabled_ = false, dragReal_ = false;
  bool dragging_ = false, released_ = true;
  int lastY_ = 0;
  juce::Point<int> downAt_;
  t_atom_long intValue_ = 0;
  double realValue_ = 0, step_ = 0.01;
};

class BoxyTextButton : public juce::TextButton {
 public:
  class BoxyTextButtonLookAndFeel : public juce::LookAndFeel_V4 {
   public:
    juce::Font getTextButtonFont(juce::TextButton &, int buttonHeight) override;
  };

  explicit BoxyTextButton(const juce::String &text);
  ~BoxyTextButton() override;

 private:
  BoxyTextButtonLookAndFeel look_;
};

class LabelCustomComponent : public DataTableComponent, public juce::Label::Listener, public juce::Button::Listener {
 public:
  LabelCustomComponent(DataViewComponent *owner, long flags, t_symbol *option);
  ~LabelCustomComponent() override;

  void setState() override;
  void notifyDrag() override;
  bool returnKeyPressed() override;
  void changeValue(const juce::String &text) override;
  void edit() override;
  bool isEditing() const override;
  bool shouldNotPaint() const override;

  void labelTextChanged(juce::Label *) override;
  void buttonClicked(juce::Button *) override;

  void mouseDown(const juce::MouseEvent &) override;
  void paint(juce::Graphics &) override;
  void resized() override;
  void lookAndFeelChanged() override;

  /** Opens the unit or value menu (the press on the cell or the held label). */
  void doMouseDown();
  /** Whether the client allows editing ("getcelleditable" absent or non-zero). */
  bool editingAllowed() const;
  bool hasUnit() const { return (flags_ & (0x80 | 0x8000)) != 0; }

  BoxyLabel &getLabel() { return *label_; }
  BoxyTextButton *getButton() const { return button_.get(); }
  int getButtonWidth() const { return buttonWidth_; }
  /** The unit last read ("" for none). */
  juce::String getUnit() const;

 private:
  void sendText(const juce::String &text);
  // The dialogs of the side buttons: the chosen text, or nothing.
  bool chooseFile(juce::String &out, bool allowFolder);
  bool runModalEditor(juce::String &out);
  int valueAtoms(t_atom *atoms, long room) const;

  std::unique_ptr<BoxyLabel> label_;
  std::unique_ptr<BoxyTextButton> button_;
  int buttonWidth_ = 0;
};
