// The recent-item lists behind zel/recent.h, as the application's recent
// menus and messages reach them (uikit/recent.cpp keeps them). Main thread
// (never included by plug-ins or by zel/zel.h).
#pragma once

#include <string>

#include "zel/zel_types.h"

namespace zel::recent {

enum class Kind { files, projects };

// An entry copied out of its list, so that opening it may reorder the list.
struct Entry {
  std::string name;
  short path;
  t_fourcc type;
};

// The entry whose menu item has the id; false when none has.
bool entryWithId(Kind kind, long id, Entry &out);
// The entry of the file at the path (any form path_frompathname reads),
// reading the lists first if they were never read; false when none is.
bool entryNamed(Kind kind, t_symbol *path, Entry &out);
// A "recentfile" or "recentproject" line of the file: kept after those read
// before it unless its file is gone or the list is full.
void keepRead(Kind kind, t_symbol *type, t_symbol *path);
// Sends each entry's absolute path as a message to the receiver's object.
void sendList(Kind kind, t_symbol *receiver);
// Back to "never read" (tests).
void reset();

}  // namespace zel::recent
