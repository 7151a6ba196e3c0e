// The records of the drag's items and drop actions, and the item classes
// the program makes for colours, files and texts (the shared drag object
// itself is in zel/host/jdrag.h). Every record is a kernel object; lists
// are kernel lists that free what they hold. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "zel/host/jdrag.h"
#include "zel/jdrag.h"
#include "zel/zel.h"

struct _dragitem {
  t_object ob;
  t_object *object;
  method fn;    // never set by the program
  long flags;   // 0 owns its object, 1 or 2 does not, 4 a memory block
};

struct _dropaction {
  t_object ob;
  struct _jdrag *drag;
  char *description;  // owned; may hold one "%s"
  t_symbol *message;
  t_object *receiver;
  void *data;
  long iterate;
};

struct _colordrag {
  t_object ob;
  t_symbol *dragrole;
  double color[4];
  char dynamic_mode;
  t_symbol *dynamic_name;
  char dynamic_on;
  t_symbol *hash;
  t_symbol *label;
};

struct _filedrag {
  t_object ob;
  t_symbol *dragrole;
  t_symbol *name;
  t_symbol *hash;
};

struct _urldrag {
  t_object ob;
  t_symbol *dragrole;
  t_object *url;  // a text object, owned
  t_symbol *objectname;
};

namespace zel::uikit::drag {

// The shared drag for an external drag identified by hash: as it is when
// its hash is that one (fresh false), else reset with that hash.
struct _jdrag *withHash(t_symbol *hash, bool &fresh);
// Gives the drag a new empty action list and hands back the old one (the
// caller frees it or puts it back with restoreActions).
t_linklist *takeActions(struct _jdrag *drag);
void restoreActions(struct _jdrag *drag, t_linklist *actions);
// Appends an item for the object with the flags.
void addItem(struct _jdrag *drag, t_object *object, long flags);
// A "filedrag" item object (registered on first use).
t_object *newFileDrag(t_symbol *hash, t_symbol *path, t_symbol *kind);
// Copies src escaping quotes and backslashes into dst of size bytes: never
// past the buffer, never a character or an escape cut in two.
void escapeBounded(const char *src, char *dst, size_t size);
// The text of a "color:" drag from another program as a colour: false
// unless "color:" is followed by eight hexadecimal digits (an optional
// blank between).
bool parseColorText(const char *text, double rgba[4]);

}  // namespace zel::uikit::drag
