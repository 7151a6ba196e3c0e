// zel_transform_defaults <file>: makes one object box of every built-in box
// class in a patcher of its own and writes each object's attribute values
// as its constructor gives them, {"<class>": {"<attribute>": [atoms]}}, so
// that the changed-attribute test can tell a value the user set from the
// one a class starts with. The build runs it over the library it links, so
// the file follows the classes as they change.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "zel/application.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/hashtab.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_script.h"
#include "zel/object_attr.h"
#include "zel/path.h"
#include "zel/zel.h"
#include "zel/zel_core.h"

namespace {

// Classes that are no object box of their own, or that stand for another.
const char *const kSkipped[] = {"newobj", "jbogus", "juibogus", "jpatcher", "gsbox", "comment"};

bool skipped(const char *name) {
  for (const char *s : kSkipped)
    if (std::strcmp(s, name) == 0) return true;
  return false;
}

std::vector<std::string> boxClasses() {
  long count = 0;
  t_symbol **keys = nullptr;
  std::vector<std::string> out;
  if (hashtab_getkeys(class_namespace_fromsym(gensym("box")), &count, &keys) != KERR_NONE) return out;
  for (long i = 0; i < count; ++i)
    if (!skipped(keys[i]->s_name)) out.push_back(keys[i]->s_name);
  sysmem_freeptr(keys);
  std::sort(out.begin(), out.end());
  return out;
}

// Only values a text can hold: numbers and symbols.
bool plain(long n, const t_atom *av) {
  for (long i = 0; i < n; ++i)
    if (atom_gettype(av + i) != atomtype_long && atom_gettype(av + i) != atomtype_float &&
        atom_gettype(av + i) != atomtype_sym)
      return false;
  return n > 0;
}

t_dictionary *attributesOf(t_object *o) {
  t_dictionary *d = dictionary_new();
  long count = 0;
  t_symbol **names = nullptr;
  if (!d || object_attr_getnames(o, &count, &names) != KERR_NONE) return d;
  for (long i = 0; i < count; ++i) {
    long n = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(o, names[i], &n, &av) == KERR_NONE && plain(n, av)) {
      // A name made up for each object stands for any such name.
      for (long k = 0; k < n; ++k)
        if (atom_gettype(av + k) == atomtype_sym && symbol_is_unique(atom_getsym(av + k)))
          atom_setsym(av + k, gensym("##uniqueid##"));
      dictionary_appendatoms(d, names[i], n, av);
    }
    sysmem_freeptr(av);
  }
  sysmem_freeptr(names);
  return d;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zel_transform_defaults <file>\n");
    return 2;
  }
  zel_core_init(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2);
  zel_patcher_early_init();
  zel_patcher_init();
  zel_internals_init();
  zel_patcher_internals_init();

  t_dictionary *all = dictionary_new();
  long made = 0;
  for (const std::string &name : boxClasses()) {
    auto *patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    if (!patcher) continue;
    t_object *box = newobject_fromboxtext(patcher, name.c_str());
    t_object *o = box ? jbox_get_object(box) : nullptr;
    if (o && object_classname(o) == gensym(name.c_str())) {
      t_dictionary *attrs = attributesOf(o);
      if (dictionary_getentrycount(attrs) > 0) {
        dictionary_appenddictionary(all, gensym(name.c_str()), reinterpret_cast<t_object *>(attrs));
        ++made;
      } else {
        object_free(attrs);
      }
    }
    object_free(patcher);
  }

  char file[MAX_FILENAME_CHARS];
  short path = 0;
  if (path_frompotentialpathname(argv[1], &path, file) != 0 || dictionary_write(all, file, path) != KERR_NONE) {
    std::fprintf(stderr, "zel_transform_defaults: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("transform defaults: %ld classes\n", made);
  return 0;
}
