/* Parallel tasks: one computation split over up to 64 workers. An execution
   runs the last worker on the calling thread and the others on the threads
   of a pool, and returns when every worker has finished. Pool threads are
   made once and reused. Worker functions run concurrently; they read their
   worker's data and id and may poll the task's cancel flag. */
#ifndef ZEL_SYSPARALLEL_H
#define ZEL_SYSPARALLEL_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

enum { SYSPARALLEL_MAX_WORKERS = 64 };

/* Task priorities: low (any other value) runs on the shared pool; medium
   and high, or any priority with SYSPARALLEL_PRIORITY_PRIVATE bits, on the
   task's own pool. High executions share the audio framework's threads. */
enum {
  SYSPARALLEL_PRIORITY_LOW = 0,
  SYSPARALLEL_PRIORITY_MEDIUM = 4,
  SYSPARALLEL_PRIORITY_HIGH = 8,
  SYSPARALLEL_PRIORITY_PRIVATE = 32 | 128
};

struct _sysparallel_task;

/* A worker (class "sysparallel_worker"); the fields' order is frozen. */
typedef struct _sysparallel_worker {
  t_object ob;
  void *data;
  method workerproc;              /* called as workerproc(worker) */
  struct _sysparallel_task *task;
  t_atom_long id;                 /* index in the task, from 0 */
  double begintime;               /* ms, when the task benchmarks */
  double endtime;
  t_object *obex;
} t_sysparallel_worker;

/* A task (class "sysparallel_task"); the fields' order is frozen. */
typedef struct _sysparallel_task {
  t_object ob;
  void *data;
  method workerproc;
  t_atom_long workercount;        /* parts one execution runs */
  t_sysparallel_worker *workers[SYSPARALLEL_MAX_WORKERS];
  char priority;
  char benchmark;                 /* non-zero: record begin and end times */
  t_atom_long iteration;          /* for the worker function; never changed here */
  double begintime;               /* ms of the last benchmarked execution */
  double endtime;
  t_atom_long cancel;             /* set atomically; read it with an atomic load */
  void *pool;
  t_atom_long workersmade;        /* the upper bound of workercount */
  t_object *obex;
} t_sysparallel_task;

/* A count of 0 or less means the number of logical processors; at most 64.
   Null for a null function or when memory runs out. */
ZEL_API t_sysparallel_task *sysparallel_task_new(void *data, method workerproc, long workercount);
/* Blocks until every worker has run: 0, or -1 at once (nothing run) when
   another execution holds the pool or no pool can be made. */
ZEL_API long sysparallel_task_execute(t_sysparallel_task *x);
/* The magnitude of count, at most the workers made; 0 means the number of
   logical processors. 0, -1 for a null task. */
ZEL_API long sysparallel_task_workercount(t_sysparallel_task *x, long count);
/* Set the data or the function of the task and every worker. */
ZEL_API void sysparallel_task_data(t_sysparallel_task *x, void *data);
ZEL_API void sysparallel_task_workerproc(t_sysparallel_task *x, method workerproc);
/* Sets the cancel flag (cleared by nothing here). 0. */
ZEL_API long sysparallel_task_cancel(t_sysparallel_task *x);
/* Class destructor: ends the task's own pool threads and frees the workers. */
ZEL_API void sysparallel_task_free(t_sysparallel_task *x);
/* Posts the times of the last benchmarked execution to the console. */
ZEL_API void sysparallel_task_benchprint(t_sysparallel_task *x);

/* Null unless workerproc and task are given. */
ZEL_API t_sysparallel_worker *sysparallel_worker_new(void *data, method workerproc,
                                                     t_sysparallel_task *task);
/* Runs the worker's function on the calling thread. 0. */
ZEL_API long sysparallel_worker_execute(t_sysparallel_worker *x);
/* Class destructor; nothing to release. */
ZEL_API void sysparallel_worker_free(t_sysparallel_worker *x);

ZEL_API long sysparallel_processorcount(void);
ZEL_API long sysparallel_physical_processorcount(void);

ZEL_END_DECLS

#endif
