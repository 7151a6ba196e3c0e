/* A stand-in of the audio framework: its entry posts the argument it was
   called with, how often it ran, the plug-in options and the program
   version, so a test reads them on the console. */
#include "zel/zel.h"

static long s_calls;

ZEL_API long z_sysinit(long arg) {
  ++s_calls;
  t_atom_long audio = -1, midi = -1, extra = -1;
  plug_getoptions(&audio, &midi, &extra);
  object_post(NULL, "z_sysinit call %ld with %ld (options %lld %lld %lld, version %ld)", s_calls, arg,
              (long long)audio, (long long)midi, (long long)extra, zelversion());
  return 0;
}
