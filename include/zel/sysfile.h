/* The kernel's file layer: a filehandle stands for an open file on disk, for
   a byte range of one (a sub-file), or for bytes in memory (a handle or a
   plain block). Disk files are opened by the path layer (path_opensysfile,
   path_createsysfile); this layer reads, writes and closes them, makes memory
   files, and reads and writes whole text files.
   Results: 0 for success; platform file codes passed through unchanged
   (negative; -39 is end of file); -1 for this layer's own refusals.
   A filehandle belongs to one thread at a time; nothing here locks. */
#ifndef ZEL_SYSFILE_H
#define ZEL_SYSFILE_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _filehandle *t_filehandle;

/* Modes of sysfile_setpos; any other value is refused with -1. */
typedef long t_sysfile_pos_mode;
enum {
  SYSFILE_ATMARK = 0,    /* nothing moves */
  SYSFILE_FROMSTART = 1,
  SYSFILE_FROMLEOF = 2,  /* from the end */
  SYSFILE_FROMMARK = 3   /* from the current position */
};

/* Flags of a filehandle. */
enum {
  SYSFILE_SUBFILE = 0x1,         /* a range start ... start + length; writing refused */
  SYSFILE_RESOURCEHANDLE = 0x4,  /* the memory is a platform resource: never disposed of here */
  SYSFILE_RESOURCEFILE = 0x8,    /* a resource file */
  SYSFILE_KEEPOPEN = 0x10,       /* closing leaves the disk file open */
  SYSFILE_CALLERMEMORY = 0x20,   /* the memory stays the caller's at closing */
  SYSFILE_POINTER = 0x40,        /* a pointer file (sysfile_openptrsize) */
  SYSFILE_WRITABLE = 0x80,       /* the memory file may be written */
  SYSFILE_GROWABLE = 0x100,      /* grows when written past its length; closing trims */
  SYSFILE_DISPOSEHANDLE = 0x200, /* closing disposes of the handle although 0x20 is set */
  SYSFILE_LEAVEMEMORY = 0x400    /* closing neither trims nor releases the memory */
};

/* Flags of sysfile_readtextfile and sysfile_writetextfile. */
enum {
  TEXT_LB_NATIVE = 0x1,           /* line feed */
  TEXT_LB_MAC = 0x2,              /* carriage return */
  TEXT_LB_PC = 0x4,               /* carriage return, line feed */
  TEXT_LB_UNIX = 0x8,             /* line feed */
  TEXT_ENCODING_USE_FILE = 0x100, /* reading: no character-set conversion */
  TEXT_NULL_TERMINATE = 0x200     /* reading: end with a zero byte */
};

/* The position, relative to the start of a sub-file or memory file.
   sysfile_getpos leaves *pos alone on a platform error. */
ZEL_API t_zel_err sysfile_getpos(t_filehandle f, t_ptr_size *pos);
ZEL_API t_zel_err sysfile_getpos_64(t_filehandle f, uint64_t *pos);
/* Moves the position; sub-files and memory files clamp to their range. On
   disk, a position past the end stops at the end with -39, a negative one
   gives -40 and moves nothing. */
ZEL_API t_zel_err sysfile_setpos(t_filehandle f, t_sysfile_pos_mode mode, t_ptr_int offset);
ZEL_API t_zel_err sysfile_setpos_64(t_filehandle f, t_sysfile_pos_mode mode, int64_t offset);
/* The length; on a platform error *length becomes 0. */
ZEL_API t_zel_err sysfile_geteof(t_filehandle f, t_ptr_size *length);
ZEL_API t_zel_err sysfile_geteof_64(t_filehandle f, uint64_t *length);
/* Sets the length. Memory file: -1 when the memory holds fewer bytes; a
   position past the new end moves back to it. Sub-file: -1. */
ZEL_API t_zel_err sysfile_seteof(t_filehandle f, t_ptr_size length);

/* Reads up to *count bytes at the position; *count becomes the bytes read.
   Memory files answer 0 with a short count at the end; disk files and
   sub-files -39. cached 0 asks the system not to keep the bytes cached. */
ZEL_API t_zel_err sysfile_read(t_filehandle f, t_ptr_size *count, void *buffer);
ZEL_API t_zel_err sysfile_read_possibly_unbuffered(t_filehandle f, t_ptr_size *count, void *buffer,
                                                   long cached);
/* Writes *count bytes at the position; *count becomes the bytes written.
   -1 for a sub-file, a memory file without SYSFILE_WRITABLE, or one that
   cannot grow. */
ZEL_API t_zel_err sysfile_write(t_filehandle f, t_ptr_size *count, const void *buffer);
ZEL_API t_zel_err sysfile_write_possibly_unbuffered(t_filehandle f, t_ptr_size *count,
                                                    const void *buffer, long cached);
/* The file's length of bytes from the position into a new handle (*h) or a
   new block (*p) the caller frees. -1 when none can be made (a block also
   for length 0); else the read's code. */
ZEL_API t_zel_err sysfile_readtohandle(t_filehandle f, char ***h);
ZEL_API t_zel_err sysfile_readtoptr(t_filehandle f, char **p);
/* Copies count bytes (0: the source's whole length) from the source's
   position to the destination's, then cuts the destination at its position.
   0, or the first read error other than end of file or write error. */
ZEL_API t_zel_err sysfile_spoolcopy(t_filehandle src, t_filehandle dst, t_ptr_size count);
ZEL_API t_zel_err sysfile_spoolcopy_64(t_filehandle src, t_filehandle dst, uint64_t count);

/* Reads the rest of a text file into h (resized to fit), converting line
   breaks and, unless TEXT_ENCODING_USE_FILE, the guessed character set to
   UTF-8 without a byte-order mark. max (0: none) limits an unconverted read.
   0; -1 for a read error, binary or unconvertible text (h keeps the bytes). */
ZEL_API t_zel_err sysfile_readtextfile(t_filehandle f, t_handle h, t_ptr_size max, long flags);
/* Writes the text of h (less a final zero byte) with the line breaks the
   flags choose (0: as they are), then cuts the file after it. 0, or -1 when a
   write fails or is short. */
ZEL_API t_zel_err sysfile_writetextfile(t_filehandle f, t_handle h, long flags);

/* A memory file over the handle; SYSFILE_CALLERMEMORY is always added. 0,
   or -1 when the record cannot be made. */
ZEL_API t_zel_err sysfile_openhandle(char **h, long flags, t_filehandle *f);
/* A memory file over size bytes at p, which stay the caller's. -1 (nothing
   opened) with SYSFILE_GROWABLE or when the record cannot be made. */
ZEL_API t_zel_err sysfile_openptrsize(char *p, t_ptr_size size, long flags, t_filehandle *f);
/* Makes an open file the range start ... start + length of itself, at its
   start. A memory file's range is kept inside its memory. */
ZEL_API void sysfile_subfile(t_filehandle f, uint64_t start, uint64_t length);
/* The object sent "fclose" when the file closes (null: none). */
ZEL_API void sysfile_setobject(t_filehandle f, t_object *owner);
/* Closes the file, releases its memory as its flags say and frees f. The
   platform's close code, else 0. */
ZEL_API t_zel_err sysfile_close(t_filehandle f);

ZEL_END_DECLS

#endif
