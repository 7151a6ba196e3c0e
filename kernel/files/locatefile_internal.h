// The switches of the file locator and the pieces its files share. Not part
// of the host API.
#pragma once

#include <string>
#include <vector>

#include "zel/host/files.h"
#include "zel/locatefile.h"

namespace zel::files::locate {

// The switches setCollectiveExclusive and setSlowButCompleteSearching are
// declared in zel/host/files.h, for the application's options.

// True when name names a path: it begins ":", "./" or ".\", or holds "/",
// ":" or "\".
bool isPathName(const char *name);
// True when it begins ":", "./" or ".\".
bool isRelativeName(const char *name);
// True when type is among the wanted ones (always, with none wanted).
bool wanted(t_fourcc type, const t_fourcc *types, long ntypes);
// Each folder of the list (types checked, aliases followed), then the
// suffix search over it. 0 or -1.
short searchList(t_pathlink *list, char *name, short *path, t_fourcc *type, const t_fourcc *types,
                 short ntypes);
// The names the suffix search tries for name, in order: name with each
// suffix of each wanted type that may be added; none when no type is
// wanted or name already ends with a suffix of one.
std::vector<std::string> suffixedNames(const char *name, const t_fourcc *types, long ntypes);
// Copies text into a name buffer of MAX_PATH_CHARS bytes.
void setName(char *name, const std::string &text);

}  // namespace zel::files::locate
