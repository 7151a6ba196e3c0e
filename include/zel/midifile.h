/* The MIDI file object: the hidden class "jmidifile" ("nobox") holds one
   sequence of MIDI events with times in seconds, read from or written to
   Standard MIDI Files (960 ticks per quarter note when written). Its methods
   are called by selector with their native arguments; the records below are
   what "getevent" fills and "addbyte" takes. An object belongs to one
   thread at a time; nothing locks. */
#ifndef ZEL_MIDIFILE_H
#define ZEL_MIDIFILE_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* One event given back by "getevent": the bytes stay valid while the
   object's sequence is unchanged and belong to the object. */
typedef struct _midifile_event {
  double time;                /* milliseconds */
  int64_t size;               /* bytes of the message */
  const unsigned char *data;  /* the message, status byte first */
} t_midifile_event;

/* One byte of a MIDI stream for "addbyte". */
typedef struct _midifile_byte {
  double time; /* milliseconds */
  unsigned char byte;
} t_midifile_byte;

/* Registers the class "jmidifile" in "nobox"; later calls do nothing. */
ZEL_API void jmidifile_initclass(void);

ZEL_END_DECLS

#endif
