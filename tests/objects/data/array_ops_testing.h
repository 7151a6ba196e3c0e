// Helpers of the array-operator tests: every outlet of a box watched in
// one log, in arrival order, with arrays read by name while they are
// delivered and nested arrays written in brackets.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tests/objects/data/data_testing.h"

namespace zel::test {

// "1 foo [2 [3]] <string>".
std::string valueText(long count, const t_atom *atoms);

// Atoms of "1 [2 [3]] 5": nested arrays as new atom arrays the caller frees
// (freeAtoms).
std::vector<t_atom> nestedAtoms(const std::string &text);
void freeAtoms(std::vector<t_atom> &list);
// "from [from+1 [... [to]]]": each number one level deeper than the last.
std::string chainText(long from, long to);
// "from from+1 ... to".
std::string numbersText(long from, long to);

struct OpStep {
  long inlet;
  const char *text;
};

// One row of an operator table: the box, what goes in, what comes out.
struct OpCase {
  const char *name, *args;
  long outlets;
  std::vector<OpStep> steps;
  std::vector<std::string> expect;
};

class ArrayOpsTest : public DataTest {
 protected:
  // Makes each box, feeds it and compares its log.
  void runTable(const std::vector<OpCase> &cases);
  // Watches outlets 0..outlets-1: each message logged as
  // "<outlet>: <selector> <atoms>", an "array" message as "<outlet>: [..]".
  // Then react runs (on the delivering thread), as a patch would.
  using React = std::function<void(long outlet, t_symbol *s, long count, t_atom *atoms)>;
  void watch(t_object *x, long outlets, React react = nullptr);
  std::vector<std::string> heard();
  // Box text into an inlet; brackets make nested arrays; "" an empty list.
  void input(t_object *x, long inlet, const std::string &line);
  std::vector<std::string> log_;
  std::mutex logLock_;
};

}  // namespace zel::test
