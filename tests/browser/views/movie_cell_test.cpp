// A movie cell of the thumbnail grid with the movie owner as its image
// supplier, over the stand-in matrix framework: pressing its play button
// shows the movie's frames in place.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "browser/categories/categoryowner.h"
#include "tests/browser/categories/movie_standin.h"
#include "tests/browser/views/views_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_support.h"
#include "zel/sched.h"

namespace zel::test::views {
namespace {

using namespace zel::test::movie;

class MovieCell : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    browsercategories_initclass();
    // SetUp runs for each test, but the static's initializer registers the framework once per
    // process.
    static bool once = [] {
      registerFramework();
      return true;
    }();
    (void)once;
    g_movies = {{"clip.mov", {640, 360, 10}}};
  }
  void result(const std::string &filename) {
    t_dictionary *d = dictionary_new();
    t_dictionary *meta = dictionary_new();
    dictionary_appendstring(meta, gensym("path"), folder.path().c_str());
    dictionary_appendsym(d, gensym("filename"), gensym(filename.c_str()));
    dictionary_appenddictionary(d, gensym("metadata"), reinterpret_cast<t_object *>(meta));
    // Both lists grow together, so one index means the same file in each.
    state.results.push_back(d);
    state.rows.push_back(filename);
  }
  // The scheduler's clocks and the main queue for a while.
  void run(int ms) {
    // Sleeps and polls in steps of 20 ms, so run(200) makes ten rounds; less than 20 makes none.
    for (int i = 0; i < ms / 20; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      double now = 0;
      clock_getftime(&now);
      sched_takepoll(1, now + 1);
      settle();
    }
  }
  TempFolder folder;
};

TEST_F(MovieCell, PressingPlayShowsTheMoviesFramesInItsCell) {
  ASSERT_TRUE(folder.write("clip.mov", "not a movie"));
  controller("gc");
  result("clip.mov");
  t_object *b = box(R"({"zelclass":"photogrid","controllername":"gc","kind":"moviefile","patching_rect":[10,10,300,200]})");
  t_object *owner = nullptr;
  ASSERT_EQ(zel::categories::categoryowner_lookup(gensym("browser_video"), gensym("box"), &owner), 0);
  object_method(owner, gensym("results_customize"), jbox_get_object(b));
  EXPECT_EQ(object_attr_getobj(jbox_get_object(b), gensym("imagesupplier")), owner);
  t_object *pv = show();
  PhotoGrid2Component *grid = in<PhotoGrid2Component>(pv, b);
  ASSERT_NE(grid, nullptr);
  object_method(jbox_get_object(b), gensym("refresh"));
  // The cells come from queued work, not from "refresh" itself. The limit of 50 turns lets the
  // size check fail instead of looping forever.
  for (int i = 0; i < 50 && grid->content().items.empty(); ++i) sched_dequeue();
  settle();
  ASSERT_EQ(grid->content().items.size(), 1u);
  Photo2Component *cell = grid->content().items[0];
  // Emptied here so that the counts below cover what the click causes, not the set-up.
  g_log.clear();
  ui::click(*cell, {cell->getWidth() / 2, 30});
  run(200);
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "start"), 1);
  EXPECT_GE(std::count(g_log.begin(), g_log.end(), "outputmatrix"), 1) << "frames asked while playing";
  const juce::Image shot = cell->createComponentSnapshot(cell->getLocalBounds(), true, 1.0f);
  // The stand-in's green frame, under the hover overlay of the pointer.
  const juce::Colour got = shot.getPixelAt(cell->getWidth() / 4, cell->getHeight() / 2);
  // A lead of more than 40 levels instead of an exact colour, because the overlay tints the frame.
  EXPECT_GT(got.getGreen(), got.getRed() + 40) << got.toDisplayString(true);
  EXPECT_GT(got.getGreen(), got.getBlue() + 40) << got.toDisplayString(true);
  if (auto *top = cell->getTopLevelComponent()) ui::saveSnapshotIfAsked(*top, "movie_cell_playing");
  object_method(owner, gensym("close"));
}

}  // namespace
}  // namespace zel::test::views
