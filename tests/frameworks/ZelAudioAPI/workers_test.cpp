// The worker pool: one thread fewer than the device allows, each joining and
// leaving the device's workgroup once with its own token, all ended once
// audio stops.

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string>

#include "tests/frameworks/ZelAudioAPI/audio_testing.h"

namespace zel::test::audio {
namespace {

using Workers = AudioTest;

bool threadExists(pid_t t) {
  struct stat st;
  return stat(("/proc/self/task/" + std::to_string(t)).c_str(), &st) == 0;
}

TEST_F(Workers, OneFewerThanTheThreadCountJoinAndLeaveOnceEach) {
  const std::pair<long, size_t> cases[] = {{4, 3}, {1, 0}, {0, 0}};
  for (const auto &[count, workers] : cases) {
    SCOPED_TRACE(count);
    clearRecording();
    model().threadCount = count;
    setState(1);
    ASSERT_EQ(state(), 1);
    for (int i = 0; i < 100 && recording().joins.size() < workers; ++i) waitForBlocks(1);
    setState(0);
    const Recording r = recording();
    ASSERT_EQ(r.joins.size(), workers);
    ASSERT_EQ(r.leaves.size(), workers);
    std::set<pid_t> threads;
    for (const auto &[thread, token] : r.joins) {
      threads.insert(thread);
      // Its own token, from its own thread, once.
      EXPECT_EQ(std::count(r.leaves.begin(), r.leaves.end(), std::make_pair(thread, token)), 1);
      EXPECT_FALSE(threadExists(thread)) << "worker " << thread << " still runs after the stop";
    }
    EXPECT_EQ(threads.size(), workers);
  }
}

}  // namespace
}  // namespace zel::test::audio
