// MIDI feedback over the loopback driver: output ports marked for mapping
// get the parameters' values back, read here from the matching inputs.

#include <cmath>

#include "kernel/sys/midi_internal.h"
#include "tests/parameters/mapping/mapping_testing.h"
#include "zel/fileformat.h"
#include "zel/path.h"
#include "zel/sched.h"
#include "zel/systime.h"

using namespace zel::test;
using namespace zel::mapping;

namespace {

class MappingFeedback : public MappingTest {
 protected:
  void SetUp() override {
    MappingTest::SetUp();
    parameter_map_reset_fourteenbit();
    sysmidi_createinstance();
    ASSERT_NE(sysmidi_getinstance(), nullptr);
    short path = 0;
    char file[MAX_FILENAME_CHARS] = "";
    ASSERT_EQ(path_frompathname(ZEL_TEST_BUNDLES "/zelmidiloop.zlo", &path, file), 0);
    t_fourcc type = 0;
    fileformat_cstrtofiletype("iLaX", &type);
    ASSERT_EQ(sysmidi_trydriver(type, path, "zelmidiloop.zlo"), 0);
    // Letters a, b and channel offsets 0, 16.
    object_method(sysmidi_getinstance(), gensym("autosetup"));
    for (int i = 0; i < 2; ++i) {
      out_[i] = sysmidi_nametoport(gensym(i ? "Loop 2" : "Loop 1"), 0);
      in_[i] = sysmidi_nametoport(gensym(i ? "Loop 2" : "Loop 1"), 1);
      ASSERT_NE(out_[i], nullptr);
      ASSERT_NE(in_[i], nullptr);
      sysmidi_domappingenable(out_[i], 0, 0);
    }
    ASSERT_EQ(out_[1]->channeloffset, 16);
    // One clock a poll, so what a tick sent waits in the queue for the
    // test instead of being dispatched by the same poll.
    sched_setpollthrottle(1, &throttle_);
  }
  void TearDown() override {
    for (t_midiportinfo *p : out_)
      if (p) sysmidi_domappingenable(p, 0, 0);
    received();
    sched_setpollthrottle(throttle_, nullptr);
    MappingTest::TearDown();
    zel::midi::destroyInstance();
  }
  static double now() {
    double t = 0;
    clock_getftime(&t);
    return t;
  }
  // Runs the clocks due by the logical time, keeping what they send.
  void runUntil(double t) {
    for (int i = 0; i < 16; ++i) {
      sched_takepoll(1, t);
      for (std::string &m : received()) got_.push_back(m);
    }
  }
  // What came back since the last look, "port: b b b" per message.
  std::vector<std::string> received() {
    std::vector<std::string> out;
    out.swap(got_);
    t_midipacketheader h{};
    t_midipacketdata d{};
    while (sysmidi_rcvpacket(&h, &d) == 0) {
      std::string s = h.port == in_[1] ? "2:" : "1:";
      for (t_atom_long i = 0; i < h.length && i < 16; ++i) s += " " + std::to_string(d.bytes[i]);
      out.push_back(s);
      if (d.block) sysmem_freeptr(d.block);
    }
    return out;
  }
  std::vector<std::string> got_;
  long throttle_ = 0;
  // A value set from elsewhere, and the hub telling the table of it as
  // its value update does.
  void changed(t_object *p, const char *name, double v) {
    setValue(p, name, v);
    parameter_map_valueof_set(p, gensym(name));
  }
  t_midiportinfo *in_[2] = {nullptr, nullptr};
  t_midiportinfo *out_[2] = {nullptr, nullptr};
};

TEST_F(MappingFeedback, NothingIsArmedWithoutAMarkedPort) {
  t_object *p = patcherWith({"cutoff"});
  file(p, "midi", "7.ctrl.0.chan.midi", "cutoff", 0, 127);
  midi(3, 7, 100, 0, in_[0], 0);
  changed(p, "cutoff", 3);
  runUntil(now() + 1000);
  EXPECT_TRUE(table(p)->outgoing->empty());
  EXPECT_TRUE(received().empty());
}

TEST_F(MappingFeedback, AMovingControllerHearsBackOnly200msAfterItsLastMessage) {
  t_object *p = patcherWith({"cutoff"});
  sysmidi_domappingenable(out_[0], 1, 0);
  file(p, "midi", "7.ctrl.0.chan.midi", "cutoff", 0, 127);
  double t0 = now();
  midi(3, 7, 90, 0, in_[0], 0);
  runUntil(t0 + 100);
  midi(3, 7, 100, 0, in_[0], 0);
  double t1 = now();
  runUntil(t1 + 150);
  EXPECT_TRUE(received().empty());
  runUntil(t1 + 250);
  EXPECT_EQ(received(), std::vector<std::string>{"1: 176 7 100"});
  runUntil(t1 + 1000);
  EXPECT_TRUE(received().empty());
}

TEST_F(MappingFeedback, OtherChangesSendTheFullRangePositionAtOnce) {
  t_object *p = patcherWith({"cutoff"});
  sysmidi_domappingenable(out_[0], 1, 0);
  // The mapping's own range does not change what is sent.
  file(p, "midi", "7.ctrl.0.chan.midi", "cutoff", 0.2 * 127, 0.8 * 127);
  changed(p, "cutoff", 127 * 0.25);
  runUntil(now());
  EXPECT_EQ(received(), std::vector<std::string>{"1: 176 7 32"});
}

TEST_F(MappingFeedback, NotesSendTheirVelocity) {
  t_object *p = patcherWith({"pad"});
  sysmidi_domappingenable(out_[0], 1, 0);
  file(p, "midi", "60.note.0.chan.midi", "pad", 0, 127, "trigger 1");
  changed(p, "pad", 127);
  runUntil(now());
  EXPECT_EQ(received(), std::vector<std::string>{"1: 144 60 64"});
  midi(1, 60, 99, 0, in_[0], 0);
  runUntil(now() + 250);
  EXPECT_EQ(received(), std::vector<std::string>{"1: 144 60 99"});
}

TEST_F(MappingFeedback, FourteenBitSendsBothHalvesAndTheCurveIsUndone) {
  t_object *p = patcherWith({"fine", "curved"});
  setAttr(rec(p, "obj-1"), "parameter_range", "0 1");
  setAttr(rec(p, "obj-2"), "parameter_range", "0 1");
  sysmidi_domappingenable(out_[0], 1, 0);
  file(p, "midi", "7.ctrl14.0.chan.midi", "fine", 0, 1);
  file(p, "midi", "8.ctrl.0.chan.midi", "curved", 0, 1, "scale 2.0");
  changed(p, "fine", 0.5);
  runUntil(now());
  long l = std::lround(0.5 * 16383);
  EXPECT_EQ(received(), (std::vector<std::string>{"1: 176 7 " + std::to_string(l >> 7),
                                                  "1: 176 39 " + std::to_string(l & 0x7F)}));
  changed(p, "curved", 0.25);
  runUntil(now());
  EXPECT_EQ(received(), std::vector<std::string>{"1: 176 8 64"});
}

TEST_F(MappingFeedback, ThePortsChannelOffsetIsTakenOffAndPortsThatCannotCarryItAreSkipped) {
  t_object *p = patcherWith({"cutoff"});
  sysmidi_domappingenable(out_[0], 1, 0);
  sysmidi_domappingenable(out_[1], 1, 0);
  file(p, "midi", "7.ctrl.17.chan.midi", "cutoff", 0, 127);
  changed(p, "cutoff", 127);
  runUntil(now());
  EXPECT_EQ(received(), std::vector<std::string>{"2: 177 7 127"});
}

}  // namespace
