/*
 * Colours JavaScript with the shared token reader, adding just the choice of class for a name.
 * readNextToken hands classify to readToken, and the type that comes back indexes the scheme made
 * here. Function names come from the JSTokeniser lists at the time of reading, so they can change
 * while the program runs.
 */
#include "texteditor/editor/JSCodeTokeniser.h"

#include "texteditor/editor/CodeColourScheme.h"
#include "texteditor/editor/CodeTokeniserRules.h"
#include "texteditor/editor/SyntaxNames.h"

namespace {

using namespace zel::jed;

const WordTable &keywords() {
  static const WordTable table{
      "if", "do", "or", "in",
      "for", "int", "new", "try", "xor", "and", "var", "not",
      "void", "this", "true", "with", "else", "null", "enum", "case", "goto",
      "while", "bitor", "break", "catch", "class", "compl", "const", "false", "throw", "final", "or_eq",
      "return", "typeof", "and_eq", "bitand", "delete", "double", "extern", "friend", "inline", "not_eq",
      "public", "sizeof", "static", "switch", "xor_eq",
      "continue", "default", "instanceof", "private", "protected", "function", "volatile"};
  return table;
}

// Names outside 2 to 16 characters are plain identifiers at once; up to 16 the whole name fits in
// the text of Identifier, so no cut-off name is compared. Keywords win over added functions, and a
// name in both function lists is classed as a core function.
int classify(const Identifier &id) {
  if (id.length < 2 || id.length > 16) return tokenIdentifier;
  if (keywords().contains(id)) return tokenKeyword;
  if (JSTokeniser::coreFunctions.isEmpty() && JSTokeniser::zelObjectFunctions.isEmpty()) return tokenIdentifier;
  const juce::String name = id.toString();
  if (listHolds(JSTokeniser::coreFunctions, name)) return tokenCoreFunction;
  if (listHolds(JSTokeniser::zelObjectFunctions, name)) return tokenUserFunction;
  return tokenIdentifier;
}

}  // namespace

int JSCodeTokeniser::readNextToken(juce::CodeDocument::Iterator &source) { return readToken(source, classify); }

juce::CodeEditorComponent::ColourScheme JSCodeTokeniser::getDefaultColourScheme() {
  // The order follows TokenType, so a new entry belongs at its type's index. The twelve entries
  // end at tokenUserFunction, 11; tokenNamedConstant has none because classify here never answers
  // it.
  return makeColourScheme({{"Error", "jed_js_error"},
                           {"Comment", "jed_js_comment"},
                           {"Keyword", "jed_js_keyword"},
                           {"Identifier", "jed_js_identifier"},
                           {"Integer", "jed_js_integer"},
                           {"Float", "jed_js_float"},
                           {"String", "jed_js_string"},
                           {"Operator", "jed_js_operator"},
                           {"Bracket", "jed_js_bracket"},
                           {"Punctuation", "jed_js_punctuation"},
                           {"JS Core Function", "jed_js_corefunction"},
                           {"Zel JS Object Function", "jed_js_zelfunction"}});
}
