// Helpers of the expression tests: compiling a text into a bare expr
// object, evaluating through the exported expr_new and expr_eval, and the
// stand-ins of the outside classes the language talks to: a "tabledata"
// table bound to a name, a client that hears its notices, and a formatter
// bound to "__sxformat__".
#pragma once

#include <string>
#include <vector>

#include "objects/message/expr_internal.h"
#include "tests/objects/message/message_testing.h"

namespace zel::test {

// The texts of console lines, in order.
std::vector<std::string> texts(const std::vector<ConsoleLine> &lines);
// "int 3", "float 3.5", "symbol foo" or "nothing".
std::string valueText(const t_atom &a);
// One symbol atom holding the whole text, as a box holds "max(1,2)".
std::vector<t_atom> oneAtom(const std::string &text);

// A table of class "tabledata" bound to its name while it lives.
class StandInTable {
 public:
  StandInTable(const char *name, std::vector<t_atom_long> entries);
  ~StandInTable();
  StandInTable(const StandInTable &) = delete;
  StandInTable &operator=(const StandInTable &) = delete;

  std::vector<t_atom_long> entries;
  t_atom_long *data = nullptr;  // what "gettabhandle" hands out
  // How often its clients heard "modified".
  long modified = 0;
  t_object *object() const { return object_; }

 private:
  t_symbol *name_;
  t_object *object_;
  t_object *client_;
};

// A formatter bound to "__sxformat__" while it lives; its "checksum" takes
// the private argument list only when private is set.
class StandInFormatter {
 public:
  explicit StandInFormatter(bool privateArguments);
  ~StandInFormatter();
  StandInFormatter(const StandInFormatter &) = delete;
  StandInFormatter &operator=(const StandInFormatter &) = delete;
  long calls = 0;

 private:
  t_object *object_;
};

class ExprTest : public MessageTest {
 protected:
  void TearDown() override;
  // A bare expr object (freed at teardown) with text compiled: ex_new's
  // result is 0 on success.
  expr::t_expr *shell();
  int compile(expr::t_expr *x, const std::string &text);
  // Compiles with expr_new and evaluates with the atoms parsed from args;
  // "error" when either fails, else the result's valueText.
  std::string evaluate(const std::string &text, const std::string &args = "");

  std::vector<expr::t_expr *> shells_;
};

}  // namespace zel::test
