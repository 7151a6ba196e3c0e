// lust2: templates with holes, conditionals, loops and nested templates
// applied to models, and the errors that name the template and line.
#include "tests/frameworks/ZelLua/zellua_testing.h"

namespace zel::test {
namespace {

// Renders small template sets through lust2 in a fresh Lua state for every test and compares the
// whole text, errors included. SetUp defines a global Lua function render, and check turns a row
// into a chunk that calls it, so templates and models are written as Lua source while the expected
// text is a plain C++ string. Since render catches errors itself, a failure comes back as text on
// the same path as a result.
struct Case {
  const char *what, *templates, *model, *expected;
};

class Lust2 : public ZelLuaTest {
 protected:
  void SetUp() override {
    ZelLuaTest::SetUp();
    // The and/or choice is sound for empty output too, because an empty string counts as true in
    // Lua. The rows expect "lust2:" straight after "error: ", so a source position put in front of
    // the message would fail them.
    ASSERT_EQ(dolisting(lua_,
                        "lust2 = require('lust2')\n"
                        "function render(templates, model)\n"
                        "  local ok, text = pcall(function() return lust2.new(templates):apply(model) end)\n"
                        "  return ok and text or 'error: ' .. text\n"
                        "end"),
              0);
  }
  void check(const std::vector<Case> &cases) {
    for (const Case &c : cases) {
      SCOPED_TRACE(c.what);
      // The row "parenthesised" becomes return render('$(n)th $$5', {n = 2}). A line end in a
      // template is written \\n: C++ leaves \n in the chunk, and Lua's quoted string turns that
      // into the line end.
      std::string chunk = std::string("return render(") + c.templates + ", " + c.model + ")";
      EXPECT_EQ(eval(lua_, chunk), c.expected);
    }
  }
};

TEST_F(Lust2, HolesTakeValuesFromTheModel) {
  // A template given as a bare string is reported under the name 'main'. A dollar needs a name, a
  // parenthesis or a second dollar: $$5 gives $5, while '5 $ 6' raises.
  check({
      {"name and path", "'vec$n $v.name;'", "{n = 4, v = {name = 'color'}}", "vec4 color;"},
      {"parenthesised", "'$(n)th $$5'", "{n = 2}", "2th $5"},
      {"list index", "'$list.2'", "{list = {'a', 'b'}}", "b"},
      {"numbers and booleans", "'$i $f $b'", "{i = 3, f = 0.5, b = false}", "3 0.5 false"},
      {"a dot after a hole", "'end $x.'", "{x = 1}", "end 1."},
      {"no trailing line end kept", "'a\\nb'", "{}", "a\nb"},
      {"missing value", "'a\\n$nope'", "{}", "error: lust2: template 'main' line 2: no value for 'nope'"},
      {"a table as text", "'$t'", "{t = {}}", "error: lust2: template 'main' line 1: 't' is a table"},
      {"a lone dollar", "'5 $ 6'", "{}", "error: lust2: template 'main' line 1: a '$' without a name"},
  });
}

TEST_F(Lust2, ConditionalsChooseOneBranch) {
  // Conditions are tried from the top and the first true one wins: with mode = 'fill', lighting is
  // absent, the mode differs and fog is absent, so "plain" is chosen. A missing name is merely
  // false here, whereas in a hole it raises.
  const char *t = "'@if lighting\\nlit\\n@elseif mode == \"line\"\\nline\\n@elseif not fog\\nplain\\n@else\\nfog\\n@end\\n'";
  check({
      {"if", t, "{lighting = true}", "lit\n"},
      {"elseif with a text", t, "{mode = 'line'}", "line\n"},
      {"elseif not", t, "{mode = 'fill'}", "plain\n"},
      {"else", t, "{fog = 'exp'}", "fog\n"},
      {"compare numbers", "'@if count ~= 0\\nsome\\n@end\\n'", "{count = 2}", "some\n"},
      {"directives indented", "'  @if a\\nyes\\n  @end\\n'", "{a = 1}", "yes\n"},
      {"false is a value", "'@if flag == false\\noff\\n@end\\n'", "{flag = false}", "off\n"},
      {"unclosed", "'@if a\\nx\\n'", "{}", "error: lust2: template 'main' line 1: @if without @end"},
      {"else twice", "'@if a\\n@else\\n@else\\n@end'", "{}",
       "error: lust2: template 'main' line 3: @else without @if"},
      {"end alone", "'x\\n@end'", "{}", "error: lust2: template 'main' line 2: @end without @if or @for"},
      {"unknown", "'@iff a'", "{}", "error: lust2: template 'main' line 1: unknown directive '@iff'"},
  });
}

TEST_F(Lust2, LoopsBindTheItemAndIndex) {
  // The index counts from 1, hence tex1 and tex2, and outer names such as prefix stay visible
  // inside the loop. Directive lines add no line of their own, so an empty list leaves "a\nb".
  check({
      {"items", "'@for l in lights\\nlight $l;\\n@end\\n'", "{lights = {'point', 'spot'}}", "light point;\nlight spot;\n"},
      {"with index and outer values", "'@for t, i in textures\\nuniform $t.type tex$i; // $prefix\\n@end\\n'",
       "{prefix = 'p', textures = {{type = '2D'}, {type = 'Cube'}}}",
       "uniform 2D tex1; // p\nuniform Cube tex2; // p\n"},
      {"empty list", "'a\\n@for x in xs\\n$x\\n@end\\nb'", "{xs = {}}", "a\nb"},
      {"nested", "'@for r in rows\\n@for c in r\\n$c\\n@end\\n@end\\n'", "{rows = {{1, 2}, {3}}}", "1\n2\n3\n"},
      {"not a list", "'@for x in xs\\n@end'", "{}", "error: lust2: template 'main' line 1: no table for 'xs'"},
      {"comments and escapes", "'@-- a note\\n@@version\\n'", "{}", "@version\n"},
  });
}

TEST_F(Lust2, NestedTemplatesSeeTheirScopeAndAreIndented) {
  // In the first row, value comes from the sub-model fn and name from the model around it, and
  // both lines of body take the two spaces before @apply. The inline form drops the nested
  // template's last line end, which keeps "x = 2 + 1;" on one line.
  check({
      {"apply with a sub-model",
       "{main = 'void main() {\\n  @apply body with fn\\n}\\n', body = 'return $value;\\n$name();\\n'}",
       "{fn = {value = 1}, name = 'outer'}", "void main() {\n  return 1;\n  outer();\n}\n"},
      {"apply for each", "{main = '@apply decl for vars\\n', decl = 'in $type $name;\\n'}",
       "{vars = {{type = 'vec4', name = 'a'}, {type = 'vec2', name = 'b'}}}", "in vec4 a;\nin vec2 b;\n"},
      {"apply to the scope", "{main = '@for v in list\\n@apply item\\n@end\\n', item = '[$v]\\n'}", "{list = {1, 2}}",
       "[1]\n[2]\n"},
      {"inline", "{main = 'x = $<value:v> + $<value>;', value = '$n\\n'}", "{n = 1, v = {n = 2}}", "x = 2 + 1;"},
      {"unknown template", "{main = '@apply nothing'}", "{}",
       "error: lust2: template 'main' line 1: no template 'nothing'"},
      {"endless", "{main = '$<main>'}", "{}", "error: lust2: template 'main' line 1: templates nested too deep"},
      {"error in a nested template names it", "{main = '@apply inner', inner = 'ok\\n$missing'}", "{}",
       "error: lust2: template 'inner' line 2: no value for 'missing'"},
  });
}

}  // namespace
}  // namespace zel::test
