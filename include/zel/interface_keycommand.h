/* Single-key patcher commands, defined at run time by messages to "zel"
   ("definecommand", "lookupcommand" and their instructions). A command
   record is an atom array (a kernel object): atom 0 the number of the
   command's own arguments, atom 1 reserved (0), atom 2 the kind (the
   patcher-view method that carries the command out), atoms 3 on the
   arguments. "lookupcommand" answers the record as an object atom. Main
   thread only. */
#ifndef ZEL_INTERFACE_KEYCOMMAND_H
#define ZEL_INTERFACE_KEYCOMMAND_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* The key symbol whose "insertobj" command places objects of the class, or
   null when none does. */
ZEL_API t_symbol *interface_lookupinsertobj(t_symbol *classname);
/* 1 when the command record may run in a patcher of the class name space,
   else 0 (also for anything that is not a command record). */
ZEL_API long interface_keycommand_enabled(t_object *record, t_symbol *classnamespace);

ZEL_END_DECLS

#endif
