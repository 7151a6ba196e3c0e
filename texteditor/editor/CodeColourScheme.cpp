#include "texteditor/editor/CodeColourScheme.h"

#include "zel/jcolor.h"
#include "zel/symbol.h"

namespace zel::jed {
namespace {

juce::uint8 truncated(double component) {
  return (juce::uint8)juce::jlimit(0, 255, (int)(component * 255.0));
}

bool isWindowActive(const juce::Component &c) {
  if (auto *window = c.findParentComponentOfClass<juce::TopLevelWindow>()) return window->isActiveWindow();
  auto *top = c.getTopLevelComponent();
  auto *peer = top ? top->getPeer() : nullptr;
  return peer && peer->isFocused();
}

}  // namespace

juce::Colour toolbarBackgroundFor(const juce::Component &c) {
  return editorThemeColour(isWindowActive(c) ? "toolbar_background_active" : "toolbar_background_inactive");
}

juce::Colour editorThemeColour(const char *name) {
  t_jrgba on;
  if (jcolor_getcolor(gensym(name), &on, nullptr) != KERR_NONE) return juce::Colour(0x00000000);
  return juce::Colour(truncated(on.red), truncated(on.green), truncated(on.blue),
                      (float)juce::jlimit(0.0, 1.0, on.alpha));
}

juce::CodeEditorComponent::ColourScheme
makeColourScheme(std::initializer_list<std::pair<const char *, const char *>> entries) {
  juce::CodeEditorComponent::ColourScheme scheme;
  for (const auto &[type, colour] : entries) scheme.set(type, editorThemeColour(colour));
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
  if (withPreprocessor) scheme.set("Preprocessor", editorThemeColour("jed_cpp_preprocessor"));
  return scheme;
}

}  // namespace zel::jed
