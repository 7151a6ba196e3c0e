/* Kernel memory: guarded pointer blocks and relocatable handles.
   Every pointer block carries a two-word header {size, guard "GOOD"} just in
   front of the caller's bytes, so any block can be checked before release.
   Failures go to the program log, never to the console. No locks: blocks may
   be made and freed on any thread; a handle must not be resized while
   another thread reads it. */
#ifndef ZEL_SYSMEM_H
#define ZEL_SYSMEM_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* A block of size bytes, not cleared; null for size 0 or when memory runs out. */
ZEL_API void *sysmem_newptr(t_ptr_size size);
/* As sysmem_newptr, zero-filled. */
ZEL_API void *sysmem_newptrclear(t_ptr_size size);
/* Releases a block; a block without the guard word is reported and kept. */
ZEL_API void sysmem_freeptr(void *ptr);
/* A new block holding the old contents (truncated or extended); null for
   size 0. When the allocation fails the old block stays valid and null is
   returned. */
ZEL_API void *sysmem_resizeptr(void *ptr, t_ptr_uint newsize);
/* As sysmem_resizeptr, with the growth zeroed. */
ZEL_API void *sysmem_resizeptrclear(void *ptr, t_ptr_uint newsize);
/* Copies count bytes; the ranges may overlap. */
ZEL_API void sysmem_copyptr(const void *src, void *dst, t_ptr_size count);
/* The size recorded in a block's header; 0 for null. */
ZEL_API t_ptr_size sysmem_ptrsize(void *ptr);
ZEL_API void sysmem_setmempagealign(int flag);

/* The old allocation pair: getbytes is sysmem_newptr, freebytes ignores size. */
ZEL_API void *getbytes(t_ptr_size size);
ZEL_API void freebytes(void *ptr, t_ptr_size size);

/* Relocatable blocks. The handle stays put; its contents may move on resize. */
ZEL_API t_handle sysmem_newhandle(t_ptr_size size);
ZEL_API t_handle sysmem_newhandleclear(t_ptr_size size);
ZEL_API void sysmem_freehandle(t_handle h);
ZEL_API t_ptr_size sysmem_handlesize(t_handle h);
/* 0 on success, -1 when the size could not be reached (contents unchanged). */
ZEL_API t_zel_err sysmem_resizehandle(t_handle h, t_ptr_size newsize);
/* Locks (flag non-zero) or unlocks; returns 0x80 when it was locked before. */
ZEL_API long sysmem_lockhandle(t_handle h, long lock);
ZEL_API void sysmem_hlock(t_handle h);
ZEL_API void sysmem_hunlock(t_handle h);

/* Appending to handles: 0, -1 for a null argument or zero count, or the
   resize error (nothing written). */
ZEL_API t_zel_err sysmem_ptrandhand(const void *src, t_handle h, t_ptr_size count);
ZEL_API t_zel_err sysmem_ptrbeforehand(const void *src, t_handle h, t_ptr_size count);
/* Appends text so the handle holds one zero-terminated text. */
ZEL_API t_zel_err sysmem_appendtextptrtohand(const char *text, t_handle h);
/* Makes the last byte a zero, growing by one when it is not. */
ZEL_API t_zel_err sysmem_nullterminatehandle(t_handle h);

ZEL_END_DECLS

#endif
