/* Image resampling: an 8-bit image of four bytes per pixel resized into
   another of any size by a separable filter (a horizontal pass into a float
   image, then a vertical pass). The four bytes of a pixel are four
   independent planes. Any thread once start-up has run; calls with
   different destinations may run in parallel. */
#ifndef ZEL_BITWRAP_H
#define ZEL_BITWRAP_H

#include <stdint.h>

#include "zel/zel_api.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _bitwrap_image {
  unsigned char *pixels; /* pixel (0, 0) */
  int32_t width;
  int32_t height;
  int32_t rowbytes;
  int32_t planecount; /* only 4 is accepted */
  int32_t format;     /* must be equal in source and destination */
  int32_t reserved1;
  int64_t reserved2;
} t_bitwrap_image;

/* Weight at distance x (source pixels) from the sample centre. */
typedef double (*t_bitwrap_filter)(double x);

ZEL_API double bitwrap_box_filter(double x);
ZEL_API double bitwrap_triangle_filter(double x);
ZEL_API double bitwrap_filter_filter(double x);
ZEL_API double bitwrap_bell_filter(double x);
ZEL_API double bitwrap_bspline_filter(double x);
ZEL_API double bitwrap_mitchell_filter(double x);
ZEL_API double bitwrap_lanczos3_filter(double x);

/* 0 done, -1 refused (nothing written). support is read only for a filter
   of the caller's own; the built-in ones carry theirs. */
ZEL_API t_atom_long bitwrap_interp(const t_bitwrap_image *src, t_bitwrap_image *dst, t_bitwrap_filter filter,
                                   double support);
/* Always the Mitchell filter. */
ZEL_API t_bitwrap_filter bitwrap_filter_default(const t_bitwrap_image *src, const t_bitwrap_image *dst);
/* Obsolete: posts an internal error and returns 1. */
ZEL_API long bitwrap_wrap_gworld(void *a, void *b, void *c);

ZEL_END_DECLS

#endif
