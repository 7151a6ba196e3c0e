// The hidden regular-expression class "zelpcre": matches as atoms, the
// substituted subject, template expansion, compile errors, "set" and the
// match limits.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <string>
#include <vector>

#include "zel/host/message_neighbours.h"
#include "objects/message/zelpcre_internal.h"
#include "tests/objects/message/message_testing.h"
#include "zel/zelstring.h"

namespace zel::test {
namespace {

using Zelpcre = MessageTest;

// A null pattern or template is passed on as it is and means that none is given. The class setup
// runs on each creation, so it has to tolerate being repeated.
t_object *regex(const char *pattern, const char *tmpl = nullptr) {
  zel::message::neighbours::zelpcre_initclass();
  return static_cast<t_object *>(object_new(gensym("nobox"), gensym("zelpcre"), (void *)pattern, (void *)tmpl));
}

// Symbols in quotes, numbers bare (floats with a trailing f), groups in [].
std::string render(t_atomarray *array) {
  std::string out;
  long n = 0;
  t_atom *atoms = nullptr;
  // The atoms still belong to the array, so they are read here and not freed.
  atomarray_getatoms(array, &n, &atoms);
  for (long i = 0; i < n; ++i) {
    if (!out.empty()) out += ' ';
    const t_atom &a = atoms[i];
    switch (a.a_type) {
      case atomtype_sym: out += "\"" + std::string(a.a_w.w_sym->s_name) + "\""; break;
      case atomtype_long: out += std::to_string((long long)a.a_w.w_long); break;
      case atomtype_float: out += floatText(a.a_w.w_float) + "f"; break;
      // The groups of a match are a nested array, rendered by the same function: "ab" with group
      // "b" becomes "ab" ["b"].
      case atomtype_obj: out += "[" + render(reinterpret_cast<t_atomarray *>(a.a_w.w_obj)) + "]"; break;
      default: out += "?"; break;
    }
  }
  return out;
}

// hasSubstituted tells a missing string from an empty one, which look the same in substituted.
struct Result {
  long rc;
  std::string matches;
  std::string substituted;
  bool hasSubstituted;
};

// Runs the "execute" method with two out pointers. What it hands back belongs to the caller, so
// both objects are freed here after their texts have been copied into the result. A null array, as
// after a failed match, renders as empty text.
Result execute(t_object *re, const char *subject) {
  t_atomarray *matches = nullptr;
  t_string *out = nullptr;
  Result r;
  // The code travels in a pointer-sized return value, so it goes through the integer of that size
  // before it becomes a long; -1 comes back as -1.
  r.rc = (long)(t_ptr_int)object_method(re, gensym("execute"), (void *)subject, &matches, &out);
  r.matches = matches ? render(matches) : "";
  r.hasSubstituted = out != nullptr;
  r.substituted = out && string_getptr(out) ? string_getptr(out) : "";
  if (matches) object_free(matches);
  if (out) object_free(out);
  return r;
}

// Drains the whole console, dropping lines that aren't errors, so a second call reports only what
// was posted since the first.
std::vector<std::string> errorTexts(TestConsole &console) {
  std::vector<std::string> out;
  for (const ConsoleLine &l : console.take())
    if (l.kind == postkind_error) out.push_back(l.text);
  return out;
}

TEST_F(Zelpcre, MatchesAndSubstitutionTable) {
  struct Case {
    const char *name, *pattern, *subject, *tmpl;
    long rc;
    const char *matches, *substituted;
    std::vector<std::string> errors;
  };
  // In matches, a bracket follows a match only when a group took part. For a(b)? on "xaby a", "ab"
  // has ["b"] and the final "a" has none; the template [] replaces both, giving "x[]y []". In a
  // template %% is a percent sign, %0 expands to nothing and %1 is the first group. A reference
  // past the last group loses its percent sign, keeps its digit and posts an error, but a pattern
  // without groups expands %1 to nothing silently.
  const std::vector<Case> cases = {
      {"optional group", "a(b)?", "xaby a", "[]", 0, "\"ab\" [\"b\"] \"a\"", "x[]y []", {}},
      {"empty matches, none at the end", "x*", "ab", "[]", 0, "\"\" \"\"", "[]a[]b", {}},
      {"empty matches step over whole characters", "x*", "a\xc3\xa9z", "[]", 0, "\"\" \"\" \"\"",
       "[]a[]\xc3\xa9[]z", {}},
      {"CR LF is one newline under CRLF", "(*CRLF)x*", "a\r\nb", "[]", 0, "\"\" \"\" \"\"", "[]a[]\r\n[]b", {}},
      {"CR LF is one newline under ANY", "(*ANY)x*", "a\r\nb", "[]", 0, "\"\" \"\" \"\"", "[]a[]\r\n[]b", {}},
      {"CR LF is two characters under LF", "(*LF)x*", "a\r\nb", "[]", 0, "\"\" \"\" \"\" \"\"",
       "[]a[]\r[]\n[]b", {}},
      {"texts become numbers", "\\S+", "12 2.5 007 x1", "", 0, "12 2.5f 7 \"x1\"", "   ", {}},
      {"numbers between brackets", "(\\d+)", "a12b3", "<%1>", 0, "12 [12] 3 [3]", "a<12>b<3>", {}},
      {"groups are substituted as atoms", "([\\d.]+)", "007 1.5", "%1;", 0, "7 [7] 1.5f [1.5f]",
       "7; 1.500000;", {}},
      {"percent signs", "(a)", "a", "%%|%0|%", 0, "\"a\" [\"a\"]", "%||%", {}},
      {"too high a reference", "(a)", "a", "x%9y", 0, "\"a\" [\"a\"]", "x9y",
       {"only 1 backreferences in result\n"}},
      {"hexadecimal reference", "(a)", "a", "%0x1", 0, "\"a\" [\"a\"]", "a", {}},
      {"reference without groups", "a", "bab", "%1", 0, "\"a\"", "bb", {}},
      {"other character after percent", "(a)", "a", "%x", 0, "\"a\" [\"a\"]", "%x", {}},
      {"no match", "q", "abc", "[]", -1, "", "", {}},
      {"unmatched group below a matched one", "(x)?(b)", "b", "%1|%2", 0, "\"b\" [\"\" \"b\"]", "|b", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    console_.take();
    t_object *re = regex(c.pattern, c.tmpl);
    ASSERT_NE(re, nullptr);
    const Result r = execute(re, c.subject);
    EXPECT_EQ(r.rc, c.rc);
    EXPECT_EQ(r.matches, c.matches);
    EXPECT_EQ(r.substituted, c.substituted);
    // An empty template still yields a string: with \S+ over four words just the three blanks
    // between them remain. Only a failed match leaves no string here.
    EXPECT_EQ(r.hasSubstituted, c.rc == 0);
    EXPECT_EQ(errorTexts(console_), c.errors);
    object_free(re);
  }
}

TEST_F(Zelpcre, SubjectBetweenMatchesIsCopiedWholeAndMatchTextsAreCutAtACharacter) {
  // 40,000 bytes of "é" between the two matches, kept in the result.
  std::string middle;
  while (middle.size() < 40000) middle += "\xc3\xa9";
  const std::string subject = "<" + middle + ">";
  t_object *re = regex("[<>]", "|");
  Result r = execute(re, subject.c_str());
  // The 40,000 bytes lie beyond the 32,767 limit that applies to match texts, so this fails if the
  // copied stretches were cut as well.
  EXPECT_EQ(r.substituted, "|" + middle + "|");
  object_free(re);
  // One match over the whole text: cut to at most 32,767 bytes, ending
  // on a whole character.
  re = regex("\\S+");
  t_atomarray *matches = nullptr;
  ASSERT_EQ((long)(t_ptr_int)object_method(re, gensym("execute"), (void *)middle.c_str(), &matches, nullptr), 0);
  t_atom first;
  atomarray_getindex(matches, 0, &first);
  const std::string text = atom_getsym(&first)->s_name;
  // 32,767 is odd and the character takes two bytes, so the last byte would be half a character.
  // The cut falls back to 32,766 bytes, which is 16,383 characters.
  EXPECT_EQ(text.size(), 32766u);
  EXPECT_EQ(text, middle.substr(0, 32766));
  object_free(matches);
  object_free(re);
}

// The overflow isn't a failure: the code stays 0, the first 255 groups are kept and one error is
// posted.
TEST_F(Zelpcre, MoreThan255GroupsPostsAndKeeps255) {
  std::string pattern, subject;
  for (int i = 0; i < 300; ++i) {
    pattern += "(a)";
    subject += "a";
  }
  t_object *re = regex(pattern.c_str());
  t_atomarray *matches = nullptr;
  EXPECT_EQ((long)(t_ptr_int)object_method(re, gensym("execute"), (void *)subject.c_str(), &matches, nullptr), 0);
  ASSERT_NE(matches, nullptr);
  t_atom groups;
  // Index 0 is the text of the whole match; its groups follow at index 1.
  ASSERT_EQ(atomarray_getindex(matches, 1, &groups), 0);
  ASSERT_EQ(groups.a_type, atomtype_obj);
  EXPECT_EQ(atomarray_getsize(reinterpret_cast<t_atomarray *>(groups.a_w.w_obj)), 255);
  EXPECT_EQ(errorTexts(console_), std::vector<std::string>{"too many substrings, max: 255\n"});
  object_free(matches);
  object_free(re);
}

TEST_F(Zelpcre, CompileErrorsKeepThePreviousPatternAndSetReplacesOnSuccess) {
  t_object *re = regex("a(");
  // A pattern that doesn't compile still gives an object, only one without compiled code.
  ASSERT_NE(re, nullptr);
  std::vector<std::string> errors = errorTexts(console_);
  ASSERT_EQ(errors.size(), 1u);
  // Only the beginning is compared, because the rest of the message depends on the pattern and the
  // library's wording.
  EXPECT_EQ(errors[0].rfind("PCRE compile error ", 0), 0u) << errors[0];
  EXPECT_FALSE(zel::message::neighbours::zelpcre_compiled(re));
  // Executing without a compiled pattern gives the same -1 as no match and posts nothing, which
  // the empty error list after the next "set" confirms.
  EXPECT_EQ(execute(re, "a(").rc, -1);

  object_method(re, gensym("set"), (void *)"b+");
  EXPECT_TRUE(errorTexts(console_).empty());
  EXPECT_EQ(execute(re, "abbc").matches, "\"bb\"");
  // The failed "[" posts its error but leaves b+ in force, so the same subject still matches "bb".
  object_method(re, gensym("set"), (void *)"[");
  EXPECT_EQ(errorTexts(console_).size(), 1u);
  EXPECT_EQ(execute(re, "abbc").matches, "\"bb\"");
  object_free(re);

  // A null pattern isn't compiled at all, so unlike "a(" it leaves no error.
  re = regex(nullptr);
  EXPECT_EQ(execute(re, "anything").rc, -1);
  EXPECT_TRUE(errorTexts(console_).empty());
  object_free(re);
}

TEST_F(Zelpcre, SettingANullTemplateRemovesIt) {
  t_object *re = regex("b", "<%0>");
  EXPECT_EQ(execute(re, "abc").substituted, "a<>c");
  object_method(re, gensym("set_substitution_string"), (void *)"[]");
  EXPECT_EQ(execute(re, "abc").substituted, "a[]c");
  // Null differs from an empty template: the match still succeeds with 0, but no substituted
  // string is made.
  object_method(re, gensym("set_substitution_string"), (void *)nullptr);
  const Result r = execute(re, "abc");
  EXPECT_EQ(r.rc, 0);
  EXPECT_FALSE(r.hasSubstituted);
  object_free(re);
}

// Positions are read in pairs, so three of them can't be divided. The call gives -1 and leaves the
// out pointer null, so there is nothing to free.
TEST_F(Zelpcre, AnOddPositionsArrayIsMalformed) {
  t_atom positions[3];
  for (int i = 0; i < 3; ++i) atom_setlong(&positions[i], i);
  t_string *out = nullptr;
  t_object *re = regex("a");
  EXPECT_EQ(zel::message::neighbours::zelpcre_substitute(re, "x", "abc", 3, positions, nullptr, &out), -1);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(errorTexts(console_), std::vector<std::string>{"substring result array malformed\n"});
  object_free(re);
}

// Forty letters can be divided into runs in 2 to the 39th ways, and the "!" makes them all fail at
// the end anchor. The limit ends the search, and PCRE2's own code is returned instead of -1,
// without partial matches.
TEST_F(Zelpcre, ACatastrophicPatternStopsAtTheMatchLimit) {
  const std::string subject = std::string(40, 'a') + "!";
  t_object *re = regex("^(a+)+$");
  const Result r = execute(re, subject.c_str());
  EXPECT_EQ(r.rc, PCRE2_ERROR_MATCHLIMIT);
  EXPECT_TRUE(r.matches.empty());
  object_free(re);
}

// The byte 0xff can't occur in UTF-8. The subject is rejected although its first letter would
// match, with a code below -1 so that it can't be taken for no match.
TEST_F(Zelpcre, AnInvalidUtf8SubjectIsAnErrorCode) {
  t_object *re = regex("a");
  const Result r = execute(re, "a\xff");
  EXPECT_LT(r.rc, -1);
  object_free(re);
}

}  // namespace
}  // namespace zel::test
