// Which syntax a text gets and how its lines are read: the suffix table, an
// owner's choice, the tokens of the two own tokenisers over the document
// iterator, the names plug-ins add and the colour schemes built from the
// theme.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/texteditor/editor/editor_testing.h"
#include "texteditor/editor/CodeColourScheme.h"
#include "texteditor/editor/ExprCodeTokeniser.h"
#include "texteditor/editor/JSCodeTokeniser.h"
#include "texteditor/editor/SyntaxNames.h"
#include "texteditor/editor/ZelCPlusPlusCodeTokeniser.h"
#include "texteditor/editor/ZelLuaCodeTokeniser.h"
#include "texteditor/editor/jed_syntax.h"
#include "uikit/theme.h"
#include "zel/syntax.h"

namespace zel::test::jed {
namespace {

using Tokens = std::vector<std::pair<std::string, int>>;

// Pairs each token's text with the type number that readNextToken returns. The text is cut from
// the document between the iterator's positions before and after the call, then trimmed, so blanks
// at either end of a token are not compared, while a line break inside a token stays.
Tokens tokensOf(juce::CodeTokeniser &tokeniser, const char *text) {
  juce::CodeDocument doc;
  doc.replaceAllContent(juce::String::fromUTF8(text));
  juce::CodeDocument::Iterator it(doc);
  Tokens out;
  while (!it.isEOF()) {
    const int start = it.getPosition();
    const int type = tokeniser.readNextToken(it);
    const juce::String t =
        doc.getTextBetween(juce::CodeDocument::Position(doc, start), juce::CodeDocument::Position(doc, it.getPosition()));
    // A token of blanks alone is dropped, so "a >>= b" gives three entries however the tokeniser
    // groups the spaces.
    if (t.trim().isNotEmpty()) out.emplace_back(t.trim().toStdString(), type);
    if (it.getPosition() == start) break;  // a reader that does not move would loop
  }
  return out;
}

std::string describe(const Tokens &tokens) {
  std::string s;
  for (const auto &[text, type] : tokens) s += "[" + text + " " + std::to_string(type) + "]";
  return s;
}

// Counts exact, case-sensitive matches. contains() could not tell one entry from two, which the
// check for a name added twice depends on.
int countOf(const juce::StringArray &list, const char *name) {
  int n = 0;
  for (const auto &s : list) n += s == name ? 1 : 0;
  return n;
}

struct Row {
  const char *text;
  Tokens expected;
};

// Compares the complete list for each row, so a token that is missing, extra or split in two fails
// just as a wrong type does. A failing row does not stop the rows after it.
void expectTokens(juce::CodeTokeniser &tokeniser, const std::vector<Row> &rows) {
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    const Tokens got = tokensOf(tokeniser, r.text);
    EXPECT_EQ(got, r.expected) << describe(got);
  }
}

class Syntax : public EditorTest {};

// Only the last suffix counts, and its case matters: "archive.tar.js" gives ".js", but "a.js.bak"
// and "SCRIPT.JS" give the symbol with an empty name. No match is that empty symbol rather than
// null, which is why s_name can be read without a check.
TEST_F(Syntax, FileSuffixesChooseTheSyntaxExactly) {
  jed_initsyntax();
  const std::pair<const char *, const char *> rows[] = {
      {"old.cp", ".cpp"},  {"main.cpp", ".cpp"},  {"script.js", ".js"},   {"init.lua", ".lua"},
      {"f.kelexpr", ".kelexpr"}, {"SCRIPT.JS", ""},      {"notes.txt", ""},     {"no suffix", ""},
      {"a.js.bak", ""},    {"archive.tar.js", ".js"}};
  for (const auto &[name, syntax] : rows) {
    SCOPED_TRACE(name);
    EXPECT_STREQ(jed_syntaxforfilename(name)->s_name, syntax);
  }
}

// File suffixes and syntax names are separate sets. ".cp" is a suffix that the file lookup turns
// into ".cpp", but as a syntax it gets no tokeniser. ".expr" is accepted by syntax_addtoken, yet
// only ".kelexpr" creates the expression tokeniser.
TEST_F(Syntax, EachSyntaxGetsItsTokeniserAndAnyOtherNone) {
  EXPECT_NE(dynamic_cast<ZelCPlusPlusCodeTokeniser *>(zel::jed::createTokeniserForSyntax(gensym(".cpp")).get()),
            nullptr);
  EXPECT_NE(dynamic_cast<JSCodeTokeniser *>(zel::jed::createTokeniserForSyntax(gensym(".js")).get()), nullptr);
  EXPECT_NE(dynamic_cast<ExprCodeTokeniser *>(zel::jed::createTokeniserForSyntax(gensym(".kelexpr")).get()),
            nullptr);
  EXPECT_NE(dynamic_cast<ZelLuaCodeTokeniser *>(zel::jed::createTokeniserForSyntax(gensym(".lua")).get()), nullptr);
  for (const char *plain : {"", ".JS", ".txt", ".expr", ".cp"}) {
    SCOPED_TRACE(plain);
    EXPECT_EQ(zel::jed::createTokeniserForSyntax(gensym(plain)), nullptr);
  }
}

TEST_F(Syntax, AnOwnersAnswerWinsOverTheFileName) {
  jed_initsyntax();
  t_symbol *syntax = nullptr;
  jed_getsyntax(nullptr, &owner->ob, "script.js", &syntax);
  EXPECT_STREQ(syntax->s_name, ".js") << "no answer: the file name decides";
  owner->answer = gensym(".lua");
  jed_getsyntax(nullptr, &owner->ob, "script.js", &syntax);
  EXPECT_STREQ(syntax->s_name, ".lua");
  // The answer has to be cleared first, or ".lua" would win again and the case with neither answer
  // nor file name would not be reached.
  owner->answer = nullptr;
  jed_getsyntax(nullptr, &owner->ob, nullptr, &syntax);
  EXPECT_STREQ(syntax->s_name, "") << "no file name, no answer";
}

// The numbers are the tokeniser's types. In these rows 1 is a comment, 2 a keyword, 3 an
// identifier, 4 a whole number, 5 a number with a point, 6 a string, 7 an operator, 8 a bracket, 9
// punctuation, and 0 goes to what fits none of them.
TEST_F(Syntax, JavaScriptTokens) {
  JSCodeTokeniser js;
  expectTokens(js, {
      {"a >>= b", {{"a", 3}, {">>=", 7}, {"b", 3}}},
      {"x-1", {{"x", 3}, {"-1", 4}}},
      {"x - y", {{"x", 3}, {"-", 7}, {"y", 3}}},
      {"0xg", {{"0", 0}, {"xg", 3}}},
      {"1.e5", {{"1.e5", 5}}},
      {".5f", {{".5f", 5}}},
      {"08", {{"08", 4}}},
      {"12ab", {{"1", 0}, {"2", 0}, {"ab", 3}}},
      {"0x1F 017 42u 3.", {{"0x1F", 4}, {"017", 4}, {"42u", 4}, {"3.", 5}}},
      {"1e", {{"1", 0}, {"e", 3}}},
      {"a.b;", {{"a", 3}, {".", 9}, {"b", 3}, {";", 9}}},
      {"i++ += != == && &= << ^", {{"i", 3}, {"++", 7}, {"+=", 7}, {"!=", 7}, {"==", 7}, {"&&", 7}, {"&=", 7},
                                   {"<<", 7}, {"^", 7}}},
      {"f(a[1]){}", {{"f", 3}, {"(", 8}, {"a", 3}, {"[", 8}, {"1", 4}, {"]", 8}, {")", 8}, {"{", 8}, {"}", 8}}},
      {"\"a\\\"b\" c", {{"\"a\\\"b\"", 6}, {"c", 3}}},
      {"'it\\'s' 'x'", {{"'it\\'s'", 6}, {"'x'", 6}}},
      {"'open to the end\nnext", {{"'open to the end\nnext", 6}}},
      {"a // the rest\nb", {{"a", 3}, {"// the rest", 1}, {"b", 3}}},
      {"/* a\n * b */c", {{"/* a\n * b */", 1}, {"c", 3}}},
      {"/*/ still open", {{"/*/ still open", 1}}},
      {"x /= 2 / 3", {{"x", 3}, {"/=", 7}, {"2", 4}, {"/", 7}, {"3", 4}}},
      {"if do var while instanceof function", {{"if", 2}, {"do", 2}, {"var", 2}, {"while", 2}, {"instanceof", 2},
                                                {"function", 2}}},
      {"If functions i @at _u", {{"If", 3}, {"functions", 3}, {"i", 3}, {"@at", 3}, {"_u", 3}}},
      {"a ? b : c ~ #", {{"a", 3}, {"?", 7}, {"b", 3}, {":", 9}, {"c", 3}, {"~", 7}, {"#", 0}}},
  });
}

// Numbered inputs and outputs are keywords up to 19, so "in19" is 2 and "in20" a plain identifier.
// Constants match in the listed spellings only: "PI" and "pi" but not "Pi". The JavaScript
// keywords "var" and "function" mean nothing here.
TEST_F(Syntax, ExpressionTokens) {
  ExprCodeTokeniser expr;
  expectTokens(expr, {
      {"in9 in19 in20 out19 out20 out", {{"in9", 2}, {"in19", 2}, {"in20", 3}, {"out19", 2}, {"out20", 3},
                                         {"out", 2}}},
      {"PI pi Pi", {{"PI", 12}, {"pi", 12}, {"Pi", 3}}},
      {"e E x", {{"e", 12}, {"E", 12}, {"x", 3}}},
      {"SQRT1_2 sqrt1_2x degtorad", {{"SQRT1_2", 12}, {"sqrt1_2x", 3}, {"degtorad", 12}}},
      {"out1 = in1 * 0.5;", {{"out1", 2}, {"=", 7}, {"in1", 2}, {"*", 7}, {"0.5", 5}, {";", 9}}},
      {"var function", {{"var", 3}, {"function", 3}}},
      {"x>>=1 // c", {{"x", 3}, {">>=", 7}, {"1", 4}, {"// c", 1}}},
  });
}

TEST_F(Syntax, AddedNamesColourAsCoreAndObjectFunctionsOnce) {
  JSCodeTokeniser js;
  ExprCodeTokeniser expr;
  // Reading the names before they are added shows that the later 10 and 11 come from the
  // syntax_addtoken calls. The same tokeniser object is used again afterwards, so added names
  // reach tokenisers that already exist.
  EXPECT_EQ(tokensOf(js, "jsCoreName jsObjectName"), (Tokens{{"jsCoreName", 3}, {"jsObjectName", 3}}));
  syntax_addtoken(gensym(".js"), "jsCoreName", 0);
  // The last argument picks the list: 0 adds a core function, type 10, and the non-zero values
  // tried here, 7 and 1, add an object function, type 11.
  syntax_addtoken(gensym(".js"), "jsObjectName", 7);
  syntax_addtoken(gensym(".js"), "jsCoreName", 0);
  EXPECT_EQ(tokensOf(js, "jsCoreName jsObjectName JsCoreName"),
            (Tokens{{"jsCoreName", 10}, {"jsObjectName", 11}, {"JsCoreName", 3}}));
  EXPECT_EQ(countOf(JSTokeniser::coreFunctions, "jsCoreName"), 1) << "a name added twice is kept once";
  EXPECT_EQ(countOf(JSTokeniser::zelObjectFunctions, "jsCoreName"), 0);

  // Both ".expr" and ".kelexpr" feed the lists the expression tokeniser reads, and a name added
  // for ".js" does not cross over to them.
  syntax_addtoken(gensym(".expr"), "exprCore", 0);
  syntax_addtoken(gensym(".kelexpr"), "exprUser", 1);
  EXPECT_EQ(tokensOf(expr, "exprCore exprUser jsCoreName"),
            (Tokens{{"exprCore", 10}, {"exprUser", 11}, {"jsCoreName", 3}}));

  syntax_addtoken(gensym(".lua"), "luaName", 0);
  EXPECT_TRUE(ZelLuaTokeniser::coreFunctions.contains("luaName"));
  // These calls must change nothing. ".cpp" has a tokeniser but takes no names through this
  // function, ".JS" fails on its case, and a null syntax or null name is ignored.
  for (const char *other : {".cpp", ".JS", "", ".txt"}) syntax_addtoken(gensym(other), "otherName", 0);
  syntax_addtoken(nullptr, "otherName", 0);
  syntax_addtoken(gensym(".js"), nullptr, 0);
  EXPECT_EQ(countOf(JSTokeniser::coreFunctions, "otherName") + countOf(ExprTokeniser::coreFunctions, "otherName") +
                countOf(ZelLuaTokeniser::coreFunctions, "otherName"),
            0);
  EXPECT_EQ(tokensOf(js, "otherName"), (Tokens{{"otherName", 3}}));
}

TEST_F(Syntax, ANameAddedOnAnotherThreadArrivesOnTheMainThread) {
  std::atomic<bool> added{false};
  std::thread loader([&] {
    syntax_addtoken(gensym(".js"), "loadedName", 0);
    added = true;
  });
  // Joining first makes sure the call has returned, so the name's absence below means it is still
  // queued and not that the thread was slow.
  loader.join();
  ASSERT_TRUE(added);
  EXPECT_FALSE(JSTokeniser::coreFunctions.contains("loadedName")) << "not touched off the main thread";
  EXPECT_TRUE(ui::pumpUntil([] {
    sched_dequeue();  // the main queue, as the program's loop runs it
    return JSTokeniser::coreFunctions.contains("loadedName");
  }));
  JSCodeTokeniser js;
  EXPECT_EQ(tokensOf(js, "loadedName"), (Tokens{{"loadedName", 10}}));
}

TEST_F(Syntax, SchemesTakeTheThemeColoursTruncated) {
  setColour("jed_js_keyword", juce::Colour(0xff000000));
  // Each colour channel tells truncating from rounding: 0.5 x 255 = 127.5 gives 127 and not 128,
  // 0.25 x 255 = 63.75 gives 63 and not 64.
  t_jrgba odd{0.5, 0.25, 0.999, 0.5};
  jcolor_setcolor(gensym("jed_js_keyword"), &odd, nullptr);
  JSCodeTokeniser js;
  const auto scheme = js.getDefaultColourScheme();
  // The place in the list is the token type it colours, so twelve entries cover types 0 to 11. The
  // expression scheme needs a thirteenth for type 12, its named constants.
  ASSERT_EQ(scheme.types.size(), 12);
  EXPECT_EQ(scheme.types[2].name, "Keyword");
  EXPECT_EQ(scheme.types[11].name, "Zel JS Object Function");
  const juce::Colour k = scheme.types[2].colour;
  EXPECT_EQ(k.getRed(), 127);
  EXPECT_EQ(k.getGreen(), 63);
  EXPECT_EQ(k.getBlue(), 254) << "0.999 x 255 truncated, not rounded";
  EXPECT_NEAR(k.getFloatAlpha(), 0.5f, 0.01f);

  ExprCodeTokeniser expr;
  const auto exprScheme = expr.getDefaultColourScheme();
  ASSERT_EQ(exprScheme.types.size(), 13);
  EXPECT_EQ(exprScheme.types[12].name, "Expr Named Constant");
  ZelCPlusPlusCodeTokeniser cpp;
  ZelLuaCodeTokeniser lua;
  ASSERT_EQ(cpp.getDefaultColourScheme().types.size(), 11);
  EXPECT_EQ(cpp.getDefaultColourScheme().types[10].name, "Preprocessor");
  ASSERT_EQ(lua.getDefaultColourScheme().types.size(), 10);
  // Type numbers hold only within their own tokeniser: the operator is entry 3 here, while the
  // JavaScript rows give operators 7.
  EXPECT_EQ(lua.getDefaultColourScheme().types[3].name, "Operator");

  // An unknown name gives zero in every channel, alpha included, so the result is transparent and
  // not opaque black.
  EXPECT_EQ(zel::uikit::truncatedThemeColour("jed_no_such_colour", true), juce::Colour(0x00000000));
}

}  // namespace
}  // namespace zel::test::jed
