// The volume's test seam: a record of the GL state each slice draw ran
// with. Included by tests and by volume.cpp only.
#pragma once

#include <vector>

namespace vek::surfaces {

// When set, every slice draw of a volume records the GL state it ran
// with: the clip distances, the four uniforms as the program holds them,
// the instance count and the 3-D texture bound on unit 0.
struct VolumeDraw {
  struct Call {
    long instances;
    bool clip[6];
    bool found[4];
    float instance_count, volume_color[3], intensity, density;
    unsigned volume_texture;
  };
  std::vector<Call> calls;
  void record(unsigned program, long slices);
};
VolumeDraw *&volumeDraws();

}  // namespace vek::surfaces
