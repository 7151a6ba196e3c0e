// Drop loading: the file's four-character type, found with the accepted
// types as hints, picks the loader. A document already open is brought
// forward instead of opened twice (the loader's unique load).

#include "app/dropload.h"

#include "app/leastforms.h"
#include "browser/learning/lesson.h"
#include "app/recent.h"
#include "tools/console/zelwindow.h"
#include "zel/host/files.h"
#include "zel/host/symbols.h"

namespace {

using zel::files::fourcc;

// File kinds: documents, externals, collectives, device documents and
// snippets.
constexpr long kAcceptedKinds = 0x4F;
constexpr long kExternalKinds = 0x2;
constexpr short kMaxTypes = 32;

bool inKinds(t_fourcc type, long kinds) {
  t_fourcc types[kMaxTypes];
  short count = 0;
  typelist_make(types, kinds, &count);
  for (short i = 0; i < count; ++i)
    if (types[i] == type) return true;
  return false;
}

bool isDocument(t_fourcc type) {
  for (t_fourcc t : {fourcc("JSON"), fourcc("TEXT"), fourcc("tzdv"), fourcc("mSnp"), fourcc("zelb")})
    if (type == t) return true;
  return false;
}

short openCollective(const char *name, short path, t_fourcc type) {
  path_setdefault(path, 0);
  xpcoll_open(name, path, type, 1, 0, nullptr);
  recent_add(name, path, type, 0);
  return 1;
}

short loadPlugin(const char *name, short path) {
  t_symbol *classname = nullptr;
  nametab_objectname(name, &classname);
  if (classname) external_load(name, path, classname);
  return 1;
}

short loadDocument(const char *name, short path, t_fourcc type) {
  if (void *made = fileload_unique(name, path, type, 1)) {
    object_method(made, ps_vis);
    recent_add(name, path, type, 0);
  } else {
    opened_load(name, path, type);
  }
  return 1;
}

// Files dropped on a console window load as any dropped file, handed over
// at program load, so no drop finds the console without it.
const zel::console::AppCalls kConsoleCalls = {dropload};

const bool g_handedOver = [] {
  zel::console::set_app_calls(&kConsoleCalls);
  return true;
}();

}  // namespace

extern "C" {

short dropload(const char *name, short path) {
  long &depth = zel::files::loader::dropDepth();
  ++depth;
  short result = dropload_do(name, path);
  --depth;
  return result;
}

short dropload_do(const char *name, short path) {
  t_fourcc hints[kMaxTypes];
  short count = 0;
  typelist_make(hints, kAcceptedKinds, &count);
  t_fileinfo info{};
  if (!name || path_extendedfileinfo(name, path, &info, hints, count, 1) != 0) return 0;
  const t_fourcc type = info.type;
  if (type == fourcc("zl@c") || type == fourcc("zelc")) return openCollective(name, path, type);
  if (inKinds(type, kExternalKinds)) return loadPlugin(name, path);
  if (isDocument(type)) return loadDocument(name, path, type);
  if (type == fourcc("mLsn")) {
    lesson_open(name, path, 1);
    opened_load(name, path, type);
    return 0;
  }
  if (type == fourcc("mPrj")) {
    project_load(name, path);
    recent_add(name, path, type, 0);
    return 1;
  }
  opened_load(name, path, type);
  return 0;
}

void dropload_markready(void) {}

}  // extern "C"
