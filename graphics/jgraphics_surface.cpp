// Image surfaces: creation over JUCE images and caller pixels, reference
// counting, pixel access, the one pixel lock per surface, scrolling and the
// device offset. No allocation failure crosses a C function: creators
// answer null instead.

#include <climits>
#include <new>

#include "graphics/RawImage.h"
#include "graphics/jgraphics_internal.h"

using namespace zel::graphics;

namespace {

// JUCE addresses pixels with int byte offsets, so no image may reach 2 GiB.
constexpr int64_t kMaxSurfaceBytes = INT_MAX;

// Format 0 is ARGB, 1 is RGB and every other value becomes a single channel.
juce::Image::PixelFormat formatOf(int format) {
  return format == 0 ? juce::Image::ARGB : format == 1 ? juce::Image::RGB : juce::Image::SingleChannel;
}

bool hasImage(const t_jsurface *s) { return s && s->image.isValid(); }

// Both lock functions come here and differ only in the mode. The pointer answered is that of the
// clipped area's first pixel, not of the requested corner: with x = -10 and width = 50 on an image
// 100 wide, it points at column 0 and only 40 columns may be touched.
unsigned char *lock(t_jsurface *s, int x, int y, int width, int height, int *linestride, int *pixelstride,
                    juce::Image::BitmapData::ReadWriteMode mode) {
  if (!hasImage(s)) return nullptr;
  // The earlier lock ends here even if the new one then fails, so a pointer from a previous call
  // must not be used after any further lock call on the surface.
  s->lock.reset();
  // JUCE checks a bitmap's bounds only in debug builds: clip first.
  const auto area = juce::Rectangle<int>(x, y, width, height).getIntersection(s->image.getBounds());
  if (area.isEmpty()) return nullptr;
  try {
    s->lock = std::make_unique<juce::Image::BitmapData>(s->image, area.getX(), area.getY(), area.getWidth(),
                                                        area.getHeight(), mode);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
  if (linestride) *linestride = s->lock->lineStride;
  if (pixelstride) *pixelstride = s->lock->pixelStride;
  return s->lock->data;
}

// Works in place on four-byte pixels whose fourth byte is alpha; the stride is in bytes and may
// exceed 4 * width.
void premultiply(unsigned char *data, int width, int height, int stride) {
  for (int row = 0; row < height; ++row) {
    unsigned char *p = data + (size_t)row * stride;
    for (int i = 0; i < width; ++i, p += 4) {
      const unsigned a = p[3];
      // Opaque pixels must be skipped, not only for speed: the shift below divides by 256, so 255
      // at alpha 255 would come out as (65025 + 127) >> 8 = 254.
      if (a == 255) continue;
      // A value of 200 at alpha 128 gives (25600 + 127) >> 8 = 100. The result never exceeds
      // alpha, as premultiplied pixels require.
      for (int c = 0; c < 3; ++c) p[c] = a == 0 ? 0 : (unsigned char)((p[c] * a + 127) >> 8);
    }
  }
}

}  // namespace

namespace zel::graphics {

// A zero side counts as 1, just as the creator below makes it. A 25000 x 25000 image passes as RGB
// (1.875e9 bytes) but not as ARGB (2.5e9).
bool surface_size_allowed(int format, int width, int height) {
  if (width < 0 || height < 0) return false;
  const int64_t bpp = format == 1 ? 3 : 4;
  return bpp * std::max(1, width) * std::max(1, height) <= kMaxSurfaceBytes;
}

// A juce::Image is a counted handle, so the surface shares its pixels with the image passed in. A
// caller that needs separate pixels must pass a copy, as placeholder_surface does.
t_jsurface *surface_new(const juce::Image &image) {
  auto *s = new (std::nothrow) _jsurface;
  if (s) s->image = image;
  return s;
}

// Makes the drawing context on first need and marks it as owned, so that the destroy function
// deletes it. A context already present is kept. The surface itself must not be null.
void surface_ensure_graphics(t_jsurface *s) {
  if (s->graphics || !s->image.isValid()) return;
  s->graphics = new juce::Graphics(s->image);
  s->ownsGraphics = 1;
}

}  // namespace zel::graphics

t_jsurface *jgraphics_surface_reference(t_jsurface *s) {
  if (s) ++s->refcount;
  return s;
}

// Gives up one reference; the teardown below runs only for the last one.
void jgraphics_surface_destroy(t_jsurface *s) {
  if (!s || --s->refcount > 0) return;
  // The table of named surfaces must lose its entry before the memory goes, or a later lookup
  // would hand out a freed surface.
  if (s->key) referenced_forget(s->key);
  // The pixel lock and the context both refer to the image, so they go before the surface that
  // holds it.
  s->lock.reset();
  if (s->ownsGraphics) delete s->graphics;
  delete s;
}

t_jsurface *jgraphics_image_surface_create(int format, int width, int height) {
  if (!surface_size_allowed(format, width, height)) return nullptr;
  try {
    juce::Image image(formatOf(format), std::max(1, width), std::max(1, height), true);
    // A valid image can still lack pixel memory, so it is mapped once and the data pointer checked
    // before a surface is made of it.
    if (!image.isValid() || !juce::Image::BitmapData(image, juce::Image::BitmapData::readOnly).data) return nullptr;
    return surface_new(image);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

// The pixels are wrapped, not copied, so they must outlive every image that shares them. When an
// argument is refused here no RawImage exists yet, and freefun is not called.
t_jsurface *jgraphics_image_surface_create_for_data(unsigned char *data, int format, int width, int height,
                                                    int stride, t_jgraphics_freefun freefun, void *freearg) {
  const auto f = formatOf(format);
  if (!data || width <= 0 || height <= 0 || stride < RawImage::pixelStrideFor(f) * width) return nullptr;
  try {
    return surface_new(juce::Image(*new RawImage(f, width, height, stride, data, freefun, freearg)));
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

// Changes the caller's own bytes before wrapping them, so passing the same buffer twice would
// multiply by alpha twice. Only format 0 is multiplied; other formats pass through unchanged.
t_jsurface *jgraphics_image_surface_create_for_data_premult(unsigned char *data, int format, int width, int height,
                                                            int stride, t_jgraphics_freefun freefun, void *freearg) {
  if (data && format == 0 && width > 0 && height > 0 && stride >= 4 * width) premultiply(data, width, height, stride);
  return jgraphics_image_surface_create_for_data(data, format, width, height, stride, freefun, freearg);
}

t_jsurface *jgraphics_image_surface_create_from_juce_image(juce::Image &image) { return surface_new(image); }

// The reference points into the surface and ends with it; a null surface is not checked for.
juce::Image &jgraphics_image_from_surface(t_jsurface *s) { return s->image; }

int jgraphics_image_surface_get_width(t_jsurface *s) { return hasImage(s) ? s->image.getWidth() : 0; }
int jgraphics_image_surface_get_height(t_jsurface *s) { return hasImage(s) ? s->image.getHeight() : 0; }

void jgraphics_image_surface_get_pixel(t_jsurface *s, int x, int y, t_jrgba *out) {
  if (hasImage(s) && out) *out = jrgba_from_juce_color(s->image.getPixelAt(x, y));
}

void jgraphics_image_surface_set_pixel(t_jsurface *s, int x, int y, t_jrgba colour) {
  if (hasImage(s)) s->image.setPixelAt(x, y, juce_color_from_jrgba(&colour));
}

void jgraphics_image_surface_clear(t_jsurface *s, int x, int y, int width, int height) {
  if (hasImage(s)) s->image.clear({x, y, width, height});
}

unsigned char *jgraphics_image_surface_lockpixels(t_jsurface *s, int x, int y, int width, int height,
                                                  int *linestride, int *pixelstride) {
  return lock(s, x, y, width, height, linestride, pixelstride, juce::Image::BitmapData::readWrite);
}

unsigned char *jgraphics_image_surface_lockpixels_readonly(t_jsurface *s, int x, int y, int width, int height,
                                                           int *linestride, int *pixelstride) {
  return lock(s, x, y, width, height, linestride, pixelstride, juce::Image::BitmapData::readOnly);
}

// The pointer is ignored, because a surface has just one lock to release.
void jgraphics_image_surface_unlockpixels(t_jsurface *s, unsigned char *) {
  if (hasImage(s)) s->lock.reset();
}

void jgraphics_image_surface_unlockpixels_readonly(t_jsurface *s, unsigned char *) {
  if (s) s->lock.reset();
}

void jgraphics_image_surface_scroll(t_jsurface *s, int x, int y, int width, int height, int dx, int dy,
                                    t_jpath **invalid) {
  if (!hasImage(s)) return;
  // JUCE takes the destination first, then the source corner.
  s->image.moveImageSection(x + dx, y + dy, x, y, width, height);
  if (!invalid) return;
  juce::RectangleList<int> left(juce::Rectangle<int>(x, y, width, height));
  // What remains is the part of the source that the moved copy does not cover: moving a 100 x 50
  // area right by 10 leaves the strip 10 wide at its left edge. The caller gets it as a new path,
  // or null if that cannot be allocated.
  left.subtract(juce::Rectangle<int>(x + dx, y + dy, width, height));
  auto *p = new (std::nothrow) _jpath;
  if (p)
    for (const auto &r : left) p->path.addRectangle(r.toFloat());
  *invalid = p;
}

void jgraphics_surface_set_device_offset(t_jsurface *s, double x, double y) {
  if (!s) return;
  // setOrigin moves relative to the present origin, so only the change is passed on: going from 10
  // to 25 moves it by 15.
  const double dx = x - s->offsetX, dy = y - s->offsetY;
  s->offsetX = x;
  s->offsetY = y;
  if (s->graphics) s->graphics->setOrigin(juce::roundToIntAccurate(dx), juce::roundToIntAccurate(dy));
}

void jgraphics_surface_get_device_offset(t_jsurface *s, double *x, double *y) {
  if (!s) return;
  if (x) *x = s->offsetX;
  if (y) *y = s->offsetY;
}
