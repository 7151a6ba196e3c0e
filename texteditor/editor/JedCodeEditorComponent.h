// The code editor of text editor windows and code boxes: JUCE's code editor
// with the system's keys (paste through the owner, Command-Return to
// evaluate, Escape to close the find bar), pasting compressed patcher text
// as its JSON, indentation on Return, and the theme's colours. It tells its
// listeners when the first visible line or the font changed, as seen at
// paint, and broadcasts a change when a key moved the caret.
#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include "zel/zel_types.h"

class JedCodeEditorComponent : public juce::CodeEditorComponent, public juce::ChangeBroadcaster {
 public:
  class JedListener {
   public:
    virtual ~JedListener() = default;
    virtual void evaluate() {}
    virtual void codeEditorFirstLineChanged() {}
    virtual void codeEditorFontChanged() {}
  };

  /** The tokeniser may be null (plain text); it must outlive the editor. */
  JedCodeEditorComponent(juce::CodeDocument &document, juce::CodeTokeniser *tokeniser);
  ~JedCodeEditorComponent() override;

  //==============================================================================
  void setOwner(t_object *owner) { owner_ = owner; }
  t_object *getOwner() const { return owner_; }
  void addJedListener(JedListener *l) { listeners_.add(l); }
  void removeJedListener(JedListener *l) { listeners_.remove(l); }
  juce::CodeTokeniser *getTokeniser() const { return tokeniser_; }
  int getCaretLine() const { return getCaretPos().getLineNumber(); }

  /** Reads the theme colours and the tokeniser's scheme anew. */
  void updateColors();
  /** Inserts the clipboard's text at the caret; compressed patcher text goes
      in as its JSON. */
  void handlePaste();
  /** True when nothing but white space follows the caret on its line. */
  bool whitespaceUntilEnd() const;

  //==============================================================================
  bool keyPressed(const juce::KeyPress &key) override;
  void insertNewLine(const juce::String &newLineText) override;
  void detectToken(juce::CodeDocument::Position &start, juce::CodeDocument::Position &end) override;
  void paint(juce::Graphics &g) override;

 private:
  void sendToOwner(const char *message, bool withThis);

  juce::CodeTokeniser *tokeniser_;
  t_object *owner_ = nullptr;
  juce::ListenerList<JedListener> listeners_;
  int lastFirstLine_ = 0;
  int namesSeen_;
  juce::Font lastFont_;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JedCodeEditorComponent)
};

/** Each tab becomes blanks up to the next multiple of the tab width (a width
    below 1 counts as 1). */
juce::String convertTabs(const juce::String &text, int tabWidth);
