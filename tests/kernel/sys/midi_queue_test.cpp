// The packet queue between driver threads and the scheduler's polls:
// inline and block data, growth with the order kept, the bound and its
// report, stamps, disabled and deleted ports, and packets from the
// loopback driver's own thread reaching the MIDI input hook in order.

#include <gtest/gtest.h>

#include <vector>

#include "kernel/core/object_method_internal.h"
#include "tests/kernel/sys/midi_testing.h"

namespace {

using zel::test::MidiWorld;

// One call of the input hook. The bytes are copied, so a test can look at them after the poll that
// delivered them.
struct Heard {
  t_atom_long kind;
  std::vector<unsigned char> bytes;
};
std::vector<Heard> g_heard;

void inputHook(t_midiportinfo *, t_atom_long kind, unsigned char *bytes, long length) {
  g_heard.push_back({kind, std::vector<unsigned char>(bytes, bytes + length)});
}

class MidiQueue : public MidiWorld {
 protected:
  void SetUp() override {
    MidiWorld::SetUp();
    in = sysmidi_nametoport(gensym("Loop 1"), 1);
    ASSERT_NE(in, nullptr);
    g_heard.clear();
  }
  void TearDown() override {
    // The hook is set for the whole process; left in place it would go on filling g_heard in later
    // tests.
    sched_set_midiin_sendinput_method(nullptr);
    MidiWorld::TearDown();
  }
  // With a stamp of 0 the packet keeps the time given here; a stamp of 1 has the queue set the
  // time itself.
  void put(std::vector<unsigned char> bytes, double time = 5.0, long stamp = 0) {
    sysmidi_enqbigpacket(in, bytes.data(), (t_atom_long)bytes.size(), stamp, time);
  }
  // The next packet's bytes; empty when none was taken.
  std::vector<unsigned char> take(t_midipacketheader *h = nullptr) {
    t_midipacketheader header;
    t_midipacketdata data;
    if (sysmidi_rcvpacket(&header, &data) != 0) return {};
    if (h) *h = header;
    // A null block means that the data are in the inline bytes.
    const unsigned char *b = data.block ? data.block : data.bytes;
    std::vector<unsigned char> out(b, b + header.length);
    // The border is 16 bytes: a packet of 16 is still inline, one of 17 gets a block.
    EXPECT_EQ(data.block != nullptr, header.length > 16) << "only long data take a block";
    // A block belongs to whoever received the packet, so it is freed here once the bytes are
    // copied.
    sysmem_freeptr(data.block);
    return out;
  }
  t_ptr_size queueSize() { return zel::midi::instance()->queue->size; }

  t_midiportinfo *in = nullptr;
};

// A system exclusive message of n bytes in all, so n = 100 holds 98 fill bytes between 0xF0 and
// 0xF7. n must be at least 2 for both ends to fit.
std::vector<unsigned char> sysex(size_t n, unsigned char fill) {
  std::vector<unsigned char> v(n, fill);
  v.front() = 0xF0;
  v.back() = 0xF7;
  return v;
}

TEST_F(MidiQueue, ShortPacketsComeInlineLongOnesInABlock) {
  put({0x90, 60, 100}, 12.5);
  put(sysex(100, 0x11));
  t_midipacketheader h;
  EXPECT_EQ(take(&h), (std::vector<unsigned char>{0x90, 60, 100}));
  EXPECT_EQ(h.port, in);
  EXPECT_EQ(h.time, 12.5);
  EXPECT_EQ(take(), sysex(100, 0x11));
  EXPECT_EQ(sysmidi_haspacket(), 0);
  EXPECT_EQ(take(), std::vector<unsigned char>{}) << "an empty queue answers -1";
  // With nothing queued, a null header is accepted and the answer is still -1.
  t_midipacketdata d;
  EXPECT_EQ(sysmidi_rcvpacket(nullptr, &d), -1);
}

TEST_F(MidiQueue, AFullQueueDoublesAndKeepsItsPacketsInOrder) {
  // 45 packets of 32 + 148 bytes: 8100 bytes, leaving 91 of the 8191 usable.
  for (int i = 0; i < 45; ++i) put(sysex(148, (unsigned char)i));
  ASSERT_EQ(queueSize(), 8192);
  // This packet needs 100 + 32 = 132 bytes and only 91 are left, so the ring has to double.
  put(sysex(100, 0x7E));
  EXPECT_EQ(queueSize(), 16384);
  for (int i = 0; i < 45; ++i) ASSERT_EQ(take(), sysex(148, (unsigned char)i)) << i;
  EXPECT_EQ(take(), sysex(100, 0x7E));
}

TEST_F(MidiQueue, GrowthKeepsPacketsThatWrapAroundTheEnd) {
  // Putting and taking 40 packets of 180 bytes moves both ends of the queue to 7200 while it is
  // empty. The 45 packets that follow need 8100 bytes and so run over the end at 8192. The
  // 200-byte packet then forces growth while the contents lie in two pieces, which have to be
  // joined in the right order.
  for (int i = 0; i < 40; ++i) put(sysex(148, 1));
  for (int i = 0; i < 40; ++i) take();
  for (int i = 0; i < 45; ++i) put(sysex(148, (unsigned char)i));  // wraps past the end of the ring
  put(sysex(200, 0x55));
  EXPECT_EQ(queueSize(), 16384);
  for (int i = 0; i < 45; ++i) ASSERT_EQ(take(), sysex(148, (unsigned char)i)) << i;
  EXPECT_EQ(take(), sysex(200, 0x55));
}

TEST_F(MidiQueue, TheQueueIsBoundedAndReportsWhatItDrops) {
  std::vector<unsigned char> big = sysex(60000, 0x22);
  int kept = 0;
  // The limit of 100 ends the loop even if the queue never dropped anything.
  while (sysmidi_droppedpackets() == 0 && kept < 100) {
    put(big);
    ++kept;
  }
  // The last put was the one dropped, so it does not count as kept.
  --kept;
  EXPECT_EQ(queueSize(), zel::midi::kMaxQueueBytes);
  // One byte of the ring always stays unused, as with the 8191 usable bytes of the first ring, and
  // each packet takes 32 bytes beside its data.
  EXPECT_EQ(kept, (int)((zel::midi::kMaxQueueBytes - 1) / (60000 + 32)));
  put(big);
  EXPECT_EQ(sysmidi_droppedpackets(), 2);
  // Emptied here so that the line found below can only come from the take: drops are counted as
  // they happen and reported when a packet is received.
  console.take();
  EXPECT_EQ(take(), big);
  std::vector<zel::test::ConsoleLine> lines = console.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "sysmidi: 2 incoming MIDI packets dropped");
  // Starts at 1 for the packet already taken above.
  int left = 1;
  while (!take().empty()) ++left;
  EXPECT_EQ(left, kept) << "everything queued before the bound arrives";
  EXPECT_TRUE(console.take().empty()) << "each drop is reported once";
}

TEST_F(MidiQueue, SizesFromTheDriverAreCheckedBeforeUse) {
  unsigned char note[3] = {0x90, 1, 2};
  // The four bad calls are a negative length, missing data, a length that leaves no room for the
  // header within the bound, and one far beyond memory. The array has only three bytes, so the
  // lengths have to be refused before anything is copied.
  sysmidi_enqbigpacket(in, note, -1, 0, 0);
  sysmidi_enqbigpacket(in, nullptr, 3, 0, 0);
  sysmidi_enqbigpacket(in, note, zel::midi::kMaxQueueBytes, 0, 0);
  sysmidi_enqbigpacket(in, note, (t_atom_long)1 << 62, 0, 0);
  EXPECT_EQ(sysmidi_haspacket(), 0);
  EXPECT_EQ(sysmidi_droppedpackets(), 4);
  EXPECT_EQ(queueSize(), 8192) << "nothing grew for them";
}

TEST_F(MidiQueue, ADisabledPortQueuesNothing) {
  sysmidi_doportenable(in, 0);
  put({0x90, 1, 2});
  EXPECT_EQ(sysmidi_haspacket(), 0);
  EXPECT_EQ(sysmidi_droppedpackets(), 0) << "not a drop: the port is off";
}

TEST_F(MidiQueue, AStampedPacketTakesTheTimeAtReception) {
  put({0x90, 1, 2}, 99999.0, 1);
  t_midipacketheader h;
  take(&h);
  double now = 0;
  clock_getftime(&now);
  EXPECT_NE(h.time, 99999.0);
  // The clock was read after the packet was queued, so its time cannot lie later.
  EXPECT_LE(h.time, now);
}

TEST_F(MidiQueue, PacketsOfADeletedPortNeverReachItsRecord) {
  t_midiportinfo *other = sysmidi_nametoport(gensym("Loop 2"), 1);
  // The port to be deleted has packets on both sides of the other port's, so they must be skipped
  // at the front of the queue and also behind a packet that is still good.
  put({0x90, 1, 1});
  sysmidi_enqbigpacket(other, std::vector<unsigned char>{0x90, 2, 2}.data(), 3, 0, 0);
  put({0x90, 3, 3});
  send("deleteinport", {S("Loop 1")});
  ASSERT_EQ(sysmidi_nametoport(gensym("Loop 1"), 1), nullptr);
  t_midipacketheader h;
  EXPECT_EQ(take(&h), (std::vector<unsigned char>{0x90, 2, 2}));
  EXPECT_EQ(h.port, other);
  EXPECT_EQ(sysmidi_haspacket(), 0);
  in = nullptr;
}

TEST_F(MidiQueue, PacketsFromADriverThreadReachTheHookInOrder) {
  sched_set_midiin_sendinput_method(zel::asMethod(inputHook));
  constexpr t_atom_long kPackets = 2000;
  // Asks for 2000 packets of three bytes, sent from the driver's own thread while the loop below
  // is polling.
  object_method(loop, gensym("burst"), (void *)(t_ptr_int)kPackets, (void *)(t_ptr_int)3);
  std::vector<std::vector<unsigned char>> got;
  // The limit on spins turns a lost packet into a failed size check instead of an endless loop.
  for (int spins = 0; got.size() < (size_t)kPackets && spins < 200000; ++spins) {
    double now = 0;
    clock_getftime(&now);
    sched_takepoll(1, now);
    for (Heard &h : g_heard) got.push_back(h.bytes);
    g_heard.clear();
  }
  object_method(loop, gensym("join"));
  ASSERT_EQ(got.size(), (size_t)kPackets);
  // The last two bytes hold the packet's number in base 128: packet 300 arrives as 0x90, 44, 2. A
  // lost, doubled or swapped packet therefore shows at its index.
  for (t_atom_long i = 0; i < kPackets; ++i)
    ASSERT_EQ(got[(size_t)i], (std::vector<unsigned char>{0x90, (unsigned char)(i % 128), (unsigned char)(i / 128)}))
        << i;
}

TEST_F(MidiQueue, ASystemExclusiveBurstFromADriverThreadSurvivesGrowth) {
  sched_set_midiin_sendinput_method(zel::asMethod(inputHook));
  object_method(loop, gensym("burst"), (void *)(t_ptr_int)300, (void *)(t_ptr_int)100);
  // Joining before the first poll leaves all 300 packets in the queue together, 39600 bytes, so
  // the ring must grow while the driver's thread is writing.
  object_method(loop, gensym("join"));
  EXPECT_GT(queueSize(), 8192) << "300 packets of 132 bytes outgrow the first ring";
  std::vector<std::vector<unsigned char>> got;
  for (int polls = 0; polls < 100 && sysmidi_haspacket(); ++polls) {
    double now = 0;
    clock_getftime(&now);
    sched_takepoll(1, now);
  }
  // Only kind 2 is counted, the kind under which whole system exclusive packets reach the hook.
  for (Heard &h : g_heard)
    if (h.kind == 2) got.push_back(h.bytes);
  ASSERT_EQ(got.size(), 300u);
  for (size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(got[i].size(), 100u);
    // The second byte carries the packet's number modulo 128, so packet 130 has 2 there.
    EXPECT_EQ(got[i][1], i % 128);
    EXPECT_EQ(got[i][99], 0xF7);
  }
}

}  // namespace
