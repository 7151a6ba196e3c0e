// Pasting a patcher or snippet file at a point of a patcher, or into every
// subpatcher of an object. A JSON patcher or snippet pastes its "patcher"
// dictionary (as one new group named after the file when asked), any other
// patcher file its message list in the old text format, which the patcher
// library evaluates with only that format's receivers. A file that cannot
// be found, read or used pastes nothing and says why in one console line;
// no transaction is left open on any path.
#include <cstring>
#include <string>

#include "zel/host/jpatcher.h"
#include "patcheredit/jpatchercontroller_clipboard.h"
#include "patcheredit/jpatchercontroller_internal.h"
#include "zel/binbuf.h"
#include "zel/dictionary_access.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/jpatchercontroller.h"
#include "zel/locatefile.h"
#include "zel/zel.h"

namespace zel::patcheredit {
namespace {

// The patcher and snippet kinds of typelist_make.
constexpr long kFileKinds = 0x41;
constexpr size_t kNameMax = 2048;
constexpr long kPasteAtFlags = 23;

constexpr t_fourcc fourcc(const char (&t)[5]) {
  return (t_fourcc)(((uint32_t)(unsigned char)t[0] << 24) | ((uint32_t)(unsigned char)t[1] << 16) |
                    ((uint32_t)(unsigned char)t[2] << 8) | (uint32_t)(unsigned char)t[3]);
}

// The patcher's placement offset at the point, and the controller's own
// offset off, for as long as the paste runs.
class PointPlacement {
 public:
  PointPlacement(Controller *x, double px, double py) : x_(x), was_(x->offsetdisabled) {
    jpatcher_setoffset(x_->patcher, px, py);
    x_->offsetdisabled = 1;
  }
  ~PointPlacement() {
    x_->offsetdisabled = was_;
    jpatcher_setoffset(x_->patcher, 0, 0);
  }
  PointPlacement(const PointPlacement &) = delete;
  PointPlacement &operator=(const PointPlacement &) = delete;

 private:
  Controller *x_;
  long was_;
};

struct Located {
  char name[kNameMax + 1] = {};
  short path = 0;
  t_fourcc type = 0;
};

bool locate(const char *filename, Located *out) {
  // A file that cannot be located or read pastes nothing, without a line of
  // its own: the reader says what was wrong with a file it could open.
  if (!filename || !*filename || std::strlen(filename) > kNameMax) return false;
  std::strcpy(out->name, filename);
  t_fourcc types[16];
  short count = 0;
  typelist_make(types, kFileKinds, &count);
  return locatefile_extended(out->name, &out->path, &out->type, types, count) == 0;
}

// The file's name without its folder and suffix.
std::string groupName(const char *name) {
  std::string n = name;
  if (const size_t slash = n.rfind('/'); slash != std::string::npos) n.erase(0, slash + 1);
  if (const size_t dot = n.rfind('.'); dot != std::string::npos && dot > 0) n.erase(dot);
  return n;
}

void freeDictionary(t_dictionary *d) {
  if (d) freeobject(reinterpret_cast<t_object *>(d));
}

// {"group": {"name": ..., "patcher": a copy of the file's patcher}}.
t_dictionary *wrapped(t_dictionary *patcher, const char *name) {
  t_dictionary *copy = dictionary_clone(patcher);
  t_dictionary *group = dictionary_new();
  t_dictionary *outer = dictionary_new();
  if (!copy || !group || !outer) {
    for (t_dictionary *d : {copy, group, outer}) freeDictionary(d);
    return nullptr;
  }
  dictionary_appendstring(group, ps_name, groupName(name).c_str());
  dictionary_appenddictionary(group, ps_patcher, reinterpret_cast<t_object *>(copy));
  dictionary_appenddictionary(outer, ps_group, reinterpret_cast<t_object *>(group));
  return outer;
}

void pasteDictionaryFile(Controller *x, const Located &f, bool asgroup) {
  t_dictionary *file = nullptr;
  if (dictionary_read(f.name, f.path, &file) != KERR_NONE || !file) {
    freeDictionary(file);
    return;
  }
  t_object *patcher = nullptr;
  if (dictionary_getdictionary(file, ps_patcher, &patcher) != KERR_NONE || !patcher) {
    freeDictionary(file);
    return;
  }
  auto *inner = reinterpret_cast<t_dictionary *>(patcher);
  if (!asgroup) {
    jpatchercontroller_pastefromdictionary(&x->ob, inner, kPasteAtFlags);
  } else if (t_dictionary *group = wrapped(inner, f.name)) {
    jpatchercontroller_pastefromdictionary(&x->ob, group, kPasteAtFlags);
    freeDictionary(group);
  }
  freeDictionary(file);
}

void pasteTextFile(Controller *x, const Located &f) {
  t_binbuf *list = binbuf_new();
  if (!list) return;
  if (binbuf_read(list, f.name, f.path, f.type == fourcc("zelb") ? 1 : 0) == 0)
    jpatchercontroller_pastefrombinbuf(&x->ob, list, 1, kPasteAtFlags);
  freeobject(reinterpret_cast<t_object *>(list));
}

}  // namespace
}  // namespace zel::patcheredit

using namespace zel::patcheredit;

extern "C" {

t_zel_err jpatchercontroller_dopastefileat(t_object *controller, const char *filename, void *, char asgroup,
                                           double px, double py) {
  Controller *x = asController(controller);
  if (!x) return -1;
  PointPlacement placement(x, px, py);
  Located f;
  if (!locate(filename, &f)) return 0;
  if (f.type == fourcc("JSON") || f.type == fourcc("mSnp"))
    pasteDictionaryFile(x, f, asgroup != 0);
  else
    pasteTextFile(x, f);
  return 0;
}

t_zel_err jpatchercontroller_pastefileat(t_object *controller, const char *filename, double px, double py) {
  return jpatchercontroller_dopastefileat(controller, filename, nullptr, 0, px, py);
}

t_zel_err jpatchercontroller_pastefileintoobject(t_object *, t_object *object, const char *filename) {
  if (!object || object_isnogood(object)) return 0;
  long index = 0;
  while (auto *sub = static_cast<t_object *>(object_subpatcher(object, &index, nullptr)))
    if (t_object *controller = jpatcher_get_controller(sub)) jpatchercontroller_pastefileat(controller, filename, 0, 0);
  return 0;
}

}  // extern "C"
