/*
 * Looks up theme colours by name, picking the toolbar background by window state and pairing
 * colour names with token types for the editors; no state is kept between calls.
 */
#include "texteditor/editor/CodeColourScheme.h"

#include "uikit/theme.h"
#include "zel/jcolor.h"
#include "zel/symbol.h"

namespace zel::jed {
namespace {

// A component outside any TopLevelWindow is judged by the keyboard focus of its native window; one
// that is not on the desktop has no peer and counts as inactive.
bool isWindowActive(const juce::Component &c) {
  if (auto *window = c.findParentComponentOfClass<juce::TopLevelWindow>()) return window->isActiveWindow();
  auto *top = c.getTopLevelComponent();
  auto *peer = top ? top->getPeer() : nullptr;
  return peer && peer->isFocused();
}

}  // namespace

juce::Colour toolbarBackgroundFor(const juce::Component &c) {
  return zel::uikit::truncatedThemeColour(
      isWindowActive(c) ? "toolbar_background_active" : "toolbar_background_inactive", true);
}

juce::CodeEditorComponent::ColourScheme
makeColourScheme(std::initializer_list<std::pair<const char *, const char *>> entries) {
  juce::CodeEditorComponent::ColourScheme scheme;
  // set() appends a new name, so the place in the list becomes the token type number; moving an
  // entry would shift the colours of those around it.
  for (const auto &[type, colour] : entries) scheme.set(type, zel::uikit::truncatedThemeColour(colour, true));
  return scheme;
}

juce::CodeEditorComponent::ColourScheme juceTokeniserColourScheme(bool withPreprocessor) {
  auto scheme = makeColourScheme({{"Error", "jed_expr_error"},
                                  {"Comment", "jed_expr_comment"},
                                  {"Keyword", "jed_expr_keyword"},
                                  {"Operator", "jed_expr_operator"},
                                  {"Identifier", "jed_expr_identifier"},
                                  {"Integer", "jed_expr_integer"},
                                  {"Float", "jed_expr_float"},
                                  {"String", "jed_expr_string"},
                                  {"Bracket", "jed_expr_bracket"},
                                  {"Punctuation", "jed_expr_punctuation"}});
  // Added last, so types 0 to 9 keep their numbers and this one is 10.
  if (withPreprocessor) scheme.set("Preprocessor", zel::uikit::truncatedThemeColour("jed_cpp_preprocessor", true));
  return scheme;
}

}  // namespace zel::jed
