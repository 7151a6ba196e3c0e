// The message box: what leaves its outlet for a bang, a number or a list,
// what "set" and typed text change, where a ";" sends, and what it saves.

#include <string>
#include <vector>

#include "tests/objects/message/message_testing.h"
#include "tests/support/json_fixture.h"

namespace zel::test {
namespace {

// Most cases build a message box from JSON in a patcher made on first use, attach a probe, send
// text into the inlet and compare what comes out as strings. Saved values are read back by having
// the box write itself into a dictionary. The boxes are not entered in owned_; they live in the
// patcher, which teardown frees.
class MessageBoxTest : public MessageTest {
 protected:
  void TearDown() override {
    // The probes' sources and recorders go while the boxes still exist; freeing the patcher first
    // would leave the probes attached to boxes that are gone. The base teardown then finds no
    // probes and frees only what make() produced.
    probes_.clear();
    if (patcher_) freeobject(patcher_);
    patcher_ = nullptr;
    MessageTest::TearDown();
  }
  t_object *messageBox(const std::string &text) {
    if (!patcher_) {
      // Cleared so that the new patcher does not pick up a parent left in "#P".
      gensym("#P")->s_thing = nullptr;
      patcher_ = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    }
    // The text is pasted into the JSON unescaped, so a case's text must not contain a bare quote
    // or backslash.
    return newObjectFromJson(patcher_, R"({"box":{"zelclass":"message","text":")" + text +
                                           R"(","patching_rect":[10,10,80,22]}})");
  }
  static std::string saved(t_object *box, const char *key) {
    t_dictionary *d = dictionary_new();
    jbox_appendtodictionary(box, d);
    // Stays null when the key is not found, so a missing key and an empty value both come back as
    // "".
    t_symbol *s = nullptr;
    dictionary_getsym(d, gensym(key), &s);
    std::string out = s ? s->s_name : "";
    freeobject(reinterpret_cast<t_object *>(d));
    return out;
  }
  // What reached the console, for a failure's message.
  std::string posted() {
    std::string out;
    for (const ConsoleLine &l : console_.take()) out += l.text + "\n";
    return out;
  }
  t_object *patcher_ = nullptr;
};

TEST_F(MessageBoxTest, SendsItsTextWithTheArgumentsOfWhatCameIn) {
  struct Case {
    const char *text, *input;
    std::vector<std::string> out;
  };
  // The input's atoms fill the placeholders by position, so "4 5" into "$2 $1" gives the list 5 4.
  // A comma splits the text into separate messages, and a placeholder inside a word joins it, as
  // in "3-vol".
  const Case cases[] = {
      {"3", "bang", {"0 int 3"}},
      {"1 2 3", "bang", {"0 list 1 2 3"}},
      {"foo bar", "bang", {"0 foo bar"}},
      {"foo $1", "7", {"0 foo 7"}},
      {"$1", "2.5", {"0 float 2.5"}},
      {"$2 $1", "4 5", {"0 list 5 4"}},
      {"a, b 2", "bang", {"0 a", "0 b 2"}},
      {"set 1", "bang", {"0 set 1"}},
      {"$1-vol", "3", {"0 3-vol"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.text) + " <- " + c.input);
    t_object *m = messageBox(c.text);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(object_classname(m), gensym("message"));
    Probe &p = probe(m);
    // Drops what making the box printed, so that a failure shows only the lines caused by the
    // send.
    console_.take();
    p.send(0, c.input);
    EXPECT_EQ(p.take(), c.out) << posted();
  }
}

TEST_F(MessageBoxTest, ABangSendsWithTheLastArgumentsAgain) {
  t_object *m = messageBox("n $1 $2");
  Probe &p = probe(m);
  // A bang brings no arguments, so 8 and 9 are used again until "1 2 3" replaces them; its third
  // atom has no placeholder and does not appear.
  p.send(0, "8 9");
  p.send(0, "bang");
  p.send(0, "1 2 3");
  p.send(0, "bang");
  EXPECT_EQ(p.take(), (std::vector<std::string>{"0 n 8 9", "0 n 8 9", "0 n 1 2", "0 n 1 2"}));
}

TEST_F(MessageBoxTest, SetChangesTheTextWithoutSendingAndTheNewTextIsSaved) {
  t_object *m = messageBox("old");
  Probe &p = probe(m);
  // The "$1" is stored as a placeholder and not filled in here, which is why the 5 sent later
  // yields "hello 5".
  p.send(0, "set hello $1");
  EXPECT_EQ(p.take(), std::vector<std::string>{});
  EXPECT_EQ(saved(m, "text"), "hello $1");
  p.send(0, "5");
  EXPECT_EQ(p.take(), std::vector<std::string>{"0 hello 5"});
  p.send(0, "set");
  p.send(0, "bang");
  EXPECT_EQ(p.take(), std::vector<std::string>{}) << "an empty message box sends nothing";
}

TEST_F(MessageBoxTest, TypedTextBecomesTheMessage) {
  t_object *m = messageBox("");
  Probe &p = probe(m);
  // Setting the field's text stands for typing; "enter" then makes it the message, and the comma
  // splits it into two ints.
  object_method(jbox_get_textfield(m), gensym("settext"), "10, 20");
  object_method(m, gensym("enter"));
  p.send(0, "bang");
  EXPECT_EQ(p.take(), (std::vector<std::string>{"0 int 10", "0 int 20"}));
  EXPECT_EQ(saved(m, "text"), "10, 20");
}

TEST_F(MessageBoxTest, AfterASemicolonTheFirstWordNamesTheReceiver) {
  t_object *r = make("receive", "mbtarget");
  ASSERT_NE(r, nullptr);
  Probe &heard = probe(r);
  // With 6 coming in, the part before the semicolon leaves the outlet as 1, while the rest reaches
  // the receive object as the list 4 6, without the receiver's name.
  t_object *m = messageBox("1; mbtarget 4 $1");
  Probe &p = probe(m);
  p.send(0, "6");
  EXPECT_EQ(p.take(), std::vector<std::string>{"0 int 1"});
  EXPECT_EQ(heard.take(), std::vector<std::string>{"0 list 4 6"});
}

TEST_F(MessageBoxTest, IsSavedAsAMessageBoxWithItsTextAndHasOneInletAndOneOutlet) {
  t_object *m = messageBox("hello $1, world");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(saved(m, "zelclass"), "message");
  EXPECT_EQ(saved(m, "text"), "hello $1, world");
  EXPECT_NE(jbox_getinlet(m, 0), nullptr);
  // Null at index 1 is what shows there is no second inlet.
  EXPECT_EQ(jbox_getinlet(m, 1), nullptr);
  EXPECT_NE(jbox_getoutlet(m, 0), nullptr);
  EXPECT_EQ(jbox_getoutlet(m, 1), nullptr);
}

TEST_F(MessageBoxTest, TheOldCreationMessageMakesOneWithItsText) {
  gensym("#P")->s_thing = nullptr;
  // Kept in patcher_ so that teardown frees it together with the box the message creates.
  patcher_ = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  std::vector<t_atom> args = atomsOf("40 30 60 196617 go 2");
  t_atom rv;
  object_method_typed(patcher_, gensym("message"), (long)args.size(), args.data(), &rv);
  // The patcher was empty before, so its first object is the new box; the first two arguments are
  // its x and y, and the trailing "go 2" is its text.
  t_object *m = jpatcher_get_firstobject(patcher_);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(object_classname(m), gensym("message"));
  t_rect r{};
  jbox_get_patching_rect(m, &r);
  EXPECT_EQ(r.x, 40);
  EXPECT_EQ(r.y, 30);
  Probe &p = probe(m);
  p.send(0, "bang");
  EXPECT_EQ(p.take(), std::vector<std::string>{"0 go 2"});
}

}  // namespace
}  // namespace zel::test
