// follow: a score of 60 62 64 65 67, one note every 100 ms (each ended by a
// note-on of velocity 0 50 ms later), followed through skipped, repeated
// and wrong notes; "next"; the arguments; recording and playing a score.

#include "tests/objects/message/seq/seq_testing.h"

namespace zel::test {
namespace {

class Follow : public SeqTest {
 protected:
  void SetUp() override {
    SeqTest::SetUp();
    copyFixture("score.txt");
  }
  t_object *follower(const std::string &args = "score.txt") {
    t_object *x = makeSeq("follow", args);
    EXPECT_NE(x, nullptr);
    consoleTexts();
    listen(x);
    return x;
  }
  // What the score-number outlet reported since the last call.
  std::vector<std::string> reported() {
    std::vector<std::string> out;
    for (const std::string &t : takeTexts())
      if (t.rfind("0 int ", 0) == 0) out.push_back(t.substr(6));
    return out;
  }
  using V = std::vector<std::string>;
};

TEST_F(Follow, FollowsThroughSkippedAndRepeatedNotes) {
  t_object *x = follower("score.txt 2 150");
  send(x, "follow 0");
  EXPECT_EQ(reported(), V{"0"});
  send(x, "60");
  EXPECT_EQ(reported(), V{"1"});
  send(x, "64");  // 62 skipped and remembered
  EXPECT_EQ(reported(), (V{"2", "3"}));
  send(x, "62");  // the skipped note, late: no move
  EXPECT_EQ(reported(), V{});
  send(x, "67");
  EXPECT_EQ(reported(), (V{"4", "5"}));
}

TEST_F(Follow, GivesUpBeyondTheSkipLimit) {
  // Skip limit 0: 60 skipped sets the deadline at 150 ms, 64 at 200 ms lies
  // beyond it.
  t_object *x = follower("score.txt 0");
  send(x, "follow 0");
  reported();
  send(x, "64");
  EXPECT_EQ(reported(), V{});
  send(x, "60");  // still at the first note
  EXPECT_EQ(reported(), V{"1"});
}

TEST_F(Follow, WrongNotesAreIgnored) {
  t_object *x = follower();
  send(x, "follow 0");
  reported();
  send(x, "30");
  EXPECT_EQ(reported(), V{});
  send(x, "60");
  EXPECT_EQ(reported(), V{"1"});
}

TEST_F(Follow, OctaveFlagMatchesAnOctaveAway) {
  t_object *plain = follower();
  send(plain, "follow 0");
  send(plain, "72");
  t_object *octave = follower("-o score.txt");
  send(octave, "follow 0");
  reported();
  send(octave, "72");
  EXPECT_EQ(reported(), V{"1"});
  send(octave, "50");
  EXPECT_EQ(reported(), V{"2"});
}

TEST_F(Follow, FollowStartsAtTheNthNote) {
  struct Case {
    const char *message;
    const char *count;
    std::vector<std::string> console;
  };
  const Case cases[] = {
      {"follow 2", "2", {}},
      {"follow 5", "5", {}},
      {"follow 9", "5", {"still end of score"}},
      {"follow 9223372036854775807", "5", {"still end of score"}},
      {"follow -3", "0", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    t_object *x = follower();
    send(x, c.message);
    EXPECT_EQ(reported(), V{c.count});
    EXPECT_EQ(consoleTexts(), c.console);
  }
}

TEST_F(Follow, NextMovesOnAsIfMatched) {
  t_object *x = follower();
  send(x, "next");
  EXPECT_EQ(consoleTexts(), V{"next: need to turn on follow"});
  send(x, "follow 3");
  takeTexts();
  send(x, "next");  // 65 comes out of the pitch outlet
  EXPECT_EQ(takeTexts(), (V{"1 int 65", "0 int 4"}));
  send(x, "next");
  EXPECT_EQ(takeTexts(), (V{"1 int 67", "0 int 5"}));
  send(x, "next");
  EXPECT_EQ(consoleTexts(), V{"end of score"});
  EXPECT_EQ(takeTexts(), V{});
  send(x, "67");  // nothing left to match
  EXPECT_EQ(takeTexts(), V{});
}

TEST_F(Follow, StopEndsFollowing) {
  t_object *x = follower();
  send(x, "follow 0");
  send(x, "stop");
  reported();
  send(x, "60");
  EXPECT_EQ(reported(), V{});
}

TEST_F(Follow, BadArguments) {
  struct Case {
    const char *args;
    std::vector<std::string> console;
  };
  const Case cases[] = {
      {"5", {"bad filename"}},
      {"-o 5", {"bad filename"}},
      {"score.txt two", {"reading score.txt", "third arg needs an integer"}},
      {"score.txt 2 wide", {"reading score.txt", "fourth arg needs an integer"}},
      {"missing.txt", {"could not locate missing.txt", "couldn't read missing.txt"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    consoleTexts();
    t_object *x = makeSeq("follow", c.args);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(consoleTexts(), c.console);
  }
}

TEST_F(Follow, RecordsPlayedPitchesAsNoteOns) {
  t_object *x = follower("");
  send(x, "record");
  send(x, "60");
  setTime(120);
  send(x, "190");  // seven bits: 62
  send(x, "stop");
  send(x, "print");
  EXPECT_EQ(consoleTexts(), (V{"midiseq:", "(0) 144 60 60", "(120) 144 62 60"}));
  send(x, "follow 0");
  reported();
  send(x, "62");
  EXPECT_EQ(reported(), (V{"1", "2"}));
}

TEST_F(Follow, PlaysTheScoreAsPitches) {
  t_object *x = follower();
  send(x, "start");
  runTo(1000);
  // Every note-on's pitch, those of velocity 0 too.
  std::vector<std::string> pitches;
  std::vector<double> times;
  for (const Timed &t : heard()) {
    pitches.push_back(t.text);
    times.push_back(t.time);
  }
  EXPECT_EQ(pitches, (V{"1 int 60", "1 int 60", "1 int 62", "1 int 62", "1 int 64", "1 int 64", "1 int 65",
                        "1 int 65", "1 int 67", "1 int 67"}));
  ASSERT_EQ(times.size(), 10u);
  EXPECT_NEAR(times[9], 450, 1e-6);
}

TEST_F(Follow, ThePitchParserKeepsRunningStatus) {
  t_object *x = follower("");
  for (const char *b : {"144", "60", "100", "62", "0", "128", "64", "0", "61", "153", "70", "1"})
    send(x, std::string("in1 ") + b);
  EXPECT_EQ(takeTexts(), (V{"1 int 60", "1 int 62", "1 int 70"}));
}

TEST_F(Follow, ALongRunOfSkipsKeepsSixteen) {
  // Forty notes of pitch 40 + i, 100 ms apart; skipping 30 of them at once
  // with a wide window remembers the last sixteen.
  std::string text;
  for (int i = 0; i < 40; ++i) text += std::to_string(i * 100) + " 144 " + std::to_string(40 + i) + " 90;\n";
  ASSERT_TRUE(folder.write("long.txt", text));
  t_object *x = follower("long.txt 100 30000");
  send(x, "follow 0");
  reported();
  send(x, "70");
  EXPECT_EQ(reported().size(), 31u);
  send(x, "69");  // remembered
  send(x, "50");  // one of the first fourteen: forgotten, a wrong note
  EXPECT_EQ(reported(), V{});
  send(x, "71");
  EXPECT_EQ(reported(), V{"32"});
}

}  // namespace
}  // namespace zel::test
