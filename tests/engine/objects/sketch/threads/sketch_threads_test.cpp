// Commands appended, inserted, disabled and deleted on the main thread
// while another thread draws frames that replay the sketch: the replay's
// walk and every edit hold the sketch's list lock.
#include <algorithm>
#include <atomic>
#include <thread>

#include "engine/scene/scenegraph_internal.h"
#include "tests/engine/objects/sketch/sketch_testing.h"

namespace {

using sketchtest::sendText;

class SketchThreads : public sketchtest::Frame {};

// The drawing thread replays the sketch without pause while this thread edits it, so a walk and an
// edit that overlap would crash or leave a wrong list.
TEST_F(SketchThreads, EditsWaitForTheReplayOnTheDrawThread) {
  sendText(sketch_, "sphere");
  frame();
  t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph_if_exists(gensym(name_.c_str()));
  ASSERT_NE(sg, nullptr);
  auto *ctx = static_cast<t_rvx_gl_context *>(object_method(render_, gensym("getcontext")));
  ASSERT_NE(ctx, nullptr);
  // An OpenGL context can be current in one thread at a time, so it is released here before the
  // drawer takes it, and taken back only after the join.
  rvx_gl_set_context(nullptr);
  std::atomic<bool> stop{false};
  std::atomic<long> frames{0};
  std::thread drawer([&] {
    rvx_gl_set_context(ctx);
    t_atom_long dim[2] = {64, 48};
    while (!stop) {
      rvx_gl_scenegraph_setup(sg, render_, dim, 0);
      rvx_gl_scenegraph_draw(sg, render_, gensym(name_.c_str()), dim, 0, 0);
      ++frames;
    }
    rvx_gl_set_context(nullptr);
  });
  long edits = 0;
  // Runs until there are both 300 edits and 10 frames, so a slow drawer still gets to overlap with
  // the edits.
  while (edits < 300 || frames < 10) {
    if (edits % 50 == 49) sendText(sketch_, "reset");
    sendText(sketch_, "line 1 0 0");
    sendText(sketch_, "cmd_insert 0 point 1 1 1");
    sendText(sketch_, "cmd_enable 1");
    sendText(sketch_, "cmd_replace 0 circle 0.5");
    sendText(sketch_, "cmd_delete line");
    ++edits;
  }
  stop = true;
  drawer.join();
  rvx_gl_set_context(ctx);
  EXPECT_GE(frames.load(), 10);
  EXPECT_GE(sketch_->replays, 2);
  const std::vector<std::string> names = sketchtest::commandsOf(sketch_);
  // Every round ends with a circle at the front and no line left, whatever the drawer did
  // meanwhile.
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "circle");
  EXPECT_EQ(std::count(names.begin(), names.end(), "line"), 0);
  sendText(sketch_, "reset");
  sendText(sketch_, "point 0 0 0");
  frame();
  EXPECT_EQ(sketchtest::itemsOf(sketch_).size(), 1u);
}

}  // namespace
