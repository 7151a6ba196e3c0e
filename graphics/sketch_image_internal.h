// The pixel image object (hidden class "sketch_image") and the start-up
// steps of the pixel and scripted drawing classes. The records are laid out
// for the code that reaches them directly (drawing code and tests).
#pragma once

#include "zel/host/sketch_image.h"
#include "zel/jgraphics.h"
#include "zel/zel.h"

struct t_sketch_image {
  t_object ob;
  void *obex;
  t_atom_long width;
  t_atom_long height;
  t_jsurface *surface;  // owned, ARGB, or null
};

// A matrix as the matrix framework describes it to "getinfo"/"setinfo".
struct t_matrix_info {
  t_atom_long size;
  t_symbol *type;
  t_atom_long flags;
  t_atom_long dimcount;
  t_atom_long dim[32];
  t_atom_long dimstride[32];
  t_atom_long planecount;
};

// Rectangle copy mode bits.
enum {
  SKETCH_COPY_HALFRES = 1,
  SKETCH_COPY_BLEND = 4,
  SKETCH_COPY_OPAQUE = 8,
};
// Channel copy mode bits.
enum {
  SKETCH_CHANNEL_BLEND = 4,
  SKETCH_CHANNEL_INVERT = 16,
};

extern "C" {

// 2 red, 1 green, 0 blue, 3 alpha; -1 for any other name.
long sketch_image_channel_sym2int(t_symbol *name);
t_atom_long sketch_image_docopypixels(t_sketch_image *dst, t_sketch_image *src, long mode, long dx, long dy, long sx,
                                      long sy, long w, long h, double amount);
t_atom_long sketch_image_docopychannel(t_sketch_image *dst, t_sketch_image *src, long mode, long dstchannel,
                                       long srcchannel, double amount);
void sketch_image_rebuild(t_sketch_image *x);

}  // extern "C"

namespace zel::graphics {

// Locked bytes of one surface; unlocks when it goes. Several views of one
// surface share a single lock, since a new lock ends the last.
struct PixelLock {
  t_jsurface *surface = nullptr;
  unsigned char *data = nullptr;
  int stride = 0;
  int width = 0, height = 0;
  bool readonly = false;
  PixelLock(t_jsurface *s, bool readOnly);
  ~PixelLock();
  PixelLock(const PixelLock &) = delete;
  PixelLock &operator=(const PixelLock &) = delete;
  unsigned char *row(int y) const { return data + (size_t)y * (size_t)stride; }
  bool ok() const { return data != nullptr; }

 private:
  void release();
};

// A script's number as an integer weight or byte: non-finite becomes 0 and
// the value is held inside the range before converting.
t_atom_long clampedLong(double v, double lo, double hi);
// A float component: clamped to 0..1, stored as trunc(v * 255).
unsigned char componentByte(double v);

// The compositing messages (sketch_image_composite.cpp).
t_atom_long sketch_image_alphachroma(t_sketch_image *x, t_symbol *s, long argc, t_atom *argv);
t_atom_long sketch_image_copypixels(t_sketch_image *x, t_symbol *s, long argc, t_atom *argv);
t_atom_long sketch_image_copychannel(t_sketch_image *x, t_symbol *s, long argc, t_atom *argv);
t_atom_long sketch_image_adjustchannel(t_sketch_image *x, t_symbol *s, long argc, t_atom *argv);

}  // namespace zel::graphics
