// The two boxes that put a data view into a patcher for anyone to try:
// "jdatatest", a small table with two sections and every kind of cell, and
// "fcb", a grid of numbers with one selected cell. Both answer the data
// view's client messages with made-up data and post what they receive.
#pragma once

#include "zel/atom.h"
#include "zel/object.h"

namespace zel::dataview {
// A text cell may hand its value over as a string object, which the client
// then owns: the test boxes keep numbers and symbols only, so they free it.
inline void freeObjectValues(long argc, t_atom *argv) {
  for (long i = 0; argv && i < argc; ++i)
    if (atom_gettype(argv + i) == atomtype_obj && atom_getobj(argv + i)) freeobject(static_cast<t_object *>(atom_getobj(argv + i)));
}
}  // namespace zel::dataview

extern "C" {
// Also registers "fcb".
void jdatatest_initclass(void);
void fcb_initclass(void);
}
