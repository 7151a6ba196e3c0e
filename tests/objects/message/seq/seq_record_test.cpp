// seq recording and editing: bytes timed from "record" or after the last
// event with "append", system-exclusive messages closed by "stop", active
// sensing dropped; moving and scaling the events; the console print-out.

#include <algorithm>

#include "objects/message/internals.h"
#include "tests/objects/message/seq/seq_testing.h"

namespace zel::test {
namespace {

// Drives a seq object by messages at hand-set times and compares what its print message puts on
// the console with the expected lines. Most tests take the two-note sequence from recorded(),
// apply one message and read the result back through print(). Logical time moves only through
// setTime and runTo, so the expected milliseconds are exact. The last test plays a sequence
// instead and checks what left the outlets.
class SeqRecord : public SeqTest {
 protected:
  // The first consoleTexts() throws away lines left by earlier messages, so the result holds only
  // what print wrote.
  std::vector<std::string> print(t_object *x) {
    consoleTexts();
    send(x, "print");
    return consoleTexts();
  }
  // Sends each number as its own int message: "144 60 100" arrives as three bytes, all at the
  // current logical time.
  void bytes(t_object *x, const std::string &list) {
    for (const t_atom &a : atomsOf(list)) send(x, std::to_string((long long)a.a_w.w_long));
  }
  // A seq holding two recorded notes, at 0 and 250 ms, recorded from a
  // time of its own (base).
  t_object *recorded() {
    // Every call starts 10000 ms later than the one before, so a test that records in a loop never
    // sets the scheduler back.
    base += 10000;
    setTime(base);
    t_object *x = makeSeq("seq");
    send(x, "record");
    bytes(x, "144 60 100");
    setTime(base + 250);
    bytes(x, "128 60 0");
    send(x, "stop");
    return x;
  }
  double base = 0;
};

TEST_F(SeqRecord, RecordsBytesWithTheirTimes) {
  t_object *x = recorded();
  EXPECT_EQ(print(x), (std::vector<std::string>{"midiseq:", "(0) 144 60 100", "(250) 128 60 0"}));
}

TEST_F(SeqRecord, BytesOutsideRecordingAreIgnored) {
  t_object *x = makeSeq("seq");
  bytes(x, "144 60 100");
  EXPECT_EQ(print(x), std::vector<std::string>{"no sequence"});
}

TEST_F(SeqRecord, StopClosesAnOpenSysex) {
  t_object *x = makeSeq("seq");
  send(x, "record");
  bytes(x, "240 1 2");
  consoleTexts();
  send(x, "stop");
  EXPECT_EQ(consoleTexts(), std::vector<std::string>{"incomplete sysex"});
  // The closing 247 was never sent: stop added it. One sysex event takes two lines of the
  // print-out.
  EXPECT_EQ(print(x), (std::vector<std::string>{"midiseq:", "(0) -> sysex start", " -> 240 1 2 247 "}));
}

TEST_F(SeqRecord, ActiveSensingIsNeverRecorded) {
  t_object *x = makeSeq("seq");
  send(x, "record");
  // 254 comes before, inside and after the note, so this also shows that it does not break up a
  // message in progress.
  bytes(x, "254 144 254 60 100 254");
  send(x, "stop");
  EXPECT_EQ(print(x), (std::vector<std::string>{"midiseq:", "(0) 144 60 100"}));
}

TEST_F(SeqRecord, AppendRecordsAfterTheLastEvent) {
  t_object *x = recorded();
  setTime(base + 5000);
  send(x, "append");
  // The pause before append does not count: the byte comes 100 ms after append and the last event
  // is at 250, which gives 350.
  setTime(base + 5100);
  bytes(x, "144 62 100");
  send(x, "stop");
  EXPECT_EQ(print(x), (std::vector<std::string>{"midiseq:", "(0) 144 60 100", "(250) 128 60 0", "(350) 144 62 100"}));
}

TEST_F(SeqRecord, RecordStartsAfresh) {
  t_object *x = recorded();
  setTime(base + 1000);
  send(x, "record");
  setTime(base + 1010);
  bytes(x, "192 3");
  send(x, "stop");
  EXPECT_EQ(print(x), (std::vector<std::string>{"midiseq:", "(10) 192 3"}));
}

TEST_F(SeqRecord, MovingAndScalingTheEvents) {
  struct Case {
    const char *message;
    std::vector<std::string> console;
    std::vector<std::string> printed;
  };
  // Delay and addeventdelay shift both events by the same amount, while hook multiplies their
  // times: 250 * 2 = 500. A refused message prints one line and leaves the times as they were.
  const Case cases[] = {
      {"delay 100", {}, {"midiseq:", "(100) 144 60 100", "(350) 128 60 0"}},
      {"delay -5", {"cannot set delay before time 0"}, {"midiseq:", "(0) 144 60 100", "(250) 128 60 0"}},
      {"addeventdelay 50", {}, {"midiseq:", "(50) 144 60 100", "(300) 128 60 0"}},
      {"addeventdelay 0", {}, {"midiseq:", "(0) 144 60 100", "(250) 128 60 0"}},
      {"addeventdelay -10", {"first event delayed before time 0"}, {"midiseq:", "(0) 144 60 100", "(250) 128 60 0"}},
      {"hook 2", {}, {"midiseq:", "(0) 144 60 100", "(500) 128 60 0"}},
      {"hook -1", {"hook: bad factor -1"}, {"midiseq:", "(0) 144 60 100", "(250) 128 60 0"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    // A fresh recording for each case, so that edits do not add up from row to row.
    t_object *x = recorded();
    consoleTexts();
    send(x, c.message);
    EXPECT_EQ(consoleTexts(), c.console);
    EXPECT_EQ(print(x), c.printed);
  }
}

TEST_F(SeqRecord, EditsOfAnEmptySequenceWarn) {
  for (const char *message : {"delay 10", "addeventdelay 10", "hook 2"}) {
    SCOPED_TRACE(message);
    t_object *x = makeSeq("seq");
    consoleTexts();
    send(x, message);
    EXPECT_EQ(consoleTexts(), std::vector<std::string>{"empty"});
  }
}

TEST_F(SeqRecord, PrintShowsTheFirstSixteenEvents) {
  std::string text;
  for (int i = 0; i < 20; ++i) text += std::to_string(i * 10) + " 144 " + std::to_string(40 + i) + " 90;\n";
  ASSERT_TRUE(folder.write("twenty.txt", text));
  t_object *x = makeSeq("seq", "twenty.txt");
  std::vector<std::string> lines = print(x);
  // The heading, sixteen events and the closing "..." make 18 lines. The last event shown is i =
  // 15: time 150, pitch 40 + 15 = 55.
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines.front(), "midiseq:");
  EXPECT_EQ(lines[1], "(0) 144 40 90");
  EXPECT_EQ(lines[16], "(150) 144 55 90");
  EXPECT_EQ(lines.back(), "...");
}

TEST_F(SeqRecord, PrintOfKindsOfEvent) {
  std::string sysex = "0 240";
  // The message has 22 bytes: 240, twenty data bytes and 247. The print-out gives the first
  // sixteen, 240 and 1 to 15, then the dots and the final byte.
  for (int i = 1; i <= 20; ++i) sysex += " " + std::to_string(i);
  ASSERT_TRUE(folder.write("kinds.txt", sysex + " 247;\n5 192 7;\n"));
  copyFixture("meta.mid");
  t_object *x = makeSeq("seq", "kinds.txt");
  EXPECT_EQ(print(x), (std::vector<std::string>{"midiseq:", "(0) -> sysex start",
                                                " -> 240 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 ... 247",
                                                "(5) 192 7"}));
  send(x, "read meta.mid");
  std::vector<std::string> lines = print(x);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], "(0) -> meta event");
  send(x, "clear");
  EXPECT_EQ(print(x), std::vector<std::string>{"no sequence"});
}

TEST_F(SeqRecord, RegisteredOnceAtStartUp) {
  EXPECT_EQ(zel::message::stepRuns("midiseq_initclass"), 1);
  EXPECT_NE(class_findbyname(gensym("box"), gensym("seq")), nullptr);
}

TEST_F(SeqRecord, FreeingWhilePlayingLeavesNoStep) {
  t_object *x = recorded();
  listen(x);
  setTime(base + 1000);
  send(x, "bang");
  // Ten ms in, the note at 0 has left, while the event at 250 is still pending when the object is
  // freed.
  runTo(base + 1010);
  // Taken off the list before the free, so that owned_ does not keep a pointer to a freed object.
  owned_.erase(std::find(owned_.begin(), owned_.end(), x));
  freeobject(x);
  runTo(base + 2000);  // the clock went with the object
  EXPECT_EQ(texts(), (std::vector<std::string>{"0 int 144", "0 int 60", "0 int 100"}));
}

}  // namespace
}  // namespace zel::test
