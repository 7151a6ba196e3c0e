// Which version wrote the document being read, the fallback for documents
// that do not say, and the interface font.

#include <cstring>
#include <string>

#include "patcher/jpatcher_internal.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_document.h"
#include "patcher/patcher_neighbours_internal.h"
#include "zel/dictionary_access.h"
#include "zel/interface.h"
#include "zel/object.h"
#include "zel/object_register.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/oldstyle.h"
#include "zel/preferences.h"
#include "zel/zel_core.h"

namespace zel::patcher {
namespace {

// The "appversion" of the document being read, else null.
t_dictionary *readingVersion(bool *reading) {
  *reading = false;
  // A version bound to the loader's symbol wins; the document is looked at only when there is
  // none. The reading flag is set as soon as either source is present, even if no usable
  // dictionary comes out.
  t_object *version = ps_hashloader_appversion->s_thing;
  if (version) *reading = true;
  t_object *doc = ps_pound_PD->s_thing;
  if (!version && doc && !object_isnogood(doc) && object_classname(doc) == ps_dictionary) {
    *reading = true;
    dictionary_getdictionary(reinterpret_cast<t_dictionary *>(doc), ps_appversion, &version);
  }
  return version && !object_isnogood(version) && object_classname(version) == ps_dictionary
             ? reinterpret_cast<t_dictionary *>(version)
             : nullptr;
}

}  // namespace
}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

// Builds a new dictionary on each call, so the caller has to free it or hand it on.
t_dictionary *jpatcher_fallback_version(void) {
  t_dictionary *d = dictionary_new();
  if (!d) return nullptr;
  dictionary_appendlong(d, ps_major, 5);
  dictionary_appendlong(d, ps_minor, 0);
  dictionary_appendlong(d, ps_revision, 0);
  dictionary_appendsym(d, ps_architecture, ps_x86);
  return d;
}

long jpatcher_dictionary_version(void) {
  bool reading = false;
  t_dictionary *version = readingVersion(&reading);
  t_atom_long major = 0;
  if (version && dictionary_getlong(version, ps_major, &major) == KERR_NONE) return (long)major;
  // A document without "appversion" counts as the fallback version.
  if (reading) return 5;
  // Nothing is being read, so the running program answers. Bits 8 to 11 hold the major number:
  // 0x0812 gives 8.
  return (zelversion() >> 8) & 0xf;
}

// The result points into a string kept per thread, so it holds only until the next call on the
// same thread. Copy it to keep it longer.
const char *systemfontname(void) {
  static thread_local std::string text;
  t_symbol *name = preferences_getsystemfontname();
  text = name ? name->s_name : "";
  // Characters that would split or end an atom in message text force quoting: Foo Bar becomes "Foo
  // Bar", while Foo stays bare. Inner quotes and backslashes get a backslash in front.
  if (text.find_first_of(" \t\"\\;,{}[]") != std::string::npos) {
    std::string quoted = "\"";
    for (char c : text) {
      if (c == '"' || c == '\\') quoted += '\\';
      quoted += c;
    }
    text = quoted + "\"";
  }
  return text.c_str();
}

// Gives the name unquoted, unlike the text form above.
t_symbol *systemfontsym(void) {
  t_symbol *name = preferences_getsystemfontname();
  return name ? name : ps_;
}

}  // extern "C"
