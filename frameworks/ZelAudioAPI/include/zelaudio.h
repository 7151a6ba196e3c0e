/* ZelAudioAPI: the program's audio layer. It owns the object bound to the
   symbol "dsp" (class "dsp" in "nobox"), which drives one audio device
   through the toolkit's "jaudiowrapper" class, runs the block callback on
   the device's thread and, with its "takeover" attribute on, polls the
   scheduler once per vector through the kernel's "__takeover" record.
   Loaded by the program at start-up, which calls z_sysinit once. */
#ifndef ZELAUDIO_H
#define ZELAUDIO_H

#include "zel/class.h"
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

/* ---- signal objects

   A signal object's record begins with t_zsigobject. Its class calls
   class_dspinit before class_register; its constructor calls z_dsp_setup
   with the number of signal inlets and makes its "signal" outlets; its
   destructor calls z_dsp_free first. When the chain is compiled (audio
   turned on, or a signal cord changed while it runs) the object gets
   "dsp64" and adds its perform routines with dsp_add64. */

/* The signal state z_dsp_setup fills. */
typedef struct _zsigobject {
  t_object z_ob;
  long z_in;       /* signal inlets, the first z_in of the object */
  void *z_entry;   /* the framework's record of the object */
  long z_misc;     /* Z_NO_INPLACE: outlets never share an inlet's vector */
  t_atom_long z_inletnum; /* the inlet a message came in, for the inlets z_dsp_setup adds */
} t_zsigobject;

enum { Z_NO_INPLACE = 1 };

/* The compiled chain, as dsp64 and the perform routines see it. */
typedef struct _zsigchain t_zsigchain;

/* "dsp64": count holds the connections of each signal inlet, then of each
   outlet; maxvectorsize is a power of two from 16 to 2048. */
typedef void (*t_zsig_dsp64)(t_object *x, t_zsigchain *chain, short *count, double samplerate, long maxvectorsize,
                             long flags);

/* A perform routine, on the device's thread once per vector: ins holds a
   vector for each signal inlet (zeros when unconnected, the sum of its
   sources for a fan-in), outs one for each outlet. */
typedef void (*t_zsig_perform64)(t_object *x, t_zsigchain *chain, double **ins, long numins, double **outs,
                                 long numouts, long sampleframes, long flags, void *userparam);

/* Adds the chain's methods to a signal class ("patchlineupdate"). */
ZELAUDIO_API void class_dspinit(t_class *c);
/* Counts the signal inlets and enters the object in the framework's list;
   inlets beyond the first become signal inlets of the object. */
ZELAUDIO_API void z_dsp_setup(t_zsigobject *x, long signalinlets);
/* Takes the object out of the running chain and out of the list; its memory
   may go once this returns. Main thread. */
ZELAUDIO_API void z_dsp_free(t_zsigobject *x);
/* From inside "dsp64" only: runs fn for the object once per vector. */
ZELAUDIO_API void dsp_add64(t_zsigchain *chain, t_object *x, t_zsig_perform64 fn, long flags, void *userparam);

/* Compiles the chain and puts it in place without a device, for drivers,
   benchmarks and tests that feed it vectors themselves with
   zelaudio_runchain; the vector size is rounded down to a power of two
   from 16 to 2048. Main thread; not while audio runs. */
ZELAUDIO_API void zelaudio_startchain(double samplerate, t_atom_long vectorsize);
/* Drops the chain once no vector runs it. Main thread. */
ZELAUDIO_API void zelaudio_stopchain(void);

/* The vector size of the running chain (0 while none runs). */
ZELAUDIO_API long zelaudio_chainvectorsize(void);
/* Runs the running chain for frames samples, as the block callback does,
   for drivers and benchmarks that feed it themselves. Device's thread. */
ZELAUDIO_API void zelaudio_runchain(t_atom_long frames);

/* ---- the host's plug-in interface

   Inside a device of the host application the patcher's hub holder keeps
   the host's plug-in interface under "##pluginterface##". These calls act on
   whatever object is stored there: the interface answers "audiobuffer" and
   "automationoutput_audio" with its audio buffer and automation output, the
   buffer answers "getschedtime" (a pointer to a double), the output
   "write" (flag, count, events). Null or nothing when an object does not
   answer. Safe on the audio thread: they allocate nothing. */

/* One timed automation event, 40 bytes. */
typedef struct _parambuffer_event {
  double time;        /* ms on the scheduler clock of the interface's audio buffer */
  int64_t parameter;  /* the modulation index */
  float value;
  int32_t padding;
  double ramp;        /* ms */
  int64_t reserved;   /* 0 */
} t_parambuffer_event;

ZELAUDIO_API t_object *pluginterface_audiobuffer(t_object *pluginterface);
ZELAUDIO_API void audiobuffer_server_getschedtime(t_object *audiobuffer, double *time);
ZELAUDIO_API t_object *pluginterface_automationoutput_audio(t_object *pluginterface);
ZELAUDIO_API long parambuffer_write(t_object *output, long flag, long count, t_parambuffer_event *events);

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
