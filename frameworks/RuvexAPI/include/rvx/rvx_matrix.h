/* Matrices: n-dimensional arrays of cells, each of planecount values of
   one type ("char", "long", "float32", "float64"). dimstride[0] is a
   cell's bytes; dimstride[1] a row's, padded to 16 bytes unless the flag
   RVX_MATRIX_FLAG_PACKED is set. Limits: 1 to RVX_MATRIX_MAX_DIMCOUNT
   dimensions, each 1 to RVX_MATRIX_MAX_DIM; 1 to RVX_MATRIX_MAX_PLANES
   planes; at most RVX_MATRIX_MAX_BYTES of data.
   Class "rvx_matrix" (constructor: an info record or null):
     "lock" (long): 1 takes the matrix's lock, waiting while another
       thread holds it (the holder may lock again), 0 lets it go; answers
       the state before. Freeing and every change of the block wait for it;
     "class_rvx_matrix" answers 1 (other objects answer null);
     "fillplane" (atoms: plane, value) sets that plane of every cell ("char"
       takes 0..255); a plane outside the matrix answers RVX_ERR_EROR;
     "getinfo" / "setinfo" / "setinfo_ex" (info*): setinfo keeps the
       matrix's own flags, setinfo_ex takes the info's flags too; a refused
       or unallocatable info changes nothing and answers an error; cells
       are kept when the layout stays, else the new block is cleared;
     "getdata" (char**), "clear", "frommatrix" (source, plane map or null:
       a long per destination plane naming a source plane; a plane outside
       the source, like a cell outside it, is left as it was; "char" reads
       as 0..1 in floating types and is written clamped from 0..1 * 255);
     attributes "dim" (new dimensions keep the cells of the common region;
       a dimension below 1 or past the limit answers RVX_ERR_EROR and
       changes nothing), "type", "planecount".
   Class "rvx_matrix_wrapper" (constructor: an info record or null) holds
   its own matrix; "getmatrix" answers it. */
#ifndef RVX_MATRIX_H
#define RVX_MATRIX_H

#include "rvx/rvx_core.h"

#ifdef __cplusplus
extern "C" {
#endif

#define RVX_MATRIX_MAX_DIMCOUNT 32
#define RVX_MATRIX_MAX_PLANES 32
#define RVX_MATRIX_MAX_DIM 1048576L
#define RVX_MATRIX_MAX_BYTES (1L << 31)
#define RVX_MATRIX_FLAG_PACKED 8

typedef struct rvx_matrix_info {
  long size;
  t_symbol *type;
  long flags;
  long dimcount;
  long dim[RVX_MATRIX_MAX_DIMCOUNT];
  long dimstride[RVX_MATRIX_MAX_DIMCOUNT];
  long planecount;
} t_rvx_matrix_info;

/* 4 x 4 cells, 4 planes of "char", no flags. */
RVX_API t_zel_err rvx_matrix_info_default(t_rvx_matrix_info *info);
/* 1 when type, planes, dimension count and dimensions are the same. */
RVX_API long rvx_matrix_info_equal_matrix_structure(const t_rvx_matrix_info *a, const t_rvx_matrix_info *b);
/* Makes b's dimensions those of a, keeping b's type and planes. */
RVX_API t_zel_err rvx_matrix_info_uniform_dim(const t_rvx_matrix_info *a, t_rvx_matrix_info *b);
/* Fills strides and size for the dimensions, planes, type and flags; an
   error (info untouched) for values past the limits. */
RVX_API t_zel_err rvx_matrix_info_calcsize(t_rvx_matrix_info *info);
/* Bytes of one value of the type, 0 for an unknown type. */
RVX_API long rvx_matrix_typesize(t_symbol *type);

/* A row function: one block of the matrix, dim[dimcount - 1] rows long
   (the cells of the last dimension from `first` on), bp at the block's
   first row; the other dimensions whole. */
typedef void (*t_rvx_parallel_rowfn)(void *data, long dimcount, const long *dim, long planecount,
                                     const t_rvx_matrix_info *info, char *bp, long first);

/* Runs fn over the dimcount x dim cells of the matrix at bp (described by
   info), splitting the last dimension into contiguous blocks, one per
   worker of a parallel task (at most the physical core count); answers
   when every block is done. Small matrices, and any call while the pool is
   busy, run on the calling thread. Flags: RVX_PARALLEL_SERIAL forces one
   thread. 0, or KERR_GENERIC for a bad argument (nothing run). */
enum { RVX_PARALLEL_SERIAL = 1 };
RVX_API t_zel_err rvx_parallel_ndim_simplecalc1(t_rvx_parallel_rowfn fn, void *data, long dimcount, const long *dim,
                                                long planecount, const t_rvx_matrix_info *info, char *bp,
                                                long flags);

#ifdef __cplusplus
}
#endif

#endif
