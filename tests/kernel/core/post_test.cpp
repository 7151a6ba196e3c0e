// The posting entry points as the console sees them: text, kind, flags and
// source object of each line, the 2047-character cut, and posting from many
// threads.

#include "zel/post.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "kernel/core/post_internal.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_console.h"
#include "zel/symbol.h"

namespace {

using zel::test::ConsoleLine;
using zel::test::TestConsole;

// The console flags expected on every line in these tests, whatever its kind and whether or not it
// has a source object.
constexpr long kFlags = 7;
// Counts characters of text without the terminator: a text of exactly 2047 characters stays whole,
// one of 2048 loses its last.
constexpr size_t kMaxLine = 2047;

// A zeroed object without a class. The console lines are compared by its address, so nothing more
// is needed of it; as an atom it posts no class name, just the blank.
t_object g_source{};
t_object *const kSource = &g_source;

// object_post_va wants a va_list, which a lambda in a table row cannot make from plain arguments.
// This wrapper builds one and ends it after the call.
void post_va(t_object *x, long kind, const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  object_post_va(x, kind, fmt, args);
  va_end(args);
}

t_atom atom_long(t_atom_long v) {
  t_atom a{};
  a.a_type = atomtype_long;
  a.a_w.w_long = v;
  return a;
}

t_atom atom_float(t_atom_float v) {
  t_atom a{};
  a.a_type = atomtype_float;
  a.a_w.w_float = v;
  return a;
}

// The type is a parameter because a plain symbol and a dollar symbol both keep their text in w_sym
// and differ in the type alone.
t_atom atom_sym(short type, const char *text) {
  t_atom a{};
  a.a_type = type;
  a.a_w.w_sym = gensym(text);
  return a;
}

// The value stays zero, so with atomtype_sym this gives an atom whose symbol is null.
t_atom atom_of_type(short type) {
  t_atom a{};
  a.a_type = type;
  return a;
}

t_atom atom_obj(t_object *o) {
  t_atom a{};
  a.a_type = atomtype_obj;
  a.a_w.w_obj = o;
  return a;
}

// A dollar atom keeps its number in the same field as an integer, so an integer atom is made and
// then given the other type: 3 posts as "$3 ".
t_atom atom_dollar(t_atom_long n) {
  t_atom a = atom_long(n);
  a.a_type = atomtype_dollar;
  return a;
}

void postatom_value(t_atom a) { postatom(&a); }

// One table row: an action and the exact lines it must give. An empty list of expected lines means
// that the action must post nothing.
struct PostCase {
  const char *name;
  std::function<void()> post;
  std::vector<ConsoleLine> expected;
};

class Posting : public testing::Test {
 protected:
  // Each row's posting gives exactly the row's lines.
  void expect_lines(const std::vector<PostCase> &cases) {
    // take() empties the console, so each row is compared with its own lines and a stray line is
    // reported under the row that caused it.
    for (const PostCase &c : cases) {
      SCOPED_TRACE(c.name);
      c.post();
      EXPECT_EQ(console_.take(), c.expected);
    }
  }

  TestConsole console_;
};

TEST_F(Posting, EachEntryPointHandsItsLineKindAndSourceToTheConsole) {
  // Rows whose text holds percent signs show that the text is not formatted a second time: the
  // symbol a%sb must come out as "a%sb ". postatom puts a blank after what it shows, except after
  // a dollar symbol, and posts no line at all for the nothing, semicolon and comma types.
  const std::vector<PostCase> cases = {
      {"post", [] { post("%d apples", 3); }, {{postkind_post, kFlags, nullptr, "3 apples"}}},
      {"error",
       [] { error("%s failed", "open"); },
       {{postkind_error, kFlags, nullptr, "open failed"}}},
      {"warn", [] { warn("low %c", 'x'); }, {{postkind_warning, kFlags, nullptr, "low x"}}},
      {"bug", [] { bug("bad %.1f", 1.5); }, {{postkind_bug, kFlags, nullptr, "bad 1.5"}}},
      {"object_post",
       [] { object_post(kSource, "hi %s", "there"); },
       {{postkind_post, kFlags, kSource, "hi there"}}},
      {"object_error",
       [] { object_error(kSource, "e%d", 1); },
       {{postkind_error, kFlags, kSource, "e1"}}},
      {"object_warn",
       [] { object_warn(kSource, "w%d", 2); },
       {{postkind_warning, kFlags, kSource, "w2"}}},
      {"object_bug",
       [] { object_bug(kSource, "b%d", 3); },
       {{postkind_bug, kFlags, kSource, "b3"}}},
      {"object_error without object",
       [] { object_error(nullptr, "lost"); },
       {{postkind_error, kFlags, nullptr, "lost"}}},
      {"object_post_va keeps the kind",
       [] { post_va(kSource, postkind_bug, "%s", "v"); },
       {{postkind_bug, kFlags, kSource, "v"}}},
      {"object_post_va passes any kind on",
       [] { post_va(nullptr, 4, "%d", 4); },
       {{4, kFlags, nullptr, "4"}}},
      {"no prefix and no newline added",
       [] { post("%s", ""); },
       {{postkind_post, kFlags, nullptr, ""}}},
      {"poststring reads no directives",
       [] { poststring("100% %s %n"); },
       {{postkind_post, kFlags, nullptr, "100% %s %n"}}},
      {"xsetpost", [] { xsetpost(); }, {{postkind_post, kFlags, nullptr, "\n"}}},
      {"postatom integer",
       [] { postatom_value(atom_long(5)); },
       {{postkind_post, kFlags, nullptr, "5 "}}},
      {"postatom negative",
       [] { postatom_value(atom_long(-12)); },
       {{postkind_post, kFlags, nullptr, "-12 "}}},
      {"postatom float",
       [] { postatom_value(atom_float(2.5)); },
       {{postkind_post, kFlags, nullptr, "2.500000 "}}},
      {"postatom symbol",
       [] { postatom_value(atom_sym(atomtype_sym, "a%sb")); },
       {{postkind_post, kFlags, nullptr, "a%sb "}}},
      {"postatom object",
       [] { postatom_value(atom_obj(kSource)); },
       {{postkind_post, kFlags, nullptr, " "}}},
      {"postatom null object",
       [] { postatom_value(atom_obj(nullptr)); },
       {{postkind_post, kFlags, nullptr, " "}}},
      {"postatom dollar",
       [] { postatom_value(atom_dollar(3)); },
       {{postkind_post, kFlags, nullptr, "$3 "}}},
      {"postatom dollar symbol",
       [] { postatom_value(atom_sym(atomtype_dollsym, "1x")); },
       {{postkind_post, kFlags, nullptr, "$1x"}}},
      {"postatom null symbol",
       [] {
         t_atom a = atom_of_type(atomtype_sym);
         postatom(&a);
       },
       {{postkind_post, kFlags, nullptr, " "}}},
      {"post_dosym null symbol",
       [] { post_dosym(kSource, nullptr, 0, nullptr); },
       {{postkind_post, kFlags, kSource, ""}}},
      {"postatom nothing", [] { postatom_value(atom_of_type(atomtype_nothing)); }, {}},
      {"postatom semicolon", [] { postatom_value(atom_of_type(atomtype_semi)); }, {}},
      {"postatom comma", [] { postatom_value(atom_of_type(atomtype_comma)); }, {}},
      {"post_dosym shows the text unformatted",
       [] { post_dosym(kSource, gensym("50%d%s"), 0, nullptr); },
       {{postkind_post, kFlags, kSource, "50%d%s"}}},
      {"error_dosym shows the text unformatted",
       [] { error_dosym(nullptr, gensym("%x and %%"), 2, nullptr); },
       {{postkind_error, kFlags, nullptr, "%x and %%"}}},
  };
  expect_lines(cases);
}

TEST_F(Posting, LinesAreCutAt2047Characters) {
  const std::string longer(3000, 'a');
  const std::string exact(kMaxLine, 'b');
  const std::string one_over(kMaxLine + 1, 'c');
  // The padding row right-aligns 7 in 3000 columns, so the cut leaves 2047 blanks and no digit.
  // For postatom the blank counts towards the limit: 2046 characters and the blank make 2047 and
  // fit, while longer text leaves no room for it.
  const std::vector<PostCase> cases = {
      {"3000 characters",
       [&] { post("%s", longer.c_str()); },
       {{postkind_post, kFlags, nullptr, longer.substr(0, kMaxLine)}}},
      {"2047 characters stay whole",
       [&] { post("%s", exact.c_str()); },
       {{postkind_post, kFlags, nullptr, exact}}},
      {"2048 characters",
       [&] { object_error(kSource, "%s", one_over.c_str()); },
       {{postkind_error, kFlags, kSource, one_over.substr(0, kMaxLine)}}},
      {"padding from the format",
       [] { warn("%3000d", 7); },
       {{postkind_warning, kFlags, nullptr, std::string(kMaxLine, ' ')}}},
      {"poststring",
       [&] { poststring(longer.c_str()); },
       {{postkind_post, kFlags, nullptr, longer.substr(0, kMaxLine)}}},
      {"postatom drops the blank past the limit",
       [&] { postatom_value(atom_sym(atomtype_sym, longer.c_str())); },
       {{postkind_post, kFlags, nullptr, longer.substr(0, kMaxLine)}}},
      {"postatom of 2046 characters keeps the blank",
       [&] { postatom_value(atom_sym(atomtype_sym, longer.substr(0, kMaxLine - 1).c_str())); },
       {{postkind_post, kFlags, nullptr, longer.substr(0, kMaxLine - 1) + " "}}},
  };
  expect_lines(cases);
}

// A format that cannot be rendered still gives one terminated line.
TEST_F(Posting, FailedFormattingStillPostsATerminatedLine) {
  // 0xD800 is a surrogate and no character by itself, so a C library may refuse to convert it.
  const wchar_t unencodable[] = {static_cast<wchar_t>(0xD800), 0};
  char probe[8];
  // Whether the conversion fails depends on the C library, so it is tried first, and the test is
  // skipped where there is no failure to observe.
  const bool fails = std::snprintf(probe, sizeof probe, "%ls", unencodable) < 0;
  if (!fails) GTEST_SKIP() << "this C library renders the text";
  post("x%ls", unencodable);
  // The x in front of the failing directive is gone too: the line is posted with an empty text
  // instead of a partial one.
  EXPECT_EQ(console_.take(), (std::vector<ConsoleLine>{{postkind_post, kFlags, nullptr, ""}}));
}

// The log switch of cpost leaves the console alone.
TEST_F(Posting, DisabledLoggingStillReachesTheConsole) {
  const char *old = std::getenv("ZEL_LOGGING");
  // Copied before setenv runs, because changing the environment may invalidate the pointer that
  // getenv returned.
  const std::string saved = old ? old : "";
  setenv("ZEL_LOGGING", "disabled", 1);
  zel::test::LogCapture log;
  cpost("diagnostic\n");
  post("p");
  object_error(kSource, "e");
  EXPECT_EQ(log.take(), "");
  // A variable that was unset is removed again, not left as an empty string, which getenv would
  // report as set.
  if (old)
    setenv("ZEL_LOGGING", saved.c_str(), 1);
  else
    unsetenv("ZEL_LOGGING");
  EXPECT_EQ(console_.take(), (std::vector<ConsoleLine>{{postkind_post, kFlags, nullptr, "p"},
                                                       {postkind_error, kFlags, kSource, "e"}}));
}

// Many threads post at once while the main table is swapped between two
// consoles: every line arrives whole, in exactly one console.
TEST(PostingThreads, LinesFromManyThreadsArriveWholeWhileTheTableIsSwapped) {
  constexpr int kThreads = 8;
  constexpr int kLinesEach = 400;
  TestConsole first;
  TestConsole second;
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value, since the loop changes it while the threads are already running.
    posters.emplace_back([t] {
      for (int i = 0; i < kLinesEach; ++i) object_warn(kSource, "thread %d line %d", t, i);
    });
  }
  // Even rounds install first and odd rounds second, while the posters are still at work. The
  // threads are joined before either console is read.
  for (int swap = 0; swap < 200; ++swap)
    zelcore_set_interface(swap % 2 ? static_cast<zelcore_interface *>(&second) : &first);
  for (std::thread &p : posters) p.join();

  std::vector<ConsoleLine> all = first.take();
  for (ConsoleLine &line : second.take()) all.push_back(std::move(line));
  ASSERT_EQ(all.size(), static_cast<size_t>(kThreads * kLinesEach));
  std::vector<std::vector<bool>> seen(kThreads, std::vector<bool>(kLinesEach, false));
  for (const ConsoleLine &line : all) {
    int t = -1, i = -1;
    char tail = 0;
    ASSERT_EQ(std::sscanf(line.text.c_str(), "thread %d line %d%c", &t, &i, &tail), 2) << line;
    // Fatal, because t and i index the table below.
    ASSERT_TRUE(t >= 0 && t < kThreads && i >= 0 && i < kLinesEach) << line;
    // With 3200 lines in all, valid numbers and no pair seen twice, every line of each thread must
    // have arrived.
    EXPECT_FALSE(seen[t][i]) << line;
    seen[t][i] = true;
    EXPECT_EQ(line.kind, postkind_warning);
    EXPECT_EQ(line.flags, kFlags);
    EXPECT_EQ(line.source, kSource);
  }
  // Locals are destroyed in reverse order, so second goes first and has to be the installed one
  // when it does.
  zelcore_set_interface(&second);  // so that each console puts back what it found
}

}  // namespace
