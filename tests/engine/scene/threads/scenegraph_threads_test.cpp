// Lights and cameras made, listed, changed and freed on the main thread
// while another thread sets up and draws frames of their scene: every list
// is changed and walked under the scene graph's client mutex.
#include <atomic>
#include <thread>

#include "tests/engine/scene/lists/lists_testing.h"

namespace {

using liststest::Standin;
using scenetest::Rect;

// A second thread sets up and draws the scene in a loop while the main thread adds, re-sorts,
// changes, removes and frees one light and one camera per round. The GL context passes to the
// drawing thread for that time, and an atomic flag ends its loop before the join.
class ScenegraphThreads : public liststest::Lists {};

TEST_F(ScenegraphThreads, LightsAndCamerasComeAndGoWhileAnotherThreadDrawsFrames) {
  Rect *steady = rect("steady");
  frame();
  t_rvx_gl_scenegraph *sg = scene();
  auto *ctx = static_cast<t_rvx_gl_context *>(object_method(render_, gensym("getcontext")));
  ASSERT_NE(ctx, nullptr);
  // A GL context can be current in one thread at a time, so the main thread lets go of it before
  // the drawer takes it.
  rvx_gl_set_context(nullptr);
  liststest::g_recording = false;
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
  long made = 0;
  // Both conditions must be met: if 200 rounds pass while just 3 frames are drawn, the loop goes
  // on until the fifth.
  while (made < 200 || frames < 5) {
    Standin *light = liststest::make("liststest_light", name_.c_str(), "passing light");
    Standin *camera = liststest::make("liststest_camera", name_.c_str(), "passing camera");
    light->shadows = made & 1;
    rvx_gl_scenegraph_add_light(sg, &light->ob);
    rvx_gl_scenegraph_add_camera(sg, &camera->ob);
    object_attr_setlong(light, gensym("layer"), made % 3);
    rvx_gl_scenegraph_resort_lights(sg);
    rvx_gl_scenegraph_light_changed(sg, &light->ob);
    // Both objects leave the scene graph's lists before they are freed, because the drawer may be
    // walking those lists.
    rvx_gl_scenegraph_remove_camera(sg, &camera->ob);
    rvx_gl_scenegraph_remove_light(sg, &light->ob);
    object_free(camera);
    object_free(light);
    ++made;
  }
  stop = true;
  drawer.join();
  liststest::g_recording = true;
  EXPECT_GE(steady->draws, 5);
  EXPECT_TRUE(vek::scene::itemsOf(sg->lights).empty());
  EXPECT_TRUE(vek::scene::itemsOf(sg->cameras).empty());
}

}  // namespace
