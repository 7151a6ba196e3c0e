// The swatch store: 56 colours shared by every selector with swatches, kept
// in the settings folder as "swatches.zelswatches" and written at quit only
// when a swatch was stored or a swatch file loaded. Main thread only.
#pragma once

#include "zel/geometry.h"
#include "zel/zel_types.h"

namespace zel::colour::swatches {

constexpr int kCount = 56;

/** Reads the store file from the settings folder the first time (falling
    back to "swatches.zelpref"); later calls do nothing. */
void ensureLoaded();
/** A swatch as stored (0..1 parts); opaque black for an index outside 0..55. */
t_jrgba get(int index);
/** Stores a swatch and marks the store changed; an index outside 0..55 is
    ignored. */
void set(int index, const t_jrgba &colour);
bool changed();
void markChanged();
/** Registers the store file's suffix as a JSON kind. */
void registerFileFormat();

}  // namespace zel::colour::swatches

extern "C" {
/* 0, or -1 when the file cannot be read, has no "swatches" or they hold no
   values; entries that are not a dictionary with four numbers under
   "color" leave their swatch as it was. */
t_zel_err swatches_read(const char *filename, short path);
/* Writes the 56 swatches beside the file and renames over it, so a failed
   write keeps the old one; 0 or the file layer's error. */
t_zel_err swatches_write(const char *filename, short path);
/* At quit: writes "swatches.zelswatches" when the store changed. */
void swatches_shutdown(void);
}
