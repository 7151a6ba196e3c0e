/* Transports ("itm"): musical clocks. A transport's position in ticks
   advances with its tempo; a time signature and an origin count bars and
   beats; one-shot and permanent events fire in the transport's own time.
   The global transport "internal" lives for the process; others are made by
   name, one per name and scheduler. Every transport reads position, state,
   tempo, signature and sample rate through a clock source: "internal" keeps
   the position from the scheduler's logical time, a named source is filled
   in by whoever makes it. A transport is used from the thread that services
   its scheduler and takes no lock of its own.
   Also here: the conversions between ticks, milliseconds, samples and
   bars.beats.units, and the time text grammar ("4n", "1.2.0", "0:01:00"). */
#ifndef ZEL_ITM_H
#define ZEL_ITM_H

#include "zel/sched.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _itm t_itm;
typedef struct _itmclock t_itmclock;

/* A clock source; a named source's maker replaces the operations. The
   field order is frozen. */
typedef struct _itm_clocksource {
  t_object ob;
  void (*getticks)(struct _itm_clocksource *x, t_itm *t, double *ticks);
  t_atom_long (*getstate)(struct _itm_clocksource *x, t_itm *t);
  t_symbol *name;
  t_atom_long reserved;
  void (*gettempo)(struct _itm_clocksource *x, t_itm *t, double *tempo);
  void (*gettimesignature)(struct _itm_clocksource *x, t_itm *t, t_atom_long *num, t_atom_long *den);
  void (*getsamplerate)(struct _itm_clocksource *x, t_itm *t, double *sr);
} t_itm_clocksource;

/* A transport's position as a hosted plug-in reads it; refresh with
   itm_syncproc. The field order is frozen. */
typedef struct _plugsync_info {
  t_atom_long reserved;
  t_atom_long reserved2[2];
  double position;   /* quarter notes */
  t_atom_long numerator;
  t_atom_long denominator;
  float beatlength;  /* quarter notes per beat */
  t_atom_long beat;  /* from 1 */
  t_atom_long bar;   /* from the origin bar */
  double beatfraction;
  double samplesperquarter;
  t_atom_long state;
  t_atom_long flags;
  void (*refresh)(struct _plugsync_info *x);
  t_itm *itm;
  double tempo;
} t_plugsync_info;

/* Notification data a named source sends its transports: "timesigchanged"
   with a signature record, "notifymult" with several changes at once
   (flags 2 "updatestate" with state, 1 tempo, 4 seek, 8 timesig). "tempo"
   sends a double, "seek" two doubles (from, to), "updatestate" any non-null
   pointer to start and null to stop. */
typedef struct _itm_timesig_record {
  t_atom_long numerator;
  t_atom_long denominator;
  double originticks; /* -1 with originbar -1: no origin given */
  t_atom_long originbar;
} t_itm_timesig_record;

typedef struct _itm_notifymult {
  t_atom_long flags;
  double tempo;
  double seekfrom;
  double seekto;
  void *state;
  t_itm_timesig_record *timesig;
} t_itm_notifymult;

/* Bits of the flags of time values and of parsing and formatting. */
enum {
  time_flag_position = 0x1,
  time_flag_ticksonly = 0x2,
  time_flag_fixedonly = 0x4,
  time_flag_lookahead = 0x8,
  time_flag_clock = 0x10,
  time_flag_owntick = 0x20,
  time_flag_fixedunit = 0x40,
  time_flag_permanent = 0x80,
  time_flag_transportattr = 0x100,
  time_flag_eventlistattr = 0x200,
  time_flag_askschedule = 0x400,
  time_flag_nounit = 0x1000,
  time_flag_bbuset = 0x2000,
  time_flag_positiveminimum = 0x4000,
  time_flag_sampledefault = 0x10000
};

/* ---- transports ---- */

/* Registers the classes, makes the sources and the global transport; once
   (later calls do nothing). */
ZEL_API void itm_initclass(void);
/* A new transport (scheduler null: the global one; source name null or
   empty: "internal"). Null when memory runs out. */
ZEL_API t_itm *itm_new(t_symbol *name, t_scheduler *s, t_symbol *sourcename);
/* The transport of the name for the scheduler; made when create is set.
   An empty name or "<default>" means defaultname (else "internal"). */
ZEL_API t_itm *itm_getnamed(t_symbol *name, t_scheduler *s, t_symbol *defaultname, long create);
/* The transport of the name for an object's scheduler and patcher. */
ZEL_API t_itm *itm_getfromarg(t_object *owner, t_symbol *name);
ZEL_API t_itm *itm_getglobal(void);
/* Reference counting; the last dereference frees the transport. */
ZEL_API void itm_reference(t_itm *t);
ZEL_API void itm_dereference(t_itm *t);
ZEL_API t_symbol *itm_getname(t_itm *t);

/* What the source reports: state (1 running, 0 stopped), current ticks
   (inside one of the transport's events: the event's tick), tempo (120
   when the source gives 0 or less), sample rate (44100 when 0 or less). */
ZEL_API t_atom_long itm_getstate(t_itm *t);
ZEL_API double itm_getticks(t_itm *t);
ZEL_API double itm_gettempo(t_itm *t);
ZEL_API double itm_getsr(t_itm *t);
ZEL_API void itm_gettimesignature(t_itm *t, t_atom_long *num, t_atom_long *den);
/* The current scheduler's logical time in ms. */
ZEL_API double itm_gettime(void);
/* A denominator of 0 counts as 1. */
ZEL_API void itm_settimesignature(t_itm *t, t_atom_long num, t_atom_long den);

ZEL_API void itm_seek(t_itm *t, double from, double to);
/* Stop and start (the internal source only). */
ZEL_API void itm_pause(t_itm *t);
ZEL_API void itm_resume(t_itm *t);
/* Re-anchors the position at the current logical time. */
ZEL_API void itm_sync(t_itm *t);
/* Sets the tick clock for the tick. */
ZEL_API void itm_poke(t_itm *t, double tick);
/* Ticks until the next beat, or the next multiple of the unit; 0 on one. */
ZEL_API double itm_nextbeat(t_itm *t);
ZEL_API double itm_nextunit(t_itm *t, double unit);
/* Posts the event lists. */
ZEL_API void itm_dump(t_itm *t);

/* Ticks per quarter note for bar and beat arithmetic (480 at first). */
ZEL_API void itm_setresolution(double resolution);
ZEL_API double itm_getresolution(void);

/* Clock sources. */
ZEL_API t_itm_clocksource *itm_clocksource_getnamed(t_symbol *name, long create);
/* The source names, in a kernel block the caller frees. */
ZEL_API void itm_getclocksources(long *count, t_symbol ***names);
/* An empty name or "default" means "internal". */
ZEL_API void itm_clocksource_assign(t_itm *t, t_symbol *name);

/* Named event lists. */
ZEL_API void itm_switcheventlist(t_itm *t, t_symbol *name);
ZEL_API void itm_deleteeventlist(t_itm *t, t_symbol *name);
ZEL_API void itm_geteventlistnames(t_itm *t, long *count, t_symbol ***names);
ZEL_API void itm_eventlistseek(t_itm *t);

/* Refreshes a sync record from its transport. */
ZEL_API void itm_syncproc(t_plugsync_info *x);

/* ---- events ---- */

/* An event calling fn(owner, 0, value) at its tick; permanent events stay
   after they run. Free with object_free, which unsets it. */
ZEL_API t_itmclock *itmclock_new(t_object *owner, void *value, method fn, void *stored, long permanent);
/* Installs the event at a tick (listname: a named event list for permanent
   events, else null). */
ZEL_API void itmclock_set(t_itmclock *e, t_itm *t, t_symbol *listname, double tick);
/* Installs it at current ticks + delay, remembering the quantum for seeks. */
ZEL_API void itmclock_delay(t_itmclock *e, t_itm *t, t_symbol *listname, double quantum, double delay);
ZEL_API void itmclock_unset(t_itmclock *e);

/* ---- conversions (480 ticks per quarter note) ---- */

ZEL_API double itm_mstoticks(t_itm *t, double ms);
ZEL_API double itm_tickstoms(t_itm *t, double ticks);
ZEL_API double itm_sampstoms(t_itm *t, double samples);
ZEL_API double itm_mstosamps(t_itm *t, double ms);
/* Bars, beats and units of ticks, from 0 (duration) or from the origin
   (position non-zero). */
ZEL_API void itm_tickstobarbeatunits(t_itm *t, double ticks, t_atom_long *bars, t_atom_long *beats,
                                     double *units, long position);
ZEL_API void itm_barbeatunitstoticks(t_itm *t, t_atom_long bars, t_atom_long beats, double units,
                                     double *ticks, long position);
/* The same for a signature alone; onebased counts bars and beats from 1. */
ZEL_API void itm_tickstobarbeatunits_timesig(t_atom_long num, t_atom_long den, t_atom_long *bars,
                                             t_atom_long *beats, double *units, long onebased,
                                             double ticks);
ZEL_API void itm_barbeatunitstoticks_timesig(t_atom_long num, t_atom_long den, t_atom_long bars,
                                             t_atom_long beats, double units, double *ticks,
                                             long onebased);
/* 1 for the units "ms", "hh:mm:ss", "hz" and "samples". */
ZEL_API long itm_isunitfixed(t_symbol *unit);

/* Reads atoms as a time: 0, or -1 when they are not one (the outputs are
   then undefined but *unit keeps the caller's value). bbu points at three
   integers (bars, beats, units). */
ZEL_API long itm_parse(t_itm *t, long count, t_atom *atoms, t_atom_long flags, double *ticks, double *ms,
                       t_symbol **unit, t_atom_long *bbu, char *bbuset);
/* Writes the time as atoms in the unit: with *count and *atoms given they
   are filled (the caller's array must hold 5), else a block is made that
   the caller frees with sysmem_freeptr. */
ZEL_API void itm_format(t_itm *t, t_atom_long flags, t_symbol *unit, long *count, t_atom **atoms,
                        double ms, double ticks);

ZEL_END_DECLS

#endif
