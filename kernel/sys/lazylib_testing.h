// The lazily opened libraries' test seam: the lists of libraries and
// functions opened on the first call into them, as tests ask of them.
// Included by tests and by lazylib_linux.cpp only.
#pragma once

namespace zel::lazylib {

// Whether the functions are stubs here (x86-64); elsewhere the libraries
// are linked.
bool stubbed();

int libraryCount();
// The library's versioned file name; null outside 0..libraryCount()-1.
const char *libraryFile(int library);
// Whether a call has opened it yet.
bool isOpen(int library);
int functionCount();
const char *functionName(int index);
// The library of the function; -1 outside 0..functionCount()-1.
int functionLibrary(int index);

}  // namespace zel::lazylib
