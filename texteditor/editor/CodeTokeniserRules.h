// The reading rules shared by the system's own tokenisers (JavaScript and
// the expression language): operators, strings, comments, numbers and
// identifiers. Only the classing of an identifier differs between them.
#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <initializer_list>
#include <vector>

namespace zel::jed {

/** Token types of the own tokenisers: the index into their colour schemes. */
enum TokenType {
  tokenError = 0,
  tokenComment,
  tokenKeyword,
  tokenIdentifier,
  tokenInteger,
  tokenFloat,
  tokenString,
  tokenOperator,
  tokenBracket,
  tokenPunctuation,
  tokenCoreFunction,
  tokenUserFunction,
  tokenNamedConstant
};

/** An identifier's first characters (up to maxIdentifierChars, zero-ended)
    and its whole length. */
struct Identifier {
  static constexpr int maxIdentifierChars = 18;
  juce::juce_wchar text[maxIdentifierChars + 1] = {};
  int length = 0;

  bool is(const char *word) const;
  juce::String toString() const;
};

using IdentifierClass = int (*)(const Identifier &);

/** Reads one token at the iterator and answers its type. */
int readToken(juce::CodeDocument::Iterator &source, IdentifierClass classify);

/** Reads a number at the iterator: tokenInteger or tokenFloat, or -1 with
    the iterator where it was. */
int readNumber(juce::CodeDocument::Iterator &source);

/** Words sorted by length, for identifiers of 1 to maxIdentifierChars
    characters. */
class WordTable {
 public:
  explicit WordTable(std::initializer_list<const char *> words);
  bool contains(const Identifier &id) const;

 private:
  std::vector<const char *> byLength_[Identifier::maxIdentifierChars + 1];
};

}  // namespace zel::jed
