/* Buffered byte streams: a file read or written a byte at a time through
   a 512-byte buffer, or bytes held in a memory handle. A stream is an object
   of the class "toolfile", freed with object_free (which writes out what a
   writing stream still buffers and closes its file). A stream belongs to one
   thread; nothing here locks. */
#ifndef ZEL_TOOLFILE_H
#define ZEL_TOOLFILE_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct toolfile t_toolfile;

/* Type 0 opens the file in the folder for reading; any other type creates
   (or empties) the file with that type for writing. Null when the file
   cannot be opened or created. */
ZEL_API t_toolfile *toolfile_new(const char *name, short path, t_fourcc type);
/* The next byte (0 ... 255), or -1 at the end, which lasts until a seek. */
ZEL_API long toolfile_getc(t_toolfile *x);
/* Reads up to count bytes into buffer; the number read. */
ZEL_API long toolfile_fread(t_toolfile *x, char *buffer, long count);
/* Writes count bytes; the number written (count when it is 0 or less),
   fewer when writing the buffer out failed. */
ZEL_API long toolfile_fwrite(t_toolfile *x, const char *buffer, long count);

ZEL_END_DECLS

#endif
