// DSL: a small expression grammar parsed into trees, written back as text
// so each case reads at a glance, and the errors it reports with positions.
#include "tests/frameworks/ZelLua/zellua_testing.h"

namespace zel::test {
namespace {

// show() writes a node as rule@pos(children...) and a string child quoted.
const char *kGrammar = R"(
DSL = require('DSL')
g = DSL.grammar{
  start = 'program',
  tokens = { number = DSL.number, name = DSL.identifier - DSL.keywords{'let', 'in'} },
  rules = {
    program = function(r) return r.statement ^ 0 end,
    statement = function(r) return r.key'let' * r.name * r.lit'=' * r.sum * r.lit';' end,
    sum = function(r) return r.product * (r.sym'+' * r.product + r.sym'-' * r.product) ^ 0 end,
    product = function(r) return r._atom * (r.sym'*' * r._atom) ^ 0 end,
    _atom = function(r) return r.number + r.call + r.name + r.lit'(' * r.sum * r.lit')' end,
    call = function(r) return r.name * r.lit'(' * r.list(r.sum, ',') * r.lit')' end,
  },
}
function show(node)
  if type(node) == 'string' then return "'" .. node .. "'" end
  local parts = {}
  for i = 1, #node do parts[i] = show(node[i]) end
  return node.rule .. '@' .. node.pos .. '(' .. table.concat(parts, ' ') .. ')'
end
function parse(text)
  local tree, message, pos = g:parse(text, 'probe')
  if tree then return show(tree) end
  return message .. ' [' .. pos .. ']'
end
)";

// One input for parse() and the text it should give: the tree as show() writes it, or the error
// message followed by its position in brackets.
struct Case {
  const char *input, *expected;
};

// Runs the grammar chunk in each test's Lua state, which leaves g, show and parse behind as
// globals for check() and the eval chunks.
class Dsl : public ZelLuaTest {
 protected:
  void SetUp() override {
    ZelLuaTest::SetUp();
    ASSERT_EQ(dolisting(lua_, kGrammar), 0);
  }
  // Calls the global parse through the C API, one argument in and one result out. A Lua error
  // fails the test with its message, while a syntax error is an ordinary result that is compared
  // as text.
  void check(const std::vector<Case> &cases) {
    for (const Case &c : cases) {
      SCOPED_TRACE(c.input);
      lua_State *L = state(lua_);
      lua_getglobal(L, "parse");
      lua_pushstring(L, c.input);
      ASSERT_EQ(lua_pcall(L, 1, 1, 0), LUA_OK) << lua_tostring(L, -1);
      EXPECT_EQ(std::string(lua_tostring(L, -1)), c.expected);
      // Empties the stack so that each case begins with the same one.
      lua_settop(L, 0);
    }
  }
};

// Positions count from 1 and skip leading blanks: in "  let a=2*b;" the program starts at 3, a is
// at 7, 2 at 9 and b at 11. Operators matched with sym stay in the tree as strings, while key and
// lit leave nothing, and _atom makes no node of its own. "letter" checks that the keyword let does
// not match the beginning of a longer name.
TEST_F(Dsl, ParsesIntoNodesWithRulePositionAndChildren) {
  check({
      {"", "program@1()"},
      {"let x = 1;", "program@1(statement@1(name@5('x') sum@9(product@9(number@9('1')))))"},
      {"  let a=2*b;",
       "program@3(statement@3(name@7('a') sum@9(product@9(number@9('2') '*' name@11('b')))))"},
      {"let y = f(1, 2.5e3) - (k);",
       "program@1(statement@1(name@5('y') sum@9(product@9(call@9(name@9('f') sum@11(product@11(number@11('1'))) "
       "sum@14(product@14(number@14('2.5e3'))))) '-' product@23(sum@24(product@24(name@24('k')))))))"},
      {"let letter = 1;", "program@1(statement@1(name@5('letter') sum@14(product@14(number@14('1')))))"},
  });
}

TEST_F(Dsl, ErrorsReportLineColumnAndWhatWasExpected) {
  check({
      {"let x = ;", "probe:1:9: syntax error, expected '(', name or number near ';' [9]"},
      {"let x = 1;\nlet = 2;", "probe:2:5: syntax error, expected name near '= 2;' [16]"},
      {"let x = 1", "probe:1:10: syntax error, expected '*', '+', '-' or ';' near end of input [10]"},
      {"let in = 1;", "probe:1:5: syntax error, expected name near 'in = 1;' [5]"},
      {"x", "probe:1:1: syntax error, expected 'let' or end of input near 'x' [1]"},
  });
}

TEST_F(Dsl, HelpersWalkTheTreeAndPlacePositions) {
  struct Eval {
    const char *chunk, *expected;
  } cases[] = {
      {"local t = g:parse('let a = b + c;') local names = {} "
       "for _, n in ipairs(DSL.find_all(t, 'name')) do names[#names + 1] = n[1] end return table.concat(names, ',')",
       "a,b,c"},
      {"local t = g:parse('let a = 1;') local seen = 0 DSL.walk(t, function(n, parent) "
       "if n.rule == 'statement' and parent.rule == 'program' then seen = seen + 1 end end) return seen",
       "1"},
      {"return table.concat({DSL.position('ab\\ncd\\n', 5)}, ':')", "2:2"},
      {"return table.concat({DSL.position('abc', 1)}, ':')", "1:1"},
      {"local ok, e = pcall(DSL.grammar, {start = 's', rules = {s = DSL.lpeg.V('missing')}}) return e",
       "DSL.grammar: rule 'missing' undefined in given grammar"},
  };
  // Each chunk returns a single value, which is compared as text; that is why the count of
  // statements is expected as "1".
  for (const Eval &c : cases) {
    SCOPED_TRACE(c.chunk);
    EXPECT_EQ(eval(lua_, c.chunk), c.expected);
  }
}

}  // namespace
}  // namespace zel::test
