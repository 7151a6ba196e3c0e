/* The scheduler: logical time in milliseconds (64-bit floats) that advances
   only when a scheduler is polled, and the time-sorted clock lists polled
   against it. One global scheduler serves the process; the timer thread asks
   the application to poll it on the main thread (or polls it itself in
   overdrive), and an audio framework that has taken it over polls it once
   per vector. Further schedulers either keep their clocks in the global
   list (chained) or are run by their owner with scheduler_run.
   Lock order: a scheduler's critical region, then its list mutex, then the
   main-queue lock. No lock but the critical region is held while a clock
   runs; a poll that finds the region held by another thread is skipped. */
#ifndef ZEL_SCHED_H
#define ZEL_SCHED_H

#include "zel/critical.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _scheduler t_scheduler;

/* The record bound to "__takeover" through which an audio framework takes
   the scheduler over. The framework fixes the field order. */
typedef struct _takeover {
  method takeaction;      /* systimer_takeaction, once per audio vector */
  method settakeover;     /* sched_set_takeover */
  double time;            /* logical time of the current vector */
  double samplerate;      /* 44100.0 at start-up */
  char *overdrive;        /* the overdrive flag */
  t_atom_long vectorsize; /* samples per vector */
} t_takeover;

/* ---- schedulers ---- */

/* A new scheduler (times 0, not chained); null when memory runs out. Free
   it with object_free. */
ZEL_API t_scheduler *scheduler_new(void);
/* The class destructor: unsets the scheduler's clocks. */
ZEL_API void scheduler_free(t_scheduler *x);
/* Makes x the calling thread's current scheduler (null: the global one);
   returns the previous one. */
ZEL_API t_scheduler *scheduler_set(t_scheduler *x);
/* The calling thread's current scheduler, else the global one. */
ZEL_API t_scheduler *scheduler_get(void);
ZEL_API t_scheduler *scheduler_getglobal(void);
/* The scheduler an object's clocks use: its "#S", else its patcher's "#S"
   (then cached on the object), else the global one. Never null. */
ZEL_API t_scheduler *scheduler_fromobject(t_object *x);
/* Keeps the scheduler's clocks in the global list (non-zero) or in its own;
   set clocks move, re-set at their logical times. */
ZEL_API void scheduler_chaintoglobal(t_scheduler *x, long flag);
/* Runs the scheduler's own due clocks up to the time. Flags: 1 no timer
   mark for a non-main caller, 2 the caller holds the locks. KERR_BADPTR for
   null; 0 otherwise, also when the run was skipped. */
ZEL_API t_zel_err scheduler_run(t_scheduler *x, double until);
ZEL_API t_zel_err scheduler_run_flags(t_scheduler *x, long flags, double until);
/* Null sets the takeover record's time and the global time. */
ZEL_API void scheduler_settime(t_scheduler *x, double time);
/* The current time as read for the scheduler: its logical time inside a
   poll, an extrapolation from the last poll outside one, the audio time on
   an audio thread (not for _nocache). Null reads the global time. */
ZEL_API void scheduler_gettime(t_scheduler *x, double *time);
ZEL_API void scheduler_gettime_nocache(t_scheduler *x, double *time);
ZEL_API void scheduler_setaudioschedulertime(t_scheduler *x, double time);
/* 1 and the offset of the time read from the audio time in overdrive, while
   taken over, on a timer-marked thread; else 0 and offset 0. */
ZEL_API long scheduler_getaudiooffset(t_scheduler *x, double *offset);
/* Moves the scheduler's time and its own list's clocks by delta ms. */
ZEL_API void scheduler_shift(t_scheduler *x, double delta);
/* Unsets every clock of the scheduler owned by the object. */
ZEL_API void scheduler_purgeclocks(t_scheduler *x, t_object *owner);
ZEL_API void scheduler_is_run_by_pluginterface(t_scheduler *x);
/* The critical region that the scheduler's polls and runs hold. */
ZEL_API t_critical scheduler_get_timer_critical(t_scheduler *x);

/* ---- polling ---- */

/* Polls the global scheduler at the time the timer thread last recorded.
   The application's poll handler passes 1, the timer thread 0. */
ZEL_API void sched_poll(long frommain);
/* Polls the global scheduler at the given time: up to the throttle's number
   of passes, each running at most one due clock. */
ZEL_API void sched_takepoll(long frommain, double now);
/* Asks the application for a poll (the trigger-poll hook). */
ZEL_API void sched_triggerschedpoll(void);
/* 1 when the caller runs inside a poll of the global scheduler. */
ZEL_API long sched_isinpoll(void);
/* Stores the passes a poll may make (40 at first) unless throttle is -1;
   returns the old value, also in *old when not null. */
ZEL_API long sched_setpollthrottle(long throttle, long *old);
/* Lateness below which a clock runs at its own logical time (25 ms at
   first); -1 only reads. */
ZEL_API void sched_setslop(double *old, double slop);

/* ---- control ---- */

/* Stops the scheduler (pending clocks are dropped, an alert is shown once)
   and restarts it. While stopped, polls drop what is set. */
ZEL_API void sched_stop(void);
ZEL_API void sched_restart(void);
/* Shut-down: stops the timer thread; a takeover end no longer restarts it. */
ZEL_API void sched_close(void);
/* Takeover start (the record) and end (null), from the audio framework. */
ZEL_API void sched_set_takeover(t_takeover *x);
/* The application, when overdrive changes, before it stores the new value. */
ZEL_API void sched_preempt(long oldvalue, long newvalue);
/* A driver's MIDI packet for the port (a midiportinfo) at the time, outside
   a poll; the scheduler is null for the global one. Also bound to the
   symbol "sched_midipacket_scheduler". */
ZEL_API void sched_midipacket_scheduler(void *port, unsigned char *bytes, long length, t_scheduler *s,
                                        double time);
/* Posts the global time and each set clock's due and logical time. */
ZEL_API void sched_takedump(void);
ZEL_API void sched_printthreads(void);

/* ---- hooks (installed once, from the main thread, at start-up) ---- */

/* Asked for a poll, from the timer thread with the global list mutex held:
   must return at once without taking it. Null puts back the kernel's own. */
ZEL_API void sched_set_triggerschedpollmethod(method m);
/* Asked for a main-queue run, from any thread. Null puts back the kernel's
   own. */
ZEL_API void sched_set_triggerscheddequeuemethod(method m);
/* Asked by each main-queue run; non-zero stops the scheduler. */
ZEL_API void sched_set_schedshouldstopmethod(method m);
/* The MIDI objects' input hooks. */
ZEL_API void sched_set_midiin_sendinput_method(method m);
ZEL_API void sched_set_stdin_sendinput_method(method m);
ZEL_API void sched_set_stdin_handlemapping_method(method m);
/* Installs sched_shouldstop as the should-stop hook. */
ZEL_API void sched_ui_init(void);
/* The application lost or regained the foreground: sets or clears the
   suspended flag and, from the main queue, sends 0 or 1 out of the outlet
   stored at "##suspend##" (sched_notifysuspend, sched_notifyresume). */
ZEL_API void sched_notifyappsuspended(void);
ZEL_API void sched_notifyappresumed(void);
ZEL_API void sched_notifysuspend(void);
ZEL_API void sched_notifyresume(void);
/* 1 when the user asked to stop the scheduler with Command-period. */
ZEL_API long sched_shouldstop(void);

ZEL_END_DECLS

#endif
