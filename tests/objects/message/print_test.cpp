// print: the text of each kind of message, its name per inlet, time
// prefixes, alert levels, bubbles and value headers.

#include "kernel/core/console_internal.h"
#include "tests/objects/message/message_testing.h"

namespace zel::test {
namespace {

using Print = MessageTest;

// A line may have no name for its source. An empty string then makes the comparison fail instead
// of reading through null.
std::string nameOf(const ConsoleLine &line) {
  t_symbol *s = console_postname(line.source);
  return s ? s->s_name : "";
}

TEST_F(Print, EachMessageBecomesOneLineUnderTheNamePrint) {
  // The same number shows the three precisions: 0.123457 by default, 0.12 with 1 and
  // 0.123456789012 with 2. The quoted "12" is a symbol, and it keeps its quotes only when
  // bettersymquotes is on.
  struct Case {
    const char *attrs, *input, *text;
  } cases[] = {
      {"", "bang", "bang"},
      {"", "7", "7"},
      {"", "1 2.5", "1 2.5"},
      {"", "foo 1", "foo 1"},
      {"", "foo", "foo"},
      {"@floatprecision 2", "0.123456789012345", "0.123456789012"},
      {"@floatprecision 1", "0.123456789012345", "0.12"},
      {"", "0.123456789012345", "0.123457"},
      {"@bettersymquotes 1", "\"12\" 12", "\"12\" 12"},
      {"", "\"12\" 12", "12 12"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.attrs) + " <- " + c.input);
    t_object *x = make("print", c.attrs);
    ASSERT_NE(x, nullptr);
    Probe &in = probe(x);
    // Drops anything posted while the object was made, so the single line expected comes from the
    // message.
    console_.take();
    in.send(0, c.input);
    auto lines = console_.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, c.text);
    EXPECT_EQ(lines[0].kind, postkind_post);
    EXPECT_EQ(lines[0].flags, 7);
    EXPECT_EQ(nameOf(lines[0]), "print");
  }
}

TEST_F(Print, TimeAndDeltaAtOneLogicalTime) {
  t_object *x = make("print", "@time 1 @deltatime 1");
  ASSERT_NE(x, nullptr);
  Probe &in = probe(x);
  // Static because the clock callback is a plain function pointer and its lambda can capture
  // nothing.
  static Probe *sender;
  static double when;
  sender = &in;
  t_clock *c = clock_new(x, reinterpret_cast<method>(reinterpret_cast<void (*)()>(+[](t_object *) {
                           // Read inside the callback, so the expected text uses the very time at
                           // which the two messages are posted.
                           clock_getftime(&when);
                           sender->send(0, "bang");
                           sender->send(0, "bang");
                         })));
  clock_fdelay(c, 250.0);
  console_.take();
  // One poll: inside it the time stands still, however long the posts take.
  double now = 0;
  clock_getftime(&now);
  // Polls up to 1000 ms past the present, far enough for the clock set at 250 ms to fall due.
  sched_takepoll(1, now + 1000.0);
  freeobject(reinterpret_cast<t_object *>(c));
  auto lines = console_.take();
  ASSERT_EQ(lines.size(), 2u);
  char first[96], second[96];
  // The first post has no predecessor, so its delta equals the time itself. Were the callback to
  // run at 250.0, the lines would begin "250.0 ms 250.0 ms" and then "250.0 ms 0.0 ms".
  std::snprintf(first, sizeof first, "%.1f ms %.1f ms - bang", when, when);
  std::snprintf(second, sizeof second, "%.1f ms 0.0 ms - bang", when);
  EXPECT_EQ(lines[0].text, first);
  EXPECT_EQ(lines[1].text, second);
}

TEST_F(Print, LevelChoosesTheKind) {
  struct Case {
    const char *level;
    long kind;
  } cases[] = {{"0", postkind_post}, {"1", postkind_warning}, {"2", postkind_error}, {"3", postkind_bug}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.level);
    t_object *x = make("print", std::string("@level ") + c.level);
    Probe &in = probe(x);
    console_.take();
    in.send(0, "1");
    auto lines = console_.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].kind, c.kind);
  }
}

TEST_F(Print, EachInletPostsUnderItsNameAndBubblesShowIt) {
  // Two names give two inlets, and with popup on there are two live bubbles before any message
  // arrives.
  t_object *x = make("print", "a b @popup 1");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(inlet_count(x), 2);
  EXPECT_EQ(console_.livePopups(), 2);
  Probe &in = probe(x);
  console_.take();
  in.send(0, "1");
  in.send(1, "2");
  auto lines = console_.take();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(nameOf(lines[0]), "a");
  EXPECT_EQ(nameOf(lines[1]), "b");
  auto bubbles = console_.popupTexts();
  ASSERT_EQ(bubbles.size(), 2u);
  EXPECT_EQ(bubbles[0].second, "a: 1");
  EXPECT_EQ(bubbles[1].second, "b: 2");
  // The two texts belong to different bubbles, so one inlet does not overwrite the other's.
  EXPECT_NE(bubbles[0].first, bubbles[1].first);
  // Switching the attribute off must take away the bubbles that are already showing.
  object_attr_setchar(x, gensym("popup"), 0);
  EXPECT_EQ(console_.livePopups(), 0);
}

TEST_F(Print, BubbleTextHasNoTimePrefix) {
  t_object *x = make("print", "@popup 1 @time 1");
  Probe &in = probe(x);
  // Compared as a difference, so bubble texts recorded earlier do not matter.
  size_t before = console_.popupTexts().size();
  in.send(0, "hello");
  auto bubbles = console_.popupTexts();
  ASSERT_EQ(bubbles.size(), before + 1);
  EXPECT_EQ(bubbles.back().second, "hello");
  EXPECT_NE(console_.lines().back().text.find(" ms - hello"), std::string::npos);
}

TEST_F(Print, ValueMessagesWithoutRegisteredValues) {
  t_object *x = make("print");
  Probe &in = probe(x);
  console_.take();
  in.send(0, "dictionary nothere");
  in.send(0, "array nothere");
  in.send(0, "string nothere");
  in.send(0, "array foo bar");
  in.send(0, "string 1 2");
  auto lines = console_.take();
  // Five messages give three lines. A lone unknown name posts nothing for "array" and "string",
  // but "dictionary" is posted as it came. With two arguments, "array" and "string" post these as
  // plain contents without the selector.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "dictionary nothere");
  EXPECT_EQ(lines[1].text, "foo bar");
  EXPECT_EQ(lines[2].text, "1 2");
}

TEST_F(Print, RegisteredArraysPostTheirContentsAndBubbleTheirText) {
  std::vector<t_atom> atoms = atomsOf("1 2 3");
  t_atomarray *array = atomarray_new((long)atoms.size(), atoms.data());
  t_symbol *name = gensym("print_test_array");
  ASSERT_NE(arrayobj_register(reinterpret_cast<t_object *>(array), &name), nullptr);
  t_object *x = make("print", "@popup 1");
  Probe &in = probe(x);
  console_.take();
  in.send(0, "array print_test_array");
  auto lines = console_.take();
  ASSERT_EQ(lines.size(), 1u);
  // Only the start is checked here. The bubble differs from the console line in opening the
  // contents with a bracket.
  EXPECT_EQ(lines[0].text.rfind("array print_test_array = ", 0), 0u) << lines[0].text;
  auto bubbles = console_.popupTexts();
  ASSERT_FALSE(bubbles.empty());
  EXPECT_EQ(bubbles.back().second.rfind("array print_test_array = [", 0), 0u) << bubbles.back().second;
  // Unregistered before it is freed, so the name cannot lead to an object that is gone.
  arrayobj_unregister(reinterpret_cast<t_object *>(array));
  freeobject(reinterpret_cast<t_object *>(array));
}

TEST_F(Print, LongNamesAndSelectorsAreCutNotOverflowed) {
  std::string longName(3000, 'n');
  t_object *x = make("print");
  Probe &in = probe(x);
  console_.take();
  in.send(0, "dictionary " + longName);
  std::string selector(40000, 's');
  t_atom one;
  atom_setlong(&one, 1);
  // Sent directly as a symbol and one atom, so the 40000 characters reach the object without
  // passing through the text parser.
  typedmess(x, gensym(selector.c_str()), 1, &one);
  auto lines = console_.take();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text.size(), 511u);
  EXPECT_EQ(lines[0].text.rfind("dictionary nnn", 0), 0u);
  // The line stays under 32768 characters and still ends in " 1", so the long selector is
  // shortened and the argument after it survives.
  EXPECT_LT(lines[1].text.size(), 32768u);
  EXPECT_EQ(lines[1].text.substr(lines[1].text.size() - 2), " 1");
}

TEST_F(Print, HelpNamesTheInlet) {
  char text[500];
  t_object *named = make("print", "foo");
  t_object *plain = make("print");
  // A name given as an argument is added in parentheses, while the default name is left out of the
  // text.
  object_method(named, gensym("assist"), nullptr, (void *)1, (void *)0, text);
  EXPECT_STREQ(text, " Anything to be Printed in Zel Window (foo)");
  object_method(plain, gensym("assist"), nullptr, (void *)1, (void *)0, text);
  EXPECT_STREQ(text, " Anything to be Printed in Zel Window");
}

}  // namespace
}  // namespace zel::test
