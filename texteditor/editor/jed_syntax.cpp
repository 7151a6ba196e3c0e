/*
 * Turns a file name into a syntax symbol and a syntax symbol into a tokeniser. The two halves meet
 * in the symbol: the table's strings become symbols on lookup, and the tokeniser is picked by
 * comparing symbol pointers. A name without a known suffix ends as the empty symbol, for which no
 * tokeniser is made.
 */
#include "texteditor/editor/jed_syntax.h"

#include <cstring>

#include "texteditor/editor/ExprCodeTokeniser.h"
#include "texteditor/editor/JSCodeTokeniser.h"
#include "texteditor/editor/ZelCPlusPlusCodeTokeniser.h"
#include "texteditor/editor/ZelLuaCodeTokeniser.h"
#include "zel/fileformat.h"
#include "zel/host/symbols.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace {

struct SuffixSyntax {
  const char *suffix;
  const char *syntax;
};

// Two suffixes may share a syntax: "main.cp" and "main.cpp" both give ".cpp".
constexpr SuffixSyntax kTable[] = {
    {".cp", ".cpp"}, {".cpp", ".cpp"}, {".js", ".js"}, {".lua", ".lua"}, {".kelexpr", ".kelexpr"}};

bool s_built = false;

}  // namespace

void jed_initsyntax() { s_built = true; }

t_symbol *jed_syntaxforfilename(const char *filename) {
  t_symbol *none = ps_;
  if (!s_built || !filename) return none;
  char suffix[FILEFORMAT_SUFFIX_CHARS] = {};
  if (!fileformat_suffix(filename, suffix)) return none;
  for (const SuffixSyntax &row : kTable)
    if (std::strcmp(row.suffix, suffix) == 0) return gensym(row.syntax);
  return none;
}

void jed_getsyntax(t_object *jed, t_object *owner, const char *filename, t_symbol **out) {
  if (!out) return;
  *out = ps_;
  if (owner && zgetfn(owner, ps_getsyntax)) {
    // An owner that leaves this null has not chosen, and the file name decides.
    t_symbol *answer = nullptr;
    object_method(owner, ps_getsyntax, &answer, jed);
    if (answer) {
      *out = answer;
      return;
    }
  }
  if (filename && filename[0]) *out = jed_syntaxforfilename(filename);
}

namespace zel::jed {

// Each call makes a new tokeniser, which the caller owns.
std::unique_ptr<juce::CodeTokeniser> createTokeniserForSyntax(t_symbol *syntax) {
  if (!syntax) return nullptr;
  if (syntax == ps_dot_cpp) return std::make_unique<ZelCPlusPlusCodeTokeniser>();
  if (syntax == ps_dot_js) return std::make_unique<JSCodeTokeniser>();
  if (syntax == ps_dot_kelexpr) return std::make_unique<ExprCodeTokeniser>();
  if (syntax == ps_dot_lua) return std::make_unique<ZelLuaCodeTokeniser>();
  return nullptr;
}

}  // namespace zel::jed
