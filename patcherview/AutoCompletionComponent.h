// The completion window of an object box being edited: a borderless window
// under the box's editor listing class names for the first word (ranked by
// exact match, the user's typing history and the installation's preferred
// names, the best one filled in as a highlighted tail), and once a class name
// and a space are typed, that class's arguments and attributes with a
// description panel. All it knows comes from the completing object's
// messages. One window per edit; the editing component owns and deletes it.
// Main thread only; never takes the keyboard focus from the editor.
#pragma once

#include <memory>
#include <unordered_set>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "uikit/HierarchicalListBox.h"
#include "patcheredit/jnewobj_classinfo.h"
#include "uikit/CloseButton.h"
#include "zel/zel.h"

class BoxComponent;
class HypertextComponent;
class AutoCompletionComponent;

// The list above a description panel that shows while arguments or
// attributes are listed.
class AutoCompletionContentComp : public juce::Component {
 public:
  AutoCompletionContentComp(HierarchicalListBox *list, AutoCompletionComponent *owner, bool showDescription);
  ~AutoCompletionContentComp() override;

  void setShowDescription(bool show);
  bool getShowDescription() const { return showDescription; }
  // Ignored while the panel is hidden.
  void setDescriptionText(const juce::String &text);
  // The panel's component: the markup box's when its module gave a maker,
  // else a viewport holding a hypertext view.
  juce::Component *getMarkup() const { return markup.get(); }
  // The plain view standing in for the markup box, or null.
  HypertextComponent *getPlainView() const { return plain_; }

  void resized() override;
  void paint(juce::Graphics &g) override;

 private:
  HierarchicalListBox *listBox;
  AutoCompletionComponent *owner;
  std::unique_ptr<juce::Component> markup;
  std::unique_ptr<HypertextComponent> plainOwned_;
  HypertextComponent *plain_ = nullptr;
  t_hashtab *elements = nullptr;
  bool showDescription;
};

class AutoCompletionComponent : public juce::ResizableWindow,
                                public HierarchicalListBoxModel,
                                public juce::TextEditor::Listener,
                                public juce::ComponentMovementWatcher,
                                public juce::Button::Listener {
 public:
  AutoCompletionComponent(BoxComponent *box, juce::TextEditor *editor, t_object *object, int bottomMargin);
  ~AutoCompletionComponent() override;

  // ---- called by the editing component and the box view
  void tryToComplete(bool autofill);
  void notifyKeyPressed(const juce::KeyPress &key);
  void notifyMouseDown();
  void notifyTextChanged();
  // Moves the caret past a highlighted completion; the space is still typed.
  bool handleSpaceBar();
  bool listBoxVisible() const { return listBox != nullptr; }
  // Empty in every state: the chosen name is already in the editor.
  juce::String getActualText() const { return {}; }
  void removeListBox();
  // True for a moment after a click in the window: on X such a click takes
  // the focus from the editor's window, and the edit must not end for it.
  bool wasJustClicked() const;

  // ---- what a person sees (for tests and the bench)
  HierarchicalListBox *getListBox() const { return listBox.get(); }
  AutoCompletionContentComp *getContent() const { return content.get(); }
  CloseButton &getDoneButton() { return doneButton; }
  int getTokenMode() const { return tokenMode; }
  // Texts of a row of the flat list ("" for none); header rows give the
  // header name.
  juce::String getRowText(int row, juce::String *secondary = nullptr);
  int getNumRows() { return listBox ? listBox->getNumRows() : 0; }
  // The content size the user last gave a window (0 until then).
  static juce::Point<int> rememberedSize();
  static void forgetRememberedSize();
  // Forgets the preferred names read, so the next window reads them again.
  static void forgetWinners();
  // Ranks names in place (see the .cpp); the history maps names to recency.
  static void sort2(const char *word, t_symbol **names, long n, t_hashtab *history);

  // ---- juce::TextEditor::Listener
  void textEditorTextChanged(juce::TextEditor &) override;
  void textEditorReturnKeyPressed(juce::TextEditor &) override;
  void textEditorEscapeKeyPressed(juce::TextEditor &) override;
  void textEditorFocusLost(juce::TextEditor &) override {}
  // ---- juce::ComponentMovementWatcher
  void componentMovedOrResized(bool wasMoved, bool wasResized) override;
  void componentPeerChanged() override {}
  void componentVisibilityChanged() override {}
  using juce::ComponentMovementWatcher::componentMovedOrResized;
  using juce::ComponentMovementWatcher::componentVisibilityChanged;
  // ---- juce::Button::Listener
  void buttonClicked(juce::Button *) override;
  // ---- the window
  void focusGained(FocusChangeType) override {}
  void mouseDown(const juce::MouseEvent &) override;
  void mouseDrag(const juce::MouseEvent &) override {}
  int getDesktopWindowStyleFlags() const override;
  juce::BorderSize<int> getBorderThickness() override;
  void resized() override;
  void paint(juce::Graphics &g) override;

  // ---- HierarchicalListBoxModel
  int getNumSections() override;
  void *getSectionAtIndex(int index) override;
  bool isSectionOpen(void *section) override;
  void sectionSetOpen(void *section, bool open) override;
  bool isSectionHeaderVisible(void *section) override;
  bool getSectionHeaderShowItemCount(void *section) override;
  int getSectionDefaultShowingItemCount(void *section) override;
  bool sectionShowsAll(void *) override { return true; }
  void sectionSetShowsAll(void *, bool) override {}
  int getNumRowsForSection(void *section) override;
  juce::String getSectionHeaderName(void *section) override;
  void getSectionItem(void *section, int row, juce::Image &icon, juce::Image *secondIcon, juce::String &text,
                      juce::String &detail) override;
  void sectionItemClicked(void *section, int row, const juce::MouseEvent &e) override;
  void sectionItemDoubleClicked(void *section, int row, const juce::MouseEvent &e) override;
  void selectedRowsChangedInSection(void *, int) override {}
  bool otherKeyPressed(const juce::KeyPress &, int) override { return false; }
  bool getSelectionIsCircular() override { return true; }
  bool getTopIsSelectable() override { return false; }
  void topWasSelected() override;
  int getRowHeight() override { return 20; }
  juce::Colour getSectionItemTextColour(void *section, int row, bool selected) override;
  juce::Colour getSectionItemBackgroundColour(void *section, int row, bool selected) override;
  void paintBackground(juce::Graphics &g, int x, int y, int width, int height) override;
  bool paintSectionHeader(void *section, juce::Graphics &g, int width, int height, bool selected) override;

 private:
  struct NameList {
    t_symbol **names = nullptr;
    t_symbol **values = nullptr;
    long count = 0;
  };
  void replaceNames(NameList &list, long count, t_symbol **names, t_symbol **values);
  void queryNames(const juce::String &word, long mode, NameList &into);
  void nameCompletionInTextCompletionMode(const juce::String &text);
  int autofill(int mode, const juce::String &text);
  int nameAutocomplete(t_symbol *name, bool useReturnedRange, bool wholeName);
  void updateNameDescription(void *section, int row);
  void getNameInfo(const juce::String &className);
  void freeInfo();
  void markAttributes();
  void argumentCompletion(const juce::String &text, int oldMode);
  void attributeCompletion(const juce::String &text, int oldMode);
  void argumentsAttributesAutocompleteWithSelectedRow(void *section, int row);
  void argumentsAttributesAutocomplete(const juce::String &text);
  void autocompleteWithSelectedRow();
  void updateListBox(const juce::String &text, bool show);
  void showListBox();
  void placeWindow();
  void setDescription(const juce::String &text);
  void replaceEditorText(const juce::String &text);
  const t_newobj_attrinfo *markedAttribute(int row) const;
  NameList *namesOf(void *section);

  std::unique_ptr<HierarchicalListBox> listBox;
  juce::TextEditor *editor;
  t_object *object;
  juce::String currentText;
  NameList textCompletion, descriptionsTags;
  int topIndex = -1;
  bool deleting = false;
  std::unique_ptr<AutoCompletionContentComp> content;
  CloseButton doneButton;
  int tokenMode = 0;
  bool hasInfo = false;
  t_symbol *infoClassName = nullptr;
  t_newobj_attrinfo *attributes = nullptr;
  t_newobj_arginfo *arguments = nullptr;
  long attributeCount = 0, argumentCount = 0;
  long markedCount = 0;
  juce::String attributePrefix;
  bool suppressNextChange = false;
  // Our own replacement posts more than one change notification; those that
  // still show the text we put in are not typing either.
  juce::String replacedText;
  bool replacedPending = false;
  bool completionHighlighted = false;
  bool spaceAccepts = true;
  int bottomMargin;
  int editorHeight = 0;
  bool nameRemainder = false;
  juce::uint32 clickedAt = 0;
  juce::WeakReference<AutoCompletionComponent>::Master masterReference;
  friend class juce::WeakReference<AutoCompletionComponent>;
};
