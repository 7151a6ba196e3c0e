// Patcher documents from outside: arbitrary bytes as the JSON text of a
// patcher. A load either fails cleanly or gives a patcher whose boxes and
// sub-patchers can all be walked and freed; the loadbang queue is empty
// again once the patcher is gone. The same text read as a dictionary (its
// "patcher" entry when it has one) is also pasted into a patcher that already
// holds a box obj-1: ids, classes and nested "patcher" dictionaries of any
// shape paste without a crash, and the patcher frees afterwards. A loaded
// patcher is also pasted into itself, as duplicating all of it does.
#include <cstdint>
#include <vector>

#include "kernel/core/obex_internal.h"
#include "kernel/files/loader_internal.h"
#include "patcher/jpatcher_load_internal.h"
#include "zel/atom.h"
#include "zel/dictionary.h"
#include "zel/jpatcher.h"
#include "zel/jsonreader.h"
#include "zel/loadbang.h"
#include "zel/loader.h"
#include "zel/object.h"

namespace {

long count(t_object *, void *arg) {
  ++*static_cast<long *>(arg);
  return 0;
}

// The input as a dictionary (null when it is none), and what to paste.
t_dictionary *pasteSource(const std::vector<char> &text, t_dictionary **whole) {
  *whole = nullptr;
  t_jsonreader *reader = jsonreader_new();
  if (!reader) return nullptr;
  std::vector<char> terminated(text);
  terminated.push_back(0);
  t_atom result;
  atom_setobj(&result, nullptr);
  jsonreader_parse(reader, terminated.data(), &result);
  freeobject(reinterpret_cast<t_object *>(reader));
  auto *d = static_cast<t_object *>(atom_getobj(&result));
  if (!d) return nullptr;
  if (object_classname(d) != gensym("dictionary")) {
    freeobject(d);
    return nullptr;
  }
  *whole = reinterpret_cast<t_dictionary *>(d);
  t_object *inner = nullptr;
  if (dictionary_getdictionary(*whole, gensym("patcher"), &inner) == 0 && inner &&
      object_classname(inner) == gensym("dictionary"))
    return reinterpret_cast<t_dictionary *>(inner);
  return *whole;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool ready = [] {
    obex_init();
    jsonreader_initclass();
    jpatcher_initclass();
    loadbang_initclass();
    pvar_initclass();
    return true;
  }();
  (void)ready;
  // A block of exactly the input's size, so a read past the length is caught.
  std::vector<char> text(data, data + size);
  t_object *p = lowload_jpatcher_frombuffer(text.data(), (long)text.size());
  if (p) {
    long patchers = 0;
    t_object *stopped = nullptr;
    if (jpatcher_traverse_flags(p, count, &patchers, &stopped, 2) != 0 || patchers < 1 || stopped) __builtin_trap();
    jpatcher_pastefrompatcher(p, p);
    freeobject(p);
  }
  t_dictionary *whole = nullptr;
  if (t_dictionary *source = pasteSource(text, &whole)) {
    static const char kHost[] = R"({"patcher":{"boxes":[{"box":{"zelclass":"newobj","text":"","id":"obj-1"}}]}})";
    if (t_object *host = lowload_jpatcher_frombuffer(kHost, (long)sizeof kHost - 1)) {
      jpatcher_pastefromdictionary(host, source);
      long patchers = 0;
      t_object *stopped = nullptr;
      if (jpatcher_traverse_flags(host, count, &patchers, &stopped, 2) != 0 || patchers < 1 || stopped)
        __builtin_trap();
      freeobject(host);
    }
  }
  if (whole) freeobject(reinterpret_cast<t_object *>(whole));
  // Whatever the load made and freed has left the queue.
  loadbang_suspend();
  loadbang_resume();
  return 0;
}
