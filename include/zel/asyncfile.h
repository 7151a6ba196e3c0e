/* Asynchronous file I/O: reads, writes, end-of-file queries and changes,
   closing and method calls run one at a time, in queue order, on the I/O
   thread "asyncfile". The thread starts with the first asyncfile_create. A
   request holds 4096 slots at most; a synchronous one (flag
   ASYNCFILE_FLAG_SYNC) makes the caller wait for it, polling every 5 ms. A
   request must stay valid until it has run. Callbacks and method calls run
   on the I/O thread. Any thread may queue requests. */
#ifndef ZEL_ASYNCFILE_H
#define ZEL_ASYNCFILE_H

#include "zel/sysfile.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _asyncfile t_asyncfile;
struct _asyncfile_params;

/* Called with the request on the I/O thread once it has run. */
typedef void (*t_asyncfile_callback)(struct _asyncfile_params *request);

/* Commands of a request. */
enum {
  ASYNCFILE_CMD_READ = 1,
  ASYNCFILE_CMD_WRITE = 2,
  ASYNCFILE_CMD_CLOSE = 3,
  ASYNCFILE_CMD_GETEOF = 4,
  ASYNCFILE_CMD_SETEOF = 5,
  ASYNCFILE_CMD_METHOD = 6,
  ASYNCFILE_CMD_END = 116 /* ends the I/O thread; the service's own */
};

/* Request flags. */
enum { ASYNCFILE_FLAG_SYNC = 1 };

/* One request, thirteen words; plug-ins fill it, so the layout is frozen. */
typedef struct _asyncfile_params {
  t_asyncfile *file;
  uint32_t cmd;
  uint32_t flags;
  t_ptr_size requested;  /* bytes to read or write */
  t_ptr_size actual;     /* bytes read or written */
  void *buffer;
  t_ptr_size position;   /* where to transfer; the end of file for 4 and 5 */
  t_asyncfile_callback callback;
  t_ptr_int user1;       /* the caller's */
  t_ptr_int result;      /* 0, -1, or the file system's code */
  t_ptr_int user2;       /* the caller's */
  t_ptr_int user3;       /* the caller's */
  t_object *object;      /* command 6: the receiver */
  t_symbol *selector;    /* command 6: the method, called with the request */
} t_asyncfile_params;

/* Makes an asynchronous file. With a name, permission 2 or 3 creates the
   file with the type (or opens it, keeping its bytes), 1 opens it for
   reading; the result is that call's. Without a name the record has no
   file (usable for method calls) and -1 is returned. When the record cannot
   be made *file is null and -1 is returned. */
ZEL_API t_zel_err asyncfile_create(const char *name, short path, short permission, t_fourcc type,
                                   t_asyncfile **file, long flags);
/* Closes the file (waiting for everything queued before) and frees the
   record. 0. */
ZEL_API t_zel_err asyncfile_close(t_asyncfile *file);

/* Queue a read, a write or a method call: 0, or -1 when the service is
   ending or 4096 requests wait. */
ZEL_API t_zel_err asyncfile_read(t_asyncfile_params *request);
ZEL_API t_zel_err asyncfile_write(t_asyncfile_params *request);
ZEL_API t_zel_err asyncfile_object_method(t_asyncfile_params *request);
/* Queues the request with the command it holds; -1 also for null. */
ZEL_API t_zel_err asyncfile_makerequest(t_asyncfile_params *request);

/* Synchronous end-of-file query and change; -1 when they cannot be queued
   (*eof then -1), else their result. */
ZEL_API t_zel_err asyncfile_geteof(t_asyncfile *file, t_ptr_size *eof);
ZEL_API t_zel_err asyncfile_seteof(t_asyncfile *file, t_ptr_size eof);

/* A zeroed request, which the caller frees with asyncfile_params_free
   (null ignored); asyncfile_params_default zeroes one. */
ZEL_API t_asyncfile_params *asyncfile_params_new(void);
ZEL_API void asyncfile_params_default(t_asyncfile_params *request);
ZEL_API void asyncfile_params_free(t_asyncfile_params *request);

/* The function itself; there is nothing to make or free. */
ZEL_API t_asyncfile_callback asyncfile_callback_new(t_asyncfile_callback fn);
ZEL_API void asyncfile_callback_free(t_asyncfile_callback fn);

/* The service's quit task: refuses new requests, runs what is queued and
   ends the I/O thread. */
ZEL_API void asyncfile_terminate(void);

ZEL_END_DECLS

#endif
