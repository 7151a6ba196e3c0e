// Helpers of the text-value tests: texts read by name, the texts of the
// "string" messages an outlet sent, and a box's or an input's text.
#pragma once

#include <string>
#include <vector>

#include "tests/objects/data/data_testing.h"

namespace zel::test {

// The text registered under the name, read under its lock ("<none>" when
// no text has the name).
std::string textNamed(t_symbol *name);
// Each "string <name>" line as the text of the name; other lines as they are.
std::vector<std::string> texts(const std::vector<std::string> &lines);

// The selector, the count and each atom with its type, symbols bracketed so
// that spaces show: sel=[x y] n=2 long:2 sym:[a b].
std::string typedText(t_symbol *s, long count, const t_atom *atoms);

class StringTest : public DataTest {
 protected:
  // The text of a "string" box or "stringwrap".
  std::string boxText(t_object *x);
  // The text stored in an operator's input i.
  std::string inputText(t_object *x, long i);
};

}  // namespace zel::test
