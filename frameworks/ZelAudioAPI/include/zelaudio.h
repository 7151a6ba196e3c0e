/* ZelAudioAPI: the program's audio layer. It owns the object bound to the
   symbol "dsp" (class "dsp" in "nobox"), which drives one audio device
   through the toolkit's "jaudiowrapper" class, runs the block callback on
   the device's thread and, with its "takeover" attribute on, polls the
   scheduler once per vector through the kernel's "__takeover" record.
   Loaded by the program at start-up, which calls z_sysinit once. */
#ifndef ZELAUDIO_H
#define ZELAUDIO_H

#include "zel/zel_types.h"

#define ZELAUDIO_API __attribute__((visibility("default")))

ZEL_BEGIN_DECLS

/* ---- start-up */

/* Registers the framework's classes, makes the "dsp" object and binds it to
   "dsp". Answers 0; a second call does nothing. Main thread. */
ZELAUDIO_API long z_sysinit(long arg);

/* ---- the device's callbacks, as the wrapper calls them */

/* The block callback: the owner given to the wrapper, the device's own
   channel buffers and the block's length in frames. */
typedef void (*t_zelaudio_iocallback)(void *owner, const float **inputs, t_atom_long numinputs, float **outputs,
                                      t_atom_long numoutputs, t_atom_long frames);
/* The device list changed. */
typedef void (*t_zelaudio_hardwarecallback)(void *owner);

/* ---- the perform hook (the DSP chain's place in the block) */

/* What a perform hook answers. */
enum {
  ZELAUDIO_PERFORM_SILENT = 0, /* nothing written: the outputs are zeroed */
  ZELAUDIO_PERFORM_WROTE = 1   /* every output channel was written */
  /* a negative value is a failure: the outputs are zeroed and the value is
     posted from the main thread */
};

/* Runs on the device's thread once per block, after the scheduler's vector.
   It must not allocate, lock or post. */
typedef long (*t_zelaudio_perform)(void *arg, const float **inputs, t_atom_long numinputs, float **outputs,
                                   t_atom_long numoutputs, t_atom_long frames);

/* Installs the hook (null removes it). KERR_GENERIC while audio runs, as the
   device's thread reads it without a lock; stop audio first. */
ZELAUDIO_API t_zel_err zelaudio_setperformhook(t_zelaudio_perform hook, void *arg);

/* The block callback the "dsp" object hands to its wrapper, for drivers and
   benchmarks that feed it blocks themselves. */
ZELAUDIO_API void zelaudio_iocallback(void *owner, const float **inputs, t_atom_long numinputs, float **outputs,
                                      t_atom_long numoutputs, t_atom_long frames);

/* ---- the transport record that hosted plug-ins read */

/* The record an owner of a plug-in wrapper hands out in answer to
   "timeupdate". Byte offsets are fixed: 24 position, 32 numerator, 40
   denominator (read as the low 32 bits), 56 beat, 72 beat position, 88
   playing, 96 flags, 120 tempo; 128 bytes in all. */
typedef struct _zelaudio_transport {
  int64_t reserved0[3];
  double position;         /* beats since the start */
  int32_t numerator;       /* time signature */
  int32_t reserved1;
  int64_t denominator;     /* a reader takes the low 32 bits */
  int64_t reserved2;
  int64_t beat;            /* the beat within the bar, counted from 1 */
  int64_t reserved3;
  double beatposition;     /* beats into the current beat */
  int64_t reserved4;
  int64_t playing;         /* non-zero while the transport runs */
  int64_t flags;           /* ZELAUDIO_TRANSPORT_* */
  int64_t reserved5[2];
  double tempo;            /* beats per minute */
} t_zelaudio_transport;

/* Which fields of the record hold a value. */
enum {
  ZELAUDIO_TRANSPORT_POSITION = 2,
  ZELAUDIO_TRANSPORT_TIMESIG = 4,
  ZELAUDIO_TRANSPORT_TEMPO = 8,
  ZELAUDIO_TRANSPORT_PLAYING = 16
};

ZEL_END_DECLS

#endif
