// syntax_addtoken: names for the code editors' colouring. The lists are read
// while lines are painted on the main thread and have no lock, so a call
// from any other thread is carried out there, later.
#include "zel/syntax.h"

#include "texteditor/editor/SyntaxNames.h"
#include "texteditor/editor/ZelLuaCodeTokeniser.h"
#include "zel/atom.h"
#include "zel/defer.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/symbol.h"
#include "zel/systhread.h"

namespace {

struct Syntaxes {
  t_symbol *js = ps_dot_js;
  t_symbol *expr = ps_dot_expr;
  t_symbol *kelexpr = ps_dot_kelexpr;
  t_symbol *lua = ps_dot_lua;
};

const Syntaxes &syntaxes() {
  static const Syntaxes s;
  return s;
}

void addNow(t_symbol *syntax, const juce::String &name, long kind) {
  const Syntaxes &s = syntaxes();
  ++zel::jed::namesAdded;
  if (syntax == s.js)
    (kind != 0 ? JSTokeniser::zelObjectFunctions : JSTokeniser::coreFunctions).addIfNotAlreadyThere(name);
  else if (syntax == s.expr || syntax == s.kelexpr)
    (kind != 0 ? ExprTokeniser::userFunctions : ExprTokeniser::coreFunctions).addIfNotAlreadyThere(name);
  else if (syntax == s.lua)
    ZelLuaCodeTokeniser::addFunctionName(name, kind);
}

// The deferred form: the name travels as a symbol, the kind as a number.
void addDeferred(void *, t_symbol *syntax, long argc, t_atom *argv) {
  if (argc < 2) return;
  t_symbol *name = atom_getsym(argv);
  addNow(syntax, juce::String::fromUTF8(name->s_name), (long)atom_getlong(argv + 1));
}

}  // namespace

extern "C" void syntax_addtoken(t_symbol *syntax, const char *name, long kind) {
  if (!syntax || !name) return;
  if (systhread_ismainthread()) {
    addNow(syntax, juce::String::fromUTF8(name), kind);
    return;
  }
  t_atom argv[2];
  atom_setsym(argv, gensym(name));
  atom_setlong(argv + 1, kind);
  defer_low(nullptr, zel::asMethod(addDeferred), syntax, 2, argv);
}
