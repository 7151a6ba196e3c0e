// The engine's window-system layer: framebuffer configurations, native
// contexts with their drawables, make-current on the calling thread, swaps
// and swap control, and what the window system tells of its renderers. On
// Linux it is GLX on the engine's own X connection (glx_*.cpp); no X or GLX
// header reaches the files that use it.
//
// Every request that can fail is made under a trapped X error handler, so a
// refused request answers null or false and never ends the process.
#pragma once

#include <cstdint>
#include <vector>

namespace vek::glplatform {

// A chosen framebuffer configuration and what contexts made on it ask for.
struct PixelFormat;
// A native context with its drawable (pbuffer, framebuffer object inside a
// tiny pbuffer, or a child window).
struct Context;

// Our pixel-format attribute codes (32-bit; a list ends with 0). A code
// followed by a value: kPfaProfile, kPfaDepthSize, kPfaColorSize,
// kPfaSampleBuffers, kPfaSamples.
enum : int32_t {
  kPfaAccelerated = 1,
  kPfaClosestPolicy = 2,
  kPfaProfile = 3,
  kPfaDoubleBuffer = 4,
  kPfaDepthSize = 5,
  kPfaColorSize = 6,
  kPfaMultisample = 7,
  kPfaSampleBuffers = 8,
  kPfaSamples = 9,
};
// The value of kPfaProfile for a core profile of 3.2 or later.
constexpr int32_t kProfileVersion3_2Core = 0x3200;

// 1 when the display opens and offers GLX 1.3 with context creation by
// attributes.
bool available();

// Null when the window system has no configuration for the list (nothing
// is posted).
PixelFormat *choosePixelFormat(const int32_t *attributes);
void destroyPixelFormat(PixelFormat *format);

// An off-screen context of the size: a pbuffer, or a framebuffer object
// inside a tiny pbuffer when no pbuffer of that size can be had. The
// highest core version of 3.2 or later the server gives; share is another
// context of ours or null. Null on failure.
Context *createOffscreen(PixelFormat *format, Context *share, int width, int height);
// As createOffscreen with exactly the version asked for.
Context *createOffscreenVersion(PixelFormat *format, Context *share, int width, int height, int major, int minor);
// A context drawing into a new child window of the native window parent.
Context *createChild(PixelFormat *format, Context *share, unsigned long parent, int x, int y, int width,
                     int height);
// Releases the context first when it is current on the calling thread.
void destroy(Context *context);
// True when the context is current on some thread other than the caller's.
bool currentElsewhere(const Context *context);

// New drawable size (a child window is also moved to x, y). False leaves it.
bool resize(Context *context, int x, int y, int width, int height);
void size(const Context *context, int *width, int *height);
// The child window, or 0.
unsigned long window(const Context *context);
// The framebuffer object drawn into, or 0 for the drawable's own buffers.
unsigned framebuffer(const Context *context);
bool doubleBuffered(const Context *context);

// Null releases the calling thread's context. False when refused.
bool makeCurrent(Context *context);
// True when the context is the calling thread's current one.
bool isCurrent(const Context *context);
void swap(Context *context);
// GLX_EXT_swap_control or GLX_MESA_swap_control; false without either.
bool setSwapInterval(Context *context, int interval);

// One renderer of the X screens.
struct Renderer {
  uint64_t id;  // vendor id in the high word, device id in the low
  int screen;
  long accelerated;
  long videoMemoryMB;
  long textureMemoryMB;
  long maxSampleBuffers;
  long maxSamples;
  long maxAuxBuffers;
};
// Distinct renderers (by id), at most max.
std::vector<Renderer> renderers(int max);

}  // namespace vek::glplatform
