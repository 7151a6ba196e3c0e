/* Threads, thread-specific keys, mutexes, conditions and read-write locks.
   Every part of Zel and every plug-in makes threads and takes locks here
   rather than calling the platform. Results are 0 on success, the
   platform's error code (positive) when it refuses, or -1 for a null
   argument or a block that could not be allocated. All calls may be made
   from any thread. */
#ifndef ZEL_SYSTHREAD_H
#define ZEL_SYSTHREAD_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _systhread *t_systhread;
typedef struct _systhread_mutex *t_systhread_mutex;
typedef struct _systhread_cond *t_systhread_cond;
typedef struct _systhread_rwlock *t_systhread_rwlock;
typedef t_ptr_uint t_systhread_key;

/* A thread's entry: takes the argument, returns a pointer-sized result. */
typedef void *(*t_systhread_entry)(void *arg);

/* Mutex flags: recursive wins over error-checking. */
enum {
  SYSTHREAD_MUTEX_NORMAL = 0,
  SYSTHREAD_MUTEX_ERRORCHECK = 1,
  SYSTHREAD_MUTEX_RECURSIVE = 2
};

/* Read-write lock kinds. */
enum {
  SYSTHREAD_RWLOCK_NORMAL = 0,
  SYSTHREAD_RWLOCK_LITE = 1
};

/* Result of systhread_timedjoin when the thread did not end in time. */
enum { SYSTHREAD_TIMEDOUT = -5 };

/* ---- threads ---- */

/* Starts a joinable thread running entry(arg). priority is portable
   (-30..30, 0 leaves it as made); stacksize and flags are ignored. -1 when
   the start record cannot be allocated; *thread is set only on success. */
ZEL_API long systhread_create(t_systhread_entry entry, void *arg, long stacksize,
                              long priority, long flags, t_systhread *thread);
/* Waits for the thread; stores the low 32 bits of its result when retval
   is not null. -1 for a null thread. */
ZEL_API long systhread_join(t_systhread thread, unsigned int *retval);
/* As systhread_join, waiting at most ms milliseconds: 0 when joined,
   SYSTHREAD_TIMEDOUT when the thread still runs (it stays joinable). */
ZEL_API long systhread_timedjoin(t_systhread thread, unsigned int *retval, long ms);
ZEL_API long systhread_detach(t_systhread thread);
ZEL_API long systhread_equal(t_systhread a, t_systhread b);
ZEL_API t_systhread systhread_self(void);
ZEL_API void systhread_exit(long status);
/* ms > 0 sleeps milliseconds; 0 or less sleeps -ms microseconds. */
ZEL_API void systhread_sleep(long ms);
/* Names the calling thread (the platform keeps 15 characters). */
ZEL_API void systhread_set_name(const char *name);
/* Portable priority -30..30 (clamped) mapped linearly onto the range of the
   thread's current policy. */
ZEL_API long systhread_setpriority(t_systhread thread, long priority);
ZEL_API long systhread_getpriority(t_systhread thread);
/* Flush-to-zero and denormals-are-zero for the calling thread. */
ZEL_API void systhread_eliminatedenormals(void);
ZEL_API long systhread_terminate(void);
ZEL_API void systhread_shutdown(void);

/* ---- which thread am I on ---- */

/* 1 on the thread that ran kernel start-up. */
ZEL_API long systhread_ismainthread(void);
/* 1 on a thread that polls the scheduler off the main thread (isr is the
   same test). */
ZEL_API long systhread_istimerthread(void);
ZEL_API long isr(void);
/* 1 while the calling thread is inside begin/end pairs; they nest. */
ZEL_API long systhread_isaudiothread(void);
ZEL_API void systhread_markasaudiothread_begin(void);
/* An end without a matching begin is ignored. */
ZEL_API void systhread_markasaudiothread_end(void);

/* ---- thread-specific keys ---- */

/* destructor must be NULL: any other value is refused with an error and -1.
   -1 for a null key; EAGAIN when every key is taken. */
ZEL_API long systhread_key_create(t_systhread_key *key, void (*destructor)(void *));
/* Afterwards the key reads NULL on every thread and cannot be set. EINVAL
   for a key never made or deleted already. */
ZEL_API long systhread_key_delete(t_systhread_key key);
/* NULL for a key never set on this thread, or deleted. */
ZEL_API void *systhread_getspecific(t_systhread_key key);
/* EINVAL for a dead key, ENOMEM when the thread's table cannot grow. */
ZEL_API long systhread_setspecific(t_systhread_key key, const void *value);

/* ---- mutexes ---- */

/* On failure *mutex is set to null. */
ZEL_API long systhread_mutex_new(t_systhread_mutex *mutex, long flags);
ZEL_API long systhread_mutex_free(t_systhread_mutex mutex);
ZEL_API long systhread_mutex_lock(t_systhread_mutex mutex);
ZEL_API long systhread_mutex_unlock(t_systhread_mutex mutex);
/* 0 when taken. */
ZEL_API long systhread_mutex_trylock(t_systhread_mutex mutex);
/* Makes *mutex on first use (keep it null until then), then locks it. When
   the mutex cannot be made the error is returned and nothing is locked. */
ZEL_API long systhread_mutex_newlock(t_systhread_mutex *mutex, long flags);

/* ---- conditions ---- */

/* flags have no effect. On failure *cond is set to null. */
ZEL_API long systhread_cond_new(t_systhread_cond *cond, long flags);
ZEL_API long systhread_cond_free(t_systhread_cond cond);
ZEL_API long systhread_cond_wait(t_systhread_cond cond, t_systhread_mutex mutex);
/* Waits at most seconds from the call; ETIMEDOUT when the time ran out. */
ZEL_API long systhread_cond_timedwait(t_systhread_cond cond, t_systhread_mutex mutex,
                                      double seconds);
ZEL_API long systhread_cond_signal(t_systhread_cond cond);
ZEL_API long systhread_cond_broadcast(t_systhread_cond cond);

/* ---- read-write locks ---- */

/* kind is SYSTHREAD_RWLOCK_NORMAL (platform lock) or SYSTHREAD_RWLOCK_LITE
   (spinning, no system call uncontended). Another kind gives -1 and leaves
   *lock as it was; any other failure sets *lock to null. */
ZEL_API long systhread_rwlock_new(t_systhread_rwlock *lock, long kind);
ZEL_API long systhread_rwlock_free(t_systhread_rwlock lock);
/* 0 when held, non-zero otherwise (a lite lock with a spin time gives up
   with -1 once that many milliseconds have passed). */
ZEL_API long systhread_rwlock_rdlock(t_systhread_rwlock lock);
ZEL_API long systhread_rwlock_tryrdlock(t_systhread_rwlock lock);
ZEL_API long systhread_rwlock_rdunlock(t_systhread_rwlock lock);
ZEL_API long systhread_rwlock_wrlock(t_systhread_rwlock lock);
ZEL_API long systhread_rwlock_trywrlock(t_systhread_rwlock lock);
ZEL_API long systhread_rwlock_wrunlock(t_systhread_rwlock lock);
/* Lite locks only (-1 otherwise); 0 ms, the default, waits for ever. */
ZEL_API long systhread_rwlock_setspintime(t_systhread_rwlock lock, double ms);
ZEL_API long systhread_rwlock_getspintime(t_systhread_rwlock lock, double *ms);

/* ---- real-time constraints ---- */

/* ms * 1,000,000 truncated; negative or NaN gives 0. */
ZEL_API t_atom_ulong milliseconds_to_nanoseconds(double ms);
/* Gives the calling thread real-time scheduling where the system permits it
   and leaves it at normal priority otherwise (both 0); -1 after printing
   "set_realtime() failed." for any other refusal. On Linux this is
   SCHED_FIFO, which ignores the three times and keeps the processor until
   the thread blocks: only the system's real-time throttling
   (sched_rt_runtime_us) bounds a thread that spins, so keep the work of a
   period within its computation time. */
ZEL_API long mach_set_realtime(t_atom_ulong period, t_atom_ulong computation,
                               t_atom_ulong constraint);
ZEL_API void mach_dump_realtime_constraints(const char *label);

ZEL_END_DECLS

#endif
