// Dictionary files: JSON through the JSON classes, YAML through the outside
// class "yaml". A write builds the whole new file beside the old one and
// renames it into place, so a failed write leaves the old file as it was.

#include <mutex>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/symbol_internal.h"
#include "kernel/data/dictionary_access_internal.h"
#include "kernel/data/dictionary_internal.h"
#include "kernel/files/path_file_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "zel/object.h"
#include "zel/path_file.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysfile.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"

namespace {

using namespace zel::dictionary;

// The "yaml" object and its two functions, fetched once it can be made.
struct YamlBridge {
  std::mutex mutex;
  t_object *yaml = nullptr;
  method read = nullptr;
  method write = nullptr;
};

YamlBridge &yamlBridge() {
  static YamlBridge *const bridge = new YamlBridge;  // lives to the end of the process
  return *bridge;
}

// The bridge with an object when the class can be had; later calls try again.
bool yamlInit(method *read, method *write) {
  YamlBridge &b = yamlBridge();
  std::lock_guard<std::mutex> hold(b.mutex);
  if (!b.yaml) {
    auto *made = static_cast<t_object *>(object_new_typed(ps_nobox, ps_yaml, 0, nullptr));
    if (!made) return false;
    b.yaml = made;
    b.read = zgetfn(made, ps_dictionary_yamlread);
    b.write = zgetfn(made, ps_dictionary_yamlwrite);
  }
  *read = b.read;
  *write = b.write;
  return true;
}

}  // namespace

namespace zel::dictionary {

t_zel_err readTextFile(const char *filename, short path, zel::sysmem::Handle &text) {
  t_filehandle f = nullptr;
  if (short err = path_opensysfile(filename, path, &f, READ_PERM)) return err;
  text.reset(sysmem_newhandle(0));
  t_zel_err err = text ? sysfile_readtextfile(f, text.get(), 0, 0) : (t_zel_err)KERR_GENERIC;
  sysfile_close(f);
  if (err != KERR_NONE) return err;
  // Readers want a terminated text.
  t_ptr_size size = sysmem_handlesize(text.get());
  if (sysmem_resizehandle(text.get(), size + 1) != KERR_NONE) return KERR_GENERIC;
  (*text.get())[size] = '\0';
  return KERR_NONE;
}

}  // namespace zel::dictionary

extern "C" {

t_zel_err dictionary_read(const char *filename, short path, t_dictionary **d) {
  if (!d) return KERR_GENERIC;
  *d = nullptr;
  if (!filename) return KERR_GENERIC;
  zel::sysmem::Handle text;
  if (t_zel_err err = readTextFile(filename, path, text)) return err;
  char errortext[zel::json::kParseErrorBytes];
  t_object *parsed = nullptr;
  const unsigned long cut = symbol_cutcount();
  t_zel_err err = zel::json::parse(*text.get(), &parsed, errortext);
  symbol_warnifcut(cut, filename);
  if (err != KERR_NONE) {
    cpost("dictionary_read error in %s:\n", filename);
    cpost("%s", errortext);
    cpost("\n");
    if (parsed) freeobject(parsed);
    return err;
  }
  if (!parsed) return KERR_GENERIC;
  if (object_classname(parsed) != symDictionary()) {
    freeobject(parsed);
    return KERR_GENERIC;
  }
  *d = reinterpret_cast<t_dictionary *>(parsed);
  return KERR_NONE;
}

t_zel_err dictionary_write(t_dictionary *d, const char *filename, short path) {
  if (!d || !filename) return KERR_GENERIC;
  t_handle text = nullptr;
  t_zel_err err = zel::json::write(ps_writedictionary, d, &text);
  zel::sysmem::Handle owned(text);
  // Without the text there is nothing to put in the file's place.
  if (err != KERR_NONE || !text) return err != KERR_NONE ? err : (t_zel_err)KERR_GENERIC;
  zel::files::Replacement file;
  if (short created = file.open(filename, path)) {
    error("error %d writing %s", created, filename);
    return created;
  }
  err = sysfile_writetextfile(file.file(), text, TEXT_LB_NATIVE);
  if (err != KERR_NONE) return err;
  return file.commit();
}

t_zel_err dictionary_read_yaml(const char *filename, short path, t_dictionary **d) {
  method read = nullptr, write = nullptr;
  if (!yamlInit(&read, &write) || !read) return KERR_GENERIC;
  return zel::invoke<t_zel_err>(read, yamlBridge().yaml, filename, (t_atom_long)path, d);
}

t_zel_err dictionary_write_yaml(t_dictionary *d, const char *filename, short path) {
  method read = nullptr, write = nullptr;
  if (!yamlInit(&read, &write) || !write) return KERR_GENERIC;
  return zel::invoke<t_zel_err>(write, yamlBridge().yaml, d, filename, (t_atom_long)path);
}

}  // extern "C"
