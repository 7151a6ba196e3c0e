/* The option words plug-ins read at start-up, and the hooks the host
   edition calls. */
#ifndef ZEL_PLUGOPTIONS_H
#define ZEL_PLUGOPTIONS_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* The audio, MIDI and extra option words (1, 1 and 0 once the program has
   started); a null pointer is skipped. */
ZEL_API void plug_getoptions(t_atom_long *audio, t_atom_long *midi, t_atom_long *extra);
/* The host edition's hooks: the first three do nothing; zft_idle runs the
   main-thread queue once. Main thread. */
ZEL_API void zft_init(void);
ZEL_API void zft_exit(void);
ZEL_API void zft_guiidle(void);
ZEL_API void zft_idle(void);

ZEL_END_DECLS

#endif
