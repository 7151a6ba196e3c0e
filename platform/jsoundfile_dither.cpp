// Floats to 32-bit integers for integer writers: optional triangular dither
// at the writer's depth, optional second-order error feedback that moves
// the quantisation noise up the spectrum, then rounding or truncation.

#include <cmath>
#include <cstdint>

#include "objects/message/random_xoshiro.h"
#include "platform/jsoundfile_object_internal.h"

namespace zel::platform::soundfile {

void floatsToInts(const float *const *in, int *const *out, int channels, int frames, int bits, t_atom_long dither,
                  t_atom_long quantization) {
  uint64_t state[4];
  if (dither) zel::message::random_xoshiro256_seed(0, state);
  const double t = std::ldexp(1.0, bits - 1);
  double e1 = 0, e2 = 0;
  for (int c = 0; c < channels; ++c) {
    const float *x = in[c];
    int *y = out[c];
    for (int i = 0; i < frames; ++i) {
      double v = x[i];
      if (dither) {
        const double r1 = zel::message::random_xoshiro256_nextdouble_unipolar(state);
        const double r2 = zel::message::random_xoshiro256_nextdouble_unipolar(state);
        const double noise = (r1 - r2) / t + 0.5 / t;
        if (dither < 2) {
          v += noise;
        } else {
          const double s = v + 0.5 * (2 * e1 - e2);
          v = s + noise;
          double q = std::trunc(t * v);
          if (v < 0) q -= 1;
          e2 = e1;
          e1 = s - q / t;
        }
      }
      double r;
      if (v > -1) {
        r = std::fmin(v, 1.0) * 2147483647.0;
        r = quantization ? std::floor(r) : std::nearbyint(r);
      } else {
        r = -2147483647.0;  // also NaN
      }
      y[i] = (int)r;
    }
  }
}

}  // namespace zel::platform::soundfile
