/* The typing history: per history name (the object box uses "newobj"), the
   texts the user entered, most recent first, each with a recency number
   (larger is more recent), kept in "userhistory.zelpref" in the settings
   folder. Read on first use, written at shut-down. Main thread only. */
#ifndef ZEL_USERHISTORY_H
#define ZEL_USERHISTORY_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* One entry, an object of the hidden "nobox" class "historyentry". */
typedef struct _historyentry {
  t_object ob;
  t_symbol *text;
  t_symbol *kind;
  t_symbol *othertext; /* the empty symbol when there is none */
  t_atom_long date;
} t_historyentry;

/* Makes the tables and reads the file on the first call. */
ZEL_API void userhistory_init(void);
/* Records text at the front of the history, dropping an older entry of the
   same text; othertext may be null. */
ZEL_API void userhistory_add(t_symbol *history, t_symbol *text, t_symbol *kind, t_symbol *othertext);
/* The entries whose text contains search (case-sensitive; empty or null
   matches all), in history order, copied into a new block the caller frees.
   A history without matches sets *count 0 and no block; an unknown history
   leaves both alone. */
ZEL_API void userhistory_search(t_symbol *history, const char *search, long *count, t_historyentry **entries);
/* Writes the file; nothing without any history or settings folder. */
ZEL_API void userhistory_save(void);
/* Reads the file once (userhistory_init calls it). */
ZEL_API void userhistory_restore(void);

ZEL_END_DECLS

#endif
