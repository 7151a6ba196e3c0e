// seq playback: speeds from "start", the tempo model, external clock ticks,
// meta events and the end of playback, all in exact logical time.

#include "tests/objects/message/seq/seq_testing.h"
#include "zel/host/method.h"

namespace zel::test {
namespace {

class SeqPlayback : public SeqTest {
 protected:
  // A seq holding the text sequence, listened to.
  t_object *withText(const std::string &text) {
    EXPECT_TRUE(folder.write("events.txt", text));
    t_object *x = makeSeq("seq", "events.txt");
    EXPECT_NE(x, nullptr);
    consoleTexts();
    listen(x);
    return x;
  }
  // The times at which status bytes (128 and up) left the byte outlet.
  std::vector<double> statusTimes() const {
    std::vector<double> out;
    for (const Timed &t : heard())
      if (t.text.rfind("0 int ", 0) == 0 && std::stol(t.text.substr(6)) >= 128) out.push_back(t.time);
    return out;
  }
  double doneTime() const {
    for (const Timed &t : heard())
      if (t.text == "1 bang") return t.time;
    return -1;
  }
};

constexpr const char *kThree = "0 144 60 100;\n100 144 62 100;\n300 128 60 0;\n";

TEST_F(SeqPlayback, StartRateSetsTheSpeed) {
  struct Case {
    const char *message;
    std::vector<double> times;
  };
  const Case cases[] = {
      {"start 2048", {0, 50, 150}},
      {"start 512", {0, 200, 600}},
      {"start 0", {0, 100, 300}},
      {"start 1024", {0, 100, 300}},
      {"bang", {0, 100, 300}},
  };
  t_object *x = withText(kThree);
  double at = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    forget();
    setTime(at);
    send(x, c.message);
    runTo(at + 2000);
    std::vector<double> times = statusTimes();
    ASSERT_EQ(times.size(), c.times.size());
    for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], at + c.times[i], 1e-6) << i;
    EXPECT_NEAR(doneTime(), at + c.times.back(), 1e-6);
    at += 5000;
  }
}

TEST_F(SeqPlayback, PlaysEveryByteInOrderAndThenBangs) {
  t_object *x = withText("0 144 60 100;\n10 192 5;\n");
  send(x, "bang");
  runTo(100);
  EXPECT_EQ(texts(), (std::vector<std::string>{"0 int 144", "0 int 60", "0 int 100", "0 int 192", "0 int 5",
                                               "1 bang"}));
}

TEST_F(SeqPlayback, StopEndsPlayback) {
  t_object *x = withText(kThree);
  send(x, "bang");
  runTo(150);
  send(x, "stop");
  runTo(1000);
  EXPECT_EQ(statusTimes().size(), 2u);
  EXPECT_EQ(doneTime(), -1);
}

TEST_F(SeqPlayback, TempoScalesTheSpeedFactor) {
  t_object *x = withText(kThree);
  // 60 against 120 halves the speed factor: twice as slow.
  send(x, "tempo 60");
  EXPECT_DOUBLE_EQ(object_attr_getfloat(x, gensym("tempo")), 60.0);
  send(x, "tempo 0.5");  // below 1: ignored
  EXPECT_DOUBLE_EQ(object_attr_getfloat(x, gensym("tempo")), 60.0);
  send(x, "bang");
  runTo(2000);
  std::vector<double> times = statusTimes();
  ASSERT_EQ(times.size(), 3u);
  EXPECT_NEAR(times[1], 200, 1e-6);
  EXPECT_NEAR(times[2], 600, 1e-6);
}

// A client that counts the notices of one attribute.
struct Watcher {
  t_object ob;
  long tempoNotices;
};
void watcherNotify(Watcher *w, t_symbol *s, t_symbol *msg, void *, void *data) {
  if (msg == gensym("attr_modified") && data && static_cast<t_attribute *>(data)->name == gensym("tempo"))
    ++w->tempoNotices;
  (void)s;
}

TEST_F(SeqPlayback, TempoWithoutValueResetsAndTouchesOnlyOnChange) {
  static t_class *c = [] {
    t_class *k = class_new("seqtest_watcher", nullptr, nullptr, sizeof(Watcher), nullptr, 0);
    class_addmethod(k, zel::asMethod(watcherNotify), "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  t_object *x = withText(kThree);
  auto *w = static_cast<Watcher *>(object_alloc(c));
  w->tempoNotices = 0;
  object_attach_byptr_register(w, x, gensym("box"));
  send(x, "tempo");
  EXPECT_EQ(w->tempoNotices, 0) << "already 120";
  send(x, "tempo 90");
  EXPECT_EQ(w->tempoNotices, 1);
  send(x, "tempo");
  EXPECT_EQ(w->tempoNotices, 2);
  EXPECT_DOUBLE_EQ(object_attr_getfloat(x, gensym("tempo")), 120.0);
  // Back at the normal speed.
  send(x, "bang");
  runTo(2000);
  ASSERT_EQ(statusTimes().size(), 3u);
  EXPECT_NEAR(statusTimes()[2], 300, 1e-6);
  object_detach_byptr(w, x);
  freeobject(&w->ob);
}

TEST_F(SeqPlayback, SequenceTempoCannotBeSetFromAMessage) {
  t_object *x = withText(kThree);
  send(x, "sequencetempo 60");
  EXPECT_DOUBLE_EQ(object_attr_getfloat(x, gensym("sequencetempo")), 120.0);
}

TEST_F(SeqPlayback, TicksDrivePlayback) {
  // Ticks 41 ms apart: each advances 20.83333333 sequence ms, at a time
  // scale of 41 / 20.83333333.
  t_object *x = withText("0 144 60 100;\n10 144 62 100;\n30 144 64 100;\n50 128 60 0;\n");
  send(x, "start -1");
  runTo(0);
  EXPECT_TRUE(heard().empty()) << "waits for ticks";
  send(x, "tick");  // the reference only
  runTo(41);
  EXPECT_TRUE(heard().empty());
  send(x, "tick");
  runTo(82);
  const double scale = 41 / 20.83333333;
  std::vector<double> times = statusTimes();
  ASSERT_EQ(times.size(), 2u);
  EXPECT_NEAR(times[0], 41, 1e-6);
  EXPECT_NEAR(times[1], 41 + 10 * scale, 1e-6);
  send(x, "tick");
  runTo(123);
  EXPECT_EQ(statusTimes().size(), 3u);
  send(x, "tick");
  runTo(200);
  times = statusTimes();
  ASSERT_EQ(times.size(), 4u);
  EXPECT_NEAR(times[2], 82, 1e-6);
  EXPECT_NEAR(times[3], 123, 1e-6);
  EXPECT_NEAR(doneTime(), 123, 1e-6);
}

TEST_F(SeqPlayback, TickIntervalIsClipped) {
  struct Case {
    double interval, scale;
  };
  for (const Case &c : {Case{1, 2 / 20.83333333}, Case{5000, 1249.9999998 / 20.83333333}}) {
    SCOPED_TRACE(c.interval);
    forget();
    t_object *x = withText("0 144 60 100;\n10 128 60 0;\n");
    forget();
    setTime(10000);
    send(x, "start -1");
    send(x, "tick");
    setTime(10000 + c.interval);
    send(x, "tick");
    runTo(10000 + c.interval + 100000);
    std::vector<double> times = statusTimes();
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NEAR(times[1] - times[0], 10 * c.scale, 1e-6);
  }
}

TEST_F(SeqPlayback, TicksOutsideTickModeOnlyKeepTheTime) {
  t_object *x = withText(kThree);
  send(x, "tick");
  send(x, "bang");
  send(x, "tick");
  runTo(1000);
  EXPECT_EQ(statusTimes().size(), 3u);
  EXPECT_NEAR(statusTimes()[2], 300, 1e-6);
}

class SeqMeta : public SeqPlayback {};

TEST_F(SeqMeta, MetaEventsLeaveTheMetaOutlet) {
  copyFixture("meta.mid");
  t_object *x = makeSeq("seq", "meta.mid");
  ASSERT_NE(x, nullptr);
  listen(x);
  send(x, "bang");
  runTo(5000);
  // Types: text, sequence number (one integer), an unknown type (its
  // bytes), a tempo of two bytes (no tempo: its bytes), a tempo of 0 (no
  // tempo), an end of track carrying a byte; the plain end of track is
  // three bytes and sends nothing.
  EXPECT_EQ(texts(), (std::vector<std::string>{"2 meta text hello", "2 meta sequencenumber 258",
                                               "2 meta unknown 7 8", "2 meta tempo 7 161", "2 meta tempo 0 0 0",
                                               "2 meta endoftrack 0", "1 bang"}));
  EXPECT_DOUBLE_EQ(object_attr_getfloat(x, gensym("sequencetempo")), 120.0);
}

TEST_F(SeqMeta, TempoEventsSetTheSequenceTempo) {
  copyFixture("tempo.mid");
  t_object *x = makeSeq("seq", "tempo.mid");
  ASSERT_NE(x, nullptr);
  EXPECT_DOUBLE_EQ(object_attr_getfloat(x, gensym("sequencetempo")), 120.0);
  listen(x);
  send(x, "bang");
  runTo(10000);
  std::vector<std::string> metas;
  for (const std::string &t : texts())
    if (t.rfind("2 ", 0) == 0) metas.push_back(t);
  EXPECT_EQ(metas, (std::vector<std::string>{"2 meta tempo 120.", "2 meta tempo 60."}));
  EXPECT_DOUBLE_EQ(object_attr_getfloat(x, gensym("sequencetempo")), 60.0);
  EXPECT_DOUBLE_EQ(object_attr_getfloat(x, gensym("tempo")), 60.0);
}

TEST_F(SeqMeta, OverrideKeepsThePlaybackTempo) {
  copyFixture("tempo.mid");
  t_object *x = makeSeq("seq", "tempo.mid @overridetempo 1");
  ASSERT_NE(x, nullptr);
  listen(x);
  send(x, "bang");
  runTo(10000);
  EXPECT_DOUBLE_EQ(object_attr_getfloat(x, gensym("sequencetempo")), 60.0);
  EXPECT_DOUBLE_EQ(object_attr_getfloat(x, gensym("tempo")), 120.0);
  // The note at 1500 sequence ms comes after the halving at 500 ms: the
  // last 1000 ms play twice as fast.
  std::vector<double> times = statusTimes();
  ASSERT_EQ(times.size(), 4u);
  EXPECT_NEAR(times[1], 500, 1e-6);
  EXPECT_NEAR(times[2], 1000, 1e-6);
  EXPECT_NEAR(times[3], 1500, 1e-6);
}

// A standard MIDI file of one track holding the events (delta-timed bytes).
std::string midiFile(const std::string &events) {
  std::string track = events + std::string("\x00\xFF\x2F\x00", 4);
  std::string out("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xE0MTrk", 18);
  for (int shift = 24; shift >= 0; shift -= 8) out += (char)((track.size() >> shift) & 0xFF);
  return out + track;
}

TEST_F(SeqMeta, LongTextIsCutAtACharacterBoundary) {
  // 1023 letters and then a two-byte character across the 1024-byte limit.
  std::string text = std::string(1023, 'a') + "\xC3\xA9" + std::string(100, 'b');
  std::string event("\x00\xFF\x01", 3);
  event += (char)(0x80 | (text.size() >> 7));
  event += (char)(text.size() & 0x7F);
  ASSERT_TRUE(folder.write("long.mid", midiFile(event + text)));
  t_object *x = makeSeq("seq", "long.mid");
  ASSERT_NE(x, nullptr);
  listen(x);
  send(x, "bang");
  runTo(100);
  ASSERT_FALSE(heard().empty());
  EXPECT_EQ(heard()[0].text, "2 meta text " + std::string(1023, 'a'));
}

}  // namespace
}  // namespace zel::test
