/* Colours, rectangles and points as the host API passes them: doubles, a
   colour's parts in 0..1. */
#ifndef ZEL_GEOMETRY_H
#define ZEL_GEOMETRY_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _jrgba {
  double red;
  double green;
  double blue;
  double alpha;
} t_jrgba;

typedef struct _rect {
  double x;
  double y;
  double width;
  double height;
} t_rect;

typedef struct _pt {
  double x;
  double y;
} t_pt;

ZEL_END_DECLS

#endif
