// The kernel side of the old-style class API: a class definition opened by
// c_setup, filled by c_new and c_addmess (or a plug-in's setup and addmess),
// and ended by c_install, which registers the class and hands out its
// old-style handle. Definitions nest (a kernel class may be built on first
// use while a plug-in's definition is open); they run on the main thread.
#pragma once

#include "zel/class.h"
#include "zel/host/oldstyle.h"

// Opens a definition: creator record (the loader's, whose selector is the
// class name; may be null), class name, the file's path id and file name.
void c_setup(t_messlist *creator, t_symbol *name, short volume, t_symbol *filename);
// Ends the current definition: registers the class and stores its handle at
// location (or where setup asked); nothing for a refused definition.
void c_install(t_messlist **location);
// Adds the file name (without its plug-in suffix) as an alias of the class
// being defined when it differs from the class name.
void check_alias(const char *filename, const char *classname);

namespace zel::oldstyle {

// What class registration reads of the open definition: the file's name and
// path id, or null and 0 while no definition is open.
t_symbol *currentFileName();
short currentVolume();
// Makes the class being defined a box class (box_obj_new).
void markCurrentAsBox();

}  // namespace zel::oldstyle
