// The sound-file wrapper "jsoundfile" ("nobox", made by class name without
// arguments) over JUCE's audio formats (WAV, AIFF, FLAC, Ogg Vorbis) and
// the headerless raw format. Every method takes machine arguments and is
// called with object_method.
//
// The asynchronous worker's requests ("readcallback", "writecallback"):
// buffer = interleaved floats, user1 = channel count; for a read, position =
// first frame and requested = frame count; for a write, requested = sample
// count (all channels) and a non-zero user2 asks to start over first.
#pragma once

#include <cstdint>

#include "zel/host/jsoundfile.h"
#include "zel/zel_types.h"

extern "C" {

// The description of a headerless file for "openraw" and "writeraw".
typedef struct _jsoundfile_rwraw_data {
  double samplerate;
  t_atom_long channels;  // used as 32 bits
  t_symbol *sampletype;  // "int8", "int16", "int24", "int32"; else 32-bit float
  char littleendian;     // non-zero: little-endian
  char pad[7];
  t_atom_long length;  // reading: frame limit, 0 for none; writing: samples, all channels
  t_atom_long offset;  // bytes before the first frame, for reading
  float *samples;      // interleaved, for writing
} t_jsoundfile_rwraw_data;
}
