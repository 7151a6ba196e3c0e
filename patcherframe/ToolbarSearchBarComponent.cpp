/*
 * Places a clearable text field in the toolbar item and turns typing into search messages for the
 * control. A text change first asks the control for a live-search method and searches only if one
 * comes back, while Return searches without asking. The constructor hooks this component to the
 * field, and colours are read again from the theme on each updateColors.
 */
#include "patcherframe/ToolbarSearchBarComponent.h"

#include "uikit/theme.h"
#include "zel/host/jmenu.h"
#include "zel/host/symbols.h"
#include "zel/object_method.h"
#include "zel/symbol.h"

using zel::uikit::themeColour;

namespace {

t_symbol *sym_performsearch() { return ps_performsearch; }

t_symbol *sym_wantslivesearch() { return ps_wantslivesearch; }

}  // namespace

ToolbarSearchBarComponent::ToolbarSearchBarComponent(PatcherToolbarItemComponent *i, t_object *c, _jcontrol *d)
    : ToolbarControlComponent(i, c, d) {
  field.setHasClearButton(true);
  field.setHasMagnifyingGlass(true);
  updateColors();
  addAndMakeVisible(field);
  field.getEditor().addListener(this);
  field.addClearableTextEditorListener(this);
  // With true, mouse events of the field's nested children arrive here too, not just those of the
  // field itself.
  field.addMouseListener(this, true);
  if (d && d->extra && d->extra->s_name[0]) field.setEmptyText(juce::String::fromUTF8(d->extra->s_name));
}

ToolbarSearchBarComponent::~ToolbarSearchBarComponent() {
  // Done in the destructor body, while the field and its editor still exist.
  field.removeMouseListener(this);
  field.getEditor().removeListener(this);
}

void ToolbarSearchBarComponent::updateColors() {
  const juce::Colour text = themeColour("toolbar_searchbar_text", juce::Colours::black);
  field.setBackgroundColour(themeColour("toolbar_searchbar_background", juce::Colours::black));
  field.setTextColour(text);
  field.setHighlightBackgroundColour(themeColour("toolbar_searchbar_hilite", juce::Colours::black));
  field.setEmptyTextColour(themeColour("toolbar_searchbar_emptytext", juce::Colours::black));
  field.setMagnifyingGlassColour(text);
  field.repaint();
  repaint();
}

void ToolbarSearchBarComponent::resized() {
  // Centred with whole pixels: a height of 30 gives y = 15 - 11 = 4.
  field.setBounds(0, getHeight() / 2 - fieldHeight / 2, getWidth(), fieldHeight);
}

void ToolbarSearchBarComponent::search() {
  if (control_) object_method(control_, sym_performsearch(), gensym(getEditor().getText().toRawUTF8()));
}

void ToolbarSearchBarComponent::textEditorTextChanged(juce::TextEditor &) {
  t_object *owner = nullptr;
  // Stays null unless the control fills it in, which leaves the search to Return.
  method live = nullptr;
  if (control_) object_method(control_, sym_wantslivesearch(), &owner, &live);
  if (live) search();
}

void ToolbarSearchBarComponent::textEditorReturnKeyPressed(juce::TextEditor &) { search(); }
