// Buffered byte streams inside the kernel: the calls that only the kernel
// makes (memory streams, single bytes written, seeking, the header check).
#pragma once

#include "zel/host/kernel.h"
#include "zel/toolfile.h"

// toolfile_new that also gives the file layer's code when it fails (-1 when
// the stream itself cannot be made).
t_toolfile *toolfile_open(const char *name, short path, t_fourcc type, short *err);
// A reading stream over the first size bytes of h (locked while the stream
// lives, then given back in its old locked state). Null for a null handle or
// when the object cannot be made.
t_toolfile *toolfile_fromhandle(t_handle h, t_ptr_size size);
// Reads the rest of the file into a new handle, closes the file and goes on
// from memory. A failed read keeps the stream as it was.
void toolfile_burp(t_toolfile *x);
// Disposes of the memory a burped stream reads from.
void toolfile_freedata(t_toolfile *x);
// 0, or -1 when the buffer cannot be written out (the stream's error is set).
long toolfile_putc(t_toolfile *x, long byte);
// Writes out what a writing stream buffers: 0, or -1 as toolfile_putc.
long toolfile_flush(t_toolfile *x);
// Moves to a position from the start; ends the end-of-file state.
void toolfile_seek(t_toolfile *x, t_atom_long position);
t_atom_long toolfile_length(t_toolfile *x);
// 0, or -1 once writing failed.
short toolfile_error(t_toolfile *x);
// 0 for the header versions this kernel reads (2, 3), else 1.
short toolfile_check(t_toolfile *x, t_atom_long header);
