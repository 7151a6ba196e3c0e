// The completion list of an object box being edited: a window on the
// desktop right under the box's editor that lists the class names the
// box's completer offers for the word at the start of the text. While it
// shows, Up and Down move its highlighted row and Tab (or Return, through
// the end of the edit) puts the row's name in place of the typed one.
// Main thread only; never takes the keyboard focus from the editor.
#pragma once

#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/zel.h"

class BoxComponent;

class AutoCompletionComponent : public juce::Component, private juce::ListBoxModel {
 public:
  // completer answers "autocompletion_query", "tokenmode" and
  // "replacenametext"; bottomMargin is the text field's, in canvas units.
  AutoCompletionComponent(BoxComponent *box, juce::TextEditor *editor, t_object *completer, double bottomMargin);
  ~AutoCompletionComponent() override;

  // Space with the list up and a row highlighted takes the row when the
  // preference "autocompletionspace" is on; true when it took the key.
  bool handleSpaceBar();
  bool listBoxVisible() const;
  // Up, Down, Tab and Escape act on the list; other keys refresh it.
  void notifyKeyPressed(const juce::KeyPress &key);
  void notifyTextChanged();
  void notifyMouseDown();
  // Asks for the editor's text now; takeSingle takes a lone match at once.
  void tryToComplete(bool takeSingle);
  // The editor's text with the highlighted row's name in place of the typed
  // one; empty when no row is highlighted.
  juce::String getActualText() const;
  // True for a moment after a click on the list: on X a click on the list's
  // window takes the focus from the editor's window, and the edit must not
  // end for it.
  bool wasJustClicked() const;

  int getHighlightedRow() const { return highlighted_; }
  int getNumRows() override { return (int)rows_.size(); }
  juce::String getRowName(int row) const;
  juce::ListBox &getListBox() { return list_; }

  BoxComponent *getBox() const { return box_; }
  juce::TextEditor *getEditor() const { return editor_; }
  t_object *getCompleter() const { return completer_; }
  double getBottomMargin() const { return bottomMargin_; }

  void resized() override;
  void paint(juce::Graphics &g) override;

 private:
  struct Row {
    t_symbol *name, *kind;
  };
  void paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected) override;
  void listBoxItemClicked(int row, const juce::MouseEvent &) override;

  // Runs the queries for the word being typed and shows or hides the list.
  void refresh();
  void query(const char *word, long mode, std::vector<Row> &into);
  void highlight(int row);
  void takeRow(int row, bool thenSpace);
  void showList();
  void hideList();
  // Hides the list until the typed word changes.
  void dismiss();
  // The text with the row's name replaced and where the caret goes after.
  juce::String replaced(int row, int *caret) const;

  BoxComponent *box_;
  juce::TextEditor *editor_;
  t_object *completer_;
  double bottomMargin_;
  juce::ListBox list_;
  std::vector<Row> rows_;
  int highlighted_ = -1;
  juce::String queried_;
  bool replacing_ = false;
  juce::uint32 clickedAt_ = 0;
};
