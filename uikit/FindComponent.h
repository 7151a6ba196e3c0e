// The find bar shown above a patcher or code editor: a search field, the
// buttons "Select All", "Prev", "Next" and "Done" and two result labels.
// Every user action becomes a message to the find master; with no master
// nothing is sent.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "uikit/ClearableTextEditor.h"
#include "uikit/CloseButton.h"
#include "zel/zel_types.h"

class FindComponent;

/** A link-styled button: a click only reaches its listeners (JUCE's own
    launch would go through a shell). */
class UnderlinedButton : public juce::HyperlinkButton {
 public:
  explicit UnderlinedButton(const juce::String &text) : juce::HyperlinkButton(text, juce::URL()) {}

 protected:
  void clicked() override {}
};

/** A result label: a press tells its bar. */
class FindComponentLabel : public juce::Label {
 public:
  FindComponentLabel(FindComponent &owner, const juce::String &name);
  void mouseDown(const juce::MouseEvent &) override;

 private:
  FindComponent &owner_;
};

class FindComponent : public juce::Component,
                      public juce::TextEditor::Listener,
                      public juce::Button::Listener,
                      public ClearableTextEditorListener {
 public:
  static constexpr int height = 26;

  explicit FindComponent(bool selectAllVisible);
  ~FindComponent() override;

  //==============================================================================
  /** The object that receives the bar's messages (null: none). */
  void setFindMaster(t_object *master) { master_ = master; }
  t_object *getFindMaster() const { return master_; }
  void setSelectAllVisible(bool);
  bool isSelectAllVisible() const { return selectAllVisible_; }
  /** When on: selects the whole text and gives the field the focus. */
  void activateFind(bool);
  juce::String getFindText() const;
  /** Sets the text without telling the master. */
  void setFindText(const juce::String &);
  unsigned long getFindFlags() const { return flags_; }
  void setFindFlags(unsigned long f) { flags_ = f; }
  void setFindResult1Text(const juce::String &);
  void setFindResult2Text(const juce::String &);
  /** Enables "Select All", "Prev" and "Next"; "Done" and the field stay. */
  void setFindEnablement(bool);
  // Next and Previous as their buttons send them, for the window's Find
  // Next and Find Previous commands.
  void findNext() { send("findnextclicked"); }
  void findPrevious() { send("findprevclicked"); }
  void findComponentLabelClicked(FindComponentLabel &);

  /** The field's width for a bar of that width whose four buttons take
      buttonsWidth together. */
  static int fieldWidthFor(int barWidth, int buttonsWidth);

  //==============================================================================
  ClearableTextEditor &getTextField() { return field_; }
  juce::TextEditor &getField() { return field_.getEditor(); }
  UnderlinedButton &getSelectAllButton() { return selectAll_; }
  UnderlinedButton &getPrevButton() { return prev_; }
  UnderlinedButton &getNextButton() { return next_; }
  CloseButton &getDoneButton() { return done_; }
  FindComponentLabel &getResult1Label() { return result1_; }
  FindComponentLabel &getResult2Label() { return result2_; }

  //==============================================================================
  void paint(juce::Graphics &) override;
  void resized() override;
  void textEditorEscapeKeyPressed(juce::TextEditor &) override;
  void textEditorFocusLost(juce::TextEditor &) override {}
  void textEditorReturnKeyPressed(juce::TextEditor &) override;
  void textEditorTextChanged(juce::TextEditor &) override;
  void buttonClicked(juce::Button *) override;

 private:
  void send(const char *message);
  void sizeLabel(FindComponentLabel &);

  t_object *master_ = nullptr;
  unsigned long flags_ = 0xffff;
  bool selectAllVisible_;
  ClearableTextEditor field_;
  UnderlinedButton selectAll_, prev_, next_;
  CloseButton done_;
  FindComponentLabel result1_, result2_;
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FindComponent)
};
