// DSL.utilities: each function with the cases generators meet, as a Lua
// chunk and the text of what it answers.
#include "tests/frameworks/ZelLua/zellua_testing.h"

namespace zel::test {
namespace {

// Checks the functions of DSL.utilities by evaluating one Lua expression per row and comparing its
// text. SetUp loads the module into the global U and adds show, which writes a list as text; check
// puts "return " before the row's chunk and hands it to eval in the test's own state.
struct Case {
  const char *chunk, *expected;
};

class Utilities : public ZelLuaTest {
 protected:
  void SetUp() override {
    ZelLuaTest::SetUp();
    // The items pass through tostring because table.concat rejects booleans and tables. Brackets
    // and bars make empty items visible, as in [a|b||c]. As show itself calls U.map, a fault there
    // also fails rows about other functions.
    ASSERT_EQ(dolisting(lua_,
                        "U = require('DSL.utilities')\n"
                        "function show(list) return '[' .. table.concat(U.map(list, tostring), '|') .. ']' end"),
              0);
  }
  void check(const std::vector<Case> &cases) {
    for (const Case &c : cases) {
      SCOPED_TRACE(c.chunk);
      // A row must be an expression, since "return " stands before it; rows that need statements
      // wrap them in a function called on the spot.
      EXPECT_EQ(eval(lua_, std::string("return ") + c.chunk), c.expected);
    }
  }
};

TEST_F(Utilities, ListFunctions) {
  // U.find answers two values, the position first: select('#', ...) counts 2, and the
  // concatenation keeps just the 1. A function given in place of a value is used as a test, so v >
  // 5 finds 8 at position 2.
  check({
      {"show(U.map({1, 2, 3}, function(v, i) return v * 10 + i end))", "[11|22|33]"},
      {"show(U.map({}, tostring))", "[]"},
      {"show(U.filter({1, 2, 3, 4}, function(v) return v % 2 == 0 end))", "[2|4]"},
      {"U.fold({1, 2, 3}, function(a, v) return a .. v end, '>')", ">123"},
      {"U.fold({}, function(a, v) return a + v end, 5)", "5"},
      {"select('#', U.find({'a', 'b', 'a'}, 'a')) .. ' ' .. U.find({'a', 'b', 'a'}, 'a')", "2 1"},
      {"U.find({3, 8, 9}, function(v) return v > 5 end)", "2"},
      {"U.find({3}, 4)", "nil"},
      {"U.contains({'x', 'y'}, 'y')", "true"},
      {"U.contains({'x'}, 'z')", "false"},
      {"show(U.concat({1}, {}, {2, 3}))", "[1|2|3]"},
      {"show(U.flatten({1, {2, 3}, {}, 4}))", "[1|2|3|4]"},
      {"U.set({'a', 'b'}).b", "true"},
  });
}

TEST_F(Utilities, MapFunctionsWalkKeysInOrder) {
  // Numbers come before strings in the key order, which Lua's own pairs does not promise. The copy
  // rows change the copy and read both: "12" means that the original still holds 1. The last row
  // needs deepcopy to map a table that contains itself onto its copy.
  check({
      {"show(U.keys({b = 1, a = 2, [2] = 0, [1] = 0}))", "[1|2|a|b]"},
      {"show(U.values({b = 'second', a = 'first'}))", "[first|second]"},
      {"(function() local s = '' for k, v in U.sorted_pairs({z = 1, m = 2}) do s = s .. k .. v end return s end)()",
       "m2z1"},
      {"(function() local m = U.merge({a = 1, b = 1}, {b = 2}, {c = 3}) return m.a .. m.b .. m.c end)()", "123"},
      {"(function() local a = {1} local c = U.copy(a) c[1] = 2 return a[1] .. c[1] end)()", "12"},
      {"(function() local a = {t = {1}} local c = U.deepcopy(a) c.t[1] = 2 return a.t[1] .. c.t[1] end)()", "12"},
      {"(function() local a = {} a.self = a local c = U.deepcopy(a) return c.self == c and c ~= a end)()", "true"},
  });
}

TEST_F(Utilities, StringFunctions) {
  // Separators and replacements are plain text: as a Lua pattern, '.' would match any character.
  // Splitting an empty text gives one empty item, but lines gives none, and indent leaves empty
  // lines without spaces.
  check({
      {"show(U.split('a,b,,c'))", "[a|b||c]"},
      {"#U.split('', ',') .. U.split('', ',')[1] .. '.'", "1."},
      {"show(U.split('a.b', '.'))", "[a|b]"},
      {"show(U.split('x--y', '--'))", "[x|y]"},
      {"U.join({1, 'b', true}, ', ')", "1, b, true"},
      {"U.join({})", ""},
      {"'<' .. U.trim('  \\t a b \\n') .. '>'", "<a b>"},
      {"U.starts_with('gl_Position', 'gl_')", "true"},
      {"U.starts_with('gl', 'gl_')", "false"},
      {"U.ends_with('shader.rxs', '.rxs')", "true"},
      {"U.ends_with('x', '')", "true"},
      {"U.replace('a.b.c', '.', '::')", "a::b::c"},
      {"U.replace('100%', '%', ' percent')", "100 percent"},
      {"show(U.lines('one\\ntwo\\r\\nthree\\n'))", "[one|two|three]"},
      {"show(U.lines(''))", "[]"},
      {"U.indent('a\\n\\nb\\n', '  ')", "  a\n\n  b\n"},
  });
}

}  // namespace
}  // namespace zel::test
