// The lexer's entry points, shared with the parser and the tests.
#pragma once

#include "objects/message/expr_internal.h"

namespace zel::expr {

// The lexed tokens, end token included, in a kernel block freed with the list.
struct TokenList {
  ExToken *data = nullptr;
  long count = 0;
  long capacity = 0;
  TokenList() = default;
  TokenList(const TokenList &) = delete;
  TokenList &operator=(const TokenList &) = delete;
  ~TokenList();
};

// Lexes the whole text into list (end token last); false after posting.
bool ex_lex(t_expr *x, const char *text, TokenList &list);
// Reads a number at text into t (kInt or kFloat): the position after it, or
// null after posting "expr: syntax error %s" (without an object).
const char *atoif(const char *text, ExToken &t);
// Interns the name that starts at text into t's value: 0, nonzero on failure.
int ex_getsym(const char *text, ExToken &t);

}  // namespace zel::expr
