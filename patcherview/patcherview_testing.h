// The canvas's test seam: switches that let a test compare kept paints with
// fresh ones, the cord animator's and route search's clocks, and names in
// place of those read from files. Included by tests and benchmarks and by
// the files that define these, never by other program code.
#pragma once

#include <vector>

class PatchlineComponent;
class PatchlineLayerComponent;

// The cord views' kept paints and the cord layer's batches (both on unless a
// test compares with a fresh paint or with drawing cords one by one).
struct PatchlineViewsTesting {
  static void setPaintCacheEnabled(bool on);
  // Whether this view's last paint came from what it kept.
  static bool paintedFromCache(const PatchlineComponent &view);
  static void setBatchesEnabled(bool on);
  // How many cord views the batches of the layer's last paint pass drew.
  static int batchedInLastPass(const PatchlineLayerComponent &layer);
};

namespace zel::patcherview::cords {
// Runs one step of the curved-cords animator, as its clock does.
void curvedAnimatorTickForTesting();
// The route search's time limit in ms (1500).
void setRouteTimeLimitForTesting(double ms);
}  // namespace zel::patcherview::cords

namespace zel::patcherview::links {
// Says boxes are moving, as a drag would.
void set_canvas_moving_for_testing(bool moving);
}  // namespace zel::patcherview::links

namespace zel::patcherview::completion {
// Puts these names in place of the completion's preferred names read from
// files (empty: none, read again later).
void setWinnersForTesting(const std::vector<const char *> &names);
}  // namespace zel::patcherview::completion
