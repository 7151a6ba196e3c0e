#include "patcherview/AutoCompletionComponent.h"

#include <algorithm>
#include <cstring>

#include "patcherview/BoxComponent.h"
#include "patcherview/TextfieldComponent.h"
#include "zel/eventcontext.h"
#include "zel/hashtab.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

// The event-context code under which the list asks its completer.
constexpr t_atom_long kCompletionContextCode = 773;
// Rows shown at once, their height at zoom 1 and the narrowest list.
constexpr int kMostRowsShown = 8;
constexpr int kRowHeight = 18;
constexpr int kLeastWidth = 160;
// How long after a click on the list a focus loss of the editor counts as
// caused by that click (the window system's round trip).
constexpr juce::uint32 kClickFocusMs = 1000;

t_symbol *S(const char *s) { return gensym(s); }

// A preference of the application object; `fallback` without one.
long preference(const char *name, long fallback) {
  t_object *zel = S("zel")->s_thing;
  return zel && object_attr_get(zel, S(name)) ? (long)object_attr_getlong(zel, S(name)) : fallback;
}

// The byte offset of a character index in the text's UTF-8 form.
long byteOffset(const juce::String &text, int index) {
  return (long)text.substring(0, index).getNumBytesAsUTF8();
}

// Replaces the editor's whole text as one change that its host sees at once.
void replaceText(juce::TextEditor *editor, const juce::String &text) {
  if (auto *field = dynamic_cast<TextfieldTextEditor *>(editor))
    field->replaceAllText(text);
  else
    editor->setTextSynchronous(text);
}

}  // namespace

AutoCompletionComponent::AutoCompletionComponent(BoxComponent *box, juce::TextEditor *editor, t_object *completer,
                                                 double bottomMargin)
    : box_(box), editor_(editor), completer_(completer), bottomMargin_(bottomMargin) {
  setWantsKeyboardFocus(false);
  setMouseClickGrabsKeyboardFocus(false);
  list_.setModel(this);
  list_.setWantsKeyboardFocus(false);
  list_.setMouseClickGrabsKeyboardFocus(false);
  list_.setColour(juce::ListBox::backgroundColourId, juce::Colours::white);
  list_.setColour(juce::ListBox::outlineColourId, juce::Colours::grey);
  list_.setOutlineThickness(1);
  addAndMakeVisible(list_);
}

AutoCompletionComponent::~AutoCompletionComponent() {
  list_.setModel(nullptr);
  if (isOnDesktop()) removeFromDesktop();
}

bool AutoCompletionComponent::listBoxVisible() const { return isVisible() && isOnDesktop() && !rows_.empty(); }

juce::String AutoCompletionComponent::getRowName(int row) const {
  return row >= 0 && row < (int)rows_.size() ? juce::String::fromUTF8(rows_[(size_t)row].name->s_name)
                                             : juce::String();
}

// ---- asking the completer

void AutoCompletionComponent::query(const char *word, long mode, std::vector<Row> &into) {
  long count = 0, sort = 0;
  t_symbol **names = nullptr, **kinds = nullptr;
  t_hashtab *history = nullptr;
  eventcontext_begin(EVENTCONTEXT_CLASS_UI, kCompletionContextCode, 0, nullptr);
  object_method(completer_, S("autocompletion_query"), word, (void *)(t_ptr_int)mode, &count, &names, &kinds,
                &history, &sort);
  eventcontext_end();
  std::vector<std::pair<t_atom_long, Row>> found;
  for (long i = 0; i < count && names; ++i) {
    t_symbol *name = names[i];
    const bool listed = std::any_of(into.begin(), into.end(), [&](const Row &r) { return r.name == name; });
    if (!name || listed) continue;
    t_atom_long used = -1;
    if (history) hashtab_lookuplong(history, name, &used);
    found.push_back({used, Row{name, kinds && kinds[i] ? kinds[i] : S("object")}});
  }
  // The most recently typed first; the rest keep the completer's order.
  if (sort && history)
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
  for (const auto &f : found) into.push_back(f.second);
  sysmem_freeptr(names);
  sysmem_freeptr(kinds);
  if (history) object_free(history);
}

void AutoCompletionComponent::refresh() {
  if (replacing_ || !editor_ || !completer_) return;
  const juce::String text = editor_->getText();
  const std::string utf8 = text.toStdString();
  long start = 0;
  const long mode = (long)(t_ptr_int)object_method(completer_, S("tokenmode"), utf8.c_str(),
                                                   (void *)(t_ptr_int)byteOffset(text, editor_->getCaretPosition()),
                                                   &start);
  std::string word;
  if (mode == 0 && start >= 0 && start <= (long)utf8.size()) {
    word = utf8.substr((size_t)start);
    word = word.substr(0, word.find(' '));
  }
  const juce::String typed = juce::String::fromUTF8(word.c_str());
  if (typed == queried_) return;
  queried_ = typed;
  rows_.clear();
  highlighted_ = -1;
  if (!word.empty()) {
    query(word.c_str(), 0, rows_);
    query(word.c_str(), word.size() < 3 ? 1 : 2, rows_);
  }
  if (rows_.empty())
    hideList();
  else
    showList();
}

// ---- showing

void AutoCompletionComponent::showList() {
  if (!editor_ || !editor_->isShowing()) return;
  const double zoom = box_ ? box_->getZoomController().getZoomFactor() : 1.0;
  const int rowHeight = juce::roundToInt(kRowHeight * zoom);
  const juce::Rectangle<int> under = editor_->getScreenBounds();
  const juce::Rectangle<int> frame = box_ ? box_->getScreenBounds() : under;
  const int shown = juce::jmin((int)rows_.size(), kMostRowsShown);
  const int top = under.getBottom() + juce::roundToInt(bottomMargin_ * zoom);
  list_.setRowHeight(rowHeight);
  list_.updateContent();
  list_.deselectAllRows();
  if (!isOnDesktop())
    addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
  setBounds(under.getX(), top, juce::jmax(kLeastWidth, frame.getRight() - under.getX()), shown * rowHeight + 2);
  setAlwaysOnTop(true);
  setVisible(true);
  repaint();
}

void AutoCompletionComponent::hideList() {
  setVisible(false);
  if (isOnDesktop()) removeFromDesktop();
}

void AutoCompletionComponent::resized() { list_.setBounds(getLocalBounds()); }

void AutoCompletionComponent::paint(juce::Graphics &g) { g.fillAll(juce::Colours::white); }

void AutoCompletionComponent::paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected) {
  if (row < 0 || row >= (int)rows_.size()) return;
  if (selected) g.fillAll(juce::Colour(0xff3d7fe0));
  const juce::Colour ink = selected ? juce::Colours::white : juce::Colours::black;
  g.setFont(juce::Font((float)height * 0.7f));
  g.setColour(ink);
  g.drawText(getRowName(row), 6, 0, width - 12, height, juce::Justification::centredLeft, true);
  const Row &r = rows_[(size_t)row];
  if (r.kind && r.kind != S("object")) {
    g.setColour(ink.withAlpha(0.6f));
    g.drawText(juce::String::fromUTF8(r.kind->s_name), 6, 0, width - 12, height, juce::Justification::centredRight,
               true);
  }
}

void AutoCompletionComponent::listBoxItemClicked(int row, const juce::MouseEvent &) {
  clickedAt_ = juce::Time::getMillisecondCounter();
  juce::Component::SafePointer<juce::TextEditor> editor(editor_);
  takeRow(row, false);
  // The window system gave this window the focus for the click; the
  // editor's window asks for it back at once.
  if (editor)
    if (auto *peer = editor->getPeer()) peer->grabFocus();
}

bool AutoCompletionComponent::wasJustClicked() const {
  return clickedAt_ != 0 && juce::Time::getMillisecondCounter() - clickedAt_ < kClickFocusMs;
}

// ---- choosing

void AutoCompletionComponent::highlight(int row) {
  if (rows_.empty()) return;
  highlighted_ = juce::jlimit(0, (int)rows_.size() - 1, row);
  list_.selectRow(highlighted_);
  list_.scrollToEnsureRowIsOnscreen(highlighted_);
}

juce::String AutoCompletionComponent::replaced(int row, int *caret) const {
  if (row < 0 || row >= (int)rows_.size() || !editor_ || !completer_) return {};
  const std::string text = editor_->getText().toStdString();
  char *made = nullptr;
  long nameLength = 0, caretLength = 0;
  object_method(completer_, S("replacenametext"), rows_[(size_t)row].name->s_name, text.c_str(), nullptr, &made,
                &nameLength, &caretLength);
  if (!made) return {};
  const juce::String result = juce::String::fromUTF8(made);
  if (caret) *caret = juce::String::fromUTF8(made, (int)caretLength).length();
  sysmem_freeptr(made);
  return result;
}

void AutoCompletionComponent::takeRow(int row, bool thenSpace) {
  int caret = 0;
  juce::String text = replaced(row, &caret);
  if (text.isEmpty()) return;
  if (thenSpace && caret >= text.length()) text << " ";
  juce::Component::SafePointer<AutoCompletionComponent> self(this);
  replacing_ = true;
  replaceText(editor_, text);
  if (!self) return;
  replacing_ = false;
  editor_->setCaretPosition(thenSpace ? caret + 1 : caret);
  queried_ = getRowName(row);
  dismiss();
}

bool AutoCompletionComponent::handleSpaceBar() {
  if (!listBoxVisible() || highlighted_ < 0 || !preference("autocompletionspace", 1)) return false;
  takeRow(highlighted_, true);
  return true;
}

void AutoCompletionComponent::notifyKeyPressed(const juce::KeyPress &key) {
  const int code = key.getKeyCode();
  if (!listBoxVisible()) {
    if (code != juce::KeyPress::upKey && code != juce::KeyPress::downKey && code != juce::KeyPress::tabKey) refresh();
    return;
  }
  if (code == juce::KeyPress::downKey)
    highlight(highlighted_ + 1);
  else if (code == juce::KeyPress::upKey)
    highlight(highlighted_ < 0 ? (int)rows_.size() - 1 : highlighted_ - 1);
  else if (code == juce::KeyPress::tabKey)
    takeRow(highlighted_ < 0 ? 0 : highlighted_, false);
  else if (code == juce::KeyPress::escapeKey)
    dismiss();
  else
    refresh();
}

void AutoCompletionComponent::notifyTextChanged() { refresh(); }

void AutoCompletionComponent::notifyMouseDown() { dismiss(); }

void AutoCompletionComponent::dismiss() {
  hideList();
  rows_.clear();
  highlighted_ = -1;
}

void AutoCompletionComponent::tryToComplete(bool takeSingle) {
  queried_ = {};
  refresh();
  if (takeSingle && rows_.size() == 1) takeRow(0, false);
}

juce::String AutoCompletionComponent::getActualText() const {
  return listBoxVisible() && highlighted_ >= 0 ? replaced(highlighted_, nullptr) : juce::String();
}
