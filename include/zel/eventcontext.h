/* Event contexts: why the code running on a thread runs (a user-interface
   event, a clock, a queue element, a load...). Whoever starts such work
   opens a context with a class, a code and the object it runs for, and
   closes it afterwards; contexts nest per thread and are never seen by
   other threads. Opening and closing take no lock and, while at most 256
   contexts are open across all threads, allocate nothing. Also here: the
   three-digit context number that gensym writes into names beginning with
   three dashes, and the global event notifier. */
#ifndef ZEL_EVENTCONTEXT_H
#define ZEL_EVENTCONTEXT_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* One open context. Plug-ins read these fields; their order is frozen. */
typedef struct _eventcontext {
  t_atom_long ec_class;
  t_atom_long ec_code;
  t_atom_long ec_value; /* stored and reported unchanged; callers pass 0 */
  t_object *ec_object;  /* the object the work runs for, or null */
  t_atom_long ec_id;    /* from a process-wide counter; the first context is 1 */
  struct _eventcontext *ec_previous;
  int32_t ec_inuse; /* 1 while a pool record is taken; 0 for heap records */
} t_eventcontext;

/* Context classes. */
enum {
  EVENTCONTEXT_CLASS_UNKNOWN = 0,
  EVENTCONTEXT_CLASS_STARTUP = 1,
  EVENTCONTEXT_CLASS_UI = 2,
  EVENTCONTEXT_CLASS_QUEUE = 3,
  EVENTCONTEXT_CLASS_SCHEDULER = 4,
  EVENTCONTEXT_CLASS_SYSQUEUE = 5,
  EVENTCONTEXT_CLASS_AUDIO = 6,
  EVENTCONTEXT_CLASS_MIDI = 7,
  EVENTCONTEXT_CLASS_LOADING = 8,
  EVENTCONTEXT_CLASS_PARAMETER = 9,
  EVENTCONTEXT_CLASS_PASTE = 10,
  EVENTCONTEXT_CLASS_TRANSPORT = 11,
  EVENTCONTEXT_CLASS_HELP = 12,
  EVENTCONTEXT_CLASS_SAVE = 13,
  EVENTCONTEXT_CLASS_BACKGROUND = 14,
  EVENTCONTEXT_CLASS_MAPPING = 16
};

/* Context codes. Parameter changes use 2304 and up, some with bit 28 set. */
enum {
  EVENTCONTEXT_CODE_NONE = 0,
  EVENTCONTEXT_CODE_COMMAND = 256,
  EVENTCONTEXT_CODE_MENUMODEL = 257,
  EVENTCONTEXT_CODE_MOUSE = 512,
  EVENTCONTEXT_CODE_KEYBOARD = 768,
  EVENTCONTEXT_CODE_ENTERTEXT = 769,
  EVENTCONTEXT_CODE_PAINT = 770,
  EVENTCONTEXT_CODE_WINDOW = 771,
  EVENTCONTEXT_CODE_SNAPSHOT = 772,
  EVENTCONTEXT_CODE_AUTOCOMPLETE = 773,
  EVENTCONTEXT_CODE_CONSTRUCTION = 1024,
  EVENTCONTEXT_CODE_LOADBANG = 1025,
  EVENTCONTEXT_CODE_ZELTILDE = 1026,
  EVENTCONTEXT_CODE_TZDV = 1027,
  EVENTCONTEXT_CODE_PARAMETER = 2304,
  EVENTCONTEXT_CODE_MAPPINGEVENT = 2818,
  EVENTCONTEXT_CODE_VIEWMAPPING = 4096,
  EVENTCONTEXT_CODE_NEWOBJECTBOX = 8192
};

/* Opens a context on the calling thread and makes it current. Null only
   when the 256 pool records are taken and no memory is left; the matching
   eventcontext_end is still made and closes nothing. */
ZEL_API t_eventcontext *eventcontext_begin(t_atom_long cls, t_atom_long code, t_atom_long value,
                                           t_object *x);
/* Closes the calling thread's current context (its previous one becomes
   current). Close on the thread that opened it; with none open it does
   nothing. */
ZEL_API void eventcontext_end(void);
/* The calling thread's current context, or null. */
ZEL_API t_eventcontext *eventcontext_get(void);
/* Makes the record (or null) current without touching any record; returns
   the one it replaces, so that a later call can put it back. */
ZEL_API t_eventcontext *eventcontext_set(t_eventcontext *context);
/* 1 when the current context or one of its previous ones has the class. */
ZEL_API long eventcontext_insideclass(t_atom_long cls);

/* The context number of names beginning with three dashes: the last three
   decimal digits of number (the object is not used). */
ZEL_API void utils_setcontext(t_object *x, long number);
/* Turns the rewriting on when the low 16 bits of flag are not 0, off
   otherwise; the previous state (0 or 1). */
ZEL_API long utils_usecontext(long flag);
ZEL_API long utils_getcontextnumber(void);
ZEL_API long utils_contextinuse(void);

/* The global event notifier "##global_eventnotifier##", bound to the symbol
   "##eventnotifier##": 1 when it exists afterwards, 0 when it cannot be
   made or an instance exists without its binding. Main thread. */
ZEL_API long global_eventnotifier_init(void);
/* The class's constructor and destructor (use global_eventnotifier_init). */
ZEL_API t_object *global_eventnotifier_new(void);
ZEL_API void global_eventnotifier_free(t_object *x);

ZEL_END_DECLS

#endif
