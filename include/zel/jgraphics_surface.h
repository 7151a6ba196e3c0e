/* Image surfaces: creation (empty, over caller pixels, from files, data and
   resources), pixel access and locking, scrolling, writing PNG and JPEG.
   Creators answer a surface with one reference, or null. */
#ifndef ZEL_JGRAPHICS_SURFACE_H
#define ZEL_JGRAPHICS_SURFACE_H

#include <stddef.h>

#include "zel/jgraphics.h"

ZEL_BEGIN_DECLS

typedef void (*t_jgraphics_freefun)(void *arg);

ZEL_API t_jsurface *jgraphics_surface_reference(t_jsurface *s);
ZEL_API void jgraphics_surface_destroy(t_jsurface *s);

/* A size of 0 becomes 1; a size too large to hold answers null. */
ZEL_API t_jsurface *jgraphics_image_surface_create(int format, int width, int height);
/* Over the caller's pixels, not copied; freefun(freearg) runs when the
   pixels are finally released. Format 2 takes 4 bytes per pixel. */
ZEL_API t_jsurface *jgraphics_image_surface_create_for_data(unsigned char *data, int format, int width, int height,
                                                            int stride, t_jgraphics_freefun freefun, void *freearg);
/* Format 0 pixels are premultiplied in place first. */
ZEL_API t_jsurface *jgraphics_image_surface_create_for_data_premult(unsigned char *data, int format, int width,
                                                                    int height, int stride,
                                                                    t_jgraphics_freefun freefun, void *freearg);
ZEL_API t_jsurface *jgraphics_image_surface_create_from_file(const char *name, short path);
ZEL_API t_jsurface *jgraphics_image_surface_create_from_filedata(const void *data, size_t size);
/* Resources "<name>.png", then "<name>.jpg", of a plug-in bundle (its
   folder) or, for a null bundle, of the program. */
ZEL_API t_jsurface *jgraphics_image_surface_create_from_resource(const void *bundle, const char *name);
/* One shared surface per name and folder while it lives. */
ZEL_API t_jsurface *jgraphics_image_surface_create_referenced(const char *name, short path);

ZEL_API int jgraphics_image_surface_get_width(t_jsurface *s);
ZEL_API int jgraphics_image_surface_get_height(t_jsurface *s);
ZEL_API void jgraphics_image_surface_get_pixel(t_jsurface *s, int x, int y, t_jrgba *out);
ZEL_API void jgraphics_image_surface_set_pixel(t_jsurface *s, int x, int y, t_jrgba colour);
ZEL_API void jgraphics_image_surface_clear(t_jsurface *s, int x, int y, int width, int height);
/* The address of the rectangle's first pixel, clipped to the image; null
   when nothing is left. One lock per surface: a new lock ends the last. */
ZEL_API unsigned char *jgraphics_image_surface_lockpixels(t_jsurface *s, int x, int y, int width, int height,
                                                          int *linestride, int *pixelstride);
ZEL_API unsigned char *jgraphics_image_surface_lockpixels_readonly(t_jsurface *s, int x, int y, int width,
                                                                   int height, int *linestride, int *pixelstride);
ZEL_API void jgraphics_image_surface_unlockpixels(t_jsurface *s, unsigned char *data);
ZEL_API void jgraphics_image_surface_unlockpixels_readonly(t_jsurface *s, unsigned char *data);
/* Moves the section by (dx, dy); *invalid, when asked, becomes a path the
   caller frees holding what the move left uncovered. */
ZEL_API void jgraphics_image_surface_scroll(t_jsurface *s, int x, int y, int width, int height, int dx, int dy,
                                            t_jpath **invalid);
ZEL_API void jgraphics_surface_set_device_offset(t_jsurface *s, double x, double y);
ZEL_API void jgraphics_surface_get_device_offset(t_jsurface *s, double *x, double *y);

/* 0, or -1; a failed write leaves an existing file as it was. dpi 0 writes
   no resolution. */
ZEL_API long jgraphics_image_surface_writepng(t_jsurface *s, const char *name, short path, long dpi);
ZEL_API long jgraphics_image_surface_writejpeg(t_jsurface *s, const char *name, short path);
/* A kernel block the caller frees with sysmem_freeptr; size 0 for a file
   format other than 0 (PNG) and 1 (JPEG). */
ZEL_API void jgraphics_write_image_surface_to_filedata(t_jsurface *s, long fileformat, void **data, size_t *size);

/* Always 0. Found data is a kernel block; outputs untouched otherwise. */
ZEL_API long jgraphics_get_resource_data(const void *bundle, const char *name, long count, t_atom *extensions,
                                         void **data, size_t *size);
/* The image file types; the list is not allocated (*alloc 0). */
ZEL_API void jgraphics_getfiletypes(void *dummy, long *count, t_fourcc **types, char *alloc);

ZEL_END_DECLS

#endif
