/*
 * Sends MIDI packets to a scheduler, through the function bound for drivers and through
 * dispatchMidi, and checks which hooks hear them and with what bytes. The fixture installs three
 * hooks that append to one shared list, so a test can read the order of the calls as well as their
 * content. The port record keeps state from one packet to the next, which the real-time and system
 * exclusive tests rely on. The last test does without the fixture and checks a scheduler's
 * attributes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/sys/midiport_internal.h"
#include "tests/kernel/sys/sched_testing.h"

namespace {

using namespace zel::test;

struct Call {
  std::string hook;
  t_atom_long kind;  // input hook: the kind; others: the record's kind
  std::vector<unsigned char> bytes;
};

std::vector<Call> g_calls;

void inputHook(t_midiportinfo *, t_atom_long kind, unsigned char *bytes, long length) {
  // Copied, so the record stays readable whatever becomes of the packet's buffer.
  g_calls.push_back({"input", kind, std::vector<unsigned char>(bytes, bytes + length)});
}
void mappingHook(t_midiinputstate *in, t_midiportinfo *, unsigned char *bytes) {
  // This hook gets no length of its own; the count comes from the input record, which for a note
  // leaves out the status byte.
  g_calls.push_back({"mapping", in->kind, std::vector<unsigned char>(bytes, bytes + in->length)});
}
void stdinHook(t_scheduler *, t_midiinputstate *in, t_midiportinfo *, unsigned char *bytes) {
  g_calls.push_back({"stdin", in->kind, std::vector<unsigned char>(bytes, bytes + in->length)});
}

class SchedMidi : public SchedTest {
 protected:
  t_midiportinfo port{};
  t_scheduler *s = nullptr;
  void SetUp() override {
    SchedTest::SetUp();
    g_calls.clear();
    // With 16 here, status byte 0x91, whose low four bits are 1, gives channel 16 + 1 = 17.
    port.channeloffset = 16;
    sched_set_midiin_sendinput_method(fn(inputHook));
    sched_set_stdin_handlemapping_method(fn(mappingHook));
    sched_set_stdin_sendinput_method(fn(stdinHook));
    s = scheduler_new();
  }
  void TearDown() override {
    sched_set_midiin_sendinput_method(nullptr);
    sched_set_stdin_handlemapping_method(nullptr);
    sched_set_stdin_sendinput_method(nullptr);
    freeobject(reinterpret_cast<t_object *>(s));
    SchedTest::TearDown();
  }
};

TEST_F(SchedMidi, ADriversPacketReachesTheInputHookAtItsTime) {
  unsigned char note[] = {0x91, 0x40, 0x7F};
  // The symbol's s_thing holds a function's address, not an object, so it is cast to that
  // function's type before the call.
  auto bound = reinterpret_cast<void (*)(void *, unsigned char *, long, t_scheduler *, double)>(
      gensym("sched_midipacket_scheduler")->s_thing);
  ASSERT_EQ(bound, &sched_midipacket_scheduler);
  bound(&port, note, 3, s, 1234.5);
  ASSERT_EQ(g_calls.size(), 1u) << "outside a poll only the input hook hears it";
  EXPECT_EQ(g_calls[0].hook, "input");
  EXPECT_EQ(g_calls[0].kind, 2);
  EXPECT_EQ(g_calls[0].bytes, std::vector<unsigned char>(note, note + 3));
  EXPECT_EQ(port.input.kind, 1);
  EXPECT_EQ(port.input.channel, 17);
  EXPECT_EQ(port.input.length, 2) << "what goes on starts after the status byte";
  EXPECT_EQ(s->s_time.load(), 1234.5);
}

TEST_F(SchedMidi, FromAPollTheStandardInputHooksFollow) {
  unsigned char cc[] = {0xB0, 0x07, 0x64};
  zel::sched::dispatchMidi(&port, cc, 3, s, true, 10);
  std::vector<std::string> hooks;
  for (const Call &c : g_calls) hooks.push_back(c.hook);
  EXPECT_EQ(hooks, (std::vector<std::string>{"input", "mapping", "stdin"}));
  EXPECT_EQ(g_calls[2].kind, 3);
  EXPECT_EQ(g_calls[2].bytes, (std::vector<unsigned char>{0x07, 0x64}));
}

TEST_F(SchedMidi, RealTimeBytesGoAloneAndKeepTheMessageState) {
  unsigned char note[] = {0x90, 0x3C, 0x40};
  zel::sched::dispatchMidi(&port, note, 3, s, true, 0);
  g_calls.clear();
  // Two bytes go in but only 0xF8 may come out: a real-time message is one byte long, and the 0x00
  // after it is dropped.
  unsigned char clock[] = {0xF8, 0x00};
  zel::sched::dispatchMidi(&port, clock, 2, s, true, 0);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].kind, 1);
  EXPECT_EQ(g_calls[0].bytes, std::vector<unsigned char>{0xF8});
  EXPECT_EQ(port.input.kind, 1) << "running status of the note stays";
}

TEST_F(SchedMidi, SystemExclusiveSpansPacketsUntilItsEnd) {
  unsigned char start[] = {0xF0, 0x7E, 0x01};
  unsigned char end[] = {0x02, 0xF7};
  zel::sched::dispatchMidi(&port, start, 3, s, false, 0);
  // The second packet starts with a plain data byte, 0x02, so this flag is what marks it as part
  // of the same message.
  EXPECT_EQ(port.input.sysex, 1);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[1].kind, 3);
  EXPECT_EQ(g_calls[1].bytes.size(), 3u);
  zel::sched::dispatchMidi(&port, end, 2, s, false, 0);
  ASSERT_EQ(g_calls.size(), 4u);
  EXPECT_EQ(g_calls[3].kind, 3);
  EXPECT_EQ(g_calls[3].bytes, std::vector<unsigned char>(end, end + 2));
  EXPECT_EQ(port.input.sysex, 0);
}

TEST_F(SchedMidi, NoPortNoDispatch) {
  unsigned char note[] = {0x90, 0x3C, 0x40};
  sched_midipacket_scheduler(nullptr, note, 3, s, 99);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_NE(s->s_time.load(), 99);
}

TEST(SchedulerAttributes, OwnerAndChainToGlobal) {
  ASSERT_EQ(obex_init(), KERR_NONE);
  sched_init();
  t_scheduler *s = scheduler_new();
  t_object *owner = newOwner();
  EXPECT_EQ(object_attr_setobj(s, gensym("owner"), owner), KERR_NONE);
  EXPECT_EQ(s->s_owner, owner);
  EXPECT_EQ(object_attr_getobj(s, gensym("owner")), owner);
  EXPECT_EQ(object_attr_usercanset(s, gensym("owner")), 0);
  EXPECT_EQ(object_attr_getlong(s, gensym("chaintoglobal")), 0);
  long chained = zel::sched::chainedCount();
  // Any value but zero counts as on: 7 reads back as 1 and raises the count of chained schedulers
  // by one, not seven.
  object_attr_setlong(s, gensym("chaintoglobal"), 7);
  EXPECT_EQ(object_attr_getlong(s, gensym("chaintoglobal")), 1);
  EXPECT_EQ(zel::sched::chainedCount(), chained + 1);
  object_attr_setlong(s, gensym("chaintoglobal"), 0);
  EXPECT_EQ(zel::sched::chainedCount(), chained);
  freeobject(reinterpret_cast<t_object *>(s));
  freeobject(owner);
}

}  // namespace
