// One token at a time, as the code editor asks for them. A number rule that
// does not match leaves the iterator where it was, so the caller decides
// what the character is.
#include "texteditor/editor/CodeTokeniserRules.h"

#include <cstring>

namespace zel::jed {
namespace {

using Iterator = juce::CodeDocument::Iterator;

bool isDigit(juce::juce_wchar c) { return c >= '0' && c <= '9'; }
bool isOctalDigit(juce::juce_wchar c) { return c >= '0' && c <= '7'; }
bool isHexDigit(juce::juce_wchar c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isLetter(juce::juce_wchar c) { return juce::CharacterFunctions::isLetter(c); }
bool isIdentifierStart(juce::juce_wchar c) { return isLetter(c) || c == '_' || c == '@'; }
bool isIdentifierBody(juce::juce_wchar c) { return isIdentifierStart(c) || isDigit(c); }

bool skipIf(Iterator &source, juce::juce_wchar c) {
  if (source.peekNextChar() != c) return false;
  source.skip();
  return true;
}

// Stops at the end of the document as well, where peekNextChar gives 0, which no digit test
// accepts.
int skipDigits(Iterator &source, bool (*digit)(juce::juce_wchar)) {
  int n = 0;
  while (digit(source.peekNextChar())) {
    source.skip();
    ++n;
  }
  return n;
}

// Works on a copy and moves source only on success. "1.", ".5", "2f" and "1e-3" are floats; "12"
// has neither point, exponent nor suffix and is left to the integer rules.
bool readFloat(Iterator &source) {
  Iterator t(source);
  const int before = skipDigits(t, isDigit);
  const bool point = skipIf(t, '.');
  const int after = point ? skipDigits(t, isDigit) : 0;
  if (before == 0 && after == 0) return false;
  bool exponent = false;
  const juce::juce_wchar e = t.peekNextChar();
  if (e == 'e' || e == 'E') {
    t.skip();
    const juce::juce_wchar sign = t.peekNextChar();
    if (sign == '+' || sign == '-') t.skip();
    // An exponent without digits makes the whole float rule fail, even for "1.5e".
    if (skipDigits(t, isDigit) == 0) return false;
    exponent = true;
  }
  const juce::juce_wchar f = t.peekNextChar();
  const bool suffix = f == 'f' || f == 'F';
  if (suffix) t.skip();
  if (!point && !exponent && !suffix) return false;
  source = t;
  return true;
}

// The integer's digits are read; an optional suffix letter, then nothing
// that continues a word.
bool endsInteger(Iterator &t) {
  const juce::juce_wchar c = t.peekNextChar();
  // One suffix letter at most: "10u" ends here, "10UL" fails on the L.
  if (c == 'l' || c == 'L' || c == 'u' || c == 'U') t.skip();
  return !isLetter(t.peekNextChar()) && !isDigit(t.peekNextChar());
}

bool readHex(Iterator &source) {
  Iterator t(source);
  if (!skipIf(t, '0')) return false;
  if (!skipIf(t, 'x') && !skipIf(t, 'X')) return false;
  if (skipDigits(t, isHexDigit) == 0 || !endsInteger(t)) return false;
  source = t;
  return true;
}

// "017" is octal. A lone "0" and "08" have no octal digit after the zero and fall to the decimal
// rule.
bool readOctal(Iterator &source) {
  Iterator t(source);
  if (!skipIf(t, '0') || skipDigits(t, isOctalDigit) == 0 || !endsInteger(t)) return false;
  source = t;
  return true;
}

bool readDecimal(Iterator &source) {
  Iterator t(source);
  if (skipDigits(t, isDigit) == 0 || !endsInteger(t)) return false;
  source = t;
  return true;
}

void readString(Iterator &source) {
  // The opening quote is kept, so the other kind may stand inside. A backslash takes the next
  // character with it, and an unclosed string runs to the end of the document.
  const juce::juce_wchar quote = source.nextChar();
  while (!source.isEOF()) {
    const juce::juce_wchar c = source.nextChar();
    if (c == '\\')
      source.skip();
    else if (c == quote)
      break;
  }
}

void readBlockComment(Iterator &source) {
  juce::juce_wchar last = 0;
  while (!source.isEOF()) {
    const juce::juce_wchar c = source.nextChar();
    if (c == '/' && last == '*') break;
    last = c;
  }
}

int readSlash(Iterator &source) {
  source.skip();
  if (skipIf(source, '/')) {
    source.skipToEndOfLine();
    return tokenComment;
  }
  if (skipIf(source, '*')) {
    readBlockComment(source);
    return tokenComment;
  }
  skipIf(source, '=');
  return tokenOperator;
}

int readIdentifier(Iterator &source, IdentifierClass classify) {
  Identifier id;
  while (isIdentifierBody(source.peekNextChar())) {
    const juce::juce_wchar c = source.nextChar();
    if (id.length < Identifier::maxIdentifierChars) id.text[id.length] = c;
    // Counts past the stored characters, so an overlong word keeps its true length and does not
    // match a table word that equals its beginning.
    ++id.length;
  }
  return classify(id);
}

// "&", "^", "|", "<", ">": alone, with "=", or doubled with an optional "=".
int readDoubling(Iterator &source, juce::juce_wchar c) {
  source.skip();
  // After "=" nothing more is taken: "<=" ends there, while "<<=" is one token.
  if (!skipIf(source, '=') && skipIf(source, c)) skipIf(source, '=');
  return tokenOperator;
}

}  // namespace

// Needs equal length as well as equal characters, so "for" does not match "form"; the limit keeps
// reads inside text.
bool Identifier::is(const char *word) const {
  int i = 0;
  for (; word[i] != 0; ++i)
    if (i >= length || i >= maxIdentifierChars || text[i] != (juce::juce_wchar)(unsigned char)word[i]) return false;
  return i == length;
}

juce::String Identifier::toString() const {
  return juce::String(juce::CharPointer_UTF32(reinterpret_cast<const juce::CharPointer_UTF32::CharType *>(text)),
                      (size_t)juce::jmin(length, maxIdentifierChars));
}

// Sorted by length so that a look-up compares only words of the right size. Pointers are kept, not
// copies, so the words must outlive the table. Empty and overlong words are left out.
WordTable::WordTable(std::initializer_list<const char *> words) {
  for (const char *w : words) {
    const size_t n = std::strlen(w);
    if (n > 0 && n <= (size_t)Identifier::maxIdentifierChars) byLength_[n].push_back(w);
  }
}

bool WordTable::contains(const Identifier &id) const {
  if (id.length < 1 || id.length > Identifier::maxIdentifierChars) return false;
  for (const char *w : byLength_[id.length])
    if (id.is(w)) return true;
  return false;
}

// Float must come first: the decimal rule would take the "1" of "1.5" as an integer. -1 means that
// no rule matched and source has not moved.
int readNumber(Iterator &source) {
  if (readFloat(source)) return tokenFloat;
  if (readHex(source) || readOctal(source) || readDecimal(source)) return tokenInteger;
  return -1;
}

// Each path takes at least one character while there is one, so repeated calls reach the end.
int readToken(Iterator &source, IdentifierClass classify) {
  source.skipWhitespace();
  const juce::juce_wchar c = source.peekNextChar();
  switch (c) {
    case '!': case '%': case '*': case '=':
      source.skip();
      skipIf(source, '=');
      return tokenOperator;
    case '"': case '\'':
      readString(source);
      return tokenString;
    case '&': case '^': case '|': case '<': case '>':
      return readDoubling(source, c);
    case '(': case ')': case '[': case ']': case '{': case '}':
      source.skip();
      return tokenBracket;
    case '+':
      source.skip();
      if (!skipIf(source, '+')) skipIf(source, '=');
      return tokenOperator;
    // A number right after the minus joins it: "-5" is one integer token, and so "a-5" is an
    // identifier followed by "-5", with no operator.
    case '-': {
      source.skip();
      const int number = readNumber(source);
      if (number >= 0) return number;
      if (!skipIf(source, '-')) skipIf(source, '=');
      return tokenOperator;
    }
    case '.': {
      const int number = readNumber(source);
      if (number >= 0) return number;
      source.skip();
      return tokenPunctuation;
    }
    case ',': case ':': case ';':
      source.skip();
      return tokenPunctuation;
    case '/':
      return readSlash(source);
    case '?': case '~':
      source.skip();
      return tokenOperator;
    default:
      break;
  }
  if (isDigit(c)) {
    const int number = readNumber(source);
    if (number >= 0) return number;
  } else if (isIdentifierStart(c)) {
    return readIdentifier(source, classify);
  }
  // A digit that starts no valid number gives one error character: "1e" becomes an error for "1"
  // and then an identifier.
  source.skip();
  return tokenError;
}

}  // namespace zel::jed
