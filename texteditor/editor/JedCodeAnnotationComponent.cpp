/*
 * Joins a code editor with the annotations laid over it, and turns error dictionaries into
 * annotations. A dictionary is read with defaults, clamped and passed to addAnnotation, which
 * makes the marker and panel children of this component. Size and font changes both go through
 * resized, which places the editor before the annotations that measure it.
 */
#include "texteditor/editor/JedCodeAnnotationComponent.h"

#include "uikit/ZelMenuModel.h"
#include <climits>

#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/host/symbols.h"
#include "zel/symbol.h"

JedCodeAnnotationComponent::JedCodeAnnotationComponent(juce::CodeDocument &document, juce::CodeTokeniser *tokeniser)
    : editor_(std::make_unique<JedCodeEditorComponent>(document, tokeniser)) {
  addAndMakeVisible(*editor_);
  ZelMenuModel *menus = jm_updating() ? nullptr : jm_current();
  editor_->setCommandManager(menus ? &menus->getCommandManager() : nullptr);
  resized();
  editor_->addJedListener(this);
}

JedCodeAnnotationComponent::~JedCodeAnnotationComponent() {
  // The order matters: each annotation unregisters from the editor as it is deleted, so the editor
  // must go last.
  editor_->removeJedListener(this);
  annotations_.clear();
  editor_.reset();
}

JedCodeAnnotation *JedCodeAnnotationComponent::addAnnotation(int type, const juce::String &message, int line,
                                                             int column) {
  // The array owns the annotation; the returned pointer is good until clearAnnotations or the end
  // of this component.
  auto *a = annotations_.add(new JedCodeAnnotation(*this, type, message, line, column));
  // Added without being shown, so that updateComponents decides whether the line is in view.
  addChildComponent(a->getMarker());
  addChildComponent(a->getPanel());
  a->updateComponents();
  return a;
}

void JedCodeAnnotationComponent::clearAnnotations() { annotations_.clear(); }

void JedCodeAnnotationComponent::resized() {
  editor_->setBounds(getLocalBounds());
  for (auto *a : annotations_) a->updateComponents();
}

void JedCodeAnnotationComponent::codeEditorFontChanged() {
  resized();
  repaint();
}

JedCodeAnnotation *annotation_component_add_annotation_to_editor(JedCodeAnnotationComponent *component,
                                                                 t_dictionary *d) {
  if (!component || !d) return nullptr;
  t_symbol *type = ps_;
  t_atom_long line = 1, column = -1;
  const char *message = "";
  dictionary_getdefsym(d, ps_type, &type, ps_);
  dictionary_getdeflong(d, ps_line, &line, 1);
  dictionary_getdeflong(d, ps_col, &column, -1);
  const char *text = nullptr;
  if (dictionary_getstring(d, ps_msg, &text) == KERR_NONE && text) message = text;
  const bool warning = type && type == ps_warning;
  // Clamped before narrowing, so a huge line stays huge instead of wrapping onto a real one:
  // 5000000000 becomes 2147483647, past the last line, and the annotation hides.
  auto *a = component->addAnnotation(warning ? JedCodeAnnotation::warning : JedCodeAnnotation::error,
                                     juce::String::fromUTF8(message),
                                     (int)juce::jlimit<t_atom_long>(INT_MIN, INT_MAX, line),
                                     (int)juce::jlimit<t_atom_long>(INT_MIN, INT_MAX, column));
  const char *description = nullptr;
  // A missing or empty description leaves the message in place.
  if (dictionary_getstring(d, ps_description, &description) == KERR_NONE && description && description[0])
    a->setDescription(juce::String::fromUTF8(description));
  return a;
}
