// The DSP chain of the audio framework with the test signal classes: cord
// order and connection counts, zeros and sums at inlets, recompiling while
// it runs, stopping, and freeing an object out of a running chain.

#include <chrono>
#include <thread>

#include "tests/plugins/specta/signal_testing.h"

namespace zel::test::specta {
namespace {

using Chain = SignalTest;

TEST_F(Chain, StartingCallsEachDsp64OnceInCordOrderWithItsCounts) {
  // Made sink first, so set-up order alone would put it first.
  t_object *sink = make("tsink 1");
  // The first number labels the object in the log. The number after the colon there counts cords:
  // one at each source, two at the sink.
  t_object *a = make("tsrc 2 const 1");
  t_object *b = make("tsrc 3 const 2");
  connect(a, 0, sink, 0);
  connect(b, 0, sink, 0);
  zelaudio_startchain(44100, 64);
  EXPECT_EQ(g_dspLog, (std::vector<std::string>{"tsrc 2: 1", "tsrc 3: 1", "tsink 1: 2"}));
  EXPECT_EQ(zelaudio_chainvectorsize(), 64);
  run(64);
  // Two sources into one inlet are summed.
  ASSERT_EQ(recorded(sink).size(), 64u);
  for (double v : recorded(sink)) ASSERT_EQ(v, 3.0);
}

TEST_F(Chain, AnUnconnectedInletReadsZeros) {
  t_object *sink = make("tsink 1");
  make("tsrc 2 const 5");
  zelaudio_startchain(44100, 32);
  // With no cords to order them, the objects run in the order they were made, sink first.
  EXPECT_EQ(g_dspLog, (std::vector<std::string>{"tsink 1: 0", "tsrc 2: 0"}));
  run(32);
  EXPECT_EQ(recorded(sink), std::vector<double>(32, 0.0));
}

TEST_F(Chain, VectorSizesArePowersOfTwoFrom16To2048) {
  // Sizes are asked and got: 1 is raised to 16, 100 goes down to 64, and 4096 is capped at 2048.
  const std::pair<t_atom_long, long> cases[] = {{1, 16}, {16, 16}, {100, 64}, {512, 512}, {4096, 2048}};
  make("tsink 1");
  // The chain is started again without a stop in between, so each start has to replace the size
  // before it.
  for (auto [asked, got] : cases) {
    zelaudio_startchain(44100, asked);
    EXPECT_EQ(zelaudio_chainvectorsize(), got) << asked;
  }
  zelaudio_stopchain();
  EXPECT_EQ(zelaudio_chainvectorsize(), 0);
}

TEST_F(Chain, ACordMadeOrRemovedWhileRunningRecompilesFromTheNextVector) {
  t_object *sink = make("tsink 1");
  t_object *a = make("tsrc 2 const 1");
  t_object *b = make("tsrc 3 const 10");
  connect(a, 0, sink, 0);
  zelaudio_startchain(44100, 16);
  run(16);
  // Drops the calls from the first start, leaving only those of the recompile.
  g_dspLog.clear();
  connect(b, 0, sink, 0);
  // The recompile waits in the queue; this lets it happen before the next vector.
  sched_dequeue();
  EXPECT_EQ(g_dspLog, (std::vector<std::string>{"tsrc 2: 1", "tsrc 3: 1", "tsink 1: 2"}));
  run(16);
  disconnect(a, 0, sink, 0);
  sched_dequeue();
  run(16);
  const auto &seen = recorded(sink);
  // Three vectors of 16: source a alone gives 1, both give 1 + 10 = 11, and b alone gives 10.
  ASSERT_EQ(seen.size(), 48u);
  EXPECT_EQ(seen[0], 1.0);
  EXPECT_EQ(seen[16], 11.0);
  EXPECT_EQ(seen[32], 10.0);
}

TEST_F(Chain, AFreedObjectLeavesTheChainBeforeItsMemoryGoes) {
  t_object *sink = make("tsink 1");
  t_object *box = nullptr;
  // The box is fetched as well, since the patcher deletes by box and not by the object inside it.
  t_object *a = make("tsrc 2 const 4", &box);
  connect(a, 0, sink, 0);
  zelaudio_startchain(44100, 16);
  run(16);
  // A thread runs vectors all along while the source goes.
  std::atomic<bool> stop{false};
  std::thread driver([&] {
    while (!stop) zelaudio_runchain(16);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  jpatcher_deleteobj(patcher_, box);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  stop = true;
  // Joined before the sink is read, because this thread writes to the recording too.
  driver.join();
  // How many vectors the thread ran is not known, so the next check counts from here.
  const size_t before = recorded(sink).size();
  run(16);
  ASSERT_EQ(recorded(sink).size(), before + 16);
  // The sink is still in the chain and now reads zeros at its inlet, not the old 4.
  EXPECT_EQ(recorded(sink).back(), 0.0);
}

TEST_F(Chain, DspstateRunsTheChainOnTheDevicesThreadAndZeroStopsIt) {
  t_object *dsp = gensym("dsp")->s_thing;
  object_attr_setsym(dsp, gensym("driver"), gensym("Null"));
  object_attr_setlong(dsp, gensym("vs"), 64);
  t_object *sink = make("tsink 1");
  t_object *a = make("tsrc 2 const 0.5");
  connect(a, 0, sink, 0);
  object_attr_setlong(dsp, gensym("dspstate"), 1);
  ASSERT_EQ(object_attr_getlong(dsp, gensym("dspstate")), 1);
  EXPECT_EQ(g_dspLog, (std::vector<std::string>{"tsrc 2: 1", "tsink 1: 1"}));
  // Waits for four vectors of 64 from the device's thread, and gives up after 500 waits of 2 ms.
  for (int i = 0; i < 500 && recorded(sink).size() < 256; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  object_attr_setlong(dsp, gensym("dspstate"), 0);
  const size_t stopped = recorded(sink).size();
  ASSERT_GE(stopped, 256u);
  EXPECT_EQ(recorded(sink)[0], 0.5);
  EXPECT_EQ(zelaudio_chainvectorsize(), 0);
  // A device still running would add samples in this time.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(recorded(sink).size(), stopped);
}

}  // namespace
}  // namespace zel::test::specta
