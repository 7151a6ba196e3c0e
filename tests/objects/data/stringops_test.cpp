// The "string." operators and "array.join", one table per group: each case
// makes a box by class name, fills its inlets and records what every outlet
// sends, in order. A text sent by name reads as [text] (read when it
// arrives), an array of texts as array [a][b].

#include <cstring>

#include "tests/objects/data/stringobj_testing.h"

namespace zel::test {
namespace {

// For 'T' the text is sent as the message name with no atoms after it, so spaces and commas
// survive: "a b" arrives as one symbol. For 'M' it goes through send like typed box text and may
// become several atoms. A letter other than 'M' is treated as 'T'.
struct Input {
  long inlet;
  char how;  // 'T': the text as one symbol (every byte kept); 'M': box text
  std::string text;
};

// The inputs are sent in the order listed. The lines in heard cover all outlets together, so a row
// also fixes the order between outlets: string.split with 2 on "abcd" must give "o1 [cd]" before
// "o0 [ab]".
struct OpCase {
  const char *cls;
  const char *args;
  std::vector<Input> inputs;
  std::vector<std::string> heard;
};

// Turns one outlet message into one line. It has to run while the message is being delivered,
// because an operator may put a new text under the same name on its next output.
std::string describe(long outlet, t_symbol *s, long count, t_atom *atoms) {
  std::string line = "o" + std::to_string(outlet) + " ";
  if (s == gensym("string") && count == 1) return line + "[" + textNamed(atoms[0].a_w.w_sym) + "]";
  if (s == gensym("array") && count == 1) {
    line += "array ";
    t_object *a = arrayobj_findregistered_retain(atoms[0].a_w.w_sym);
    if (!a) return line + "<none>";
    long n = 0;
    t_atom *elements = nullptr;
    // The elements are read before the array is released, and their text is copied into the line.
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(a), &n, &elements);
    for (long i = 0; i < n; ++i) {
      // An object inside the array is taken to be a string without a check, so this suits arrays
      // of texts and plain atoms, not arrays holding other objects.
      t_object *o = elements[i].a_type == atomtype_obj ? elements[i].a_w.w_obj : nullptr;
      line += o ? "[" + std::string(string_getptr(reinterpret_cast<t_string *>(o))) + "]" : text(1, elements + i);
    }
    arrayobj_release(a);
    return line;
  }
  // Other messages keep their selector, followed by the atoms if there are some: "o0 int 2", or
  // just "o0 a" for a single character.
  line += s->s_name;
  if (count > 0) line += " " + text(count, atoms);
  return line;
}

// Each case gets a fresh box, so nothing stored by one row can affect the next.
class StringOps : public StringTest {
 protected:
  std::vector<std::string> run(const OpCase &c) {
    t_object *x = make(c.cls, c.args);
    // The function returns a value, so ASSERT cannot be used; the failure is recorded and an empty
    // result is returned instead.
    EXPECT_NE(x, nullptr) << c.cls;
    if (!x) return {};
    // The handlers stay with their listeners after this function returns, so they share ownership
    // of the list instead of pointing at a local variable.
    auto heard = std::make_shared<std::vector<std::string>>();
    // Goes on until there is no further outlet, so output on an outlet the row does not expect is
    // caught too. The listeners are in place before the first input is sent.
    for (long i = 0; outlet_nth(x, i); ++i) {
      Listener &l = listen(x, i);
      l.onMessage = [heard, i](t_symbol *s, long count, t_atom *atoms) {
        heard->push_back(describe(i, s, count, atoms));
      };
    }
    for (const Input &in : c.inputs) {
      if (in.how == 'M')
        send(x, in.inlet, in.text);
      else
        outlet_anything(sender(x, in.inlet).outlet(), gensym(in.text.c_str()), 0, nullptr);
    }
    return *heard;
  }

  void check(const std::vector<OpCase> &cases) {
    for (const OpCase &c : cases) {
      // The trace names the class, its arguments and each input with its inlet, as a failing row
      // could not be told from the others otherwise.
      std::string trace = std::string(c.cls) + " " + c.args;
      for (const Input &in : c.inputs) trace += " | " + std::to_string(in.inlet) + ":" + in.text;
      SCOPED_TRACE(trace);
      EXPECT_EQ(run(c), c.heard);
    }
  }
};

const std::string e_ = "\xC3\xA9";  // é

// Positions and counts are in characters: rotating the accented letter and "1" by one moves whole
// characters. Rotation goes to the right and wraps, so 4 on "abc" equals 1. string.split limits
// its position to the text, so 10 puts all of "abcd" on the left and -3 all of it on the right.
// string.index takes -1 as the last character; with 3 on "abc" outlet 0 stays silent.
TEST_F(StringOps, JoiningSplittingIteratingAndComparing) {
  // string.toarray keeps an empty piece in the middle but drops one at the end, so "aaaa" cut at
  // "aa" gives two empty pieces. An emptystring separator cuts at every character, while clear
  // leaves the text whole until a new separator arrives. string.utf8 packs the bytes of a
  // character into one number, 0xC3A9, and string.bytes sends them as 195 and 169; both finish
  // with 0. string.indexof looks for the left text inside the right one.
  check({
      {"string.concat", "b", {{0, 'T', "a"}}, {"o0 [ab]"}},
      {"string.rotate", "1", {{0, 'T', "abc"}}, {"o0 [cab]"}},
      {"string.rotate", "-1", {{0, 'T', "abc"}}, {"o0 [bca]"}},
      {"string.rotate", "4", {{0, 'T', "abc"}}, {"o0 [cab]"}},
      {"string.rotate", "1", {{0, 'T', "emptystring"}}, {"o0 []"}},
      {"string.rotate", "1", {{0, 'T', e_ + "1"}}, {"o0 [1" + e_ + "]"}},
      {"string.rotate", "", {{1, 'M', "2"}, {0, 'T', "abcd"}}, {"o0 [cdab]"}},
      {"string.reverse", "", {{0, 'T', "a" + e_}}, {"o0 [" + e_ + "a]"}},
      {"string.length", "", {{0, 'T', e_ + "1"}}, {"o0 int 2"}},
      {"string.length", "", {{0, 'T', "abc"}, {0, 'M', "clear"}, {0, 'M', "bang"}}, {"o0 int 3", "o0 int 0"}},
      {"string.split", "2", {{0, 'T', "abcd"}}, {"o1 [cd]", "o0 [ab]"}},
      {"string.split", "10", {{0, 'T', "abcd"}}, {"o1 []", "o0 [abcd]"}},
      {"string.split", "-3", {{0, 'T', "abcd"}}, {"o1 [abcd]", "o0 []"}},
      {"string.iter", "", {{0, 'T', "a" + e_}}, {"o0 a", "o0 " + e_}},
      {"string.chars", "", {{0, 'T', "a" + e_}}, {"o0 a", "o0 " + e_}},
      {"string.iter", "", {{0, 'T', "emptystring"}}, {}},
      {"string.bytes", "", {{0, 'T', "a" + e_}}, {"o0 int 97", "o0 int 195", "o0 int 169", "o0 int 0"}},
      {"string.utf8", "", {{0, 'T', "a" + e_}}, {"o0 int 97", "o0 int " + std::to_string(0xC3A9), "o0 int 0"}},
      {"string.tosymbol", "", {{0, 'T', "a b"}}, {"o0 a b"}},
      {"string.toarray", "", {{0, 'T', "a b  c"}}, {"o0 array [a][b][][c]"}},
      {"string.toarray", "", {{0, 'T', "a b "}}, {"o0 array [a][b]"}},
      {"string.toarray", "", {{1, 'T', "emptystring"}, {0, 'T', "abc"}}, {"o0 array [a][b][c]"}},
      {"string.toarray", "", {{0, 'M', "clear"}, {0, 'T', "a b"}}, {"o0 array [a b]"}},
      {"string.toarray", "", {{0, 'M', "clear"}, {1, 'T', "b"}, {0, 'T', "abc"}}, {"o0 array [a][c]"}},
      {"string.toarray", "aa", {{0, 'T', "aaaa"}}, {"o0 array [][]"}},
      {"string.tolist", "", {{0, 'T', "1 foo 2.5"}}, {"o0 list 1 foo 2.5"}},
      {"string.tolist", "", {{1, 'T', ","}, {0, 'T', "foo,1"}}, {"o0 foo 1"}},
      {"string.tolist", "", {{1, 'T', ","}, {0, 'T', "x y,2"}}, {"o0 x y 2"}},
      {"string.indexof", "", {{1, 'T', "hello"}, {0, 'T', "lo"}}, {"o0 int 3"}},
      {"string.indexof", "", {{1, 'T', "a" + e_}, {0, 'T', e_}}, {"o0 int 1"}},
      {"string.indexof", "", {{1, 'T', "hello"}, {0, 'T', "emptystring"}}, {"o0 int -1"}},
      {"string.indexof", "", {{1, 'T', "ca" + e_}, {0, 'T', "a" + e_}}, {"o0 int 1"}},
      {"string.compare", "abd", {{0, 'T', "abc"}}, {"o0 int 0"}},
      {"string.compare", "abc", {{0, 'T', "abc"}}, {"o0 int 1"}},
      {"string.compare", "abd @cmpmode 1", {{0, 'T', "abc"}}, {"o0 int -1"}},
      {"string.compare", "ABC @casemode 1", {{0, 'T', "abc"}}, {"o0 int 1"}},
      {"string.compare", "ABC", {{0, 'T', "abc"}}, {"o0 int 0"}},
      {"string.change", "", {{0, 'T', "x"}, {0, 'T', "x"}, {0, 'T', "y"}},
       {"o1 int 1", "o0 [x]", "o1 int 0", "o1 int 1", "o0 [y]"}},
      {"string.index", "-1", {{0, 'T', "abc"}}, {"o1 [ab]", "o0 c"}},
      {"string.at", "1", {{0, 'T', "a" + e_ + "c"}}, {"o1 [ac]", "o0 " + e_}},
      {"string.index", "3", {{0, 'T', "abc"}}, {"o1 [abc]"}},
  });
}

// string.substring and string.remove include both ends: 1 and 3 on "abcdef" give "bcd" and "aef".
// string.slice leaves the end out and gives "bc"; there an end of 0 means up to the end of the
// text, and -1 stops before the last character. When the start lies behind the end,
// string.substring reverses the piece to "dcb", string.slice gives an empty text, and
// string.remove cuts the same range.
TEST_F(StringOps, EditingTestingConvertingAndJoining) {
  // string.replaceall goes from left to right without overlap, so "aa" to "b" turns "aaa" into
  // "ba", and an empty pattern changes nothing. Trimming and case changes leave characters outside
  // ASCII as they are. string.frombytes skips a zero byte. For string.passcmp the pattern "ab"
  // accepts "abc", but an empty pattern accepts just the empty text, so "xyz" goes to the last
  // outlet. Clearing array.join empties its separator and keeps the elements: "a-b" becomes "ab".
  check({
      {"string.replace", "a b", {{0, 'T', "banana"}}, {"o0 [bbnana]"}},
      {"string.replaceall", "a b", {{0, 'T', "banana"}}, {"o0 [bbnbnb]"}},
      {"string.replace", "an", {{2, 'T', "emptystring"}, {0, 'T', "banana"}}, {"o0 [bana]"}},
      {"string.replaceall", "an", {{2, 'T', "emptystring"}, {0, 'T', "banana"}}, {"o0 [ba]"}},
      {"string.replaceall", "aa b", {{0, 'T', "aaa"}}, {"o0 [ba]"}},
      {"string.replace", "", {{0, 'T', "abc"}}, {"o0 [abc]"}},
      {"string.replaceall", "", {{1, 'T', e_}, {2, 'T', "e"}, {0, 'T', "caf" + e_ + e_}}, {"o0 [cafee]"}},
      {"string.substring", "2", {{0, 'T', "abcdef"}}, {"o0 [cdef]"}},
      {"string.substring", "1 3", {{0, 'T', "abcdef"}}, {"o0 [bcd]"}},
      {"string.substring", "3 1", {{0, 'T', "abcdef"}}, {"o0 [dcb]"}},
      {"string.sub", "1 -1", {{0, 'T', "abcdef"}}, {"o0 [bcdef]"}},
      {"string.substring", "-2", {{0, 'T', "abcdef"}}, {"o0 [ef]"}},
      {"string.substring", "10", {{0, 'T', "abcdef"}}, {"o0 [f]"}},
      {"string.substring", "", {{1, 'M', "1 3"}, {0, 'T', "abcdef"}}, {"o0 [bcd]"}},
      {"string.substring", "1 3", {{1, 'M', "2"}, {0, 'T', "abcdef"}}, {"o0 [cdef]"}},
      {"string.substring", "1", {{1, 'M', "foo"}, {0, 'T', "abc"}}, {"o0 [bc]"}},
      {"string.substring", "1", {{0, 'T', "emptystring"}}, {"o0 []"}},
      {"string.slice", "1 3", {{0, 'T', "abcdef"}}, {"o0 [bc]"}},
      {"string.slice", "1 0", {{0, 'T', "abcdef"}}, {"o0 [bcdef]"}},
      {"string.slice", "1 -1", {{0, 'T', "abcdef"}}, {"o0 [bcde]"}},
      {"string.slice", "3 1", {{0, 'T', "abcdef"}}, {"o0 []"}},
      {"string.slice", "1 10", {{0, 'T', "abcdef"}}, {"o0 [bcde]"}},
      {"string.remove", "1 3", {{0, 'T', "abcdef"}}, {"o0 [aef]"}},
      {"string.remove", "2", {{0, 'T', "abcdef"}}, {"o0 [abdef]"}},
      {"string.remove", "3 1", {{0, 'T', "abcdef"}}, {"o0 [aef]"}},
      {"string.remove", "10", {{0, 'T', "abcdef"}}, {"o0 [abcde]"}},
      {"string.remove", "-5", {{0, 'T', "abcdef"}}, {"o0 [bcdef]"}},
      {"string.remove", "", {{1, 'M', "1"}, {2, 'M', "3"}, {0, 'T', "abcdef"}}, {"o0 [aef]"}},
      {"string.remove", "1", {{0, 'T', "emptystring"}}, {"o0 []"}},
      {"string.startswith", "", {{0, 'T', "abc"}}, {"o0 int 0"}},
      {"string.startswith", "ab", {{0, 'T', "abc"}}, {"o0 int 1"}},
      {"string.endswith", "abc", {{0, 'T', "ab"}}, {"o0 int 0"}},
      {"string.endswith", "bc", {{0, 'T', "abc"}}, {"o0 int 1"}},
      {"string.contains", "ll", {{0, 'T', "hello"}}, {"o0 int 1"}},
      {"string.startswith", "h", {{0, 'T', "Hello"}}, {"o0 int 0"}},
      {"string.trim", "", {{0, 'T', "  a\t"}}, {"o0 [a]"}},
      {"string.trimstart", "", {{0, 'T', "  a\t"}}, {"o0 [a\t]"}},
      {"string.trimend", "", {{0, 'T', "  a\t"}}, {"o0 [  a]"}},
      {"string.trim", "", {{0, 'T', "\xC2\xA0" "a\xC2\xA0"}}, {"o0 [\xC2\xA0" "a\xC2\xA0]"}},
      {"string.trim", "", {{0, 'T', " \t "}}, {"o0 []"}},
      {"string.trimstart", "", {{0, 'T', " \t "}}, {"o0 []"}},
      {"string.trimend", "", {{0, 'T', " \t "}}, {"o0 []"}},
      {"string.toupper", "", {{0, 'T', "stra\xC3\x9F" "e"}}, {"o0 [STRA\xC3\x9F" "E]"}},
      {"string.tolower", "", {{0, 'T', "AbC" + e_}}, {"o0 [abc" + e_ + "]"}},
      {"string.frombytes", "", {{0, 'M', "104 105 0 33"}}, {"o0 [hi!]"}},
      {"string.frombytes", "", {{0, 'M', "104"}, {0, 'M', "bang"}}, {"o0 [h]", "o0 [h]"}},
      {"string.fromutf8", "", {{0, 'M', "97 " + std::to_string(0xC3A9)}}, {"o0 [a" + e_ + "]"}},
      {"string.fromutf8", "", {{0, 'M', "97 " + std::to_string(0x4100) + " 98"}}, {"o0 [aA]"}},
      {"string.fromchars", "", {{0, 'M', "a b c"}}, {"o0 [abc]"}},
      {"string.fromsymlist", "", {{0, 'M', "a 1 c"}}, {"o0 [a1c]"}},
      {"string.prepend", "world", {{2, 'T', " "}, {0, 'T', "hello"}}, {"o0 [hello world]"}},
      {"string.append", "world", {{2, 'T', " "}, {0, 'T', "hello"}}, {"o0 [world hello]"}},
      {"string.prepend", "world", {{0, 'T', "hello"}}, {"o0 [helloworld]"}},
      {"string.passcmp", "ab emptystring", {{0, 'T', "abc"}, {0, 'T', "emptystring"}, {0, 'T', "xyz"}},
       {"o0 [abc]", "o1 []", "o2 [xyz]"}},
      {"array.join", "", {{1, 'T', ", "}, {0, 'M', "1 2.5 foo"}}, {"o0 [1, 2.5, foo]"}},
      {"array.join", "", {{0, 'M', "1 2.5 foo"}}, {"o0 [12.5foo]"}},
      {"array.join", "", {{1, 'T', ", "}, {0, 'M', "7"}}, {"o0 [7]"}},
      {"array.join", "", {{1, 'T', "-"}, {0, 'M', "a b"}, {0, 'M', "clear"}, {0, 'M', "bang"}},
       {"o0 [a-b]", "o0 [ab]"}},
  });
}

// Each piece is one atom: what it reads as when that is exactly one atom,
// else the whole piece as one symbol.
TEST_F(StringOps, ToListGivesEachPieceOneAtom) {
  // If the first piece is a symbol it becomes the selector, so "foo,1" has a count of 1; a number
  // in front gives "list". "x y" would read as two atoms, so it stays one symbol with its space.
  struct Case {
    const char *separator;  // null: the default, one space
    const char *text;
    const char *heard;
  } cases[] = {
      {nullptr, "1 foo 2.5", "sel=[list] n=3 long:1 sym:[foo] float:2.5"},
      {",", "foo,1", "sel=[foo] n=1 long:1"},
      {",", "x y,2", "sel=[x y] n=1 long:2"},
      {",", "2,x y,3.5", "sel=[list] n=3 long:2 sym:[x y] float:3.5"},
      {";", "a;b,c", "sel=[a] n=1 sym:[b,c]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    t_object *x = make("string.tolist");
    ASSERT_NE(x, nullptr);
    std::vector<std::string> typed;
    // typed lives for one turn of the loop while the handler refers to it, so nothing may be sent
    // to this box after the turn ends.
    listen(x, 0).onMessage = [&](t_symbol *s, long count, t_atom *a) { typed.push_back(typedText(s, count, a)); };
    // The separator goes in first because the text on inlet 0 triggers the output at once.
    if (c.separator) outlet_anything(sender(x, 1).outlet(), gensym(c.separator), 0, nullptr);
    outlet_anything(sender(x, 0).outlet(), gensym(c.text), 0, nullptr);
    EXPECT_EQ(typed, std::vector<std::string>{c.heard});
  }
}

TEST_F(StringOps, ArrayJoinTakesAnArrayByName) {
  // The box is kept for its registered name alone. Its 2 is a number and is turned into text when
  // joined, giving "x+2".
  make("array", "x 2 @name joinme");
  t_object *x = make("array.join");
  outlet_anything(sender(x, 1).outlet(), gensym("+"), 0, nullptr);
  Listener &heard = listen(x, 0);
  send(x, 0, "array joinme");
  EXPECT_EQ(texts(heard.take()), std::vector<std::string>{"x+2"});
}

TEST_F(StringOps, PrependSeparatorReadsEmptystringWhenEmpty) {
  t_object *x = make("string.prepend", "mid");
  // An empty separator reads back as the word emptystring, since an empty symbol would be hard to
  // show or type.
  EXPECT_EQ(object_attr_getsym(x, gensym("separator")), gensym("emptystring"));
  object_attr_setsym(x, gensym("separator"), gensym("--"));
  EXPECT_EQ(object_attr_getsym(x, gensym("separator")), gensym("--"));
  // The attribute and inlet 2 are one stored text: setting the attribute fills the input, and
  // setting it to emptystring stores no characters at all.
  EXPECT_EQ(inputText(x, 2), "--");
  object_attr_setsym(x, gensym("separator"), gensym("emptystring"));
  EXPECT_EQ(inputText(x, 2), "");
}

TEST_F(StringOps, AssistanceAndHelpNamesFollowTheForm) {
  // In these rows msg 1 asks about an inlet and 2 about an outlet. Some classes share a help page,
  // such as string.chars with string.iter and string.sub with string.substring, while string.slice
  // and string.append answer with their own names.
  struct Case {
    const char *cls;
    long msg, index;
    const char *assist;
    const char *help;
  } cases[] = {
      {"string.toupper", 2, 0, "uppercase string out", "string.toupper"},
      {"string.tolower", 2, 0, "lowercase string out", "string.tolower"},
      {"string.chars", 2, 0, "iterated string characters", "string.iter"},
      {"string.sub", 2, 0, "substring out", "string.substring"},
      {"string.slice", 1, 1, "slice indices (0-based)", "string.slice"},
      {"string.endswith", 2, 0, "1 if string1 ends with string2, 0 if not", "string.endswith"},
      {"string.fromchars", 1, 0, "symbol list in", "string.fromsymlist"},
      {"string.append", 1, 0, "left string in will be appended to the string in the middle inlet", "string.append"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.cls);
    t_object *x = make(c.cls);
    ASSERT_NE(x, nullptr);
    // The buffer starts as an empty string, so a method that writes nothing gives a plain mismatch
    // and not a read of unset memory.
    char buf[512] = "";
    // The untyped call passes pointer-sized arguments, so the two numbers are widened through
    // intptr_t before the cast.
    object_method(x, gensym("assist"), nullptr, (void *)(intptr_t)c.msg, (void *)(intptr_t)c.index, buf);
    EXPECT_STREQ(buf, c.assist);
    char help[512] = "";
    object_method(x, gensym("helpname"), help);
    EXPECT_STREQ(help, c.help);
  }
}

}  // namespace
}  // namespace zel::test
