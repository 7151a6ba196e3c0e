// Clipboard texts from other programs: arbitrary bytes as the clipboard's
// text, told apart by the clipboard's own tests (patcher JSON, compressed
// or not, or old-format patcher text), read as the clipboard class reads
// them and pasted into a patcher that already holds a box obj-1, as the
// controller's paste does. The X selection itself is not read: the text
// goes straight to the steps after it. Whatever the text, the patcher's
// boxes can be walked and it frees.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_world.h"
#include "patcheredit/clipboard.h"
#include "patcheredit/jpatchercontroller_clipboard.h"
#include "zel/atom.h"
#include "zel/binbuf.h"
#include "zel/compression.h"
#include "zel/dictionary.h"
#include "zel/host/atom.h"
#include "zel/jpatchercontroller.h"
#include "zel/jsonreader.h"
#include "zel/loader.h"
#include "zel/object.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

constexpr long kPasteFlags = 83;  // as the Edit menu's paste

long count(t_object *, void *arg) {
  ++*static_cast<long *>(arg);
  return 0;
}

// The clipboard's JSON as a dictionary; null when it holds none.
t_dictionary *dictionaryOf(std::string text) {
  if (compression_istextcompressedjson(text.c_str(), (t_ptr_size)text.size())) {
    t_handle h = sysmem_newhandle(0);
    if (h && compression_decompressjson(text.c_str(), (t_ptr_size)text.size(), h) == 0 && *h) text = *h;
    if (h) sysmem_freehandle(h);
  }
  t_jsonreader *reader = jsonreader_new();
  t_atom value;
  atom_setlong(&value, 0);
  jsonreader_parse(reader, text.c_str(), &value);
  freeobject(reinterpret_cast<t_object *>(reader));
  auto *o = value.a_type == atomtype_obj ? static_cast<t_object *>(atom_getobj(&value)) : nullptr;
  if (o && object_classname(o) == gensym("dictionary")) return reinterpret_cast<t_dictionary *>(o);
  if (o) freeobject(o);
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = (zel::fuzzing::World::get(), zel::patcheredit::clipboard_initclass(), true);
  (void)ready;
  if (size > (1 << 16)) return 0;
  const std::string text(reinterpret_cast<const char *>(data), size);
  const long json = zel::patcheredit::clipboard_ishandlejson(text);
  const long binbuf = json ? 0 : zel::patcheredit::clipboard_ishandlebinbuf(text);
  if (json != 1 && !binbuf) return 0;

  static const char kHost[] = R"({"patcher":{"boxes":[{"box":{"zelclass":"newobj","text":"","id":"obj-1"}}]}})";
  gensym("#P")->s_thing = nullptr;
  t_object *p = jpatcher_load_frombuffer(nullptr, 0, kHost, (long)sizeof kHost - 1, 0, nullptr);
  gensym("#P")->s_thing = nullptr;
  t_object *controller = p ? jpatcher_get_controller(p) : nullptr;
  if (!controller) __builtin_trap();
  jpatchercontroller_begintransaction(controller, "paste");
  if (json == 1) {
    if (t_dictionary *d = dictionaryOf(text)) {
      jpatchercontroller_pastefromdictionary(controller, d, kPasteFlags);
      freeobject(reinterpret_cast<t_object *>(d));
    }
  } else {
    t_binbuf *list = binbuf_new();
    std::string copy = text;
    char *at = copy.data();
    const long previous = cmdlex_setoldreadatom(1);
    binbuf_text(list, &at, (t_atom_long)copy.size());
    cmdlex_setoldreadatom(previous);
    const long header = text.find("zel v2;") != std::string::npos ? 1 : 0;
    jpatchercontroller_pastefrombinbuf(controller, list, header, kPasteFlags);
    freeobject(reinterpret_cast<t_object *>(list));
  }
  jpatchercontroller_endtransaction(controller);
  long patchers = 0;
  t_object *stopped = nullptr;
  if (jpatcher_traverse_flags(p, count, &patchers, &stopped, 2) != 0 || patchers < 1 || stopped) __builtin_trap();
  freeobject(p);
  return 0;
}
