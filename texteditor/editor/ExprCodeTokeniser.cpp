/*
 * Colours expression code by lending the shared reader a classifier for names. readNextToken reads
 * one token through readToken, which takes its verdict on an identifier from classify. The
 * answered number is also the token's index in the colour scheme built below. The lists in
 * ExprTokeniser are consulted on each call, so a name added later counts once its line is
 * tokenised again.
 */
#include "texteditor/editor/ExprCodeTokeniser.h"

#include "texteditor/editor/CodeColourScheme.h"
#include "texteditor/editor/CodeTokeniserRules.h"
#include "texteditor/editor/SyntaxNames.h"

namespace {

using namespace zel::jed;

const WordTable &keywords() {
  // Built on the first call and then kept; the table holds pointers, which stay valid because the
  // words are literals.
  static const WordTable table{
      "if", "do", "or", "in",
      "for", "xor", "and", "not", "out",
      "in1", "in2", "in3", "in4", "in5", "in6", "in7", "in8", "in9",
      "else",
      "out1", "out2", "out3", "out4", "out5", "out6", "out7", "out8", "out9",
      "in10", "in11", "in12", "in13", "in14", "in15", "in16", "in17", "in18", "in19",
      "out10", "out11", "out12", "out13", "out14", "out15", "out16", "out17", "out18", "out19",
      "while", "break", "return", "continue"};
  return table;
}

const WordTable &namedConstants() {
  static const WordTable table{"pi", "twopi", "halfpi", "invpi", "degtorad", "radtodeg", "e", "ln2", "ln10",
                               "log10e", "log2e", "sqrt2", "sqrt1_2", "PI", "TWOPI", "HALFPI", "INVPI",
                               "DEGTORAD", "RADTODEG", "E", "LN2", "LN10", "LOG10E", "LOG2E", "SQRT2", "SQRT1_2"};
  return table;
}

// The order of the tests decides a clash: keyword, named constant, core function, then user
// function. The length limits differ because "e" is a constant: at length 1 it skips the keywords
// but is still found among the constants, while "x" falls through to a plain identifier.
int classify(const Identifier &id) {
  const bool listed = id.length >= 2 && id.length <= 16;
  if (listed && keywords().contains(id)) return tokenKeyword;
  if (id.length <= 8 && namedConstants().contains(id)) return tokenNamedConstant;
  // With both lists empty no string is built for the name, which matters as this runs for every
  // identifier read.
  if (!listed || (ExprTokeniser::coreFunctions.isEmpty() && ExprTokeniser::userFunctions.isEmpty()))
    return tokenIdentifier;
  const juce::String name = id.toString();
  if (listHolds(ExprTokeniser::coreFunctions, name)) return tokenCoreFunction;
  if (listHolds(ExprTokeniser::userFunctions, name)) return tokenUserFunction;
  return tokenIdentifier;
}

}  // namespace

int ExprCodeTokeniser::readNextToken(juce::CodeDocument::Iterator &source) { return readToken(source, classify); }

juce::CodeEditorComponent::ColourScheme ExprCodeTokeniser::getDefaultColourScheme() {
  // Entries must stay in the order of TokenType, from tokenError at 0 to tokenNamedConstant at 12,
  // since the type is used as the index.
  return makeColourScheme({{"Error", "jed_expr_error"},
                           {"Comment", "jed_expr_comment"},
                           {"Keyword", "jed_expr_keyword"},
                           {"Identifier", "jed_expr_identifier"},
                           {"Integer", "jed_expr_integer"},
                           {"Float", "jed_expr_float"},
                           {"String", "jed_expr_string"},
                           {"Operator", "jed_expr_operator"},
                           {"Bracket", "jed_expr_bracket"},
                           {"Punctuation", "jed_expr_punctuation"},
                           {"Expr Core Function", "jed_expr_corefunction"},
                           {"Expr User Function", "jed_expr_userfunction"},
                           {"Expr Named Constant", "jed_expr_namedconstant"}});
}
